/*
 * Lets the user move opportunity templates from a list filtered by type into a list of chosen
 * ones, and returns the chosen keys. Focusing a type rebuilds the available list, and the arrows
 * or an activated row move entries between the two lists. The tree rows are the only state: each
 * carries its key in a hidden column, and the result is read from the selected list once the
 * dialog is accepted. The two functions at the end run the dialog modally for several templates or
 * for exactly one.
 */
#include "SelectOppTemplate.h"

#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVPrompts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The key column is hidden, and the code reads it back as the row's identity; only the name is
// visible.
enum { colKey = 0, colName = 1 };

QTreeWidget *newList(QWidget *aParent, const QString &aName, const QString &aCaption)
{
  auto *list = new QTreeWidget(aParent);
  list->setObjectName(aName);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Key"), aCaption});
  list->setColumnHidden(colKey, true);
  list->setRootIsDecorated(false);
  // Sorting stays off so that rows keep the order in which they were added. SelectedKeys depends
  // on this to return the keys in the order chosen.
  list->setSortingEnabled(false);
  list->header()->setStretchLastSection(true);
  return list;
}

// Constructing the item with the list as parent appends it at the end and gives the list
// ownership, so callers need not keep the pointer.
QTreeWidgetItem *addRow(QTreeWidget *aList, int aKey, const QString &aName)
{
  auto *item = new QTreeWidgetItem(aList, {QString::number(aKey), aName});
  return item;
}

// Turns the hidden text back into the number; no item gives -1.
int keyOf(const QTreeWidgetItem *aItem)
{
  return aItem ? aItem->text(colKey).toInt() : -1;
}

} // namespace

