/*
 * Supplies the common tools of the schema upgrade steps: transactions, checked statements,
 * existence tests and SQL text that differs by engine. A step opens with BeginStep, changes the
 * schema through Run or by filling the model and calling RunModel, and ends with FinishStep, which
 * stamps the version and commits or rolls back. The shared fErrorFlag turns the statements after a
 * failure into no-ops. Live() separates work on a database from a run that only writes a script,
 * where existence tests answer no and the creating statements are written out. The tests let a
 * step run again where part of its work is already done.
 */
#include "QVDBUpgradeStep.h"

#include "DataDictionary.h"
#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDBManager.h"
#include "QVItem.h"
#include "QVPropertyDef.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// What differs by engine in the upgrade steps. SQLite keeps a table's keys
// in its create text: they cannot be added afterwards.
struct StepSQLRow
{
  TADOProviderType Type;
  // The blanks at both ends belong to the text, because AddColumnPrefix joins it to the table name
  // and the column without adding its own.
  const char *AddColumn; // after "ALTER TABLE t"
  // Decides whether BeginStep puts the whole step into one transaction. Where it is false, schema
  // changes made before a failure stay, and the existence tests carry a repeated run past them.
  bool TransactionalDDL;
  // None makes WidenColumnSQL return an empty text, which WidenColumn takes as nothing to do and
  // not as an error.
  TQVWidenForm Widen;
  bool KeysInTableText;
};

// Db2, Sybase and Pervasive take the column additions their own manuals
// give; an unknown engine gets none, so its step fails with the engine's
// word in the log rather than guessing.
constexpr StepSQLRow kStepSQL[] = {
    {ptOracle, " ADD ", false, TQVWidenForm::OracleModify, false},
    {ptMSSQL, " ADD ", true, TQVWidenForm::AlterColumn, false},
    {ptDb2, " ADD COLUMN ", false, TQVWidenForm::AlterColumnBare, false},
    {ptSybase, " ADD ", false, TQVWidenForm::AlterColumn, false},
    {ptPervasive, " ADD ", false, TQVWidenForm::AlterColumn, false},
    {ptJET, " ADD ", false, TQVWidenForm::AlterColumn, false},
    {ptPostgreSQL, " ADD COLUMN ", true, TQVWidenForm::None, false},
    {ptUnknownProvider, " ", false, TQVWidenForm::None, false},
    {ptMySQL, " ADD COLUMN ", false, TQVWidenForm::MySQLModify, false},
    {ptACE, " ADD ", false, TQVWidenForm::None, false},
    {ptSQLite, " ADD COLUMN ", true, TQVWidenForm::None, true},
};
static_assert(std::size(kStepSQL) == ptSQLite + 1, "one row per provider");

const StepSQLRow &rowOf(TADOProviderType aType)
{
  for (const StepSQLRow &r : kStepSQL)
    if (r.Type == aType)
      return r;
  // This indexes by the enumerator's value, so the rows must stay in the order of the enumeration.
  // The static_assert above guards their number.
  return kStepSQL[ptUnknownProvider];
}

} // namespace

TQVDBUpgradeStep::TQVDBUpgradeStep(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar,
                                   TQVDBTaskLabel *aTaskLabel, const QString &aLogFileName)
    : TQVDB(aADOCon, aLogFileName)
{
  fProgressBar = aProgressBar;
  fTaskLabel = aTaskLabel;
  fSQLOutputFile = QStringLiteral("QVDBCreate.txt");
}

TQVDBUpgradeStep::~TQVDBUpgradeStep()
{
  // A step left by an exception must not leave its transaction open.
  if (fStepTransaction && fADOCon && fADOCon->InTransaction())
    fADOCon->RollbackTrans();
}

QString TQVDBUpgradeStep::AddColumnPrefix(TADOProviderType aProvider, const QString &aTableName)
{
  return QStringLiteral("ALTER TABLE ") + aTableName + QLatin1String(rowOf(aProvider).AddColumn);
}

bool TQVDBUpgradeStep::TransactionalDDL(TADOProviderType aProvider)
{
  return rowOf(aProvider).TransactionalDDL;
}

