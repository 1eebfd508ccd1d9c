#include "QVODBCStatements_p.h"

#include <QSqlDriver>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "texts are handed over as UTF-16");

namespace {

// As many kinds as the loads' cache keeps: texts built with values inside
// would otherwise make it grow without end.
constexpr size_t kMaxStatements = 200;

SQLHDBC handleOf(const QSqlDatabase &aDB)
{
  const QSqlDriver *driver = aDB.driver();
  if (!driver)
    return nullptr;
  const QVariant handle = driver->handle();
  // The Qt driver hands its SQLHDBC over as a plain pointer.
  if (aDB.driverName() != QLatin1String("QODBC") || !handle.isValid() ||
      (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
    return nullptr;
  return *static_cast<SQLHANDLE const *>(handle.data());
}

// The diagnostic records of one handle, joined as the Qt driver joins
// them.
QString diagnostics(SQLSMALLINT aType, SQLHANDLE aHandle)
{
  QString result;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN r = SQLGetDiagRecW(aType, aHandle, i, state, &native, nullptr, 0, &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
      break;
    std::vector<SQLWCHAR> text(size_t(length) + 1);
    r = SQLGetDiagRecW(aType, aHandle, i, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
      break;
    const QString one = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()),
                                           std::min<qsizetype>(length, qsizetype(text.size()) - 1));
    if (result != one) {
      if (!result.isEmpty())
        result += QLatin1Char(' ');
      result += one;
    }
  }
  return result;
}

// The failure of a statement in the words the Qt driver gives it, so that
// callers that read the message (a unique value taken) see the same text.
QString engineError(SQLHDBC aConnection, SQLHSTMT aStatement)
{
  const QString driverText = QStringLiteral("QODBC: Unable to execute statement");
  QString text = diagnostics(SQL_HANDLE_DBC, aConnection);
  const QString own = diagnostics(SQL_HANDLE_STMT, aStatement);
  if (!own.isEmpty()) {
    if (!text.isEmpty())
      text += QLatin1Char(' ');
    text += own;
  }
  text = text.trimmed();
  if (text.isEmpty())
    return driverText;
  return text.contains(driverText) ? text : driverText + QStringLiteral(": ") + text;
}

bool succeeded(SQLRETURN aResult)
{
  return aResult == SQL_SUCCESS || aResult == SQL_SUCCESS_WITH_INFO;
}

} // namespace

bool TQVODBCStatements::Bindable(const std::vector<QVariant> &aValues)
{
  // A NULL of another kind the Qt driver binds as binary data; such a
  // statement keeps to the Qt driver.
  for (const QVariant &v : aValues) {
    switch (v.typeId()) {
    case QMetaType::QString:
      break;
    case QMetaType::LongLong:
    case QMetaType::Int:
      if (v.isNull())
        return false;
      break;
    default:
      return false;
    }
  }
  return true;
}

const TQVODBCStatements::TPrepared *TQVODBCStatements::prepared(void *aConnection, const QString &aSQL)
{
  const SQLHDBC handle = aConnection;
  if (handle != fHandle) {
    Clear();
    fHandle = handle;
  }
  const auto known = fStatements.find(aSQL);
  if (known != fStatements.end())
    return &known->second;
  if (fStatements.size() >= kMaxStatements)
    Clear();
  fHandle = handle;
  SQLHSTMT stmt = nullptr;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handle, &stmt)))
    return nullptr;
  if (!succeeded(SQLPrepareW(stmt, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(aSQL.utf16())),
                             SQLINTEGER(aSQL.size())))) {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return nullptr;
  }
  SQLSMALLINT count = -1;
  if (!succeeded(SQLNumParams(stmt, &count)))
    count = -1;
  return &fStatements.emplace(aSQL, TPrepared{stmt, count}).first->second;
}

