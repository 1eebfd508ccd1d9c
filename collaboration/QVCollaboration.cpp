#include "QVCollaboration.h"

#include "OL.h"
#include "QVDateTime.h"
#include "QVTask.h"

#include <QLocale>

bool TQVMailSystems::GroupWiseAvailable()
{
  return !QVPostOfficeAccess().Location.IsEmpty();
}

QString TQVMailSystems::OutlookCurVer()
{
  // The object model over the post office answers as version 14.
  return GroupWiseAvailable() ? QStringLiteral("Outlook.Application.14") : QString();
}

bool TQVMailSystems::OutlookCurrentUser(QString &aName, QString &aAddress, QString &aError)
{
  if (!GroupWiseAvailable()) {
    aError = QStringLiteral("No post office is set up.");
    return false;
  }
  TOL ol;
  return ol.Connect(aAddress, aName, aError);
}

TQVCollaboration::TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp,
                                   TQVDBDataFiller *aDataFiller)
    : fMode(aMode), fOutlookApp(aOutlookApp), fDataFiller(aDataFiller)
{
}

TQVCollaboration::~TQVCollaboration()
{
  Logout();
}

bool TQVCollaboration::Login(QString &aEmailAddress, QString &aDisplayName)
{
  switch (fMode) {
  case cmGW:
    return TGW::LoginToGW(aEmailAddress, aDisplayName);
  case cmOL:
    if (!fOL)
      fOL = std::make_unique<TOL>();
    return fOL->LoginToOutlook(aEmailAddress, aDisplayName);
  default:
    return false;
  }
}

bool TQVCollaboration::LoginNoPrompt(QString &aEmailAddress, QString &aDisplayName)
{
  switch (fMode) {
  case cmGW:
    return TGW::LoginToGWNoPrompt(aEmailAddress, aDisplayName);
  case cmOL:
    if (!fOL)
      fOL = std::make_unique<TOL>();
    return fOL->LoginToOutlookNoPrompt(aEmailAddress, aDisplayName);
  default:
    return false;
  }
}

bool TQVCollaboration::Logout()
{
  switch (fMode) {
  case cmGW:
    return TGW::Logout();
  case cmOL:
    return fOL ? fOL->Logout() : true;
  default:
    return false;
  }
}

// No mail-system form exists on this platform yet: every entry answers
// that it did not run, so that the window that asked can say so.
bool TQVCollaboration::ScheduleTask(int, int) { return false; }
bool TQVCollaboration::ScheduleAppt(int, int) { return false; }
bool TQVCollaboration::AssignTask(int, int) { return false; }
bool TQVCollaboration::AssignAppt(int, int) { return false; }
bool TQVCollaboration::ScheduleCallback(int) { return false; }
bool TQVCollaboration::AssignCallback(int) { return false; }
bool TQVCollaboration::Note(int) { return false; }
bool TQVCollaboration::OpenCalendar()
{
  if (fMode != cmGW || !TGW::LoggedIn())
    return false;
  TGW::OpenGwCalendar(QDate::currentDate());
  return true;
}
bool TQVCollaboration::OpenEvent(const QString &aExtId) { return aExtId.isEmpty(); }
bool TQVCollaboration::OpenEmail(const QString &) { return false; }
bool TQVCollaboration::ShowWhileOutForHistory(int) { return false; }

QString TQVCollaboration::NotAvailableText()
{
  return tr("Tasks, appointments, call backs and e-mail through the mail system are not available in this version "
            "of Quorvane.");
}

bool ShowWhileOut(int)
{
  return false;
}

bool TQVEmail::DoQVMailContact(int, int, int)
{
  return false;
}

bool TQVEmail::DoQVMailList(const QStringList &, int)
{
  return false;
}

void TEvents::StartDateChange(QDate &aFrom, QDate &aTo)
{
  if (aFrom.isValid() && aTo.isValid() && aFrom > aTo)
    aTo = aFrom;
}

void TEvents::DueDateChange(QDate &aFrom, QDate &aTo)
{
  if (aFrom.isValid() && aTo.isValid() && aTo < aFrom)
    aFrom = aTo;
}

bool TEvents::UpdateContactEvents(TQVCollaboration *)
{
  return false;
}

// --- Reading an item back --------------------------------------------------------

namespace {

TQVEmail::TOpenTaskFinder gOpenTaskFinder;

bool sameClass(const QString &aClass, const char *aName)
{
  return aClass.compare(QLatin1String(aName), Qt::CaseInsensitive) == 0;
}

} // namespace

void TQVEmail::SetOpenTaskFinder(TOpenTaskFinder aFinder)
{
  gOpenTaskFinder = std::move(aFinder);
}

