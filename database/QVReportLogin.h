#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TQVADOConnection;

// A table or view of the database with its columns, names upper-cased.
struct TQVRowTable
{
  QString Name;
  bool IsTable = true;
  QStringList Columns;
};

// The condition that lets through the rows of a table holding contact or
// opportunity rows that a report's user may read; empty for a table that
// holds no such rows. aContact gives the condition on a contact key column
// (empty for no limit), aProps the one on a property key column; aQualifier
// goes before the tables the condition reads ("main." on SQLite).
QString QVReportRowCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables,
                             const std::function<QString(const QString &)> &aContact,
                             const std::function<QString(const QString &)> &aProps,
                             const QString &aQualifier = QString());

// The tables no report reads, whoever runs it (upper-cased name).
bool QVReportProtectedTable(const QString &aName);

// The server login reports run under, one per database. On PostgreSQL it
// is a role that may read (SELECT) the tables and views a report may read
// and nothing else; row security policies of the server let it see only
// the rows listed for its session in QV_REPORT_KEYS, which only the
// database's own login writes. On MariaDB it is an account whose only
// rights are on a companion database: there every table a report may read
// is a view of the same name (reading the table with its maker's rights,
// through the rows listed for the connection), and every view of the
// database is made again over those. SQLite has no login: nothing is due.
namespace QVReportLogin {

// The table of the rows a report session may see.
inline const QString KeysTable = QStringLiteral("QV_REPORT_KEYS");
// The login's password in the form stored passwords take (the
// installation's pass phrase), so that every computer of the database can
// run reports, not only the one that made the login. Only the database's
// own login reads it; the report login is given no right on it.
inline const QString PasswordTable = QStringLiteral("QV_REPORT_LOGIN");

// The login's name on the connection's database; empty where the engine
// has none.
QString Name(TQVADOConnection *aCon);
// The database the login opens: the companion database on MariaDB, the
// database itself on PostgreSQL.
QString Database(TQVADOConnection *aCon);
// The login, its rights or the row policies are missing or out of date.
bool Due(TQVADOConnection *aCon);
// Makes the login (with the connection's report password; a new random
// one, put into the connection's data, when none is set), grants it what
// reports read and puts the row policies on every table holding contact
// or opportunity rows. Runs again over a half-finished run. Empty on
// success, otherwise what failed.
QString Make(TQVADOConnection *aCon);
// The login's password as the database keeps it; empty when it keeps none
// or it cannot be read.
QString StoredPassword(TQVADOConnection *aCon);

} // namespace QVReportLogin
