#include "QVDateTime.h"

#include <cmath>

namespace {
// A function, not a namespace-scope object, so that other files' static
// initialisers can convert dates too.
QDate epoch()
{
  return QDate(1899, 12, 30);
}
constexpr qint64 kMSecPerDay = 86400000;
}

namespace QVDateTime {

TDateTime FromQDateTime(const QDateTime &aValue)
{
  if (!aValue.isValid())
    return 0.0;
  const qint64 days = epoch().daysTo(aValue.date());
  const double frac = static_cast<double>(aValue.time().msecsSinceStartOfDay()) / kMSecPerDay;
  // Before the epoch the fraction still counts forward within its day.
  return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

TDateTime FromDate(const QDate &aDate)
{
  return aDate.isValid() ? static_cast<double>(epoch().daysTo(aDate)) : 0.0;
}

namespace {
// The wall-clock date and time of a value, without a QDateTime, which would
// ask the time-zone database.
void split(TDateTime aValue, QDate &aDate, QTime &aTime)
{
  double whole = std::trunc(aValue);
  qint64 ms = std::llround(std::fabs(aValue - whole) * kMSecPerDay);
  if (ms >= kMSecPerDay) {
    ms -= kMSecPerDay;
    whole += aValue < 0 ? -1 : 1;
  }
  aDate = epoch().addDays(static_cast<qint64>(whole));
  aTime = QTime::fromMSecsSinceStartOfDay(int(ms));
}
} // namespace

TDateTime WholeSeconds(TDateTime aValue)
{
  QDate d;
  QTime t;
  split(aValue, d, t);
  const qint64 days = epoch().daysTo(d);
  const double frac = static_cast<double>(t.msecsSinceStartOfDay() - t.msec()) / kMSecPerDay;
  // As FromQDateTime computes it, so a value read back from its row equals it.
  return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

QDateTime ToQDateTime(TDateTime aValue)
{
  QDate d;
  QTime t;
  split(aValue, d, t);
  return QDateTime(d, t);
}

TDateTime Encode(int aYear, int aMonth, int aDay, int aHour, int aMinute, int aSecond, int aMSec)
{
  return FromQDateTime(QDateTime(QDate(aYear, aMonth, aDay), QTime(aHour, aMinute, aSecond, aMSec)));
}

TDateTime Now()
{
  return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime DateOf(TDateTime aValue)
{
  return std::trunc(aValue);
}

TDateTime TimeOf(TDateTime aValue)
{
  return std::fabs(aValue - std::trunc(aValue));
}

QString Format(const QString &aPattern, TDateTime aValue)
{
  QDate d;
  QTime t;
  split(aValue, d, t);
  QString out;
  const QString p = aPattern;
  const QString lower = p.toLower();
  bool lastWasHour = false;
  int i = 0;
  auto run = [&](QChar c) {
    int n = 0;
    while (i + n < lower.size() && lower[i + n] == c)
      ++n;
    return n;
  };
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  while (i < lower.size()) {
    const QChar c = lower[i];
    if (c == u'y') {
      const int n = run(c);
      out += n <= 2 ? two(d.year() % 100) : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
      i += n;
      lastWasHour = false;
    } else if (c == u'm') {
      const int n = run(c);
      const int v = lastWasHour ? t.minute() : d.month();
      out += n >= 2 ? two(v) : QString::number(v);
      i += n;
      lastWasHour = false;
    } else if (c == u'd') {
      const int n = run(c);
      out += n >= 2 ? two(d.day()) : QString::number(d.day());
      i += n;
      lastWasHour = false;
    } else if (c == u'h') {
      const int n = run(c);
      out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
      i += n;
      lastWasHour = true;
    } else if (c == u'n') {
      const int n = run(c);
      out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
      i += n;
      lastWasHour = false;
    } else if (c == u's') {
      const int n = run(c);
      out += n >= 2 ? two(t.second()) : QString::number(t.second());
      i += n;
      lastWasHour = false;
    } else if (c == u'z') {
      const int n = run(c);
      out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
      i += n;
      lastWasHour = false;
    } else {
      out += p[i];
      ++i;
    }
  }
  return out;
}

namespace {

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar
// (the calendar QDate uses), by arithmetic alone.
qint64 daysFromCivil(int aYear, int aMonth, int aDay)
{
  const qint64 y = aMonth <= 2 ? aYear - 1 : aYear;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (aMonth + (aMonth > 2 ? -3 : 9)) + 2) / 5 + aDay - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int daysInMonth(int aYear, int aMonth)
{
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0;
  return aMonth == 2 && leap ? 29 : kDays[aMonth - 1];
}

} // namespace

bool ParseSQLText(const QString &aText, TDateTime &aValue)
{
  // Rows are read by the thousand: the text is taken apart by hand rather
  // than through a local-time QDateTime, which asks the time-zone database
  // for every value. The forms are those engines return:
  // "yyyy-MM-dd", then optionally " HH:mm" (or "T"), ":ss", "." and digits.
  const QStringView s = QStringView(aText).trimmed();
  const qsizetype n = s.size();
  auto number = [&](qsizetype aPos, int aDigits, int &aOut) {
    if (aPos + aDigits > n)
      return false;
    aOut = 0;
    for (int i = 0; i < aDigits; ++i) {
      const char16_t c = s[aPos + i].unicode();
      if (c < u'0' || c > u'9')
        return false;
      aOut = aOut * 10 + (c - u'0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (!number(0, 4, year) || n < 10 || s[4] != u'-' || !number(5, 2, month) || s[7] != u'-' ||
      !number(8, 2, day))
    return false;
  qsizetype pos = 10;
  if (pos < n) {
    if ((s[pos] != u' ' && s[pos] != u'T') || !number(pos + 1, 2, hour) || pos + 3 >= n || s[pos + 3] != u':' ||
        !number(pos + 4, 2, minute))
      return false;
    pos += 6;
    if (pos < n) {
      if (s[pos] != u':' || !number(pos + 1, 2, second))
        return false;
      pos += 3;
      if (pos < n) {
        // A fraction of any length; milliseconds are kept.
        if (s[pos] != u'.' || pos + 1 >= n)
          return false;
        int scale = 100;
        for (qsizetype i = pos + 1; i < n; ++i) {
          const char16_t c = s[i].unicode();
          if (c < u'0' || c > u'9')
            return false;
          msec += (c - u'0') * scale;
          scale /= 10;
        }
      }
    }
  }
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  static const qint64 epochDays = daysFromCivil(1899, 12, 30);
  const qint64 days = daysFromCivil(year, month, day) - epochDays;
  const qint64 msecs = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
  // The same arithmetic as FromQDateTime, so both give the same value.
  const double frac = static_cast<double>(msecs) / kMSecPerDay;
  aValue = days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
  return true;
}

} // namespace QVDateTime
