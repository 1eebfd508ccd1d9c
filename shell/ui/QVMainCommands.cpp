/*
 * Builds the main window's menus, shortcuts and tool bars from two constant tables and carries out
 * the commands chosen there. The constructor sets up the actions first, because the tool bars,
 * bookmarks and languages menu find them by object name. A click passes through run(), where a
 * hook or the view handler may take it before the row's own handler. A tab change goes to
 * ApplyView, which enables commands by their entry for that view. DatabaseOpened fills what
 * depends on the open database. Process-wide functions, which may be unset, supply contact keys
 * and counts, and QVLanguages finds, installs and remembers translations.
 */
#include "QVMainCommands.h"

#include "AdvFilter.h"
#include "PhoneAddrFilter.h"

#include "IQVShellHost.h"
#include "ListWindowHooks.h"
#include "OppGridView.h"

#include "BookmarkUtilities.h"
#include "Bookmarks.h"
#include "GW.h"
#include "GetDBConnInfo.h"
#include "HelpRouter.h"
#include "QVMainIcons.h"
#include "ImportReports.h"
#include "MainGridEVFrame.h"
#include "QVMainViews.h"
#include "QVApp.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVOptions.h"
#include "IQVOutputHost.h"
#include "QVMain.h"
#include "QVMainState.h"
#include "QVPrompts.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVSyncServices.h"
#include "Records.h"
#include "ShellSettingsNames.h"
#include "VZRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

