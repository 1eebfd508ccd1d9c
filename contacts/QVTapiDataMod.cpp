/*
 * Turns a phone's parts into a dial string, hands it to the dialler and then has the contacts host
 * open the matching call form. The short DialContact and DialOpp overloads let the host supply the
 * phone parts and pass them to the long overloads, which open a form only after the dialler has
 * reported success. Settings are fetched again at each step, so nothing here relies on an earlier
 * reading. Failures of the settings check or the dialler are shown at the point of failure, and
 * the caller just gets false.
 */
#include "QVTapiDataMod.h"

#include "IQVContactsHost.h"

#include "CU.h"
#include "QVDialler.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"

// The result is a snapshot: a later change in the store reaches it only through another call.
TQVTapiSettings TQVTapiSettings::FromRegRdr(TQVRegRdr &aRegRdr)
{
  TQVTapiSettings s;
  s.Enabled = aRegRdr.TAPIEnable();
  s.Device = aRegRdr.TAPIDevice();
  s.AreaCode = aRegRdr.TAPIAreaCode();
  s.LocalPrefix = aRegRdr.TAPILocalOutsideAccess();
  s.LongPrefix = aRegRdr.TAPILongOutsideAccess();
  return s;
}

QStringList TQVTapi::DeviceNames() const
{
  return fDialler ? fDialler->Devices() : QStringList();
}

void TQVTapi::GetCallerInformation(QString &aAreaCode, QString &aLocalPrefix, QString &aLongPrefix) const
{
  const TQVTapiSettings s = Settings();
  aAreaCode = s.AreaCode;
  aLocalPrefix = s.LocalPrefix;
  aLongPrefix = s.LongPrefix;
}

QString TQVTapi::DialCharsOnly(const QString &aText, bool aAllowPause)
{
  QString out;
  for (const QChar c : aText) {
    const ushort u = c.unicode();
    // Comparing with plain character codes keeps out digits of other scripts, which a general
    // digit test would accept. With pauses allowed "9,w(0)" gives "9,w0", without them "90".
    const bool dial = (u >= '0' && u <= '9') || u == '+' || u == '*' || u == '#';
    const bool pause = u == ',' || u == 'p' || u == 'P' || u == 'w' || u == 'W';
    if (dial || (aAllowPause && pause))
      out += c;
  }
  return out;
}

// With own area code "212" and "9," as both prefixes, phone "555-0100" in area "212" gives
// "9,5550100". In area "415" with country code "1" it gives "9,14155550100". Pause characters
// survive only in the prefixes.
QString TQVTapi::GeneratePhoneToDial(const QString &aCountryCode, const QString &aAreaCode,
                                     const QString &aPhone) const
{
  QString areaCode, localPrefix, longPrefix;
  GetCallerInformation(areaCode, localPrefix, longPrefix);
  const QString number = DialCharsOnly(aPhone, false);
  // The codes are compared as typed, before filtering, so "(212)" against "212" takes the
  // long-distance branch.
  if (aAreaCode == areaCode)
    return DialCharsOnly(localPrefix, true) + number;
  return DialCharsOnly(longPrefix, true) + DialCharsOnly(aCountryCode, false) + DialCharsOnly(aAreaCode, false) +
         number;
}

QString TQVTapi::TelAddress(const QString &aDialString)
{
  const QString dial = DialCharsOnly(aDialString, true);
  // The second, stricter filter finds strings made of pauses alone: ",," yields no address, while
  // "9,555" becomes "tel:9,555".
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

QString TQVTapi::NotConnectedText()
{
  return tr("You don't have connected TAPI device. Please, connect a device and try again.");
}

bool TQVTapi::IsTAPIEnabled() const
{
  const TQVTapiSettings s = Settings();
  // Enabled is tested before the device, so a user who has switched dialling off is not told to
  // choose one. The button pressed in either message makes no difference.
  if (!s.Enabled) {
    QVMessageDlg(NotEnabledText(), TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    return false;
  }
  if (s.Device.isEmpty()) {
    QVMessageDlg(NoDeviceText(), TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return false;
  }
  return true;
}

// Does not test whether dialling is enabled; both callers do that first.
bool TQVTapi::Dial(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone)
{
  const QString dial = GeneratePhoneToDial(aCountryCode, aAreaCode, aPhone);
  // An outside-line prefix alone calls nobody.
  if (DialCharsOnly(aPhone, false).isEmpty() || dial.isEmpty())
    return false;
  QString error;
  bool noDevice = false;
  if (!fDialler) {
    QVMessageDlg(NotConnectedText(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  if (!fDialler->Dial(Settings().Device, dial, error, noDevice)) {
    QVMessageDlg(noDevice ? NotConnectedText() : error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}

bool TQVTapi::DialContact(int aNAKey)
{
  IQVContactsHost *host = QVContactsHost();
  // Checked before the host offers its phone choice, so nobody picks a number that cannot be
  // dialled. The long overload checks again because it can also be called directly.
  if (!IsTAPIEnabled() || !host)
    return false;
  QString countryCode, areaCode, phone;
  if (!host->SelectContactPhoneParts(aNAKey, countryCode, areaCode, phone))
    return false;
  return DialContact(aNAKey, countryCode, areaCode, phone);
}

bool TQVTapi::DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone)
{
  if (!IsTAPIEnabled() || !Dial(aCountryCode, aAreaCode, aPhone))
    return false;
  // The number has already been dialled here, so a missing host costs only the form and the result
  // stays true.
  if (IQVContactsHost *host = QVContactsHost())
    host->ShowPlaceCall(aNAKey, TCU::FormatPhoneNumber(aCountryCode, aAreaCode, aPhone));
  return true;
}

bool TQVTapi::DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc)
{
  IQVContactsHost *host = QVContactsHost();
  if (!IsTAPIEnabled() || !host)
    return false;
  QString name, countryCode, areaCode, phone;
  int memberKey = -1;
  if (!host->SelectMemberPhoneParts(aNAKey, name, memberKey, countryCode, areaCode, phone))
    return false;
  return DialOpp(aNAKey, aOOKey, countryCode, areaCode, phone, name, aOppDesc);
}

bool TQVTapi::DialOpp(int aNAKey, int aOOKey, const QString &aCountryCode, const QString &aAreaCode,
                      const QString &aPhone, const QString &aContactName, const QString &aOppDesc)
{
  // The order matters: when the check or the dialling fails, no opportunity call form opens.
  if (!IsTAPIEnabled() || !Dial(aCountryCode, aAreaCode, aPhone))
    return false;
  if (IQVContactsHost *host = QVContactsHost())
    host->ShowPlaceOppCall(aNAKey, aOOKey, aOppDesc, aContactName,
                           TCU::FormatPhoneNumber(aCountryCode, aAreaCode, aPhone));
  return true;
}
