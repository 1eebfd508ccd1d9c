/*
 * Connects the main window to a database, prepares the window for it, and clears away the windows
 * of the one before. A connection is made first by ConnectDatabase; UpdateForOpenedDb then reads
 * the options, closes leftover windows, reopens contacts and rebuilds the menus. Most of that work
 * runs through step(), which gathers failures in fStepErrors so that one message at the end can
 * report them together. What is read lands in QVMainState and fRecords, where the commands and
 * captions pick it up. To change databases, leaveDatabase has to come first, while the old
 * connection can still take the input of closing windows.
 */
#include "QVMain.h"
#include "FormUtilities.h"
#include "QVSync.h"

#include "CustomMsg.h"
#include "GetDBConnInfo.h"
#include "HelpRouter.h"
#include "IQVShellHost.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVQueuedCommands.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVSyncServices.h"
#include "Records.h"
#include "ShellSettingsNames.h"
#include "SplashScreen.h"
#include "VZRegistry.h"
#include "WinUtils.h"


#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// -- Opening a database ------------------------------------------------------

void TfrmQVMain::OpenLastDatabase()
{
  const QString name = fQVRegRdr->AutoLoadDb() ? fQVRegRdr->LastConnectedDb() : QString();
  // The chain stops at the first failure: no name to load, no connection, or a refused mail setup.
  // In the last case the connection had been made, yet the window still goes to its state without
  // a database.
  if (name.isEmpty() || !OpenRegisteredDatabase(name) || !UpdateForOpenedDb())
    SetNoDatabaseState();
}

// ConnectDatabase stores the name it gets from the connection; on success it is replaced here by
// the name the database is registered under.
bool TfrmQVMain::OpenRegisteredDatabase(const QString &aName)
{
  const bool opened =
      ConnectDatabase(fQVRegRdr->GetDBProvider(aName), fQVRegRdr->GetDBServer(aName), fQVRegRdr->GetDBName(aName),
                      fQVRegRdr->GetDBPassword(aName), fQVRegRdr->GetDBUserName(aName));
  fRecords.CurrentDBName = opened ? aName : QString();
  return opened;
}

// An empty error text means success. The parameters run server, database, password, user, whereas
// ConnectToDatabase and AddConnectedDb take server, user, password, database. All are strings, so
// the compiler does not notice two that are swapped.
bool TfrmQVMain::ConnectDatabase(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                                 const QString &aPassword, const QString &aUserName)
{
  QString error;
  // Opening a file that is not there would lay down an empty database in
  // its place; say instead that it is missing.
  if (TQVDatamod::GetProviderTypeFromString(aProvider) == ptSQLite && !QFileInfo(aServer).isFile())
    error = tr("The database file \"%1\" does not exist.").arg(aServer);
  else
    error = fDatamod->ConnectToDatabase(aProvider, aServer, aUserName, aPassword, aDatabase, false);
  if (error.isEmpty()) {
    const QString name = fDatamod->GetDatabaseName(fDatamod->DBConnection());
    fRecords.CurrentDBName = name;
    // Failing to remember the database does not undo the connection: the error goes to the log and
    // the caller still gets true.
    try {
      fQVRegRdr->AddConnectedDb(name, aProvider, aServer, aUserName, aPassword, aDatabase);
    } catch (const ERegistryException &e) {
      qWarning("The database could not be added to the list of databases: %s", qUtf8Printable(e.Message()));
    }
    return true;
  }
  // The window is put into its state without a database before the message appears, so nothing
  // behind the dialog still refers to the old one.
  fRecords.CurrentDBName.clear();
  SetNoDatabaseState();
  RefreshReopenCheckMarks();
  showConnectError(aProvider, aServer, aUserName, aDatabase, error);
  return false;
}

// The password is left out of the text. Passing all values in one arg() call fills the places in a
// single pass, so a "%2" inside a server name stays as typed instead of being taken for a place.
void TfrmQVMain::showConnectError(const QString &aProvider, const QString &aServer, const QString &aUserName,
                                  const QString &aDatabase, const QString &aError)
{
  CustomMessageDlg(tr("Connecting to database Provider: %1, Server: %2, User Name: %3, DB Name: %4 "
                      "returned the following error message: \n%5")
                       .arg(aProvider, aServer, aUserName, aDatabase, aError),
                   mtError, mbOK);
}

