/*
 * Shows a bound list of groups or call lists as rows of a tree and runs the call-list commands on
 * its focused row. InitFrame stores the list and fills the tree; RefreshList reloads that list
 * first and then fills the tree the same way. The run-time type of the bound list decides the
 * captions, the menu and whether opening works. A command takes its key from the current row, gets
 * the data filler from QVListWindows and passes the work to TQVUtils, TQVEmail or the output host.
 * The list is used through a plain pointer, so it has to outlive its use here.
 */
#include "GroupList.h"

#include "Animate.h"
#include "CU.h"
#include "CustomMsg.h"
#include "ListWindowHooks.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupManager.h"
#include "IQVOutputHost.h"
#include "QVUtils.h"
#include "Records.h"
#include "internal/QVTreeRows_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmGroupList::TfrmGroupList(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmGroupList"));
  createWidgets();
}

TfrmGroupList::~TfrmGroupList() = default;

void TfrmGroupList::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The captions stand in the order of TColumn, because rows and headers are later written by
  // those indexes.
  tlGroups = QVNewListTree(this,
                           {QStringLiteral("Key"), tr("Group Description"), tr("Group Type"), tr("Creator"),
                            tr("Modification Date")},
                           tlcModificationDate);
  tlGroups->setSelectionMode(QAbstractItemView::SingleSelection);
  tlGroups->installEventFilter(this);
  layout->addWidget(tlGroups);
  // Nothing is bound yet at this point, so the kind of list is tested at each double click. On a
  // group list the click does nothing here, which leaves it free for an owner's own handler.
  connect(tlGroups, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (IsCallListList())
      OpenCL();
  });
}

void TfrmGroupList::createCallListMenu()
{
  // InitFrame may run again on the same frame. Without this test a second menu would be built and
  // connected to the same tree signal.
  if (pmCallList)
    return;
  pmCallList = new QMenu(this);
  pmCallList->setObjectName(QStringLiteral("pmCallList"));
  auto add = [this](const char *aName, const QString &aCaption, void (TfrmGroupList::*aCommand)()) {
    QAction *a = pmCallList->addAction(aCaption, this, aCommand);
    a->setObjectName(QLatin1String(aName));
  };
  add("miOpenCL", tr("Open Call List"), &TfrmGroupList::OpenCL);
  add("miEditCLName", tr("Edit Call List Name"), &TfrmGroupList::EditCLName);
  pmCallList->addSeparator();
  add("miAddPublicCL", tr("Add Public Call List"), &TfrmGroupList::AddPublicCL);
  add("miAddPrivateCL", tr("Add Private Call List"), &TfrmGroupList::AddPrivateCL);
  pmCallList->addSeparator();
  add("miPrintCL", tr("Print Call List"), &TfrmGroupList::PrintCL);
  add("miDMUCL", tr("Send Call List to Document Merge Utility"), &TfrmGroupList::DMUCL);
  add("miEmailCL", tr("Email Call List"), &TfrmGroupList::EmailCL);
  add("miExportCL", tr("Export Call List"), &TfrmGroupList::ExportCL);
  pmCallList->addSeparator();
  add("miDeleteCL", tr("Delete Call List"), &TfrmGroupList::DeleteCL);
  pmCallList->addSeparator();
  add("miRefreshCL", tr("Refresh Call Lists"), &TfrmGroupList::RefreshList);
  tlGroups->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal of a scroll area gives the position relative to its viewport, so the viewport does
  // the mapping and not the tree itself.
  connect(tlGroups, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aPos) { pmCallList->popup(tlGroups->viewport()->mapToGlobal(aPos)); });
}

// There is no default case, so a compiler can warn when a type is added without a text. A value
// outside the cases gives an empty string.
QString TfrmGroupList::GroupTypeText(TQVGroupType aType)
{
  switch (aType) {
  case qvgtGroupPublic:
    return tr("Public Group");
  case qvgtGroupPrivate:
    return tr("Private Group");
  case qvgtContactCLPublic:
    return tr("Public Call List");
  case qvgtContactCLPrivate:
    return tr("Private Call List");
  case qvgtOppCLPublic:
    return tr("Public Opportunity Call List");
  case qvgtOppCLPrivate:
    return tr("Private Opportunity Call LIst");
  }
  return QString();
}

bool TfrmGroupList::IsCallListList() const
{
  // A null list casts to null as well, so an unbound frame counts as not showing call lists and
  // the commands that ask here do nothing.
  return dynamic_cast<TQVCallListList *>(fGroupList) != nullptr;
}