// An empty result means that the engine gets no widening statement. For a nullable column C of
// table T and size 80, SQL Server gets: alter table T alter column C varchar(80) null.
QString TQVDBUpgradeStep::WidenColumnSQL(TADOProviderType aProvider, const QString &aTableName,
                                         const QString &aColumn, int aSize, bool aAllowNull, bool aViewsDropped)
{
  const QString head = QStringLiteral("alter table ") + aTableName;
  const QString size = QString::number(aSize);
  // SQL Server's ALTER COLUMN does not keep NOT NULL unless it is restated, so aAllowNull must
  // match the column as it stands. The Oracle, Db2 and PostgreSQL forms do not mention nulls and
  // leave them alone.
  const QString nulls = aAllowNull ? QStringLiteral(" null") : QStringLiteral(" not null");
  // PostgreSQL changes no column that a view shows; only a step that has
  // dropped the views first widens there.
  const TQVWidenForm form =
      aProvider == ptPostgreSQL && aViewsDropped ? TQVWidenForm::AlterColumnType : rowOf(aProvider).Widen;
  switch (form) {
  case TQVWidenForm::None:
    return {};
  case TQVWidenForm::OracleModify:
    return head + QStringLiteral(" modify ") + aColumn + QStringLiteral(" varchar2(") + size + QLatin1Char(')');
  case TQVWidenForm::AlterColumn:
    return head + QStringLiteral(" alter column ") + aColumn + QStringLiteral(" varchar(") + size +
           QLatin1Char(')') + nulls;
  case TQVWidenForm::AlterColumnBare:
    return head + QStringLiteral(" alter column ") + aColumn + QStringLiteral(" set data type varchar(") + size +
           QLatin1Char(')');
  case TQVWidenForm::AlterColumnType:
    return head + QStringLiteral(" alter column ") + aColumn + QStringLiteral(" type varchar(") + size +
           QLatin1Char(')');
  case TQVWidenForm::MySQLModify: {
    // MODIFY restates the whole column: the model's text keeps its
    // character set and its nulls.
    TDBField f;
    f.SetFieldName(aColumn);
    f.SetFieldType(ftString);
    f.SetStringSize(aSize);
    f.SetAllowNull(aAllowNull);
    return head + QStringLiteral(" MODIFY COLUMN ") + f.GenerateSQL(aProvider);
  }
  }
  return {};
}

// A run that only writes a script is not live even when the connection is open.
bool TQVDBUpgradeStep::Live() const
{
  return fRunType != rtFile && fADOCon && fADOCon->Connected();
}

// ---------------------------------------------------------------------------
// Transactions

void TQVDBUpgradeStep::BeginStep()
{
  // The flag keeps the result of BeginTrans, so FinishStep and the destructor end only a
  // transaction that this step started.
  if (Live() && TransactionalDDL(ProviderType()))
    fStepTransaction = fADOCon->BeginTrans();
}

void TQVDBUpgradeStep::BeginStep(bool aNewDB, bool aUseProgressBarScreen, int aProgressMax)
{
  fNewDB = aNewDB;
  fUseProgressBarScreen = aUseProgressBarScreen;
  BeginStep();
  // A negative maximum leaves the progress range as it was.
  if (aProgressMax >= 0)
    SetProgressMax(aProgressMax);
}

// Unlike BeginStep, this does not ask whether the engine can undo schema changes, since row
// changes can be grouped either way. EndData must follow to commit or roll back.
void TQVDBUpgradeStep::BeginData()
{
  if (Live())
    fADOCon->BeginTrans();
}

bool TQVDBUpgradeStep::EndData()
{
  // With no open transaction there is nothing to end, and the answer just tells whether the step
  // is still without error.
  if (!Live() || !fADOCon->InTransaction())
    return !fErrorFlag;
  if (fErrorFlag) {
    fADOCon->RollbackTrans();
    return false;
  }
  if (!fADOCon->CommitTrans()) {
    Fail(QStringLiteral("COMMIT"), tr("The changes could not be committed."));
    return false;
  }
  return true;
}

QString TQVDBUpgradeStep::FinishStep(const QString &aFailureText)
{
  // A statement whose failure the step may pass over (dropping what may
  // not be there) can be the one the connection was lost on.
  if (!fErrorFlag && fADOCon && fADOCon->Killed())
    Fail(QString(), tr("The connection to the database was lost."));
  // The stamp is the last statement, so a database is never marked at a
  // level whose work is not all there.
  if (!fErrorFlag && VersionMajor() >= 0) {
    // A negative major version means that the step has no level to stamp.
    SetTask(tr("Updating database version"));
    SetMinVersion(VersionMajor(), VersionMinor());
  }
  if (fStepTransaction) {
    // Cleared before the transaction is ended, so that the destructor does not try to roll it back
    // a second time.
    fStepTransaction = false;
    if (fErrorFlag) {
      fADOCon->RollbackTrans();
      WriteLogEntry(QString(), tr("Rolling back changes"));
    } else if (!fADOCon->CommitTrans()) {
      // A failed commit becomes the step's error, so the text returned below is not empty although
      // the statements themselves ran.
      Fail(QStringLiteral("COMMIT"), tr("The changes could not be committed."));
    }
  }
  if (!fErrorFlag)
    return {};
  QString text = aFailureText;
  if (!FirstError().isEmpty())
    text += QStringLiteral("\n\n") + FirstError();
  return text;
}

