/*
 * Exercises the job object that runs schema statements against a connection, into a script file,
 * or both, depending on its run type. The first group needs no database: it uses a null or
 * unopened connection and looks at the return value, the error flag and the script lines, with
 * small fakes standing in for the progress bar and the label. The second group runs on each engine
 * and checks that failures reach the flag, the log and the script together, while probing calls
 * leave flag and log untouched. Scripts are appended to and logs outlive a run, so tests use
 * temporary folders or remove old files first.
 */
#include "QVDB.h"
#include "QVLogs.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty list, which then fails the caller's comparison.
// Empty parts are skipped, so the newline after the last statement adds no entry: "a\nb\n" gives
// two lines.
QStringList scriptLines(const QString &aPath)
{
  QFile f(aPath);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Opens the job's log by its file name and counts the entries filed under DBProcess, so it sees
// what was really written and not what the job remembers.
int logEntries(const TQVDB &aJob)
{
  TQVDBLog log(aJob.LogFileName());
  return log.GetEntryCount(QStringLiteral("DBProcess"));
}

// Stores whatever it is given without clamping to the maximum; the stepping test depends on a
// position being able to pass it.
struct FakeBar : TQVDBProgressBar
{
  int fMax = 0, fPos = 0;
  int Max() const override { return fMax; }
  void SetMax(int aValue) override { fMax = aValue; }
  int Position() const override { return fPos; }
  void SetPosition(int aValue) override { fPos = aValue; }
};

struct FakeLabel : TQVDBTaskLabel
{
  QStringList Texts;
  void SetText(const QString &aText) override { Texts << aText; }
};

// ---------------------------------------------------------------------------
// Without a database

TEST(QVDBJob, AClosedConnectionFailsEveryStatementInsteadOfReportingSuccess)
{
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  // The connection has a provider but was never connected, so the statement must fail through the
  // return value, the flag and the error text alike.
  TQVDB job(&con, QStringLiteral("tst_closed.vzl"));
  EXPECT_FALSE(job.RunStatement(QStringLiteral("create table T (A int)")));
  EXPECT_TRUE(job.ErrorFlag());
  EXPECT_FALSE(job.FirstError().isEmpty());

  TQVDB noConnection(nullptr, QStringLiteral("tst_closed.vzl"));
  EXPECT_FALSE(noConnection.RunStatement(QStringLiteral("select 1")));
  EXPECT_TRUE(noConnection.ErrorFlag());
}

TEST(QVDBJob, ScriptFileLinesAreAppendedInTheUsersDataFolderOrWhereChosen)
{
  // No connection is needed, since rtFile sends statements to the script alone.
  TQVDB job(nullptr, QStringLiteral("tst_script.vzl"));
  job.SetRunType(rtFile);
  job.SetSQLOutputFile(QStringLiteral("QVDBCreate-test.txt"));
  const QString path = job.SQLOutputPath();
  EXPECT_EQ(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                      QStringLiteral("/QVDBCreate-test.txt"));
  // Statements are appended, so lines left by an earlier run would otherwise show up in the
  // comparison.
  QFile::remove(path);
  EXPECT_TRUE(job.RunStatement(QStringLiteral("create table A (X int)")));
  EXPECT_TRUE(job.RunStatement(QStringLiteral("create table B (Y int)")));
  EXPECT_FALSE(job.ErrorFlag());
  EXPECT_EQ(scriptLines(path), (QStringList{QStringLiteral("create table A (X int)"),
                                             QStringLiteral("create table B (Y int)")}));
  QFile::remove(path);

  QTemporaryDir dir;
  // A full path is used as it stands, whereas the bare name above was placed under the application
  // data folder. Changing the file on a live job affects only the statements that follow, so this
  // script holds just the drop.
  job.SetSQLOutputFile(dir.filePath(QStringLiteral("chosen.sql")));
  EXPECT_TRUE(job.RunStatement(QStringLiteral("drop table A")));
  EXPECT_EQ(scriptLines(dir.filePath(QStringLiteral("chosen.sql"))), QStringList{QStringLiteral("drop table A")});
}

TEST(QVDBJob, AnUnwritableScriptFileIsAFailureNotAnEscapingError)
{
  QTemporaryDir dir;
  TQVDB job(nullptr, QStringLiteral("tst_script.vzl"));
  job.SetRunType(rtFile);
  // A folder where the file should be.
  QDir(dir.path()).mkdir(QStringLiteral("taken"));
  // A folder cannot be opened for writing as a file, which forces the failure on any platform.
  job.SetSQLOutputFile(dir.filePath(QStringLiteral("taken")));
  EXPECT_FALSE(job.RunStatement(QStringLiteral("create table A (X int)")));
  EXPECT_TRUE(job.ErrorFlag());
  EXPECT_TRUE(job.FirstError().contains(QStringLiteral("script file")));
}

TEST(QVDBJob, DirectStatementsKeepLiteralsAndQuotedNames)
{
  // Covers each kind of quoting that must survive: single, double, backtick and bracket. The
  // doubled quote in 'x''y' must not make the rest of the literal count as outside.
  const std::pair<const char *, const char *> cases[] = {
      {"drop view qv_person", "DROP VIEW QV_PERSON"},
      {"update t set a = 'MiXed' where b = 'x''y'", "UPDATE T SET A = 'MiXed' WHERE B = 'x''y'"},
      {"select \"Quoted\" from `mine` join [Name]", "SELECT \"Quoted\" FROM `mine` JOIN [Name]"},
  };
  for (const auto &[in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(TQVDB::UpperCaseOutsideQuotes(QString::fromLatin1(in)).toStdString(), out);
  }
}

TEST(QVDBJob, MinimumVersionIsWrittenInExponentFormWhateverTheLocale)
{
  const QLocale saved;
  // German writes a decimal comma, and 7,2 in the statement would read as two values. The default
  // locale is process-wide, so it is put back before the comparison to keep later tests
  // unaffected.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TQVDB job(nullptr, QStringLiteral("tst_script.vzl"));
  job.SetRunType(rtFile);
  QTemporaryDir dir;
  job.SetSQLOutputFile(dir.filePath(QStringLiteral("v.sql")));
  // 7.2 must come out with a decimal point and a padded four-digit exponent, E+0000.
  job.SetMinVersion(7.2, 0);
  QLocale::setDefault(saved);
  EXPECT_EQ(scriptLines(job.SQLOutputPath()),
            QStringList{QStringLiteral("UPDATE QV_UTIL SET UT_MINVER_MAJOR = 7.20000000000000E+0000, "
                                       "UT_MINVER_MINOR = 0.00000000000000E+0000")});
}

TEST(QVDBJob, TasksStepTheBarAndABarAboveItsMaximumStartsAgain)
{
  FakeBar bar;
  FakeLabel label;
  TQVDB job(nullptr, QStringLiteral("tst_script.vzl"));
  job.SetTask(QStringLiteral("silent")); // no label: nothing happens
  job.SetProgressBar(&bar);
  job.SetProgressMax(2);
  job.SetTask(QStringLiteral("still silent"));
  // A bar alone is not enough: without a label the task is ignored and the bar stays at 0.
  EXPECT_EQ(bar.fPos, 0);
  job.SetTaskLabel(&label);
  job.SetTask(QStringLiteral("One"));
  job.SetTask(QStringLiteral("Two"));
  job.SetTask(QStringLiteral("Three"));
  // With a maximum of 2 the third task still steps on to 3, because the position was only at the
  // maximum, not above it.
  EXPECT_EQ(bar.fPos, 3);
  job.SetTask(QStringLiteral("Four"));
  // Now 3 is above 2, so the bar starts again from 0 and this task's step takes it to 1.
  EXPECT_EQ(bar.fPos, 1);
  EXPECT_EQ(label.Texts, (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                      QStringLiteral("Four")}));
}

// ---------------------------------------------------------------------------
// On every engine

class QVDBJobOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skipped or failed base setup still returns here, and Con() must not be used then.
    if (IsSkipped() || HasFatalFailure())
      return;
    QString err;
    // Clears a table left by an interrupted run; the error text is taken and ignored.
    Con().ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS QV_TST_JOB"), err);
  }
};

