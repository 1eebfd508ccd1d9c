/*
 * Carries mail requests from other programs and from the user to the right window. Commands from
 * outside are copied and queued to the application's event loop, then executed there; GroupWise
 * items that arrive before a database is open are kept in the data module's queues. The DoQVMail
 * methods choose by the current mode between the host's own forms and the mail system's window.
 * CreateTaskObjFromGWMessage turns a stored item into a TQVTask, and OpenTask selects a form by
 * the task type it worked out, so the type numbers of the two must agree.
 */
#include "QVCollaboration.h"

#include "MessageClass.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVTask.h"
#include "QVUtils.h"
#include "Records.h"

#include <QLocale>
#include <QMetaObject>

// --- Commands from outside ------------------------------------------------------

void TGWCommand::Run(const TCmdRec &aRec)
{
  QCoreApplication *app = QCoreApplication::instance();
  if (!app)
    return;
  // The record is captured by value because the caller may reuse its own before the event loop
  // gets here. The queued connection lets Run return before a window opens. Without an application
  // object the command is dropped.
  QMetaObject::invokeMethod(app, [aRec] { Execute(aRec); }, Qt::QueuedConnection);
}

void TGWCommand::Execute(TCmdRec aRec)
{
  // ProcessGWOpenCommand compares with names in capitals, so the class must be converted before it
  // is passed on.
  const QString msgClass = aRec.MsgClass.toUpper();
  if (aRec.Cmd == 13)
    TQVEmail::ProcessGWOpenCommand(msgClass, aRec.MsgId);
  else if (aRec.Cmd == 200)
    TQVEmail::DoQVMailContact(aRec.Cmd2, true, -1);
  aRec.Cmd = 0;
}

void TOLCommand::Run(const TOLCmdRec &aRec)
{
  QCoreApplication *app = QCoreApplication::instance();
  if (!app)
    return;
  // Copied and queued as in TGWCommand::Run, so the caller's record is free again as soon as this
  // returns.
  QMetaObject::invokeMethod(app, [aRec] { Execute(aRec); }, Qt::QueuedConnection);
}

void TOLCommand::Execute(TOLCmdRec aRec)
{
  if (aRec.Cmd == 13)
    TQVEmail::ProcessOLOpenCommand(aRec.QVDB, aRec.NAControl, aRec.OppKey);
  aRec.Cmd = 0;
}

// --- Mail dispatch ----------------------------------------------------------------

namespace {

TQVCollaborationMode currentMode()
{
  // A mode other than cmNone proves that a current object exists, which is why the methods below
  // use Current() without a check in their cmOL branches.
  TQVCollaboration *c = TQVCollaboration::Current();
  return c ? c->Mode() : cmNone;
}

TQVDBDataFiller *currentFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

// A missing data module, filler, option manager or option all count as "no", so the preset is then
// the program's own window.
bool option3001()
{
  TQVDBDataFiller *filler = currentFiller();
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  TQVOption *option = options ? options->OptionByCode(3001) : nullptr;
  return option && option->BooleanValue();
}

} // namespace

bool TQVEmail::DatabaseOpen()
{
  TQVDatamod *datamod = QVDatamod();
  TQVADOConnection *con = datamod ? datamod->DBConnection() : nullptr;
  return con && con->Connected();
}

// Joins "a" and "b" to "a;b" with no separator at the end; an empty list gives an empty text.
QString TQVEmail::SemiColonDelimit(const QStringList &aList)
{
  return aList.join(QLatin1Char(';'));
}

// On entry aUseMailSystem holds the preset, on return the user's choice. False means only that the
// user cancelled; when the question is switched off or no host is there, the preset stands and the
// answer is true.
bool TQVEmail::askMailDialog(bool &aUseMailSystem)
{
  TQVRegRdr regRdr;
  if (regRdr.DontShowMailDialogConfirm())
    return true;
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host)
    return true;
  bool doNotAsk = false;
  if (!host->AskMailDialog(aUseMailSystem, doNotAsk))
    return false;
  // Stored only after the dialog was confirmed, so a cancelled dialog cannot switch off the
  // question for later.
  regRdr.SetDontShowMailDialogConfirm(doNotAsk);
  return true;
}

