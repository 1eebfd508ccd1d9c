#pragma once

#include "VZDB.h"

#include <QString>
#include <QStringList>

// The one place that says how the contact grids sort by display name and
// which index serves that order, so that the statements the grids run and
// the index a database is created with stay in step. The grid sorts on the
// upper-cased display name and then the contact key; the index holds the
// same two values in that order (followed by the active flag and the
// contact type), so the first screen and every page after it are read
// straight off the index. The name is compared in the collation names
// sort in (QVNameOrder), in the index as in every statement, or the engine
// sorts the whole table for each screen.
namespace QVGridIndex {

// Name of the index on QV_NAME.
QString IndexName();
// On MariaDB the upper-cased name is a generated column of QV_NAME that the
// contact view passes on under this name; elsewhere the index is on the
// expression itself.
QString GeneratedColumn();     // in QV_NAME
QString ViewColumn();          // in QV_CONTACT
// The select expression the grids sort on (aliased NA_DISPLAYNAME_UP), in
// the collation names sort in (QVNameOrder).
QString DisplayNameSortExpression(TADOProviderType aProvider);
// The same value as a term on QV_NAME, as the index holds it.
QString IndexedSortTerm(TADOProviderType aProvider);
// MariaDB: the type and expression of the generated column.
QString GeneratedColumnDefinition();
// True when the provider keeps the sort value in a generated column, which
// the contact view must then select as ViewColumn().
bool UsesGeneratedColumn(TADOProviderType aProvider);
// The indexes of the first-name and last-name orders (SQLite and
// PostgreSQL; MariaDB indexes no expression), each name in the collation
// names sort in, then the key.
QString FirstNameIndexName();
QString LastNameIndexName();
QStringList NameOrderIndexNames(TADOProviderType aProvider);
QString NameOrderIndexStatement(TADOProviderType aProvider, const QString &aName, const char *aFirst,
                                const char *aSecond);
// The statements that add the sort column (where one is needed) and the
// indexes to an existing QV_NAME; empty for engines without such an index.
QStringList CreateStatements(TADOProviderType aProvider);
// The index of the company link the contact view joins on.
QStringList LinkIndexStatements(TADOProviderType aProvider);

} // namespace QVGridIndex
