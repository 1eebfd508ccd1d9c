/*
 * Shows groups and filters side by side in one tree and runs the commands on them, from opening
 * and renaming to printing, mailing and deleting. A row holds its record's key and a kind code as
 * column texts, and the commands read both back from the tree instead of keeping pointers to
 * records. Commands that need contacts turn the focused row into a list of contact keys, though
 * some hand a group over by its own key. The data filler is fetched anew for each use and may be
 * null. Enter and dropped contacts arrive through an event filter on the tree and its viewport.
 */
#include "GroupFilterList.h"

#include "AdvFilter.h"
#include "PhoneAddrFilter.h"

#include "CU.h"
#include "ContactDrop.h"
#include "CustomMsg.h"
#include "ListWindowHooks.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGroupDrop.h"
#include "QVGroupManager.h"
#include "IQVOutputHost.h"
#include "internal/QVTreeRows_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Kind codes, stored as text in the tlcGroupFilter column and parsed back by kindOf. None may be
// -1, which kindOf returns for a row without a kind.
constexpr int kPrivateGroup = 10, kPublicGroup = 11, kPrivateFilter = 20, kPublicFilter = 21;

// Image numbers as the row builders pass them: 0 for a public group, 1 for a private one. Filters
// pass 2, which lands in the default branch.
QIcon imageOf(const QWidget *aWidget, int aImage)
{
  switch (aImage) {
  case 0:
    return aWidget->style()->standardIcon(QStyle::SP_DirOpenIcon);
  case 1:
    return aWidget->style()->standardIcon(QStyle::SP_DirClosedIcon);
  default:
    return aWidget->style()->standardIcon(QStyle::SP_FileDialogContentsView);
  }
}

} // namespace

TfrmGroupFilterList::TfrmGroupFilterList(TQVDatamod &aDatamod, QWidget *aParent, const QString &aName)
    : QWidget(aParent), fDatamod(aDatamod), fLayoutKey(aName)
{
  // The order matters: createMenu and the layout restore both work on tlGroups, which
  // createWidgets makes. The name doubles as the key under which the layout is stored.
  setObjectName(aName);
  createWidgets();
  createMenu();
  QVRestoreTreeLayout(tlGroups, fLayoutKey);
}

// The tree is a child widget, which Qt deletes in the base class destructor, after this body; so
// its layout can still be read here.
TfrmGroupFilterList::~TfrmGroupFilterList()
{
  QVStoreTreeLayout(tlGroups, fLayoutKey);
}

void TfrmGroupFilterList::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The captions must stay in the order of the tlc column constants, since rows are filled and
  // read through those.
  tlGroups = QVNewListTree(this,
                           {QStringLiteral("Key"), QStringLiteral("Kind"), tr("Group / Filter Name"),
                            tr("Group / Filter Type"), tr("Creator"), tr("Modification Date")},
                           tlcModificationDate);
  tlGroups->setColumnHidden(tlcGroupFilter, true);
  tlGroups->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Two filters are needed: key presses reach the tree itself, whereas Qt delivers drag and drop
  // events of a scroll area to its viewport.
  tlGroups->installEventFilter(this);
  tlGroups->setAcceptDrops(true);
  tlGroups->viewport()->setAcceptDrops(true);
  tlGroups->viewport()->installEventFilter(this);
  layout->addWidget(tlGroups);
  connect(tlGroups, &QTreeWidget::itemDoubleClicked, this, [this] { OpenGroupFilter(); });
}

