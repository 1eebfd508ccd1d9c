/*
 * Checks how access rights become masks, key lists, SQL conditions and effective rights, and how
 * the rows behind them are saved and deleted. The first tests work on texts and bits alone. The
 * others run on a live connection through one fixture, which creates the tables, switches security
 * on and drops the tables at the end. In the tests of combined rights, TQVRootAccess supplies the
 * rights stored for key -1, TQVRootER joins them with those of the user and groups, and
 * GetEffectiveRights adds what is stored for one item. Expected keys such as 1, 2 and 3 rely on
 * each test starting with empty tables.
 */
#include "QVLogs.h"
#include "QVSecurity.h"
#include "QVSecurityTestSupport.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <set>

namespace {

// ---------------------------------------------------------------------------
// Texts and bits, no database

TEST(QVSecurityBits, BitListsHoldEveryValueWithAllBits)
{
  // Half of the values up to 255 have bit 1 set, which gives 128 entries. Entry i must be 2 * i +
  // 1, so the list runs 1, 3, 5 up to 255 without gaps and in rising order.
  const QStringList read = TQVSecurity::GenerateBitList(QVRightRead, 255).split(QLatin1Char(','));
  ASSERT_EQ(read.size(), 128);
  for (int i = 0; i < read.size(); ++i)
    EXPECT_EQ(read[i].toInt(), 2 * i + 1);
  EXPECT_EQ(TQVSecurity::GeneratePervasiveBitList(), TQVSecurity::GenerateBitList(1, 255));
  EXPECT_TRUE(TQVSecurity::GenerateBitList(QVRightWrite, 255).startsWith(QStringLiteral("2,3,6,7,10,11,")));
  EXPECT_TRUE(TQVSecurity::GenerateBitList(QVRightWrite, 255).endsWith(QStringLiteral(",254,255")));
  // A mask of several bits needs all of them in a value. 3 and 7 both contain bits 1 and 2; the
  // next such value is 11, which lies above the limit of 8.
  EXPECT_EQ(TQVSecurity::GenerateBitList(3, 8), QStringLiteral("3,7"));
}

TEST(QVSecurityBits, BitTestTextPerProvider)
{
  // Oracle and DB2 get the BITAND function, the other five the & operator. The text on the right
  // is compared whole, so brackets and blanks count too.
  const std::pair<TADOProviderType, const char *> cases[] = {
      {ptOracle, "(BITAND(SE_RIGHTS,4) = 4)"},  {ptDb2, "(BITAND(SE_RIGHTS,4) = 4)"},
      {ptMSSQL, "(SE_RIGHTS & 4 = 4)"},         {ptSybase, "(SE_RIGHTS & 4 = 4)"},
      {ptPostgreSQL, "(SE_RIGHTS & 4 = 4)"},    {ptMySQL, "(SE_RIGHTS & 4 = 4)"},
      {ptSQLite, "(SE_RIGHTS & 4 = 4)"},
  };
  for (const auto &[type, text] : cases) {
    SCOPED_TRACE(int(type));
    EXPECT_EQ(TQVSecurity::GenerateSQLBitwiseAnd(type, 4).toStdString(), text);
  }
  // These providers get no bit operator. The test is written as a list of every value up to 255
  // that contains the bit, with a leading blank before the column name.
  for (TADOProviderType type : {ptPervasive, ptJET, ptACE, ptUnknownProvider}) {
    SCOPED_TRACE(int(type));
    EXPECT_EQ(TQVSecurity::GenerateSQLBitwiseAnd(type, 4),
              QStringLiteral(" SE_RIGHTS in (") + TQVSecurity::GenerateBitList(4, 255) + QStringLiteral(")"));
  }
}

TEST(QVSecurityBits, MasksAndTexts)
{
  // 6 is Write (2) plus Delete (4). Delete has no line in this text, so only Write shows as True.
  EXPECT_EQ(TQVSecurity::MakeTextFromRights(6), QStringLiteral("Current user's access QV Item is:\r\nRead: False\r\n"
                                                               "Write: True\r\nModify: False"));
  // Both calls add to the value passed in and drop bits they do not handle. 0xFF leaves Read,
  // Delete and Modify, 1 + 4 + 8 = 13. Then 0xF2 contributes only Write (2), which makes 15, and
  // the high bits 0xF0 are gone.
  int eff = 0;
  TQVSecurity::ProcessRDMRights(eff, 0xFF);
  EXPECT_EQ(eff, 13);
  TQVSecurity::ProcessRWDMRights(eff, 0xF2);
  EXPECT_EQ(eff, 15);

  // State 1 sets the bit, and state 2 takes it away again just as an unchecked box would, so the
  // mask goes 0, 8, 0.
  int mask = 0;
  TQVSecurity::SetRightForCheckState(1, mask, QVRightModify);
  EXPECT_EQ(mask, 8);
  TQVSecurity::SetRightForCheckState(2, mask, QVRightModify); // grayed clears
  EXPECT_EQ(mask, 0);

  TQVRights r;
  // 0xA5 is 128 + 32 + 4 + 1. The four flags with these values must be on, the other four off, and
  // putting the mask together again must lose nothing.
  r.SetFromMask(0xA5);
  EXPECT_TRUE(r.Read_() && r.Delete() && r.DMU() && r.RemoteSync());
  EXPECT_FALSE(r.Write_() || r.Modify() || r.Supervisor() || r.Printing());
  EXPECT_EQ(r.Rights(), 0xA5);
}

TEST(QVSecurityKeys, KeyLists)
{
  // The user key comes first, followed by a comma and a blank, then the groups joined by commas
  // alone. An empty group list still gives the user key, but a null list gives an empty text even
  // when there is a user key. The variant with root puts -1 in front, so it has an entry even with
  // no user and no groups.
  const QStringList groups{QStringLiteral("12"), QStringLiteral("15")};
  const QStringList none;
  EXPECT_EQ(TQVSecurity::GenerateLDKeyList(QStringLiteral("7"), &groups), QStringLiteral("7, 12,15"));
  EXPECT_EQ(TQVSecurity::GenerateLDKeyList(QString(), &groups), QStringLiteral("12,15"));
  EXPECT_EQ(TQVSecurity::GenerateLDKeyList(QStringLiteral("7"), &none), QStringLiteral("7"));
  EXPECT_EQ(TQVSecurity::GenerateLDKeyList(QStringLiteral("7"), nullptr), QString());
  EXPECT_EQ(TQVSecurity::GenerateLDKeyListWithRoot(QStringLiteral("7"), &none), QStringLiteral("-1,7"));
  EXPECT_EQ(TQVSecurity::GenerateLDKeyListWithRoot(QString(), &none), QStringLiteral("-1"));
}

TEST(QVSecurityConfirm, QuestionsAskYesNoCancelAndOnlyYesCounts)
{
  TScriptedPrompter p;
  // The answers are used up in order, one for each question. No and Cancel must both come back as
  // false, and an item name of "N/A" leaves the item part out of the question.
  p.Answers = {mrYes, mrNo, mrCancel};
  EXPECT_TRUE(TQVSecurity::ConfirmARDeletion(QStringLiteral("All Contacts"), QStringLiteral("N/A"),
                                             QStringLiteral("cn=Ann")));
  EXPECT_FALSE(TQVSecurity::ConfirmARDeletion(QStringLiteral("Groups"), QStringLiteral("Sales"),
                                              QStringLiteral("cn=Ann")));
  EXPECT_FALSE(TQVSecurity::ConfirmAllARDeletion(QStringLiteral("cn=Ann")));
  ASSERT_EQ(p.Texts.size(), 3);
  EXPECT_EQ(p.Texts[0], QStringLiteral("Do you want to delete the assigned right giving access to Category: "
                                       "\"All Contacts\" for user: \"cn=Ann\"?"));
  EXPECT_EQ(p.Texts[1], QStringLiteral("Do you want to delete the assigned right giving access to Category: "
                                       "\"Groups\", Item: \"Sales\" for user: \"cn=Ann\"?"));
  EXPECT_EQ(p.Texts[2], QStringLiteral("Do you want to delete ALL the assigned rights for user: \"cn=Ann\""));
  EXPECT_EQ(p.Buttons[0], (QList<int>{mrYes, mrNo, mrCancel}));
  EXPECT_EQ(p.Types[0], TQVMsgDlgType::mtConfirmation);
}

// ---------------------------------------------------------------------------
// On every live engine

const QStringList kTables{QStringLiteral("QV_SECURITY"), QStringLiteral("QV_LDAP"), QStringLiteral("QV_GROUP_NAME")};

// Gives each test the three tables, created anew and empty, on the connection of the engine under
// test. Tests that need a failing query drop tables themselves, so TearDown may meet tables that
// are already gone.
class QVSecurityEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function. Without this
    // check the code below would go on to use a connection that may not have been made.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    Con().SetSecurity(true);
  }
  void TearDown() override
  {
    // TearDown also runs after a SetUp that ended early, so the connection has to be tested first.
    // The tables must go before the base class finishes with the connection.
    if (fCon)
      dropAll();
    QVEngineTest::TearDown();
  }
  void dropAll()
  {
    QVTestDropTables(Con(), kTables);
  }
  // Writes a row directly, bypassing the save methods, so a test chooses its own keys. A user or
  // group key of -1 stands for everybody, and an item key of -1 for all items of the area.
  void row(int aSEKey, int aLDKey, int aItemKey, const char *aTable, int aRights)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                      "SE_RIGHTS) VALUES (%1, %2, %3, '%4', %5)")
                           .arg(aSEKey)
                           .arg(aLDKey)
                           .arg(aItemKey)
                           .arg(QString::fromLatin1(aTable))
                           .arg(aRights)});
  }
  // The condition is appended as it stands and must not be empty; the callers pass 1=1 to count
  // the whole table.
  int count(const QString &aWhere)
  {
    return Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_SECURITY WHERE ") + aWhere);
  }
  // Effective rights of user 7 in groups 12 and 15.
  int effective(int aItemKey, const char *aTable, TQVRootER *aER = nullptr)
  {
    // Key 7 and groups 12 and 15 are fixed here, so a row takes part in these checks only if it
    // names one of them or -1. With no aER, stored rows are the only source of rights.
    const QStringList groups{QStringLiteral("12"), QStringLiteral("15")};
    return TQVSecurity::GetEffectiveRights(&Con(), aER, aItemKey, QString::fromLatin1(aTable),
                                           QStringLiteral("7"), &groups);
  }
};

