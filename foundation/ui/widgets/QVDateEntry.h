#pragma once

#include <QDateTime>
#include <QString>

class QDateTimeEdit;

// Makes a date, time or date-time field take what the user types whole,
// in the user's locale: the first key typed after the field takes focus
// (or after Ctrl+A) replaces the field's text rather than one section of
// it, Tab and Shift+Tab leave the field, and the typed text is read when
// the user leaves it (Tab, Enter, a click elsewhere). A text that is no
// date, a date outside the field's range and a year more than 100 years
// from today are refused with a message naming the field, which keeps its
// earlier value. The field shows four-digit years.
//
// aFieldName names the field in the messages; when empty, the caption of
// the label whose buddy the field is, or else its tool tip.
void QVTypedDateEntry(QDateTimeEdit *aEdit, const QString &aFieldName = QString());

namespace QVDateEntry {

// How far from today a typed year may lie.
constexpr int MaxYearsAway = 100;

// Reads aText as typed into a field of aDate/aTime sections in the user's
// locale; aFallback gives the parts the text leaves out (the time of a
// date-time field typed as a date alone). False with aProblem set (a
// sentence naming aFieldName) when the text cannot be taken.
bool ReadTyped(const QString &aText, bool aDate, bool aTime, const QDateTime &aFallback, const QDate &aMinimum,
               const QDate &aMaximum, const QString &aFieldName, QDateTime &aValue, QString &aProblem);

} // namespace QVDateEntry
