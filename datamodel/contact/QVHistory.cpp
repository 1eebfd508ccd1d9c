#include "QVHistory.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"
#include "internal/QVSaveSnapshot_p.h"

#include <algorithm>

namespace {

// Providers that take the note text as a string parameter; every other one
// gets it as a binary large object of its UTF-8 bytes.
constexpr TADOProviderTypeSet kNoteAsString{ptOracle, ptMSSQL, ptJET, ptPostgreSQL, ptMySQL, ptSQLite};

} // namespace

TQVHistType QVHistTypeShown(int aStoredType)
{
  switch (aStoredType) {
  case htEmailSent:
  case htEmailReceived:
  case htNote:
  case htIncomingCall:
  case htOutgoingCall:
  case htWYWO:
    return static_cast<TQVHistType>(aStoredType);
  default:
    return htNote;
  }
}

// ---------------------------------------------------------------------------
// TQVNote

QString TQVNote::MakeSQL(TQVQuery *)
{
  return {};
}

QString TQVNote::BuildStatement(TQVQuery *aKeyQuery)
{
  const QString length = SQLExponentNumber(fPhoneCallLength);
  if (fDBKey > 0)
    return UpdateText(QStringLiteral("UPDATE QV_NOTE Set NO_NOTE = :NewNote,NO_RO = ") + QString::number(fNoteRO),
                      {QStringLiteral("NO_LENGTH"), QStringLiteral("NO_CONTROL"), QStringLiteral("NO_TIMESTAMP")},
                      {length, SQLQuotedStr(fGuidKey), SaveMomentSQL(aKeyQuery)}, QStringLiteral("NO_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY"), aKeyQuery);
  if (fInsertKey < 0)
    return {};
  // The entry refers to its note by key, so the note takes it at once.
  fDBKey = fInsertKey;
  const QString head = QStringLiteral("INSERT into QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_LENGTH,NO_CONTROL,NO_TIMESTAMP) ");
  // Where row values are bound the text goes with them; elsewhere it goes
  // alone as a parameter, as it may be longer than a literal may be.
  if (BindsRowValues(aKeyQuery))
    return InsertText(aKeyQuery, head, QStringLiteral("Values"),
                      {fDBKey, fNote, int(fNoteRO), TQVRowValue::SQL(length), fGuidKey,
                       TQVRowValue::SQL(SaveMomentSQL(aKeyQuery))});
  return ValuesText(head, QStringLiteral("Values"),
                    {KeyText(fDBKey), QStringLiteral(":NewNote"), QString::number(fNoteRO), length,
                     SQLQuotedStr(fGuidKey), SaveMomentSQL(aKeyQuery)});
}

bool TQVNote::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  if (fDeletionFlag)
    return DeleteFromDB(aDS);
  if (!GetModified())
    return true;
  return SaveRecord(aDS);
}

QString TQVNote::BuildWriteStatement(TQVQuery *aDS)
{
  if (fNote.isEmpty())
    SetNote(QStringLiteral(" "));
  return BuildStatement(aDS);
}

TQVItem::TQVWriteOutcome TQVNote::ExecuteWrite(TQVQuery *aDS, const QString &aSQL, bool aSkipKeyConflict)
{
  if (HasWriteValues())
    return TQVItem::ExecuteWrite(aDS, aSQL, aSkipKeyConflict);
  TQVADOConnection *con = aDS->Connection();
  const TADOProviderType provider = con->ProviderType();
  // The text goes as a parameter: it may be longer than a literal may be.
  std::unique_ptr<TQVQuery> q = con->MakeQuery();
  const QString suffix = aSkipKeyConflict ? SkipKeyConflictClause(provider) : QString();
  q->SetSQL(aSQL + suffix);
  if (kNoteAsString.Contains(provider))
    q->AddBindValue(fNote);
  else
    q->AddBindValue(fNote.toUtf8());
  const bool ok = aSkipKeyConflict && suffix.isEmpty() ? con->ExecQueryRetryable(*q) : q->ExecSQL();
  return {ok, q->RowsAffected(), q->LastError(), q->LastErrorCode()};
}

