#include "QVTestSchema.h"

#include "QVTestEngines.h"

#include <gtest/gtest.h>

namespace {

// Columns as "NAME type" with the types: int, str N, dt, float; a trailing
// " N" allows NULL, every other column is NOT NULL. The first column is the
// primary key.
struct TableDef
{
  const char *Name;
  const char *Columns;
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
};

// Column type words per engine.
struct TypeRow
{
  TADOProviderType Provider;
  const char *Int;
  const char *VarChar; // %1 = length
  const char *LongText;
  const char *DateTime;
  const char *Float;
};

constexpr TypeRow kTypes[] = {
    {ptSQLite, "INTEGER", "VARCHAR(%1)", "TEXT", "DATETIME", "DOUBLE PRECISION"},
    {ptPostgreSQL, "INTEGER", "VARCHAR(%1)", "TEXT", "TIMESTAMP", "DOUBLE PRECISION"},
    {ptMySQL, "INT", "VARCHAR(%1)", "LONGTEXT", "DATETIME", "DOUBLE"},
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
  for (const TableDef &t : kTables)
    if (aName.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
      return &t;
  return nullptr;
}

QString createText(const TableDef &aTable, const TypeRow &aTypes)
{
  QStringList columns;
  QString key;
  const QStringList defs = QString::fromLatin1(aTable.Columns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString &def : defs) {
    QStringList words = def.simplified().split(QLatin1Char(' '));
    const QString name = words.takeFirst();
    bool nullable = false;
    if (!words.isEmpty() && words.last() == QLatin1String("N")) {
      nullable = true;
      words.removeLast();
    }
    const QString kind = words.value(0);
    QString type;
    if (kind == QLatin1String("int")) {
      type = QString::fromLatin1(aTypes.Int);
    } else if (kind == QLatin1String("str")) {
      const int length = words.value(1).toInt();
      type = length < 255 ? QString::fromLatin1(aTypes.VarChar).arg(length) : QString::fromLatin1(aTypes.LongText);
    } else if (kind == QLatin1String("dt")) {
      type = QString::fromLatin1(aTypes.DateTime);
    } else {
      type = QString::fromLatin1(aTypes.Float);
    }
    if (key.isEmpty())
      key = name;
    columns << name + QLatin1Char(' ') + type + (nullable ? QString() : QStringLiteral(" NOT NULL"));
  }
  columns << QStringLiteral("PRIMARY KEY (") + key + QLatin1Char(')');
  return QStringLiteral("CREATE TABLE ") + QLatin1String(aTable.Name) + QStringLiteral(" (") +
         columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QStringList QVTestKnownTables()
{
  QStringList names;
  for (const TableDef &t : kTables)
    names << QString::fromLatin1(t.Name);
  return names;
}

bool QVTestCreateTables(TQVADOConnection &aCon, const QStringList &aTableNames)
{
  const TypeRow *types = typesFor(aCon.ProviderType());
  if (!types) {
    ADD_FAILURE() << "no test table types for provider " << int(aCon.ProviderType());
    return false;
  }
  QVTestDropTables(aCon, aTableNames);
  for (const QString &name : aTableNames) {
    const TableDef *def = tableDef(name);
    if (!def) {
      ADD_FAILURE() << "no test definition of table " << name.toStdString();
      return false;
    }
    const QString sql = createText(*def, *types);
    QString err;
    if (!aCon.ExecuteSQL(sql, err)) {
      ADD_FAILURE() << "create table failed: " << sql.toStdString() << "\n" << err.toStdString();
      return false;
    }
  }
  return true;
}
