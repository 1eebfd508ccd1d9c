/*
 * Checks how the data module opens a database: the text ConnectToDatabase() returns, which is
 * empty on success, the questions asked on the way, and the state left after a refusal. The engine
 * fixture opens a freshly created database, while scripted prompts, a fake UI and a fake directory
 * give the answers; tests change the database through NewCon() before they open it. The SQLite
 * fixture passes in prepared files and compares their bytes before and after. Users are refused an
 * outdated design, whereas a module in the mode set by SetQvwardenMode() asks whether to upgrade
 * it.
 */
#include "QVDBDataFiller.h"
#include "QVTestDatabaseHost.h"
#include "QVDBUpgradeSteps.h"
#include "QVDataModule.h"
#include "QVEncrypt.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVDatamodTestSupport.h"
#include "QVLDAPConFakes.h"
#include "QVSecurity.h"
#include "QVSecurityTestSupport.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVTextColumns.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

const QString kAnn = QStringLiteral("cn=Ann Lee,ou=People,dc=q");
const QString kStaff = QStringLiteral("cn=Staff,ou=Groups,dc=q");
const QString kSales = QStringLiteral("cn=Sales,ou=Groups,dc=q");
// The one text users see for an outdated design, whether a field row or table is missing or an
// upgrade stopped half-way.
const QString kRefused = QStringLiteral(
    "This version of Quorvane can not connect to this database, because it has not been updated to the latest "
    "database design.  Please contact your system administrator to upgrade this database.");
// The report table's name follows the provider of the last connect.
QString deleteNoteField()
{
  // Deleting this single row is enough to make the design outdated, since the last upgrade step
  // writes it. The statement is built on each call because the table name can change with a
  // connect.
  return QStringLiteral("delete from ") + ReportTableNames().Field + QStringLiteral(" where FE_FIELDNAME = 'NO_NOTE'");
}
const QString kUpgradeQuestion = QStringLiteral(
    "The database you are about to connect to must be updated before it can be managed by this version of the "
    "Database Administrator.  If you upgrade now, you will prevent previous versions of Quorvane from connecting "
    "to this database.  Are you sure you want to proceed with the database upgrade?  Select No if you are not "
    "absolutely sure you are ready to upgrade this database.");

// A database made by the creation code on every live engine, opened through
// the data module as the programs open one; its users log in to a fake
// directory.
class QVDatamodOpen : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The only login the fake directory accepts; tests that give no answer at the login get no
    // further.
    Passwords[kAnn] = QStringLiteral("right");
    // The module calls this when it needs a directory client. The passwords are copied at that
    // moment, so later changes to the map do not reach a client already made.
    Module->SetDirectoryClientFactory([this]() -> std::unique_ptr<TQVDirectoryClient> {
      auto d = std::make_unique<FakeDirectory>();
      d->Passwords = Passwords;
      // One group to a line, its name and a 1 parted by a tab. These two lines are the two group
      // keys a logged-in user ends up with.
      d->Groups = kStaff + QStringLiteral("\t1\n") + kSales + QStringLiteral("\t1\n");
      // The module owns the client; this pointer is only for looking at it and is good no longer
      // than the client itself.
      LastDir = d.get();
      return d;
    });
  }
  void secure(const QString &aMDP) { QVDatamodEngineTest::secure(aMDP, QStringLiteral("ldap.corp.test"), 389); }

  QMap<QString, QString> Passwords;
  FakeDirectory *LastDir = nullptr;
};

