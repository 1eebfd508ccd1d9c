/*
 * Builds the SQL text that turns the single-byte text columns of a SQL Server database into
 * Unicode ones; nothing here touches a connection. One group of functions returns catalog queries,
 * whose rows the caller gathers into a TSqlServerCatalog. The statement builders each turn one
 * catalog entry into one statement, and aqConvertDB_Statements puts those in an order the server
 * accepts: whatever depends on a column goes first, then the column changes, then the dependents
 * come back. aqConvertDB_SQLServer wraps that list, the view refreshes and the optional password
 * update into a single transaction. The functions share no state, so the result depends on the
 * arguments alone.
 */
#include "ConvertQueries.h"

#include "QVContactManager.h"

#include <QSet>

namespace {

QString onOff(bool aValue)
{
  return aValue ? QStringLiteral("on") : QStringLiteral("off");
}

// Two-part name for use in a statement. An empty schema falls back to dbo, the same rule tableKey
// follows, so the key and the statement mean the same table.
QString tableName(const QString &aSchema, const QString &aTable)
{
  return TdmConvertQueries::QuoteName(aSchema.isEmpty() ? QStringLiteral("dbo") : aSchema) + u'.' +
         TdmConvertQueries::QuoteName(aTable);
}

// Lookup key for the hashes, never SQL text. The zero character keeps the parts apart: without it
// schema "a" with table "bc" and schema "ab" with table "c" would both give "abc". Case is kept as
// the catalog gives it.
QString tableKey(const QString &aSchema, const QString &aTable)
{
  return (aSchema.isEmpty() ? QStringLiteral("dbo") : aSchema) + QChar(0) + aTable;
}

QString columnList(const QStringList &aColumns)
{
  QStringList quoted;
  for (const QString &c : aColumns)
    quoted << TdmConvertQueries::QuoteName(c);
  return quoted.join(QStringLiteral(", "));
}

// Turns the catalog's spelling into the SQL clause, for instance SET_NULL into "set null" and
// CASCADE into "cascade".
QString referentialAction(const QString &aDesc)
{
  QString text = aDesc.toLower();
  text.replace(u'_', u' ');
  return text;
}

} // namespace

// Uses the same table and type filter as ColumnsQuery, so a count of zero means there is no column
// to alter. Change the two filters together.
QString TdmConvertQueries::aqFieldCount_SQLServer()
{
  return QStringLiteral("select count(*) from sys.tables t join sys.columns c on c.object_id = t.object_id "
                        "where t.is_ms_shipped = 0 and c.system_type_id in (35, 167, 175)");
}

// The order matters: aqConvertDB_Statements takes its table order from the first appearance of
// each table in these rows.
QString TdmConvertQueries::ColumnsQuery()
{
  return QStringLiteral(
      "select s.name, t.name, c.name, c.system_type_id, c.max_length, c.collation_name, c.is_nullable "
      "from sys.tables t join sys.schemas s on s.schema_id = t.schema_id "
      "join sys.columns c on c.object_id = t.object_id "
      "where t.is_ms_shipped = 0 and c.system_type_id in (35, 167, 175) "
      "order by s.name, t.name, c.column_id");
}

// Types 1 and 2 limit the rows to clustered and nonclustered indexes, which also leaves out the
// row a heap has. The left join keeps an index whose data space finds no match; its empty name
// later becomes PRIMARY.
QString TdmConvertQueries::IndexesQuery()
{
  return QStringLiteral(
      "select s.name, t.name, i.name, i.type, i.is_primary_key, i.is_unique_constraint, i.is_unique, "
      "i.is_padded, i.fill_factor, i.ignore_dup_key, i.allow_row_locks, i.allow_page_locks, "
      "i.filter_definition, d.name "
      "from sys.indexes i join sys.tables t on t.object_id = i.object_id "
      "join sys.schemas s on s.schema_id = t.schema_id "
      "left join sys.data_spaces d on d.data_space_id = i.data_space_id "
      "where t.is_ms_shipped = 0 and i.type in (1, 2) "
      "order by s.name, t.name, i.index_id");
}

