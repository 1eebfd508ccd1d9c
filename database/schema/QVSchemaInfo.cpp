/*
 * Answers questions about the connected database's schema by reading the engine's own catalogue:
 * information_schema and the pg_ catalogues on PostgreSQL, information_schema on MySQL and
 * MariaDB, sqlite_master on SQLite. Each public question first passes Known(), then picks its SQL
 * by the provider noted at construction; the yes/no questions mostly end in any(), which turns a
 * count into an answer. An empty optional means the catalogue could not be asked, which is not the
 * same as "no", so callers choose their own fallback with value_or.
 */
#include "QVSchemaInfo.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"

#include <QRegularExpression>

namespace {

// A name as a lower-case literal; the catalogues are compared in lower
// case. A name in double quotes (the report tables) is the name inside.
QString lowerLit(const QString &aName)
{
  QString n = aName;
  // The quotes go before the name becomes a literal: "Ab_Field" with its double quotes is compared
  // as 'ab_field'.
  n.remove(QLatin1Char('"'));
  return SQLQuotedStr(n.toLower());
}

// The catalogue's own schema of the connection.
QString pgSchema()
{
  // Without this condition a table of the same name in another schema of the database would be
  // counted too.
  return QStringLiteral("table_schema = current_schema()");
}

// On MySQL and MariaDB a schema is a database, so this limits the search to the connection's
// current one. With none selected DATABASE() is null, no row matches, and the answer is "no"
// rather than unknown.
QString myBase()
{
  return QStringLiteral("table_schema = DATABASE()");
}

} // namespace

// The provider is read once, here. A null connection is allowed and becomes the unknown provider,
// for which every question returns an empty optional.
TQVSchemaInfo::TQVSchemaInfo(TQVADOConnection *aADOCon)
    : fADOCon(aADOCon), fProvider(aADOCon ? aADOCon->ProviderType() : ptUnknownProvider)
{
}

// Guards every public question, so the code behind it may use fADOCon without a null check.
// Because only three providers pass, the default branch of each switch below is SQLite; another
// provider let through here would be sent SQLite's statements.
bool TQVSchemaInfo::Known() const
{
  if (!fADOCon || !fADOCon->Connected())
    return false;
  return fProvider == ptPostgreSQL || fProvider == ptMySQL || fProvider == ptSQLite;
}

// Expects a statement whose first column is a count. A failed statement gives an empty optional
// and a count of 0 gives false; QVUpgradeRunUnfinished, for one, reads the former as false, while
// the fourth upgrade step reads it as "column present".
std::optional<bool> TQVSchemaInfo::any(const QString &aSQL) const
{
  auto action = fADOCon->ExecuteSQLRetryable(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds)
    return std::nullopt;
  return ds->First() && ds->Field(0).AsInteger() > 0;
}

