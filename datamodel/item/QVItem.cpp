#include "QVItem.h"

#include "QVColumns.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVLogs.h"
#include "QVTextColumns.h"
#include "Records.h"
#include "internal/QVSavePacing_p.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/random.h>
#endif

namespace {

TQVRightsSource &rightsSource()
{
  static TQVRightsSource source;
  return source;
}

// How an engine refused an INSERT for a value that must be unique.
enum class TQVKeyRefusal { None, Unique, PrimaryKey };

// Read from the engine's code where it gives one, from its words where not.
// PrimaryKey is given only where the refusal itself names the key (MariaDB
// "for key 'PRIMARY'", SQLite's primary-key code or "TABLE.KEY"), so that no
// query is needed to tell the taken key from another taken value: a
// repeatable-read snapshot may not show the other writer's row at all.
TQVKeyRefusal keyRefusal(const QString &aCode, const QString &aError, const QString &aTable, const QString &aKeyField)
{
  const QString upper = aError.toUpper();
  bool unique = upper.contains(QLatin1String("UNIQUE")) || upper.contains(QLatin1String("DUPLICATE"));
  bool primary = false;
  if (aCode == QLatin1String("1062") || aCode == QLatin1String("1586")) {
    // MariaDB's ER_DUP_ENTRY (ER_DUP_ENTRY_WITH_KEY_NAME): "Duplicate entry '7' for key 'PRIMARY'".
    unique = true;
    primary = upper.contains(QLatin1String("FOR KEY 'PRIMARY'"));
  } else if (aCode == QLatin1String("23505")) {
    unique = true;
  } else if (aCode == QLatin1String("1555")) {
    // SQLITE_CONSTRAINT_PRIMARYKEY
    unique = primary = true;
  } else if (aCode == QLatin1String("2067") || aCode == QLatin1String("19")) {
    // SQLITE_CONSTRAINT_UNIQUE, SQLITE_CONSTRAINT: "UNIQUE constraint failed: QV_NAME.NA_KEY"
    primary = !aKeyField.isEmpty() &&
              upper.contains(QLatin1String("FAILED: ") + aTable.toUpper() + QLatin1Char('.') + aKeyField.toUpper());
    unique = unique || primary;
  }
  if (!unique)
    return TQVKeyRefusal::None;
  return primary ? TQVKeyRefusal::PrimaryKey : TQVKeyRefusal::Unique;
}

// The engine gave the transaction up to another writer: a deadlock, or a
// serialisation failure.
bool isTransactionConflict(const QString &aError)
{
  const QString upper = aError.toUpper();
  return upper.contains(QLatin1String("DEADLOCK")) || upper.contains(QLatin1String("COULD NOT SERIALIZE"));
}

} // namespace

void QVSetRightsSource(TQVRightsSource aSource)
{
  rightsSource() = std::move(aSource);
}

// ---------------------------------------------------------------------------
// TQVGUID

