#pragma once

#include <QCoreApplication>
#include <QString>

// The user's telephony settings ("Options\TAPI").
struct TQVTapiSettings
{
  bool Enabled = false;
  QString Device;
  QString AreaCode;
  QString LocalPrefix;
  QString LongPrefix;
};

// The dialling rules without a device: which string is dialled for a phone
// and the address handed to the desktop's phone program.
class TQVTapi
{
  Q_DECLARE_TR_FUNCTIONS(TQVTapi)

public:
  explicit TQVTapi(const TQVTapiSettings &aSettings) : fSettings(aSettings) {}

  const TQVTapiSettings &Settings() const { return fSettings; }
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

private:
  TQVTapiSettings fSettings;
};