TEST_P(QVDatamodOpen, AnUnsecuredDatabaseOpensWithoutAnyLogin)
{
  // The second pass opens over a database that is already open, so it covers a reconnect as well
  // as the other value of the flag.
  for (bool verify : {false, true}) {
    SCOPED_TRACE(verify);
    EXPECT_EQ(open(verify), QString());
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(nameText().startsWith(QStringLiteral("Sales ")));
    EXPECT_EQ(Module->GetDatabaseName(Module->DBConnection()), nameText());
    EXPECT_FALSE(Module->IsDBSecure(Module->DBConnection()));
    EXPECT_TRUE(UI.Login.Wizard.isEmpty());
    EXPECT_EQ(UI.MDPPrompts, 0);
    // A directory client is made even for an unsecured database, but nobody is bound to it.
    EXPECT_EQ(LastDir->Binds, QStringList{});
    EXPECT_EQ(Module->GetEffectiveRights(Module->DBConnection(), 5, QStringLiteral("QV_NAME")), QVFullItemRights);
    // Saves on the open database check texts against its columns' sizes.
    QVClearColumnSizes();
    // The sizes were cleared just before, so the limits below can only come from this open.
    EXPECT_EQ(open(verify), QString());
    EXPECT_EQ(QVColumnLimit(QStringLiteral("QV_NAME"), QStringLiteral("NA_FNAME")), 50);
    EXPECT_EQ(QVColumnLimit(QStringLiteral("QV_PHONE"), QStringLiteral("PH_PHONE")), 25);
    EXPECT_EQ(QVColumnLimit(QStringLiteral("QV_NAME"), QStringLiteral("NA_COMMENTS")), 0);
  }
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(QVDatamodOpen, AReconnectReplacesTheFillerAndClosesTheOldConnection)
{
  int closed = 0;
  TQVTestDatabaseHost host;
  // Counts how often the windows are told to let go of their rows. The first open has nothing to
  // replace and the second replaces one connection, hence 0 and then 1.
  host.DataSetsCloser = [&closed] { ++closed; };
  ASSERT_EQ(open(), QString());
  EXPECT_EQ(closed, 0);
  ASSERT_EQ(open(), QString());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(isOpen());
}

TEST_P(QVDatamodOpen, AConnectFailureIsTheResultAndLeavesNoConnection)
{
  // A SQLite file takes no login here, so its failure comes from a path in a folder that does not
  // exist; the servers fail on the wrong password.
  const QString server = GetParam() == QVTestEngine::SQLite ? QStringLiteral("/nonexistent/dir/x.qvdb") : DB.Server;
  const QString result = Module->ConnectToDatabase(TQVDatamod::ProviderTypeToString(DB.Provider), server,
                                                   DB.UserName, QStringLiteral("wrong password"), DB.DBName, false);
  EXPECT_FALSE(result.isEmpty());
  EXPECT_FALSE(isOpen());
}

TEST_P(QVDatamodOpen, AnOutdatedDatabaseIsRefusedOutsideTheAdministrator)
{
  // The history-note report field is missing.
  QVTestExec(NewCon(), {deleteNoteField()});
  EXPECT_EQ(open(), kRefused);
  EXPECT_FALSE(isOpen());
  // The connection object is still there after a refusal, closed, and carries the same text.
  EXPECT_EQ(Module->DBConnection()->ConnectErrors, kRefused);
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  // The e-mail template table is missing.
  QVTestExec(NewCon(), {QStringLiteral("insert into ") + ReportTableNames().Field +
                            QStringLiteral(" (FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE) values "
                                           "('QV_OPPORTUNITY_HISTORY_VIEW', 'NO_NOTE', 'Note', 'dtMemo')")});
  // The field row is back, and this open proves it, so the next refusal can only come from the
  // dropped table.
  ASSERT_EQ(open(), QString());
  QVTestExec(NewCon(), {QStringLiteral("drop table QV_EMAILTEMPLATE")});
  EXPECT_EQ(open(), kRefused);
  EXPECT_TRUE(Prompts.Texts.isEmpty());
}

TEST_P(QVDatamodOpen, TheAdministratorAsksBeforeItUpgradesAndNoLeavesTheDatabaseOpen)
{
  QVTestExec(NewCon(), {deleteNoteField()});
  Module->SetQvwardenMode();
  // With No, the administrator still gets the database open as it is; the empty progress list
  // below shows that no upgrade ran.
  Prompts.Answers = {mrNo};
  EXPECT_EQ(open(), QString());
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(Prompts.Texts, QStringList{kUpgradeQuestion});
  EXPECT_EQ(Prompts.Buttons.value(0), (QList<int>{mrYes, mrNo}));
  EXPECT_EQ(Prompts.Types.value(0), TQVMsgDlgType::mtWarning);
  EXPECT_TRUE(UI.Progress.isEmpty());

  // Yes upgrades the database, which every program then opens.
  Prompts.Texts.clear();
  // The database is still outdated after the No, so the same question comes again.
  Prompts.Answers = {mrYes};
  EXPECT_EQ(open(), QString());
  EXPECT_EQ(Prompts.Texts, QStringList{kUpgradeQuestion});
  EXPECT_EQ(UI.Progress, QStringList{QStringLiteral("Upgrade Database")});
  // The window may be closed more than once, so only a lower bound is checked.
  EXPECT_GE(UI.ProgressClosed, 1);
  // A new module is not in administrator mode, so the open below runs as a user's program would.
  // Success without a question shows that the upgrade was complete.
  auto Module2 = std::make_unique<TQVDatamod>();
  Module.swap(Module2);
  Module2.reset();
  Prompts.Texts.clear();
  EXPECT_EQ(open(), QString());
  EXPECT_TRUE(Prompts.Texts.isEmpty());
}

// A newer program stamped 9.3; its design has no history-note field row,
// which this program's last step would write (and stamp 9.2) if it ran.
TEST_P(QVDatamodOpen, ANewerDesignIsRefusedAndLeftAsItIs)
{
  // Two traces are set up: a stamp of 9.3 and a missing field row. An upgrade that ran by mistake
  // would change at least one of them.
  QVTestExec(NewCon(), {QStringLiteral("update QV_UTIL set UT_MINVER_MAJOR = 9, UT_MINVER_MINOR = 3"),
                        deleteNoteField()});
  // The stamped numbers 9 and 3 appear in the text as 9.0.3.000.
  const QString refused = QStringLiteral("Version mismatch -- Quorvane version: 9.2.0.000 is attempting to connect "
                                         "to a database created by Quorvane version 9.0.3.000");
  // Reads the stamp and the row count through the tests' own connection, so the check does not
  // depend on the module that was just refused.
  auto unchanged = [this] {
    double major = 0, minor = 0;
    QVStampedVersion(&NewCon(), major, minor);
    EXPECT_EQ(std::make_pair(major, minor), std::make_pair(9.0, 3.0));
    EXPECT_EQ(NewCon().ExecuteScalarSQL(QStringLiteral("select count(*) from ") + ReportTableNames().Field +
                                        QStringLiteral(" where FE_FIELDNAME = 'NO_NOTE'")),
              0);
  };
  // The user's turn comes first because the mode is only ever switched on here and the module is
  // kept for both passes.
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    if (administrator)
      Module->SetQvwardenMode();
    // A Yes lies ready so that a question asked by mistake would go on to the upgrade and be
    // caught by the checks below.
    Prompts.Answers = {mrYes};
    EXPECT_EQ(open(), refused);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(Prompts.Texts.isEmpty());
    unchanged();
  }
  // The public runner refuses it too.
  EXPECT_EQ(QVRunUpgradeSteps(&NewCon(), nullptr, nullptr, [] { return true; }), refused);
  unchanged();
}

