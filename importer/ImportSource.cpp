/*
 * Turns the typed values that source files hold into the text cells the importer works with, and
 * turns such date texts back into moments for a history's entries.
 */
#include "ImportSource.h"

#include "QVDateTime.h"

#include <QLocale>

#include <cmath>

namespace QVImportCells {

QString NumberText(double aValue)
{
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // A whole number below 1e15 goes through qint64 and prints all its digits, so 1234.0 gives
  // "1234"; other values take up to 15 significant digits, so 0.5 gives "0.5" where the locale's
  // decimal sign is a point.
  if (aValue == std::floor(aValue) && std::fabs(aValue) < 1e15)
    return locale.toString(qint64(aValue));
  return locale.toString(aValue, 'g', 15);
}

QString DateTimeText(const QDateTime &aValue)
{
  if (!aValue.isValid())
    return {};
  return QVDateTime::DateTimeText(QVDateTime::FromQDateTime(aValue));
}

QString CellText(const QVariant &aCell)
{
  if (aCell.isNull())
    return {};
  switch (aCell.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
    return NumberText(aCell.toDouble());
  case QMetaType::Int:
  case QMetaType::LongLong:
    return NumberText(double(aCell.toLongLong()));
  case QMetaType::QDateTime:
    return DateTimeText(aCell.toDateTime());
  case QMetaType::QDate:
    return DateTimeText(QDateTime(aCell.toDate(), QTime(0, 0)));
  default:
    return aCell.toString();
  }
}

bool ReadDate(const QString &aText, QDateTime &aValue)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return false;
  TDateTime value = 0;
  // aValue is set only when a reading succeeds; the date alone is tried second and counts as its
  // midnight.
  if (QVDateTime::ReadDateTimeText(text, value)) {
    aValue = QVDateTime::ToQDateTime(value);
    return true;
  }
  const QDate date = QVDateTime::ReadShortDate(text);
  if (!date.isValid())
    return false;
  aValue = QDateTime(date, QTime(0, 0));
  return true;
}

double DateOrNow(const QString &aText)
{
  QDateTime at;
  return ReadDate(aText, at) ? QVDateTime::FromQDateTime(at) : QVDateTime::Now();
}

QString Subject250(const QString &aText)
{
  return aText.size() > 250 ? aText.left(250) : aText;
}

} // namespace QVImportCells
