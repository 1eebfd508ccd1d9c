/*
 * Runs the administrator's main window: it connects to a database, fills a summary box and hands
 * the database to the configuration pages in a tab widget. The ways of opening a database meet in
 * ConnectDatabase(), which sets the shared fCurrentDBName and registers the connection. On success
 * the caller goes on to LoadDatabaseInfo(), which sets up the collaboration object, enables the
 * controls, initialises the pages and reads the counts; a failed attempt ends in
 * DisableDatabaseControls(). Window geometry and the last page are kept through fReg.
 */
#include "QvwardenMain.h"

#include "AppLauncherFrame.h"
#include "DBUpdateWiz.h"
#include "FilterTemplateFrame.h"
#include "FormGeometry.h"
#include "GetDBConnInfo.h"
#include "HelpRouter.h"
#include "OppFrame.h"
#include "PTSFrame.h"
#include "QVBusyCursor.h"
#include "QVCollaboration.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVFilter.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVMainCommands.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVSyncServices.h"
#include "QvwardenOptionsFrame.h"
#include "SecurityPage.h"
#include "VerifyPrimInfoDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

TQvwardenMainRegRdr::TQvwardenMainRegRdr() : TVZFormRegRdr(QStringLiteral("frmQvwardenMain"), 853, 984) {}

// The order matters. Widgets and actions come first because enabling or disabling the database
// controls uses them without null checks. restoreLayout() picks the page before any database is
// open, when the Security tab is still hidden, so that choice is checked again after
// AutoOpenLastDatabase(). The reopen menu is built before that call so that the entry being opened
// can get its tick.
TfrmDBUtilMain::TfrmDBUtilMain(TQVDatamod *aDatamod, QWidget *aParent)
    : QMainWindow(aParent), fDatamod(aDatamod), fReg(std::make_unique<TQvwardenMainRegRdr>())
{
  setObjectName(QStringLiteral("frmDBUtilMain"));
  setWindowTitle(tr("Quorvane Database Administrator"));
  createWidgets();
  createActions();
  restoreLayout();
  if (fDatamod)
    fDatamod->SetQvwardenMode();
  BuildReopenMenu();
  AutoOpenLastDatabase();
  // A restored Security page shows only for a secured database.
  if (pcMain->currentWidget() == frmSecurity && !pcMain->isTabVisible(pcMain->indexOf(frmSecurity)))
    pcMain->setCurrentWidget(frmPTS);
  buildLanguageMenu();
}

// Defaulted here, where QVCollaboration.h is included: the unique_ptr needs the complete type to
// delete its object, and the header only forward-declares TQVCollaboration.
TfrmDBUtilMain::~TfrmDBUtilMain() = default;

