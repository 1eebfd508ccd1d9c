/*
 * Carries a scheduled event between the form's values, a mail-system item and an event row in the
 * database, which are tied together by keys. Saving a new event makes the item first, then writes
 * the row, then puts the row's key back into the item; if the row cannot be saved, the item is
 * removed again. An event saved without a login waits in a shared list, and the login follow-up
 * makes its item after checking user, database and row again. Sending to recipients has its own
 * route with the same order of steps.
 */
#include "ScheduleEvent.h"

#include "GW.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVEvent.h"
#include "QVOpportunity.h"
#include "QVSecurity.h"
#include "QVTask.h"
#include "Events.h"
#include "Records.h"
#include "WinUtils.h"

#include <QDebug>
#include <utility>

namespace {

// A save that failed says why; a data layer that gave no words still gets a
// reason, so no message ends in an empty "could not be saved: ".
QString saveFailureReason(const TQVItem &aItem)
{
  return aItem.ExecError().isEmpty()
             ? QStringLiteral("the database gave no reason; the program's log holds the statement.")
             : aItem.ExecError();
}

// Folds unreadable text and negative numbers into -1, so callers need only test for a value below
// zero: " 17 " gives 17, "0" gives 0, "x" and "-5" give -1.
int keyOf(const QString &aText)
{
  bool ok = false;
  const int key = aText.trimmed().toInt(&ok);
  return ok && key >= 0 ? key : -1;
}

// These types take a start and end time, a place and a phone number; the others go by whole days,
// with a due date and a completed mark.
bool timed(int aTaskType)
{
  return aTaskType == 11 || aTaskType == 12 || aTaskType == 15 || aTaskType == 16;
}

} // namespace

// Sets only the fields that the type uses, so when an existing task is filled again, those of the
// other kind keep what they held.
void TQVScheduleEvent::FillTask(const TQVEventFormValues &aValues, TQVTask &aTask)
{
  aTask.SetSubject(aValues.Subject);
  aTask.SetMesg(aValues.Note);
  aTask.SetRtfMesg(aValues.RtfNote);
  if (timed(aValues.TaskType)) {
    aTask.SetStartDate(QDateTime(aValues.StartDate, aValues.StartTime));
    // The end time is joined to the start date, so a timed event begins and ends on the same day.
    aTask.SetEndDate(QDateTime(aValues.StartDate, aValues.EndTime));
    aTask.SetPlace(aValues.Place);
    aTask.SetPhoneNum(aValues.Phone);
  } else {
    aTask.SetStartDate(QDateTime(aValues.StartDate, QTime(0, 0)));
    // Without a due date an invalid date-time is set, which clears one the task held before.
    aTask.SetDueDate(aValues.DueDate.isValid() ? QDateTime(aValues.DueDate, QTime(0, 0)) : QDateTime());
    aTask.SetCompleted(aValues.Completed);
  }
  aTask.SetNAKey(QString::number(aValues.NAKey));
  // Types 15 and 16 belong to the contact alone, so "-1" is written even if the form holds an
  // opportunity key; type 12 with key 40 writes "40". LoadTask reads "-1" back as no opportunity.
  aTask.SetRRFKey(QString::number(aValues.TaskType == 15 || aValues.TaskType == 16 ? -1 : aValues.OOKey));
  aTask.SetTaskType(aValues.TaskType);
  aTask.SetPriority(aValues.Priority);
  aTask.SetConStr(aValues.ContactName);
  aTask.SetContactInfo(aValues.ContactInfo);
  if (aValues.TaskType < 4)
    aTask.SetOpened(1);
}

// Reverses FillTask, but reads the fields of both kinds whatever the type is; those the type does
// not use arrive as the task holds them.
void TQVScheduleEvent::LoadTask(const TQVTask &aTask, TQVEventFormValues &aValues)
{
  aValues.TaskType = aTask.TaskType();
  aValues.NAKey = keyOf(aTask.NAKey());
  aValues.OOKey = keyOf(aTask.RRFKey());
  aValues.StartDate = aTask.StartDate().date();
  aValues.StartTime = aTask.StartDate().time();
  aValues.EndTime = aTask.EndDate().time();
  aValues.DueDate = aTask.DueDate().date();
  aValues.Priority = aTask.Priority();
  aValues.Subject = aTask.Subject();
  aValues.Note = aTask.Mesg();
  aValues.RtfNote = aTask.RtfMesg();
  aValues.Place = aTask.Place();
  aValues.Phone = aTask.PhoneNum();
  aValues.ContactName = aTask.ConStr();
  aValues.ContactInfo = aTask.ContactInfo();
  aValues.Completed = aTask.Completed();
}