// Key columns come before included ones, and key columns in key_ordinal order. The reader only
// appends, so this sort is what gives a rebuilt index its original column order.
QString TdmConvertQueries::IndexColumnsQuery()
{
  return QStringLiteral(
      "select s.name, t.name, i.name, c.name, ic.is_descending_key, ic.is_included_column "
      "from sys.index_columns ic join sys.indexes i on i.object_id = ic.object_id and i.index_id = ic.index_id "
      "join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id "
      "join sys.tables t on t.object_id = ic.object_id join sys.schemas s on s.schema_id = t.schema_id "
      "where t.is_ms_shipped = 0 and i.type in (1, 2) "
      "order by s.name, t.name, i.index_id, ic.is_included_column, ic.key_ordinal, ic.index_column_id");
}

// The joins run from the referencing table (t) to the referenced one (rt), each with its own
// schema, because a key may cross schemas.
QString TdmConvertQueries::ForeignKeysQuery()
{
  return QStringLiteral(
      "select s.name, t.name, f.name, rs.name, rt.name, f.delete_referential_action_desc, "
      "f.update_referential_action_desc, f.is_disabled, f.is_not_trusted "
      "from sys.foreign_keys f join sys.tables t on t.object_id = f.parent_object_id "
      "join sys.schemas s on s.schema_id = t.schema_id "
      "join sys.tables rt on rt.object_id = f.referenced_object_id "
      "join sys.schemas rs on rs.schema_id = rt.schema_id "
      "order by s.name, t.name, f.name");
}

// Each row pairs a referencing column with the column it points at. Sorting by
// constraint_column_id lets the two lists filled from it stay parallel, so position n in one
// belongs to position n in the other.
QString TdmConvertQueries::ForeignKeyColumnsQuery()
{
  return QStringLiteral(
      "select s.name, t.name, f.name, pc.name, rc.name "
      "from sys.foreign_key_columns fc join sys.foreign_keys f on f.object_id = fc.constraint_object_id "
      "join sys.tables t on t.object_id = f.parent_object_id join sys.schemas s on s.schema_id = t.schema_id "
      "join sys.columns pc on pc.object_id = fc.parent_object_id and pc.column_id = fc.parent_column_id "
      "join sys.columns rc on rc.object_id = fc.referenced_object_id and rc.column_id = fc.referenced_column_id "
      "order by s.name, t.name, f.name, fc.constraint_column_id");
}

// The server does the quoting here, so a row is already a complete two-part name and must not go
// through QuoteName again.
QString TdmConvertQueries::ViewsQuery()
{
  return QStringLiteral("select quotename(s.name) + '.' + quotename(v.name) from sys.views v "
                        "join sys.schemas s on s.schema_id = v.schema_id where v.is_ms_shipped = 0 "
                        "order by s.name, v.name");
}

// Doubling the closing bracket keeps it from ending the name early: a]b becomes [a]]b]. The
// opening bracket needs no such care inside a bracketed name.
QString TdmConvertQueries::QuoteName(const QString &aName)
{
  return u'[' + QString(aName).replace(u']', QStringLiteral("]]")) + u']';
}

// The N prefix is needed twice over: sp_executesql takes only Unicode text, and a plain literal
// would lose characters outside the database's code page.
QString TdmConvertQueries::NLiteral(const QString &aText)
{
  return u'N' + SQLQuotedStr(aText);
}

// Examples: varchar(50) gives nvarchar(50), char(10) gives nchar(10), and varchar(5000) gives
// nvarchar(max). A char longer than 4000 also ends up as nvarchar(max), since nchar has no (max)
// form. The text type is tested by its id because the length the catalog reports for it is not the
// length of its content.
QString TdmConvertQueries::NewType(const TSqlServerColumn &aColumn)
{
  // A Unicode column holds at most 4000 characters unless it is (max);
  // varchar and char lengths are characters of one byte each.
  if (aColumn.SystemTypeId == 35 || aColumn.MaxLength < 0 || aColumn.MaxLength > 4000)
    return QStringLiteral("nvarchar(max)");
  const QString base = aColumn.SystemTypeId == 175 ? QStringLiteral("nchar") : QStringLiteral("nvarchar");
  return base + QStringLiteral("(%1)").arg(aColumn.MaxLength);
}

