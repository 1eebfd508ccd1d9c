#pragma once

#include <QSqlDatabase>

namespace QVSQLiteUpper {

// Replaces SQLite's upper() on an open connection by one that maps every
// letter, not only A-Z, one character to one character as the servers'
// upper() does ("ß" stays "ß"), so that a search ignores letter case in
// every script alike. False when the connection is no SQLite connection or
// SQLite refuses the function.
bool Install(const QSqlDatabase &aDB);

// The same mapping in C++, for tests and for texts compared outside SQL.
QString Upper(const QString &aText);

} // namespace QVSQLiteUpper