namespace {

// Each array holds one state per TQVCommandView value, and QVCommandStateInView uses that value as
// the index, so the order here must follow the enum: slot 0 is the contact view and slot 2 the
// opportunity view. With csKeep in all four slots ApplyView skips the row, and a tab change never
// touches the command's enabled state.
constexpr std::array<TQVCommandViewState, 4> K{csKeep, csKeep, csKeep, csKeep};
constexpr std::array<TQVCommandViewState, 4> C{csOn, csOff, csOff, csOff};          // contact view only
constexpr std::array<TQVCommandViewState, 4> CO{csOn, csOff, csOn, csOff};          // contacts, opportunities
constexpr std::array<TQVCommandViewState, 4> GL{csOff, csOn, csOff, csOn};          // the two trees
constexpr std::array<TQVCommandViewState, 4> ALL{csOn, csOn, csOn, csOn};
// Only the opportunity view switches the command on. The other three slots leave it as it stands,
// so no tab change switches it off.
constexpr std::array<TQVCommandViewState, 4> REFRESH{csKeep, csKeep, csOn, csKeep};
// Off in the opportunity view alone; unlike csKeep, csOn switches the command back on when the
// user leaves that view.
constexpr std::array<TQVCommandViewState, 4> EMAIL{csOn, csOn, csOff, csOn};
// On in the contact view and off in the two trees, while the opportunity view leaves the submenu
// as it was.
constexpr std::array<TQVCommandViewState, 4> CONTACTBAR{csOn, csOff, csKeep, csOff};

using M = TQVMainCommands;
// Marks a caption for the translation tools under the context TfrmQVMain but leaves a plain
// literal in the table. The tables are built before any translator is installed, so the lookup has
// to wait until a caption is put on a widget.
#define T(x) QT_TRANSLATE_NOOP("TfrmQVMain", x)

// clang-format off
const std::vector<TQVCommandDef> kCommands = {
  // name, caption, shortcut, menu, separator above, kind, needs a database, views, handler
  {"bsiFile", T("&File"), "", "", false, ckMenu, false, K, nullptr},
  {"bbNewDatabase", T("&New Database"), "", "bsiFile", false, ckItem, false, K, nullptr},
  {"bbOpenDatabase", T("&Open Database"), "Ctrl+O", "bsiFile", false, ckItem, false, K, nullptr},
  {"bbEditDbList", T("&Edit Database List"), "", "bsiFile", false, ckItem, false, K, nullptr},
  {"bsiReopenDatabase", T("&Reopen Database"), "", "bsiFile", false, ckMenu, false, K, nullptr},
  {"bbCurrentDBInfo", T("Current Database &Information"), "Ctrl+I", "bsiFile", false, ckItem, true, K, &M::CurrentDatabaseInfoClick},
  {"bbExport", T("&Export"), "", "bsiFile", false, ckItem, false, K, &M::ExportClick},
  {"bbPostOfficeLogin", T("Post Office &Login..."), "", "bsiFile", false, ckItem, true, K, &M::PostOfficeLoginClick},
  {"bsiQuickAdd", T("&Quick Add"), "", "bsiFile", true, ckMenu, true, K, nullptr},
  {"bbQuickAddPerson", T("New &Person"), "Ctrl+A", "bsiQuickAdd", false, ckItem, true, K, &M::QuickAddPersonClick},
  {"bbQuickAddCompany", T("New &Company"), "Ctrl+W", "bsiQuickAdd", false, ckItem, true, K, &M::QuickAddCompanyClick},
  {"bbNewPersonFullAdd", T("New &Person (Full Add)"), "", "bsiFile", false, ckItem, true, CO, &M::FullAddPersonClick},
  {"bbNewCompanyFullAdd", T("New &Company (Full Add)"), "", "bsiFile", false, ckItem, true, CO, &M::FullAddCompanyClick},
  {"bsiSecurity", T("&Security"), "", "bsiFile", true, ckMenu, true, K, nullptr},
  {"bbShowRootRights", T("Show Root Effective Rights"), "", "bsiSecurity", false, ckItem, true, K, nullptr},
  {"bbShowItemRights", T("Show Effective Rights on QV Item"), "", "bsiSecurity", false, ckItem, true, K, &M::NotAvailable},
  {"bbShowGroupRights", T("Show Rights to Groups"), "", "bsiSecurity", false, ckItem, true, K, &M::ShowRightsToGroupsClick},
  {"bbShowPropertyRights", T("Show Rights to Properties"), "", "bsiSecurity", false, ckItem, true, K, &M::ShowRightsToPropertiesClick},
  {"bbExit", T("E&xit"), "", "bsiFile", true, ckItem, false, K, nullptr},

  {"bsiEdit", T("&Edit"), "", "", false, ckMenu, true, C, nullptr},
  {"bbContactComments", T("Current Contact's Co&mments"), "Ctrl+N", "bsiEdit", false, ckItem, true, C, &M::NotAvailable},
  {"bbCopyContacts", T("&Copy Selected Contact(s)"), "Ctrl+Alt+C", "bsiEdit", false, ckItem, true, C, &M::NotAvailable},
  {"bbDeleteContacts", T("&Delete Selected Contact(s)"), "Ctrl+D", "bsiEdit", true, ckItem, true, C, &M::NotAvailable},

  {"bsiView", T("&View"), "", "", false, ckMenu, true, K, nullptr},
  {"bbOpenContact", T("Open Current &Contact"), "Ctrl+R", "bsiView", false, ckItem, true, C, &M::NotAvailable},
  {"bbOpenContactGroups", T("Open Current Contact's &Groups"), "Ctrl+G", "bsiView", false, ckItem, true, C, &M::NotAvailable},
  {"bbMultiSelect", T("&Multi Select Mode"), "", "bsiView", true, ckToggle, true, C, &M::MultiSelectClick},
  {"bbExtendedView", T("&Extended View"), "", "bsiView", false, ckToggle, true, C, &M::ExtendedViewClick},
  {"bsiSort", T("&Sort"), "", "bsiView", true, ckMenu, true, C, nullptr},
  {"bbSortDisplayName", T("Sort on Display Name"), "", "bsiSort", false, ckToggle, true, C, &M::SortClick},
  {"bbSortFirstName", T("Sort on First Name"), "", "bsiSort", false, ckToggle, true, C, &M::SortClick},
  {"bbSortLastName", T("Sort on Last Name"), "", "bsiSort", false, ckToggle, true, C, &M::SortClick},
  {"bbSortCompany", T("Sort on Company"), "", "bsiSort", false, ckToggle, true, C, &M::SortClick},
  {"bbRefresh", T("&Refresh"), "F5", "bsiView", true, ckItem, true, REFRESH, &M::NotAvailable},

  {"bsiFilters", T("F&ilters"), "", "", false, ckMenu, true, K, nullptr},
  {"bbNewPhoneAddrFilter", T("New &Phone/Address Filter"), "Ctrl+Alt+P", "bsiFilters", false, ckItem, true, K, &M::NewPhoneAddrFilterClick},
  {"bbNewAdvFilter", T("New &Advanced Filter"), "Ctrl+Q", "bsiFilters", false, ckItem, true, K, &M::NewAdvFilterClick},
  {"bbSelectDefaultGF", T("&Select Default Group / Filter"), "", "bsiFilters", true, ckItem, true, K, &M::NotAvailable},

  {"bsiGroups", T("&Groups"), "", "", false, ckMenu, true, K, nullptr},
  {"bbNewPublicGroup", T("New &Public Group"), "", "bsiGroups", false, ckItem, true, K, &M::NotAvailable},
  {"bbNewPrivateGroup", T("New Pri&vate Group"), "", "bsiGroups", false, ckItem, true, K, &M::NotAvailable},
  {"bbSelectDefaultGF", T("&Select Default Group / Filter"), "", "bsiGroups", true, ckItem, true, K, &M::NotAvailable},

  {"bsiCallList", T("C&all List"), "", "", false, ckMenu, true, K, nullptr},
  {"bbNewPublicCallList", T("New &Public Call List"), "", "bsiCallList", false, ckItem, true, K, &M::NotAvailable},
  {"bbNewPrivateCallList", T("New Pri&vate Call List"), "", "bsiCallList", false, ckItem, true, K, &M::NotAvailable},

  {"bsiEvents", T("Eve&nts"), "", "", false, ckMenu, true, CO, nullptr},
  {"bbScheduleTask", T("Schedule a &Task"), "", "bsiEvents", false, ckItem, true, CO, &M::ScheduleTaskClick},
  {"bbScheduleCallBack", T("Schedule a &Call Back"), "", "bsiEvents", false, ckItem, true, C, &M::ScheduleCallbackClick},
  {"bbScheduleAppt", T("Schedule an &Appointment"), "", "bsiEvents", false, ckItem, true, CO, &M::ScheduleApptClick},
  {"bbAssignTask", T("Assign a Tas&k"), "", "bsiEvents", true, ckItem, true, CO, &M::AssignTaskClick},
  {"bbAssignCallBack", T("Assign a Call &Back"), "", "bsiEvents", false, ckItem, true, C, &M::AssignCallbackClick},
  {"bbAssignAppt", T("Assign an A&ppointment"), "", "bsiEvents", false, ckItem, true, CO, &M::AssignApptClick},
  {"bbNoteReminder", T("&Note / Reminder"), "", "bsiEvents", true, ckItem, true, C, &M::NoteReminderClick},
  {"bbOpenCalendar", T("&Open Calendar"), "", "bsiEvents", true, ckItem, true, K, &M::OpenCalendarClick},

  {"bsiTools", T("&Tools"), "", "", false, ckMenu, true, K, nullptr},
  {"bbAddressBook", T("GroupWise &Address Book Add / Update"), "F9", "bsiTools", false, ckItem, true, K, &M::AddressBookClick},
  {"bbMassEmailSelected", T("Mass Email Selected Contact(s)"), "F8", "bsiTools", true, ckItem, true, C, &M::NotAvailable},
  {"bbMassEmailGF", T("Mass Email Group / Filter"), "", "bsiTools", false, ckItem, true, GL, &M::NotAvailable},
  {"bbMassFaxSelected", T("Mass Fax Selected Contact(s)"), "", "bsiTools", true, ckItem, true, C, &M::NotAvailable},
  {"bbMassFaxGF", T("Mass Fax Group / Filter"), "", "bsiTools", false, ckItem, true, GL, &M::NotAvailable},
  {"bbGoRemote", T("&Go Remote"), "Ctrl+Alt+G", "bsiTools", true, ckItem, true, K, nullptr},
  {"bbSynchronize", T("S&ynchronize"), "Ctrl+Y", "bsiTools", false, ckItem, true, K, nullptr},
  {"bbDocumentMerge", T("&Document Merge Utility"), "Ctrl+Alt+M", "bsiTools", false, ckItem, true, ALL, &M::NotAvailable},
  {"bbOptions", T("&Options"), "Ctrl+S", "bsiTools", true, ckItem, true, K, &M::OptionsClick},

  {"bsiReports", T("&Reports"), "", "", false, ckMenu, true, K, nullptr},
  {"bbReports", T("&Reports"), "", "bsiReports", false, ckItem, true, CO, &M::ReportsClick},
  {"bbReportSelected", T("Generate Report For &Selected Contacts / Opportunities"), "Ctrl+P", "bsiReports", false, ckItem, true, CO, &M::ReportSelectedClick},
  {"bbPrintGF", T("Print &Group / Filter"), "", "bsiReports", false, ckItem, true, GL, &M::NotAvailable},
  {"bbManageReports", T("&Manage Reports"), "", "bsiReports", true, ckItem, true, K, &M::ManageReportsClick},

  {"bsiBookmarks", T("&Bookmarks"), "", "", false, ckMenu, true, C, nullptr},
  {"bbAddBookmark", T("&Add Bookmark"), "Ctrl+B", "bsiBookmarks", false, ckItem, true, C, &M::AddBookmarkClick},
  {"bbOpenBookmarks", T("&Open Bookmarks"), "F4", "bsiBookmarks", false, ckItem, true, C, &M::OpenBookmarksClick},

  {"bsiWindow", T("&Window"), "", "", false, ckMenu, true, K, nullptr},
  {"bsiLanguages", T("&Languages"), "", "", false, ckMenu, false, K, nullptr},
  {"bsiHelp", T("&Help"), "", "", false, ckMenu, false, K, nullptr},
  {"bbContents", T("&Contents"), "F1", "bsiHelp", false, ckItem, false, K, &M::ContentsClick},
  {"bbAbout", T("&About"), "", "bsiHelp", true, ckItem, false, K, &M::AboutClick},

  // Commands of the tool bars alone
  {"bbAddPhone", T("Add a &New Phone Number"), "", "", false, ckItem, true, CO, &M::NotAvailable},
  {"bbReceiveCall", T("Receive a Call from"), "", "", false, ckItem, true, CO, &M::ReceiveCallClick},
  {"bbPlaceCall", T("Place Call to"), "", "", false, ckItem, true, CO, &M::PlaceCallClick},
  {"bbWhileYouWereOut", T("&While You Were Out"), "", "", false, ckItem, true, C, &M::WhileYouWereOutClick},
  {"bbAddNote", T("Add a Note to Contact's History"), "", "", false, ckItem, true, C, &M::AddNoteClick},
  {"bbViewComments", T("View / Edit Contact's Comments"), "", "", false, ckItem, true, C, &M::NotAvailable},
  {"bbEmail", T("Email"), "Ctrl+M", "", false, ckItem, true, EMAIL, &M::NotAvailable},
  // The tool bars' submenus
  {"bsiTBContact", T("Contact"), "", "", false, ckMenu, true, CONTACTBAR, nullptr},
  {"bsiTBFilters", T("Filters"), "", "", false, ckMenu, true, K, nullptr},
  {"bsiTBEvents", T("Events"), "", "", false, ckMenu, true, CO, nullptr},
  {"bsiTBPhone", T("Phone"), "", "", false, ckMenu, true, CO, nullptr},
  {"bsiTBNotes", T("Notes"), "", "", false, ckMenu, true, C, nullptr},
  {"bsiTBPrint", T("Print"), "", "", false, ckMenu, true, K, nullptr},
  {"bsiAppLauncher", T("Application Launcher"), "", "", false, ckMenu, true, K, nullptr},
};

// Each row gives the bar's object name, its title, the one button it carries and the contents of
// that button's menu. The contents are names separated by blanks, with "-" for a separator. When
// the button is a plain command, as for tbEmail, the list is empty. The list of tbAppLauncher is
// empty too, because BuildAppLauncher fills that menu from the database.
const std::vector<TQVToolbarDef> kToolbars = {
  {"tbContacts", T("Contacts"), "bsiTBContact",
   "bsiQuickAdd bbNewPersonFullAdd bbNewCompanyFullAdd - bbOpenContact bbContactComments bbOpenContactGroups - bbDeleteContacts"},
  {"tbFilters", T("Filters"), "bsiTBFilters", "bbNewPhoneAddrFilter bbNewAdvFilter"},
  {"tbEvents", T("Events"), "bsiTBEvents",
   "bbScheduleTask bbScheduleCallBack bbScheduleAppt - bbAssignTask bbAssignCallBack bbAssignAppt - bbNoteReminder - bbOpenCalendar"},
  {"tbPhone", T("Phone"), "bsiTBPhone",
   "bbAddPhone - bbReceiveCall bbPlaceCall - bbScheduleCallBack bbAssignCallBack bbWhileYouWereOut"},
  {"tbNotes", T("Notes"), "bsiTBNotes", "bbAddNote bbViewComments"},
  {"tbEmail", T("Email"), "bbEmail", ""},
  {"tbPrint", T("Print"), "bsiTBPrint", "bbReportSelected bbPrintGF - bbDocumentMerge"},
  {"tbAppLauncher", T("AppLauncher"), "bsiAppLauncher", ""},
};
// clang-format on
#undef T

// Uses the same context as the T macro. A text without a translation comes back unchanged, so the
// English source shows instead.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TfrmQVMain", aText);
}

