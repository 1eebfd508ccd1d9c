/*
 * Checks that saved contact filters are turned back into SQL from their stored criteria, and that
 * stored SQL text is used only when it passes a check. The plain tests call TQVSavedFilterSQL
 * directly and compare exact strings, so spacing and line breaks in the expected SQL matter. The
 * QVSavedFilterLive tests write rows into QV_FILTER and then ask a TQVDatamod, opened as a user on
 * the same connection, for contact keys and email addresses. The later tests cover the data
 * module's contact lookups, the parsing of GroupWise names and the removal of property tabs. Their
 * expected keys and counts depend on the contacts that the grid fixture loads.
 */
#include "QVContactManager.h"
#include "QVDataModule.h"
#include "QVFilter.h"
#include "QVGWMessage.h"
#include "VZUtils.h"
#include "QVGridFixture.h"
#include "QVSavedFilterSQL.h"

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that gtest prints readable text when a comparison with a literal
// fails.
std::string s(const QString &aText)
{
  return aText.toStdString();
}

// Saved data of the phone/address form: apply-to, then 13 criteria.
QString phoneAddrData(int aApplyTo, int aCriterion, int aOperator, const QString &aValue)
{
  // The first item is the bare apply-to number; the 13 after it have the form operator|#|value. An
  // aCriterion outside 1 to 13 would leave every criterion blank.
  QStringList items{QString::number(aApplyTo)};
  for (int i = 1; i <= 13; ++i)
    items << (i == aCriterion ? QString::number(aOperator) + QStringLiteral("|#|") + aValue
                              : QStringLiteral("0|#|"));
  // Each item is quoted and its inner quotes are doubled, so a comma in a value does not split the
  // item: operator 6 with Spring, O'Neil becomes "6|#|Spring, O'Neil".
  QStringList quoted;
  for (const QString &item : items)
    quoted << QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  return quoted.join(QLatin1Char(','));
}

TEST(QVSavedFilterSQLText, PhoneAddressDataIsBuiltAgain)
{
  QString text;
  // City contains "Spring", companies only.
  ASSERT_TRUE(TQVSavedFilterSQL::PhoneAddrSQLText(phoneAddrData(2, 8, 6, QStringLiteral("Spring, O'Neil")), ptMSSQL,
                                                  text));
  // Apply-to 2 becomes the closing CO_CONTYPE = 2, and criterion 8 pulls in QV_ADDRESS together
  // with its join. The comma in the value survives the reading, and the apostrophe is doubled for
  // the SQL literal.
  EXPECT_EQ(s(text), "from QV_CONTACT, QV_ADDRESS\r\nwhere 1=1  AND CO_KEY = AD_NA_KEY\r\n AND upper(AD_CITY) like "
                     "upper('%Spring, O''Neil%') ESCAPE '!'\r\n\r\n AND CO_CONTYPE = 2");
  // Operator 0 with an empty value equals a blank criterion, so neither a condition nor the
  // address join is added, and apply-to 0 puts no limit on the contact type.
  ASSERT_TRUE(TQVSavedFilterSQL::PhoneAddrSQLText(phoneAddrData(0, 1, 0, {}), ptMSSQL, text));
  EXPECT_EQ(s(text), "from QV_CONTACT\r\nwhere 1=1 ");
  // Three items instead of fourteen are refused, and so is apply-to 7 in otherwise well-formed
  // data.
  EXPECT_FALSE(TQVSavedFilterSQL::PhoneAddrSQLText(QStringLiteral("0,1,2"), ptMSSQL, text));
  EXPECT_FALSE(TQVSavedFilterSQL::PhoneAddrSQLText(phoneAddrData(7, 1, 0, {}), ptMSSQL, text));
}