void TfrmGroupFilterList::createMenu()
{
  pmGroupFilter = new QMenu(this);
  pmGroupFilter->setObjectName(QStringLiteral("pmGroupFilter"));
  // aCommand is generic so that an entry can take a member function, called on this frame, or a
  // lambda.
  auto add = [this](QMenu *aMenu, const char *aName, const QString &aCaption, auto aCommand) {
    QAction *a = aMenu->addAction(aCaption, this, aCommand);
    a->setObjectName(QLatin1String(aName));
  };
  add(pmGroupFilter, "miOpenGroupFilter", tr("&Open Group / Filter"), &TfrmGroupFilterList::OpenGroupFilter);
  add(pmGroupFilter, "miEditGroupFilterName", tr("&Edit Group / Filter Name"),
      &TfrmGroupFilterList::EditGroupFilterName);
  pmGroupFilter->addSeparator();
  add(pmGroupFilter, "miAddPublicGroup", tr("Add P&ublic Group"), &TfrmGroupFilterList::AddPublicGroup);
  add(pmGroupFilter, "miAddPrivateGroup", tr("Add Pr&ivate Group"), &TfrmGroupFilterList::AddPrivateGroup);
  pmGroupFilter->addSeparator();
  add(pmGroupFilter, "miCreatePhoneAddrFilter", tr("Create &Phone / Address Filter"),
      [] { ShowPhoneAddrFilter(); });
  add(pmGroupFilter, "miCreateAdvFilter", tr("Create &Advanced Filter"),
      [] { ShowNewAdvFilter(); });
  pmGroupFilter->addSeparator();
  add(pmGroupFilter, "miExportGroupFilter", tr("Export"), &TfrmGroupFilterList::ExportGroupFilter);
  pmGroupFilter->addSeparator();
  QMenu *print = pmGroupFilter->addMenu(tr("Pri&nt"));
  print->setObjectName(QStringLiteral("miPrint"));
  add(print, "miPrintGroupFilter", tr("&Print Group / Filter"), &TfrmGroupFilterList::PrintGroupFilter);
  add(print, "miDMUGroupFilter", tr("&Document Merge Utility"), &TfrmGroupFilterList::DMUGroupFilter);
  pmGroupFilter->addSeparator();
  add(pmGroupFilter, "miDeleteGroupFilter", tr("&Delete Group / Filter"), &TfrmGroupFilterList::DeleteGroupFilter);
  pmGroupFilter->addSeparator();
  add(pmGroupFilter, "miRefreshGroupFilterList", tr("&Refresh Group Filter List"),
      &TfrmGroupFilterList::FillGroupFilterList);
  tlGroups->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives this position in viewport coordinates. Mapping it from the tree
  // itself would shift the menu by the height of the header.
  connect(tlGroups, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aPos) { pmGroupFilter->popup(tlGroups->viewport()->mapToGlobal(aPos)); });
}

// Public is the fallback: a null group, or one of any type other than qvgtGroupPrivate, gets the
// public values.
void TfrmGroupFilterList::SetPublicPrivateAndImageIndex(const TQVGroup *aGroup, QString &aKindCode, int &aImage,
                                                        QString &aTypeText)
{
  if (aGroup && aGroup->GroupType() == qvgtGroupPrivate) {
    aKindCode = QString::number(kPrivateGroup);
    aImage = 1;
    aTypeText = tr("Private Group");
  } else {
    aKindCode = QString::number(kPublicGroup);
    aImage = 0;
    aTypeText = tr("Public Group");
  }
}

// Returns null for a null group, which lets callers pass on a failed creation unchecked. The row
// gets its texts before it joins the tree, so a sorted tree does not meet it half filled.
QTreeWidgetItem *TfrmGroupFilterList::AddGroupToTreeList(TQVGroup *aGroup, const QString &aKindCode, int aImage,
                                                         const QString &aTypeText)
{
  if (!aGroup)
    return nullptr;
  auto *row = new TQVTreeRow;
  row->setText(tlcGRKey, QString::number(aGroup->DBKey()));
  row->setText(tlcGroupFilter, aKindCode);
  row->setText(tlcGroupName, aGroup->Description());
  row->setText(tlcPublicPrivate, aTypeText);
  row->setText(tlcCreator, aGroup->Creator());
  row->setText(tlcModificationDate, QVTreeDateText(aGroup->TimeStamp()));
  row->setIcon(tlcGroupName, imageOf(this, aImage));
  tlGroups->addTopLevelItem(row);
  return row;
}

