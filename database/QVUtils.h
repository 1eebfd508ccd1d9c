#pragma once

#include <QString>

class TQVProperty;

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

  // A number still held as text moves into its typed field: when the
  // typed field holds no value (-1) and the text is not empty, the text is
  // converted (a failure gives -1) and cleared. The value is marked
  // modified, so a later save writes the typed form.
  static void CheckFloatValue(TQVProperty *aProp);
  static void CheckIntegerValue(TQVProperty *aProp);
};