// ---------------------------------------------------------------------------
// Statements

bool TQVDBUpgradeStep::Run(const QString &aStatement)
{
  // After the first failure the later statements are neither run nor written to the script, so a
  // step can issue them in a row without checking each result.
  if (fErrorFlag)
    return false;
  return RunStatement(aStatement);
}

// Neither looks at fErrorFlag nor sets it, so a failure shows only in the returned value. Without
// a live database the statement goes to the script and counts as done.
bool TQVDBUpgradeStep::RunOptional(const QString &aStatement)
{
  if (fRunType != rtDB)
    WriteScriptLine(aStatement);
  if (!Live())
    return true;
  return fADOCon->ExecuteSQLRetryable(aStatement)->ExecSuccess;
}

int TQVDBUpgradeStep::ScalarInt(const QString &aSQL, int aDefault)
{
  return ScalarInt(aSQL, QVariantList{}, aDefault);
}

// The default stands for a run that is not live, a failed statement, an empty result and a NULL
// alike. No error is recorded, so callers must choose a default that suits all four.
int TQVDBUpgradeStep::ScalarInt(const QString &aSQL, const QVariantList &aValues, int aDefault)
{
  if (!Live())
    return aDefault;
  auto action =
      aValues.isEmpty() ? fADOCon->ExecuteSQLRetryable(aSQL) : fADOCon->ExecuteBoundSQLRetryable(aSQL, aValues);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First() || ds->Field(0).IsNull())
    return aDefault;
  return ds->Field(0).AsInteger();
}

// An unknown answer from the catalog counts as not due at both tests: a table that cannot be
// confirmed is taken as missing, and an index that cannot be checked is taken as present.
bool TQVDBUpgradeStep::UniqueKeyDue(TQVADOConnection *aADOCon, const QString &aTable, const QString &aKey)
{
  const TQVSchemaInfo info(aADOCon);
  if (!info.TableExists(aTable).value_or(false))
    return false;
  return !info.IndexExists(aTable, aKey).value_or(true);
}

