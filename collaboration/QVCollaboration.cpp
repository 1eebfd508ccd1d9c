/*
 * Steers mail actions to GroupWise or Outlook by the mode the collaboration object was built with.
 * The newest TQVCollaboration makes itself the current one, and the mail dispatch reads its mode
 * from there. In GroupWise mode the schedule, assign and note actions go through gwForm to a form
 * of the registered host, so the host must be set before they can answer true. In Outlook mode
 * olApp connects on demand, an item window is shown, and a saved item is written to the database
 * as an event, with an opportunity event and a history entry when an opportunity key is given.
 */
#include "QVCollaboration.h"


#include "OL.h"
#include "QVDateTime.h"
#include "QVTask.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "Records.h"
#include "WinUtils.h"

#include <QLocale>

// Only the configured location is tested; no connection is tried, so a true answer does not mean
// that a login will succeed.
bool TQVMailSystems::GroupWiseAvailable()
{
  return !QVPostOfficeAccess().Location.IsEmpty();
}

QString TQVMailSystems::OutlookCurVer()
{
  // The object model over the post office answers as version 14.
  return GroupWiseAvailable() ? QStringLiteral("Outlook.Application.14") : QString();
}

// Connects through a TOL of its own that ends with the call, so the connection held by a
// TQVCollaboration is not used. Connect takes the address before the name, the reverse of this
// method's parameters.
bool TQVMailSystems::OutlookCurrentUser(QString &aName, QString &aAddress, QString &aError)
{
  if (!GroupWiseAvailable()) {
    aError = QStringLiteral("No post office is set up.");
    return false;
  }
  TOL ol;
  return ol.Connect(aAddress, aName, aError);
}

IQVCollaborationHost::~IQVCollaborationHost() = default;

namespace {

// A save that failed says why; a data layer that gave no words still gets a
// reason, so no message ends in an empty "could not be saved: ".
QString saveFailureReason(const TQVItem &aItem)
{
  return aItem.ExecError().isEmpty()
             ? QStringLiteral("the database gave no reason; the program's log holds the statement.")
             : aItem.ExecError();
}
// Kept as a plain pointer that is never deleted here: whoever sets it must keep the host alive
// until another host or nullptr is set.
IQVCollaborationHost *gHost = nullptr;
} // namespace

IQVCollaborationHost *QVCollaborationHost()
{
  return gHost;
}

void QVSetCollaborationHost(IQVCollaborationHost *aHost)
{
  gHost = aHost;
}

namespace {

// Set by each constructor and cleared by the destructor, so it needs no owner; users must expect
// nullptr before the first object and after the current one is gone.
TQVCollaboration *gCurrent = nullptr;

// Outlook keeps a date it has none for as a day far in the future.
constexpr double kOutlookNoDate = 100000;

TDateTime olDate(const QDateTime &aValue)
{
  // An invalid date is turned into 0 only to keep the conversion from seeing it; the next line
  // then answers the current time for it, as it does for a value above 100000. A task without
  // start or due date is thus recorded with the present moment.
  const TDateTime d = aValue.isValid() ? QVDateTime::FromQDateTime(aValue) : 0;
  return d > kOutlookNoDate || !aValue.isValid() ? QVDateTime::Now() : d;
}

} // namespace

TQVCollaboration::TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp,
                                   TQVDBDataFiller *aDataFiller)
    : fMode(aMode), fWantedMode(aMode), fOutlookApp(aOutlookApp), fDataFiller(aDataFiller)
{
  gCurrent = this;
}

TQVCollaboration::~TQVCollaboration()
{
  // Logs out while fOL still exists, since the members are destroyed only after this body has run.
  Logout();
  // Another object may have been made in the meantime: if B is created after A and A is then
  // destroyed, Current() must go on answering B.
  if (gCurrent == this)
    gCurrent = nullptr;
}

TQVCollaboration *TQVCollaboration::Current()
{
  return gCurrent;
}

