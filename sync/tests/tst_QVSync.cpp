/*
 * Tests taking a group of contacts out of a master database into a private SQLite copy, and
 * bringing the changes made there back. The fixture builds and registers a master, GoRemote makes
 * the copy, the tests edit either side with plain SQL, and SyncUp uploads over a fresh master
 * connection. Rows are matched between the two by their control values, because new rows get other
 * keys in the master. The tests also break off runs at chosen statements and check that a repeat
 * finishes the work without loss or doubles. Two tests at the end need no database and check
 * stored copy names and a welcome text.
 */
#include "QVDBManager.h"
#include "QVDBMover.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVSync.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Test programs run side by side and share the settings store and the
// copy folder: each process takes names of its own.
int processGroup()
{
  // Gives a number from 100 to 100099: process 123456 gets 100 + 23456 = 23556.
  return 100 + int(QCoreApplication::applicationPid() % 100000);
}
const QString &masterReg()
{
  // Built once per process, so the returned reference stays valid and each call gives the same
  // name. This is the name of the settings entry; the database itself is called just Sales DB.
  static const QString name = QStringLiteral("Sales DB %1").arg(QCoreApplication::applicationPid());
  return name;
}
// Both macros stand for calls, so they are worked out where they are used and not at program
// start.
#define kMasterReg masterReg()
#define kGroup processGroup()

// Answers every question with one button and remembers the questions.
class AnswerPrompter : public TQVPrompter
{
public:
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Asked << aText;
    return Answer;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  // No is the default, so a test that wants an existing copy replaced has to say so.
  int Answer = mrNo;
  QStringList Asked;
};

QString scalarText(TQVADOConnection &aCon, const QString &aSQL)
{
  auto a = aCon.ExecuteSQL(aSQL);
  EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << ": " << a->ExecErrors.toStdString();
  if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First())
    return QStringLiteral("<none>");
  return a->DataSet()->Field(0).AsString();
}

// Builds one insert with the display name as last name, comma, first name: Alice Able becomes
// 'Able, Alice', the form the error lists are checked against. The fixed stamp lies before any
// go-remote. Values are put between quotes as they are, so they must not contain an apostrophe.
QString person(int aKey, const char *aFirst, const char *aLast, const char *aControl)
{
  return QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                        "NA_CONTYPE, NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (%1, '%2', '%3', '%3, %2', "
                        "'2026-01-15 10:00:00', 1, '%4', '2026-01-15 10:00:00', 1, 0)")
      .arg(aKey)
      .arg(QLatin1String(aFirst), QLatin1String(aLast), QLatin1String(aControl));
}

// The control value comes from the key, so phone(50, 50, ...) can be found as 'p50' in the master
// even after it has been given another key there.
QString phone(int aKey, int aNAKey, const char *aNumber)
{
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                        "VALUES (%1, %2, 'Office', '%3', 0, 'p%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(QLatin1String(aNumber));
}