bool TQVScheduleEvent::IsOwnItem(const TQVTask &aTask)
{
  // Without an account or a mail item, ownership cannot be shown, so the answer is no.
  TGWApiAccountPtr account = TGW::Account();
  if (!account || !aTask.GW_Message)
    return false;
  const TQVMailItem &item = aTask.GW_Message->Item();
  // A received copy names the mailbox it came from; an own item names none.
  const QString sending = item.Sender.isEmpty() ? item.Mailbox : item.Sender;
  // An empty name is ruled out first, as it would otherwise equal an empty login.
  return !sending.isEmpty() && sending.compare(account->Login(), Qt::CaseInsensitive) == 0;
}

// Gathers the failed checks instead of stopping at the first; an empty list means the values may
// be stored. Ownership is asked only for an existing task, since a new one has no item yet.
QStringList TQVScheduleEvent::Validate(const TQVEventFormValues &aValues, const TQVTask *aExisting)
{
  QStringList messages;
  if (aValues.Subject.trimmed().isEmpty())
    messages << tr("The subject field cannot be empty.");
  if (aExisting && !IsOwnItem(*aExisting))
    messages << tr("You are the not the creator of this event; therefore, you are not authorized to modify it.");
  return messages;
}

// The text stamped on new items and compared again before an existing or waiting one is written.
// It is empty when no module, filler or connection is there to ask.
QString TQVScheduleEvent::DatabaseIdentity(TQVDBDataFiller *aDataFiller)
{
  TQVDatamod *module = QVDatamod();
  if (!module || !aDataFiller || !aDataFiller->DBConnection())
    return QString();
  return module->GetDatabaseName(aDataFiller->DBConnection());
}

QString TQVScheduleEvent::ModifyRightText(const QString &aUser)
{
  return tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
            "Quorvane Administrator to obtain access to modify this contact.")
      .arg(aUser);
}

QString TQVScheduleEvent::ReadRightText(const QString &aUser)
{
  return tr("The current user, \"%1\" has not been given access to view this contact.  Please contact your "
            "Quorvane Administrator to obtain access to view this contact.")
      .arg(aUser);
}

// A null aTask asks for a new event, and the pointer receives the task on success; after a failure
// it is still null. A task passed in is saved in place.
bool TQVScheduleEvent::Post(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues,
                            std::shared_ptr<TQVTask> &aTask, QString &aError)
{
  aError.clear();
  const QStringList messages = Validate(aValues, aTask.get());
  if (!messages.isEmpty()) {
    aError = messages.join(QLatin1Char('\n'));
    return false;
  }
  return store(aDataFiller, aValues, aTask, aError);
}

// Stores the task's own values with only the completed mark changed, so the checks on rights,
// database and row in store still apply. A null task returns false with no error text.
bool TQVScheduleEvent::CloseReceived(TQVDBDataFiller *aDataFiller, const std::shared_ptr<TQVTask> &aTask,
                                     bool aCompleted, QString &aError)
{
  aError.clear();
  if (!aTask)
    return false;
  // Validate is not run on this route, so ownership is tested here; an empty subject does not keep
  // an item from being closed.
  if (!IsOwnItem(*aTask)) {
    aError = tr("You are the not the creator of this event; therefore, you are not authorized to modify it.");
    return false;
  }
  TQVEventFormValues values;
  LoadTask(*aTask, values);
  values.Completed = aCompleted;
  // store takes the pointer by reference and may change it, so it gets a copy of the caller's.
  std::shared_ptr<TQVTask> task = aTask;
  return store(aDataFiller, values, task, aError);
}

int TQVScheduleEvent::KeyOf(const QString &aText)
{
  return keyOf(aText);
}

QString TQVScheduleEvent::OppStatusText(const QString &aOppDesc, const QString &aContactName)
{
  return tr("Contact information for opportunity \"%1\" owned by \"%2\" is attached.").arg(aOppDesc, aContactName);
}