TEST_P(QVSecurityEngine, UnsecuredAnswersFullRightsAndDefaultsWithoutAQuery)
{
  dropAll(); // any query would fail now
  Con().SetSecurity(false);
  // With security off each area reports its own full set rather than 0: 224 is 128 + 64 + 32 and
  // so leaves out Supervisor (16), 15 is the four item rights, 3 is Read and Write, and 9 is Read
  // and Modify.
  TQVRootAccess root(&Con());
  EXPECT_EQ(root.GenFeaturesAccess()->Rights(), 224);
  EXPECT_EQ(root.ContactAccess()->Rights(), 15);
  EXPECT_EQ(root.GroupAccess()->Rights(), 15);
  EXPECT_EQ(root.FilterAccess()->Rights(), 15);
  EXPECT_EQ(root.HistoryAccess()->Rights(), 3);
  EXPECT_EQ(root.EventsAccess()->Rights(), 3);
  EXPECT_EQ(root.PropertyAccess()->Rights(), 9);
  EXPECT_EQ(effective(12, "QV_NAME"), 15);
  EXPECT_EQ(effective(3, "QV_GROUPS"), 15);
  EXPECT_EQ(root.ContactAccess()->UsedRights(),
            (QStringList{QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("Delete"),
                         QStringLiteral("Modify")}));
}

