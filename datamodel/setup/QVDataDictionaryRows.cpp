/*
 * Builds insert statements for the table, field and join rows of the report dictionary. The three
 * public functions supply the table name, column list and values, and one helper quotes the values
 * and joins the text. Nothing is executed here; the caller gets the statement back.
 */
#include "QVDataDictionaryRows.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"

#include <QStringList>

namespace {

// "insert into T (columns) values (each value quoted)"; no key column.
QString insertText(const QString &aTable, const char *aColumns, std::initializer_list<QString> aValues)
{
  // Columns and values are matched by position alone and their numbers are not compared, so a new
  // column needs its value at the same place in the list.
  QStringList values;
  for (const QString &v : aValues)
    values << SQLQuotedStr(v);
  return QStringLiteral("insert into ") + aTable + QStringLiteral(" (") + QString::fromLatin1(aColumns) +
         QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

namespace QVDataDictionaryRows {

QString TableInsert(const QString &aTableName, const QString &aTableAlias)
{
  // The table name is asked for on each call, so the statement follows the names in force at that
  // moment.
  return insertText(ReportTableNames().Table, "TA_TABLENAME,TA_TABLEALIAS", {aTableName, aTableAlias});
}

QString FieldInsert(const QString &aTableName, const QString &aFieldName, const QString &aFieldAlias,
                    const QString &aDataType, const QString &aSelectable, const QString &aSearchable,
                    const QString &aSortable, const QString &aAutoSearch, const QString &aMandatory)
{
  // Flags such as aSelectable are texts too and are quoted like the names. As all nine parameters
  // have the same type, the compiler does not notice two that are swapped.
  return insertText(ReportTableNames().Field,
                    "FE_TABLENAME,FE_FIELDNAME,FE_FIELDALIAS,FE_DATATYPE,FE_SELECTABLE,FE_SEARCHABLE,FE_SORTABLE,"
                    "FE_AUTOSEARCH,FE_MANDATORY",
                    {aTableName, aFieldName, aFieldAlias, aDataType, aSelectable, aSearchable, aSortable, aAutoSearch,
                     aMandatory});
}

QString JoinInsert(const QString &aTableName1, const QString &aTableName2, const QString &aJoinType,
                   const QString &aFieldNames1, const QString &aOperators, const QString &aFieldNames2)
{
  return insertText(ReportTableNames().Join,
                    "JO_TABLENAME1,JO_TABLENAME2,JO_JOINTYPE,JO_FIELDNAMES1,JO_OPERATORS,JO_FIELDNAMES2",
                    {aTableName1, aTableName2, aJoinType, aFieldNames1, aOperators, aFieldNames2});
}

} // namespace QVDataDictionaryRows
