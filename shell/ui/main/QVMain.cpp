/*
 * Runs the main window: it builds the tabs, menus and status bar, opens and leaves databases, and
 * keeps the commands in step with whether one is open. Construction ends in the state without a
 * database; the first show then tries to open the last one used. The menu commands that open a
 * database go through runOpenCommand, leave the present database first, and end in the no-database
 * state if the new one fails. The window registries are made in FormCreate and freed in FormClose,
 * which runs once, on closing or at the latest in the destructor.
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
  return aText.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The view tabs and their object names, in the order of the view options.
const char *const kViewTabNames[] = {"tsContacts", "tsDefaultGF", "tsGroupsFilters", "tsOpportunities",
                                     "tsCallLists"};

} // namespace

TfrmQVMain::TfrmQVMain(TQVDatamod *aDatamod, TQVRecords &aRecords, QWidget *aParent)
    : QMainWindow(aParent), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QVShellReg::MainFormName);
  createWidgets();
  createActions();
  // Comes last because it hands the Window menu and its actions to the contact registry and sets
  // the enabled state of tabs, menus and panels, all of which must exist by then.
  FormCreate();
  TFormUtilities::ReturnFocusToMainWindow(this);
}

TfrmQVMain::~TfrmQVMain()
{
  // Covers a window destroyed without a close event; otherwise the registries would not be freed
  // and the settings not stored.
  if (!fClosed)
    FormClose();
}

void TfrmQVMain::OpenContact(int aKey, const QString &aTabName, int aOppKey)
{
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
  // The table holds the addresses of the member pointers, so the loop both creates the labels and
  // fills the members. Only the database panel gets a stretch factor and takes up the spare width.
  const std::pair<QLabel **, int> panels[] = {
      {&sbPanelDb, 325}, {&sbPanelSelected, 100}, {&sbPanelTotal, 90}, {&sbPanelUser, 50}};
  int number = 1;
  for (const auto &[panel, width] : panels) {
    *panel = new QLabel(bar);
    (*panel)->setObjectName(QStringLiteral("sbPanel%1").arg(number++));
    (*panel)->setMinimumWidth(width);
    bar->addWidget(*panel, panel == &sbPanelDb ? 1 : 0);
  }
}

void TfrmQVMain::createActions()
{
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("Main Menu"));
  const auto menu = [this](QMenu *aParent, const char *aName, const QString &aCaption) {
    QMenu *m = aParent ? aParent->addMenu(aCaption) : menuBar()->addMenu(aCaption);
    m->setObjectName(QString::fromLatin1(aName));
    return m;
  };
  // The actions belong to the main window, not to the menu they are added to, so clearing a menu
  // does not delete them.
  const auto action = [this](QMenu *aMenu, const char *aName, const QString &aCaption,
                             const QKeySequence &aShortcut = QKeySequence()) {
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
  // Made without the action helper, since the contact registry puts these two into the Window menu
  // itself at every rebuild.
  bbCascade = new QAction(tr("&Cascade"), this);
  bbCascade->setObjectName(QStringLiteral("bbCascade"));
  bbTile = new QAction(tr("&Tile"), this);
  bbTile->setObjectName(QStringLiteral("bbTile"));
  bsiLanguages = menu(nullptr, "bsiLanguages", tr("&Languages"));
  bsiHelp = menu(nullptr, "bsiHelp", tr("&Help"));

  // What is registered here is switched on and off with the database. New, Open, Edit List, Reopen
  // and Exit are left out, as they are needed when no database is open.
  for (QAction *a : {bbShowRootRights, bbGoRemote, bbSynchronize})
    RegisterDatabaseCommand(a);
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
    UpdateStatusBar();
  });
  // The rest of the menus and the tool bars come from the command table.
  fCommands = new TQVMainCommands(this, fDatamod);
}

// A command takes on the present state as it registers, so one added while a database is open is
// usable at once. Null and repeated actions are ignored.
void TfrmQVMain::RegisterDatabaseCommand(QAction *aAction)
{
  if (aAction && !fDatabaseCommands.contains(aAction)) {
    fDatabaseCommands << aAction;
    aAction->setEnabled(fDatabaseOpen);
  }
}

void TfrmQVMain::FormCreate()
{
  // Must precede SetCaption, which stores the caption through this reader.
  fQVRegRdr = std::make_unique<TQVRegRdr>();
  SetCaption(QStringLiteral("Quorvane"));
  QVMainState().Collaboration.reset();

  TQVOpenWindowLists &lists = QVOpenWindowLists();
  lists.ContactList = new TContactList(bsiWindow, bbTile, bbCascade);
  // The name is looked up each time the menu is rebuilt, through the data module in use by this
  // window.
  lists.ContactList->SetNameOfKey([this](int aKey) { return fDatamod->GetContactDisplayNameFromKey(aKey); });
  lists.GroupList = new TGlbGroupList;
  lists.FilterList = new TGlbFilterList;
  lists.CallList = new TGlbCallList;
  lists.TaskList = new TTaskList;

  TWinUtils::SetApplicationHelpFile(THTMLhelpRouter::ApplicationHelpFile());
  // A router made elsewhere is used as it is and not owned here; FormClose releases only the one
  // made by this window.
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
  show();
  raise();
  activateWindow();
  qInfo("Quorvane: brought to the front by another start");
}

// -- Show, activate, close ---------------------------------------------------

void TfrmQVMain::showEvent(QShowEvent *aEvent)
{
  QMainWindow::showEvent(aEvent);
  if (fShown)
    return;
  // Set before FormShow runs, because that can open dialogs and take a while; a further show event
  // in the meantime must not start it again.
  fShown = true;
  FormShow();
}

// Runs once, on the first show. The scan comes before the Reopen list is read and the last
// database is opened, and FormShown is emitted at the end whether or not a database opened.
void TfrmQVMain::FormShow()
{
  firstRunScan();
  restoreBarLayout();
  CreateFillReopenDbList();
  // Set before the last database is opened, so that the first activation afterwards brings its
  // reopened windows forward.
  fQVJustOpened = true;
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
  if (!reg.OpenKeyReadOnly(QVRegKey::Root))
    return;
  const bool firstTime =
      reg.ValueExists(QVShellReg::FirstTime) && reg.ReadString(QVShellReg::FirstTime).toUpper() == QLatin1String("Y");
  reg.CloseKey();
  // Only a stored "Y", in either case, counts as a first run; a missing key or value does not.
  if (!firstTime)
    return;
  // The mark is changed before the scan, so a scan that breaks off is not repeated at the next
  // start. If the mark can't be written, the scan still runs now.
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
  // The path is kept for saveBarLayout, which does nothing while it is empty. A window that was
  // never shown therefore does not overwrite the stored layout.
  crp_QVMain = QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') +
               QVShellReg::MainFormName + QLatin1Char('\\') + QVShellReg::MainBarManager;
  TVZRegistry reg;
  // restoreState matches tool bars by object name, so they must have been created and named before
  // this point.
  if (reg.OpenKeyReadOnly(crp_QVMain) && reg.ValueExists(QVShellReg::BarLayout))
    restoreState(reg.ReadBinaryData(QVShellReg::BarLayout));
}

void TfrmQVMain::saveBarLayout()
{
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
  // Qt sends this event on losing activation as well; the second test lets only the gain through.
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
  // Cleared before any window is raised, since raising them moves the activation about and could
  // lead back here.
  fQVJustOpened = false;
  TQVOpenWindowLists &lists = QVOpenWindowLists();
  if (lists.ContactList)
    lists.ContactList->BringAllToFront();
  // Tasks are raised after contacts and so end up in front of them.
  if (lists.TaskList)
    lists.TaskList->BringAllToFront();
}

void TfrmQVMain::closeEvent(QCloseEvent *aEvent)
{
  // FormClose may already have run, and its work must not be done twice: the registries are gone
  // after the first time.
  if (!fClosed)
    FormClose();
  aEvent->accept();
}

void TfrmQVMain::FormClose()
{
  // Set first, so that neither a second close event nor the destructor enters this method again.
  fClosed = true;
  fHelpRouter.reset();
  try {
    fQVRegRdr->SetLastConnectedDb(fRecords.CurrentDBName);
  } catch (const ERegistryException &e) {
    qWarning("The last connected database could not be stored: %s", qUtf8Printable(e.Message()));
  }
  // Must come before the windows are closed, because a closing window leaves its registry and
  // would be missing from what is stored.
  storeOpenContacts();
  // The program ends with its database: a refusing window keeps its input
  // and stays open on the same database.
  closeDatabaseWindows(crLetGo);
  // The registries are freed only after the windows have been closed, as a window's close handler
  // takes it out of its list. The pointers are then reset to nullptr, which FormActivate tests
  // for.
  TQVOpenWindowLists &lists = QVOpenWindowLists();
  delete lists.ContactList;
  delete lists.GroupList;
  delete lists.FilterList;
  delete lists.CallList;
  delete lists.TaskList;
  lists = TQVOpenWindowLists();
  saveBarLayout();
  QVMainState().Collaboration.reset();
}

// -- States ------------------------------------------------------------------

void TfrmQVMain::enableDatabaseCommands(bool aEnable)
{
  for (QAction *a : std::as_const(fDatabaseCommands))
    a->setEnabled(aEnable);
  pcMain->setEnabled(aEnable);
  lblNoDatabase->setVisible(!aEnable);
  // A menu whose commands are not built yet is left out of the menu bar.
  for (QMenu *m : {bsiEdit, bsiView, bsiFilters, bsiGroups, bsiCallList, bsiEvents, bsiTools, bsiReports,
                   bsiBookmarks, bsiHelp})
    m->menuAction()->setVisible(!m->isEmpty());
}

void TfrmQVMain::SetNoDatabaseState()
{
  // The flag is changed before the rest, because UpdateStatusBar reads it and clears the panels
  // when it is false.
  fDatabaseOpen = false;
  enableDatabaseCommands(false);
  for (QAction *a : {bbNewDatabase, bbOpenDatabase, bbEditDbList, bsiReopenDatabase->menuAction(), bbExit})
    a->setEnabled(true);
  UpdateStatusBar();
}

void TfrmQVMain::SetDatabaseOpenState()
{
  fDatabaseOpen = true;
  // Turns on every registered command, Go Remote and Synchronize included; the lines below then
  // restrict those two, so this order matters.
  enableDatabaseCommands(true);
  for (QAction *a : {bbNewDatabase, bbOpenDatabase, bbEditDbList, bsiReopenDatabase->menuAction()})
    a->setEnabled(true);
  // The copies are SQLite files of this user's; a local server named in
  // the settings serves as well.
  QString why;
  // With a local connection set, the second test is not made and why stays empty, which also
  // clears an earlier status tip.
  const bool copies = !fQVRegRdr->LocalConnection().isEmpty() || TQVDBSync::CanMakeRemoteCopies(why);
  bbGoRemote->setEnabled(copies);
  bbSynchronize->setEnabled(copies);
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
  // Counts are empty until the command table exists. A collaboration mode of -1 tells the text
  // function that there is no collaboration object.
  const TQVViewCounts counts = fCommands ? fCommands->ViewCounts() : TQVViewCounts();
  const TQVStatusTexts texts = QVStatusBarTexts(
      fRecords.CurrentDBName, QVCommandViewOfTab(pcMain->currentIndex()), counts.Selected, counts.Total,
      fRecords.NoCollaborationMode, collaboration ? int(collaboration->Mode()) : -1, fRecords.MailUserName);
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
  // An exclusive group would always keep one item checked once it had one, but with no database
  // open none may be.
  group->setExclusive(false);
  const QStringList names = fQVRegRdr->DBList();
  for (const QString &name : names) {
    QAction *item = bsiReopenDatabase->addAction(menuText(name));
    // The plain name is kept as data because the caption has its ampersands doubled; the check
    // marks are compared with this data.
    item->setData(name);
    item->setCheckable(true);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, name] { ReopenDatabaseClick(name); });
  }
  RefreshReopenCheckMarks();
}

// A click toggles a checkable item by itself, even if the open then fails or is cancelled, so the
// marks are set again from the current database name. The comparison is exact, and an empty name
// leaves every item unchecked.
void TfrmQVMain::RefreshReopenCheckMarks()
{
  const QString &current = fRecords.CurrentDBName;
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
    // The window is put into the no-database state before the error is shown, so no database
    // command is usable while the message is up.
    SetNoDatabaseState();
    TWinUtils::DisplayErrorInfo(QStringLiteral("QVMain"), aRoutine, QString::fromUtf8(e.what()));
  }
  // Reached after success, failure and a cancelled dialog alike. A cancelled command leaves the
  // database state as it was.
  RefreshReopenCheckMarks();
}

void TfrmQVMain::openWithConnectionData(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                                        const QString &aPassword, const QString &aUserName)
{
  // Both steps must succeed: a connection that opens but can't be taken over by UpdateForOpenedDb
  // ends without a database too, though the Reopen list has been refilled by then.
  if (!ConnectDatabase(aProvider, aServer, aDatabase, aPassword, aUserName)) {
    SetNoDatabaseState();
    return;
  }
  CreateFillReopenDbList();
  if (!UpdateForOpenedDb())
    SetNoDatabaseState();
}

void TfrmQVMain::NewDatabaseClick()
{
  runOpenCommand(QStringLiteral("NewDatabaseClick"), [this] {
    QString provider, server, userName, dbName, password;
    // The present database is left only after the wizard has been completed, so cancelling it
    // changes nothing. If leaveDatabase refuses, the new one is not opened here.
    if (ShowDBCreationWizard(provider, server, userName, dbName, password) && leaveDatabase())
      openWithConnectionData(provider, server, dbName, password, userName);
  });
}

void TfrmQVMain::OpenDatabaseClick()
{
  runOpenCommand(QStringLiteral("OpenDatabaseClick"), [this] {
    TQVDBConnValues values;
    if (ShowOpenDatabaseDialog(tr("Open Database"), values) != QDialog::Accepted || !leaveDatabase())
      return;
    openWithConnectionData(values.Provider, values.Server, values.DBName, values.Password, values.UserName);
  });
}

// Returns true only when the named database is open and taken over. When leaveDatabase refuses, it
// returns false before touching the state or the menu. Exceptions pass to the caller, as this
// method does not use runOpenCommand.
bool TfrmQVMain::SwitchToRegisteredDatabase(const QString &aName)
{
  if (fDatabaseOpen && !leaveDatabase())
    return false;
  const bool opened = OpenRegisteredDatabase(aName) && UpdateForOpenedDb();
  if (!opened)
    SetNoDatabaseState();
  CreateFillReopenDbList();
  return opened;
}

void TfrmQVMain::EditDbListClick()
{
  ShowEditDbList();
  // The dialog may have changed the registered names, so the menu is built anew whatever its
  // outcome.
  CreateFillReopenDbList();
}

void TfrmQVMain::ReopenDatabaseClick(const QString &aName)
{
  // The name alone is not enough: with no database open, picking the same name must go through a
  // full open below.
  if (fDatabaseOpen && aName == fRecords.CurrentDBName) {
    // The open database stays open with its windows; what the
    // administrator may have changed meanwhile (the mail mode, the
    // database-wide options) is read again.
    ReloadDatabaseOptions();
    RefreshReopenCheckMarks();
    return;
  }
  // The name is captured by value, so the command does not depend on the menu item that passed it
  // in.
  runOpenCommand(QStringLiteral("ReopenDatabaseClick"), [this, aName] {
    if (!leaveDatabase())
      return;
    if (!OpenRegisteredDatabase(aName) || !UpdateForOpenedDb())
      SetNoDatabaseState();
  });
}