bool TQVNote::RefreshAfterSave(TQVQuery *)
{
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVNote::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY"), aDS);
}

void TQVNote::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVNote *>(&aItem)) {
    SetPhoneCallLength(other->fPhoneCallLength);
    SetNote(other->fNote);
    SetNoteRO(other->fNoteRO);
  }
}

// ---------------------------------------------------------------------------
// TQVHistory

TQVHistory::TQVHistory() : fHistNote(std::make_unique<TQVNote>())
{
  fHistNote->SetOwner(this);
}

TQVHistory::~TQVHistory() = default;

void TQVHistory::SetHistType(TQVHistType aValue)
{
  if (fWriteMode == wmCreation) {
    SetStoredHistType(aValue);
    return;
  }
  if (Change(fHistType, aValue))
    fStoredHistType = aValue;
}

void TQVHistory::SetStoredHistType(int aValue)
{
  Change(fStoredHistType, aValue);
  Change(fHistType, QVHistTypeShown(aValue));
}

void TQVHistory::SetDate(TDateTime aValue)
{
  Change(fDate, aValue);
  // A date read from the row stays the entry's date on later saves.
  if (fWriteMode == wmCreation)
    fUsedHistDate = true;
}

bool TQVHistory::GetModified() const
{
  return fModified || fHistNote->Modified();
}

QString TQVHistory::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const QString now = SaveMomentSQL(aDS);
  const QString date = fUsedHistDate ? SQLDateTimeLiteral(p, fDate) : now;
  if (fDBKey > 0) {
    const QStringList values{KeyText(fHistNote->DBKey()), QString::number(fStoredHistType), date,
                             SQLQuotedStr(fSubject),       SQLQuotedStr(fCreator),            SQLQuotedStr(fMsgInfo),
                             SQLQuotedStr(fGuidKey),       now};
    return UpdateText(QStringLiteral("UPDATE QV_HISTORY Set HI_NA_KEY = ") + KeyText(OwnerDBKey()),
                      {QStringLiteral("HI_NO_KEY"), QStringLiteral("HI_TYPE"), QStringLiteral("HI_DATE"),
                       QStringLiteral("HI_SUBJECT"), QStringLiteral("HI_CREATOR"), QStringLiteral("HI_MSGINFO"),
                       QStringLiteral("HI_CONTROL"), QStringLiteral("HI_TIMESTAMP")},
                      values, QStringLiteral("HI_KEY"), fDBKey);
  }
  fInsertKey = MakePrimKey(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return InsertText(aDS,
                    QStringLiteral("INSERT into QV_HISTORY (HI_KEY,HI_NA_KEY,HI_NO_KEY,HI_TYPE,HI_DATE,HI_SUBJECT,"
                                   "HI_CREATOR,HI_MSGINFO,HI_CONTROL,HI_TIMESTAMP) "),
                    QStringLiteral("Values"),
                    {fInsertKey, OwnerDBKey(), fHistNote->DBKey(), int(fStoredHistType), TQVRowValue::SQL(date),
                     fSubject, fCreator, fMsgInfo, fGuidKey, TQVRowValue::SQL(now)});
}

bool TQVHistory::RefreshAfterSave(TQVQuery *)
{
  SetDate(fUsedHistDate ? StoredMoment(fDate) : fSaveMoment);
  SetTimeStamp(fSaveMoment);
  // The entry now has its date; a later edit must not move it to "now".
  fUsedHistDate = true;
  return true;
}

