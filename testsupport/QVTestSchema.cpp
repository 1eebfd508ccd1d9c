#include "QVTestSchema.h"

#include "QVDBFiledMailKey.h"
#include "QVDBGroupMemberKey.h"
#include "QVDBKeySources.h"
#include "QVDBNameLinkKey.h"
#include "QVDBPrimaryKey.h"
#include "QVDBManager.h"
#include "QVRowSecurity.h"
#include "QVTextColumns.h"
#include "QVTestEngines.h"
#include "VZDB.h"

#include <gtest/gtest.h>

#include <QHash>
#include <memory>

// The tables of a test are those a database gets from the database
// manager: its base tables with their keys and indexes come from the
// manager's own definitions.
//
// The upgrade steps make their tables as they run, with no model a test
// could read beforehand; the tables and columns they add are therefore
// written here once more, in the one place below (marked "Step tables"),
// and the database layer's tests check them column for column against a
// created database on every engine.

namespace {

// Columns in the notation of TQVDB::DefineTable. The first column is the
// primary key unless PrimaryKey names the columns.
struct TableDef
{
  const char *Name;
  const char *Columns;
  const char *PrimaryKey = nullptr;
};

// --- Step tables: the tables of the upgrade steps -----------------------
constexpr TableDef kStepTables[] = {
    {"QV_EMAIL", "EM_KEY int; EM_NA_KEY int; EM_DESCRIPTION str 50 N; EM_EMAIL str 254 N; EM_RO int; "
                 "AD_CONTROL str 36; AD_TIMESTAMP dt N"},
    {"QV_SECURITY", "SE_KEY int; SE_LD_KEY int; SE_QV_KEY int; SE_QV_TABLE str 30; SE_RIGHTS int"},
    {"QV_LDAP", "LD_KEY int; LD_DN str 254"},
    {"QV_CALLLIST_NAME", "CL_KEY int; CL_GR_KEY int; CL_NA_KEY int; CL_HI_KEY int N; CL_CONTROL str 36; "
                         "CL_TIMESTAMP dt N"},
    {"QV_FILTER_TEMPLATE", "FT_KEY int; FT_NAME str 254"},
    {"QV_FILTER_FIELD", "FF_KEY int; FF_FIELD_NAME str 254; FF_FIELD_TYPE str 25; FF_FIELD_ALIAS str 254"},
    {"QV_FILTER_DETAIL", "FD_KEY int; FD_FT_KEY int; FD_FF_KEY int; FD_OPERATOR str 50"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_KEY int; FP_PI_KEY int; FP_FT_KEY int; FP_OPERATOR str 50"},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY int; OF_NAME str 254"},
    {"QV_OPPORTUNITY_FILTER_FIELD", "OU_KEY int; OU_FIELD_NAME str 254; OU_FIELD_TYPE str 25; OU_FIELD_ALIAS str 254"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_KEY int; OI_OF_KEY int; OI_OU_KEY int; OI_OPERATOR str 50"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_KEY int; OL_PI_KEY int; OL_OF_KEY int; OL_OPERATOR str 50"},
    {"QV_OPPORTUNITY_TYPE", "OY_KEY int; OY_NAME str 254"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_KEY int; OT_OY_KEY int N; OT_TIMESTAMP dt N; OT_BEGIN_DATE dt N; "
                                "OT_END_DATE dt N; OT_CREATOR str 254 N; OT_OPP_CODE str 254 N"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_KEY int; PL_OT_KEY int; PL_PT_KEY int; PL_ORDER int"},
    {"QV_OPPORTUNITY_STATUS", "OS_KEY int; OS_DESCRIPTION str 254 N; OS_TYPE int N; OS_ACTIVE int N; "
                              "OS_ORDER int N; OS_CONTROL str 36 N; OS_TIMESTAMP dt N"},
    {"QV_OPPORTUNITY_RULES", "OR_KEY int; OR_OS_KEY int; OR_BCOLOR str 20 N; OR_FCOLOR str 20 N; OR_AGE int N; "
                             "OR_CONTROL str 36 N; OR_TIMESTAMP dt N"},
    {"QV_OPPORTUNITIES", "OO_KEY int; OO_NA_KEY int; OO_OT_KEY int N; OO_SUBMITTED_BY str 254; OO_STATUS str 254; "
                         "OO_CREATED_DATE dt N; OO_MODIFIED_DATE dt N; OO_DOLLAR_DISCUSSED float N; "
                         "OO_DOLLAR_CLOSED float N; OO_SUBMITTED_BY_EMAIL str 254 N; OO_EST_DATE dt N; "
                         "OO_CONTROL str 36 N; OO_OS_KEY int N; OO_STATUS_CHANGED dt N"},
    {"QV_OPPORTUNITY_HISTORY", "OH_KEY int; OH_OO_KEY int; OH_NO_KEY int; OH_TYPE int; OH_DATE dt; "
                               "OH_SUBJECT str 250 N; OH_CREATOR str 250 N; OH_MSGINFO str 254 N; OH_CONTROL str 36; "
                               "OH_TIMESTAMP dt N"},
    {"QV_OPPORTUNITY_EVENT", "OE_KEY int; OE_OO_KEY int; OE_TYPE int; OE_EXT_ID str 254 N; OE_EXT_TIMESTAMP dt N; "
                             "OE_BEGIN_DATE dt N; OE_END_DATE dt N; OE_PRIORITY int N; OE_PHONE str 250 N; "
                             "OE_SUBJECT str 250 N; OE_CREATOR str 250 N; OE_LOCATION str 250 N; OE_MEMO str 1000 N; "
                             "OE_CONTROL str 36; OE_TIMESTAMP dt N; OE_TASKCOMPLETED int N"},
    {"QV_OPPORTUNITY_PDATA", "RD_KEY int; RD_OO_KEY int; RD_PI_KEY int; RD_DATE dt N; RD_FLOAT float N; "
                             "RD_INT int N; RD_VARCHAR str 250 N; RD_CONTROL str 36; RD_TIMESTAMP dt N"},
    {"QV_ETFOLDERS", "EF_KEY int; EF_PARENT_KEY int N; EF_DESC str 254 N; EF_CONTROL str 36 N; EF_TIMESTAMP dt N"},
    {"QV_EMAILTEMPLATE", "ET_KEY int; ET_EF_KEY int; ET_DESC str 254 N; ET_CREATOR str 254 N; ET_SUBJECT str 254 N; "
                         "ET_HEADERS str 254 N; ET_PLAINTEXT str 2000 N; ET_HTMLTEXT str 2000 N; "
                         "ET_PRIVATE_FLAG int N; ET_ACTIVE int N; ET_CONTROL str 36 N; ET_CREATION_DATE dt N; "
                         "ET_TIMESTAMP dt N"},
    {"QV_DDMODULE", "MO_KEY int; MO_NAME str 254"},
    {"QV_DDMODULE_ENTRY", "ME_KEY int; ME_MO_KEY int; ME_TYPE int N; ME_URL str 254 N"},
    {"QV_APP_LAUNCHER", "AL_KEY int; AL_DESCRIPTION str 75 N; AL_PATH str 2000 N; AL_CMDLINE str 2000 N; "
                        "AL_STARTIN str 2000 N; AL_SHOWSTATE int N; AL_HOTKEY str 25 N"},
    {"QV_CSA", "CS_KEY int; CS_NAME str 50; CS_HEIGHT int; CS_ORDER int"},
    {"QV_IV_INVOICE", "IIN_KEY int; IIN_NA_KEY int; IIN_CREATION_DATE dt N; IIN_SEND1_NA_KEY int N; "
                      "IIN_SEND2_NA_KEY int N; IIN_SEND3_NA_KEY int N; IIN_SEND4_NA_KEY int N; IIN_SEND5_NA_KEY int N; "
                      "IIN_SEND6_NA_KEY int N; IIN_SALESREP str 254 N; IIN_DESC str 254 N; IIN_NUMBER str 50 N; "
                      "IIN_CREATOR str 254 N; IIN_PO_NUMBER str 50 N; IIN_SIGNED_INVOICE dt N; IIN_COLLECTED dt N; "
                      "IIN_PAYMENT_TERMS str 254 N; IIN_EXP_DATE dt N; IIN_INVOICE_DATE dt N; "
                      "IIN_SIGNED_INVOICE_PATH str 254 N; IIN_CONTROL str 36"},
    {"QV_IV_ENTRY", "IEN_KEY int; IEN_IIN_KEY int; IEN_OO_KEY int N; IEN_IPR_KEY int N; IEN_DESC str 254 N; "
                    "IEN_BASE_PRICE float N; IEN_UNIT_PRICE float N; IEN_MONTHS int N; IEN_QUANTITY int N; "
                    "IEN_MARKDOWN_PERCENT float N; IEN_QUANTITY_SHIPPED int N; IEN_DATE_SHIPPED dt N; "
                    "IEN_OVERRIDE int N; IEN_STATUS str 50 N; IEN_CONTROL str 36"},
    {"QV_IV_LICENSE_HEADER", "ILH_KEY int; ILH_NA_KEY int; ILH_IPF_KEY int N; ILH_ORIGINATION_DATE dt N; "
                             "ILH_CONTROL str 36"},
    {"QV_IV_LICENSE_DETAIL", "ILD_KEY int; ILD_ILH_KEY int; ILD_IEN_KEY int N; ILD_PURCHASE_DATE dt N; "
                             "ILD_PRICE float N; ILD_EXPIRATION_DATE dt N; ILD_QUAN int N; ILD_CONTROL str 36"},
    {"QV_IV_PRODUCT", "IPR_KEY int; IPR_PRODUCT_ID int N; IPR_PRODUCT_NAME str 254 N; IPR_PRODUCT_NAME2 str 254 N; "
                      "IPR_QUANTITY_ON_HAND int N; IPR_BASE_PRICE float N; IPR_UNIT_PRICE float N; "
                      "IPR_MAX_MARKDOWN_PERCENT float N; IPR_PRODUCT_TYPE str 50 N; IPR_CONTROL str 36"},
    {"QV_IV_PRODUCT_FAMILY", "IPF_KEY int; IPF_FAMILY_DESC str 254 N; IPF_LICENSE_DELIVERY_TEMPLATE str 254 N; "
                             "IPF_CONTROL str 36"},
    {"QV_OPTIONS", "OP_KEY int; OP_NAME str 254; OP_VALUE str 254 N; OP_CODE int"},
    {"QV_TYPES", "TY_KEY int; TY_TABLE_NAME str 250; TY_CODE int; TY_DESC str 250"},
    {"QV_RB_TABLE", "TA_TABLENAME str 50; TA_TABLEALIAS str 50"},
    {"QV_RB_FIELD", "FE_TABLENAME str 50; FE_FIELDNAME str 50; FE_FIELDALIAS str 50; FE_DATATYPE str 50; "
                    "FE_SELECTABLE str 1 N; FE_SEARCHABLE str 1 N; FE_SORTABLE str 1 N; FE_AUTOSEARCH str 1 N; "
                    "FE_MANDATORY str 1 N",
     "FE_TABLENAME, FE_FIELDNAME"},
    {"QV_RB_JOIN", "JO_TABLENAME1 str 50; JO_TABLENAME2 str 50; JO_JOINTYPE str 50 N; JO_FIELDNAMES1 str 254 N; "
                   "JO_OPERATORS str 60 N; JO_FIELDNAMES2 str 254 N",
     "JO_TABLENAME1, JO_TABLENAME2"},

};

// --- Step tables: columns the upgrade steps add to base tables ----------
constexpr TableDef kStepColumns[] = {
    {"QV_NAME_LINK", "NL_CONTROL str 36 N; NL_TIMESTAMP dt N"},
    {"QV_FILTER", "FI_OUTPUT int N"},
    {"QV_PTAB", "PT_ORDER int N"},
    {"QV_PTAB_PID", "PP_ORDER int N"},
    {"QV_UTIL", "UT_MDP str 254 N; UT_MINVER_MAJOR float N; UT_MINVER_MINOR float N"},
};

// --- Step tables: their foreign keys -------------------------------------
struct ForeignKeyDef
{
  const char *Table;
  const char *Column;
  const char *RefTable;
  const char *RefColumn;
};

constexpr ForeignKeyDef kStepForeignKeys[] = {
    {"QV_FILTER_DETAIL", "FD_FT_KEY", "QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_FILTER_DETAIL", "FD_FF_KEY", "QV_FILTER_FIELD", "FF_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_FT_KEY", "QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_OF_KEY", "QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_OU_KEY", "QV_OPPORTUNITY_FILTER_FIELD", "OU_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_OF_KEY", "QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY"},
    {"QV_OPPORTUNITIES", "OO_OT_KEY", "QV_OPPORTUNITY_TEMPLATE", "OT_KEY"},
    {"QV_OPPORTUNITIES", "OO_OS_KEY", "QV_OPPORTUNITY_STATUS", "OS_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_OY_KEY", "QV_OPPORTUNITY_TYPE", "OY_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_OT_KEY", "QV_OPPORTUNITY_TEMPLATE", "OT_KEY"},
    {"QV_OPPORTUNITY_HISTORY", "OH_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_EVENT", "OE_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_PDATA", "RD_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_RULES", "OR_OS_KEY", "QV_OPPORTUNITY_STATUS", "OS_KEY"},
    {"QV_CALLLIST_NAME", "CL_GR_KEY", "QV_GROUPS", "GR_KEY"},
    {"QV_ETFOLDERS", "EF_PARENT_KEY", "QV_ETFOLDERS", "EF_KEY"},
    {"QV_EMAILTEMPLATE", "ET_EF_KEY", "QV_ETFOLDERS", "EF_KEY"},
    {"QV_DDMODULE_ENTRY", "ME_MO_KEY", "QV_DDMODULE", "MO_KEY"},
    {"QV_IV_ENTRY", "IEN_IIN_KEY", "QV_IV_INVOICE", "IIN_KEY"},
    {"QV_IV_LICENSE_DETAIL", "ILD_ILH_KEY", "QV_IV_LICENSE_HEADER", "ILH_KEY"},
    {"QV_OPPORTUNITY_PDATA", "RD_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_PT_KEY", "QV_PTAB", "PT_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_PI_KEY", "QV_PID", "PI_KEY"},
};

// Dropping tables that others still refer to, per engine: the statements
// around the drops, and the drop itself (%1 = table).
struct DropRow
{
  TADOProviderType Provider;
  const char *BeforeDrop;
  const char *Drop;
  const char *AfterDrop;
};

constexpr DropRow kDrops[] = {
    {ptSQLite, "PRAGMA foreign_keys = OFF", "DROP TABLE IF EXISTS %1", "PRAGMA foreign_keys = ON"},
    {ptPostgreSQL, "", "DROP TABLE IF EXISTS %1 CASCADE", ""},
    {ptMySQL, "SET FOREIGN_KEY_CHECKS = 0", "DROP TABLE IF EXISTS %1", "SET FOREIGN_KEY_CHECKS = 1"},
};

const DropRow *dropsFor(TADOProviderType aProvider)
{
  for (const DropRow &r : kDrops)
    if (r.Provider == aProvider)
      return &r;
  return nullptr;
}

QString bareName(QString aName)
{
  return aName.remove(QLatin1Char('"')).toUpper();
}

// The name a table is created under: the report tables as the connection
// names them for its provider, every other table bare.
QString tableName(const QString &aBare, TADOProviderType aProvider)
{
  if (!aBare.startsWith(QLatin1String("QV_RB_")) || aProvider == ptJET || aProvider == ptMySQL)
    return aBare;
  return QLatin1Char('"') + aBare + QLatin1Char('"');
}

// Every table a test may ask for, with its keys and indexes, in one model
// of the provider: the manager's base objects and the step tables.
class FullModel
{
public:
  explicit FullModel(TADOProviderType aProvider)
      : fJob(nullptr, nullptr, nullptr, QStringLiteral("QVTestSchema.vzl"), QString())
  {
    fJob.SetProviderType(aProvider);
    fJob.CreateTables();
    fJob.CreateKeys(true);
    fJob.CreateIndexes();
    for (const TableDef &t : kStepColumns)
      fJob.DefineTable(QString::fromLatin1(t.Name), QString::fromLatin1(t.Columns));
    TDB *db = fJob.DB();
    for (const TableDef &t : kStepTables) {
      const QString bare = QString::fromLatin1(t.Name);
      const QString name = tableName(bare, aProvider);
      TDBTable *table = fJob.DefineTable(name, QString::fromLatin1(t.Columns));
      const QString key = t.PrimaryKey ? QString::fromLatin1(t.PrimaryKey) : table->FieldList()->Items(0)->FieldName();
      db->Constraints()->NewPrimary(name, QStringLiteral("PK_") + bare, key);
    }
    QHash<QString, int> numbers;
    for (const ForeignKeyDef &fk : kStepForeignKeys) {
      const QString table = QString::fromLatin1(fk.Table);
      const int n = ++numbers[table];
      db->Constraints()->NewForeign(table, QStringLiteral("FK_%1_%2").arg(table).arg(n), QString::fromLatin1(fk.Column),
                                    QString::fromLatin1(fk.RefTable), QString::fromLatin1(fk.RefColumn));
    }
  }

  TDB *DB() const { return fJob.DB(); }
  TDBTable *Table(const QString &aBare) const
  {
    TDBTableList *tables = DB()->Tables();
    for (int i = 0; i < tables->Count(); ++i)
      if (bareName(tables->Items(i)->TableName()) == aBare)
        return tables->Items(i);
    return nullptr;
  }

private:
  TQVDBManager fJob;
};

// The requested tables with every table another one refers to before it.
QStringList creationOrder(const TDB &aModel, const QStringList &aNames)
{
  TDBConstraintList *constraints = const_cast<TDB &>(aModel).Constraints();
  QStringList pending = aNames;
  QStringList ordered;
  while (!pending.isEmpty()) {
    bool progressed = false;
    for (int i = 0; i < pending.size(); ++i) {
      bool ready = true;
      for (int c = 0; c < constraints->Count(); ++c) {
        const TDBConstraint *k = constraints->Items(c);
        const QString parent = bareName(k->ParentTable());
        if (k->ConstraintType() == dbctForeign && bareName(k->TableName()) == pending[i] && parent != pending[i] &&
            pending.contains(parent))
          ready = false;
      }
      if (ready) {
        ordered << pending.takeAt(i);
        progressed = true;
        break;
      }
    }
    if (!progressed) { // a cycle: keep the given order
      ordered << pending;
      break;
    }
  }
  return ordered;
}

// A model of the requested tables alone: their columns, primary keys,
// indexes, and the foreign keys whose referred table is requested too, so
// that a test that needs one table gets it without its neighbours.
std::unique_ptr<TDB> requestedModel(TADOProviderType aProvider, const QStringList &aBare, bool &aKnown)
{
  const FullModel full(aProvider);
  auto model = std::make_unique<TDB>(aProvider);
  aKnown = true;
  const QStringList ordered = creationOrder(*full.DB(), aBare);
  for (const QString &bare : ordered) {
    const TDBTable *source = full.Table(bare);
    if (!source) {
      ADD_FAILURE() << "no definition of table " << bare.toStdString();
      aKnown = false;
      return model;
    }
    TDBTable *table = model->Tables()->New();
    table->SetTableName(source->TableName());
    TDBFieldList *fields = const_cast<TDBTable *>(source)->FieldList();
    for (int i = 0; i < fields->Count(); ++i) {
      const TDBField *f = fields->Items(i);
      table->FieldList()->New(f->FieldName(), f->FieldType(), f->AllowNull(), f->StringSize());
    }
  }
  TDBConstraintList *constraints = full.DB()->Constraints();
  for (int i = 0; i < constraints->Count(); ++i) {
    const TDBConstraint *c = constraints->Items(i);
    if (!ordered.contains(bareName(c->TableName())))
      continue;
    if (c->ConstraintType() == dbctPrimary)
      model->Constraints()->NewPrimary(c->TableName(), c->ConstraintName(), c->PrimaryKeyField());
    else if (ordered.contains(bareName(c->ParentTable())))
      model->Constraints()->NewForeign(c->TableName(), c->ConstraintName(), c->ChildKeyField(), c->ParentTable(),
                                       c->ParentKeyField());
  }
  TDBIndexList *indexes = full.DB()->Indexes();
  for (int i = 0; i < indexes->Count(); ++i) {
    const TDBIndex *x = indexes->Items(i);
    if (ordered.contains(bareName(x->IndexTable())))
      model->Indexes()->New(x->IndexName(), x->IndexTable(), x->IndexField());
  }
  return model;
}

QStringList bareNames(const QStringList &aNames)
{
  QStringList bare;
  for (const QString &name : aNames)
    bare << bareName(name);
  return bare;
}

} // namespace

QStringList QVTestKnownTables()
{
  const FullModel full(ptSQLite);
  QStringList names;
  TDBTableList *tables = full.DB()->Tables();
  for (int i = 0; i < tables->Count(); ++i)
    names << bareName(tables->Items(i)->TableName());
  return names;
}

namespace {

// The statements of QVTestCreateTableStatements; aTables (where given)
// receives how many of the first ones make tables.
QStringList createStatements(TADOProviderType aProvider, const QStringList &aTableNames, int *aTables)
{
  bool known = false;
  const std::unique_ptr<TDB> model = requestedModel(aProvider, bareNames(aTableNames), known);
  if (!known)
    return {};
  // The order of a schema job: every table, then the keys (which SQLite
  // carries inside its tables), then the indexes.
  QStringList statements;
  for (int i = 0; i < model->Tables()->Count(); ++i)
    statements << model->Tables()->Items(i)->GenerateSQL();
  if (aTables)
    *aTables = int(statements.size());
  for (int i = 0; i < model->Constraints()->Count(); ++i) {
    const QString sql = model->Constraints()->Items(i)->GenerateSQL();
    if (!sql.isEmpty())
      statements << sql;
  }
  for (int i = 0; i < model->Indexes()->Count(); ++i)
    statements << model->Indexes()->Items(i)->GenerateSQL();
  // The membership, primary, company-link and filed-mail keys are made by
  // their upgrade steps, also in a new database.
  for (int i = 0; i < model->Tables()->Count(); ++i) {
    const QString table = bareName(model->Tables()->Items(i)->TableName());
    if (table == QLatin1String("QV_GROUP_NAME"))
      statements << TQVDBGroupMemberKey::CreateKeySQL();
    else if (table == QLatin1String("QV_PRIMARY"))
      statements << TQVDBPrimaryKey::CreateKeySQL();
    else if (table == QLatin1String("QV_NAME_LINK"))
      statements << TQVDBNameLinkKey::CreateKeySQL(aProvider);
    else if (table == QLatin1String("QV_HISTORY") && !TQVDBFiledMailKey::CreateKeySQL(aProvider).isEmpty())
      statements << TQVDBFiledMailKey::CreateKeySQL(aProvider);
  }
  return statements;
}

} // namespace

QStringList QVTestCreateTableStatements(TADOProviderType aProvider, const QStringList &aTableNames)
{
  return createStatements(aProvider, aTableNames, nullptr);
}

bool QVTestCreateTables(TQVADOConnection &aCon, const QStringList &aTableNames)
{
  const DropRow *drops = dropsFor(aCon.ProviderType());
  if (!drops) {
    ADD_FAILURE() << "no test tables for provider " << int(aCon.ProviderType());
    return false;
  }
  int tables = 0;
  const QStringList statements = createStatements(aCon.ProviderType(), aTableNames, &tables);
  if (statements.isEmpty())
    return false;
  const QStringList bare = bareNames(aTableNames);
  QString err;
  // The engine's key checks stay off while tables are dropped and made
  // again: a table made again must not be checked against keys of other
  // tables that refer to it before its own primary key exists.
  if (*drops->BeforeDrop)
    aCon.ExecuteSQL(QString::fromLatin1(drops->BeforeDrop), err);
  for (auto it = bare.crbegin(); it != bare.crend(); ++it)
    aCon.ExecuteSQL(QString::fromLatin1(drops->Drop).arg(tableName(*it, aCon.ProviderType())), err);
  bool ok = true;
  for (int i = 0; i < statements.size(); ++i) {
    const QString &sql = statements.at(i);
    // Once every table stands, MariaDB's keys are added with the checks on,
    // as the upgrade steps add them (the table copied): with the checks off
    // the server adds a key in place, which has been seen to fail at
    // random ("Incorrect options in FOREIGN KEY constraint") while other
    // tests change their databases on the same server.
    if (i == tables && aCon.ProviderType() == ptMySQL && *drops->AfterDrop)
      aCon.ExecuteSQL(QString::fromLatin1(drops->AfterDrop), err);
    if (!aCon.ExecuteSQL(sql, err)) {
      ADD_FAILURE() << "create table failed: " << sql.toStdString() << "\n" << err.toStdString();
      ok = false;
      break;
    }
  }
  if (*drops->AfterDrop)
    aCon.ExecuteSQL(QString::fromLatin1(drops->AfterDrop), err);
  // Saves check texts against the sizes of the columns, as the programs
  // do with the schema of the databases they open.
  const FullModel sizes(aCon.ProviderType());
  QVSetColumnSizes(*sizes.DB());
  return ok;
}

QVTestDatabase QVTestNewCreatedDatabase(QVTestEngine aEngine, const QString &aName)
{
  return QVTestNewDatabaseFrom(aEngine, QStringLiteral("created:") + aName,
                               [&aName](const QVTestDatabase &aDB) { return QVTestRunCreation(aDB, aName); });
}

QString QVTestRunCreation(const QVTestDatabase &aDB, const QString &aName)
{
  const std::unique_ptr<TQVADOConnection> con = QVTestConnect(aDB);
  if (!con->Connected())
    return con->ConnectErrors;
  TQVDBManager m(con.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  return m.CreateNewDB(true, aName, QString(), false);
}

bool QVTestCreateContactView(TQVADOConnection &aCon)
{
  TQVDBManager m(&aCon, nullptr, nullptr, QStringLiteral("QVTestSchema.vzl"), QString());
  m.UpdateContactView();
  if (m.ErrorFlag())
    ADD_FAILURE() << "contact view: " << m.FirstError().toStdString();
  return !m.ErrorFlag();
}

bool QVTestCreateKeySources(TQVADOConnection &aCon)
{
  TQVDBKeySources step(&aCon, nullptr, nullptr, QStringLiteral("tst_KeySources.vzl"));
  const QString error = step.UpdateDB();
  if (!error.isEmpty()) {
    ADD_FAILURE() << "the key sources could not be made: " << error.toStdString();
    return false;
  }
  return true;
}

bool QVTestCreateNameSecurityView(TQVADOConnection &aCon)
{
  QString err;
  aCon.ExecuteSQL(QStringLiteral("DROP VIEW IF EXISTS QV_NAME_SECURITY"), err);
  TDBView view;
  view.SetViewName(QStringLiteral("QV_NAME_SECURITY"));
  view.SetViewSQL(QVNameSecurityViewSQL());
  const QString sql = view.GenerateSQL(aCon.ProviderType());
  if (!aCon.ExecuteSQL(sql, err)) {
    ADD_FAILURE() << "create view failed: " << sql.toStdString() << "\n" << err.toStdString();
    return false;
  }
  return true;
}
