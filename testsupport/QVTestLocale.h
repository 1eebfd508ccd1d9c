#pragma once

#include <QLocale>

#include <array>

// The desktops date and number tests run under: no locale, American
// English (month first, two-digit years), German (day first, decimal
// comma) and Japanese (year first).
inline std::array<QLocale, 4> QVTestLocales()
{
  return {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Japanese, QLocale::Japan)};
}

// Makes aLocale the program's locale while it lives and puts the previous
// one back after.
class TQVLocaleScope
{
public:
  explicit TQVLocaleScope(const QLocale &aLocale) { QLocale::setDefault(aLocale); }
  ~TQVLocaleScope() { QLocale::setDefault(fSaved); }
  TQVLocaleScope(const TQVLocaleScope &) = delete;
  TQVLocaleScope &operator=(const TQVLocaleScope &) = delete;

private:
  QLocale fSaved;
};