TEST_P(QVDBJobOnEngine, FailuresAreLoggedFlaggedAndStillWrittenToTheScript)
{
  QTemporaryDir dir;
  // One log per engine: the engines' runs go on side by side.
  TQVDB job(&Con(), QStringLiteral("tst_engine_job_%1.vzl").arg(int(GetParam())));
  // An old log would add to the single entry expected below.
  QFile::remove(job.LogFileName());
  job.SetRunType(rtBoth);
  job.SetSQLOutputFile(dir.filePath(QStringLiteral("both.sql")));
  EXPECT_TRUE(job.RunStatement(QStringLiteral("create table QV_TST_JOB (A integer)")));
  EXPECT_FALSE(job.ErrorFlag());
  // Creating the same table twice is the failure under test. The script still gets both
  // statements, so it has 2 lines, while the log gets one entry for the one failure.
  EXPECT_FALSE(job.RunStatement(QStringLiteral("create table QV_TST_JOB (A integer)")));
  EXPECT_TRUE(job.ErrorFlag());
  EXPECT_EQ(scriptLines(job.SQLOutputPath()).size(), 2);
  EXPECT_EQ(logEntries(job), 1);

  // Probes neither log nor flag.
  TQVDB probe(&Con(), QStringLiteral("tst_engine_probe_%1.vzl").arg(int(GetParam())));
  QFile::remove(probe.LogFileName());
  EXPECT_TRUE(probe.TableExists(QStringLiteral("QV_TST_JOB")));
  EXPECT_FALSE(probe.TableExists(QStringLiteral("QV_TST_NONE")));
  EXPECT_TRUE(probe.FieldExists(QStringLiteral("QV_TST_JOB"), QStringLiteral("A")));
  EXPECT_FALSE(probe.FieldExists(QStringLiteral("QV_TST_JOB"), QStringLiteral("B")));
  // A table without rows counts as empty; after the insert of a 1 it no longer does.
  EXPECT_TRUE(probe.ColumnIsEmpty(QStringLiteral("QV_TST_JOB"), QStringLiteral("A")));
  EXPECT_TRUE(probe.RunStatement(QStringLiteral("insert into QV_TST_JOB (A) values (1)")));
  EXPECT_FALSE(probe.ColumnIsEmpty(QStringLiteral("QV_TST_JOB"), QStringLiteral("A")));
  // A table that does not exist answers false, so a failed query is never mistaken for an empty
  // column.
  EXPECT_FALSE(probe.ColumnIsEmpty(QStringLiteral("QV_TST_NONE"), QStringLiteral("A")));
  // The direct form reports failure by its return value alone, leaving the flag clear.
  EXPECT_FALSE(probe.RunStatementDirect(QStringLiteral("drop view qv_tst_no_such_view")));
  EXPECT_FALSE(probe.ErrorFlag());
  EXPECT_EQ(logEntries(probe), 0);
}