QTreeWidgetItem *TfrmGroupFilterList::addFilterRow(TQVFilter *aFilter)
{
  auto *row = new TQVTreeRow;
  // Any flag other than QVFilterPrivate counts as public, for both the kind code and the type
  // text.
  const bool isPrivate = aFilter->PrivateFlag() == QVFilterPrivate;
  row->setText(tlcGRKey, QString::number(aFilter->DBKey()));
  row->setText(tlcGroupFilter, QString::number(isPrivate ? kPrivateFilter : kPublicFilter));
  row->setText(tlcGroupName, aFilter->Description());
  row->setText(tlcPublicPrivate, isPrivate ? tr("Private Filter") : tr("Public Filter"));
  row->setText(tlcCreator, aFilter->Creator());
  row->setText(tlcModificationDate, QVTreeDateText(aFilter->TimeStamp()));
  row->setIcon(tlcGroupName, imageOf(this, 2));
  tlGroups->addTopLevelItem(row);
  return row;
}

void TfrmGroupFilterList::AddNewGroupRow(TQVGroup *aGroup)
{
  QString code, text;
  int image = 0;
  SetPublicPrivateAndImageIndex(aGroup, code, image, text);
  // When no group was created there is no row, so the focus stays where it was and RowsChanged is
  // not emitted.
  if (QTreeWidgetItem *row = AddGroupToTreeList(aGroup, code, image, text)) {
    QVFocusTreeRow(tlGroups, row);
    Q_EMIT RowsChanged();
  }
}

void TfrmGroupFilterList::FillGroupFilterList()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tlGroups->setUpdatesEnabled(false);
  // Sorting is off while rows are added, so the tree need not be put in order again for every
  // insertion. Clearing deletes the items, so no row pointer may be kept across a refill.
  tlGroups->setSortingEnabled(false);
  tlGroups->clear();
  // Restores the tree on every way out, including the early return without a data filler. Sorting
  // comes before the focus is set, so the first row by name gets it and not the first one loaded.
  // The signal goes last, when listeners find the tree complete, or empty.
  struct TFinally
  {
    TfrmGroupFilterList *Frame;
    ~TFinally()
    {
      QTreeWidget *tree = Frame->tlGroups;
      tree->setSortingEnabled(true);
      tree->sortByColumn(tlcGroupName, Qt::AscendingOrder);
      tree->setUpdatesEnabled(true);
      QApplication::restoreOverrideCursor();
      if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
      Q_EMIT Frame->RowsChanged();
    }
  } finally{this};
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  if (!filler)
    return;
  if (TQVGroupManager *manager = filler->GroupManager()) {
    // Emptied before loading, so that groups from an earlier fill cannot remain and show up as
    // second rows. The filters below are treated the same way.
    manager->GroupList()->Clear();
    manager->LoadFromFiller(filler);
    TQVGroupList *groups = manager->GroupList();
    for (int i = 0; i < groups->Count(); ++i) {
      QString code, text;
      int image = 0;
      SetPublicPrivateAndImageIndex(groups->GetGroup(i), code, image, text);
      AddGroupToTreeList(groups->GetGroup(i), code, image, text);
    }
  }
  TQVFilterList *filters = filler->Filters();
  filters->Clear();
  filler->FillFilterList(filters);
  for (int i = 0; i < filters->Count(); ++i)
    addFilterRow(filters->GetFilter(i));
}

// Gives -1 for no row or a text that is not a number. That matches no kind, so callers need no
// null check of their own.
int TfrmGroupFilterList::kindOf(const QTreeWidgetItem *aRow)
{
  if (!aRow)
    return -1;
  bool ok = false;
  const int kind = aRow->text(tlcGroupFilter).toInt(&ok);
  return ok ? kind : -1;
}

// False does not imply a filter: without a focused row this and IsSelectedNodeAFilter are both
// false, which is why callers test for each.
bool TfrmGroupFilterList::IsSelectedNodeAGroup() const
{
  const int kind = kindOf(tlGroups->currentItem());
  return kind == kPrivateGroup || kind == kPublicGroup;
}

bool TfrmGroupFilterList::IsSelectedNodeAFilter() const
{
  const int kind = kindOf(tlGroups->currentItem());
  return kind == kPrivateFilter || kind == kPublicFilter;
}

