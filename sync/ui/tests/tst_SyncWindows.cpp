/*
 * Runs the go-remote and sync wizards, the database list dialog and the detached database scanner
 * through their click handlers, with nobody at the screen. The fixture builds a small SQLite
 * master, opens it in Module and registers it in an in-memory registry; fSyncHost lets the wizards
 * switch Module between master and copy by registered name. GoRemote() takes a test over to the
 * copy, where the sync test changes data before bringing it home. The registry hive and
 * QVRecords().CurrentDBName are process-wide, so the fixture sets both before a window is made and
 * resets them in TearDown. Prompts collects the messages for comparison.
 */
#include "EditDbList.h"
#include "GetDBConnInfo.h"
#include "GoRemoteWizard.h"
#include "QVDatamodTestSupport.h"
#include "QVDBDataFiller.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "QVSync.h"
#include "QVSyncServices.h"
#include "QVTestSyncHost.h"
#include "Records.h"
#include "RemoteSyncWizard.h"
#include "ScanDetachedDB.h"
#include "SyncWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Programs run side by side and share the copy folder: a group key of
// this process's own keeps their copies apart.
int group()
{
  // The key lies between 100 and 100099: process 234567 leaves 34567 after the modulo and gets
  // 34667. Callers ask again instead of storing it, which works because the process id stays the
  // same during a run.
  return 100 + int(QCoreApplication::applicationPid() % 100000);
}

// Reads the first field of the first row as text. A failed statement, a missing data set and an
// empty result give a fixed marker text, so a comparison fails with a readable value.
QString scalar(TQVADOConnection *aCon, const QString &aSQL)
{
  auto a = aCon->ExecuteSQL(aSQL);
  if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First())
    return QStringLiteral("<none>");
  return a->DataSet()->Field(0).AsString();
}

// Saves a picture of the window when QV_SCREENSHOT_DIR names a folder.
void screenshot(QWidget &aWindow, const char *aName)
{
  const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR");
  if (dir.isEmpty())
    return;
  // grab() paints the widget as it is now, so the window is shown and pending events are run first
  // to settle its layout.
  aWindow.show();
  QCoreApplication::processEvents();
  aWindow.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(aName) + QStringLiteral(".png"));
}

