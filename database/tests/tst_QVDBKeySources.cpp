// The key sources new rows take their keys from: the step that makes them
// above the keys a database holds, the blocks connections take from them,
// and many writers inserting contacts at once.

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDBKeySources.h"
#include "QVDBUpgradeSteps.h"
#include "QVKeySource.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Tests how new rows get their keys: the upgrade step that creates the key sources, the blocks
// each connection draws from them, and what happens after a rollback or when a key is already
// taken. The first fixture gives each test a database of its own, in which the step has not yet
// run. The last test starts this same program twenty times as separate writers, passes them the
// connection settings and a common start time through environment variables, and then compares row
// counts with counts of distinct keys.
const TQVUpgradeStepRow &stepRow()
{
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
    if (row.Name == QLatin1String("TQVDBKeySources"))
      return row;
  // ADD_FAILURE does not leave the function, so a row still has to be returned; the test is
  // already marked as failed.
  ADD_FAILURE() << "no key source step";
  return QVUpgradeSteps().back();
}

QString runStep(TQVADOConnection &aCon)
{
  TQVUpgradeStepRun run;
  run.ADOCon = &aCon;
  return stepRow().Run(run);
}

// A phone row as an older program (or a bare statement) writes it.
QString phoneInsert(int aKey)
{
  // The caller picks the key and no source is asked, which lets a test put the table ahead of its
  // source.
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_RO,PH_CONTROL) VALUES "
                        "(%1,1,'x',0,'g%1')")
      .arg(aKey);
}

class QVKeySourcesTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // A database of its own: the sources outlive the tables.
    fDB = QVTestNewDatabase(GetParam());
    ASSERT_FALSE(fDB.Server.isEmpty());
    fMine = QVTestConnect(fDB);
    ASSERT_TRUE(fMine->Connected()) << fMine->ConnectErrors.toStdString();
    ASSERT_TRUE(QVTestCreateTables(*fMine, {QStringLiteral("QV_NOTE")}));
    ASSERT_TRUE(QVTestCreateTables(*fMine, {QStringLiteral("QV_PHONE")}));
  }
  void TearDown() override
  {
    // Members are destroyed only after TearDown, so the connection is closed by hand before the
    // base class cleans up.
    fMine.reset();
    QVEngineTest::TearDown();
  }

  // Zero with no error is a regular answer, meaning that there is no source for the table; only an
  // error text fails the test here.
  int Key(TQVADOConnection &aCon, const QString &aTable)
  {
    QString error;
    const int key = aCon.NewKey(aTable, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return key;
  }

  QVTestDatabase fDB;
  std::unique_ptr<TQVADOConnection> fMine;
};

TEST_P(QVKeySourcesTest, TheStepStartsEachSourceAboveTheKeysThereAndEachConnectionGetsBlocksOfItsOwn)
{
  QVTestExec(*fMine, {phoneInsert(5), phoneInsert(7)});
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_PHONE")), 0) << "without a source the caller takes the maximum";
  EXPECT_TRUE(QVUpgradeStepDue(stepRow(), fMine.get()));
  ASSERT_EQ(runStep(*fMine), QString());
  EXPECT_FALSE(QVUpgradeStepDue(stepRow(), fMine.get()));
  EXPECT_EQ(runStep(*fMine), QString()) << "a second run finds every source";

  // The highest phone key there is 7, so the source starts at 8.
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_PHONE")), 8);
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_PHONE")), 9);
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_NOTE")), 1) << "an empty table starts at one";
  auto other = QVTestConnect(fDB);
  ASSERT_TRUE(other->Connected());
  // The first connection holds the block from 8 to 8 + kBlockSize - 1, though it has used only two
  // keys of it.
  EXPECT_EQ(Key(*other, QStringLiteral("QV_PHONE")), 8 + TQVKeySource::kBlockSize);
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_PHONE")), 10) << "the first block stays this connection's";
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_NOT_A_TABLE")), 0);
  // Text that is more than a table name is answered like an unknown table: zero and no error.
  EXPECT_EQ(Key(*fMine, QStringLiteral("QV_PHONE; DROP TABLE QV_NAME")), 0);
}

