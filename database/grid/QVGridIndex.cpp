#include "QVGridIndex.h"

#include "QVNameOrder.h"

namespace QVGridIndex {

QString IndexName()
{
  return QStringLiteral("IX_NAME_DISPLAYNAME_UP");
}

QString GeneratedColumn()
{
  return QStringLiteral("NA_DISPLAYNAME_UP");
}

QString ViewColumn()
{
  return QStringLiteral("CO_DISPLAYNAME_UP");
}

bool UsesGeneratedColumn(TADOProviderType aProvider)
{
  // MariaDB does not match an expression against an index; it does use an
  // index on a generated column named in ORDER BY.
  return aProvider == ptMySQL;
}

QString DisplayNameSortExpression(TADOProviderType aProvider)
{
  // MariaDB's generated column carries the collation itself.
  return UsesGeneratedColumn(aProvider) ? ViewColumn()
                                        : QVNameOrder::Term(aProvider, QStringLiteral("UPPER(CO_DISPLAYNAME)"));
}

QString IndexedSortTerm(TADOProviderType aProvider)
{
  return UsesGeneratedColumn(aProvider) ? GeneratedColumn()
                                        : QVNameOrder::Term(aProvider, QStringLiteral("UPPER(NA_DISPLAYNAME)"));
}

QString GeneratedColumnDefinition()
{
  return QStringLiteral("VARCHAR(254) CHARACTER SET utf8mb4") + QVNameOrder::Collate(ptMySQL) +
         QStringLiteral(" AS (UPPER(NA_DISPLAYNAME)) VIRTUAL");
}

QString FirstNameIndexName()
{
  return QStringLiteral("IX_NAME_FNAME_ORDER");
}

QString LastNameIndexName()
{
  return QStringLiteral("IX_NAME_LNAME_ORDER");
}

QStringList NameOrderIndexNames(TADOProviderType aProvider)
{
  if (aProvider == ptSQLite || aProvider == ptPostgreSQL)
    return {FirstNameIndexName(), LastNameIndexName()};
  return {};
}

QString NameOrderIndexStatement(TADOProviderType aProvider, const QString &aName, const char *aFirst,
                                const char *aSecond)
{
  // The first- and last-name orders of the grid, name after name and then
  // the key, as the grid's key statement sorts: the search indexes on the
  // same names compare code points for the search and serve no such order.
  const auto term = [aProvider](const char *aColumn) {
    return QVNameOrder::Term(aProvider, QStringLiteral("UPPER(%1)").arg(QLatin1String(aColumn)));
  };
  return QStringLiteral("CREATE INDEX ") + aName + QStringLiteral(" ON QV_NAME (") + term(aFirst) +
         QStringLiteral(", ") + term(aSecond) + QStringLiteral(", NA_KEY)");
}

QStringList CreateStatements(TADOProviderType aProvider)
{
  // The active flag and the contact type ride along, so that a jump far
  // into the grid can skip its offset on the index alone.
  const QString covered = QStringLiteral(", NA_KEY, NA_ACTIVE, NA_CONTYPE)");
  switch (aProvider) {
  case ptSQLite:
  case ptPostgreSQL:
    return {QStringLiteral("CREATE INDEX ") + IndexName() + QStringLiteral(" ON QV_NAME (") +
                IndexedSortTerm(aProvider) + covered,
            NameOrderIndexStatement(aProvider, FirstNameIndexName(), "NA_FNAME", "NA_LNAME"),
            NameOrderIndexStatement(aProvider, LastNameIndexName(), "NA_LNAME", "NA_FNAME")};
  case ptMySQL:
    return {QStringLiteral("ALTER TABLE QV_NAME ADD ") + GeneratedColumn() + QLatin1Char(' ') +
                GeneratedColumnDefinition(),
            QStringLiteral("CREATE INDEX ") + IndexName() + QStringLiteral(" ON QV_NAME (") + GeneratedColumn() +
                covered};
  default:
    break;
  }
  return {};
}

QStringList LinkIndexStatements(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
  case ptPostgreSQL:
  case ptMySQL:
    // The company key rides along: the contact view reaches the company
    // from the index without reading the link row.
    return {QStringLiteral("CREATE INDEX IX_NAME_LINK_SUB ON QV_NAME_LINK (NL_NA_SUB_KEY, NL_NA_KEY)")};
  default:
    break;
  }
  return {};
}

} // namespace QVGridIndex
