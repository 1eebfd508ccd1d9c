/*
 * Keeps the rows of an advanced filter in order and joins their texts into SQL or into saved data.
 * A row's position in fRows, its fRowIndex and its place in the layout have to agree, so each
 * insertion or removal updates all three. Rows come from makeRow and call back through their
 * RowList pointer when their line option changes. A row removed that way is parked in
 * fDeletedList, since its own handler may still be running.
 */
#include "AdvFilterRowList.h"

#include "AdvFilterRowFrame.h"

#include <QRegularExpression>
#include <QVBoxLayout>

TAdvFilterRowList::TAdvFilterRowList(QWidget *aParent) : fParent(aParent)
{
  if (fParent) {
    fLayout = new QVBoxLayout(fParent);
    fLayout->setContentsMargins(0, 5, 0, 5);
    fLayout->setSpacing(0);
    // The stretch stays behind the rows and pushes them to the top. Rows are inserted by index,
    // which keeps them in front of it.
    fLayout->addStretch(1);
  }
}

TAdvFilterRowList::~TAdvFilterRowList()
{
  // The rows are also Qt children of fParent, so this list has to be destroyed before that widget.
  // Otherwise the widget would delete them first and these pointers would dangle. Parked rows are
  // freed only here.
  qDeleteAll(fRows);
  qDeleteAll(fDeletedList);
}

// The caller still has to add the row to fRows and the layout and to number it. The descriptions
// must be set before the lists are filled from them.
TfrmAdvFilterRow *TAdvFilterRowList::makeRow()
{
  auto *row = new TfrmAdvFilterRow(fParent);
  row->setObjectName(QStringLiteral("frmAdvFilterRow") + QString::number(fCompName++));
  row->RowList = this;
  row->UseContactDescriptions();
  row->FillDropDownLists();
  row->SetContactFilterToAllNoEvent();
  return row;
}

int TAdvFilterRowList::AddRow()
{
  if (!fParent)
    return -1;
  TfrmAdvFilterRow *row = makeRow();
  fRows << row;
  row->fRowIndex = Count() - 1;
  fLayout->insertWidget(row->fRowIndex, row);
  row->show();
  return row->fRowIndex;
}

// Adds two rows, the separator and an empty criterion after it, and returns the index of the
// criterion: with two rows present the separator becomes 2 and the result is 3.
int TAdvFilterRowList::AddRowGroupSeparator()
{
  const int first = AddRow();
  if (first < 0)
    return -1;
  fRows.at(first)->MakeRowGroupSeparator();
  return AddRow();
}

void TAdvFilterRowList::InsertRow(int aIndex)
{
  if (!fParent || aIndex < 0 || aIndex > Count())
    return;
  TfrmAdvFilterRow *row = makeRow();
  // The new row starts without a line option so that the user has to choose one; if it lands last,
  // renumber gives it the end option.
  row->SetLineOptionNoEvent(-1);
  fRows.insert(aIndex, row);
  fLayout->insertWidget(aIndex, row);
  row->show();
  renumber(aIndex);
}

void TAdvFilterRowList::renumber(int aFrom)
{
  for (int i = aFrom; i < Count(); ++i)
    fRows.at(i)->fRowIndex = i;
  // The last row ends the filter.
  if (!fRows.isEmpty())
    fRows.last()->SetLineOptiontoEndNoEvent();
}

void TAdvFilterRowList::DeleteLastRow()
{
  DeleteRow(Count() - 1);
}

// Frees the row at once, so it must not be called from one of that row's own handlers;
// DeleteRowFreeLater is for that. Line options of the other rows are not adjusted.
void TAdvFilterRowList::DeleteRow(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  TfrmAdvFilterRow *row = fRows.takeAt(aIndex);
  for (int i = aIndex; i < Count(); ++i)
    fRows.at(i)->fRowIndex = i;
  delete row;
}

