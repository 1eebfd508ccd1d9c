/*
 * Runs top-level windows that show one group's contacts in a grid, with menus and toolbars to add,
 * remove, toggle privacy and switch group. A window is constructed, bound to a key and then shown,
 * and that first show starts the query. The bound key ties everything together: group() looks the
 * group up anew from it, the grid filters by it, and the open-window list files the window under
 * it. Changes to membership end in RefreshGrid, which also updates commands and caption. Free
 * functions open or front such windows, do the same for call lists, and turn keys into names.
 */
#include "GroupView.h"

#include "FormGeometry.h"
#include "Animate.h"
#include "CU.h"
#include "ContactDrop.h"
#include "CustomMsg.h"
#include "GroupPickers.h"
#include "CallListView.h"
#include "HelpRouter.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "Records.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVGroupDrop.h"
#include "QVGroupManager.h"
#include "QVMain.h"
#include "QVMainState.h"
#include "IQVOutputHost.h"
#include "QVFilter.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "SelLP.h"
#include "ShellSettingsNames.h"
#include "VZFormRegRdr.h"
#include "VZRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace {

// Last part of the registry path under which the toolbar layout is kept; changing it orphans
// layouts that users have already saved.
const QString kBarManager = QStringLiteral("bmGroupView");

// Null when there is no data filler or no group manager, so callers have to test the result. It is
// fetched anew on each call instead of being cached in the window.
TQVGroupList *groupList()
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  return filler && filler->GroupManager() ? filler->GroupManager()->GroupList() : nullptr;
}

// One row per command. createActions turns each row into a QAction whose object name is Name, and
// command() later finds it by that name, so renaming a row means changing the command() calls too.
struct TCommandDef
{
  const char *Name;
  // Kept as untranslated source text, because the table is built without a translator;
  // createActions passes it through tr().
  const char *Caption;
  const char *Shortcut;
  // Must match one of the menu names listed in createActions exactly, ampersand included, or the
  // action lands on no menu.
  const char *Menu; // empty: on no menu
  bool GroupStart;
  // Null when the command is wired by hand, as bbClose is: its target is a QWidget slot and not a
  // void member of this class.
  void (TfrmGroupView::*Handler)();
};

// Marks the captions for translation extraction. The context has to be the class name, since that
// is the context tr() searches at run time.
#define T(x) QT_TRANSLATE_NOOP("TfrmGroupView", x)
// clang-format off
const TCommandDef kCommands[] = {
  {"bbNewPublicGroup", T("New Public Group"), "", "&File", false, &TfrmGroupView::NewPublicGroupClick},
  {"bbNewPrivateGroup", T("New Private Group"), "", "&File", false, &TfrmGroupView::NewPrivateGroupClick},
  {"bbAddToGroup", T("&Add To Group"), "", "&File", true, &TfrmGroupView::AddToGroupClick},
  {"bbRemoveFromGroup", T("&Remove From Group"), "", "&File", false, &TfrmGroupView::RemoveFromGroupClick},
  {"bbExport", T("&Export"), "", "&File", true, &TfrmGroupView::ExportClick},
  {"bbPrivate", T("Private"), "", "&File", true, &TfrmGroupView::PrivateClick},
  {"bbClose", T("&Close"), "", "&File", true, nullptr},
  {"bbRefresh", T("&Refresh"), "F5", "&View", false, &TfrmGroupView::RefreshGrid},
  {"bbReportSelected", T("&Generate report for selected contact(s)"), "", "&Reports", false, &TfrmGroupView::ReportSelectedClick},
  {"bbReportGroup", T("Generate Report For &Entire Group"), "", "&Reports", false, &TfrmGroupView::ReportGroupClick},
  {"bbDocumentMerge", T("&Document Merge Utility"), "Ctrl+Alt+M", "&Reports", false, &TfrmGroupView::DocumentMergeClick},
  {"bbEmailSelected", T("&Selected Contact"), "", "&Email", false, &TfrmGroupView::EmailSelectedClick},
  {"bbEmailGroup", T("&Entire Group"), "", "&Email", false, &TfrmGroupView::EmailGroupClick},
  {"bbMassEmailGroup", T("Mass Emailer Entire Group"), "F8", "&Email", true, &TfrmGroupView::MassEmailGroupClick},
  {"bbMassEmailMembers", T("Mass Email Members"), "", "&Email", false, &TfrmGroupView::MassEmailMembersClick},
  {"bbMassFaxGroup", T("Mass Fax Entire Group"), "", "&Email", true, &TfrmGroupView::MassFaxGroupClick},
  {"bbMassEmailRole", T("Mass Email Role"), "", "&Email", false, &TfrmGroupView::MassEmailRoleClick},
  {"bbCopyGroupToGroup", T("&Copy Group To Group"), "Ctrl+G", "&Tools", false, &TfrmGroupView::CopyGroupToGroupClick},
  {"bbCopyGroupToCallList", T("Copy Group to Call &List"), "Ctrl+H", "&Tools", false, &TfrmGroupView::CopyGroupToCallListClick},
  {"bbContents", T("&Contents"), "F1", "&Help", false, &TfrmGroupView::ContentsClick},
};
// clang-format on
#undef T

} // namespace