TEST(QVSavedFilterSQLText, AdvancedDataIsBuiltAgain)
{
  QString text;
  // A row has ten comma-separated fields and the last one, clot_End here, says how it connects to
  // what follows. cffi__Person adds the CO_CONTYPE = 1 condition beside the name test.
  const QString oneRow = QStringLiteral("cffi__Person,cffi__LName,,\"begins with |--\",,Ab,0,0,0,clot_End\r\n");
  ASSERT_TRUE(TQVSavedFilterSQL::AdvancedSQLText(oneRow, ptMSSQL, nullptr, text));
  EXPECT_EQ(s(text), "from QV_CONTACT\r\nwhere (( ( CO_CONTYPE = 1 AND \r\n upper(CO_LNAME) like upper('Ab%') ESCAPE '!') ))\r\n");

  // Two groups: (first name Ann or history type Placed Call) and a relative
  // date in a new group; the separator line restores " OR (".
  const QString groups = QStringLiteral(
      "cffi__AllContacts,cffi__FName,,\"is equal to =\",,Ann,0,0,0,clot_Or\r\n"
      "cffi__AllContacts,cffi__HistType,,\"is equal to =\",\"Placed Call\",,0,0,0,clot_NewGroup\r\n"
      "NewGroup,\"Or (may be either)\"\r\n"
      "cffi__AllContacts,cffi__HistDate,,\"is within <-->\",\"This Week\",,2,0,0,clot_End\r\n"
      "cffi__AllContacts,cffi__FName,,\"is equal to =\",,Ignored,0,0,0,clot_End\r\n");
  ASSERT_TRUE(TQVSavedFilterSQL::AdvancedSQLText(groups, ptMSSQL, nullptr, text));
  // The row after clot_End is left out, so "Ignored" does not appear. QV_HISTORY is joined once
  // although two rows use it. The relative date stays as a |#|...|$| marker in this text instead
  // of becoming fixed dates.
  EXPECT_EQ(s(text), "from QV_CONTACT, QV_HISTORY\r\nwhere CO_KEY = HI_NA_KEY AND \r\n(( ( upper(CO_FNAME) = upper('Ann')) OR "
                     "\r\n ( HI_TYPE = 16) )\r\n OR ( ( |#|HI_DATE|ctfi_DateBetween|2|3|$|) ))\r\n");

  // A property row whose tab or definition is unknown, or whose keys are no
  // numbers, would match every contact: the filter is refused with a reason.
  for (const char *unresolved : {"cffi__AllContacts,12,34,\"is equal to =\",,x,0,0,0,clot_End",
                                 "cffi__AllContacts,x12,34,\"is equal to =\",,x,0,0,0,clot_End",
                                 "cffi__AllContacts,12,1e1,\"is equal to =\",,x,0,0,0,clot_End"}) {
    SCOPED_TRACE(unresolved);
    // Declared inside the loop so that each row starts with an empty reason; text found afterwards
    // must come from that call. The value 1e1 is in the list because a key must be plain digits,
    // even if a floating-point reader would take it as ten.
    QString reason;
    EXPECT_FALSE(TQVSavedFilterSQL::AdvancedSQLText(QLatin1String(unresolved), ptMSSQL, nullptr, text, reason));
    EXPECT_FALSE(reason.isEmpty());
  }

  // Lines that do not read, and rows that leave parentheses open.
  for (const char *bad : {"cffi__AllContacts,cffi__FName,,\"is equal to =\",,Ann,0,0,0",
                          "cffi__Nobody,cffi__FName,,\"is equal to =\",,Ann,0,0,0,clot_End",
                          "cffi__AllContacts,cffi__FName,,,,Ann,0,0,0,clot_End",
                          "cffi__AllContacts,cffi__FName,,\"is equal to =\",,Ann,0,0,0,clot_Or"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TQVSavedFilterSQL::AdvancedSQLText(QLatin1String(bad), ptMSSQL, nullptr, text));
  }
}

