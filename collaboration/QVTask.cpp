/*
 * Keeps a task's values in the object's fields, in the payload text of KDData and on the mail item
 * GW_Message. A setter stores its value and then writes it through, either into the payload, which
 * goes out whole as one custom field, or into a property of the item. Both ways pass
 * IsMessageLive, which finds the item by GwMsgId; where that or the write fails, fDirty is set and
 * the value waits in the object. SetDirty(false) pushes everything, through UpdateLiveGWMessage
 * for an item it can fetch and through CreateGWMessage otherwise.
 */
#include "QVTask.h"

#include "QVCollaboration.h"
#include "QVDateTime.h"

#include <QLocale>
#include <cmath>

namespace {

const QString kSection = QLatin1String(kQVDataSection);

// Decides where values are kept: from 10 up, completion is stored in the payload and the item's
// due date follows its start.
bool isAppointmentType(int aType)
{
  return aType >= 10;
}

// A body line that would read as a block's START or END line is written
// behind an empty RTF group "{}", which changes nothing an RTF reader
// shows; reading takes exactly one such group off again.
bool looksLikeMarker(QStringView aLine)
{
  // Groups already in front are skipped, so a line that was "{}[[A" in the user's own text also
  // gains one more group and comes back unchanged after reading.
  while (aLine.startsWith(QLatin1String("{}")))
    aLine = aLine.mid(2);
  return aLine.trimmed().startsWith(QLatin1String("[["));
}

QString guardBlock(const QString &aText)
{
  QStringList lines = aText.split(QLatin1Char('\n'));
  // Lines keep a CR of a CR LF break; the marker test trims it.
  for (QString &line : lines)
    if (looksLikeMarker(line))
      line.prepend(QLatin1String("{}"));
  return lines.join(QLatin1Char('\n'));
}

} // namespace

QString QVGuardPayloadBlock(const QString &aText)
{
  return guardBlock(aText);
}

QString QVUnguardPayloadBlock(const QString &aText)
{
  QStringList lines = aText.split(QLatin1Char('\n'));
  // The group is removed only in front of a marker: "{}[[A" becomes "[[A", while "{}text" keeps
  // its group.
  for (QString &line : lines)
    if (line.startsWith(QLatin1String("{}")) && looksLikeMarker(QStringView(line).mid(2)))
      line.remove(0, 2);
  return lines.join(QLatin1Char('\n'));
}

namespace {

} // namespace