void TfrmGroupList::InitFrame(TQVGroupList *aGroupList)
{
  fGroupList = aGroupList;
  QTreeWidgetItem *header = tlGroups->headerItem();
  if (IsCallListList()) {
    header->setText(tlcGroupDescription, tr("Call List Name"));
    header->setText(tlcGroupType, tr("Call List Type"));
    createCallListMenu();
  } else {
    header->setText(tlcGroupDescription, tr("Group Description"));
    header->setText(tlcGroupType, tr("Group Type"));
  }
  FillTree();
}

// Picks the reload path by who holds the bound list. A list that belongs to the filler's manager
// is reloaded through that manager, while another list is filled directly for the current user.
// Without a filler or a bound list nothing is reloaded, and the tree is just rebuilt from what is
// there.
void TfrmGroupList::RefreshList()
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  if (filler && fGroupList) {
    if (auto *calls = dynamic_cast<TQVCallListList *>(fGroupList)) {
      if (filler->CallListManager() && filler->CallListManager()->CallList() == calls)
        filler->CallListManager()->LoadFromFiller(filler);
      else
        filler->FillCallListList(filler->UserName(), calls);
    } else if (filler->GroupManager() && filler->GroupManager()->GroupList() == fGroupList) {
      filler->GroupManager()->LoadFromFiller(filler);
    } else {
      filler->FillGroupList(filler->UserName(), fGroupList);
    }
  }
  FillTree();
}

void TfrmGroupList::FillTree()
{
  ShowBusyAnimation(aviNone);
  // Sorting is off while rows go in, so that the tree isn't put in order again for each of them.
  tlGroups->setSortingEnabled(false);
  tlGroups->clear();
  // The closing steps sit in a destructor so they run even if adding a row throws. Their order
  // counts: sorting comes before row 0 is made current, so the focus lands on the first row by
  // description, and RowsChanged comes last, when listeners can read the finished tree.
  struct TFinally
  {
    TfrmGroupList *Frame;
    ~TFinally()
    {
      QTreeWidget *tree = Frame->tlGroups;
      tree->setSortingEnabled(true);
      tree->sortByColumn(tlcGroupDescription, Qt::AscendingOrder);
      if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
      HideBusyAnimation();
      Q_EMIT Frame->RowsChanged();
    }
  } finally{this};
  if (fGroupList)
    for (int i = 0; i < fGroupList->Count(); ++i)
      AddGroupToTreeList(fGroupList->GetGroup(i));
}

QTreeWidgetItem *TfrmGroupList::AddGroupToTreeList(TQVGroup *aGroup)
{
  if (!aGroup)
    return nullptr;
  auto *row = new TQVTreeRow;
  row->setText(tlcGRKey, QString::number(aGroup->DBKey()));
  row->setText(tlcGroupDescription, aGroup->Description());
  row->setText(tlcGroupType, GroupTypeText(aGroup->GroupType()));
  row->setText(tlcCreator, aGroup->Creator());
  row->setText(tlcModificationDate, QVTreeDateText(aGroup->TimeStamp()));
  // Private types are recognised by an odd enum value, so the icon depends on the numbering of
  // TQVGroupType. A new type has to keep to that pattern.
  const bool isPrivate = aGroup->GroupType() % 2 == 1;
  row->setIcon(tlcGroupDescription,
               style()->standardIcon(isPrivate ? QStyle::SP_DirClosedIcon : QStyle::SP_DirOpenIcon));
  // With sorting on, the row may land anywhere in the tree. Callers therefore work with the
  // returned pointer and not with a last index.
  tlGroups->addTopLevelItem(row);
  return row;
}

int TfrmGroupList::GetSelectedGroup() const
{
  return QVTreeRowKey(tlGroups->currentItem());
}

QString TfrmGroupList::GetSelectedGroupName() const
{
  const QTreeWidgetItem *row = tlGroups->currentItem();
  return row ? row->text(tlcGroupDescription) : QString();
}

bool TfrmGroupList::FocusGroup(int aGRKey)
{
  for (int i = 0; i < tlGroups->topLevelItemCount(); ++i) {
    QTreeWidgetItem *row = tlGroups->topLevelItem(i);
    if (QVTreeRowKey(row) == aGRKey) {
      QVFocusTreeRow(tlGroups, row);
      return true;
    }
  }
  // FillTree leaves the first row current, so a miss has to clear it; otherwise GetSelectedGroup
  // would report a group nobody asked for. Qt keeps selection and current item apart, hence both
  // calls.
  tlGroups->clearSelection();
  tlGroups->setCurrentItem(nullptr);
  return false;
}

int TfrmGroupList::RowCount() const
{
  return tlGroups->topLevelItemCount();
}