// Runs one part of the preparation and keeps an exception from stopping the parts after it. A
// standard exception is noted as "Reading the settings: " plus its text, any other just by the
// step's name. A return inside the passed lambda leaves that step alone, not the method around it,
// so a result must travel out through a captured variable. Callers clear fStepErrors before their
// first step.
void TfrmQVMain::step(const QString &aWhat, const std::function<void()> &aStep)
{
  try {
    aStep();
  } catch (const std::exception &e) {
    fStepErrors << aWhat + QStringLiteral(": ") + QString::fromUtf8(e.what());
  } catch (...) {
    fStepErrors << aWhat;
  }
}

// The mail mode and the database-wide options, read from the database as it
// is now: another program (the administrator's) may have changed them.
bool TfrmQVMain::readDatabaseOptions()
{
  // False is returned just when setUpOutlook refuses. A step that throws still leads to true, with
  // its error waiting in fStepErrors for the caller to show.
  TQVMainState &state = QVMainState();
  TQVRecords &records = fRecords;
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  bool outlookFailed = false;

  step(tr("Setting up collaboration"), [&] {
    // The previous database's collaboration object is dropped before anything can fail or return
    // early, so it cannot be used with the new database.
    state.OutlookMode = false;
    records.NoCollaborationMode = true;
    state.Collaboration.reset();
    if (QVNoCollaborationArgument(fArguments))
      return;
    records.NoCollaborationMode = false;
    TQVCollaborationMode mode =
        options ? QVCollaborationModeFromOption(options->OptionByCode(3004)->OptionValue()) : cmNone;
    // A database set to GroupWise works without a mail system where no
    // GroupWise client can be reached.
    const TQVCollaborationMode wanted = mode;
    if (mode == cmGW && !TQVMailSystems::GroupWiseAvailable())
      mode = cmNone;
    // The object works with the mode that is possible and remembers the one asked for. With the
    // option at cmGW and no client to reach, it is created with cmNone while SetWantedMode
    // receives cmGW.
    state.Collaboration = std::make_unique<TQVCollaboration>(mode, nullptr, filler);
    state.Collaboration->SetWantedMode(wanted);
    QString email, name;
    if (mode == cmOL) {
      state.OutlookMode = true;
      if (!setUpOutlook()) {
        // The return below ends only the lambda; this flag is what carries the refusal out to the
        // method.
        outlookFailed = true;
        return;
      }
      // A successful setUpOutlook sets the version to 14, which skips this login. It is reached
      // only when setUpOutlook returned true after an error and the version found is below 12.
      if (state.OutlookVersion < 12 && state.Collaboration->Login(email, name)) {
        state.CurrentUserEmail = email;
        records.MailUserName = name;
      }
    } else if (mode == cmGW && state.Collaboration->Login(email, name)) {
      state.CurrentUserEmail = email;
      records.MailUserName = name;
    }
  });
  if (outlookFailed)
    return false;

  step(tr("Reading the database options"), [&] {
    if (!options)
      return;
    // Mass fax is offered only where the database allows it; the Tools
    // commands read this when they are built.
    state.MassFaxAvailable = options->OptionByCode(3007)->BooleanValue();
    if (filler)
      filler->SetUserName(QVCreatorName());
    LoadFieldLabels();
    state.ViewTabs = QVLoadViewTabOptions(*options);
    applyViewTabOptions();
  });
  return !outlookFailed;
}

// Rereads the options while the same database stays open. Unlike UpdateForOpenedDb it leaves the
// contact windows alone and does not emit DatabaseOpened.
void TfrmQVMain::ReloadDatabaseOptions()
{
  if (!fDatabaseOpen)
    return;
  fStepErrors.clear();
  // readDatabaseOptions writes this name only when the mail system supplies one, so without
  // clearing it the old name would outlive a change of mail mode.
  fRecords.MailUserName.clear();
  if (!readDatabaseOptions())
    return;
  step(tr("Loading the database options"), [&] {
    if (TQVOptionManager *options = fDatamod->DataFiller() ? fDatamod->DataFiller()->OptionManager() : nullptr)
      QVMainState().NonCreatorModifyHistory = options->OptionByCode(8001)->BooleanValue();
  });
  ApplyFieldLabels();
  step(tr("Building the menus of the database"), [&] { fCommands->DatabaseOpened(); });
  UpdateStatusBar();
  if (!fStepErrors.isEmpty())
    CustomMessageDlg(tr("The options of the database \"%1\" could not be read again in every step:\n\n%2")
                         .arg(fRecords.CurrentDBName, fStepErrors.join(QLatin1Char('\n'))),
                     mtError, mbOK);
}

