#pragma once

#include <QString>

class QTreeView;
class TVZRegistry;

// A list's column layout kept as a value of its form's settings key. A
// layout that cannot be read or written leaves the list as it is: the
// layout is a convenience, never a reason to fail.
void QVRestoreTreeLayout(TVZRegistry &aReg, const QString &aName, QTreeView *aTree, int aHiddenColumn);
void QVStoreTreeLayout(TVZRegistry &aReg, const QString &aName, QTreeView *aTree);