// Collation and nullability are repeated because alter column does not carry them over: left out,
// the column would take the database's default collation and could lose its not null.
QString TdmConvertQueries::AlterColumnStatement(const TSqlServerColumn &aColumn)
{
  QString sql = QStringLiteral("alter table ") + tableName(aColumn.Schema, aColumn.Table) +
                QStringLiteral(" alter column ") + QuoteName(aColumn.Column) + u' ' + NewType(aColumn);
  // The collation is written bare, since a collation name is not a quoted identifier. An empty one
  // adds no clause.
  if (!aColumn.Collation.isEmpty())
    sql += QStringLiteral(" collate ") + aColumn.Collation;
  if (!aColumn.Nullable)
    sql += QStringLiteral(" not null");
  return sql;
}

// An index that backs a primary key or unique constraint cannot be removed with drop index; the
// constraint has to be dropped, and the index goes with it.
QString TdmConvertQueries::DropIndexStatement(const TSqlServerIndex &aIndex)
{
  if (aIndex.PrimaryKey || aIndex.UniqueConstraint)
    return QStringLiteral("alter table ") + tableName(aIndex.Schema, aIndex.Table) +
           QStringLiteral(" drop constraint ") + QuoteName(aIndex.Name);
  return QStringLiteral("drop index ") + QuoteName(aIndex.Name) + QStringLiteral(" on ") +
         tableName(aIndex.Schema, aIndex.Table);
}

// Rebuilds the index as the kind it was. Both forms share the key list, the settings and the data
// space; include columns and the filter appear only in the create index form, as a constraint has
// neither.
QString TdmConvertQueries::CreateIndexStatement(const TSqlServerIndex &aIndex)
{
  QStringList keys, included;
  // Keys and included columns are split but each list keeps its incoming order, which for the keys
  // defines the index. A direction is given only for descending keys, ascending being the default.
  for (const TSqlServerIndexColumn &c : aIndex.Columns) {
    if (c.Included)
      included << QuoteName(c.Column);
    else
      keys << QuoteName(c.Column) + (c.Descending ? QStringLiteral(" desc") : QString());
  }
  const QString kind = aIndex.Type == 1 ? QStringLiteral("clustered") : QStringLiteral("nonclustered");
  QStringList settings{QStringLiteral("pad_index = ") + onOff(aIndex.PadIndex)};
  // The catalog uses 0 for the server's default fill factor, but the statement accepts only 1 to
  // 100, so 0 is expressed by leaving the setting out.
  if (aIndex.FillFactor != 0)
    settings << QStringLiteral("fillfactor = %1").arg(aIndex.FillFactor);
  const bool constraint = aIndex.PrimaryKey || aIndex.UniqueConstraint;
  // ignore_dup_key is refused on anything but a unique index.
  if (aIndex.Unique || constraint)
    settings << QStringLiteral("ignore_dup_key = ") + onOff(aIndex.IgnoreDupKey);
  settings << QStringLiteral("allow_row_locks = ") + onOff(aIndex.AllowRowLocks)
           << QStringLiteral("allow_page_locks = ") + onOff(aIndex.AllowPageLocks);
  // The data space is named explicitly so that the index returns to the file group it came from
  // instead of the database's current default.
  const QString on = QStringLiteral(" on ") +
                     QuoteName(aIndex.DataSpace.isEmpty() ? QStringLiteral("PRIMARY") : aIndex.DataSpace);
  if (constraint) {
    return QStringLiteral("alter table ") + tableName(aIndex.Schema, aIndex.Table) +
           QStringLiteral(" add constraint ") + QuoteName(aIndex.Name) +
           (aIndex.PrimaryKey ? QStringLiteral(" primary key ") : QStringLiteral(" unique ")) + kind + QStringLiteral(" (") +
           keys.join(QStringLiteral(", ")) + QStringLiteral(") with (") + settings.join(QStringLiteral(", ")) +
           u')' + on;
  }
  QString sql = QStringLiteral("create ") + (aIndex.Unique ? QStringLiteral("unique ") : QString()) + kind +
                QStringLiteral(" index ") + QuoteName(aIndex.Name) + QStringLiteral(" on ") +
                tableName(aIndex.Schema, aIndex.Table) + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + u')';
  if (!included.isEmpty())
    sql += QStringLiteral(" include (") + included.join(QStringLiteral(", ")) + u')';
  if (!aIndex.Filter.isEmpty())
    sql += QStringLiteral(" where ") + aIndex.Filter;
  return sql + QStringLiteral(" with (") + settings.join(QStringLiteral(", ")) + u')' + on;
}

