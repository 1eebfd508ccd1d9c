#pragma once

// Statements whose rows are handed on one by one as they come, without
// being kept: the bulk reads of the export and the document merge, which
// read thousands of contacts by the columns they show.

#include "QVDBAccess.h"
#include "QVLogs.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace QVRowStream {

// A row of a forward-only result, its values read as the data sets read
// theirs.
class TResultRow
{
public:
  explicit TResultRow(const QSqlQuery &aQuery) : fQuery(aQuery), fCount(aQuery.record().count()) {}
  TQVField Field(int aIndex) const { return TQVField(fQuery.value(aIndex)); }
  int Count() const { return fCount; }

private:
  const QSqlQuery &fQuery;
  int fCount;
};

// Runs a statement of the export's reads and hands each row on as it
// comes, without keeping the result; false with the engine's message when
// it fails.
template <class TEach>
inline bool eachRow(TQVADOConnection *aCon, const QString &aSQL, QString &aError, TEach &&aEach)
{
  if (!aCon || !aCon->Connected()) {
    aError = QStringLiteral("The database connection is not open.");
    return false;
  }
  QSqlQuery q(aCon->Database());
  q.setForwardOnly(true);
  aCon->CountStatement();
  bool ok = q.exec(aSQL);
  if (ok) {
    const TResultRow row(q);
    while (q.next())
      aEach(row);
    ok = !q.lastError().isValid();
  }
  if (!ok) {
    aError = q.lastError().text();
    TQVSQLLog::Log(aSQL, aError);
  }
  return ok;
}

inline QString keyList(const QList<int> &aKeys)
{
  QStringList texts;
  texts.reserve(aKeys.size());
  for (int k : aKeys)
    texts << QString::number(k);
  return QStringLiteral(" IN (") + texts.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace QVRowStream
