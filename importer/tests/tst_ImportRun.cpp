// The import run on every engine: a semicolon CSV file written by
// python's csv module through the link tree into persons with addresses
// and primaries, the collision action keeping what is stored, property
// values that do not convert, a stop after a row, the right to create
// contacts, and link templates the run would not follow.

#include "ImportDuplicateActions.h"
#include "ImportMainRegRdr.h"
#include "ImportRun.h"
#include "ImportTableSource.h"
#include "ImportTestSupport.h"
#include "MatchedFields.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVFakeFillerRights.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPhoneAddress.h"
#include "QVLogs.h"
#include "QVPropertyManager.h"
#include "QVStatementObserver.h"
#include "QVSyncDatabase.h"
#include "QVTestSettings.h"

#include <algorithm>
#include <tuple>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace
{

using TImportDup = QVImporter::TDupAction;

// A progress that asks to stop once a given row is done.
class TStopAfter : public TQVImportProgress
{
public:
  explicit TStopAfter(int aRow) : fRow(aRow) {}
  void Start(int aMaximum) override { Maximum = aMaximum; }
  void Step(int aPosition, const QString &) override { Position = aPosition; }
  bool Cancelled() override { return fRow > 0 && Position >= fRow; }
  void Finish() override { Finished = true; }
  int Maximum = -1;
  int Position = 0;
  bool Finished = false;

private:
  int fRow;
};

class ImportRun : public QVSyncDatabaseTest
{
protected:
  void SetUp() override
  {
    QVSyncDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    fDatabase = QStringLiteral("Run ") + QUuid::createUuid().toString();
  }

  // Rows written by python's csv module with ";" between the cells.
  QString writeCsv(const QString &aRows)
  {
    const QString path = fDir.filePath(QStringLiteral("people.csv"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,json\nw=csv.writer(open(sys.argv[1],'w',newline='',encoding='utf-8'),"
                                 "delimiter=';')\nfor r in json.loads(sys.argv[2]): w.writerow(r)"),
                  path, aRows});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
  }

  void open(TQVTableSource &aSource, const QString &aPath)
  {
    ASSERT_TRUE(aSource.Open(jtText, aPath)) << aSource.LastError().toStdString();
    TQVDelimitedFormat format;
    format.Delimiter = QStringLiteral(";");
    ASSERT_TRUE(aSource.ApplyTextSettings(format)) << aSource.LastError().toStdString();
  }

  // The tree of this database with the CSV's columns linked as the user
  // would on the link page.
  void linkCsv(TQVLinkTree &aTree, TQVTableSource &aSource)
  {
    QStringList columns;
    aSource.GetColumns(columns);
    aTree.BuildFromDatabase(filler());
    aTree.Init(columns);
    const QString addresses = aTree.Labels().PersonAddresses();
    QString message;
    const QList<QPair<QStringList, QString>> links = {
        {{QStringLiteral("First Name")}, QStringLiteral("First")},
        {{QStringLiteral("Last Name")}, QStringLiteral("Last")},
        {{addresses, QStringLiteral("Office"), QStringLiteral("Address")}, QStringLiteral("Street; No")},
        {{addresses, QStringLiteral("Office"), QStringLiteral("City")}, QStringLiteral("City")},
        {{addresses, QStringLiteral("Office"), QStringLiteral("Email")}, QStringLiteral("Email")},
    };
    for (const auto &link : links)
      ASSERT_TRUE(aTree.Link(aTree.NodeByPath(link.first), link.second, message)) << link.second.toStdString();
  }

  // aRows persons with an office e-mail each imported in batches of 500;
  // what the engine's statistics counted of the addresses at the last
  // batch's commit, and on SQLite the plan of the run's look-up then.
  qint64 importGrowingAddresses(int aRows, QStringList &aPlan);

  TQVImportRunOptions officePrimaries(int aAction = TImportDup::caCreateDuplicate)
  {
    TQVImportRunOptions options;
    options.Action = aAction;
    options.Person.MailingAddress = QStringLiteral("Office");
    options.Person.Email = QStringLiteral("Office");
    return options;
  }

  // This run's entries of the import log as "item|message".
  QStringList logEntries()
  {
    TQVImportLog log;
    TLogEntryList entries;
    log.ReadLogEntries(QStringLiteral("Import"), entries);
    QStringList ours;
    for (int i = 0; i < entries.Count(); ++i)
      if (entries.Get(i)->GetData(1) == fDatabase)
        ours << entries.Get(i)->GetData(2) + QLatin1Char('|') + entries.Get(i)->GetData(3);
    return ours;
  }

  int persons(const QString &aName)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = '%1'").arg(aName));
  }

  // The engine itself refuses a person of that display name, as a
  // constraint would.
  void refuseName(const QString &aName)
  {
    switch (GetParam()) {
    case QVTestEngine::SQLite:
      QVTestExec(db(), {QStringLiteral("CREATE TRIGGER qv_test_refuse BEFORE INSERT ON QV_NAME WHEN NEW.NA_DISPLAYNAME "
                                       "= '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(aName)});
      break;
    case QVTestEngine::PostgreSQL:
      QVTestExec(db(), {QStringLiteral("CREATE FUNCTION qv_test_refuse() RETURNS trigger AS $$ BEGIN IF "
                                       "NEW.NA_DISPLAYNAME = '%1' THEN RAISE EXCEPTION 'refused'; END IF; RETURN "
                                       "NEW; END $$ LANGUAGE plpgsql")
                            .arg(aName),
                        QStringLiteral("CREATE TRIGGER qv_test_refuse BEFORE INSERT ON QV_NAME FOR EACH ROW EXECUTE "
                                       "FUNCTION qv_test_refuse()")});
      break;
    case QVTestEngine::MariaDB:
      QVTestExec(db(), {QStringLiteral("CREATE TRIGGER qv_test_refuse BEFORE INSERT ON QV_NAME FOR EACH ROW BEGIN IF "
                                       "NEW.NA_DISPLAYNAME = '%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT "
                                       "= 'refused'; END IF; END")
                            .arg(aName)});
      break;
    }
  }

  void dropRefusal()
  {
    switch (GetParam()) {
    case QVTestEngine::PostgreSQL:
      QVTestExec(db(), {QStringLiteral("DROP TRIGGER qv_test_refuse ON QV_NAME"),
                        QStringLiteral("DROP FUNCTION qv_test_refuse()")});
      break;
    default:
      QVTestExec(db(), {QStringLiteral("DROP TRIGGER qv_test_refuse")});
      break;
    }
  }

  QTemporaryDir fDir;
  TQVImportDupState fState;
  QString fDatabase;
};

const char *kTwoRows = R"([["First","Last","Street; No","City","Email"],)"
                       R"(["Ann","Lee","Main St; 5","Oslo","a@x.test"],)"
                       R"(["Bob","Stone","Elm Rd 2","Bergen","b@x.test"]])";

} // namespace

TEST_P(ImportRun, ACsvFileBecomesPersonsWithTheirOfficeAddressAsBothPrimaries)
{
  TQVTableSource source;
  open(source, writeCsv(QString::fromUtf8(kTwoRows)));
  TQVLinkTree tree;
  linkCsv(tree, source);
  ASSERT_EQ(tree.GetMatchedFields().Count(), 5);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  EXPECT_TRUE(run.CheckMatchedList(tree.GetMatchedFields(), 5).isEmpty());
  TStopAfter progress(0);
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), officePrimaries(), &progress);
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(result.Rows, 2);
  EXPECT_EQ(result.Failed, 0);
  EXPECT_EQ(progress.Maximum, 2);
  EXPECT_TRUE(progress.Finished);
  EXPECT_EQ(persons(QStringLiteral("Ann Lee")), 1);
  EXPECT_EQ(persons(QStringLiteral("Bob Stone")), 1);
  const int ann = scalar(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ann Lee'"));
  EXPECT_EQ(text(QStringLiteral("SELECT AD_ADDR FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)).toStdString(),
            "Main St; 5");
  EXPECT_EQ(text(QStringLiteral("SELECT AD_DESCRIPTION FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)).toStdString(),
            "Office");
  const int office = scalar(QStringLiteral("SELECT AD_KEY FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann));
  for (int type : {100, 101})
    EXPECT_EQ(scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE = %2")
                         .arg(ann)
                         .arg(type)),
              office)
        << type;
}

// A text the export marked so that a spreadsheet never runs it as a
// formula comes back without the mark; a number or a text that merely
// starts with "'" stays as it is; a cell's LF breaks are stored as CR LF.
TEST_P(ImportRun, TheExportsFormulaMarkIsTakenOffAndACellsBreaksAreStoredAsCrLf)
{
  TQVTableSource source;
  static const char rows[] = R"j([["First","Last","Street; No","City","Email"],)j"
                             R"j(["'=1+2","Formula","'+49 30 1234","'-5","a@x.test"],)j"
                             R"j(["'@SUM(A1)","At","Line one\nLine two","'Quoted","b@x.test"],)j"
                             R"j(["-5","Minus","Line one\r\nLine two","'","c@x.test"]])j";
  open(source, writeCsv(QString::fromUtf8(rows)));
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TStopAfter progress(0);
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), officePrimaries(), &progress);
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  ASSERT_EQ(result.Failed, 0);
  const auto field = [this](const char *aColumn, const char *aLast) {
    return text(QStringLiteral("SELECT %1 FROM QV_NAME JOIN QV_ADDRESS ON AD_NA_KEY = NA_KEY WHERE NA_LNAME = '%2'")
                    .arg(QLatin1String(aColumn), QLatin1String(aLast)));
  };
  EXPECT_EQ(field("NA_FNAME", "Formula"), QStringLiteral("=1+2"));
  EXPECT_EQ(field("AD_ADDR", "Formula"), QStringLiteral("+49 30 1234"));
  EXPECT_EQ(field("AD_CITY", "Formula"), QStringLiteral("-5"));
  EXPECT_EQ(field("NA_FNAME", "At"), QStringLiteral("@SUM(A1)"));
  EXPECT_EQ(field("AD_ADDR", "At"), QStringLiteral("Line one\r\nLine two"));
  EXPECT_EQ(field("AD_CITY", "At"), QStringLiteral("'Quoted"));
  EXPECT_EQ(field("NA_FNAME", "Minus"), QStringLiteral("-5"));
  EXPECT_EQ(field("AD_ADDR", "Minus"), QStringLiteral("Line one\r\nLine two"));
  EXPECT_EQ(field("AD_CITY", "Minus"), QStringLiteral("'"));
}

TEST_P(ImportRun, AnEmptyChosenKindHandsItsPrimaryToTheFirstAddressAndASecondLineJoinsTheStreet)
{
  TQVTableSource source;
  open(source, writeCsv(QStringLiteral(R"([["Name","Street","Line2","Town"],["Ann Lee","Main St 5","Floor 2",""],)"
                                       R"(["Bob Stone","Elm Rd 2","",""]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("Name"), QStringLiteral("Street"), QStringLiteral("Line2"), QStringLiteral("Town")});
  const QString addresses = tree.Labels().PersonAddresses();
  QString message;
  for (const auto &link : QList<QPair<QStringList, QString>>{
           {{QStringLiteral("Display Name")}, QStringLiteral("Name")},
           {{addresses, QStringLiteral("Office"), QStringLiteral("Address")}, QStringLiteral("Street")},
           {{addresses, QStringLiteral("Office"), QStringLiteral("Address 2")}, QStringLiteral("Line2")},
           {{addresses, QStringLiteral("Home"), QStringLiteral("City")}, QStringLiteral("Town")}})
    ASSERT_TRUE(tree.Link(tree.NodeByPath(link.first), link.second, message)) << link.second.toStdString();
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  TQVImportRunOptions options;
  options.Person.MailingAddress = QStringLiteral("Home");
  ASSERT_TRUE(run.RunImport(source, tree.GetMatchedFields(), options, nullptr).Started);
  const int ann = scalar(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ann Lee'"));
  const int bob = scalar(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_DISPLAYNAME = 'Bob Stone'"));
  // The empty Home address is not saved; the Office one is the mailing address.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE = 100").arg(ann)),
            scalar(QStringLiteral("SELECT AD_KEY FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)));
  EXPECT_EQ(text(QStringLiteral("SELECT AD_ADDR FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)).toStdString(),
            "Main St 5\r\nFloor 2");
  EXPECT_EQ(text(QStringLiteral("SELECT AD_ADDR FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(bob)).toStdString(),
            "Elm Rd 2");
}

TEST_P(ImportRun, AppendDataKeepsWhatTheStoredPersonHasAndAddsNoSecondOne)
{
  TQVPersonData stored;
  stored.SetFirstName(QStringLiteral("Ann"));
  stored.SetLastName(QStringLiteral("Lee"));
  stored.SetDisplayName(QStringLiteral("Ann Lee"));
  stored.SetTitle(QStringLiteral("CEO"));
  stored.SetActive(true);
  TQVAddress *mail = stored.Addresses()->New();
  mail->SetDescription(QStringLiteral("Office"));
  mail->SetEmail(QStringLiteral("a@x.test"));
  TImportDup dup(fState, Module.get());
  dup.SetUpDuplicateActions(TImportDup::caCreateDuplicate, true, false, false, false, true);
  TQVCompanyData none;
  dup.ImportContact(&stored, &none, QString());
  ASSERT_GT(stored.DBKey(), 0);

  TQVTableSource source;
  open(source, writeCsv(QString::fromUtf8(kTwoRows)));
  TQVLinkTree tree;
  linkCsv(tree, source);
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  const TQVImportRunResult result =
      run.RunImport(source, tree.GetMatchedFields(), officePrimaries(TImportDup::caAppend), nullptr);
  ASSERT_TRUE(result.Started);
  EXPECT_EQ(persons(QStringLiteral("Ann Lee")), 1);
  EXPECT_EQ(text(QStringLiteral("SELECT NA_TITLE FROM QV_NAME WHERE NA_KEY = %1").arg(stored.DBKey())).toStdString(),
            "CEO");
  EXPECT_EQ(persons(QStringLiteral("Bob Stone")), 1);
}

TEST_P(ImportRun, AValueThatIsNoIntegerIsLoggedAndTheRowIsSavedWithoutIt)
{
  QVTestExec(db(), {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (905, 'Extra', 1, "
                                   "'t5')"),
                    QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (906, 'Firm', 2, "
                                   "'t6')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (907, "
                                   "'Size', 2, 1, 'p7')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (908, "
                                   "'Staff', 2, 1, 'p8')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (901, 905, "
                                   "907, 'pp1')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (902, 906, "
                                   "908, 'pp2')")});
  filler()->PropertyManager()->Reload();
  TQVTableSource source;
  open(source, writeCsv(QStringLiteral(R"([["Name","Size"],["Ann Lee","12a"],["Bob Stone","42"]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("Name"), QStringLiteral("Size")});
  QString message;
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("Display Name")}), QStringLiteral("Name"), message));
  TQVLinkNode *size = tree.NodeByPath({QStringLiteral("Person Properties"), QStringLiteral("Extra"), QStringLiteral("Size")});
  ASSERT_TRUE(size);
  ASSERT_TRUE(tree.Link(size, QStringLiteral("Size"), message));
  EXPECT_EQ(tree.GetMatchedFields().GetItem(2, 1).toStdString(), "2|#|907");

  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), TQVImportRunOptions(), nullptr);
  ASSERT_TRUE(result.Started);
  EXPECT_EQ(persons(QStringLiteral("Ann Lee")), 1);
  const QStringList log = logEntries();
  ASSERT_EQ(log.size(), 1) << Lines(log);
  EXPECT_TRUE(log.first().startsWith(QStringLiteral("12a|Row 1:"))) << log.first().toStdString();
  const int bob = scalar(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_DISPLAYNAME = 'Bob Stone'"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT PD_INT FROM QV_PDATA WHERE PD_NA_KEY = %1").arg(bob)), 42);
}

// A batch is written on trust first; a row that fails takes the batch back,
// and the batch is written again a row to a savepoint. What the run shows
// afterwards is what one pass a row at a time would leave: the failed row
// alone missing, each problem logged once, and the duplicate list naming
// each duplicate once.
TEST_P(ImportRun, ARowTheDatabaseRefusesIsLeftOutAloneAndEveryProblemOfItsBatchIsLoggedOnce)
{
  QVTestExec(db(), {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (905, 'Extra', 1, "
                                   "'t5')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (907, "
                                   "'Size', 2, 1, 'p7')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (901, 905, "
                                   "907, 'pp1')")});
  filler()->PropertyManager()->Reload();
  refuseName(QStringLiteral("Cy Refused"));
  // Ann is stored already, so her row is a duplicate the report lists.
  QVTestExec(db(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                   "NA_CONTROL, NA_REVISION_NUMBER, NA_TIMESTAMP, NA_ACTIVE) VALUES (900, 'Ann Lee', "
                                   "'2026-01-15 10:00:00', 1, 'ann900', 0, '2026-01-15 10:00:00', 1)")});
  TQVTableSource source;
  open(source, writeCsv(QStringLiteral(R"([["Name","Size"],["Ann Lee","1"],["Bob Stone","12a"],["Cy Refused","3"],)"
                                       R"(["Di Moss","4"],["Ed Park","5"],["Flo Hart","6"]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("Name"), QStringLiteral("Size")});
  QString message;
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("Display Name")}), QStringLiteral("Name"), message));
  TQVLinkNode *size = tree.NodeByPath({QStringLiteral("Person Properties"), QStringLiteral("Extra"), QStringLiteral("Size")});
  ASSERT_TRUE(size);
  ASSERT_TRUE(tree.Link(size, QStringLiteral("Size"), message));

  fState.SetUseDupGroup(true);
  TQVGroup *group = makeGroup(QStringLiteral("Refused run duplicates"));
  ASSERT_TRUE(group);
  fState.SetDupGroup(group);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TQVImportRunOptions options;
  options.BatchRows = 4;
  options.CheckDisplayName = true;
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  ASSERT_TRUE(result.Started);
  EXPECT_EQ(result.Rows, 6);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Imported, 5);
  EXPECT_EQ(Lines(column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY <> 900 AND NA_CONTYPE = 1 "
                                        "ORDER BY NA_DISPLAYNAME"))),
            "Ann Lee\nBob Stone\nDi Moss\nEd Park\nFlo Hart");
  // Nothing of the refused row stays behind, its creation note included.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE WHERE NO_NOTE LIKE '%Cy Refused%'")), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PDATA WHERE PD_PI_KEY = 907")), 4);
  QStringList log = logEntries();
  std::sort(log.begin(), log.end());
  ASSERT_EQ(log.size(), 2) << Lines(log);
  EXPECT_TRUE(log.at(0).startsWith(QStringLiteral("12a|Row 2:"))) << log.at(0).toStdString();
  EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("Row 3|"))) << log.at(1).toStdString();
  ASSERT_EQ(fState.DupList().size(), 1);
  EXPECT_EQ(fState.DupList().first().DisplayName, QStringLiteral("Ann Lee"));

  dropRefusal();
}

TEST_P(ImportRun, AStopEndsTheRunAfterTheCurrentRowAndTheLogSaysWhere)
{
  TQVTableSource source;
  open(source, writeCsv(QStringLiteral(R"([["First","Last"],["A","One"],["B","Two"],["C","Three"],["D","Four"],)"
                                       R"(["E","Five"]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("First"), QStringLiteral("Last")});
  QString message;
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("First Name")}), QStringLiteral("First"), message));
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("Last Name")}), QStringLiteral("Last"), message));
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TStopAfter progress(3);
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), TQVImportRunOptions(), &progress);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Rows, 3);
  EXPECT_EQ(result.LastSavedRow, 3);
  EXPECT_EQ(Lines(column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_DISPLAYNAME IN "
                                        "('A One','B Two','C Three','D Four','E Five') ORDER BY NA_KEY"))),
            "A One\nB Two\nC Three");
  const QStringList log = logEntries();
  ASSERT_EQ(log.size(), 1) << Lines(log);
  EXPECT_TRUE(log.first().startsWith(QStringLiteral("Row 3|"))) << log.first().toStdString();
  EXPECT_TRUE(log.first().contains(QStringLiteral("after row 3 of 5")));
}

