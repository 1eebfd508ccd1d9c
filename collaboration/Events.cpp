/*
 * Keeps the dates, times and duration box of an event form consistent, and stored events in step
 * with the mail system. Durations are computed as day fractions, so 0.5 is twelve hours. The time
 * handlers share one TQVEventTimes: a changed start or end picks a new duration, a changed
 * duration moves the end, and InProgress tells DurationChange that a time change is running.
 * Accepting or declining changes the mailbox item first and then tells the sender.
 * UpdateContactEvents reloads the user's own events from their messages, asks before removing
 * those not found, and saves the list.
 */
#include "QVCollaboration.h"

#include "QVDateTime.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVTask.h"
#include "Records.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double kMinute = 1.0 / 1440.0;
// DurationList, this table and the duration box share one index, so their order and length must
// agree. kHourIndex is the place of 60, and kOtherIndex the one after the last.
constexpr int kDurationMinutes[] = {10, 15, 20, 30, 45, 60};
constexpr int kHourIndex = 5;
constexpr int kOtherIndex = 6;

double timeOfDay(const QTime &aTime)
{
  return aTime.isValid() ? aTime.msecsSinceStartOfDay() / 86400000.0 : 0;
}

QTime fromDayFraction(double aValue)
{
  // Whole days are dropped, so 1.25 gives 06:00. The modulo turns a fraction that rounds up to a
  // full day into 00:00 instead of an invalid time.
  const double frac = aValue - std::floor(aValue);
  return QTime::fromMSecsSinceStartOfDay(int(std::llround(frac * 86400000.0)) % 86400000);
}

// The duration box after a time change: the matching item, or the other
// duration as a seventh item.
void chooseDuration(TQVEventTimes &t)
{
  const int index = TEvents::FindDurationIndex(timeOfDay(t.End), timeOfDay(t.Start));
  if (index >= 0) {
    t.DurationIndex = index;
    return;
  }
  // Another odd length overwrites the seventh item, so such texts do not pile up. The list must
  // already hold the six fixed items.
  const QString text = TEvents::CalcDuration(timeOfDay(t.End), timeOfDay(t.Start));
  if (t.DurationItems.size() < kOtherIndex + 1)
    t.DurationItems << text;
  else
    t.DurationItems[kOtherIndex] = text;
  t.DurationIndex = kOtherIndex;
}

} // namespace

QStringList TEvents::DurationList()
{
  return {tr("10 Minutes"), tr("15 Minutes"), tr("20 Minutes"), tr("30 Minutes"), tr("45 Minutes"), tr("1 Hour")};
}

double TEvents::DurToTime(const QString &aText)
{
  const QStringList items = DurationList();
  const int i = items.indexOf(aText);
  return i < 0 ? -1 : kDurationMinutes[i] * kMinute;
}

QString TEvents::CalcDuration(double aEndTime, double aStartTime)
{
  // One and a half hours are 0.0625 of a day, or 5400 seconds, and give "1:30:00 Hours".
  // StartTimeChange reads these digits back, so the two must change together; a minus sign makes
  // its pattern fail.
  const qint64 seconds = std::llround((aEndTime - aStartTime) * 86400.0);
  const qint64 s = seconds < 0 ? -seconds : seconds;
  return QStringLiteral("%1%2:%3:%4 ")
             .arg(seconds < 0 ? QStringLiteral("-") : QString())
             .arg(s / 3600)
             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
             .arg(s % 60, 2, 10, QLatin1Char('0')) +
         tr("Hours");
}

int TEvents::FindDurationIndex(double aEndTime, double aStartTime)
{
  // Day fractions carry rounding noise; a millisecond decides nothing.
  const double minutes = std::round((aEndTime - aStartTime) * 1440.0 * 60000.0) / 60000.0;
  // A length matches within half a minute: 29:45 is 29.75 and counts as 30 Minutes, while exactly
  // 10:30 matches nothing.
  for (int i = 0; i < int(std::size(kDurationMinutes)); ++i)
    if (minutes > kDurationMinutes[i] - 0.5 && minutes < kDurationMinutes[i] + 0.5)
      return i;
  return -1;
}

// The date the user changed stays and the other one follows; equal dates are allowed. An invalid
// date on either side changes nothing.
void TEvents::StartDateChange(QDate &aStart, QDate &aDue)
{
  if (aStart.isValid() && aDue.isValid() && aDue < aStart)
    aDue = aStart;
}