int TfrmGroupFilterList::SelectedKey() const
{
  // Callers take a negative key to mean that there is no usable row.
  return QVTreeRowKey(tlGroups->currentItem());
}

int TfrmGroupFilterList::RowCount() const
{
  return tlGroups->topLevelItemCount();
}

void TfrmGroupFilterList::OpenGroupFilter()
{
  // Reached from the menu, a double click and the Enter key. With no focused row neither branch
  // applies and nothing opens.
  int key = -1;
  if (IsSelectedNodeAGroup()) {
    if (TCU::GetGroupKeyFromSelectedNode(tlGroups->currentIndex(), key))
      QVListWindows::OpenOrFrontGroup(key);
  } else if (IsSelectedNodeAFilter()) {
    if (TCU::GetFilterKeyFromSelectedNode(tlGroups->currentIndex(), key))
      QVListWindows::OpenOrFrontFilter(key);
  }
}

void TfrmGroupFilterList::EditGroupFilterName()
{
  QTreeWidgetItem *row = tlGroups->currentItem();
  if (!row)
    return;
  // Goes in as the present caption and is used as the new one after a successful rename, so the
  // row is updated in place without reading the whole list again.
  QString name = row->text(tlcGroupName);
  const int key = QVTreeRowKey(row);
  bool renamed = false;
  if (IsSelectedNodeAGroup())
    renamed = fDatamod.EditGroupNameByKey(key, name);
  else if (IsSelectedNodeAFilter())
    renamed = fDatamod.EditFilterNameByKey(key, name);
  if (renamed)
    row->setText(tlcGroupName, name);
}

void TfrmGroupFilterList::AddPublicGroup()
{
  AddNewGroupRow(fDatamod.AddPublicGroup());
}

void TfrmGroupFilterList::AddPrivateGroup()
{
  AddNewGroupRow(fDatamod.AddPrivateGroup());
}

// Turns the focused group or filter into the keys of its contacts. False means no row, an unknown
// kind or a failed lookup; true may still come with an empty list, which PrintGroupFilter tests
// for itself.
bool TfrmGroupFilterList::focusedKeys(QStringList &aKeys)
{
  const int key = SelectedKey();
  if (key < 0)
    return false;
  if (IsSelectedNodeAGroup())
    return fDatamod.GenerateNAKeyListFromGRKey(aKeys, key);
  if (IsSelectedNodeAFilter())
    return fDatamod.GenerateNAKeyListFromFIKey(aKeys, key);
  return false;
}

void TfrmGroupFilterList::ExportGroupFilter()
{
  QStringList keys;
  if (focusedKeys(keys))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowExportWizardForContacts(keys));
}

void TfrmGroupFilterList::PrintGroupFilter()
{
  const bool group = IsSelectedNodeAGroup();
  QStringList keys;
  if (!focusedKeys(keys))
    return;
  if (keys.isEmpty()) {
    const QString name = tlGroups->currentItem()->text(tlcGroupName);
    CustomMessageDlg(group ? tr("You cannot print the \"%1\" group, because it has no contacts ").arg(name) +
                                 tr("in it.")
                           : tr("You cannot print this filter, because it has no contacts ") + tr("in it."),
                     mtError, mbOK | mbCancel);
    return;
  }
  // The report call takes the keys as one text: 12, 15 and 40 become "12,15,40".
  QVListWindows::TellIfNotRun(
      QVOutputHostOrNone().ShowReportsForKeyList(QVListWindows::DataFiller(), keys.join(QLatin1Char(',')), klContacts));
}

void TfrmGroupFilterList::DMUGroupFilter()
{
  const int key = SelectedKey();
  if (key < 0)
    return;
  // A group is handed over by its own key. A filter is first resolved to contact keys, and its
  // name is passed along because a bare key list carries none.
  if (IsSelectedNodeAGroup()) {
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowDocumentMergeForGroup(key));
  } else if (IsSelectedNodeAFilter()) {
    QStringList keys;
    if (focusedKeys(keys))
      QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowDocumentMergeForKeyList(
          keys, tlGroups->currentItem()->text(tlcGroupName)));
  }
}