TEST_P(QVKeySourcesTest, ABlockTakenInsideARolledBackTransactionIsNeverGivenTwice)
{
  ASSERT_EQ(runStep(*fMine), QString());
  auto other = QVTestConnect(fDB);
  ASSERT_TRUE(other->Connected());
  QSet<int> given;
  // No key has been asked for on this connection yet, so its first block is fetched inside the
  // transaction that is then rolled back.
  ASSERT_TRUE(fMine->BeginTrans());
  given << Key(*fMine, QStringLiteral("QV_PHONE")) << Key(*fMine, QStringLiteral("QV_PHONE"));
  ASSERT_TRUE(fMine->RollbackTrans());
  // SQLite's key table went back with the transaction: the other writer is
  // given that block again, and this one must not use it any more.
  for (int i = 0; i < 3; ++i) {
    // The other writer asks first in each round, so it can already hold the returned block when
    // this connection asks.
    const int theirs = Key(*other, QStringLiteral("QV_PHONE"));
    const int mine = Key(*fMine, QStringLiteral("QV_PHONE"));
    EXPECT_NE(theirs, mine);
    // Only this connection's keys are collected. The other writer may rightly receive the rolled
    // back ones, so its keys are compared with the current key alone.
    EXPECT_FALSE(given.contains(mine)) << mine;
    given << mine;
  }
}

TEST_P(QVKeySourcesTest, AKeyTakenBesideTheSourceIsRetriedAtOnceAboveEveryKeyThere)
{
  // The step has to run while the table is empty, so that the source starts at 1 and collides with
  // the rows written next. Run after them, it would start at 61.
  ASSERT_EQ(runStep(*fMine), QString());
  // An older program writes the next keys the source would give, and more.
  QVTestExec(*fMine, {phoneInsert(1), phoneInsert(2), phoneInsert(60)});
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "inside a transaction" : "without a transaction");
    // A new connection for each pass, so that the collision count below covers one save only.
    auto con = QVTestConnect(fDB);
    ASSERT_TRUE(con->Connected());
    auto ds = con->MakeQuery();
    TQVPhone phone;
    phone.SetDescription(QStringLiteral("Main"));
    phone.SetOwnerDBKey(1);
    if (inTransaction) {
      ASSERT_TRUE(con->BeginTrans());
    }
    // Inside a transaction the retry must also leave the transaction usable, because the commit
    // follows.
    ASSERT_TRUE(phone.SaveToDB(ds.get())) << phone.ExecError().toStdString();
    if (inTransaction) {
      ASSERT_TRUE(con->CommitTrans());
    }
    EXPECT_GT(phone.DBKey(), 60);
    // Trying key after key would be refused at 1 and again at 2, and would then settle on 3.
    EXPECT_LE(con->KeyCollisions(), 1u) << "one refusal moves the source above the table's keys";
  }
  // Three rows written beside the source and one from each pass.
  EXPECT_EQ(fMine->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE")), 5);
}

// ---------------------------------------------------------------------------
// Many writers inserting contacts at once

constexpr int kWriters = 20;
constexpr int kContactsPerWriter = 15;

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// One writer process of the test below: saves its contacts, each with a
// phone (and its creation note), as a user's program does, and fails on
// any key that was refused. Run on its own, it has nothing to do.
TEST(QVKeySourceWriter, InsertsItsContacts)
{
  // An unset variable reads as an empty string, which is how a normal run of the whole program is
  // recognised.
  if (env("QV_KEYS_WRITER").isEmpty())
    GTEST_SKIP() << "started only by the many-writers test";
  TQVADOConnection con;
  con.SetProviderType(static_cast<TADOProviderType>(env("QV_KEYS_PROVIDER").toInt()));
  con.SetServer(env("QV_KEYS_SERVER"));
  con.SetDatabaseName(env("QV_KEYS_DB"));
  con.SetUserName(env("QV_KEYS_USER"));
  con.SetPassword(env("QV_KEYS_PASSWORD"));
  con.SetConnected(true);
  ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer") + env("QV_KEYS_WRITER"), false);
  filler.SetDBConnection(&con);
  // The processes come up at different moments; waiting for one shared time makes their inserts
  // overlap. A writer that is late starts at once.
  const qint64 startAt = env("QV_KEYS_START_AT").toLongLong();
  while (QDateTime::currentMSecsSinceEpoch() < startAt)
    QThread::msleep(2);
  for (int i = 0; i < kContactsPerWriter; ++i) {
    TQVPersonData person;
    const QString name = QStringLiteral("W%1-%2").arg(env("QV_KEYS_WRITER")).arg(i);
    person.SetLastName(name);
    person.SetDisplayName(name);
    TQVPhone *phone = person.Phones()->New();
    phone->SetDescription(QStringLiteral("Business"));
    phone->SetPhoneNum(QStringLiteral("555-%1").arg(i));
    ASSERT_TRUE(filler.SaveItem(&person)) << person.ExecError().toStdString();
  }
  // A refused key is retried inside the save, so a successful SaveItem does not show that none was
  // refused. The counter does.
  EXPECT_EQ(con.KeyCollisions(), 0u) << "a key was refused as taken";
}

