/*
 * Runs TQVDemoDatabase::SetUp against files in a temporary folder and checks the three things it
 * affects: the result code and error text, the file on disk, and the list of databases in the
 * registry hive. The fixture installs an in-memory hive as the current user, so SetUp and the
 * TQVRegRdr objects in the tests work on the same settings. Tests then bring about a starting
 * state, such as a foreign file, a killed creation, a locked database or a damaged settings file,
 * before they call SetUp. Several unregister the demo database between two calls, because a
 * registered one is answered with drNotNeeded.
 */
#include "QVDemoDatabase.h"

#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a set-up killed inside its creation leaves: a file switched to
// write-ahead logging, and a transaction that had begun the tables, its
// pages already spilled to the log, never committed.
void leaveKilledCreation(const QString &aFile)
{
  // SQLite creates a missing file but not a missing folder.
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  // A separate process has to die here: closing the connection in this one would roll the
  // transaction back and tidy up the log.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      // The connection is opened after the fork because an SQLite connection must not be carried
      // from a parent into its child.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed"));
      db.setDatabaseName(aFile);
      if (db.open()) {
        QSqlQuery q(db);
        // The mode is recorded in the database file, so it survives the kill. It has to be set
        // before BEGIN, as SQLite cannot switch to write-ahead logging inside a transaction.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // With room for only two pages, SQLite must write changed pages to the log before any
        // commit. With the default cache the rows below could stay in memory and the log would
        // remain empty.
        q.exec(QStringLiteral("PRAGMA cache_size=2"));
        q.exec(QStringLiteral("BEGIN"));
        q.exec(QStringLiteral("CREATE TABLE QV_UTIL (UT_KEY integer, UT_NAME varchar(80), UT_TIMESTAMP varchar(40))"));
        // 400 random bytes become 800 hex digits, so 200 rows make about 160,000 characters, far
        // more than two pages hold. SQLite does not enforce the varchar(80) length, so the long
        // names are stored whole.
        for (int i = 0; i < 200; ++i)
          q.exec(QStringLiteral("INSERT INTO QV_UTIL VALUES (%1, hex(randomblob(400)), '')").arg(i));
      }
      ::kill(::getpid(), SIGKILL);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Only the SIGKILL satisfies this. If the child could not open the database it reaches _exit(1),
  // which counts as a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  // Proves that pages really were spilled; without them the file would not stand for a creation
  // broken off halfway.
  ASSERT_GT(QFileInfo(aFile + QStringLiteral("-wal")).size(), 0) << "the kill left no log behind";
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// folder and its own hive.
class QVDemoDatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    QVClearRecords();
  }
  void TearDown() override
  {
    // Some tests install a hive of their own in place of fHive; this takes out whichever one is
    // current.
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearRecords();
  }
  // The "data" folder does not exist at first. SetUp has to make it, while a test that puts its
  // own file there must call mkpath beforehand.
  QString file() const { return fDir.filePath(QStringLiteral("data/QuorvaneDemo.sqlite")); }

  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
};

} // namespace

TEST_F(QVDemoDatabaseTest, RunTwiceRegistersTheDemoDatabaseOnceAndItOpens)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  // The file exists and is registered by now, so nothing is left to do.
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drNotNeeded);

  TQVRegRdr reg;
  EXPECT_EQ(reg.DBList(), QStringList{TQVDemoDatabase::DatabaseName()});
  EXPECT_EQ(reg.LastConnectedDb(), TQVDemoDatabase::DatabaseName());
  EXPECT_EQ(reg.GetDBProvider(TQVDemoDatabase::DatabaseName()), QStringLiteral("SQLite"));
  EXPECT_EQ(reg.GetDBServer(TQVDemoDatabase::DatabaseName()), file());

  TQVDatamod datamod;
  // ConnectToDatabase returns its error text, so an empty string means success.
  const QString opened =
      datamod.ConnectToDatabase(QStringLiteral("SQLite"), file(), QString(), QString(), QString(), false);
  EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
  EXPECT_EQ(datamod.GetDatabaseName(datamod.DBConnection()).toStdString(), TQVDemoDatabase::DatabaseName().toStdString());
}

