/*
 * Checks that the data of advanced and phone/address filters survives being written to text and
 * read back, and that filters saved from it find the right contacts. The plain tests work in
 * memory on lines, serial dates, choice lists and generated SQL. The AdvFilterStored tests save a
 * filter through TQVFilterStore, then let TQVDatamod turn the filter key into contact keys, which
 * are compared with the rows that SetUp inserted. The helpers at the top build filter lines, and
 * join() makes them into the text that gets stored.
 */
#include "AdvFilterData.h"
#include "QVAdvFilterItems.h"
#include "QVGridFixture.h"
#include "QVSavedFilterSQL.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

namespace {

// Lets the test framework print readable text when a comparison of two QStrings fails.
std::string s(const QString &aText)
{
  return aText.toStdString();
}

// Builds a condition line. Fields without a parameter here, such as PropKey, Days and the two
// dates, keep their defaults, and a test that needs them sets them on the returned line. The
// operator is read as UTF-8, the other fixed texts as Latin-1.
TAdvFilterLine row(const char *aKind, const char *aItem, const char *aOp, const QString &aText, const char *aOption,
                   const QString &aList = {})
{
  TAdvFilterLine l;
  l.ContactKind = QLatin1String(aKind);
  l.ItemKey = QLatin1String(aItem);
  l.Operator = QString::fromUtf8(aOp);
  l.TextValue = aText;
  l.ListValue = aList;
  l.LineOption = QLatin1String(aOption);
  return l;
}

// A separator carries its And/Or text in Operator and is marked by GroupSeparator. It stands
// between two groups, after a row whose option is clot_NewGroup.
TAdvFilterLine separator(const char *aAndOr)
{
  TAdvFilterLine l;
  l.GroupSeparator = true;
  l.Operator = QLatin1String(aAndOr);
  return l;
}

// Ends every line with CR LF, the last one too, so the result can be compared directly with stored
// filter data.
QString join(const QList<TAdvFilterLine> &aLines)
{
  QString out;
  for (const TAdvFilterLine &l : aLines)
    out += l.ToLine() + QStringLiteral("\r\n");
  return out;
}

// Lines of every value kind: texts with commas, quotes, blanks and
// apostrophes, a property row, relative and fixed dates, three groups
// joined by an Or separator.
QList<TAdvFilterLine> everyKind()
{
  TAdvFilterLine prop = row("cffi__Company", "12", "is equal to =", QStringLiteral("Large, \"very\""), "clot_Or");
  prop.PropKey = QStringLiteral("34");
  TAdvFilterLine relative = row("cffi__AllContacts", "cffi__HistDate", "is within <-->", {}, "clot_NewGroup",
                                QStringLiteral("This Week"));
  relative.Days = QStringLiteral("3");
  TAdvFilterLine between = row("cffi__AllContacts", "cffi__CreationDate", "is between date (...)", {}, "clot_NewGroup");
  between.Date1 = QVFilterSerialText(46000);
  // The second date has a fraction on purpose: serial texts hold whole days, so 46031.75 goes into
  // the line as 46031.
  between.Date2 = QVFilterSerialText(46031.75);
  return {row("cffi__Person", "cffi__LName", "begins with |--", QStringLiteral("O'Ne"), "clot_And"),
          row("cffi__AllContacts", "cffi_AddrCity", "contains []", QStringLiteral(" M\u00fcller, \"Sohn\" "), "clot_Or"),
          prop,
          relative,
          separator("Or (may be either)"),
          row("cffi__AllContacts", "cffi__HistType", "is equal to =", {}, "clot_Or", QStringLiteral("Placed Call")),
          between,
          separator("And (must be both)"),
          row("cffi__AllContacts", "cffi_OppAmountClosed", "is greater than >", QStringLiteral("1000"), "clot_End")};
}

} // namespace

