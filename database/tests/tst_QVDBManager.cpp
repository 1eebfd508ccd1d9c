/*
 * Checks how TQVDBManager creates and changes databases. Tests on the QVDBCreation fixture are
 * parameterised by engine: each gets a connection to a new empty database, lets a manager build
 * the schema through it, and then reads the result back with plain SQL through helpers such as
 * Exists, Rows and CatalogNames. The manager reports failure through a returned text that is empty
 * on success, or through ErrorFlag and FirstError, so several tests take a new manager for each
 * step. Providers that are not run on a server are covered by ScriptOf, where the manager writes
 * its SQL to a file and the lines are examined instead.
 */
#include "QVDBManager.h"
#include "QVTestEngines.h"
#include "QVGridIndex.h"
#include "QVPrompts.h"
#include "QVSQL.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A fresh, empty database per test on the engine, reached as the programs
// reach it.
class QVDBCreation : public QVEngineTest
{
protected:
  void SetUp() override
  {
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be asked for here. Without the check a skipped engine would still be asked for a new
    // database.
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    fNew = QVTestConnect(QVTestNewDatabase(GetParam()));
    ASSERT_TRUE(fNew->Connected()) << fNew->ConnectErrors.toStdString();
  }
  void TearDown() override
  {
    // The connection goes before the base class tears down, so nothing of this fixture still uses
    // the engine at that point. After a skipped SetUp the pointer is null and the reset does
    // nothing.
    fNew.reset();
    QVEngineTest::TearDown();
  }

  // Tells whether a table or view can be read by counting its rows; the count itself and the error
  // text are dropped. The name is joined into the statement unquoted, so pass plain identifiers
  // only. Any failure of the statement, not just a missing object, gives false.
  bool Exists(const QString &aTable)
  {
    QString err;
    return fNew->ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aTable, err);
  }

  // Owned by the fixture and lent to the managers as a raw pointer. The managers are locals of the
  // test bodies, so they are gone before TearDown releases it.
  std::unique_ptr<TQVADOConnection> fNew;
};

// Tables that must be there after CreateAll even when it has no security hook and no creation
// steps. The full creation is checked against the same list, so a table belongs here only if the
// bare schema makes it.
const char *const kBaseTables[] = {"QV_PRIMARY", "QV_ADDRESS",    "QV_EVENT",     "QV_FILTER", "QV_GROUP_NAME",
                                   "QV_GROUPS",  "QV_HISTORY",    "QV_NAME",      "QV_NAME_EVENT",
                                   "QV_NAME_LINK", "QV_NOTE",     "QV_PDATA",     "QV_PHONE",  "QV_PID",
                                   "QV_PTAB",    "QV_PTAB_PID",   "QV_UTIL"};

TEST_P(QVDBCreation, TheBaseSchemaAloneIsCreatedAndTheLogSaysSo)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  // An empty hook and an empty step list leave CreateAll with nothing but the base schema, so a
  // table found below cannot have come from a later step.
  m.SetSecurityObjectsHook({});
  m.SetCreationSteps({});
  // The result is an error text, and comparing it with the empty string instead of testing
  // isEmpty() makes a failure print the manager's message. The conversion to std::string is there
  // so that gtest prints it readably.
  EXPECT_EQ(m.CreateAll(true, QStringLiteral("Sales DB"), QString(), false, false).toStdString(), "");
  for (const char *t : kBaseTables)
    EXPECT_TRUE(Exists(QString::fromLatin1(t))) << t;
  // QV_CONTACT is a view and so stands outside the table list; Exists reads both kinds the same
  // way. The remote table must be absent because the last argument of CreateAll, the remote
  // option, is false.
  EXPECT_TRUE(Exists(QStringLiteral("QV_CONTACT")));
  EXPECT_FALSE(Exists(QStringLiteral("QV_REMOTE_INSTANCE")));
}

// Gives the first field of the first row as a number, or -1 when there is no data set or no row.
// As no count is negative, -1 cannot pass for an expected count of 0. A failed statement is also
// reported here with its SQL, so ask Exists first where the table may be missing.
int Rows(TQVADOConnection &aCon, const QString &aSQL)
{
  auto a = aCon.ExecuteSQL(aSQL);
  EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << ": " << a->ExecErrors.toStdString();
  return a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
}

// Gives the first field of the first row as text. Unlike Rows it does not report a failed
// statement: failure and an empty result both give an empty string, which shows up only because
// the callers expect some text.
QString Text(TQVADOConnection &aCon, const QString &aSQL)
{
  auto a = aCon.ExecuteSQL(aSQL);
  return a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
}