// A newcomer's "Default Group/Filter" view has the key accounts in it; a
// choice the user made is never replaced.
TEST_F(QVDemoDatabaseTest, TheDefaultGroupViewShowsTheDemosKeyAccounts)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  // The default group is stored per database, under a key that ends in the current database's
  // name, so the name must be set before the two reads below.
  QVRecords().CurrentDBName = TQVDemoDatabase::DatabaseName();
  TQVRegRdr reg;
  EXPECT_EQ(reg.MSGDefaultGFMode(), dgfmGroup);
  const int key = reg.MSGDefaultGF();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo_default_group"));
  db.setDatabaseName(file());
  ASSERT_TRUE(db.open());
  {
    // The query has to be gone before its connection is removed, hence the inner block. For the
    // same reason db is overwritten with an empty QSqlDatabase further down: Qt warns about a
    // connection still in use while a copy of it exists.
    QSqlQuery q(db);
    // Looks up the group by the stored key and counts its members, so a key pointing to no group
    // fails at next() and an empty group fails at the last check.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT GR_DESCRIPTION, (SELECT count(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = "
                                      "GR_KEY) FROM QV_GROUPS WHERE GR_KEY = %1")
                           .arg(key)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Key Accounts"));
    EXPECT_GT(q.value(1).toInt(), 0);
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("demo_default_group"));

  // A choice the user already made for that database stays.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  // CurrentDBName is still the demo database's name, so this choice is stored for it although the
  // new hive does not list that database yet.
  reg.SetMSGDefaultGFMode(dgfmFilter);
  reg.SetMSGDefaultGF(7);
  // SetUp now runs with no current database, so it has to find the user's choice by the demo
  // database's own name.
  QVRecords().CurrentDBName.clear();
  // A different path makes SetUp create a second file, so the whole creation runs against the
  // existing choice.
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, fDir.filePath(QStringLiteral("other/QuorvaneDemo.sqlite"))),
            TQVDemoDatabase::drCreated)
      << error.toStdString();
  QVRecords().CurrentDBName = TQVDemoDatabase::DatabaseName();
  EXPECT_EQ(reg.MSGDefaultGFMode(), dgfmFilter);
  EXPECT_EQ(reg.MSGDefaultGF(), 7);
}

TEST_F(QVDemoDatabaseTest, AnEmptiedListGetsTheExistingDemoFileBack)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  TQVRegRdr reg;
  // Takes the entry out of the list but leaves the file, which is why the next call answers
  // drRegistered and not drCreated.
  reg.RemoveDBFromReg(TQVDemoDatabase::DatabaseName());
  ASSERT_TRUE(reg.DBList().isEmpty());
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drRegistered) << error.toStdString();
  EXPECT_EQ(reg.DBList(), QStringList{TQVDemoDatabase::DatabaseName()});
}

TEST_F(QVDemoDatabaseTest, AForeignFileInTheWayIsLeftAlone)
{
  QDir().mkpath(fDir.filePath(QStringLiteral("data")));
  // Plain text, so the file is no SQLite database at all.
  QFile other(file());
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("my own notes");
  other.close();
  QString error;
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("my own notes"));
  // A failed set-up must not leave an entry pointing to the foreign file.
  EXPECT_TRUE(TQVRegRdr().DBList().isEmpty());
}

// Where a killed set-up left its file (under the name it builds under, or,
// from set-ups that built in place, under the demo database's own name),
// the next set-up makes the demo database again.
TEST_F(QVDemoDatabaseTest, ASetUpKilledWhileCreatingIsMadeAgainByTheNext)
{
  const QString building = file() + QStringLiteral(".part");
  for (const QString &left : {building, file()}) {
    SCOPED_TRACE(left.toStdString());
    // The empty suffix stands for the database file itself, the others for the files SQLite keeps
    // beside it. A log left from the first round would otherwise mix with the second round's
    // database.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
      QFile::remove(file() + QLatin1String(suffix));
      QFile::remove(building + QLatin1String(suffix));
    }
    // The first round ends with the demo database registered, and the second must not be answered
    // with drNotNeeded.
    TQVRegRdr().RemoveDBFromReg(TQVDemoDatabase::DatabaseName());
    leaveKilledCreation(left);

    QString error;
    ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
    // Nothing may remain under the building name, whichever of the two names the killed creation
    // used.
    EXPECT_FALSE(QFileInfo::exists(building));
    EXPECT_FALSE(QFileInfo::exists(building + QStringLiteral("-wal")));
    TQVDatamod datamod;
    const QString opened =
        datamod.ConnectToDatabase(QStringLiteral("SQLite"), file(), QString(), QString(), QString(), false);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    EXPECT_EQ(datamod.GetDatabaseName(datamod.DBConnection()).toStdString(),
              TQVDemoDatabase::DatabaseName().toStdString());
  }
}

