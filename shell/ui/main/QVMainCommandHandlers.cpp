/*
 * Carries out the commands of the main window's menus and tool bars, and builds the menu of
 * launchable applications. A handler learns what the user is working on from the current tab and
 * from functions that other code registers through the setters here, or by finding the view among
 * the window's children. It then passes the work to the shell, lists or output host, the
 * collaboration object, the bookmarks or the view itself. Where such a helper is absent or
 * declines, the user usually gets a message, while a missing current row mostly ends the command
 * silently. Commands that add contacts or change the mail user refresh the status bar at the end.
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

// Turns an action's text into words fit for a message: "&Copy Selected Contact(s)" becomes "Copy
// Selected Contact(s)". Every ampersand goes, also a doubled one that stands for a real one. The
// text is taken by value, so the action keeps its own.
QString plainCaption(QString aCaption)
{
  return aCaption.remove(QLatin1Char('&'));
}

// Holds the registered function in a local static and returns it by reference, so the setter can
// assign through it and the handlers can call it. It is created at first use, is shared by the
// whole program and is empty until a setter fills it. The other holders below work in the same
// way.
TQVMainCommands::TCurrentKey &currentKey()
{
  static TQVMainCommands::TCurrentKey function;
  return function;
}

// The contact windows' adds and history note, through the program's shell
// host; empty without one, which the commands tell as not available.
TQVMainCommands::TAddContact quickAdd()
{
  // The host is looked up anew for each command, and addContact uses the returned function
  // straight away, so the captured pointer is not kept between commands.
  IQVShellHost *host = QVShellHost();
  if (!host)
    return {};
  return [host](int aConType) { return host->QuickAdd(aConType); };
}

TQVMainCommands::TAddContact fullAdd()
{
  IQVShellHost *host = QVShellHost();
  if (!host)
    return {};
  return [host](int aConType) { return host->FullAdd(aConType); };
}

TQVMainCommands::TCountsProvider &countsProvider()
{
  static TQVMainCommands::TCountsProvider function;
  return function;
}

// Gives -1 while no function is registered. Callers take a negative key as "no current contact",
// so a registered function must also return a negative number when no row is current.
int currentContactKey()
{
  return currentKey() ? currentKey()() : -1;
}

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

// Like currentContactKey, -1 stands for no opportunity. The double call first fetches the stored
// function and then runs it.
int currentOppKey()
{
  return currentOppKeyFunction() ? currentOppKeyFunction()() : -1;
}

} // namespace

// A later call replaces the earlier provider for the whole program. Setting an empty function is
// allowed and brings ViewCounts back to its default counts.
void TQVMainCommands::SetCountsProvider(TCountsProvider aProvider)
{
  countsProvider() = std::move(aProvider);
}

TQVViewCounts TQVMainCommands::ViewCounts() const
{
  // The provider is asked about the view of the current tab, so the result changes with the tab
  // even when no data has changed.
  const TQVCommandView view = QVCommandViewOfTab(fWindow->pcMain->currentIndex());
  return countsProvider() ? countsProvider()(view) : TQVViewCounts();
}

void TQVMainCommands::SetCurrentContactKey(TCurrentKey aKey)
{
  currentKey() = std::move(aKey);
}

// With an empty function here, AddBookmarkClick falls back to the single current contact.
void TQVMainCommands::SetSelectedContactKeys(TSelectedKeys aKeys)
{
  selectedKeysFunction() = std::move(aKeys);
}

void TQVMainCommands::SetCurrentOppKey(TCurrentKey aKey)
{
  currentOppKeyFunction() = std::move(aKey);
}

// -- Handlers ----------------------------------------------------------------

void TQVMainCommands::NotAvailable()
{
  // The message names the command by its visible caption. When no action triggered the call, the
  // quotes stay empty instead of a null pointer being read.
  const QString what = fTriggered ? plainCaption(fTriggered->text()) : QString();
  QVMessageDlg(tr("\"%1\" is not available in this version of Quorvane.").arg(what), TQVMsgDlgType::mtInformation,
               {mrOk});
}

void TQVMainCommands::PostOfficeLoginClick()
{
  TQVMainState &state = QVMainState();
  // Without a collaboration object the mode counts as cmNone, so the test below refuses the login
  // with the same explanation as for a database that has no mail system.
  const TQVCollaborationMode mode = state.Collaboration ? state.Collaboration->Mode() : cmNone;
  if ((mode != cmGW && mode != cmOL) || QVPostOfficeAccess().Location.IsEmpty()) {
    QVMessageDlg(tr("This database does not work with the post office, so there is no mailbox to log in to. The "
                    "administrator chooses the mail system in the Database Administrator: Options, Collaboration."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  // Both strings are filled by SwitchLogin. When it returns false the handler ends here, and the
  // stored address, user name and status bar stay as they were.
  QString email, name;
  if (!TGW::SwitchLogin(email, name))
    return;
  if (mode == cmOL) {
    // The mail application's connection is made afresh as the new mailbox.
    state.Collaboration = std::make_unique<TQVCollaboration>(mode, nullptr, fDatamod->DataFiller());
    if (!state.Collaboration->Login(email, name))
      return;
  }
  state.CurrentUserEmail = email;
  fWindow->Records().MailUserName = name;
  if (TQVDBDataFiller *filler = fDatamod->DataFiller())
    filler->SetUserName(QVCreatorName());
  fWindow->UpdateStatusBar();
}

// The two failures share one message: no collaboration object, or one that cannot open the
// calendar. The short-circuit test keeps a null pointer from being called.
void TQVMainCommands::OpenCalendarClick()
{
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  if (!collaboration || !collaboration->OpenCalendar())
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

// Common path of the event commands. The caller passes exactly one of the two member pointers and
// null for the other. With aWithOpportunity the action gets a contact and an opportunity key: on
// the opportunity tab both come from its grid, on the contact tabs the opportunity key stays -1,
// and on other tabs nothing happens. Without it the current contact is used whatever the tab, and
// the action takes that one key.
void TQVMainCommands::eventCommand(bool aWithOpportunity,
                                   bool (TQVCollaboration::*aContactAction)(int aNAKey, int aOOKey),
                                   bool (TQVCollaboration::*aSingleAction)(int aNAKey))
{
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  const int tab = fWindow->pcMain->currentIndex();
  int naKey = -1, ooKey = -1;
  if (aWithOpportunity && tab == vtOpportunities) {
    auto *opps = fWindow->findChild<TQVOppGridView *>();
    if (!opps)
      return;
    naKey = opps->NAKey();
    ooKey = opps->OOKey();
    // Both keys are needed here. An opportunity view without a current row ends the command
    // without a message, as a missing contact does below.
    if (naKey < 0 || ooKey < 0)
      return;
  } else if (aWithOpportunity && tab != vtContacts && tab != vtDefaultGF) {
    return;
  } else {
    naKey = currentContactKey();
    if (naKey < 0)
      return;
  }
  // A missing collaboration object makes this false before either pointer is used, so it leads to
  // the same message as an action that reports failure. Passing null for both actions would call
  // through a null member pointer.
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

void TQVMainCommands::ReceiveCallClick()
{
  // The opportunity view handles the call itself because its row has its own contact. The two
  // contact tabs use the current contact key, and the remaining tabs answer that the command is
  // not available.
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
  // No current contact is passed over silently. The message appears when there is a contact but
  // the lists host cannot show the call window.
  if (key >= 0 && !QVListsHostOrNone().ShowPlaceReceiveCall(key, prctReceive, QString()))
    NotAvailable();
}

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
  // The pick has three outcomes. Not available gives the message, qprOK goes on to the call window
  // with the chosen number, and any other result, such as a cancelled choice, ends quietly. The
  // call window is tried only after qprOK, since phone is not a choice before that.
  const TQVPickResult picked = services.SelectContactPhoneWithDesc(key, phone);
  if (picked == qprNotAvailable || (picked == qprOK && !services.ShowPlaceReceiveCall(key, prctPlace, phone)))
    NotAvailable();
}

// aAdd is empty when there is no shell host, which is told to the user. When the add returns false
// nothing was added, so the grid and the status bar are left alone.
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
  // The second argument is the contact type handed to the host: 1 for a person, 2 for a company.
  // The full adds use the same two values.
  addContact(quickAdd(), 1);
}

void TQVMainCommands::QuickAddCompanyClick()
{
  addContact(quickAdd(), 2);
}

void TQVMainCommands::AddNoteClick()
{
  IQVShellHost *host = QVShellHost();
  if (!host) {
    NotAvailable();
    return;
  }
  // The host is checked before the key, so a missing host is reported even when no contact is
  // current, while a missing contact alone does nothing.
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
  auto *opps = fWindow->findChild<TQVOppGridView *>();
  // Visibility decides, not mere existence: both views can exist as children of the window while
  // one of them is shown. A view that was not created is null and is skipped.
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
  // Without a connection there is nothing to manage, and the command ends without a message.
  if (TQVADOConnection *con = fDatamod->DBConnection())
    ShowManageReports(con, fWindow);
}

void TQVMainCommands::ReportsClick()
{
  if (!QVOutputHostOrNone().ShowReportExplorer(fDatamod->DataFiller()))
    NotAvailable();
}

void TQVMainCommands::ReportSelectedClick()
{
  // The contact grid reports its selected contacts, the opportunity view
  // its selected opportunities.
  auto *grid = fWindow->findChild<TfrmMainGridEV *>();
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
  // A false result skips everything below, so labels and views are refreshed only after the dialog
  // returns true.
  if (!ShowOptionsAtTab(QString(), QString(), fWindow))
    return;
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
  if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
    router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Quorvane_Main_Screen.htm"));
}

void TQVMainCommands::AddressBookClick()
{
  // Without a collaboration object there is no mail system to work with.
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  if (!collaboration)
    return;
  // In any other mode neither synchronization window opens, but the grid and the status bar are
  // still refreshed below.
  if (collaboration->Mode() == cmGW)
    ShowGwAddrBookSync();
  else if (collaboration->Mode() == cmOL)
    ShowOutlookContactSync();
  // Contacts the run brought in show in the grid at once.
  if (auto *grid = fWindow->findChild<TfrmMainGridEV *>())
    grid->RefreshGrid();
  fWindow->UpdateStatusBar();
}

void TQVMainCommands::ExtendedViewClick()
{
  TQVRegRdr reg;
  // Qt flips a checkable action before its triggered signal, so isChecked already gives the new
  // state and can be stored as it is. The same holds for the multi-select command.
  reg.SetEVContactVisible(Command(QStringLiteral("bbExtendedView"))->isChecked());
}

void TQVMainCommands::MultiSelectClick()
{
  TQVRegRdr reg;
  reg.SetMultiSelectOn(Command(QStringLiteral("bbMultiSelect"))->isChecked());
}

void TQVMainCommands::SortClick()
{
  // A click flips a checkable action, so choosing the order already in use could clear its mark.
  // Setting it again keeps the chosen order marked. setChecked does not emit triggered, so this
  // handler is not entered a second time.
  if (fTriggered)
    fTriggered->setChecked(true);
  fWindow->UpdateStatusBar();
}

void TQVMainCommands::ShowRightsToGroupsClick()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVGroupManager *groups = filler ? filler->GroupManager() : nullptr;
  if (!groups)
    return;
  QString text = tr("Current user has the following rights to the following groups:") + QLatin1Char('\n');
  TQVGroupList *list = groups->GroupList();
  // The list pointer is tested in the loop condition and null entries are skipped, so a missing or
  // empty list leaves the heading alone in the message. Rights are shown as plain numbers.
  for (int i = 0; list && i < list->Count(); ++i)
    if (TQVGroup *g = list->GetGroup(i))
      text += g->Description() + QStringLiteral(": ") + QString::number(g->Rights()) + QLatin1Char('\n');
  QVMessageDlg(text, TQVMsgDlgType::mtInformation, {mrOk});
}

void TQVMainCommands::ShowRightsToPropertiesClick()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVPropertyManager *props = filler ? filler->PropertyManager() : nullptr;
  if (!props)
    return;
  QString text = tr("Current user has the following rights to the following properties:") + QLatin1Char('\n');
  TQVPropDefsList *list = props->PropDefs();
  // Built like the group list above, with the same handling of a missing list and null entries.
  for (int i = 0; list && i < list->Count(); ++i)
    if (TQVPropDef *d = list->GetPropDef(i))
      text += d->Description() + QStringLiteral(": ") + QString::number(d->Rights()) + QLatin1Char('\n');
  QVMessageDlg(text, TQVMsgDlgType::mtInformation, {mrOk});
}

// -- Data menus ----------------------------------------------------------------

void TQVMainCommands::BuildAppLauncher()
{
  // The menu is emptied first, so this can run again after the list changes without doubling
  // entries. QMenu::clear also deletes the actions the menu owns, and their connections go with
  // them.
  QMenu *menu = Menu(QStringLiteral("bsiAppLauncher"));
  menu->clear();
  QToolBar *bar = nullptr;
  // The bar is recognised by its window title, which must equal the translated "AppLauncher".
  // There is no break, so the last bar with that title is taken. Without a match the message
  // appears and the menu stays empty.
  for (QToolBar *b : fWindow->findChildren<QToolBar *>())
    if (b->windowTitle() == tr("AppLauncher"))
      bar = b;
  if (!bar) {
    QVMessageDlg(tr("Application Launcher Toolbar has been renamed"), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVAppLauncherList *apps = filler ? filler->AppLauncher() : nullptr;
  // With no applications the tool bar is hidden and the menu stays empty. A later run that finds
  // some shows the bar again.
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
    // A single ampersand would mark a shortcut letter in the menu, so it is doubled to show as
    // itself: "R&D" becomes "R&&D".
    QAction *item = menu->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    const int key = app->DBKey();
    item->setData(key);
    // The item keeps the key and not the TQVApp pointer. launch looks the entry up again when
    // clicked, so the item does not depend on the list object of this moment.
    QObject::connect(item, &QAction::triggered, this, [this, key] { launch(key); });
  }
}

void TQVMainCommands::launch(int aKey)
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  // The entry may have gone since the menu was built. Then the lookup gives null and the click
  // does nothing.
  TQVApp *app = filler && filler->AppLauncher() ? filler->AppLauncher()->AppByKey(aKey) : nullptr;
  if (!app)
    return;
  // The contact's values are filled into the entry's arguments one by one
  // and the program is started without a shell, so no value can become a
  // command or an argument of its own. A program that cannot be started is
  // left unreported, as a shell start was.
  const TQVCommandView view = QVCommandViewOfTab(fWindow->pcMain->currentIndex());
  // Only these views have a current contact to fill in. On the opportunity tab both keys are
  // passed, on the contact tabs the opportunity key is -1, and on the group or call list tabs both
  // are -1, even if a contact is still current elsewhere.
  const bool grid = view == cvContacts || view == cvOpportunities;
  fDatamod->LaunchApplication(app->Path(), app->CmdLine(), app->StartIn(), grid ? currentContactKey() : -1,
                              view == cvOpportunities ? currentOppKey() : -1);
}