bool TQVHistory::DeleteFromDB(TQVQuery *aDS)
{
  if (!ExecuteStatement(aDS, QStringLiteral("update QV_CALLLIST_NAME set CL_HI_KEY = null where CL_HI_KEY = ") +
                                 KeyText(fDBKey))) {
    fExecError = QStringLiteral("Failed to clear the call-list references to history entry ") + KeyText(fDBKey);
    return false;
  }
  if (!DeleteRow(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_KEY"), aDS))
    return false;
  return DeleteSecurityRows(QStringLiteral("QV_HISTORY"), aDS);
}

void TQVHistory::Assign(const TQVItem &aItem)
{
  TQVItemSecurity::Assign(aItem);
  auto other = dynamic_cast<const TQVHistory *>(&aItem);
  if (!other)
    return;
  Change(fHistType, other->fHistType);
  Change(fStoredHistType, other->fStoredHistType);
  SetCreator(other->fCreator);
  Change(fDate, other->fDate);
  SetMsgInfo(other->fMsgInfo);
  SetSubject(other->fSubject);
  fUsedHistDate = other->fUsedHistDate;
  fHistNote->Assign(*other->fHistNote);
}

bool TQVHistory::SaveToDB(TQVQuery *aDS)
{
  if (!aDS || !aDS->Connection())
    return false;
  if (!fDeletionFlag && !GetModified())
    return false;
  // The entry and its note are one: a note without its entry (or an entry
  // pointing at no note) must never stay behind.
  const bool deleting = fDeletionFlag;
  return QVSaveInOneTransaction(
      aDS, fExecError, QStringLiteral("The history entry could not be saved; nothing of it was written."),
      [this](TQVSaveSnapshot &aSnapshot) { aSnapshot.AddTree(this); }, [this, aDS] { return SaveRows(aDS); },
      [this, deleting] {
        fDeletionFlag = deleting;
        fHistNote->SetDeletionFlag(deleting);
      });
}

bool TQVHistory::SaveRows(TQVQuery *aDS)
{
  if (fDeletionFlag) {
    fHistNote->SetDeletionFlag(true);
    if (!TQVItemSecurity::SaveToDB(aDS))
      return false;
    if (!fHistNote->SaveToDB(aDS)) {
      fExecError = fHistNote->ExecError();
      return false;
    }
    return true;
  }
  if (!GetModified())
    return false;
  // A note-only change still rewrites the entry (its time stamp).
  fModified = true;
  // Every entry has its note row: the entry refers to it, and entries are
  // loaded together with their notes. A new entry with an untouched note
  // must not point at a note key that does not exist.
  if (fHistNote->DBKey() <= 0)
    fHistNote->SetModified(true);
  if (!fHistNote->SaveToDB(aDS)) {
    fExecError = fHistNote->ExecError();
    return false;
  }
  return TQVItemSecurity::SaveToDB(aDS);
}

void TQVHistory::DetermineRights()
{
  fRights = EffectiveRights(QStringLiteral("QV_HISTORY"));
}

// ---------------------------------------------------------------------------
// TQVHistoryList

TQVHistoryList::TQVHistoryList(TQVItem *aParent, TQVItemClass aItemClassRef) : TQVList(aParent, aItemClassRef)
{
  if (auto contact = dynamic_cast<const TQVContactKind *>(aParent))
    fRetrieveMemberSubOrgHistory = contact->ConType() == ctCompany;
}

bool TQVHistoryList::TakesListOwnerKey(const TQVItem &aItem) const
{
  return aItem.StoredOwnerDBKey() <= 0;
}

void TQVNote::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_NOTE"))
      .Add(QStringLiteral("NO_NOTE"), fNote);
}

void TQVHistory::TextColumns(TQVTextColumns &aColumns)
{
  HistoryTextColumns(aColumns, QStringLiteral("QV_HISTORY"), QStringLiteral("HI_"));
}

void TQVHistory::HistoryTextColumns(TQVTextColumns &aColumns, const QString &aTable, const QString &aPrefix)
{
  aColumns.Table(aTable)
      .Add(aPrefix + QStringLiteral("SUBJECT"), fSubject)
      .Add(aPrefix + QStringLiteral("CREATOR"), fCreator)
      .Add(aPrefix + QStringLiteral("MSGINFO"), fMsgInfo);
}
