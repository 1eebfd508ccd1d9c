// The call-list rules without the window: the members and their last
// results, recording a result, reset, the rights on a shared list, the last
// calls of a member on every engine, the CSV export read back by another
// program, and opportunities made only for contacts the user may modify.

#include "CallListCore.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVFakeFillerRights.h"
#include "QVFillerRights.h"
#include "QVOppCreation.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// The plural starts at two: both 0 and 1 are expected with "Contact".
TEST(TCallListCore, CaptionCountsContacts)
{
  const std::pair<int, const char *> cases[] = {
      {0, "Call List \"L\" Contains 0 Contact"},
      {1, "Call List \"L\" Contains 1 Contact"},
      {2, "Call List \"L\" Contains 2 Contacts"},
  };
  for (const auto &[count, caption] : cases)
    EXPECT_EQ(TCallListCore::Caption(QStringLiteral("L"), count), QString::fromUtf8(caption));
}

// An empty list gives -1, so a caller must check before using the row as an index. Otherwise the
// first row with an empty Result wins: with a result on row 0 the answer is 1, and with results on
// all three rows it goes back to 0.
TEST(TCallListCore, StartsOnTheFirstMemberWithoutAResult)
{
  QList<TCallListRow> rows(3);
  EXPECT_EQ(TCallListCore::StartRow({}), -1);
  EXPECT_EQ(TCallListCore::StartRow(rows), 0);
  rows[0].Result = QStringLiteral("x");
  EXPECT_EQ(TCallListCore::StartRow(rows), 1);
  rows[1].Result = rows[2].Result = QStringLiteral("x");
  EXPECT_EQ(TCallListCore::StartRow(rows), 0) << "all called: the first";
}

// What python3's csv module reads from a file, as JSON rows.
QJsonArray readWithPython(const QString &aFile)
{
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import csv,json,sys\n"
                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                          "  print(json.dumps(list(csv.reader(f))))\n"),
           aFile});
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return {};
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

TEST(TCallListCore, CSVReadsBackExactlyAndReplacesTheFile)
{
  if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
    GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("calls.csv"));
  QList<TCallListRow> rows(4);
  // Each row carries something that breaks a careless writer: a comma, quotes, letters outside
  // ASCII, a leading blank and a line break inside a field.
  rows[0].DisplayName = QStringLiteral("Berg, Jörg");
  rows[0].OrgName = QStringLiteral("Acme \"Tools\", Inc");
  rows[0].Phone = QStringLiteral("555 1234");
  rows[0].Result = QStringLiteral("Call List: \"L\" - No Answer");
  rows[1].DisplayName = QStringLiteral("Łódź");
  rows[2].DisplayName = QStringLiteral(" lead blank");
  rows[3].DisplayName = QStringLiteral("two\nlines");
  const QStringList header = {QStringLiteral("Person"), QStringLiteral("Company"), QStringLiteral("Phone Number"),
                              QStringLiteral("Call Result")};
  QString error;
  // The second pass writes over the file left by the first. One header and four rows make 5; a
  // writer that appended would give 10.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(TCallListCore::WriteCSV(file, header, rows, error)) << error.toStdString();
    const QJsonArray read = readWithPython(file);
    ASSERT_EQ(read.size(), 5) << "one header, whatever was there before";
    EXPECT_EQ(read.at(0).toArray().at(2).toString(), QStringLiteral("Phone Number"));
    for (int i = 0; i < rows.size(); ++i) {
      const QJsonArray line = read.at(i + 1).toArray();
      ASSERT_EQ(line.size(), 4);
      EXPECT_EQ(line.at(0).toString(), rows[i].DisplayName);
      EXPECT_EQ(line.at(1).toString(), rows[i].OrgName);
      EXPECT_EQ(line.at(2).toString(), rows[i].Phone);
      EXPECT_EQ(line.at(3).toString(), rows[i].Result);
    }
  }
  // Empty fields keep their commas, so three fields with just the middle one filled give ",a,".
  EXPECT_EQ(TCallListCore::CSVLine({QString(), QStringLiteral("a"), QString()}), QStringLiteral(",a,"));

  // The folder "missing" does not exist in the temporary folder, so the file cannot be opened. The
  // call must report this and must not create anything.
  const QString unwritable = dir.filePath(QStringLiteral("missing/calls.csv"));
  EXPECT_FALSE(TCallListCore::WriteCSV(unwritable, header, rows, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(unwritable));
}