TEST_P(QVSecurityEngine, ItemKeyMinusOneIsFullEvenWhenSecured)
{
  // The table is empty here, so the 15 comes from the key -1 itself and not from a row. A null
  // connection is the opposite case and yields no rights.
  EXPECT_EQ(effective(-1, "QV_NAME"), 15);
  EXPECT_EQ(TQVSecurity::GetEffectiveRights(nullptr, nullptr, 12, QStringLiteral("QV_NAME"), QString(), nullptr), 0);
}

TEST_P(QVSecurityEngine, UserKeysAreMadeOnceForUserAndGroups)
{
  QString user;
  QStringList groups;
  // Each group is one line ended by CR LF, with the name before the first tab. The quote in the
  // user name and the brackets and star in a group name must be stored and found again unchanged.
  const QString groupsText = QStringLiteral("cn=Staff,ou=Groups,dc=q\t3\tgroup\r\ncn=Admins (all*),ou=Groups,dc=q\t3"
                                            "\tgroup\r\n");
  TQVSecurity::GetCurrentUserLDKeys(&Con(), QStringLiteral("cn=O'Hara,ou=People,dc=q"), groupsText, user, groups);
  EXPECT_EQ(user, QStringLiteral("1"));
  EXPECT_EQ(groups, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));

  // The second call has to find the three entries of the first one. If it added new ones, rights
  // stored under the old keys would no longer reach this user.
  QString user2;
  QStringList groups2;
  TQVSecurity::GetCurrentUserLDKeys(&Con(), QStringLiteral("cn=O'Hara,ou=People,dc=q"), groupsText, user2,
                                    groups2);
  EXPECT_EQ(user2, user);
  EXPECT_EQ(groups2, groups);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_LDAP")), 3);
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), 3), QStringLiteral("cn=Admins (all*),ou=Groups,dc=q"));
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), QStringLiteral("cn=O'Hara,ou=People,dc=q")), 1);
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), QStringLiteral("cn=Nobody")), -1);
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(nullptr, QStringLiteral("cn=Nobody")), -1);
}

