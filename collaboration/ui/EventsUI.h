#pragma once

#include <QCoreApplication>

class QComboBox;
class QDateEdit;
class QTimeEdit;
class TQVDBDataFiller;

// The event forms' widgets kept in step through TEvents: the same rules on
// date edits, time edits and the duration and priority boxes.
class TEventsUI
{
public:
  TEventsUI() = delete;

  static void StartDateChange(QDateEdit *aStart, QDateEdit *aDue);
  static void DueDateChange(QDateEdit *aStart, QDateEdit *aDue);
  static void StartTimeChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration);
  static void EndTimeChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration);
  static void DurationChange(QTimeEdit *aStart, QTimeEdit *aEnd, bool &aInProgress, QComboBox *aDuration);
  static void InitDateTimePriorityInfo(QDateEdit *aStartDate, QTimeEdit *aStart, int aMinutes, QComboBox *aPriority,
                                       QComboBox *aDuration, QTimeEdit *aEnd);
  static void InitDatePriorityInfo(QDateEdit *aStartDate, QDateEdit *aDueDate, QComboBox *aPriority);
  static bool FillPriorityList(QComboBox *aBox);
  static void FillPriorityListWhileOut(QComboBox *aBox);
  static void FillEventSubjectList(TQVDBDataFiller *aDataFiller, QComboBox *aBox);
};