std::optional<bool> TQVSchemaInfo::TableExists(const QString &aTableName) const
{
  if (!Known())
    return std::nullopt;
  const QString n = lowerLit(aTableName);
  switch (fProvider) {
  case ptPostgreSQL:
    // information_schema.tables lists views as well; the table_type condition keeps a view of this
    // name from passing for a table.
    return any(QStringLiteral("select count(*) from information_schema.tables where ") + pgSchema() +
               QStringLiteral(" and table_type = 'BASE TABLE' and lower(table_name) = ") + n);
  case ptMySQL:
    return any(QStringLiteral("select count(*) from information_schema.tables where ") + myBase() +
               QStringLiteral(" and table_type = 'BASE TABLE' and lower(table_name) = ") + n);
  default:
    return any(QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = ") + n);
  }
}

std::optional<bool> TQVSchemaInfo::ViewExists(const QString &aViewName) const
{
  if (!Known())
    return std::nullopt;
  const QString n = lowerLit(aViewName);
  switch (fProvider) {
  case ptPostgreSQL:
    return any(QStringLiteral("select count(*) from information_schema.views where ") + pgSchema() +
               QStringLiteral(" and lower(table_name) = ") + n);
  case ptMySQL:
    return any(QStringLiteral("select count(*) from information_schema.views where ") + myBase() +
               QStringLiteral(" and lower(table_name) = ") + n);
  default:
    return any(QStringLiteral("select count(*) from sqlite_master where type = 'view' and lower(name) = ") + n);
  }
}

// Columns of views count as well as those of tables, on all three engines. A missing table gives
// false, just like a missing column.
std::optional<bool> TQVSchemaInfo::ColumnExists(const QString &aTableName, const QString &aColumnName) const
{
  if (!Known())
    return std::nullopt;
  const QString t = lowerLit(aTableName);
  const QString c = lowerLit(aColumnName);
  switch (fProvider) {
  case ptPostgreSQL:
    return any(QStringLiteral("select count(*) from information_schema.columns where ") + pgSchema() +
               QStringLiteral(" and lower(table_name) = ") + t + QStringLiteral(" and lower(column_name) = ") + c);
  case ptMySQL:
    return any(QStringLiteral("select count(*) from information_schema.columns where ") + myBase() +
               QStringLiteral(" and lower(table_name) = ") + t + QStringLiteral(" and lower(column_name) = ") + c);
  default: {
    // pragma_table_info takes the table name as it was created.
    auto action = fADOCon->ExecuteSQLRetryable(
        QStringLiteral("select name from sqlite_master where type in ('table','view') and lower(name) = ") + t);
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds)
      return std::nullopt;
    if (!ds->First())
      return false;
    // The stored spelling from sqlite_master is passed on here, not the caller's.
    return any(QStringLiteral("select count(*) from pragma_table_info(") + SQLQuotedStr(ds->Field(0).AsString()) +
               QStringLiteral(") where lower(name) = ") + c);
  }
  }
}

// Empty when the length cannot be told: no such column, a failed statement, or SQLite, which does
// not enforce declared lengths.
std::optional<int> TQVSchemaInfo::ColumnLength(const QString &aTableName, const QString &aColumnName) const
{
  if (!Known() || fProvider == ptSQLite)
    return std::nullopt;
  const QString where = (fProvider == ptPostgreSQL ? pgSchema() : myBase()) +
                        QStringLiteral(" and lower(table_name) = ") + lowerLit(aTableName) +
                        QStringLiteral(" and lower(column_name) = ") + lowerLit(aColumnName);
  auto action = fADOCon->ExecuteSQLRetryable(
      QStringLiteral("select character_maximum_length from information_schema.columns where ") + where);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return std::nullopt;
  const qint64 len = ds->Field(0).AsLargeInt();
  // 0 stands for "no usable limit". A varchar(50) gives 50, while MySQL's longtext reports
  // 4294967295, which would not fit an int and so gives 0.
  return len > 0 && len < 0x7fffffff ? static_cast<int>(len) : 0;
}