TEST(QVSavedFilterSQLText, QuickFilterTextsAreChecked)
{
  // Accepted texts may hold a subselect on the group tables, a date marker or a COLLATE clause.
  // The semicolon and the dashes in the CO_FNAME sample are inside a quoted literal, so they count
  // as data.
  for (const char *good :
       {"from QV_CONTACT where upper(CO_DISPLAYNAME) like 'A%' AND CO_CONTYPE = 1",
        "from QV_CONTACT, QV_ADDRESS where CO_KEY = AD_NA_KEY AND  upper(AD_EMAIL) like '%X%'",
        "from QV_CONTACT where CO_KEY in (select CO_KEY from QV_CONTACT, QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = "
        "GR_KEY AND CO_KEY = VZ_NA_KEY AND  upper(GR_DESCRIPTION) = 'VIP')",
        "from QV_CONTACT, QV_PROPERTY_12 where QV_PROPERTY_12.PV_NA_KEY = CO_KEY AND  |#|QV_PROPERTY_12.PV_DATA|"
        "ctfi_DateAfter|1|0|$|",
        "from QV_CONTACT where CO_FNAME = 'a; drop table x --'",
        "from QV_CONTACT where  upper(CO_DISPLAYNAME) like upper('100!%*') COLLATE utf8mb4_nopad_bin ESCAPE '!'"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(TQVSavedFilterSQL::IsQuickFilterText(QLatin1String(good)));
  }
  // The same signs outside a literal are refused, as are other tables, other functions and
  // double-quoted strings. In "1=1) or (1=1" the parentheses are equal in number, but the first
  // one closes before any is open, so comparing totals would not be enough.
  for (const char *bad : {"from QV_CONTACT where CO_KEY in (select SE_QV_KEY from QV_SECURITY)",
                          "from QV_CONTACT where 1=1; delete from QV_NAME",
                          "from QV_CONTACT where CO_KEY = (select UT_MDP from QV_UTIL)",
                          "from QV_CONTACT where pg_sleep(10) is null",
                          "from QV_CONTACT where 1=1) or (1=1",
                          "from QV_CONTACT where CO_FNAME = 'x' -- ",
                          "from QV_CONTACT where CO_FNAME = \"x\""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TQVSavedFilterSQL::IsQuickFilterText(QLatin1String(bad)));
  }
}

// ---------------------------------------------------------------------------
// Saved filters run through the data module on every engine

class QVSavedFilterLive : public QVGridEngineTest
{
protected:
  void SetUp() override
  {
    QVGridEngineTest::SetUp();
    // Without a ready engine fDatamod stays null, which the reset in TearDown accepts.
    if (!Ready())
      return;
    fDatamod = std::make_unique<TQVDatamod>();
    QVGridFixture::OpenAsUser(*fDatamod, Con());
  }

  void TearDown() override
  {
    // The data module was opened on Con(), so it is destroyed before the base class tears its part
    // down.
    fDatamod.reset();
    QVGridEngineTest::TearDown();
  }

  void StoreFilter(int aKey, TQVFilterType aType, const QString &aText, const QString &aData)
  {
    // The key fills %1 in three places, so key 4 gives 'F4' and 'fi4'. Text and data go in through
    // one two-argument arg call, which replaces both in a single pass; a percent sign followed by
    // a digit in the filter text is therefore not taken for a placeholder.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, "
                                      "FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (%1, 'F%1', %2, %3, "
                                      "%4, 'mallory', 0, 'fi%1', 0)")
                           .arg(aKey)
                           .arg(int(aType))
                           .arg(SQLQuotedStr(aText), SQLQuotedStr(aData))});
  }

  int NameRows()
  {
    auto a = Con().ExecuteSQL(QStringLiteral("select count(*) as N from QV_NAME"));
    // A failed query gives -1, which no real row count can equal, so it cannot pass for an empty
    // table.
    return a->ExecSuccess ? a->DataSet()->FieldByName(QStringLiteral("N")).AsInteger() : -1;
  }

  std::unique_ptr<TQVDatamod> fDatamod;
};

TEST_P(QVSavedFilterLive, APublicFilterWithHostileTextRunsItsCriteriaOnly)
{
  // Its stored text would list every contact and delete them; its criteria
  // (city contains "spring") are what runs, with the user's row security.
  const QString hostile = QStringLiteral("from QV_CONTACT where 1=1) OR (1=1; delete from QV_NAME");
  StoreFilter(1, qvftPhoneAddr, hostile, phoneAddrData(0, 8, 6, QStringLiteral("spring")));
  StoreFilter(2, qvftSavedQuickFilter, hostile, QStringLiteral("empty"));
  StoreFilter(3, qvftSavedQuickFilter, QStringLiteral("from QV_CONTACT where CO_CONTYPE = 2"), QStringLiteral("empty"));
  StoreFilter(4, qvftAdvanced, hostile,
              QStringLiteral("cffi__AllContacts,cffi_AddrCity,,\"is equal to =\",,Springfield,0,0,0,clot_Or\r\n"
                             "cffi__AllContacts,cffi__FName,,\"is equal to =\",,bob,0,0,0,clot_End\r\n"));

  QStringList keys;
  ASSERT_TRUE(fDatamod->GenerateNAKeyListFromFIKey(keys, 1));
  EXPECT_EQ(keys, QStringList{QStringLiteral("1")});
  // The quick filter keeps no criteria and its text is refused.
  EXPECT_FALSE(fDatamod->GenerateNAKeyListFromFIKey(keys, 2));
  // The list still held "1" from the call before, so this shows that a refused filter empties the
  // caller's list instead of leaving old keys in it.
  EXPECT_TRUE(keys.isEmpty());
  EXPECT_FALSE(fDatamod->LastMessage().isEmpty());
  ASSERT_TRUE(fDatamod->GenerateNAKeyListFromFIKey(keys, 3));
  EXPECT_EQ(keys, QStringList{QStringLiteral("3")});
  // An OR of the criteria still never returns Bob.
  ASSERT_TRUE(fDatamod->GenerateNAKeyListFromFIKey(keys, 4));
  EXPECT_EQ(keys, QStringList{QStringLiteral("1")});
  // All six names are still there, so the delete in the stored text was not run for any of the
  // four filters.
  EXPECT_EQ(NameRows(), 6);

  QStringList emails;
  fDatamod->GeneratePrimaryEmailListFromFIKey(emails, 4);
  EXPECT_EQ(emails, QStringList{QStringLiteral("alice@example.com")});
  // The list comes in holding one address from filter 4 and must come back empty for the refused
  // filter 2.
  fDatamod->GeneratePrimaryEmailListFromFIKey(emails, 2);
  EXPECT_TRUE(emails.isEmpty());
}

