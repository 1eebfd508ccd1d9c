/*
 * Keeps text column limits in static maps, filled from a schema model, and uses them to clean and
 * check a record's texts before a save. One map holds the limits under normalised keys; the other
 * caches answers under the names as callers spell them. Any change to the first must therefore
 * empty the second. Even a lookup can write to the cache, so calls must not overlap across
 * threads.
 */
#include "QVTextColumns.h"

#include <QHash>

namespace {

// Only the table name loses its quotes: "Order" in quotes with column name gives ORDER.NAME.
QString columnKey(const QString &aTable, const QString &aColumn)
{
  QString table = aTable;
  table.remove(QLatin1Char('"'));
  return table.toUpper() + QLatin1Char('.') + aColumn.toUpper();
}

QHash<QString, int> &limits()
{
  static QHash<QString, int> table;
  return table;
}

// The limits as the records name their columns, so that a save does not
// build an upper-cased key for every text it writes.
QHash<QString, QHash<QString, int>> &limitsByName()
{
  static QHash<QString, QHash<QString, int>> table;
  return table;
}

} // namespace

void QVSetColumnSizes(TDB &aModel)
{
  TDBTableList *tables = aModel.Tables();
  for (int t = 0; t < tables->Count(); ++t) {
    TDBTable *table = tables->Items(t);
    TDBFieldList *fields = table->FieldList();
    for (int f = 0; f < fields->Count(); ++f) {
      const TDBField *field = fields->Items(f);
      const int limit = field->TextLimit(aModel.ProviderType());
      const QString key = columnKey(table->TableName(), field->FieldName());
      // Entries from an earlier model stay in the map, so a column that no longer has a limit must
      // be removed explicitly.
      if (limit > 0)
        limits().insert(key, limit);
      else
        limits().remove(key);
    }
  }
  limitsByName().clear();
}

void QVClearColumnSizes()
{
  limits().clear();
  limitsByName().clear();
}

int QVColumnLimit(const QString &aTable, const QString &aColumn)
{
  QHash<QString, int> &columns = limitsByName()[aTable];
  const auto known = columns.constFind(aColumn);
  if (known != columns.constEnd())
    return known.value();
  // A result of 0 is cached too, so an unknown column builds its key only once per spelling.
  const int limit = limits().value(columnKey(aTable, aColumn), 0);
  columns.insert(aColumn, limit);
  return limit;
}

int QVCharacterCount(const QString &aText)
{
  int count = 0;
  // A surrogate pair is counted by its high half, so "a" plus one emoji is three QChars but gives
  // 2.
  for (QChar c : aText)
    if (!c.isLowSurrogate())
      ++count;
  return count;
}

bool QVPrepareTextColumns(const TQVTextColumns &aColumns, QString &aError)
{
  for (const TQVTextColumns::Entry &e : aColumns.Entries()) {
    QString &value = *e.Value;
    // Runs before the empty test, so a text of nothing but NULs is skipped. The removal stays in
    // the record even if a later check fails.
    if (value.contains(QChar(0)))
      value.remove(QChar(0));
    if (value.isEmpty())
      continue;
    const int limit = QVColumnLimit(e.Table, e.Column);
    if (limit <= 0)
      continue;
    const int length = QVCharacterCount(value);
    if (length > limit) {
      aError = QStringLiteral("The field %1 of %2 takes at most %3 characters, but the text given has %4. Shorten "
                              "it and save again.")
                   .arg(e.Column, e.Table)
                   .arg(limit)
                   .arg(length);
      return false;
    }
  }
  return true;
}