namespace {

// Bumped in the child of a fork, so that parent and child never hand out
// the same buffered bytes.
std::atomic<int> gForkGeneration{0};

void fillFromSystem(uchar *aOut, size_t aCount)
{
#ifdef Q_OS_LINUX
  while (aCount > 0) {
    const ssize_t got = getrandom(aOut, aCount, 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    aOut += got;
    aCount -= size_t(got);
  }
  if (aCount == 0)
    return;
#endif
  while (aCount > 0) {
    const quint32 word = QRandomGenerator::system()->generate();
    const size_t n = std::min(aCount, sizeof word);
    std::memcpy(aOut, &word, n);
    aOut += n;
    aCount -= n;
  }
}

// Random bytes from the system's generator, drawn a few kilobytes at a time:
// every record made (also one about to be read from its row) makes a GUID,
// and one request per GUID cost more than the rest of building the record.
class TGuidBytes
{
public:
  void Take(uchar *aOut, int aCount)
  {
    const int generation = gForkGeneration.load(std::memory_order_relaxed);
    if (fUsed + aCount > int(sizeof fBytes) || fGeneration != generation) {
      fGeneration = generation;
      fillFromSystem(fBytes, sizeof fBytes);
      fUsed = 0;
    }
    std::memcpy(aOut, fBytes + fUsed, size_t(aCount));
    // Bytes handed out are not kept.
    std::memset(fBytes + fUsed, 0, size_t(aCount));
    fUsed += aCount;
  }

private:
  uchar fBytes[4096];
  int fUsed = int(sizeof fBytes);
  int fGeneration = -1;
};

} // namespace

QString TQVGUID::GenerateControl()
{
  // Upper-case hex groups without braces.
#ifdef Q_OS_UNIX
  static const bool watchesForks = [] {
    pthread_atfork(nullptr, nullptr, [] { gForkGeneration.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  Q_UNUSED(watchesForks);
#endif
  thread_local TGuidBytes source;
  uchar b[16];
  source.Take(b + 6, 10);
  // The first 48 bits count milliseconds (a version 7 UUID): every control
  // column is indexed, and a new row's value then lands beside the last
  // one's instead of on a random page of an index that outgrew memory.
  const quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch());
  for (int i = 0; i < 6; ++i)
    b[i] = uchar(ms >> (8 * (5 - i)));
  b[6] = uchar((b[6] & 0x0F) | 0x70);
  b[8] = uchar((b[8] & 0x3F) | 0x80);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  QString out(36, Qt::Uninitialized);
  QChar *p = out.data();
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      *p++ = QLatin1Char('-');
    *p++ = QChar(kHex[b[i] >> 4]);
    *p++ = QChar(kHex[b[i] & 0x0F]);
  }
  return out;
}

// ---------------------------------------------------------------------------
// TQVItem

TQVItem::TQVItem() : fGuidKey(TQVGUID::GenerateControl()) {}

TQVItem::~TQVItem() = default;

QString TQVItem::OwnerGuidKey() const
{
  return fOwner ? fOwner->GuidKey() : QString();
}

void TQVItem::SetOwnerGuidKey(const QString &aValue)
{
  if (fOwner)
    fOwner->SetGuidKey(aValue);
}

int TQVItem::GetOwnerDBKey() const
{
  const int stored = QVRecords().NoCollaborationMode ? -1 : fOwnerDBKey;
  if (stored != -1)
    return stored;
  if (fOwner)
    return fOwner->DBKey();
  if (fParentList)
    return fParentList->DBKey();
  return -1;
}

TQVDBDataFiller *TQVItem::GetFiller()
{
  if (!fFiller && fParentList)
    fFiller = fParentList->Filler();
  return fFiller;
}

bool TQVItem::RefreshAfterSave(TQVQuery *)
{
  // A described row holds what its statement wrote, stamped with the
  // save's moment.
  if (const TQVRecordColumns *columns = ColumnDescription(); columns && !columns->StampColumn().isEmpty())
    SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVItem::GetModified() const
{
  return fModified;
}

bool TQVItem::DeleteFromDB(TQVQuery *aDS)
{
  if (const TQVRecordColumns *columns = ColumnDescription())
    return DeleteRow(columns->Table(), columns->KeyColumn(), aDS);
  return true;
}

void TQVItem::Assign(const TQVItem &aItem)
{
  SetDBKey(aItem.fDBKey);
  SetInsertKey(aItem.fInsertKey);
  SetGuidKey(aItem.fGuidKey);
  SetDescription(aItem.fDescription);
  fModified = aItem.fModified;
  fDeletionFlag = aItem.fDeletionFlag;
  SetOwnerDBKey(aItem.fOwnerDBKey);
  SetTimeStamp(aItem.fTimeStamp);
  fFiller = aItem.fFiller;
  fWriteMode = aItem.fWriteMode;
  fExecError = aItem.fExecError;
  AssignDescribedColumns(aItem);
}

QString TQVItem::MakeSQL(TQVQuery *aDS)
{
  if (const TQVRecordColumns *columns = ColumnDescription())
    return DescribedSQL(aDS, *columns);
  return {};
}

TADOProviderType TQVItem::ProviderOf(TQVQuery *aDS)
{
  return aDS && aDS->Connection() ? aDS->Connection()->ProviderType() : ptUnknownProvider;
}

int TQVItem::MakePrimKey(const QString &aTableName, const QString &aField, TQVQuery *aQry)
{
  if (!aQry) {
    fExecError = QStringLiteral("No query to read the next key of ") + aTableName + QStringLiteral(" with.");
    fKeyLookupFailed = true;
    return -1;
  }
  fKeyTable = aTableName;
  fKeyField = aField;
  fKeyFromSource = false;
  TQVADOConnection *con = aQry->Connection();
  // The database's key source hands this connection keys no other writer
  // is given; only a database without one is asked for its maximum.
  if (con) {
    QString error;
    const int key = con->NewKey(aTableName, error);
    if (key > 0) {
      fKeyFromSource = true;
      return key;
    }
    if (key < 0) {
      fExecError = error;
      fKeyLookupFailed = true;
      return -1;
    }
  }
  // The connection remembers the last key it gave the table, so a new row
  // costs no query. Other users (and older programs) still take the
  // maximum plus one; when one of them took the key, the INSERT fails or
  // writes nothing, and the next attempt reads the table.
  const int hint = con && fCollidedKey < 0 ? con->KeyHint(aTableName) : -1;
  if (hint >= 0)
    return hint + 1;
  aQry->Close();
  aQry->ClearBindValues();
  aQry->SetSQL(QStringLiteral("SELECT MAX(") + aField + QStringLiteral(") AS ID FROM ") + aTableName);
  int key = -1;
  if (aQry->Open()) {
    aQry->First();
    // An empty table gives NULL, read as 0, so the first key is 1.
    key = aQry->FieldByName(QStringLiteral("ID")).AsInteger() + 1;
    if (fCollidedKey >= key)
      key = fCollidedKey + 1;
  } else {
    fExecError = aQry->LastError();
    fKeyLookupFailed = true;
  }
  aQry->Close();
  return key;
}

bool TQVItem::KeyIsTaken(TQVQuery *aDS, int aKey)
{
  if (fKeyTable.isEmpty() || aKey <= 0)
    return false;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + fKeyTable + QStringLiteral(" WHERE ") + fKeyField +
              QStringLiteral(" = ") + KeyText(aKey));
  // When the table cannot be asked, another key is still worth a try.
  const bool taken = !aDS->Open() || !aDS->First() || aDS->FieldByName(QStringLiteral("N")).AsInteger() > 0;
  aDS->Close();
  return taken;
}

TDateTime TQVItem::StoredMoment(TDateTime aValue)
{
  return QVDateTime::WholeSeconds(aValue);
}

QString TQVItem::SaveMomentSQL(TQVQuery *aDS)
{
  fSaveMoment = QVSaveMoment(aDS ? aDS->Connection() : nullptr);
  // Every row of a save takes the same literal: it is written once.
  static TDateTime lastMoment = -1;
  static TADOProviderType lastProvider = ptUnknownProvider;
  static QString lastLiteral;
  const TADOProviderType provider = ProviderOf(aDS);
  if (fSaveMoment != lastMoment || provider != lastProvider) {
    lastLiteral = SQLDateTimeLiteral(provider, fSaveMoment);
    lastMoment = fSaveMoment;
    lastProvider = provider;
  }
  return lastLiteral;
}

void TQVItem::Delete()
{
  if (fParentList)
    fParentList->DeleteByGUID(fGuidKey);
  else
    fDeletionFlag = true;
}

void TQVItem::LogFailedStatement(const QString &aSQL, const QString &aError)
{
  TQVSQLLog::Log(aSQL, aError);
}

bool TQVItem::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  if (fDeletionFlag)
    return DeleteFromDB(aDS);
  if (!GetModified())
    return true;
  return SaveRecord(aDS);
}

void TQVItem::TextColumns(TQVTextColumns &aColumns)
{
  if (const TQVRecordColumns *columns = ColumnDescription())
    DescribedTextColumns(*columns, aColumns);
}

bool TQVItem::PrepareTexts()
{
  TQVTextColumns columns;
  TextColumns(columns);
  QString error;
  if (QVPrepareTextColumns(columns, error))
    return true;
  fExecError = error;
  return false;
}

QString TQVItem::SkipKeyConflictClause(TADOProviderType aProvider)
{
  return aProvider == ptPostgreSQL ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString();
}

TQVItem::TQVWriteOutcome TQVItem::ExecuteWrite(TQVQuery *aDS, const QString &aSQL, bool aSkipKeyConflict)
{
  TQVADOConnection *con = aDS->Connection();
  const QString suffix = aSkipKeyConflict ? SkipKeyConflictClause(con->ProviderType()) : QString();
  if (!fWriteValues.empty()) {
    std::unique_ptr<TQVQuery> q = con->MakeQuery();
    q->SetSQL(suffix.isEmpty() ? aSQL : aSQL + suffix);
    // Built for this one statement: the next try builds them again.
    q->SetBindValues(std::move(fWriteValues));
    fWriteValues.clear();
    q->SetShaped(true);
    const bool ok = aSkipKeyConflict && suffix.isEmpty() ? con->ExecQueryRetryable(*q) : q->ExecSQL();
    return {ok, q->RowsAffected(), q->LastError(), q->LastErrorCode()};
  }
  // Only an INSERT is tried again after a failure, and it needs no
  // savepoint where the engine can skip a taken key instead of failing.
  const auto action = !aSkipKeyConflict ? con->ExecuteSQL(aSQL)
                      : suffix.isEmpty() ? con->ExecuteSQLRetryable(aSQL)
                                         : con->ExecuteSQL(aSQL + suffix);
  return {action->ExecSuccess, action->RowsAffected(), action->ExecErrors, action->ExecErrorCode};
}

bool TQVItem::SaveRecord(TQVQuery *aDS)
{
  TQVADOConnection *con = aDS->Connection();
  if (!con) {
    fExecError = QStringLiteral("The record cannot be saved: its query has no database connection.");
    return false;
  }
  // After a deadlock the engine has undone the whole transaction; a
  // statement now would run on its own and stay, beside nothing of the
  // rest of the save.
  if (con->InTransaction() && con->TransactionConflict()) {
    fExecError = QStringLiteral("The save was undone because another user's save blocked it; nothing of it was "
                                "written.");
    return false;
  }
  if (!PrepareTexts())
    return false;
  fConflict.reset();
  bool result = false;
  int rereads = 0;
  fCollidedKey = -1;
  TQVRetryPacer pacer(con);
  constexpr int kSourceRetries = 8;
  int sourceRetries = 0;
  // Whether a statement changed the row; a save with nothing to write
  // has nothing to read back.
  bool written = false;
  for (;;) {
    // Only a new row may take another key; an UPDATE that fails on a unique
    // column must not write a second copy of the row under a new key.
    const bool isInsert = fDBKey <= 0;
    fInsertKey = -1;
    fKeyLookupFailed = false;
    fKeyTable.clear();
    fConditionedUpdate = false;
    fWriteValues.clear();
    const QString text = BuildWriteStatement(aDS);
    if (text.isEmpty()) {
      // A new row without a key is not written, and that is no success.
      if (fKeyLookupFailed)
        break;
      fModified = false;
      result = true;
      break;
    }
    aDS->Close();
    const bool newKey = isInsert && fInsertKey >= 0;
    const TQVWriteOutcome out = ExecuteWrite(aDS, text, newKey);
    const bool skipped = newKey && out.Success && out.RowsAffected == 0 &&
                         !SkipKeyConflictClause(con->ProviderType()).isEmpty();
    if (out.Success && !skipped) {
      // Engines that do not count changed rows answer -1: the statement
      // still succeeded.
      if (out.RowsAffected != 0) {
        if (fInsertKey >= 0)
          fDBKey = fInsertKey;
        if (newKey && !fKeyTable.isEmpty())
          con->SetKeyHint(fKeyTable, fInsertKey);
        ++fWrites;
        fModified = false;
        fExecError.clear();
        result = written = true;
      } else if (fConditionedUpdate && CheckStoredVersion(aDS) && ++rereads <= 3) {
        // Another user saved the row since it was read, changing nothing
        // this save changes: it is written on the row as it is now.
        continue;
      } else if (fConflict) {
        fExecError = QStringLiteral("The record was not saved because another user changed the same fields since "
                                    "it was read. SQL: ") +
                     text;
      } else {
        fExecError = QStringLiteral("The record was not saved because its row no longer exists; another user "
                                    "may have deleted it. SQL: ") +
                     text;
        LogFailedStatement(text, QStringLiteral("No row was changed."));
      }
      break;
    }
    QString error = out.Error;
    if (newKey) {
      // The key was chosen before the row existed; without the row it is
      // not the record's key.
      const int tried = fInsertKey;
      fDBKey = -1;
      const TQVKeyRefusal refusal =
          skipped ? TQVKeyRefusal::Unique : keyRefusal(out.ErrorCode, error, fKeyTable, fKeyField);
      if (refusal != TQVKeyRefusal::None) {
        if (refusal == TQVKeyRefusal::PrimaryKey || KeyIsTaken(aDS, tried)) {
          fCollidedKey = std::max(fCollidedKey, tried);
          con->KeyTaken(fKeyTable, fKeyField, tried);
          // A key source's key was taken by a writer beside it; the source
          // now stands above every key there, so the next key is tried at
          // once. Keys read as the maximum wait for the other writer.
          if (fKeyFromSource && ++sourceRetries <= kSourceRetries)
            continue;
          if (pacer.Wait())
            continue;
          error = QStringLiteral("Another user kept taking the key of the new row; it was not saved in the time "
                                 "allowed. ") +
                  error;
        } else if (MeetRowInPlace(aDS)) {
          // Another user stored the row this one was to be since it was
          // read: told as the columns' conflicts are, unless both chose the
          // same, when the record is now that row.
          if (!fConflict) {
            fModified = false;
            fExecError.clear();
            result = true;
            break;
          }
          fExecError = QStringLiteral("The record was not saved because another user stored the same entry since "
                                      "it was read. SQL: ") +
                       text;
          break;
        } else if (skipped) {
          // Another unique column holds the value: the statement as it
          // stands gives the engine's own words (or, should the value have
          // gone meanwhile, writes the row after all).
          const TQVWriteOutcome plain = ExecuteWrite(aDS, text, false);
          if (plain.Success && plain.RowsAffected != 0) {
            fDBKey = tried;
            con->SetKeyHint(fKeyTable, tried);
            ++fWrites;
            fModified = false;
            fExecError.clear();
            result = written = true;
            break;
          }
          error = plain.Error.isEmpty()
                      ? QStringLiteral("A value of the new row is already stored where it must be unique.")
                      : plain.Error;
        }
      }
    }
    if (isTransactionConflict(error)) {
      // A deadlock undid the statement: outside a transaction it is simply
      // run again; inside one the engine undid the whole transaction,
      // which its owner may run again.
      if (!con->InTransaction() && pacer.Wait())
        continue;
      con->SetTransactionConflict(con->InTransaction());
    }
    LogFailedStatement(text, error);
    fExecError = error + QStringLiteral(" SQL: ") + text;
    break;
  }
  fCollidedKey = -1;
  aDS->Close();
  if (result && written) {
    // What the save stamped or read back is what the row holds, no change
    // of the user's; and what the row holds now is what the next change is
    // written against (and what a colleague's change is told apart from).
    const TQVWriteMode mode = fWriteMode;
    fWriteMode = wmCreation;
    result = RefreshAfterSave(aDS);
    fWriteMode = mode;
    if (fDBKey > 0)
      fStoredColumns = UpdateColumnValues();
  }
  return result;
}

bool TQVItem::DeleteRow(const QString &aTable, const QString &aKeyField, TQVQuery *aDS)
{
  if (fDBKey < 0 || !aDS)
    return true;
  aDS->Close();
  const QString sql = QStringLiteral("delete from ") + aTable + QStringLiteral(" where ") + aKeyField +
                      QStringLiteral(" = ") + KeyText(fDBKey);
  TQVADOConnection *con = aDS->Connection();
  QString err = QStringLiteral("The database connection is not open.");
  if (con) {
    const auto action = con->ExecuteSQLRetryable(sql);
    if (action->ExecSuccess)
      return true;
    err = action->ExecErrors;
  }
  fExecError = QStringLiteral("Failed to delete record from ") + aTable + QStringLiteral(" SQL: ") + sql +
               QStringLiteral(" Error: ") + err;
  return false;
}

bool TQVItem::DeleteSecurityRows(const QString &aTable, TQVQuery *aDS)
{
  if (fDBKey == -1)
    return false;
  if (!aDS)
    return true;
  aDS->Close();
  const QString sql = QStringLiteral("delete from QV_SECURITY where SE_QV_KEY = ") + KeyText(fDBKey) +
                      QStringLiteral(" and ") + QStringLiteral("SE_QV_TABLE") + QStringLiteral(" = ") +
                      SQLQuotedStr(aTable);
  TQVADOConnection *con = aDS->Connection();
  if (con && con->ExecuteSQLRetryable(sql)->ExecSuccess)
    return true;
  fExecError = QStringLiteral("Failed to delete record from security table.  SQL: ") + sql;
  return false;
}

bool TQVItem::ExecuteStatement(TQVQuery *aDS, const QString &aStatement)
{
  if (!aDS || !aDS->Connection())
    return false;
  aDS->Close();
  aDS->SetSQL(QString());
  return aDS->Connection()->ExecuteSQLRetryable(aStatement)->ExecSuccess;
}

QString TQVItem::UpdateText(const QString &aHead, const QStringList &aColumns, const QStringList &aValues,
                            const QString &aKeyField, int aKey)
{
  QString sql = aHead;
  for (int i = 0; i < aColumns.size(); ++i)
    sql += QLatin1Char(',') + aColumns[i] + QStringLiteral(" = ") + aValues.value(i);
  return sql + QStringLiteral(" WHERE ") + aKeyField + QStringLiteral(" = ") + KeyText(aKey);
}

void TQVItem::BeforeFirstChange()
{
  if (fDBKey > 0)
    fStoredColumns = UpdateColumnValues();
  else
    fStoredColumns.clear();
}

namespace {

// The row condition that a column still holds the value read, compared
// exactly (a case-blind collation would let "Smith" stand for "SMITH"). A
// record reads NULL as empty text or 0, so either of those also matches
// NULL.
QString holdsValueRead(TADOProviderType aProvider, const QString &aColumn, const QString &aLiteral)
{
  QString condition = aColumn + QStringLiteral(" = ") + aLiteral;
  if (aLiteral.startsWith(QLatin1Char('\''))) {
    if (aProvider == ptMySQL)
      condition += QStringLiteral(" COLLATE utf8mb4_nopad_bin");
    else if (aProvider == ptSQLite)
      condition += QStringLiteral(" COLLATE BINARY");
  }
  if (aLiteral == QLatin1String("''") || aLiteral == QLatin1String("0"))
    condition = QLatin1Char('(') + condition + QStringLiteral(" OR ") + aColumn + QStringLiteral(" IS NULL)");
  return condition;
}

// The value a user sees for a column's SQL literal.
QString shownValue(const QString &aLiteral)
{
  if (aLiteral.size() >= 2 && aLiteral.startsWith(QLatin1Char('\'')) && aLiteral.endsWith(QLatin1Char('\'')))
    return aLiteral.mid(1, aLiteral.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  return aLiteral;
}

} // namespace

QString TQVItem::ChangedColumnsText(TADOProviderType aProvider, const QString &aHead, const QStringList &aColumns,
                                    const QStringList &aValues, const QStringList &aStored,
                                    const QString &aStampColumn, const QString &aStamp, const QString &aKeyField,
                                    int aKey)
{
  const bool known = aStored.size() == aValues.size();
  QStringList columns, values, conditions;
  for (int i = 0; i < aColumns.size(); ++i)
    if (!known || aValues.value(i) != aStored[i]) {
      columns << aColumns[i];
      values << aValues.value(i);
      if (known)
        conditions << holdsValueRead(aProvider, aColumns[i], aStored[i]);
    }
  fConditionedUpdate = !conditions.isEmpty();
  fUpdateColumnNames = aColumns;
  fUpdateTable = aHead.section(QLatin1Char(' '), 1, 1);
  columns << aStampColumn;
  values << aStamp;
  QString sql = UpdateText(aHead + columns.takeFirst() + QStringLiteral(" = ") + values.takeFirst(), columns, values,
                           aKeyField, aKey);
  for (const QString &c : conditions)
    sql += QStringLiteral(" AND ") + c;
  return sql;
}

std::unique_ptr<TQVItem> TQVItem::ReadStoredVersion(TQVQuery *aDS)
{
  TQVDBDataFiller *filler = GetFiller();
  return filler ? filler->ReadStoredVersion(*this, aDS) : nullptr;
}

bool TQVItem::MeetRowInPlace(TQVQuery *)
{
  return false;
}

bool TQVItem::MeetStoredRow(std::shared_ptr<TQVItem> aTheirs, bool aSameValue, const QString &aTable, int aIndex,
                            const QString &aColumn, const QString &aTheirText, const QString &aMineText,
                            TQVQuery *aDS)
{
  if (aSameValue) {
    // Taken as a row is read: nothing of it marks the record changed.
    const TQVWriteMode mode = WriteMode();
    SetWriteMode(wmCreation);
    SetDBKey(aTheirs->DBKey());
    SetGuidKey(aTheirs->GuidKey());
    SetTimeStamp(aTheirs->TimeStamp());
    SetWriteMode(mode);
    fStoredColumns = UpdateColumnValues();
    return true;
  }
  auto conflict = std::make_unique<TQVSaveConflict>();
  conflict->Table = aTable;
  conflict->Key = aTheirs->DBKey();
  conflict->TheirTimeStamp = aTheirs->TimeStamp();
  conflict->Indexes = {aIndex};
  conflict->Columns << aColumn;
  conflict->Read << QString();
  conflict->Theirs << aTheirText;
  conflict->Mine << aMineText;
  conflict->TheirVersion = std::move(aTheirs);
  DescribeConflict(*conflict, aDS);
  fConflict = std::move(conflict);
  return true;
}

void TQVItem::DescribeConflict(TQVSaveConflict &, TQVQuery *) {}

bool TQVItem::CheckStoredVersion(TQVQuery *aDS)
{
  std::shared_ptr<TQVItem> stored = ReadStoredVersion(aDS);
  if (!stored)
    return false;
  const QStringList theirs = stored->UpdateColumnValues();
  const QStringList mine = UpdateColumnValues();
  if (theirs.size() != mine.size() || fStoredColumns.size() != mine.size())
    return false;
  auto conflict = std::make_unique<TQVSaveConflict>();
  const TQVWriteMode mode = fWriteMode;
  for (int i = 0; i < mine.size(); ++i) {
    const bool changedHere = mine[i] != fStoredColumns[i];
    const bool changedThere = theirs[i] != fStoredColumns[i];
    if (!changedThere)
      continue;
    if (changedHere && theirs[i] != mine[i]) {
      conflict->Indexes.push_back(i);
      conflict->Columns << fUpdateColumnNames.value(i);
      conflict->Read << shownValue(fStoredColumns[i]);
      conflict->Theirs << shownValue(theirs[i]);
      conflict->Mine << shownValue(mine[i]);
      continue;
    }
    // The other user's change alone, or the same value on both sides: the
    // record takes it, and the row condition the value now stored.
    if (!changedHere) {
      fWriteMode = wmCreation;
      TakeColumnValue(i, *stored);
      fWriteMode = mode;
    }
    fStoredColumns[i] = theirs[i];
  }
  if (conflict->Indexes.empty())
    return true;
  conflict->Table = fUpdateTable;
  conflict->Key = fDBKey;
  conflict->TheirTimeStamp = stored->TimeStamp();
  conflict->TheirVersion = std::move(stored);
  DescribeConflict(*conflict, aDS);
  fConflict = std::move(conflict);
  return false;
}

bool TQVItem::ResolveSaveConflict(TQVConflictChoice aChoice)
{
  if (!fConflict)
    return false;
  const QStringList theirs = fConflict->TheirVersion->UpdateColumnValues();
  if (fDBKey <= 0 && fConflict->Key > 0) {
    // A new record met the row another user stored in its place: it
    // becomes that row, holding its values but where the user keeps the
    // own, so that the next save changes the row rather than adding one.
    const TQVWriteMode mode = fWriteMode;
    fWriteMode = wmCreation;
    for (int i = 0; i < int(theirs.size()); ++i)
      if (std::find(fConflict->Indexes.begin(), fConflict->Indexes.end(), i) == fConflict->Indexes.end())
        TakeColumnValue(i, *fConflict->TheirVersion);
    fDBKey = fConflict->Key;
    SetTimeStamp(fConflict->TheirVersion->TimeStamp());
    fWriteMode = mode;
    fStoredColumns = theirs;
  }
  for (int i : fConflict->Indexes) {
    if (aChoice == TQVConflictChoice::KeepTheirs)
      TakeColumnValue(i, *fConflict->TheirVersion);
    if (i < fStoredColumns.size())
      fStoredColumns[i] = theirs.value(i);
  }
  fConflict.reset();
  return true;
}

QString TQVItem::ValuesText(const QString &aHead, const QString &aValuesWord, const QStringList &aValues)
{
  return aHead + aValuesWord + QStringLiteral(" (") + aValues.join(QLatin1Char(',')) + QStringLiteral(") ");
}

namespace {

// A literal as the statement's binding would take it out of the text: a
// quoted text (its doubled quotes single) or a whole number; false for
// anything else, which then stays in the text.
bool boundLiteral(const QString &aSQL, QVariant &aValue)
{
  const qsizetype n = aSQL.size();
  if (n >= 2 && aSQL.front() == u'\'' && aSQL.back() == u'\'') {
    // A moment or a name without quotes inside: the text between them.
    if (aSQL.indexOf(u'\'', 1) == n - 1) {
      aValue = aSQL.mid(1, n - 2);
      return true;
    }
    QString text = QStringLiteral("");
    for (qsizetype i = 1; i < n - 1; ++i) {
      if (aSQL[i] == u'\'') {
        if (i + 1 >= n - 1 || aSQL[i + 1] != u'\'')
          return false;
        ++i;
      }
      text += aSQL[i];
    }
    aValue = text;
    return true;
  }
  if (n == 0 || n > 18 || !(aSQL[0].isDigit() || (aSQL[0] == u'-' && n > 1)))
    return false;
  for (qsizetype i = 1; i < n; ++i)
    if (!aSQL[i].isDigit())
      return false;
  bool ok = false;
  const qlonglong number = aSQL.toLongLong(&ok);
  if (ok)
    aValue = number;
  return ok;
}

} // namespace

bool TQVItem::BindsRowValues(TQVQuery *aDS)
{
  TQVADOConnection *con = aDS ? aDS->Connection() : nullptr;
  return con && con->ProviderType() == ptSQLite && con->ReusesPreparedStatements();
}

QString TQVItem::InsertText(TQVQuery *aDS, const QString &aHead, const QString &aValuesWord,
                            const std::vector<TQVRowValue> &aValues)
{
  return InsertText(aDS, aHead, aValuesWord, aValues, BindsRowValues(aDS));
}

QString TQVItem::InsertText(TQVQuery *, const QString &aHead, const QString &aValuesWord,
                            const std::vector<TQVRowValue> &aValues, bool aBind)
{
  fWriteValues.clear();
  const bool bind = aBind;
  QString text;
  text.reserve(aHead.size() + aValuesWord.size() + 4 + qsizetype(aValues.size()) * (bind ? 2 : 24));
  text += aHead;
  text += aValuesWord;
  text += QStringLiteral(" (");
  if (bind)
    fWriteValues.reserve(aValues.size());
  for (size_t i = 0; i < aValues.size(); ++i) {
    const TQVRowValue &v = aValues[i];
    if (i > 0)
      text += QLatin1Char(',');
    if (!bind) {
      text += v.Kind == TQVRowValue::rvText     ? SQLQuotedStr(v.Text)
              : v.Kind == TQVRowValue::rvNumber ? QString::number(v.Number)
                                                : v.Text;
      continue;
    }
    QVariant value;
    if (v.Kind == TQVRowValue::rvText)
      // An empty text is a text, not NULL.
      value = v.Text.isNull() ? QStringLiteral("") : v.Text;
    else if (v.Kind == TQVRowValue::rvNumber)
      value = v.Number;
    else if (!boundLiteral(v.Text, value)) {
      text += v.Text;
      continue;
    }
    text += QLatin1Char('?');
    fWriteValues.push_back(std::move(value));
  }
  text += QStringLiteral(") ");
  return text;
}

QString TQVItem::BuildRefreshSelect(const QString &aTable, const QString &aKeyField, const QStringList &aFields) const
{
  return QStringLiteral("select ") + aFields.join(QLatin1Char(',')) + QStringLiteral(" from ") + aTable +
         QStringLiteral(" where ") + aKeyField + QStringLiteral(" = ") + KeyText(fDBKey);
}

bool TQVItem::RefreshColumns(TQVQuery *aDS, const QString &aTable, const QString &aKeyField,
                             const QStringList &aFields, const std::function<void(const TQVQuery &)> &aRead)
{
  if (!aDS)
    return false;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(BuildRefreshSelect(aTable, aKeyField, aFields));
  bool result = false;
  if (!aDS->Open()) {
    fExecError = aDS->LastError();
  } else if (!aDS->First()) {
    fExecError = QStringLiteral("The saved row of ") + aTable + QStringLiteral(" with key ") + KeyText(fDBKey) +
                 QStringLiteral(" could not be read back.");
  } else {
    aRead(*aDS);
    result = true;
  }
  aDS->Close();
  aDS->SetSQL(QString());
  return result;
}

// ---------------------------------------------------------------------------
// TQVItemSecurity

bool TQVItemSecurity::SaveToDB(TQVQuery *aDS)
{
  const bool result = TQVItem::SaveToDB(aDS);
  DetermineRights();
  return result;
}

TQVRightsMask TQVItemSecurity::EffectiveRights(const QString &aTable, TQVRightsMask aUnsecuredRights)
{
  TQVDBDataFiller *filler = Filler();
  TQVRightsMask rights = aUnsecuredRights;
  if (filler && rightsSource() && rightsSource()(filler, aTable, fDBKey, rights))
    return rights;
  return aUnsecuredRights;
}

// ---------------------------------------------------------------------------
// TQVItemOrdered

void TQVItemOrdered::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVItemOrdered *>(&aItem))
    SetOrder(other->fOrder);
}