// Expects a connection that has already been made. True means the database stays in use, even if
// some steps failed and were reported; false means the mail setup was refused, and none of the
// later steps has run.
bool TfrmQVMain::UpdateForOpenedDb()
{
  fStepErrors.clear();
  if (!readDatabaseOptions())
    return false;
  TQVMainState &state = QVMainState();
  TQVRecords &records = fRecords;
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  // Every switch closes the windows before it connects; one still open here
  // belongs to the previous database, and saving it would write into this
  // one.
  step(tr("Closing the windows of the previous database"), [&] { closeDatabaseWindows(crDropInput); });
  RefreshReopenCheckMarks();
  // Stands before fCommands->DatabaseOpened(), because ApplyView, which that call ends with, does
  // nothing until DatabaseOpen() answers true.
  SetDatabaseOpenState();
  step(tr("Checking for a remote copy"), [&] {
    // IsTablePresent is given a whole select statement here, not a bare table name.
    if (fDatamod->IsTablePresent(fDatamod->DBConnection(), QStringLiteral("select * from QV_REMOTE_INSTANCE")))
      bbGoRemote->setEnabled(false);
  });
  step(tr("Reading the settings"), [&] {
    state.INetMailSetting = fQVRegRdr->INetMailSetting();
    ApplyFieldLabels();
  });
  step(tr("Loading the database options"), [&] {
    if (options)
      state.NonCreatorModifyHistory = options->OptionByCode(8001)->BooleanValue();
  });
  step(tr("Reopening the contacts that were open"), [&] { reopenContacts(); });
  step(tr("Bringing the open windows to the front"), [&] { FormActivate(); });
  // Failed commands add their own lines to fStepErrors, so the replay must come before the message
  // that shows the list.
  step(tr("Handling mail-system commands"), [&] { replayQueuedCommands(); });
  step(tr("Building the menus of the database"), [&] { fCommands->DatabaseOpened(); });
  UpdateStatusBar();
  // Without a connection object the database counts as unsecured and the menu is hidden.
  const bool secured = fDatamod->DBConnection() && fDatamod->DBConnection()->Security();
  bsiSecurity->menuAction()->setVisible(secured);

  if (!fStepErrors.isEmpty())
    CustomMessageDlg(tr("The database \"%1\" is open, but preparing the window for it did not succeed in every "
                        "step:\n\n%2")
                         .arg(records.CurrentDBName, fStepErrors.join(QLatin1Char('\n'))),
                     mtError, mbOK);
  // Listeners are told after the error message has been closed, and also when steps failed.
  Q_EMIT DatabaseOpened();
  return true;
}