// Separate from QVKeySourcesTest because its test needs a complete new database, not the two bare
// tables made there.
class QVKeySourceWritersTest : public QVEngineTest
{
};

TEST_P(QVKeySourceWritersTest, TwentyWritersInsertingContactsAtOnceGetDistinctKeysWithNoRefusedInsert)
{
  const QVTestDatabase db = QVTestNewCreatedDatabase(GetParam(), QStringLiteral("Keys"));
  ASSERT_FALSE(db.Server.isEmpty());
  // A new database may already hold rows, so the checks at the end count from these numbers.
  int namesBefore = 0, phonesBefore = 0, notesBefore = 0;
  {
    auto con = QVTestConnect(db);
    ASSERT_TRUE(con->Connected());
    EXPECT_FALSE(QVUpgradeStepDue(stepRow(), con.get())) << "a new database has its key sources";
    namesBefore = con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
    phonesBefore = con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE"));
    notesBefore = con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY"));
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QV_KEYS_PROVIDER"), QString::number(int(db.Provider)));
  environment.insert(QStringLiteral("QV_KEYS_SERVER"), db.Server);
  environment.insert(QStringLiteral("QV_KEYS_DB"), db.DBName);
  environment.insert(QStringLiteral("QV_KEYS_USER"), db.UserName);
  environment.insert(QStringLiteral("QV_KEYS_PASSWORD"), db.Password);
  // Fixed once before the loop, so that every writer gets the same time, three seconds ahead to
  // let the processes start.
  environment.insert(QStringLiteral("QV_KEYS_START_AT"), QString::number(QDateTime::currentMSecsSinceEpoch() + 3000));
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kWriters; ++w) {
    auto p = std::make_unique<QProcess>();
    // Replaces the number of the round before; each process keeps the copy of the environment it
    // was given.
    environment.insert(QStringLiteral("QV_KEYS_WRITER"), QString::number(w));
    p->setProcessEnvironment(environment);
    p->setProcessChannelMode(QProcess::MergedChannels);
    // The dot after the name keeps the filter from matching QVKeySourceWritersTest, so a writer
    // never starts writers of its own.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QVKeySourceWriter.*")});
    ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
    writers.push_back(std::move(p));
  }
  for (int w = 0; w < kWriters; ++w) {
    QProcess &p = *writers[size_t(w)];
    ASSERT_TRUE(p.waitForFinished(300000)) << "writer " << w << " did not finish";
    const QByteArray output = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A skipped test exits with 0 as well, so it takes the row counts below to show that the
    // contacts were written.
    EXPECT_EQ(p.exitCode(), 0) << "writer " << w << ":\n" << output.toStdString();
  }
  auto con = QVTestConnect(db);
  ASSERT_TRUE(con->Connected());
  // 20 writers with 15 contacts each make 300 rows per table.
  const int made = kWriters * kContactsPerWriter;
  // The plain count shows that no row was lost, and the equal distinct count that no key was given
  // twice.
  for (const auto &[table, key] : {std::pair{"QV_NAME", "NA_KEY"}, {"QV_PHONE", "PH_KEY"}}) {
    SCOPED_TRACE(table);
    const int before = QLatin1String(table) == QLatin1String("QV_NAME") ? namesBefore : phonesBefore;
    EXPECT_EQ(con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
              before + made);
    EXPECT_EQ(con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2")
                                        .arg(QLatin1String(key), QLatin1String(table))),
              before + made);
  }
  EXPECT_EQ(con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(DISTINCT HI_KEY) FROM QV_HISTORY")), notesBefore + made)
      << "each contact's creation note";
}

// TEST_P cases run only for an instantiated fixture; QVKeySourceWriter is a plain TEST and needs
// no line here.
QV_INSTANTIATE_ENGINE_TEST(QVKeySourcesTest);
QV_INSTANTIATE_ENGINE_TEST(QVKeySourceWritersTest);

} // namespace