TEST_P(QVSecurityEngine, DirectoryNamesShareAKeyOnlyWhenTheDirectorySpellsThemAlike)
{
  const QString juergen = QString::fromUtf8("cn=J\u00fcrgen M\u00fcller,ou=People,dc=q");
  QString user;
  QStringList groups;
  TQVSecurity::GetCurrentUserLDKeys(&Con(), juergen, QString(), user, groups);
  ASSERT_EQ(user, QStringLiteral("1"));
  struct Case
  {
    const char *DN;
    bool SameKey;
  };
  // Attribute types and the blanks around separators are the directory's
  // spelling; the values are the person's name.
  const Case cases[] = {
      {"cn=J\u00fcrgen M\u00fcller,ou=People,dc=q", true},
      {"CN=J\u00fcrgen M\u00fcller, OU=People , DC=q", true},
      {"cn=J\\C3\\BCrgen M\u00fcller,ou=People,dc=q", true},
      {"cn=Jurgen Muller,ou=People,dc=q", false},
      {"cn=J\u00fcrgen m\u00fcller,ou=People,dc=q", false},
      {"cn=J\u00dcRGEN M\u00dcLLER,ou=People,dc=q", false},
      {"cn=J\u00fcrgen M\u00fcller,ou=people,dc=q", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.DN);
    QString key;
    QStringList none;
    TQVSecurity::GetCurrentUserLDKeys(&Con(), QString::fromUtf8(c.DN), QString(), key, none);
    EXPECT_EQ(key == user, c.SameKey) << key.toStdString();
    // The plain lookup must agree with the call that creates keys, otherwise rights could be saved
    // under one key and read under another.
    EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), QString::fromUtf8(c.DN)), key.toInt());
  }
  // Every name that is another person's got a key of its own.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_LDAP")), 5);
  // Matching another spelling does not rewrite the entry; key 1 keeps the name it was created
  // with.
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), 1), juergen);
}

TEST_P(QVSecurityEngine, UserInTwoGroupsGetsTheOrOfTheirAreaRows)
{
  row(1, -1, -1, "QV_NAME", QVRightRead);                  // root: everybody reads
  row(2, 7, -1, "QV_NAME", QVRightWrite);                  // the user may add contacts
  row(3, 12, -1, "QV_NAME", QVRightDelete);                // first group deletes
  row(4, 15, -1, "QV_GROUPS", QVRightModify);              // second group on groups
  row(5, 99, -1, "QV_NAME", QVRightModify);                // someone else
  row(6, 15, 40, "QV_NAME", QVRightModify);                // one item only: not an area right
  row(7, -1, -1, "GENFEATURES", QVRightPrinting);
  row(8, 12, -1, "GENFEATURES", QVRightDMU | QVRightSupervisor);
  TQVRootAccess root(&Con());
  // The root object counts only rows for key -1. Row 4 belongs to group 15, so the groups area has
  // no root row, which shows as rights 0 and row key -1.
  EXPECT_EQ(root.ContactAccess()->Rights(), QVRightRead);
  EXPECT_EQ(root.ContactAccess()->SEKey(), 1);
  EXPECT_EQ(root.GroupAccess()->Rights(), 0);
  EXPECT_EQ(root.GroupAccess()->SEKey(), -1);
  const QStringList groups{QStringLiteral("12"), QStringLiteral("15")};
  TQVRootER er(&Con(), &root, TQVSecurity::GenerateLDKeyList(QStringLiteral("7"), &groups));
  // Rows 1, 2 and 3 give 1 | 2 | 4 = 7. Row 5 names key 99, which is not in the list, and row 6 is
  // tied to item 40, so neither adds Modify here.
  EXPECT_EQ(er.ContactAccessER()->Rights(), QVRightRead | QVRightWrite | QVRightDelete);
  EXPECT_EQ(er.GroupAccessER()->Rights(), QVRightModify);
  EXPECT_EQ(er.GenFeatureER()->Rights(), QVRightPrinting | QVRightDMU | QVRightSupervisor);
  EXPECT_EQ(er.HistoryAccessER()->Rights(), 0);

  // An item takes the rows on it and the rows on all items of the area.
  EXPECT_EQ(effective(40, "QV_NAME", &er), 15);
  EXPECT_EQ(effective(41, "QV_NAME", &er), QVRightRead | QVRightWrite | QVRightDelete);
}