bool TQVCollaboration::Login(QString &aEmailAddress, QString &aDisplayName)
{
  // GroupWise is reached through static methods, while Outlook needs a TOL object, which is made
  // at the first use and then kept for later calls.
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
    // Without a TOL there was never an Outlook login, so there is nothing to end and the logout
    // counts as done.
    return fOL ? fOL->Logout() : true;
  default:
    return false;
  }
}

TOLApiApplication *TQVCollaboration::olApp()
{
  // Makes the TOL if needed, so fOL is set whenever this returns, even with nullptr. The Outlook
  // actions call it first for that reason.
  if (!fOL)
    fOL = std::make_unique<TOL>();
  // A connection that already stands is reused; otherwise each action would log in again and might
  // ask the user.
  if (fOL->OLApp()->Connected())
    return fOL->OLApp();
  // The login hands back the user's address and name, which an action has no use for, so they are
  // dropped here.
  QString address, name;
  return fOL->LoginToOutlook(address, name) ? fOL->OLApp() : nullptr;
}

bool TQVCollaboration::Email(const QString &aAddresses)
{
  switch (fMode) {
  case cmGW:
    return TGW::Email(aAddresses);
  case cmOL:
    // olApp() has to stay on the left: it creates fOL, and a failed connection stops the
    // expression before fOL->Email is reached.
    return olApp() && fOL->Email(aAddresses);
  default:
    return false;
  }
}

bool TQVCollaboration::GetEmailFromID(const QString &aMsgId, const QString &aStoreId, TGWApiMessagePtr *aGWMessage,
                                      TOLApiItemPtr *aOLItem)
{
  if (fMode == cmGW) {
    // The out pointer may be null when the caller only wants to know whether the message exists.
    // When given, it is written even if nothing was found, and then holds a null message.
    TGWApiMessagePtr message = TGW::GetGWMessage(aMsgId);
    if (aGWMessage)
      *aGWMessage = message;
    return message != nullptr;
  }
  if (fMode != cmOL || !olApp())
    return false;
  TOLApiItemPtr item = fOL->GetOLMessage(aMsgId, aStoreId);
  if (aOLItem)
    *aOLItem = item;
  return item != nullptr;
}

bool TQVCollaboration::IsEmailIncoming(const TOLApiItemPtr &aItem)
{
  return TOL::IsEmailIncoming(aItem);
}

// Picks between two host forms by the opportunity key, using member pointers so that the schedule,
// assign and note actions share the host check. False means that no form was there or that the
// form itself answered false.
bool TQVCollaboration::gwForm(bool (IQVCollaborationHost::*aForm)(int), bool (IQVCollaborationHost::*aOppForm)(int, int),
                              int aNAKey, int aOOKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host)
    return false;
  // With contact 5 and opportunity -1 this calls aForm(5); with 5 and 7 the last line calls
  // aOppForm(5, 7). An opportunity key without an aOppForm answers false rather than opening the
  // contact's form and losing the opportunity.
  if (aOOKey < 0 || !aOppForm)
    return aOOKey < 0 && (host->*aForm)(aNAKey);
  return (host->*aOppForm)(aNAKey, aOOKey);
}

void TQVCollaboration::MarkOutlookItem(TOLApiItem &aItem, int aNAKey)
{
  try {
    if (aItem.HasUserProperty(QStringLiteral("QVDB")))
      aItem.RemoveUserProperty(QStringLiteral("QVDB"));
    aItem.AddUserProperty(QStringLiteral("QVDB"), QVRecords().CurrentDBName);
    QString control;
    // The filler's connection is preferred, so the control value comes from the database the event
    // will be saved to; the data module's own connection serves only when there is no filler.
    // Without a connection the value stays empty.
    if (TQVDatamod *datamod = QVDatamod())
      if (TQVADOConnection *con = fDataFiller ? fDataFiller->DBConnection() : datamod->DBConnection())
        control = datamod->GetControlFromKey(con, aNAKey);
    // A lookup that answers "-1" is stored as an empty text, so that the marker is not later taken
    // for a real control value.
    aItem.AddUserProperty(QStringLiteral("QVGUID"), control == QLatin1String("-1") ? QString() : control);
  } catch (const TQVMailError &) {
    // The item is still worth showing without the marks.
  }
}