// The argument is a copy, so the caller's caption keeps its marks: "&Export" gives "Export". Every
// ampersand goes, a doubled one included.
QString plainCaption(QString aCaption)
{
  return aCaption.remove(QLatin1Char('&'));
}

// The function sits in a local static, so it is created on first use and is shared by the whole
// process rather than held by one command object. It stays empty until SetCurrentContactKey fills
// it, and callers have to test it before the call.
TQVMainCommands::TCurrentKey &currentKey()
{
  static TQVMainCommands::TCurrentKey function;
  return function;
}

// The contact windows' adds and history note, through the program's shell
// host; empty without one, which the commands tell as not available.
TQVMainCommands::TAddContact quickAdd()
{
  IQVShellHost *host = QVShellHost();
  if (!host)
    return {};
  // The host is captured as a bare pointer. addContact calls the function within the same click
  // and does not store it, so the pointer is not kept beyond the command.
  return [host](int aConType) { return host->QuickAdd(aConType); };
}

TQVMainCommands::TAddContact fullAdd()
{
  IQVShellHost *host = QVShellHost();
  if (!host)
    return {};
  return [host](int aConType) { return host->FullAdd(aConType); };
}

// Empty until SetCountsProvider is called; ViewCounts then answers with a default TQVViewCounts.
TQVMainCommands::TCountsProvider &countsProvider()
{
  static TQVMainCommands::TCountsProvider function;
  return function;
}

// Gives -1 when no function is set. Callers treat each negative key as "no current contact" and
// stop before they use it.
int currentContactKey()
{
  return currentKey() ? currentKey()() : -1;
}

// Optional: AddBookmarkClick falls back on the single current contact while this is empty.
TQVMainCommands::TSelectedKeys &selectedKeysFunction()
{
  static TQVMainCommands::TSelectedKeys function;
  return function;
}

TQVMainCommands::TCurrentKey &currentOppKeyFunction()
{
  static TQVMainCommands::TCurrentKey function;
  return function;
}

// The opportunity counterpart of currentContactKey, with the same -1 when no function is set. Only
// launch() uses it; eventCommand asks the opportunity view itself.
int currentOppKey()
{
  return currentOppKeyFunction() ? currentOppKeyFunction()() : -1;
}

} // namespace

const std::vector<TQVCommandDef> &QVMainCommandTable()
{
  return kCommands;
}

const std::vector<TQVToolbarDef> &QVMainToolbarTable()
{
  return kToolbars;
}

// The enum value is the index and is not range checked, so a new view needs a slot in every state
// array.
TQVCommandViewState QVCommandStateInView(const TQVCommandDef &aDef, TQVCommandView aView)
{
  return aDef.Views[size_t(aView)];
}

// Tabs without a case of their own count as the contact view. That covers the default group/filter
// tab, and also the index -1 that a tab widget reports when it has no current page.
TQVCommandView QVCommandViewOfTab(int aTabIndex)
{
  switch (aTabIndex) {
  case vtGroupsFilters:
    return cvGroupsFilters;
  case vtOpportunities:
    return cvOpportunities;
  case vtCallLists:
    return cvCallLists;
  default:
    return cvContacts;
  }
}

// Fills one text per status bar field and leaves a field empty when it does not apply. In the
// contact view with 3 selected of 120 the texts are "Selected: 3" and "Total: 120"; in another
// view the first stays empty. A total of 0 is shown, a negative one is not.
TQVStatusTexts QVStatusBarTexts(const QString &aDbName, TQVCommandView aView, int aSelected, int aTotal,
                                bool aNoCollaboration, int aCollaborationMode, const QString &aUserName)
{
  TQVStatusTexts texts;
  texts.Database = aDbName;
  if (aView == cvContacts)
    texts.Selected = tr("Selected: ") + QString::number(aSelected);
  // A total still being counted shows nothing rather than a wrong number.
  if (aTotal >= 0)
    texts.Total = tr("Total: ") + QString::number(aTotal);
  // Without collaboration the user field stays empty altogether. With it, a mode other than
  // GroupWise or Outlook shows the bare user name without a prefix.
  if (!aNoCollaboration) {
    switch (aCollaborationMode) {
    case cmGW:
      texts.User = tr("GroupWise Mode : ") + aUserName;
      break;
    case cmOL:
      texts.User = tr("Outlook Mode : ") + aUserName;
      break;
    default:
      texts.User = aUserName;
      break;
    }
  }
  return texts;
}