std::unique_ptr<TQVTask> TQVEmail::CreateTaskObjFromGWMessage(const TGWApiMessagePtr &aMessage)
{
  if (!aMessage)
    return nullptr;
  const QString cls = aMessage->ClassName();
  const QString up = cls.toUpper();
  const bool isTask = up.contains(QLatin1String("GW.MESSAGE.TASK"));
  const bool isAppt = up.contains(QLatin1String("GW.MESSAGE.APPOINTMENT"));
  const bool isNote = up.contains(QLatin1String("GW.MESSAGE.NOTE"));
  if (!isTask && !isAppt && !isNote)
    return nullptr;
  if (isAppt && aMessage->BoxType() == mboxOutgoing)
    return nullptr;
  try {
    const QString payloadText = TGW::GetCustFieldValue(QLatin1String(kQVDataField), aMessage);
    auto task = TQVTask::CreateEmpty();
    // The account's own copy, found again by its id.
    task->GW_Message = aMessage->Account()->GetMessage(aMessage->MessageId());
    const TQVMailItem &item = task->GW_Message->Item();
    task->fCreationDate = item.CreationDate;
    task->fModifiedDate = QLocale().toString(QVDateTime::FromQDateTime(item.ModifiedDate), 'f', 8);
    task->KDData->SetString(payloadText);
    task->fTaskKey = task->payload(QStringLiteral("TaskDBID"));
    const QString msgId = item.MessageId;
    if (gOpenTaskFinder && gOpenTaskFinder(msgId))
      return nullptr;
    const bool apptClass = isAppt;
    const bool taskClass = !isAppt && !isNote;
    if (apptClass) {
      task->fPlace = item.Place;
      task->fEndDate = item.EndDate;
      task->fDuration = item.DurationMinutes / 1440.0;
      task->fDueDate = item.EndDate;
      task->fcompleted = task->payload(QStringLiteral("ZEBCOMPLETED"), QStringLiteral("False")) !=
                         QLatin1String("False");
    } else if (taskClass) {
      task->fPriority = QString::number(qMax(1, item.TaskPriority));
      task->fcompleted = item.Completed;
      task->fDueDate = item.DueDate;
    }
    task->fStartDate = item.StartDate;
    task->fMesg = item.PlainText;
    task->fSubJect = item.Subject;
    bool ok = false;
    const int opened = task->payload(QStringLiteral("ZEBOPENED")).toInt(&ok);
    task->fOpened = ok ? opened : 0;
    task->Sender = item.FromText;
    task->GwMsgId = msgId;
    task->BoxType = item.BoxType;

    const int box = item.BoxType;
    int type = 0;
    if (!item.Personal) {
      if (box == mboxIncoming)
        type = 7;
      else if (box == mboxOutgoing)
        type = 6;
      else if (box == mboxDraft)
        type = 3;
      if (sameClass(cls, "GW.Message.Appointment"))
        type = 10;
    }
    if (sameClass(cls, "GW.Message.Note.ZEB"))
      type = 3;
    task->Attachments = int(item.Attachments.size());
    if (sameClass(cls, "GW.Message.Task.ZEB")) {
      type = task->payload(QStringLiteral("ZEBTTYPE")).trimmed().toInt(&ok);
      if (!ok)
        type = 1;
      if (box == mboxIncoming && type == 8)
        type = 9;
      else if (box == mboxIncoming && type == 4)
        type = 4;
      else if (box == mboxIncoming && type == 12)
        type = 13;
      else if (box == mboxPersonal && type >= 10)
        type = 1;
      else if (type != 1 && type != 4 && type != 5)
        type = 1;
    }
    if (sameClass(cls, "GW.Message.Appointment.ZEB")) {
      type = task->payload(QStringLiteral("ZEBTTYPE")).trimmed().toInt(&ok);
      if (!ok)
        type = 10;
      if (box < mboxDraft) {
        if (box == mboxIncoming && type == 11)
          type = 12;
        else if (box == mboxOutgoing && type == 12)
          type = 13;
        else if (box == mboxPersonal && type != 15)
          type = 11;
      }
    }
    task->fTaskType = type;
    task->fGWAlarmDate = item.AlarmTime;
    const QDateTime last = TQVTask::PayloadDate(task->payload(QStringLiteral("ZEBLASTCONTACTDATE")));
    if (last.isValid())
      task->fLastContactDate = last;
    task->fPhoneNum = task->payload(QStringLiteral("ZEBPHONENUM"));
    const QString priority = task->payload(QStringLiteral("ZEBPRIORITY"));
    if (!priority.isEmpty())
      task->fPriority = priority;
    task->fRtfMesg = QVUnguardPayloadBlock(task->KDData->ReadList(QStringLiteral("ZEBRTFMESG")));
    task->fNAKey = task->payload(QStringLiteral("ZEBDBID"));
    task->fRRFKey = task->payload(QStringLiteral("RRFKey"));
    task->fRHIKey = task->payload(QStringLiteral("RHIKey"));
    task->fDBUNC = task->payload(QStringLiteral("ZEBDBUNC"));
    task->fConStr = QVUnguardPayloadBlock(task->KDData->ReadList(QStringLiteral("ZEBCONSTR")));
    task->fContactInfo = task->payload(QStringLiteral("ZEBInfo"));
    return task;
  } catch (const TQVMailError &) {
    return nullptr;
  }
}
