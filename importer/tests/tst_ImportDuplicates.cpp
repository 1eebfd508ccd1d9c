// The importer's duplicate handling on every engine: rows of a CSV file and
// of a GoldMine folder (with its additional contacts) imported twice, the
// collision actions, the duplicate group and report, the destination group
// by name, and problems written to the import log with their row.

#include "ImportDuplicateActions.h"
#include "ImportGoldMineDb.h"
#include "ImportTableSource.h"
#include "ImportTestSupport.h"
#include "QVContact.h"
#include "QVLogs.h"
#include "QVDBDataFiller.h"
#include "QVGridIndex.h"
#include "QVPhoneAddress.h"
#include "QVSyncDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace
{

using TImportDup = QVImporter::TDupAction;

class ImportDuplicates : public QVSyncDatabaseTest
{
protected:
  void SetUp() override
  {
    QVSyncDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    writeFile(fDir.filePath(QStringLiteral("people.csv")),
              "Name,Email,Company\r\n\"Lee, Ann\",ann@example.test,Lee Ltd\r\n=1+1,calc@example.test,\r\n"
              "\"Bob \"\"B\"\" Stone\",bob@example.test,Stone Inc\r\n");
  }

  static void writeFile(const QString &aPath, const QByteArray &aBytes)
  {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }

  // The run as the wizard makes it, reduced to a display name, an e-mail
  // address and an organisation per row; GoldMine's extras come after the
  // row's own contact is built, before it is handed over.
  void run(TQVRowSource &aSource, TImportDup &aDup, int aNameColumn, int aEmailColumn, int aCompanyColumn,
           const QString &aGroup = QString())
  {
    auto *goldMine = dynamic_cast<TImportGoldMine *>(&aSource);
    aSource.StartFirst();
    for (int r = 1; r <= aSource.GetContactNumber(); ++r, aSource.MoveNext()) {
      aDup.SetRow(r);
      TQVPersonData person;
      TQVCompanyData company;
      QString name, email, companyName;
      aSource.GetByIndex(aNameColumn, name);
      aSource.GetByIndex(aEmailColumn, email);
      aSource.GetByIndex(aCompanyColumn, companyName);
      person.SetDisplayName(name);
      person.SetLastName(name);
      person.SetActive(true);
      if (!email.isEmpty()) {
        TQVAddress *address = person.Addresses()->New();
        address->SetDescription(QStringLiteral("Office"));
        address->SetEmail(email);
      }
      company.SetDisplayName(companyName);
      company.SetActive(true);
      if (goldMine)
        goldMine->ImportContacts(aGroup, aDup);
      aDup.ImportContact(&person, &company, aGroup);
    }
  }

  void runCsv(TImportDup &aDup, const QString &aGroup = QString())
  {
    TQVTableSource source;
    ASSERT_TRUE(source.Open(jtText, fDir.filePath(QStringLiteral("people.csv"))));
    ASSERT_TRUE(source.ApplyTextSettings(TQVDelimitedFormat()));
    run(source, aDup, 1, 2, 3, aGroup);
  }

  int contacts() { return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")); }

  QTemporaryDir fDir;
  TQVImportDupState fState;
};

void writeGoldMine(const QString &aFolder)
{
  WriteDbf(aFolder + QStringLiteral("/contact1.dbf"),
           {{"ACCOUNTNO", 'C', 20}, {"COMPANY", 'C', 40}, {"CONTACT", 'C', 40}},
           {{"A1", "Lee Ltd", "Ann Lee"}, {"A2", "Stone Inc", "Bob Stone"}});
  WriteDbf(aFolder + QStringLiteral("/CONTSUPP.DBF"),
           {{"ACCOUNTNO", 'C', 20}, {"RECTYPE", 'C', 1}, {"CONTACT", 'C', 40}, {"CONTSUPREF", 'C', 60},
            {"PHONE", 'C', 25}, {"FAX", 'C', 25}},
           {{"A1", "P", "E-mail Address", "ann@lee.test", "1", ""},
            {"A1", "C", "Fax Only", "", "", "555-0199"},
            {"A2", "C", "Carl Main", "", "555-0111", ""}});
}

} // namespace

TEST_P(ImportDuplicates, IgnoreDuplicateKeepsTheCountWhenACsvFileOrAGoldMineFolderComesTwice)
{
  TImportDup dup(fState, Module.get());
  dup.SetUpDuplicateActions(TImportDup::caIgnore, true, false, false, false, true);
  const int before = contacts();
  runCsv(dup);
  // Three persons, two organisations.
  EXPECT_EQ(contacts(), before + 5);
  runCsv(dup);
  EXPECT_EQ(contacts(), before + 5);

  QTemporaryDir gm;
  writeGoldMine(gm.path());
  TImportGoldMine source(gm.path());
  ASSERT_TRUE(source.IsOpen()) << source.LastError().toStdString();
  // Columns: COMPANY, CONTACT, e-mail, web site. The organisations are
  // those of the CSV rows already.
  run(source, dup, 2, 3, 1);
  const int afterFirst = contacts();
  EXPECT_EQ(afterFirst, before + 5 + 4);
  // The additional contacts meet the rule as the rows do.
  run(source, dup, 2, 3, 1);
  EXPECT_EQ(contacts(), afterFirst);
  EXPECT_EQ(dup.FailureCount(), 0) << dup.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ImportDuplicates, CreateDuplicateGroupsBothOfEachPairAndTheReportListsEveryRun)
{
  TQVGroup *dups = makeGroup(QStringLiteral("Import duplicates"));
  ASSERT_TRUE(dups);
  const int dupKey = dups->DBKey();
  TImportDup dup(fState, Module.get());
  dup.SetUpDuplicateActions(TImportDup::caCreateDuplicate, true, false, false, false, true);
  // First run: nothing there yet, so no duplicates.
  fState.SetUseDupGroup(true);
  fState.SetDupGroup(dups);
  runCsv(dup);
  EXPECT_TRUE(fState.DupList().isEmpty());
  // Second run: each person is a duplicate; the organisations join as the
  // people's employers, so only people are listed.
  runCsv(dup);
  EXPECT_EQ(groupMembers(dupKey).size(), 6);
  ASSERT_EQ(fState.DupList().size(), 3);
  // A run whose user chose not to flag duplicates still creates them, puts
  // nothing into the group and lists nothing.
  fState.SetUseDupGroup(false);
  const int before = contacts();
  runCsv(dup);
  EXPECT_EQ(contacts(), before + 3);
  EXPECT_EQ(groupMembers(dupKey).size(), 6);
  EXPECT_EQ(fState.DupList().size(), 3);
  // The next flagged run adds its duplicates to those of the earlier ones.
  fState.SetUseDupGroup(true);
  runCsv(dup);
  EXPECT_EQ(fState.DupList().size(), 6);
  fState.DupList() = fState.DupList().mid(0, 3);

  const QString report = fDir.filePath(QStringLiteral("dups.csv"));
  writeFile(report, "old content that must go\n");
  QString error;
  ASSERT_TRUE(TImportDup::WriteDuplicateReport(fState.DupList(), report, error)) << error.toStdString();
  EXPECT_EQ(TImportDup::DuplicateReportQuestion(3),
            QStringLiteral("3 duplicate(s) imported. Create a file listing these duplicates?"));
  // A spreadsheet's reader sees two columns on every line and no formula.
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                               "newline='')): print('|'.join(r) + '|' + str(len(r)))"),
                report});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
            "DisplayName|GroupName|2\n"
            "Lee, Ann|Import duplicates|2\n"
            "'=1+1|Import duplicates|2\n"
            "Bob \"B\" Stone|Import duplicates|2");
}