// ---------------------------------------------------------------------------

TQVMainCommands::TQVMainCommands(TfrmQVMain *aWindow, TQVDatamod *aDatamod)
    : QObject(aWindow), fWindow(aWindow), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("QVMainCommands"));
  // This order is required. buildToolbars, the bookmark helper and the languages menu look up
  // menus and actions by name, and those exist only once build() has run. The bookmark helper is
  // handed the pointers it finds, so its names must be rows of the table.
  build();
  buildToolbars();
  fBookmarks = new TBookmarkUtilities(Menu(QStringLiteral("bsiBookmarks")), Command(QStringLiteral("bbOpenBookmarks")),
                                      Command(QStringLiteral("bbAddBookmark")), fDatamod);
  BuildLanguagesMenu();
  // The connection has this object as its context, so Qt drops it when the object is destroyed and
  // the lambda cannot run on a dead pointer.
  QObject::connect(fWindow->pcMain, &QTabWidget::currentChanged, this, [this](int aIndex) {
    ApplyView(QVCommandViewOfTab(aIndex));
    fWindow->UpdateStatusBar();
  });
}

TQVMainCommands::~TQVMainCommands()
{
  // Created with new in the constructor and owned by this object.
  delete fBookmarks;
}

void TQVMainCommands::SetCountsProvider(TCountsProvider aProvider)
{
  countsProvider() = std::move(aProvider);
}

TQVViewCounts TQVMainCommands::ViewCounts() const
{
  // The view is worked out from the current tab at each call, so the counts belong to what the
  // user sees at that moment.
  const TQVCommandView view = QVCommandViewOfTab(fWindow->pcMain->currentIndex());
  return countsProvider() ? countsProvider()(view) : TQVViewCounts();
}

// Expects the database to be open and QVMainState to be filled, since it reads the fax flag, the
// mail system and the launcher entries from there and from the data module. It may run again for
// the next database, because the launcher menu is emptied before it is filled.
void TQVMainCommands::DatabaseOpened()
{
  // build() hid both commands; each opened database decides anew whether they show.
  for (const char *name : {"bbMassFaxSelected", "bbMassFaxGF"})
    Command(QString::fromLatin1(name))->setVisible(QVMainState().MassFaxAvailable);
  // The address book command names the mail system it works with.
  if (const TQVCollaboration *collaboration = QVMainState().Collaboration.get())
    Command(QStringLiteral("bbAddressBook"))
        ->setText(collaboration->Mode() == cmOL ? tr("Outlook Address Book Add / Update")
                                                : tr("GroupWise Address Book Add / Update"));
  BuildAppLauncher();
  fBookmarks->GenerateWindowList();
  ApplyView(QVCommandViewOfTab(fWindow->pcMain->currentIndex()));
}

void TQVMainCommands::SetCurrentContactKey(TCurrentKey aKey)
{
  currentKey() = std::move(aKey);
}

void TQVMainCommands::SetSelectedContactKeys(TSelectedKeys aKeys)
{
  selectedKeysFunction() = std::move(aKeys);
}

void TQVMainCommands::SetCurrentOppKey(TCurrentKey aKey)
{
  currentOppKeyFunction() = std::move(aKey);
}

// Searches the window's children at every depth for the object name and returns null when there is
// none. Several callers use the result unchecked, so renaming a row in the table means changing
// each place that spells out its name. A menu's own action carries no such name and must be
// fetched through Menu().
QAction *TQVMainCommands::Command(const QString &aName) const
{
  return fWindow->findChild<QAction *>(aName);
}

QMenu *TQVMainCommands::Menu(const QString &aName) const
{
  return fWindow->findChild<QMenu *>(aName);
}

QToolBar *TQVMainCommands::Toolbar(const QString &aName) const
{
  return fWindow->findChild<QToolBar *>(aName);
}

// Works in two passes. The first takes the window's existing menus off the bar and empties them,
// the second goes through the table and puts everything back in table order, creating what is
// missing. Afterwards each row's menu or action can be found by name.
void TQVMainCommands::build()
{
  QMenuBar *bar = fWindow->menuBar();
  // The menus the window made already are put in the table's order.
  for (const TQVCommandDef &def : kCommands)
    if (def.Kind == ckMenu)
      if (QMenu *m = Menu(QString::fromLatin1(def.Name))) {
        bar->removeAction(m->menuAction());
        // QMenu::clear deletes actions that the menu itself owns and that no other widget shows.
        // An action the window made is found again in the second pass only if something other than
        // this menu owns it.
        m->clear();
      }
  for (const TQVCommandDef &def : kCommands) {
    const QString name = QString::fromLatin1(def.Name);
    const QString parentName = QString::fromLatin1(def.Menu);
    // The parent is looked up while the table is being read, so a menu's row has to stand before
    // the rows that name it. bsiQuickAdd comes before bbQuickAddPerson for this reason; the other
    // way round the item would land in no menu.
    QMenu *parent = parentName.isEmpty() ? nullptr : Menu(parentName);
    QAction *action = nullptr;
    if (def.Kind == ckMenu) {
      QMenu *m = Menu(name);
      if (!m) {
        m = new QMenu(tr(def.Caption), fWindow);
        m->setObjectName(name);
      }
      // A menu is placed by its menuAction, which is also what gets enabled, hidden or registered
      // later. The same action can stand in several places, so one change shows in all of them.
      action = m->menuAction();
      if (parent) {
        if (def.GroupStart)
          parent->addSeparator();
        parent->addAction(action);
      } else if (name.startsWith(QLatin1String("bsiTB")) || name == QLatin1String("bsiAppLauncher")) {
        // a tool bar's submenu
      } else {
        bar->addAction(action);
      }
    } else {
      action = Command(name);
      // An action that is already there is only placed in the menu; its caption, shortcut, check
      // state and connections stay as they are. It may come from the window or from an earlier
      // row. bbSelectDefaultGF has two rows: the first creates and connects it, the second adds
      // the same action to the Groups menu. Connecting again would run its handler twice per
      // click.
      const bool existing = action != nullptr;
      if (!action) {
        action = new QAction(tr(def.Caption), fWindow);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut)));
        action->setCheckable(def.Kind == ckToggle);
        // Shortcuts work wherever the command stands, even in a closed
        // submenu of a tool bar.
        fWindow->addAction(action);
      }
      if (parent) {
        if (def.GroupStart)
          parent->addSeparator();
        parent->addAction(action);
      }
      if (!existing && def.Handler) {
        // The lambda keeps the address of the row. That holds because kCommands is constant, so
        // its elements never move.
        const TQVCommandDef *d = &def;
        QObject::connect(action, &QAction::triggered, this, [this, d, action] { run(*d, action); });
      }
    }
    // Done once per row, so an action with two rows, such as bbSelectDefaultGF, is registered
    // twice.
    if (def.NeedsDatabase)
      fWindow->RegisterDatabaseCommand(action);
  }
  // Never shown: the contact-window list fills it.
  Menu(QStringLiteral("bsiWindow"))->menuAction()->setVisible(false);
  // A QActionGroup is exclusive by default, so checking one of the four sort orders unchecks the
  // one before it.
  auto *sort = new QActionGroup(this);
  for (const char *name : {"bbSortDisplayName", "bbSortFirstName", "bbSortLastName", "bbSortCompany"})
    sort->addAction(Command(QString::fromLatin1(name)));
  // Hidden until DatabaseOpened knows whether the database offers mass faxing.
  for (const char *name : {"bbMassFaxSelected", "bbMassFaxGF"})
    Command(QString::fromLatin1(name))->setVisible(false);
}