// Plain Enter opens the focused call list and is consumed here. The modifier test leaves out the
// keypad flag, so Enter on the number pad works too. On a group list the key passes on untouched.
bool TfrmGroupList::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == tlGroups && aEvent->type() == QEvent::KeyPress && IsCallListList()) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      OpenCL();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// -- Call-list commands ------------------------------------------------------

void TfrmGroupList::OpenCL()
{
  if (!IsCallListList())
    return;
  int key = -1;
  if (!TCU::GetCallListKeyFromSelectedNode(tlGroups->currentIndex(), key))
    return;
  QVListWindows::OpenOrFrontCallList(key);
}

// Common gate of the print, merge, mail, fax and export commands. The tests run from left to
// right, so the list is known to be non-null before it is searched for the key. True means the
// call list was found, not that it has members, and aKey is set even when the result is false.
bool TfrmGroupList::focusedCallListKeys(QStringList &aKeys, int &aKey)
{
  aKey = GetSelectedGroup();
  auto *calls = dynamic_cast<TQVCallListList *>(fGroupList);
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  if (aKey < 0 || !calls || !calls->CallListByKey(aKey) || !filler)
    return false;
  TQVUtils::GenerateNAKeyListForCallListFromGRKey(filler, aKeys, aKey);
  return true;
}

void TfrmGroupList::PrintCL()
{
  QStringList keys;
  int key = -1;
  // This host call takes the keys as one text, so the keys 12 and 40 go out as "12,40"; the merge
  // and export calls take the list itself.
  if (focusedCallListKeys(keys, key))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowReportsForKeyList(QVListWindows::DataFiller(), keys.join(QLatin1Char(',')),
                                                                         klContacts));
}

void TfrmGroupList::DMUCL()
{
  QStringList keys;
  int key = -1;
  if (focusedCallListKeys(keys, key))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowDocumentMergeForKeyList(keys, GetSelectedGroupName()));
}

void TfrmGroupList::EmailCL()
{
  QStringList keys;
  int key = -1;
  // The mail call works from the call list's key; the member keys are fetched just because the
  // gate does so. The message appears when the gate passed and mailing returned false, not when no
  // call list is focused.
  if (focusedCallListKeys(keys, key) && !TQVEmail::DoQVMailCallList(QVListWindows::DataFiller(), key))
    CustomMessageDlg(QVListWindows::EmailNotAvailableText(), mtInformation, mbOK);
}

void TfrmGroupList::MassMailCL()
{
  QStringList keys;
  int key = -1;
  if (focusedCallListKeys(keys, key))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, QVListWindows::DataFiller(), false));
}

void TfrmGroupList::MassFaxCL()
{
  QStringList keys;
  int key = -1;
  // The last argument is what separates this from MassMailCL: true asks for fax, false for mail.
  if (focusedCallListKeys(keys, key))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, QVListWindows::DataFiller(), true));
}

void TfrmGroupList::ExportCL()
{
  QStringList keys;
  int key = -1;
  if (focusedCallListKeys(keys, key))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowExportWizardForContacts(keys));
}

void TfrmGroupList::EditCLName()
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  QTreeWidgetItem *row = tlGroups->currentItem();
  if (!filler || !row || !IsCallListList())
    return;
  // The name goes in as the current text and comes back changed. The row takes it over on a true
  // result, so a refused edit leaves the old text standing.
  QString name = row->text(tlcGroupDescription);
  if (TQVUtils::EditCallList(filler, QVTreeRowKey(row), name))
    row->setText(tlcGroupDescription, name);
}

void TfrmGroupList::DeleteCL()
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  QTreeWidgetItem *row = tlGroups->currentItem();
  if (!filler || !row || !IsCallListList())
    return;
  // The row goes after the deletion has reported success. Deleting a tree item also takes it out
  // of the tree, so RowCount is already one lower when RowsChanged is emitted.
  if (TQVUtils::DeleteCallList(filler, QVTreeRowKey(row))) {
    delete row;
    Q_EMIT RowsChanged();
  }
}

// A null call list yields no row, and then neither the focus nor the listeners are touched.
void TfrmGroupList::addedCallList(TQVCallList *aCallList)
{
  if (QTreeWidgetItem *row = AddGroupToTreeList(aCallList)) {
    QVFocusTreeRow(tlGroups, row);
    Q_EMIT RowsChanged();
  }
}

void TfrmGroupList::AddPublicCL()
{
  if (TQVDBDataFiller *filler = QVListWindows::DataFiller())
    addedCallList(TQVUtils::AddPublicCallList(filler));
}

void TfrmGroupList::AddPrivateCL()
{
  if (TQVDBDataFiller *filler = QVListWindows::DataFiller())
    addedCallList(TQVUtils::AddPrivateCallList(filler));
}