// An upgrade killed after the tables users check for were in place: the
// stamp not yet written, or the rights view not yet made again.
TEST_P(QVDatamodOpen, UsersAreRefusedUntilAnInterruptedUpgradeHasFinished)
{
  // The database must be current before it is damaged, or the refusals below would prove nothing.
  ASSERT_EQ(open(), QString());
  struct Case
  {
    const char *Name;
    // Statements run in order; the view has to be dropped before it can be made in its older form.
    QStringList Damage;
  };
  // An earlier form of the rights view. Its second half joins a row for everybody to each contact,
  // whatever contact that row names, so it differs from the view of the current design.
  const QString oldView = QStringLiteral(
      "create view QV_NAME_SECURITY as select SE_LD_KEY, SE_QV_KEY, SE_RIGHTS from QV_SECURITY where SE_QV_TABLE = "
      "'QV_NAME' union all select SE_LD_KEY, NA_KEY, SE_RIGHTS from QV_SECURITY, QV_NAME where SE_QV_TABLE = "
      "'QV_NAME' AND SE_LD_KEY = -1");
  const Case cases[] = {
      {"stamp of the step before", {QStringLiteral("update QV_UTIL set UT_MINVER_MAJOR = 9, UT_MINVER_MINOR = 0")}},
      {"rights view", {QStringLiteral("drop view QV_NAME_SECURITY"), oldView}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    QVTestExec(NewCon(), c.Damage);
    // Each case starts with a new module, since the one before may be in administrator mode. Its
    // UI and settings have to be given again.
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
    EXPECT_EQ(open(), kRefused);
    EXPECT_FALSE(isOpen());
    // The administrator finishes the upgrade; then users get in.
    Module->SetQvwardenMode();
    Prompts.Answers = {mrYes};
    // The finished upgrade also repairs the database for the next case of the loop.
    EXPECT_EQ(open(), QString());
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
    EXPECT_EQ(open(), QString());
  }
}

TEST_P(QVDatamodOpen, AnOlderDesignIsConvertedOnlyByTheAdministrator)
{
  // The older design is known by a UTIL table where QV_UTIL is missing. Its name and timestamp are
  // joined in the messages as "Old 2001-01-01 10:00:00".
  QVTestExec(NewCon(), {QStringLiteral("drop table QV_UTIL")});
  QVTestExec(NewCon(), {QStringLiteral("create table UTIL (UT_NAME varchar(254), UT_TIMESTAMP varchar(30))"),
                     QStringLiteral("insert into UTIL values ('Old', '2001-01-01 10:00:00')")});
  // The wizard would succeed if it were started, so an open that went through it would not return
  // the refusal below.
  UI.WizardFinishes = true;
  EXPECT_EQ(open(), QStringLiteral("Database, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 database and must be "
                                   "updated before using with this version of Quorvane."));
  EXPECT_FALSE(isOpen());
  EXPECT_TRUE(UI.Wizards.isEmpty());
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  Module->SetQvwardenMode();
  Prompts.Answers = {mrNo};
  // Answering No gives the administrator the same refusal a user gets.
  EXPECT_EQ(open(), QStringLiteral("Database, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 database and must be "
                                   "updated before using with this version of Quorvane."));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts[0],
            QStringLiteral("The database you are trying to open, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 "
                           "database.  In order to use this database you are going to need to update it.  Would "
                           "you like to update it for use with Quorvane 6.1 now?"));
  EXPECT_TRUE(UI.Wizards.isEmpty());

  // The wizard is given up this time. Only the kind of update it was started with matters, so the
  // result of open() is not looked at.
  UI.WizardFinishes = false;
  Prompts.Answers = {mrYes};
  open();
  EXPECT_EQ(UI.Wizards, QList<TUpdateType>{utUpdateSecurity});
}