// The grid has to exist before the actions, and both before Bind, which uses the grid, the group
// box and the bbPrivate action. No group is bound yet, so fGRKey is still -1.
TfrmGroupView::TfrmGroupView(TQVDatamod *aDatamod, QWidget *aParent)
    : QMainWindow(aParent, Qt::Window), GroupViewRegRdr(std::make_unique<TGroupViewRegRdr>()),
      fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmGroupView"));
  // The window frees itself once a close is accepted, so pointers to it must not be kept beyond
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Group"));
  createWidgets();
  createActions();
}

// Covers a window destroyed without a close event. After a normal close the entry is already gone,
// and the index test in leaveRegistry makes the second call do nothing.
TfrmGroupView::~TfrmGroupView()
{
  leaveRegistry();
}

// Builds the grid and hooks it up so that a new result or a new current row re-evaluates the
// commands. The data module must exist by now, because it is dereferenced here.
void TfrmGroupView::createWidgets()
{
  frmMainGridEV = new TfrmMainGridEV(*QVDatamod(), QVRecords(), this);
  frmMainGridEV->SetOpenContact(&TfrmQVMain::OpenContact);
  setCentralWidget(frmMainGridEV);
  QTableView *grid = frmMainGridEV->gridMain;
  grid->setAcceptDrops(true);
  grid->viewport()->setAcceptDrops(true);
  // Drag and drop events of an item view arrive at its viewport, so the filter goes there and not
  // on the view itself.
  grid->viewport()->installEventFilter(this);
  connect(frmMainGridEV, &TfrmMainGridEV::RowsChanged, this, &TfrmGroupView::UpdateCommands);
  // This binds to the selection model the grid has now. A view gets a new one with setModel, and
  // the connection would not follow it.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmGroupView::UpdateCommands);
}

