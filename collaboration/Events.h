#pragma once

#include "QVDateTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class TQVCollaboration;
class TQVContactData;
class TQVEvent;
class TQVEventList;
class TQVTask;
class TQVDBDataFiller;

// Start, end and duration of an event form kept in step, apart from the
// widgets that show them: the times of day, the duration box's items and
// its choice, and the flag set while a time change chooses the item.
struct TQVEventTimes
{
  QTime Start;
  QTime End;
  QStringList DurationItems;
  int DurationIndex = -1;
  bool InProgress = false;
};

// Helpers of the event forms and the refresh of a contact's events.
class TEvents
{
  Q_DECLARE_TR_FUNCTIONS(TEvents)

public:
  TEvents() = delete;

  // The six durations of the duration box.
  static QStringList DurationList();
  // The day fraction of a duration text; -1 for any other text.
  static double DurToTime(const QString &aText);
  // End minus start as "H:mm:ss Hours".
  static QString CalcDuration(double aEndTime, double aStartTime);
  // The duration item within half a minute of end minus start (bounds
  // left out); -1 when none.
  static int FindDurationIndex(double aEndTime, double aStartTime);

  // A start after the due date moves the due date; a due date before the
  // start moves the start unless the due date is empty.
  static void StartDateChange(QDate &aStart, QDate &aDue);
  static void DueDateChange(QDate &aStart, QDate &aDue);
  static void StartDateChange(TDateTime &aStart, TDateTime &aDue);
  static void DueDateChange(TDateTime &aStart, TDateTime &aDue);

  static void StartTimeChange(TQVEventTimes &aTimes);
  static void EndTimeChange(TQVEventTimes &aTimes);
  static void DurationChange(TQVEventTimes &aTimes);

  // Start keeps its time of day only; end is start plus the duration (in
  // days, or minutes), none when negative.
  static void SetStartEndTime(TDateTime &aStart, TDateTime &aEnd, double aDuration);
  static void SetStartEndTimeMinutes(TDateTime &aStart, TDateTime &aEnd, int aMinutes);
  static void SetStartEndTimeFromNow(TDateTime &aStart, TDateTime &aEnd, int aMinutes);
  // Today, the hour now, the end after the minutes and the matching
  // duration ("1 Hour" when none matches).
  static void InitDateTimePriorityInfo(QDate &aStartDate, TQVEventTimes &aTimes, int aMinutes);

  static QStringList PriorityList();
  static bool FillPriorityList(QStringList *aList);
  static void FillPriorityListWhileOut(QStringList &aList);
  // The predefined event subjects (every option of code 12001).
  static QStringList EventSubjects(TQVDBDataFiller *aDataFiller);

  // Loads the contact a form is opened for, with phones, addresses and
  // events, when the key changes: false (nothing loaded) for the same key
  // or a contact that cannot be read. aStatusText is what the form's
  // status bar says.
  static bool InitFormForContact(TQVDBDataFiller *aDataFiller, int &aCurrentKey, int aNewKey,
                                 std::unique_ptr<TQVContactData> &aContact, QString &aStatusText);

  // Copies a task object into an existing event.
  static void FillQVEventsFromQVTask(const TQVTask &aTask, TQVEvent &aEvent);
  static bool AcceptEvent(const QString &aMsgId, QString *aError = nullptr);
  // Declines an item on the calendar not yet accepted; an accepted one is
  // left as it is.
  static bool DeclineEvent(const QString &aMsgId, QString *aError = nullptr);
  // Checks the current user's events of the list against the post office
  // and saves the list. Only items the post office says are gone are
  // offered for removal; a lookup that fails stops with its reason and
  // nothing is removed. False outside GroupWise mode.
  static bool UpdateContactEvents(TQVCollaboration *aCollaboration, TQVEventList *aEvents);
};
