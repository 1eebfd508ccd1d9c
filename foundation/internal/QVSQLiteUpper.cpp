/*
 * Gives an SQLite connection an upper() for all scripts: Install registers upperFunction, which
 * SQLite calls per value and which wraps Upper in conversions from and to UTF-8.
 */
#include "QVSQLiteUpper_p.h"

#include "QVDBAccess.h"

#include <QVariant>

#include <sqlite3.h>

namespace QVSQLiteUpper {

QString Upper(const QString &aText)
{
  // One code point at a time with its simple mapping: QString::toUpper
  // would make "ß" "SS", which neither PostgreSQL nor MariaDB does.
  QString out;
  out.reserve(aText.size());
  for (const char32_t c : aText.toUcs4()) {
    const char32_t u = QChar::toUpper(c);
    // Beyond U+FFFF a letter takes two UTF-16 units: U+10428 maps to U+10400, written as D801
    // DC00.
    if (QChar::requiresSurrogates(u)) {
      out += QChar(QChar::highSurrogate(u));
      out += QChar(QChar::lowSurrogate(u));
    } else {
      out += QChar(char16_t(u));
    }
  }
  return out;
}

namespace {

void upperFunction(sqlite3_context *aContext, int aArgc, sqlite3_value **aArgv)
{
  if (aArgc != 1 || sqlite3_value_type(aArgv[0]) == SQLITE_NULL) {
    sqlite3_result_null(aContext);
    return;
  }
  const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(aArgv[0]));
  // Asked after the text, because fetching it may convert the value and change its length.
  const int bytes = sqlite3_value_bytes(aArgv[0]);
  const QByteArray upper = Upper(QString::fromUtf8(text, bytes)).toUtf8();
  // SQLite must copy the bytes, as the array goes when this function returns.
  sqlite3_result_text(aContext, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

} // namespace

bool Install(const QSqlDatabase &aDB)
{
  sqlite3 *db = QVSQLiteHandle(aDB);
  if (!db)
    return false;
  return sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &upperFunction,
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace QVSQLiteUpper