QString TQVDBUpgradeStep::AddUniqueKey(bool aNewDB, const QString &aTable, const QString &aKey,
                                       const QString &aFoldRepeatsSQL, const QStringList &aCreateKeySQL,
                                       const QString &aFoldTask, const QString &aKeyTask, const QString &aFailureText)
{
  BeginStep();
  SetProgressMax(2);
  // Here an unknown answer counts as not done, so the key creation is tried.
  const bool done = Live() && Catalog().IndexExists(aTable, aKey).value_or(false);
  if (!done) {
    // A new database has no repeats to fold.
    if (!aNewDB) {
      SetTask(aFoldTask);
      // The folding gets its own data transaction, so repeats are folded completely or not at all
      // before the key is built.
      BeginData();
      // PostgreSQL allows LOCK TABLE only inside a transaction, so this must follow BeginData. The
      // mode holds off other writers but not plain reads, so no new repeats arrive while the old
      // ones are folded.
      if (Live() && ProviderType() == ptPostgreSQL)
        Run(QStringLiteral("LOCK TABLE ") + aTable + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
      Run(aFoldRepeatsSQL);
      EndData();
    }
    SetTask(aKeyTask);
    // A unique key cannot be built while repeats remain, so this comes after the folding. If the
    // folding failed, Run does nothing here.
    for (const QString &sql : aCreateKeySQL)
      Run(sql);
  }
  return FinishStep(aFailureText);
}

// The statement has to select a count, not the rows themselves. A query that fails reads as 0, so
// the caller then goes on to insert its row.
bool TQVDBUpgradeStep::AnyRow(const QString &aSQL, const QVariantList &aValues)
{
  return ScalarInt(aSQL, aValues, 0) > 0;
}

bool TQVDBUpgradeStep::HasTable(const QString &aTableName)
{
  if (!Live())
    return false;
  // The catalog's answer is used when it has one; otherwise a count on the table serves as the
  // test, and success means that the table exists.
  if (auto known = Catalog().TableExists(aTableName))
    return *known;
  return fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT COUNT(*) FROM ") + aTableName)->ExecSuccess;
}

bool TQVDBUpgradeStep::HasView(const QString &aViewName)
{
  if (!Live())
    return false;
  if (auto known = Catalog().ViewExists(aViewName))
    return *known;
  return fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT COUNT(*) FROM ") + aViewName)->ExecSuccess;
}

bool TQVDBUpgradeStep::HasColumn(const QString &aTableName, const QString &aColumn)
{
  if (!Live())
    return false;
  if (auto known = Catalog().ColumnExists(aTableName, aColumn))
    return *known;
  // The false condition makes the engine resolve the column name without returning a row.
  return fADOCon
      ->ExecuteSQLRetryable(QStringLiteral("SELECT ") + aColumn + QStringLiteral(" FROM ") + aTableName +
                            QStringLiteral(" WHERE 1 = 0"))
      ->ExecSuccess;
}

// ---------------------------------------------------------------------------
// The model

void TQVDBUpgradeStep::DefinePrimary(const QString &aTable, const QString &aName, const QString &aField)
{
  // The Define methods only fill the model. RunModel turns it into statements, ModelPresent checks
  // it against the catalog, and both empty it afterwards.
  fDB->Constraints()->NewPrimary(aTable, aName, aField);
}

void TQVDBUpgradeStep::DefineForeign(const QString &aTable, const QString &aName, const QString &aField,
                                     const QString &aParent, const QString &aParentField)
{
  fDB->Constraints()->NewForeign(aTable, aName, aField, aParent, aParentField);
}

void TQVDBUpgradeStep::DefineIndex(const QString &aName, const QString &aTable, const QString &aFields)
{
  fDB->Indexes()->New(aName, aTable, aFields);
}

void TQVDBUpgradeStep::DefineView(const QString &aName, const QString &aSQL)
{
  fDB->Views()->New(aName, aSQL);
}

// Tables come first, because views, keys and indexes refer to them. Each loop ends at the first
// error, but the lists are emptied in any case, so the next definitions start from an empty model.
void TQVDBUpgradeStep::RunModel()
{
  const TADOProviderType provider = ProviderType();
  TDBTableList *tables = fDB->Tables();
  for (int i = 0; i < tables->Count() && !fErrorFlag; ++i) {
    TDBTable *t = tables->Items(i);
    // A table that exists is left as it is; its columns are not compared with the model.
    if (!HasTable(t->TableName()))
      Run(t->GenerateSQL());
  }
  TDBViewList *views = fDB->Views();
  for (int i = 0; i < views->Count() && !fErrorFlag; ++i) {
    const TDBView *v = views->Items(i);
    // A view holds no data: an older text is replaced by the current one.
    DropView(v->ViewName());
    Run(v->GenerateSQL(provider));
  }
  RunModelConstraints();
  TDBIndexList *indexes = fDB->Indexes();
  for (int i = 0; i < indexes->Count() && !fErrorFlag; ++i) {
    const TDBIndex *x = indexes->Items(i);
    std::optional<bool> exists;
    if (Live())
      exists = Catalog().IndexExists(x->IndexTable(), x->IndexName());
    // When the catalog cannot tell, the index is created, and a failure then counts as the step's
    // error.
    if (!exists.value_or(false))
      Run(x->GenerateSQL());
  }
  tables->Clear();
  views->Clear();
  indexes->Clear();
}

void TQVDBUpgradeStep::RunModelConstraints()
{
  TDBConstraintList *constraints = fDB->Constraints();
  // On SQLite the loop passes over the constraints, yet the list is still emptied at the end.
  const bool inline_ = rowOf(ProviderType()).KeysInTableText;
  for (int i = 0; i < constraints->Count() && !fErrorFlag; ++i) {
    const TDBConstraint *c = constraints->Items(i);
    if (inline_)
      continue; // written with the table
    std::optional<bool> exists;
    if (Live())
      exists = Catalog().ConstraintExists(c->TableName(), c->ConstraintName(), c->ConstraintType() == dbctPrimary);
    if (exists.value_or(false))
      continue;
    // Active only under CreateStepKeys. A key is passed over without an error when its table, its
    // parent table or its child column is missing; a key without a parent table skips that part of
    // the test. A script run cannot look anything up and writes the key regardless.
    if (fOnlyTablesThere && Live() &&
        (!HasTable(c->TableName()) || (!c->ParentTable().isEmpty() && !HasTable(c->ParentTable())) ||
         (!c->ChildKeyField().isEmpty() && !HasColumn(c->TableName(), c->ChildKeyField()))))
      continue;
    const QString sql = c->GenerateSQL();
    if (!sql.isEmpty())
      Run(sql);
  }
  constraints->Clear();
}

// Asks whether everything in the model exists, without changing the database. Unknown answers
// count as present, the opposite of RunModel, so only a confirmed gap gives false. The model is
// emptied here too and must be defined again before RunModel.
bool TQVDBUpgradeStep::ModelPresent()
{
  bool present = Live();
  TQVSchemaInfo info = Catalog();
  TDBTableList *tables = fDB->Tables();
  for (int i = 0; i < tables->Count() && present; ++i)
    present = info.TableExists(tables->Items(i)->TableName()).value_or(true);
  TDBViewList *views = fDB->Views();
  for (int i = 0; i < views->Count() && present; ++i)
    present = info.ViewExists(views->Items(i)->ViewName()).value_or(true);
  TDBConstraintList *constraints = fDB->Constraints();
  // SQLite's keys were written with the table, so the table test stands for them.
  if (!rowOf(ProviderType()).KeysInTableText)
    for (int i = 0; i < constraints->Count() && present; ++i) {
      const TDBConstraint *c = constraints->Items(i);
      present = info.ConstraintExists(c->TableName(), c->ConstraintName(), c->ConstraintType() == dbctPrimary)
                    .value_or(true);
    }
  TDBIndexList *indexes = fDB->Indexes();
  for (int i = 0; i < indexes->Count() && present; ++i)
    present = info.IndexExists(indexes->Items(i)->IndexTable(), indexes->Items(i)->IndexName()).value_or(true);
  tables->Clear();
  views->Clear();
  constraints->Clear();
  indexes->Clear();
  return present;
}

bool TQVDBUpgradeStep::ColumnWidened(const QString &aTableName, const QString &aColumn, int aSize)
{
  // Where the engine has no widening statement the column counts as wide enough, otherwise the
  // step would be due on every check. PostgreSQL falls under this because the call does not say
  // that the views are dropped.
  if (WidenColumnSQL(ProviderType(), aTableName, aColumn, aSize, true).isEmpty())
    return true;
  const std::optional<int> length = Catalog().ColumnLength(aTableName, aColumn);
  // For a wanted size of 80, a length of 50 gives false, while 100, an unknown length and 0 (a
  // long text) give true.
  return !length || *length == 0 || *length >= aSize;
}

bool TQVDBUpgradeStep::AddColumn(const QString &aTableName, const QString &aColumn, TFieldType aType, int aSize,
                                 const QString &aRefName, const QString &aRefTable, const QString &aRefField)
{
  if (fErrorFlag)
    return false;
  // Only the name is looked for; an existing column of another type or size also counts as done.
  if (HasColumn(aTableName, aColumn))
    return true;
  const TADOProviderType provider = ProviderType();
  TDBField f;
  f.SetFieldName(aColumn);
  f.SetFieldType(aType);
  f.SetStringSize(aSize);
  // Rows already in the table have no value for the new column, so it has to accept NULL.
  f.SetAllowNull(true);
  QString sql = AddColumnPrefix(provider, aTableName) + f.GenerateSQL(provider);
  // SQLite can take the foreign key only together with the column. For the other engines the
  // reference arguments are ignored here, and the key has to be defined as a constraint.
  if (!aRefTable.isEmpty() && rowOf(provider).KeysInTableText)
    sql += QStringLiteral(" constraint ") + aRefName + QStringLiteral(" references ") + aRefTable +
           QStringLiteral(" (") + aRefField + QLatin1Char(')');
  return Run(sql);
}

bool TQVDBUpgradeStep::WidenColumn(const QString &aTableName, const QString &aColumn, int aSize, bool aAllowNull,
                                   bool aViewsDropped)
{
  if (fErrorFlag)
    return false;
  const QString sql = WidenColumnSQL(ProviderType(), aTableName, aColumn, aSize, aAllowNull, aViewsDropped);
  // No statement for this engine means success, so a step can call this without asking for the
  // provider.
  if (sql.isEmpty())
    return true;
  // An unknown length does not stop the statement here, whereas ColumnWidened takes it as wide
  // enough.
  if (Live()) {
    const std::optional<int> length = Catalog().ColumnLength(aTableName, aColumn);
    // Already as wide (or a long text without a length): nothing to do.
    if (length && (*length == 0 || *length >= aSize))
      return true;
  }
  return Run(sql);
}

void TQVDBUpgradeStep::DropView(const QString &aViewName)
{
  if (Live()) {
    // Only a clear no from the catalog skips the drop. This matters on PostgreSQL, which refuses
    // further statements in a transaction after one has failed, until it is rolled back.
    if (auto known = Catalog().ViewExists(aViewName); known && !*known)
      return;
  }
  RunOptional(QStringLiteral("DROP VIEW ") + aViewName);
}

// ---------------------------------------------------------------------------
// Seed rows that a second run must not write twice

void TQVDBUpgradeStep::DictTable(const QString &aTable, const QString &aAlias)
{
  if (fErrorFlag)
    return;
  // The lookup needs a live database; a script run writes the insert without it.
  if (Live() && AnyRow(QStringLiteral("select count(*) from ") + ReportTableNames().Table +
                           QStringLiteral(" where TA_TABLENAME = ?"),
                       {aTable}))
    return;
  Run(TDD::GenTableInsertSQL(aTable, aAlias));
}

void TQVDBUpgradeStep::DictField(const QString &aTable, const QString &aField, const QString &aAlias,
                                 const QString &aType, const QString &aFlags)
{
  if (fErrorFlag)
    return;
  if (Live() && AnyRow(QStringLiteral("select count(*) from ") + ReportTableNames().Field +
                           QStringLiteral(" where FE_TABLENAME = ? and FE_FIELDNAME = ?"),
                       {aTable, aField}))
    return;
  // Passes the flags one character at a time, so aFlags must hold at least five characters.
  auto flag = [&aFlags](int i) { return QString(aFlags.at(i)); };
  Run(TDD::GenFieldInsertSQL(aTable, aField, aAlias, aType, flag(0), flag(1), flag(2), flag(3), flag(4)));
}

void TQVDBUpgradeStep::DictJoin(const QString &aTable1, const QString &aTable2, const QString &aField1,
                                const QString &aField2)
{
  if (fErrorFlag)
    return;
  // The ordered pair of tables identifies a join. One between the same two tables over other
  // fields counts as already there.
  if (Live() && AnyRow(QStringLiteral("select count(*) from ") + ReportTableNames().Join +
                           QStringLiteral(" where JO_TABLENAME1 = ? and JO_TABLENAME2 = ?"),
                       {aTable1, aTable2}))
    return;
  Run(TDD::GenJoinInsertSQL(aTable1, aTable2, QStringLiteral("dajtInner"), aField1, QStringLiteral("="), aField2));
}

// MAX without GROUP BY yields one row even from an empty table, so exactly one row is inserted:
// its key is 1 in an empty table and 42 when the highest is 41.
void TQVDBUpgradeStep::AddOppFilterField(const QString &aName, const QString &aType, const QString &aAlias)
{
  if (fErrorFlag)
    return;
  if (Live() &&
      AnyRow(QStringLiteral("select count(*) from QV_OPPORTUNITY_FILTER_FIELD where OU_FIELD_NAME = ?"), {aName}))
    return;
  // The key is taken in the statement itself, so the text also serves a
  // script file.
  Run(QStringLiteral("insert into QV_OPPORTUNITY_FILTER_FIELD (OU_KEY, OU_FIELD_NAME, OU_FIELD_TYPE, "
                     "OU_FIELD_ALIAS) select COALESCE(MAX(OU_KEY), 0) + 1, ") +
      SQLQuotedStr(aName) + QStringLiteral(", ") + SQLQuotedStr(aType) + QStringLiteral(", ") + SQLQuotedStr(aAlias) +
      QStringLiteral(" from QV_OPPORTUNITY_FILTER_FIELD"));
}

void TQVDBUpgradeStep::RebuildPropertyViews(bool aOpportunityViews)
{
  // The definitions are read from the database, so a run that only writes a script has nothing to
  // build the views from.
  if (fErrorFlag || !Live())
    return;
  TQVDBDataFiller filler(fADOCon);
  TQVPropDefsList defs;
  if (!filler.FillPropDefList(&defs)) {
    Fail(QStringLiteral("select * from QV_PID"), defs.ExecError());
    return;
  }
  auto query = fADOCon->MakeQuery();
  const TADOProviderType provider = ProviderType();
  for (int i = 0; i < defs.Count() && !fErrorFlag; ++i) {
    TQVPropDef *def = defs.GetPropDef(i);
    // Opportunity views are saved by the definition itself through the query. The others are
    // dropped first, so that an older view is not in the way, and then go through Run, which also
    // honours the run type.
    if (aOpportunityViews) {
      if (!def->SaveViewToDB(query.get()))
        Fail(def->ViewName(), def->ExecError());
    } else {
      DropView(def->ViewName());
      Run(def->ViewSQLTextFor(provider));
    }
    // The dictionary rows are written only once the view was built without error.
    if (!fErrorFlag && !def->SaveDataDictionaryData(query.get()))
      Fail(def->ViewName(), def->ExecError());
  }
}

// Gives each row that aWhere selects a new control value of its own. aExtraSet is placed right
// after the control's placeholder, so it must begin with a comma when not empty and hold no
// placeholder, since only the control and the key are bound.
void TQVDBUpgradeStep::FillControls(const QString &aTable, const QString &aKey, const QString &aControl,
                                    const QString &aWhere, const QString &aExtraSet)
{
  if (fErrorFlag || !Live())
    return;
  const QString select = QStringLiteral("SELECT ") + aKey + QStringLiteral(" FROM ") + aTable +
                         QStringLiteral(" WHERE ") + aWhere;
  auto action = fADOCon->ExecuteSQLRetryable(select);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds) {
    Fail(select, action->ExecErrors);
    return;
  }
  const int total = ds->RecordCount();
  int done = 0;
  for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next()) {
    // Generated inside the loop, because one UPDATE over all rows would give them the same value.
    const QString control = TQVGUID::GenerateControl();
    const qint64 key = ds->Field(0).AsLargeInt();
    const QString head =
        QStringLiteral("UPDATE ") + aTable + QStringLiteral(" SET ") + aControl + QStringLiteral(" = ");
    const QString tail = aExtraSet + QStringLiteral(" WHERE ") + aKey + QStringLiteral(" = ");
    QString error;
    if (!fADOCon->ExecuteBoundSQL(head + QLatin1Char('?') + tail + QLatin1Char('?'), {control, key}, error))
      Fail(head + QLatin1Char('?') + tail + QString::number(key), error);
    // A script file can hold only literal text.
    else if (fRunType == rtBoth)
      WriteScriptLine(head + SQLQuotedStr(control) + tail + QString::number(key));
    if (fUseProgressBarScreen)
      ShowProgressPercent(++done, total);
  }
}

