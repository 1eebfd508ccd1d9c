#pragma once

#include <QList>
#include <QPair>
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
// (empty for no limit), aProps the one on a property key column; aOwn the
// one on a key column of QV_GROUPS, QV_FILTER or QV_EMAILTEMPLATE (the rows
// of those the user may see: every shared one and the user's own private
// ones). Without aOwn the condition is the one of contact rows alone: the
// private rows of users and the options that hold secrets are left out of
// it. aQualifier goes before the tables the condition reads ("main." on
// SQLite), aRow before the table's own columns ("NEW." in a trigger).
using TQVOwnRows = std::function<QString(const QString &aTable, const QString &aColumn)>;
QString QVReportRowCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables,
                             const std::function<QString(const QString &)> &aContact,
                             const std::function<QString(const QString &)> &aProps, const TQVOwnRows &aOwn,
                             const QString &aQualifier = QString(), const QString &aRow = QString());

// The tables whose rows are private to the user who made them, with the
// column of their key (upper-cased).
const QList<QPair<QString, QString>> &QVReportPrivateTables();
// Where a row of such a table is one aUser may see: shared, or aUser's own.
// Empty for any other table.
QString QVReportSeenRowsWhere(const QString &aTable, const QString &aUser);
// The options whose values are secrets (passwords) that no report or
// script command reads, whatever its user may read.
const QList<int> &QVReportSecretOptions();

// Whether a user who may read every contact and every property reads
// every row of the table: false where the table's row condition holds
// back rows from every user (other users' private rows, secret options,
// rows linked to no contact).
bool QVReportRowsOpenToAll(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables);

// The tables no report reads, whoever runs it (upper-cased name).
bool QVReportProtectedTable(const QString &aName);

// The server logins reports run under: one per user of each database,
// each a member of the database's report role, which holds the rights, so
// that no user's report sees or stops another user's statement (the
// servers show a session's statement to its own login, and let it alone
// cancel it). On PostgreSQL the role may read (SELECT) the tables and
// views a report may read and nothing else; row security policies of the
// server let its members see only the rows listed for their session in
// QV_REPORT_KEYS, which only the database's own login writes. On MariaDB
// the role's only rights are on a companion database: there every table a
// report may read is a view of the same name (reading the table with its
// maker's rights, through the rows listed for the connection), and every
// view of the database is made again over those; a script's command writes
// through views of a second companion database, and the tables it may
// write carry triggers that refuse the rows its user may not add or
// change. SQLite has no login: nothing is due.
namespace QVReportLogin {

// The table of the rows a report session may see.
inline const QString KeysTable = QStringLiteral("QV_REPORT_KEYS");
// The users' logins with their passwords in the form stored passwords
// take (the installation's pass phrase), so that every computer of the
// database runs a user's reports under the same login. Only the
// database's own login reads it; the report logins are given no right on
// it.
inline const QString PasswordTable = QStringLiteral("QV_REPORT_LOGINS");
// Where databases of an older release kept the password of their one
// shared report login (dropped when the logins are made again).
inline const QString SharedPasswordTable = QStringLiteral("QV_REPORT_LOGIN");
// The version of the rows rules the login was last made with: a database
// made under older rules is due again, whose rights and policies exist.
inline const QString RulesTable = QStringLiteral("QV_REPORT_RULES");
inline constexpr int RulesVersion = 5;
// On PostgreSQL: the cap on the temporary files of the login's sessions
// (a statement past it is stopped), where the login that makes it may set
// one; an administrator's own cap on the login is kept.
inline const QString TempFileLimit = QStringLiteral("2GB");

// What the keys table lists for a session (RK_KIND; RK_KEY the key):
// 'A' every contact or 'N' one contact the user may read, 'G' a group, 'F'
// a filter, 'E' an e-mail template the user may see, 'Q' every
// property or 'P' one property whose values the user may read; for the
// sessions of a script's commands also 'B' every contact or 'M' one
// contact the user may change, 'S' every property or 'R' one property
// whose values the user may change, and 'I' (add rows), 'U' (change rows)
// or 'W' (both) for the table whose TableNumber is RK_KEY.

// The kind of the keys table's rows that list the rows of QV_GROUPS,
// QV_FILTER or QV_EMAILTEMPLATE a session may see ('G', 'F', 'E').
char OwnKind(const QString &aTable);
// A table a script's command may be let to add rows to and change (by the
// rights of its user): every table a report reads but the report tables.
bool CommandTable(const QString &aName);
// A number for a table (its upper-cased name) that is the same on every
// computer, by which the keys table names it.
qint64 TableNumber(const QString &aName);
// The database a command opens: on MariaDB a second companion database
// whose views show the rows the session may read (the tables' own
// triggers refuse what its user may not add or change); on PostgreSQL
// the database itself.
QString CommandDatabase(TQVADOConnection *aCon);
// The tables and views of the connection's database with their columns.
QList<TQVRowTable> Tables(TQVADOConnection *aCon);
// On PostgreSQL: the function that runs a command as one statement of its
// caller, under the caller's rights (a text of several statements, or one
// that would end the transaction, cannot commit anything on its own).
inline const QString CommandFunction = QStringLiteral("qv_report_command");
// On PostgreSQL: the function that opens a report's statement as a cursor
// of the caller's transaction, under the caller's rights: the server takes
// one query there (a text of several statements, or one that is no query,
// is refused before any of it runs); the host then fetches its rows.
inline const QString OpenFunction = QStringLiteral("qv_report_open");
// What begins the message of the function's refusals (a right the login
// lacks, a statement it will not run there).
inline const QString CommandRefusalMark = QStringLiteral("QV-REFUSED: ");

// The report role's name on the connection's database (the rights its
// users' logins share); empty where the engine has none.
QString Name(TQVADOConnection *aCon);
// The name of aUser's report login on the connection's database; empty
// where the engine has none.
QString UserName(TQVADOConnection *aCon, const QString &aUser);
// aUser's report login, made (or mended) by the connection, which is the
// database's own login, where it is missing: a member of the report role
// with the role's session settings, its password kept in the database's
// stored form. Empty on success with the login's name and password,
// otherwise what failed.
QString UserLogin(TQVADOConnection *aCon, const QString &aUser, QString &aLogin, QString &aPassword);
// The database the login opens: the companion database on MariaDB, the
// database itself on PostgreSQL.
QString Database(TQVADOConnection *aCon);
// The login, its rights or the row policies are missing or out of date.
bool Due(TQVADOConnection *aCon);
// Makes the report role (an older release's shared login becomes it),
// grants it what reports read and puts the row policies on every table
// holding contact or opportunity rows; the users' logins made so far get
// the role's settings again. Runs again over a half-finished run. Empty on
// success, otherwise what failed.
QString Make(TQVADOConnection *aCon);

} // namespace QVReportLogin