void TfrmDBUtilMain::createWidgets()
{
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  auto *info = new QGroupBox(tr("Current Database Information"), central);
  info->setObjectName(QStringLiteral("gbInfo"));
  auto *grid = new QGridLayout(info);
  auto value = [info](const QString &aName, const QString &aText = QString()) {
    auto *label = new QLabel(aText, info);
    label->setObjectName(aName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  lblProvider = value(QStringLiteral("lblProvider"));
  lblServer = value(QStringLiteral("lblServer"));
  lblUserName = value(QStringLiteral("lblUserName"));
  lblDBName = value(QStringLiteral("lblDBName"));
  lblNumContacts = value(QStringLiteral("lblNumContacts"), QStringLiteral("0"));
  lblNumGroups = value(QStringLiteral("lblNumGroups"), QStringLiteral("0"));
  lblNumFilters = value(QStringLiteral("lblNumFilters"), QStringLiteral("0"));
  lblNumCompanyTabs = value(QStringLiteral("lblNumCompanyTabs"), QStringLiteral("0"));
  lblNumPersonTabs = value(QStringLiteral("lblNumPersonTabs"), QStringLiteral("0"));
  const QList<QPair<QString, QLabel *>> left = {{tr("Provider:"), lblProvider},
                                                {tr("Server:"), lblServer},
                                                {tr("User Name:"), lblUserName},
                                                {tr("Database Name:"), lblDBName}};
  const QList<QPair<QString, QLabel *>> right = {{tr("Number of Contacts:"), lblNumContacts},
                                                 {tr("Number of Groups:"), lblNumGroups},
                                                 {tr("Number of Filters:"), lblNumFilters},
                                                 {tr("Number of Company Property Tabs:"), lblNumCompanyTabs},
                                                 {tr("Number of Person Property Tabs:"), lblNumPersonTabs}};
  for (int i = 0; i < left.size(); ++i) {
    grid->addWidget(new QLabel(left.at(i).first, info), i, 0);
    grid->addWidget(left.at(i).second, i, 1);
  }
  for (int i = 0; i < right.size(); ++i) {
    grid->addWidget(new QLabel(right.at(i).first, info), i, 2);
    grid->addWidget(right.at(i).second, i, 3);
  }
  // Column 1 takes the spare width, so long server and database names have room while the counts
  // stay narrow.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 0);
  layout->addWidget(info);

  pcMain = new QTabWidget(central);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  frmPTS = new TfrmPTS(pcMain);
  frmPTS->setObjectName(QStringLiteral("tsPropertyTabs"));
  pcMain->addTab(frmPTS, tr("Property"));
  frmSecurity = new TfrmSecurity(nullptr, pcMain);
  pcMain->addTab(frmSecurity, tr("Security"));
  frmAppLauncher = new TfrmAppLauncher(pcMain);
  pcMain->addTab(frmAppLauncher, tr("Application Launcher"));
  frmOptions = new TfrmQvwardenOptions(pcMain);
  frmOptions->setObjectName(QStringLiteral("tsOptions"));
  pcMain->addTab(frmOptions, tr("Options"));
  frmFilterTemplate = new TfrmFilterTemplate(ffQV, pcMain);
  pcMain->addTab(frmFilterTemplate, tr("Filter Template"));
  frmOpp = new TfrmOpp(pcMain);
  pcMain->addTab(frmOpp, tr("Opportunity"));
  // Stays hidden until UpdateSecurityTab() finds a secured database. The tab is looked up by its
  // widget, so the pages can be reordered without changing this.
  pcMain->setTabVisible(pcMain->indexOf(frmSecurity), false);
  // Connected after the pages are added, so the currentChanged sent by the first addTab() does not
  // arrive here. The property list is refreshed whenever the filter page comes up, as fields may
  // have changed on another page meanwhile.
  connect(pcMain, &QTabWidget::currentChanged, this, [this] {
    if (pcMain->currentWidget() == frmFilterTemplate)
      frmFilterTemplate->RefreshPropertyList();
  });
  layout->addWidget(pcMain, 1);
  setCentralWidget(central);
  // A save is told in the status bar, and the counts above follow it.
  const auto saved = [this](const QString &aWhat) {
    // The timeout is in milliseconds, so the message stays for ten seconds.
    statusBar()->showMessage(aWhat, 10000);
    RefreshCounts();
  };
  connect(frmPTS, &TfrmPTS::Saved, this, saved);
  connect(frmAppLauncher, &TfrmAppLauncher::Saved, this, saved);
  connect(frmFilterTemplate, &TfrmFilterTemplate::Saved, this, saved);
}

void TfrmDBUtilMain::createActions()
{
  QMenu *database = menuBar()->addMenu(tr("&Database"));
  actNewDatabase = database->addAction(tr("&New Database"), this, &TfrmDBUtilMain::NewDatabaseClick);
  actNewDatabase->setObjectName(QStringLiteral("bbNewDatabase"));
  actOpenDatabase = database->addAction(tr("&Open Database"), this, &TfrmDBUtilMain::OpenDatabaseClick);
  actOpenDatabase->setObjectName(QStringLiteral("bbOpenDatabase"));
  mnuReopen = database->addMenu(tr("&Reopen Database"));
  mnuReopen->setObjectName(QStringLiteral("bsiReopenDatabase"));
  database->addSeparator();
  database->addAction(tr("&Exit"), this, &QWidget::close);

  QMenu *tools = menuBar()->addMenu(tr("&Tools"));
  // UpdateSecurityTab() enables this command for a database without security, and
  // DisableDatabaseControls() turns it off. New, Open and Reopen are not switched, so they can be
  // used without a connection.
  actAddSecurity = tools->addAction(tr("Add &Security to Existing Database"), this,
                                    &TfrmDBUtilMain::AddSecurityToDatabase);
  actAddSecurity->setObjectName(QStringLiteral("bbAddSecurity"));
  tools->addSeparator();
  actVerifyPrimary = tools->addAction(tr("Verify Primary Information"), this,
                                      &TfrmDBUtilMain::VerifyPrimaryInformation);
  actVerifyPrimary->setObjectName(QStringLiteral("bbVerifyPrimary"));

  mnuLanguages = menuBar()->addMenu(tr("&Languages"));
  QMenu *help = menuBar()->addMenu(tr("&Help"));
  // A router is created on the first request if none exists yet. It is static so that it outlives
  // this call, and the instance is looked up again afterwards, so nothing happens if there is
  // still none.
  QAction *topics = help->addAction(tr("&Help Topics"), this, [] {
    if (!THTMLhelpRouter::Instance())
      static THTMLhelpRouter router;
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(),
                       QStringLiteral("Quorvane_Database_Administrator_Overview.htm"));
  });
  topics->setShortcut(QKeySequence(Qt::Key_F1));
  help->addSeparator();
  help->addAction(tr("&About"), this, [this] { ShowHelpAbout(this); });
}

// The action group is exclusive by default, so one language is ticked at a time. The group belongs
// to the menu and is not removed by clear(); a second call would add another group beside it.
void TfrmDBUtilMain::buildLanguageMenu()
{
  mnuLanguages->clear();
  const QList<QVLanguages::TLanguage> languages = QVLanguages::Available();
  auto *group = new QActionGroup(mnuLanguages);
  const QString current = QVLanguages::Current();
  for (const QVLanguages::TLanguage &language : languages) {
    QAction *action = mnuLanguages->addAction(language.Caption);
    action->setCheckable(true);
    action->setChecked(language.Locale == current);
    group->addAction(action);
    const QString locale = language.Locale;
    // Clicking the language already ticked also sends triggered, so the current locale is read
    // again at click time and a switch to the same one is skipped. The locale is captured by value
    // because the loop variable is gone by then.
    connect(action, &QAction::triggered, this, [locale] {
      if (locale != QVLanguages::Current())
        QVLanguages::Switch(locale);
    });
  }
  // The visibility is set on the menu's own action, which removes the title from the menu bar when
  // there is no language to offer.
  mnuLanguages->menuAction()->setVisible(!languages.isEmpty());
}

void TfrmDBUtilMain::restoreLayout()
{
  QVRestoreFormGeometry(*fReg, this);
  // Larger than the screen it opens on (the default size on a laptop, or a
  // size kept from a larger screen): made to fit, with room for the frame,
  // and centred.
  if (const QScreen *s = screen()) {
    const QRect area = s->availableGeometry();
    // With 1366 x 728 available, the room is 1350 x 680. A window of 1000 x 900 is too high and
    // becomes 1000 x 680, keeping the width that already fits.
    const QSize room = area.size() - QSize(16, 48);
    if (width() > room.width() || height() > room.height()) {
      // The minimum size hint is applied last and wins over the room, so contents that need more
      // space may still reach past it. The geometry is read only after the resize, so that the new
      // size is what gets centred.
      resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
      QRect placed = geometry();
      placed.moveCenter(area.center());
      move(placed.topLeft());
    }
  }
  // Only these pages come back; every other value shows the Property page.
  if (fReg->ActiveTab() == tr("Application Launcher"))
    pcMain->setCurrentWidget(frmAppLauncher);
  else if (fReg->ActiveTab() == tr("Security"))
    pcMain->setCurrentWidget(frmSecurity);
  else
    pcMain->setCurrentWidget(frmPTS);
}

// The page is remembered by its translated caption, which restoreLayout() compares with tr()
// texts. A caption stored under another language may therefore match nothing, and the Property
// page opens.
void TfrmDBUtilMain::saveLayout()
{
  QVStoreFormGeometry(*fReg, this);
  fReg->SetActiveTab(pcMain->tabText(pcMain->currentIndex()));
}

// The layout is stored first. Then three pages get the chance to ask about unsaved changes, and
// the collaboration object is dropped only after they are done.
void TfrmDBUtilMain::closeEvent(QCloseEvent *aEvent)
{
  saveLayout();
  frmAppLauncher->CheckForUnsavedData();
  frmPTS->CheckForUnsavedData();
  frmOpp->CheckForUnsavedData();
  fCollaboration.reset();
  QMainWindow::closeEvent(aEvent);
}

// clear() deletes the old actions, so this must not be called from ReopenDatabase(), which runs
// inside the triggered signal of one of them. That path only moves the tick.
void TfrmDBUtilMain::BuildReopenMenu()
{
  mnuReopen->clear();
  TQVRegRdr reg;
  for (const QString &name : reg.DBList()) {
    QAction *action = mnuReopen->addAction(name);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, name] { ReopenDatabase(name); });
  }
  MarkCurrentDatabase();
}