// A SQLite master with two people in a group, opened as the program's
// database and registered; the wizards switch through the test's own
// opener, as the main window's.
class SyncWindows : public ::testing::Test
{
protected:
  // The wizards switch databases through the program, here the module.
  TQVTestSyncHost fSyncHost;
  // The registry is swapped before anything is registered, and the registration follows the
  // connection because it uses the name Module reports. When an ASSERT stops SetUp early, gtest
  // skips the test body but still runs TearDown.
  void SetUp() override
  {
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ASSERT_TRUE(fDir.isValid());
    fMasterPath = fDir.filePath(QStringLiteral("master.sqlite"));
    {
      // The block ends this connection before Module opens the same file.
      TQVADOConnection con;
      TQVDBManager m(&con, nullptr, nullptr, QStringLiteral("tst_Sync.vzl"), QStringLiteral("QVDBCreate.txt"));
      ASSERT_EQ(m.CreateAccessDB(fMasterPath, QStringLiteral("5"), true).toStdString(), "");
      ASSERT_EQ(m.CreateAll(true, QStringLiteral("Sales DB"), QString(), true, false).toStdString(), "");
      QVTestExec(con, {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                      "GR_CONTROL) VALUES (%1, 'Field Sales', 'admin', 0, 'g1')")
                           .arg(group())});
      // With k = 2 this makes Person 2 with phone 555-0102 and a group membership. In the last
      // statement the first arg() fills both %1 markers with k and the second fills %2 with the
      // group key.
      for (int k = 1; k <= 2; ++k)
        QVTestExec(con, {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                                        "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_TIMESTAMP) "
                                        "VALUES (%1, 'P%1', 'Person', 'Person %1', '2026-01-15 10:00:00', 1, 'c%1', 0, "
                                        "'2026-01-15 10:00:00')")
                             .arg(k),
                         QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                                        "PH_CONTROL) VALUES (%1, %1, 'Office', '555-010%1', 0, 'p%1')")
                             .arg(k),
                         QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                        "(%1, %2, %1, 'v%1')")
                             .arg(k)
                             .arg(group())});
    }
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    ASSERT_EQ(Module->ConnectToDatabase(QStringLiteral("SQLite"), fMasterPath, QString(), QString(), QString(), false)
                  .toStdString(),
              "");
    fMasterName = Module->GetDatabaseName(Module->DBConnection());
    // OpenDatabase receives a bare name, so the master must be registered under the name Module
    // gives it, or the way back from the copy could not be looked up.
    TQVRegRdr().AddConnectedDb(fMasterName, QStringLiteral("SQLite"), fMasterPath, QString(), QString(), QString());
    QVRecords().CurrentDBName = fMasterName;
    // Connects Module with the values registered under the name. CurrentDBName changes after a
    // successful connection and keeps its old value after a failed one; the caller learns which
    // from the result.
    fSyncHost.OpenDatabase = [this](const QString &aName) {
      TQVRegRdr r;
      const QString error =
          Module->ConnectToDatabase(r.GetDBProvider(aName), r.GetDBServer(aName), r.GetDBUserName(aName),
                                    r.GetDBPassword(aName), r.GetDBName(aName), false);
      if (error.isEmpty())
        QVRecords().CurrentDBName = aName;
      return error.isEmpty();
    };
  }
  void TearDown() override
  {
    // Module goes first so that it no longer holds the copy open when the files are deleted; it
    // may be null if SetUp stopped early. The copy lies outside fDir, so the temporary folder does
    // not take it along. remove() on a file that is already gone returns false, as after the
    // cancel test.
    Module.reset();
    if (!fCopyPath.isEmpty())
      for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(fCopyPath + s);
    QVRecords().CurrentDBName.clear();
    QVRegistryHives::SetCurrentUser(nullptr);
  }

  // Goes remote through the wizard; true when the program is on the copy.
  bool GoRemote()
  {
    // The wizard ends with this function, so its memo is copied to the fixture for the caller's
    // failure message. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    TfrmGoRemoteWizard wizard(Module.get());
    wizard.SetGroupPicker([](int &aKey, QString &aName) {
      aKey = group();
      aName = QStringLiteral("Field Sales");
      return true;
    });
    wizard.SelectGroupClick();
    EXPECT_EQ(wizard.edGroupName->text(), QStringLiteral("Field Sales"));
    screenshot(wizard, "GoRemoteWizard-group");
    wizard.NextClick();
    EXPECT_EQ(wizard.CurrentPage(), TfrmGoRemoteWizard::tsProgress);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
    // Noted before Finish is clicked, so TearDown can delete the copy even when the wizard fails
    // halfway.
    fCopyPath = TQVDBSync::RemoteFilePath(wizard.Engine()->DBName());
    const bool ok = wizard.FinishClick();
    Memo = wizard.MemoLines();
    screenshot(wizard, "GoRemoteWizard-done");
    return ok;
  }

  QTemporaryDir fDir;
  QString fMasterPath;
  QString fMasterName;
  QString fCopyPath;
  QStringList Memo;
  // Module is given a pointer to this object; declared earlier, it is destroyed later than Module.
  FakeDatamodUI UI;
  TScriptedPrompter Prompts;
  std::unique_ptr<TQVDatamod> Module;
};