TEST_P(ImportDuplicates, TheDestinationGroupIsFoundByNameInAnyCaseAndAnUnknownOneIsRefused)
{
  TQVGroup *fair = makeGroup(QStringLiteral("Fair 2026"));
  ASSERT_TRUE(fair);
  const int fairKey = fair->DBKey();
  TImportDup dup(fState, Module.get());
  dup.SetUpDuplicateActions(TImportDup::caCreateDuplicate, true, false, false, false, true);
  QString error;
  EXPECT_TRUE(dup.CheckDestinationGroup(QString(), error));
  EXPECT_TRUE(dup.CheckDestinationGroup(QStringLiteral("FAIR 2026"), error));
  EXPECT_FALSE(dup.CheckDestinationGroup(QStringLiteral("Fair 2025"), error));
  EXPECT_TRUE(error.contains(QStringLiteral("Fair 2025")));

  QTemporaryDir gm;
  writeGoldMine(gm.path());
  TImportGoldMine source(gm.path());
  ASSERT_TRUE(source.IsOpen());
  run(source, dup, 2, 3, 1, QStringLiteral("fair 2026"));
  // The rows' people and organisations and the additional contacts, each
  // added with the rights check.
  QStringList members = groupMembers(fairKey);
  members.sort();
  EXPECT_EQ(Lines(members), Lines({"Ann Lee", "Bob Stone", "Carl Main", "Fax Only", "Lee Ltd", "Stone Inc"}));
}