TEST_P(QVDatamodOpen, ADatabaseOfNeitherDesignIsNeverOfferedForConversion)
{
  // Without either table, the QV_ tables that remain do not make this a known design, so even the
  // administrator is not asked.
  QVTestExec(NewCon(), {QStringLiteral("drop table QV_UTIL")});
  Module->SetQvwardenMode();
  UI.WizardFinishes = true;
  EXPECT_EQ(open(true), QStringLiteral("The database you are trying to open is not a Quorvane database."));
  EXPECT_TRUE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(UI.Wizards.isEmpty());
}

TEST_P(QVDatamodOpen, ASecuredDatabaseBindsTheUserToTheDirectory)
{
  // From here on the database has a master password and names ldap.corp.test on port 389 as its
  // directory.
  secure(QStringLiteral("master-1"));
  // Refused when the user cannot log in to the directory.
  EXPECT_EQ(open(), QStringLiteral("Access Denied: Quorvane was not able to login to the database."));
  EXPECT_FALSE(isOpen());

  // The user's program: the directory alone decides.
  UI.Login.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_EQ(open(), QString());
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(UI.MDPPrompts, 0);
  // The fake notes each bind as server, port and user name; one entry means one attempt with the
  // stored server settings.
  EXPECT_EQ(LastDir->Binds, QStringList{QStringLiteral("ldap.corp.test:389 ") + kAnn});
  TQVDBDataFiller *filler = Module->DataFiller();
  EXPECT_TRUE(filler->Security());
  EXPECT_TRUE(Module->DBConnection()->Security());
  // Module and filler share one directory connection, so the user bound at login is the one the
  // filler works for.
  EXPECT_EQ(filler->QVLDAPCon(), Module->LDAPCon());
  EXPECT_TRUE(filler->QVLDAPCon()->Connected());
  EXPECT_EQ(filler->QVLDAPCon()->LDAPDN(), kAnn);
  EXPECT_FALSE(filler->cuLDKey().isEmpty());
  // One key for each of the two groups the fake directory lists, Staff and Sales.
  EXPECT_EQ(filler->cuGroupLDKeys().size(), 2);
  // The name that logged in is remembered under the database's name text.
  EXPECT_EQ(Settings.DNs.value(nameText()), kAnn);
}