void TEvents::DueDateChange(QDate &aStart, QDate &aDue)
{
  if (aStart.isValid() && aDue.isValid() && aDue < aStart)
    aStart = aDue;
}

void TEvents::StartDateChange(TDateTime &aStart, TDateTime &aDue)
{
  if (aDue < aStart)
    aDue = aStart;
}

void TEvents::DueDateChange(TDateTime &aStart, TDateTime &aDue)
{
  // Day number -700000 and below stands for an empty date.
  if (aDue < aStart && aDue > -700000)
    aStart = aDue;
}

void TEvents::StartTimeChange(TQVEventTimes &t)
{
  t.InProgress = true;
  // The end moves with the start, keeping the length the duration box
  // shows; an end that would pass midnight stops at the day's last minute.
  int seconds = -1;
  // With 45 Minutes shown and a start of 23:30, the end would be 87300 seconds, past 86400, so it
  // becomes 23:59. The remaining 29 minutes match no fixed item, and chooseDuration shows "0:29:00
  // Hours".
  if (t.DurationIndex >= 0 && t.DurationIndex < int(std::size(kDurationMinutes))) {
    seconds = kDurationMinutes[t.DurationIndex] * 60;
  } else if (t.DurationIndex == kOtherIndex && t.DurationIndex < t.DurationItems.size()) {
    static const QRegularExpression other(QStringLiteral("^(\\d+):(\\d{2}):(\\d{2})"));
    if (const QRegularExpressionMatch m = other.match(t.DurationItems.at(kOtherIndex)); m.hasMatch())
      seconds = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
  }
  if (seconds >= 0 && t.Start.isValid()) {
    const int start = t.Start.msecsSinceStartOfDay() / 1000;
    t.End = start + seconds < 86400 ? t.Start.addSecs(seconds) : QTime(23, 59);
  }
  // This covers a start after 23:59:00 whose end was cut to 23:59, and a box whose length could
  // not be read.
  if (t.End < t.Start)
    t.End = t.Start;
  chooseDuration(t);
  t.InProgress = false;
}

void TEvents::EndTimeChange(TQVEventTimes &t)
{
  t.InProgress = true;
  // Here the end is what the user set, so an end before the start pulls the start back, giving a
  // length of zero.
  if (t.Start > t.End)
    t.Start = t.End;
  chooseDuration(t);
  t.InProgress = false;
}

void TEvents::DurationChange(TQVEventTimes &t)
{
  // During a time change an odd length stays in the box and the end is left alone. Otherwise an
  // odd or missing choice falls back to 1 Hour, the seventh item goes, and the end is set anew
  // from the start.
  double duration = DurToTime(t.DurationItems.value(t.DurationIndex));
  if (!t.InProgress) {
    if (duration < 0) {
      t.DurationIndex = kHourIndex;
      duration = 60 * kMinute;
    }
    while (t.DurationItems.size() > kOtherIndex)
      t.DurationItems.removeLast();
  } else if (duration >= 0) {
    while (t.DurationItems.size() > kOtherIndex)
      t.DurationItems.removeLast();
  }
  if (duration >= 0) {
    const double end = timeOfDay(t.Start) + duration;
    // An end past midnight stays on the day's last minute.
    t.End = end >= 1.0 ? QTime(23, 59, 59) : fromDayFraction(end);
  }
}

void TEvents::SetStartEndTime(TDateTime &aStart, TDateTime &aEnd, double aDuration)
{
  // Just the time of day is kept: 45000.75 becomes 0.75, and half a day later is 1.25, an end on
  // the next day. A negative duration counts as zero.
  aStart = aStart - std::floor(aStart);
  aEnd = aStart + (aDuration < 0 ? 0 : aDuration);
}

void TEvents::SetStartEndTimeMinutes(TDateTime &aStart, TDateTime &aEnd, int aMinutes)
{
  SetStartEndTime(aStart, aEnd, aMinutes / 1440.0);
}

void TEvents::SetStartEndTimeFromNow(TDateTime &aStart, TDateTime &aEnd, int aMinutes)
{
  aStart = QVDateTime::Now();
  SetStartEndTimeMinutes(aStart, aEnd, aMinutes);
}

