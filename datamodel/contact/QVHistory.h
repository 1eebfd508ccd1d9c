#pragma once

#include "QVContactType.h"
#include "QVItem.h"

#include <map>
#include <memory>

// The kind of a history entry (HI_TYPE).
enum TQVHistType : int {
  htNone = 0,
  htEmailSent = 1,
  htEmailReceived = 2,
  htNote = 3,
  htFaxSent = 4,
  htFaxReceived = 5,
  htCallBackScheduled = 6,
  htCallBackCompleted = 7,
  htAppointmentScheduled = 8,
  htAppointmentCompleted = 9,
  htTaskScheduled = 10,
  htTaskCompleted = 11,
  htUnused1 = 12,
  htUnused2 = 13,
  htUnused3 = 14,
  htIncomingCall = 15,
  htOutgoingCall = 16,
  htWYWO = 17,
  htReferralCreated = 18,
  htHDTicketCreated = 19,
  htCSTicketCreated = 20,
};

// The type a stored HI_TYPE is shown as: e-mails, notes, calls and
// while-you-were-out messages keep theirs, every other kind shows as a note.
TQVHistType QVHistTypeShown(int aStoredType);

// The text of a history entry: one row of QV_NOTE. The text travels as the
// statement parameter "NewNote", never as a literal.
class TQVNote : public TQVItem
{
public:
  const QString &Note() const { return fNote; }
  void SetNote(const QString &aValue) { Change(fNote, aValue); }
  int NoteRO() const { return fNoteRO; }
  void SetNoteRO(int aValue) { Change(fNoteRO, aValue); }
  double PhoneCallLength() const { return fPhoneCallLength; }
  void SetPhoneCallLength(double aValue) { Change(fPhoneCallLength, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  // The note writes itself with a parameter; it builds no literal text.
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;

protected:
  QString BuildWriteStatement(TQVQuery *aDS) override;
  TQVWriteOutcome ExecuteWrite(TQVQuery *aDS, const QString &aSQL, bool aSkipKeyConflict) override;

private:
  QString BuildStatement(TQVQuery *aKeyQuery);

  double fPhoneCallLength = 0;
  QString fNote;
  int fNoteRO = 0;
};

// One dated entry of a contact's history (QV_HISTORY) with its note.
class TQVHistory : public TQVItemSecurity
{
public:
  TQVHistory();
  ~TQVHistory() override;

  // The type as shown. Loading a row keeps the stored HI_TYPE apart from
  // the shown one, so that saving an edited entry writes back the stored
  // type unless the user chose another.
  TQVHistType HistType() const { return fHistType; }
  void SetHistType(TQVHistType aValue);
  int StoredHistType() const { return fStoredHistType; }
  // For loaders: the HI_TYPE of the row, shown as QVHistTypeShown gives it.
  void SetStoredHistType(int aValue);

  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  // Setting the date while a row is read keeps that date on later saves.
  TDateTime Date() const { return fDate; }
  void SetDate(TDateTime aValue);
  const QString &MsgInfo() const { return fMsgInfo; }
  void SetMsgInfo(const QString &aValue) { Change(fMsgInfo, aValue); }
  const QString &Subject() const { return fSubject; }
  void SetSubject(const QString &aValue) { Change(fSubject, aValue); }

  TQVNote *HistNote() const { return fHistNote.get(); }
  int NoteDBKey() const { return fHistNote->DBKey(); }
  int NameDBKey() const { return OwnerDBKey(); }
  void SetNameDBKey(int aValue) { SetOwnerDBKey(aValue); }
  // When false the statements write the current time into HI_DATE.
  bool UseHistDate() const { return fUsedHistDate; }
  void SetUseHistDate(bool aValue) { fUsedHistDate = aValue; }
  const QString &AltOwnerDisplayName() const { return fAltOwnerDisplayName; }
  void SetAltOwnerDisplayName(const QString &aValue) { fAltOwnerDisplayName = aValue; }
  TQVContactType AltOwnerSource() const { return fAltOwnerSource; }
  void SetAltOwnerSource(TQVContactType aValue) { fAltOwnerSource = aValue; }
  int AltOwnerNAKey() const { return fAltOwnerNAKey; }
  void SetAltOwnerNAKey(int aValue) { fAltOwnerNAKey = aValue; }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // A changed note is a change of its entry.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;
  void DetermineRights() override;

protected:
  // The entry's texts in the history table given, its columns named with
  // the prefix (HI_, OH_).
  void HistoryTextColumns(TQVTextColumns &aColumns, const QString &aTable, const QString &aPrefix);
  // The entry's and its note's statements, run by SaveToDB inside one
  // transaction.
  bool SaveRows(TQVQuery *aDS);

private:
  TQVHistType fHistType = htNone;
  int fStoredHistType = htNone;
  QString fCreator;
  TDateTime fDate = 0;
  QString fMsgInfo;
  QString fSubject;
  std::unique_ptr<TQVNote> fHistNote;
  bool fUsedHistDate = false;
  QString fAltOwnerDisplayName;
  TQVContactType fAltOwnerSource = ctUnknownConType;
  int fAltOwnerNAKey = -1;
};

// The contacts and opportunities a history list shows entries of, by
// display name (sorted, each name once) with the contact key.
using TQVContactOppKeyList = std::map<QString, int>;

class TQVHistoryList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVHistory, GetHistory)

public:
  // A company's history list also shows the histories of its members and
  // sub-organisations.
  explicit TQVHistoryList(TQVItem *aParent, TQVItemClass aItemClassRef = QVItemClass<TQVHistory>());

  bool RetrieveMemberSubOrgHistory() const { return fRetrieveMemberSubOrgHistory; }
  void SetRetrieveMemberSubOrgHistory(bool aValue) { fRetrieveMemberSubOrgHistory = aValue; }
  TQVContactOppKeyList &ContactOppKeyList() { return fContactOppKeyList; }
  const TQVContactOppKeyList &ContactOppKeyList() const { return fContactOppKeyList; }

  TQVHistory *HistoryByGUID(const QString &aHistoryGuid) const
  {
    return static_cast<TQVHistory *>(ItemByGUID(aHistoryGuid));
  }

protected:
  // A company's list also holds its members' entries; saving one of them
  // must not move it to the company.
  bool TakesListOwnerKey(const TQVItem &aItem) const override;

private:
  bool fRetrieveMemberSubOrgHistory = false;
  TQVContactOppKeyList fContactOppKeyList;
};