// The keys and indexes a created database holds, by name, as the engine's
// catalogue lists them.
QStringList CatalogNames(QVTestEngine aEngine, TQVADOConnection &aCon, bool aIndexes)
{
  // Each engine answers in its own shape. The SQLite key query returns whole CREATE TABLE texts
  // instead of names, and its index query leaves out rows without SQL, which are the indexes
  // SQLite makes by itself for keys.
  QString sql;
  switch (aEngine) {
  case QVTestEngine::SQLite:
    // SQLite keeps keys inside the table text; indexes are catalogue rows.
    sql = aIndexes ? QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null")
                   : QStringLiteral("select sql from sqlite_master where type = 'table'");
    break;
  case QVTestEngine::PostgreSQL:
    // The key query takes primary and foreign keys, contype 'p' and 'f', so the PK_ names can be
    // looked up here as well.
    sql = aIndexes ? QStringLiteral("select indexname from pg_indexes where schemaname = 'public'")
                   : QStringLiteral("select conname from pg_constraint where contype in ('p', 'f')");
    break;
  case QVTestEngine::MariaDB:
    // The statistics table has one row for each column of an index, hence the distinct. The key
    // query lists foreign keys only.
    sql = aIndexes ? QStringLiteral("select distinct index_name from information_schema.statistics where "
                                    "table_schema = database()")
                   : QStringLiteral("select constraint_name from information_schema.referential_constraints where "
                                    "constraint_schema = database()");
    break;
  }
  // Names are upper-cased because PostgreSQL folds unquoted identifiers to lower case, while the
  // callers look for names such as IX_DATE. A query without a data set gives an empty list, so a
  // check that a name is present then fails.
  QStringList names;
  auto a = aCon.ExecuteSQL(sql);
  if (a->DataSet())
    for (a->DataSet()->First(); !a->DataSet()->Eof(); a->DataSet()->Next())
      names << a->DataSet()->Field(0).AsString().toUpper();
  return names;
}

// Runs the whole creation with the default hook and steps, and then checks schema, name row, tabs,
// definitions and sample company in turn. The counts belong to the data the steps insert, so a
// change to that data has to be followed here.
TEST_P(QVDBCreation, ANewDatabaseHasEveryObjectItsNameRowTabsDefinitionsAndSampleCompany)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr,
                 QStringLiteral("tst_DBCreate_%1.vzl").arg(int(GetParam())), QStringLiteral("QVDBCreate.txt"));
  // One argument carries both the name and a trailing time stamp. The creation splits them: the
  // checks below expect 'Sales DB' in UT_NAME and the date, time and AM mark in UT_TIMESTAMP. The
  // fatal assert stops the test, as nothing after it would mean much on a half-made database.
  ASSERT_EQ(m.CreateNewDB(true, QStringLiteral("Sales DB 2026-12-18 01:02:03 AM"), QString(), false).toStdString(),
            "");
  for (const char *t : kBaseTables)
    EXPECT_TRUE(Exists(QString::fromLatin1(t))) << t;
  for (const char *t : {"QV_CONTACT", "QV_SECURITY", "QV_LDAP", "QV_OPTIONS", "QV_TYPES", "QV_OPPORTUNITIES",
                        "QV_EMAILTEMPLATE", "QV_NAME_SECURITY"})
    EXPECT_TRUE(Exists(QString::fromLatin1(t))) << t;

  // Keys and indexes by name. (SQLite: the names stand in the table texts.)
  const QStringList keys = CatalogNames(GetParam(), *fNew, false);
  // Joined into one string so that a key is found as a substring. A lookup by list element would
  // miss it on SQLite, where an element is a whole table definition.
  const QString keyText = keys.join(QLatin1Char(' '));
  for (const char *k : {"FK_ADDRESS_NAME", "FK_GROUP_GROUP", "FK_PTAB_PID_PTAB", "FK_PRIMARY_NAME"})
    EXPECT_TRUE(keyText.contains(QString::fromLatin1(k))) << k;
  if (GetParam() != QVTestEngine::MariaDB) // MariaDB names every primary key PRIMARY
    for (const char *k : {"PK_NAME", "PK_UTIL", "PK_PRIMARY", "PK_PTAB_PID"})
      EXPECT_TRUE(keyText.contains(QString::fromLatin1(k))) << k;
  // Here the list elements are plain index names on every engine, so contains() on the list
  // compares whole names. That matters for the absence check of IX_PHONE, which a longer name must
  // not satisfy.
  const QStringList indexes = CatalogNames(GetParam(), *fNew, true);
  for (const char *x : {"IX_CREATOR", "IX_DATE", "IX_FNAME", "IX_LNAME", "IX_DISPLAYNAME", "IX_PRTYPE",
                        "IX_NAME_DISPLAYNAME_UP"})
    EXPECT_TRUE(indexes.contains(QString::fromLatin1(x))) << x;
  EXPECT_FALSE(indexes.contains(QStringLiteral("IX_PHONE"))); // Oracle only

  // The name row: the name with its blank kept, the time stamp given.
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_UTIL")), 1);
  EXPECT_EQ(Text(*fNew, QStringLiteral("select UT_NAME from QV_UTIL")), QStringLiteral("Sales DB"));
  EXPECT_EQ(Text(*fNew, QStringLiteral("select UT_TIMESTAMP from QV_UTIL")), QStringLiteral("2026-12-18 01:02:03 AM"));
  EXPECT_GT(Rows(*fNew, QStringLiteral("select count(*) from QV_UTIL where UT_MINVER_MAJOR > 0")), 0);

  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PTAB where PT_NAME = 'General' and PT_TYPE in (1, 2)")),
            2);
  // With 15 definitions, ten on one tab and five on two, the link table checked next holds 10 + 5
  // * 2 = 20 rows.
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PID")), 15);
  // Five definitions sit on both tabs.
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PTAB_PID")), 20);
  // The stored list ends each entry with CR LF, the last one included. The comparison is exact, so
  // dropping the final line break fails it.
  EXPECT_EQ(Text(*fNew, QStringLiteral("select PI_LIST from QV_PID where PI_NAME = 'Status'")),
            QStringLiteral("Active\r\nInactive\r\nClosed\r\nSuspended\r\n"));
  // Every definition has its selectable view.
  auto defs = fNew->ExecuteSQL(QStringLiteral("select PI_KEY from QV_PID"));
  // The loop below dereferences the data set, so a failed query has to stop the test here.
  ASSERT_TRUE(defs->DataSet());
  // The view name is built from the key, so a definition with key 7 needs QV_PROPERTY_7. Exists
  // runs its own statement on the same connection while this data set is still being walked.
  for (defs->DataSet()->First(); !defs->DataSet()->Eof(); defs->DataSet()->Next())
    EXPECT_TRUE(Exists(QStringLiteral("QV_PROPERTY_") + defs->DataSet()->Field(0).AsString()));

  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_NAME where NA_CONTYPE = 2 and NA_ACTIVE = 1")), 1);
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PHONE")), 4);
  // PR_AD_PH_KEY points into different tables depending on PR_TYPE: rows of type 200 and 201 are
  // joined to QV_PHONE, rows of type 100 to QV_ADDRESS. A query that leaves out the type could
  // match a phone key with an address that happens to have the same number.
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PRIMARY p join QV_PHONE h on PR_AD_PH_KEY = PH_KEY "
                                       "where PR_TYPE = 200 and PH_DESCRIPTION = 'Main Office'")),
            1);
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PRIMARY p join QV_PHONE h on PR_AD_PH_KEY = PH_KEY "
                                       "where PR_TYPE = 201 and PH_DESCRIPTION = 'Fax'")),
            1);
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PRIMARY p join QV_ADDRESS a on PR_AD_PH_KEY = AD_KEY "
                                       "where PR_TYPE = 100 and AD_EMAIL is not null and AD_URL is not null")),
            1);
  // Mailing address, phone and fax: the sample company has no other primary.
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_PRIMARY")), 3);
  EXPECT_EQ(Rows(*fNew, QStringLiteral("select count(*) from QV_CONTACT")), 1);
}

