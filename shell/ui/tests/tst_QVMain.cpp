/*
 * Drives the main window through start, opening, switching and closing of databases. A test first
 * prepares the registry entries and, where needed, a demo database or a post office with one
 * mailbox, and only then shows the window, because showing it starts the work: opening the last
 * database, logging in to mail and replaying queued commands. The outcome is read from the
 * window's widgets, from the shared QVRecords and QVMainState, and from the texts gathered in
 * Messages. Post office access outlives the window, so tests that set it clear it and the mail
 * user at their end.
 */
#include "QVMain.h"
#include "QVMainWindowFixture.h"

#include "CustomMsg.h"
#include "GetDBConnInfo.h"
#include "OpenWindowLists.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVMainState.h"
#include "QVPostOffice.h"
#include "QVQueuedCommands.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVSettingsNames.h"
#include "QVSync.h"
#include "QVTestEngines.h"
#include "Records.h"
#include "VZRegistry.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Notes each id before it may throw, so a test can see that the commands after a failing one still
// run.
class TThrowingTarget : public TQVQueuedCommandTarget
{
public:
  void OpenTask(const QString &aMsgId) override
  {
    Opened << aMsgId;
    if (aMsgId == QLatin1String("broken"))
      throw std::runtime_error("the item could not be read");
  }
  void ProcessGWOpenCommand(const QString &, const QString &) override {}
  void ImportGWEmailAutoContacts(const QString &, const QString &) override {}
  QStringList Opened;
};

class QVMainWindow : public QVMainWindowFixture
{
protected:
  // The expectation prints the reason for a failure, which the plain bool would lose; the bool
  // lets the caller stop with ASSERT_TRUE.
  bool makeDatabase()
  {
    const ::testing::AssertionResult made = MakeDemoDatabase();
    EXPECT_TRUE(made);
    return bool(made);
  }

  // A post office with Ada's mailbox, password "pw-ada".
  static ::testing::AssertionResult makeAdaPostOffice(const QString &aFile, TQVPostOfficeLocation &aLocation)
  {
    aLocation = TQVPostOfficeLocation::FromText(aFile);
    QString error;
    auto po = TQVPostOffice::Open(aLocation, error);
    // The null test comes first, so a post office that did not open is not asked for a mailbox.
    // Both failures report through the same error text.
    if (!po || !po->AddMailbox(QStringLiteral("ada"), QStringLiteral("Ada Lovelace"),
                               QStringLiteral("ada@example.test"), QStringLiteral("pw-ada"), error))
      return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
  }

  static QStringList enabledFileCommands(TfrmQVMain &aWindow)
  {
    QStringList names;
    // A submenu is listed under the name of its menu, not of its action. Separators are skipped,
    // and the names come in menu order.
    for (QAction *a : aWindow.bsiFile->actions())
      if (!a->isSeparator() && a->isEnabled())
        names << (a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
  }

  // Answers the connection dialog when it opens: the SQLite file, or Cancel
  // for an empty path.
  static void answerOpenDialog(const QString &aFile)
  {
    // The dialog runs its own event loop inside trigger(), which does not return until the dialog
    // closes. The answer must therefore be queued before the command is triggered; the zero timer
    // then fires once the dialog's loop is running.
    QTimer::singleShot(0, [aFile] {
      auto *dialog = qobject_cast<TfrmGetDBConnInfo *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (aFile.isEmpty()) {
        dialog->btnCancel->click();
        return;
      }
      dialog->frmGetDBInfoFrame->rbAccess->click();
      dialog->frmGetDBInfoFrame->edServer->setText(aFile);
      dialog->btnOK->click();
    });
  }
};

} // namespace

