/*
 * Lists the groups a contact belongs to by taking the full group list from the group manager and
 * keeping those whose key the tab holds. The keys come from fCDGroups, a copy of the contact's
 * memberships, or in quick-add mode from fGroupKeyList. Refresh renews that copy from the database
 * and then calls FillGroups, which also runs on each show. Init and the mode setters only record
 * state, so they belong before the tab is shown or refreshed.
 */
#include "ContactGroupsDisplay.h"

#include "CU.h"
#include "GroupMembershipEdit.h"
#include "GroupSelection.h"
#include "GroupView.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVUtils.h"
#include "internal/GroupRowImages.h"
#include "internal/TreeLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Sorting uses an upper-case copy of each text kept under this role, while the display text is
// untouched. By plain character order "Beta" would come before "alpha"; as ALPHA and BETA they
// sort as a reader expects.
constexpr int kSortRole = Qt::UserRole + 1;
const QString kLayoutValue = QStringLiteral("tlGroups");

// The manager is reached through the data filler and is null when there is none, so callers have
// to allow for null.
TQVGroupManager *groupManager(TQVDatamod &aDatamod)
{
  TQVDBDataFiller *filler = aDatamod.DataFiller();
  return filler ? filler->GroupManager() : nullptr;
}

} // namespace

TfrmContactGroupsDisplay::TfrmContactGroupsDisplay(TQVDatamod &aDatamod, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmContactGroupsDisplay"));
  createWidgets();
}

TfrmContactGroupsDisplay::~TfrmContactGroupsDisplay() = default;

void TfrmContactGroupsDisplay::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  auto button = [this, bar](const QString &aName, const QString &aText) {
    auto *b = new QToolButton(this);
    b->setObjectName(aName);
    b->setText(aText);
    b->setToolTip(aText);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
  };
  btnModify = button(QStringLiteral("btnModify"), tr("Modify Group Membership"));
  btnRefresh = button(QStringLiteral("btnRefresh"), tr("Refresh"));
  btnOpen = button(QStringLiteral("btnOpen"), tr("Open Selected Group"));
  bar->addStretch(1);
  layout->addLayout(bar);

  fModel = new QStandardItemModel(0, colCount, this);
  fModel->setHorizontalHeaderLabels(
      {tr("Key"), tr("Group Description"), tr("Group Type"), tr("Creator"), tr("ModificationDate")});
  fModel->setSortRole(kSortRole);
  tlGroups = QVNewRowList(this, QStringLiteral("tlGroups"), fModel);
  tlGroups->setSortingEnabled(true);
  // The description takes the spare width. The last section must not stretch as well, or the
  // modification date would share that space.
  tlGroups->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
  tlGroups->header()->setStretchLastSection(false);
  tlGroups->setColumnWidth(colType, 110);
  tlGroups->setColumnWidth(colCreator, 120);
  tlGroups->setColumnWidth(colModified, 130);
  tlGroups->setColumnHidden(colKey, true);
  layout->addWidget(tlGroups, 1);

  connect(btnModify, &QToolButton::clicked, this, &TfrmContactGroupsDisplay::ModifyGroupMembership);
  connect(btnRefresh, &QToolButton::clicked, this, &TfrmContactGroupsDisplay::Refresh);
  connect(btnOpen, &QToolButton::clicked, this, &TfrmContactGroupsDisplay::OpenSelectedGroup);
  connect(tlGroups, &QTreeView::doubleClicked, this, &TfrmContactGroupsDisplay::OpenSelectedGroup);
}

// The keys are copied, so later changes to the contact's memberships stay unseen until Refresh
// copies them again. A null contact leaves the copy empty.
void TfrmContactGroupsDisplay::Init(TQVContactData *aContact)
{
  fContact = aContact;
  fCDGroups = aContact ? aContact->Groups() : QStringList();
}

void TfrmContactGroupsDisplay::SetCDMode()
{
  fCDMode = true;
  fQAMode = false;
}

void TfrmContactGroupsDisplay::SetQAMode()
{
  fQAMode = true;
  fCDMode = false;
}

void TfrmContactGroupsDisplay::ClearGroupsInfo()
{
  // removeRows keeps the column captions, which clear() on the model would drop.
  fModel->removeRows(0, fModel->rowCount());
}

void TfrmContactGroupsDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  btnModify->setEnabled(false);
}