TEST_P(QVSecurityEngine, ItemRowAndRootRowCombine)
{
  row(1, -1, -1, "QV_NAME", QVRightRead);
  TQVRootAccess root(&Con());
  TQVRootER er(&Con(), &root, QStringLiteral("7, 12,15"));
  EXPECT_EQ(effective(30, "QV_NAME", &er), QVRightRead);
  // This row is added after er was built and must still count, so item rows have to be read on
  // each call and not kept in er.
  row(2, 12, 30, "QV_NAME", QVRightWrite | QVRightModify);
  EXPECT_EQ(effective(30, "QV_NAME", &er), QVRightRead | QVRightWrite | QVRightModify);
  EXPECT_EQ(effective(31, "QV_NAME", &er), QVRightRead);
  // Supervisor and the feature bits never enter an item's rights.
  row(3, 7, 31, "QV_NAME", 0xF0 | QVRightDelete);
  EXPECT_EQ(effective(31, "QV_NAME", &er), QVRightRead | QVRightDelete);
  // The root rights held by the caller count even where no row is read.
  TQVRootAccess open(&Con());
  // Modify is set in memory only and is never saved. It must still be joined with the Read that
  // comes from row 1, giving 8 | 1 = 9 for an item without a row.
  open.ContactAccess()->SetRights(QVRightModify);
  TQVRootER openER(&Con(), &open, QString());
  EXPECT_EQ(effective(32, "QV_NAME", &openER), QVRightRead | QVRightModify);
}

TEST_P(QVSecurityEngine, EverybodyRowOnOneContactOpensThatContactOnly)
{
  // The user key is -1 but the item key is 12, so this is not a root row. If it were treated as
  // one, contact 13 would be open as well.
  row(1, -1, 12, "QV_NAME", 15);
  EXPECT_EQ(effective(12, "QV_NAME"), 15);
  EXPECT_EQ(effective(13, "QV_NAME"), 0);
  // Rows for all contacts do count everywhere, whoever they name.
  row(2, -1, -1, "QV_NAME", QVRightRead);
  row(3, 15, -1, "QV_NAME", QVRightModify);
  EXPECT_EQ(effective(13, "QV_NAME"), QVRightRead | QVRightModify);
}

TEST_P(QVSecurityEngine, GroupMemberRowGrantsOnMembersOnly)
{
  // Contact 20 is placed in group 5 and contact 21 in group 6. A NAME_MEMBER row holds the group
  // in its item key, so the right reaches a contact through this link table.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                    "VALUES (1, 5, 20, 'a')"),
                     QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                    "VALUES (2, 6, 21, 'b')")});
  row(1, 12, 5, "NAME_MEMBER", QVRightRead | QVRightModify);
  row(2, 99, 6, "NAME_MEMBER", 15); // a group the user is not in
  EXPECT_EQ(effective(20, "QV_NAME"), QVRightRead | QVRightModify);
  EXPECT_EQ(effective(21, "QV_NAME"), 0);
  // Other areas read their own rows only.
  row(3, 7, 4, "QV_GROUPS", QVRightDelete);
  row(4, 7, -1, "QV_GROUPS", QVRightRead);
  row(5, 7, 4, "QV_PID", QVRightModify);
  // Item 4 gets Delete from its own row and Read from the row for all groups, 4 | 1 = 5. The
  // QV_PID row has the same item key 4 but another table name, so its Modify stays out.
  EXPECT_EQ(effective(4, "QV_GROUPS"), QVRightRead | QVRightDelete);
}