bool TQVCollaboration::OutLookIsItemCallback(const TOLApiItemPtr &aItem)
{
  return aItem && aItem->UserProperty(QStringLiteral("IsItemCallback")) == QLatin1String("Y");
}

namespace {

// Records the saved Outlook item as the contact's event and, for an
// opportunity, as the opportunity's event with a history entry.
void recordOutlookEvent(TQVDBDataFiller *aFiller, TOLApiItem &aItem, int aNAKey, int aOOKey, int aEventType,
                        int aHistType, bool aAppointment, const QString &aPhone)
{
  // Without a filler there is no way to save, and a negative key means no contact, so the item
  // stays in the mail system and nothing is recorded.
  if (!aFiller || aNAKey < 0)
    return;
  TQVEvent event;
  event.SetEventType(aEventType);
  // An appointment's times are taken as they are, whereas a task may lack a start or due date, so
  // its dates pass through olDate.
  if (aAppointment) {
    event.SetBeginDate(QVDateTime::FromQDateTime(aItem.Start()));
    event.SetEndDate(QVDateTime::FromQDateTime(aItem.End()));
    event.SetLocation(aItem.Location());
  } else {
    event.SetBeginDate(olDate(aItem.Start()));
    event.SetEndDate(olDate(aItem.DueDate()));
  }
  event.SetSubject(aItem.Subject());
  event.SetBodyText(aItem.Body());
  event.SetPhone(aPhone);
  // The entry id ties the record to the mail item: OpenEvent hands this same value back to the
  // mail system to show the item again.
  event.SetExtId(aItem.EntryID());
  event.SetExtTimeStamp(QVDateTime::Now());
  event.SetCreator(QVCreatorName());
  event.SetNameKey(aNAKey);
  // The contact's event is saved first, and a failure ends the method, so no opportunity event or
  // history entry is left without it.
  if (!aFiller->SaveItem(&event)) {
    QVMessageDlg(TQVCollaboration::tr("The event could not be saved: ") + saveFailureReason(event), TQVMsgDlgType::mtError,
                 {mrOk});
    return;
  }
  if (aOOKey < 0)
    return;
  // Filled from the contact's event instead of the mail item, so both records carry the same dates
  // and texts, including a date that olDate replaced by the current time.
  TQVOppEvent oppEvent;
  oppEvent.SetEventType(event.EventType());
  oppEvent.SetBeginDate(event.BeginDate());
  oppEvent.SetEndDate(event.EndDate());
  oppEvent.SetLocation(event.Location());
  oppEvent.SetSubject(event.Subject());
  oppEvent.SetBodyText(event.BodyText());
  oppEvent.SetExtId(event.ExtId());
  oppEvent.SetExtTimeStamp(event.ExtTimeStamp());
  oppEvent.SetCreator(event.Creator());
  oppEvent.SetOwnerDBKey(aOOKey);
  TQVOppHistory history;
  history.SetOwnerDBKey(aOOKey);
  history.SetDate(QVDateTime::Now());
  history.SetSubject(event.Subject());
  history.HistNote()->SetNote(event.BodyText());
  history.SetCreator(QVCreatorName());
  history.SetHistType(TQVHistType(aHistType));
  // The item, so that the entry opens it.
  history.SetMsgInfo(event.ExtId());
  // The history entry is saved only after the opportunity event succeeded. The contact's event has
  // been saved by then and stays even if one of these fails.
  if (!aFiller->SaveItem(&oppEvent) || !aFiller->SaveItem(&history))
    QVMessageDlg(TQVCollaboration::tr("The opportunity's event could not be saved: ") +
                     (oppEvent.ExecError().isEmpty() ? history.ExecError() : oppEvent.ExecError()),
                 TQVMsgDlgType::mtError, {mrOk});
}

} // namespace

