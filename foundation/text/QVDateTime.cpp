#include "QVDateTime.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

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

namespace {

void putDigits(QChar *&aOut, int aValue, int aWidth)
{
  for (int i = aWidth - 1; i >= 0; --i, aValue /= 10)
    aOut[i] = QChar(u'0' + aValue % 10);
  aOut += aWidth;
}

void putChar(QChar *&aOut, char16_t aChar)
{
  *aOut++ = QChar(aChar);
}

} // namespace

QString Format(const QString &aPattern, TDateTime aValue)
{
  QDate d;
  QTime t;
  split(aValue, d, t);
  // Every date written into a statement takes one of two patterns, once per
  // value of every row: these are written without taking the pattern apart.
  const bool sql = aPattern == QLatin1String("yyyy-mm-dd hh:nn:ss");
  const bool american = !sql && aPattern == QLatin1String("mm-dd-yyyy, hh:nn:ss");
  if ((sql || american) && d.isValid() && t.isValid() && d.year() >= 0 && d.year() <= 9999) {
    QString text(sql ? 19 : 20, Qt::Uninitialized);
    QChar *o = text.data();
    if (sql) {
      putDigits(o, d.year(), 4);
      putChar(o, u'-');
      putDigits(o, d.month(), 2);
      putChar(o, u'-');
      putDigits(o, d.day(), 2);
    } else {
      putDigits(o, d.month(), 2);
      putChar(o, u'-');
      putDigits(o, d.day(), 2);
      putChar(o, u'-');
      putDigits(o, d.year(), 4);
      putChar(o, u',');
    }
    putChar(o, u' ');
    putDigits(o, t.hour(), 2);
    putChar(o, u':');
    putDigits(o, t.minute(), 2);
    putChar(o, u':');
    putDigits(o, t.second(), 2);
    return text;
  }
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

namespace QVDateTime {

namespace {

// The pattern with each run of one pattern letter replaced by what aRun
// gives for it; quoted text stays as it is.
QString mapRuns(const QString &aFormat, const std::function<QString(QChar, int)> &aRun)
{
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < aFormat.size();) {
    const QChar c = aFormat.at(i);
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    qsizetype n = 1;
    while (i + n < aFormat.size() && aFormat.at(i + n) == c)
      ++n;
    out += quoted ? aFormat.mid(i, n) : aRun(c, int(n));
    i += n;
  }
  return out;
}

// Day (a run of one or two d; more spell the weekday), month and year in
// the order the pattern holds them, and whether it holds nothing but
// these numbers and separators.
QString fieldOrder(const QString &aFormat, bool *aNumeric = nullptr)
{
  QString order;
  bool numeric = !aFormat.contains(QLatin1Char('\''));
  mapRuns(aFormat, [&](QChar c, int n) {
    const bool day = c == QLatin1Char('d') && n <= 2;
    if ((day || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
      order += c;
    if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && n > 2)
      numeric = false;
    else if (c.isLetter() && c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y'))
      numeric = false;
    return QString();
  });
  if (order.size() != 3)
    order = QStringLiteral("dMy");
  if (aNumeric)
    *aNumeric = numeric;
  return order;
}

QDate makeDate(int aYear, qsizetype aYearDigits, int aMonth, int aDay, const QDate &aToday)
{
  if (aYearDigits == 2)
    aYear = WindowedYear(aYear, aToday.year());
  else if (aYearDigits != 4)
    return {};
  return QDate(aYear, aMonth, aDay);
}

} // namespace

int WindowedYear(int aTwoDigits, int aTodayYear)
{
  const int first = aTodayYear - 80;
  int year = first - first % 100 + aTwoDigits;
  if (year < first)
    year += 100;
  return year;
}

QString ShortDateFormat(const QLocale &aLocale)
{
  return mapRuns(aLocale.dateFormat(QLocale::ShortFormat),
                 [](QChar c, int n) { return c == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(n, c); });
}

QString ShortDateText(const QDate &aDate, const QLocale &aLocale)
{
  return aDate.isValid() ? aLocale.toString(aDate, ShortDateFormat(aLocale)) : QString();
}

QString ShortDateTimeText(const QDateTime &aValue, const QLocale &aLocale)
{
  if (!aValue.isValid())
    return QString();
  return ShortDateText(aValue.date(), aLocale) + QLatin1Char(' ') + aLocale.toString(aValue.time(), QLocale::ShortFormat);
}

QString LongTimeFormat(const QLocale &aLocale)
{
  // Qt's long form ends in the zone ("t"), which a wall-clock value does
  // not have and which no reader could take back.
  QString format = aLocale.timeFormat(QLocale::LongFormat);
  static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
  format.replace(zone, QStringLiteral(" "));
  return format.trimmed();
}

QString DateTimeText(TDateTime aValue, const QLocale &aLocale)
{
  const QDateTime dt = ToQDateTime(aValue);
  if (!dt.isValid())
    return QString();
  QString text = ShortDateText(dt.date(), aLocale);
  if (dt.time() != QTime(0, 0))
    text += QLatin1Char(' ') + aLocale.toString(dt.time(), LongTimeFormat(aLocale));
  return text;
}

bool ReadDateTimeText(const QString &aText, TDateTime &aValue, const QLocale &aLocale)
{
  const QString text = aText.trimmed();
  auto readTime = [&aLocale](const QString &aTime) {
    QTime time = aLocale.toTime(aTime, LongTimeFormat(aLocale));
    if (!time.isValid())
      time = QTime::fromString(aTime, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
      time = QTime::fromString(aTime, QStringLiteral("HH:mm:ss.zzz"));
    return time;
  };
  // A short date may hold blanks itself ("4 Mar 2026"), so every blank is
  // tried as the border, the date alone first.
  if (const QDate date = ReadShortDate(text, aLocale); date.isValid()) {
    aValue = FromQDateTime(QDateTime(date, QTime(0, 0)));
    return true;
  }
  for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
       blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
    const QDate date = ReadShortDate(text.left(blank), aLocale);
    if (!date.isValid())
      continue;
    const QTime time = readTime(text.mid(blank + 1).trimmed());
    if (time.isValid()) {
      aValue = FromQDateTime(QDateTime(date, time));
      return true;
    }
  }
  return false;
}

QString NumericDatePattern(const QLocale &aLocale)
{
  bool numeric = false;
  const QString format = aLocale.dateFormat(QLocale::ShortFormat);
  const QString order = fieldOrder(format, &numeric);
  auto field = [](QChar c) {
    return c == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(2, c);
  };
  if (!numeric)
    return field(order.at(0)) + QLatin1Char('/') + field(order.at(1)) + QLatin1Char('/') + field(order.at(2));
  return mapRuns(format, [&](QChar c, int n) { return order.contains(c) ? field(c) : QString(n, c); });
}

QDate ReadShortDate(const QString &aText, const QLocale &aLocale, const QDate &aToday)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return {};
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QString format = aLocale.dateFormat(QLocale::ShortFormat);
  const QString order = fieldOrder(format);
  // Three numbers are read in the locale's order whatever parts them, so a
  // day or month may have one digit or two.
  static const QRegularExpression numbers(
      QStringLiteral("^(\\d+)[^\\d\\p{L}]+(\\d+)[^\\d\\p{L}]+(\\d+)[^\\d\\p{L}]*$"));
  if (const QRegularExpressionMatch m = numbers.match(text); m.hasMatch()) {
    int day = 0, month = 0, year = 0;
    qsizetype yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
      const QString part = m.captured(i + 1);
      const QChar field = order.at(i);
      if (field == QLatin1Char('y')) {
        year = part.toInt();
        yearDigits = part.size();
      } else if (part.size() > 2) {
        return {};
      } else if (field == QLatin1Char('d')) {
        day = part.toInt();
      } else {
        month = part.toInt();
      }
    }
    return makeDate(year, yearDigits, month, day, aToday);
  }
  // Month or day names are left to the locale's reader, with the day and
  // month numbers in one or two digits.
  auto lenient = [&](const char *aYear) {
    return mapRuns(format, [aYear](QChar c, int n) {
      if (c == QLatin1Char('y'))
        return QString::fromLatin1(aYear);
      if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && n == 2)
        return QString(c);
      return QString(n, c);
    });
  };
  const QDate four = aLocale.toDate(text, lenient("yyyy"));
  if (four.isValid())
    return four;
  const QDate two = aLocale.toDate(text, lenient("yy"));
  if (two.isValid())
    return makeDate(two.year() % 100, 2, two.month(), two.day(), aToday);
  return {};
}

} // namespace QVDateTime