// Menus come first so that each command can be placed by menu name, then the actions, then the
// toolbars, which reuse actions looked up through command().
void TfrmGroupView::createActions()
{
  QMap<QString, QMenu *> menus;
  for (const char *name : {"&File", "&View", "&Reports", "&Email", "&Tools", "&Help"}) {
    QMenu *menu = menuBar()->addMenu(tr(name));
    // Keyed by the untranslated name, so the lookup below works in every interface language.
    menus.insert(QLatin1String(name), menu);
  }
  for (const TCommandDef &def : kCommands) {
    auto *action = new QAction(tr(def.Caption), this);
    action->setObjectName(QLatin1String(def.Name));
    action->setShortcut(QKeySequence(QLatin1String(def.Shortcut)));
    // Registers the action with the window as well, so its shortcut does not depend on the action
    // being on a menu.
    addAction(action);
    if (QMenu *menu = menus.value(QLatin1String(def.Menu))) {
      if (def.GroupStart)
        menu->addSeparator();
      menu->addAction(action);
    }
    if (def.Handler)
      connect(action, &QAction::triggered, this, def.Handler);
  }
  connect(command("bbClose"), &QAction::triggered, this, &QWidget::close);
  // Qt flips a checkable action before it emits triggered, which is why PrivateClick sets the
  // state again from the group.
  command("bbPrivate")->setCheckable(true);

  tbGroup = addToolBar(tr("Group"));
  // saveState and restoreState identify toolbars by object name, so this name and tbCommands must
  // stay stable for saved layouts to apply.
  tbGroup->setObjectName(QStringLiteral("tbGroup"));
  lblCurrentGroup = new QLabel(tr("Current Group"), this);
  lblCurrentGroup->setObjectName(QStringLiteral("lblCurrentGroup"));
  tbGroup->addWidget(lblCurrentGroup);
  pedGroups = new QComboBox(this);
  pedGroups->setObjectName(QStringLiteral("pedGroups"));
  pedGroups->setToolTip(tr("Groups"));
  pedGroups->setMinimumContentsLength(24);
  pedGroups->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lblCurrentGroup->setBuddy(pedGroups);
  tbGroup->addWidget(pedGroups);
  tbGroup->addAction(command("bbRefresh"));
  // The activated signal comes from the user's choice only, so filling or setting the box in code
  // does not switch groups. It also fires when the same entry is picked again, which then reruns
  // the query.
  connect(pedGroups, &QComboBox::activated, this, &TfrmGroupView::groupBoxChanged);

  tbCommands = addToolBar(tr("Commands"));
  tbCommands->setObjectName(QStringLiteral("tbCommands"));
  tbCommands->addAction(command("bbAddToGroup"));
  tbCommands->addAction(command("bbRemoveFromGroup"));
  tbCommands->addSeparator();
  tbCommands->addAction(command("bbClose"));
}

// Yields null for an unknown name, and callers use the result unchecked, so pass only names from
// kCommands.
QAction *TfrmGroupView::command(const char *aName) const
{
  return findChild<QAction *>(QLatin1String(aName));
}

// Looks the group up by key every time, so a group that has left the list gives null here instead
// of a stale pointer.
TQVGroup *TfrmGroupView::group() const
{
  TQVGroupList *groups = groupList();
  return groups ? groups->GroupByKey(fGRKey) : nullptr;
}

void TfrmGroupView::enterInRegistry(int aGRKey)
{
  if (TGlbGroupList *list = QVOpenWindowLists().GroupList)
    list->AddGroup(aGRKey, this);
}

void TfrmGroupView::leaveRegistry()
{
  // This window's own entry: another window may be registered under the
  // same key and must stay findable.
  if (TGlbGroupList *list = QVOpenWindowLists().GroupList) {
    const int index = list->IndexOfWindow(this);
    if (index >= 0)
      list->RemoveGroupByIndex(index);
  }
}

// Moves the window to another group: registry entry, grid key, group box and private button. It
// does not refresh the grid itself; the first show does that, and a window already on screen needs
// RefreshGrid afterwards, as the new-group commands do.
void TfrmGroupView::Bind(int aGRKey)
{
  // The old entry is found by window and not by key, so it goes before the new one is added and
  // the window is not left listed twice.
  leaveRegistry();
  fGRKey = aGRKey;
  enterInRegistry(aGRKey);
  frmMainGridEV->SetGRKey(aGRKey);
  {
    // Keeps clearing and refilling from sending index changes to listeners while the box is half
    // built.
    const QSignalBlocker block(pedGroups);
    pedGroups->clear();
    if (TQVGroupList *groups = groupList()) {
      // Each item carries its group's key: a public and a private group
      // may have names that differ only in case.
      QList<TQVGroup *> sorted;
      for (int i = 0; i < groups->Count(); ++i)
        if (TQVGroup *g = groups->GetGroup(i))
          sorted << g;
      // Names that differ only in case, such as "Sales" and "sales", compare equal, and the stable
      // sort leaves them in group list order.
      std::stable_sort(sorted.begin(), sorted.end(), [](const TQVGroup *aLeft, const TQVGroup *aRight) {
        return QString::compare(aLeft->Description(), aRight->Description(), Qt::CaseInsensitive) < 0;
      });
      for (const TQVGroup *g : sorted)
        pedGroups->addItem(g->Description(), g->DBKey());
    }
  }
  if (TQVGroup *g = group()) {
    const QSignalBlocker block(pedGroups);
    // Selects by key and not by text, as two entries may read alike.
    pedGroups->setCurrentIndex(pedGroups->findData(g->DBKey()));
    command("bbPrivate")->setChecked(g->GroupType() == qvgtGroupPrivate);
  } else {
    pedGroups->setCurrentIndex(-1);
    CustomMessageDlg(tr("This group appears to be invalid or has been deleted.  You should refresh ") +
                         tr("the group list or reopen Quorvane."),
                     mtError, mbOK | mbCancel);
  }
}