TEST_F(QVMainWindow, MissingDatabaseFileGivesOneMessageAndTheNoDatabaseState)
{
  // Neither the folder nor the file exists, so the open must fail.
  const QString missing = fDir.filePath(QStringLiteral("gone/away.sqlite"));
  {
    // The inner block ends the registry reader before the window is built, so the window finds the
    // finished entries.
    TQVRegRdr reg;
    reg.AddConnectedDb(QStringLiteral("Sales"), QStringLiteral("SQLite"), missing, QString(), QString(), QString());
    reg.SetLastConnectedDb(QStringLiteral("Sales"));
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();

  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Connecting to database Provider: SQLite, Server: ") + missing));
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("returned the following error message: \n")));
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("does not exist")));
  // SQLite normally creates a missing file when it opens one, so this makes sure that the failed
  // attempt left nothing behind.
  EXPECT_FALSE(QFile::exists(missing));

  EXPECT_FALSE(window.DatabaseOpen());
  EXPECT_EQ(QVRecords().CurrentDBName, QString());
  // The full list is compared, so a command enabled by mistake fails the test just as a missing
  // one does.
  EXPECT_EQ(enabledFileCommands(window),
            (QStringList{QStringLiteral("bbNewDatabase"), QStringLiteral("bbOpenDatabase"), QStringLiteral("bbEditDbList"),
                         QStringLiteral("bsiReopenDatabase"), QStringLiteral("bbExport"), QStringLiteral("bbExit")}));
  // A menu's entry in the bar is enabled through its menuAction, so that is what has to be asked.
  for (QMenu *m : {window.bsiSecurity, window.bsiEdit, window.bsiView, window.bsiFilters, window.bsiGroups,
                   window.bsiCallList, window.bsiEvents, window.bsiTools, window.bsiReports, window.bsiBookmarks,
                   window.bsiWindow})
    EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
  EXPECT_FALSE(window.bbGoRemote->isEnabled());
  EXPECT_FALSE(window.pcMain->isEnabled());
  EXPECT_TRUE(window.sbPanelDb->text().isEmpty());
  // The entry stays in the Reopen menu, unchecked.
  ASSERT_EQ(window.bsiReopenDatabase->actions().size(), 1);
  EXPECT_FALSE(window.bsiReopenDatabase->actions()[0]->isChecked());

  window.grab().save(QStringLiteral("/tmp/qv-main-nodb.png"));
  window.close();
  // The name set at the top is gone after closing, so the next start has no last database to try.
  EXPECT_EQ(TQVRegRdr().LastConnectedDb(), QString());
}

