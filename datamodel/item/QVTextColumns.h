#pragma once

#include "VZDB.h"

#include <QString>
#include <vector>

// The text values a record writes, each with its table and column, so that
// they can be made fit for every engine before a statement is built.
class TQVTextColumns
{
public:
  struct Entry
  {
    QString Table;
    QString Column;
    QString *Value;
  };

  // The table of the columns added after it.
  TQVTextColumns &Table(const QString &aTable)
  {
    fTable = aTable;
    return *this;
  }
  TQVTextColumns &Add(const QString &aColumn, QString &aValue)
  {
    fEntries.push_back({fTable, aColumn, &aValue});
    return *this;
  }
  const std::vector<Entry> &Entries() const { return fEntries; }

private:
  QString fTable;
  std::vector<Entry> fEntries;
};

// The most characters a text column takes, taken from the schema model of
// the databases: the model's tables replace any taken before. A column the
// model does not know, or one of the engine's unbounded text type, has no
// limit (0). Until a model is given no text is limited.
void QVSetColumnSizes(TDB &aModel);
void QVClearColumnSizes();
int QVColumnLimit(const QString &aTable, const QString &aColumn);

// Characters as an engine counts them in a text column: code points, so a
// character outside the basic plane counts once.
int QVCharacterCount(const QString &aText);

// Makes the texts fit for SQL on every engine: NUL characters, which
// PostgreSQL cannot store and which end a text early elsewhere, are removed
// from the values themselves. Then each text is checked against its
// column's limit; the first that is too long gives a message naming the
// column and its limit, and false.
bool QVPrepareTextColumns(const TQVTextColumns &aColumns, QString &aError);