// Does the one-time setup, which needs the bound key: grid mode, saved bar layout, first query and
// window geometry.
void TfrmGroupView::showEvent(QShowEvent *aEvent)
{
  QMainWindow::showEvent(aEvent);
  // Show events also come when a window is restored or shown again; repeating the setup would
  // reset the sort and the layout. The flag is set before the work so that a nested show event
  // returns here too.
  if (fShown)
    return;
  fShown = true;
  frmMainGridEV->SetViewMode(mgmGroupView);
  command("bbMassFaxGroup")->setVisible(QVMainState().MassFaxAvailable);
  {
    TVZRegistry reg;
    if (reg.OpenKeyReadOnly(barLayoutKey()) && reg.ValueExists(QVShellReg::BarLayout))
      restoreState(reg.ReadBinaryData(QVShellReg::BarLayout));
  }
  frmMainGridEV->SetEVModeByReg();
  frmMainGridEV->SetGridMode(true);
  frmMainGridEV->SetSearchOn(mgsoNone);
  {
    const QSignalBlocker block(frmMainGridEV->pedSort);
    // Cleared silently first, so that the step to 0 below is a real change of index. Were the box
    // already at 0, setting 0 would emit nothing and no query would run.
    frmMainGridEV->pedSort->setCurrentIndex(-1);
  }
  // Choosing the first sort entry runs the grid's query for the group.
  frmMainGridEV->pedSort->setCurrentIndex(0);
  UpdateCommands();
  if (frmMainGridEV->isVisible())
    frmMainGridEV->gridMain->setFocus();
  QVRestoreFormGeometry(*GroupViewRegRdr, this);
}

// Used for both loading and saving the layout, so the two cannot drift apart.
QString TfrmGroupView::barLayoutKey() const
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') + QVRegKey::frmGroupView +
         QLatin1Char('\\') + kBarManager;
}

// Unregisters the window and saves its geometry and bar layout, once only: fClosed guards against
// a second close event. The base class then handles the event in either case.
void TfrmGroupView::closeEvent(QCloseEvent *aEvent)
{
  if (!fClosed) {
    fClosed = true;
    leaveRegistry();
    if (isVisible()) {
      QVStoreFormGeometry(*GroupViewRegRdr, this);
    }
    // A registry error is only logged, because an exception leaving here would keep the window
    // from closing over a lost layout.
    try {
      TVZRegistry reg;
      if (reg.OpenKey(barLayoutKey(), true))
        reg.WriteBinaryData(QVShellReg::BarLayout, saveState());
    } catch (const ERegistryException &e) {
      qWarning("The layout of the group window's bars could not be saved: %s", qUtf8Printable(e.Message()));
    }
  }
  QMainWindow::closeEvent(aEvent);
}

