/*
 * Describes the main window's menus, commands and tool bars as constant data, and works out how
 * each command stands in each of four views and what the status bar says. Commands, menus and tool
 * bars refer to each other by name: a command names the menu it belongs to, and a tool bar lists
 * the commands it holds. The data is read through two functions that return references to it. A
 * tab index is first turned into a view, and the view then picks a command's state or decides
 * which status texts are filled. Captions are stored untranslated and must be translated by
 * whoever shows them, while the status texts come back translated.
 */
#include "QVMainCommands.h"

#include "QVCollaboration.h"
#include "QVMainState.h"

#include <QCoreApplication>

namespace {

// The four places in these arrays follow the values of TQVCommandView, which serves as the index:
// contacts first, opportunities third, and the group and call list trees second and fourth.
// Reordering the enumeration would shift every array below. K gives csKeep throughout and is used
// for entries that do not depend on the tab, such as bbExit.
constexpr std::array<TQVCommandViewState, 4> K{csKeep, csKeep, csKeep, csKeep};
constexpr std::array<TQVCommandViewState, 4> C{csOn, csOff, csOff, csOff};          // contact view only
constexpr std::array<TQVCommandViewState, 4> CO{csOn, csOff, csOn, csOff};          // contacts, opportunities
constexpr std::array<TQVCommandViewState, 4> GL{csOff, csOn, csOff, csOn};          // the two trees
// Unlike K, this states csOn for each view. bbDocumentMerge uses it.
constexpr std::array<TQVCommandViewState, 4> ALL{csOn, csOn, csOn, csOn};
// Used for bbRefresh alone: csOn in the opportunity view, csKeep in the other three.
constexpr std::array<TQVCommandViewState, 4> REFRESH{csKeep, csKeep, csOn, csKeep};
// Used for bbEmail, which is off in the opportunity view and on in the other three.
constexpr std::array<TQVCommandViewState, 4> EMAIL{csOn, csOn, csOff, csOn};
// Used for the tool bar submenu bsiTBContact. It differs from CO in the opportunity view, where it
// has csKeep instead of csOn, while the two trees turn it off in both.
constexpr std::array<TQVCommandViewState, 4> CONTACTBAR{csOn, csOff, csKeep, csOff};

using M = TQVMainCommands;
// Marks a caption for the translation tools but leaves the text itself unchanged. This is needed
// because the tables are built at program start, before a translator can be installed. The context
// "TfrmQVMain" is part of the lookup key, so a reader must translate with the same context or gets
// the English text back.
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

// Each row gives name, caption, the submenu or command tied to the bar, and its contents: command
// names separated by spaces, with "-" for a separator. The names must match rows of kCommands
// letter for letter, since the compiler cannot check them. tbEmail is tied to the command bbEmail
// instead of a submenu. The contents of tbAppLauncher are empty because BuildAppLauncher fills
// bsiAppLauncher from the database, and it finds the bar by the caption "AppLauncher", so changing
// that caption here breaks the search.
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

// A free function has no tr of its own, so this one supplies the context, the same as in T above.
// It translates at the time of the call, so the texts follow the language installed then.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TfrmQVMain", aText);
}

} // namespace

// Each menu stands before the rows that name it, so a reader going from top to bottom meets the
// parent first; keep this order when adding rows. An empty menu name marks a main menu, or an
// entry meant for the tool bars. A name is not a unique key: bbSelectDefaultGF appears under both
// bsiFilters and bsiGroups. Needing a database is separate from the view states, so bbOptions has
// K and still needs one. Each shortcut is given to one row, because Qt treats a shared one as
// ambiguous and triggers neither action.
const std::vector<TQVCommandDef> &QVMainCommandTable()
{
  // The vector is built during static initialisation, so static objects in other source files must
  // not call this from their constructors. Afterwards the reference stays valid until the program
  // ends.
  return kCommands;
}

const std::vector<TQVToolbarDef> &QVMainToolbarTable()
{
  // The same rule on static initialisation applies here as for the command table. The rows hold
  // plain text pointers, so reading them copies nothing.
  return kToolbars;
}

TQVCommandViewState QVCommandStateInView(const TQVCommandDef &aDef, TQVCommandView aView)
{
  // The view is used directly as an index, so aView must be one of the four view values. For
  // example, bbPrintGF has GL, whose third place is csOff, so it is off for cvOpportunities, while
  // bbReports with CO gives csOn there.
  return aDef.Views[size_t(aView)];
}

// Reduces the window's tabs to the four views that the state arrays know.
TQVCommandView QVCommandViewOfTab(int aTabIndex)
{
  switch (aTabIndex) {
  case vtGroupsFilters:
    return cvGroupsFilters;
  case vtOpportunities:
    return cvOpportunities;
  case vtCallLists:
    return cvCallLists;
  // Takes in vtContacts and vtDefaultGF, which both count as the contact view, and also -1, which
  // QTabWidget gives when it has no current tab. A new tab is treated as a contact view until it
  // gets its own case.
  default:
    return cvContacts;
  }
}

// Builds the texts from its arguments alone and changes nothing in the window. In the contact view
// with 3 selected of 120 it gives "Selected: 3" and "Total: 120" in English. In the opportunity
// view the same numbers give just the total.
TQVStatusTexts QVStatusBarTexts(const QString &aDbName, TQVCommandView aView, int aSelected, int aTotal,
                                bool aNoCollaboration, int aCollaborationMode, const QString &aUserName)
{
  // Texts that no branch below sets keep their initial empty value, so a panel showing them is
  // cleared instead of keeping the text of the previous view.
  TQVStatusTexts texts;
  texts.Database = aDbName;
  if (aView == cvContacts)
    texts.Selected = tr("Selected: ") + QString::number(aSelected);
  // A total still being counted shows nothing rather than a wrong number.
  if (aTotal >= 0)
    texts.Total = tr("Total: ") + QString::number(aTotal);
  // With collaboration switched off the user text stays empty, even if a user name was passed in.
  if (!aNoCollaboration) {
    // The mode arrives as a plain int and is compared with the collaboration mode constants.
    switch (aCollaborationMode) {
    case cmGW:
      texts.User = tr("GroupWise Mode : ") + aUserName;
      break;
    case cmOL:
      texts.User = tr("Outlook Mode : ") + aUserName;
      break;
    // Any mode other than the two mail systems shows the bare user name, with no mode in front.
    default:
      texts.User = aUserName;
      break;
    }
  }
  return texts;
}