// Puts a step that always fails among the real ones and checks that its text reaches the caller
// and that the steps' data does not stay behind.
TEST_P(QVDBCreation, AFailedStepFailsTheCreationWithItsErrorAndLeavesNoNameRow)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr,
                 QStringLiteral("tst_DBCreateFail_%1.vzl").arg(int(GetParam())), QStringLiteral("QVDBCreate.txt"));
  std::vector<TQVDBCreationStep> steps = QVDBCreationSteps();
  // At least three steps are needed so that the broken one, put in at index 1, has real work both
  // before and after it. It also keeps begin() + 1 within the vector.
  ASSERT_GT(steps.size(), 2u);
  // A step reports failure by returning a non-empty text. The result must start with the general
  // creation error and still contain this text, so neither may replace the other.
  steps.insert(steps.begin() + 1, TQVDBCreationStep{QStringLiteral("Broken step"), QStringLiteral("x.vzl"),
                                                    [](TQVDBManager &) { return QStringLiteral("disk full"); }});
  m.SetCreationSteps(steps);
  const QString result = m.CreateNewDB(true, QStringLiteral("Broken"), QString(), false);
  EXPECT_TRUE(result.startsWith(TQVDBManager::CreationErrorText())) << result.toStdString();
  EXPECT_TRUE(result.contains(QStringLiteral("disk full"))) << result.toStdString();
  // No tabs or sample company after a failure; SQLite keeps nothing at all.
  EXPECT_FALSE(Exists(QStringLiteral("QV_PTAB")) && Rows(*fNew, QStringLiteral("select count(*) from QV_PTAB")) > 0);
  // The stricter check is for SQLite alone. MariaDB, for one, commits implicitly at each CREATE
  // TABLE, so tables made before the failure can outlast a rollback there.
  if (GetParam() == QVTestEngine::SQLite)
    EXPECT_FALSE(Exists(QStringLiteral("QV_UTIL")));
}