// Looks at the statement text alone, so it needs no connection and also covers engines that are
// not at hand. The contact key is 7, so the "3" that is looked for, the number of calls to show,
// cannot come from the key.
TEST(TCallListCore, EveryEngineOfTheProgramHasAHistoryStatement)
{
  for (TADOProviderType p : {ptOracle, ptMSSQL, ptDb2, ptSybase, ptPervasive, ptJET, ptPostgreSQL, ptMySQL, ptACE,
                             ptSQLite}) {
    SCOPED_TRACE(int(p));
    const QString sql = TCallListCore::HistorySQL(p, 7);
    EXPECT_TRUE(sql.contains(QStringLiteral("HI_NA_KEY = 7")));
    EXPECT_TRUE(sql.contains(QLatin1String("3")));
  }
}

// SetUp creates these before the contact view, since a view needs the tables it reads from.
const QStringList kTables{
    QStringLiteral("QV_NAME"),         QStringLiteral("QV_NAME_LINK"),     QStringLiteral("QV_PHONE"),
    QStringLiteral("QV_ADDRESS"),      QStringLiteral("QV_EMAIL"),         QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_GROUPS"),       QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_NOTE"),
    QStringLiteral("QV_HISTORY"),      QStringLiteral("QV_SECURITY"),      QStringLiteral("QV_PID"),
    QStringLiteral("QV_PDATA"),        QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
    QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_STATUS"),
    QStringLiteral("QV_OPPORTUNITY_HISTORY")};

// Persons 11 "Anna Alt" (phone 49 30 1234), 12 "Bert Bach" (no phone) and
// 13 "Carl Cole", all working at company 20 "Acme"; call list 5 "L"
// (public) holds 11 and 12, call list 6 "Mine" (private) holds 13.
class QVCallListCoreTest : public QVEngineTest
{
protected:
  // Builds the tables and rows first and the filler last. The filler runs as "anna", the creator
  // of private list 6, which the test on list rights depends on.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    const QString now = SQLCurrentTimestamp(Provider());
    QStringList rows;
    // Each insert is put together from two formats around the timestamp, and the place numbers
    // start again in the second. For Acme the first gets key 20 and the name, the second type 2
    // and then key 20, giving 'C20' as the control value.
    for (const auto &[key, type, name] : {std::tuple{11, 1, "Anna Alt"}, std::tuple{12, 1, "Bert Bach"},
                                          std::tuple{13, 1, "Carl Cole"}, std::tuple{20, 2, "Acme"}})
      rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                             "NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', ")
                      .arg(key)
                      .arg(QString::fromUtf8(name)) +
                  now + QStringLiteral(", %1, 'C%2', 0, 1)").arg(type).arg(key);
    // Person 12 joins list 5 as CL_KEY 1 and person 11 as CL_KEY 2. Members are expected with 11
    // first, so rows that came back in CL_KEY order would be noticed.
    rows << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (1, 20, 11)")
         << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (2, 20, 12)")
         << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, "
                           "PH_PHONE, PH_RO, PH_CONTROL) VALUES (1, 11, 'Work', '49', '30', '1234', 0, 'P1')")
         << QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES (1, 11, 1, "
                           "200, 'R1')")
         << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                           "VALUES (5, 'L', 'bob', 2, 'G5')")
         << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                           "VALUES (6, 'Mine', 'anna', 3, 'G6')")
         << QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (1, 5, 12, "
                           "'M1')")
         << QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (2, 5, 11, "
                           "'M2')")
         << QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (3, 6, 13, "
                           "'M3')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Service')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'S-9')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_ACTIVE, OS_ORDER) VALUES (1, "
                           "'Open', 1, 1)");
    QVTestExec(Con(), rows);
    auto rights = std::make_unique<TFakeFillerRights>();
    // The pointer is taken before the object is moved away, so that tests can still change the
    // rights the filler asks for.
    fRights = rights.get();
    // The factory moves the local object out, so it can serve one filler, and it refers to a
    // variable of this method. It is therefore taken out again right after the filler is built;
    // left in place, it would refer to a variable that is gone.
    QVSetFillerRightsFactory([&rights]() -> std::unique_ptr<IQVFillerRights> { return std::move(rights); });
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("anna"), true);
    QVSetFillerRightsFactory(nullptr);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The filler uses the engine's connection, so it has to go before the base class cleans up.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // For statements that return a single number, such as SELECT COUNT(*).
  int Count(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
  // Reads the members afresh from the database, so a test sees what was stored and not what it
  // still holds in its own rows. List 5 is the default.
  QList<TCallListRow> Load(int aCLKey = 5)
  {
    QList<TCallListRow> rows;
    QString error;
    EXPECT_TRUE(TCallListCore::LoadMembers(*fFiller, aCLKey, rows, error)) << error.toStdString();
    return rows;
  }
  // Stores a history together with its note, both under aKey, dated noon on 1 June of aYear. The
  // note text holds the key, so history 2 has "note 2", which lets a test check that the right
  // note came along. arg() is applied to each part before they are joined, so the date literal is
  // not searched for place marks.
  void AddHistory(int aKey, int aOwner, int aYear, const QString &aSubject)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'note "
                                      "%1', 0, 'N%1')")
                           .arg(aKey),
                       QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                      "HI_SUBJECT, HI_CONTROL) VALUES (%1, %2, %1, 1, ")
                               .arg(aKey)
                               .arg(aOwner) +
                           SQLDateTimeLiteral(Provider(), QVDateTime::Encode(aYear, 6, 1, 12, 0, 0)) +
                           QStringLiteral(", '%1', 'H%2')").arg(aSubject).arg(aKey)});
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
  // Not owned; use it only while fFiller exists.
  TFakeFillerRights *fRights = nullptr;
};

} // namespace