// An entry is ticked when its text equals fCurrentDBName, so an empty name removes the ticks. It
// is also needed after a click on the database already open, because Qt toggles a checkable action
// before it sends triggered.
void TfrmDBUtilMain::MarkCurrentDatabase()
{
  for (QAction *action : mnuReopen->actions())
    action->setChecked(action->text() == fCurrentDBName);
}

// With automatic loading off the name stays empty, and the window starts with its database
// controls disabled, just as after a failed connection.
void TfrmDBUtilMain::AutoOpenLastDatabase()
{
  TQVRegRdr reg;
  const QString last = reg.AutoLoadDb() ? reg.LastConnectedDb() : QString();
  if (!last.isEmpty() && OpenRegisteredDatabase(last))
    LoadDatabaseInfo();
  else
    DisableDatabaseControls();
}

// ConnectDatabase() sets fCurrentDBName to the name found for the connection. It is replaced here
// by the registry name, because the reopen menu lists registry names and MarkCurrentDatabase()
// needs an exact match.
bool TfrmDBUtilMain::OpenRegisteredDatabase(const QString &aName)
{
  TQVRegRdr reg;
  const bool ok = ConnectDatabase(reg.GetDBProvider(aName), reg.GetDBServer(aName), reg.GetDBName(aName),
                                  reg.GetDBPassword(aName), reg.GetDBUserName(aName));
  fCurrentDBName = ok ? aName : QString();
  return ok;
}

