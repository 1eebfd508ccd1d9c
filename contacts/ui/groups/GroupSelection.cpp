/*
 * Runs the modal dialog that lists the groups of the group manager, each with a membership box,
 * and saves the ticks. One of the two Init methods has to run before exec, because it starts the
 * membership edit and then fills the rows through BuildList. The edit object holds the ticks and
 * the model rows only mirror them: ToggleRow asks the edit first and redraws the box from its
 * answer. Rows are tied to groups by the key text in the hidden first column, so sorting does not
 * disturb the link. Adding, deleting and renaming go straight to the data module, while membership
 * changes wait for SaveAndClose.
 */
#include "GroupSelection.h"

#include "FormGeometry.h"
#include "GroupView.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "internal/GroupRowImages.h"
#include "internal/TreeLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Sorting ignores letter case.
constexpr int kSortRole = Qt::UserRole + 1;
// Storing and restoring the column layout must use this same name, or the saved layout is not
// found again.
const QString kLayoutValue = QStringLiteral("tlGroups");

} // namespace

TfrmGroupSelection::TfrmGroupSelection(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod), fGroupMan(aGroupMan)
{
  setObjectName(QStringLiteral("frmGroupSelection"));
  // The entry points create the dialog on the stack, so Qt must not delete it when it closes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(tr("Group Selection"));
  // The order matters: signals and the stored layout need the widgets to exist, and the stored
  // layout has to come after the default column widths to replace them.
  createWidgets();
  connectSignals();
  QVRestoreFormGeometry(GroupSelectionRegRdr, this);
  restoreLayout();
}

// Defined here rather than in the header because the unique_ptr member needs the complete
// TQVContactData type to destroy it.
TfrmGroupSelection::~TfrmGroupSelection() = default;

void TfrmGroupSelection::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *header = new QHBoxLayout;
  lblGroupSelection = new QLabel(tr("Group Selection for : "), this);
  lblContactName = new QLabel(tr("none"), this);
  lblContactName->setObjectName(QStringLiteral("lblContactName"));
  lblContactName->setTextFormat(Qt::PlainText);
  QFont bold = lblContactName->font();
  bold.setBold(true);
  lblContactName->setFont(bold);
  header->addWidget(lblGroupSelection);
  header->addWidget(lblContactName, 1);
  layout->addLayout(header);

  fModel = new QStandardItemModel(0, colCount, this);
  // The labels follow the order of TColumn; the member column has an empty caption.
  fModel->setHorizontalHeaderLabels({tr("Key"), QString(), tr("Group Description"), tr("Group Type"), tr("Creator"),
                                     tr("Modification Date")});
  fModel->setSortRole(kSortRole);
  tlGroups = QVNewRowList(this, QStringLiteral("tlGroups"), fModel);
  tlGroups->setColumnHidden(colKey, true);
  // Otherwise the last column would stretch too; the spare width is meant for the description
  // alone.
  tlGroups->header()->setStretchLastSection(false);
  tlGroups->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
  tlGroups->setColumnWidth(colMember, 28);
  tlGroups->setColumnWidth(colType, 110);
  tlGroups->setColumnWidth(colCreator, 120);
  tlGroups->setColumnWidth(colModified, 130);
  // Lets eventFilter see the Space key before the tree handles it.
  tlGroups->installEventFilter(this);
  layout->addWidget(tlGroups, 1);

  auto *bar = new QHBoxLayout;
  btnAddGroup = new QToolButton(this);
  btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
  btnAddGroup->setText(tr("Add Group"));
  btnAddGroup->setPopupMode(QToolButton::InstantPopup);
  auto *addMenu = new QMenu(btnAddGroup);
  actAddPublicGroup = addMenu->addAction(tr("Add Public Group"));
  actAddPrivateGroup = addMenu->addAction(tr("Add Private Group"));
  btnAddGroup->setMenu(addMenu);
  btnDeleteGroup = new QPushButton(tr("Delete Group"), this);
  btnEditGroupName = new QPushButton(tr("Edit Group Name"), this);
  btnOpen = new QPushButton(tr("Open"), this);
  btnRefresh = new QPushButton(tr("Refresh"), this);
  btnSave = new QPushButton(tr("&Save"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  // With autoDefault on, QDialog would click one of these buttons when Enter is pressed in the
  // list.
  for (QPushButton *b : {btnDeleteGroup, btnEditGroupName, btnOpen, btnRefresh, btnSave, btnCancel})
    b->setAutoDefault(false);
  bar->addWidget(btnAddGroup);
  bar->addWidget(btnDeleteGroup);
  bar->addWidget(btnEditGroupName);
  bar->addWidget(btnOpen);
  bar->addWidget(btnRefresh);
  bar->addStretch(1);
  bar->addWidget(btnSave);
  bar->addWidget(btnCancel);
  layout->addLayout(bar);
}

void TfrmGroupSelection::connectSignals()
{
  connect(actAddPublicGroup, &QAction::triggered, this, [this] { AddGroup(true); });
  connect(actAddPrivateGroup, &QAction::triggered, this, [this] { AddGroup(false); });
  connect(btnDeleteGroup, &QPushButton::clicked, this, &TfrmGroupSelection::DeleteGroup);
  connect(btnEditGroupName, &QPushButton::clicked, this, &TfrmGroupSelection::EditGroupName);
  connect(btnOpen, &QPushButton::clicked, this, &TfrmGroupSelection::OpenSelectedGroup);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmGroupSelection::BuildList);
  connect(btnSave, &QPushButton::clicked, this, &TfrmGroupSelection::SaveAndClose);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tlGroups, &QTreeView::clicked, this, [this](const QModelIndex &aIndex) {
    if (aIndex.column() == colMember)
      ToggleRow(aIndex.row());
  });
  // A double click on the box column is left out, so ticking quickly does not open a group.
  connect(tlGroups, &QTreeView::doubleClicked, this, [this](const QModelIndex &aIndex) {
    if (aIndex.column() != colMember)
      OpenSelectedGroup();
  });
}