// Anna's row shows the joined values: company 20 through the name link, and the phone text from
// country code, area code and number parted by blanks. Bert has no phone entry, so his text is
// empty while his row is still listed. An unknown list loads without error and has no rows.
TEST_P(QVCallListCoreTest, MembersComeWithCompanyPhoneAndOrder)
{
  const QList<TCallListRow> rows = Load();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].NAKey, 11);
  EXPECT_EQ(rows[0].DisplayName, QStringLiteral("Anna Alt"));
  EXPECT_EQ(rows[0].OrgName, QStringLiteral("Acme"));
  EXPECT_EQ(rows[0].OrgKey, 20);
  EXPECT_EQ(TCallListCore::PhoneText(rows[0]), QStringLiteral("49 30 1234"));
  EXPECT_EQ(rows[0].CLKey, 2);
  EXPECT_EQ(rows[1].NAKey, 12);
  EXPECT_EQ(TCallListCore::PhoneText(rows[1]), QString()) << "no primary phone";
  EXPECT_TRUE(rows[1].Result.isEmpty());
  EXPECT_TRUE(Load(99).isEmpty());
}

// Result 2 is stored as "No Answer". The history is created under anna's name with type 16, and
// the member row, still with control value M2, points to it through CL_HI_KEY.
TEST_P(QVCallListCoreTest, NoAnswerIsStoredAsAPlacedCallOnTheMemberRow)
{
  QList<TCallListRow> rows = Load();
  QString error;
  ASSERT_EQ(TCallListCore::RecordDirect(*fFiller, rows[0], 5, QStringLiteral("L"), 2, error), clrStored)
      << error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 11 AND HI_TYPE = 16 AND "
                                 "HI_SUBJECT = 'Call List: \"L\" - No Answer' AND HI_CREATOR = 'anna'")),
            1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME, QV_HISTORY WHERE CL_KEY = 2 AND "
                                 "CL_HI_KEY = HI_KEY AND CL_CONTROL = 'M2'")),
            1);
  // Loaded again because RecordDirect's effect is checked in the database. With a result on row 0,
  // the start moves on to row 1.
  rows = Load();
  EXPECT_EQ(rows[0].Result, QStringLiteral("Call List: \"L\" - No Answer"));
  EXPECT_EQ(TCallListCore::StartRow(rows), 1) << "the next member is next";

  // Without Modify on the contact nothing is stored.
  Con().SetSecurity(true);
  fRights->ReadOnly = {12};
  EXPECT_EQ(TCallListCore::RecordDirect(*fFiller, rows[1], 5, QStringLiteral("L"), 1, error), clrRefused);
  EXPECT_TRUE(error.contains(QStringLiteral("cn=clerk,o=test")));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 12")), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_KEY = 1 AND CL_HI_KEY IS NULL")), 1);
}