// ---------------------------------------------------------------------------
// TQVDeletedList

void TQVDeletedList::Add(std::unique_ptr<TQVItem> aItem)
{
  if (!aItem)
    return;
  const QString key = QString::number(aItem->DBKey());
  fDeletedList.emplace_back(key, std::move(aItem));
}

void TQVDeletedList::Remove(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  fDeletedList.erase(fDeletedList.begin() + aIndex);
}

TQVItem *TQVDeletedList::GetQVItem(int aItemIndex) const
{
  if (aItemIndex < 0 || aItemIndex >= Count())
    return nullptr;
  return fDeletedList[static_cast<size_t>(aItemIndex)].second.get();
}

QString TQVDeletedList::KeyText(int aItemIndex) const
{
  if (aItemIndex < 0 || aItemIndex >= Count())
    return {};
  return fDeletedList[static_cast<size_t>(aItemIndex)].first;
}

// ---------------------------------------------------------------------------
// TQVList

TQVList::TQVList(TQVItem *aParent, TQVItemClass aItemClassRef) : fClassRef(aItemClassRef), fParent(aParent)
{
  fOwner = aParent;
}

TQVList::~TQVList() = default;

void TQVList::SetCapacity(int aValue)
{
  if (aValue > 0)
    fList.reserve(static_cast<size_t>(aValue));
}