// Decides first who shows the window, then for whom. The forced case skips the decision and goes
// to the host's form, whatever the option says.
bool TQVEmail::DoQVMailContact(int aNAKey, bool aForceOwnWindow, int aOOKey)
{
  TQVCollaboration *collaboration = TQVCollaboration::Current();
  if (!collaboration || collaboration->Mode() == cmNone)
    return false;
  bool useMailSystem = false;
  if (!aForceOwnWindow) {
    useMailSystem = option3001();
    if (collaboration->Mode() == cmOL) {
      // Outlook has no window of the program's own: never asked.
      TQVRegRdr().SetDontShowMailDialogConfirm(true);
      useMailSystem = true;
    } else if (!askMailDialog(useMailSystem)) {
      // Cancelling is a finished action, not a missing feature, so the caller must not see false.
      return true;
    }
  }
  if (useMailSystem) {
    // The address stays empty when there is no data module, and the mail window is then requested
    // without a recipient.
    QString desc, address;
    if (TQVDatamod *datamod = QVDatamod())
      datamod->GetContactPrimaryEmailFromKey(aNAKey, desc, address);
    return collaboration->Email(address);
  }
  IQVCollaborationHost *host = QVCollaborationHost();
  if (aNAKey >= 0)
    return host && host->ShowSendEmailToContact(aNAKey, aOOKey);
  // -1077 is the one negative key with a meaning here: it opens the form without a contact. Other
  // negative keys, such as -1, open nothing and count as handled.
  if (aNAKey == -1077)
    return host && host->ShowSendEmail();
  return true;
}

// The same list is read in two ways: GroupWise mode passes the entries to the host as keys,
// Outlook mode joins them as addresses. The caller has to fill it to suit the mode. The second
// parameter is not used.
bool TQVEmail::DoQVMailList(const QStringList &aList, int)
{
  TQVCollaboration *collaboration = TQVCollaboration::Current();
  IQVCollaborationHost *host = QVCollaborationHost();
  switch (currentMode()) {
  case cmGW:
    return aList.isEmpty() || (host && host->ShowSendEmailToKeys(aList));
  case cmOL:
    return collaboration->Email(SemiColonDelimit(aList));
  default:
    return false;
  }
}

bool TQVEmail::DoQVMailList(const TDblStrList &aPairs, int aOOKey)
{
  TQVCollaboration *collaboration = TQVCollaboration::Current();
  IQVCollaborationHost *host = QVCollaborationHost();
  const TQVCollaborationMode mode = currentMode();
  // Outlook mode is settled before the empty-list test and the question, so the mail window is
  // requested at once, with the addresses separated by semicolons; the GroupWise call below
  // separates them with commas.
  if (mode == cmOL)
    return collaboration->Email(aPairs.L2.join(QLatin1Char(';')));
  if (mode != cmGW)
    return false;
  if (aPairs.L1.isEmpty())
    return true;
  bool useMailSystem = option3001();
  if (!askMailDialog(useMailSystem))
    return true;
  if (useMailSystem)
    return collaboration->Email(aPairs.L2.join(QLatin1Char(',')));
  return host && host->ShowSendEmailToAddresses(aPairs, aOOKey);
}

bool TQVEmail::DoQVMailGroup(int aGRKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  switch (currentMode()) {
  case cmGW:
    // A negative key means that no group was chosen: nothing opens, and the call counts as
    // handled.
    return aGRKey < 0 || (host && host->ShowSendEmailToGroup(aGRKey));
  case cmOL: {
    QStringList addresses;
    if (TQVDatamod *datamod = QVDatamod())
      datamod->GeneratePrimaryEmailListFromGRKey(addresses, aGRKey);
    return TQVCollaboration::Current()->Email(SemiColonDelimit(addresses));
  }
  default:
    return false;
  }
}