// Reset clears the link from the member rows to the histories and leaves the histories alone, so
// both of them must still be counted.
TEST_P(QVCallListCoreTest, ResetForgetsResultsAndKeepsHistories)
{
  QList<TCallListRow> rows = Load();
  QString error;
  for (const TCallListRow &r : rows)
    ASSERT_EQ(TCallListCore::RecordDirect(*fFiller, r, 5, QStringLiteral("L"), 1, error), clrStored);
  ASSERT_TRUE(TCallListCore::Reset(*fFiller, 5, error)) << error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = 5 AND CL_HI_KEY IS NULL")),
            2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_TYPE = 16")), 2);
  // StartRow also gives 0 when all members have a result, so this check proves little by itself;
  // the count of empty CL_HI_KEY values above is what shows that the results are gone.
  EXPECT_EQ(TCallListCore::StartRow(Load()), 0);
}

// Goes from no security to security with both lists read only, then lifts the restriction. Entries
// in ReadOnlyRows are the table name directly followed by the key. List 6 may be changed in spite
// of its entry, because it is private and was created by anna.
TEST_P(QVCallListCoreTest, ASharedListChangesOnlyWithItsModifyRight)
{
  EXPECT_TRUE(TCallListCore::MayChange(*fFiller, 5)) << "a database without rights";
  Con().SetSecurity(true);
  fRights->ReadOnlyRows = {QStringLiteral("QV_GROUPS5"), QStringLiteral("QV_GROUPS6")};
  EXPECT_FALSE(TCallListCore::MayChange(*fFiller, 5)) << "public, read only";
  EXPECT_TRUE(TCallListCore::MayChange(*fFiller, 6)) << "the user's own private list";
  fRights->ReadOnlyRows.clear();
  EXPECT_TRUE(TCallListCore::MayChange(*fFiller, 5));
}

// The years do not follow the key order, so sorting by key would give a wrong result: the expected
// keys are 2, 4 and 3, for 2004, 2003 and 2002. The call of 2001 falls off as the fourth, and the
// one of 2005 belongs to contact 12.
TEST_P(QVCallListCoreTest, TheLastThreeCallsNewestFirst)
{
  AddHistory(1, 11, 2001, QStringLiteral("oldest"));
  AddHistory(2, 11, 2004, QStringLiteral("newest"));
  AddHistory(3, 11, 2002, QStringLiteral("second oldest"));
  AddHistory(4, 11, 2003, QStringLiteral("second"));
  AddHistory(5, 12, 2005, QStringLiteral("someone else"));
  QList<TCallListHistory> histories;
  ASSERT_TRUE(TCallListCore::LoadHistories(*fFiller, 11, histories));
  ASSERT_EQ(histories.size(), 3);
  EXPECT_EQ(histories[0].Subject, QStringLiteral("newest"));
  EXPECT_EQ(histories[0].Note, QStringLiteral("note 2"));
  EXPECT_EQ(histories[1].Subject, QStringLiteral("second"));
  EXPECT_EQ(histories[2].Subject, QStringLiteral("second oldest"));
  EXPECT_TRUE(TCallListCore::HistoryHeading(histories[0]).endsWith(QStringLiteral(" : newest")));
  // Contact 13 has no calls, which counts as success. The list still holds three entries from the
  // first call, so it must be emptied.
  ASSERT_TRUE(TCallListCore::LoadHistories(*fFiller, 13, histories));
  EXPECT_TRUE(histories.isEmpty());
}

// No aMayModify is passed, so Create asks the filler's rights, where contact 12 is read only. One
// template for the two remaining contacts makes two opportunities. The refused contact appears by
// name and not by key, and the message has both the success and the refusal part.
TEST_P(QVCallListCoreTest, OpportunitiesOnlyForContactsTheUserMayModify)
{
  Con().SetSecurity(true);
  fRights->ReadOnly = {12};
  const TQVOppCreationResult result = TQVOppCreation::Create(*fFiller, {11, 12, 13}, {1}, QStringLiteral("anna"),
                                                             QStringLiteral("anna@example.com"));
  EXPECT_EQ(result.Contacts, 2);
  EXPECT_FALSE(result.Failed);
  EXPECT_EQ(result.Refused, QStringList{QStringLiteral("Bert Bach")});
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_OT_KEY = 1")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 12")), 0);
  const QString text = TQVOppCreation::ResultText(result);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Opportunities have been created")));
  EXPECT_TRUE(text.contains(QStringLiteral("Bert Bach")));
}

// Needed for the QVCallListCoreTest cases to run at all, since TEST_P by itself does not choose
// any engine.
QV_INSTANTIATE_ENGINE_TEST(QVCallListCoreTest);