void TAdvFilterRowList::DeleteRowFreeLater(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  // The row before the last one becomes the end of the filter, so its option is set while the
  // index still points at the row being removed.
  if (aIndex == Count() - 1 && aIndex > 0)
    fRows.at(aIndex - 1)->SetLineOptiontoEndNoEvent();
  TfrmAdvFilterRow *row = fRows.takeAt(aIndex);
  row->hide();
  fLayout->removeWidget(row);
  for (int i = aIndex; i < Count(); ++i)
    fRows.at(i)->fRowIndex = i;
  fDeletedList << row;
  // A separator left last, or first, would leave an empty group.
  if (!fRows.isEmpty() && fRows.last()->fRowIsGroupSeparator)
    DeleteRowFreeLater(Count() - 1);
}

bool TAdvFilterRowList::GenerateSQLText(QString &aSQLFrom, QString &aSQLWhere, TADOProviderType aProvider)
{
  aSQLFrom = QStringLiteral("from QV_CONTACT");
  aSQLWhere = QStringLiteral("((");
  bool ok = true;
  for (TfrmAdvFilterRow *row : fRows)
    ok = row->GetSQLText(aSQLFrom, aSQLWhere, aProvider) && ok;
  aSQLWhere.prepend(QStringLiteral("where "));
  return ok;
}

bool TAdvFilterRowList::GenerateSQLData(QString &aSQLData)
{
  // Collected in a local string, so aSQLData keeps its old value if a row refuses.
  QString data;
  for (TfrmAdvFilterRow *row : fRows) {
    QString line;
    if (!row->GetSQLData(line))
      return false;
    data += line + QStringLiteral("\r\n");
  }
  aSQLData = data;
  return true;
}

void TAdvFilterRowList::GenerateSQLEnglish(QString &aSQLEnglish)
{
  aSQLEnglish.clear();
  for (TfrmAdvFilterRow *row : fRows)
    row->GetSQLEnglish(aSQLEnglish);
}

void TAdvFilterRowList::FillFromSQLData(const QString &aSQLData)
{
  const QStringList lines = aSQLData.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  if (lines.isEmpty())
    return;
  if (Count() == 0)
    AddRow();
  fRows.first()->FillFromSQLData(lines.first());
  // Each row's line option makes the row the next line fills.
  for (int n = 1; n < lines.size() && n < Count(); ++n)
    fRows.at(n)->FillFromSQLData(lines.at(n));
}

// Acts only for the last row: with three rows, index 2 adds one and index 1 does nothing, so
// choosing the option again in the middle adds no extra row.
void TAdvFilterRowList::AddRowAfterLast(int aIndex)
{
  if (aIndex + 1 == Count())
    AddRow();
}

void TAdvFilterRowList::AddGroupAfterLast(int aIndex)
{
  if (aIndex + 1 == Count())
    AddRowGroupSeparator();
}

void TAdvFilterRowList::DeleteRowAt(int aIndex)
{
  // The only row is cleared rather than removed: a filter without rows
  // would be "where ((", which no database accepts.
  if (Count() == 1 && aIndex == 0) {
    // The fresh row goes in at 0 first, which pushes the old one to 1. The list is never empty,
    // and removing index 1 sets the end option on the new row.
    TfrmAdvFilterRow *row = makeRow();
    row->fRowIndex = 0;
    fLayout->insertWidget(0, row);
    row->show();
    fRows.insert(0, row);
    DeleteRowFreeLater(1);
    return;
  }
  DeleteRowFreeLater(aIndex);
}

void TAdvFilterRowList::EndAtRow(int aIndex)
{
  // Removes from the bottom and reads Count() again each time, as one removal can also take away a
  // separator left last.
  while (aIndex + 1 < Count())
    DeleteRowAt(Count() - 1);
}

void TAdvFilterRowList::InsertRowAt(int aIndex)
{
  InsertRow(aIndex);
}