// Creates, marks and shows the item, then records it if it was saved. It answers true on each
// path, also after a failed connection or a mail error, because the user has been told and the
// caller would otherwise add NotAvailableText().
bool TQVCollaboration::olTaskOrAppt(int aKind, bool aAssign, int aNAKey, int aOOKey, int aEventType, int aHistType)
{
  TOLApiApplication *app = olApp();
  if (!app)
    return true;
  try {
    TOLApiItemPtr item = app->CreateItem(aKind);
    // Assigning is done differently for the two kinds: a task has its own Assign call, an
    // appointment changes its meeting status. Both come before Display, so the user edits the item
    // in its assigned form.
    if (aAssign && aKind == olkTask)
      item->Assign();
    else if (aAssign)
      item->SetMeetingStatus(1);
    // The marks must be on the item before it is shown, so that they are part of what the user
    // saves.
    MarkOutlookItem(*item, aNAKey);
    item->Display(true);
    // Read only after Display has returned, when the user's decision is known. An item closed
    // without saving leaves no event behind.
    if (item->Saved())
      recordOutlookEvent(fDataFiller, *item, aNAKey, aOOKey, aEventType, aHistType, aKind == olkAppointment,
                         QString());
  } catch (const TQVMailError &e) {
    QVMessageDlg(aAssign && aKind == olkAppointment ? tr("Error occurred: ") + e.Text() : e.Text(),
                 TQVMsgDlgType::mtError, {mrOk});
  }
  return true;
}

// Serves both ScheduleCallback and AssignCallback, so in Outlook mode the two behave alike. The
// phone number is asked for before anything is created, and a cancelled choice counts as handled.
bool TQVCollaboration::olCallback(int aNAKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host)
    return false;
  QString phone;
  if (!host->ChooseCallPhone(aNAKey, phone))
    return true;
  const TQVOptionManager *options = fDataFiller ? fDataFiller->OptionManager() : nullptr;
  const QString kind = options ? const_cast<TQVOptionManager *>(options)->OptionByCode(3005)->OptionValue() : QString();
  int itemKind = -1;
  if (kind.compare(QLatin1String("Tasks"), Qt::CaseInsensitive) == 0)
    itemKind = olkTask;
  else if (kind.compare(QLatin1String("Appointments"), Qt::CaseInsensitive) == 0)
    itemKind = olkAppointment;
  // Only "Tasks" and "Appointments", in upper or lower case, name a kind. Other text, or the empty
  // text used when there is no filler, leaves -1 and ends in the warning.
  if (itemKind < 0) {
    QVMessageDlg(tr("MISSING OPTION: Contact System Administrator to set ") +
                     tr("Callback as a task or as an appointment option"),
                 TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  TOLApiApplication *app = olApp();
  if (!app)
    return true;
  try {
    TOLApiItemPtr item = app->CreateItem(itemKind);
    MarkOutlookItem(*item, aNAKey);
    QString name;
    if (TQVDatamod *datamod = QVDatamod())
      name = datamod->GetContactDisplayNameFromKey(aNAKey);
    item->SetSubject(QStringLiteral("Call ") + name + QStringLiteral(" ") + QStringLiteral("at ") + phone);
    item->Display(true);
    // The opportunity key is -1, so recordOutlookEvent returns after the contact's event and the
    // history type 0 is never used. The chosen phone number is stored with the event.
    if (item->Saved())
      recordOutlookEvent(fDataFiller, *item, aNAKey, -1, etScheduledCallBack, 0, itemKind == olkAppointment, phone);
  } catch (const TQVMailError &e) {
    QVMessageDlg(e.Text(), TQVMsgDlgType::mtError, {mrOk});
  }
  return true;
}

// A note takes its own path: it gets no marks, and its event has the present moment as its begin
// date in place of dates read from the item.
bool TQVCollaboration::olNote(int aNAKey)
{
  TOLApiApplication *app = olApp();
  if (!app)
    return true;
  try {
    TOLApiItemPtr item = app->CreateItem(olkNote);
    item->Display(true);
    if (item->Saved() && fDataFiller && aNAKey >= 0) {
      TQVEvent event;
      event.SetEventType(etNote);
      event.SetBeginDate(QVDateTime::Now());
      event.SetSubject(item->Subject());
      event.SetBodyText(item->Body());
      event.SetExtId(item->EntryID());
      event.SetCreator(QVCreatorName());
      event.SetNameKey(aNAKey);
      if (!fDataFiller->SaveItem(&event))
        QVMessageDlg(tr("The event could not be saved: ") + saveFailureReason(event), TQVMsgDlgType::mtError, {mrOk});
    }
  } catch (const TQVMailError &e) {
    QVMessageDlg(e.Text(), TQVMsgDlgType::mtError, {mrOk});
  }
  return true;
}

bool TQVCollaboration::ScheduleTask(int aNAKey, int aOOKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowScheduleTask, &IQVCollaborationHost::ShowScheduleTaskForOpp, aNAKey, aOOKey);
  // The last argument is the history type; it matters only when aOOKey is not negative, because
  // only then is a history entry written.
  return fMode == cmOL && olTaskOrAppt(olkTask, false, aNAKey, aOOKey, etScheduledTask, 10);
}