// A source whose reading runs out of memory at a given row (from 1).
class TOutOfMemoryAt : public TQVTableSource
{
public:
  explicit TOutOfMemoryAt(int aRow) : fRow(aRow) {}
  void StartFirst() override
  {
    fAt = 1;
    TQVTableSource::StartFirst();
  }
  void MoveNext() override
  {
    ++fAt;
    TQVTableSource::MoveNext();
  }
  bool GetByIndex(int aIndex, QString &aResult) override
  {
    if (fAt == fRow)
      throw std::bad_alloc();
    return TQVTableSource::GetByIndex(aIndex, aResult);
  }

private:
  int fRow;
  int fAt = 1;
};

// Running out of memory is no fault of a row: the run stops at the batch
// it is in, takes that batch back whole and keeps the ones before it, and
// says where it stopped and which setting to lower, where a row's own
// failure would only leave that row out.
TEST_P(ImportRun, RunningOutOfMemoryStopsTheRunAtItsBatchAndSaysWhichSettingToLower)
{
  TOutOfMemoryAt source(6);
  open(source, writeCsv(QStringLiteral(R"([["First","Last"],["A","One"],["B","Two"],["C","Three"],["D","Four"],)"
                                       R"(["E","Five"],["F","Six"],["G","Seven"]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("First"), QStringLiteral("Last")});
  QString message;
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("First Name")}), QStringLiteral("First"), message));
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("Last Name")}), QStringLiteral("Last"), message));
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TQVImportRunOptions options;
  options.BatchRows = 4;
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Rows, 4);
  EXPECT_EQ(result.LastCommittedRow, 4);
  EXPECT_EQ(Lines(column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_DISPLAYNAME IN "
                                        "('A One','B Two','C Three','D Four','E Five','F Six','G Seven') "
                                        "ORDER BY NA_KEY"))),
            "A One\nB Two\nC Three\nD Four");
  EXPECT_TRUE(result.Message.contains(QStringLiteral("out of memory at row 6"))) << result.Message.toStdString();
  EXPECT_TRUE(result.Message.contains(QStringLiteral("up to row 4"))) << result.Message.toStdString();
  EXPECT_TRUE(result.Message.contains(QStringLiteral("Options\\Limits\\Largest Job Memory (MB)")))
      << result.Message.toStdString();
  const QStringList log = logEntries();
  ASSERT_EQ(log.size(), 1) << Lines(log);
  EXPECT_TRUE(log.first().startsWith(QStringLiteral("Row 6|"))) << log.first().toStdString();
}