TEST_P(ImportDuplicates, AProblemOfARowIsWrittenToTheImportLogWithItsRowAndCounted)
{
  // Test programs share the log: this run's entries carry a name of their own.
  const QString database = QStringLiteral("Sales ") + QUuid::createUuid().toString();
  TImportDup dup(fState, Module.get());
  dup.SetDatabaseName(database);
  dup.SetUpDuplicateActions(TImportDup::caCreateDuplicate, true, false, false, false, true);
  dup.SetRow(7);
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Ann Lee"));
  TQVCompanyData company;
  dup.ImportContact(&person, &company, QStringLiteral("No such group"));
  // The row is saved all the same, without the group.
  EXPECT_GT(person.DBKey(), 0);
  EXPECT_EQ(dup.FailureCount(), 1);
  TQVImportLog log;
  TLogEntryList entries;
  log.ReadLogEntries(QStringLiteral("Import"), entries);
  QStringList ours;
  for (int i = 0; i < entries.Count(); ++i)
    if (entries.Get(i)->GetData(1) == database)
      ours << entries.Get(i)->GetData(2) + QLatin1Char('|') + entries.Get(i)->GetData(3);
  ASSERT_EQ(ours.size(), 1);
  EXPECT_TRUE(ours.first().startsWith(QStringLiteral("Row 7|")) && ours.first().contains(QStringLiteral("No such group")))
      << ours.first().toStdString();
}

// The lookup an import runs for every row finds a display name through
// the index on it, not by reading every contact of the type, on a database
// with many contacts and fresh statistics; it still matches the name
// exactly, letter case aside.
TEST_P(ImportDuplicates, TheDisplayNameLookupReadsTheNameIndex)
{
  const TADOProviderType provider = db().ProviderType();
  if (provider == ptMySQL)
    QVTestExec(db(), {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
  const QString name = TQVDBDataFiller::SQLConcat(provider, {QStringLiteral("'Many '"), QStringLiteral("n")});
  QVTestExec(db(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                   "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) SELECT n, ") +
                        name + QStringLiteral(", '2026-01-01 00:00:00', 1, 'm', 0, 1 FROM (WITH RECURSIVE s(n) AS "
                                              "(SELECT 100001 UNION ALL SELECT n + 1 FROM s WHERE n < 130000) "
                                              "SELECT n FROM s) q")});
  QVTestExec(db(), {provider == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME") : QStringLiteral("ANALYZE")});

  TImportDup dup(fState, Module.get());
  dup.SetUpDuplicateActions(TImportDup::caIgnore, true, false, false, false, false);
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("many 120000"));
  EXPECT_EQ(dup.FindDuplicate(&person), 120000);
  person.SetDisplayName(QStringLiteral("Many 120000 "));
  EXPECT_EQ(dup.FindDuplicate(&person), -1);
  person.SetDisplayName(QStringLiteral("Many 120000"));
  ASSERT_EQ(dup.FindDuplicate(&person), 120000);

  // The statement as planned, its values written in.
  QString sql = dup.LastLookupSQL();
  ASSERT_FALSE(sql.isEmpty());
  for (const QString &value : {QStringLiteral("1"), QStringLiteral("'Many 120000'"), QStringLiteral("'Many 120000'")})
    if (const int at = sql.indexOf(QLatin1Char('?')); at >= 0)
      sql.replace(at, 1, value);
  ASSERT_FALSE(sql.contains(QLatin1Char('?'))) << sql.toStdString();
  // A query that returns rows, which EXPLAIN's text does not say.
  auto explain = db().MakeQuery();
  explain->SetSQL(QStringLiteral("EXPLAIN ") + sql);
  switch (GetParam()) {
  case QVTestEngine::PostgreSQL: {
    ASSERT_TRUE(explain->Open()) << explain->LastError().toStdString();
    QString plan;
    for (bool row = explain->First(); row && !explain->Eof(); explain->Next())
      plan += explain->Field(0).AsString() + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QVGridIndex::IndexName(), Qt::CaseInsensitive)) << plan.toStdString();
    break;
  }
  case QVTestEngine::MariaDB: {
    ASSERT_TRUE(explain->Open() && explain->First()) << explain->LastError().toStdString();
    EXPECT_EQ(explain->FieldByName(QStringLiteral("key")).AsString().toUpper(), QVGridIndex::IndexName().toUpper())
        << sql.toStdString();
    break;
  }
  case QVTestEngine::SQLite:
    // The file's own plans are the grid's concern; the servers' are here.
    break;
  }
}

QV_INSTANTIATE_ENGINE_TEST(ImportDuplicates);
