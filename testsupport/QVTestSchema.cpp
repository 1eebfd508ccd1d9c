#include "QVTestSchema.h"

#include "QVTestEngines.h"
#include "VZDB.h"

#include <gtest/gtest.h>

namespace {

// Columns as "NAME type" with the types: int, str N, dt, float, blob; a
// trailing " N" allows NULL, every other column is NOT NULL. The first
// column is the primary key unless PrimaryKey names the columns. Foreign keys as "COLUMN TABLE.COLUMN"; each is
// made only when its table is created in the same call, so a test asks
// for the keys it wants to see hold. The DDL comes from the schema model,
// so the tables have the column types a real database gets.
struct TableDef
{
  const char *Name;
  const char *Columns;
  const char *ForeignKeys = nullptr;
  const char *PrimaryKey = nullptr; // when not the first column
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
    {"QV_CALLLIST_NAME", "CL_KEY int; CL_GR_KEY int; CL_NA_KEY int; CL_HI_KEY int N; CL_CONTROL str 36; "
                         "CL_TIMESTAMP dt N"},
    {"QV_NAME", "NA_KEY int; NA_SALUTATION str 50 N; NA_FNAME str 50 N; NA_LNAME str 50 N; NA_MNAME str 50 N; "
                "NA_GENERATION str 50 N; NA_GENDER str 50 N; NA_DISPLAYNAME str 254; NA_CREATION_DATE dt; "
                "NA_CREATOR str 254 N; NA_COMMENTS str 4000 N; NA_CONTYPE int; NA_CONTROL str 36; "
                "NA_REVISION_NUMBER int; NA_TIMESTAMP dt N; NA_TITLE str 50 N; NA_ACTIVE int N"},
    {"QV_PID", "PI_KEY int; PI_NAME str 50; PI_TYPE int; PI_VIEW int; PI_LIST str 2000 N; PI_CONTROL str 36; "
               "PI_TIMESTAMP dt N"},
    {"QV_PTAB", "PT_KEY int; PT_NAME str 50; PT_TYPE int; PT_CONTROL str 36; PT_TIMESTAMP dt N; PT_ORDER int N"},
    {"QV_PTAB_PID", "PP_KEY int; PP_PT_KEY int; PP_PI_KEY int; PP_CONTROL str 36; PP_TIMESTAMP dt N; PP_ORDER int N",
     "PP_PI_KEY QV_PID.PI_KEY; PP_PT_KEY QV_PTAB.PT_KEY"},
    {"QV_PDATA", "PD_KEY int; PD_PI_KEY int; PD_NA_KEY int; PD_DATE dt N; PD_FLOAT float N; PD_INT int N; "
                 "PD_VARCHAR str 250 N; PD_CONTROL str 36; PD_TIMESTAMP dt N",
     "PD_NA_KEY QV_NAME.NA_KEY; PD_PI_KEY QV_PID.PI_KEY"},
    {"QV_OPPORTUNITIES", "OO_KEY int; OO_NA_KEY int; OO_OT_KEY int N; OO_SUBMITTED_BY str 254; OO_STATUS str 254; "
                         "OO_CREATED_DATE dt N; OO_MODIFIED_DATE dt N; OO_DOLLAR_DISCUSSED float N; "
                         "OO_DOLLAR_CLOSED float N; OO_SUBMITTED_BY_EMAIL str 254 N; OO_EST_DATE dt N",
     "OO_NA_KEY QV_NAME.NA_KEY"},
    {"QV_OPPORTUNITY_PDATA", "RD_KEY int; RD_OO_KEY int; RD_PI_KEY int; RD_DATE dt N; RD_FLOAT float N; RD_INT int N; "
                             "RD_VARCHAR str 250 N; RD_CONTROL str 36; RD_TIMESTAMP dt N",
     "RD_OO_KEY QV_OPPORTUNITIES.OO_KEY; RD_PI_KEY QV_PID.PI_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_KEY int; PL_OT_KEY int; PL_PT_KEY int; PL_ORDER int",
     "PL_PT_KEY QV_PTAB.PT_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_KEY int; FP_PI_KEY int; FP_FT_KEY int; FP_OPERATOR str 50",
     "FP_PI_KEY QV_PID.PI_KEY"},
    {"QV_OPTIONS", "OP_KEY int; OP_NAME str 254; OP_VALUE str 254 N; OP_CODE int"},
    {"QV_TYPES", "TY_KEY int; TY_TABLE_NAME str 250; TY_CODE int; TY_DESC str 250"},
    // The report dictionary; its names are quoted where the connection
    // quotes them (ReportTableNames).
    {"QV_RB_TABLE", "TA_TABLENAME str 50; TA_TABLEALIAS str 50"},
    {"QV_RB_FIELD", "FE_TABLENAME str 50; FE_FIELDNAME str 50; FE_FIELDALIAS str 50; FE_DATATYPE str 50; "
                    "FE_SELECTABLE str 1 N; FE_SEARCHABLE str 1 N; FE_SORTABLE str 1 N; FE_AUTOSEARCH str 1 N; "
                    "FE_MANDATORY str 1 N",
     nullptr, "FE_TABLENAME, FE_FIELDNAME"},
    {"QV_RB_JOIN", "JO_TABLENAME1 str 50; JO_TABLENAME2 str 50; JO_JOINTYPE str 50 N; JO_FIELDNAMES1 str 254 N; "
                   "JO_OPERATORS str 60 N; JO_FIELDNAMES2 str 254 N",
     nullptr, "JO_TABLENAME1, JO_TABLENAME2"},
};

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
QString tableName(const TableDef &aTable, TADOProviderType aProvider)
{
  const QString name = QLatin1String(aTable.Name);
  if (!name.startsWith(QLatin1String("QV_RB_")) || aProvider == ptJET || aProvider == ptMySQL)
    return name;
  return QLatin1Char('"') + name + QLatin1Char('"');
}

QStringList items(const char *aText)
{
  QStringList out;
  if (!aText)
    return out;
  for (const QString &item : QString::fromLatin1(aText).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    out << item.simplified();
  return out;
}

// Adds the table, its primary key and those of its foreign keys whose
// table is among aCreated to the model.
void addToModel(TDB &aModel, const TableDef &aTable, const QStringList &aCreated)
{
  const QString name = tableName(aTable, aModel.ProviderType());
  TDBTable *table = aModel.Tables()->New();
  table->SetTableName(name);
  QString key;
  for (const QString &def : items(aTable.Columns)) {
    QStringList words = def.split(QLatin1Char(' '));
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
  const QString bare = QLatin1String(aTable.Name);
  if (aTable.PrimaryKey)
    key = QLatin1String(aTable.PrimaryKey);
  aModel.Constraints()->NewPrimary(name, QStringLiteral("PK_") + bare, key);
  int n = 0;
  for (const QString &fk : items(aTable.ForeignKeys)) {
    const QStringList parts = fk.split(QLatin1Char(' '));
    const QStringList target = parts.value(1).split(QLatin1Char('.'));
    ++n;
    if (!aCreated.contains(target.value(0), Qt::CaseInsensitive))
      continue;
    aModel.Constraints()->NewForeign(name, QStringLiteral("FK_%1_%2").arg(bare).arg(n), parts.value(0),
                                     target.value(0), target.value(1));
  }
}

} // namespace

QStringList QVTestCreateTableStatements(TADOProviderType aProvider, const QStringList &aTableNames)
{
  TDB model(aProvider);
  QStringList bare;
  for (const QString &name : aTableNames) {
    QString b = name;
    bare << b.remove(QLatin1Char('"'));
  }
  for (const QString &name : bare) {
    const TableDef *def = tableDef(name);
    if (!def) {
      ADD_FAILURE() << "no test definition of table " << name.toStdString();
      return {};
    }
    addToModel(model, *def, bare);
  }
  // The order a schema job uses: every table, then the keys.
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


QStringList QVTestKnownTables()
{
  QStringList names;
  for (const TableDef &t : kTables)
    names << QString::fromLatin1(t.Name);
  return names;
}

bool QVTestCreateTables(TQVADOConnection &aCon, const QStringList &aTableNames)
{
  QStringList existing;
  for (const QString &name : aTableNames) {
    const TableDef *def = tableDef(name);
    existing.prepend(def ? tableName(*def, aCon.ProviderType()) : name);
  }
  // Children before their parents.
  QVTestDropTables(aCon, existing);
  const QStringList statements = QVTestCreateTableStatements(aCon.ProviderType(), aTableNames);
  if (statements.isEmpty())
    return false;
  for (const QString &sql : statements) {
    QString err;
    if (!aCon.ExecuteSQL(sql, err)) {
      ADD_FAILURE() << "create table failed: " << sql.toStdString() << "\n" << err.toStdString();
      return false;
    }
  }
  return true;
}
