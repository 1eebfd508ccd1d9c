#pragma once

#include <QString>

// INSERT texts of the report dictionary rows, for the dictionary tables
// the connection named for its provider. The database layer's TDD hands
// them on; property definitions write their views' rows with them.
namespace QVDataDictionaryRows {

QString TableInsert(const QString &aTableName, const QString &aTableAlias);
QString FieldInsert(const QString &aTableName, const QString &aFieldName, const QString &aFieldAlias,
                    const QString &aDataType, const QString &aSelectable, const QString &aSearchable,
                    const QString &aSortable, const QString &aAutoSearch, const QString &aMandatory);
QString JoinInsert(const QString &aTableName1, const QString &aTableName2, const QString &aJoinType,
                   const QString &aFieldNames1, const QString &aOperators, const QString &aFieldNames2);

} // namespace QVDataDictionaryRows
