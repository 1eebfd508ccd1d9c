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

QDateTime ToQDateTime(TDateTime aValue)
{
  double whole = std::trunc(aValue);
  qint64 ms = std::llround(std::fabs(aValue - whole) * kMSecPerDay);
  if (ms >= kMSecPerDay) {
    ms -= kMSecPerDay;
    whole += aValue < 0 ? -1 : 1;
  }
  return QDateTime(epoch().addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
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
  const QDateTime dt = ToQDateTime(aValue);
  const QDate d = dt.date();
  const QTime t = dt.time();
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

bool ParseSQLText(const QString &aText, TDateTime &aValue)
{
  QString s = aText.trimmed();
  if (s.isEmpty())
    return false;
  s.replace(QLatin1Char('T'), QLatin1Char(' '));
  static const char *const forms[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                      "yyyy-MM-dd"};
  // Engines may return more than three fraction digits; milliseconds are kept.
  const int dot = s.indexOf(QLatin1Char('.'));
  if (dot > 0 && s.size() - dot - 1 > 3)
    s.truncate(dot + 4);
  for (const char *f : forms) {
    const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
    if (dt.isValid()) {
      aValue = FromQDateTime(dt);
      return true;
    }
  }
  return false;
}

} // namespace QVDateTime