bool TQVCollaboration::ScheduleAppt(int aNAKey, int aOOKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowScheduleAppt, &IQVCollaborationHost::ShowScheduleApptForOpp, aNAKey, aOOKey);
  return fMode == cmOL && olTaskOrAppt(olkAppointment, false, aNAKey, aOOKey, etScheduledAppointment, 8);
}

bool TQVCollaboration::AssignTask(int aNAKey, int aOOKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowAssignTask, &IQVCollaborationHost::ShowAssignTaskForOpp, aNAKey, aOOKey);
  return fMode == cmOL && olTaskOrAppt(olkTask, true, aNAKey, aOOKey, etAssignedTask, 10);
}

bool TQVCollaboration::AssignAppt(int aNAKey, int aOOKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowAssignAppt, &IQVCollaborationHost::ShowAssignApptForOpp, aNAKey, aOOKey);
  return fMode == cmOL && olTaskOrAppt(olkAppointment, true, aNAKey, aOOKey, etAssignedAppointment, 8);
}

bool TQVCollaboration::ScheduleCallback(int aNAKey)
{
  // Call-backs have no opportunity form, so a null form goes together with the key -1, which
  // gwForm takes as the plain contact case.
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowScheduleCallback, nullptr, aNAKey, -1);
  return fMode == cmOL && olCallback(aNAKey);
}

bool TQVCollaboration::AssignCallback(int aNAKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowAssignCallback, nullptr, aNAKey, -1);
  return fMode == cmOL && olCallback(aNAKey);
}

bool TQVCollaboration::Note(int aNAKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowNoteReminder, nullptr, aNAKey, -1);
  return fMode == cmOL && olNote(aNAKey);
}

bool TQVCollaboration::WhileOut(int aNAKey)
{
  if (fMode == cmGW)
    return gwForm(&IQVCollaborationHost::ShowWhileOut, nullptr, aNAKey, -1);
  if (fMode == cmOL) {
    // True is answered after the message, so the caller does not follow it with a second one from
    // NotAvailableText().
    QVMessageDlg(tr("This feature is not available with Outlook"), TQVMsgDlgType::mtInformation, {mrOk});
    return true;
  }
  return false;
}

bool TQVCollaboration::OpenCalendar()
{
  if (fMode == cmGW) {
    if (!TGW::LoggedIn())
      return false;
    TGW::OpenGwCalendar(QDate::currentDate());
    return true;
  }
  if (fMode != cmOL)
    return false;
  TOLApiApplication *app = olApp();
  if (!app)
    return true;
  try {
    TOLApiFolderPtr folder = app->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(oldfCalendar);
    // A missing folder or a failed display answers false, while a mail error below answers true
    // because its text has already been shown.
    return folder && folder->Display();
  } catch (const TQVMailError &e) {
    QVMessageDlg(e.Text(), TQVMsgDlgType::mtError, {mrOk});
    return true;
  }
}

