#include "QVPropertyValueText.h"

#include "QVNumbers.h"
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
  // A number still held as text shows as that number, or as the text when
  // it is none; showing never changes the record, so nothing is written
  // unless the user changes the value.
  switch (aType) {
  case ptString:
    return aProp->StringValue();
  case ptInteger: {
    if (aProp->IntegerValue() == -1 && !aProp->StringValue().isEmpty()) {
      int value = 0;
      return QVNumbers::ReadWholeNumber(aProp->StringValue(), value) ? QString::number(value)
                                                                      : aProp->StringValue();
    }
    return aProp->IntegerValue() == -1 ? QString() : QString::number(aProp->IntegerValue());
  }
  case ptDate:
    return DateText(aProp->DateValue());
  case ptFloat: {
    if (aProp->FloatValue() == -1.0 && !aProp->StringValue().isEmpty()) {
      double value = 0;
      return QVNumbers::ReadNumber(aProp->StringValue(), value) ? QLocale().toString(value, 'g', 15)
                                                                : aProp->StringValue();
    }
    return aProp->FloatValue() == -1.0 ? QString() : QLocale().toString(aProp->FloatValue(), 'g', 15);
  }
  default:
    return {};
  }
}

bool TQVPropertyValueText::StoreText(TQVProperty &aProp, TQVPropType aType, int aView, const QString &aText,
                                     QString &aError)
{
  aError.clear();
  // A date row, and a date definition on a text row, store a typed date;
  // a text that is no date is refused and the stored date stays.
  if (aView == QVPropView::DateField || aType == ptDate) {
    double date = 0;
    if (!aText.trimmed().isEmpty() && !DateFromText(aText, date)) {
      aError = invalidValue(aText, QStringLiteral("'%1' is not a valid date").arg(aText));
      return false;
    }
    // The day shown and confirmed unchanged keeps the stored value, time
    // of day included: nothing is written for it.
    if (date != 0 && aProp.DateValue() != 0 && QVDateTime::DateOf(aProp.DateValue()) == date)
      return true;
    aProp.SetDateValue(date);
    return true;
  }
  // The text shown, confirmed as it is, changes nothing; a number shown
  // with fewer digits than it holds keeps them.
  if (aText == ValueText(&aProp, aType))
    return true;
  switch (aType) {
  case ptString:
    aProp.SetStringValue(aText);
    return true;
  case ptInteger: {
    if (aText.trimmed().isEmpty()) {
      aProp.SetStringValue(QString());
      aProp.SetIntegerValue(-1);
      return true;
    }
    int value = 0;
    if (!QVNumbers::ReadWholeNumber(aText, value)) {
      aError = invalidValue(aText, QStringLiteral("'%1' is not a valid integer value").arg(aText));
      return false;
    }
    aProp.SetIntegerValue(value);
    aProp.SetStringValue(QString()); // the typed field holds it now
    return true;
  }
  case ptFloat: {
    if (aText.trimmed().isEmpty()) {
      aProp.SetStringValue(QString());
      aProp.SetFloatValue(-1);
      return true;
    }
    double value = 0;
    if (!QVNumbers::ReadNumber(aText, value)) {
      aError = invalidValue(aText, QStringLiteral("'%1' is not a valid floating point value").arg(aText));
      return false;
    }
    aProp.SetFloatValue(value);
    aProp.SetStringValue(QString());
    return true;
  }
  default:
    return true;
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
  if (!date.isValid())
    return false;
  aDate = QVDateTime::FromDate(date);
  return true;
}