TfrmSelectOppTemplate::TfrmSelectOppTemplate(TQVDBDataFiller *aFiller, bool aMultiSelect, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fMultiSelect(aMultiSelect)
{
  setObjectName(QStringLiteral("frmSelectOppTemplate"));
  setWindowTitle(tr("Opportunity Template Selection"));
  // The signals are connected in createWidgets, so it must run before fillTypes, whose first
  // selection is what fills the available list.
  createWidgets();
  fillTypes();
}

TfrmSelectOppTemplate::~TfrmSelectOppTemplate() = default;

void TfrmSelectOppTemplate::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  lblInstructions = new QLabel(tr("Please select one or more Opportunity Templates.  An opportunity will be created "
                                  "for each Opportunity Template selected."),
                               this);
  lblInstructions->setWordWrap(true);
  layout->addWidget(lblInstructions);
  auto *lists = new QHBoxLayout;
  tlOppType = newList(this, QStringLiteral("tlOppType"), tr("Opportunity Type"));
  tlAvailable = newList(this, QStringLiteral("tlAvailable"), tr("Available Opportunity Templates"));
  tlSelected = newList(this, QStringLiteral("tlSelected"), tr("Selected Opportunity Templates"));
  lists->addWidget(tlOppType);
  lists->addWidget(tlAvailable);
  auto *arrows = new QVBoxLayout;
  arrows->addStretch(1);
  btnSelect = new QToolButton(this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setArrowType(Qt::RightArrow);
  btnUnselect = new QToolButton(this);
  btnUnselect->setObjectName(QStringLiteral("btnUnselect"));
  btnUnselect->setArrowType(Qt::LeftArrow);
  // Both arrows start disabled because neither list has a current row yet; updateArrows takes over
  // from there.
  btnSelect->setEnabled(false);
  btnUnselect->setEnabled(false);
  arrows->addWidget(btnSelect);
  arrows->addWidget(btnUnselect);
  arrows->addStretch(1);
  lists->addLayout(arrows);
  lists->addWidget(tlSelected);
  layout->addLayout(lists, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(tr("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  resize(640, 360);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSelect, &QToolButton::clicked, this, &TfrmSelectOppTemplate::SelectTemplate);
  connect(btnUnselect, &QToolButton::clicked, this, &TfrmSelectOppTemplate::UnselectTemplate);
  // Activation is a double click, or Enter on the focused entry.
  connect(tlAvailable, &QTreeWidget::itemActivated, this, &TfrmSelectOppTemplate::SelectTemplate);
  connect(tlSelected, &QTreeWidget::itemActivated, this, &TfrmSelectOppTemplate::UnselectTemplate);
  // Listens for the current item, not for clicks, so moving through the types with the keyboard
  // refreshes the templates too.
  connect(tlOppType, &QTreeWidget::currentItemChanged, this, &TfrmSelectOppTemplate::typeFocused);
  connect(tlAvailable, &QTreeWidget::currentItemChanged, this, &TfrmSelectOppTemplate::updateArrows);
  connect(tlSelected, &QTreeWidget::currentItemChanged, this, &TfrmSelectOppTemplate::updateArrows);
}

// Lists the types in the manager's order. A null filler, manager or type list leaves the tree
// empty, and the dialog still opens.
void TfrmSelectOppTemplate::fillTypes()
{
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppTypeList *types = man ? man->OppTypeList() : nullptr;
  for (int i = 0; types && i < types->Count(); ++i)
    addRow(tlOppType, types->GetOppType(i)->DBKey(), types->GetOppType(i)->Name());
  if (tlOppType->topLevelItemCount() > 0) {
    // Making the first type current emits currentItemChanged, which runs typeFocused and fills the
    // available list without a direct call.
    tlOppType->setCurrentItem(tlOppType->topLevelItem(0));
    tlOppType->topLevelItem(0)->setSelected(true);
  }
}

// Rebuilds the available list for the current type. With no current type or no template list, it
// stays empty and only the arrows are refreshed.
void TfrmSelectOppTemplate::typeFocused()
{
  tlAvailable->clear();
  const int typeKey = keyOf(tlOppType->currentItem());
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppTemplateList *templates = man ? man->OppTemplateList() : nullptr;
  if (!tlOppType->currentItem() || !templates)
    return updateArrows();
  // Templates already chosen are left out, so returning to a type does not offer them a second
  // time. If a type has templates 4, 5 and 6 and 5 is selected, only 4 and 6 are listed.
  const QList<int> selected = SelectedKeys();
  QList<TQVOppTemplate *> listed;
  for (int i = 0; i < templates->Count(); ++i) {
    TQVOppTemplate *t = templates->GetOppTemplate(i);
    if (t->OppTypeKey() == typeKey && !selected.contains(t->DBKey()))
      listed << t;
  }
  // Equal names keep the order of the template list.
  std::stable_sort(listed.begin(), listed.end(), [](TQVOppTemplate *a, TQVOppTemplate *b) {
    // Letter case is ignored, so "beta" comes after "Alpha" and before "Gamma".
    return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
  });
  for (TQVOppTemplate *t : listed)
    addRow(tlAvailable, t->DBKey(), t->Name());
  updateArrows();
}

// An arrow is enabled exactly when its source list has a current row, the same condition
// SelectTemplate and UnselectTemplate test before they move anything.
void TfrmSelectOppTemplate::updateArrows()
{
  btnSelect->setEnabled(tlAvailable->currentItem() != nullptr);
  btnUnselect->setEnabled(tlSelected->currentItem() != nullptr);
}

// Moves the current available row to the end of the selected list. In single mode a second choice
// is refused with a message, and the first has to be unselected before another can be taken.
void TfrmSelectOppTemplate::SelectTemplate()
{
  QTreeWidgetItem *item = tlAvailable->currentItem();
  if (!item)
    return;
  if (!fMultiSelect && tlSelected->topLevelItemCount() > 0) {
    QVMessageDlg(tr("You can only select one Opportunity Template."), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  // The key and name are copied into the new row before the old one is deleted. Deleting an item
  // also takes it out of its tree.
  addRow(tlSelected, keyOf(item), item->text(colName));
  delete item;
  // The deletion may have changed or removed the current row, so the arrows are set again from
  // what is current now.
  updateArrows();
}

void TfrmSelectOppTemplate::UnselectTemplate()
{
  QTreeWidgetItem *item = tlSelected->currentItem();
  if (!item)
    return;
  addRow(tlAvailable, keyOf(item), item->text(colName));
  delete item;
  updateArrows();
}

// Reads the keys from the rows at each call, from top to bottom. Choosing 12 and then 5 gives 12,
// 5.
QList<int> TfrmSelectOppTemplate::SelectedKeys() const
{
  QList<int> keys;
  for (int i = 0; i < tlSelected->topLevelItemCount(); ++i)
    keys << keyOf(tlSelected->topLevelItem(i));
  return keys;
}

// Escape cancels at once; other keys go to QDialog, where Enter presses the default OK button.
void TfrmSelectOppTemplate::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

bool PickOppTemplates(TQVDBDataFiller *aFiller, QStringList &aOTKeys)
{
  TfrmSelectOppTemplate dialog(aFiller, true);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The caller's list is replaced, not extended, and only after OK. The dialog is merely hidden
  // when exec returns, so its rows can still be read.
  aOTKeys.clear();
  for (int key : dialog.SelectedKeys())
    aOTKeys << QString::number(key);
  return true;
}

bool PickOppTemplate(TQVDBDataFiller *aFiller, int &aOTKey)
{
  TfrmSelectOppTemplate dialog(aFiller, false);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QList<int> keys = dialog.SelectedKeys();
  // The OK button is never disabled, so an empty choice can get this far and is turned into a
  // message and false. aOTKey is written only on the success path.
  if (keys.isEmpty()) {
    QVMessageDlg(QObject::tr("There are no templates selected."), TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return false;
  }
  if (keys.size() > 1) {
    QVMessageDlg(QObject::tr("There are too many templates selected."), TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return false;
  }
  aOTKey = keys.first();
  return true;
}