TQVItem *TQVList::NewItem()
{
  if (!fClassRef)
    return nullptr;
  std::unique_ptr<TQVItem> item = fClassRef();
  return Add(std::move(item));
}

TQVItem *TQVList::Add(std::unique_ptr<TQVItem> aItem)
{
  if (!aItem)
    return nullptr;
  aItem->SetOwnerList(this);
  fList.push_back(std::move(aItem));
  return fList.back().get();
}

void TQVList::Clear()
{
  fList.clear();
  fInternalCount = 0;
}

void TQVList::Delete(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  std::unique_ptr<TQVItem> item = std::move(fList[static_cast<size_t>(aIndex)]);
  fList.erase(fList.begin() + aIndex);
  if (item)
    fDeletedItems.Add(std::move(item));
}

void TQVList::DeleteByKey(int aDBKey)
{
  for (int i = 0; i < Count(); ++i)
    if (fList[static_cast<size_t>(i)] && fList[static_cast<size_t>(i)]->DBKey() == aDBKey) {
      Delete(i);
      return;
    }
}

void TQVList::DeleteByGUID(const QString &aGUID)
{
  for (int i = 0; i < Count(); ++i)
    if (fList[static_cast<size_t>(i)] && fList[static_cast<size_t>(i)]->GuidKey() == aGUID) {
      Delete(i);
      return;
    }
}