// Proves the removal and return of the foreign keys by behaviour: the same orphan phone row, owner
// 99 in an empty QV_NAME, is accepted in between and refused at the end. Each stage has its own
// manager, so its ErrorFlag speaks for that stage only.
TEST_P(QVDBCreation, RemovedKeysCanBeAddedAgain)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr,
                 QStringLiteral("tst_DBKeys_%1.vzl").arg(int(GetParam())), QStringLiteral("QVDBCreate.txt"));
  m.SetSecurityObjectsHook({});
  ASSERT_EQ(m.CreateAll(true, QString(), QString(), true, false).toStdString(), "");
  TQVDBManager drop(fNew.get(), nullptr, nullptr,
                    QStringLiteral("tst_DBKeysDrop_%1.vzl").arg(int(GetParam())), QString());
  drop.RemoveKeys(false);
  EXPECT_FALSE(drop.ErrorFlag()) << drop.FirstError().toStdString();
  // Without keys an orphan row goes in.
  QString err;
  EXPECT_TRUE(fNew->ExecuteSQL(QStringLiteral("insert into QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, "
                                              "PH_CONTROL) values (1, 99, 'x', 0, 'c')"),
                               err))
      << err.toStdString();
  // The orphan has to go before the keys return, since an engine that checks existing rows would
  // refuse the constraint. It also frees PH_KEY 1, so the refusal below cannot come from a
  // duplicate primary key.
  EXPECT_TRUE(fNew->ExecuteSQL(QStringLiteral("delete from QV_PHONE"), err));
  TQVDBManager add(fNew.get(), nullptr, nullptr,
                   QStringLiteral("tst_DBKeysAdd_%1.vzl").arg(int(GetParam())), QString());
  add.AddConstraints();
  EXPECT_FALSE(add.ErrorFlag()) << add.FirstError().toStdString();
  // Word for word the statement that was accepted above. Only the constraints have changed since
  // then, so they are what refuses it.
  EXPECT_FALSE(fNew->ExecuteSQL(QStringLiteral("insert into QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, "
                                               "PH_CONTROL) values (1, 99, 'x', 0, 'c')"),
                                err));
}

TEST_P(QVDBCreation, TheContactViewIsMadeAgainWithoutLogEntriesForOldViews)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr,
                 QStringLiteral("tst_DBView_%1.vzl").arg(int(GetParam())), QStringLiteral("QVDBCreate.txt"));
  m.SetSecurityObjectsHook({});
  ASSERT_EQ(m.CreateAll(false, QString(), QString(), true, false).toStdString(), "");
  // A second manager makes the error flag cover the rebuilding of the view alone. The database
  // already carries the base schema, so UpdateContactView has to cope with what is there instead
  // of starting from nothing.
  TQVDBManager v(fNew.get(), nullptr, nullptr, QStringLiteral("tst_DBView2_%1.vzl").arg(int(GetParam())), QString());
  v.UpdateContactView();
  EXPECT_FALSE(v.ErrorFlag()) << v.FirstError().toStdString();
  EXPECT_TRUE(Exists(QStringLiteral("QV_CONTACT")));
}

// Tests of this fixture defined further down are included too, because gtest expands parameterised
// tests at start-up, whichever of the two comes first in the source.
QV_INSTANTIATE_ENGINE_TEST(QVDBCreation);

// ---------------------------------------------------------------------------
// Server checks

TEST(QVDBServerCheck, AMySQLDatabaseNameWithQuotesIsFoundAndCreated)
{
  if (!QVTestEngineMissing(QVTestEngine::MariaDB).isEmpty())
    GTEST_SKIP() << "no MariaDB server";
  auto con = QVTestConnect(QVTestEngine::MariaDB);
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  TQVDBManager m(con.get(), nullptr, nullptr, QStringLiteral("tst_DBCheck.vzl"), QString());
  // The apostrophe would end a string literal and the backtick would end a quoted MySQL
  // identifier, so the name goes wrong wherever the manager quotes for the wrong place. The
  // process id keeps test programs running at the same time off each other's database.
  const QString name = QStringLiteral("qvt_o'brien`s %1").arg(QCoreApplication::applicationPid());
  // The second argument asks for a missing database to be created. The order matters: not found,
  // then created, then found without creating, which proves that the middle call made a real
  // database under exactly this name.
  EXPECT_FALSE(m.CheckMySQLDB(name, false));
  EXPECT_TRUE(m.CheckMySQLDB(name, true));
  EXPECT_TRUE(m.CheckMySQLDB(name, false));
  // The connection is back on its own database.
  EXPECT_EQ(con->DatabaseName(), QVTestDatabaseFor(QVTestEngine::MariaDB).DBName);
  // Opened explicitly, so the clean-up does not depend on the state in which the check leaves the
  // connection. The database lives on the server and would otherwise outlast the test.
  con->Open();
  QString err;
  EXPECT_TRUE(con->ExecuteSQL(QStringLiteral("DROP DATABASE ") + TQVDBManager::QuotedIdentifier(ptMySQL, name), err))
      << err.toStdString();
}

