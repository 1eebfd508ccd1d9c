#pragma once

#include "GW.h"
#include "KDIni.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The message classes of the program's own items, the folder they live in
// and the custom field carrying the program's data.
inline constexpr const char *kQVTaskClass = "GW.MESSAGE.TASK.ZEB";
inline constexpr const char *kQVApptClass = "GW.MESSAGE.APPOINTMENT.ZEB";
inline constexpr const char *kQVNoteClass = "GW.MESSAGE.NOTE.ZEB";
inline constexpr const char *kQVEventsFolder = "Quorvane Events";
inline constexpr const char *kQVDataField = "ZEBDATA";
inline constexpr const char *kQVDataSection = "QV Message Data";

// A payload block's text as written: lines that would read as block
// markers come back as they were given.
QString QVUnguardPayloadBlock(const QString &aText);
// The form a block's text is written in, so that no line of it reads as a
// block marker.
QString QVGuardPayloadBlock(const QString &aText);

// One task, appointment, call-back or note of the program as a mail-system
// item of its own class: the forms fill it, it creates the item and keeps
// it up to date, and the reader rebuilds it from an item that arrived. A
// failed write to the mail system never raises: the object marks itself
// dirty and is written again when Dirty is cleared.
class TQVTask
{
public:
  TQVTask();
  ~TQVTask();
  TQVTask(const TQVTask &) = delete;
  TQVTask &operator=(const TQVTask &) = delete;

  static std::unique_ptr<TQVTask> Create() { return std::make_unique<TQVTask>(); }
  static std::unique_ptr<TQVTask> CreateEmpty() { return std::make_unique<TQVTask>(); }

  // Fields the callers read and set directly.
  std::unique_ptr<TKDIni> KDData;
  void *LstItem = nullptr;
  QDateTime CreationDate;
  QString Sender;
  QString GwMsgId;
  int Attachments = 0;
  TGWApiMessagePtr GW_Message;
  TGWApiFolderPtr GW_Folder;
  bool Deleted = false;
  int BoxType = mboxDraft;

  // Properties.
  const QString &TaskKey() const { return fTaskKey; }
  void SetTaskKey(const QString &aValue);
  const QDateTime &EndDate() const { return fEndDate; }
  void SetEndDate(const QDateTime &aValue);
  double Duration() const { return fDuration; } // in days
  void SetDuration(double aValue);
  const QString &Place() const { return fPlace; }
  void SetPlace(const QString &aValue);
  bool Personal() const { return fPersonal; }
  int AlarmNumMinutes() const { return fAlarmNumMinutes; }
  void SetAlarmNumMinutes(int aValue);
  const QDateTime &GWAlarmDate() const { return fGWAlarmDate; }
  const QDateTime &LastContactDate() const { return fLastContactDate; }
  void SetLastContactDate(const QDateTime &aValue);
  const QDateTime &ItemCreationDate() const { return fCreationDate; }
  const QDateTime &DueDate() const { return fDueDate; }
  void SetDueDate(const QDateTime &aValue);
  const QDateTime &StartDate() const { return fStartDate; }
  void SetStartDate(const QDateTime &aValue);
  bool Completed() const { return fcompleted; }
  void SetCompleted(bool aValue);
  const QString &Priority() const { return fPriority; }
  void SetPriority(const QString &aValue);
  const QString &Subject() const { return fSubJect; }
  void SetSubject(const QString &aValue);
  const QString &Mesg() const { return fMesg; }
  void SetMesg(const QString &aValue);
  const QString &RtfMesg() const { return fRtfMesg; }
  void SetRtfMesg(const QString &aValue);
  int TaskType() const { return fTaskType; }
  void SetTaskType(int aValue);
  const QString &ContactInfo() const { return fContactInfo; }
  void SetContactInfo(const QString &aValue);
  int Opened() const { return fOpened; }
  void SetOpened(int aValue);
  bool Dirty() const { return fDirty; }
  void SetDirty(bool aValue);
  const QString &PhoneNum() const { return fPhoneNum; }
  void SetPhoneNum(const QString &aValue);
  const QString &ConStr() const { return fConStr; }
  void SetConStr(const QString &aValue);
  const QString &NAKey() const { return fNAKey; }
  void SetNAKey(const QString &aValue);
  const QString &RRFKey() const { return fRRFKey; }
  void SetRRFKey(const QString &aValue);
  const QString &RHIKey() const { return fRHIKey; }
  void SetRHIKey(const QString &aValue);
  const QString &DbUNC() const { return fDBUNC; }
  void SetDbUNC(const QString &aValue);
  const QString &ModifiedDate() const { return fModifiedDate; }
  void SetModifiedDate(const QString &aValue);
  const QStringList &RecipList() const { return fRecip; }
  void SetRecipList(const QStringList &aList) { fRecip = aList; }

  bool IsMessageLive();
  bool ActivateGWMessage(bool aState);
  void CreateGWMessage();
  bool UpdateLiveGWMessage();
  // Sends the item to the control's entries (and, for assigned items, to
  // the current user too); the first item stays in "Quorvane Events".
  bool CreateTaskWithRecips(const TQVNameCompletion &aNCC);
  void DeleteGwTask();
  // Diagnostics: the object's fields, or the raw payload.
  QString ShowInfo();
  QString ShowKDData() const;

  // Payload texts of dates, as both ends read them.
  static QString PayloadDateText(const QDateTime &aValue);
  static QDateTime PayloadDate(const QString &aText);

private:
  friend class TQVEmail;
  void InitDefaults();
  // Writes a payload key, then the whole field when the item is live.
  void writePayload(const QString &aKey, const QString &aValue);
  void writeBlock(const QString &aName, const QString &aValue);
  void writeField();
  // Changes the live item's own properties.
  void writeItem(const std::function<void(TQVMailItem &)> &aEdit);
  QString payload(const QString &aKey, const QString &aDefault = QString());

  QString fTaskKey;
  QStringList fRecip;
  QDateTime fEndDate;
  double fDuration = 0;
  QString fPlace;
  bool fPersonal = false;
  QDateTime fGWAlarmDate;
  int fAlarmNumMinutes = 0;
  QDateTime fLastContactDate;
  QDateTime fCreationDate;
  QDateTime fDueDate;
  QDateTime fStartDate;
  bool fcompleted = false;
  QString fPriority;
  QString fSubJect, fMesg, fRtfMesg;
  int fTaskType = 0;
  QString fContactInfo;
  int fOpened = 0;
  bool fDirty = false;
  QString fPhoneNum;
  QString fConStr;
  QString fNAKey;
  QString fRRFKey;
  QString fRHIKey;
  QString fDBUNC;
  QString fModifiedDate;
};
