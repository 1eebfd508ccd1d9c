#pragma once

#include <QCoreApplication>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class TQVCollaboration;
class QAction;
class QMenu;
class QToolBar;
class TBookmarkUtilities;
class TQVDatamod;
class TfrmQVMain;

// Which view of the main window is on screen, as far as commands care.
enum TQVCommandView { cvContacts = 0, cvGroupsFilters = 1, cvOpportunities = 2, cvCallLists = 3 };
// A command's state in a view: enabled, disabled, or left as it is.
enum TQVCommandViewState : signed char { csOff = 0, csOn = 1, csKeep = -1 };
enum TQVCommandKind : unsigned char { ckItem, ckToggle, ckMenu };

class TQVMainCommands;

// One command of the main window: where it stands, how it is reached and
// when it is enabled. Menus and submenus are rows too (kind ckMenu), so the
// no-database state and the views' enable rules read one table.
struct TQVCommandDef
{
  const char *Name;     // object name of the action, or of the menu for ckMenu
  const char *Caption;  // "&" marks the access key
  const char *Shortcut; // portable text; empty for none
  const char *Menu;     // object name of the menu it stands in; empty: tool bars only or the menu bar
  bool GroupStart;      // a separator above it
  TQVCommandKind Kind;
  bool NeedsDatabase;
  std::array<TQVCommandViewState, 4> Views; // contact, groups and filters, opportunities, call lists
  void (TQVMainCommands::*Handler)();       // nullptr: the window wires it, or it opens a menu
};

// A tool bar: one submenu (or one button) repeating commands of the menus.
struct TQVToolbarDef
{
  const char *Name;    // object name of the tool bar
  const char *Caption; // the caption users see and may change
  const char *Button;  // object name of the submenu, or of the one command shown as a button
  const char *Items;   // names of the submenu's commands, "-" for a separator
};

const std::vector<TQVCommandDef> &QVMainCommandTable();
const std::vector<TQVToolbarDef> &QVMainToolbarTable();
// The state of a command in a view; a command the view table does not name
// keeps its state.
TQVCommandViewState QVCommandStateInView(const TQVCommandDef &aDef, TQVCommandView aView);
// The view a tab of the main window shows.
TQVCommandView QVCommandViewOfTab(int aTabIndex);

// What the visible view counts: selected rows (contact grid) and its total.
struct TQVViewCounts
{
  int Selected = 0;
  int Total = 0;
};

// The texts of the four status bar panels.
struct TQVStatusTexts
{
  QString Database, Selected, Total, User;
};
// aCollaborationMode: -1 none (no collaboration object), else the mode.
TQVStatusTexts QVStatusBarTexts(const QString &aDbName, TQVCommandView aView, int aSelected, int aTotal,
                                bool aNoCollaboration, int aCollaborationMode, const QString &aUserName);

// The main window's commands: builds its menus and tool bars from the
// table, runs the commands, and keeps the menus built from data (Reopen
// Database, Application Launcher, Languages).
class TQVMainCommands : public QObject
{
  Q_OBJECT

public:
  TQVMainCommands(TfrmQVMain *aWindow, TQVDatamod *aDatamod);
  ~TQVMainCommands() override;

  QAction *Command(const QString &aName) const;
  QMenu *Menu(const QString &aName) const;
  QToolBar *Toolbar(const QString &aName) const;
  TBookmarkUtilities *Bookmarks() const { return fBookmarks; }

  // After a database opened: the data menus, the mail-system captions and
  // the enable rules of the view shown.
  void DatabaseOpened();
  // The counts of the visible view, from the view's provider.
  TQVViewCounts ViewCounts() const;
  using TCountsProvider = std::function<TQVViewCounts(TQVCommandView)>;
  static void SetCountsProvider(TCountsProvider aProvider);
  // Applies a view's enable rules (only while a database is open).
  void ApplyView(TQVCommandView aView);
  // The launcher entries of the open database as tool bar buttons.
  void BuildAppLauncher();
  void BuildLanguagesMenu();
  // Captions and shortcuts again from the table (after a language change).
  void Retranslate();