// The two questions run in opposite directions. With no mail program found, Yes means choosing
// another database and any other answer quits; both return false. After a failed access, Yes quits
// and No carries on; both return true, and the user's name, address and version keep their earlier
// values.
bool TfrmQVMain::setUpOutlook()
{
  const QString officeFolder = QVOfficeFolderFromCurVer(TQVMailSystems::OutlookCurVer());
  if (officeFolder.isEmpty()) {
    const int answer = CustomMessageDlg(
        tr("The Quorvane database you are using is currently configured to use "
           "Outlook. Outlook could not be found on this system. "
           "For collaboration to work properly, Outlook must be running. "
           "\r\r"
           "Do you wish to connect to a different Quorvane database?"),
        mtWarning, mbYes | mbNo);
    if (answer != mrYes) {
      CustomMessageDlg(tr("Exiting Quorvane."), mtInformation, mbOK);
      // The quit is queued, so it takes effect when the event loop next runs. The method still
      // returns and its callers finish in the ordinary way first.
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }
  // The object model stands on the post office and runs in this program:
  // nothing is started. The user's name and address come from its
  // namespace, the version from the model.
  QString name, address, error;
  if (!TQVMailSystems::OutlookCurrentUser(name, address, error)) {
    const int answer = CustomMessageDlg(
        tr("The Quorvane database you are using is currently configured to use "
           "Outlook. An error has occurred attempting to collaborate with "
           "Outlook: ") +
            error +
            tr(".\r\rNote: For collaboration to work properly, Outlook must be running. "
               "We highly recommend stopping Quorvane now, then start "
               "the Outlook application. Do you wish to do this now?"),
        mtWarning, mbYes | mbNo);
    if (answer == mrYes) {
      CustomMessageDlg(tr("Exiting Quorvane."), mtInformation, mbOK);
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return true;
  }
  QVMainState().CurrentUserEmail = address;
  fRecords.MailUserName = name;
  QVMainState().OutlookVersion = 14;
  return true;
}

void TfrmQVMain::replayQueuedCommands()
{
  const TQVQueueReplay replay =
      QVReplayQueuedCommands(fDatamod->GWEventQueueList, fDatamod->GWMsgQueueList, fDatamod->GWEmailMsgList,
                             fDatamod->GWOwnerEmailAddress, fQueuedCommandTarget);
  // Set when the queues held anything at all, even if each item was then rejected or failed.
  if (replay.HadItems)
    fQVJustOpened = true;
  // Malformed items are only logged, while commands that failed go on to the message the user
  // sees.
  if (replay.Rejected > 0)
    qWarning("%d queued mail-system command(s) were malformed and dropped", replay.Rejected);
  for (const QString &failure : replay.Failures)
    fStepErrors << tr("A queued mail-system command failed: %1").arg(failure);
}

void TfrmQVMain::reopenContacts()
{
  if (!fQVRegRdr->ReopenOpenContacts() || !QVShellHost())
    return;
  // A local list is walked, so events handled by processEvents below cannot change it in mid-loop.
  const QStringList keys = fQVRegRdr->ReOpenContacts();
  for (const QString &text : keys) {
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    // " 12 " is trimmed and opens contact 12; "abc" fails the conversion and "-1" is negative, so
    // both are skipped and the loop goes on.
    if (!ok || key < 0)
      continue;
    // Only the lowest bit of the rights counts: 6 & 1 is 0 and the contact is skipped, 7 & 1 is 1
    // and it is opened.
    if ((fDatamod->GetEffectiveRights(fDatamod->DBConnection(), key, QStringLiteral("QV_NAME")) & 1) == 0)
      continue;
    OpenContact(key, QString(), -1);
    activateWindow();
    QCoreApplication::processEvents();
  }
}

// Has to run while the contact windows are still listed, as Keys() is read from that list. A
// failure to store is logged and does not keep the user from leaving the database.
void TfrmQVMain::storeOpenContacts()
{
  TContactList *contacts = QVOpenWindowLists().ContactList;
  if (!contacts || fRecords.CurrentDBName.isEmpty() || !fQVRegRdr->ReopenOpenContacts())
    return;
  try {
    fQVRegRdr->SetReOpenContacts(contacts->Keys());
  } catch (const ERegistryException &e) {
    qWarning("The open contacts could not be stored: %s", qUtf8Printable(e.Message()));
  }
}

// Closes the contact windows one at a time from the front of the list. Each pass must shorten the
// list or return, otherwise the loop would not end. False comes back only for crAsk, when a window
// stays open; the windows closed before it are not opened again.
bool TfrmQVMain::closeDatabaseWindows(TCloseRefused aRefused)
{
  TQVOpenWindowLists &lists = QVOpenWindowLists();
  if (lists.GroupList)
    lists.GroupList->CloseAll();
  if (lists.FilterList)
    lists.FilterList->CloseAll();
  if (lists.CallList)
    lists.CallList->CloseAll();
  TContactList *contacts = lists.ContactList;
  if (!contacts)
    return true;
  while (contacts->Count() > 0) {
    // The guarded pointer turns null if the window is deleted while closing, so it has to be
    // tested again after each call that may close it.
    QPointer<QWidget> window = contacts->Window(0);
    if (!window) {
      contacts->RemoveContactByIndex(0);
      continue;
    }
    window->close();
    // Success is judged by the window being gone or off the list, not by what close() returns.
    if (!window || contacts->IndexOfWindow(window) < 0)
      continue;
    // The window refused: its input could not be saved (an empty display
    // name, a failed save). A window let go of while another database is
    // opened would save that input into the other database later.
    auto *unsaved = dynamic_cast<IQVUnsavedInputWindow *>(window.data());
    // Only a window that implements IQVUnsavedInputWindow can be closed without saving. With crAsk
    // the user must agree first; with crDropInput no question is asked.
    if (unsaved && (aRefused == crDropInput || (aRefused == crAsk && askDropInput(window)))) {
      unsaved->CloseWithoutSaving();
      if (!window || contacts->IndexOfWindow(window) < 0)
        continue;
    }
    if (aRefused == crAsk) {
      TQVWindowList::BringToFront(window);
      return false;
    }
    // In the modes that do not ask, a window that still refuses is taken off the list although it
    // exists, which lets the loop go on to the next one.
    contacts->RemoveContactByIndex(contacts->IndexOfWindow(window));
  }
  return true;
}

bool TfrmQVMain::askDropInput(QWidget *aWindow)
{
  return CustomMessageDlg(tr("The window \"%1\" could not be closed, so no other database can be opened yet.\n\n"
                             "Close it without saving its changes? Choose No to keep the window open and the "
                             "current database in use.")
                              .arg(aWindow->windowTitle()),
                          mtConfirmation, mbYes | mbNo) == mrYes;
}

// The open contacts are stored first, since closing empties the list they are read from. On false
// the current database must stay in use, because a window still holds input for it.
bool TfrmQVMain::leaveDatabase()
{
  storeOpenContacts();
  return closeDatabaseWindows(crAsk);
}

void TfrmQVMain::applyViewTabOptions()
{
  const TQVViewTabOptions &tabs = QVMainState().ViewTabs;
  // Options and tabs are matched by position, and the shorter side sets the limit: with four
  // options and three tabs, only positions 0 to 2 are set.
  for (int i = 0; i < int(tabs.size()) && i < pcMain->count(); ++i) {
    pcMain->setTabText(i, tabs[i].Caption);
    pcMain->setTabVisible(i, tabs[i].Visible);
  }
}

// Only loads the words; ApplyFieldLabels puts them on screen and therefore has to be called
// afterwards.
void TfrmQVMain::LoadFieldLabels()
{
  if (TQVDBDataFiller *filler = fDatamod->DataFiller())
    if (TQVOptionManager *options = filler->OptionManager())
      QVLoadFieldLabels(*options);
}

// Can be repeated at any time, since the two command captions are built afresh from the translated
// text. Retranslate depends on this after a change of language.
void TfrmQVMain::ApplyFieldLabels()
{
  const TQVRecords &records = fRecords;
  // The words go into the built-in captions, not into those of the
  // database opened before, which no longer hold "Person" or "Company".
  // Without a database's words the built-in ones stay.
  const auto word = [&records](int aCode, const QString &aBuiltIn) {
    const QString w = records.DBWord(aCode);
    return w.isEmpty() ? aBuiltIn : w;
  };
  // If word 2001 is "Client", "New &Person (Full Add)" becomes "New &Client (Full Add)", with the
  // access key mark kept. A translated caption that does not contain "Person" is left as it is.
  if (auto *person = findChild<QAction *>(QStringLiteral("bbNewPersonFullAdd")))
    person->setText(tr("New &Person (Full Add)").replace(QStringLiteral("Person"), word(2001, QStringLiteral("Person"))));
  if (auto *company = findChild<QAction *>(QStringLiteral("bbNewCompanyFullAdd")))
    company->setText(
        tr("New &Company (Full Add)").replace(QStringLiteral("Company"), word(2002, QStringLiteral("Company"))));
  // The fallback here is the tab's present text, so a caption set by applyViewTabOptions survives
  // unless the database has a word 2404, which then takes precedence.
  pcMain->setTabText(vtOpportunities, word(2404, pcMain->tabText(vtOpportunities)));
  // The contact grid names its columns, sort fields and menu items with
  // the same words.
  if (auto *grid = findChild<TfrmMainGridEV *>())
    grid->UseFieldNameDescriptions();
}