// Gives every bar one button. If the button's name belongs to a menu, the listed items are put
// into that menu first; otherwise the command itself becomes the button. Commands are shared with
// the menu bar, not copied, so their enabled and checked states agree in both places.
void TQVMainCommands::buildToolbars()
{
  for (const TQVToolbarDef &def : kToolbars) {
    auto *bar = new QToolBar(tr(def.Caption), fWindow);
    bar->setObjectName(QString::fromLatin1(def.Name));
    fWindow->addToolBar(Qt::TopToolBarArea, bar);
    const QString button = QString::fromLatin1(def.Button);
    if (QMenu *menu = Menu(button)) {
      // Each name is tried as a menu and then as a command, and one that is neither is passed over
      // in silence. A misspelt name therefore shows only as a missing item. In the Contacts bar
      // bsiQuickAdd is found as a menu and becomes a submenu, while bbOpenContact is a plain item.
      for (const QString &item : QString::fromLatin1(def.Items).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("-"))
          menu->addSeparator();
        else if (QMenu *sub = Menu(item))
          menu->addAction(sub->menuAction());
        else if (QAction *a = Command(item))
          menu->addAction(a);
      }
      bar->addAction(menu->menuAction());
      // With InstantPopup a click anywhere on the button opens the menu, which suits a button that
      // has no command of its own.
      if (auto *tb = qobject_cast<QToolButton *>(bar->widgetForAction(menu->menuAction())))
        tb->setPopupMode(QToolButton::InstantPopup);
    } else if (QAction *a = Command(button)) {
      bar->addAction(a);
    }
  }
  // Comes after the loop, when the window holds all the bars and actions of both tables.
  QVApplyMainIcons(fWindow);
}

// Sets the captions again from the English source texts in the tables. Object names do not change
// with the language, so lookups by name go on working. The method runs from inside the triggered
// signal of a language item, so it must not rebuild the languages menu: clearing it would delete
// the action that is still emitting.
void TQVMainCommands::Retranslate()
{
  for (const TQVCommandDef &def : kCommands) {
    const QString name = QString::fromLatin1(def.Name);
    if (def.Kind == ckMenu) {
      if (QMenu *m = Menu(name))
        m->setTitle(tr(def.Caption));
    } else if (QAction *a = Command(name)) {
      a->setText(tr(def.Caption));
    }
  }
  // The titles must follow the language, because BuildAppLauncher finds its bar by comparing the
  // window title with the translated "AppLauncher".
  for (const TQVToolbarDef &def : kToolbars)
    if (QToolBar *bar = Toolbar(QString::fromLatin1(def.Name)))
      bar->setWindowTitle(tr(def.Caption));
  fWindow->ApplyFieldLabels();
}

// Does nothing while no database is open, so a tab change cannot enable a command that needs one.
// With a database open it goes through the whole table and sets each row whose entry for this view
// is csOn or csOff. On the opportunity tab, for example, bbScheduleTask is switched on and
// bbScheduleCallBack off.
void TQVMainCommands::ApplyView(TQVCommandView aView)
{
  if (!fWindow->DatabaseOpen())
    return;
  for (const TQVCommandDef &def : kCommands) {
    const TQVCommandViewState state = QVCommandStateInView(def, aView);
    if (state == csKeep)
      continue;
    const QString name = QString::fromLatin1(def.Name);
    // Menus and commands are looked up in different ways, as the action of a menu cannot be found
    // under the row's name.
    QAction *a = def.Kind == ckMenu ? (Menu(name) ? Menu(name)->menuAction() : nullptr) : Command(name);
    if (a)
      a->setEnabled(state == csOn);
  }
}

// Decides who carries out a command. A trigger hook, when set, takes every command and nothing
// else happens. Next the view handler is offered the name, and true from it means the command is
// done. Only then does the row's handler run. Rows whose handler is NotAvailable thus show their
// message only when the view handler is missing or declines.
void TQVMainCommands::run(const TQVCommandDef &aDef, QAction *aAction)
{
  if (fTriggerHook) {
    fTriggerHook(QString::fromLatin1(aDef.Name));
    return;
  }
  if (fViewCommandHandler && fViewCommandHandler(QString::fromLatin1(aDef.Name)))
    return;
  // Set only while a handler runs. NotAvailable reads the command's caption from it and SortClick
  // the action itself.
  fTriggered = aAction;
  (this->*aDef.Handler)();
  fTriggered = nullptr;
}

// -- Handlers ----------------------------------------------------------------

void TQVMainCommands::NotAvailable()
{
  // Also works when another handler calls it, since fTriggered still points to the command the
  // user chose. Outside run() the pointer is null and the quoted name is empty.
  const QString what = fTriggered ? plainCaption(fTriggered->text()) : QString();
  QVMessageDlg(tr("\"%1\" is not available in this version of Quorvane.").arg(what), TQVMsgDlgType::mtInformation,
               {mrOk});
}

