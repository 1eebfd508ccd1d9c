#pragma once

#include "QVDB.h"
#include "QVSchemaInfo.h"

#include <QString>
#include <QStringList>

#include <span>

// A key in a step's table of keys; a foreign key names its parent.
struct TQVStepKey
{
  const char *Table;
  const char *Name;
  const char *Field;
  const char *Parent = nullptr;
  const char *ParentField = nullptr;
};

// Rows of the report dictionary a step writes: tables with their aliases,
// fields (flags selectable, searchable, sortable, auto-search, mandatory)
// and inner joins on one "=".
struct TQVDictTable
{
  const char *Table;
  const char *Alias;
};
struct TQVDictField
{
  const char *Table;
  const char *Field;
  const char *Alias;
  const char *Type;
  const char *Flags = "TTTFF";
};
struct TQVDictJoin
{
  const char *Table1;
  const char *Table2;
  const char *Field1;
  const char *Field2;
};

// Widening a text column: how each engine spells it.
enum class TQVWidenForm { None, OracleModify, AlterColumn, AlterColumnBare, AlterColumnType, MySQLModify };

// The base of every upgrade step. A step brings a database from one schema
// level to the next: it makes what is missing, moves the data, and writes
// its version last, only when everything before succeeded.
//
// A step may meet a database that an earlier run left half done (MariaDB
// commits every DDL statement at once, so a failed step keeps the tables it
// made). Every object is therefore made only when the catalogue says it is
// missing, every data move skips rows that are already there, and the
// version stamp is the last statement: a second run completes the step.
//
// Where the engine can roll back DDL (PostgreSQL, SQLite, SQL Server) the
// whole step runs in one transaction. Elsewhere the data moves run in a
// transaction of their own after the DDL. The first failed statement stops
// the step; nothing after it runs, and UpdateDB returns the step's message
// with the engine's error.
class TQVDBUpgradeStep : public TQVDB
{
public:
  TQVDBUpgradeStep(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
                   const QString &aLogFileName);
  ~TQVDBUpgradeStep() override;

  // Runs the keys the step has defined (DefineKeys) that are missing, on
  // tables that are there: for adding every key again after a bulk copy.
  void CreateStepKeys();

  // The minimum client version this step stamps; a negative major for the
  // early steps that stamp none.
  virtual double VersionMajor() const { return -1; }
  virtual double VersionMinor() const { return 0; }

  // The "ALTER TABLE t ADD " or "ADD COLUMN " head of a column addition.
  static QString AddColumnPrefix(TADOProviderType aProvider, const QString &aTableName);
  // The statement that widens a text column, or empty where the engine
  // keeps no lengths or has no form for it.
  // PostgreSQL widens only once the views showing the column are dropped
  // (aViewsDropped).
  static QString WidenColumnSQL(TADOProviderType aProvider, const QString &aTableName, const QString &aColumn,
                                int aSize, bool aAllowNull, bool aViewsDropped = false);
  // The engine rolls back table definitions with the rest of a transaction.
  static bool TransactionalDDL(TADOProviderType aProvider);

protected:
  // Statements run on a live database, where the catalogue can be asked;
  // in file mode every statement is written.
  bool Live() const;
  bool Failed() const { return fErrorFlag; }

  // Opens the step's own transaction where the engine rolls back DDL.
  void BeginStep();
  // The same at the start of an UpdateDB: keeps whether the database is
  // new and whether the step shows its progress, then opens the step and
  // sets the progress bar's end (none where aProgressMax is negative).
  void BeginStep(bool aNewDB, bool aUseProgressBarScreen, int aProgressMax);
  // Stamps the version when nothing failed, commits or rolls back, and
  // gives the step's result: empty, or aFailureText with the first error.
  QString FinishStep(const QString &aFailureText);
  // A data phase: a transaction on every engine (nested in the step's own
  // where there is one). EndData commits when nothing failed, rolls back
  // otherwise, and answers whether it committed.
  void BeginData();
  bool EndData();

  // RunStatement, skipped once the step has failed.
  bool Run(const QString &aStatement);
  // A statement that may fail harmlessly (dropping what may not be there):
  // not logged, not flagged, and under a savepoint inside a transaction.
  bool RunOptional(const QString &aStatement);

  // Tables are defined with TQVDB::DefineTable ("KEY int; NAME str 50 N").
  void DefinePrimary(const QString &aTable, const QString &aName, const QString &aField);
  void DefineForeign(const QString &aTable, const QString &aName, const QString &aField, const QString &aParent,
                     const QString &aParentField);
  void DefineIndex(const QString &aName, const QString &aTable, const QString &aFields);
  void DefineView(const QString &aName, const QString &aSQL);