bool TQVODBCStatements::execute(void *aConnection, void *aStatement, const std::vector<QVariant> &aValues,
                                QString &aError)
{
  const SQLHSTMT stmt = aStatement;
  // The values stay where they are for the run: texts are bound in place.
  std::vector<SQLLEN> lengths(aValues.size());
  SQLRETURN r = SQL_SUCCESS;
  for (size_t i = 0; i < aValues.size() && succeeded(r); ++i) {
    const QVariant &v = aValues[i];
    const SQLUSMALLINT at = SQLUSMALLINT(i + 1);
    if (v.typeId() == QMetaType::QString) {
      const QString *text = static_cast<const QString *>(v.constData());
      const SQLLEN bytes = SQLLEN(text->size() * qsizetype(sizeof(SQLWCHAR)));
      lengths[i] = text->isNull() ? SQL_NULL_DATA : bytes;
      // Long texts go as long ones, as the Qt driver sends them.
      r = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_WCHAR, bytes > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                           SQLULEN(bytes), 0, const_cast<ushort *>(text->utf16()), bytes, &lengths[i]);
    } else if (v.typeId() == QMetaType::LongLong) {
      r = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, const_cast<void *>(v.constData()),
                           0, nullptr);
    } else {
      r = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, const_cast<void *>(v.constData()),
                           0, nullptr);
    }
  }
  if (succeeded(r))
    r = SQLExecute(stmt);
  // An UPDATE that found no row answers "no data": it still succeeded.
  const bool ok = succeeded(r) || r == SQL_NO_DATA;
  if (!ok)
    aError = engineError(aConnection, stmt);
  return ok;
}

TQVODBCStatements::TOutcome TQVODBCStatements::Run(const QSqlDatabase &aDB, const QString &aSQL,
                                                   const std::vector<QVariant> &aValues)
{
  TOutcome out;
  const SQLHDBC handle = handleOf(aDB);
  if (!handle)
    return out;
  const TPrepared *statement = prepared(handle, aSQL);
  if (!statement)
    return out;
  out.Handled = true;
  if (statement->Parameters != int(aValues.size())) {
    out.Error = QStringLiteral("Parameter count mismatch");
    return out;
  }
  const SQLHSTMT stmt = statement->Handle;
  if (execute(handle, stmt, aValues, out.Error)) {
    SQLLEN rows = -1;
    out.Success = true;
    out.RowsAffected = succeeded(SQLRowCount(stmt, &rows)) ? int(rows) : -1;
  }
  // The buffers bound go with this call.
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  return out;
}

TQVODBCStatements::TOutcome TQVODBCStatements::RunTogether(const QSqlDatabase &aDB, const QStringList &aSQL,
                                                           const std::vector<QVariant> &aValues,
                                                           std::vector<int> &aRows)
{
  TOutcome out;
  aRows.clear();
  const SQLHDBC handle = handleOf(aDB);
  if (!handle || aSQL.isEmpty())
    return out;
  const TPrepared *statement = prepared(handle, aSQL.join(QStringLiteral("; ")));
  if (!statement)
    return out;
  out.Handled = true;
  if (statement->Parameters != int(aValues.size())) {
    out.Error = QStringLiteral("Parameter count mismatch");
    return out;
  }
  const SQLHSTMT stmt = statement->Handle;
  if (execute(handle, stmt, aValues, out.Error)) {
    // One result per statement, each with its count of changed rows.
    SQLRETURN r = SQL_SUCCESS;
    while (succeeded(r)) {
      SQLLEN rows = -1;
      aRows.push_back(succeeded(SQLRowCount(stmt, &rows)) ? int(rows) : -1);
      r = SQLMoreResults(stmt);
    }
    out.Success = r == SQL_NO_DATA;
    if (!out.Success)
      out.Error = engineError(handle, stmt);
    out.RowsAffected = out.Success ? int(aRows.size()) : -1;
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  return out;
}

void TQVODBCStatements::Clear()
{
  for (auto &entry : fStatements)
    SQLFreeHandle(SQL_HANDLE_STMT, entry.second.Handle);
  fStatements.clear();
  fHandle = nullptr;
}