// Returns false before the edit is started when there is no filler or no contact, and the caller
// must then not show the dialog. Without the modify right the list still opens, but the edit is
// set read-only, Save is disabled and the title becomes "Contact Groups {READ ONLY}".
bool TfrmGroupSelection::InitForContact(int aNAKey)
{
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  if (!filler)
    return false;
  fContact = filler->FillContactDataByKey(aNAKey, foGroups, 0, 0);
  if (!fContact)
    return false;
  fGroupSelectionMode = TQVGroupMembershipEdit::gsmContact;
  fEdit.StartContactMode(aNAKey, fContact->Groups());
  QString caption = tr("Contact Groups");
  // Shown exactly as typed: plain text, so no "&" or "<" is read as markup.
  lblContactName->setText(fContact->DisplayName());
  const int rights = fDatamod.GetEffectiveRights(fDatamod.DBConnection(), aNAKey, QStringLiteral("QV_NAME"));
  if (!TQVSecurity::GetModify(rights)) {
    fEdit.SetReadOnly(true);
    caption += QLatin1Char(' ') + tr("{READ ONLY}");
    btnSave->setEnabled(false);
  }
  setWindowTitle(caption);
  // Must follow StartContactMode, since each new row asks the edit whether its box is ticked.
  BuildList();
  return true;
}

// The edit gets the caller's own list by pointer, so that list has to outlive the dialog. No
// rights are checked here.
void TfrmGroupSelection::InitForList(QStringList *aKeyList)
{
  fGroupSelectionMode = TQVGroupMembershipEdit::gsmList;
  fEdit.StartListMode(aKeyList);
  setWindowTitle(tr("Group Selection"));
  lblContactName->setText(tr("none"));
  BuildList();
}