// Compares the rewritten text as well as single fields, because a field that is lost both on
// reading and on writing would not show in the text alone.
TEST(AdvFilterData, LinesAndPhoneAddressDataReadBackUnchanged)
{
  const QList<TAdvFilterLine> lines = everyKind();
  for (const TAdvFilterLine &l : lines) {
    SCOPED_TRACE(s(l.ToLine()));
    TAdvFilterLine back;
    ASSERT_TRUE(back.FromLine(l.ToLine()));
    EXPECT_EQ(s(back.ToLine()), s(l.ToLine()));
    EXPECT_EQ(back.GroupSeparator, l.GroupSeparator);
    EXPECT_EQ(s(back.TextValue), s(l.TextValue));
  }
  EXPECT_EQ(s(separator("Or (may be either)").ToLine()), "NewGroup,\"Or (may be either)\"");

  // Nine or eleven items leave the line as it was.
  TAdvFilterLine kept = lines.first();
  for (const char *bad : {"a,b,c,d,e,f,g,h,i", "a,b,c,d,e,f,g,h,i,j,k", "Other,\"And (must be both)\""}) {
    EXPECT_FALSE(kept.FromLine(QLatin1String(bad))) << bad;
    EXPECT_EQ(s(kept.ToLine()), s(lines.first().ToLine()));
  }

  TPhoneAddrFilterData data;
  data.ApplyTo = 2;
  data.Operator[7] = 6;
  // The slots are picked for their edge cases: slot 6 holds line breaks, a comma and quotes, slot
  // 0 an operator of -1, and slot 1 a value that contains |#|, the very mark that parts operator
  // and value in the text.
  data.Value[7] = QStringLiteral("ville");
  data.Operator[6] = 0;
  data.Value[6] = QStringLiteral("Elm 1\r\nSecond, \"floor\"\r\n");
  data.Operator[0] = -1;
  data.Value[1] = QStringLiteral("O'Ne |#| M\u00fcller");
  const QString text = data.ToText();
  TPhoneAddrFilterData back;
  ASSERT_TRUE(back.FromText(text));
  EXPECT_EQ(s(back.ToText()), s(text));
  EXPECT_EQ(s(back.Value[6]), s(data.Value[6]));
  EXPECT_EQ(s(back.Value[1]), s(data.Value[1]));
  EXPECT_EQ(back.Operator[0], -1);
  // Three items are too few. The refused call must leave the earlier content of back in place,
  // which the next comparison shows.
  EXPECT_FALSE(back.FromText(QStringLiteral("0,1,2")));
  EXPECT_EQ(s(back.ToText()), s(text));
}

TEST(AdvFilterData, SerialsAreWholeDaysReadWithEitherSeparator)
{
  // The time of day is cut off, not rounded: 46000.75 gives 46000, where rounding would give
  // 46001.
  EXPECT_EQ(s(QVFilterSerialText(46000.75)), "46000");
  EXPECT_EQ(s(QVFilterSerialText(0)), "0");
  EXPECT_DOUBLE_EQ(QVFilterSerialValue(QStringLiteral("46000,5")), 46000.5);
  EXPECT_DOUBLE_EQ(QVFilterSerialValue(QStringLiteral("46000.5")), 46000.5);
  // Text that is not a number reads as 0 and raises no error.
  EXPECT_DOUBLE_EQ(QVFilterSerialValue(QStringLiteral("x")), 0);
}

TEST(AdvFilterData, CityContainsForCompanies)
{
  TPhoneAddrFilterData data;
  data.ApplyTo = 2;
  data.Operator[7] = 6;
  data.Value[7] = QStringLiteral("ville");
  // Slot 9 gets a value while its operator stays at the default. The SQL is still expected to name
  // QV_ADDRESS just once.
  data.Value[9] = QStringLiteral("12345");
  const QString text = data.ToText();
  EXPECT_TRUE(text.startsWith(QLatin1String("2,")));
  // ApplyTo is item 0 of the text, so slot n is item n + 1 and slot 7 is found at 8. Its operator
  // 6 and its value are joined by |#|. Splitting at commas works here because no value in front of
  // it contains one.
  EXPECT_EQ(s(text.split(QLatin1Char(',')).at(8)), "6|#|ville");
  QString sql;
  ASSERT_TRUE(TQVSavedFilterSQL::PhoneAddrSQLText(text, ptPostgreSQL, sql));
  EXPECT_EQ(sql.count(QLatin1String("QV_ADDRESS")), 1) << s(sql);
  EXPECT_TRUE(sql.endsWith(QLatin1String(" AND CO_CONTYPE = 2"))) << s(sql);
}

