#pragma once

#include "QVDBAccess.h"

#include <QString>
#include <QStringList>

// Reads back what a save wrote, straight from the tables.
namespace QVRowReader {

// The first row of a SELECT, every column as text ("<NULL>" for NULL);
// empty when there is no row or the statement fails.
inline QStringList Row(TQVADOConnection &aCon, const QString &aSQL)
{
  auto action = aCon.ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  QStringList row;
  if (!action->ExecSuccess || !ds || !ds->First())
    return row;
  for (int i = 0; i < ds->FieldCount(); ++i)
    row << (ds->Field(i).IsNull() ? QStringLiteral("<NULL>") : ds->Field(i).AsString());
  return row;
}

// The one value of a SELECT as text; empty when there is none.
inline QString Value(TQVADOConnection &aCon, const QString &aSQL)
{
  return Row(aCon, aSQL).value(0);
}

// COUNT(*) of a table under a condition; -1 when the statement fails.
inline int Count(TQVADOConnection &aCon, const QString &aTable, const QString &aWhere = {})
{
  auto action = aCon.ExecuteSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + aTable +
                                (aWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + aWhere));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return -1;
  return ds->Field(0).AsInteger();
}

} // namespace QVRowReader
