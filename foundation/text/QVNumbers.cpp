/*
 * Reads and writes numbers by a locale's rules. Both base readers first turn blanks inside the
 * text into group separators, then let QLocale judge the whole text, and assign the result only on
 * success.
 */
#include "QVNumbers.h"

#include <QRegularExpression>

#include <limits>

namespace QVNumbers {

namespace {

bool isBlank(QChar aChar)
{
  return aChar == QLatin1Char(' ') || aChar == QChar(0x00A0) || aChar == QChar(0x202F);
}

// People type a plain blank where the locale groups with a no-break space,
// and a blank where it groups with a point; both mean the locale's group.
QString normalised(const QString &aText, const QLocale &aLocale)
{
  const QString group = aLocale.groupSeparator();
  // Trimming comes first, or outer blanks would become separators too. In German " 1 234,5 "
  // becomes "1.234,5", read as 1234.5.
  QString text = aText.trimmed();
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (isBlank(c))
      out += group;
    else
      out += c;
  return out;
}

} // namespace

bool ReadNumber(const QString &aText, double &aValue, const QLocale &aLocale)
{
  const QString text = normalised(aText, aLocale);
  if (text.isEmpty())
    return false;
  bool ok = false;
  const double value = aLocale.toDouble(text, &ok);
  if (!ok)
    return false;
  aValue = value;
  return true;
}

bool ReadWholeNumber(const QString &aText, qint64 &aValue, const QLocale &aLocale)
{
  const QString text = normalised(aText, aLocale);
  if (text.isEmpty())
    return false;
  bool ok = false;
  const qint64 value = aLocale.toLongLong(text, &ok);
  if (!ok)
    return false;
  aValue = value;
  return true;
}

bool ReadWholeNumber(const QString &aText, int &aValue, const QLocale &aLocale)
{
  qint64 value = 0;
  // The range is checked while the value is still 64 bits wide, so 3000000000 is refused instead
  // of being cut down by the cast.
  if (!ReadWholeNumber(aText, value, aLocale) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max())
    return false;
  aValue = static_cast<int>(value);
  return true;
}

QString TypingPattern(const QLocale &aLocale)
{
  // The hyphen is escaped because inside the brackets it would otherwise form a range.
  QString chars = QStringLiteral("0-9eE+\\- \\x{00A0}\\x{202F}");
  for (const QString &s : {aLocale.decimalPoint(), aLocale.groupSeparator(), aLocale.negativeSign(),
                           aLocale.positiveSign(), aLocale.exponential()})
    chars += QRegularExpression::escape(s);
  return QStringLiteral("[") + chars + QStringLiteral("]*");
}

QString NumberText(double aValue, const QLocale &aLocale)
{
  QLocale locale = aLocale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Fifteen digits round off binary noise: 0.1 + 0.2 shows as 0.3. Very large or small values take
  // an exponent.
  return locale.toString(aValue, 'g', 15);
}

} // namespace QVNumbers