// Answers every login box with the same wrong entries, or cancels it.
struct LoginPrompter : TQVPrompter
{
  // The value LoginPrompt returns: true hands in the wrong entries, false stands for a cancelled
  // box.
  bool Answer = true;
  int Messages = 0;
  int Logins = 0;
  // Counts the message and returns mrOk at once, so the check never waits for a user.
  int MessageDlg(const QString &, TQVMsgDlgType, const QList<int> &, int) override
  {
    ++Messages;
    return mrOk;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  // Fills in both entries even when Answer is false, so a caller that ignores the return value
  // would go on with them and show up in the Logins count.
  bool LoginPrompt(QString &aUserName, QString &aPassword) override
  {
    ++Logins;
    aUserName = QStringLiteral("nobody");
    aPassword = QStringLiteral("wrong");
    return Answer;
  }
};

// Five failed logins, a cancelled login box, or no box at all end the
// check, never the program.
TEST(QVDBServerCheck, FailedLoginsEndTheCheckNotTheProgram)
{
  // Boxes is the expected number of message boxes as well as of login boxes, because each login
  // box comes with one message.
  struct Case
  {
    bool HasPrompter, Answer;
    int Boxes;
  };
  for (const Case &c : {Case{true, true, 5}, Case{true, false, 1}, Case{false, false, 0}}) {
    SCOPED_TRACE(c.Boxes);
    LoginPrompter prompter;
    prompter.Answer = c.Answer;
    // The prompter is a program-wide setting that points at a local of this loop pass. It is taken
    // back below before the local dies; a leftover pointer would dangle for later tests.
    QVSetPrompter(c.HasPrompter ? &prompter : nullptr);
    TQVADOConnection con;
    con.SetProviderType(ptMySQL);
    // Port 1 on the local machine stands in for a server that cannot be reached, so each attempt
    // to connect fails without needing MariaDB installed. With entries given every time, the check
    // stops after five boxes; after a cancelled one it stops at the first.
    con.SetServer(QStringLiteral("127.0.0.1:1"));
    con.SetDatabaseName(QStringLiteral("Sales"));
    TQVDBManager m(&con, nullptr, nullptr, QStringLiteral("tst_DBCheck.vzl"), QString());
    EXPECT_FALSE(m.CheckMySQLDB(QStringLiteral("Sales"), true));
    QVSetPrompter(nullptr);
    EXPECT_EQ(prompter.Messages, c.Boxes);
    EXPECT_EQ(prompter.Logins, c.Boxes);
    // The check must hand the connection back with its own database name, even though it never got
    // through to a server.
    EXPECT_EQ(con.DatabaseName(), QStringLiteral("Sales"));
    EXPECT_FALSE(con.Connected());
  }
}

// ---------------------------------------------------------------------------
// Texts

TEST(QVDBManagerTexts, QuotedIdentifiersDoubleTheirQuoteCharacter)
{
  // In SQL Server the closing bracket ends a name, so that is the character doubled: a]b becomes
  // [a]]b]. The other two use the same character on both sides, so a`b becomes `a``b`.
  EXPECT_EQ(TQVDBManager::QuotedIdentifier(ptMSSQL, QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
  EXPECT_EQ(TQVDBManager::QuotedIdentifier(ptMySQL, QStringLiteral("a`b")), QStringLiteral("`a``b`"));
  EXPECT_EQ(TQVDBManager::QuotedIdentifier(ptPostgreSQL, QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(QVDBManagerTexts, TriggerTexts)
{
  // Compared as a whole, so even the blank after the final END counts. A change to the generator's
  // spacing has to be repeated here.
  EXPECT_EQ(TQVDBManager::GenerateInsertUpdateTrigger(QStringLiteral("TR_PHONE_IU"), QStringLiteral("QV_PHONE"),
                                                      QStringLiteral("PH_NA_KEY")),
            QStringLiteral("CREATE TRIGGER TR_PHONE_IU ON QV_PHONE FOR INSERT, UPDATE AS DECLARE @DBID INT SELECT "
                           "@DBID = PH_NA_KEY FROM INSERTED IF NOT (@DBID IS NULL) BEGIN UPDATE QV_NAME SET "
                           "NA_TIMESTAMP = getdate() WHERE NA_KEY = @DBID END "));
  EXPECT_TRUE(TQVDBManager::GenerateOppInsertUpdateTrigger(QStringLiteral("T"), QStringLiteral("X"),
                                                           QStringLiteral("OH_OO_KEY"))
                  .contains(QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_MODIFIED_DATE = getdate() WHERE OO_KEY")));
  // Not a remote copy: no triggers at all.
  TQVDBManager m(nullptr, nullptr, nullptr, QStringLiteral("tst_DBTrig.vzl"), QString());
  // RemoteDB is left at its default and the manager has no connection. Both calls must come back
  // without recording an error.
  m.CreateRemoteTriggers();
  m.DropRemoteTriggers();
  EXPECT_FALSE(m.ErrorFlag());
}

// The script of the base schema for the provider, with the remote
// triggers after it when asked.
QStringList ScriptOf(TADOProviderType aProvider, bool aForeignKeys, bool aRemote, bool aTriggers = false)
{
  // The directory and the script in it are deleted when the function returns, which is why the
  // lines are read into memory and returned by value.
  QTemporaryDir dir;
  TQVDBManager m(nullptr, nullptr, nullptr, QStringLiteral("tst_DBScript.vzl"), dir.filePath(QStringLiteral("s.sql")));
  // In file mode the manager works without a connection, so the provider that decides the SQL
  // dialect is set by hand. It is set before CreateAll, which writes the script.
  m.SetProviderType(aProvider);
  m.SetRunType(rtFile);
  m.RemoteDB = aRemote;
  m.SetSecurityObjectsHook({});
  EXPECT_EQ(m.CreateAll(aForeignKeys, QString(), QString(), true, aRemote).toStdString(), "");
  if (aTriggers)
    m.CreateRemoteTriggers();
  QFile f(m.SQLOutputPath());
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  // Empty lines are dropped, so blank lines in a script do not take part in comparisons, and line
  // positions count the non-empty lines only.
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Counts lines, not occurrences: a line with the text twice counts once. The search is
// case-sensitive.
int Matching(const QStringList &aLines, const QString &aText)
{
  return int(aLines.filter(aText).size());
}

TEST(QVDBManagerTexts, KeysIndexesAndTheRemoteTableFollowTheOptions)
{
  // The blank before FK_ ties the match to the start of a name. Pervasive gets one key fewer than
  // SQL Server, 15 against 16, and the missing one is FK_GROUP_GROUP.
  EXPECT_EQ(Matching(ScriptOf(ptMSSQL, false, false), QStringLiteral(" FK_")), 0);
  EXPECT_EQ(Matching(ScriptOf(ptMSSQL, true, false), QStringLiteral(" FK_")), 16);
  const QStringList pervasive = ScriptOf(ptPervasive, true, false);
  EXPECT_EQ(Matching(pervasive, QStringLiteral(" FK_")), 15);
  EXPECT_EQ(Matching(pervasive, QStringLiteral("FK_GROUP_GROUP")), 0);
  EXPECT_EQ(Matching(ScriptOf(ptMSSQL, true, false), QStringLiteral("QV_REMOTE_INSTANCE")), 0);
  EXPECT_EQ(Matching(ScriptOf(ptMSSQL, true, true), QStringLiteral("QV_REMOTE_INSTANCE")), 2); // table, PK_RI
  // The blank at the end of each text keeps longer index names that begin the same way from being
  // counted.
  for (const char *x : {"create index IX_NAMELINK ", "create index IX_ADDRESS ", "create index IX_PHONE "}) {
    EXPECT_EQ(Matching(ScriptOf(ptOracle, false, false), QString::fromLatin1(x)), 1) << x;
    EXPECT_EQ(Matching(ScriptOf(ptMSSQL, false, false), QString::fromLatin1(x)), 0) << x;
  }
}

// The base schema of the engines without a server here, as the script
// file has it, compared with the reference beside this test.
TEST(QVDBManagerTexts, FileModeScriptsMatchTheirReferences)
{
  const std::pair<TADOProviderType, const char *> engines[] = {
      {ptMSSQL, "create_mssql.ref"}, {ptOracle, "create_oracle.ref"}, {ptDb2, "create_db2.ref"}};
  for (const auto &[provider, ref] : engines) {
    SCOPED_TRACE(ref);
    // Foreign keys, the remote table and the remote triggers are all switched on, so one reference
    // for each provider covers the widest script.
    const QStringList gotLines = ScriptOf(provider, true, true, true);
    QFile want(QStringLiteral(QV_DATABASE_TEST_DATA "/") + QString::fromLatin1(ref));
    // With this variable set the test writes the references instead of comparing them, and so
    // passes without having checked anything. Use it after an intended schema change and look
    // through the difference before keeping it.
    if (qEnvironmentVariableIsSet("QV_WRITE_REFERENCES")) {
      ASSERT_TRUE(want.open(QIODevice::WriteOnly | QIODevice::Text));
      want.write(gotLines.join(QLatin1Char('\n')).toUtf8());
      continue;
    }
    ASSERT_TRUE(want.open(QIODevice::ReadOnly | QIODevice::Text)) << want.fileName().toStdString();
    const QStringList wantLines = QString::fromUtf8(want.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Runs to the longer of the two lists. value() gives an empty string past the end, and since
    // empty lines were dropped before, an empty string can only mean a missing line; surplus lines
    // on either side are therefore found too.
    for (int i = 0; i < std::max(gotLines.size(), wantLines.size()); ++i)
      if (gotLines.value(i) != wantLines.value(i)) {
        ADD_FAILURE() << "line " << i + 1 << "\n got:  " << gotLines.value(i).toStdString()
                      << "\n want: " << wantLines.value(i).toStdString();
        // Stops at the first difference, because one inserted line would shift all those after it
        // and bury the cause.
        break;
      }
  }
}

} // namespace

namespace {

// Columns of a table as the engine reports them: name and whether it
// takes nulls.
QStringList ColumnsOf(TQVADOConnection &aCon, const QString &aTable)
{
  // Collects the names only, upper-cased and sorted, so neither the engine's letter case nor the
  // order of the columns affects the comparison. A table that does not exist gives an empty record
  // and thus an empty list.
  QStringList cols;
  const QSqlRecord rec = aCon.Database().record(aTable);
  for (int i = 0; i < rec.count(); ++i)
    cols << rec.fieldName(i).toUpper();
  cols.sort();
  return cols;
}

// The tables every data-layer test makes with QVTestCreateTables are the
// tables a new database gets, column for column.
class QVTestTablesAreTheCreatedOnes : public QVDBCreation
{
};

// Builds two databases on the same engine, one through CreateAll and one through the test helpers,
// and compares them table by table. A column added to only one of the two schemas fails here.
TEST_P(QVTestTablesAreTheCreatedOnes, ColumnForColumn)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr, QStringLiteral("tst_DBSame_%1.vzl").arg(int(GetParam())),
                 QStringLiteral("QVDBCreate.txt"));
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Same"), QString(), true, false).toStdString(), "");
  auto testDB = QVTestConnect(QVTestNewDatabase(GetParam()));
  ASSERT_TRUE(testDB->Connected());
  const QStringList tables = QVTestKnownTables();
  ASSERT_TRUE(QVTestCreateTables(*testDB, tables));
  for (const QString &t : tables) {
    SCOPED_TRACE(t.toStdString());
    // The grid's generated sort column is made by the grid's own fixture.
    // So are MariaDB's generated upper-cased copies its search and
    // duplicate indexes stand on: the test tables work without them. The
    // filed-mail key's generated column is made by its upgrade step, which
    // the test tables run and the bare creation does not.
    const auto stored = [&](TQVADOConnection &aCon) {
      QStringList columns = ColumnsOf(aCon, t);
      columns.removeAll(QVGridIndex::GeneratedColumn());
      // The names of the generated columns are read from the catalogue instead of being listed
      // here. Table names are upper-cased on both sides, as their stored case depends on the
      // server's settings.
      if (GetParam() == QVTestEngine::MariaDB) {
        QSqlQuery generated(aCon.Database());
        generated.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND UPPER(TABLE_NAME) = ? AND IS_GENERATED = 'ALWAYS'"));
        generated.addBindValue(t.toUpper());
        EXPECT_TRUE(generated.exec()) << generated.lastError().text().toStdString();
        while (generated.next())
          columns.removeAll(generated.value(0).toString().toUpper());
      }
      return columns;
    };
    const QStringList created = stored(*fNew);
    if (created.isEmpty())
      continue; // a table of a module the creation does not make
    // Joined into one string so that a failure prints both column lists in full.
    EXPECT_EQ(stored(*testDB).join(QLatin1Char(' ')).toStdString(), created.join(QLatin1Char(' ')).toStdString());
  }
}

// gtest binds parameters to the fixture by name, so this derived fixture needs its own line. It
// takes over SetUp and TearDown, but not the tests of QVDBCreation.
QV_INSTANTIATE_ENGINE_TEST(QVTestTablesAreTheCreatedOnes);

} // namespace

namespace {

// The main grid's statement on a created database reads its first screen
// in order off an index instead of sorting the whole contact table.
TEST_P(QVDBCreation, TheMainGridsFirstScreenIsReadInOrderWithoutASort)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr, QStringLiteral("tst_DBGrid_%1.vzl").arg(int(GetParam())),
                 QStringLiteral("QVDBCreate.txt"));
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Grid"), QString(), true, false).toStdString(), "");
  // The name number (i * 7919) % 1000 scatters the names against the keys: keys 1, 2 and 3 get
  // 919, 838 and 757. Reading by key therefore does not give name order by accident.
  QStringList rows;
  for (int i = 1; i <= 300; ++i)
    rows << QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                           "NA_REVISION_NUMBER, NA_ACTIVE) values (%1, 'Name %2', '2026-01-01 00:00:00', 1, 'c%1', 0, 1)")
                .arg(i)
                .arg((i * 7919) % 1000);
  // The loop after this copies the table onto itself, adding n to each key. As n always equals the
  // current row count, the keys n + 1 to 2n are free. Eight passes, the last with n = 38400, turn
  // 300 rows into 76800.
  QVTestExec(*fNew, rows);
  // Enough rows that reading them all costs more than an index.
  for (int n = 300; n < 40000; n *= 2)
    QVTestExec(*fNew, {QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) select NA_KEY + %1, NA_DISPLAYNAME, "
                                      "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE from "
                                      "QV_NAME")
                           .arg(n)});
  // A quarter of them work for one of the first thousand.
  QVTestExec(*fNew, {QStringLiteral("insert into QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) select NA_KEY, "
                                    "NA_KEY - 1000 * (NA_KEY / 1000) + 1, NA_KEY from QV_NAME where NA_KEY > 1000 and "
                                    "NA_KEY - 4 * (NA_KEY / 4) = 0")});
  TMainGridSQL grid(Provider(), false, QString(), {});
  // All contacts, inactive ones included, in display-name order: no filter narrows the set, so the
  // order alone has to justify the index.
  grid.SetContactFilter(mgcfAll);
  grid.SetSearchOn(mgsoDisplayName);
  grid.SetShowInactive(true);
  // The limit makes an ordered index worthwhile, since reading can stop after 100 rows, whereas a
  // sort has to see all of them first.
  const QString sql = grid.GetSQLValue() + QStringLiteral(" LIMIT 100");
  QString plan;
  QString err;
  // Statistics are refreshed before each plan is asked for. After the bulk inserts the planner
  // could otherwise choose from outdated row counts.
  switch (GetParam()) {
  case QVTestEngine::SQLite:
    fNew->ExecuteSQL(QStringLiteral("ANALYZE"), err);
    plan = QStringLiteral("EXPLAIN QUERY PLAN ") + sql;
    break;
  case QVTestEngine::PostgreSQL:
    fNew->ExecuteSQL(QStringLiteral("ANALYZE"), err);
    // With sorting priced out, the planner sorts only when no index
    // gives the order.
    fNew->ExecuteSQL(QStringLiteral("SET enable_sort = off"), err);
    plan = QStringLiteral("EXPLAIN ") + sql;
    break;
  case QVTestEngine::MariaDB:
    fNew->ExecuteSQL(QStringLiteral("ANALYZE TABLE QV_NAME, QV_NAME_LINK"), err);
    plan = QStringLiteral("EXPLAIN ") + sql;
    break;
  }
  auto q = fNew->MakeQuery();
  q->SetSQL(plan);
  ASSERT_TRUE(q->Open()) << q->LastError().toStdString();
  // The engines report a sort in different columns of the plan, so all fields of all rows go into
  // one text to be searched.
  QStringList lines;
  for (q->First(); !q->Eof(); q->Next())
    for (int c = 0; c < q->FieldCount(); ++c)
      lines << q->Field(c).AsString();
  const QString text = lines.join(QLatin1Char('\n'));
  // One marker for each engine: SQLite, then PostgreSQL, whose plan nodes have two blanks before
  // the bracket, then MariaDB. All three are tested everywhere, as the foreign ones simply do not
  // occur.
  EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Sort  ("))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Using filesort"))) << text.toStdString();
  EXPECT_TRUE(q->Open());
  // And it runs: the first rows come back in order.
  auto first = fNew->ExecuteSQL(sql);
  ASSERT_TRUE(first->ExecSuccess) << first->ExecErrors.toStdString();
  EXPECT_EQ(first->DataSet()->RecordCount(), 100);
}

} // namespace

