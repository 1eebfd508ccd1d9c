/*
 * Builds the main window and drives the life of the one database it shows. Opening runs in two
 * stages: ConnectDatabase makes the connection and records its name, then UpdateForOpenedDb reads
 * the options, switches the window to its open state and reopens the stored contacts. Before a
 * switch, leaveDatabase stores the open contacts and closes the old database's windows; a refusal
 * there cancels the switch. The current name, mail mode and window lists are shared through
 * QVRecords, QVMainState and QVOpenWindowLists. Preparation steps run under step(), which gathers
 * failures in fStepErrors for one message at the end.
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

namespace {


// "&" marks an access key in a menu caption; a database name is shown as
// it is.
QString menuText(QString aText)
{
  // "R&D" becomes "R&&D", which the menu draws as "R&D" without an access key.
  return aText.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The view tabs and their object names, in the order of the view options.
const char *const kViewTabNames[] = {"tsContacts", "tsDefaultGF", "tsGroupsFilters", "tsOpportunities",
                                     "tsCallLists"};

} // namespace

TfrmQVMain::TfrmQVMain(TQVDatamod *aDatamod, QWidget *aParent) : QMainWindow(aParent), fDatamod(aDatamod)
{
  setObjectName(QVShellReg::MainFormName);
  // Widgets and actions must exist before FormCreate: it hands bsiWindow, bbTile and bbCascade to
  // the contact list and ends in SetNoDatabaseState, which touches menus, tabs and status panels.
  createWidgets();
  createActions();
  FormCreate();
  TFormUtilities::ReturnFocusToMainWindow(this);
}

TfrmQVMain::~TfrmQVMain()
{
  // FormClose sets fClosed, so a window that was closed does not shut down twice, while one
  // destroyed without a close event still stores its state and frees the lists.
  if (!fClosed)
    FormClose();
}

void TfrmQVMain::OpenContact(int aKey, const QString &aTabName, int aOppKey)
{
  // Without an installed host the request is dropped silently.
  if (IQVShellHost *host = QVShellHost())
    host->OpenContact(aKey, aTabName, aOppKey);
}

// -- Building the window -----------------------------------------------------

void TfrmQVMain::createWidgets()
{
  resize(1000, 700);
  pcMain = new QTabWidget(this);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  // The built-in captions until a database gives its own.
  const QString captions[] = {tr("Contacts"), tr("Default Group/Filter"), tr("Groups and Filters"),
                              tr("Opportunities"), tr("Call Lists")};
  // Walks captions in step with kViewTabNames, so both arrays need the same length and order.
  // applyViewTabOptions later relies on the same positions.
  int tab = 0;
  for (const char *name : kViewTabNames) {
    auto *page = new QWidget(pcMain);
    page->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(page);
    pcMain->addTab(page, captions[tab++]);
  }
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  lblNoDatabase = new QLabel(tr("No database is open. Open one with Open Database or Reopen Database in the File "
                                "menu, or make a new one with New Database."),
                             central);
  lblNoDatabase->setObjectName(QStringLiteral("lblNoDatabase"));
  lblNoDatabase->setAlignment(Qt::AlignCenter);
  lblNoDatabase->setWordWrap(true);
  layout->addWidget(lblNoDatabase);
  layout->addWidget(pcMain, 1);
  setCentralWidget(central);

  auto *bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("sbMain"));
  setStatusBar(bar);
  // Each entry pairs the member to fill with its minimum width in pixels; the loop creates the
  // label and stores it through the pointer.
  const std::pair<QLabel **, int> panels[] = {
      {&sbPanelDb, 325}, {&sbPanelSelected, 100}, {&sbPanelTotal, 90}, {&sbPanelUser, 50}};
  int number = 1;
  for (const auto &[panel, width] : panels) {
    *panel = new QLabel(bar);
    (*panel)->setObjectName(QStringLiteral("sbPanel%1").arg(number++));
    (*panel)->setMinimumWidth(width);
    // Only the database panel gets a stretch factor, so it takes the spare width of the bar.
    bar->addWidget(*panel, panel == &sbPanelDb ? 1 : 0);
  }
}

void TfrmQVMain::createActions()
{
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("Main Menu"));
  // A null parent puts the menu on the menu bar itself; otherwise it becomes a submenu.
  const auto menu = [this](QMenu *aParent, const char *aName, const QString &aCaption) {
    QMenu *m = aParent ? aParent->addMenu(aCaption) : menuBar()->addMenu(aCaption);
    m->setObjectName(QString::fromLatin1(aName));
    return m;
  };
  const auto action = [this](QMenu *aMenu, const char *aName, const QString &aCaption,
                             const QKeySequence &aShortcut = QKeySequence()) {
    // The window owns the action, not the menu, so clearing a menu takes the action out of it
    // without deleting the object the member points to.
    auto *a = new QAction(aCaption, this);
    a->setObjectName(QString::fromLatin1(aName));
    a->setShortcut(aShortcut);
    aMenu->addAction(a);
    return a;
  };

  bsiFile = menu(nullptr, "bsiFile", tr("&File"));
  bbNewDatabase = action(bsiFile, "bbNewDatabase", tr("&New Database"));
  bbOpenDatabase = action(bsiFile, "bbOpenDatabase", tr("&Open Database"), QKeySequence(tr("Ctrl+O")));
  bbEditDbList = action(bsiFile, "bbEditDbList", tr("&Edit Database List"));
  bsiReopenDatabase = menu(bsiFile, "bsiReopenDatabase", tr("&Reopen Database"));
  bsiFile->addSeparator();
  bsiSecurity = menu(bsiFile, "bsiSecurity", tr("&Security"));
  bbShowRootRights = action(bsiSecurity, "bbShowRootRights", tr("Show Root Effective Rights"));
  bsiFile->addSeparator();
  bbExit = action(bsiFile, "bbExit", tr("E&xit"));

  bsiEdit = menu(nullptr, "bsiEdit", tr("&Edit"));
  bsiView = menu(nullptr, "bsiView", tr("&View"));
  bsiFilters = menu(nullptr, "bsiFilters", tr("F&ilters"));
  bsiGroups = menu(nullptr, "bsiGroups", tr("&Groups"));
  bsiCallList = menu(nullptr, "bsiCallList", tr("C&all List"));
  bsiEvents = menu(nullptr, "bsiEvents", tr("Eve&nts"));
  bsiTools = menu(nullptr, "bsiTools", tr("&Tools"));
  bbGoRemote = action(bsiTools, "bbGoRemote", tr("&Go Remote"), QKeySequence(tr("Ctrl+Alt+G")));
  bbSynchronize = action(bsiTools, "bbSynchronize", tr("S&ynchronize"), QKeySequence(tr("Ctrl+Y")));
  bsiReports = menu(nullptr, "bsiReports", tr("&Reports"));
  bsiBookmarks = menu(nullptr, "bsiBookmarks", tr("&Bookmarks"));
  // Never shown: the contact-window list fills it.
  bsiWindow = menu(nullptr, "bsiWindow", tr("&Window"));
  bsiWindow->menuAction()->setVisible(false);
  bbCascade = new QAction(tr("&Cascade"), this);
  bbCascade->setObjectName(QStringLiteral("bbCascade"));
  bbTile = new QAction(tr("&Tile"), this);
  bbTile->setObjectName(QStringLiteral("bbTile"));
  bsiLanguages = menu(nullptr, "bsiLanguages", tr("&Languages"));
  bsiHelp = menu(nullptr, "bsiHelp", tr("&Help"));

  // Registered commands are switched together when a database opens or closes. New, Open, Edit
  // Database List, Reopen and Exit stay out, because they must work without a database.
  for (QAction *a : {bbShowRootRights, bbGoRemote, bbSynchronize})
    RegisterDatabaseCommand(a);
  // A menu is disabled through its menuAction, which closes off all its entries at once.
  for (QMenu *m : {bsiSecurity, bsiEdit, bsiView, bsiFilters, bsiGroups, bsiCallList, bsiEvents, bsiTools,
                   bsiReports, bsiBookmarks, bsiWindow})
    RegisterDatabaseCommand(m->menuAction());

  connect(bbNewDatabase, &QAction::triggered, this, &TfrmQVMain::NewDatabaseClick);
  connect(bbOpenDatabase, &QAction::triggered, this, &TfrmQVMain::OpenDatabaseClick);
  connect(bbEditDbList, &QAction::triggered, this, &TfrmQVMain::EditDbListClick);
  connect(bbShowRootRights, &QAction::triggered, this, [this] { fDatamod->ShowCUEffectiveRights(); });
  connect(bbExit, &QAction::triggered, this, &QWidget::close);
  connect(bbGoRemote, &QAction::triggered, this, [] { ShowGoRemoteWizard(); });
  connect(bbSynchronize, &QAction::triggered, this, [this] {
    ShowRemoteSyncWizard();
    RefreshReopenCheckMarks();
    // Contacts the run brought in or changed show in the grid at once.
    if (auto *grid = findChild<TfrmMainGridEV *>(); grid && fDatabaseOpen)
      grid->RefreshGrid();
    // The counts are read at this moment, so the update comes after the grid refresh.
    UpdateStatusBar();
  });
  // The rest of the menus and the tool bars come from the command table.
  fCommands = new TQVMainCommands(this, fDatamod);
}

void TfrmQVMain::RegisterDatabaseCommand(QAction *aAction)
{
  // Null and repeated registrations are ignored, so callers may register the same action again.
  if (aAction && !fDatabaseCommands.contains(aAction)) {
    fDatabaseCommands << aAction;
    // The present state is applied at once; otherwise a command registered while a database is
    // open would keep its own state until the next switch.
    aAction->setEnabled(fDatabaseOpen);
  }
}

void TfrmQVMain::FormCreate()
{
  // Comes first because SetCaption, called next, goes through this reader.
  fQVRegRdr = std::make_unique<TQVRegRdr>();
  SetCaption(QStringLiteral("Quorvane"));
  QVMainState().Collaboration.reset();

  TQVOpenWindowLists &lists = QVOpenWindowLists();
  // The lists are owned through plain pointers in a shared structure. FormClose deletes them and
  // resets the structure.
  lists.ContactList = new TContactList(bsiWindow, bbTile, bbCascade);
  // The callback captures this window, so the contact list must not outlive it; FormClose deletes
  // the list before the window goes.
  lists.ContactList->SetNameOfKey([this](int aKey) { return fDatamod->GetContactDisplayNameFromKey(aKey); });
  lists.GroupList = new TGlbGroupList;
  lists.FilterList = new TGlbFilterList;
  lists.CallList = new TGlbCallList;
  lists.TaskList = new TTaskList;

  TWinUtils::SetApplicationHelpFile(THTMLhelpRouter::ApplicationHelpFile());
  // A router that already exists is used as it is. Only one created here belongs to the window and
  // is released in FormClose.
  if (!THTMLhelpRouter::Instance())
    fHelpRouter = std::make_unique<THTMLhelpRouter>();
  SetNoDatabaseState();
}

void TfrmQVMain::SetCaption(const QString &aCaption)
{
  // The title is set before the registry is written, so a failed write costs only the stored copy.
  setWindowTitle(aCaption);
  try {
    fQVRegRdr->SetQVCaption(aCaption);
  } catch (const ERegistryException &e) {
    qWarning("The window caption could not be stored for later starts: %s", qUtf8Printable(e.Message()));
  }
}

void TfrmQVMain::WMRestoreInstance()
{
  // Every minimized window of the program comes back, as the windows of a
  // restored application do.
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isMinimized())
      window->showNormal();
  // The loop above handles minimized windows only; show also brings back a hidden main window
  // before it is raised and activated.
  show();
  raise();
  activateWindow();
  qInfo("Quorvane: brought to the front by another start");
}

// -- Show, activate, close ---------------------------------------------------

void TfrmQVMain::showEvent(QShowEvent *aEvent)
{
  QMainWindow::showEvent(aEvent);
  // Show events come again whenever a hidden window is shown; the flag limits the start-up work to
  // the first one.
  if (fShown)
    return;
  // Set before FormShow runs, because dialogs opened there process events, and another show event
  // must not start the work again.
  fShown = true;
  FormShow();
}

void TfrmQVMain::FormShow()
{
  firstRunScan();
  restoreBarLayout();
  CreateFillReopenDbList();
  // Arms FormActivate for one round of bringing windows forward. It is set before the database
  // opens, since UpdateForOpenedDb calls FormActivate itself.
  fQVJustOpened = true;
  // The splash wraps the whole opening, and runOpenCommand inside it turns a standard exception
  // into a report, so FormShow goes on to enable the commands below.
  RunWithSplash([this] { runOpenCommand(QStringLiteral("OpenLastDatabase"), [this] { OpenLastDatabase(); }); });
  for (QAction *a : {bbNewDatabase, bbOpenDatabase, bbEditDbList, bsiReopenDatabase->menuAction()})
    a->setEnabled(true);
  if (fDatabaseOpen)
    bbShowRootRights->setEnabled(true);
  Q_EMIT FormShown();
}

void TfrmQVMain::firstRunScan()
{
  TVZRegistry reg;
  // Without the root key there is no first-run mark to read, and no scan is offered.
  if (!reg.OpenKeyReadOnly(QVRegKey::Root))
    return;
  // The mark counts in either case, "y" or "Y"; a missing value means this is not the first run.
  const bool firstTime =
      reg.ValueExists(QVShellReg::FirstTime) && reg.ReadString(QVShellReg::FirstTime).toUpper() == QLatin1String("Y");
  reg.CloseKey();
  if (!firstTime)
    return;
  // The mark is cleared before the scan, so an interrupted scan does not come back at each start.
  // If the write fails, the scan still runs now and will run again next time.
  try {
    if (reg.OpenKey(QVRegKey::Root, false))
      reg.WriteString(QVShellReg::FirstTime, QStringLiteral("N"));
  } catch (const ERegistryException &e) {
    qWarning("The first-run mark could not be stored: %s", qUtf8Printable(e.Message()));
  }
  ShowScanDetachedDB();
}

void TfrmQVMain::restoreBarLayout()
{
  // Kept in a member because saveBarLayout writes to the same key at the end.
  crp_QVMain = QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') +
               QVShellReg::MainFormName + QLatin1Char('\\') + QVShellReg::MainBarManager;
  TVZRegistry reg;
  // restoreState matches bars by object name, so the bars have to exist before this point.
  if (reg.OpenKeyReadOnly(crp_QVMain) && reg.ValueExists(QVShellReg::BarLayout))
    restoreState(reg.ReadBinaryData(QVShellReg::BarLayout));
}

void TfrmQVMain::saveBarLayout()
{
  // The path is empty until restoreBarLayout has run, so a window that was never shown does not
  // replace the stored layout with the built-in one.
  if (crp_QVMain.isEmpty())
    return;
  try {
    TVZRegistry reg;
    if (reg.OpenKey(crp_QVMain, true))
      reg.WriteBinaryData(QVShellReg::BarLayout, saveState());
  } catch (const ERegistryException &e) {
    qWarning("The layout of menus and tool bars could not be saved: %s", qUtf8Printable(e.Message()));
  }
}

void TfrmQVMain::changeEvent(QEvent *aEvent)
{
  QMainWindow::changeEvent(aEvent);
  // The event arrives both when the window gains and when it loses activation; only gaining it
  // counts.
  if (aEvent->type() == QEvent::ActivationChange && isActiveWindow())
    FormActivate();
}

void TfrmQVMain::FormActivate()
{
  // Before the main window is on the screen and active, raising the
  // reopened windows would leave them behind it once it maps; its first
  // activation brings them forward instead.
  if (!fQVJustOpened || !isActiveWindow())
    return;
  // Cleared before anything is raised, because raising other windows changes the activation and
  // can lead back here.
  fQVJustOpened = false;
  TQVOpenWindowLists &lists = QVOpenWindowLists();
  if (lists.ContactList)
    lists.ContactList->BringAllToFront();
  if (lists.TaskList)
    lists.TaskList->BringAllToFront();
}

void TfrmQVMain::closeEvent(QCloseEvent *aEvent)
{
  // A second close event skips the shutdown, whose lists are already gone by then.
  if (!fClosed)
    FormClose();
  aEvent->accept();
}

void TfrmQVMain::FormClose()
{
  // Set first, so that a close event or the destructor arriving later finds the shutdown already
  // begun.
  fClosed = true;
  fHelpRouter.reset();
  try {
    // OpenLastDatabase reads this name at the next start and uses it only when automatic loading
    // is on.
    fQVRegRdr->SetLastConnectedDb(QVRecords().CurrentDBName);
  } catch (const ERegistryException &e) {
    qWarning("The last connected database could not be stored: %s", qUtf8Printable(e.Message()));
  }
  // Has to run before the windows close, because the keys are taken from the contact list, which
  // closing empties.
  storeOpenContacts();
  // The program ends with its database: a refusing window keeps its input
  // and stays open on the same database.
  closeDatabaseWindows(crLetGo);
  // Deleted only after closeDatabaseWindows, which works through these lists.
  TQVOpenWindowLists &lists = QVOpenWindowLists();
  delete lists.ContactList;
  delete lists.GroupList;
  delete lists.FilterList;
  delete lists.CallList;
  delete lists.TaskList;
  // Nulls the deleted pointers, since FormActivate and closeDatabaseWindows test them before use.
  lists = TQVOpenWindowLists();
  saveBarLayout();
  QVMainState().Collaboration.reset();
}

// -- Opening a database ------------------------------------------------------

void TfrmQVMain::OpenLastDatabase()
{
  // Switched-off automatic loading is treated like an empty name: nothing is opened and the window
  // goes to its no-database state.
  const QString name = fQVRegRdr->AutoLoadDb() ? fQVRegRdr->LastConnectedDb() : QString();
  if (name.isEmpty() || !OpenRegisteredDatabase(name) || !UpdateForOpenedDb())
    SetNoDatabaseState();
}

bool TfrmQVMain::OpenRegisteredDatabase(const QString &aName)
{
  const bool opened =
      ConnectDatabase(fQVRegRdr->GetDBProvider(aName), fQVRegRdr->GetDBServer(aName), fQVRegRdr->GetDBName(aName),
                      fQVRegRdr->GetDBPassword(aName), fQVRegRdr->GetDBUserName(aName));
  // ConnectDatabase leaves the name read from the connection. The registered name replaces it,
  // because RefreshReopenCheckMarks compares names and the mark should fall on the entry that was
  // chosen.
  QVRecords().CurrentDBName = opened ? aName : QString();
  return opened;
}

bool TfrmQVMain::ConnectDatabase(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                                 const QString &aPassword, const QString &aUserName)
{
  // An empty string means success from here on. For SQLite the server value is the path of the
  // database file.
  QString error;
  // Opening a file that is not there would lay down an empty database in
  // its place; say instead that it is missing.
  if (TQVDatamod::GetProviderTypeFromString(aProvider) == ptSQLite && !QFileInfo(aServer).isFile())
    error = tr("The database file \"%1\" does not exist.").arg(aServer);
  else
    error = fDatamod->ConnectToDatabase(aProvider, aServer, aUserName, aPassword, aDatabase, false);
  if (error.isEmpty()) {
    // The name comes from the live connection, not from aDatabase, and becomes the key under which
    // the database is listed.
    const QString name = fDatamod->GetDatabaseName(fDatamod->DBConnection());
    QVRecords().CurrentDBName = name;
    try {
      // A failure here costs only the list entry: the connection stands and the method still
      // returns true.
      fQVRegRdr->AddConnectedDb(name, aProvider, aServer, aUserName, aPassword, aDatabase);
    } catch (const ERegistryException &e) {
      qWarning("The database could not be added to the list of databases: %s", qUtf8Printable(e.Message()));
    }
    return true;
  }
  // Cleared before the check marks are refreshed, so that no entry stays marked for a database
  // that did not open.
  QVRecords().CurrentDBName.clear();
  SetNoDatabaseState();
  RefreshReopenCheckMarks();
  // The message comes last, so the window behind it already shows that no database is open.
  showConnectError(aProvider, aServer, aUserName, aDatabase, error);
  return false;
}

void TfrmQVMain::showConnectError(const QString &aProvider, const QString &aServer, const QString &aUserName,
                                  const QString &aDatabase, const QString &aError)
{
  // All five values go in through one arg call, so a "%1" inside a path or an error text is not
  // taken for a placeholder.
  CustomMessageDlg(tr("Connecting to database Provider: %1, Server: %2, User Name: %3, DB Name: %4 "
                      "returned the following error message: \n%5")
                       .arg(aProvider, aServer, aUserName, aDatabase, aError),
                   mtError, mbOK);
}

void TfrmQVMain::step(const QString &aWhat, const std::function<void()> &aStep)
{
  // Nothing thrown by a step gets out, so later steps still run. A step "Reading the settings"
  // that throws "no key" adds "Reading the settings: no key"; a throw of another type adds the
  // step's name alone. Callers clear fStepErrors before the first step and show it after the last.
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
  TQVMainState &state = QVMainState();
  TQVRecords &records = QVRecords();
  // Both the filler and its option manager can be null. The mode then falls back to cmNone and the
  // options step does nothing.
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  // The one reason for returning false. Errors caught by step() are only noted, and the opening
  // goes on.
  bool outlookFailed = false;

  step(tr("Setting up collaboration"), [&] {
    // The state is put back to no collaboration first, so an early return or an exception in this
    // step does not leave the previous database's mail object in place.
    state.OutlookMode = false;
    records.NoCollaborationMode = true;
    state.Collaboration.reset();
    // With this argument the defaults just set remain, and the database's mail option is not read.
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
    // Built with the mode in use, while SetWantedMode keeps the one the database asks for. A
    // GroupWise database without a client gets cmNone here and cmGW as the wanted mode.
    state.Collaboration = std::make_unique<TQVCollaboration>(mode, nullptr, filler);
    state.Collaboration->SetWantedMode(wanted);
    QString email, name;
    if (mode == cmOL) {
      state.OutlookMode = true;
      if (!setUpOutlook()) {
        outlookFailed = true;
        // Leaves only the lambda; the flag carries the result out to the check after the step.
        return;
      }
      // setUpOutlook sets version 14 once it has the user's details, so this login is then
      // skipped. After an error it leaves the version as it was, and the login is tried if that is
      // below 12.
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
    // Sets the tab captions from the options. Callers run ApplyFieldLabels afterwards, which may
    // replace the Opportunities caption with the database's own word.
    applyViewTabOptions();
  });
  return !outlookFailed;
}

void TfrmQVMain::ReloadDatabaseOptions()
{
  // Reads the options again for the open database without touching its windows or contacts;
  // without one there is nothing to read.
  if (!fDatabaseOpen)
    return;
  fStepErrors.clear();
  // readDatabaseOptions sets this name only when a mail user is found. Without clearing it, the
  // status bar could keep the name from an earlier mail mode.
  QVRecords().MailUserName.clear();
  if (!readDatabaseOptions())
    return;
  step(tr("Loading the database options"), [&] {
    if (TQVOptionManager *options = fDatamod->DataFiller() ? fDatamod->DataFiller()->OptionManager() : nullptr)
      QVMainState().NonCreatorModifyHistory = options->OptionByCode(8001)->BooleanValue();
  });
  ApplyFieldLabels();
  // Follows the reading of the options, because the commands look at values such as
  // MassFaxAvailable while they are being built.
  step(tr("Building the menus of the database"), [&] { fCommands->DatabaseOpened(); });
  UpdateStatusBar();
  if (!fStepErrors.isEmpty())
    CustomMessageDlg(tr("The options of the database \"%1\" could not be read again in every step:\n\n%2")
                         .arg(QVRecords().CurrentDBName, fStepErrors.join(QLatin1Char('\n'))),
                     mtError, mbOK);
}

bool TfrmQVMain::UpdateForOpenedDb()
{
  // Expects a connection already made by ConnectDatabase. False means the user is not to work with
  // this database, and callers then show the no-database state; failed steps are reported but
  // still give true.
  fStepErrors.clear();
  if (!readDatabaseOptions())
    return false;
  TQVMainState &state = QVMainState();
  TQVRecords &records = QVRecords();
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  // Every switch closes the windows before it connects; one still open here
  // belongs to the previous database, and saving it would write into this
  // one.
  step(tr("Closing the windows of the previous database"), [&] { closeDatabaseWindows(crDropInput); });
  RefreshReopenCheckMarks();
  // Turns on the registered commands, so the steps below that switch single commands off again
  // have to follow it.
  SetDatabaseOpenState();
  // The presence of the table turns Go Remote off, after SetDatabaseOpenState may have enabled it.
  step(tr("Checking for a remote copy"), [&] {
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
  // Comes after the mail mode, field words and history option have been loaded, so the reopened
  // windows meet the state of this database.
  step(tr("Reopening the contacts that were open"), [&] { reopenContacts(); });
  // Does nothing while the main window is not active; the flag then stays set and its first
  // activation does the work.
  step(tr("Bringing the open windows to the front"), [&] { FormActivate(); });
  // Failures inside the replay are added to fStepErrors, so it has to run before the message below
  // is put together.
  step(tr("Handling mail-system commands"), [&] { replayQueuedCommands(); });
  step(tr("Building the menus of the database"), [&] { fCommands->DatabaseOpened(); });
  // The selected and total counts come from fCommands, so the bar is filled after the menus have
  // been built.
  UpdateStatusBar();
  // The Security menu shows only for a connection that has security; this is decided anew for each
  // database.
  const bool secured = fDatamod->DBConnection() && fDatamod->DBConnection()->Security();
  bsiSecurity->menuAction()->setVisible(secured);

  if (!fStepErrors.isEmpty())
    CustomMessageDlg(tr("The database \"%1\" is open, but preparing the window for it did not succeed in every "
                        "step:\n\n%2")
                         .arg(records.CurrentDBName, fStepErrors.join(QLatin1Char('\n'))),
                     mtError, mbOK);
  // Emitted after the error message has been dismissed, and also when some steps failed.
  Q_EMIT DatabaseOpened();
  return true;
}

bool TfrmQVMain::setUpOutlook()
{
  // Returns true to go on with this database, even if the mail user is unknown, and false to give
  // it up.
  const QString officeFolder = QVOfficeFolderFromCurVer(TQVMailSystems::OutlookCurVer());
  if (officeFolder.isEmpty()) {
    const int answer = CustomMessageDlg(
        tr("The Quorvane database you are using is currently configured to use "
           "Outlook. Outlook could not be found on this system. "
           "For collaboration to work properly, Outlook must be running. "
           "\r\r"
           "Do you wish to connect to a different Quorvane database?"),
        mtWarning, mbYes | mbNo);
    // Yes means choosing another database, so the program stays; any other answer ends it. Both
    // ways return false.
    if (answer != mrYes) {
      CustomMessageDlg(tr("Exiting Quorvane."), mtInformation, mbOK);
      // Queued, so the current opening can unwind first. A direct quit before the application's
      // event loop has started would have no effect.
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }
  // The object model stands on the post office and runs in this program:
  // nothing is started. The user's name and address come from its
  // namespace, the version from the model.
  QString name, address, error;
  // Unlike the question above, Yes here means stopping the program.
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
    // Reached after either answer: the database goes on opening without the user's name and
    // address.
    return true;
  }
  QVMainState().CurrentUserEmail = address;
  QVRecords().MailUserName = name;
  // A value of 12 or more keeps readDatabaseOptions from calling Login, which would fill in the
  // same name and address again.
  QVMainState().OutlookVersion = 14;
  return true;
}

void TfrmQVMain::replayQueuedCommands()
{
  const TQVQueueReplay replay =
      QVReplayQueuedCommands(fDatamod->GWEventQueueList, fDatamod->GWMsgQueueList, fDatamod->GWEmailMsgList,
                             fDatamod->GWOwnerEmailAddress, fQueuedCommandTarget);
  // Replayed commands may have opened windows, so the next activation is asked to bring the
  // windows forward once more.
  if (replay.HadItems)
    fQVJustOpened = true;
  // Malformed commands go to the log only, while commands that failed are shown to the user
  // through fStepErrors.
  if (replay.Rejected > 0)
    qWarning("%d queued mail-system command(s) were malformed and dropped", replay.Rejected);
  for (const QString &failure : replay.Failures)
    fStepErrors << tr("A queued mail-system command failed: %1").arg(failure);
}

void TfrmQVMain::reopenContacts()
{
  // Without a host no contact window could open, so the stored keys are not even read.
  if (!fQVRegRdr->ReopenOpenContacts() || !QVShellHost())
    return;
  const QStringList keys = fQVRegRdr->ReOpenContacts();
  for (const QString &text : keys) {
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    // " 17" gives 17 and is opened, and 0 passes too; "abc" and "-1" are skipped without stopping
    // the rest.
    if (!ok || key < 0)
      continue;
    // The lowest bit of the rights on QV_NAME must be set: 5 (binary 101) lets the contact open, 6
    // (binary 110) skips it. The parentheses matter, since == binds tighter than &.
    if ((fDatamod->GetEffectiveRights(fDatamod->DBConnection(), key, QStringLiteral("QV_NAME")) & 1) == 0)
      continue;
    // Passes no tab name, and -1 for no opportunity.
    OpenContact(key, QString(), -1);
    activateWindow();
    // Lets each window paint before the next one opens. It also delivers other events, so the user
    // can act between two contacts; the loop runs over its own copy of the keys.
    QCoreApplication::processEvents();
  }
}

void TfrmQVMain::storeOpenContacts()
{
  TContactList *contacts = QVOpenWindowLists().ContactList;
  // With no database open the stored keys are left alone, so an empty contact list does not
  // overwrite them.
  if (!contacts || QVRecords().CurrentDBName.isEmpty() || !fQVRegRdr->ReopenOpenContacts())
    return;
  try {
    fQVRegRdr->SetReOpenContacts(contacts->Keys());
  } catch (const ERegistryException &e) {
    qWarning("The open contacts could not be stored: %s", qUtf8Printable(e.Message()));
  }
}

bool TfrmQVMain::closeDatabaseWindows(TCloseRefused aRefused)
{
  // aRefused decides what happens to a contact window that will not close: crAsk asks and can stop
  // the whole operation, crDropInput discards the input, crLetGo leaves the window open and only
  // forgets it. Only crAsk can return false.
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
  // Takes the first entry until none is left, because closing changes the list and an index kept
  // across passes would go wrong. Each pass removes an entry or returns.
  while (contacts->Count() > 0) {
    // Guarded, because close() may delete the window; the pointer then turns null instead of
    // dangling.
    QPointer<QWidget> window = contacts->Window(0);
    if (!window) {
      // The window is gone but its entry remained; without removing it the loop would never end.
      contacts->RemoveContactByIndex(0);
      continue;
    }
    window->close();
    // A window that is destroyed or no longer listed counts as closed.
    if (!window || contacts->IndexOfWindow(window) < 0)
      continue;
    // The window refused: its input could not be saved (an empty display
    // name, a failed save). A window let go of while another database is
    // opened would save that input into the other database later.
    auto *unsaved = dynamic_cast<IQVUnsavedInputWindow *>(window.data());
    // The question is asked only for crAsk, and only if the window can drop its input. crLetGo
    // passes by, so the input is kept.
    if (unsaved && (aRefused == crDropInput || (aRefused == crAsk && askDropInput(window)))) {
      unsaved->CloseWithoutSaving();
      if (!window || contacts->IndexOfWindow(window) < 0)
        continue;
    }
    // Reached when the user chose No, when the window has no way to drop its input, or when it is
    // still listed after dropping it. Windows closed earlier in the run stay closed.
    if (aRefused == crAsk) {
      TQVWindowList::BringToFront(window);
      return false;
    }
    // Removes only the entry, which lets the loop end; the window itself stays on the screen.
    contacts->RemoveContactByIndex(contacts->IndexOfWindow(window));
  }
  return true;
}

bool TfrmQVMain::askDropInput(QWidget *aWindow)
{
  // Only Yes gives consent, so any other result keeps the input and the current database.
  return CustomMessageDlg(tr("The window \"%1\" could not be closed, so no other database can be opened yet.\n\n"
                             "Close it without saving its changes? Choose No to keep the window open and the "
                             "current database in use.")
                              .arg(aWindow->windowTitle()),
                          mtConfirmation, mbYes | mbNo) == mrYes;
}

bool TfrmQVMain::leaveDatabase()
{
  // The keys are read while the contacts are still open. If closing is then refused, the stored
  // list stays and is written anew at the next attempt.
  storeOpenContacts();
  return closeDatabaseWindows(crAsk);
}

void TfrmQVMain::applyViewTabOptions()
{
  const TQVViewTabOptions &tabs = QVMainState().ViewTabs;
  // Options and tabs are matched by position, and the shorter of the two sets the end.
  for (int i = 0; i < int(tabs.size()) && i < pcMain->count(); ++i) {
    pcMain->setTabText(i, tabs[i].Caption);
    pcMain->setTabVisible(i, tabs[i].Visible);
  }
}

void TfrmQVMain::LoadFieldLabels()
{
  // Only loads the words; ApplyFieldLabels puts them on the screen. Without a filler or option
  // manager nothing is loaded.
  if (TQVDBDataFiller *filler = fDatamod->DataFiller())
    if (TQVOptionManager *options = filler->OptionManager())
      QVLoadFieldLabels(*options);
}

void TfrmQVMain::ApplyFieldLabels()
{
  const TQVRecords &records = QVRecords();
  // The words go into the built-in captions, not into those of the
  // database opened before, which no longer hold "Person" or "Company".
  // Without a database's words the built-in ones stay.
  const auto word = [&records](int aCode, const QString &aBuiltIn) {
    // An empty word means the database has none for this code.
    const QString w = records.DBWord(aCode);
    return w.isEmpty() ? aBuiltIn : w;
  };
  // Looked up by name because this window keeps no pointer to the action, which may not exist.
  // With the word "Client" the caption becomes "New &Client (Full Add)", and the access key moves
  // to the new first letter.
  if (auto *person = findChild<QAction *>(QStringLiteral("bbNewPersonFullAdd")))
    person->setText(tr("New &Person (Full Add)").replace(QStringLiteral("Person"), word(2001, QStringLiteral("Person"))));
  if (auto *company = findChild<QAction *>(QStringLiteral("bbNewCompanyFullAdd")))
    company->setText(
        tr("New &Company (Full Add)").replace(QStringLiteral("Company"), word(2002, QStringLiteral("Company"))));
  // Falls back on the caption the tab already has, so this must run after applyViewTabOptions.
  pcMain->setTabText(vtOpportunities, word(2404, pcMain->tabText(vtOpportunities)));
  // The contact grid names its columns, sort fields and menu items with
  // the same words.
  if (auto *grid = findChild<TfrmMainGridEV *>())
    grid->UseFieldNameDescriptions();
}

// -- States ------------------------------------------------------------------

void TfrmQVMain::enableDatabaseCommands(bool aEnable)
{
  // as_const keeps the loop from detaching, and so copying, the shared Qt list.
  for (QAction *a : std::as_const(fDatabaseCommands))
    a->setEnabled(aEnable);
  // The tabs are disabled rather than hidden, with the notice label shown above them.
  pcMain->setEnabled(aEnable);
  lblNoDatabase->setVisible(!aEnable);
  // A menu whose commands are not built yet is left out of the menu bar.
  for (QMenu *m : {bsiEdit, bsiView, bsiFilters, bsiGroups, bsiCallList, bsiEvents, bsiTools, bsiReports,
                   bsiBookmarks, bsiHelp})
    m->menuAction()->setVisible(!m->isEmpty());
}

void TfrmQVMain::SetNoDatabaseState()
{
  // Changes only the window: the connection and CurrentDBName are left alone, so callers deal with
  // those. The flag goes first because UpdateStatusBar reads it and then empties the panels.
  fDatabaseOpen = false;
  enableDatabaseCommands(false);
  // These lead to another database or out of the program, so they must work in this state.
  for (QAction *a : {bbNewDatabase, bbOpenDatabase, bbEditDbList, bsiReopenDatabase->menuAction(), bbExit})
    a->setEnabled(true);
  UpdateStatusBar();
}

void TfrmQVMain::SetDatabaseOpenState()
{
  fDatabaseOpen = true;
  enableDatabaseCommands(true);
  for (QAction *a : {bbNewDatabase, bbOpenDatabase, bbEditDbList, bsiReopenDatabase->menuAction()})
    a->setEnabled(true);
  // The copies are SQLite files of this user's; a local server named in
  // the settings serves as well.
  QString why;
  // A local connection named in the settings decides at once, and CanMakeRemoteCopies is then not
  // asked.
  const bool copies = !fQVRegRdr->LocalConnection().isEmpty() || TQVDBSync::CanMakeRemoteCopies(why);
  // Overrides what enableDatabaseCommands set just before for these two commands.
  bbGoRemote->setEnabled(copies);
  bbSynchronize->setEnabled(copies);
  // With a local connection the text is empty, which also clears a reason left from an earlier
  // database.
  for (QAction *a : {bbGoRemote, bbSynchronize})
    a->setStatusTip(why);
}

void TfrmQVMain::UpdateStatusBar()
{
  if (!fDatabaseOpen) {
    for (QLabel *panel : {sbPanelDb, sbPanelSelected, sbPanelTotal, sbPanelUser})
      panel->clear();
    return;
  }
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // Without the command table the counts are those of a default-made TQVViewCounts.
  const TQVViewCounts counts = fCommands ? fCommands->ViewCounts() : TQVViewCounts();
  // -1 tells the text builder that there is no collaboration object at all, as distinct from an
  // object with some mode.
  const TQVStatusTexts texts = QVStatusBarTexts(
      QVRecords().CurrentDBName, QVCommandViewOfTab(pcMain->currentIndex()), counts.Selected, counts.Total,
      QVRecords().NoCollaborationMode, collaboration ? int(collaboration->Mode()) : -1, QVRecords().MailUserName);
  sbPanelDb->setText(texts.Database);
  sbPanelSelected->setText(texts.Selected);
  sbPanelTotal->setText(texts.Total);
  sbPanelUser->setText(texts.User);
}

// -- Reopen Database menu ----------------------------------------------------

void TfrmQVMain::CreateFillReopenDbList()
{
  bsiReopenDatabase->clear();
  auto *group = new QActionGroup(bsiReopenDatabase);
  // Not exclusive, so that no entry needs to be checked while no database is open.
  group->setExclusive(false);
  const QStringList names = fQVRegRdr->DBList();
  for (const QString &name : names) {
    QAction *item = bsiReopenDatabase->addAction(menuText(name));
    // The plain name is kept as data, because the caption has its ampersands doubled and would not
    // compare equal.
    item->setData(name);
    item->setCheckable(true);
    group->addAction(item);
    // The name is captured by value, so the click does not depend on the entry's position in the
    // stored list.
    connect(item, &QAction::triggered, this, [this, name] { ReopenDatabaseClick(name); });
  }
  // New entries start unchecked, so the mark has to be set again after each filling.
  RefreshReopenCheckMarks();
}

void TfrmQVMain::RefreshReopenCheckMarks()
{
  const QString &current = QVRecords().CurrentDBName;
  // Every entry is set, not just the current one: clicking a checkable item toggles its mark, even
  // if the command is then cancelled.
  for (QAction *item : bsiReopenDatabase->actions())
    item->setChecked(!current.isEmpty() && item->data().toString() == current);
}

// -- Commands ----------------------------------------------------------------

void TfrmQVMain::runOpenCommand(const QString &aRoutine, const std::function<void()> &aCommand)
{
  // A failure is reported, never swallowed: the user must learn why the
  // database did not open.
  try {
    aCommand();
  } catch (const std::exception &e) {
    // The window is put into its no-database state before the error is shown.
    SetNoDatabaseState();
    TWinUtils::DisplayErrorInfo(QStringLiteral("QVMain"), aRoutine, QString::fromUtf8(e.what()));
  }
  // Runs after success, failure and cancelling alike, since the click itself may have changed a
  // mark.
  RefreshReopenCheckMarks();
}

void TfrmQVMain::openWithConnectionData(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                                        const QString &aPassword, const QString &aUserName)
{
  // The password comes before the user name here. All five values are strings, so swapping two of
  // them would still compile.
  if (!ConnectDatabase(aProvider, aServer, aDatabase, aPassword, aUserName)) {
    SetNoDatabaseState();
    return;
  }
  // Refilled because ConnectDatabase may just have added this database to the list.
  CreateFillReopenDbList();
  if (!UpdateForOpenedDb())
    SetNoDatabaseState();
}

void TfrmQVMain::NewDatabaseClick()
{
  runOpenCommand(QStringLiteral("NewDatabaseClick"), [this] {
    QString provider, server, userName, dbName, password;
    // The wizard comes first and leaveDatabase second, so cancelling the wizard leaves the open
    // database and its windows untouched.
    if (ShowDBCreationWizard(provider, server, userName, dbName, password) && leaveDatabase())
      openWithConnectionData(provider, server, dbName, password, userName);
  });
}

void TfrmQVMain::OpenDatabaseClick()
{
  runOpenCommand(QStringLiteral("OpenDatabaseClick"), [this] {
    TQVDBConnValues values;
    // Left only after the dialog was accepted; a cancelled dialog or a refused close ends the
    // command with the current database still in use.
    if (ShowOpenDatabaseDialog(tr("Open Database"), values) != QDialog::Accepted || !leaveDatabase())
      return;
    openWithConnectionData(values.Provider, values.Server, values.DBName, values.Password, values.UserName);
  });
}

bool TfrmQVMain::SwitchToRegisteredDatabase(const QString &aName)
{
  // This false leaves the current database open, whereas a false after a failed opening leaves
  // none. Callers can tell them apart only by the window's state.
  if (fDatabaseOpen && !leaveDatabase())
    return false;
  const bool opened = OpenRegisteredDatabase(aName) && UpdateForOpenedDb();
  if (!opened)
    SetNoDatabaseState();
  // Done for both outcomes. This method does not go through runOpenCommand, so exceptions reach
  // its caller.
  CreateFillReopenDbList();
  return opened;
}

void TfrmQVMain::EditDbListClick()
{
  ShowEditDbList();
  // The dialog may have changed the stored names, so the menu is rebuilt from them.
  CreateFillReopenDbList();
}

void TfrmQVMain::ReopenDatabaseClick(const QString &aName)
{
  if (fDatabaseOpen && aName == QVRecords().CurrentDBName) {
    // The open database stays open with its windows; what the
    // administrator may have changed meanwhile (the mail mode, the
    // database-wide options) is read again.
    ReloadDatabaseOptions();
    // The click toggled the entry's mark off; this sets it again.
    RefreshReopenCheckMarks();
    return;
  }
  runOpenCommand(QStringLiteral("ReopenDatabaseClick"), [this, aName] {
    // Refusing to close a window ends the command here, before any connection is attempted.
    if (!leaveDatabase())
      return;
    if (!OpenRegisteredDatabase(aName) || !UpdateForOpenedDb())
      SetNoDatabaseState();
  });
}
