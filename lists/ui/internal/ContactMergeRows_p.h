#pragma once

// The merge wizard's lists: the item data roles its rows carry and the
// contact nodes and value rows of its copy pages.
#include "QVContact.h"
#include "Records.h"

#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;       // a contact, group or member key
constexpr int IndexRole = Qt::UserRole + 1; // index of the merge record
constexpr int ItemRole = Qt::UserRole + 2;  // index in that record's list, or a definition key
constexpr int CaptionRole = Qt::UserRole + 3;
constexpr int TabRole = Qt::UserRole + 4;
// Set on a row of the separate e-mail list; ItemRole is then its index there.
constexpr int EmailRole = Qt::UserRole + 5;

inline QTreeWidgetItem *contactNode(QTreeWidget *aTree, TQVContactData *aContact, int aIndex)
{
  auto *node = new QTreeWidgetItem(aTree, {aContact->DisplayName(), QString::number(aContact->DBKey())});
  node->setData(0, KeyRole, aContact->DBKey());
  node->setData(0, IndexRole, aIndex);
  node->setData(0, ItemRole, -1);
  return node;
}

inline QTreeWidgetItem *childRow(QTreeWidgetItem *aNode, const QString &aCaption, const QString &aValue, int aItem)
{
  auto *row = new QTreeWidgetItem(aNode, {aCaption, aValue});
  row->setData(0, IndexRole, aNode->data(0, IndexRole));
  row->setData(0, ItemRole, aItem);
  return row;
}

// The database's word for a company, as the wizard's lists and captions
// show it.
inline QString orgCaption(const TQVRecords &aRecords)
{
  return aRecords.DBWordOr(2002, "Organization");
}

} // namespace
