#include "VZ.h"

#include "QVAnsi.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Case-sensitive order of Unicode code points (not UTF-16 units), so that
// characters beyond the basic plane sort after all others.
int compareCodePoints(const QString &a, const QString &b)
{
  const QList<uint> ua = a.toUcs4();
  const QList<uint> ub = b.toUcs4();
  const auto r = std::lexicographical_compare_three_way(ua.begin(), ua.end(), ub.begin(), ub.end());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int directed(int aCompare, Qt::SortOrder aSortDirection)
{
  return aSortDirection == Qt::AscendingOrder ? aCompare : -aCompare;
}

// "mm" alone gives a time without seconds; grids may show them either way.
QString withSeconds(const QString &aTimeFormat)
{
  if (aTimeFormat.contains(QLatin1String("ss")) || !aTimeFormat.contains(QLatin1String("mm")))
    return aTimeFormat;
  QString f = aTimeFormat;
  f.replace(f.indexOf(QLatin1String("mm")), 2, QStringLiteral("mm:ss"));
  return f;
}

// Two-digit years fall within fifty years either side of now, as the
// regional settings of the old programs read them; Qt would read them all
// as 19xx.
QDateTime windowCentury(QDateTime aValue, const QString &aFormat)
{
  const QString f = aFormat.toLower();
  if (!f.contains(QLatin1String("yy")) || f.contains(QLatin1String("yyyy")))
    return aValue;
  const int nowYear = QDate::currentDate().year();
  int year = aValue.date().year();
  while (year < nowYear - 50)
    year += 100;
  return QDateTime(QDate(year, aValue.date().month(), aValue.date().day()), aValue.time());
}

// A date, date and time, in the user's regional forms; the SQL text form
// as a last resort.
bool readRegionalDateTime(const QString &aText, TDateTime &aValue)
{
  const QLocale loc;
  const QString text = aText.trimmed();
  QStringList dateFormats{loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat)};
  // A short format with a two-digit year still reads a four-digit one.
  for (const QString &d : QStringList(dateFormats)) {
    if (d.contains(QLatin1String("yy")) && !d.contains(QLatin1String("yyyy"))) {
      QString full = d;
      dateFormats << full.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
  }
  QStringList timeFormats{withSeconds(loc.timeFormat(QLocale::ShortFormat)), loc.timeFormat(QLocale::ShortFormat)};
  QStringList formats{loc.dateTimeFormat(QLocale::ShortFormat)};
  for (const QString &d : dateFormats) {
    for (const QString &t : timeFormats)
      formats << d + QLatin1Char(' ') + t;
    formats << d;
  }
  formats.removeDuplicates();
  for (const QString &f : formats) {
    const QDateTime dt = loc.toDateTime(text, f);
    if (dt.isValid()) {
      aValue = QVDateTime::FromQDateTime(windowCentury(dt, f));
      return true;
    }
  }
  return QVDateTime::ParseSQLText(text, aValue);
}

} // namespace

void TVZ::AppendListToList(const QStringList &aSrcList, QStringList &aDestList)
{
  aDestList.append(aSrcList);
}

bool TVZ::FoundInListIgnoreCase(const QStringList &aList, const QString &aValue)
{
  return aList.contains(aValue, Qt::CaseInsensitive);
}

TDateTime TVZ::TruncNowTohour()
{
  return TruncToHour(QVDateTime::Now());
}

TDateTime TVZ::TruncToHour(TDateTime aValue)
{
  // Through the clock time to the millisecond: the fraction of a whole
  // date-time carries rounding noise, so exactly 1:00 could read as a hair
  // before it and land in the hour before.
  return QVDateTime::ToQDateTime(aValue).time().hour() / 24.0;
}

