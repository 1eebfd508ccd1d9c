/*
 * Supplies the names and SQL for sorting contacts by upper-case display name with the help of an
 * index. The sort expression and the create statements both depend on the provider and must agree,
 * or the index no longer serves the ORDER BY. Nothing is run here; callers receive text.
 */
#include "QVGridIndex.h"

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
  // Sorting uses the CO_ column names, while the indexes below are built on the NA_ columns of
  // QV_NAME.
  return UsesGeneratedColumn(aProvider) ? ViewColumn() : QStringLiteral("UPPER(CO_DISPLAYNAME)");
}

QStringList CreateStatements(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
  case ptPostgreSQL:
    // NA_KEY comes second so that equal names are already in key order within the index.
    return {QStringLiteral("CREATE INDEX ") + IndexName() + QStringLiteral(" ON QV_NAME (UPPER(NA_DISPLAYNAME), NA_KEY)")};
  case ptMySQL:
    // The order matters: the generated column must exist before the index can name it.
    return {QStringLiteral("ALTER TABLE QV_NAME ADD ") + GeneratedColumn() +
                QStringLiteral(" VARCHAR(254) AS (UPPER(NA_DISPLAYNAME)) VIRTUAL"),
            QStringLiteral("CREATE INDEX ") + IndexName() + QStringLiteral(" ON QV_NAME (") + GeneratedColumn() +
                QStringLiteral(", NA_KEY)")};
  default:
    break;
  }
  // Other providers get an empty list, so there is nothing to run for them.
  return {};
}

QStringList LinkIndexStatements(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
  case ptPostgreSQL:
  case ptMySQL:
    return {QStringLiteral("CREATE INDEX IX_NAME_LINK_SUB ON QV_NAME_LINK (NL_NA_SUB_KEY)")};
  default:
    break;
  }
  return {};
}

} // namespace QVGridIndex