TEST_P(ImportRun, AUserWithoutTheRightToCreateContactsIsRefusedByNameAndNothingIsRead)
{
  auto rights = std::make_unique<TFakeFillerRights>();
  rights->CanCreate = false;
  filler()->SetRightsModel(std::move(rights));
  db().SetSecurity(true);
  TQVTableSource source;
  open(source, writeCsv(QString::fromUtf8(kTwoRows)));
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), officePrimaries(), nullptr);
  db().SetSecurity(false);
  EXPECT_FALSE(result.Started);
  EXPECT_TRUE(result.Message.contains(QStringLiteral("\"cn=clerk,o=test\""))) << result.Message.toStdString();
  EXPECT_EQ(persons(QStringLiteral("Ann Lee")), 0);
}

TEST_P(ImportRun, ATemplateIsUtf8InTheListFormAndItsLinksTheRunWouldPassOverAreNamed)
{
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("Id"), QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Street"),
             QStringLiteral("City")});
  QString message;
  ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("First Name")}), QStringLiteral("First"), message));
  TQVLinkNode *city = tree.NodeByPath({QStringLiteral("Person Addresses"), QStringLiteral("Office"),
                                       QStringLiteral("City")});
  ASSERT_TRUE(tree.Link(city, QStringLiteral("City"), message));
  // A field keeps its first link.
  EXPECT_FALSE(tree.Link(city, QStringLiteral("Street"), message));
  EXPECT_EQ(message.toStdString(), "Cannot link two fields to one Quorvane field, remove existing link first.");
  const QString file = fDir.filePath(QStringLiteral("links.qit"));
  QString error;
  ASSERT_TRUE(tree.SaveTemplate(file, error)) << error.toStdString();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), "First Name\r\nPerson Addresses|#|Office|#|City\r\n|##|\r\n2\r\n5\r\n");

  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  EXPECT_TRUE(run.CheckMatchedList(tree.GetMatchedFields(), 5).isEmpty());

  // Saved where the person is called "Individual", out of order, past the
  // columns, and in the old 8-bit code page with a kind "Büro".
  const QByteArray old = "First Name\r\nPerson Addresses|#|B\xFCro|#|City\r\nIndividual Addresses|#|Office|#|City\r\n"
                         "Last Name\r\n|##|\r\n2\r\n9\r\n5\r\n3\r\n";
  QFile legacy(fDir.filePath(QStringLiteral("old.qit")));
  ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
  legacy.write(old);
  legacy.close();
  TQVLinkTree loaded;
  loaded.BuildFromDatabase(filler());
  ASSERT_TRUE(loaded.LoadTemplate(legacy.fileName(), error)) << error.toStdString();
  EXPECT_FALSE(loaded.Enabled());
  const TDblStrList &list = loaded.GetMatchedFields();
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetItem(1, 1), QStringLiteral("Person Addresses|#|B\u00FCro|#|City"));
  const QStringList named = run.CheckMatchedList(list, 5);
  // The run reads the list with one cursor: an entry it cannot place stops
  // it, so everything from there on is named too.
  ASSERT_EQ(named.size(), 3) << Lines(named);
  EXPECT_TRUE(named.at(0).contains(QStringLiteral("column 9"))) << Lines(named);
  EXPECT_TRUE(named.at(1).contains(QStringLiteral("\"Individual Addresses|#|Office|#|City\""))) << Lines(named);
  EXPECT_TRUE(named.at(2).contains(QStringLiteral("\"Last Name\""))) << Lines(named);
}