bool TVZ::Split(const QString &Str, const QString &Delimiter, const QString &TextQualifier, QStringList &SplitStr,
                bool Clearlist)
{
  if (Clearlist)
    SplitStr.clear();
  if (Delimiter.isEmpty() || !Str.contains(Delimiter)) {
    SplitStr.append(Str);
    return true;
  }
  const QString work = Str + Delimiter;
  const qsizetype end = work.size() - Delimiter.size(); // where the added delimiter starts
  qsizetype pos = 0;
  for (;;) {
    const qsizetype d = work.indexOf(Delimiter, pos);
    if (d < 0)
      break;
    const qsizetype q = TextQualifier.isEmpty() ? -1 : work.indexOf(TextQualifier, pos);
    if (q < 0 || q > d) {
      SplitStr.append(work.mid(pos, d - pos));
      pos = d + Delimiter.size();
      continue;
    }
    const qsizetype start = q + TextQualifier.size();
    const qsizetype close = work.indexOf(TextQualifier, start);
    if (close < 0 || close >= end) {
      // A qualifier that is never closed holds the rest of the text.
      SplitStr.append(work.mid(start, std::max<qsizetype>(0, end - start)));
      break;
    }
    SplitStr.append(work.mid(start, close - start));
    const qsizetype next = work.indexOf(Delimiter, close + TextQualifier.size());
    if (next < 0)
      break;
    pos = next + Delimiter.size();
  }
  return true;
}

int TVZ::LastIndexOf(const QString &aSubStr, const QString &aString)
{
  if (aSubStr.isEmpty())
    return 0;
  return int(aString.lastIndexOf(aSubStr)) + 1;
}

int TVZ::FindLastPos(const QString &Substr, const QString &S)
{
  return LastIndexOf(Substr, S);
}

void TVZ::CompareDateValues(const QString &aValue1, const QString &aValue2, int &aCompare,
                            Qt::SortOrder aSortDirection)
{
  if (aValue1.isEmpty() || aValue2.isEmpty()) {
    aCompare = 0;
    return;
  }
  TDateTime d1 = 0, d2 = 0;
  if (!readRegionalDateTime(aValue1, d1) || !readRegionalDateTime(aValue2, d2)) {
    aCompare = directed(compareCodePoints(aValue1, aValue2), aSortDirection);
    return;
  }
  const double diff = aSortDirection == Qt::AscendingOrder ? d1 - d2 : d2 - d1;
  // Away from zero, so that any difference, however small, orders the rows.
  const double rounded = diff > 0 ? std::ceil(diff) : std::floor(diff);
  aCompare = int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

void TVZ::CompareASCIIValues(const QString &aValue1, const QString &aValue2, int &aCompare,
                             Qt::SortOrder aSortDirection)
{
  aCompare = directed(compareCodePoints(aValue1, aValue2), aSortDirection);
}

bool TVZ::CheckForExtension(const QString &aFilename, const QString &aExtn)
{
  if (aExtn.isEmpty() || aFilename.size() < aExtn.size())
    return false;
  return aFilename.endsWith(aExtn, Qt::CaseInsensitive);
}

void TVZ::CheckAddExtension(QString &aFilename, const QString &aExtn)
{
  const qsizetype dot = aFilename.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && QString::compare(aFilename.mid(dot + 1), aExtn, Qt::CaseInsensitive) == 0)
    return;
  aFilename += QLatin1Char('.') + aExtn;
}

QString TVZ::MimeEncode(const QString &aStr)
{
  return QString::fromLatin1(QVAnsi::ToAnsi(aStr).toBase64());
}

QString TVZ::MimeDecode(const QString &aStr)
{
  return QVAnsi::FromAnsi(QByteArray::fromBase64(aStr.toLatin1()));
}

bool TVZ::IsEX400EmailAddress(const QString &emailAddress)
{
  const QString lower = emailAddress.toLower();
  for (const char *mark : {"/o=", "ou=", "cn=", "dc="})
    if (lower.contains(QLatin1String(mark)))
      return true;
  return false;
}
