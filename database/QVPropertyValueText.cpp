/*
 * Converts between a property's stored value and the text shown for editing. ValueText and
 * DateText produce the text; StoreText reads it back, and first compares it with what is shown so
 * that an unchanged field is not rewritten. In numbers -1 means no value, and in dates 0 does;
 * both are shown as empty text.
 */
#include "QVPropertyValueText.h"

#include "QVDateTime.h"
#include "QVPropertyValue.h"
#include "QVUtils.h"

#include <QLocale>

namespace {

QString invalidValue(const QString &aText, const QString &aReason)
{
  return QStringLiteral("\"%1\" is not a valid value for this property field.  Error: ").arg(aText) + aReason;
}

} // namespace

QString TQVPropertyValueText::ValueText(TQVProperty *aProp, TQVPropType aType)
{
  if (!aProp)
    return {};
  switch (aType) {
  case ptString:
    return aProp->StringValue();
  case ptInteger:
    TQVUtils::CheckIntegerValue(aProp);
    return aProp->IntegerValue() == -1 ? QString() : QString::number(aProp->IntegerValue());
  case ptDate:
    return DateText(aProp->DateValue());
  case ptFloat:
    TQVUtils::CheckFloatValue(aProp);
    // Up to 15 significant digits are shown, in the user's locale. A stored value may hold more,
    // which is why StoreText compares texts and not numbers.
    return aProp->FloatValue() == -1.0 ? QString() : QLocale().toString(aProp->FloatValue(), 'g', 15);
  default:
    return {};
  }
}

bool TQVPropertyValueText::StoreText(TQVProperty &aProp, TQVPropType aType, int aView, const QString &aText,
                                     QString &aError)
{
  aError.clear();
  if (aView == QVPropView::DateField) {
    // An empty or unreadable date is stored as 0, no date, and is not reported as an error.
    double date = 0;
    if (aText.trimmed().isEmpty() || !DateFromText(aText, date))
      date = 0;
    // The day shown and confirmed unchanged keeps the stored value, time
    // of day included: nothing is written for it.
    if (date != 0 && aProp.DateValue() != 0 && QVDateTime::DateOf(aProp.DateValue()) == date)
      return true;
    aProp.SetDateValue(date);
    return true;
  }
  // The text shown, confirmed as it is, changes nothing; a number shown
  // with fewer digits than it holds keeps them.
  if (aType != ptDate && aText == ValueText(&aProp, aType))
    return true;
  switch (aType) {
  case ptString:
    aProp.SetStringValue(aText);
    return true;
  case ptInteger: {
    if (aText.trimmed().isEmpty()) {
      // Clearing a number empties the string value too and stores -1, which ValueText shows as
      // empty.
      aProp.SetStringValue(QString());
      aProp.SetIntegerValue(-1);
      return true;
    }
    bool ok = false;
    const int value = aText.trimmed().toInt(&ok);
    // On a parse error the property stays untouched and the caller gets the message in aError.
    if (!ok) {
      aError = invalidValue(aText, QStringLiteral("'%1' is not a valid integer value").arg(aText));
      return false;
    }
    aProp.SetIntegerValue(value);
    return true;
  }
  case ptFloat: {
    if (aText.trimmed().isEmpty()) {
      aProp.SetStringValue(QString());
      aProp.SetFloatValue(-1);
      return true;
    }
    bool ok = false;
    // Read with the same locale that ValueText writes with, so 1,5 is one and a half where the
    // comma is the decimal sign.
    const double value = QLocale().toDouble(aText.trimmed(), &ok);
    if (!ok) {
      aError = invalidValue(aText, QStringLiteral("'%1' is not a valid floating point value").arg(aText));
      return false;
    }
    aProp.SetFloatValue(value);
    return true;
  }
  default:
    return true; // a date definition on a text row stores nothing
  }
}

QString TQVPropertyValueText::DateText(double aDate)
{
  if (aDate == 0)
    return {};
  return QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aDate).date());
}

bool TQVPropertyValueText::DateFromText(const QString &aText, double &aDate)
{
  const QDate date = QVDateTime::ReadShortDate(aText);
  // aDate is left as it was when the text is no date.
  if (!date.isValid())
    return false;
  aDate = QVDateTime::FromDate(date);
  return true;
}
