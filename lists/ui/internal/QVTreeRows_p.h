#pragma once

#include "QVDateTime.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// A row of the group, filter and call-list trees. Rows compare by the
// sorted column's text upper-cased, as ordinal text; the column named the
// tree's date column compares as date-times.
class TQVTreeRow : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem &aOther) const override;
};

// A flat, read-only tree of rows with the given column captions; column 0
// holds the key and is hidden. aDateColumn (-1 for none) sorts by date.
QTreeWidget *QVNewListTree(QWidget *aParent, const QStringList &aCaptions, int aDateColumn);
// A row's time stamp as the trees show it: the user's short date, a blank
// and the short time; empty for no stamp.
QString QVTreeDateText(TDateTime aStamp);
// The key in the hidden first column of a row; -1 for no row or no number.
int QVTreeRowKey(const QTreeWidgetItem *aRow);
// Makes a row the only selected and the focused one.
void QVFocusTreeRow(QTreeWidget *aTree, QTreeWidgetItem *aRow);
// A tree's column layout under a key below "Options\Forms" of the product
// key (aFormKey, then a backslash and the tree's object name).
void QVRestoreTreeLayout(QTreeWidget *aTree, const QString &aFormKey);
void QVStoreTreeLayout(QTreeWidget *aTree, const QString &aFormKey);
