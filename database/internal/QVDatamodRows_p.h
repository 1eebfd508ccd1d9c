#pragma once

#include "QVDBAccess.h"
#include "QVSQL.h"

#include <functional>

// Runs a statement, with a value bound to each of its "?" placeholders,
// and hands every row of its result to aRow; a failing statement is
// written to the SQL log and hands over nothing.
void QVForEachRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRow,
                  const QVariantList &aValues = {});
// The same for the first row only (none when the result is empty); false
// when the statement failed.
bool QVReadFirstRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRead,
                    const QVariantList &aValues = {});

// The pieces the module's statement texts are written with.
namespace QVDatamodText {

// The line break between the clauses of a statement.
inline const QString kCRLF = QStringLiteral("\r\n");

inline QString num(int aValue)
{
  return QString::number(aValue);
}

// Keys of a caller's list that read as numbers, as SQL text.
inline QString keyText(const QStringList &aKeys)
{
  return TQVSQL::CheckedKeys(aKeys).join(QLatin1Char(','));
}

} // namespace QVDatamodText