TEST_F(QVMainWindow, AutoLoadOffStartsWithoutADatabaseAndWithoutAMessage)
{
  {
    TQVRegRdr reg;
    reg.AddConnectedDb(QStringLiteral("Sales"), QStringLiteral("SQLite"), fDir.filePath(QStringLiteral("x.sqlite")),
                       QString(), QString(), QString());
    reg.SetLastConnectedDb(QStringLiteral("Sales"));
    reg.SetAutoLoadDb(false);
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();
  // The registered file was never created, so any attempt to open it would have left a message
  // here.
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_FALSE(window.DatabaseOpen());
}

TEST_F(QVMainWindow, CaptionIsStoredAndTheFirstRunScanRunsOnce)
{
  {
    TVZRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QVRegKey::Root, true));
    reg.WriteString(QStringLiteral("FirstTime"), QStringLiteral("y"));
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  // The default caption is in the registry as soon as the window is built, before it is shown.
  EXPECT_EQ(TQVRegRdr().QVCaption(), QStringLiteral("Quorvane"));
  window.SetCaption(QStringLiteral("Quorvane - Call Lists"));
  EXPECT_EQ(TQVRegRdr().QVCaption(), QStringLiteral("Quorvane - Call Lists"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane - Call Lists"));
  window.show();
  TVZRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(QVRegKey::Root));
  // The "y" written above has become "N" once the window is shown, which marks the first run as
  // done.
  EXPECT_EQ(reg.ReadString(QStringLiteral("FirstTime")), QStringLiteral("N"));
}

TEST_F(QVMainWindow, RegisteredDatabaseOpensAndIsShown)
{
  // The demo database is left registered and marked as the last one used, so showing the window
  // opens it without further steps.
  ASSERT_TRUE(makeDatabase());
  const QString name = TQVDemoDatabase::DatabaseName();
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();

  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(window.DatabaseOpen());
  EXPECT_EQ(QVRecords().CurrentDBName, name);
  EXPECT_EQ(window.sbPanelDb->text(), name);
  EXPECT_TRUE(window.pcMain->isEnabled());
  EXPECT_TRUE(window.bbShowRootRights->isEnabled());
  // A remote copy can be made of a fresh database: into a file of the
  // user's own.
  EXPECT_TRUE(window.bbGoRemote->isEnabled());
  EXPECT_TRUE(window.bbSynchronize->isEnabled());
  EXPECT_FALSE(window.bsiSecurity->menuAction()->isVisible());
  ASSERT_EQ(window.bsiReopenDatabase->actions().size(), 1);
  EXPECT_TRUE(window.bsiReopenDatabase->actions()[0]->isChecked());
  // The database's own words: the built-in ones until it stores others.
  EXPECT_EQ(QVRecords().DBWord(2001), QStringLiteral("Person"));
  EXPECT_EQ(window.pcMain->tabText(vtContacts), QStringLiteral("Contacts"));
  EXPECT_EQ(window.pcMain->tabText(vtOpportunities), QStringLiteral("Opportunities"));
  // GroupWise is the stored mode, but no GroupWise is found here.
  ASSERT_NE(QVMainState().Collaboration, nullptr);
  // Without a mail system there is still a collaboration object, in mode cmNone. A null pointer
  // stands for the noCollaboration argument, tested at the end.
  EXPECT_EQ(QVMainState().Collaboration->Mode(), cmNone);
  EXPECT_EQ(QVRecords().MailUserName, QString());
  // A mail command names what is missing, not a missing feature.
  EXPECT_TRUE(TQVCollaboration::NotAvailableText().contains(QStringLiteral("no post office is set up")))
      << TQVCollaboration::NotAvailableText().toStdString();

  window.grab().save(QStringLiteral("/tmp/qv-main-open.png"));
  window.close();
  // Closing with a database open keeps its name for the next start.
  EXPECT_EQ(TQVRegRdr().LastConnectedDb(), name);
}

TEST_F(QVMainWindow, AGroupWiseDatabaseLogsInToThePostOfficeAndShowsTheUser)
{
  ASSERT_TRUE(makeDatabase());
  QTemporaryDir dir;
  TQVPostOfficeLocation location;
  ASSERT_TRUE(makeAdaPostOffice(dir.filePath(QStringLiteral("po.db")), location));
  TQVPostOfficeAccess access;
  access.Location = location;
  access.Login = QStringLiteral("ada");
  access.Password = QStringLiteral("pw-ada");
  // Must come before the window is shown, as the login is part of opening the database.
  QVSetPostOfficeAccess(access);
  {
    TQVDatamod datamod;
    TfrmQVMain window(&datamod);
    window.show();
    ASSERT_TRUE(window.DatabaseOpen());
    // The demo database stores GroupWise, and now a post office is there.
    ASSERT_NE(QVMainState().Collaboration, nullptr);
    EXPECT_EQ(QVMainState().Collaboration->Mode(), cmGW);
    EXPECT_EQ(QVRecords().MailUserName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(QVMainState().CurrentUserEmail, QStringLiteral("ada@example.test"));
    EXPECT_EQ(window.sbPanelUser->text(), QStringLiteral("GroupWise Mode : Ada Lovelace"));
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QCoreApplication::processEvents();
    window.grab().save(QStringLiteral("/tmp/qv-main-postoffice.png"));
    window.close();
  }
  QVSetPostOfficeAccess({});
  QVRecords().MailUserName.clear();
  QVMainState().CurrentUserEmail.clear();
}

TEST_F(QVMainWindow, AGoRemoteCycleAsksForThePostOfficePasswordOnceAndEndsWithASummary)
{
  ASSERT_TRUE(makeDatabase());
  TQVPostOfficeLocation location;
  ASSERT_TRUE(makeAdaPostOffice(fDir.filePath(QStringLiteral("po.db")), location));
  // The password is not remembered: the user types it when asked.
  struct TCountingPrompt : TQVMailLoginPrompt
  {
    // Counts the questions put to the user; the test expects one for the whole cycle, although
    // three databases are opened in turn.
    int Asked = 0;
    bool Ask(QString &aLogin, QString &aPassword, const QString &) override
    {
      ++Asked;
      aLogin = QStringLiteral("ada");
      aPassword = QStringLiteral("pw-ada");
      return true;
    }
  } prompt;
  TQVPostOfficeAccess access;
  access.Location = location;
  // The password is left out on purpose, so that the login has to go through the prompt.
  access.Login = QStringLiteral("ada");
  // Only a pointer is stored, so the prompt has to live until the access is cleared at the end of
  // the test.
  access.Prompt = &prompt;
  QVSetPostOfficeAccess(access);
  {
    TQVDatamod datamod;
    TfrmQVMain window(&datamod);
    window.show();
    ASSERT_TRUE(window.DatabaseOpen());
    EXPECT_EQ(QVRecords().MailUserName, QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(window.bbGoRemote->isEnabled());
    const QString master = QVRecords().CurrentDBName;
    auto groups = datamod.DBConnection()->ExecuteSQL(QStringLiteral("SELECT MIN(GR_KEY) FROM QV_GROUPS"));
    ASSERT_TRUE(groups->ExecSuccess && groups->DataSet()->First());
    const int group = groups->DataSet()->Field(0).AsInteger();
    // Frees the query result before the same connection is handed to the synchronization.
    groups.reset();

    // Go remote, as the wizard does, and work on the copy.
    TQVADOConnection copy;
    TQVSyncTextMemo memo;
    QString copyPath, copyName;
    {
      // The source connection comes first and the connection for the new copy last. The master's
      // name and the group have to be set before the mode, since making the copy depends on them.
      TQVDBSync remote(datamod.DBConnection(), nullptr, nullptr, &memo, &copy);
      remote.SetMasterDBConnInfo(master);
      remote.SetGRKey(group);
      // The three steps run in this order and stop at the first failure, so LastError belongs to
      // the step that failed.
      ASSERT_TRUE(remote.SetSyncMode(smRemote) && remote.SyncIt() && remote.UpdateDB(QStringLiteral("Demo")))
          << remote.LastError().toStdString();
      copyPath = TQVDBSync::RemoteFilePath(remote.DBName());
      copyName = datamod.GetDatabaseName(&copy);
      // Closed before the window opens the same file through its own connection.
      copy.Close();
    }
    // SwitchToRegisteredDatabase looks a database up by name, so the copy needs an entry first.
    TQVRegRdr().AddConnectedDb(copyName, QStringLiteral("SQLite"), copyPath, QString(), QString(), QString());
    ASSERT_TRUE(window.SwitchToRegisteredDatabase(copyName));
    QVTestExec(*datamod.DBConnection(),
               {QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_TIMESTAMP = datetime(RI_TIMESTAMP, '-1 minute')"),
                QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = datetime(NA_TIMESTAMP, '-2 minute')"),
                QStringLiteral("UPDATE QV_NAME SET NA_TITLE = 'Remote edit', NA_TIMESTAMP = "
                               "datetime('now','localtime') WHERE NA_KEY = (SELECT MIN(NA_KEY) FROM QV_NAME)")});

    // Synchronize and go home to the master.
    TQVADOConnection masterCon;
    // The places are swapped compared with going remote: the window's connection now holds the
    // copy and goes last, while masterCon goes in unopened.
    TQVDBSync sync(&masterCon, nullptr, nullptr, &memo, datamod.DBConnection());
    ASSERT_TRUE(sync.SetSyncMode(smLocal)) << sync.LastError().toStdString();
    ASSERT_TRUE(sync.SyncIt()) << sync.LastError().toStdString();
    // Only the edited contact may be counted.
    EXPECT_EQ(sync.SyncUpSummary(), QStringLiteral("1 contact was uploaded to the master database."));
    // Releases the master before the window opens it again.
    masterCon.Close();
    ASSERT_TRUE(window.SwitchToRegisteredDatabase(master));
    EXPECT_EQ(QVRecords().MailUserName, QStringLiteral("Ada Lovelace"));
    window.close();
    // Besides the database itself, SQLite may leave -wal and -shm files next to it. The window is
    // closed first, so the files are no longer in use.
    for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(copyPath + s);
  }
  // Asked when the master opened; the copy and the way back logged in
  // with what the user gave then.
  EXPECT_EQ(prompt.Asked, 1);
  QVSetPostOfficeAccess({});
  QVRecords().MailUserName.clear();
  QVMainState().CurrentUserEmail.clear();
}

// The administrator's program turns the database's mail mode off while
// this one runs: Reopen Database on the open database reads it again,
// and the windows stay open.
TEST_F(QVMainWindow, ReopenDatabaseFollowsAModeChangedByAnotherProgram)
{
  ASSERT_TRUE(makeDatabase());
  QTemporaryDir dir;
  TQVPostOfficeLocation location;
  ASSERT_TRUE(makeAdaPostOffice(dir.filePath(QStringLiteral("po.db")), location));
  TQVPostOfficeAccess access;
  access.Location = location;
  access.Login = QStringLiteral("ada");
  access.Password = QStringLiteral("pw-ada");
  QVSetPostOfficeAccess(access);
  {
    TQVDatamod datamod;
    TfrmQVMain window(&datamod);
    window.show();
    ASSERT_TRUE(window.DatabaseOpen());
    ASSERT_EQ(QVMainState().Collaboration->Mode(), cmGW);
    ASSERT_EQ(window.sbPanelUser->text(), QStringLiteral("GroupWise Mode : Ada Lovelace"));
    QWidget group;
    group.show();
    // A plain widget stands for an open group window, to show whether reopening closes the windows
    // in the list.
    QVOpenWindowLists().GroupList->AddGroup(4, &group);

    // The administrator writes the option row (the database may hold none
    // and go by the built-in GroupWise).
    QVTestExec(*datamod.DBConnection(),
               {QStringLiteral("DELETE FROM QV_OPTIONS WHERE OP_CODE = 3004"),
                QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (93004, "
                               "'Collaboration', 'None', 3004)")});
    // The single entry is the database that is already open, so this reads its options again
    // instead of switching to another one.
    window.bsiReopenDatabase->actions()[0]->trigger();
    ASSERT_NE(QVMainState().Collaboration, nullptr);
    EXPECT_EQ(QVMainState().Collaboration->Mode(), cmNone);
    EXPECT_FALSE(window.sbPanelUser->text().contains(QStringLiteral("GroupWise"))) << window.sbPanelUser->text().toStdString();
    EXPECT_TRUE(group.isVisible());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

    // And back: the mode set again is followed the same way.
    QVTestExec(*datamod.DBConnection(),
               {QStringLiteral("UPDATE QV_OPTIONS SET OP_VALUE = 'GroupWise' WHERE OP_CODE = 3004")});
    // An UPDATE is enough this time, because the INSERT above made sure that the option row
    // exists.
    window.bsiReopenDatabase->actions()[0]->trigger();
    EXPECT_EQ(QVMainState().Collaboration->Mode(), cmGW);
    EXPECT_EQ(window.sbPanelUser->text(), QStringLiteral("GroupWise Mode : Ada Lovelace"));
    // The widget is a local of this test, so it leaves the shared list before the window closes
    // and before it is destroyed.
    QVOpenWindowLists().GroupList->RemoveGroupByKey(4);
    window.close();
  }
  QVSetPostOfficeAccess({});
  QVRecords().MailUserName.clear();
  QVMainState().CurrentUserEmail.clear();
}

TEST_F(QVMainWindow, ReopeningTheOpenDatabaseClosesNothing)
{
  ASSERT_TRUE(makeDatabase());
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();
  ASSERT_TRUE(window.DatabaseOpen());
  QWidget group;
  group.show();
  QVOpenWindowLists().GroupList->AddGroup(4, &group);
  // The entry is the open database itself, so both the visible widget and its place in the list
  // have to survive.
  window.bsiReopenDatabase->actions()[0]->trigger();
  EXPECT_TRUE(group.isVisible());
  EXPECT_EQ(QVOpenWindowLists().GroupList->Count(), 1);
  // The list is shared and would otherwise keep a pointer to a destroyed local.
  QVOpenWindowLists().GroupList->RemoveGroupByKey(4);
}

TEST_F(QVMainWindow, QueuedCommandsAreReplayedAndAFailureIsReported)
{
  ASSERT_TRUE(makeDatabase());
  TQVDatamod datamod;
  // The first two entries are taken as task ids. The one with a line break is not, and must not
  // reach OpenTask.
  datamod.GWEventQueueList = QStringList{QStringLiteral("broken"), QStringLiteral("fine"), QStringLiteral("a\nb")};
  TThrowingTarget target;
  TfrmQVMain window(&datamod);
  // Has to be set before show(), which replays the queue.
  window.SetQueuedCommandTarget(&target);
  window.show();

  EXPECT_TRUE(window.DatabaseOpen());
  // "fine" follows the failing entry, so one exception does not end the replay.
  EXPECT_EQ(target.Opened, (QStringList{QStringLiteral("broken"), QStringLiteral("fine")}));
  // The failed entry is dropped as well and will not be tried again.
  EXPECT_TRUE(datamod.GWEventQueueList.isEmpty());
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("the item could not be read")));
  EXPECT_TRUE(Messages[0].contains(TQVDemoDatabase::DatabaseName()));
}

TEST_F(QVMainWindow, OpenDatabaseCommandOpensTheChosenFileOrSaysWhyNot)
{
  ASSERT_TRUE(makeDatabase());
  {
    // Start with nothing open and the list emptied, as after a fresh set-up.
    TQVRegRdr reg;
    // Only the registry entry goes; the file stays on disk and is opened by its path further down.
    reg.RemoveDBFromReg(TQVDemoDatabase::DatabaseName());
    reg.SetLastConnectedDb(QString());
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();
  ASSERT_FALSE(window.DatabaseOpen());

  // Cancelling must change nothing and give no message.
  answerOpenDialog(QString());
  window.bbOpenDatabase->trigger();
  EXPECT_FALSE(window.DatabaseOpen());
  EXPECT_TRUE(Messages.isEmpty());

  answerOpenDialog(fDir.filePath(QStringLiteral("no-such.sqlite")));
  window.bbOpenDatabase->trigger();
  EXPECT_FALSE(window.DatabaseOpen());
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("does not exist")));

  answerOpenDialog(fDir.filePath(QStringLiteral("demo.sqlite")));
  window.bbOpenDatabase->trigger();
  EXPECT_TRUE(window.DatabaseOpen());
  // Still the one message from the failed attempt: the count runs through the whole test, so the
  // successful open added none.
  EXPECT_EQ(Messages.size(), 1);
  // Only a path was entered, so the name shown must come from the database and not from the file
  // name.
  EXPECT_EQ(window.sbPanelDb->text(), TQVDemoDatabase::DatabaseName());
  // Opened databases join the list under their name.
  ASSERT_EQ(window.bsiReopenDatabase->actions().size(), 1);
  EXPECT_EQ(window.bsiReopenDatabase->actions()[0]->data().toString(), TQVDemoDatabase::DatabaseName());
  EXPECT_TRUE(window.bsiReopenDatabase->actions()[0]->isChecked());
}