std::unique_ptr<TQVTask> TQVCollaboration::GetQVTaskFromMsgID(const QString &aMsgId)
{
  if (fMode != cmGW)
    return nullptr;
  // Null comes back for an item that cannot be read, but also for one whose window is already
  // open, since CreateTaskObjFromGWMessage brings that window forward instead.
  TGWApiMessagePtr message = TGW::GetGWMessage(aMsgId);
  return message ? TQVEmail::CreateTaskObjFromGWMessage(message) : nullptr;
}

bool TQVCollaboration::OpenEvent(const QString &aExtId)
{
  if (aExtId.isEmpty())
    return true;
  if (fMode == cmGW) {
    TGWApiMessagePtr message = TGW::GetGWMessage(aExtId);
    if (!message) {
      QVMessageDlg(tr("Quorvane was unable to access the original event.  ") +
                       tr("You may not have sufficient access rights."),
                   TQVMsgDlgType::mtWarning, {mrOk});
      return true;
    }
    // Held as a shared pointer because OpenTask may put the task in the data module's queue, where
    // it outlives this call.
    std::shared_ptr<TQVTask> task = TQVEmail::CreateTaskObjFromGWMessage(message);
    // No task comes back for an item whose window is open (brought forward).
    return !task || TQVEmail::OpenTask(task);
  }
  if (fMode != cmOL)
    return false;
  TOLApiApplication *app = olApp();
  if (!app)
    return true;
  try {
    auto ns = app->GetNamespace(QStringLiteral("MAPI"));
    // The event stores only the item's id, so the store has to be supplied here; the one holding
    // the default contacts folder is used for the lookup.
    const QString store = ns->GetDefaultFolder(oldfContacts)->StoreID();
    TOLApiItemPtr item = ns->GetItemFromID(aExtId, store);
    item->Display(true);
  } catch (const TQVMailError &e) {
    QVMessageDlg(e.Text(), TQVMsgDlgType::mtError, {mrOk});
  }
  return true;
}

bool TQVCollaboration::OpenEmail(const QString &aMsgInfo)
{
  if (aMsgInfo.isEmpty())
    return true;
  if (fMode != cmGW)
    return fMode == cmOL;
  if (!TGW::LoggedIn())
    return false;
  TGWApiCommander commander;
  QString result;
  const int done = commander.Execute(QStringLiteral("ItemOpen(") + TGWApiCommander::Quote(aMsgInfo) +
                                         QStringLiteral(")"),
                                     result);
  // Only the result 1 counts as opened. The failure is shown here, so the method still answers
  // true.
  if (done != 1)
    TWinUtils::DisplayErrorInfo(QStringLiteral("ContactHistoryDisplay"), QStringLiteral("OpenOriginalEmail"),
                                tr("Original Email could not be retrieved from mail program.  ") +
                                    tr("You may not have access rights to the original Email."));
  return true;
}

bool TQVCollaboration::ShowWhileOutForHistory(int aHIKey)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  return fMode == cmGW && host && host->ShowWhileOutForHistory(aHIKey);
}

QString TQVCollaboration::NotAvailableText()
{
  const TQVCollaboration *current = Current();
  // The explanation about the post office needs all three: no working mode, a database that wants
  // GroupWise, and no location set up. With no current object the general text is used.
  if (current && current->Mode() == cmNone && current->WantedMode() == cmGW &&
      !TQVMailSystems::GroupWiseAvailable())
    return tr("This database works with GroupWise, but no post office is set up for you on this computer, so "
              "tasks, appointments, call backs and e-mail cannot be sent.  Please ask your Quorvane Administrator "
              "where the post office is.");
  return tr("Tasks, appointments, call backs and e-mail through the mail system are not available in this version "
            "of Quorvane.");
}

bool ShowWhileOut(int aNAKey)
{
  TQVCollaboration *collaboration = TQVCollaboration::Current();
  return collaboration && collaboration->WhileOut(aNAKey);
}