TEST_P(QVDatamodOpen, TheAdministratorMustTypeTheMasterPassword)
{
  secure(QStringLiteral("master-1"));
  Module->SetQvwardenMode();
  // One login for each of the two opens, both correct, so that only the typed master password
  // makes the difference.
  UI.Login.Answers = {{true, kAnn, QStringLiteral("right")}, {true, kAnn, QStringLiteral("right")}};
  // The first entry differs from the real password only in the case of one letter, so it also
  // shows that case counts.
  UI.Typed = {QStringLiteral("Master-1"), QString()};
  EXPECT_EQ(open(true), QStringLiteral("Access Denied: Invalid Master Database Password."));
  EXPECT_FALSE(isOpen());
  // A wrong master password ends the open at once; the second scripted entry is never asked for.
  EXPECT_EQ(UI.MDPPrompts, 1);

  UI.Typed = {QStringLiteral("master-1")};
  EXPECT_EQ(open(true), QString());
  EXPECT_TRUE(isOpen());
  // The administrator works without row security.
  EXPECT_FALSE(Module->DataFiller()->Security());
  EXPECT_TRUE(Module->DBConnection()->Security());
}

// A database without any table on the server: said so, not called outdated.
TEST_P(QVDatamodOpen, AnEmptyServerDatabaseIsCalledEmpty)
{
  if (GetParam() == QVTestEngine::SQLite)
    GTEST_SKIP() << "an empty SQLite file is refused before connecting";
  const QVTestDatabase empty = QVTestNewDatabase(GetParam());
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    if (administrator)
      Module->SetQvwardenMode();
    // The answer is the same in both modes: with no tables there is nothing to upgrade or convert,
    // so no question is asked.
    EXPECT_EQ(Module->ConnectToDatabase(TQVDatamod::ProviderTypeToString(empty.Provider), empty.Server,
                                        empty.UserName, empty.Password, empty.DBName, false),
              QStringLiteral("The database \"%1\" is empty: it holds no tables.").arg(empty.DBName));
    EXPECT_TRUE(Prompts.Texts.isEmpty());
  }
}