TEST_P(ImportRun, PersonsAndTheirCompaniesAreSavedActiveAndTheRunCountsWhatItDid)
{
  // Two people of one company, a company alone, a person alone, an empty row.
  TQVTableSource source;
  open(source, writeCsv(QStringLiteral(R"([["First","Last","Company"],["Ann","Lee","Lee Ltd"],)"
                                       R"(["Bob","Stone","Lee Ltd"],["","","Solo AS"],["Cy","Moe",""],["","",""]])")));
  TQVLinkTree tree;
  tree.BuildFromDatabase(filler());
  tree.Init({QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Company")});
  QString message;
  for (const auto &link : QList<QPair<QString, QString>>{{QStringLiteral("First Name"), QStringLiteral("First")},
                                                          {QStringLiteral("Last Name"), QStringLiteral("Last")},
                                                          {QStringLiteral("Organization"), QStringLiteral("Company")}})
    ASSERT_TRUE(tree.Link(tree.NodeByPath({link.first}), link.second, message)) << link.first.toStdString();
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  const TQVImportRunResult result =
      run.RunImport(source, tree.GetMatchedFields(), TQVImportRunOptions(), nullptr);
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME IN "
                                  "('Ann Lee','Bob Stone','Cy Moe','Lee Ltd','Solo AS')")),
            5);
  EXPECT_EQ(Lines(column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_DISPLAYNAME IN "
                                        "('Ann Lee','Bob Stone','Cy Moe','Lee Ltd','Solo AS') AND "
                                        "(NA_ACTIVE IS NULL OR NA_ACTIVE <> 1) ORDER BY NA_DISPLAYNAME"))),
            "");
  EXPECT_EQ(result.Rows, 5);
  EXPECT_EQ(result.Failed, 0);
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_EQ(result.Imported, 4);
  EXPECT_EQ(result.Persons, 3);
  EXPECT_EQ(result.Companies, 2);
  const QString summary = result.Summary();
  EXPECT_TRUE(summary.contains(QStringLiteral("5 rows read"))) << summary.toStdString();
}

QV_INSTANTIATE_ENGINE_TEST(ImportRun);

namespace {

// What a program keeps of a run's checkpoints; a run's death right after a
// batch's commit is played by dropping that batch's Committed.
class TKeptCheckpoints : public IQVImportCheckpoints
{
public:
  void Pending(const TQVImportCheckpoint &aCheckpoint) override { State = aCheckpoint; }
  void Committed(int aRow) override
  {
    if (aRow == DieAfterCommitOf) {
      Died = true;
      return;
    }
    State = TQVImportCheckpoint();
    State.CommittedRow = aRow;
  }
  void Finished() override { Done = true; }
  TQVImportCheckpoint State;
  int DieAfterCommitOf = -1;
  bool Died = false;
  bool Done = false;
};

} // namespace