// These texts are written into saved filters, so changing one would leave stored lines with an
// operator the lists no longer offer. The positions matter as well, since HistoryType and
// EventType map a list index to a stored type number.
TEST(AdvFilterData, ChoiceListsKeepTheirStoredTexts)
{
  EXPECT_EQ(QVAdvFilterItems::TextOperators().size(), 9);
  EXPECT_EQ(s(QVAdvFilterItems::TextOperators().at(8)), "begins with |--");
  EXPECT_EQ(s(QVAdvFilterItems::DateOperators().at(5)), "is within <-->");
  EXPECT_EQ(s(QVAdvFilterItems::DateOperatorsWithBlank().last()), "is blank ()");
  EXPECT_EQ(QVAdvFilterItems::HistoryType(4), 16);
  EXPECT_EQ(QVAdvFilterItems::EventType(6), 3);
  int count = 0;
  const TQVAdvFilterItem *items = QVAdvFilterItems::Items(count);
  EXPECT_EQ(count, 58);
  EXPECT_STREQ(items[17].Key, "cffi__Event");
  int sections = 0;
  for (int i = 0; i < count; ++i)
    sections += items[i].SectionBefore ? 1 : 0;
  // Each item marked SectionBefore adds one heading to the list, so 58 items and 7 headings make
  // 65 entries.
  EXPECT_EQ(sections + count, 65); // entries 0 to 64 of the editor's list
}

// ---------------------------------------------------------------------------
// Stored and run on every engine

class AdvFilterStored : public QVEngineTest
{
protected:
  // Adds three contacts to the fixture's rows: Ann O'Neil (7) and Otto Oneida (8), whose last
  // names differ early on, and a company in Shelbyville (9). The apostrophes are doubled because
  // the names are put into SQL literals. Without a connection it stops early, and fDatamod stays
  // empty.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVGridFixture::CreateSchema(Provider(), Con()));
    QVGridFixture::FillRows(Con());
    QVTestExec(Con(), {QVGridFixture::Name(7, "Ann", "O''Neil", "O''Neil, Ann", "Female", 1, 1),
                       QVGridFixture::Name(8, "Otto", "Oneida", "Oneida, Otto", "Male", 1, 1),
                       QVGridFixture::Name(9, "", "", "M\u00fcller Shelbyville", "", 2, 1),
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                      "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (9, 9, 'Office', 'x', 'Shelbyville', "
                                      "'m@example.com', 0, 'a9')"),
                       // Conditions on another table join it for the whole
                       // filter, so an Or group reaches only contacts with a
                       // row there; Ann has one.
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                      "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (7, 7, 'Home', 'y', 'Ogden', "
                                      "'ann@example.com', 0, 'a7')")});
    fDatamod = std::make_unique<TQVDatamod>();
    // Unsecured: every contact is visible, so counts show only the filter.
    QVGridFixture::OpenAsUser(*fDatamod, Con(), false);
    fDatamod->DataFiller()->SetUserName(QStringLiteral("ann"));
  }

  // fDatamod works on the connection, so it goes first, then the schema, and the base class comes
  // last. The check on fCon covers a SetUp that stopped early.
  void TearDown() override
  {
    fDatamod.reset();
    if (fCon)
      QVGridFixture::DropSchema(Con());
    QVEngineTest::TearDown();
  }

  // Saves a filter that is not private and returns its key, or -1 when the store refuses it. The
  // statement text is the same for all filters, so differences in what they find come from aData.
  int Save(const QString &aName, TQVFilterType aType, const QString &aData, QString *aError = nullptr)
  {
    int key = -1;
    QString error;
    const bool ok = TQVFilterStore::SaveNew(fDatamod->DataFiller(), aName, false, QStringLiteral("from QV_CONTACT"),
                                            aData, {}, aType, qvfoContacts, key, error);
    if (aError)
      *aError = error;
    return ok ? key : -1;
  }

  // Sorts the keys as text, so expected lists must be in text order, where "10" comes before "2".
  // The keys used here have one digit, which makes both orders the same.
  QStringList Keys(int aFIKey)
  {
    QStringList keys;
    EXPECT_TRUE(fDatamod->GenerateNAKeyListFromFIKey(keys, aFIKey)) << s(fDatamod->LastMessage());
    keys.sort();
    return keys;
  }

  // Gives -1 when the query fails, which no expected row count can equal by accident.
  int Count(const char *aTable)
  {
    auto a = Con().ExecuteSQL(QStringLiteral("select count(*) as N from ") + QLatin1String(aTable));
    return a->ExecSuccess ? a->DataSet()->FieldByName(QStringLiteral("N")).AsInteger() : -1;
  }

  std::unique_ptr<TQVDatamod> fDatamod;
};

