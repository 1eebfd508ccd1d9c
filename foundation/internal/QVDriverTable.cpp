#include "QVDriverTable_p.h"

#include "QVDBAccess.h"

#include <QSqlError>
#include <QStringList>

namespace QVDriverTable {

QString Item(const QString &aConnectString, const QString &aName)
{
  // Values of the items we read carry no ';' of their own except inside
  // braces, so a brace-aware split is enough.
  QString name, value;
  bool inName = true;
  int depth = 0;
  auto finish = [&](QString &result) {
    if (name.trimmed().compare(aName, Qt::CaseInsensitive) == 0) {
      result = value;
      return true;
    }
    name.clear();
    value.clear();
    inName = true;
    return false;
  };
  QString result;
  for (QChar c : aConnectString) {
    if (inName) {
      if (c == u'=')
        inName = false;
      else if (c == u';')
        name.clear();
      else
        name += c;
      continue;
    }
    if (c == u'{')
      ++depth;
    else if (c == u'}' && depth > 0)
      --depth;
    if (c == u';' && depth == 0) {
      if (finish(result))
        return result;
      continue;
    }
    value += c;
  }
  if (!inName && finish(result))
    return result;
  return {};
}

QString OdbcValue(const QString &aValue)
{
  if (aValue.contains(u';') || aValue.contains(u'{') || aValue.contains(u'}') || aValue != aValue.trimmed()) {
    QString v = aValue;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
  }
  return aValue;
}

namespace {

enum class Route { None, MySQLNative, SQLite, FreeTDS, OdbcDSN };

struct Row
{
  TADOProviderType Type;
  Route How;
};

// One row per provider: how its connection string is opened here.
constexpr Row kRows[] = {
    {ptOracle, Route::None},          {ptMSSQL, Route::FreeTDS},       {ptDb2, Route::OdbcDSN},
    {ptSybase, Route::OdbcDSN},       {ptPervasive, Route::OdbcDSN},   {ptJET, Route::None},
    {ptPostgreSQL, Route::OdbcDSN},   {ptUnknownProvider, Route::OdbcDSN}, {ptMySQL, Route::MySQLNative},
    {ptACE, Route::None},             {ptSQLite, Route::SQLite},
};

Route routeOf(TADOProviderType aType)
{
  for (const Row &r : kRows)
    if (r.Type == aType)
      return r.How;
  return Route::OdbcDSN;
}

QString providerLabel(const TQVDBConnectString &aConStr)
{
  QString text = TQVDBConnectString::ProviderText(aConStr.ProviderType());
  if (text.isEmpty())
    text = aConStr.Provider();
  return text;
}

} // namespace

TQVDriverOpen For(const TQVDBConnectString &aConStr)
{
  TQVDriverOpen open;
  const QString cs = aConStr.ConnectString();
  const int timeOut = aConStr.TimeOut();
  switch (routeOf(aConStr.ProviderType())) {
  case Route::None:
    open.Error = QStringLiteral("The %1 provider (%2) cannot be used on this system: no database driver for it "
                                "is installed.")
                     .arg(providerLabel(aConStr), aConStr.Provider());
    break;
  case Route::MySQLNative: {
    open.Driver = QStringLiteral("QMYSQL");
    const QString server = Item(cs, QStringLiteral("Server"));
    QStringList options{QStringLiteral("CLIENT_FOUND_ROWS=1")};
    if (server.startsWith(u'/')) {
      options << QStringLiteral("UNIX_SOCKET=") + server;
      open.HostName = QStringLiteral("localhost");
    } else {
      const int colon = server.lastIndexOf(u':');
      bool ok = false;
      const int port = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
      if (ok) {
        open.HostName = server.left(colon);
        open.Port = port;
      } else {
        open.HostName = server;
      }
    }
    if (timeOut > 0) {
      options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeOut)
              << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(timeOut)
              << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(timeOut);
    }
    open.ConnectOptions = options.join(u';');
    open.DatabaseName = Item(cs, QStringLiteral("Database"));
    open.UserName = Item(cs, QStringLiteral("User"));
    open.Password = aConStr.Password();
    // A backslash must stay an ordinary character inside quoted literals,
    // or a value could end its own literal early.
    open.AfterConnect << QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
    // Each statement sees what other users have committed, as on the other
    // servers: a key read after a collision must not come from the snapshot
    // that repeatable read keeps for the whole transaction.
    open.AfterConnect << QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    open.FailedStatementAbortsTransaction = false;
    // Every login may see its own sessions in the process list; the
    // session's max_user_connections is the login's own limit where it has
    // one (0: none).
    open.ConnectionUseSQL = QStringLiteral(
        "SELECT (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = "
        "'THREADS_CONNECTED'), @@max_connections, (SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = "
        "SUBSTRING_INDEX(CURRENT_USER(), '@', 1)), @@max_user_connections");
    break;
  }
  case Route::SQLite:
    open.Driver = QStringLiteral("QSQLITE");
    open.DatabaseName = Item(cs, QStringLiteral("Data Source"));
    open.BusyTimeoutMs = (timeOut > 0 ? timeOut : 30) * 1000;
    open.ConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(open.BusyTimeoutMs);
    open.SQLiteWriteAid = true;
    open.AfterConnect << QStringLiteral("PRAGMA foreign_keys = ON");
    // Write-ahead logging: readers never wait for a writer, and a commit
    // costs one append instead of two synchronised journal writes. With
    // synchronous NORMAL a committed save survives a crash of the program;
    // a power loss may lose the last commits, never half of one.
    open.AfterConnectOptional << QStringLiteral("PRAGMA synchronous = NORMAL");
    open.AfterConnectOwnDatabase << QStringLiteral("PRAGMA journal_mode = WAL");
    open.OwnDatabaseSQL = QStringLiteral(
        "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM sqlite_master) OR EXISTS (SELECT 1 FROM sqlite_master WHERE "
        "type = 'table' AND upper(name) IN ('QV_UTIL', 'UTIL')) THEN 1 ELSE 0 END");
    // A writer takes the write lock when its transaction begins, so a second
    // writer waits for the busy time-out there instead of failing when its
    // deferred transaction tries to upgrade its lock.
    open.BeginStatement = QStringLiteral("BEGIN IMMEDIATE");
    // SQLite keeps the pages a savepoint may have to restore in memory up
    // to 64 KB and in a temporary file beyond: a contact's rows touch more
    // than that, so a batch of them, a savepoint each, would write every
    // touched page once more to disk. In memory the journal of one piece
    // is a few hundred KB, reused by the next. Sorts and temporary tables
    // go back to files when the run ends.
    open.BulkWriteBegin << QStringLiteral("PRAGMA temp_store = MEMORY");
    open.BulkWriteEnd << QStringLiteral("PRAGMA temp_store = DEFAULT");
    // A run commits a batch at a time. At the usual mark of 1,000 pages the
    // log would be copied back into the database every other batch, and the
    // index pages every batch touches written again each time: the run lets
    // the log grow to about 40 MB first, and copies it back once at its end
    // without waiting for readers.
    open.BulkWriteBegin << QStringLiteral("PRAGMA wal_autocheckpoint = 10000");
    open.BulkWriteEnd << QStringLiteral("PRAGMA wal_autocheckpoint = 1000")
                      << QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)");
    open.FailedStatementAbortsTransaction = false;
    open.ReusesPreparedStatements = true;
    open.UnicodeUpper = true;
    break;
  case Route::FreeTDS: {
    open.Driver = QStringLiteral("QODBC");
    QStringList items{QStringLiteral("DRIVER={FreeTDS}"),
                      QStringLiteral("SERVER=") + OdbcValue(Item(cs, QStringLiteral("Data Source"))),
                      QStringLiteral("DATABASE=") + OdbcValue(Item(cs, QStringLiteral("Initial Catalog"))),
                      QStringLiteral("UID=") + OdbcValue(Item(cs, QStringLiteral("User ID")))};
    if (!aConStr.Password().isEmpty())
      items << QStringLiteral("PWD=") + OdbcValue(aConStr.Password());
    open.DatabaseName = items.join(u';');
    if (timeOut > 0)
      open.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeOut);
    break;
  }
  case Route::OdbcDSN: {
    open.Driver = QStringLiteral("QODBC");
    // The ODBC drivers here take "UID=" (psqlodbc ignores "User ID="), and
    // Qt adds "DSN=" itself; a trailing ";" would confuse its parser.
    QStringList items{OdbcValue(Item(cs, QStringLiteral("DSN")))};
    const QString user = Item(cs, QStringLiteral("User ID"));
    if (!user.isEmpty())
      items << QStringLiteral("UID=") + OdbcValue(user);
    if (!aConStr.Password().isEmpty())
      items << QStringLiteral("PWD=") + OdbcValue(aConStr.Password());
    // psqlodbc's own per-statement savepoints get out of step with the
    // wrapper's after the first transaction of a connection, so that a
    // failed statement aborts the whole transaction; the wrapper's
    // savepoints alone do the job.
    if (aConStr.ProviderType() == ptPostgreSQL) {
      items << QStringLiteral("Protocol=7.4-0");
      open.ReusesPreparedStatements = true;
      // Ordinary logins share what the superusers' reserve leaves; every
      // login sees how many sessions there are, and whose.
      open.ConnectionUseSQL = QStringLiteral(
          "SELECT (SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend'), "
          "current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int, "
          "(SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND usename = "
          "current_user), (SELECT rolconnlimit FROM pg_roles WHERE rolname = current_user)");
      // psqlodbc writes the values of a text of several statements into it
      // with its own quoting and sends it as one request.
      open.SendsStatementsTogether = true;
    }
    open.DatabaseName = items.join(u';');
    if (timeOut > 0) {
      open.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeOut);
      if (aConStr.ProviderType() == ptPostgreSQL)
        open.AfterConnect << QStringLiteral("SET statement_timeout = %1").arg(timeOut * 1000);
    }
    break;
  }
  }
  return open;
}

bool IsNoFreeConnection(TADOProviderType aProvider, const QSqlError &aError)
{
  const QString code = aError.nativeErrorCode();
  if (aProvider == ptMySQL)
    // Too many connections; too many for the user (the server's limit or
    // the account's own).
    return code == QLatin1String("1040") || code == QLatin1String("1203") ||
           (code == QLatin1String("1226") && aError.databaseText().contains(QLatin1String("max_user_connections")));
  if (aProvider == ptPostgreSQL) {
    // psqlodbc hands on the server's message without its SQLSTATE (53300).
    const QString text = aError.databaseText() + u' ' + aError.driverText();
    return code == QLatin1String("53300") || text.contains(QLatin1String("too many clients already")) ||
           text.contains(QLatin1String("too many connections for")) ||
           text.contains(QLatin1String("remaining connection slots are reserved"));
  }
  return false;
}

} // namespace QVDriverTable
