// How the main grid frame shows its result: the database's words, the search
// and sort, the contact filter, the columns and the extended view's size.
#include "MainGridEVFrame.h"
#include "internal/MainGridCaptions_p.h"

#include "CustomMsg.h"
#include "GroupPickers.h"
#include "MainGridColumns.h"
#include "MainGridEVPanels.h"
#include "OppGridView.h"
#include "QVContactDragData.h"
#include "IQVListsHost.h"
#include "QVExecuteEV.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVIcons.h"
#include "QVRegRdr.h"
#include "Records.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Puts the database's words for the name fields into the sort box, the popup and the column
// headers. The replacement looks for the English word inside the translated caption: with
// "Surname" for the last name, "Sort on Last Name" becomes "Sort on Surname". A translation
// without that word stays unchanged.
void TfrmMainGridEV::UseFieldNameDescriptions()
{
  const QString display = fRecords.DBWordOr(2106, "Display Name"), first = fRecords.DBWordOr(2102, "First Name"),
                last = fRecords.DBWordOr(2104, "Last Name"), company = fRecords.DBWordOr(2002, "Organization");
  // No signal of the sort box goes out while its entries are renamed, so a change of words cannot
  // pass for a change of sort.
  const QSignalBlocker block(pedSort);
  pedSort->setItemText(0, tr("Sort on Display Name").replace(QStringLiteral("Display Name"), display));
  pedSort->setItemText(1, tr("Sort on First Name").replace(QStringLiteral("First Name"), first));
  pedSort->setItemText(2, tr("Sort on Last Name").replace(QStringLiteral("Last Name"), last));
  pedSort->setItemText(3, tr("Sort on Company").replace(QStringLiteral("Company"), company));
  // The popup may not exist yet; createGridPopup calls this method again at its end.
  if (pmGrid) {
    const QString person = fRecords.DBWordOr(2001, "Person");
    if (QAction *a = pmGrid->findChild<QAction *>(QStringLiteral("pmiNewPerson")))
      a->setText(tr("New Person").replace(QStringLiteral("Person"), person));
    if (QAction *a = pmGrid->findChild<QAction *>(QStringLiteral("pmiNewCompany")))
      a->setText(tr("New Company").replace(QStringLiteral("Company"), company));
  }
  fCaptions->Captions = {{QStringLiteral("NA_DISPLAYNAME"), display},
                         {QStringLiteral("NA_ORGANIZATIONNAME"), company},
                         {QStringLiteral("NA_FNAME"), first},
                         {QStringLiteral("NA_LNAME"), last},
                         {QStringLiteral("NA_PICTURE"), QString()}};
  // Headers already shown take the new words at once.
  if (const int columns = fCaptions->columnCount(); columns > 0)
    Q_EMIT fCaptions->headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

// Like the three methods below, this just notes the new field and keeps the former one. The result
// is not read again until ActivateDbComps runs, as pedSortChange does. Choosing the same field
// twice makes both values equal.
void TfrmMainGridEV::SearchOnDisplayName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoDisplayName;
}

void TfrmMainGridEV::SearchOnFirstName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoFirstName;
}

void TfrmMainGridEV::SearchOnLastName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoLastName;
}

void TfrmMainGridEV::SearchOnCompany()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoCompany;
}

void TfrmMainGridEV::SetContactFilter(int aContactFilterIndex)
{
  setContactFilterValue(QVContactFilterOfIndex(aContactFilterIndex, fContactFilter));
}

// FreeDBActions runs before the new value is stored, and setting the same filter again frees
// nothing.
void TfrmMainGridEV::setContactFilterValue(TMainGridContactFilter aValue)
{
  // Rows of another contact kind must not be shown again for this one.
  if (aValue != fContactFilter)
    FreeDBActions();
  fContactFilter = aValue;
}

// Moves the box to the given entry without its signals, so neither fSearchOn nor the result
// changes here.
void TfrmMainGridEV::SetContactSort(int aContactSort)
{
  const QSignalBlocker block(pedSort);
  pedSort->setCurrentIndex(aContactSort);
}

// The order counts: RefreshExtendedView does nothing while the strip is hidden, and the contact
// object can ask which panels show, so the strip is shown and laid out before the contact is
// loaded.
void TfrmMainGridEV::SetEVModeByReg()
{
  const bool visible = fQVRegRdr->EVContactVisible();
  pnlExtended->setVisible(visible);
  if (visible) {
    pnlExtended->LayoutExtendedView();
    RefreshExtendedView();
  }
}