// Rows go in batches, a transaction each; a run killed anywhere (inside a
// batch, between two, or after a commit it could not record) and then run
// again from what it recorded leaves every row of the file exactly once.
TEST_P(ImportRun, ABatchedRunKilledAnywhereAndRunAgainImportsEveryRowOnce)
{
  constexpr int kRows = 10;
  const auto csvFor = [&](const QString &aTag) {
    QStringList rows{QStringLiteral(R"(["First","Last","Street; No","City","Email"])")};
    for (int i = 0; i < kRows; ++i)
      rows << QStringLiteral(R"(["%1","Person %2","Main St %2","Oslo","%1.%2@x.test"])").arg(aTag).arg(i);
    return writeCsv(QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']'));
  };
  const auto names = [&](const QString &aTag) {
    return column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_FNAME = '%1' ORDER BY NA_DISPLAYNAME")
                      .arg(aTag));
  };
  const auto expectedFor = [&](const QString &aTag) {
    QStringList e;
    for (int i = 0; i < kRows; ++i)
      e << QStringLiteral("%1 Person %2").arg(aTag).arg(i);
    std::sort(e.begin(), e.end());
    return e;
  };
  // One run on a file of the tag's rows; aKill answers the kill hook.
  const auto run = [&](const QString &aTag, const std::function<bool(const QString &)> &aKill,
                       TKeptCheckpoints &aCheckpoints, int aResumeAfter) {
    TQVTableSource source;
    open(source, csvFor(aTag));
    TQVLinkTree tree;
    linkCsv(tree, source);
    TImportDup dup(fState, Module.get());
    TQVImportRun importRun(filler(), dup, tree.Labels());
    importRun.SetDatabaseName(fDatabase);
    importRun.SetCheckpoints(&aCheckpoints);
    TQVImportRunOptions options = officePrimaries();
    options.BatchRows = 4;
    options.ResumeAfterRow = aResumeAfter;
    db().SetKillHook(aKill);
    const TQVImportRunResult result = importRun.RunImport(source, tree.GetMatchedFields(), options, nullptr);
    db().SetKillHook({});
    return result;
  };

  // The rows' statements; the statistics taken once every row is in are
  // no kill point of the rows.
  const auto rowStatement = [](const QString &aSQL) {
    return !aSQL.startsWith(QLatin1String("PRAGMA")) && !aSQL.startsWith(QLatin1String("ANALYZE"));
  };
  int total = 0;
  QStringList seen;
  {
    TKeptCheckpoints checkpoints;
    const TQVImportRunResult clean = run(QStringLiteral("Clean"), [&](const QString &aSQL) {
      if (rowStatement(aSQL)) {
        ++total;
        seen << aSQL;
      }
      return false;
    }, checkpoints, -1);
    EXPECT_EQ(clean.Rows, kRows);
    EXPECT_EQ(clean.Failed, 0);
    EXPECT_TRUE(checkpoints.Done);
    EXPECT_EQ(names(QStringLiteral("Clean")), expectedFor(QStringLiteral("Clean")));
  }
  ASSERT_GT(total, 3 * kRows);
  // Kill points: the first statement, some inside each batch, the last;
  // and a death right after the second batch's commit.
  struct TPoint
  {
    int Statement;
    int DieAfterCommitOf;
  };
  std::vector<TPoint> points;
  for (int k = 0; k <= 8; ++k)
    points.push_back({1 + (total - 1) * k / 8, -1});
  points.push_back({0, 8});
  // Inside the second batch where its rows' writes may go to the engine
  // together: row 6's address, between that row's other writes, and the
  // batch's last write, just before its commit.
  const auto firstWith = [&](const QString &aText) {
    for (int i = 0; i < seen.size(); ++i)
      if (seen.at(i).contains(aText))
        return i + 1;
    return 0;
  };
  const int rowSixAddress = firstWith(QStringLiteral("Main St 5"));
  const int rowNineFirst = firstWith(QStringLiteral("Person 8"));
  ASSERT_GT(rowSixAddress, 1);
  ASSERT_GT(rowNineFirst, rowSixAddress);
  for (const int at : {rowSixAddress, rowNineFirst - 1})
    if (std::none_of(points.begin(), points.end(), [at](const TPoint &p) { return p.Statement == at; }))
      points.push_back({at, -1});
  QStringList problems;
  for (const TPoint &p : points) {
    const QString tag = p.Statement > 0 ? QStringLiteral("Kill%1").arg(p.Statement) : QStringLiteral("Commit");
    TKeptCheckpoints checkpoints;
    checkpoints.DieAfterCommitOf = p.DieAfterCommitOf;
    int seen = 0;
    const TQVImportRunResult first = run(tag, [&](const QString &aSQL) {
      return (p.Statement > 0 && rowStatement(aSQL) && ++seen == p.Statement) || checkpoints.Died;
    }, checkpoints, -1);
    if (!first.Stopped)
      problems << tag + QStringLiteral(": the killed run did not say it stopped");
    // The program starts again: a new session, and the run goes on from
    // what it recorded.
    db().SetConnected(false);
    db().SetConnected(true);
    ASSERT_TRUE(db().Connected()) << tag.toStdString();
    const int resume = TQVImportRun::ResumeAfter(&db(), checkpoints.State);
    TKeptCheckpoints again;
    const TQVImportRunResult second = run(tag, {}, again, resume);
    if (second.Stopped || second.Failed > 0 || !again.Done)
      problems << tag + QStringLiteral(": the second run did not finish: ") + second.Message;
    const QStringList now = names(tag);
    if (now != expectedFor(tag))
      problems << tag + QStringLiteral(" (resumed after row %1): ").arg(resume) + now.join(QStringLiteral(", "));
  }
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The wizard's store, with the settings file's writes counted at each
// batch's pending checkpoint.
class TCountedStore : public IQVImportCheckpoints
{
public:
  TCountedStore(const QString &aSource, const int &aWrites) : Store(aSource), fWrites(aWrites) {}
  void Pending(const TQVImportCheckpoint &aCheckpoint) override
  {
    AtPending << fWrites;
    Store.Pending(aCheckpoint);
  }
  void Committed(int aRow) override { Store.Committed(aRow); }
  void Finished() override { Store.Finished(); }
  TQVImportResumeStore Store;
  QList<int> AtPending;

private:
  const int &fWrites;
};

} // namespace

