#pragma once

#include "VZDB.h"

#include <QString>

class QSqlDatabase;

// The order in which names users see are sorted: the Unicode collation's
// common order (the one English, German, French, Dutch, Italian and most
// other languages keep), the same on every engine, so that "Éloïse" sorts
// with the E's, "Łukasz" after "Lars" and "Þóra" after "Zoë", and never by
// code point. An index that serves such a sort holds the same collation,
// which makes the order a property of the database rather than of the
// user who reads it: two users sharing a database with different desktop
// languages read the same rows in the same order from the same index.
namespace QVNameOrder {

// The collation SQLite connections of this system carry under this name
// (installed when a connection opens, see Install).
inline constexpr char SQLiteCollation[] = "QV_NAMES";

// The COLLATE clause, with a leading blank, that a sort term on a name
// takes on the provider; empty where the engine has no such collation here
// (its own order then applies, as before).
QString Collate(TADOProviderType aProvider);

// A sort term on a name column or expression: aTerm and the clause.
QString Term(TADOProviderType aProvider, const QString &aTerm);

// Installs the collation on an open SQLite connection. Without it SQLite
// refuses every statement that writes QV_NAME once its grid index holds
// the collation ("no such collation sequence"), so every connection of the
// suite's programs that may touch the contact tables gets it. False when
// the connection is no SQLite connection or SQLite refuses it.
bool Install(const QSqlDatabase &aDB);

// The same order in C++ (negative, 0, positive), for tests and for lists
// sorted outside SQL.
int Compare(const QString &aLeft, const QString &aRight);

} // namespace QVNameOrder