TEST_F(SyncWindows, GoRemoteOpensTheCopyAndSyncBringsTheChangeHomeAndUnregistersIt)
{
  ASSERT_TRUE(GoRemote()) << Memo.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Memo.last(), QStringLiteral("Remote Database ready"));
  // Going remote ends with what the copy holds.
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().contains(QStringLiteral("holds 2 contact(s) of the group \"Field Sales\"")))
      << Prompts.Texts.last().toStdString();
  EXPECT_EQ(Module->DBConnection()->Server(), fCopyPath);
  // Kept here because the sync sets CurrentDBName back to the master, and the last checks need the
  // copy's name.
  const QString copyName = QVRecords().CurrentDBName;
  EXPECT_TRUE(copyName.startsWith(QStringLiteral("Sales DB REMOTE (Field Sales) "))) << copyName.toStdString();
  EXPECT_TRUE(TQVRegRdr().DBList().contains(copyName));

  // Work on the copy, a little while after going remote.
  QVTestExec(*Module->DBConnection(),
             {QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_TIMESTAMP = datetime(RI_TIMESTAMP, '-1 minute')"),
              QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = '2026-01-15 10:00:00'"),
              QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = '555-0199' WHERE PH_KEY = 2")});
  {
    TfrmRemoteSyncWizard wizard(Module.get());
    screenshot(wizard, "RemoteSyncWizard-welcome");
    // RI_TIMESTAMP was moved one minute back above, which gives 0 days, 0 hours and 1 minute;
    // without that a quick run would read 0 minutes.
    EXPECT_TRUE(wizard.lblWelcome->text().startsWith(QStringLiteral("Welcome.  You have been remote for 0 day(s), "
                                                                     "0 hour(s) and 1 minute(s).")))
        << wizard.lblWelcome->text().toStdString();
    EXPECT_TRUE(wizard.CheckRemote());
    wizard.NextClick();
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_TRUE(wizard.btnBack->isEnabled());
    // The result is stored so that the picture is taken before a failure can end the test.
    const bool ok = wizard.FinishClick();
    screenshot(wizard, "RemoteSyncWizard-done");
    ASSERT_TRUE(ok) << wizard.MemoLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(wizard.MemoLines().last(), QStringLiteral("Remote Sync Completed Successfully"));
    // The run ends with what it did.
    ASSERT_FALSE(Prompts.Texts.isEmpty());
    // One of two contacts counts: both timestamps were put back to the value from SetUp, then the
    // phone with key 2, which belongs to Person 2, was changed.
    EXPECT_EQ(Prompts.Texts.last(), QStringLiteral("Remote Sync Completed Successfully\n\n1 contact was uploaded to "
                                                   "the master database."));
  }
  EXPECT_EQ(Module->DBConnection()->Server(), fMasterPath);
  EXPECT_EQ(QVRecords().CurrentDBName, fMasterName);
  EXPECT_EQ(scalar(Module->DBConnection(), QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 2")),
            QStringLiteral("555-0199"));
  EXPECT_FALSE(TQVRegRdr().DBList().contains(copyName));
  EXPECT_TRUE(TQVRegRdr().DBList().contains(fMasterName));
}

TEST_F(SyncWindows, CancelWhileGoingRemoteAsksThenRemovesTheCopyAndStaysOnTheMaster)
{
  TfrmGoRemoteWizard wizard(Module.get());
  wizard.SetGroupPicker([](int &aKey, QString &aName) {
    aKey = group();
    aName = QStringLiteral("Field Sales");
    return true;
  });
  wizard.SelectGroupClick();
  wizard.NextClick();
  fCopyPath = TQVDBSync::RemoteFilePath(wizard.Engine()->DBName());
  Prompts.Answers = {mrYes};
  // FinishClick keeps control until the work ends, so the click has to come from within it: the
  // timer is queued now and fires when FinishClick lets events run. The scripted yes must be in
  // place by then. With the wizard as context, the timer dies with it.
  QTimer::singleShot(0, &wizard, [&wizard] { wizard.CancelClick(); });
  EXPECT_FALSE(wizard.FinishClick());
  // value(0) gives an empty string for an empty list, so a missing question fails this check
  // instead of reading past the end.
  EXPECT_TRUE(Prompts.Texts.value(0).startsWith(QStringLiteral("Stop going remote?")))
      << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Prompts.Texts.size(), 1); // no failure box for a stop the user asked for
  EXPECT_FALSE(QFileInfo::exists(fCopyPath));
  EXPECT_EQ(Module->DBConnection()->Server(), fMasterPath);
  EXPECT_EQ(wizard.btnCancel->text(), QStringLiteral("&Close"));
  screenshot(wizard, "GoRemoteWizard-cancelled");
}

TEST_F(SyncWindows, TheSyncWizardOnADatabaseThatIsNoCopySaysSo)
{
  // SetUp leaves Module on the master, which is enough for the refusal. Comparing the whole list
  // also shows that exactly one message came.
  TfrmRemoteSyncWizard wizard(Module.get());
  EXPECT_FALSE(wizard.CheckRemote());
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("You are not currently connected to a remote datasource")});
}