bool TfrmContactGroupsDisplay::SaveQAGroupMembership()
{
  // True here means there was nothing to do: the tab is not in quick-add mode, or the contact has
  // no key yet. The container therefore has to save the contact before calling this.
  if (!fQAMode || !fContact || fContact->DBKey() < 0)
    return true;
  // Without a data filler nothing can be joined, so this succeeds only if no groups were chosen.
  if (!fDatamod.DataFiller())
    return fGroupKeyList.isEmpty();
  return TQVUtils::AddNewContactToGroups(fDatamod.DBConnection(), fDatamod.DataFiller(), fContact->DBKey(),
                                         fGroupKeyList);
}

void TfrmContactGroupsDisplay::FillGroups()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tlGroups->setSortingEnabled(false);
  ClearGroupsInfo();
  // Both choices are members, so this binds to the one in use without copying it.
  const QStringList &keys = fQAMode ? fGroupKeyList : fCDGroups;
  TQVGroupManager *manager = groupManager(fDatamod);
  // A missing manager or group list gives an empty display. The cursor and sorting are still
  // restored below, because this method has no early return.
  if (TQVGroupList *groups = manager ? manager->GroupList() : nullptr)
    for (int i = 0; i < groups->Count(); ++i) {
      const TQVGroupRowText text = QVGroupRowText(groups->GetGroup(i));
      if (!keys.contains(text.Key))
        continue;
      QList<QStandardItem *> items;
      for (const QString &value : {text.Key, text.Description, text.TypeText, text.Creator, text.Modified}) {
        auto *item = new QStandardItem(value);
        // Every cell gets the sort text, since the user can sort by whichever column is visible.
        item->setData(value.toUpper(), kSortRole);
        items << item;
      }
      items.at(colDescription)->setIcon(QVGroupRowImage(text.Image));
      fModel->appendRow(items);
    }
  tlGroups->setSortingEnabled(true);
  tlGroups->sortByColumn(colDescription, Qt::AscendingOrder);
  // The model itself is sorted by now, so row 0 is the first description in order.
  if (fModel->rowCount() > 0)
    tlGroups->setCurrentIndex(fModel->index(0, colDescription));
  QApplication::restoreOverrideCursor();
}

void TfrmContactGroupsDisplay::Refresh()
{
  // In quick-add mode, or without a contact or database, the reading is skipped and the keys
  // already held are displayed again.
  if (fContact && !fQAMode && fDatamod.DataFiller()) {
    // The old keys are dropped before the filler runs, so that a group the contact has left does
    // not linger.
    fContact->Groups().clear();
    fDatamod.DataFiller()->FillContactsGroups(fContact);
    fCDGroups = fContact->Groups();
  }
  FillGroups();
}

void TfrmContactGroupsDisplay::ModifyGroupMembership()
{
  if (fReadOnly)
    return;
  // A new contact has no key to edit by, so the dialog works with the pending list. An existing
  // contact is passed by its key, and the Refresh afterwards picks up what was changed.
  if (fQAMode)
    ShowGroupSelectionForList(fDatamod, groupManager(fDatamod), fGroupKeyList);
  else if (fContact)
    ShowGroupSelection(fDatamod, groupManager(fDatamod), fContact->DBKey());
  Refresh();
}

void TfrmContactGroupsDisplay::OpenSelectedGroup()
{
  // The key is used only when the lookup returns true, so with no row selected nothing opens.
  int key = -1;
  if (TCU::GetGroupKeyFromSelectedNode(tlGroups->currentIndex(), key))
    OpenGroupView(key);
}

void TfrmContactGroupsDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  // The layout is restored on the first show only; the rows are refilled on every show, which
  // picks up keys added to fGroupKeyList in between.
  if (!fLayoutRestored) {
    fLayoutRestored = true;
    TContactGroupsDisplayRegRdr reg;
    QVRestoreTreeLayout(reg, kLayoutValue, tlGroups, colKey);
  }
  FillGroups();
}

void TfrmContactGroupsDisplay::hideEvent(QHideEvent *aEvent)
{
  // Storing before the layout was ever restored would replace the saved one with the default
  // column widths.
  if (fLayoutRestored) {
    TContactGroupsDisplayRegRdr reg;
    QVStoreTreeLayout(reg, kLayoutValue, tlGroups);
  }
  QWidget::hideEvent(aEvent);
}
