#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class IQVDialler;
class TQVRegRdr;

// The user's telephony settings ("Options\TAPI").
struct TQVTapiSettings
{
  bool Enabled = false;
  QString Device;
  QString AreaCode;
  QString LocalPrefix;
  QString LongPrefix;

  // The "Options\TAPI" values of the settings store.
  static TQVTapiSettings FromRegRdr(TQVRegRdr &aRegRdr);
};

// The dialling rules without a device: which string is dialled for a phone
// and the address handed to the desktop's phone program.
class TQVTapi
{
  Q_DECLARE_TR_FUNCTIONS(TQVTapi)

public:
  explicit TQVTapi(const TQVTapiSettings &aSettings, IQVDialler *aDialler = nullptr)
      : fSettings(aSettings), fDialler(aDialler)
  {
  }

  // Where the settings come from each time they are needed, so that a
  // change in the options dialog counts at once; without one the settings
  // given to the constructor.
  void SetSettingsSource(std::function<TQVTapiSettings()> aSource) { fSource = std::move(aSource); }
  TQVTapiSettings Settings() const { return fSource ? fSource() : fSettings; }
  void SetDialler(IQVDialler *aDialler) { fDialler = aDialler; }
  IQVDialler *Dialler() const { return fDialler; }

  // The names of the devices to choose from in the options dialog.
  QStringList DeviceNames() const;
  // Dialling is switched on and a device chosen; otherwise the reason is
  // shown and nothing may be dialled.
  bool IsTAPIEnabled() const;
  void GetCallerInformation(QString &aAreaCode, QString &aLocalPrefix, QString &aLongPrefix) const;

  // Same area code (exact text, two empty codes are equal): local prefix and
  // number; else long prefix, country code, area code and number. Parts are
  // run together; only dial characters survive, so stored phone text can
  // never turn the address into another kind of address.
  QString GeneratePhoneToDial(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone) const;

  // "tel:" and the dial string; empty when there is nothing to dial.
  static QString TelAddress(const QString &aDialString);

  // Digits, "+", "*" and "#"; aAllowPause also keeps the pause characters
  // ("," and the letters P and W) that an outside-line prefix may hold.
  static QString DialCharsOnly(const QString &aText, bool aAllowPause);

  static QString NotEnabledText();
  static QString NoDeviceText();
  static QString NotConnectedText();

  // -- Dialling ----------------------------------------------------------------
  // The phone choices and the call forms are the contacts host's; without
  // one nothing is chosen and no form opens. Each asks IsTAPIEnabled first. A dial string without a number dials
  // nothing and opens no form; a device error is shown and opens no form.
  // True when a number was dialled.
  // The phone choice over the contact's own phones, then the chosen phone.
  bool DialContact(int aNAKey);
  // Dials and opens the place-call form for the contact.
  bool DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone);
  // The phone choice over the members of the contact's company, then the
  // chosen member's phone.
  bool DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc);
  // Dials and opens the opportunity's place-call form.
  bool DialOpp(int aNAKey, int aOOKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone,
               const QString &aContactName, const QString &aOppDesc);

private:
  // Hands the dial string to the device; false (and the reason shown) when
  // nothing was dialled.
  bool Dial(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone);

  TQVTapiSettings fSettings;
  std::function<TQVTapiSettings()> fSource;
  IQVDialler *fDialler = nullptr;
};