// Mail and fax share this path and differ just in the flag passed through. As with document merge,
// a group goes by key and a filter as its resolved contact keys.
void TfrmGroupFilterList::massMail(bool aFaxMode)
{
  const int key = SelectedKey();
  if (key < 0)
    return;
  if (IsSelectedNodeAGroup()) {
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForGroup(key, QVListWindows::DataFiller(), aFaxMode));
  } else if (IsSelectedNodeAFilter()) {
    QStringList keys;
    if (focusedKeys(keys))
      QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, QVListWindows::DataFiller(), aFaxMode));
  }
}

void TfrmGroupFilterList::MassMailGroupFilter()
{
  massMail(false);
}

void TfrmGroupFilterList::MassFaxGroupFilter()
{
  massMail(true);
}

void TfrmGroupFilterList::DeleteGroupFilter()
{
  // Keys and kinds first: each deletion asks, and the rows stay until the
  // tree is filled again.
  QList<QPair<int, int>> chosen;
  // selectedRows yields one index per selected row, not one per cell, so no record is collected
  // twice from its several columns.
  for (const QModelIndex &index : tlGroups->selectionModel()->selectedRows()) {
    const QTreeWidgetItem *row = tlGroups->itemFromIndex(index);
    chosen << qMakePair(kindOf(row), QVTreeRowKey(row));
  }
  for (const auto &[kind, key] : chosen) {
    if (kind == kPrivateGroup || kind == kPublicGroup)
      fDatamod.DeleteGroupByKey(key);
    else if (kind == kPrivateFilter || kind == kPublicFilter)
      fDatamod.DeleteFilterByKey(key);
  }
  // Runs once after the loop, whatever the single deletions returned, and so also drops the old
  // selection and focuses the first row.
  FillGroupFilterList();
}

// Empty space gives a null item and thus kind -1, so it is refused just like a filter row; groups
// alone accept contacts.
QTreeWidgetItem *TfrmGroupFilterList::groupRowAt(const QPoint &aViewportPos) const
{
  QTreeWidgetItem *row = tlGroups->itemAt(aViewportPos);
  const int kind = kindOf(row);
  return kind == kPrivateGroup || kind == kPublicGroup ? row : nullptr;
}

void TfrmGroupFilterList::dropContacts(QTreeWidgetItem *aRow, const QList<int> &aKeys)
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  const int key = QVTreeRowKey(aRow);
  if (!filler || key < 0 || aKeys.isEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TQVGroupAddResult result = QVAddContactsToGroup(filler, aKeys, key);
  // The wait cursor is taken back before the messages, which wait for the user.
  QApplication::restoreOverrideCursor();
  // Failures and refusals are told separately, so a single drop can bring up two messages, first
  // the error and then the warning.
  const QString failed = QVGroupChangeErrorText(result.Failed, result.Errors, aRow->text(tlcGroupName), true);
  if (!failed.isEmpty())
    CustomMessageDlg(failed, mtError, mbOK);
  const QString refused = QVGroupAddRefusalText(
      result, fDatamod.LDAPCon() ? fDatamod.LDAPCon()->LDAPDN() : QString(), aRow->text(tlcGroupName));
  if (!refused.isEmpty())
    CustomMessageDlg(refused, mtWarning, mbOK);
}

bool TfrmGroupFilterList::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == tlGroups && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    // Enter on the number pad also carries Qt's keypad modifier, which is left out of the mask so
    // that it still opens the row. With Shift, Ctrl or Alt the key goes on to the tree.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      OpenGroupFilter();
      return true;
    }
  }
  if (aWatched == tlGroups->viewport() &&
      QVHandleContactDragEvent(
          aEvent,
          [this](const QPoint &aAt, const QObject *, bool aEntering) { return aEntering || groupRowAt(aAt); },
          [this](const QPoint &aAt, const QList<int> &aKeys) { dropContacts(groupRowAt(aAt), aKeys); }))
    return true;
  return QWidget::eventFilter(aWatched, aEvent);
}
