/*
 * Builds a record's save statements from a description of its table's columns and moves column
 * values between records of one class. The constructor sorts the columns once and prepares the
 * fixed parts of the INSERT and UPDATE. DescribedSQL fills those in for MakeSQL, while
 * UpdateColumnValues and TakeColumnValue let the save tell a colleague's changes from the user's
 * and merge them. Positions passed between these methods count the UPDATE's columns, not all
 * columns.
 */
#include "QVColumns.h"

#include "QVContactManager.h"
#include "QVItem.h"
#include "QVTextColumns.h"

TQVRecordColumns::TQVRecordColumns(TQVItemClass aClass, const char *aTable,
                                   std::initializer_list<TQVColumnDesc> aColumns, TQVStatementWords aWords)
    : fClass(aClass), fTableName(aTable), fTable(QLatin1String(aTable)), fColumns(aColumns)
{
  QStringList names;
  for (int i = 0; i < int(fColumns.size()); ++i) {
    const TQVColumnDesc &c = fColumns[size_t(i)];
    const QString name = QLatin1String(c.Name);
    names << name;
    // The first key and the first stamp leave the chain here, so neither counts as a column the
    // user can change, whatever its Write says.
    if (c.Kind == TQVColumnKind::Key && fKeyColumn.isEmpty())
      fKeyColumn = name;
    else if (c.Kind == TQVColumnKind::Stamp && fStampColumn.isEmpty())
      fStampColumn = name;
    else if (c.Write == TQVColumnWrite::Always) {
      // Both lists grow together. With columns Key, Owner, Text, Stamp, Int, all Always, the
      // positions are 1, 2, 4, so UPDATE position 2 means column 4.
      fUpdateNames << name;
      fUpdateColumns.push_back(i);
    }
  }
  const bool upper = aWords == TQVStatementWords::Upper;
  const bool lower = aWords == TQVStatementWords::Lower;
  fInsertHead = (upper   ? QStringLiteral("INSERT INTO ")
                 : lower ? QStringLiteral("insert into ")
                         : QStringLiteral("INSERT into ")) +
                fTable + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") ");
  // ChangedColumnsText reads the table name as the second word of this head, so exactly one space
  // must stand between the verb and the table.
  fUpdateHead = (lower ? QStringLiteral("update ") : QStringLiteral("UPDATE ")) + fTable +
                (upper ? QStringLiteral(" SET ") : lower ? QStringLiteral(" set ") : QStringLiteral(" Set "));
  fValuesWord = upper ? QStringLiteral("VALUES") : lower ? QStringLiteral("values") : QStringLiteral("Values");
}