TEST_F(SyncWindows, WithoutTheRemoteSyncRightNoWizardOpens)
{
  // A secured database whose general features leave Remote Sync out.
  QVTestExec(*Module->DBConnection(),
             {QStringLiteral("DELETE FROM QV_SECURITY WHERE SE_LD_KEY = -1 AND SE_QV_KEY = -1"),
              QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES "
                             "(900, -1, -1, 'GENFEATURES', 96)")});
  // Both security flags are set after the rows have changed, and the refresh comes last, so that
  // the check below works with the new rights.
  Module->DBConnection()->SetSecurity(true);
  Module->DataFiller()->SetSecurity(true);
  Module->DataFiller()->RootAccess()->Refresh();
  EXPECT_FALSE(QVSyncUserMayRemoteSync());
  ASSERT_EQ(Prompts.Texts.size(), 1);
  // The user's name stands between the quotes and may vary, so the text is checked from both ends.
  EXPECT_TRUE(Prompts.Texts[0].startsWith(QStringLiteral("The current user, \"")));
  EXPECT_TRUE(Prompts.Texts[0].endsWith(QStringLiteral("\" has not been given access to the Remote Sync feature.  "
                                                       "Please contact your Quorvane Administrator to obtain access "
                                                       "to this feature.")));
  // Both entries go through the same check before any window is made.
  Prompts.Texts.clear();
  ShowGoRemoteWizardWindow();
  ShowRemoteSyncWizardWindow();
  EXPECT_EQ(Prompts.Texts.size(), 2);
}