// Reads the names from an empty result, in the table's own order. The list is empty when the run
// is not live or the table cannot be read.
QStringList TQVDBUpgradeStep::ColumnsOf(const QString &aTable)
{
  QStringList columns;
  if (!Live())
    return columns;
  auto action = fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT * FROM ") + aTable + QStringLiteral(" WHERE 1 = 0"));
  if (action->ExecSuccess && action->DataSet())
    for (const QString &c : action->DataSet()->FieldNames())
      columns << c.toUpper();
  return columns;
}

void TQVDBUpgradeStep::CopyRows(const QString &aSource, const QString &aTarget)
{
  if (fErrorFlag)
    return;
  if (!Live()) {
    // Without a database the columns cannot be read, so the script gets the plain copy, which
    // needs both tables to have the same columns in the same order.
    Run(QStringLiteral("INSERT INTO ") + aTarget + QStringLiteral(" SELECT * FROM ") + aSource);
    return;
  }
  const QStringList from = ColumnsOf(aSource);
  const QStringList to = ColumnsOf(aTarget);
  // Columns are paired by position, not by name, up to the shorter list. With 5 columns in the
  // source and 7 in the target, the first 5 are filled and the other 2 are left out of the INSERT.
  const int n = std::min(from.size(), to.size());
  if (n == 0) {
    Fail(QStringLiteral("SELECT * FROM ") + aSource, tr("The columns of %1 and %2 could not be read.").arg(aSource, aTarget));
    return;
  }
  QStringList source;
  for (int i = 0; i < n; ++i)
    source << QStringLiteral("o.") + from.at(i);
  // The first column of both tables serves as the key: a source row whose value is already in the
  // target is skipped, so a repeated run adds only what is missing.
  Run(QStringLiteral("INSERT INTO ") + aTarget + QStringLiteral(" (") + to.mid(0, n).join(QStringLiteral(", ")) +
      QStringLiteral(") SELECT ") + source.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + aSource +
      QStringLiteral(" o WHERE NOT EXISTS (SELECT 1 FROM ") + aTarget + QStringLiteral(" n WHERE n.") + to.at(0) +
      QStringLiteral(" = o.") + from.at(0) + QLatin1Char(')'));
}

