#pragma once

#include "VZDB.h"

#include <QString>
#include <QStringList>

class QSqlError;
class TQVDBConnectString;

// How one provider's connection-string text reaches an engine here: the
// Qt SQL driver, what it is handed, and the statements that set a session
// up after connecting. Callers ask this table; nothing else names drivers.
struct TQVDriverOpen
{
  QString Driver;             // Qt SQL driver name; empty when there is none here
  QString DatabaseName;       // what QSqlDatabase::setDatabaseName receives
  QString HostName;
  int Port = -1;
  QString UserName;
  QString Password;
  QString ConnectOptions;     // QSqlDatabase::setConnectOptions
  QStringList AfterConnect;   // session statements, run in order
  // Session settings that speed an engine up but whose failure (a read-only
  // file, say) must not keep the database from opening.
  QStringList AfterConnectOptional;
  // Settings that change the file itself (SQLite's journal mode), made only
  // when OwnDatabaseSQL answers 1: on a database of this system or on a new,
  // empty one, never on another program's database that is being refused.
  QStringList AfterConnectOwnDatabase;
  QString OwnDatabaseSQL;
  // The statement that opens a transaction; empty for the driver's own.
  QString BeginStatement;
  // Session settings for a run that writes many rows, each a piece of its
  // batch under a savepoint, and the settings that end it again; both run
  // outside a transaction.
  QStringList BulkWriteBegin;
  QStringList BulkWriteEnd;
  // Whether a failed statement may spoil the rest of its transaction, so
  // that a statement that may fail and be retried must run under a
  // savepoint. SQLite and MariaDB undo only the failed statement.
  bool FailedStatementAbortsTransaction = true;
  // Whether a load or INSERT prepared once and run again is cheaper than
  // its text run afresh (QMYSQL resets a prepared statement before each run, which
  // makes it slower there).
  bool ReusesPreparedStatements = false;
  // Whether the driver sends several statements with their bound values
  // to the server in one exchange (row writes of a transaction may then be
  // held back and sent together: TQVADOConnection::SetHoldRowWrites).
  bool SendsStatementsTogether = false;
  // SQLite's own upper() changes A-Z only: the connection gets one that
  // knows every script, or searches would ignore case in English alone.
  // The same connections get the collation names sort in (QVNameOrder).
  bool UnicodeUpper = false;
  QString Error;              // set when the provider cannot be opened here
  // One row: the connections in use on the server and how many it lets
  // ordinary logins have, then the same for this login (its limit below 1
  // for none). Empty where the engine has no such limit.
  QString ConnectionUseSQL;
  // SQLite: the connection waits for other writers in short steps and
  // leaves copying its log back to a thread of its own
  // (TQVSQLiteWriteAid); the busy time-out in milliseconds.
  bool SQLiteWriteAid = false;
  int BusyTimeoutMs = 0;
};

namespace QVDriverTable {

// Splits "Name=Value;Name=Value;" into items; names compare without case.
QString Item(const QString &aConnectString, const QString &aName);

TQVDriverOpen For(const TQVDBConnectString &aConStr);

// Whether a refused connect says that the server, or the login on it, has
// no free connection left.
bool IsNoFreeConnection(TADOProviderType aProvider, const QSqlError &aError);

// ODBC value quoting: a value holding ';', '{' or '}' or blanks at its
// ends is braced, with '}' doubled.
QString OdbcValue(const QString &aValue);

} // namespace QVDriverTable