TQVItem *TQVList::ItemByKey(int aDBKey) const
{
  for (const auto &item : fList)
    if (item && item->DBKey() == aDBKey)
      return item.get();
  return nullptr;
}

TQVItem *TQVList::ItemByGUID(const QString &aGUID) const
{
  for (const auto &item : fList)
    if (item && item->GuidKey() == aGUID)
      return item.get();
  return nullptr;
}

TQVItem *TQVList::ItemByDescription(const QString &aDesc) const
{
  for (const auto &item : fList)
    if (item && item->Description() == aDesc)
      return item.get();
  return nullptr;
}

TQVItem *TQVList::ItemByDescriptionIgnoreCase(const QString &aDesc) const
{
  const QString wanted = aDesc.toUpper();
  for (const auto &item : fList)
    if (item && item->Description().toUpper() == wanted)
      return item.get();
  return nullptr;
}

TQVItem *TQVList::GetiItem(int aIndex) const
{
  if (aIndex < 0 || aIndex >= Count())
    return nullptr;
  return fList[static_cast<size_t>(aIndex)].get();
}

int TQVList::IndexOf(const TQVItem *aItem) const
{
  for (int i = 0; i < Count(); ++i)
    if (fList[static_cast<size_t>(i)].get() == aItem)
      return i;
  return -1;
}