// The resume store writes the user's settings file once a batch (each
// write a whole durable file), and what it keeps resumes where the run
// stood: after the last committed batch when it stops there.
TEST_P(ImportRun, TheResumeStoreWritesTheSettingsFileOnceABatch)
{
  TQVTestOwnSettings settings;
  ASSERT_TRUE(settings.Use());
  int writes = 0;
  TQVFileHive::SetBeforeReplaceHook([&writes] { ++writes; });
  struct Unhook
  {
    ~Unhook() { TQVFileHive::SetBeforeReplaceHook({}); }
  } unhook;
  constexpr int kRows = 10;
  const auto fileOf = [&](const QString &aTag) {
    QStringList rows{QStringLiteral(R"(["First","Last","Street; No","City","Email"])")};
    for (int i = 0; i < kRows; ++i)
      rows << QStringLiteral(R"(["%2","Person %1","Main St %1","Oslo","%2.%1@x.test"])").arg(i).arg(aTag);
    return writeCsv(QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']'));
  };
  QString file = fileOf(QStringLiteral("Res"));
  QString sourceName = file + QStringLiteral("||") + fDatabase;
  // The wizard's settings key is there from its window already.
  TImportMainRegRdr().ResumeSource();
  writes = 0;

  const auto run = [&](TCountedStore &aStore, bool aStopAtSecondBatch) {
    TQVTableSource source;
    open(source, file);
    TQVLinkTree tree;
    linkCsv(tree, source);
    TImportDup dup(fState, Module.get());
    TQVImportRun importRun(filler(), dup, tree.Labels());
    importRun.SetDatabaseName(fDatabase);
    importRun.SetCheckpoints(&aStore);
    TQVImportRunOptions options = officePrimaries();
    options.BatchRows = 4;
    if (aStopAtSecondBatch) {
      // The run dies as the third batch begins: its statements fail.
      db().SetKillHook([](const QString &aSQL) { return aSQL.contains(QLatin1String("Person 8")); });
    }
    const TQVImportRunResult result = importRun.RunImport(source, tree.GetMatchedFields(), options, nullptr);
    db().SetKillHook({});
    return result;
  };

  {
    TCountedStore store(sourceName, writes);
    const TQVImportRunResult result = run(store, false);
    EXPECT_EQ(result.Imported, kRows);
    // Three batches: one write before each commit, one for the end.
    EXPECT_EQ(store.AtPending, (QList<int>{0, 1, 2}));
    EXPECT_EQ(writes, 4);
    TQVImportCheckpoint left;
    EXPECT_FALSE(store.Store.Stored(left));
  }
  EXPECT_EQ(writes, 4);

  // A run that dies in its third batch leaves a checkpoint that resumes
  // after the second, written once a batch all the same.
  writes = 0;
  file = fileOf(QStringLiteral("Died"));
  sourceName = file + QStringLiteral("||") + fDatabase;
  {
    TCountedStore store(sourceName, writes);
    const TQVImportRunResult result = run(store, true);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.LastCommittedRow, 8);
    EXPECT_EQ(store.AtPending, (QList<int>{0, 1}));
    EXPECT_EQ(writes, 2);
    TQVImportCheckpoint stored;
    ASSERT_TRUE(TQVImportResumeStore(sourceName).Stored(stored));
    db().SetConnected(false);
    db().SetConnected(true);
    ASSERT_TRUE(db().Connected());
    EXPECT_EQ(TQVImportRun::ResumeAfter(&db(), stored), 8);
  }
  // The store let go of the run writes the commit it held back.
  EXPECT_EQ(writes, 3);
  TQVImportCheckpoint stored;
  ASSERT_TRUE(TQVImportResumeStore(sourceName).Stored(stored));
  EXPECT_EQ(std::make_pair(stored.CommittedRow, stored.PendingRow), std::make_pair(8, -1));
}

// A batch with a row the engine refuses is taken back and written again
// from its first row: the text file is walked back there (past rows it
// holds in no memory) and read on, and every other row becomes its own
// person with its own address, once.
TEST_P(ImportRun, ABatchWrittenAgainReadsItsRowsFromTheFileAgainAlike)
{
  constexpr int kRows = 150;
  constexpr int kRefused = 130;
  const auto name = [](int aRow) { return QStringLiteral("Person %1").arg(aRow, 3, 10, QLatin1Char('0')); };
  QStringList rows{QStringLiteral(R"(["First","Last","Street; No","City","Email","Note"])")};
  QStringList names, streets;
  for (int i = 1; i <= kRows; ++i) {
    rows << QStringLiteral(R"(["Walk","%1","Main St; %2","Oslo","w%2@x.test","two\nlines \"%2\""])")
                .arg(name(i))
                .arg(i);
    if (i != kRefused) {
      names << QStringLiteral("Walk ") + name(i);
      streets << QStringLiteral("Main St; %1").arg(i);
    }
  }
  refuseName(QStringLiteral("Walk ") + name(kRefused));
  TQVTableSource source;
  open(source, writeCsv(QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')));
  ASSERT_EQ(source.GetContactNumber(), kRows);
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TQVImportRunOptions options = officePrimaries();
  options.BatchRows = 50;
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  dropRefusal();
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(result.Rows, kRows);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Imported, kRows - 1);
  EXPECT_EQ(column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_FNAME = 'Walk' ORDER BY "
                                  "NA_DISPLAYNAME")),
            names);
  EXPECT_EQ(column(QStringLiteral("SELECT a.AD_ADDR FROM QV_NAME n JOIN QV_ADDRESS a ON a.AD_NA_KEY = n.NA_KEY "
                                  "WHERE n.NA_FNAME = 'Walk' ORDER BY n.NA_DISPLAYNAME")),
            streets);
}