QString TQVTask::PayloadDateText(const QDateTime &aValue)
{
  if (!aValue.isValid())
    return {};
  return QVDateTime::ShortDateText(aValue.date()) + QLatin1Char(' ') + aValue.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime TQVTask::PayloadDate(const QString &aText)
{
  const QString text = aText.trimmed();
  // Splitting at the last blank leaves the date part whole even if it contains blanks. A text
  // without a blank is read as a date at midnight.
  const int blank = text.lastIndexOf(QLatin1Char(' '));
  const QDate date = QVDateTime::ReadShortDate(blank > 0 ? text.left(blank) : text);
  if (!date.isValid())
    return {};
  const QTime time = blank > 0 ? QTime::fromString(text.mid(blank + 1), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
  // An unreadable time falls back to midnight, whereas an unreadable date has already given an
  // invalid result above.
  return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

TQVTask::TQVTask() : KDData(TKDIni::CreateWithString(QString()))
{
  InitDefaults();
}

TQVTask::~TQVTask() = default;

// Assigns the fields directly instead of through the setters, so nothing is written to the payload
// or to an item.
void TQVTask::InitDefaults()
{
  fOpened = 0;
  Deleted = false;
  fcompleted = false;
  fLastContactDate = QDateTime::currentDateTime();
  fStartDate = QDateTime::currentDateTime();
  fSubJect.clear();
  fMesg.clear();
  fConStr.clear();
  fNAKey.clear();
  fDBUNC.clear();
  fPriority = QStringLiteral("1");
  BoxType = mboxDraft;
  fRecip.clear();
}

// --- Writing through -------------------------------------------------------------

bool TQVTask::IsMessageLive()
{
  TGWApiAccountPtr account = TGW::Account();
  if (!account) {
    fDirty = true;
    return false;
  }
  // The held item is reused only while its id matches GwMsgId; after the id changes, the item is
  // fetched anew. An empty id gives no item at all.
  if (GW_Message && !GwMsgId.isEmpty() && GW_Message->MessageId() == GwMsgId)
    return true;
  GW_Message = GwMsgId.isEmpty() ? nullptr : TGW::GetGWMessage(GwMsgId);
  if (GW_Message)
    return true;
  fDirty = true;
  return false;
}

// With false it merely lets go of the held item. With true it fetches the item again even if one
// is held, and unlike IsMessageLive it leaves fDirty alone on failure.
bool TQVTask::ActivateGWMessage(bool aState)
{
  if (!aState) {
    GW_Message.reset();
    return true;
  }
  if (!TGW::Account() || GwMsgId.isEmpty())
    return false;
  GW_Message = TGW::GetGWMessage(GwMsgId);
  return GW_Message != nullptr;
}

void TQVTask::writeField()
{
  if (!IsMessageLive())
    return;
  try {
    // The whole payload is written, not one key, so keys changed while the item was out of reach
    // go along with the next successful write.
    TGW::CreateFillCustField(QLatin1String(kQVDataField), KDData->GetString(), GW_Message);
  } catch (const TQVMailError &) {
    fDirty = true;
  }
}

void TQVTask::writePayload(const QString &aKey, const QString &aValue)
{
  KDData->WriteString(kSection, aKey, aValue);
  writeField();
}

void TQVTask::writeBlock(const QString &aName, const QString &aValue)
{
  // Guarding keeps a line of the value that starts with "[[" from ending the block early when the
  // payload is read.
  KDData->WriteList(aName, guardBlock(aValue));
  writeField();
}

void TQVTask::writeItem(const std::function<void(TQVMailItem &)> &aEdit)
{
  if (!IsMessageLive())
    return;
  try {
    GW_Message->Change(aEdit);
  } catch (const TQVMailError &) {
    fDirty = true;
  }
}

QString TQVTask::payload(const QString &aKey, const QString &aDefault)
{
  return KDData->ReadString(kSection, aKey, aDefault);
}

// --- Setters ---------------------------------------------------------------------

void TQVTask::SetTaskKey(const QString &aValue)
{
  fTaskKey = aValue;
  writePayload(QStringLiteral("TaskDBID"), aValue);
}

void TQVTask::SetEndDate(const QDateTime &aValue)
{
  fEndDate = aValue;
  writeItem([&](TQVMailItem &i) {
    // For an appointment the due date is set back to the item's start here, the same rule that
    // UpdateLiveGWMessage applies.
    if (isAppointmentType(fTaskType))
      i.DueDate = i.StartDate;
    i.EndDate = aValue;
  });
}

void TQVTask::SetDuration(double aValue)
{
  fDuration = aValue;
  // The duration is a fraction of a day: 0.0625 times 1440 gives 90 minutes.
  writeItem([&](TQVMailItem &i) { i.DurationMinutes = int(std::lround(aValue * 1440.0)); });
}

void TQVTask::SetPlace(const QString &aValue)
{
  fPlace = aValue;
  writeItem([&](TQVMailItem &i) { i.Place = aValue; });
}

void TQVTask::SetAlarmNumMinutes(int aValue)
{
  // The alarm of a personal item rings the given minutes before its start;
  // no minutes, no alarm.
  if (fPersonal) {
    fAlarmNumMinutes = aValue;
    // The start date has to be set first, since the alarm is derived from it: 15 minutes before a
    // 09:00 start gives 08:45. An invalid start gives no alarm.
    fGWAlarmDate = aValue > 0 && fStartDate.isValid() ? fStartDate.addSecs(-60LL * aValue) : QDateTime();
    writeItem([&](TQVMailItem &i) { i.AlarmTime = fGWAlarmDate; });
  }
  writePayload(QStringLiteral("ZEBALARMDATE"), PayloadDateText(fGWAlarmDate));
}

void TQVTask::SetLastContactDate(const QDateTime &aValue)
{
  fLastContactDate = aValue;
  writePayload(QStringLiteral("ZEBLASTCONTACTDATE"), PayloadDateText(aValue));
}

void TQVTask::SetDueDate(const QDateTime &aValue)
{
  // Appointments take no due date of their own; the call leaves both field and item unchanged.
  if (isAppointmentType(fTaskType))
    return;
  fDueDate = aValue;
  writeItem([&](TQVMailItem &i) { i.DueDate = aValue; });
}

void TQVTask::SetStartDate(const QDateTime &aValue)
{
  fStartDate = aValue;
  writeItem([&](TQVMailItem &i) { i.StartDate = aValue; });
}

void TQVTask::SetCompleted(bool aValue)
{
  fcompleted = aValue;
  // Appointments carry completion as the text "True" or "False" in the payload, other types as the
  // item's own property. UpdateLiveGWMessage makes the same split.
  if (isAppointmentType(fTaskType))
    writePayload(QStringLiteral("ZEBCOMPLETED"), aValue ? QStringLiteral("True") : QStringLiteral("False"));
  else
    writeItem([&](TQVMailItem &i) { i.Completed = aValue; });
}

void TQVTask::SetPriority(const QString &aValue)
{
  fPriority = aValue;
  writePayload(QStringLiteral("ZEBPRIORITY"), aValue);
  // The payload keeps the text as given, while the item needs a number; text that is no number
  // becomes 0.
  writeItem([&](TQVMailItem &i) { i.TaskPriority = aValue.trimmed().toInt(); });
}

void TQVTask::SetSubject(const QString &aValue)
{
  fSubJect = aValue;
  writeItem([&](TQVMailItem &i) { i.Subject = aValue; });
}

void TQVTask::SetMesg(const QString &aValue)
{
  fMesg = aValue;
  writeItem([&](TQVMailItem &i) { i.PlainText = aValue; });
}

void TQVTask::SetRtfMesg(const QString &aValue)
{
  fRtfMesg = aValue;
  writeBlock(QStringLiteral("ZEBRTFMESG"), aValue);
}

void TQVTask::SetTaskType(int aValue)
{
  // The item's class does not follow a later change of type, because CreateGWMessage chooses it
  // once, when the item is made.
  fTaskType = aValue;
  writePayload(QStringLiteral("ZEBTTYPE"), QString::number(aValue));
}

void TQVTask::SetContactInfo(const QString &aValue)
{
  fContactInfo = aValue;
  writePayload(QStringLiteral("ZEBInfo"), aValue);
}

void TQVTask::SetOpened(int aValue)
{
  fOpened = aValue;
  writePayload(QStringLiteral("ZEBOPENED"), QString::number(aValue));
}

void TQVTask::SetPhoneNum(const QString &aValue)
{
  fPhoneNum = aValue;
  writePayload(QStringLiteral("ZEBPHONENUM"), aValue);
}

void TQVTask::SetConStr(const QString &aValue)
{
  fConStr = aValue;
  writeBlock(QStringLiteral("ZEBCONSTR"), aValue);
}

void TQVTask::SetNAKey(const QString &aValue)
{
  fNAKey = aValue;
  writePayload(QStringLiteral("ZEBDBID"), aValue);
}

void TQVTask::SetRRFKey(const QString &aValue)
{
  fRRFKey = aValue;
  writePayload(QStringLiteral("RRFKey"), aValue);
}

void TQVTask::SetRHIKey(const QString &aValue)
{
  fRHIKey = aValue;
  writePayload(QStringLiteral("RHIKey"), aValue);
}

void TQVTask::SetDbUNC(const QString &aValue)
{
  fDBUNC = aValue;
  writePayload(QStringLiteral("ZEBDBUNC"), aValue);
}

void TQVTask::SetModifiedDate(const QString &aValue)
{
  // A value set here lasts until the next full update, which replaces it with the current time.
  fModifiedDate = aValue;
  writePayload(QStringLiteral("ModifiedDate"), aValue);
}

// True only marks the object as changed. False asks for a full write: an item that can be fetched
// is updated, and with no id, no account or no such item a new one is created.
void TQVTask::SetDirty(bool aValue)
{
  if (aValue) {
    fDirty = true;
    return;
  }
  if (!GwMsgId.isEmpty() && TGW::Account() && (GW_Message = TGW::GetGWMessage(GwMsgId))) {
    fDirty = false;
    // False comes back after a failed write and also when the update carried out a pending
    // deletion.
    if (!UpdateLiveGWMessage())
      fDirty = true;
    return;
  }
  CreateGWMessage();
}

// --- Creating, updating, sending ---------------------------------------------------

void TQVTask::CreateGWMessage()
{
  fPersonal = false;
  TGWApiAccountPtr account = TGW::Account();
  if (!account) {
    fDirty = true;
    return;
  }
  QString cls;
  int kind = -1;
  bool onCalendar = false;
  // The type selects the class and whether the item is personal. Type 5, for example, falls to the
  // default and makes a personal task, while 13 leaves the class empty and makes nothing.
  switch (fTaskType) {
  case 3:
    cls = QLatin1String(kQVNoteClass);
    kind = mboxPersonal;
    onCalendar = true;
    break;
  case 4:
  case 8:
    cls = QLatin1String(kQVTaskClass);
    break;
  case 11:
  case 15:
    cls = QLatin1String(kQVApptClass);
    kind = mboxPersonal;
    // Set for types 11 and 15 alone, although other types are also added with mboxPersonal. It is
    // this flag that lets an alarm time reach the item.
    fPersonal = true;
    break;
  case 12:
  case 16:
    cls = QLatin1String(kQVApptClass);
    break;
  default:
    if (fTaskType < 10) {
      cls = QLatin1String(kQVTaskClass);
      kind = mboxPersonal;
    }
    break;
  }
  if (cls.isEmpty())
    return; // these types make no item
  try {
    GW_Folder = TGW::CreateGetFolder(QLatin1String(kQVEventsFolder), QLatin1String(kQVEventsFolder));
    if (!GW_Folder)
      throw TQVMailError(QStringLiteral("No folder."));
    GW_Message = GW_Folder->AddMessage(cls, kind);
    const QString owner = account->Owner().DisplayName;
    GW_Message->Change([&](TQVMailItem &i) {
      i.OnCalendar = onCalendar;
      i.FromText = owner;
      i.FromAddress = account->Owner().EmailAddress;
    });
    // The id must be stored before writeField. IsMessageLive compares it with the held item and
    // would drop the new item if GwMsgId were still empty.
    GwMsgId = GW_Message->MessageId();
  } catch (const TQVMailError &) {
    fDirty = true;
    return;
  }
  writeField();
  UpdateLiveGWMessage();
  fDirty = false;
  Sender = account->Owner().DisplayName;
  CreationDate = QDateTime::currentDateTime();
}

bool TQVTask::UpdateLiveGWMessage()
{
  if (!GW_Message)
    return false;
  try {
    // A deletion that DeleteGwTask could not carry out is made up for here, in place of an update.
    if (Deleted) {
      GW_Message->Delete();
      GW_Message.reset();
      return false;
    }
    GwMsgId = GW_Message->MessageId();
    // All payload keys first, then the item's own properties with the
    // payload in one write: the same values as one write per property.
    if (fPersonal) {
      // Derived again from the current start, so a start changed after the alarm was set counts:
      // 30 minutes before 10:00 gives 09:30.
      fGWAlarmDate = fAlarmNumMinutes > 0 && fStartDate.isValid() ? fStartDate.addSecs(-60LL * fAlarmNumMinutes)
                                                                  : QDateTime();
    }
    KDData->WriteString(kSection, QStringLiteral("ZEBALARMDATE"), PayloadDateText(fGWAlarmDate));
    if (isAppointmentType(fTaskType))
      KDData->WriteString(kSection, QStringLiteral("ZEBCOMPLETED"),
                          fcompleted ? QStringLiteral("True") : QStringLiteral("False"));
    KDData->WriteString(kSection, QStringLiteral("ZEBPRIORITY"), fPriority);
    KDData->WriteString(kSection, QStringLiteral("ZEBTTYPE"), QString::number(fTaskType));
    KDData->WriteList(QStringLiteral("ZEBRTFMESG"), guardBlock(fRtfMesg));
    // A full update resets this value to 0 in both the object and the payload.
    fOpened = 0;
    KDData->WriteString(kSection, QStringLiteral("ZEBOPENED"), QStringLiteral("0"));
    // For other types the key is left as it stands in the payload.
    if (fTaskType == 15 || fTaskType == 16)
      KDData->WriteString(kSection, QStringLiteral("ZEBPHONENUM"), fPhoneNum);
    KDData->WriteString(kSection, QStringLiteral("ZEBLASTCONTACTDATE"), PayloadDateText(fLastContactDate));
    Deleted = false;
    KDData->WriteList(QStringLiteral("ZEBCONSTR"), guardBlock(fConStr));
    KDData->WriteString(kSection, QStringLiteral("ZEBDBUNC"), fDBUNC);
    KDData->WriteString(kSection, QStringLiteral("ZEBDBID"), fNAKey);
    KDData->WriteString(kSection, QStringLiteral("RRFKey"), fRRFKey);
    KDData->WriteString(kSection, QStringLiteral("RHIKey"), fRHIKey);
    KDData->WriteString(kSection, QStringLiteral("TaskDBID"), fTaskKey);
    KDData->WriteString(kSection, QStringLiteral("ZEBInfo"), fContactInfo);
    // Not read back (the item's own modified date is): the locale's form.
    fModifiedDate = QLocale().toString(QVDateTime::Now(), 'f', 8);
    KDData->WriteString(kSection, QStringLiteral("ModifiedDate"), fModifiedDate);
    // Taken after the last key is written, because a key changed later would be missing from the
    // text stored on the item.
    const QString payloadText = KDData->GetString();
    TGWApiAccountPtr account = GW_Message->Account();
    // The account is given the field's definition, where it lacks one, before the item receives
    // the field's value.
    if (!account->HasFieldDefinition(QLatin1String(kQVDataField), 1))
      account->AddFieldDefinition(QLatin1String(kQVDataField), 1);
    const bool appt = isAppointmentType(fTaskType);
    GW_Message->Change([&](TQVMailItem &i) {
      if (fPersonal)
        i.AlarmTime = fGWAlarmDate;
      if (!appt) {
        i.DueDate = fDueDate;
        i.Completed = fcompleted;
      }
      i.TaskPriority = fPriority.trimmed().toInt();
      i.Subject = fSubJect;
      i.PlainText = fMesg;
      i.StartDate = fStartDate;
      // Uses the start date, not fDueDate, so an appointment's due date cannot drift from its
      // start.
      if (appt)
        i.DueDate = fStartDate;
      i.EndDate = fEndDate;
      i.Priority = 1;
      if (appt) {
        i.DurationMinutes = int(std::lround(fDuration * 1440.0));
        i.Place = fPlace;
      }
      i.Fields.insert(QString::fromLatin1(kQVDataField), payloadText);
    });
    return true;
  } catch (const TQVMailError &) {
    fDirty = true;
    return false;
  }
}

// Puts the recipients on the task's own item and sends a copy of it, so the original stays with
// the sender. It needs an item that can be reached, and answers false without sending otherwise.
bool TQVTask::CreateTaskWithRecips(const TQVNameCompletion &aNCC)
{
  if (!IsMessageLive())
    return false;
  const TQVMailItem before = GW_Message->Item();
  try {
    // For these types the account's owner is added as a recipient too, on both the item and the
    // copy.
    const bool assigned = fTaskType == 4 || fTaskType == 12 || fTaskType == 16;
    TGWApiAccountPtr account = GW_Message->Account();
    const QString self = account->Owner().EmailAddress;
    // The item's recipients, the copy and its sending are one transaction
    // of the post office: a send that fails leaves neither recipients on
    // the item nor a stray draft of the copy.
    account->InOneTransaction(
        [&] {
          TGW::SetRecipientsNCC(aNCC, GW_Message);
          if (assigned)
            GW_Message->AddRecipient(self);
          TGWApiMessagePtr clone = GW_Message->Clone();
          // The item already has its recipients when it is cloned; clearing the copy first keeps
          // them from being listed twice.
          clone->ClearRecipients();
          TGW::SetRecipientsNCC(aNCC, clone);
          if (assigned)
            clone->AddRecipient(self);
          clone->Send();
        },
        [&] { GW_Message->SetItem(before); });
    return true;
  } catch (const TQVMailError &) {
    // The item holds what the post office holds again.
    GW_Message->SetItem(before);
    fDirty = true;
    return false;
  }
}

// An item that cannot be fetched or deleted now leaves Deleted set, and the next
// UpdateLiveGWMessage that reaches the item removes it. After a successful deletion the flag is
// not touched.
void TQVTask::DeleteGwTask()
{
  if (ActivateGWMessage(true)) {
    try {
      GW_Message->Delete();
    } catch (const TQVMailError &) {
      Deleted = true;
    }
    GW_Message.reset();
    return;
  }
  Deleted = true;
}

QString TQVTask::ShowInfo()
{
  QString cls = QStringLiteral("N/A"), read = QStringLiteral("N/A");
  // Asking for the information can fetch the item, and sets fDirty when it cannot be reached;
  // class and read state then show as "N/A".
  if (IsMessageLive()) {
    cls = GW_Message->ClassName();
    read = GW_Message->Item().Read ? QStringLiteral("True") : QStringLiteral("False");
  }
  return QStringLiteral("Subject: %1\nTask Type: %2\nMessage Id: %3\nClass: %4\nRead: %5\nStart: %6\nDue: %7\n"
                        "Contact: %8\nTask Key: %9")
      .arg(fSubJect)
      .arg(fTaskType)
      .arg(GwMsgId, cls, read, PayloadDateText(fStartDate), PayloadDateText(fDueDate), fConStr, fTaskKey);
}

QString TQVTask::ShowKDData() const
{
  // This is the payload as the object holds it, which may be ahead of the item while fDirty is
  // set.
  return KDData->GetString();
}