// aPrimary matters on MySQL and SQLite only, where a primary key may not be found by its name;
// PostgreSQL keeps the name and is asked by it.
std::optional<bool> TQVSchemaInfo::ConstraintExists(const QString &aTableName, const QString &aConstraintName,
                                                    bool aPrimary) const
{
  if (!Known())
    return std::nullopt;
  const QString t = lowerLit(aTableName);
  switch (fProvider) {
  case ptPostgreSQL:
    return any(QStringLiteral("select count(*) from information_schema.table_constraints where ") + pgSchema() +
               QStringLiteral(" and lower(table_name) = ") + t + QStringLiteral(" and lower(constraint_name) = ") +
               lowerLit(aConstraintName));
  case ptMySQL:
    // MySQL calls every primary key PRIMARY whatever name it was created with, so the type is
    // asked for instead. Any primary key on the table therefore answers true, and aConstraintName
    // is not looked at.
    if (aPrimary)
      return any(QStringLiteral("select count(*) from information_schema.table_constraints where ") + myBase() +
                 QStringLiteral(" and lower(table_name) = ") + t +
                 QStringLiteral(" and constraint_type = 'PRIMARY KEY'"));
    return any(QStringLiteral("select count(*) from information_schema.table_constraints where ") + myBase() +
               QStringLiteral(" and lower(table_name) = ") + t + QStringLiteral(" and lower(constraint_name) = ") +
               lowerLit(aConstraintName));
  default: {
    // SQLite keeps a table's keys in its create text only.
    auto action = fADOCon->ExecuteSQLRetryable(
        QStringLiteral("select sql from sqlite_master where type = 'table' and lower(name) = ") + t);
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds)
      return std::nullopt;
    if (!ds->First())
      return false;
    // The closing word boundary keeps a longer name from matching: AB_KEY is found in "constraint
    // AB_KEY primary key" but not in "constraint AB_KEY2". Escaping makes the name match
    // literally.
    const QRegularExpression re(QStringLiteral("\\bconstraint\\s+") +
                                    QRegularExpression::escape(aConstraintName) + QStringLiteral("\\b"),
                                QRegularExpression::CaseInsensitiveOption);
    if (re.match(ds->Field(0).AsString()).hasMatch())
      return true;
    // A key added with a new column stands in that column's text, which
    // SQLite appends to the create text as well. An auto-numbered column is
    // its table's primary key without a name; a unique index of the key's
    // name stands for a second key of such a table.
    if (aPrimary && ds->Field(0).AsString().contains(QStringLiteral("PRIMARY KEY AUTOINCREMENT"), Qt::CaseInsensitive))
      return true;
    return IndexExists(aTableName, aConstraintName);
  }
  }
}

std::optional<bool> TQVSchemaInfo::IndexExists(const QString &aTableName, const QString &aIndexName) const
{
  if (!Known())
    return std::nullopt;
  const QString t = lowerLit(aTableName);
  const QString i = lowerLit(aIndexName);
  switch (fProvider) {
  case ptPostgreSQL:
    return any(QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() and "
                              "lower(tablename) = ") +
               t + QStringLiteral(" and lower(indexname) = ") + i);
  case ptMySQL:
    // The statistics table holds one row per indexed column, so an index on three columns counts
    // 3; any() asks only for more than 0.
    return any(QStringLiteral("select count(*) from information_schema.statistics where ") + myBase() +
               QStringLiteral(" and lower(table_name) = ") + t + QStringLiteral(" and lower(index_name) = ") + i);
  default:
    return any(QStringLiteral("select count(*) from sqlite_master where type = 'index' and lower(tbl_name) = ") +
               t + QStringLiteral(" and lower(name) = ") + i);
  }
}

// Three outcomes: an empty optional when the catalogue could not be read, an empty string when
// there is no such view, otherwise its text. The security view's upgrade step relies on the
// difference. The text is not alike across engines: SQLite returns the whole CREATE VIEW statement
// as stored, the others only the query as the server renders it, so a comparison has to know the
// provider.
std::optional<QString> TQVSchemaInfo::ViewDefinition(const QString &aViewName) const
{
  if (!Known())
    return std::nullopt;
  const QString n = lowerLit(aViewName);
  QString sql;
  switch (fProvider) {
  case ptPostgreSQL:
    // information_schema.views shows a definition only to roles that own the view; pg_get_viewdef
    // does not have that limit.
    sql = QStringLiteral("select pg_get_viewdef(c.oid) from pg_class c join pg_namespace s on s.oid = c.relnamespace "
                         "where s.nspname = current_schema() and c.relkind = 'v' and lower(c.relname) = ") +
          n;
    break;
  case ptMySQL:
    sql = QStringLiteral("select view_definition from information_schema.views where ") + myBase() +
          QStringLiteral(" and lower(table_name) = ") + n;
    break;
  default:
    sql = QStringLiteral("select sql from sqlite_master where type = 'view' and lower(name) = ") + n;
    break;
  }
  auto action = fADOCon->ExecuteSQLRetryable(sql);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds)
    return std::nullopt;
  return ds->First() ? ds->Field(0).AsString() : QString();
}
