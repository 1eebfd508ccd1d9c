#pragma once

#include <QStringList>

// The dialling code of every country the phone editors offer. Entry i of
// CountryCodeList is the code of entry i of CountryNames, so a country
// chosen from the drop-down can be turned into its code by position.
class TCountryCodes
{
public:
  TCountryCodes();

  const QStringList &CountryCodeList() const { return fCountryCodeList; }
  // The drop-down texts: a country's name, " - " and its code.
  static const QStringList &CountryNames();

  // What the country field holds after it is left: the code of the
  // drop-down entry aText is, or aText itself when it is none of them.
  QString CodeForCountryText(const QString &aText) const;

private:
  QStringList fCountryCodeList;
};