// Switches the window to the group the user picked. The item data must be a key that is still in
// the group list; otherwise the window stays on its present group.
void TfrmGroupView::groupBoxChanged(int aIndex)
{
  TQVGroupList *groups = groupList();
  bool isKey = false;
  const int key = pedGroups->itemData(aIndex).toInt(&isKey);
  TQVGroup *chosen = groups && isKey ? groups->GroupByKey(key) : nullptr;
  if (!chosen)
    return;
  leaveRegistry();
  fGRKey = chosen->DBKey();
  enterInRegistry(fGRKey);
  frmMainGridEV->SetGRKey(fGRKey);
  command("bbPrivate")->setChecked(chosen->GroupType() == qvgtGroupPrivate);
  RefreshGrid();
}

void TfrmGroupView::RefreshGrid()
{
  frmMainGridEV->RefreshGrid();
  UpdateCommands();
}

// Forces a full count if the model has not counted its rows yet, which hasRows does not do; the
// caption therefore depends on this method for its number.
int TfrmGroupView::ContactCount() const
{
  TQVGridModel *model = frmMainGridEV->Model();
  if (!model || !model->HasQuery())
    return 0;
  if (!model->RowsCounted())
    model->CountRows();
  return model->rowCount();
}

bool TfrmGroupView::hasRows() const
{
  TQVGridModel *model = frmMainGridEV->Model();
  return model && model->HasQuery() && model->rowCount() > 0;
}

// Runs after each refresh, row change and new result. The commands listed need both a result with
// rows and a current row with a positive contact key. The caption is updated along with them,
// whatever the outcome.
void TfrmGroupView::UpdateCommands()
{
  const bool rows = hasRows() && frmMainGridEV->NAKey() > 0;
  for (const char *name : {"bbReportSelected", "bbReportGroup", "bbDocumentMerge", "bbEmailSelected", "bbEmailGroup",
                           "bbCopyGroupToGroup"})
    command(name)->setEnabled(rows);
  UpdateCaption();
}

void TfrmGroupView::UpdateCaption()
{
  // Before Bind the key is -1, so the plain title from the constructor stays.
  if (fGRKey <= 0)
    return;
  const int count = ContactCount();
  // The count is appended and not passed to a second arg(), which would also replace a "%2" inside
  // a group's name. Counts 0 and 1 take the singular, so 0 reads "Contains 0 Contact" and 2 reads
  // "Contains 2 Contacts".
  setWindowTitle(tr("Group \"%1\" Contains ").arg(pedGroups->currentText()) + QString::number(count) +
                 (count < 2 ? tr(" Contact") : tr(" Contacts")));
}

// -- Membership ------------------------------------------------------------------

void TfrmGroupView::AddContacts(const QList<int> &aNAKeys)
{
  TQVGroup *g = group();
  if (!g || aNAKeys.isEmpty())
    return;
  ShowBusyAnimation(aviNone);
  TQVGroupAddResult result;
  // Refreshes and ends the busy animation on leaving the inner block, even by an exception. The
  // block closes before the messages below, so they appear over an updated grid with no animation
  // running.
  struct TFinally
  {
    TfrmGroupView *Window;
    ~TFinally()
    {
      Window->RefreshGrid();
      HideBusyAnimation();
    }
  };
  {
    TFinally finally{this};
    result = QVAddContactsToGroup(QVListWindows::DataFiller(), aNAKeys, fGRKey);
  }
  // Failures and refusals are reported apart, and one call can produce both messages.
  const QString failed = QVGroupChangeErrorText(result.Failed, result.Errors, g->Description(), true);
  if (!failed.isEmpty())
    CustomMessageDlg(failed, mtError, mbOK);
  const QString refused = QVGroupAddRefusalText(result, QVListWindows::CurrentDN(), g->Description());
  if (!refused.isEmpty())
    CustomMessageDlg(refused, mtWarning, mbOK);
}

// Asks for contacts with the picker and hands their keys to AddContacts, which does the adding,
// refreshing and reporting.
void TfrmGroupView::AddToGroupClick()
{
  TQVGroup *g = group();
  if (!g)
    return;
  if (!QVContactPicker()) {
    CustomMessageDlg(QVListWindows::NotAvailableText(), mtInformation, mbOK);
    return;
  }
  QStringList picked;
  // Anybody may add to a private group; a public one takes only contacts
  // the user may change.
  if (!PickContacts(picked, pckAllContacts, g->GroupType() != qvgtGroupPrivate))
    return;
  QList<int> keys;
  // The picker returns text. What is not a positive number converts to 0 or less and is dropped:
  // "12", "abc" and "0" leave only 12.
  for (const QString &text : picked)
    if (text.toInt() > 0)
      keys << text.toInt();
  if (!keys.isEmpty())
    AddContacts(keys);
}