// Changes the mailbox the program works with. It needs GroupWise or Outlook mode and a post office
// location; without them it explains why and ends. The user's address and name are taken over only
// after the login has succeeded.
void TQVMainCommands::PostOfficeLoginClick()
{
  TQVMainState &state = QVMainState();
  const TQVCollaborationMode mode = state.Collaboration ? state.Collaboration->Mode() : cmNone;
  if ((mode != cmGW && mode != cmOL) || QVPostOfficeAccess().Location.IsEmpty()) {
    QVMessageDlg(tr("This database does not work with the post office, so there is no mailbox to log in to. The "
                    "administrator chooses the mail system in the Database Administrator: Options, Collaboration."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  QString email, name;
  // When the login does not go through, the collaboration object and the current user stay as they
  // were.
  if (!TGW::SwitchLogin(email, name))
    return;
  if (mode == cmOL) {
    // The mail application's connection is made afresh as the new mailbox.
    state.Collaboration = std::make_unique<TQVCollaboration>(mode, nullptr, fDatamod->DataFiller());
    if (!state.Collaboration->Login(email, name))
      return;
  }
  // The new identity is kept in three places: the main state, the records object and the data
  // filler. All three have to change together, before the status bar is drawn from them again.
  state.CurrentUserEmail = email;
  QVRecords().MailUserName = name;
  if (TQVDBDataFiller *filler = fDatamod->DataFiller())
    filler->SetUserName(QVCreatorName());
  fWindow->UpdateStatusBar();
}

void TQVMainCommands::OpenCalendarClick()
{
  // A missing collaboration object and one that cannot open its calendar lead to the same message.
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  if (!collaboration || !collaboration->OpenCalendar())
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

// Common path of the event commands. Callers pass one of the two member pointers and null for the
// other: tasks and appointments take a contact and an opportunity key, the rest a contact key
// alone. On the opportunity tab with contact 42 and opportunity 7, ScheduleTask gets (42, 7); on
// the contact tab it gets (42, -1). Without a usable key nothing happens and no message shows,
// while a missing collaboration object or a false result does bring the message.
void TQVMainCommands::eventCommand(bool aWithOpportunity,
                                   bool (TQVCollaboration::*aContactAction)(int aNAKey, int aOOKey),
                                   bool (TQVCollaboration::*aSingleAction)(int aNAKey))
{
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  const int tab = fWindow->pcMain->currentIndex();
  int naKey = -1, ooKey = -1;
  // On this tab both keys come from the opportunity view, and both must be valid. The contact
  // grid's current row is not consulted, since it may be a different contact.
  if (aWithOpportunity && tab == vtOpportunities) {
    auto *opps = fWindow->findChild<TQVOppGridView *>();
    if (!opps)
      return;
    naKey = opps->NAKey();
    ooKey = opps->OOKey();
    if (naKey < 0 || ooKey < 0)
      return;
  } else if (aWithOpportunity && tab != vtContacts && tab != vtDefaultGF) {
    return;
  } else {
    // Reached from the contact tabs, and from any tab when aWithOpportunity is false. In that case
    // no tab is checked here; the table's view states decide where the command can be chosen.
    naKey = currentContactKey();
    if (naKey < 0)
      return;
  }
  // The member pointer that is not null decides which form is called, and the conditional keeps a
  // null one from being used.
  const bool done = collaboration && (aContactAction ? (collaboration->*aContactAction)(naKey, ooKey)
                                                     : (collaboration->*aSingleAction)(naKey));
  if (!done)
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

void TQVMainCommands::ScheduleTaskClick()
{
  eventCommand(true, &TQVCollaboration::ScheduleTask, nullptr);
}

void TQVMainCommands::ScheduleApptClick()
{
  eventCommand(true, &TQVCollaboration::ScheduleAppt, nullptr);
}

void TQVMainCommands::AssignTaskClick()
{
  eventCommand(true, &TQVCollaboration::AssignTask, nullptr);
}

void TQVMainCommands::AssignApptClick()
{
  eventCommand(true, &TQVCollaboration::AssignAppt, nullptr);
}

// This and the next three commands concern a contact only, so an opportunity key is never passed.
void TQVMainCommands::ScheduleCallbackClick()
{
  eventCommand(false, nullptr, &TQVCollaboration::ScheduleCallback);
}

void TQVMainCommands::AssignCallbackClick()
{
  eventCommand(false, nullptr, &TQVCollaboration::AssignCallback);
}

void TQVMainCommands::NoteReminderClick()
{
  eventCommand(false, nullptr, &TQVCollaboration::Note);
}

void TQVMainCommands::WhileYouWereOutClick()
{
  eventCommand(false, nullptr, &TQVCollaboration::WhileOut);
}

void TQVMainCommands::NewPhoneAddrFilterClick()
{
  ShowPhoneAddrFilter();
}

void TQVMainCommands::NewAdvFilterClick()
{
  ShowNewAdvFilter();
}

// The opportunity view handles the call itself. On the contact tabs the lists host does it for the
// current contact; without a contact the command ends silently, and if the host returns false the
// message shows. Tabs that are neither get the message straight away.
void TQVMainCommands::ReceiveCallClick()
{
  const int tab = fWindow->pcMain->currentIndex();
  if (tab == vtOpportunities) {
    if (auto *opps = fWindow->findChild<TQVOppGridView *>())
      opps->ReceiveCall();
    return;
  }
  if (tab != vtContacts && tab != vtDefaultGF) {
    NotAvailable();
    return;
  }
  const int key = currentContactKey();
  if (key >= 0 && !QVListsHostOrNone().ShowPlaceReceiveCall(key, prctReceive, QString()))
    NotAvailable();
}

// Chooses its target as ReceiveCallClick does, but a phone number has to be picked before the call
// window can open.
void TQVMainCommands::PlaceCallClick()
{
  const int tab = fWindow->pcMain->currentIndex();
  if (tab == vtOpportunities) {
    if (auto *opps = fWindow->findChild<TQVOppGridView *>())
      opps->PlaceCall();
    return;
  }
  if (tab != vtContacts && tab != vtDefaultGF) {
    NotAvailable();
    return;
  }
  const int key = currentContactKey();
  if (key < 0)
    return;
  IQVListsHost &services = QVListsHostOrNone();
  QString phone;
  const TQVPickResult picked = services.SelectContactPhoneWithDesc(key, phone);
  // Three outcomes are told apart. If picking is not available, the message shows. With qprOK the
  // call is placed with the chosen number, and the message shows only if that returns false. Any
  // other result, such as a cancelled choice, ends without a word.
  if (picked == qprNotAvailable || (picked == qprOK && !services.ShowPlaceReceiveCall(key, prctPlace, phone)))
    NotAvailable();
}

// Shared by the quick and full adds. An empty function means there is no shell host, and the
// command is reported as not available. When the function returns false nothing was added, so the
// grid and status bar are left alone. The person commands pass 1 as aConType, the company commands
// 2.
void TQVMainCommands::addContact(const TAddContact &aAdd, int aConType)
{
  if (!aAdd) {
    NotAvailable();
    return;
  }
  if (!aAdd(aConType))
    return;
  // The new contact shows in the grid at once.
  if (auto *grid = fWindow->findChild<TfrmMainGridEV *>())
    grid->RefreshGrid();
  fWindow->UpdateStatusBar();
}

void TQVMainCommands::QuickAddPersonClick()
{
  addContact(quickAdd(), 1);
}

void TQVMainCommands::QuickAddCompanyClick()
{
  addContact(quickAdd(), 2);
}

// Without a host the command is reported as not available; without a current contact it simply
// ends.
void TQVMainCommands::AddNoteClick()
{
  IQVShellHost *host = QVShellHost();
  if (!host) {
    NotAvailable();
    return;
  }
  const int key = currentKey() ? currentKey()() : -1;
  if (key >= 0)
    host->AddHistoryNote(key);
}

void TQVMainCommands::FullAddPersonClick()
{
  addContact(fullAdd(), 1);
}

void TQVMainCommands::FullAddCompanyClick()
{
  addContact(fullAdd(), 2);
}

void TQVMainCommands::ExportClick()
{
  // The contact grid exports its contacts, the opportunity view its
  // opportunities; the other views have no export of their own here.
  auto *grid = fWindow->findChild<TfrmMainGridEV *>();
  // Both views may exist at once, so visibility decides and not mere presence. The contact grid is
  // asked first.
  auto *opps = fWindow->findChild<TQVOppGridView *>();
  if (grid && grid->isVisible())
    grid->ExportContacts();
  else if (opps && opps->isVisible())
    opps->ExportOpps();
  else
    NotAvailable();
}

void TQVMainCommands::CurrentDatabaseInfoClick()
{
  // The connection's password stays with the connection: the box shows,
  // and is given, everything else.
  if (TQVADOConnection *con = fDatamod->DBConnection())
    ShowCurrentDatabaseInfo(con->ProviderType(), con->Server(), con->UserName(), con->DatabaseName());
}

// Uses the selection function when one is set, otherwise the single current contact.
void TQVMainCommands::AddBookmarkClick()
{
  // Every selected row is bookmarked, not only the current one.
  if (selectedKeysFunction())
    fBookmarks->AddBookmarks(selectedKeysFunction()());
  else
    fBookmarks->AddBookmark(currentContactKey());
}

void TQVMainCommands::OpenBookmarksClick()
{
  fBookmarks->ShowBookmarksWindow();
}

void TQVMainCommands::ManageReportsClick()
{
  if (TQVADOConnection *con = fDatamod->DBConnection())
    ShowManageReports(con, fWindow);
}

void TQVMainCommands::ReportsClick()
{
  // A false answer from the output host is taken to mean that there is no report explorer, and the
  // user is told so.
  if (!QVOutputHostOrNone().ShowReportExplorer(fDatamod->DataFiller()))
    NotAvailable();
}

void TQVMainCommands::ReportSelectedClick()
{
  // The contact grid reports its selected contacts, the opportunity view
  // its selected opportunities.
  auto *grid = fWindow->findChild<TfrmMainGridEV *>();
  // Chosen by visibility, in the same way as in ExportClick.
  auto *opps = fWindow->findChild<TQVOppGridView *>();
  if (grid && grid->isVisible())
    grid->PrintSelectedContacts();
  else if (opps && opps->isVisible())
    opps->PrintSelectedOpportunities();
  else
    NotAvailable();
}

void TQVMainCommands::OptionsClick()
{
  // If the dialog returns false, nothing is loaded or applied again.
  if (!ShowOptionsAtTab(QString(), QString(), fWindow))
    return;
  // The labels must be loaded before they are applied; the other way round the window would go on
  // showing the old ones. Both calls are made without a database too, whereas the views are
  // updated only when one is open.
  fWindow->LoadFieldLabels();
  fWindow->ApplyFieldLabels();
  // What the views show follows the options at once, not at the next start.
  if (fWindow->DatabaseOpen())
    if (auto *views = fWindow->findChild<TQVMainViews *>())
      views->ApplyOptions();
}

void TQVMainCommands::AboutClick()
{
  ShowHelpAbout(fWindow);
}

void TQVMainCommands::ContentsClick()
{
  // Without a help router the command does nothing and shows no message.
  if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
    router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Quorvane_Main_Screen.htm"));
}

void TQVMainCommands::AddressBookClick()
{
  // Without a collaboration object there is no mail system to work with.
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // Ends silently. A collaboration object in some other mode opens neither window below, but the
  // grid and the status bar are still refreshed.
  if (!collaboration)
    return;
  if (collaboration->Mode() == cmGW)
    ShowGwAddrBookSync();
  else if (collaboration->Mode() == cmOL)
    ShowOutlookContactSync();
  // Contacts the run brought in show in the grid at once.
  if (auto *grid = fWindow->findChild<TfrmMainGridEV *>())
    grid->RefreshGrid();
  fWindow->UpdateStatusBar();
}

// Qt switches a checkable action over before it emits triggered, so isChecked() already gives the
// new state, and that is the one stored.
void TQVMainCommands::ExtendedViewClick()
{
  TQVRegRdr reg;
  reg.SetEVContactVisible(Command(QStringLiteral("bbExtendedView"))->isChecked());
}

// Stores the new check state, as ExtendedViewClick does.
void TQVMainCommands::MultiSelectClick()
{
  TQVRegRdr reg;
  reg.SetMultiSelectOn(Command(QStringLiteral("bbMultiSelect"))->isChecked());
}

// Keeps the chosen order checked, and the action group then unchecks the other three. No sorting
// is done here; it only marks the choice and refreshes the status bar.
void TQVMainCommands::SortClick()
{
  if (fTriggered)
    fTriggered->setChecked(true);
  fWindow->UpdateStatusBar();
}

// Lists one line per group, made of its description and its rights as a bare number. Without a
// data filler or group manager no box appears; without a group list the box shows the heading
// alone.
void TQVMainCommands::ShowRightsToGroupsClick()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVGroupManager *groups = filler ? filler->GroupManager() : nullptr;
  if (!groups)
    return;
  QString text = tr("Current user has the following rights to the following groups:") + QLatin1Char('\n');
  TQVGroupList *list = groups->GroupList();
  for (int i = 0; list && i < list->Count(); ++i)
    if (TQVGroup *g = list->GetGroup(i))
      text += g->Description() + QStringLiteral(": ") + QString::number(g->Rights()) + QLatin1Char('\n');
  QVMessageDlg(text, TQVMsgDlgType::mtInformation, {mrOk});
}

// The same listing for property definitions, with the same behaviour when a manager or list is
// missing.
void TQVMainCommands::ShowRightsToPropertiesClick()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVPropertyManager *props = filler ? filler->PropertyManager() : nullptr;
  if (!props)
    return;
  QString text = tr("Current user has the following rights to the following properties:") + QLatin1Char('\n');
  TQVPropDefsList *list = props->PropDefs();
  for (int i = 0; list && i < list->Count(); ++i)
    if (TQVPropDef *d = list->GetPropDef(i))
      text += d->Description() + QStringLiteral(": ") + QString::number(d->Rights()) + QLatin1Char('\n');
  QVMessageDlg(text, TQVMsgDlgType::mtInformation, {mrOk});
}

// -- Data menus ----------------------------------------------------------------

void TQVMainCommands::BuildAppLauncher()
{
  QMenu *menu = Menu(QStringLiteral("bsiAppLauncher"));
  // The items belong to the menu, so clearing deletes them together with their connections.
  // Without this step the entries of the previous database would stay beside the new ones.
  menu->clear();
  QToolBar *bar = nullptr;
  // The bar is found by its visible title and not by its object name. A bar with another title is
  // not found, and the user then gets the message below.
  for (QToolBar *b : fWindow->findChildren<QToolBar *>())
    if (b->windowTitle() == tr("AppLauncher"))
      bar = b;
  if (!bar) {
    QVMessageDlg(tr("Application Launcher Toolbar has been renamed"), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVAppLauncherList *apps = filler ? filler->AppLauncher() : nullptr;
  // With no entries the whole bar is hidden, as its only button would open an empty menu. The next
  // database with entries shows it again.
  if (!apps || apps->Count() == 0) {
    bar->setVisible(false);
    return;
  }
  bar->setVisible(true);
  for (int i = 0; i < apps->Count(); ++i) {
    TQVApp *app = apps->GetApp(i);
    if (!app)
      continue;
    QString caption = app->Description();
    // A single ampersand would be taken as the mark of a shortcut letter. Doubling it makes a
    // description such as "R&D" appear as written. The replacement works on a local copy, so the
    // entry is not changed.
    QAction *item = menu->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    // The lambda keeps the key and not the pointer. launch() looks the entry up again, so an entry
    // that has since been replaced or removed cannot leave a dangling pointer behind.
    const int key = app->DBKey();
    item->setData(key);
    QObject::connect(item, &QAction::triggered, this, [this, key] { launch(key); });
  }
}

void TQVMainCommands::launch(int aKey)
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  // If the data filler, the list or the entry is gone by now, the click has no effect.
  TQVApp *app = filler && filler->AppLauncher() ? filler->AppLauncher()->AppByKey(aKey) : nullptr;
  if (!app)
    return;
  // The contact's values are filled into the entry's arguments one by one
  // and the program is started without a shell, so no value can become a
  // command or an argument of its own. A program that cannot be started is
  // left unreported, as a shell start was.
  const TQVCommandView view = QVCommandViewOfTab(fWindow->pcMain->currentIndex());
  // Keys are passed only from views that have a current record, and -1 stands for none. With
  // contact 42 and opportunity 7 current, the opportunity view passes 42 and 7, the contact view
  // 42 and -1, and the two trees -1 and -1.
  const bool grid = view == cvContacts || view == cvOpportunities;
  fDatamod->LaunchApplication(app->Path(), app->CmdLine(), app->StartIn(), grid ? currentContactKey() : -1,
                              view == cvOpportunities ? currentOppKey() : -1);
}

// Adds one checkable item per available language. The exclusive group keeps a single item checked,
// and each item carries its locale as data.
void TQVMainCommands::BuildLanguagesMenu()
{
  QMenu *menu = Menu(QStringLiteral("bsiLanguages"));
  menu->clear();
  auto *group = new QActionGroup(menu);
  group->setExclusive(true);
  const QString current = QVLanguages::Current();
  for (const QVLanguages::TLanguage &language : QVLanguages::Available()) {
    QAction *item = menu->addAction(language.Caption);
    item->setCheckable(true);
    item->setData(language.Locale);
    // English has an empty locale, and Current() is empty while no translation is installed, so
    // English is the one checked by default.
    item->setChecked(language.Locale == current);
    group->addAction(item);
    const QString locale = language.Locale;
    QObject::connect(item, &QAction::triggered, this, [this, locale] {
      // Choosing the active language again would only reload the file and write the setting a
      // second time.
      if (locale == QVLanguages::Current())
        return;
      if (QVLanguages::Switch(locale))
        Retranslate();
      else
        QVMessageDlg(tr("The translation could not be loaded."), TQVMsgDlgType::mtError, {mrOk});
    });
  }
  // Shown only when there is a choice.
  menu->menuAction()->setVisible(menu->actions().size() > 1);
}

// ---------------------------------------------------------------------------

namespace QVLanguages {

namespace {
// Translation files are named by this prefix and the locale, for example qv_de.qm for "de".
const QString kPrefix = QStringLiteral("qv_");

// The order matters: Available() keeps the first file it meets for a locale, so one beside the
// program takes precedence over one in the shared folder.
QStringList translationFolders()
{
  const QString programs = QCoreApplication::applicationDirPath();
  return {programs, QDir(programs).filePath(QStringLiteral("../share/quorvane/translations"))};
}

// Returns a reference to the pointer so that install() can replace it. It is null while the
// program shows its built-in English.
QTranslator *&installed()
{
  static QTranslator *translator = nullptr;
  return translator;
}

// Empty means English. Only install() changes it, together with the translator, so the two always
// agree.
QString &currentLocale()
{
  static QString locale;
  return locale;
}
} // namespace

// Lists English first, with neither locale nor file, and then one entry per translation file
// found. The folders are read at every call, so the list follows what is on the disk.
QList<TLanguage> Available()
{
  QList<TLanguage> list{{QString(), QStringLiteral("English"), QString()}};
  QStringList seen;
  for (const QString &folder : translationFolders()) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({kPrefix + QStringLiteral("*.qm")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
      // Cuts the prefix and the ending off: qv_pt_BR.qm gives "pt_BR". A file with nothing after
      // the prefix is skipped, since an empty locale already stands for English.
      const QString locale = file.completeBaseName().mid(kPrefix.size());
      if (locale.isEmpty() || seen.contains(locale))
        continue;
      seen << locale;
      const QLocale l(locale);
      // Shows each language under its own name with a capital first letter, so "français" becomes
      // "Français". Where Qt knows no name the locale code is shown, and this test also keeps
      // caption[0] from being read on an empty string.
      QString caption = l.nativeLanguageName();
      if (caption.isEmpty())
        caption = locale;
      else
        caption[0] = caption[0].toUpper();
      list << TLanguage{locale, caption, file.absoluteFilePath()};
    }
  }
  return list;
}

QString Current()
{
  return currentLocale();
}

// Makes the given locale the active one without storing it. False means that no translation file
// was found or that it could not be loaded; the language in use then stays as it was.
static bool install(const QString &aLocale)
{
  if (aLocale.isEmpty()) {
    if (installed()) {
      // The translator is taken out of the application before it is deleted, and the pointer is
      // cleared so that a second call finds nothing to remove.
      QCoreApplication::removeTranslator(installed());
      delete installed();
      installed() = nullptr;
    }
    currentLocale().clear();
    return true;
  }
  for (const TLanguage &language : Available()) {
    if (language.Locale != aLocale)
      continue;
    auto *translator = new QTranslator(qApp);
    // The new file is loaded before the old translator is removed, so a damaged file does not cost
    // the user the current language.
    if (!translator->load(language.File)) {
      delete translator;
      return false;
    }
    // Calls itself with an empty locale to remove the previous translator. That also clears the
    // current locale, so both values have to be set after this call and not before it.
    install(QString());
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    currentLocale() = aLocale;
    return true;
  }
  return false;
}

// The locale is stored only once it has been installed, so a translation that does not load is
// never remembered.
bool Switch(const QString &aLocale)
{
  if (!install(aLocale))
    return false;
  try {
    TVZRegistry reg;
    if (reg.OpenKey(QVRegKey::Root + QLatin1Char('\\') + QVShellReg::LanguageKey, true))
      reg.WriteString(QVShellReg::Language, aLocale);
  } catch (const ERegistryException &e) {
    // A failure to store is only logged and the method still returns true. The new language is
    // active, though the next start may not find it.
    qWarning("The language could not be stored: %s", qUtf8Printable(e.Message()));
  }
  return true;
}

void InstallStored()
{
  // Looks first in the key that Switch() writes to, then in the root key. The first that holds a
  // value decides, even if its translation cannot be installed; the program then stays in English
  // and the second key is not tried.
  for (const QString &key : {QVRegKey::Root + QLatin1Char('\\') + QVShellReg::LanguageKey, QVRegKey::Root}) {
    TVZRegistry reg;
    if (reg.OpenKeyReadOnly(key) && reg.ValueExists(QVShellReg::Language)) {
      install(reg.ReadStringDef(QVShellReg::Language, QString()));
      return;
    }
  }
}

} // namespace QVLanguages
