/*
 * Runs parameterised statements directly on the SQLite handle beneath a Qt connection and keeps
 * each prepared statement under its SQL text. Run finds or prepares the statement, binds the
 * values in order, steps it once and resets it for the next call. An outcome with Handled false
 * means nothing was executed, so the same statement can still go through the driver. The cache
 * serves one handle at a time.
 */
#include "QVSQLiteStatements_p.h"

#include "QVDBAccess.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// As many kinds as the loads' cache keeps: texts built with values inside
// would otherwise make it grow without end.
constexpr size_t kMaxStatements = 200;

QString engineError(sqlite3 *aHandle)
{
  // The driver's own words for a failed statement, so that callers that
  // read the message (a unique key taken) see the same text.
  return QStringLiteral("Unable to fetch row: ") +
         QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(aHandle)));
}

} // namespace

bool TQVSQLiteStatements::Bindable(const std::vector<QVariant> &aValues)
{
  for (const QVariant &v : aValues) {
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
      break;
    default:
      // A NULL of another type passes too, since Run binds it without looking at its type.
      if (!v.isNull())
        return false;
    }
  }
  return true;
}

TQVSQLiteStatements::TOutcome TQVSQLiteStatements::Run(const QSqlDatabase &aDB, const QString &aSQL,
                                                       const std::vector<QVariant> &aValues)
{
  TOutcome out;
  sqlite3 *handle = QVSQLiteHandle(aDB);
  if (!handle)
    return out;
  // A prepared statement works only on the connection it was made for, so another handle empties
  // the cache.
  if (handle != fHandle) {
    Clear();
    fHandle = handle;
  }
  sqlite3_stmt *stmt = nullptr;
  const auto known = fStatements.find(aSQL);
  if (known != fStatements.end()) {
    stmt = known->second;
  } else {
    // With 200 texts kept, the next new one finalizes them all and starts the cache afresh.
    if (fStatements.size() >= kMaxStatements)
      Clear();
    // Clear has set fHandle to null; left so, the next call would drop the statement cached below.
    fHandle = handle;
    // The length counts bytes: 40 UTF-16 units pass as 80. A text of blanks alone prepares without
    // error but gives no statement.
    if (sqlite3_prepare16_v2(handle, aSQL.utf16(), int(aSQL.size() * sizeof(char16_t)), &stmt, nullptr) !=
            SQLITE_OK ||
        !stmt) {
      sqlite3_finalize(stmt);
      return out;
    }
    fStatements.emplace(aSQL, stmt);
  }
  out.Handled = true;
  if (sqlite3_bind_parameter_count(stmt) != int(aValues.size())) {
    out.Error = QStringLiteral("Parameter count mismatch");
    return out;
  }
  int rc = SQLITE_OK;
  for (size_t i = 0; i < aValues.size() && rc == SQLITE_OK; ++i) {
    const QVariant &v = aValues[i];
    const int at = int(i) + 1;
    // A null text is NULL, as the driver binds it; an empty one a text.
    if (v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())) {
      rc = sqlite3_bind_null(stmt, at);
    } else if (v.typeId() == QMetaType::QString) {
      const QString *text = static_cast<const QString *>(v.constData());
      // SQLite keeps only the pointer here; aValues outlives the step, and the bindings are
      // cleared before returning.
      rc = sqlite3_bind_text16(stmt, at, text->utf16(), int(text->size() * sizeof(char16_t)), SQLITE_STATIC);
    } else {
      rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
    }
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
      out.Success = true;
      out.RowsAffected = sqlite3_changes(handle);
    } else {
      out.Error = engineError(handle);
      out.Code = QString::number(sqlite3_extended_errcode(handle));
    }
  } else {
    out.Error = engineError(handle);
    out.Code = QString::number(sqlite3_extended_errcode(handle));
  }
  // Without the reset, a cached statement that stopped at a row would keep its read lock.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return out;
}

void TQVSQLiteStatements::Clear()
{
  for (auto &entry : fStatements)
    sqlite3_finalize(entry.second);
  fStatements.clear();
  fHandle = nullptr;
}

sqlite3 *QVSQLiteHandle(const QSqlDatabase &aDB)
{
  const QSqlDriver *driver = aDB.driver();
  if (!driver)
    return nullptr;
  const QVariant handle = driver->handle();
  // The cast below is valid only for a variant holding exactly this pointer type.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3 *const *>(handle.data());
}