void TfrmDBUtilMain::ReopenDatabase(const QString &aName)
{
  if (aName == fCurrentDBName) {
    MarkCurrentDatabase();
    return;
  }
  if (OpenRegisteredDatabase(aName))
    LoadDatabaseInfo();
  else
    DisableDatabaseControls();
  MarkCurrentDatabase();
}

// Returns true once connected and reports a failure to the user itself. The five strings are in a
// different order here than in ConnectToDatabase() and AddDatabaseToRegistry(), and the compiler
// cannot notice a mix-up.
bool TfrmDBUtilMain::ConnectDatabase(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                                     const QString &aPassword, const QString &aUser)
{
  if (!fDatamod)
    return false;
  QString error;
  {
    // The inner block ends the busy cursor before an error message can open. An empty error text
    // means success.
    TQVBusyCursor busy;
    error = fDatamod->ConnectToDatabase(aProvider, aServer, aUser, aPassword, aDatabase, true);
  }
  if (!error.isEmpty()) {
    // The state is cleared before the message opens, so the window behind it no longer presents
    // the earlier database as current.
    fCurrentDBName.clear();
    DisableDatabaseControls();
    MarkCurrentDatabase();
    // The four values go into one arg() call, which replaces the markers in a single pass; a value
    // that itself contains "%1" is not expanded again.
    QVMessageDlg(tr("Connecting to database Provider: %1, Server: %2, User Name: %3, DB Name: %4 ")
                         .arg(aProvider, aServer, aUser, aDatabase) +
                     tr("returned the following error message: ") + QLatin1Char('\n') + error,
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  TQVADOConnection *con = fDatamod->DBConnection();
  fCurrentDBName = fDatamod->GetDatabaseName(con);
  // Any successful connection is registered, so a database opened by hand appears in the reopen
  // menu once that is rebuilt.
  fDatamod->AddDatabaseToRegistry(fCurrentDBName, aProvider, aServer, aUser, aPassword, aDatabase);
  UpdateSecurityTab();
  return true;
}

void TfrmDBUtilMain::clearInfo()
{
  for (QLabel *label : {lblProvider, lblServer, lblUserName, lblDBName})
    label->clear();
  for (QLabel *label : {lblNumContacts, lblNumGroups, lblNumFilters, lblNumCompanyTabs, lblNumPersonTabs})
    label->setText(QStringLiteral("0"));
}

// Expects a connection made by ConnectDatabase(). Without a data filler or a connection it returns
// before changing anything.
void TfrmDBUtilMain::LoadDatabaseInfo()
{
  TQVBusyCursor busy;
  TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  if (!filler || !con)
    return;
  // The old collaboration object goes before a new one is made. E-mail and display name are
  // cleared as well, since cmNone skips the login and would otherwise keep the user of the
  // previous database.
  fCollaboration.reset();
  const TQVCollaborationMode mode =
      QVCollaborationModeFromOption(filler->OptionManager()->OptionByCode(3004)->OptionValue());
  // InitOLApp() has to run before OLApp() is handed to the constructor below; the other modes pass
  // null.
  if (mode == cmOL)
    fDatamod->InitOLApp();
  fCollaboration = std::make_unique<TQVCollaboration>(mode, mode == cmOL ? fDatamod->OLApp() : nullptr, filler);
  fUserEmail.clear();
  fUserDisplayName.clear();
  if (mode != cmNone)
    fCollaboration->Login(fUserEmail, fUserDisplayName);

  MarkCurrentDatabase();
  // Must come before the pages are initialised: it ends in UpdateSecurityTab(), and the tab
  // visibility set there decides below whether the Security page is initialised.
  EnableDatabaseControls();
  const TADOProviderType provider = con->ProviderType();
  lblProvider->setText(TQVDatamod::ProviderTypeToString(provider));
  lblServer->setText(con->Server());
  lblUserName->setText(con->UserName());
  // Only these two providers show a database name; for any other the field is left empty.
  lblDBName->setText(provider == ptMSSQL || provider == ptMySQL ? con->DatabaseName() : QString());

  if (fDatamod->LDAPCon() && pcMain->isTabVisible(pcMain->indexOf(frmSecurity)))
    frmSecurity->InitFrame(fDatamod);
  // The Property page and RefreshCounts() work on the property manager's lists, so these are read
  // anew first.
  filler->PropertyManager()->Reload();
  frmPTS->InitFrame(filler);
  frmAppLauncher->InitFrame(filler, filler->AppLauncher());
  frmOptions->InitFrame(filler, !fCollaboration || fCollaboration->Mode() != cmOL);
  frmFilterTemplate->InitFrame(filler);
  // The creator is set before the page is initialised. It stays empty when the mode has no login.
  frmOpp->SetCreator(fUserDisplayName);
  frmOpp->InitFrame(filler);

  RefreshCounts();
}

// Null groups, filters or tab lists count as 0. Without a connection the labels keep the text they
// have.
void TfrmDBUtilMain::RefreshCounts()
{
  TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
  if (!filler || !fDatamod->DBConnection())
    return;
  lblNumContacts->setText(QString::number(fDatamod->GetNumContacts()));
  TQVGroupManager *groups = filler->GroupManager();
  lblNumGroups->setText(QString::number(groups && groups->GroupList() ? groups->GroupList()->Count() : 0));
  lblNumFilters->setText(QString::number(filler->Filters() ? filler->Filters()->Count() : 0));
  // The lists the Property page edits and saves.
  TQVPropertyManager *properties = filler->PropertyManager();
  TQVTabList *persons = properties->PersonTabs();
  TQVTabList *companies = properties->CompanyTabs();
  lblNumPersonTabs->setText(QString::number(persons ? persons->Count() : 0));
  lblNumCompanyTabs->setText(QString::number(companies ? companies->Count() : 0));
}

// After a failed connection this can run twice, once from ConnectDatabase() and once from its
// caller; the second run just sets the same states again. The visibility of the Security tab is
// left to UpdateSecurityTab().
void TfrmDBUtilMain::DisableDatabaseControls()
{
  actAddSecurity->setEnabled(false);
  actVerifyPrimary->setEnabled(false);
  frmPTS->DisableComponents();
  frmSecurity->DisableComponents();
  frmAppLauncher->DisableComponents();
  frmOptions->DisableComponents();
  frmFilterTemplate->DisableComponents();
  frmOpp->DisableComponents();
  clearInfo();
}

// The command that adds security is not enabled here with the others, because it depends on the
// database; UpdateSecurityTab() decides that at the end.
void TfrmDBUtilMain::EnableDatabaseControls()
{
  actVerifyPrimary->setEnabled(true);
  frmPTS->EnableComponents();
  frmSecurity->EnableComponents();
  frmAppLauncher->EnableComponents();
  frmOptions->EnableComponents();
  frmFilterTemplate->EnableComponents();
  frmOpp->EnableComponents();
  UpdateSecurityTab();
}

// The tab and the menu command exclude each other: a secured database shows the Security page, and
// an unsecured one offers to add security. If the page being hidden is the current one, the
// Property page takes its place.
void TfrmDBUtilMain::UpdateSecurityTab()
{
  const bool secure = fDatamod && fDatamod->IsDBSecure(fDatamod->DBConnection());
  actAddSecurity->setEnabled(!secure);
  pcMain->setTabVisible(pcMain->indexOf(frmSecurity), secure);
  if (!secure && pcMain->currentWidget() == frmSecurity)
    pcMain->setCurrentWidget(frmPTS);
}

// Cancelling the wizard leaves the open database untouched. The wizard fills user before database
// name, while ConnectDatabase() takes database, password and user, so the order below is
// deliberate.
void TfrmDBUtilMain::NewDatabaseClick()
{
  QString provider, server, user, dbName, password;
  if (!ShowDBCreationWizard(provider, server, user, dbName, password))
    return;
  if (ConnectDatabase(provider, server, dbName, password, user)) {
    // ConnectDatabase() has just registered this database, so the menu is rebuilt before
    // LoadDatabaseInfo() ticks the current entry.
    BuildReopenMenu();
    LoadDatabaseInfo();
  } else {
    DisableDatabaseControls();
  }
  MarkCurrentDatabase();
}

void TfrmDBUtilMain::OpenDatabaseClick()
{
  TQVDBConnValues values;
  if (ShowOpenDatabaseDialog(tr("Open Database"), values) != QDialog::Accepted)
    return;
  if (ConnectDatabase(values.Provider, values.Server, values.DBName, values.Password, values.UserName)) {
    BuildReopenMenu();
    LoadDatabaseInfo();
  } else {
    DisableDatabaseControls();
    MarkCurrentDatabase();
  }
}

void TfrmDBUtilMain::AddSecurityToDatabase()
{
  if (!fDatamod || !fDatamod->UI() || !fDatamod->UI()->ShowAddSecurityWizard(utSecurity))
    return;
  QVMessageDlg(tr("Please restart the DB Administrator."), TQVMsgDlgType::mtInformation, {mrOk});
  // close() goes first so that closeEvent() stores the layout and the pages can ask about unsaved
  // changes; quit() then ends the event loop.
  close();
  QCoreApplication::quit();
}

void TfrmDBUtilMain::VerifyPrimaryInformation()
{
  if (fDatamod && fDatamod->DBConnection())
    ShowVerifyPrimaryInfo(fDatamod->DBConnection(), this);
}