TEST_P(QVSavedFilterLive, AFilterOnADeletedPropertyReachesNobody)
{
  // Its property definition (key 99) was deleted after it was saved.
  StoreFilter(5, qvftAdvanced, QStringLiteral("from QV_CONTACT"),
              QStringLiteral("cffi__AllContacts,5,99,\"is equal to =\",,Large,0,0,0,clot_End\r\n"));
  QStringList keys;
  EXPECT_FALSE(fDatamod->GenerateNAKeyListFromFIKey(keys, 5));
  EXPECT_TRUE(keys.isEmpty());
  // This looks for part of the message, so rewording it in the data module means changing this
  // line too.
  EXPECT_NE(fDatamod->LastMessage().indexOf(QStringLiteral("no longer exists")), -1) << s(fDatamod->LastMessage());
  QStringList emails;
  fDatamod->GeneratePrimaryEmailListFromFIKey(emails, 5);
  EXPECT_TRUE(emails.isEmpty());
}

TEST_P(QVSavedFilterLive, LookupsAndGroupLists)
{
  EXPECT_EQ(fDatamod->GetConTypeFromKey(3), 2);
  // The value for "not found" differs between lookups: 0 for the contact type and for a key sought
  // by control, -1 for the company lookups.
  EXPECT_EQ(fDatamod->GetConTypeFromKey(99), 0);
  EXPECT_EQ(fDatamod->GetControlFromKey(&Con(), 2), QStringLiteral("ctl-2"));
  EXPECT_EQ(fDatamod->GetContactsAssocCompanyKeyFromKey(2), 3);
  EXPECT_EQ(fDatamod->GetContactsAssocCompanyKeyFromKey(1), -1);
  EXPECT_EQ(fDatamod->GetNAKeyFromControl(&Con(), QStringLiteral("ctl-4")), 4);
  // The quotes stay part of the value sought. Were they read as SQL, the condition would be true
  // for every row and some key would come back.
  EXPECT_EQ(fDatamod->GetNAKeyFromControl(&Con(), QStringLiteral("x' or '1'='1")), 0);
  EXPECT_EQ(fDatamod->GetConTypeFromControl(QStringLiteral("ctl-1")), 1);
  // Equality, not a pattern: "Ac%" finds nothing, the name in other case
  // finds the company.
  EXPECT_EQ(fDatamod->GetCompanyNAKeyFromDisplayName(QStringLiteral("Ac%")), -1);
  EXPECT_EQ(fDatamod->GetCompanyNAKeyFromDisplayName(QStringLiteral("ACME")), 3);
  EXPECT_EQ(fDatamod->GetNumContacts(), 6);

  QString desc, email;
  fDatamod->GetContactPrimaryEmailFromKey(2, desc, email);
  EXPECT_EQ(email, QStringLiteral("bob@example.com"));
  QStringList emails;
  // Contact 2 has an address, as the single lookup above shows, yet the list version leaves it out
  // along with the non-numeric "x".
  fDatamod->GetContactPrimaryEmailFromKeys({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x")}, emails);
  EXPECT_EQ(emails, QStringList{QStringLiteral("alice@example.com")});
  fDatamod->GeneratePrimaryEmailListFromGRKey(emails, 60);
  EXPECT_EQ(emails, QStringList{QStringLiteral("alice@example.com")});

  QStringList keys{QStringLiteral("2"), QStringLiteral("99"), QStringLiteral("1")}, names;
  fDatamod->GetContactDisplayNamesFromKeyList(keys, names);
  // The key list is changed in place: 99 has no contact and is dropped, so keys and names keep the
  // same length.
  EXPECT_EQ(keys.size(), 2);
  EXPECT_EQ(names.size(), 2);

  TDblStrList found;
  EXPECT_EQ(fDatamod->FindTargetContacts({}, QStringLiteral("Able, Alice"), &found, true), qvcsSingle);
  EXPECT_EQ(fDatamod->FindTargetContacts(QStringLiteral("BOB@example.com"), {}, &found, true), qvcsNone);
  EXPECT_TRUE(fDatamod->FoundGWMsgID(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"), QStringLiteral("msg-1")));
  EXPECT_FALSE(fDatamod->FoundGWMsgID(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"), QStringLiteral("msg-2")));
}



class FakeGWMessage : public TQVGWMessage
{
public:
  QString SenderDisplayName() const override { return QStringLiteral("\"Ann Lee\" extra"); }
  QString SenderEmailAddress() const override { return QStringLiteral("\"ann@example.com\""); }
  int RecipientCount() const override { return 3; }
  QString RecipientDisplayName(int i) const override
  {
    return i == 1 ? QStringLiteral("\"Bob\" <bob@example.com>") : QString();
  }
  QString RecipientEmailAddress(int i) const override
  {
    return i == 3 ? QString() : QStringLiteral("x%1@example.com").arg(i);
  }
};

TEST(QVDatamodNames, GroupWiseNamesAndTheLogOfSharedAddresses)
{
  // The name is both input and output. An opening bracket with no closing one leaves it empty,
  // while a bracketed text with nothing before it becomes the name.
  QString name = QStringLiteral("<no end"), email;
  TQVDatamod::ParseNameEmail(name, email);
  EXPECT_TRUE(name.isEmpty());
  name = QStringLiteral("<Ann>");
  TQVDatamod::ParseNameEmail(name, email);
  EXPECT_EQ(name, QStringLiteral("Ann"));

  TQVDatamod datamod;
  FakeGWMessage msg;
  datamod.GetNameEmailFromGWMsg(msg, name, email);
  // The text after the closing quote is dropped from the name, and the quotes around the address
  // are removed.
  EXPECT_EQ(name, QStringLiteral("Ann Lee"));
  EXPECT_EQ(email, QStringLiteral("ann@example.com"));
  QStringList names, emails;
  datamod.GetRecipNamesEmailsFromGWMsg(msg, names, emails);
  // A recipient with only an address is listed under it; one with neither
  // is left out.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Bob "), QStringLiteral("x2@example.com")}));
  EXPECT_EQ(emails, (QStringList{QStringLiteral("x1@example.com"), QStringLiteral("x2@example.com")}));

  QStringList log;
  TDblStrList contacts;
  contacts.Add(QStringLiteral("1"), QStringLiteral("Able, Alice"));
  TQVDatamod::AddContactListToLog(QStringLiteral("Hello"), QStringLiteral("a@b.c"), log, contacts);
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[1], QStringLiteral("\tAble, Alice\t1"));
  // Logging empties the contact list, so a caller that still needs the contacts must use them
  // beforehand.
  EXPECT_EQ(contacts.Count(), 0);
}

TEST_P(QVSavedFilterLive, MembersEmailsAndPropertyTabs)
{
  TDblStrList emails;
  fDatamod->GetContactEmailsFromKey(1, emails);
  ASSERT_EQ(emails.Count(), 1);
  EXPECT_EQ(emails.GetItem(2, 0), QStringLiteral("alice@example.com"));
  QStringList names, keys;
  fDatamod->FindCompanyMembersFromCompanyKey(&Con(), 3, names, keys);
  // This is the reverse of GetContactsAssocCompanyKeyFromKey, which gives company 3 for contact 2.
  EXPECT_EQ(keys, QStringList{QStringLiteral("2")});
  // Creates tab 5, property definition 7 and the row that links them, so that the link can be
  // removed first and the tab after it.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (5, 'Extra', 1, "
                                    "'t5')"),
                     QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (7, "
                                    "'Size', 1, 1, 'p7')"),
                     QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (1, 5, "
                                    "7, 'pp1')")});
  fDatamod->RemoveTabPIDLink(5, 7);
  fDatamod->DeletePropertyTab(5);
  auto left = Con().ExecuteSQL(QStringLiteral("select count(*) as N from QV_PTAB"));
  ASSERT_TRUE(left->ExecSuccess);
  // The whole table is counted, so this holds only while the fixture adds no property tabs of its
  // own.
  EXPECT_EQ(left->DataSet()->FieldByName(QStringLiteral("N")).AsInteger(), 0);
}

// Registers the TEST_P cases above for the engines; a new TEST_P on this fixture needs no further
// entry.
QV_INSTANTIATE_ENGINE_TEST(QVSavedFilterLive);

} // namespace
