#include "TreeLayout.h"

#include "VZRegistry.h"

#include <QHeaderView>
#include <QTreeView>

void QVRestoreTreeLayout(TVZRegistry &aReg, const QString &aName, QTreeView *aTree, int aHiddenColumn)
{
  try {
    if (aReg.ValueExists(aName))
      aTree->header()->restoreState(aReg.ReadBinaryData(aName));
  } catch (...) {
  }
  if (aHiddenColumn >= 0)
    aTree->setColumnHidden(aHiddenColumn, true);
}

void QVStoreTreeLayout(TVZRegistry &aReg, const QString &aName, QTreeView *aTree)
{
  try {
    aReg.WriteBinaryData(aName, aTree->header()->saveState());
  } catch (...) {
  }
}

QTreeView *QVNewRowList(QWidget *aParent, const QString &aName, QAbstractItemModel *aModel)
{
  auto *tree = new QTreeView(aParent);
  tree->setObjectName(aName);
  tree->setModel(aModel);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setAlternatingRowColors(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}
