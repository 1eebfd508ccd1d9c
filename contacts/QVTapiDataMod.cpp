#include "QVTapiDataMod.h"

#include "QVPrompts.h"

void TQVTapi::GetCallerInformation(QString &aAreaCode, QString &aLocalPrefix, QString &aLongPrefix) const
{
  aAreaCode = fSettings.AreaCode;
  aLocalPrefix = fSettings.LocalPrefix;
  aLongPrefix = fSettings.LongPrefix;
}

QString TQVTapi::DialCharsOnly(const QString &aText, bool aAllowPause)
{
  QString out;
  for (const QChar c : aText) {
    const ushort u = c.unicode();
    const bool dial = (u >= '0' && u <= '9') || u == '+' || u == '*' || u == '#';
    const bool pause = u == ',' || u == 'p' || u == 'P' || u == 'w' || u == 'W';
    if (dial || (aAllowPause && pause))
      out += c;
  }
  return out;
}

QString TQVTapi::GeneratePhoneToDial(const QString &aCountryCode, const QString &aAreaCode,
                                     const QString &aPhone) const
{
  QString areaCode, localPrefix, longPrefix;
  GetCallerInformation(areaCode, localPrefix, longPrefix);
  const QString number = DialCharsOnly(aPhone, false);
  if (aAreaCode == areaCode)
    return DialCharsOnly(localPrefix, true) + number;
  return DialCharsOnly(longPrefix, true) + DialCharsOnly(aCountryCode, false) + DialCharsOnly(aAreaCode, false) +
         number;
}

QString TQVTapi::TelAddress(const QString &aDialString)
{
  const QString dial = DialCharsOnly(aDialString, true);
  if (DialCharsOnly(dial, false).isEmpty())
    return QString();
  return QStringLiteral("tel:") + dial;
}

QString TQVTapi::NotEnabledText()
{
  return tr("TAPI integration has not been enabled.");
}

QString TQVTapi::NoDeviceText()
{
  return tr("No TAPI device has been selected.");
}

bool TQVTapi::IsTAPIEnabled() const
{
  if (!fSettings.Enabled) {
    QVMessageDlg(NotEnabledText(), TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    return false;
  }
  if (fSettings.Device.isEmpty()) {
    QVMessageDlg(NoDeviceText(), TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return false;
  }
  return true;
}
