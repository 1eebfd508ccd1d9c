#pragma once

#include <QString>
#include <functional>

// The database a PostgreSQL conversion copies, as its server reports it.
struct TQVPgSource
{
  QString Host; // empty: the local socket
  int Port = 0; // 0: the default
  QString DatabaseName;
  QString Encoding; // LATIN1, WIN1252 or SQL_ASCII
  QString Collate;
  QString UserName;
  QString Password;
};

// Copies a database in a single-byte encoding into a new UTF8 database
// with pg_dump, createdb and pg_restore (SQL_ASCII text read as
// Windows-1252), compares the row counts of every table, re-encodes the
// stored passwords with the stamp in the copy and then renames the copy
// into place; the original stays as "<name>_pre_unicode". No step runs
// through a shell and the password reaches the tools only in a pass file
// that only this user can read. Anything that fails before the renames
// leaves the original as it was and drops the copy.
bool QVCopyPostgreSQLToUnicode(const TQVPgSource &aSource,
                               const std::function<void(const QString &, int, int)> &aProgress, QString &aError);

// The PostgreSQL client program of that name (pg_dump, createdb,
// pg_restore): the newest installed version's, else the one on the path.
QString QVPgTool(const QString &aName);
// A line of a PostgreSQL pass file: every field with ":" and "\" escaped.
QString QVPgPassLine(const QString &aHost, int aPort, const QString &aDB, const QString &aUser,
                     const QString &aPassword);
