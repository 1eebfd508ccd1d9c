/*
 * Moves a tree's header state to and from a registry value, swallowing every exception.
 */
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
  // The restored state also carries column visibility, so hiding must follow it; a negative number
  // hides nothing.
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
