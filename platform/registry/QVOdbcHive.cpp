/*
 * Presents the system data sources of the ODBC driver manager as a registry tree. Each Read asks
 * the driver manager again, has TreeOf build the tree and lends it to the caller's function;
 * Change refuses without calling its function.
 */
#include "QVOdbcHive.h"

#include <sql.h>
#include <sqlext.h>

namespace {

QList<QPair<QString, QString>> systemDataSources()
{
  QList<QPair<QString, QString>> out;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    return out;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR desc[1024];
  SQLSMALLINT nameLen = 0, descLen = 0;
  // The first call limits the listing to system sources and SQL_FETCH_NEXT goes on within them.
  // The loop ends at the first call that does not succeed, the end of the list included.
  SQLUSMALLINT direction = SQL_FETCH_FIRST_SYSTEM;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
    out.append({QString::fromLocal8Bit(reinterpret_cast<const char *>(name)),
                QString::fromLocal8Bit(reinterpret_cast<const char *>(desc))});
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return out;
}

} // namespace

TQVRegKey TQVOdbcHive::TreeOf(const QList<QPair<QString, QString>> &aSources)
{
  TQVRegKey root;
  TQVRegKey *ini = root.FindOrCreate({QStringLiteral("SOFTWARE"), QStringLiteral("ODBC"), QStringLiteral("ODBC.INI")});
  for (const auto &[name, driver] : aSources)
    ini->AddSubKey(name).SetValue(TQVRegValue::FromString(QStringLiteral("Driver"), driver));
  return root;
}

bool TQVOdbcHive::Read(const std::function<void(const TQVRegKey &)> &aWork)
{
  // The tree is a temporary that lives until aWork returns, so aWork must keep no reference into
  // it.
  aWork(TreeOf(systemDataSources()));
  return true;
}

bool TQVOdbcHive::Change(const std::function<bool(TQVRegKey &)> &)
{
  fError = QStringLiteral("HKEY_LOCAL_MACHINE is read only here.");
  return false;
}
