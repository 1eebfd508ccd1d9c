/*
 * Gives the main window's actions and menus icons from the desktop's theme. A constant table pairs
 * object names with theme icon names, and one pass over it looks each name up in the window, asks
 * for the icon and sets it. Names that are not found are passed over, so the table may list more
 * than a given window has. The lookup happens once per call, so the window's actions, menus and
 * tool bars must exist before it.
 */
#include "QVMainIcons.h"

#include "QVIcons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace {

// Both pointers refer to string literals, so an entry owns nothing and needs no freeing; the
// lookups read them as Latin-1.
struct TCommandIcon
{
  const char *Name; // a command's or a menu's object name
  const char *Icon; // freedesktop icon name
};

// clang-format off
const TCommandIcon kIcons[] = {
  {"bbNewDatabase", "document-new"}, {"bbOpenDatabase", "document-open"},
  {"bsiReopenDatabase", "document-open-recent"}, {"bbCurrentDBInfo", "dialog-information"},
  {"bbExport", "document-save-as"}, {"bbExit", "application-exit"},
  {"bsiQuickAdd", "contact-new"}, {"bbQuickAddPerson", "contact-new"}, {"bbQuickAddCompany", "contact-new"},
  {"bbNewPersonFullAdd", "contact-new"}, {"bbNewCompanyFullAdd", "contact-new"},
  {"bbContactComments", "accessories-text-editor"}, {"bbCopyContacts", "edit-copy"},
  {"bbDeleteContacts", "edit-delete"}, {"bbOpenContact", "document-open"},
  {"bbOpenContactGroups", "system-users"}, {"bbRefresh", "view-refresh"},
  {"bbNewPhoneAddrFilter", "edit-find"}, {"bbNewAdvFilter", "system-search"},
  {"bbNewPublicGroup", "folder-new"}, {"bbNewPrivateGroup", "folder-new"},
  {"bbScheduleTask", "appointment-new"}, {"bbScheduleCallBack", "call-start"},
  {"bbScheduleAppt", "appointment-new"}, {"bbAssignTask", "appointment-new"},
  {"bbAssignCallBack", "call-start"}, {"bbAssignAppt", "appointment-new"},
  {"bbNoteReminder", "accessories-text-editor"}, {"bbOpenCalendar", "x-office-calendar"},
  {"bbAddressBook", "x-office-address-book"}, {"bbMassEmailSelected", "mail-send"},
  {"bbMassEmailGF", "mail-send"}, {"bbGoRemote", "network-workgroup"},
  {"bbSynchronize", "view-refresh"}, {"bbDocumentMerge", "x-office-document"},
  {"bbOptions", "preferences-system"}, {"bbReports", "document-print-preview"},
  {"bbReportSelected", "document-print"}, {"bbPrintGF", "document-print"},
  {"bbAddBookmark", "bookmark-new"}, {"bbContents", "help-contents"}, {"bbAbout", "help-about"},
  {"bbAddPhone", "phone"}, {"bbReceiveCall", "call-start"}, {"bbPlaceCall", "call-start"},
  {"bbWhileYouWereOut", "mail-message-new"}, {"bbAddNote", "accessories-text-editor"},
  {"bbViewComments", "accessories-text-editor"}, {"bbEmail", "mail-message-new"},
  // the tool bars' own buttons
  {"bsiTBContact", "avatar-default"}, {"bsiTBFilters", "system-search"},
  {"bsiTBEvents", "x-office-calendar"}, {"bsiTBPhone", "phone"},
  {"bsiTBNotes", "accessories-text-editor"}, {"bsiTBPrint", "document-print"},
  {"bsiAppLauncher", "system-run"},
};
// clang-format on

} // namespace

void QVApplyMainIcons(QMainWindow *aWindow)
{
  for (const TCommandIcon &c : kIcons) {
    const QString name = QString::fromLatin1(c.Name);
    // An action is looked for among the window's direct children. Failing that, a menu of the same
    // name at any depth stands in through its menuAction, the action that shows the menu's title
    // where the menu is placed.
    QAction *action = aWindow->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    if (!action)
      if (QMenu *menu = aWindow->findChild<QMenu *>(name))
        action = menu->menuAction();
    if (!action)
      continue;
    const QIcon icon = QVThemeIcon(QString::fromLatin1(c.Icon));
    // A null icon is not set, so the action keeps whatever icon it had.
    if (!icon.isNull())
      action->setIcon(icon);
  }
  for (QToolBar *bar : aWindow->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}
