/*
 * Builds, sorts and reads flat list trees whose hidden first column holds each row's key. A tree
 * carries the number of its date column as a property, which its rows read back when they are
 * compared. The header layout goes to and from the registry under a path made of a form key and
 * the tree's object name.
 */
#include "QVTreeRows_p.h"

#include "QVDateTime.h"
#include "ListsSettingsNames.h"
#include "QVSettingsNames.h"
#include "VZ.h"
#include "VZRegistry.h"

#include <QHeaderView>
#include <QLocale>

// Compares the text shown, not stored values, and uses column 0 for a row that is in no tree.
bool TQVTreeRow::operator<(const QTreeWidgetItem &aOther) const
{
  const QTreeWidget *tree = treeWidget();
  const int column = tree ? tree->sortColumn() : 0;
  const QString mine = text(column).toUpper(), theirs = aOther.text(column).toUpper();
  int compare = 0;
  // Descending order reverses this answer itself, so compare ascending.
  if (tree && tree->property("qvDateColumn").toInt() == column)
    TVZ::CompareDateValues(mine, theirs, compare, Qt::AscendingOrder);
  else
    TVZ::CompareASCIIValues(mine, theirs, compare, Qt::AscendingOrder);
  return compare < 0;
}

QTreeWidget *QVNewListTree(QWidget *aParent, const QStringList &aCaptions, int aDateColumn)
{
  auto *tree = new QTreeWidget(aParent);
  // This name ends the registry path of the layout, so trees under one form key share a layout
  // unless they are renamed.
  tree->setObjectName(QStringLiteral("tlGroups"));
  tree->setColumnCount(int(aCaptions.size()));
  tree->setHeaderLabels(aCaptions);
  tree->setColumnHidden(0, true);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setAllColumnsShowFocus(true);
  tree->setSortingEnabled(true);
  // Rows look here for the date column when they compare; with -1 they sort as text.
  tree->setProperty("qvDateColumn", aDateColumn);
  tree->header()->setSortIndicatorShown(true);
  // Room for a name, its type and its creator (the three columns before
  // the last); a stored layout replaces these widths.
  const int count = int(aCaptions.size());
  // With five captions these are sections 1 to 3; with fewer than four the default widths stay.
  if (count >= 4) {
    tree->header()->resizeSection(count - 4, 200);
    tree->header()->resizeSection(count - 3, 150);
    tree->header()->resizeSection(count - 2, 110);
  }
  tree->header()->setSectionsMovable(true);
  return tree;
}

QString QVTreeDateText(TDateTime aStamp)
{
  if (aStamp == 0)
    return QString();
  const QDateTime stamp = QVDateTime::ToQDateTime(aStamp);
  const QLocale loc;
  return QVDateTime::ShortDateText(stamp.date(), loc) + QLatin1Char(' ') +
         loc.toString(stamp.time(), QLocale::ShortFormat);
}

int QVTreeRowKey(const QTreeWidgetItem *aRow)
{
  if (!aRow)
    return -1;
  bool ok = false;
  const int key = aRow->text(0).trimmed().toInt(&ok);
  return ok ? key : -1;
}

void QVFocusTreeRow(QTreeWidget *aTree, QTreeWidgetItem *aRow)
{
  if (!aTree || !aRow)
    return;
  // Clearing comes first, so that rows selected before do not stay selected beside this one.
  aTree->clearSelection();
  aTree->setCurrentItem(aRow);
  aRow->setSelected(true);
  aTree->scrollToItem(aRow);
}

namespace {

QString treeLayoutKey(const QTreeWidget *aTree, const QString &aFormKey)
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') + aFormKey +
         QLatin1Char('\\') + aTree->objectName();
}

} // namespace

void QVRestoreTreeLayout(QTreeWidget *aTree, const QString &aFormKey)
{
  TVZRegistry reg;
  // A missing key or value leaves the tree's present layout as it is.
  if (reg.OpenKeyReadOnly(treeLayoutKey(aTree, aFormKey)) && reg.ValueExists(QVListsReg::TreeLayout))
    aTree->header()->restoreState(reg.ReadBinaryData(QVListsReg::TreeLayout));
  // The key column stays hidden whatever a stored layout says.
  aTree->setColumnHidden(0, true);
}

void QVStoreTreeLayout(QTreeWidget *aTree, const QString &aFormKey)
{
  // A registry exception ends here as a logged warning and does not reach the caller.
  try {
    TVZRegistry reg;
    if (reg.OpenKey(treeLayoutKey(aTree, aFormKey), true))
      reg.WriteBinaryData(QVListsReg::TreeLayout, aTree->header()->saveState());
  } catch (const ERegistryException &e) {
    qWarning("The column layout of a list could not be saved: %s", qUtf8Printable(e.Message()));
  }
}