TEST_P(QVSecurityEngine, SavingTwiceUpdatesOneRow)
{
  // A row key of -1 means the row is looked up by user, item and table. The first call creates the
  // name entry and the row; the second finds both and changes 3 to 9.
  TQVSecurity::SaveAssignedRights(&Con(), QStringLiteral("cn=Ann Lee,ou=People"), -1, 12, QStringLiteral("QV_NAME"),
                                  3);
  TQVSecurity::SaveAssignedRights(&Con(), QStringLiteral("cn=Ann Lee,ou=People"), -1, 12, QStringLiteral("QV_NAME"),
                                  9);
  const int ld = TQVSecurity::FindLDAPEntry(&Con(), QStringLiteral("cn=Ann Lee,ou=People"));
  ASSERT_EQ(ld, 1);
  EXPECT_EQ(count(QStringLiteral("SE_LD_KEY = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("SE_LD_KEY = 1 AND SE_QV_KEY = 12 AND SE_RIGHTS = 9")), 1);

  // List entries that are not plain numbers are skipped. Here "x" drops out, item 12 is updated
  // and item 14 gets row 2. In the next call the list holds user keys, so 4 and 6 get rows 3 and 4
  // on item 50.
  TQVSecurity::SaveAssignedRightsMult(&Con(), QStringLiteral("cn=Ann Lee,ou=People"), -1,
                                      QStringLiteral("12, x, 14"), QStringLiteral("QV_NAME"), 1);
  EXPECT_EQ(count(QStringLiteral("SE_LD_KEY = 1")), 2);
  TQVSecurity::SaveAssignedRightsMult(&Con(), -1, QStringLiteral("4,5;1=1,6"), 50, QStringLiteral("QV_PID"), 8);
  EXPECT_EQ(count(QStringLiteral("SE_QV_KEY = 50")), 2);

  // A given row key updates that row whatever it held.
  EXPECT_TRUE(TQVSecurity::SaveAssignedRights(&Con(), 3, 8, 77, QStringLiteral("QV_HISTORY"), 2));
  EXPECT_EQ(count(QStringLiteral("SE_KEY = 3 AND SE_LD_KEY = 8 AND SE_QV_KEY = 77")), 1);
  EXPECT_EQ(count(QStringLiteral("1=1")), 4);

  // The key arrives as text and must be a number as a whole; otherwise nothing is deleted, not
  // even row 4. After that row 4 goes, then rows 1 and 2 of this user, which leaves row 3, moved
  // to key 8 above.
  TQVSecurity::DeleteAssignedRight(&Con(), QStringLiteral("4 or 1=1"));
  EXPECT_EQ(count(QStringLiteral("1=1")), 4);
  TQVSecurity::DeleteAssignedRight(&Con(), QStringLiteral("4"));
  EXPECT_EQ(count(QStringLiteral("1=1")), 3);
  TQVSecurity::DeleteAllAssignedRights(&Con(), QStringLiteral("cn=Ann Lee,ou=People"));
  EXPECT_EQ(count(QStringLiteral("1=1")), 1);
}

TEST_P(QVSecurityEngine, AFailingKeyQueryEndsTheSave)
{
  QVTestDropTables(Con(), {QStringLiteral("QV_SECURITY")});
  // The name entry is made before the row, so "cn=Ann" takes key 1 in QV_LDAP although the save
  // then fails. That is why the next key there is 2, while the missing table gives -1.
  TQVSecurity::SaveAssignedRights(&Con(), QStringLiteral("cn=Ann"), -1, 1, QStringLiteral("QV_NAME"), 1);
  EXPECT_FALSE(TQVSecurity::SaveAssignedRights(&Con(), -1, 1, 1, QStringLiteral("QV_NAME"), 1));
  auto q = Con().MakeQuery();
  EXPECT_EQ(TQVSecurity::MakePrimKeySecurity(q.get()), -1);
  EXPECT_EQ(TQVSecurity::MakePrimKeyLDAP(q.get()), 2);

  // Failed statements are written to the SQL log with the engine's
  // message; the DN looked for is no part of the statement.
  QVTestDropTables(Con(), {QStringLiteral("QV_LDAP")});
  // The log can already hold entries from earlier work, so a unique tag identifies this lookup and
  // the other count is compared with its value from before. Field 1 of an entry is the statement,
  // field 2 the error message.
  const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
  auto keyReads = [&tag](bool aWithTag) {
    TQVSQLLog log;
    TLogEntryList entries;
    log.ReadLogEntries(QStringLiteral("SQL"), entries);
    int hits = 0;
    for (int i = 0; i < entries.Count(); ++i) {
      const QString statement = entries.Get(i)->GetData(1);
      if (aWithTag ? statement.contains(tag) : statement.contains(QStringLiteral("from QV_LDAP order by LD_KEY"))) {
        ++hits;
        EXPECT_FALSE(entries.Get(i)->GetData(2).isEmpty());
      }
    }
    return hits;
  };
  const int before = keyReads(false);
  EXPECT_EQ(TQVSecurity::FindLDAPEntry(&Con(), QStringLiteral("cn=") + tag), -1);
  EXPECT_EQ(keyReads(false), before + 1);
  EXPECT_EQ(keyReads(true), 0);
}

TEST_P(QVSecurityEngine, RootRowsAreSavedAndReloaded)
{
  TScriptedPrompter p;
  {
    TQVRootAccess root(&Con());
    root.HistoryAccess()->SetRights(3);
    // The first save inserts a row and must hand its key back to the holder. The second save
    // depends on that key to update the row; without it the count below would be 3 instead of 2.
    EXPECT_TRUE(root.HistoryAccess()->SaveRights());
    EXPECT_EQ(root.HistoryAccess()->SEKey(), 1);
    root.HistoryAccess()->SetRights(1);
    EXPECT_TRUE(root.HistoryAccess()->SaveRights());
    root.GenFeaturesAccess()->SetRights(96);
    EXPECT_TRUE(root.GenFeaturesAccess()->SaveRights());
  }
  EXPECT_EQ(count(QStringLiteral("SE_LD_KEY = -1 AND SE_QV_KEY = -1")), 2);
  TQVRootAccess again(&Con());
  EXPECT_EQ(again.HistoryAccess()->Rights(), 1);
  EXPECT_EQ(again.GenFeaturesAccess()->Rights(), 96);
  EXPECT_EQ(again.GenFeaturesAccess()->SEKey(), 2);
  EXPECT_EQ(again.EventsAccess()->Rights(), 0);
  EXPECT_TRUE(p.Texts.isEmpty());

  // A failed insert reports itself and leaves the holder without a row key.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (3, 1, 1, 'QV_NAME', 1)")});
  QVTestDropTables(Con(), {QStringLiteral("QV_SECURITY")});
  // Events has no row yet, so its save has to insert. With the table gone, the holder must keep
  // -1, since a made-up key would turn the next save into an update of a row that does not exist.
  again.EventsAccess()->SetRights(3);
  EXPECT_FALSE(again.EventsAccess()->SaveRights());
  EXPECT_EQ(again.EventsAccess()->SEKey(), -1);
  ASSERT_EQ(p.Texts.size(), 1);
  EXPECT_TRUE(p.Texts[0].startsWith(QStringLiteral("Error saving root rights: ")));
}

TEST_P(QVSecurityEngine, BitTestSelectsTheRightRows)
{
  // Rights 0 to 15 are stored under an item key of the same value, and odd ones also get 0x80.
  // Item 5 is thus stored as 133, which the list form matches only if it runs beyond 15.
  for (int r = 0; r < 16; ++r)
    row(r + 1, 1, r, "QV_NAME", r | (r % 2 ? 0x80 : 0));
  // 3 and 12 test two bits at once: for 3 the rows 3, 7, 11 and 15 qualify, while 1 and 2 have
  // only one of the bits.
  for (int bit : {1, 2, 4, 8, 3, 12}) {
    std::set<int> expected;
    for (int r = 0; r < 16; ++r)
      if (((r | (r % 2 ? 0x80 : 0)) & bit) == bit)
        expected.insert(r);
    // The list form used for ptJET is plain SQL, so it can run on the live engine too and must
    // pick the same rows as the engine's own form.
    for (TADOProviderType form : {Provider(), ptJET}) {
      SCOPED_TRACE(testing::Message() << "bit " << bit << " form " << int(form));
      auto action = Con().ExecuteSQL(QStringLiteral("SELECT SE_QV_KEY FROM QV_SECURITY WHERE ") +
                                     TQVSecurity::GenerateSQLBitwiseAnd(form, bit));
      ASSERT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
      std::set<int> got;
      for (action->DataSet()->First(); !action->DataSet()->Eof(); action->DataSet()->Next())
        got.insert(action->DataSet()->Field(0).AsInteger());
      EXPECT_EQ(got, expected);
    }
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVSecurityEngine);

} // namespace