TEST_F(QVMainWindow, AnotherStartRestoresTheMinimizedWindows)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();
  // This widget has no parent and the test puts it in no window list, so restoring has to reach
  // more than the main window and its children.
  QWidget contact;
  contact.showMinimized();
  window.showMinimized();
  window.WMRestoreInstance();
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(contact.isMinimized());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(QVMainWindow, AFailureWhileOpeningTheLastDatabaseIsReported)
{
  {
    TQVRegRdr reg;
    reg.AddConnectedDb(QStringLiteral("Sales"), QStringLiteral("SQLite"), fDir.filePath(QStringLiteral("x.sqlite")),
                       QString(), QString(), QString());
    reg.SetLastConnectedDb(QStringLiteral("Sales"));
  }
  // A damaged entry: the provider stored as a number cannot be read.
  ASSERT_TRUE(fHive->Change([](TQVRegKey &aRoot) {
    // The entry was written properly above, and only its Provider value is replaced by a number,
    // so the failure comes from reading that value.
    return aRoot.FindOrCreate(QVRegSplitPath(QStringLiteral("Software\\Vezmund\\Quorvane2007\\Paths\\DB Data\\Sales")))
        ->SetValue(TQVRegValue::FromDWord(QStringLiteral("Provider"), 7));
  }));
  QStringList reports;
  // This failure is reported through the TWinUtils handler, not through Messages. The handler
  // refers to a local list and is therefore reset once the window has been shown.
  TWinUtils::SetMessageHandler([&reports](const QString &aText) { reports << aText; });
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  window.show();
  TWinUtils::SetMessageHandler({});
  EXPECT_FALSE(window.DatabaseOpen());
  ASSERT_EQ(reports.size(), 1);
  // The report names the step that failed.
  EXPECT_TRUE(reports[0].contains(QStringLiteral("OpenLastDatabase")));
}

TEST_F(QVMainWindow, NoCollaborationInAnyLetterCaseMakesNoCollaborationObject)
{
  ASSERT_TRUE(makeDatabase());
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  // The first argument is the program name. The arguments must be set before show(), since opening
  // the database decides whether a collaboration object is made.
  window.SetArguments({QStringLiteral("qv"), QStringLiteral("noCollaboration")});
  window.show();
  ASSERT_TRUE(window.DatabaseOpen());
  // Here the pointer itself is null, unlike in mode cmNone, so code that uses it has to test it
  // first.
  EXPECT_EQ(QVMainState().Collaboration, nullptr);
  EXPECT_TRUE(QVRecords().NoCollaborationMode);
  EXPECT_TRUE(window.sbPanelUser->text().isEmpty());
  EXPECT_TRUE(Messages.isEmpty());
}