  // Runs the model: tables that are missing (with their keys on SQLite),
  // views made afresh, then the keys and indexes that are missing. Stops at
  // the first failure. The lists are emptied afterwards.
  void RunModel();
  // Runs only the model's keys (missing ones) and empties that list.
  void RunModelConstraints();
  // Every table, view, key and index of the model is on the database (what
  // the catalogue cannot tell counts as there). The lists are emptied.
  bool ModelPresent();
  // The text column is as wide as a step widens it, or the engine keeps no
  // width a step could change.
  bool ColumnWidened(const QString &aTableName, const QString &aColumn, int aSize);

  // Adds a column when it is missing. aRefTable/aRefField make it a foreign
  // key in the same statement on SQLite, which cannot add one later.
  bool AddColumn(const QString &aTableName, const QString &aColumn, TFieldType aType, int aSize = 0,
                 const QString &aRefName = {}, const QString &aRefTable = {}, const QString &aRefField = {});
  // Widens a text column to aSize; never narrows one already wider.
  bool WidenColumn(const QString &aTableName, const QString &aColumn, int aSize, bool aAllowNull,
                   bool aViewsDropped = false);
  void DropView(const QString &aViewName);

  // Probes: the catalogue first, then a statement under a savepoint.
  bool HasTable(const QString &aTableName);
  bool HasColumn(const QString &aTableName, const QString &aColumn);
  bool HasView(const QString &aViewName);
  // A unique key on a table that may hold repeats: the table is there and
  // the key is not yet. Where the catalogue cannot be read the step cannot
  // tell that the key is missing, and making it twice would fail: false,
  // which leaves it to a script.
  static bool UniqueKeyDue(TQVADOConnection *aADOCon, const QString &aTable, const QString &aKey);
  // Makes such a key unless it is there: on an existing database the
  // repeats go first (aFoldRepeatsSQL, as task aFoldTask), with the table
  // locked on PostgreSQL so that nobody adds one between the fold and the
  // key; then the key's statements (as task aKeyTask). The step's result,
  // aFailureText with the first error.
  QString AddUniqueKey(bool aNewDB, const QString &aTable, const QString &aKey, const QString &aFoldRepeatsSQL,
                       const QStringList &aCreateKeySQL, const QString &aFoldTask, const QString &aKeyTask,
                       const QString &aFailureText);

  // The first column of the first row of a query, or aDefault.
  int ScalarInt(const QString &aSQL, int aDefault = 0);
  // The same with a value bound to each "?" of the query.
  int ScalarInt(const QString &aSQL, const QVariantList &aValues, int aDefault);
  // The query's first column has a row with a count above 0.
  bool AnyRow(const QString &aSQL, const QVariantList &aValues = {});

  // Drops one key when it is there, in the engine's words (MariaDB names
  // no primary key and drops a foreign key as such).
  void DropKey(const QString &aTable, const QString &aName, bool aPrimary);

  // A step's keys from its tables: the primary keys, and the foreign keys
  // when asked for; DropKeyTable drops the foreign keys, then the primary.
  void DefineKeyTable(std::span<const TQVStepKey> aPrimary, std::span<const TQVStepKey> aForeign, bool aWithForeign);
  void DropKeyTable(std::span<const TQVStepKey> aPrimary, std::span<const TQVStepKey> aForeign);
  void WriteDictionary(std::span<const TQVDictTable> aTables, std::span<const TQVDictField> aFields,
                       std::span<const TQVDictJoin> aJoins);

  // Report dictionary rows, written only when not yet there.
  void DictTable(const QString &aTable, const QString &aAlias);
  void DictField(const QString &aTable, const QString &aField, const QString &aAlias, const QString &aType,
                 const QString &aFlags = QStringLiteral("TTTFF"));
  void DictJoin(const QString &aTable1, const QString &aTable2, const QString &aField1, const QString &aField2);
  // An opportunity filter field of that name, unless one is there.
  void AddOppFilterField(const QString &aName, const QString &aType, const QString &aAlias);

  // Makes every property definition's contact view afresh, with its
  // opportunity view once the opportunity tables are there, and their
  // report dictionary rows.
  void RebuildPropertyViews(bool aOpportunityViews);

  // Gives every row of the table that aWhere selects a new control GUID
  // (and the further assignments of aExtraSet), one row at a time with the
  // percentage on the progress window when the step was asked to show it.
  void FillControls(const QString &aTable, const QString &aKey, const QString &aControl, const QString &aWhere,
                    const QString &aExtraSet = {});

  // The columns of a table or view as the engine reports them.
  QStringList ColumnsOf(const QString &aTable);
  // Copies the rows of an older table into its successor, column by column
  // in their order (the older tables were copied with "select *"), leaving
  // out rows whose key (the first column) is already there.
  void CopyRows(const QString &aSource, const QString &aTarget);

  // The contact view made afresh as the database creation makes it.
  void RebuildContactView();

  TQVSchemaInfo Catalog() const { return TQVSchemaInfo(fADOCon); }

  bool fStepTransaction = false;
  // CreateStepKeys: keys of tables the database lacks are left out.
  bool fOnlyTablesThere = false;
};
