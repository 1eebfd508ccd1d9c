/*
 * Builds the display text of a phone number and moves numbers still held as property text into
 * their typed fields, floats by the default locale, integers by plain C rules.
 */
#include "QVUtils.h"

#include "QVPropertyValue.h"

#include <QLocale>

QString TQVUtils::CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                  const QString &Extn)
{
  // "44", "20", "5550100" and "12" give "44 20-5550100 Ext 12".
  QString result;
  if (!CountryCode.isEmpty())
    result += CountryCode + QLatin1Char(' ');
  if (!AreaCode.isEmpty())
    result += AreaCode + QLatin1Char('-');
  result += PhoneNumber;
  if (!Extn.isEmpty())
    result += QStringLiteral(" Ext ") + Extn;
  return result;
}

void TQVUtils::CheckFloatValue(TQVProperty *aProp)
{
  if (!aProp || aProp->FloatValue() != -1.0 || aProp->StringValue().isEmpty())
    return;
  bool ok = false;
  // Under a German default locale "1,5" reads as 1.5; toInt below ignores the locale.
  const double value = QLocale().toDouble(aProp->StringValue().trimmed(), &ok);
  aProp->SetFloatValue(ok ? value : -1.0);
  aProp->SetStringValue(QString());
}

void TQVUtils::CheckIntegerValue(TQVProperty *aProp)
{
  if (!aProp || aProp->IntegerValue() != -1 || aProp->StringValue().isEmpty())
    return;
  bool ok = false;
  const int value = aProp->StringValue().trimmed().toInt(&ok);
  aProp->SetIntegerValue(ok ? value : -1);
  aProp->SetStringValue(QString());
}