void TfrmGroupSelection::addRow(const TQVGroup *aGroup)
{
  const TQVGroupRowText text = QVGroupRowText(aGroup);
  QList<QStandardItem *> items;
  // The values must stand in TColumn order, because the items are picked by column number below.
  const QStringList values{text.Key, QString(), text.Description, text.TypeText, text.Creator, text.Modified};
  for (const QString &value : values) {
    auto *item = new QStandardItem(value);
    // The upper-case copy is only the sort key; the displayed text keeps its case.
    item->setData(value.toUpper(), kSortRole);
    // Leaving out ItemIsEditable prevents in-place editing, so a name changes only through
    // EditGroupName.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    items << item;
  }
  QStandardItem *box = items.at(colMember);
  // The box shows the membership; clicks reach it only through ToggleRow,
  // so a read-only editor cannot change it.
  box->setCheckState(fEdit.IsChecked(text.Key) ? Qt::Checked : Qt::Unchecked);
  // Replaces the empty text key set in the loop: 0 for unticked and 1 for ticked, so an ascending
  // sort puts the unticked rows first.
  box->setData(box->checkState() == Qt::Checked ? 1 : 0, kSortRole);
  box->setToolTip(box->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False"));
  items.at(colDescription)->setIcon(QVGroupRowImage(text.Image));
  fModel->appendRow(items);
}

// Rebuilds the rows from the manager's list and takes the ticks from the edit, which is not
// restarted, so Refresh does not reset it. Without a manager the list is simply empty. The focus
// moves to the first row after sorting, whichever row had it before.
void TfrmGroupSelection::BuildList()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fFilling = true;
  // Removing rows keeps the columns and their captions, which clear() would drop.
  fModel->removeRows(0, fModel->rowCount());
  if (TQVGroupList *groups = fGroupMan ? fGroupMan->GroupList() : nullptr)
    for (int i = 0; i < groups->Count(); ++i)
      addRow(groups->GetGroup(i));
  fModel->sort(colDescription, Qt::AscendingOrder);
  tlGroups->header()->setSortIndicator(colDescription, Qt::AscendingOrder);
  if (fModel->rowCount() > 0)
    tlGroups->setCurrentIndex(fModel->index(0, colDescription));
  fFilling = false;
  QApplication::restoreOverrideCursor();
}

int TfrmGroupSelection::RowOfKey(const QString &aKey) const
{
  for (int row = 0; row < fModel->rowCount(); ++row)
    if (fModel->item(row, colKey)->text() == aKey)
      return row;
  return -1;
}

// Gives null for text that is not a whole number, such as an empty key, as well as for a group
// that is not in the list.
TQVGroup *TfrmGroupSelection::groupOfKey(const QString &aKey) const
{
  bool isNumber = false;
  const int key = aKey.toInt(&isNumber);
  TQVGroupList *groups = fGroupMan ? fGroupMan->GroupList() : nullptr;
  return isNumber && groups ? groups->GroupByKey(key) : nullptr;
}

// Keys in the manager's order, not in the order the user has sorted on screen; SaveAndClose hands
// them to the edit.
QStringList TfrmGroupSelection::groupOrder() const
{
  QStringList keys;
  if (TQVGroupList *groups = fGroupMan ? fGroupMan->GroupList() : nullptr)
    for (int i = 0; i < groups->Count(); ++i)
      keys << QString::number(groups->GetGroup(i)->DBKey());
  return keys;
}

// Ignores a row outside the model, including the -1 of an invalid index. When the edit refuses the
// change, the row stays as it was.
void TfrmGroupSelection::ToggleRow(int aRow)
{
  if (aRow < 0 || aRow >= fModel->rowCount())
    return;
  const QString key = fModel->item(aRow, colKey)->text();
  if (!fEdit.Toggle(key, groupOfKey(key) != nullptr))
    return;
  QStandardItem *box = fModel->item(aRow, colMember);
  // Read back from the edit instead of flipping the old box, so the row cannot drift from what
  // will be saved.
  const bool checked = fEdit.IsChecked(key);
  box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  box->setData(checked ? 1 : 0, kSortRole);
  box->setToolTip(checked ? QStringLiteral("True") : QStringLiteral("False"));
}

QString TfrmGroupSelection::focusedKey() const
{
  const QModelIndex current = tlGroups->currentIndex();
  return current.isValid() ? fModel->item(current.row(), colKey)->text() : QString();
}

QString TfrmGroupSelection::focusedDescription() const
{
  const QModelIndex current = tlGroups->currentIndex();
  return current.isValid() ? fModel->item(current.row(), colDescription)->text() : QString();
}

// A null group means nothing was added, and the list stays unchanged.
void TfrmGroupSelection::AddGroup(bool aPublic)
{
  TQVGroup *group = aPublic ? fDatamod.AddPublicGroup() : fDatamod.AddPrivateGroup();
  if (!group)
    return;
  addRow(group);
  // addRow appends and the model does not re-sort by itself, so the new group is the last row
  // until the next sort or refresh.
  const int row = fModel->rowCount() - 1;
  tlGroups->clearSelection();
  tlGroups->setCurrentIndex(fModel->index(row, colDescription));
  tlGroups->setFocus();
}