// A master on the engine of the test with group 12 of three people (and a
// fourth contact outside it), registered as the program registers one.
class QVSyncTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // TearDown still runs after this early return. It copes, because resetting an empty pointer
    // does nothing.
    if (IsSkipped() || HasFatalFailure())
      return;
    fMasterDB = QVTestNewDatabase(GetParam());
    fMaster = QVTestConnect(fMasterDB);
    ASSERT_TRUE(fMaster && fMaster->Connected());
    TQVDBManager m(fMaster.get(), nullptr, nullptr, QStringLiteral("tst_Sync.vzl"), QStringLiteral("QVDBCreate.txt"));
    // CreateAll answers with an error text, and an empty one means success.
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Sales DB"), QString(), true, false).toStdString(), "");
    QVTestExec(*fMaster, {QStringLiteral("UPDATE QV_UTIL SET UT_TIMESTAMP = '2026-01-15 10:00:00'"),
                          QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                         "GR_CONTROL, GR_TIMESTAMP) VALUES (%1, 'Field Sales', 'admin', 0, 'g12', "
                                         "'2026-01-15 10:00:00')").arg(kGroup),
                          person(1, "Alice", "Able", "c1"), person(2, "Bob", "Baker", "c2"),
                          person(3, "Carol", "Cole", "c3"), person(4, "Dave", "Dune", "c4"),
                          phone(1, 1, "555-0101"), phone(2, 2, "555-0102"), phone(3, 3, "555-0103"),
                          phone(4, 4, "555-0104")});
    // Only contacts 1 to 3 become members. Dave, contact 4, stays outside, so tests can tell the
    // group's rows from the rest of the master.
    for (int k = 1; k <= 3; ++k)
      QVTestExec(*fMaster, {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                           "VALUES (%1, %2, %1, 'v%1')")
                                .arg(k)
                                .arg(kGroup)});
    TQVRegRdr reg;
    // Clears an entry of the same name first, so that the one added next is the only one. SyncUp
    // passes in an unconnected master, which is then reached through this entry.
    reg.RemoveDBFromReg(kMasterReg);
    reg.AddConnectedDb(kMasterReg, TQVDBConnectString::ProviderText(fMasterDB.Provider), fMasterDB.Server,
                       fMasterDB.UserName, fMasterDB.Password, fMasterDB.DBName);
    QVSetPrompter(&fPrompter);
  }
  void TearDown() override
  {
    // The prompter is a member of this fixture and was handed over as a plain pointer, so it is
    // taken out before the fixture goes away.
    QVSetPrompter(nullptr);
    // Both connections are closed before the copy's files are removed. SQLite may keep -wal and
    // -shm files beside the main one, and these go too.
    fCopy.reset();
    fMaster.reset();
    for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(fCopyPath + s);
    TQVRegRdr().RemoveDBFromReg(kMasterReg);
    TQVSyncRegRdr sync;
    sync.SetGRKey(kGroup);
    // Forgets the copy's name stored for this group. It would otherwise be used again by the next
    // test of this process, which runs with the same group number.
    sync.SetRemoteDB(QString());
    QVEngineTest::TearDown();
  }

  // Goes remote with group 12; the copy stays open on fCopy.
  bool GoRemote(QString *aError = nullptr)
  {
    // Replacing the pointer also closes a copy left open by an earlier call.
    fCopy = std::make_unique<TQVADOConnection>();
    TQVSyncTextMemo memo;
    TQVDBSync s(fMaster.get(), nullptr, nullptr, &memo, fCopy.get());
    s.SetMasterDBConnInfo(kMasterReg);
    s.SetGRKey(kGroup);
    // The three steps build on each other, and the first that fails stops the chain. The
    // registered name and the group have to be set before them.
    const bool ok = s.SetSyncMode(smRemote) && s.SyncIt() && s.UpdateDB(QStringLiteral("Field Sales"));
    if (!ok)
      s.DropNewCopy();
    if (aError)
      *aError = s.LastError();
    // Noted on failure too, so that tests can look for the file and TearDown can remove it.
    fCopyPath = TQVDBSync::RemoteFilePath(s.DBName());
    // A caller that passes aError expects that going remote may fail and checks the text itself.
    // For others a failure here fails the test.
    EXPECT_TRUE(ok || aError) << s.LastError().toStdString();
    return ok;
  }

  // One sync-up run on a master connection of its own, as the wizard makes.
  struct Run
  {
    // Tells that the run reached its end, not that each contact went up: a contact the master
    // refuses is listed in Errors while Ok stays true.
    bool Ok = false;
    QStringList Errors, Overwritten;
    int Uploaded = 0;
  };
  // Opens the master from the settings by way of SetSyncMode, then uploads from fCopy. The memo,
  // the sync object and the connection end with the call, so successive runs share only what is
  // stored in the two databases.
  Run SyncUp(const QString &aUserDN = QString(),
             const std::function<void(TQVADOConnection &)> &aPrepareMaster = nullptr, int aBatchContacts = 0)
  {
    TQVADOConnection master;
    TQVSyncTextMemo memo;
    TQVDBSync s(&master, nullptr, nullptr, &memo, fCopy.get());
    s.SetRetryDelay(1);
    // Zero keeps the built-in batch size.
    if (aBatchContacts > 0)
      s.SetBatchContacts(aBatchContacts);
    s.SetUser(aUserDN, QString());
    Run r;
    EXPECT_TRUE(s.SetSyncMode(smLocal)) << s.LastError().toStdString();
    // Called between SetSyncMode and SyncIt, so a hook set here sees the statements of the upload
    // and none from connecting.
    if (aPrepareMaster)
      aPrepareMaster(master);
    r.Ok = s.SyncIt();
    r.Errors = s.Errors();
    r.Overwritten = s.Overwritten();
    r.Uploaded = s.UploadedCount();
    return r;
  }

  // Reads over fMaster, a different connection from the one SyncUp uses, so after a broken run it
  // shows only what was committed.
  QString Master(const QString &aSQL) { return scalarText(*fMaster, aSQL); }
  QString Copy(const QString &aSQL) { return scalarText(*fCopy, aSQL); }
  void InCopy(const QStringList &aSQL) { QVTestExec(*fCopy, aSQL); }
  void InMaster(const QStringList &aSQL) { QVTestExec(*fMaster, aSQL); }
  // Takes the go-remote time a minute back, so that "since going remote"
  // is told apart from "when going remote" within one second.
  void BackdateGoRemote()
  {
    // Must come before a test's edits: the second statement resets the stamps of all contacts in
    // the copy and would hide a change already made. After it, an untouched contact is clearly
    // older than the go-remote time, and one edited now is clearly newer.
    InCopy({QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_TIMESTAMP = datetime(RI_TIMESTAMP, '-1 minute')")});
    InCopy({QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = '2026-01-15 10:00:00'")});
  }

  QVTestDatabase fMasterDB;
  std::unique_ptr<TQVADOConnection> fMaster;
  std::unique_ptr<TQVADOConnection> fCopy;
  // Path of the latest copy, kept after fCopy is closed so that the file can still be checked,
  // reopened or removed.
  QString fCopyPath;
  AnswerPrompter fPrompter;
};

TEST_P(QVSyncTest, GoingRemoteCopiesTheGroupIntoAPrivateFileAndEditsThereMoveTheContactsStamp)
{
  ASSERT_TRUE(GoRemote());
  EXPECT_TRUE(fCopyPath.startsWith(TQVDBSync::RemoteFolder()));
  // Masks out the group and other bits; an empty result means that only the owner has access to
  // the file.
  EXPECT_EQ(QFileInfo(fCopyPath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  EXPECT_EQ(Copy(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), QStringLiteral("3"));
  // The copy's name begins with the master's own name. Sync-up relies on that to recognise the
  // master it came from.
  EXPECT_EQ(Copy(QStringLiteral("SELECT UT_NAME FROM QV_UTIL")), QStringLiteral("Sales DB REMOTE (Field Sales)"));
  EXPECT_EQ(Copy(QStringLiteral("SELECT UT_MDP FROM QV_UTIL")), QString());
  // This is the settings entry under which sync-up later looks up the master's server and login.
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_SOURCE FROM QV_REMOTE_INSTANCE WHERE RI_KEY = 1")), kMasterReg);
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_GR_KEY FROM QV_REMOTE_INSTANCE")), QString::number(kGroup));
  EXPECT_EQ(Copy(QStringLiteral("SELECT GR_DESCRIPTION FROM QV_GROUPS WHERE GR_CONTROL = 'g12'")),
            QStringLiteral("Field Sales"));
  // The copy's key sources start above the rows copied in, so the user's
  // first new row of a table is not refused for a taken key.
  for (const auto &[table, column] : {std::pair{"QV_NAME", "NA_KEY"}, {"QV_PHONE", "PH_KEY"}})
    EXPECT_GT(Copy(QStringLiteral("SELECT KY_NEXT FROM QV_KEYS WHERE KY_TABLE = '%1'").arg(QLatin1String(table))).toInt(),
              Copy(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(column), QLatin1String(table))).toInt())
        << table;
  // The copy's own trigger stamps the contact when a phone changes.
  InCopy({QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = '2000-01-01 00:00:00' WHERE NA_KEY = 1"),
          QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0199' WHERE PH_KEY = 1")});
  // Stamps are text in year-month-day order, so comparing them as strings compares the times. The
  // contact was set to the year 2000 just before, so a later value can only come from the phone's
  // update.
  EXPECT_GT(Copy(QStringLiteral("SELECT NA_TIMESTAMP FROM QV_NAME WHERE NA_KEY = 1")),
            QStringLiteral("2026-01-01"));
}

TEST_P(QVSyncTest, ChangesAndANewContactAreUploadedAndTheGoRemoteTimeMoves)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  const QString before = Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE"));
  // Only Alice's phone row is edited; the copy's trigger stamps her contact row, and by that stamp
  // she counts as changed. Erin, with phone, note and history, is wholly new and uses keys that
  // belong to the copy.
  InCopy({QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0199' WHERE PH_KEY = 1"),
          QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                         "NA_CONTYPE, NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (50, 'Erin', 'Eck', 'Eck, "
                         "Erin', datetime('now','localtime'), 1, 'c50', datetime('now','localtime'), 1, 0)"),
          phone(50, 50, "555-0150"),
          QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL, NO_TIMESTAMP) VALUES (9, "
                         "'Met on the road', 0, 'n9', datetime('now','localtime'))"),
          QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                         "HI_CONTROL) VALUES (9, 50, 9, 1, '2026-02-01 09:00:00', 'Visit', 'h9')")});
  const Run r = SyncUp();
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")), QStringLiteral("555-0199"));
  // The new contact takes a new key of the master's (above the four
  // contacts there) and its rows follow it.
  const QString contact = Master(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTROL = 'c50'"));
  EXPECT_GT(contact.toInt(), 4);
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_NA_KEY FROM QV_PHONE WHERE PH_CONTROL = 'p50'")), contact);
  EXPECT_EQ(Master(QStringLiteral("SELECT HI_NA_KEY FROM QV_HISTORY WHERE HI_CONTROL = 'h9'")), contact);
  // Joins over the master's own keys, so it holds whatever number the note was given there, as
  // long as the history was pointed at it.
  EXPECT_EQ(Master(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE, QV_HISTORY WHERE NO_KEY = HI_NO_KEY AND "
                                  "HI_CONTROL = 'h9'")),
            QStringLiteral("Met on the road"));
  // The clean run moves the go-remote time forward, so the changes just sent are not taken for new
  // ones next time.
  EXPECT_GT(Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE")), before);
  // Zero means that no broken-off run is waiting to be continued. A run cut short leaves the key
  // of the last finished contact here.
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_LAST_NA_KEY FROM QV_REMOTE_INSTANCE")), QStringLiteral("0"));
  // Contact 4 was never in the copy and is left alone.
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 4")), QStringLiteral("555-0104"));
}

TEST_P(QVSyncTest, AContactTheMasterRefusesIsLoggedAndUploadedByTheNextRun)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  const QString before = Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE"));
  for (int k = 1; k <= 3; ++k)
    InCopy({QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-09%1' WHERE PH_KEY = %1").arg(k)});
  QStringList trigger;
  QString drop;
  // The same refusal in three dialects: an update of a phone that belongs to contact 2 fails with
  // a known message, while other phones pass.
  switch (GetParam()) {
  case QVTestEngine::SQLite:
    trigger << QStringLiteral("CREATE TRIGGER TR_REFUSE BEFORE UPDATE ON QV_PHONE WHEN NEW.PH_NA_KEY = 2 BEGIN "
                              "SELECT RAISE(ABORT, 'refused by the master'); END");
    drop = QStringLiteral("DROP TRIGGER TR_REFUSE");
    break;
  case QVTestEngine::PostgreSQL:
    trigger << QStringLiteral("CREATE FUNCTION tr_refuse() RETURNS trigger AS $$ BEGIN IF NEW.PH_NA_KEY = 2 THEN "
                              "RAISE EXCEPTION 'refused by the master'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
            << QStringLiteral("CREATE TRIGGER TR_REFUSE BEFORE UPDATE ON QV_PHONE FOR EACH ROW EXECUTE FUNCTION "
                              "tr_refuse()");
    drop = QStringLiteral("DROP TRIGGER TR_REFUSE ON QV_PHONE");
    break;
  case QVTestEngine::MariaDB:
    trigger << QStringLiteral("CREATE TRIGGER TR_REFUSE BEFORE UPDATE ON QV_PHONE FOR EACH ROW BEGIN IF "
                              "NEW.PH_NA_KEY = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the "
                              "master'; END IF; END");
    drop = QStringLiteral("DROP TRIGGER TR_REFUSE");
    break;
  }
  InMaster(trigger);
  Run r = SyncUp();
  // One refused contact does not end the run: Alice before Bob and Carol after him are both
  // uploaded.
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Errors.size(), 1);
  EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("Unable to upload changes for contact: Baker, Bob")))
      << r.Errors[0].toStdString();
  EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("refused by the master"))) << r.Errors[0].toStdString();
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")), QStringLiteral("555-091"));
  // Bob's old number shows that nothing of his change was left in the master.
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 2")), QStringLiteral("555-0102"));
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 3")), QStringLiteral("555-093"));
  // With an error logged, the go-remote time stays where it was. Had it moved, Bob's edit would
  // look older than the last sync and would not be sent again.
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE")), before);

  InMaster({drop});
  r = SyncUp();
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 2")), QStringLiteral("555-092"));
  // The run without errors is the one that moves the time.
  EXPECT_GT(Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE")), before);
}

TEST_P(QVSyncTest, ARunKilledHalfWayLeavesNoContactHalfWrittenAndTheNextFinishesAfterTheMarker)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  for (int k = 1; k <= 3; ++k)
    InCopy({QStringLiteral("UPDATE QV_NAME SET NA_COMMENTS = 'remote %1' WHERE NA_KEY = %1").arg(k),
            QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-09%1' WHERE PH_KEY = %1").arg(k)});
  // The master dies right after Bob's name row is written, before his phone;
  // each contact is a batch of its own here.
  Run r = SyncUp(QString(), [](TQVADOConnection &aMaster) {
    // The hook is given the statement, and a true result breaks the connection off at that point.
    // It waits for the update of the name row that carries Bob's control value c2.
    aMaster.SetKillHook([](const QString &aStatement) {
      return aStatement.startsWith(QLatin1String("UPDATE QV_NAME")) && aStatement.contains(QLatin1String("'c2'"));
    });
  }, 1);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(Master(QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME WHERE NA_KEY = 1")), QStringLiteral("remote 1"));
  // COALESCE turns a NULL comment into '-', so the check proves that Bob's name row was rolled
  // back, although its update had already been carried out.
  EXPECT_EQ(Master(QStringLiteral("SELECT COALESCE(NA_COMMENTS, '-') FROM QV_NAME WHERE NA_KEY = 2")),
            QStringLiteral("-"));
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 2")), QStringLiteral("555-0102"));
  // The marker holds key 1: Alice is committed, Bob is not. The next run starts with the contacts
  // after this key.
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_LAST_NA_KEY FROM QV_REMOTE_INSTANCE")), QStringLiteral("1"));

  // A colleague's later word on Alice shows that the next run does not go
  // over her again.
  InMaster({QStringLiteral("UPDATE QV_NAME SET NA_COMMENTS = 'colleague' WHERE NA_KEY = 1")});
  r = SyncUp();
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
  // Bob and Carol are the two left. Had Alice been sent again, the count would be 3 and the
  // colleague's comment would be gone.
  EXPECT_EQ(r.Uploaded, 2);
  EXPECT_EQ(Master(QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME WHERE NA_KEY = 1")), QStringLiteral("colleague"));
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 2")), QStringLiteral("555-092"));
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 3")), QStringLiteral("555-093"));
}

// Contacts, groups, links and primaries go to the master a batch to a
// transaction. A run killed anywhere and run again leaves the master as one
// clean run would: every change in, every new row once.
TEST_P(QVSyncTest, ABatchedSyncUpKilledAnywhereAndRunAgainUploadsEveryContactOnce)
{
  ASSERT_TRUE(GoRemote());
  // Small enough that even the few contacts of one round are spread over several transactions.
  constexpr int kBatch = 2;
  // Round k: every contact of the copy changed, one new contact with a
  // phone; five or more contacts, so three batches and more. Every group,
  // link and primary made in a round is changed in the later ones, and
  // each round adds one of each, so later rounds write them in batches
  // too.
  const auto changeCopy = [&](int aRound) {
    // Round 2, for example, adds contact 102 with control new2, phone 102, group 902 with sg2,
    // link 102 with sl2 and primary 102 with spr2.
    BackdateGoRemote();
    // The inserts come before the updates, so the new contact and its phone also get the round's
    // mark, for instance r2 and r2-102. That lets check count them together with the older rows.
    InCopy({QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                           "NA_CONTYPE, NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (%1, 'New', "
                           "'N%2', 'N%2, New', datetime('now','localtime'), 1, 'new%2', datetime('now','localtime'), 1, "
                           "0)")
                .arg(100 + aRound)
                .arg(aRound),
            phone(100 + aRound, 100 + aRound, "555-new"),
            QStringLiteral("UPDATE QV_NAME SET NA_COMMENTS = 'r%1'").arg(aRound),
            QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = 'r%1-' || PH_KEY").arg(aRound)});
    InCopy({QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL, "
                           "GR_TIMESTAMP) VALUES (%1, 'new', 'admin', 0, 'sg%2', datetime('now','localtime'))")
                .arg(900 + aRound)
                .arg(aRound),
            QStringLiteral("UPDATE QV_GROUPS SET GR_DESCRIPTION = 'r%1', GR_TIMESTAMP = datetime('now','localtime') "
                           "WHERE GR_CONTROL LIKE 'sg%'")
                .arg(aRound),
            QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL, NL_TIMESTAMP) "
                           "VALUES (%1, 1, %1, 'sl%2', datetime('now','localtime'))")
                .arg(100 + aRound)
                .arg(aRound),
            QStringLiteral("UPDATE QV_NAME_LINK SET NL_TIMESTAMP = datetime('now','localtime')"),
            QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL, "
                           "PR_TIMESTAMP) VALUES (%1, %1, %1, 200, 'spr%2', datetime('now','localtime'))")
                .arg(100 + aRound)
                .arg(aRound),
            QStringLiteral("UPDATE QV_PRIMARY SET PR_TIMESTAMP = datetime('now','localtime') WHERE PR_CONTROL LIKE "
                           "'spr%'")});
  };
  // Compares the master with what a single clean run of this round would leave. It needs the
  // current round's marks on all the rows, so it has to be called before the copy is changed
  // again.
  const auto check = [&](int aRound) {
    // The copy holds three group members and one new contact for each round counted from 0. In
    // round 2 that makes 6, and the master has 7 because Dave is there as well.
    const int contacts = 3 + aRound + 1;
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), QString::number(4 + aRound + 1));
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_COMMENTS = 'r%1'").arg(aRound)),
              QString::number(contacts));
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE")), QString::number(4 + aRound + 1));
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_PHONE LIKE 'r%1-%'").arg(aRound)),
              QString::number(contacts));
    // A contact uploaded twice would have two master keys but a single control value, and would
    // turn up here.
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM (SELECT NA_CONTROL FROM QV_NAME GROUP BY NA_CONTROL "
                                    "HAVING COUNT(*) > 1) d")),
              QStringLiteral("0"));
    EXPECT_EQ(Copy(QStringLiteral("SELECT RI_LAST_NA_KEY FROM QV_REMOTE_INSTANCE")), QStringLiteral("0"));
    const QString rows = QString::number(aRound + 1);
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_CONTROL LIKE 'sg%'")), rows);
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_DESCRIPTION = 'r%1'").arg(aRound)), rows);
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK")), rows);
    // The plain count and the count of different control values must agree; a link inserted a
    // second time would raise only the first.
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(DISTINCT NL_CONTROL) FROM QV_NAME_LINK")), rows);
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_CONTROL LIKE 'spr%'")), rows);
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(DISTINCT PR_CONTROL) FROM QV_PRIMARY WHERE PR_CONTROL LIKE "
                                    "'spr%'")),
              rows);
    // Each link and primary names the master's contact (and phone) of its
    // copy's.
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK JOIN QV_NAME S ON NL_NA_SUB_KEY = S.NA_KEY "
                                    "JOIN QV_NAME M ON NL_NA_KEY = M.NA_KEY WHERE M.NA_CONTROL = 'c1' AND "
                                    "S.NA_CONTROL LIKE 'new%'")),
              rows);
    // The phone must belong to the same contact as the primary itself, which fails if just one of
    // the two keys was translated.
    EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY JOIN QV_PHONE ON PR_AD_PH_KEY = PH_KEY AND "
                                    "PR_NA_KEY = PH_NA_KEY WHERE PR_CONTROL LIKE 'spr%'")),
              rows);
  };
  // A clean round, counting the master's writes.
  changeCopy(0);
  int total = 0;
  Run r = SyncUp(QString(), [&](TQVADOConnection &aMaster) {
    // Returning false lets each statement pass, so the hook only counts.
    aMaster.SetKillHook([&](const QString &) {
      ++total;
      return false;
    });
  }, kBatch);
  ASSERT_TRUE(r.Ok) << r.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(r.Uploaded, 4);
  check(0);
  ASSERT_GT(total, 10);
  int round = 0;
  // Kill points from the first statement to the last but one. With a total of 50 they are 1, 10,
  // 20, 25, 30, 40 and 49.
  for (int n : {1, total / 5, total * 2 / 5, total / 2, total * 3 / 5, total * 4 / 5, total - 1}) {
    ++round;
    SCOPED_TRACE(n);
    // Each kill gets a round of its own, so that rows left from an earlier round cannot pass for
    // work of this one.
    changeCopy(round);
    int seen = 0;
    r = SyncUp(QString(), [&](TQVADOConnection &aMaster) {
      // True exactly once, at statement n of the run.
      aMaster.SetKillHook([&](const QString &) { return ++seen == n; });
    }, kBatch);
    // Also proves that the kill point was reached; a run with fewer than n statements would end
    // well and fail here.
    EXPECT_FALSE(r.Ok);
    // Runs without a hook and must finish what the broken run left, however far that one came.
    r = SyncUp(QString(), nullptr, kBatch);
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
    check(round);
  }
  // Killed among the links and primaries: a clean round counts the
  // statements from the first link on, and the next round, with one row
  // more of each, is killed at a point among them.
  for (int part : {1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(part);
    changeCopy(++round);
    int tail = 0;
    r = SyncUp(QString(), [&](TQVADOConnection &aMaster) {
      aMaster.SetKillHook([&](const QString &aStatement) {
        // Counting starts with the first statement that names QV_NAME_LINK. Once tail is above
        // zero, each later statement counts, whatever table it is for.
        if (tail > 0 || aStatement.contains(QLatin1String("QV_NAME_LINK")))
          ++tail;
        return false;
      });
    }, kBatch);
    ASSERT_TRUE(r.Ok);
    check(round);
    // Splits the tail into eighths: with 40 statements, part 3 gives 15. Part 7 still lies before
    // the end. At least 1 is needed because the hook below compares even while seen is 0, and n =
    // 0 would kill the run at its very first statement.
    const int n = std::max(1, tail * part / 8);
    // A further round, because the clean one has left nothing to upload. It has one link and one
    // primary more, so its tail should reach n.
    changeCopy(++round);
    int seen = 0;
    r = SyncUp(QString(), [&](TQVADOConnection &aMaster) {
      aMaster.SetKillHook([&](const QString &aStatement) {
        if (seen > 0 || aStatement.contains(QLatin1String("QV_NAME_LINK")))
          ++seen;
        // Stays false until the first link statement, because seen is 0 and n is at least 1.
        return seen == n;
      });
    }, kBatch);
    EXPECT_FALSE(r.Ok);
    r = SyncUp(QString(), nullptr, kBatch);
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
    check(round);
  }
}

