#pragma once

#include <QDateTime>
#include <QString>

// The one date-time type of the system: whole days since 30 December 1899,
// the fraction being the time of day. Records, SQL literals and the
// registry all keep moments in this form.
using TDateTime = double;

namespace QVDateTime {

// Wall-clock conversions; no time-zone arithmetic is applied either way,
// so a value read back equals the value written on every engine.
TDateTime FromQDateTime(const QDateTime &aValue);
QDateTime ToQDateTime(TDateTime aValue);
TDateTime FromDate(const QDate &aDate);

TDateTime Encode(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0, int aSecond = 0,
                 int aMSec = 0);
TDateTime Now();
TDateTime DateOf(TDateTime aValue);
// The value without its milliseconds: what a date-time literal of the
// quoted "yyyy-mm-dd hh:nn:ss" form stores.
TDateTime WholeSeconds(TDateTime aValue);
TDateTime TimeOf(TDateTime aValue);

// Formats with the date-time pattern letters of the design: yyyy yy mm m
// dd d hh h nn n ss s zzz ("mm" after an hour means minutes). Every other
// character is copied, so separators are exactly those of the pattern.
QString Format(const QString &aPattern, TDateTime aValue);

// Reads the date-time forms engines return as text ("yyyy-MM-dd HH:mm:ss",
// with optional fraction or "T", or a date alone). Invalid gives false.
bool ParseSQLText(const QString &aText, TDateTime &aValue);

} // namespace QVDateTime