bool TQVScheduleEvent::store(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues,
                             std::shared_ptr<TQVTask> &aTask, QString &aError)
{
  const bool isNew = !aTask;
  if (!aDataFiller) {
    aError = tr("No database is open.");
    return false;
  }
  const QString identity = DatabaseIdentity(aDataFiller);
  // For an existing item the keys come from the item and not from the form, so an edit cannot move
  // the event to another contact or opportunity.
  const int naKey = isNew ? aValues.NAKey : keyOf(aTask->NAKey());
  const int ooKey = isNew ? aValues.OOKey : keyOf(aTask->RRFKey());
  if (naKey < 0) {
    aError = tr("An error has occurred linking the specified contact.");
    return false;
  }
  // Saving writes the event row: an item opened with Read alone is no leave to.
  if (!(aDataFiller->ItemRights(QStringLiteral("QV_NAME"), naKey) & QVRightModify)) {
    aError = ModifyRightText(QVCreatorName());
    return false;
  }

  // Types 15 and 16 are stored as plain contact events even with an opportunity key; key 0 counts
  // as an opportunity, -1 does not.
  const bool opp = ooKey >= 0 && aValues.TaskType != 15 && aValues.TaskType != 16;
  std::unique_ptr<TQVEvent> event = opp ? std::unique_ptr<TQVEvent>(std::make_unique<TQVOppEvent>())
                                        : std::make_unique<TQVEvent>();
  if (isNew) {
    aTask = TQVTask::Create();
    FillTask(aValues, *aTask);
    aTask->SetDbUNC(identity);
    aTask->CreateGWMessage();
    // Without a login the item stays dirty and is made at the next one.
    if (aTask->GwMsgId.isEmpty() && TGW::LoggedIn()) {
      // An empty id in spite of a login means the creation failed. Dropping the task lets the next
      // attempt start as a new event.
      aTask.reset();
      aError = tr("The item could not be created in the mail system.");
      return false;
    }
  } else {
    // Items of another database would rewrite rows of this one by their keys.
    if (!aTask->DbUNC().isEmpty() && aTask->DbUNC() != identity) {
      aError = tr("This event belongs to another Quorvane database and cannot be saved in this one.");
      return false;
    }
    // An item without a readable event key gives -1 here and is refused below without reading a
    // row.
    const int evKey = keyOf(aTask->TaskKey());
    bool found = evKey >= 0;
    if (found && opp)
      found = aDataFiller->FillOppEvent(naKey, evKey, event.get()) && event->OwnerDBKey() == ooKey;
    else if (found)
      found = aDataFiller->FillEvent(naKey, evKey, event.get()) && event->NameKey() == naKey;
    // Only the row of the item's own contact or opportunity this user made.
    if (!found || event->DBKey() != evKey || event->Creator() != QVCreatorName()) {
      aError = tr("The event this item belongs to could not be found for its contact; nothing was saved.");
      return false;
    }
    if (!opp && event->HasNameEventLink())
      event->NameEventLink()->SetModified(false);
    // The form's keys are replaced by the item's own, so that FillTask does not write different
    // ones into it.
    TQVEventFormValues values = aValues;
    values.NAKey = naKey;
    values.OOKey = ooKey;
    FillTask(values, *aTask);
  }
  // The event keeps the item it was made for: closing the copy that came
  // back to the sender must not point it at that copy, whose deletion would
  // then read as the event's item being gone.
  const QString itemId = isNew ? QString() : event->ExtId();
  TEvents::FillQVEventsFromQVTask(*aTask, *event);
  // An event saved earlier without an id has nothing to restore and keeps what the fill gave it.
  if (!itemId.isEmpty())
    event->SetExtId(itemId);
  event->SetCreator(QVCreatorName());
  // An existing plain event needs no key set, as its contact was compared with naKey when the row
  // was read.
  if (opp)
    event->SetOwnerDBKey(ooKey);
  else if (isNew)
    event->SetNameKey(naKey);
  if (!aDataFiller->SaveItem(event.get())) {
    aError = tr("The event could not be saved: ") + saveFailureReason(*event);
    // A new item has no row to belong to now, so it is withdrawn and the caller's pointer goes
    // back to null.
    if (isNew) {
      aTask->DeleteGwTask();
      aTask.reset();
    }
    return false;
  }
  // A new row's key is known only after the save, so the item is made without it and updated
  // afterwards.
  aTask->SetTaskKey(QString::number(event->DBKey()));
  if (aTask->GwMsgId.isEmpty())
    holdForLogin(aDataFiller, aTask, naKey, event->DBKey(), opp ? ooKey : -1);
  else
    aTask->UpdateLiveGWMessage();
  return true;
}