// A file with tables at the demo database's place is never taken for a
// half-made one, whatever else it lacks.
TEST_F(QVDemoDatabaseTest, AnotherDatabaseWithoutTheDemoNameIsLeftAlone)
{
  QDir().mkpath(fDir.filePath(QStringLiteral("data")));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    db.setDatabaseName(file());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // Write-ahead logging and an empty QV_UTIL make this file resemble a killed creation; the
    // difference is that its tables were committed.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE QV_UTIL (UT_KEY integer, UT_NAME varchar(80))")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE NOTES (N text)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO NOTES VALUES ('mine')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
  // Measured after the connection is removed, because closing it moves the log's content into the
  // main file and changes the size.
  const qint64 size = QFileInfo(file()).size();
  QString error;
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
  EXPECT_TRUE(error.contains(QStringLiteral("Move it elsewhere"))) << error.toStdString();
  EXPECT_EQ(QFileInfo(file()).size(), size);
  EXPECT_TRUE(TQVRegRdr().DBList().isEmpty());
}

// A demo database another program holds is reported as in use at once,
// not after the full busy time-out, and not as something to move away.
TEST_F(QVDemoDatabaseTest, ADemoDatabaseHeldByAnotherProgramIsReportedInUse)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  TQVRegRdr().RemoveDBFromReg(TQVDemoDatabase::DatabaseName());
  {
    // A second connection in this process can play the other program, since SQLite locks
    // connections against each other even within one process.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(file());
    ASSERT_TRUE(holder.open());
    QSqlQuery q(holder);
    // EXCLUSIVE keeps the locks once they are taken, and BEGIN IMMEDIATE claims the write lock at
    // once. The UPDATE leaves each name as it was but makes the transaction a real write.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE QV_UTIL SET UT_NAME = UT_NAME")));

    EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("in use by another program"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Move it"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_TRUE(TQVRegRdr().DBList().isEmpty());

    ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    q.finish();
    holder.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("holder"));
  // drRegistered, not drCreated, shows that the failed attempt left the file usable and that only
  // the lock stood in the way.
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drRegistered) << error.toStdString();
}

// The settings file the list of databases lives in: a damaged one is
// reported with its name and cause before anything is made, a read-only
// one when the registration fails, and an empty one is an empty list.
TEST_F(QVDemoDatabaseTest, TheSettingsFileIsNamedWithWhatIsWrongWithIt)
{
  const QString settings = fDir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
  // Starts a round: removes the demo database, writes the settings file anew and installs a hive
  // on it. The hive is made last, when the content is complete and the permissions are set.
  const auto useSettings = [&](const QByteArray &aContent, bool aReadOnly) {
    for (const char *suffix : {"", "-wal", "-shm"})
      QFile::remove(file() + QLatin1String(suffix));
    // The round before may have left the file read-only. In the first round there is no file, and
    // both calls simply fail.
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(settings);
    QFile f(settings);
    f.open(QIODevice::WriteOnly);
    f.write(aContent);
    f.close();
    if (aReadOnly)
      f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(settings));
  };
  QString error;

  // "zz" is no hexadecimal number, so the dword cannot be read.
  useSettings("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software]\r\n\"A\"=dword:zz\r\n", false);
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
  EXPECT_TRUE(error.contains(settings) && error.contains(QStringLiteral("damaged"))) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file()));

  // This content is well formed, so the failure can only come from writing the new entry.
  useSettings("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n", true);
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
  EXPECT_TRUE(error.contains(settings) && error.contains(QStringLiteral("read-only"))) << error.toStdString();

  useSettings(QByteArray(), false);
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  EXPECT_EQ(TQVRegRdr().DBList(), QStringList{TQVDemoDatabase::DatabaseName()});
}
