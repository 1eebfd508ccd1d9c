#pragma once

#include <QString>

// Class methods of the contact helpers that the extended grid views and
// the database layer share.
class TQVUtils
{
public:
  TQVUtils() = delete;

  // The extended-view phone text: country code and a blank, area code and
  // "-", the number, " Ext " and the extension; empty parts left out.
  static QString CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                 const QString &Extn);
};
