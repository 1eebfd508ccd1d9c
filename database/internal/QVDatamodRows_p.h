#pragma once

#include "QVDBAccess.h"

#include <functional>

// Runs a statement and hands every row of its result to aRow; a failing
// statement is written to the SQL log and hands over nothing.
void QVForEachRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRow);