TEST_P(AdvFilterStored, SavedDataReadsBackByteForByte)
{
  const QString data = join(everyKind());
  const int key = Save(QStringLiteral("Every kind"), qvftAdvanced, data);
  ASSERT_GT(key, 0);
  // Reads the column with a plain query, past the filter list, so the comparison is with what the
  // database really holds.
  auto a = Con().ExecuteSQL(QStringLiteral("select FI_SQLDATA from QV_FILTER where FI_KEY = ") + QString::number(key));
  ASSERT_TRUE(a->ExecSuccess);
  const QString stored = a->DataSet()->FieldByName(QStringLiteral("FI_SQLDATA")).AsString();
  EXPECT_EQ(s(stored), s(data));
  // Restored into lines and written again, line by line.
  QString again;
  // The data ends with CR LF, so splitting leaves an empty last part; SkipEmptyParts drops it
  // before FromLine could refuse it.
  for (const QString &line : stored.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    TAdvFilterLine l;
    ASSERT_TRUE(l.FromLine(line)) << s(line);
    again += l.ToLine() + QStringLiteral("\r\n");
  }
  EXPECT_EQ(s(again), s(data));

  TPhoneAddrFilterData pa;
  pa.Value[6] = QStringLiteral("Elm 1\r\nSecond, \"floor\"\r\n");
  pa.Value[7] = QStringLiteral("O'Ne M\u00fcller");
  const int paKey = Save(QStringLiteral("Phone"), qvftPhoneAddr, pa.ToText());
  ASSERT_GT(paKey, 0);
  // The list is refreshed before the lookup so that the filter is checked as it comes back from
  // the database, line breaks inside slot 6 included.
  fDatamod->DataFiller()->Filters()->Refresh();
  TQVFilter *f = fDatamod->DataFiller()->Filters()->FilterByKey(paKey);
  ASSERT_TRUE(f);
  EXPECT_EQ(s(f->SqlData()), s(pa.ToText()));
}