// A hidden strip is not filled, which saves the database work; SetEVModeByReg refreshes it when it
// is shown.
void TfrmMainGridEV::RefreshExtendedView()
{
  if (pnlExtended->isVisibleTo(this))
    pnlExtended->RefreshExtendedView(NAKey());
}

// Entry 1 of the splitter is the extended view. A missing or zero size falls back to the widget's
// own width.
int TfrmMainGridEV::EVWidth() const
{
  const QList<int> sizes = Splitter1->sizes();
  return sizes.value(1) > 0 ? sizes.value(1) : pnlExtended->width();
}

// Widths below the strip's minimum are ignored. Sizes 600 and 200 with a request for 250 become
// 550 and 250, so the total stays 800.
void TfrmMainGridEV::SetEVWidth(int aWidth)
{
  if (aWidth < pnlExtended->minimumWidth())
    return;
  QList<int> sizes = Splitter1->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total > aWidth)
    Splitter1->setSizes({total - aWidth, aWidth});
  else
    Splitter1->setSizes({qMax(1, width() - aWidth), aWidth});
}

void TfrmMainGridEV::SetMultiSelectModeByReg()
{
  gridMain->setSelectionMode(fQVRegRdr->MultiSelectOn() ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
}

void TfrmMainGridEV::setupColumns()
{
  QHeaderView *header = gridMain->horizontalHeader();
  // A counter rather than a flag, so nested sizing works; the rollback restores it on the early
  // returns as well.
  const QScopedValueRollback sizing(fSizingColumns, fSizingColumns + 1);
  // The sort field decides which columns show and where; the user's layout
  // gives their widths.
  if (fUserColumnWidths && !fColumnLayout.isEmpty() && header->count() > 0)
    header->restoreState(fColumnLayout);
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  fCaptions->PictureColumn = picture;
  if (fModel->columnCount() == 0)
    return;
  const QStringList shown = QVMainGridNameColumns(fSearchOn);
  if (shown.isEmpty())
    return;
  // Every column is hidden first, so that columns of the former sort field do not stay behind.
  for (int c = 0; c < fModel->columnCount(); ++c)
    gridMain->setColumnHidden(c, true);
  int visual = 0;
  // Shows a column and moves it to the next place from the left. moveSection wants visual
  // positions, and earlier moves shift them, so the position is looked up each time. With the
  // picture at 5 and the fields at 2 and 0, the order becomes 5, 2, 0. A field the model lacks
  // uses up no place.
  auto place = [&](int aLogical) {
    if (aLogical < 0)
      return;
    gridMain->setColumnHidden(aLogical, false);
    header->moveSection(header->visualIndex(aLogical), visual++);
  };
  place(picture);
  for (const QString &field : shown)
    place(fModel->FieldIndex(field));
  // Done after restoreState, which can bring back another width and resize mode for the picture.
  if (picture >= 0) {
    header->setSectionResizeMode(picture, QHeaderView::Fixed);
    header->resizeSection(picture, 25);
  }
}

// Returns nothing unless the user has set widths. While the header has no columns, the layout
// handed in earlier is returned, so saving before the first result does not lose it.
QByteArray TfrmMainGridEV::ColumnLayout() const
{
  if (!fUserColumnWidths)
    return {};
  QHeaderView *header = gridMain->horizontalHeader();
  return header->count() > 0 ? header->saveState() : fColumnLayout;
}

// An empty layout gives the widths back to AutoFitColumns. A layout that arrives before the model
// has columns is kept until setupColumns runs.
void TfrmMainGridEV::SetColumnLayout(const QByteArray &aLayout)
{
  fColumnLayout = aLayout;
  fUserColumnWidths = !aLayout.isEmpty();
  if (fUserColumnWidths && fModel && fModel->columnCount() > 0)
    setupColumns();
}

// Gives the visible columns other than the picture one equal width; widths set by the user are
// left alone.
void TfrmMainGridEV::AutoFitColumns()
{
  if (fUserColumnWidths)
    return;
  const QScopedValueRollback sizing(fSizingColumns, fSizingColumns + 1);
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  int fixed = 0, flexible = 0;
  // The picture keeps its width and the others are counted: a picture of 25 and three name columns
  // give fixed 25 and flexible 3.
  for (int c = 0; c < fModel->columnCount(); ++c) {
    if (gridMain->isColumnHidden(c))
      continue;
    if (c == picture)
      fixed += gridMain->columnWidth(c);
    else
      ++flexible;
  }
  const int width = QVMainGridFlexibleWidth(gridMain->width(), fixed, flexible);
  if (width <= 0)
    return;
  for (int c = 0; c < fModel->columnCount(); ++c)
    if (!gridMain->isColumnHidden(c) && c != picture)
      gridMain->setColumnWidth(c, width);
}

void TfrmMainGridEV::pedSortChange(int aIndex)
{
  // The index follows the entry order of the sort box. Outside grid mode the search field stays as
  // it is, and just the result is activated again.
  if (fGridMode) {
    switch (aIndex) {
    case 0:
      SearchOnDisplayName();
      break;
    case 1:
      SearchOnFirstName();
      break;
    case 2:
      SearchOnLastName();
      break;
    case 3:
      SearchOnCompany();
      break;
    }
    gridMain->setFocus();
  }
  ActivateDbComps();
}

void TfrmMainGridEV::cedShowInactiveClick()
{
  fRefresh = true;
  // The key is remembered instead of the row number, because the same contact may stand in another
  // row afterwards.
  const QModelIndexList selected = gridMain->selectionModel()->selectedRows();
  const int key = selected.isEmpty() ? -1 : fModel->KeyAt(selected.first().row());
  ActivateDbComps();
  if (key < 0)
    return;
  // Only the rows already read are searched: reading the whole result to
  // find one key would undo the paging.
  for (int row = 0; row < fModel->rowCount(); ++row)
    if (fModel->KeyAt(row) == key) {
      gridMain->selectRow(row);
      gridMain->scrollTo(fCaptions->index(row, 0), QAbstractItemView::PositionAtTop);
      break;
    }
}

int TfrmMainGridEV::searchColumn() const
{
  // The focused column, or the leading name column where the focus is on
  // the picture or nowhere.
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  const QModelIndex current = gridMain->currentIndex();
  if (current.isValid() && current.column() != picture && !gridMain->isColumnHidden(current.column()))
    return current.column();
  // Walks the header in the order seen on screen, since setupColumns moves sections; the result is
  // still a logical column, or -1 if none fits.
  QHeaderView *header = gridMain->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical != picture && !gridMain->isColumnHidden(logical))
      return logical;
  }
  return -1;
}

