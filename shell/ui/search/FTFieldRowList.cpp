/*
 * Creates, destroys and runs the variable rows of a search panel: each AddRow gets its row from
 * newRow and initialises it from a template item, and GenerateSQLText gathers the rows' conditions
 * into one WHERE text.
 */
#include "FTFieldRowList.h"

#include "FTFieldRowFrame.h"

#include <QLayout>

TFTFieldRowList::TFTFieldRowList(QWidget *aParent) : fParent(aParent) {}

TFTFieldRowList::~TFTFieldRowList()
{
  FreeRows();
}

TfrmFTFieldRow *TFTFieldRowList::newRow()
{
  if (!fParent)
    return nullptr;
  auto *row = new TfrmFTFieldRow(fParent);
  row->setObjectName(QStringLiteral("frmFieldRow") + QString::number(fCompName++));
  // A parent without a layout still gets the row, shown and listed but not positioned.
  if (QLayout *layout = fParent->layout())
    layout->addWidget(row);
  row->show();
  fRows.append(row);
  return row;
}

int TFTFieldRowList::AddRow(TQVFilterField *aField, TQVDBDataFiller *aDataFiller)
{
  TfrmFTFieldRow *row = newRow();
  if (!row)
    return -1;
  row->Init(aField, aDataFiller);
  return Count() - 1;
}

int TFTFieldRowList::AddRow(TQVOppFilterField *aField, TQVDBDataFiller *aDataFiller)
{
  TfrmFTFieldRow *row = newRow();
  if (!row)
    return -1;
  row->Init(aField, aDataFiller);
  return Count() - 1;
}

int TFTFieldRowList::AddRow(TQVPropDef *aPropDef)
{
  TfrmFTFieldRow *row = newRow();
  if (!row)
    return -1;
  row->Init(aPropDef);
  return Count() - 1;
}

void TFTFieldRowList::FreeRows()
{
  for (TfrmFTFieldRow *row : std::as_const(fRows))
    delete row;
  fRows.clear();
}

void TFTFieldRowList::ClearSearchCriteria()
{
  for (TfrmFTFieldRow *row : std::as_const(fRows))
    row->ClearSearchCriteria();
}

void TFTFieldRowList::GenerateSQLText(QString &aFrom, QString &aWhere)
{
  for (TfrmFTFieldRow *row : std::as_const(fRows))
    row->GetSQLText(aFrom, aWhere);
  // The prefix is added even when no row wrote anything, so callers compare with "where " to
  // detect an empty search. Conditions already in aWhere end up behind it too.
  aWhere.prepend(QStringLiteral("where "));
}
