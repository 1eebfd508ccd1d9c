/*
 * Connects date, time and duration widgets to the rules in TEvents, which work on plain values.
 * The time handlers read the widgets into a TQVEventTimes, let a rule change it and write it back
 * with signals blocked. The date handlers pass two dates and set only the edit the user did not
 * change.
 */
#include "EventsUI.h"

#include "Events.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {

TQVEventTimes read(QTimeEdit *aStart, QTimeEdit *aEnd, bool aInProgress, QComboBox *aDuration)
{
  TQVEventTimes t;
  t.Start = aStart->time();
  t.End = aEnd->time();
  // The duration texts travel along with the index, because the rules may change the list itself.
  for (int i = 0; i < aDuration->count(); ++i)
    t.DurationItems << aDuration->itemText(i);
  t.DurationIndex = aDuration->currentIndex();
  t.InProgress = aInProgress;
  return t;
}

// Writes back without the widgets' own signals running the rules again.
void write(const TQVEventTimes &t, QTimeEdit *aStart, QTimeEdit *aEnd, QComboBox *aDuration)
{
  const QSignalBlocker b1(aStart), b2(aEnd), b3(aDuration);
  aStart->setTime(t.Start);
  aEnd->setTime(t.End);
  // Surplus entries go from the end and the rest are overwritten in place. Going from five entries
  // to three removes indexes 4 and 3, then sets the texts of 0 to 2.
  while (aDuration->count() > t.DurationItems.size())
    aDuration->removeItem(aDuration->count() - 1);
  for (int i = 0; i < t.DurationItems.size(); ++i)
    if (i < aDuration->count())
      aDuration->setItemText(i, t.DurationItems.at(i));
    else
      aDuration->addItem(t.DurationItems.at(i));
  // The index comes last, as it refers to the new list.
  aDuration->setCurrentIndex(t.DurationIndex);
}

} // namespace

void TEventsUI::StartDateChange(QDateEdit *aStart, QDateEdit *aDue)
{
  QDate start = aStart->date(), due = aDue->date();
  TEvents::StartDateChange(start, due);
  // Signals are not blocked here, so a date that really changes still notifies whatever is
  // connected to this edit.
  aDue->setDate(due);
}

void TEventsUI::DueDateChange(QDateEdit *aStart, QDateEdit *aDue)
{
  QDate start = aStart->date(), due = aDue->date();
  // The edit's lowest date stands for an empty one.
  if (due == aDue->minimumDate())
    return;
  TEvents::DueDateChange(start, due);
  aStart->setDate(start);
}

void TEventsUI::StartTimeChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration)
{
  TQVEventTimes t = read(aStart, aEnd, aInProgress, aDuration);
  TEvents::StartTimeChange(t);
  write(t, aStart, aEnd, aDuration);
  aInProgress = t.InProgress;
}

void TEventsUI::EndTimeChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration)
{
  TQVEventTimes t = read(aStart, aEnd, aInProgress, aDuration);
  TEvents::EndTimeChange(t);
  write(t, aStart, aEnd, aDuration);
  aInProgress = t.InProgress;
}

void TEventsUI::DurationChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration)
{
  TQVEventTimes t = read(aStart, aEnd, aInProgress, aDuration);
  TEvents::DurationChange(t);
  write(t, aStart, aEnd, aDuration);
}

void TEventsUI::InitDateTimePriorityInfo(QDateEdit *aStartDate, QTimeEdit *aStart, int aMinutes, QComboBox *aPriority,
                                         QComboBox *aDuration, QTimeEdit *aEnd)
{
  QDate date;
  TQVEventTimes t;
  // t starts without duration entries, so write leaves only those filled in by the rules.
  TEvents::InitDateTimePriorityInfo(date, t, aMinutes);
  aStartDate->setDate(date);
  write(t, aStart, aEnd, aDuration);
  FillPriorityList(aPriority);
}

void TEventsUI::InitDatePriorityInfo(QDateEdit *aStartDate, QDateEdit *aDueDate, QComboBox *aPriority)
{
  aStartDate->setDate(QDate::currentDate());
  aDueDate->setDate(QDate::currentDate());
  FillPriorityList(aPriority);
}

bool TEventsUI::FillPriorityList(QComboBox *aBox)
{
  if (!aBox)
    return false;
  aBox->clear();
  aBox->addItems(TEvents::PriorityList());
  // Preselects the third entry, as the index counts from zero.
  aBox->setCurrentIndex(2);
  return true;
}

void TEventsUI::FillPriorityListWhileOut(QComboBox *aBox)
{
  QStringList items;
  TEvents::FillPriorityListWhileOut(items);
  aBox->clear();
  // No index is set afterwards, so Qt makes the first entry current when the emptied box is
  // filled.
  aBox->addItems(items);
}

void TEventsUI::FillEventSubjectList(TQVDBDataFiller *aDataFiller, QComboBox *aBox)
{
  aBox->clear();
  aBox->addItems(TEvents::EventSubjects(aDataFiller));
}