TEST_P(QVDBJobOnEngine, TypesAndTemplateTypesAreWritten)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_TYPES"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
                                         QStringLiteral("QV_OPPORTUNITY_TEMPLATE")}));
  TQVDB job(&Con(), QStringLiteral("tst_engine_types_%1.vzl").arg(int(GetParam())));
  job.FillTypes();
  EXPECT_FALSE(job.ErrorFlag()) << job.FirstError().toStdString();
  // Equal totals of 13 show that every row was written and that no key is repeated or null.
  auto types = Con().ExecuteSQL(QStringLiteral("select count(*), count(distinct TY_KEY) from QV_TYPES"));
  ASSERT_TRUE(types->DataSet() && types->DataSet()->First());
  EXPECT_EQ(types->DataSet()->Field(0).AsInteger(), 13);
  EXPECT_EQ(types->DataSet()->Field(1).AsInteger(), 13);

  QString err;
  Con().ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS QV_TST_DETAIL"), err);
  // Template 1 points to type 4 and template 2 to -1, one detail row to be moved and one to be
  // left.
  QVTestExec(Con(), {QStringLiteral("create table QV_TST_DETAIL (D_OT_KEY integer, D_OY_KEY integer)"),
                     QStringLiteral("insert into QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) values (4, 'four')"),
                     QStringLiteral("insert into QV_OPPORTUNITY_TEMPLATE (OT_KEY) values (1)"),
                     QStringLiteral("insert into QV_OPPORTUNITY_TEMPLATE (OT_KEY) values (2)"),
                     QStringLiteral("insert into QV_TST_DETAIL values (1, 4)"),
                     QStringLiteral("insert into QV_TST_DETAIL values (2, -1)")});
  // For a new database the move does nothing, so no template has type 4 yet. The same call with
  // the setting off then copies 4 from the detail row into template 1.
  job.SetNewDB(true);
  job.MoveTemplateTypes(QStringLiteral("QV_TST_DETAIL"), QStringLiteral("D_OT_KEY"), QStringLiteral("D_OY_KEY"));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_OPPORTUNITY_TEMPLATE where OT_OY_KEY = 4")),
            0);
  job.SetNewDB(false);
  job.MoveTemplateTypes(QStringLiteral("QV_TST_DETAIL"), QStringLiteral("D_OT_KEY"), QStringLiteral("D_OY_KEY"));
  EXPECT_FALSE(job.ErrorFlag()) << job.FirstError().toStdString();
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("select OT_OY_KEY from QV_OPPORTUNITY_TEMPLATE where OT_KEY = 1")),
            4);
  // A negative type is left alone.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_OPPORTUNITY_TEMPLATE where OT_KEY = 2 and "
                                                  "OT_OY_KEY is null")),
            1);
  // The fixture's setup clears only QV_TST_JOB, so this test drops its own detail table.
  Con().ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS QV_TST_DETAIL"), err);
}

QV_INSTANTIATE_ENGINE_TEST(QVDBJobOnEngine);

} // namespace
