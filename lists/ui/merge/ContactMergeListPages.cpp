// The copy pages of the merge wizard for lists: property, group and member.
#include "ContactMerge.h"
#include "internal/ContactMergeRows_p.h"

#include "CustomMsg.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "Records.h"
#include "VZUtils.h"

#include <QLineEdit>
#include <QTreeWidget>

// ---------------------------------------------------------------------------
// Property page

void TfrmContactMerge::fillPropertyPage()
{
  if (fPropertyFrame && base())
    fPropertyFrame->Bind(base()->Properties(), fConType);
  tlMergePropertyDesc->clear();
  TQVPropertyManager *manager = fDataFiller ? fDataFiller->PropertyManager() : nullptr;
  // The tab list depends on whether companies or persons are being merged. A property row
  // remembers its tab by position, so copyMergeProperty has to pick the list by the same test.
  TQVTabList *tabs = !manager ? nullptr : fConType == ctCompany ? manager->CompanyTabs() : manager->PersonTabs();
  const QList<TQVContactWithAddresses *> contacts = merges();
  // The position m is handed to the contact node and later used as an index into fContactList, so
  // merges() must deliver the contacts in that same order. Without a tab list the loop body does
  // not run and the tree stays empty.
  for (int m = 0; tabs && m < int(contacts.size()); ++m) {
    TQVPropertyList *values = contacts.at(m)->Properties();
    if (!values || values->Count() == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergePropertyDesc, contacts.at(m), m);
    for (int t = 0; t < tabs->Count(); ++t) {
      TQVTab *tab = tabs->GetTab(t);
      // The tree has three levels: contact, tab, property. A tab gets its row even if the contact
      // has no value under it, and -1 takes the place of a definition key.
      auto *tabRow = childRow(node, tab->Description(), QString(), -1);
      TQVPropDefsList *defs = tab->PropertyDefs();
      for (int d = 0; defs && d < defs->Count(); ++d) {
        TQVPropDef *def = defs->GetPropDef(d);
        TQVProperty *value = values->PropertyByPropDefKey(def->DBKey());
        if (!value)
          continue;
        QString text = value->BaseValue();
        auto *row = childRow(tabRow, def->Name(), text, def->DBKey());
        row->setData(0, TabRole, t);
        if (TQVContactMerge::CopiesLink(def->View()))
          row->setData(0, KeyRole, value->IntegerValue());
      }
    }
  }
  tlMergePropertyDesc->expandAll();
}

// Copies the value behind a property row to the base contact. The row supplies just the contact
// position and the definition key; the value itself is read again from the merged contact's
// property list, not from the row's text.
void TfrmContactMerge::copyMergeProperty(QTreeWidgetItem *aItem)
{
  // Only a property row has both a parent and a grandparent, so contact and tab rows are ignored
  // here.
  if (!aItem || !aItem->parent() || !aItem->parent()->parent() || !base())
    return;
  const int m = aItem->data(0, IndexRole).toInt();
  if (m < 0 || m >= int(fContactList.size()))
    return;
  TQVPropertyManager *manager = fDataFiller->PropertyManager();
  TQVPropDef *def = manager ? manager->PropDefByKey(aItem->data(0, ItemRole).toInt()) : nullptr;
  TQVProperty *merge = def ? fContactList.at(m)->Properties()->PropertyByPropDefKey(def->DBKey()) : nullptr;
  if (!merge)
    return;
  TQVProperty *target = TQVContactMerge::CopyPropertyValue(base()->Properties(), fBaseKey, def, *merge);
  if (!target || !fPropertyFrame)
    return;
  TQVTabList *tabs = fConType == ctCompany ? manager->CompanyTabs() : manager->PersonTabs();
  const int t = aItem->data(0, TabRole).toInt();
  // The field on screen is refreshed from the base contact's own property after the copy. A tab
  // position outside the list is passed on as a null tab.
  fPropertyFrame->UpdatePropertyFieldValue(tabs && t >= 0 && t < tabs->Count() ? tabs->GetTab(t) : nullptr, def,
                                           target);
}

// ---------------------------------------------------------------------------
// Group page

void TfrmContactMerge::fillGroupPage()
{
  tlBaseGroupDesc->clear();
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroupList *groups = manager ? manager->GroupList() : nullptr;
  // Group keys are kept as text in the contact. A key the group manager does not know gets no row,
  // but it stays in the contact's list.
  for (const QString &key : base() ? base()->Groups() : QStringList())
    if (TQVGroup *group = groups ? groups->GroupByKey(key.toInt()) : nullptr) {
      auto *row = new QTreeWidgetItem(tlBaseGroupDesc, {group->Description()});
      row->setData(0, KeyRole, group->DBKey());
    }
  // This must come last, because the merge tree leaves out the groups found as rows in the base
  // tree.
  fillMergeGroups();
}