  // The key of the current contact of the visible grid, -1 when none;
  // installed by the contact grid.
  using TCurrentKey = std::function<int()>;
  static void SetCurrentContactKey(TCurrentKey aKey);
  // The key of the current opportunity of the opportunity grid, -1 when
  // none; installed by the main window's views.
  static void SetCurrentOppKey(TCurrentKey aKey);
  // The keys of the selected contacts of the visible grid, in selection
  // order; installed by the main window's views.
  using TSelectedKeys = std::function<QList<int>()>;
  static void SetSelectedContactKeys(TSelectedKeys aKeys);
  // The views that stand beside the contact grid (the group and filter
  // tree, the call-list tree) run the commands that act on what they show;
  // the handler answers true when it ran the named command.
  using TViewCommandHandler = std::function<bool(const QString &aName)>;
  void SetViewCommandHandler(TViewCommandHandler aHandler) { fViewCommandHandler = std::move(aHandler); }
  // Quick add and full add of a person (1) or company (2); true when a
  // contact was added (the shell host's).
  using TAddContact = std::function<bool(int aConType)>;
  // Tests: a command triggered reports its name here instead of running.
  void SetTriggerHook(std::function<void(const QString &)> aHook) { fTriggerHook = std::move(aHook); }

  // Handlers
  void NotAvailable();
  void NewPhoneAddrFilterClick();
  void NewAdvFilterClick();
  void QuickAddPersonClick();
  void QuickAddCompanyClick();
  // "Add a Note to Contact's History" for the current contact of the grid.
  void AddNoteClick();
  // "Receive a Call from" and "Place Call to" (the phone choice first) for
  // the current contact of the contact grids.
  void ReceiveCallClick();
  void PlaceCallClick();
  void FullAddPersonClick();
  void FullAddCompanyClick();
  void ExportClick();
  void CurrentDatabaseInfoClick();
  void AddBookmarkClick();
  void OpenBookmarksClick();
  void ManageReportsClick();
  void ReportsClick();
  void ReportSelectedClick();
  void OptionsClick();
  void AboutClick();
  void ContentsClick();
  void AddressBookClick();
  // The mail system's calendar (the post office's mailbox and day view).
  void PostOfficeLoginClick();
  void OpenCalendarClick();
  // The Events menu and "While You Were Out": the current contact, or on
  // the opportunity tab the current opportunity where the action takes one.
  void ScheduleTaskClick();
  void ScheduleApptClick();
  void AssignTaskClick();
  void AssignApptClick();
  void ScheduleCallbackClick();
  void AssignCallbackClick();
  void NoteReminderClick();
  void WhileYouWereOutClick();
  void eventCommand(bool aWithOpportunity, bool (TQVCollaboration::*aContactAction)(int aNAKey, int aOOKey),
                    bool (TQVCollaboration::*aSingleAction)(int aNAKey));
  void ExtendedViewClick();
  void MultiSelectClick();
  void SortClick();
  void ShowRightsToGroupsClick();
  void ShowRightsToPropertiesClick();

private:
  void build();
  void buildToolbars();
  void run(const TQVCommandDef &aDef, QAction *aAction);
  void launch(int aKey);
  void addContact(const TAddContact &aAdd, int aConType);

  TfrmQVMain *fWindow;
  TQVDatamod *fDatamod;
  TBookmarkUtilities *fBookmarks = nullptr;
  QAction *fTriggered = nullptr;
  std::function<void(const QString &)> fTriggerHook;
  TViewCommandHandler fViewCommandHandler;
};

// The program's language: the translation chosen in the settings, from
// those found beside the programs. English is built in.
namespace QVLanguages {
struct TLanguage
{
  QString Locale;  // "de", "fr_CA"; empty for the built-in English
  QString Caption; // the language's own name
  QString File;    // the translation file; empty for English
};
QList<TLanguage> Available();
QString Current();
// Loads and installs the translation of a locale (empty: English) and
// stores the choice; false when its file cannot be loaded.
bool Switch(const QString &aLocale);
// At start: installs the stored choice.
void InstallStored();
} // namespace QVLanguages