QString TdmConvertQueries::DropForeignKeyStatement(const TSqlServerForeignKey &aKey)
{
  return QStringLiteral("alter table ") + tableName(aKey.Schema, aKey.Table) + QStringLiteral(" drop constraint ") +
         QuoteName(aKey.Name);
}

// The two column lists must have the same length and order, since the server pairs them by
// position. A key that was not trusted is added with nocheck, so existing rows that break it do
// not stop the conversion; a trusted one is checked again and stays trusted.
QString TdmConvertQueries::AddForeignKeyStatement(const TSqlServerForeignKey &aKey)
{
  QString sql = QStringLiteral("alter table ") + tableName(aKey.Schema, aKey.Table) +
                (aKey.NotTrusted ? QStringLiteral(" with nocheck") : QStringLiteral(" with check")) +
                QStringLiteral(" add constraint ") + QuoteName(aKey.Name) + QStringLiteral(" foreign key (") +
                columnList(aKey.Columns) + QStringLiteral(") references ") +
                tableName(aKey.RefSchema, aKey.RefTable) + QStringLiteral(" (") + columnList(aKey.RefColumns) + u')';
  // NO_ACTION is the server's default and gets no clause. The comparison ignores case. An empty
  // action would not count as the default, so the field must hold the catalog's description.
  if (aKey.OnDelete.compare(QStringLiteral("NO_ACTION"), Qt::CaseInsensitive) != 0)
    sql += QStringLiteral(" on delete ") + referentialAction(aKey.OnDelete);
  if (aKey.OnUpdate.compare(QStringLiteral("NO_ACTION"), Qt::CaseInsensitive) != 0)
    sql += QStringLiteral(" on update ") + referentialAction(aKey.OnUpdate);
  return sql;
}

// Works with pointers into aCatalog, which stay valid because the catalog is not changed during
// the call. An empty column list yields no statements, as an index or foreign key counts only
// through a converted table.
QStringList TdmConvertQueries::aqConvertDB_Statements(const TSqlServerCatalog &aCatalog)
{
  // Tables in the order their first converted column comes, with the
  // columns of each.
  QStringList tableOrder;
  // Grouping by table lets one table's indexes be dropped and rebuilt once around its column
  // changes, however many columns it has.
  QHash<QString, std::vector<const TSqlServerColumn *>> columnsOf;
  QSet<QString> convertedColumns;
  for (const TSqlServerColumn &c : aCatalog.Columns) {
    const QString key = tableKey(c.Schema, c.Table);
    if (!columnsOf.contains(key))
      tableOrder << key;
    columnsOf[key].push_back(&c);
    // Column names are lowered here and in the index lookup below; both sides must do the same or
    // an index would be missed and then block its column.
    convertedColumns.insert(key + QChar(0) + c.Column.toLower());
  }
  const QSet<QString> tables(tableOrder.begin(), tableOrder.end());

  // A key or index over a converted column blocks the column's change.
  QHash<QString, std::vector<const TSqlServerIndex *>> indexesOf;
  // Indexes that hold no converted column are left alone. Included columns count as well as keys,
  // because either blocks the change.
  for (const TSqlServerIndex &i : aCatalog.Indexes) {
    const QString key = tableKey(i.Schema, i.Table);
    bool touches = false;
    for (const TSqlServerIndexColumn &c : i.Columns)
      touches = touches || convertedColumns.contains(key + QChar(0) + c.Column.toLower());
    if (touches)
      indexesOf[key].push_back(&i);
  }

  // A foreign key on either side of a converted table is dropped and added
  // again: it may hold a converted column or point at a rebuilt key.
  std::vector<const TSqlServerForeignKey *> keys;
  for (const TSqlServerForeignKey &f : aCatalog.ForeignKeys)
    if (tables.contains(tableKey(f.Schema, f.Table)) || tables.contains(tableKey(f.RefSchema, f.RefTable)))
      keys.push_back(&f);

  QStringList out;
  // Foreign keys go before the index drops of the first table: a primary key or unique constraint
  // cannot be dropped while a foreign key still refers to it, even from another table.
  for (const TSqlServerForeignKey *f : keys)
    out << DropForeignKeyStatement(*f);
  for (const QString &table : tableOrder) {
    // The value is a copy, so sorting it leaves the hash alone; a table without affected indexes
    // gives an empty list.
    std::vector<const TSqlServerIndex *> indexes = indexesOf.value(table);
    // Nonclustered indexes go before the clustered one and come back after
    // it, so that none is rebuilt twice.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [](const TSqlServerIndex *a, const TSqlServerIndex *b) { return a->Type > b->Type; });
    for (const TSqlServerIndex *i : indexes)
      out << DropIndexStatement(*i);
    for (const TSqlServerColumn *c : columnsOf.value(table))
      out << AlterColumnStatement(*c);
    // Walking the sorted list backwards puts the clustered index first. With A clustered and B and
    // C not, the drops run B, C, A and the rebuilds A, C, B.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
      out << CreateIndexStatement(**it);
  }
  // Added only after the last table is done, because a key needs matching column types on both
  // sides and its referenced key back in place.
  for (const TSqlServerForeignKey *f : keys) {
    out << AddForeignKeyStatement(*f);
    // Adding a constraint leaves it enabled, so one that was disabled has to be switched off again
    // in a statement of its own.
    if (f->Disabled)
      out << QStringLiteral("alter table ") + tableName(f->Schema, f->Table) + QStringLiteral(" nocheck constraint ") +
                 QuoteName(f->Name);
  }
  return out;
}