bool TQVList::ModifiedItem() const
{
  if (fDeletedItems.Count() > 0)
    return true;
  return std::any_of(fList.begin(), fList.end(), [](const auto &item) { return item && item->Modified(); });
}

TQVItem *TQVList::FirstItem()
{
  fInternalCount = 0;
  return GetiItem(0);
}

TQVItem *TQVList::NextItem()
{
  if (fInternalCount >= Count())
    return nullptr;
  return GetiItem(fInternalCount++);
}

TQVItem *TQVList::LastItem()
{
  fInternalCount = Count();
  return GetiItem(Count() - 1);
}

bool TQVList::RefreshAfterSave(TQVQuery *aDS)
{
  bool result = true;
  for (const auto &item : fList)
    if (item)
      result = item->RefreshAfterSave(aDS);
  return result;
}

bool TQVList::DeleteFromDB(TQVQuery *aDS)
{
  if (!aDS)
    return true;
  bool result = true;
  int i = 0;
  while (i < fDeletedItems.Count()) {
    TQVItem *item = fDeletedItems.GetQVItem(i);
    if (!item) {
      fDeletedItems.Remove(i);
      continue;
    }
    item->SetDeletionFlag(true);
    if (item->SaveToDB(aDS)) {
      fDeletedItems.Remove(i);
      continue;
    }
    // A removal the database refused stays pending: the record is not lost
    // from memory and the next save tries it again.
    if (result)
      fExecError = QStringLiteral("Failed in individual Item Deletion: ") + item->ExecError();
    result = false;
    ++i;
  }
  return result;
}

bool TQVList::TakesListOwnerKey(const TQVItem &) const
{
  return true;
}

bool TQVList::SaveToDB(TQVQuery *aDS)
{
  fExecError.clear();
  // A removal that failed fails the list's save, so a caller inside a
  // transaction rolls the whole save back.
  bool result = DeleteFromDB(aDS);
  if (fList.empty())
    return result;
  const int ownerKey = GetOwnerDBKey();
  for (const auto &item : fList) {
    if (!item)
      continue;
    if (TakesListOwnerKey(*item)) {
      const TQVWriteMode mode = item->WriteMode();
      item->SetWriteMode(wmCreation);
      item->SetOwnerDBKey(ownerKey);
      item->SetWriteMode(mode);
    }
    if (item->Modified() && !item->SaveToDB(aDS))
      result = false;
  }
  return result;
}