// SQLite files that are no database of this system: each is named for what
// is wrong with it, and the refused file is left byte for byte as it was.
class QVDatamodSQLiteFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    // The settings live in a file here, so that a write to it shows.
    fSettingsFile = fDir.filePath(QStringLiteral("settings.reg"));
    // The hive is shared by the whole process. Module and test both reach the settings through it,
    // so a write by either would land in this file.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(fSettingsFile));
    {
      TQVRegRdr settings;
      settings.SetQVCaption(QStringLiteral("x")); // an unrelated setting, so that the file exists
    }
    // The state after the set-up's own write, which the settings file must still have when the
    // opens are done.
    fSettings = readAll(fSettingsFile);
    ASSERT_FALSE(fSettings.isEmpty());
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
  }
  void TearDown() override
  {
    Module.reset();
    // Puts the normal hive back for the tests that run after this one.
    QVRegistryHives::SetCurrentUser(nullptr);
  }

  static QByteArray readAll(const QString &aFile)
  {
    QFile f(aFile);
    // A missing file gives a marker rather than empty bytes, so a file that appears during an open
    // differs from its state before, even if it is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QString path(const char *aName) { return fDir.filePath(QString::fromLatin1(aName)); }
  // A SQLite file in rollback-journal mode with the given statements run.
  void makeSQLite(const QString &aFile, const QStringList &aStatements)
  {
    {
      // The inner block ends the life of the connection object and its queries before
      // removeDatabase(); Qt warns about a connection still in use otherwise.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_make"));
      db.setDatabaseName(aFile);
      ASSERT_TRUE(db.open());
      for (const QString &stmt : aStatements)
        ASSERT_TRUE(QSqlQuery(db).exec(stmt)) << stmt.toStdString();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_make"));
  }
  QString open(const QString &aFile, bool aAdministrator)
  {
    // Each open gets a new module, so nothing carries over from the file or the mode before it.
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
    if (aAdministrator)
      Module->SetQvwardenMode();
    return Module->ConnectToDatabase(QStringLiteral("SQLite"), aFile, QString(), QString(), QString(), false);
  }

  QTemporaryDir fDir;
  QString fSettingsFile;
  QByteArray fSettings;
  FakeDatamodUI UI;
  FakeSettings Settings;
  TScriptedPrompter Prompts;
  std::unique_ptr<TQVDatamod> Module;
};

TEST_F(QVDatamodSQLiteFiles, EachRefusedFileIsNamedForWhatIsWrongAndLeftAsItWas)
{
  const QString missing = path("missing.sqlite");
  const QString empty = path("empty.sqlite");
  // The temporary object creates the file and closes it at the end of the statement, which leaves
  // zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  const QString text = path("notes.sqlite");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 200 lines of 33 bytes make 6600 bytes, long enough that the file is refused for its content
    // and not for being too short.
    f.write(QByteArray("Just some notes, not a database.\n").repeated(200));
  }
  const QString damaged = path("damaged.sqlite");
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length of 16 takes in the closing zero byte, which belongs to the SQLite header text.
    // With 4080 bytes of filler the file is 4096 bytes long: it starts like a database but nothing
    // after that can be read as one.
    f.write(QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x7f'));
  }
  const QString foreign = path("foreign.sqlite");
  // A sound SQLite database with neither QV_UTIL nor UTIL, so it has to be refused for its design
  // and not as damaged.
  makeSQLite(foreign, {QStringLiteral("create table RECIPES (ID integer, NAME text)"),
                       QStringLiteral("insert into RECIPES values (1, 'Soup')")});
  const QString readOnly = path("readonly.sqlite");
  makeSQLite(readOnly, {QStringLiteral("create table QV_UTIL (UT_NAME text)")});
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // A database of this system in write-ahead mode, cut off half-way.
  const QString cut = path("cut.sqlite");
  {
    QStringList fill{QStringLiteral("PRAGMA journal_mode = WAL"),
                     QStringLiteral("create table QV_UTIL (UT_NAME text)"),
                     QStringLiteral("create table QV_NAME (NA_KEY integer, NA_NOTE text)")};
    // 400 rows with 200 characters of text each take at least 80,000 bytes, so cutting the file in
    // half loses many pages but keeps the header.
    for (int i = 0; i < 400; ++i)
      fill << QStringLiteral("insert into QV_NAME values (%1, '%2')").arg(i).arg(QString(200, QLatin1Char('n')));
    makeSQLite(cut, fill);
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Makes sure that half of the file is still more than one page of 4096 bytes.
    ASSERT_GT(f.size(), 8192);
    f.resize(f.size() / 2);
  }
  // SQLite writes the log back into the main file and removes it when the last connection closes.
  // A log still lying here would mean that the file was cut before all its data was in it.
  ASSERT_FALSE(QFileInfo::exists(cut + QStringLiteral("-wal")));
  const QString emptyDB = path("nothing.sqlite");
  // Creating and dropping a table leaves a real SQLite file with a header but no tables, unlike
  // the file of zero bytes above.
  makeSQLite(emptyDB, {QStringLiteral("create table T (X integer)"), QStringLiteral("drop table T")});

  struct Case
  {
    QString File;
    QString Text;
  };
  const Case cases[] = {
      {missing, QStringLiteral("The database file \"%1\" does not exist.").arg(missing)},
      {empty, QStringLiteral("The database file \"%1\" is empty: it holds no database.").arg(empty)},
      {text, QStringLiteral("The file \"%1\" is not a database file, or it is damaged.").arg(text)},
      {damaged, QStringLiteral("The database file \"%1\" is damaged: ").arg(damaged)},
      {foreign, QStringLiteral("The database you are trying to open is not a Quorvane database.")},
      {readOnly, QStringLiteral("The database file \"%1\" is read-only: Quorvane must be able to write to the file "
                                "and its folder.")
                     .arg(readOnly)},
      {emptyDB, QStringLiteral("The database file \"%1\" is empty: it holds no tables.").arg(emptyDB)},
      {cut, QString()},
  };
  for (const Case &c : cases) {
    for (bool administrator : {false, true}) {
      SCOPED_TRACE(c.File.toStdString() + (administrator ? " administrator" : " user"));
      // Taken anew before each open, so a change is pinned to one file and one mode.
      const QByteArray before = readAll(c.File);
      const QString result = open(c.File, administrator);
      // Only the start is compared, because the text for a damaged file goes on after the colon
      // with the details.
      EXPECT_TRUE(result.startsWith(c.Text)) << result.toStdString();
      EXPECT_FALSE(Module->DBConnection()->Connected());
      EXPECT_EQ(readAll(c.File), before);
      // An empty result is how an open reports success, so a refusal must always bring some text.
      EXPECT_FALSE(result.isEmpty());
      // SQLite puts these two files beside a database in write-ahead mode when it is opened
      // normally; a refused file must not gain them.
      EXPECT_FALSE(QFileInfo::exists(c.File + QStringLiteral("-wal")));
      EXPECT_FALSE(QFileInfo::exists(c.File + QStringLiteral("-shm")));
      EXPECT_TRUE(Prompts.Texts.isEmpty());
    }
  }
  // SQLite by default creates a file that is not there, so the module has to look for it before it
  // connects.
  EXPECT_FALSE(QFileInfo::exists(missing));
  // Opening, failed or not, reads the settings and writes nothing.
  EXPECT_EQ(readAll(fSettingsFile).toStdString(), fSettings.toStdString());
}