// Rebuilds the merge tree with the groups that the base tree lacks. It deletes the old rows, so a
// caller must not use a row pointer from this tree afterwards.
void TfrmContactMerge::fillMergeGroups()
{
  tlMergeGroupDesc->clear();
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroupList *groups = manager ? manager->GroupList() : nullptr;
  QList<int> inBase;
  for (int i = 0; i < tlBaseGroupDesc->topLevelItemCount(); ++i)
    inBase << tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; groups && m < int(contacts.size()); ++m) {
    // The contact node is created on the first group worth showing. With groups 3 and 5 in the
    // base, a contact in 3 and 7 gets a node with 7 alone, and a contact in 3 and 5 does not
    // appear.
    QTreeWidgetItem *node = nullptr;
    for (const QString &key : contacts.at(m)->Groups()) {
      TQVGroup *group = groups->GroupByKey(key.toInt());
      if (!group || inBase.contains(group->DBKey()))
        continue;
      if (!node)
        node = contactNode(tlMergeGroupDesc, contacts.at(m), m);
      QTreeWidgetItem *row = childRow(node, group->Description(), QString::number(group->DBKey()), 0);
      row->setData(0, KeyRole, group->DBKey());
    }
  }
  tlMergeGroupDesc->expandAll();
}

// Adds the group to the base tree and to the base contact together, unless the tree already has a
// row with that key.
void TfrmContactMerge::copyMergeGroup(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || !base())
    return;
  const int key = aItem->data(0, KeyRole).toInt();
  for (int i = 0; i < tlBaseGroupDesc->topLevelItemCount(); ++i)
    if (tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt() == key)
      return;
  auto *row = new QTreeWidgetItem(tlBaseGroupDesc, {aItem->text(0)});
  row->setData(0, KeyRole, key);
  base()->Groups() << QString::number(key);
  // The rebuild deletes aItem, so its text and key have to be read before this point.
  fillMergeGroups();
}

void TfrmContactMerge::CopyAllGroups()
{
  // The rows are gathered first and the merge tree is rebuilt once, after the loop; a rebuild
  // inside it would leave these pointers dangling.
  QList<QTreeWidgetItem *> rows;
  for (int i = 0; i < tlMergeGroupDesc->topLevelItemCount(); ++i)
    for (int j = 0; j < tlMergeGroupDesc->topLevelItem(i)->childCount(); ++j)
      rows << tlMergeGroupDesc->topLevelItem(i)->child(j);
  QList<int> added;
  for (QTreeWidgetItem *row : rows) {
    const int key = row->data(0, KeyRole).toInt();
    // Two merged contacts can both offer group 7: the first row adds it, and the second is then
    // found present and skipped.
    bool present = added.contains(key);
    for (int i = 0; !present && i < tlBaseGroupDesc->topLevelItemCount(); ++i)
      present = tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt() == key;
    if (present || !base())
      continue;
    auto *baseRow = new QTreeWidgetItem(tlBaseGroupDesc, {row->text(0)});
    baseRow->setData(0, KeyRole, key);
    base()->Groups() << QString::number(key);
    added << key;
  }
  fillMergeGroups();
}

// ---------------------------------------------------------------------------
// Member page

void TfrmContactMerge::fillMemberPage()
{
  tlBaseMemberDesc->clear();
  tlMergeMemberDesc->clear();
  // Both trees are already cleared here, so without a data filler the page is empty rather than
  // stale.
  if (!fDataFiller)
    return;
  TDblStrList members;
  fDataFiller->FillMemberList(fBaseKey, &members);
  for (int i = 0; i < members.Count(); ++i) {
    // Column 2 of the member list is shown first and column 1 second; column 1 is also kept as the
    // numeric key.
    auto *row = new QTreeWidgetItem(tlBaseMemberDesc, {members.GetItem(2, i), members.GetItem(1, i)});
    row->setData(0, KeyRole, members.GetItem(1, i).toInt());
  }
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TDblStrList list;
    fDataFiller->FillMemberList(contacts.at(m)->DBKey(), &list);
    if (list.Count() == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergeMemberDesc, contacts.at(m), m);
    for (int i = 0; i < list.Count(); ++i) {
      QTreeWidgetItem *row = childRow(node, list.GetItem(2, i), list.GetItem(1, i), i);
      row->setData(0, KeyRole, list.GetItem(1, i).toInt());
    }
  }
  tlMergeMemberDesc->expandAll();
}

// Moves a member row from the merge tree to the base tree, key included. Just the two trees change
// here; no contact is written.
void TfrmContactMerge::copyMergeMember(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent())
    return;
  auto *row = new QTreeWidgetItem(tlBaseMemberDesc, {aItem->text(0), aItem->text(1)});
  row->setData(0, KeyRole, aItem->data(0, KeyRole));
  // Deleting the item also takes it out of its tree, so the same member cannot be moved twice. The
  // contact node stays, even without children.
  delete aItem;
}