// One batch holds a row the engine refuses and rows that repeat earlier
// rows of the same batch (one in other letter case): the refused row is
// left out alone and logged once with its number, each repeat is found as
// the duplicate of the row before it in the batch, under either action,
// and the duplicate report lists each repeat once, though the batch was
// written twice. A batch without a refused row, written on trust, finds a
// repeat of the row just before it too (that row's writes may still wait
// to go to the engine together).
TEST_P(ImportRun, ARefusedRowAndRowsRepeatingEarlierRowsOfTheirBatch)
{
  const struct
  {
    const char *Tag;
    int Action;
    const char *Rows;
    const char *Stored;
    int Imported, Skipped, Failed;
    const char *Listed;
  } cases[] = {
      {"I", TImportDup::caIgnore, "Ann Lee|Bob Stone|Cy Refused|ANN LEE|Di Moss|Bob Stone",
       "Ann Lee I\nBob Stone I\nDi Moss I", 3, 2, 1, ""},
      {"C", TImportDup::caCreateDuplicate, "Ann Lee|Bob Stone|Cy Refused|ANN LEE|Di Moss|Bob Stone",
       "ANN LEE C\nAnn Lee C\nBob Stone C\nBob Stone C\nDi Moss C", 5, 0, 1, "ANN LEE C\nBob Stone C"},
      {"T", TImportDup::caIgnore, "Ann Lee|ANN LEE|Bob Stone|Bob Stone|Di Moss|Ann Lee",
       "Ann Lee T\nBob Stone T\nDi Moss T", 3, 3, 0, ""},
  };
  TQVGroup *group = makeGroup(QStringLiteral("Batch repeats"));
  ASSERT_TRUE(group);
  for (const auto &c : cases) {
    const QString tag = QString::fromLatin1(c.Tag);
    SCOPED_TRACE(c.Tag);
    refuseName(QStringLiteral("Cy Refused ") + tag);
    QStringList rows{QStringLiteral(R"(["Name"])")};
    for (const QString &name : QString::fromLatin1(c.Rows).split(QLatin1Char('|')))
      rows << QStringLiteral(R"(["%1 %2"])").arg(name, tag);
    TQVTableSource source;
    open(source, writeCsv(QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')));
    TQVLinkTree tree;
    tree.BuildFromDatabase(filler());
    tree.Init({QStringLiteral("Name")});
    QString message;
    ASSERT_TRUE(tree.Link(tree.NodeByPath({QStringLiteral("Display Name")}), QStringLiteral("Name"), message));
    fState.DupList().clear();
    fState.SetUseDupGroup(true);
    fState.SetDupGroup(group);
    TImportDup dup(fState, Module.get());
    TQVImportRun run(filler(), dup, tree.Labels());
    fDatabase = QStringLiteral("Repeats ") + tag + QUuid::createUuid().toString();
    run.SetDatabaseName(fDatabase);
    TQVImportRunOptions options;
    options.Action = c.Action;
    options.CheckDisplayName = true;
    options.BatchRows = 10;
    const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
    dropRefusal();
    ASSERT_TRUE(result.Started) << result.Message.toStdString();
    EXPECT_EQ(result.Rows, 6);
    EXPECT_EQ(result.Failed, c.Failed);
    EXPECT_EQ(result.Imported, c.Imported);
    EXPECT_EQ(result.Skipped, c.Skipped);
    QStringList stored = column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_DISPLAYNAME LIKE '%% %1'")
                                    .arg(tag));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(Lines(stored), c.Stored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE WHERE NO_NOTE LIKE '%Cy Refused %1%'").arg(tag)), 0);
    const QStringList log = logEntries();
    ASSERT_EQ(log.size(), c.Failed) << Lines(log);
    if (c.Failed > 0)
      EXPECT_TRUE(log.first().startsWith(QStringLiteral("Row 3|"))) << log.first().toStdString();
    QStringList listed;
    for (const ADupList &d : fState.DupList())
      listed << d.DisplayName;
    EXPECT_EQ(Lines(listed), c.Listed);
  }
}

// A batch written on trust and one written again row by row (its third
// row refused) store the same rows for every contact: name, address, both
// primaries on that address, the creation history with its note, and the
// rights rows. Where the engine takes a row's statements together, the
// batch on trust costs about two exchanges a row (its look-up and its
// writes), not one a statement.
TEST_P(ImportRun, ABatchWrittenTogetherStoresWhatOneWrittenRowByRowStores)
{
  constexpr int kRows = 10;
  QStringList rows{QStringLiteral(R"(["First","Last","Street; No","City","Email"])")};
  for (int i = 0; i < kRows; ++i)
    rows << QStringLiteral(R"(["Same","P%1","Main St; %1","Oslo","same%1@x.test"])").arg(i);
  refuseName(QStringLiteral("Same P2"));
  TQVTableSource source;
  open(source, writeCsv(QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')));
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TQVImportRunOptions options = officePrimaries();
  options.BatchRows = kRows / 2;
  // Exchanges of the second batch: from the first row it reads to the end.
  quint64 statementsAt = 0, exchangesAt = 0;
  QVSetStatementObserver(&db(), [&](const QString &aSQL) {
    if (statementsAt == 0 && aSQL.contains(QLatin1String("Same P5"))) {
      statementsAt = db().StatementCount();
      exchangesAt = db().ExchangeCount();
    }
  });
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  QVSetStatementObserver(&db(), {});
  const quint64 statements = db().StatementCount() - statementsAt;
  const quint64 exchanges = db().ExchangeCount() - exchangesAt;
  dropRefusal();
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Imported, kRows - 1);

  // Each person's rows as one line.
  auto a = db().ExecuteSQL(QStringLiteral(
      "SELECT n.NA_LNAME, n.NA_ACTIVE, n.NA_REVISION_NUMBER, n.NA_CREATOR, "
      "(SELECT COUNT(*) FROM QV_ADDRESS a WHERE a.AD_NA_KEY = n.NA_KEY), "
      "(SELECT COUNT(*) FROM QV_PRIMARY p WHERE p.PR_NA_KEY = n.NA_KEY AND p.PR_AD_PH_KEY IN "
      "(SELECT a.AD_KEY FROM QV_ADDRESS a WHERE a.AD_NA_KEY = n.NA_KEY)), "
      "(SELECT MIN(p.PR_TYPE) FROM QV_PRIMARY p WHERE p.PR_NA_KEY = n.NA_KEY), "
      "(SELECT MAX(p.PR_TYPE) FROM QV_PRIMARY p WHERE p.PR_NA_KEY = n.NA_KEY), "
      "(SELECT COUNT(*) FROM QV_HISTORY h JOIN QV_NOTE o ON o.NO_KEY = h.HI_NO_KEY WHERE h.HI_NA_KEY = n.NA_KEY), "
      "(SELECT COUNT(*) FROM QV_SECURITY s WHERE s.SE_QV_KEY = n.NA_KEY AND s.SE_QV_TABLE = 'QV_NAME') "
      "FROM QV_NAME n WHERE n.NA_FNAME = 'Same' ORDER BY n.NA_LNAME"));
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  QStringList lines;
  TQVQuery *ds = a->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    QStringList fields;
    for (int f = 1; f < ds->FieldCount(); ++f)
      fields << ds->Field(f).AsString();
    lines << ds->Field(0).AsString() + QLatin1Char(':') + fields.join(QLatin1Char('|'));
  }
  ASSERT_EQ(lines.size(), kRows - 1) << Lines(lines);
  const QString first = lines.first().section(QLatin1Char(':'), 1);
  EXPECT_TRUE(first.startsWith(QStringLiteral("1|1|"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("|1|2|100|101|1|"))) << first.toStdString();
  for (const QString &line : lines)
    EXPECT_EQ(line.section(QLatin1Char(':'), 1), first) << line.toStdString();

  ASSERT_GT(statementsAt, 0u);
  const int second = kRows / 2;
  if (db().CanHoldRowWrites()) {
    EXPECT_GE(statements, quint64(6 * second)) << "the rows' statements";
    EXPECT_LE(exchanges, quint64(2 * second + 4)) << statements << " statements";
  } else {
    EXPECT_EQ(exchanges, statements);
  }
}

// Texts with quotes, backslashes and statement words reach the database as
// written when a row's writes go to the engine together (their values
// then written into the request by the driver), on PostgreSQL also where
// the database reads a backslash in a literal as an escape.
TEST_P(ImportRun, QuotesAndBackslashesOfRowsWrittenTogetherAreStoredAsWritten)
{
  if (GetParam() == QVTestEngine::PostgreSQL) {
    QVTestExec(db(), {QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings "
                                     "= off', current_database()); END $$")});
    db().SetConnected(false);
    db().SetConnected(true);
    ASSERT_TRUE(db().Connected()) << db().ConnectErrors.toStdString();
    ASSERT_EQ(text(QStringLiteral("SELECT current_setting('standard_conforming_strings')")), QStringLiteral("off"));
  }
  const QStringList lasts{QStringLiteral("O'Brien \\ Tail"), QStringLiteral("Back\\'slash ''q''"),
                          QStringLiteral("x'); DELETE FROM QV_NAME; --"), QStringLiteral("Semi; colon ? mark")};
  QJsonArray rows{QJsonArray{QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Street; No"),
                             QStringLiteral("City"), QStringLiteral("Email")}};
  for (const QString &last : lasts)
    rows.append(QJsonArray{QStringLiteral("Quote"), last, last, QStringLiteral("C:\\Path"), QStringLiteral("q@x.test")});
  TQVTableSource source;
  open(source, writeCsv(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))));
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TQVImportRunOptions options = officePrimaries();
  options.CheckEmail = false;
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  ASSERT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(result.Failed, 0) << Lines(logEntries());
  QStringList expected = lasts;
  std::sort(expected.begin(), expected.end());
  QStringList names = column(QStringLiteral("SELECT NA_LNAME FROM QV_NAME WHERE NA_FNAME = 'Quote'"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  QStringList streets = column(QStringLiteral("SELECT a.AD_ADDR FROM QV_ADDRESS a JOIN QV_NAME n ON n.NA_KEY = "
                                              "a.AD_NA_KEY WHERE n.NA_FNAME = 'Quote'"));
  std::sort(streets.begin(), streets.end());
  EXPECT_EQ(streets, expected);
  EXPECT_EQ(Lines(column(QStringLiteral("SELECT DISTINCT a.AD_CITY FROM QV_ADDRESS a JOIN QV_NAME n ON n.NA_KEY = "
                                        "a.AD_NA_KEY WHERE n.NA_FNAME = 'Quote'"))),
            "C:\\Path");
}

namespace {

// At each commit: what the engine's statistics count of the addresses,
// and on SQLite the plan of the run's last look-up.
class TStatisticsAtCommit : public IQVImportCheckpoints
{
public:
  TStatisticsAtCommit(TQVADOConnection &aCon, const TImportDup &aDup) : fCon(aCon), fDup(aDup) {}
  void Pending(const TQVImportCheckpoint &) override {}
  void Committed(int) override
  {
    AddressRows = fCon.StatisticsRows(QStringLiteral("QV_ADDRESS"));
    if (fCon.ProviderType() != ptSQLite)
      return;
    // The statement with its values written in: EXPLAIN plans it as
    // bound ones.
    QString sql = fDup.LastLookupSQL();
    sql.replace(QLatin1Char('?'), QStringLiteral("'x'"));
    auto explain = fCon.MakeQuery();
    explain->SetSQL(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    Plan.clear();
    if (!explain->Open())
      Plan << explain->LastError();
    for (bool row = explain->First(); row && !explain->Eof(); explain->Next())
      Plan << explain->Field(3).AsString();
  }
  void Finished() override {}
  qint64 AddressRows = -1;
  QStringList Plan;

private:
  TQVADOConnection &fCon;
  const TImportDup &fDup;
};

} // namespace

qint64 ImportRun::importGrowingAddresses(int aRows, QStringList &aPlan)
{
  // Written here, not through python: the rows are more than one
  // command-line argument holds.
  const QString path = fDir.filePath(QStringLiteral("grow.csv"));
  {
    QFile csv(path);
    EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
    QByteArray text = "First;Last;\"Street; No\";City;Email\r\n";
    for (int i = 0; i < aRows; ++i)
      text += QStringLiteral("Grow;Person %1;Main St %1;Oslo;grow.%1@x.test\r\n").arg(i).toUtf8();
    EXPECT_EQ(csv.write(text), text.size());
  }
  TQVTableSource source;
  open(source, path);
  TQVLinkTree tree;
  linkCsv(tree, source);
  TImportDup dup(fState, Module.get());
  TQVImportRun run(filler(), dup, tree.Labels());
  run.SetDatabaseName(fDatabase);
  TStatisticsAtCommit atCommit(db(), dup);
  run.SetCheckpoints(&atCommit);
  TQVImportRunOptions options = officePrimaries();
  options.BatchRows = 500;
  const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
  EXPECT_TRUE(result.Started) << result.Message.toStdString();
  EXPECT_EQ(result.Imported, aRows) << Lines(logEntries());
  aPlan = atCommit.Plan;
  return atCommit.AddressRows;
}

// Statistics taken while the database held names but hardly any
// addresses would have every look-up of a large import read all the
// addresses it wrote so far: they are taken again while the run grows the
// table, not only once it is done.
TEST_P(ImportRun, StatisticsOfATableTheRunOutgrowsAreTakenAgainDuringTheRun)
{
  const TADOProviderType provider = db().ProviderType();
  if (provider == ptMySQL)
    QVTestExec(db(), {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
  const QString name = TQVDBDataFiller::SQLConcat(provider, {QStringLiteral("'Held '"), QStringLiteral("n")});
  QVTestExec(db(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                   "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) SELECT n, ") +
                        name + QStringLiteral(", '2026-01-01 00:00:00', 1, 'h', 0, 1 FROM (WITH RECURSIVE s(n) AS "
                                              "(SELECT 200001 UNION ALL SELECT n + 1 FROM s WHERE n < 205000) "
                                              "SELECT n FROM s) q"),
                    QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                   "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (200001, 200001, 'Office', 'Elm 1', 'Oslo', "
                                   "'held@x.test', 0, 'h')"),
                    provider == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME, QV_ADDRESS")
                                        : QStringLiteral("ANALYZE")});
  ASSERT_LT(db().StatisticsRows(QStringLiteral("QV_ADDRESS")), 100);
  QStringList plan;
  // At the last batch's commit, before the statistics a finished run
  // takes: counted again at a size of the run's own making.
  EXPECT_GE(importGrowingAddresses(3000, plan), 1000);
  if (provider == ptSQLite) {
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_FALSE(plan.join(QLatin1Char('\n')).contains(QLatin1String("SCAN QV_ADDRESS"))) << Lines(plan);
  }
}

// A table never analysed: PostgreSQL plans it from its size at the
// moment and keeps some of those plans for the session, so the run takes
// its statistics as it grows it; SQLite plans it as a large table and is
// left alone until the run is done.
TEST_P(ImportRun, ATableNeverAnalysedHasItsStatisticsTakenWherePlansKeepItsFirstSize)
{
  const TADOProviderType provider = db().ProviderType();
  if (provider == ptMySQL)
    GTEST_SKIP() << "MariaDB keeps the row count of its tables itself";
  const qint64 before = db().StatisticsRows(QStringLiteral("QV_ADDRESS"));
  // Where the server analysed the new table already there is nothing to show.
  if (provider == ptPostgreSQL && before != 0)
    GTEST_SKIP() << "the server analysed the table already";
  QStringList plan;
  const qint64 atLastCommit = importGrowingAddresses(3000, plan);
  if (provider == ptPostgreSQL)
    EXPECT_GE(atLastCommit, 1000);
  else
    EXPECT_EQ(atLastCommit, -1) << Lines(plan);
}

// The wizard keeps one run's checkpoint, for the same file, table and
// database only, until a run reads every row.
TEST(ImportResumeStore, KeepsTheCheckpointOfOneSourceUntilARunFinishes)
{
  TQVTestOwnSettings settings;
  ASSERT_TRUE(settings.Use());
  TQVImportResumeStore store(QStringLiteral("/data/people.csv||Main"));
  TQVImportCheckpoint c;
  EXPECT_FALSE(store.Stored(c));
  store.Committed(1000);
  store.Pending({1000, 2000, 42, QStringLiteral("ctl")});
  ASSERT_TRUE(store.Stored(c));
  EXPECT_EQ(std::make_tuple(c.CommittedRow, c.PendingRow, c.PendingKey, c.PendingControl.toStdString()),
            std::make_tuple(1000, 2000, 42, std::string("ctl")));
  // Another file, or the same file into another database, has none.
  EXPECT_FALSE(TQVImportResumeStore(QStringLiteral("/data/other.csv||Main")).Stored(c));
  EXPECT_FALSE(TQVImportResumeStore(QStringLiteral("/data/people.csv||Other")).Stored(c));
  store.Committed(2000);
  ASSERT_TRUE(store.Stored(c));
  EXPECT_EQ(std::make_pair(c.CommittedRow, c.PendingRow), std::make_pair(2000, -1));
  // A finished run of another source leaves this one's.
  TQVImportResumeStore(QStringLiteral("/data/other.csv||Main")).Finished();
  EXPECT_TRUE(store.Stored(c));
  store.Finished();
  EXPECT_FALSE(store.Stored(c));
}