QString TdmConvertQueries::aqConvertDB_SQLServer(const TSqlServerCatalog &aCatalog,
                                                 const TSqlServerPasswordUpdate &aPasswords)
{
  QStringList lines{QStringLiteral("set xact_abort on;"), QStringLiteral("begin transaction;")};
  for (const QString &s : aqConvertDB_Statements(aCatalog))
    lines << QStringLiteral("exec sp_executesql ") + NLiteral(s) + u';';
  // Refreshed after the column changes, because a view keeps its own record of column types and
  // would go on reporting the old ones.
  for (const QString &v : aCatalog.Views)
    lines << QStringLiteral("exec sp_refreshview ") + NLiteral(v) + u';';
  // Without a password update the batch carries only the structural changes.
  if (aPasswords.Present) {
    // The old values were read in the same state this condition tests: a
    // database already stamped keeps its (already re-encoded) passwords.
    const QString major = SQLExponentNumber(aPasswords.MinMajor);
    const QString minor = SQLExponentNumber(aPasswords.MinMinor);
    // A null version counts as 0 and so as below the stamp. With a stamp of 9 and 2, a database at
    // 9 and 1 passes the test and one at 9 and 2 does not. The placeholders are filled in this
    // literal alone; the passwords are joined on afterwards, so a percent sign in them is not
    // taken for a placeholder.
    lines << QStringLiteral("if exists (select 1 from [dbo].[QV_UTIL] where isnull(UT_MINVER_MAJOR, 0) < %1 or "
                            "(isnull(UT_MINVER_MAJOR, 0) = %1 and isnull(UT_MINVER_MINOR, 0) < %2))")
                 .arg(major, minor)
          << QStringLiteral("begin")
          << QStringLiteral("  update [dbo].[QV_UTIL] set UT_MDP = ") + NLiteral(aPasswords.MDP) + u';'
          << QStringLiteral("  if exists (select 1 from [dbo].[QV_OPTIONS] where OP_CODE = 11005)")
          << QStringLiteral("    update [dbo].[QV_OPTIONS] set OP_NAME = N'LDAPPassword', OP_VALUE = ") +
                 NLiteral(aPasswords.LDAPPassword) + QStringLiteral(" where OP_CODE = 11005;")
          << QStringLiteral("  else")
          << QStringLiteral("    insert into [dbo].[QV_OPTIONS] (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) select "
                            "coalesce(max(OP_KEY), 0) + 1, N'LDAPPassword', ") +
                 NLiteral(aPasswords.LDAPPassword) + QStringLiteral(", 11005 from [dbo].[QV_OPTIONS];")
          << QStringLiteral("  update [dbo].[QV_UTIL] set UT_MINVER_MAJOR = %1, UT_MINVER_MINOR = %2;")
                 .arg(major, minor)
          << QStringLiteral("end");
  }
  // Reached only if no earlier statement failed, since xact_abort ends the batch at a run-time
  // error.
  lines << QStringLiteral("commit transaction;");
  return lines.join(QStringLiteral("\r\n"));
}