void TQVDBUpgradeStep::RebuildContactView()
{
  if (fErrorFlag)
    return;
  TQVDBManager manager(fADOCon, nullptr, nullptr, fLogFileName, fSQLOutputFile);
  manager.SetRunType(fRunType);
  // Passed on only when a provider was set explicitly; otherwise the manager works it out for
  // itself.
  if (fProviderType != ptUnknownProvider)
    manager.SetProviderType(fProviderType);
  manager.UpdateContactView();
  // The manager keeps an error flag of its own, so a failure has to be carried over here or
  // FinishStep would still stamp the version.
  if (manager.ErrorFlag())
    Fail(QStringLiteral("QV_CONTACT"), manager.FirstError());
}

void TQVDBUpgradeStep::DefineKeyTable(std::span<const TQVStepKey> aPrimary, std::span<const TQVStepKey> aForeign,
                                      bool aWithForeign)
{
  // Primary keys are defined first, because a foreign key can refer only to a key that already
  // exists.
  for (const TQVStepKey &k : aPrimary)
    DefinePrimary(QString::fromLatin1(k.Table), QString::fromLatin1(k.Name), QString::fromLatin1(k.Field));
  if (aWithForeign)
    for (const TQVStepKey &k : aForeign)
      DefineForeign(QString::fromLatin1(k.Table), QString::fromLatin1(k.Name), QString::fromLatin1(k.Field),
                    QString::fromLatin1(k.Parent), QString::fromLatin1(k.ParentField));
}