void TEvents::InitDateTimePriorityInfo(QDate &aStartDate, TQVEventTimes &aTimes, int aMinutes)
{
  aStartDate = QDate::currentDate();
  const QTime now = QTime::currentTime();
  // The start is the current hour, rounded down. At 23:00 with 90 minutes the end is cut to
  // 23:59:59, which is within half a minute of an hour and selects 1 Hour.
  aTimes.Start = QTime(now.hour(), 0);
  const double end = timeOfDay(aTimes.Start) + aMinutes * kMinute;
  aTimes.End = end >= 1.0 ? QTime(23, 59, 59) : fromDayFraction(end);
  aTimes.DurationItems = DurationList();
  const int index = FindDurationIndex(timeOfDay(aTimes.End), timeOfDay(aTimes.Start));
  aTimes.DurationIndex = index < 0 ? kHourIndex : index;
}

QStringList TEvents::PriorityList()
{
  return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
}

bool TEvents::FillPriorityList(QStringList *aList)
{
  if (!aList)
    return false;
  *aList = PriorityList();
  return true;
}

void TEvents::FillPriorityListWhileOut(QStringList &aList)
{
  aList = {tr("Low"), tr("Normal"), tr("High")};
}

QStringList TEvents::EventSubjects(TQVDBDataFiller *aDataFiller)
{
  QStringList subjects;
  TQVOptionManager *options = aDataFiller ? aDataFiller->OptionManager() : nullptr;
  if (!options)
    return subjects;
  if (TQVOptionList *list = options->OptionsByCode(12001))
    for (int i = 0; i < list->Count(); ++i)
      subjects << list->GetOption(i)->OptionValue();
  return subjects;
}

// The key, text and contact change together and only on success, so a failed load leaves the old
// contact attached and the same key can be tried again.
bool TEvents::InitFormForContact(TQVDBDataFiller *aDataFiller, int &aCurrentKey, int aNewKey,
                                 std::unique_ptr<TQVContactData> &aContact, QString &aStatusText)
{
  if (aNewKey == aCurrentKey || !aDataFiller)
    return false;
  std::unique_ptr<TQVContactData> contact =
      aDataFiller->FillContactDataByKey(aNewKey, foPhone | foAddress | foEvent, 0, QVDateTime::Now() + 1);
  if (!contact || !contact->ExecError().isEmpty())
    return false;
  aCurrentKey = aNewKey;
  aStatusText = tr("Contact information for \"%1\" is attached.").arg(contact->DisplayName());
  aContact = std::move(contact);
  return true;
}

void TEvents::FillQVEventsFromQVTask(const TQVTask &aTask, TQVEvent &aEvent)
{
  aEvent.SetEventType(aTask.TaskType());
  const auto day = [](const QDateTime &d) { return d.isValid() ? QVDateTime::FromQDateTime(d) : 0.0; };
  aEvent.SetBeginDate(day(aTask.StartDate()));
  // The end date wins over the due date, with 0 standing for no date; when both are missing the
  // event keeps the end it had.
  if (day(aTask.EndDate()) != 0)
    aEvent.SetEndDate(day(aTask.EndDate()));
  else if (day(aTask.DueDate()) != 0)
    aEvent.SetEndDate(day(aTask.DueDate()));
  aEvent.SetPriority(aTask.Priority().trimmed().toInt());
  aEvent.SetPhone(aTask.PhoneNum());
  aEvent.SetSubject(aTask.Subject());
  aEvent.SetLocation(aTask.Place());
  aEvent.SetBodyText(aTask.Mesg());
  aEvent.SetCreator(aTask.Sender);
  aEvent.SetExtId(aTask.GwMsgId);
  if (aTask.TaskType() == 1 || aTask.TaskType() == 4)
    aEvent.SetTaskCompleted(aTask.Completed());
}

namespace {

// The sender hears the answer; an answer that cannot go is named, but the
// item is answered all the same.
void tellSender(TGWApiMessage &aMessage, bool aAccepted, QString *aError)
{
  try {
    aMessage.SendResponse(aAccepted);
  } catch (const TQVMailError &e) {
    if (aError)
      *aError = TEvents::tr("The sender could not be told: %1").arg(e.Text());
  }
}

} // namespace