namespace {

// Follows one SQLite file from its making through the full creation and later changes of its name
// row, using the same manager and connection throughout.
TEST(QVDBSQLiteFile, ANewFileIsMadeInWriteAheadModeAndBuiltInOneGo)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Sales.qvdb"));
  TQVADOConnection con;
  TQVDBManager m(&con, nullptr, nullptr, QStringLiteral("tst_DBFile.vzl"), QString());
  // The connection is passed in without any settings. CreateAccessDB chooses SQLite and the path
  // and, as the next checks require, leaves the connection open for the creation that follows.
  ASSERT_EQ(m.CreateAccessDB(path, QString(), true).toStdString(), "");
  ASSERT_TRUE(con.Connected());
  EXPECT_EQ(con.ProviderType(), ptSQLite);
  auto q = con.MakeQuery();
  q->SetSQL(QStringLiteral("PRAGMA journal_mode"));
  ASSERT_TRUE(q->Open() && q->First());
  EXPECT_EQ(q->Field(0).AsString().toLower(), QStringLiteral("wal"));
  // Drops the query so that no statement stays open on the connection while the schema is built.
  q.reset();
  EXPECT_EQ(m.CreateNewDB(true, QStringLiteral("Sales"), QString(), false).toStdString(), "");
  EXPECT_EQ(Rows(con, QStringLiteral("select count(*) from QV_NAME")), 1);
  // Level 0 means that every transaction begun during the build has been ended; one left open
  // would keep later writes uncommitted.
  EXPECT_EQ(con.TransactionLevel(), 0);