void TQVDBUpgradeStep::DropKeyTable(std::span<const TQVStepKey> aPrimary, std::span<const TQVStepKey> aForeign)
{
  // Foreign keys go first, the reverse of the creation, since engines commonly refuse to drop a
  // primary key that is still referred to.
  for (const TQVStepKey &k : aForeign)
    DropKey(QString::fromLatin1(k.Table), QString::fromLatin1(k.Name), false);
  for (const TQVStepKey &k : aPrimary)
    DropKey(QString::fromLatin1(k.Table), QString::fromLatin1(k.Name), true);
}

void TQVDBUpgradeStep::DropKey(const QString &aTable, const QString &aName, bool aPrimary)
{
  // SQLite cannot drop a key apart from its table, so the call passes without doing anything or
  // raising an error.
  if (rowOf(ProviderType()).KeysInTableText)
    return;
  // When the catalog cannot tell, the drop is tried, and a failure then counts as the step's
  // error.
  if (Live() && !Catalog().ConstraintExists(aTable, aName, aPrimary).value_or(true))
    return;
  const QString head = QStringLiteral("ALTER TABLE ") + aTable;
  // MySQL's primary key is dropped without a name and its foreign keys by a clause of their own;
  // the other engines drop both kinds by constraint name.
  if (ProviderType() == ptMySQL)
    Run(head + (aPrimary ? QStringLiteral(" drop primary key") : QStringLiteral(" drop foreign key ") + aName));
  else
    Run(head + QStringLiteral(" drop constraint ") + aName);
}

void TQVDBUpgradeStep::CreateStepKeys()
{
  // Set for this one call only, so that a later RunModel again reports a missing table as an
  // error. Tables, views and indexes in the model are not touched.
  fOnlyTablesThere = true;
  RunModelConstraints();
  fOnlyTablesThere = false;
}

void TQVDBUpgradeStep::WriteDictionary(std::span<const TQVDictTable> aTables, std::span<const TQVDictField> aFields,
                                       std::span<const TQVDictJoin> aJoins)
{
  // Each row goes through a helper that looks for it first, so on a live database a repeated call
  // adds only the missing entries.
  for (const TQVDictTable &t : aTables)
    DictTable(QString::fromLatin1(t.Table), QString::fromLatin1(t.Alias));
  for (const TQVDictField &f : aFields)
    DictField(QString::fromLatin1(f.Table), QString::fromLatin1(f.Field), QString::fromLatin1(f.Alias),
              QString::fromLatin1(f.Type), QString::fromLatin1(f.Flags));
  for (const TQVDictJoin &j : aJoins)
    DictJoin(QString::fromLatin1(j.Table1), QString::fromLatin1(j.Table2), QString::fromLatin1(j.Field1),
             QString::fromLatin1(j.Field2));
}
