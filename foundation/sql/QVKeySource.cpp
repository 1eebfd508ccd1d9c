#include "QVKeySource.h"

#include "QVDBAccess.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString quoted(const QString &aText)
{
  QString out = aText;
  out.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Table and column names come from the program's own table of keys, never
// from input; a name of other characters is not used in a statement.
bool plainName(const QString &aName)
{
  if (aName.isEmpty() || aName.size() > 60)
    return false;
  for (const QChar c : aName)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
      return false;
  return true;
}

std::optional<qint64> firstValue(TQVADOConnection &aCon, const QString &aSQL, QString &aError,
                                 const QString &aBound = QString())
{
  auto q = aCon.MakeQuery();
  q->SetSQL(aSQL);
  if (!aBound.isNull()) {
    q->AddBindValue(aBound);
    q->SetKeepPrepared(true);
  }
  if (!q->Open()) {
    aError = q->LastError();
    return std::nullopt;
  }
  if (!q->First() || q->Field(0).IsNull()) {
    aError = QStringLiteral("The key source gave no value: ") + aSQL;
    return std::nullopt;
  }
  return q->Field(0).AsLargeInt();
}

} // namespace

bool TQVKeySource::Supported(TADOProviderType aProvider)
{
  return aProvider == ptPostgreSQL || aProvider == ptMySQL || aProvider == ptSQLite;
}

QString TQVKeySource::SequenceName(const QString &aTable)
{
  return aTable.toUpper() + QStringLiteral("_SEQ");
}

void TQVKeySource::RolledBack()
{
  // A server's sequence does not go back with the transaction; SQLite's
  // key table does, and another writer may then be given the same keys.
  if (fCon.ProviderType() == ptSQLite)
    fBlocks.clear();
}

void TQVKeySource::Reset()
{
  fSourcesRead = false;
  fSources.clear();
  fBlocks.clear();
}

bool TQVKeySource::readSources()
{
  if (fSourcesRead)
    return true;
  fSources.clear();
  QString sql;
  switch (fCon.ProviderType()) {
  case ptPostgreSQL:
    // Only the sequences this login may take values from: one it may not
    // use would fail the statement and, inside a transaction, spoil it.
    sql = QStringLiteral("SELECT UPPER(sequence_name) FROM information_schema.sequences WHERE sequence_schema = "
                         "current_schema() AND has_sequence_privilege(quote_ident(sequence_schema) || '.' || "
                         "quote_ident(sequence_name), 'USAGE')");
    break;
  case ptMySQL:
    sql = QStringLiteral("SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_TYPE = 'SEQUENCE'");
    break;
  case ptSQLite:
    // A file without the key table fails the statement, which leaves a
    // SQLite transaction as it was.
    if (fCon.ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                             "UPPER(name) = ") +
                              quoted(KeyTable())) == 0) {
      fSourcesRead = true;
      return true;
    }
    sql = QStringLiteral("SELECT UPPER(KY_TABLE) FROM ") + KeyTable();
    break;
  default:
    fSourcesRead = true;
    return true;
  }
  auto q = fCon.MakeQuery();
  q->SetSQL(sql);
  if (!q->Open())
    return false;
  for (bool more = q->First(); more; more = q->Next())
    fSources.insert(q->Field(0).AsString());
  fSourcesRead = true;
  return true;
}

bool TQVKeySource::reserve(const QString &aTable, int &aFirst, QString &aError)
{
  QString sql;
  // SQLite's statement names the table by a bound value, so that one
  // prepared text serves every table and block.
  QString bound;
  switch (fCon.ProviderType()) {
  case ptPostgreSQL:
    sql = QStringLiteral("SELECT nextval(%1)").arg(quoted(SequenceName(aTable)));
    break;
  case ptMySQL:
    sql = QStringLiteral("SELECT NEXTVAL(%1)").arg(SequenceName(aTable));
    break;
  case ptSQLite:
    // One statement: no other writer runs between taking the block and
    // reading where it starts.
    sql = QStringLiteral("UPDATE %1 SET KY_NEXT = KY_NEXT + %2 WHERE KY_TABLE = ? RETURNING KY_NEXT - %2")
              .arg(KeyTable())
              .arg(kBlockSize);
    bound = aTable.toUpper();
    break;
  default:
    return false;
  }
  const std::optional<qint64> first = firstValue(fCon, sql, aError, bound);
  if (!first)
    return false;
  if (*first <= 0 || *first > qint64(std::numeric_limits<int>::max()) - kBlockSize) {
    aError = QStringLiteral("The key source of %1 has run out of keys.").arg(aTable);
    return false;
  }
  aFirst = int(*first);
  return true;
}

int TQVKeySource::Next(const QString &aTable, QString &aError)
{
  if (!Supported(fCon.ProviderType()) || !plainName(aTable))
    return 0;
  const QString table = aTable.toUpper();
  auto it = fBlocks.find(table);
  if (it != fBlocks.end() && it->Next <= it->Last)
    return it->Next++;
  // Where the catalogue cannot be read, keys come as they did before.
  if (!readSources() || !fSources.contains(fCon.ProviderType() == ptSQLite ? table : SequenceName(table)))
    return 0;
  int first = 0;
  if (!reserve(table, first, aError))
    return -1;
  TBlock &block = fBlocks[table];
  block.Next = first + 1;
  block.Last = first + kBlockSize - 1;
  return first;
}

void TQVKeySource::Taken(const QString &aTable, const QString &aKeyColumn, int aKey)
{
  const QString table = aTable.toUpper();
  fBlocks.remove(table);
  if (!plainName(aTable) || !plainName(aKeyColumn) || !fSourcesRead ||
      !fSources.contains(fCon.ProviderType() == ptSQLite ? table : SequenceName(table)))
    return;
  // The source never goes down: another writer's block stays its own.
  switch (fCon.ProviderType()) {
  case ptPostgreSQL:
    fCon.ExecuteSQLRetryable(QStringLiteral("SELECT setval(%1, m) FROM (SELECT GREATEST(MAX(%2), %3) AS m FROM %4) "
                                            "x WHERE m >= (SELECT last_value FROM %5)")
                                 .arg(quoted(SequenceName(table)), aKeyColumn)
                                 .arg(aKey)
                                 .arg(aTable, SequenceName(table)));
    break;
  case ptMySQL: {
    // SETVAL takes a number, and never moves a sequence back.
    const int top = std::max(aKey, fCon.ExecuteScalarSQL(QStringLiteral("SELECT MAX(%1) FROM %2").arg(aKeyColumn, aTable)));
    fCon.ExecuteSQL(QStringLiteral("SELECT SETVAL(%1, %2)").arg(SequenceName(table)).arg(top));
    break;
  }
  case ptSQLite:
    fCon.ExecuteSQL(QStringLiteral("UPDATE %1 SET KY_NEXT = MAX(KY_NEXT, (SELECT COALESCE(MAX(%2), 0) + 1 FROM %3), "
                                   "%4 + 1) WHERE KY_TABLE = %5")
                        .arg(KeyTable(), aKeyColumn, aTable)
                        .arg(aKey)
                        .arg(quoted(table)));
    break;
  default:
    break;
  }
}