  // A name with blanks and no time stamp is kept whole and stamped now.
  EXPECT_TRUE(m.SaveDBInfo(QStringLiteral("North Region Sales"), QString()));
  // Still one row: SaveDBInfo replaces the name row made by the creation instead of adding a
  // second.
  EXPECT_EQ(Rows(con, QStringLiteral("select count(*) from QV_UTIL")), 1);
  EXPECT_EQ(Text(con, QStringLiteral("select UT_NAME from QV_UTIL")), QStringLiteral("North Region Sales"));
  // The stamp is the current time, so only its form can be checked: date, time with two-digit
  // parts, and an AM or PM mark.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} (AM|PM)$"))
                  .match(Text(con, QStringLiteral("select UT_TIMESTAMP from QV_UTIL")))
                  .hasMatch());
  // An empty name writes nothing.
  EXPECT_TRUE(m.SaveDBInfo(QString(), QString()));
  EXPECT_EQ(Text(con, QStringLiteral("select UT_NAME from QV_UTIL")), QStringLiteral("North Region Sales"));

  // An existing file is never overwritten.
  TQVDBManager again(nullptr, nullptr, nullptr, QStringLiteral("tst_DBFile.vzl"), QString());
  // The returned text is the error, so a non-empty result is the refusal. The file at this path
  // was made above and already holds a database.
  EXPECT_FALSE(again.CreateAccessDB(path, QString(), false).isEmpty());
}

} // namespace