TEST_P(AdvFilterStored, ApostrophesAndHostileValuesAreOnlyValues)
{
  // Begins with "O'Ne": O'Neil, not Oneida.
  const int oNe = Save(QStringLiteral("O'Ne"), qvftAdvanced,
                       join({row("cffi__AllContacts", "cffi__LName", "begins with |--", QStringLiteral("O'Ne"),
                                 "clot_End")}));
  ASSERT_GT(oNe, 0);
  EXPECT_EQ(Keys(oNe), QStringList{QStringLiteral("7")});

  // Counted before the loop and compared at the end, which shows that none of the values removed a
  // contact.
  const int names = Count("QV_NAME");
  struct Case
  {
    const char *Item;
    QString Value;
  } cases[] = {
      {"cffi__LName", QStringLiteral("x' OR '1'='1")},
      {"cffi__LName", QStringLiteral("x\\' OR 1=1 -- ")},
      {"cffi__LName", QStringLiteral("x\\'); DELETE FROM QV_NAME; --")},
      {"cffi_OppAmountClosed", QStringLiteral("1; DELETE FROM QV_NAME")},
  };
  // Every value has to be compared as plain text, and no contact has such a name or amount, so the
  // key list must be empty. If the quote in the first value ended its literal, OR '1'='1' would be
  // true for every row and the list would fill up. The backslash cases matter on engines where a
  // backslash escapes the quote after it.
  for (const Case &c : cases) {
    SCOPED_TRACE(s(c.Value));
    const int key = Save(QStringLiteral("Hostile ") + c.Value, qvftAdvanced,
                         join({row("cffi__AllContacts", c.Item, "is equal to =", c.Value, "clot_End")}));
    ASSERT_GT(key, 0);
    EXPECT_TRUE(Keys(key).isEmpty());
  }
  // A crafted saved line whose items try to leave their literal, beside a
  // crafted statement text, which is never run.
  const int crafted = Save(QStringLiteral("Crafted"), qvftAdvanced,
                           QStringLiteral("cffi__AllContacts,cffi__LName,,\"is equal to =\",,\"x') OR (1=1\",0,0,0,"
                                          "clot_End\r\n"));
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_FILTER SET FI_SQLTEXT = 'from QV_CONTACT where 1=1; delete from "
                                    "QV_NAME' WHERE FI_KEY = ") +
                     QString::number(crafted)});
  fDatamod->DataFiller()->Filters()->Refresh();
  EXPECT_TRUE(Keys(crafted).isEmpty());
  EXPECT_EQ(Count("QV_NAME"), names);
}

TEST_P(AdvFilterStored, EveryGroupShapeRuns)
{
  const QString city = QStringLiteral("Springfield");
  // Keys lists the contacts expected for each shape, in the text order that the Keys() helper
  // gives.
  struct Shape
  {
    const char *Name;
    QList<TAdvFilterLine> Lines;
    QStringList Keys;
  } shapes[] = {
      {"one row", {row("cffi__AllContacts", "cffi_AddrCity", "is equal to =", city, "clot_End")}, {"1", "2"}},
      {"and",
       {row("cffi__AllContacts", "cffi_AddrCity", "is equal to =", city, "clot_And"),
        row("cffi__AllContacts", "cffi__FName", "is equal to =", QStringLiteral("bob"), "clot_End")},
       {"2"}},
      {"or",
       {row("cffi__AllContacts", "cffi__FName", "is equal to =", QStringLiteral("Ann"), "clot_Or"),
        row("cffi__AllContacts", "cffi__FName", "is equal to =", QStringLiteral("bob"), "clot_End")},
       {"2", "7"}},
      {"two groups and",
       {row("cffi__AllContacts", "cffi_AddrCity", "is equal to =", city, "clot_NewGroup"),
        separator("And (must be both)"),
        row("cffi__Person", "cffi__Gender", "is equal to =", QStringLiteral("Female"), "clot_End")},
       {"1"}},
      {"three groups or",
       {row("cffi__AllContacts", "cffi__FName", "is equal to =", QStringLiteral("Ann"), "clot_NewGroup"),
        separator("Or (may be either)"),
        row("cffi__Company", "cffi_AddrCity", "contains []", QStringLiteral("ville"), "clot_NewGroup"),
        separator("Or (may be either)"),
        row("cffi__AllContacts", "cffi__LName", "is equal to =", QStringLiteral("Dune"), "clot_And"),
        row("cffi__AllContacts", "cffi__FName", "is blank ()", {}, "clot_End")},
       {"3", "7", "9"}},
  };
  for (const Shape &shape : shapes) {
    SCOPED_TRACE(shape.Name);
    const int key = Save(QLatin1String(shape.Name), qvftAdvanced, join(shape.Lines));
    ASSERT_GT(key, 0);
    QString sql;
    // This SQL is built just for the failure message; the keys come from the saved filter.
    TQVSavedFilterSQL::AdvancedSQLText(join(shape.Lines), Provider(), nullptr, sql);
    EXPECT_EQ(Keys(key), shape.Keys) << s(sql);
  }

  // City contains "ville", companies, through the phone/address form's data.
  TPhoneAddrFilterData pa;
  pa.ApplyTo = 2;
  pa.Operator[7] = 6;
  pa.Value[7] = QStringLiteral("ville");
  // The phone/address form must find the same companies, 3 and 9, as the second group of the Or
  // shape above.
  const int paKey = Save(QStringLiteral("ville"), qvftPhoneAddr, pa.ToText());
  ASSERT_GT(paKey, 0);
  EXPECT_EQ(Keys(paKey), (QStringList{QStringLiteral("3"), QStringLiteral("9")}));
}

