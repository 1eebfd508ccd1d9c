#include "QVUtils.h"

QString TQVUtils::CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                  const QString &Extn)
{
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