TEST_P(QVSyncTest, AColleaguesChangeIsOverwrittenButListedAndADeletedContactStaysDeleted)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  InCopy({QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0911' WHERE PH_KEY = 1"),
          QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0933' WHERE PH_KEY = 3")});
  // The year 2099 puts the colleague's edit after the go-remote time whatever the clock says.
  // Carol's memberships and phone are deleted before her contact row, so no row is left pointing
  // at a missing contact.
  InMaster({QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Alicia', NA_TIMESTAMP = '2099-01-01 00:00:00' WHERE "
                           "NA_KEY = 1"),
            QStringLiteral("DELETE FROM QV_GROUP_NAME WHERE VZ_NA_KEY = 3"),
            QStringLiteral("DELETE FROM QV_PHONE WHERE PH_NA_KEY = 3"),
            QStringLiteral("DELETE FROM QV_NAME WHERE NA_KEY = 3")});
  const Run r = SyncUp();
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
  // Only Alice's phone was edited in the copy, yet her whole contact is sent, so the first name
  // from the copy replaces Alicia. That is why she must appear in the list of overwritten
  // contacts.
  EXPECT_EQ(Master(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 1")), QStringLiteral("Alice"));
  EXPECT_EQ(r.Overwritten, QStringList{QStringLiteral("Able, Alice")});
  // Carol was changed in the copy but is gone from the master. The upload passes over her without
  // an error and does not bring her or her phone back.
  EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CONTROL = 'c3'")), QStringLiteral("0"));
  EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_CONTROL = 'p3'")), QStringLiteral("0"));
}

TEST_P(QVSyncTest, AReadOnlyUserIsRefusedAndTheRefusalIsLogged)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  InCopy({QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0911' WHERE PH_KEY = 1"),
          QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                         "NA_CONTYPE, NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (50, 'Erin', 'Eck', 'Eck, "
                         "Erin', datetime('now','localtime'), 1, 'c50', datetime('now','localtime'), 1, 0)")});
  // A secured master whose contacts everybody may only read.
  InMaster({QStringLiteral("UPDATE QV_UTIL SET UT_MDP = 'secret'"),
            QStringLiteral("DELETE FROM QV_SECURITY WHERE SE_LD_KEY = -1 AND SE_QV_KEY = -1 AND SE_QV_TABLE = "
                           "'QV_NAME'"),
            QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES "
                           "(900, -1, -1, 'QV_NAME', 1)")});
  // The user's name is what the rights are checked for, and the security rows just written let
  // everyone read only.
  const Run r = SyncUp(QStringLiteral("cn=reader,o=sales"));
  ASSERT_TRUE(r.Ok);
  // One refusal per contact, each naming the right that was lacking: changing Alice needs Modify,
  // adding Erin needs Write.
  ASSERT_EQ(r.Errors.size(), 2) << r.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("Able, Alice")) && r.Errors[0].contains(QStringLiteral("Modify")))
      << r.Errors[0].toStdString();
  EXPECT_TRUE(r.Errors[1].contains(QStringLiteral("Eck, Erin")) && r.Errors[1].contains(QStringLiteral("Write")))
      << r.Errors[1].toStdString();
  EXPECT_EQ(Master(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")), QStringLiteral("555-0101"));
  EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CONTROL = 'c50'")), QStringLiteral("0"));
}

TEST_P(QVSyncTest, GoingRemoteAgainKeepsACopyWithWorkUnlessTheUserSaysYes)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  InCopy({QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0911' WHERE PH_KEY = 1")});
  // Closes the copy but leaves its file, as if the program had been ended with the change not yet
  // uploaded.
  fCopy.reset();
  const QString path = fCopyPath;
  fPrompter.Answer = mrNo;
  QString error;
  EXPECT_FALSE(GoRemote(&error));
  EXPECT_EQ(fPrompter.Asked.size(), 1);
  EXPECT_TRUE(error.contains(QStringLiteral("kept"))) << error.toStdString();
  // GoRemote calls DropNewCopy after a failure. The older copy has to survive that, because it is
  // not one that this attempt made.
  ASSERT_TRUE(QFileInfo::exists(path));
  // Lets go of the connection from the refused attempt before the file is opened directly.
  fCopy.reset();
  {
    TQVADOConnection old;
    old.SetProviderType(ptSQLite);
    old.SetServer(path);
    old.Open();
    EXPECT_EQ(scalarText(old, QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")),
              QStringLiteral("555-0911"));
  }
  fPrompter.Answer = mrYes;
  ASSERT_TRUE(GoRemote());
  // The name stored for the group is used again, so the new copy takes the place of the old one.
  EXPECT_EQ(fCopyPath, path);
  // The master's number is back: the edit was not uploaded, and the yes gave it up.
  EXPECT_EQ(Copy(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")), QStringLiteral("555-0101"));
}

// A go-remote killed at any point leaves a copy that is marked unfinished:
// the next go-remote replaces it without a question and gives a full copy,
// and the master is the same as before.
TEST_P(QVSyncTest, AGoRemoteKilledAnywhereIsReplacedByTheNextOne)
{
  const QStringList tables{QStringLiteral("QV_NAME"), QStringLiteral("QV_PHONE"), QStringLiteral("QV_GROUP_NAME"),
                           QStringLiteral("QV_PRIMARY"), QStringLiteral("QV_NAME_LINK")};
  // Takes the reading function as a parameter, so the same list of counts can be made for the
  // master and for the copy and compared as a whole.
  const auto counts = [&](const std::function<QString(const QString &)> &aScalar) {
    QStringList out;
    for (const QString &t : tables)
      out << t + QLatin1Char(' ') + aScalar(QStringLiteral("SELECT COUNT(*) FROM ") + t);
    return out;
  };
  const QStringList master = counts([this](const QString &aSQL) { return Master(aSQL); });
  // The statements of a whole go-remote on the copy.
  int total = 0;
  {
    fCopy = std::make_unique<TQVADOConnection>();
    // Set before the copy is opened, so the count takes in the statements that build it. The steps
    // of GoRemote are written out here because that method makes a connection of its own without a
    // hook.
    fCopy->SetKillHook([&total](const QString &) {
      ++total;
      return false;
    });
    TQVSyncTextMemo memo;
    TQVDBSync s(fMaster.get(), nullptr, nullptr, &memo, fCopy.get());
    s.SetMasterDBConnInfo(kMasterReg);
    s.SetGRKey(kGroup);
    ASSERT_TRUE(s.SetSyncMode(smRemote) && s.SyncIt() && s.UpdateDB(QStringLiteral("Field Sales")))
        << s.LastError().toStdString();
    fCopyPath = TQVDBSync::RemoteFilePath(s.DBName());
  }
  const QStringList full = counts([this](const QString &aSQL) { return Copy(aSQL); });
  // The copy is closed so that the child process can replace its file.
  fCopy.reset();
  ASSERT_GT(total, 10);
  // The first go-remote writes a few statements more than later ones.
  for (int n : {1, 2, total / 4, total / 2, total * 3 / 4, total * 9 / 10}) {
    SCOPED_TRACE(n);
    // The program is killed right after the copy's statement n: a child
    // process goes remote on a master connection of its own and ends there.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child opens its own connection. Using the parent's after a fork would mix two
      // processes in one server session.
      auto masterCon = QVTestConnect(fMasterDB);
      TQVADOConnection copy;
      int seen = 0;
      copy.SetKillHook([&seen, n](const QString &) {
        // _exit ends the process without running destructors or exit handlers, so nothing is
        // closed or tidied up, much as after a kill. Code 0 stands for a kill point that was
        // reached; a run that gets to its end leaves with 1.
        if (++seen == n)
          ::_exit(0);
        return false;
      });
      TQVSyncTextMemo memo;
      TQVDBSync s(masterCon.get(), nullptr, nullptr, &memo, &copy);
      s.SetMasterDBConnInfo(kMasterReg);
      s.SetGRKey(kGroup);
      (void)(s.SetSyncMode(smRemote) && s.SyncIt() && s.UpdateDB(QStringLiteral("Field Sales")));
      ::_exit(1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Fails if the child crashed or got through without meeting statement n, as the checks below
    // would then prove nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was not killed";
    EXPECT_TRUE(QFileInfo::exists(fCopyPath));
    EXPECT_EQ(counts([this](const QString &aSQL) { return Master(aSQL); }), master);
    // Forgets earlier questions, so the list shows those of the next go-remote alone.
    fPrompter.Asked.clear();
    ASSERT_TRUE(GoRemote());
    // An unfinished copy cannot hold work of the user's, so there is nothing to ask about.
    EXPECT_TRUE(fPrompter.Asked.isEmpty());
    EXPECT_EQ(counts([this](const QString &aSQL) { return Copy(aSQL); }), full);
    EXPECT_EQ(Copy(QStringLiteral("SELECT RI_SOURCE FROM QV_REMOTE_INSTANCE")), kMasterReg);
    // The mark is a file beside the copy. Were it still there after a complete run, the next
    // go-remote would replace a copy with real work in it without asking.
    EXPECT_FALSE(QFileInfo::exists(fCopyPath + QStringLiteral(".unfinished")));
    EXPECT_EQ(counts([this](const QString &aSQL) { return Master(aSQL); }), master);
    fCopy.reset();
  }
}

TEST_P(QVSyncTest, AFileThatIsNoCopyIsNeverDropped)
{
  ASSERT_TRUE(GoRemote());
  fCopy.reset();
  const QString path = fCopyPath;
  // The side files go as well, so that only the plain text file written next is found under the
  // copy's name.
  for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(path + s);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("my own notes\n");
  }
  // Even a yes must not help here: the file is refused because of its content.
  fPrompter.Answer = mrYes;
  QString error;
  EXPECT_FALSE(GoRemote(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("not a remote copy"))) << error.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes are unchanged, so neither the attempt nor the DropNewCopy after it touched the file.
  EXPECT_EQ(f.readAll(), QByteArray("my own notes\n"));
}

TEST_P(QVSyncTest, AMasterWhoseNameDoesNotBeginTheCopysIsRefused)
{
  ASSERT_TRUE(GoRemote());
  // The copy is named Sales DB REMOTE (Field Sales), which begins with Sales DB but not with Other
  // DB.
  InMaster({QStringLiteral("UPDATE QV_UTIL SET UT_NAME = 'Other DB'")});
  TQVADOConnection master;
  TQVDBSync s(&master, nullptr, nullptr, nullptr, fCopy.get());
  EXPECT_FALSE(s.SetSyncMode(smLocal));
  EXPECT_TRUE(s.LastError().contains(QStringLiteral("is not the one"))) << s.LastError().toStdString();
  // A refused master is closed again, so no upload can follow over this connection by mistake.
  EXPECT_FALSE(master.Connected());
}

TEST_P(QVSyncTest, AFailedTableCopyFailsGoingRemoteAndRemovesTheCopy)
{
  // A configuration table the copy expects is gone from the master.
  InMaster({QStringLiteral("DROP TABLE QV_APP_LAUNCHER")});
  QString error;
  // Passing the error text tells GoRemote that a failure is expected.
  EXPECT_FALSE(GoRemote(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("QV_APP_LAUNCHER"))) << error.toStdString();
  // The half-made copy is gone, while the master's connection, which belongs to the caller, stays
  // open.
  EXPECT_FALSE(QFileInfo::exists(fCopyPath));
  EXPECT_TRUE(fMaster->Connected());
}

TEST_P(QVSyncTest, AHistoryWhoseNoteIsNotInTheMasterIsSkippedAndLogged)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  // A note from before going remote that the master has lost since.
  InMaster({QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (7, 'old', 0, 'n7')")});
  // The note's stamp lies before the go-remote time, so it is not sent as a new note, while the
  // history that needs it is new. With the note gone from the master, there is no key the history
  // could point to.
  InCopy({QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL, NO_TIMESTAMP) VALUES (7, 'old', 0, "
                         "'n7', '2026-01-15 10:00:00')"),
          QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                         "HI_CONTROL) VALUES (8, 1, 7, 1, '2026-02-01 09:00:00', 'Call', 'h8')")});
  InMaster({QStringLiteral("DELETE FROM QV_NOTE WHERE NO_KEY = 7")});
  const QString before = Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE"));
  const Run r = SyncUp();
  ASSERT_TRUE(r.Ok);
  // The entry names the table and the control value, which is enough to find the row in the copy.
  ASSERT_EQ(r.Errors.size(), 1) << r.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("QV_HISTORY")) && r.Errors[0].contains(QStringLiteral("h8")))
      << r.Errors[0].toStdString();
  EXPECT_EQ(Master(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_CONTROL = 'h8'")), QStringLiteral("0"));
  // The next run tries again.
  EXPECT_EQ(Copy(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE")), before);
}

TEST_P(QVSyncTest, AMasterThatCannotBeReachedIsReportedAndNothingEnds)
{
  ASSERT_TRUE(GoRemote());
  TQVRegRdr reg;
  // For SQLite the server is a file path, so a path without a file stands for a lost master. The
  // other engines get a host under .invalid, a domain reserved so that it does not resolve.
  if (GetParam() == QVTestEngine::SQLite)
    reg.SetDBServer(kMasterReg, fMasterDB.Server + QStringLiteral(".gone"));
  else
    reg.SetDBServer(kMasterReg, QStringLiteral("no-such-host.invalid"));
  TQVADOConnection master;
  TQVDBSync s(&master, nullptr, nullptr, nullptr, fCopy.get());
  EXPECT_FALSE(s.SetSyncMode(smLocal));
  EXPECT_TRUE(s.LastError().contains(QStringLiteral("could not be reached"))) << s.LastError().toStdString();
  // Opening a missing file with SQLite normally creates it. An empty database made that way would
  // hide the fact that the master is gone.
  EXPECT_FALSE(QFileInfo::exists(fMasterDB.Server + QStringLiteral(".gone")));
  EXPECT_TRUE(fCopy->Connected());
}

TEST_P(QVSyncTest, ACompanyLinkAndAPrimaryPhoneMadeRemoteFollowTheMastersKeys)
{
  ASSERT_TRUE(GoRemote());
  BackdateGoRemote();
  // Company 60, its phone 60, link 70 and primary 80 refer to each other by keys of the copy. The
  // upload has to translate each reference once the master has given the rows new keys.
  InCopy({QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                         "NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (60, 'Acme', 'Acme', "
                         "datetime('now','localtime'), 2, 'c60', datetime('now','localtime'), 1, 0)"),
          phone(60, 60, "555-0600"),
          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL, NL_TIMESTAMP) VALUES "
                         "(70, 60, 1, 'l70', datetime('now','localtime'))"),
          QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL, PR_TIMESTAMP) "
                         "VALUES (80, 60, 60, 200, 'pr80', datetime('now','localtime'))")});
  const Run r = SyncUp();
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(QLatin1Char('\n')).toStdString();
  const QString company = Master(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTROL = 'c60'"));
  EXPECT_GT(company.toInt(), 4) << "a new key of the master's";
  // Alice keeps key 1 on both sides because she came from the master; only the company end of the
  // link changes.
  EXPECT_EQ(Master(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 1")), company);
  EXPECT_EQ(Master(QStringLiteral("SELECT PR_NA_KEY FROM QV_PRIMARY WHERE PR_CONTROL = 'pr80'")), company);
  // Compared through the phone's control value, since its key in the master is not known
  // beforehand.
  EXPECT_EQ(Master(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_CONTROL = 'pr80'")),
            Master(QStringLiteral("SELECT PH_KEY FROM QV_PHONE WHERE PH_CONTROL = 'p60'")));
}

TEST_P(QVSyncTest, AGroupOfCompaniesTakesTheirPeopleAlongWithTheirLinks)
{
  // The group holds a company (5) whose people are Dave (4, outside the
  // group) and Alice (1, in it).
  InMaster({QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                           "NA_CONTROL, NA_TIMESTAMP, NA_ACTIVE, NA_REVISION_NUMBER) VALUES (5, 'Acme', 'Acme', "
                           "'2026-01-15 10:00:00', 2, 'c5', '2026-01-15 10:00:00', 1, 0)"),
            QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL, NL_TIMESTAMP) "
                           "VALUES (1, 5, 4, 'l1', '2026-01-15 10:00:00')"),
            QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL, NL_TIMESTAMP) "
                           "VALUES (2, 5, 1, 'l2', '2026-01-15 10:00:00')"),
            QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (5, %1, 5, "
                           "'v5')")
                .arg(kGroup)});
  ASSERT_TRUE(GoRemote());
  // Five contacts: Alice, Bob, Carol, the company Acme, and Dave, who is not in the group and
  // comes along only through his link to Acme.
  EXPECT_EQ(Copy(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), QStringLiteral("5"));
  EXPECT_EQ(Copy(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_CONTROL = 'c4'")),
            QStringLiteral("Dune, Dave"));
  EXPECT_EQ(Copy(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE JOIN QV_NAME ON PH_NA_KEY = NA_KEY WHERE "
                                "NA_CONTROL = 'c4'")),
            QStringLiteral("555-0104"));
  EXPECT_EQ(Copy(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK")), QStringLiteral("2"));
  // C is the company and P the person. Matching on control values makes the check independent of
  // the keys used in the copy.
  EXPECT_EQ(Copy(QStringLiteral("SELECT C.NA_CONTROL FROM QV_NAME_LINK JOIN QV_NAME C ON NL_NA_KEY = C.NA_KEY "
                                "JOIN QV_NAME P ON NL_NA_SUB_KEY = P.NA_KEY WHERE P.NA_CONTROL = 'c4'")),
            QStringLiteral("c5"));
}

// A TEST_P body runs only for the parameters given to it; here these are the database engines.
QV_INSTANTIATE_ENGINE_TEST(QVSyncTest);

TEST(QVSyncRegRdr, TheRemoteNameIsMadeAsWrittenAndOtherStoredTextIsRefused)
{
  // The name is made of the group, a count and the day number of the date: 1 January 2024 is day
  // 45292 counted from 30 December 1899.
  EXPECT_EQ(TQVSyncRegRdr::GenerateRemoteDBName(12, 3, QDate(2024, 1, 1)), QStringLiteral("r12_3_45292"));
  // The stored name becomes part of a file path, so slashes and dots are refused, and with them a
  // way out of the copy folder. Empty text and capital letters are refused too.
  const struct
  {
    const char *Name;
    bool Valid;
  } cases[] = {{"r12_3_45292", true}, {"qv_remote", true}, {"../x", false}, {"r12_3_45292/../../x", false},
               {"r1_2_3.sqlite", false}, {"", false}, {"R12_3_45292", false}};
  for (const auto &c : cases)
    EXPECT_EQ(TQVSyncRegRdr::IsValidRemoteDBName(QLatin1String(c.Name)), c.Valid) << c.Name;

  TQVSyncRegRdr reg;
  reg.SetGRKey(77);
  reg.SetRemoteDB(QStringLiteral("../x"));
  QString error;
  // A bad stored name gives an empty result and an error that quotes it; it is not quietly
  // replaced by a new one.
  EXPECT_EQ(reg.RemoteDB(error), QString());
  EXPECT_TRUE(error.contains(QStringLiteral("../x")));
  reg.SetRemoteDB(QString());
  // With the stored name cleared, the next read makes one. The count is read beforehand, as it is
  // the value the new name carries after the group.
  const int count = reg.RemoteCount();
  const QString made = reg.RemoteDB(error);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(made.startsWith(QStringLiteral("r77_%1_").arg(count))) << made.toStdString();
  EXPECT_EQ(reg.RemoteDB(error), made); // reused once stored
  // Leaves no name behind for group 77 in the settings, which outlive the test.
  reg.SetRemoteDB(QString());
}

TEST(QVDBSync, TheWelcomeCountsWholeDaysHoursAndMinutes)
{
  const TDateTime since = QVDateTime::Encode(2026, 3, 1, 8, 0, 0);
  // The parts are cut off, not rounded: 59 seconds still give 0 minutes. From 1 March 8:00 to 12
  // March 7:59 is one minute short of 11 days, so the text says 10 days, 23 hours and 59 minutes.
  const struct
  {
    TDateTime Now;
    const char *Text;
  } cases[] = {
      {QVDateTime::Encode(2026, 3, 2, 10, 5, 0), "1 day(s), 2 hour(s) and 5 minute(s)."},
      {QVDateTime::Encode(2026, 3, 1, 8, 0, 59), "0 day(s), 0 hour(s) and 0 minute(s)."},
      {QVDateTime::Encode(2026, 3, 12, 7, 59, 0), "10 day(s), 23 hour(s) and 59 minute(s)."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TQVDBSync::WelcomeText(since, c.Now),
              QStringLiteral("Welcome.  You have been remote for ") + QLatin1String(c.Text));
}

} // namespace