bool TQVEmail::DoQVMailCallList(TQVDBDataFiller *aDataFiller, int aCLKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  switch (currentMode()) {
  case cmGW:
    return aCLKey < 0 || (host && host->ShowSendEmailToCallList(aCLKey));
  case cmOL: {
    QStringList addresses;
    // The caller's filler goes first, so the addresses come from the database it works on; the
    // current one is only the fallback.
    TQVUtils::GeneratePrimaryEmailListFromCallListKey(aDataFiller ? aDataFiller : currentFiller(), addresses,
                                                      aCLKey);
    return TQVCollaboration::Current()->Email(SemiColonDelimit(addresses));
  }
  default:
    return false;
  }
}

bool TQVEmail::DoQVMailFilter(int aFIKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  TQVDatamod *datamod = QVDatamod();
  switch (currentMode()) {
  case cmGW: {
    if (aFIKey < 0)
      return true;
    // GroupWise mode needs the contacts' keys for the host's form, whereas Outlook mode below
    // needs their addresses, so the filter is evaluated by a different method in each.
    QStringList keys;
    if (datamod)
      datamod->GenerateNAKeyListFromFIKey(keys, aFIKey);
    return host && host->ShowSendEmailToKeys(keys);
  }
  case cmOL: {
    QStringList addresses;
    if (datamod)
      datamod->GeneratePrimaryEmailListFromFIKey(addresses, aFIKey);
    return TQVCollaboration::Current()->Email(SemiColonDelimit(addresses));
  }
  default:
    return false;
  }
}

bool TQVEmail::DoQVMailMessageId(const QString &aMsgId)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  if (currentMode() != cmGW)
    return true;
  return host && host->ShowReceivedEmail(aMsgId);
}