// True means the mailbox took the acceptance. aError can still hold text then, when the answer
// could not be sent, so callers should look at both.
bool TEvents::AcceptEvent(const QString &aMsgId, QString *aError)
{
  TGWApiMessagePtr message = TGW::GetGWMessage(aMsgId);
  if (!message) {
    if (aError)
      *aError = tr("The item is no longer in your mailbox.");
    return false;
  }
  try {
    message->Accept();
    message->Refresh();
  } catch (const TQVMailError &e) {
    if (aError)
      *aError = e.Text();
    return false;
  }
  tellSender(*message, true, aError);
  return true;
}

bool TEvents::DeclineEvent(const QString &aMsgId, QString *aError)
{
  TGWApiMessagePtr message = TGW::GetGWMessage(aMsgId);
  if (!message) {
    if (aError)
      *aError = tr("The item is no longer in your mailbox.");
    return false;
  }
  try {
    const TQVMailItem &item = message->Item();
    // A declined item leaves the mailbox, so there is nothing to read again.
    if (!item.OnCalendar || item.Accepted) {
      // An item off the calendar or already accepted is not declined: it is refreshed, the sender
      // gets no answer, and the call succeeds.
      message->Refresh();
      return true;
    }
    message->Decline();
  } catch (const TQVMailError &e) {
    if (aError)
      *aError = e.Text();
    return false;
  }
  tellSender(*message, false, aError);
  return true;
}

// False means there is no collaboration object or its mode is not cmGW. A failed login, a mail
// error or a failed save still gives true, so the result does not tell success.
bool TEvents::UpdateContactEvents(TQVCollaboration *aCollaboration, TQVEventList *aEvents)
{
  if (!aCollaboration || aCollaboration->Mode() != cmGW)
    return false;
  TGWApiAccountPtr account = TGW::Account();
  if (!account) {
    QString address, name;
    if (!aCollaboration->Login(address, name))
      return true;
    account = TGW::Account();
  }
  if (!aEvents || !account)
    return true;
  const QString me = QVCreatorName();
  QList<TQVEvent *> gone;
  QStringList lines;
  for (int i = 0; i < aEvents->Count(); ++i) {
    TQVEvent *event = aEvents->GetEvent(i);
    if (!event || event->Creator() != me)
      continue;
    try {
      TGWApiMessagePtr message = account->GetMessage(event->ExtId());
      std::unique_ptr<TQVTask> task = TQVEmail::CreateTaskObjFromGWMessage(message);
      if (task) {
        FillQVEventsFromQVTask(*task, *event);
        if (event->HasNameEventLink())
          event->NameEventLink()->SetModified(false);
      }
    } catch (const TQVMailNotFound &) {
      // Collected first and deleted after the loop, because Delete takes an event out of the list
      // that the loop walks by index.
      gone << event;
      lines << QVDateTime::ShortDateText(QVDateTime::ToQDateTime(event->ExtTimeStamp()).date()) +
                   QStringLiteral("\t") + event->Creator() + QStringLiteral("\t\t") + event->Subject();
    } catch (const TQVMailError &e) {
      // The post office could not say: nothing is offered for removal,
      // since every event would look gone.
      QVMessageDlg(tr("The events could not be checked against the mail system: ") + e.Text(),
                   TQVMsgDlgType::mtError, {mrOk});
      return true;
    }
  }
  if (!gone.isEmpty()) {
    const QString text = tr("The following Events were not found in GroupWise.  Do you want to ") +
                         QStringLiteral("\r") + tr("remove them from the database?") + QStringLiteral("\r\r") +
                         tr("Creation Date") + QStringLiteral("\t") + tr("Creator") + QStringLiteral("\t\t\t") +
                         tr("Subject") + QStringLiteral("\r") + lines.join(QStringLiteral("\r"));
    if (QVMessageDlg(text, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
      // Moved to the list's removals: its save deletes their rows, and the
      // list no longer shows them.
      for (TQVEvent *event : gone)
        event->Delete();
  }
  if (TQVDBDataFiller *filler = aCollaboration->DataFiller()) {
    if (!filler->SaveItem(aEvents))
      QVMessageDlg(tr("The events could not be saved: ") + aEvents->ExecError(), TQVMsgDlgType::mtError, {mrOk});
  }
  return true;
}