TEST_F(SyncWindows, TheDatabaseListRegistersAdditionsAtOnceAndRemovalsOnOK)
{
  // Another database of the program to add.
  const QString otherPath = fDir.filePath(QStringLiteral("other.sqlite"));
  {
    TQVADOConnection con;
    TQVDBManager m(&con, nullptr, nullptr, QStringLiteral("tst_Sync.vzl"), QStringLiteral("QVDBCreate.txt"));
    ASSERT_EQ(m.CreateAccessDB(otherPath, QStringLiteral("5"), true).toStdString(), "");
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Service DB"), QString(), true, false).toStdString(), "");
  }
  const QString notes = fDir.filePath(QStringLiteral("notes.sqlite"));
  {
    // The file is closed at the end of the block, which puts the buffered text on disk before the
    // dialog reads it.
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all\n");
  }
  QString path = otherPath;
  // Takes the place of the connection dialog. path is captured by reference, so assigning it later
  // changes the file the next Add picks.
  const auto pick = [&path](TQVDBConnValues &aValues) {
    aValues.Provider = QStringLiteral("SQLite");
    aValues.Server = path;
    return true;
  };
  QString otherName;
  {
    TfrmEditDbList dialog;
    dialog.SetConnDialog(pick);
    screenshot(dialog, "EditDbList");
    dialog.AddDbClick();
    ASSERT_EQ(dialog.lbDbs->count(), 2);
    otherName = dialog.lbDbs->item(1)->text();
    EXPECT_TRUE(otherName.startsWith(QStringLiteral("Service DB"))) << otherName.toStdString();
    EXPECT_TRUE(TQVRegRdr().DBList().contains(otherName));
    EXPECT_EQ(TQVRegRdr().GetDBServer(otherName), otherPath);
    // A file that holds no database of the program is refused with a word.
    path = notes;
    dialog.AddDbClick();
    EXPECT_EQ(dialog.lbDbs->count(), 2);
    ASSERT_EQ(Prompts.Texts.size(), 1);
    EXPECT_TRUE(Prompts.Texts[0].contains(QStringLiteral("could not be read"))) << Prompts.Texts[0].toStdString();
    // Removed, then Cancel: still registered.
    dialog.lbDbs->setCurrentRow(1);
    dialog.RemoveDbClick();
    EXPECT_EQ(dialog.lbDbs->count(), 1);
    // Cancel drops the pending removal; the addition was written when it was made and stays.
    dialog.reject();
  }
  EXPECT_TRUE(TQVRegRdr().DBList().contains(otherName));
  {
    // Removed with the Delete key, then OK: gone.
    TfrmEditDbList dialog;
    const auto items = dialog.lbDbs->findItems(otherName, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    dialog.lbDbs->setCurrentItem(items[0]);
    // sendEvent delivers the key at once and takes no ownership, so the event can live on the
    // stack and the pending list can be read right after.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.lbDbs, &del);
    EXPECT_EQ(dialog.RemoveDBList(), QStringList{otherName});
    dialog.OKClick();
  }
  EXPECT_FALSE(TQVRegRdr().DBList().contains(otherName));
  EXPECT_TRUE(TQVRegRdr().DBList().contains(fMasterName));
  {
    // Added and removed within one dialog: unregistered on OK.
    TfrmEditDbList dialog;
    path = otherPath;
    dialog.SetConnDialog(pick);
    dialog.AddDbClick();
    EXPECT_TRUE(TQVRegRdr().DBList().contains(otherName));
    dialog.lbDbs->setCurrentRow(dialog.lbDbs->count() - 1);
    dialog.RemoveDbClick();
    dialog.OKClick();
  }
  EXPECT_FALSE(TQVRegRdr().DBList().contains(otherName));
}

TEST(ScanDetachedDB, FindsNothingToReattachWithoutALocalSQLServer)
{
  // Without a fixture the test installs its own registry and removes it in its last line, which is
  // reached because a failed EXPECT does not leave the function.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  TQVRegRdr().AddConnectedDb(QStringLiteral("Old Copy"), QStringLiteral("MSSQL"), QStringLiteral(".\\VEZMUND"),
                             QStringLiteral("sa"), QString(), QStringLiteral("r1_0_45000"));
  TQVRegRdr().AddConnectedDb(QStringLiteral("Shared"), QStringLiteral("MSSQL"), QStringLiteral("server\\VEZMUND"),
                             QStringLiteral("sa"), QString(), QStringLiteral("shared"));
  // Only the local instance's databases count, compared upper-cased.
  EXPECT_EQ(TfrmScanDetachedDB::LocalDatabaseNames(), QStringList{QStringLiteral("r1_0_45000")});
  // r1_0_45000 finds its partner R1_0_45000 in the second list and drops out; lost has none there
  // and is returned.
  EXPECT_EQ(TfrmScanDetachedDB::DetachedNames({QStringLiteral("r1_0_45000"), QStringLiteral("lost")},
                                              {QStringLiteral("R1_0_45000")}),
            QStringList{QStringLiteral("lost")});
  TfrmScanDetachedDB window;
  EXPECT_TRUE(window.Scan().isEmpty());
  // The bar has to reach its end even when the scan finds nothing.
  EXPECT_EQ(window.pbOverall->value(), 100);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Detached Database Scanner"));
  screenshot(window, "ScanDetachedDB");
  QVRegistryHives::SetCurrentUser(nullptr);
}

} // namespace