// Moves to the row found in fSearchColumn, which must be set beforehand. Without a match, neither
// the current row nor the search text changes.
bool TfrmMainGridEV::searchFrom(const QString &aText, int aFrom, bool aForward)
{
  const int row = fModel->FindRow(fSearchColumn, aText, aFrom, aForward);
  if (row < 0)
    return false;
  const QModelIndex index = fCaptions->index(row, fSearchColumn);
  // The search text is put back after the move, so whatever reacts to the new current row cannot
  // alter it.
  const QString kept = fSearchText;
  gridMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
  gridMain->scrollTo(index);
  fSearchText = kept;
  return true;
}

// Returns true if the key was used up by the search, false if the grid should treat it as usual.
bool TfrmMainGridEV::searchKey(QKeyEvent *aKey)
{
  // Digits typed on the keypad carry an extra modifier; without removing it they would be refused
  // as typed text below.
  const Qt::KeyboardModifiers modifiers = aKey->modifiers() & ~Qt::KeypadModifier;
  const int current = qMax(0, gridMain->currentIndex().row());
  if (modifiers == Qt::ControlModifier && (aKey->key() == Qt::Key_Down || aKey->key() == Qt::Key_Up)) {
    // Without a search text the keys keep their usual meaning.
    if (fSearchText.isEmpty())
      return false;
    // The search starts one row beyond the current one, which would otherwise match again. The key
    // counts as used even if nothing is found.
    const bool down = aKey->key() == Qt::Key_Down;
    searchFrom(fSearchText, down ? current + 1 : current - 1, down);
    return true;
  }
  // Shortens the text but leaves the current row where it is.
  if (aKey->key() == Qt::Key_Backspace && !fSearchText.isEmpty()) {
    fSearchText.chop(1);
    return true;
  }
  if (aKey->key() == Qt::Key_Escape && !fSearchText.isEmpty()) {
    fSearchText.clear();
    return true;
  }
  const QString typed = aKey->text();
  // Shift is allowed for capitals; other modifiers such as Ctrl or Alt mean a command, and control
  // characters are not printable.
  if (typed.isEmpty() || (modifiers & ~Qt::ShiftModifier) || !typed.at(0).isPrint())
    return false;
  const int column = searchColumn();
  if (column < 0)
    return true;
  // A text begun in one column is not continued in another.
  if (column != fSearchColumn)
    fSearchText.clear();
  fSearchColumn = column;
  // A letter that matches nothing is not taken, as in a list box.
  const QString text = fSearchText + typed;
  // The search starts at the current row itself, so a row reached with "sm" can stay current when
  // "i" follows. The longer text is stored after the move, because searchFrom puts the old one
  // back.
  if (searchFrom(text, current, true))
    fSearchText = text;
  return true;
}
