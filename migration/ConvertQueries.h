#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the SQL Server conversion needs of a database's catalog, one struct
// per catalog row kind. The rows are read by the queries below and the
// batch is built from them, so that every name goes through QUOTENAME's
// rules and every key is rebuilt as the kind it was.
struct TSqlServerColumn
{
  QString Schema;
  QString Table;
  QString Column;
  int SystemTypeId = 0; // 35 text, 167 varchar, 175 char
  int MaxLength = 0;    // bytes; -1 for (max)
  QString Collation;
  bool Nullable = true;
};

struct TSqlServerIndexColumn
{
  QString Column;
  bool Descending = false;
  bool Included = false;
};

struct TSqlServerIndex
{
  QString Schema;
  QString Table;
  QString Name;
  int Type = 2; // 1 clustered, 2 nonclustered
  bool PrimaryKey = false;
  bool UniqueConstraint = false;
  bool Unique = false;
  bool PadIndex = false;
  int FillFactor = 0;
  bool IgnoreDupKey = false;
  bool AllowRowLocks = true;
  bool AllowPageLocks = true;
  QString Filter;    // filter_definition of a filtered index, else empty
  QString DataSpace; // file group; PRIMARY when empty
  std::vector<TSqlServerIndexColumn> Columns;
};

struct TSqlServerForeignKey
{
  QString Schema;
  QString Table;
  QString Name;
  QString RefSchema;
  QString RefTable;
  QStringList Columns;
  QStringList RefColumns;
  QString OnDelete = QStringLiteral("NO_ACTION"); // delete_referential_action_desc
  QString OnUpdate = QStringLiteral("NO_ACTION");
  bool Disabled = false;
  bool NotTrusted = false;
};

struct TSqlServerCatalog
{
  std::vector<TSqlServerColumn> Columns; // single-byte text columns only
  std::vector<TSqlServerIndex> Indexes;  // every index of the user tables
  std::vector<TSqlServerForeignKey> ForeignKeys;
  QStringList Views; // schema-qualified, already quoted
};

// The stored passwords as they are to be written with the conversion, and
// the stamp; written only while the database's minimum major version is
// below the stamp.
struct TSqlServerPasswordUpdate
{
  bool Present = false;
  QString MDP;          // new stored form of UT_MDP
  QString LDAPPassword; // new stored form of option 11005
  double MinMajor = 9;
  double MinMinor = 2;
};

// The conversion SQL of SQL Server: the catalog queries and the batch.
class TdmConvertQueries
{
public:
  // The already-Unicode test: how many columns of user tables are text,
  // varchar or char.
  static QString aqFieldCount_SQLServer();
  // Catalog reads; their column order is what ReadCatalog expects.
  static QString ColumnsQuery();
  static QString IndexesQuery();
  static QString IndexColumnsQuery();
  static QString ForeignKeysQuery();
  static QString ForeignKeyColumnsQuery();
  static QString ViewsQuery();

  // QUOTENAME of a name: in brackets, a closing bracket doubled.
  static QString QuoteName(const QString &aName);
  // An N'...' literal.
  static QString NLiteral(const QString &aText);

  // The Unicode type of a column: nvarchar(n)/nchar(n) up to 4000
  // characters, nvarchar(max) for text, (max) and anything longer.
  static QString NewType(const TSqlServerColumn &aColumn);
  static QString AlterColumnStatement(const TSqlServerColumn &aColumn);
  static QString DropIndexStatement(const TSqlServerIndex &aIndex);
  static QString CreateIndexStatement(const TSqlServerIndex &aIndex);
  static QString DropForeignKeyStatement(const TSqlServerForeignKey &aKey);
  static QString AddForeignKeyStatement(const TSqlServerForeignKey &aKey);

  // The statements of the conversion in the order they run: foreign keys
  // touching a converted table dropped; per table its indexes over
  // converted columns dropped, the columns altered, the indexes made
  // again; the foreign keys added again; the views refreshed.
  static QStringList aqConvertDB_Statements(const TSqlServerCatalog &aCatalog);
  // The whole batch as one text: one transaction that rolls back on the
  // first error (XACT_ABORT), each statement through sp_executesql, the
  // passwords and stamp written inside it.
  static QString aqConvertDB_SQLServer(const TSqlServerCatalog &aCatalog, const TSqlServerPasswordUpdate &aPasswords);
};
