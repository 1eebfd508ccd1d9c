/*
 * Formats a size, a time stamp and a version as display text, in three independent functions that
 * keep no state.
 */
#include "QVAboutInfo.h"
#include "QVDateTime.h"

#include <QStringList>

namespace QVAboutInfo {

QString SizeText(qint64 aSize, const QLocale &aLocale)
{
  if (aSize <= 1000000)
    return QString::number(aSize / 1000) + QStringLiteral(" KB");
  // Whole hundredths of a megabyte, so that 23,456,789 bytes are 23.45.
  const qint64 hundredths = aSize / 10000;
  QString text = aLocale.toString(double(hundredths) / 100.0, 'f', 2);
  // Trailing zeros go, as a plain decimal number shows them.
  const QChar point = aLocale.decimalPoint().at(0);
  // Zeros are cut only behind a decimal point: 2,500,000 bytes go from "2.50" to "2.5", 3,000,000
  // from "3.00" to "3".
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0')))
      text.chop(1);
    if (text.endsWith(point))
      text.chop(1);
  }
  return text + QStringLiteral(" MB");
}

QString TimeText(const QDateTime &aStamp, const QLocale &aLocale)
{
  // The time is in English whatever aLocale is, so 15:04:05 shows as "03:04:05 PM".
  return QVDateTime::ShortDateText(aStamp.date(), aLocale) + QLatin1Char(' ') +
         QLocale(QLocale::English).toString(aStamp.time(), QStringLiteral("hh:mm:ss AP"));
}

QString VersionText(const QString &aVersion)
{
  const QStringList parts = aVersion.split(QLatin1Char('.'));
  if (parts.size() != 4)
    return QString();
  QStringList numbers;
  for (const QString &part : parts) {
    bool ok = false;
    const uint n = part.toUInt(&ok);
    if (!ok || n > 0xffff)
      return QString();
    numbers << QString::number(n);
  }
  return numbers.join(QLatin1Char('.'));
}

} // namespace QVAboutInfo