// Removes the selected contacts after a confirmation. Results are tallied while removing and shown
// only after the refresh. With five selected, one database error and two refusals, two are removed
// and two messages follow, one for each kind.
void TfrmGroupView::RemoveFromGroupClick()
{
  TQVGroup *g = group();
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  TQVGridModel *model = frmMainGridEV->Model();
  if (!g || !filler || !model || !hasRows())
    return;
  const QModelIndexList rows = frmMainGridEV->gridMain->selectionModel()->selectedRows();
  int refused = 0;
  int failed = 0;
  QStringList errors;
  // A failed statement is the database's fault, not a missing right.
  auto remove = [&](int aKey) {
    QString error;
    // A false result with an empty error text means the user lacks the right; with a text it means
    // the statement failed.
    if (TQVUtils::RemoveContactFromGroup(filler->DBConnection(), filler, aKey, fGRKey, &error))
      return;
    if (error.isEmpty()) {
      ++refused;
    } else {
      ++failed;
      errors << error;
    }
  };
  // With one row or none selected, the current row decides, and the question names that contact.
  if (rows.size() <= 1) {
    const int key = frmMainGridEV->NAKey();
    const int row = frmMainGridEV->gridMain->currentIndex().row();
    if (key <= 0)
      return;
    if (!TCU::ConfirmRemoveContactFromGroup(g->Description(),
                                            model->Value(row, QStringLiteral("NA_DISPLAYNAME")).toString()))
      return;
    remove(key);
  } else {
    if (CustomMessageDlg(tr("There are %1 contacts selected to be removed from the \"%2\" group.  Would you like to "
                            "continue?")
                             .arg(QString::number(rows.size()), g->Description()),
                         mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
      return;
    // Collects the keys before anything is removed, so the loop does not rely on row numbers while
    // membership changes.
    QList<int> keys;
    for (const QModelIndex &row : rows)
      keys << model->KeyAt(row.row());
    // Keeps the user from acting on the grid while the removals run.
    frmMainGridEV->gridMain->setEnabled(false);
    ShowBusyAnimation(aviDeleteFile);
    for (int key : keys)
      if (key > 0)
        remove(key);
    HideBusyAnimation();
    frmMainGridEV->gridMain->setEnabled(true);
  }
  RefreshGrid();
  if (failed > 0)
    CustomMessageDlg(QVGroupChangeErrorText(failed, errors, g->Description(), false), mtError, mbOK);
  if (refused > 0)
    CustomMessageDlg(tr("The current user, \"%1\" has not been given access to modify %2 of the contacts selected, "
                        "so they were not removed from the \"%3\" group.  Please contact your Quorvane "
                        "Administrator to obtain access to modify these contacts.")
                         .arg(QVListWindows::CurrentDN(), QString::number(refused), g->Description()),
                     mtWarning, mbOK);
}

// Toggles the group between public and private. An unbound window skips the error message, while a
// positive key without a group reports it; either way the button ends unchecked when there is no
// group.
void TfrmGroupView::PrivateClick()
{
  QAction *button = command("bbPrivate");
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  TQVGroup *g = fGRKey > 0 ? group() : nullptr;
  if (fGRKey > 0 && !g)
    CustomMessageDlg(tr("Could not locate group from unique group ID: ") + QString::number(fGRKey), mtError,
                     mbOK | mbCancel);
  if (g && filler)
    TQVUtils::TogglePublicPrivateGroup(filler, g);
  // The button shows what the group is now, also when the user declined.
  button->setChecked(g && g->GroupType() == qvgtGroupPrivate);
}

// Without a data module or a new group, the window keeps the group it has. Otherwise this same
// window moves to the new group.
void TfrmGroupView::NewPublicGroupClick()
{
  if (TQVGroup *made = fDatamod ? fDatamod->AddPublicGroup() : nullptr) {
    Bind(made->DBKey());
    RefreshGrid();
  }
}

void TfrmGroupView::NewPrivateGroupClick()
{
  if (TQVGroup *made = fDatamod ? fDatamod->AddPrivateGroup() : nullptr) {
    Bind(made->DBKey());
    RefreshGrid();
  }
}

// -- Dropping contacts on the grid -----------------------------------------------------

bool TfrmGroupView::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Drags from another group window's grid have a different source and are accepted. A handled
  // event returns true, which keeps it from the viewport.
  QTableView *grid = frmMainGridEV->gridMain;
  // Rows of this very grid are members already.
  if (aWatched == grid->viewport() &&
      QVHandleContactDragEvent(
          aEvent, [grid](const QPoint &, const QObject *aSource, bool) { return aSource != grid; },
          [this](const QPoint &, const QList<int> &aKeys) { AddContacts(aKeys); }))
    return true;
  return QMainWindow::eventFilter(aWatched, aEvent);
}

// -- Opening -------------------------------------------------------------------------------

TfrmGroupView *OpenGroupView(int aGRKey)
{
  ShowBusyAnimation(aviNone);
  struct TFinally
  {
    ~TFinally() { HideBusyAnimation(); }
  } finally;
  auto *window = new TfrmGroupView(QVDatamod());
  window->Bind(aGRKey);
  window->show();
  return window;
}

// Pairs with OpenGroupView: try this first to reuse a window, as opening makes a new one each
// time.
bool FrontGroupView(int aGRKey)
{
  TGlbGroupList *list = QVOpenWindowLists().GroupList;
  return list && list->BringToFrontAt(list->FindGroup(aGRKey));
}

// Keeps the call-list window's entry in step with the window from outside, through its signals:
// entered now, moved when it shows another list, removed when it closes.
void OpenCallListView(int aCLKey)
{
  TfrmCallList *window = ShowCallList(QVListWindows::DataFiller(), aCLKey);
  // The window's own entry follows the list it shows.
  auto enter = [window](int aKey) {
    if (TGlbCallList *list = QVOpenWindowLists().CallList)
      list->AddCallList(aKey, window);
  };
  // Searches by window and not by key, so another window's entry under the same key is left alone.
  // This is also why the handler below can ignore the old key.
  auto leave = [window] {
    if (TGlbCallList *list = QVOpenWindowLists().CallList) {
      const int index = list->IndexOfWindow(window);
      if (index >= 0)
        list->RemoveCallListByIndex(index);
    }
  };
  enter(window->GRKey());
  QObject::connect(window, &TfrmCallList::CallListChanged, window, [enter, leave](int, int aNewKey) {
    leave();
    enter(aNewKey);
  });
  QObject::connect(window, &TfrmCallList::WindowClosing, leave);
}

bool FrontCallListView(int aCLKey)
{
  TGlbCallList *list = QVOpenWindowLists().CallList;
  return list && list->BringToFrontAt(list->FindCallList(aCLKey));
}

// A mode other than group or filter gives an empty name, as does a key that is not found.
QString DefaultGroupFilterName(TDefaultGFMode aMode, int aKey)
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  if (!filler)
    return QString();
  if (aMode == dgfmGroup) {
    TQVGroupList *groups = groupList();
    TQVGroup *g = groups ? groups->GroupByKey(aKey) : nullptr;
    return g ? g->Description() : QString();
  }
  TQVFilter *filter = aMode == dgfmFilter ? filler->Filters()->FilterByKey(aKey) : nullptr;
  return filter ? filter->Description() : QString();
}

QString GroupNameOfKey(int aGroupKey)
{
  TQVGroupList *groups = groupList();
  TQVGroup *g = groups ? groups->GroupByKey(aGroupKey) : nullptr;
  return g ? g->Description() : QString();
}