const TQVColumnDesc *TQVRecordColumns::Find(const QString &aColumn) const
{
  for (const TQVColumnDesc &c : fColumns)
    if (aColumn.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The parts of the save protocol a described record takes from its
// description.

namespace {

// Whether two records share one description: a value is only taken from a
// record of the same class.
const TQVRecordColumns *sharedDescription(const TQVItem &aMine, const TQVItem &aTheirs)
{
  // The descriptions are compared by address: a class must return the same object on each call, or
  // nothing is copied between its records.
  const TQVRecordColumns *mine = aMine.ColumnDescription();
  return mine && mine == aTheirs.ColumnDescription() ? mine : nullptr;
}

} // namespace

QString TQVItem::DescribedSQL(TQVQuery *aDS, const TQVRecordColumns &aColumns)
{
  // SaveRecord takes an empty text as nothing to write, unless the key lookup failed.
  if (!fModified)
    return {};
  // This also sets fSaveMoment, which RefreshAfterSave puts into the record, so memory and row
  // carry the same stamp.
  const QString now = SaveMomentSQL(aDS);
  if (fDBKey > 0) {
    // Only what the user changed is written, then the columns written with
    // every write and the stamp.
    QStringList tail;
    for (const TQVColumnDesc &c : aColumns.Columns())
      if (c.Write == TQVColumnWrite::Each && c.Kind != TQVColumnKind::Stamp)
        tail << QLatin1String(c.Name) + QStringLiteral(" = ") + ColumnLiteral(c);
    tail << aColumns.StampColumn() + QStringLiteral(" = ") + now;
    // ChangedColumnsText takes one stamp column and its value, so the list is folded into that
    // pair. "A = 1" and "S = now" become column A with the value "1, S = now", and the changed
    // columns follow. Cutting at the first " = " leaves one inside a text value alone.
    const QString first = tail.takeFirst();
    const qsizetype eq = first.indexOf(QStringLiteral(" = "));
    tail.prepend(first.mid(eq + 3));
    return ChangedColumnsText(ProviderOf(aDS), aColumns.UpdateHead(), aColumns.UpdateNames(), UpdateColumnValues(),
                              fStoredColumns, first.left(eq), tail.join(QStringLiteral(", ")), aColumns.KeyColumn(),
                              fDBKey);
  }
  fInsertKey = MakePrimKey(aColumns.Table(), aColumns.KeyColumn(), aDS);
  // MakePrimKey has set fKeyLookupFailed, by which SaveRecord knows this empty text for a failure.
  if (fInsertKey < 0)
    return {};
  // The values must follow the order of Columns, since the INSERT head names the columns in that
  // order.
  std::vector<TQVRowValue> values;
  values.reserve(aColumns.Columns().size());
  for (const TQVColumnDesc &c : aColumns.Columns())
    switch (c.Kind) {
    case TQVColumnKind::Key: values.emplace_back(fInsertKey); break;
    case TQVColumnKind::Owner: values.emplace_back(OwnerDBKey()); break;
    case TQVColumnKind::Text: values.emplace_back(c.Text(*this)); break;
    case TQVColumnKind::Int: values.emplace_back(c.Int(*this)); break;
    case TQVColumnKind::Guid: values.emplace_back(fGuidKey); break;
    case TQVColumnKind::Stamp: values.push_back(TQVRowValue::SQL(now)); break;
    }
  // Where the connection keeps row statements prepared, the values go to
  // it bound, in place of literals it would take out of the text again;
  // elsewhere the text runs as it stands.
  TQVADOConnection *con = aDS ? aDS->Connection() : nullptr;
  return InsertText(aDS, aColumns.InsertHead(), aColumns.ValuesWord(), values,
                    con && con->ReusesPreparedStatements());
}

// Changes are found by comparing these literals as text, so equal values must always be spelled
// alike.
QString TQVItem::ColumnLiteral(const TQVColumnDesc &aColumn) const
{
  // The description reads the members; it changes none of them.
  auto &self = const_cast<TQVItem &>(*this);
  switch (aColumn.Kind) {
  case TQVColumnKind::Owner: return KeyText(OwnerDBKey());
  case TQVColumnKind::Text: return SQLQuotedStr(aColumn.Text(self));
  case TQVColumnKind::Int: return QString::number(aColumn.Int(self));
  case TQVColumnKind::Guid: return SQLQuotedStr(fGuidKey);
  case TQVColumnKind::Key: return KeyText(fDBKey);
  case TQVColumnKind::Stamp: break;
  }
  return {};
}

QStringList TQVItem::UpdateColumnValues() const
{
  // SaveRecord keeps this list as fStoredColumns after a write; if its size later differs from the
  // current values, ChangedColumnsText writes every column without a row condition.
  const TQVRecordColumns *columns = ColumnDescription();
  if (!columns)
    return {};
  QStringList values;
  values.reserve(qsizetype(columns->UpdateColumns().size()));
  for (int i : columns->UpdateColumns())
    values << ColumnLiteral(columns->Columns()[size_t(i)]);
  return values;
}

void TQVItem::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  const TQVRecordColumns *columns = sharedDescription(*this, aFrom);
  // A record of another class or a position out of range leaves the record as it was, without an
  // error.
  if (!columns || aIndex < 0 || aIndex >= int(columns->UpdateColumns().size()))
    return;
  TakeDescribedColumn(columns->Columns()[size_t(columns->UpdateColumns()[size_t(aIndex)])], aFrom);
}

void TQVItem::TakeDescribedColumn(const TQVColumnDesc &aColumn, const TQVItem &aFrom)
{
  auto &from = const_cast<TQVItem &>(aFrom);
  switch (aColumn.Kind) {
  case TQVColumnKind::Owner: SetOwnerDBKey(aFrom.OwnerDBKey()); break;
  case TQVColumnKind::Text: Change(aColumn.Text(*this), aColumn.Text(from)); break;
  case TQVColumnKind::Int: Change(aColumn.Int(*this), aColumn.Int(from)); break;
  case TQVColumnKind::Guid: SetGuidKey(aFrom.GuidKey()); break;
  // Key and stamp say which row this is and when it was written; ResolveSaveConflict sets them
  // itself when a new record becomes a stored row.
  case TQVColumnKind::Key:
  case TQVColumnKind::Stamp: break;
  }
}

void TQVItem::AssignDescribedColumns(const TQVItem &aFrom)
{
  // Assign has already copied the key, GUID and stamp, so between different classes just those
  // common values are taken over.
  const TQVRecordColumns *columns = sharedDescription(*this, aFrom);
  if (!columns)
    return;
  // The owner stays: a copy belongs where it is put.
  for (const TQVColumnDesc &c : columns->Columns())
    if (c.Kind == TQVColumnKind::Text || c.Kind == TQVColumnKind::Int)
      TakeDescribedColumn(c, aFrom);
}

void TQVItem::DescribedTextColumns(const TQVRecordColumns &aColumns, TQVTextColumns &aText)
{
  // SaveRecord reaches this through PrepareTexts before it builds a statement, so a text refused
  // there ends the save before a key is drawn.
  aText.Table(aColumns.Table());
  for (const TQVColumnDesc &c : aColumns.Columns())
    if (c.Kind == TQVColumnKind::Text)
      aText.Add(QLatin1String(c.Name), c.Text(*this));
}