bool TQVEmail::DoQVTaskRec(const QString &aMsgId)
{
  TTaskClass message;
  TGWApiAccountPtr account = TGW::Account();
  TGWApiMessagePtr item;
  // The error is swallowed on purpose: a missing account, a failed read and an unknown id all
  // leave item empty and end in the same message.
  try {
    if (account)
      item = account->GetMessage(aMsgId);
  } catch (const TQVMailError &) {
  }
  if (!item) {
    QVMessageDlg(tr("Unable to locate task."), TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  std::shared_ptr<TQVTask> task = CreateTaskObjFromGWMessage(item);
  // No task means that the item's window was brought forward or that the item cannot be shown as a
  // task; neither is reported as a missing feature.
  return !task || OpenTask(task);
}

bool TQVEmail::OpenTask(const std::shared_ptr<TQVTask> &aTask)
{
  if (!aTask)
    return true;
  if (!DatabaseOpen()) {
    // The list holds the ids and the map holds the task for each id. OpenQueuedTask later takes
    // the task out of the map by that id, so both must be filled together.
    if (TQVDatamod *datamod = QVDatamod()) {
      datamod->GWEventQueueList << aTask->GwMsgId;
      datamod->GWEventQueueTasks.insert(aTask->GwMsgId, aTask);
    }
    return true;
  }
  IQVCollaborationHost *host = QVCollaborationHost();
  try {
    // The contact opens before the task's form. With NAKey "42" and RRFKey "7" the call is
    // OpenContact(42, "Opportunity", 7); with an empty RRFKey it is OpenContact(42, "", -1). If
    // NAKey is not a number, no contact opens and the task's form still follows.
    if (TQVRegRdr().OpenContactWithEvent() && host) {
      bool ok = false;
      const int naKey = aTask->NAKey().toInt(&ok);
      bool oppOk = false;
      const int ooKey = aTask->RRFKey().toInt(&oppOk);
      if (ok)
        host->OpenContact(naKey, aTask->RRFKey().isEmpty() ? QString() : QStringLiteral("Opportunity"),
                          oppOk ? ooKey : -1);
    }
    // The switch only chooses the form, so the host check and the call stand once below. A new
    // task type needs a case here, or it opens nothing and still answers true.
    bool (IQVCollaborationHost::*form)(const std::shared_ptr<TQVTask> &) = nullptr;
    switch (aTask->TaskType()) {
    case 1:
      form = &IQVCollaborationHost::OpenScheduledTask;
      break;
    case 11:
      form = &IQVCollaborationHost::OpenScheduledAppt;
      break;
    case 15:
      form = &IQVCollaborationHost::OpenScheduledCallback;
      break;
    case 4:
      form = &IQVCollaborationHost::ShowReceivedTask;
      break;
    case 12:
      form = &IQVCollaborationHost::ShowReceivedAppt;
      break;
    case 16:
      form = &IQVCollaborationHost::ShowReceivedCallback;
      break;
    case 3:
      form = &IQVCollaborationHost::ShowNoteForTask;
      break;
    default:
      return true;
    }
    return host && (host->*form)(aTask);
  } catch (...) {
    // Catches everything, so that an exception from a form does not run on into the event loop
    // that may have called this. The message has been shown, so the answer is true.
    QVMessageDlg(tr("There was an error opening the task.  Please retry.  If the error persists, restart Quorvane"),
                 TQVMsgDlgType::mtError, {mrOk});
    return true;
  }
}

// Call it once the database is open; before that OpenTask would only queue the task again.
// Failures are thrown as std::runtime_error instead of being shown, so the caller has to catch
// them.
bool TQVEmail::OpenQueuedTask(const QString &aMsgId)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return false;
  // Taking the task removes it from the map, so a second call for the same id has to read the item
  // from the account again, which needs a login.
  std::shared_ptr<TQVTask> task = datamod->GWEventQueueTasks.take(aMsgId);
  if (!task)
    task = TGW::LoggedIn() ? std::shared_ptr<TQVTask>(CreateTaskObjFromGWMessage(TGW::GetGWMessage(aMsgId)))
                           : nullptr;
  if (!task)
    throw std::runtime_error(tr("Unable to locate task.").toStdString());
  if (!OpenTask(task))
    throw std::runtime_error(TQVCollaboration::NotAvailableText().toStdString());
  return true;
}

void TQVEmail::ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId)
{
  // The id is cut to 255 characters before both uses, so a queued command and one run at once
  // carry the same id.
  const QString msgId = aMsgId.left(255);
  if (!DatabaseOpen()) {
    if (TQVDatamod *datamod = QVDatamod())
      datamod->GWMsgQueueList.Add(aMsgClass, msgId);
    return;
  }
  // Stays true for a class not named below, so an unknown item is passed over without a message.
  bool shown = true;
  if (aMsgClass == QLatin1String("GW.MESSAGE.PHONE") || aMsgClass == QLatin1String("GW.MESSAGE.PHONE.ZEB")) {
    IQVCollaborationHost *host = QVCollaborationHost();
    shown = host && host->ShowWhileOutMessage(msgId);
  } else if (aMsgClass == QLatin1String("GW.MESSAGE.MAIL.ZEB")) {
    shown = DoQVMailMessageId(msgId);
  } else if (aMsgClass == QLatin1String("GW.MESSAGE.TASK.ZEB") ||
             aMsgClass == QLatin1String("GW.MESSAGE.APPOINTMENT.ZEB") ||
             aMsgClass == QLatin1String("GW.MESSAGE.NOTE.ZEB")) {
    shown = DoQVTaskRec(msgId);
  }
  if (!shown)
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

void TQVEmail::ProcessOLOpenCommand(const QString &aQVDB, const QString &aNAControl, int aOppKey)
{
  // Outlook commands are not kept for later: the item stays in Outlook.
  if (!DatabaseOpen())
    return;
  // Contact and opportunity keys belong to one database; the same number in another could mean a
  // different contact, so an item from elsewhere is refused.
  if (aQVDB != QVRecords().CurrentDBName) {
    QVMessageDlg(tr("Unable to open Outlook event, because it was created from ") +
                     tr("a different Quorvane database: ") + aQVDB,
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  TQVDatamod *datamod = QVDatamod();
  // DatabaseOpen() answered true above, which proves that the data module and its connection
  // exist.
  const int key = datamod->GetNAKeyFromControl(datamod->DBConnection(), aNAControl);
  IQVCollaborationHost *host = QVCollaborationHost();
  if (key >= 0 && host && !aNAControl.isEmpty())
    host->OpenContact(key, aOppKey >= 0 ? QStringLiteral("Opportunity") : QString(), aOppKey);
}

// --- Reading an item back --------------------------------------------------------

namespace {

// Compares the whole name, so "GW.Message.Task" does not match "GW.Message.Task.ZEB"; the contains
// tests below accept both.
bool sameClass(const QString &aClass, const char *aName)
{
  return aClass.compare(QLatin1String(aName), Qt::CaseInsensitive) == 0;
}

} // namespace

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
  // An appointment in the outgoing box is not turned into a task, and the callers treat the null
  // as nothing to open.
  if (isAppt && aMessage->BoxType() == mboxOutgoing)
    return nullptr;
  try {
    const QString payloadText = TGW::GetCustFieldValue(QLatin1String(kQVDataField), aMessage);
    auto task = TQVTask::CreateEmpty();
    // The account's own copy, found again by its id.
    task->GW_Message = aMessage->Account()->GetMessage(aMessage->MessageId());
    const TQVMailItem &item = task->GW_Message->Item();
    task->fCreationDate = item.CreationDate;
    // Kept as text: the day number with eight decimals in the default locale's notation, so it can
    // only be read back with the same locale.
    task->fModifiedDate = QLocale().toString(QVDateTime::FromQDateTime(item.ModifiedDate), 'f', 8);
    // Has to run before the first payload() or ReadList call, since those read from what is loaded
    // here.
    task->KDData->SetString(payloadText);
    task->fTaskKey = task->payload(QStringLiteral("TaskDBID"));
    const QString msgId = item.MessageId;
    // A window showing the item already comes forward instead.
    if (IQVCollaborationHost *host = QVCollaborationHost(); host && host->FindOpenItem(msgId))
      return nullptr;
    const bool apptClass = isAppt;
    const bool taskClass = !isAppt && !isNote;
    if (apptClass) {
      task->fPlace = item.Place;
      task->fEndDate = item.EndDate;
      // Minutes become days, as 1440 minutes make one day: 90 minutes give 0.0625.
      task->fDuration = item.DurationMinutes / 1440.0;
      task->fDueDate = item.EndDate;
      // Only the exact text "False", which is also the default for a missing entry, means not
      // completed.
      task->fcompleted = task->payload(QStringLiteral("ZEBCOMPLETED"), QStringLiteral("False")) !=
                         QLatin1String("False");
    } else if (taskClass) {
      // At least 1, so an item with priority 0 gives "1". A priority stored in the payload
      // replaces this further down.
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
    // First guess from the box alone; a personal item keeps 0. The class tests that follow
    // override it, so their order matters.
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
      // Adapts the stored type to the box the item was found in. In the incoming box 8 becomes 9
      // and 12 becomes 13; in the personal box 10 and above become 1. What is left is kept only if
      // it is 1, 4 or 5, so an outgoing 8 ends as 1.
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
      // A draft keeps its stored type. An incoming 11 becomes 12, which OpenTask shows as
      // received, and a personal item becomes 11 unless it is 15. An unreadable type starts as 10
      // and so ends as 11 in the personal box.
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
    // An absent or unreadable date leaves the field as CreateEmpty set it.
    if (last.isValid())
      task->fLastContactDate = last;
    task->fPhoneNum = task->payload(QStringLiteral("ZEBPHONENUM"));
    const QString priority = task->payload(QStringLiteral("ZEBPRIORITY"));
    if (!priority.isEmpty())
      task->fPriority = priority;
    // This text and the connection text below are stored as blocks, so they are read as lists and
    // unguarded, unlike the single values around them.
    task->fRtfMesg = QVUnguardPayloadBlock(task->KDData->ReadList(QStringLiteral("ZEBRTFMESG")));
    task->fNAKey = task->payload(QStringLiteral("ZEBDBID"));
    task->fRRFKey = task->payload(QStringLiteral("RRFKey"));
    task->fRHIKey = task->payload(QStringLiteral("RHIKey"));
    task->fDBUNC = task->payload(QStringLiteral("ZEBDBUNC"));
    task->fConStr = QVUnguardPayloadBlock(task->KDData->ReadList(QStringLiteral("ZEBCONSTR")));
    task->fContactInfo = task->payload(QStringLiteral("ZEBInfo"));
    return task;
  } catch (const TQVMailError &) {
    // A mail error at any step discards the half-filled task, so callers get either a complete one
    // or null.
    return nullptr;
  }
}
