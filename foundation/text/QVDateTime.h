#pragma once

#include <QDateTime>
#include <QLocale>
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

// Dates as the user reads and types them: the locale's short date order
// and separators, the year always in four digits (a two-digit year would
// read back in another century).
QString ShortDateFormat(const QLocale &aLocale = QLocale());
QString ShortDateText(const QDate &aDate, const QLocale &aLocale = QLocale());
// The short date (four-digit year), a blank and the locale's short time.
QString ShortDateTimeText(const QDateTime &aValue, const QLocale &aLocale = QLocale());
// Reads a date typed in the locale's short order: three numbers with any
// separators, day and month in one or two digits, the year in four digits
// or two; "yyyy-MM-dd" and the locale's own short form with month names
// are read too.
// A two-digit year is put in the hundred years from 80 years before to
// 19 years after aToday's year (the default century of the CLDR/ICU and
// Java date parsers), so "24" is 2024 and "60" 1960 in 2025. An invalid
// date when the text is none.
QDate ReadShortDate(const QString &aText, const QLocale &aLocale = QLocale(),
                    const QDate &aToday = QDate::currentDate());
// A moment as the user reads it and as the history file carries it: the
// short date (four-digit year), a blank and the long time without any
// time-zone name; midnight gives the date alone. ReadDateTimeText takes
// that form back (and the date alone, and "yyyy-MM-dd HH:mm:ss"); false
// when the text is neither.
QString LongTimeFormat(const QLocale &aLocale = QLocale());
QString DateTimeText(TDateTime aValue, const QLocale &aLocale = QLocale());
bool ReadDateTimeText(const QString &aText, TDateTime &aValue, const QLocale &aLocale = QLocale());
// The short date as numbers only, for a fixed-width entry mask: "dd",
// "MM" and "yyyy" in the locale's order and with its separators; a
// locale that spells the month gets its order with "/".
QString NumericDatePattern(const QLocale &aLocale = QLocale());
// The year of a two-digit year by that window.
int WindowedYear(int aTwoDigits, int aTodayYear);

} // namespace QVDateTime