void TfrmGroupSelection::DeleteGroup()
{
  const QString key = focusedKey();
  if (key.isEmpty())
    return;
  if (!fDatamod.DeleteGroupByKey(key.toInt()))
    return;
  // The edit keeps its keys apart from the rows, so it has to be told as well. The row is then
  // looked up by key, not by a position remembered from before the delete call.
  fEdit.Forget(key);
  const int row = RowOfKey(key);
  if (row >= 0)
    fModel->removeRow(row);
}

void TfrmGroupSelection::EditGroupName()
{
  const QModelIndex current = tlGroups->currentIndex();
  if (!current.isValid())
    return;
  // Goes in as the present description; after a successful call the row shows whatever it then
  // holds.
  QString name = focusedDescription();
  if (!fDatamod.EditGroupNameByKey(focusedKey().toInt(), name))
    return;
  QStandardItem *item = fModel->item(current.row(), colDescription);
  item->setText(name);
  // The sort key has to change with the text, or the next sort would still place the row by its
  // old name. The row does not move until then.
  item->setData(name.toUpper(), kSortRole);
}

void TfrmGroupSelection::OpenSelectedGroup()
{
  bool isNumber = false;
  const int key = focusedKey().toInt(&isNumber);
  if (isNumber)
    OpenGroupView(key);
}

// On failure the dialog stays open and names the groups that could not be changed, for example
// "Sales", "Press" in quotes and joined by commas. A failed key whose group is no longer listed is
// left out of the message.
bool TfrmGroupSelection::SaveAndClose()
{
  QStringList failed;
  const bool saved = fEdit.Save(fDatamod.DBConnection(), fDatamod.DataFiller(), groupOrder(), failed);
  if (!saved) {
    QStringList names;
    for (const QString &key : failed)
      if (const TQVGroup *group = groupOfKey(key))
        names << QLatin1Char('"') + group->Description() + QLatin1Char('"');
    QVMessageDlg((fEdit.NothingSaved() ? tr("The membership in %1 could not be changed; the reason is in the log.  "
                                            "None of the changes were saved.")
                                       : tr("The membership in %1 could not be changed; the reason is in the log.  "
                                            "The other changes were saved."))
                     .arg(names.join(QStringLiteral(", "))),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  accept();
  return true;
}

bool TfrmGroupSelection::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Space flips the box of the focused row whichever column has focus.
  if (aWatched == tlGroups && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    // Only a plain Space counts; with Shift or Ctrl it goes on to the tree. Without a current row,
    // ToggleRow receives -1 and does nothing.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ToggleRow(tlGroups->currentIndex().row());
      // Swallows the key, so the tree does not also act on it.
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmGroupSelection::restoreLayout()
{
  QVRestoreTreeLayout(GroupSelectionRegRdr, kLayoutValue, tlGroups, colKey);
}

void TfrmGroupSelection::storeLayout()
{
  QVStoreFormGeometry(GroupSelectionRegRdr, this);
  QVStoreTreeLayout(GroupSelectionRegRdr, kLayoutValue, tlGroups);
}

// Save, Cancel, Escape and the window's close button all end here, so the size and columns are
// stored even when the changes are dropped.
void TfrmGroupSelection::done(int aResult)
{
  storeLayout();
  QDialog::done(aResult);
}

void ShowGroupSelection(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, int aNAKey)
{
  // A key without a positive contact type opens nothing, and no dialog is built for it.
  if (aDatamod.GetConTypeFromKey(aNAKey) <= 0)
    return;
  TfrmGroupSelection editor(aDatamod, aGroupMan, QApplication::activeWindow());
  if (editor.InitForContact(aNAKey))
    editor.exec();
}

void ShowGroupSelectionForList(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, QStringList &aKeyList)
{
  TfrmGroupSelection editor(aDatamod, aGroupMan, QApplication::activeWindow());
  editor.InitForList(&aKeyList);
  // Blocks until the dialog closes, so the caller's list stays valid while the edit points to it.
  editor.exec();
}