namespace {

// What is needed to make the item later and to tell whether the same user, database and data
// filler are still in place. DataFiller and Connection are kept for comparison only and are not
// followed, as what they point to may be gone by then.
struct TPendingItem
{
  std::shared_ptr<TQVTask> Task;
  TQVDBDataFiller *DataFiller = nullptr;
  // Tells a new filler that happens to sit at the old address from the one the row was saved
  // through, which the pointer alone cannot do.
  quint64 FillerGeneration = 0;
  TQVADOConnection *Connection = nullptr;
  QString Identity;
  QString Creator;
  int NAKey = -1;
  int EvKey = -1;
  int OOKey = -1;
  bool Opp = false;
};

// The list lives in the login follow-up's hands, so that resetting the post
// office access (another database opening) drops it with the follow-up.
std::weak_ptr<QList<TPendingItem>> gPending;

// Gives each waiting item one attempt: a refusal or failure is logged and shown, and the item is
// not queued again.
void postPending(QList<TPendingItem> &aPending)
{
  // The shared list is emptied before the loop, so an item held meanwhile joins the empty list and
  // does not disturb the one being walked.
  const QList<TPendingItem> items = std::exchange(aPending, {});
  for (const TPendingItem &p : items) {
    // The filler it was saved through may be gone with its database: only
    // the program's present one is asked, and only when it is that one.
    TQVDatamod *module = QVDatamod();
    TQVDBDataFiller *filler = module ? module->DataFiller() : nullptr;
    // The same user on the same database, still the row's creator and
    // still allowed to change the contact; anything else is not theirs.
    bool ok = filler && filler == p.DataFiller && module->DataFillerGeneration() == p.FillerGeneration &&
              filler->DBConnection() == p.Connection && QVCreatorName() == p.Creator &&
              TQVScheduleEvent::DatabaseIdentity(filler) == p.Identity &&
              (filler->ItemRights(QStringLiteral("QV_NAME"), p.NAKey) & QVRightModify);
    std::unique_ptr<TQVEvent> event = p.Opp ? std::unique_ptr<TQVEvent>(std::make_unique<TQVOppEvent>())
                                            : std::make_unique<TQVEvent>();
    // The row is read only once the checks above have passed. It must still have no item id, or an
    // event that gained an item in the meantime would get a second one.
    if (ok)
      ok = (p.Opp ? filler->FillOppEvent(p.NAKey, p.EvKey, event.get())
                  : filler->FillEvent(p.NAKey, p.EvKey, event.get())) &&
           event->DBKey() == p.EvKey && event->Creator() == p.Creator && event->ExtId().isEmpty() &&
           (p.Opp ? event->OwnerDBKey() == p.OOKey : event->NameKey() == p.NAKey);
    QString text;
    if (!ok) {
      text = TQVScheduleEvent::PendingRefusedText(p.Task->Subject());
    } else {
      // The item comes before the row is saved, because the row has to take its id.
      p.Task->CreateGWMessage();
      if (!p.Task->GwMsgId.isEmpty()) {
        if (!p.Opp && event->HasNameEventLink())
          event->NameEventLink()->SetModified(false);
        event->SetExtId(p.Task->GwMsgId);
        if (filler->SaveItem(event.get())) {
          p.Task->UpdateLiveGWMessage();
          continue;
        }
        // The row did not take the id, so the item is removed and no item is left without an event
        // pointing to it.
        p.Task->DeleteGwTask();
      }
      // Reached both when no item was made and when the row could not be saved.
      text = TQVScheduleEvent::tr("The item \"%1\" could not be put into the mail system after logging in.")
                 .arg(p.Task->Subject());
    }
    qWarning().noquote() << text;
    TWinUtils::ShowMessage(text);
  }
}

} // namespace

int TQVScheduleEvent::PendingCount()
{
  // gPending does not keep the list alive, so a list dropped with its follow-up counts as 0.
  const std::shared_ptr<QList<TPendingItem>> pending = gPending.lock();
  return pending ? int(pending->size()) : 0;
}

QString TQVScheduleEvent::PendingRefusedText(const QString &aSubject)
{
  return tr("The item \"%1\" was saved while no one was logged in to the mail system and is no longer yours to "
            "send; it was not put into the mail system.")
      .arg(aSubject);
}