TEST_P(AdvFilterStored, TooLongOrRefusedSavesLeaveNothing)
{
  TQVFilterList *list = fDatamod->DataFiller()->Filters();
  const int before = list->Count();
  QString error;
  // The value alone is already MaxTextLength characters long, so the other items of the line push
  // the data over the limit. The error has to name the length of the whole data, not that of the
  // value.
  const QString longData = join({row("cffi__AllContacts", "cffi__LName", "is equal to =",
                                     QString(TQVFilterStore::MaxTextLength, QLatin1Char('x')), "clot_End")});
  EXPECT_EQ(Save(QStringLiteral("Long"), qvftAdvanced, longData, &error), -1);
  EXPECT_NE(error.indexOf(QString::number(longData.size())), -1) << s(error);
  EXPECT_EQ(list->Count(), before);
  EXPECT_EQ(Count("QV_FILTER"), 0);

  // A private filter is listed by its creator's name, which is never
  // empty: mail login, directory login or account name.
  fDatamod->DataFiller()->SetUserName({});
  EXPECT_TRUE(TQVFilterStore::CanBePrivate(fDatamod->DataFiller()));
  int key = -1;
  fDatamod->DataFiller()->SetUserName(QStringLiteral("ann"));
  ASSERT_TRUE(TQVFilterStore::SaveNew(fDatamod->DataFiller(), QStringLiteral("Mine"), true,
                                      QStringLiteral("from QV_CONTACT"), {}, {}, qvftAdvanced, qvfoContacts, key,
                                      error))
      << s(error);
  TQVFilter *mine = list->FilterByKey(key);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->PrivateFlag(), QVFilterPrivate);
  EXPECT_EQ(s(mine->Creator()), "ann");

  // A save the database refuses takes the unsaved filter out of the list
  // again.
  const int saved = list->Count();
  // Without the table the insert fails on any engine, while the list in memory is still there to
  // be checked.
  QVTestExec(Con(), {QStringLiteral("DROP TABLE QV_FILTER")});
  EXPECT_FALSE(TQVFilterStore::SaveNew(fDatamod->DataFiller(), QStringLiteral("Lost"), false,
                                       QStringLiteral("from QV_CONTACT"), {}, {}, qvftAdvanced, qvfoContacts, key,
                                       error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(list->Count(), saved);
  EXPECT_FALSE(list->FilterByName(QStringLiteral("Lost")));
}

TEST_P(AdvFilterStored, MemberMailOfAFilterReachesOnlyReadableContacts)
{
  // Acme's member is Bob; Bob is readable only without row security.
  const QString acme = QStringLiteral("from QV_CONTACT\r\nwhere (( ( CO_KEY = 3) ))\r\n");
  QStringList keys;
  ASSERT_TRUE(TQVUtils::GenerateCompanyMembersNAKeyListFromFilter(fDatamod->DataFiller(), keys, acme));
  EXPECT_EQ(keys, QStringList{QStringLiteral("2")});
  // The same data module is opened again, now with row security, and the same filter text is used,
  // so the difference in the result comes from the rights alone.
  QVGridFixture::OpenAsUser(*fDatamod, Con(), true);
  fDatamod->DataFiller()->SetSecurity(true);
  // The call still succeeds when no member is readable. Since keys holds "2" from the first call,
  // the empty list also shows that old content is replaced and not added to.
  ASSERT_TRUE(TQVUtils::GenerateCompanyMembersNAKeyListFromFilter(fDatamod->DataFiller(), keys, acme));
  EXPECT_TRUE(keys.isEmpty()) << s(keys.join(QLatin1Char(',')));
}

// TEST_P only defines test bodies; the instantiation is what makes them run with an engine as
// parameter.
QV_INSTANTIATE_ENGINE_TEST(AdvFilterStored);
