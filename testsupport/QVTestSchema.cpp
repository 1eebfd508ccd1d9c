#include "QVTestSchema.h"

#include "QVRowSecurity.h"
#include "QVTestEngines.h"
#include "VZDB.h"

#include <gtest/gtest.h>

namespace {

// Columns as "NAME type" with the types: int, str N, dt, float, blob; a
// trailing " N" allows NULL, every other column is NOT NULL. The first
// column is the primary key unless PrimaryKey names the columns. The DDL
// comes from the schema model, so the tables have the column types a real
// database gets.
struct TableDef
{
  const char *Name;
  const char *Columns;
  const char *PrimaryKey = nullptr;
};

constexpr TableDef kTables[] = {
    {"QV_PHONE", "PH_KEY int; PH_NA_KEY int; PH_DESCRIPTION str 250; PH_PHONE str 25 N; PH_EXTENSION str 8 N; "
                 "PH_COUNTRYCODE str 10 N; PH_AREACODE str 10 N; PH_RO int; PH_CONTROL str 36; PH_TIMESTAMP dt N"},
    {"QV_ADDRESS", "AD_KEY int; AD_NA_KEY int; AD_DESCRIPTION str 50; AD_ADDR str 254 N; AD_CITY str 254 N; "
                   "AD_STATE str 254 N; AD_ZIP str 254 N; AD_COUNTRY str 254 N; AD_URL str 254 N; "
                   "AD_EMAIL str 254 N; AD_RO int; AD_CONTROL str 36; AD_TIMESTAMP dt N"},
    {"QV_EMAIL", "EM_KEY int; EM_NA_KEY int; EM_DESCRIPTION str 50 N; EM_EMAIL str 254 N; EM_RO int; "
                 "AD_CONTROL str 36; AD_TIMESTAMP dt N"},
    {"QV_PRIMARY", "PR_KEY int; PR_NA_KEY int; PR_AD_PH_KEY int; PR_TYPE int; PR_CONTROL str 36; PR_TIMESTAMP dt N"},
    {"QV_HISTORY", "HI_KEY int; HI_NA_KEY int; HI_NO_KEY int; HI_TYPE int; HI_DATE dt; HI_SUBJECT str 250 N; "
                   "HI_CREATOR str 250 N; HI_MSGINFO str 254 N; HI_CONTROL str 36; HI_TIMESTAMP dt N"},
    {"QV_NOTE", "NO_KEY int; NO_NOTE str 4001 N; NO_RO int; NO_LENGTH float N; NO_CONTROL str 36; NO_TIMESTAMP dt N"},
    {"QV_EVENT", "EV_KEY int; EV_TYPE int; EV_EXT_ID str 254 N; EV_EXT_TIMESTAMP dt N; EV_BEGIN_DATE dt N; "
                 "EV_END_DATE dt N; EV_PRIORITY int N; EV_PHONE str 250 N; EV_SUBJECT str 250 N; "
                 "EV_CREATOR str 250 N; EV_LOCATION str 250 N; EV_MEMO str 1000 N; EV_CONTROL str 36; "
                 "EV_TIMESTAMP dt N; EV_TASKCOMPLETED int N"},
    {"QV_NAME_EVENT", "NE_KEY int; NE_EV_KEY int; NE_NA_KEY int; NE_CONTROL str 36; NE_TIMESTAMP dt N"},
    {"QV_SECURITY", "SE_KEY int; SE_LD_KEY int; SE_QV_KEY int; SE_QV_TABLE str 30; SE_RIGHTS int"},
    {"QV_LDAP", "LD_KEY int; LD_DN str 254"},
    {"QV_GROUP_NAME", "VZ_KEY int; VZ_GR_KEY int; VZ_NA_KEY int; VZ_CONTROL str 36; VZ_TIMESTAMP dt N"},
    {"QV_CALLLIST_NAME", "CL_KEY int; CL_GR_KEY int; CL_NA_KEY int; CL_HI_KEY int N; CL_CONTROL str 36; "
                         "CL_TIMESTAMP dt N"},
    // Contacts and their company links.
    {"QV_NAME", "NA_KEY int; NA_SALUTATION str 50 N; NA_FNAME str 50 N; NA_LNAME str 50 N; NA_MNAME str 50 N; "
                "NA_GENERATION str 50 N; NA_GENDER str 50 N; NA_DISPLAYNAME str 254; NA_CREATION_DATE dt; "
                "NA_CREATOR str 254 N; NA_COMMENTS str 4000 N; NA_CONTYPE int; NA_CONTROL str 36; "
                "NA_REVISION_NUMBER int; NA_TIMESTAMP dt N; NA_TITLE str 50 N; NA_ACTIVE int N"},
    {"QV_NAME_LINK", "NL_KEY int; NL_NA_KEY int; NL_NA_SUB_KEY int; NL_CONTROL str 36 N; NL_TIMESTAMP dt N"},
    // Saved filters and filter templates.
    {"QV_FILTER", "FI_KEY int; FI_DESCRIPTION str 250; FI_TYPE int; FI_SQLTEXT str 2000; FI_SQLDATA str 2000; "
                  "FI_ENGLISH str 2000 N; FI_CREATOR str 250; FI_PRIVATE_FLAG int; FI_CONTROL str 36; "
                  "FI_TIMESTAMP dt N; FI_OUTPUT int N"},
    {"QV_FILTER_TEMPLATE", "FT_KEY int; FT_NAME str 254"},
    {"QV_FILTER_FIELD", "FF_KEY int; FF_FIELD_NAME str 254; FF_FIELD_TYPE str 25; FF_FIELD_ALIAS str 254"},
    {"QV_FILTER_DETAIL", "FD_KEY int; FD_FT_KEY int; FD_FF_KEY int; FD_OPERATOR str 50"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_KEY int; FP_PI_KEY int; FP_FT_KEY int; FP_OPERATOR str 50"},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY int; OF_NAME str 254"},
    {"QV_OPPORTUNITY_FILTER_FIELD", "OU_KEY int; OU_FIELD_NAME str 254; OU_FIELD_TYPE str 25; OU_FIELD_ALIAS str 254"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_KEY int; OI_OF_KEY int; OI_OU_KEY int; OI_OPERATOR str 50"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_KEY int; OL_PI_KEY int; OL_OF_KEY int; OL_OPERATOR str 50"},
    // Opportunity set-up and opportunities.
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
    // Groups and call lists (memberships above), e-mail templates, DD
    // modules, launcher rows and contact summary sections.
    {"QV_GROUPS", "GR_KEY int; GR_GR_KEY int N; GR_DESCRIPTION str 250; GR_CREATOR str 250 N; GR_PRIVATE_FLAG int; "
                  "GR_CONTROL str 36; GR_TIMESTAMP dt N"},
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
    // The invoicing module's tables.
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
    // Property definitions, tabs and values.
    {"QV_PID", "PI_KEY int; PI_NAME str 50; PI_TYPE int; PI_VIEW int; PI_LIST str 2000 N; PI_CONTROL str 36; "
               "PI_TIMESTAMP dt N"},
    {"QV_PTAB", "PT_KEY int; PT_NAME str 50; PT_TYPE int; PT_CONTROL str 36; PT_TIMESTAMP dt N; PT_ORDER int N"},
    {"QV_PTAB_PID", "PP_KEY int; PP_PT_KEY int; PP_PI_KEY int; PP_CONTROL str 36; PP_TIMESTAMP dt N; PP_ORDER int N"},
    {"QV_PDATA", "PD_KEY int; PD_PI_KEY int; PD_NA_KEY int; PD_DATE dt N; PD_FLOAT float N; PD_INT int N; "
                 "PD_VARCHAR str 250 N; PD_CONTROL str 36; PD_TIMESTAMP dt N"},
    // Options and type names.
    {"QV_OPTIONS", "OP_KEY int; OP_NAME str 254; OP_VALUE str 254 N; OP_CODE int"},
    {"QV_TYPES", "TY_KEY int; TY_TABLE_NAME str 250; TY_CODE int; TY_DESC str 250"},
    // The report dictionary; named as the connection names it (quoted on
    // most engines, see ReportTableNames).
    {"QV_RB_TABLE", "TA_TABLENAME str 50; TA_TABLEALIAS str 50"},
    {"QV_RB_FIELD", "FE_TABLENAME str 50; FE_FIELDNAME str 50; FE_FIELDALIAS str 50; FE_DATATYPE str 50; "
                    "FE_SELECTABLE str 1 N; FE_SEARCHABLE str 1 N; FE_SORTABLE str 1 N; FE_AUTOSEARCH str 1 N; "
                    "FE_MANDATORY str 1 N",
     "FE_TABLENAME, FE_FIELDNAME"},
    {"QV_RB_JOIN", "JO_TABLENAME1 str 50; JO_TABLENAME2 str 50; JO_JOINTYPE str 50 N; JO_FIELDNAMES1 str 254 N; "
                   "JO_OPERATORS str 60 N; JO_FIELDNAMES2 str 254 N",
     "JO_TABLENAME1, JO_TABLENAME2"},
};

// Foreign keys of the created database. A key is made only when the table
// it refers to is created by the same call, so that tests that need a
// table alone get it without its neighbours.
struct ForeignKeyDef
{
  const char *Table;
  const char *Column;
  const char *RefTable;
  const char *RefColumn;
};

constexpr ForeignKeyDef kForeignKeys[] = {
    {"QV_ADDRESS", "AD_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_HISTORY", "HI_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_HISTORY", "HI_NO_KEY", "QV_NOTE", "NO_KEY"},
    {"QV_NAME_EVENT", "NE_EV_KEY", "QV_EVENT", "EV_KEY"},
    {"QV_NAME_EVENT", "NE_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_NAME_LINK", "NL_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_NAME_LINK", "NL_NA_SUB_KEY", "QV_NAME", "NA_KEY"},
    {"QV_PHONE", "PH_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_PRIMARY", "PR_NA_KEY", "QV_NAME", "NA_KEY"},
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
    {"QV_GROUP_NAME", "VZ_GR_KEY", "QV_GROUPS", "GR_KEY"},
    {"QV_CALLLIST_NAME", "CL_GR_KEY", "QV_GROUPS", "GR_KEY"},
    {"QV_ETFOLDERS", "EF_PARENT_KEY", "QV_ETFOLDERS", "EF_KEY"},
    {"QV_EMAILTEMPLATE", "ET_EF_KEY", "QV_ETFOLDERS", "EF_KEY"},
    {"QV_DDMODULE_ENTRY", "ME_MO_KEY", "QV_DDMODULE", "MO_KEY"},
    {"QV_IV_ENTRY", "IEN_IIN_KEY", "QV_IV_INVOICE", "IIN_KEY"},
    {"QV_IV_LICENSE_DETAIL", "ILD_ILH_KEY", "QV_IV_LICENSE_HEADER", "ILH_KEY"},
    {"QV_PDATA", "PD_NA_KEY", "QV_NAME", "NA_KEY"},
    {"QV_PDATA", "PD_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_PTAB_PID", "PP_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_PTAB_PID", "PP_PT_KEY", "QV_PTAB", "PT_KEY"},
    {"QV_OPPORTUNITY_PDATA", "RD_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_PT_KEY", "QV_PTAB", "PT_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_PI_KEY", "QV_PID", "PI_KEY"},
};

// Dropping tables that others still refer to, per engine: the statements
// around the drops, and the drop itself (%1 = table).
struct TypeRow
{
  TADOProviderType Provider;
  const char *BeforeDrop;
  const char *Drop;
  const char *AfterDrop;
};

constexpr TypeRow kTypes[] = {
    {ptSQLite, "PRAGMA foreign_keys = OFF", "DROP TABLE IF EXISTS %1", "PRAGMA foreign_keys = ON"},
    {ptPostgreSQL, "", "DROP TABLE IF EXISTS %1 CASCADE", ""},
    {ptMySQL, "SET FOREIGN_KEY_CHECKS = 0", "DROP TABLE IF EXISTS %1", "SET FOREIGN_KEY_CHECKS = 1"},
};

const TypeRow *typesFor(TADOProviderType aProvider)
{
  for (const TypeRow &r : kTypes)
    if (r.Provider == aProvider)
      return &r;
  return nullptr;
}

const TableDef *tableDef(const QString &aName)
{
  QString bare = aName;
  bare.remove(QLatin1Char('"'));
  for (const TableDef &t : kTables)
    if (bare.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
      return &t;
  return nullptr;
}

// The name a table is created under: the report tables as the connection
// names them for its provider, every other table bare.
QString tableName(const QString &aBare, TADOProviderType aProvider)
{
  if (!aBare.startsWith(QLatin1String("QV_RB_")) || aProvider == ptJET || aProvider == ptMySQL)
    return aBare;
  return QLatin1Char('"') + aBare + QLatin1Char('"');
}

// Adds the table, its primary key and those of its foreign keys whose
// table is among aCreated to the model.
void addToModel(TDB &aModel, const TableDef &aTable, const QStringList &aCreated)
{
  const QString bare = QLatin1String(aTable.Name);
  const QString name = tableName(bare, aModel.ProviderType());
  TDBTable *table = aModel.Tables()->New();
  table->SetTableName(name);
  QString key;
  const QStringList defs = QString::fromLatin1(aTable.Columns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString &def : defs) {
    QStringList words = def.simplified().split(QLatin1Char(' '));
    const QString column = words.takeFirst();
    bool nullable = false;
    if (!words.isEmpty() && words.last() == QLatin1String("N")) {
      nullable = true;
      words.removeLast();
    }
    const QString kind = words.value(0);
    TFieldType type = ftFloat;
    if (kind == QLatin1String("int"))
      type = ftInteger;
    else if (kind == QLatin1String("str"))
      type = ftString;
    else if (kind == QLatin1String("dt"))
      type = ftDateTime;
    else if (kind == QLatin1String("blob"))
      type = ftBlob;
    table->FieldList()->New(column, type, nullable, words.value(1).toInt());
    if (key.isEmpty())
      key = column;
  }
  if (aTable.PrimaryKey)
    key = QLatin1String(aTable.PrimaryKey);
  aModel.Constraints()->NewPrimary(name, QStringLiteral("PK_") + bare, key);
  int n = 0;
  for (const ForeignKeyDef &fk : kForeignKeys)
    if (bare == QLatin1String(fk.Table) && aCreated.contains(QLatin1String(fk.RefTable), Qt::CaseInsensitive))
      aModel.Constraints()->NewForeign(name, QStringLiteral("FK_%1_%2").arg(bare).arg(++n), QLatin1String(fk.Column),
                                       QLatin1String(fk.RefTable), QLatin1String(fk.RefColumn));
}

// The requested tables with every table another one refers to before it.
QStringList creationOrder(const QStringList &aNames)
{
  QStringList pending = aNames;
  QStringList ordered;
  while (!pending.isEmpty()) {
    bool progressed = false;
    for (int i = 0; i < pending.size(); ++i) {
      const QString &name = pending[i];
      bool ready = true;
      for (const ForeignKeyDef &fk : kForeignKeys)
        if (name.compare(QLatin1String(fk.Table), Qt::CaseInsensitive) == 0 &&
            name.compare(QLatin1String(fk.RefTable), Qt::CaseInsensitive) != 0 &&
            pending.contains(QLatin1String(fk.RefTable), Qt::CaseInsensitive))
          ready = false;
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

// Drops the tables with the engine's key checks off and leaves them off:
// a table made again must not be checked against keys of other tables
// that refer to it before its own primary key exists.
void dropTables(TQVADOConnection &aCon, const TypeRow &aTypes, const QStringList &aOrdered)
{
  QString err;
  if (*aTypes.BeforeDrop)
    aCon.ExecuteSQL(QString::fromLatin1(aTypes.BeforeDrop), err);
  for (auto it = aOrdered.crbegin(); it != aOrdered.crend(); ++it)
    aCon.ExecuteSQL(QString::fromLatin1(aTypes.Drop).arg(*it), err);
}

void checksBackOn(TQVADOConnection &aCon, const TypeRow &aTypes)
{
  QString err;
  if (*aTypes.AfterDrop)
    aCon.ExecuteSQL(QString::fromLatin1(aTypes.AfterDrop), err);
}

} // namespace

QStringList QVTestKnownTables()
{
  QStringList names;
  for (const TableDef &t : kTables)
    names << QString::fromLatin1(t.Name);
  return names;
}

QStringList QVTestCreateTableStatements(TADOProviderType aProvider, const QStringList &aTableNames)
{
  QStringList bare;
  for (QString name : aTableNames)
    bare << name.remove(QLatin1Char('"'));
  TDB model(aProvider);
  for (const QString &name : creationOrder(bare)) {
    const TableDef *def = tableDef(name);
    if (!def) {
      ADD_FAILURE() << "no test definition of table " << name.toStdString();
      return {};
    }
    addToModel(model, *def, bare);
  }
  // The order a schema job uses: every table, then the keys (which SQLite
  // carries inside its tables).
  QStringList statements;
  for (int i = 0; i < model.Tables()->Count(); ++i)
    statements << model.Tables()->Items(i)->GenerateSQL();
  for (int i = 0; i < model.Constraints()->Count(); ++i) {
    const QString sql = model.Constraints()->Items(i)->GenerateSQL();
    if (!sql.isEmpty())
      statements << sql;
  }
  return statements;
}

bool QVTestCreateTables(TQVADOConnection &aCon, const QStringList &aTableNames)
{
  const TypeRow *types = typesFor(aCon.ProviderType());
  if (!types) {
    ADD_FAILURE() << "no test tables for provider " << int(aCon.ProviderType());
    return false;
  }
  QStringList bare;
  for (QString name : aTableNames)
    bare << name.remove(QLatin1Char('"'));
  QStringList created;
  for (const QString &name : creationOrder(bare))
    created << tableName(name, aCon.ProviderType());
  dropTables(aCon, *types, created);
  const QStringList statements = QVTestCreateTableStatements(aCon.ProviderType(), bare);
  bool ok = !statements.isEmpty();
  for (const QString &sql : statements) {
    QString err;
    if (!aCon.ExecuteSQL(sql, err)) {
      ADD_FAILURE() << "create table failed: " << sql.toStdString() << "\n" << err.toStdString();
      ok = false;
      break;
    }
  }
  checksBackOn(aCon, *types);
  return ok;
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