void TQVScheduleEvent::holdForLogin(TQVDBDataFiller *aDataFiller, const std::shared_ptr<TQVTask> &aTask, int aNAKey,
                                    int aEvKey, int aOOKey)
{
  // The follow-up's capture owns the list and gPending merely watches it. A follow-up is therefore
  // registered only when no list is alive: three events saved before one login share a single
  // follow-up with three entries.
  std::shared_ptr<QList<TPendingItem>> pending = gPending.lock();
  if (!pending) {
    pending = std::make_shared<QList<TPendingItem>>();
    gPending = pending;
    TGW::SetLoginFollowUp([pending] { postPending(*pending); });
  }
  TQVDatamod *module = QVDatamod();
  // The last value is derived from the key: store passes -1 for a plain event, which gives false,
  // while key 12 gives true.
  pending->append({aTask, aDataFiller, module ? module->DataFillerGeneration() : 0, aDataFiller->DBConnection(),
                    DatabaseIdentity(aDataFiller), QVCreatorName(), aNAKey, aEvKey, aOOKey, aOOKey >= 0});
}

bool TQVScheduleEvent::Assign(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues,
                              const TQVNameCompletion &aRecipients, std::shared_ptr<TQVTask> &aTask, QString &aError)
{
  aError.clear();
  // Cleared at the start and set only after everything succeeded, so the caller finds null after
  // any failure.
  aTask.reset();
  if (!MaySend(aDataFiller, aRecipients, aValues.NAKey, aError))
    return false;
  const bool opp = aValues.OOKey >= 0 && aValues.TaskType != 16;
  std::unique_ptr<TQVEvent> event = opp ? std::unique_ptr<TQVEvent>(std::make_unique<TQVOppEvent>())
                                        : std::make_unique<TQVEvent>();
  auto task = std::shared_ptr<TQVTask>(TQVTask::Create());
  FillTask(aValues, *task);
  QStringList names;
  for (const TQVNameEntry &e : aRecipients)
    names << e.DisplayName;
  task->SetRecipList(names);
  task->SetDbUNC(DatabaseIdentity(aDataFiller));
  task->CreateGWMessage();
  // Unlike in store, a missing login is an error here too: an event for recipients is not held for
  // later.
  if (task->GwMsgId.isEmpty()) {
    aError = tr("The item could not be created in the mail system.");
    return false;
  }
  TEvents::FillQVEventsFromQVTask(*task, *event);
  event->SetCreator(QVCreatorName());
  if (opp)
    event->SetOwnerDBKey(aValues.OOKey);
  else
    event->SetNameKey(aValues.NAKey);
  if (!aDataFiller->SaveItem(event.get())) {
    aError = tr("The event could not be saved: ") + saveFailureReason(*event);
    task->DeleteGwTask();
    return false;
  }
  // The row's key goes into the item before the sending step below.
  task->SetTaskKey(QString::number(event->DBKey()));
  task->UpdateLiveGWMessage();
  if (!task->CreateTaskWithRecips(aRecipients)) {
    // The row already exists at this point, so undoing means marking it deleted and saving it
    // again, then removing the item.
    event->Delete();
    aDataFiller->SaveItem(event.get());
    task->DeleteGwTask();
    aError = tr("The event could not be sent to its recipients, so it was not stored.  Please check the recipients "
                "and send it again.");
    return false;
  }
  aTask = task;
  return true;
}

// The checks run in order and the first failure supplies the message; the filler is tested before
// it is asked for rights. On success aError is left untouched, so Assign clears it beforehand.
bool TQVScheduleEvent::MaySend(TQVDBDataFiller *aDataFiller, const TQVNameCompletion &aRecipients, int aNAKey,
                               QString &aError)
{
  if (aRecipients.isEmpty())
    aError = tr("A recipient must be selected before sending an event.");
  else if (!aDataFiller)
    aError = tr("No database is open.");
  else if (aNAKey < 0)
    aError = tr("An error has occurred linking the specified contact.");
  else if (!(aDataFiller->ItemRights(QStringLiteral("QV_NAME"), aNAKey) & QVRightModify))
    aError = ModifyRightText(QVCreatorName());
  else
    return true;
  return false;
}

QStringList TQVScheduleEvent::CallbackPhoneList(const QStringList &aOwnPhones, const QStringList &aCompanyPhones)
{
  // The separator goes in only between two or more own numbers and at least one company number:
  // own A, B with company C gives A, B, separator, C, while own A with company C gives A, C.
  QStringList list = aOwnPhones;
  if (list.size() > 1 && !aCompanyPhones.isEmpty())
    list << PhoneSeparator();
  list << aCompanyPhones;
  return list;
}

QString TQVScheduleEvent::CallbackSubject(const QString &aDisplayName, const QString &aPhoneText)
{
  return tr("Call: %1 at %2").arg(aDisplayName, aPhoneText);
}