TEST_F(QVDatamodSQLiteFiles, AFileHeldByAnotherProgramIsReportedAsLocked)
{
  const QString file = path("held.sqlite");
  // The file holds QV_UTIL and is in order, so the lock is the only thing that can stop the open.
  makeSQLite(file, {QStringLiteral("create table QV_UTIL (UT_NAME text)")});
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_other"));
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    // Takes the lock at once rather than at the first write. In rollback-journal mode other
    // connections can then not even read the file.
    ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    EXPECT_EQ(open(file, false), QStringLiteral("The database file \"%1\" is locked by another program.").arg(file));
    // The lock has to last until open() has returned, so the transaction ends only here.
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    other.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("tst_other"));
}

TEST(QVDatamodProviderTexts, EveryWrittenTextReadsBackAsItsProvider)
{
  struct Case
  {
    TADOProviderType Type;
    const char *Text;
    // Kept apart from Type because Db2 and Sybase have a text to write but read back as unknown.
    TADOProviderType ReadBack;
  };
  const Case cases[] = {
      {ptOracle, "Oracle", ptOracle},         {ptMSSQL, "MSSQL", ptMSSQL},
      {ptDb2, "Db2", ptUnknownProvider},      {ptSybase, "Sybase", ptUnknownProvider},
      {ptPervasive, "Pervasive", ptPervasive}, {ptJET, "Access", ptJET},
      {ptPostgreSQL, "PostgreSQL", ptPostgreSQL}, {ptUnknownProvider, "Unknown", ptUnknownProvider},
      {ptMySQL, "MySQL", ptMySQL},            {ptACE, "Access 2007", ptACE},
      {ptSQLite, "SQLite", ptSQLite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TQVDatamod::ProviderTypeToString(c.Type), QString::fromLatin1(c.Text));
    // Reading is checked apart from writing, so a text that changed on one side alone would show.
    EXPECT_EQ(TQVDatamod::GetProviderTypeFromString(QString::fromLatin1(c.Text)), c.ReadBack);
  }
  // Texts are matched with their case: "MySQL" is known and "mysql" is not.
  EXPECT_EQ(TQVDatamod::GetProviderTypeFromString(QStringLiteral("mysql")), ptUnknownProvider);
}

TEST(QVDatamodMDP, TheOlderDecodingMatchesOnlyWhenItHasAValue)
{
  // The typed password comes first, then the stored one, then the value the older decoding gave
  // for it.
  EXPECT_TRUE(QVMDPMatches(QStringLiteral("abc123"), QStringLiteral("abc123"), QString()));
  EXPECT_FALSE(QVMDPMatches(QStringLiteral("ABC123"), QStringLiteral("abc123"), QString()));
  // The typed text differs from the stored one but equals the older value, and that is enough.
  EXPECT_TRUE(QVMDPMatches(QStringLiteral("old"), QStringLiteral("abc123"), QStringLiteral("old")));
  // Nothing typed and no older value are equal as texts, yet this must not count as a match, or
  // leaving the prompt empty would open the database.
  EXPECT_FALSE(QVMDPMatches(QString(), QStringLiteral("abc123"), QString()));
  // The whole password has to agree; the first five of its six characters are not enough.
  EXPECT_FALSE(QVMDPMatches(QStringLiteral("abc12"), QStringLiteral("abc123"), QString()));
}

QV_INSTANTIATE_ENGINE_TEST(QVDatamodOpen);

} // namespace
