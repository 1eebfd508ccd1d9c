#pragma once

#include "QVDateTime.h"

#include <QString>
#include <QStringList>
#include <Qt>

// Shared routines with no state of their own, grouped as class methods.
// The helpers that work on list, tree and status-bar widgets live with
// the windows.
class TVZ
{
public:
  static void AppendListToList(const QStringList &aSrcList, QStringList &aDestList);
  static bool FoundInListIgnoreCase(const QStringList &aList, const QString &aValue);

  // The time of day now, cut down to the whole hour, with no date part.
  static TDateTime TruncNowTohour();
  // The same for a given moment.
  static TDateTime TruncToHour(TDateTime aValue);

  // Splits Str at Delimiter into SplitStr (emptied first when Clearlist).
  // A field that starts with TextQualifier runs to the next qualifier and
  // keeps delimiters inside it; text between a delimiter and an opening
  // qualifier, or between a closing qualifier and the next delimiter, is
  // dropped. A trailing delimiter gives a last empty field. An empty
  // delimiter adds Str whole; an empty qualifier never matches.
  static bool Split(const QString &Str, const QString &Delimiter, const QString &TextQualifier, QStringList &SplitStr,
                    bool Clearlist);

  // 1-based position of the last occurrence; 0 when absent or empty.
  static int LastIndexOf(const QString &aSubStr, const QString &aString);
  static int FindLastPos(const QString &Substr, const QString &S);

  // Sort callbacks of grid columns. aCompare < 0 puts value 1 first in the
  // given direction. Dates are read in the regional format (QLocale()).
  static void CompareDateValues(const QString &aValue1, const QString &aValue2, int &aCompare,
                                Qt::SortOrder aSortDirection);
  static void CompareASCIIValues(const QString &aValue1, const QString &aValue2, int &aCompare,
                                 Qt::SortOrder aSortDirection);

  // True when the file name ends with aExtn, letter case ignored.
  static bool CheckForExtension(const QString &aFilename, const QString &aExtn);
  // Appends "." + aExtn unless the text after the last "." already is aExtn
  // (letter case ignored).
  static void CheckAddExtension(QString &aFilename, const QString &aExtn);

  // Base64 of the text's Windows-1252 bytes, and back. Characters outside
  // Windows-1252 become "?".
  static QString MimeEncode(const QString &aStr);
  static QString MimeDecode(const QString &aStr);

  // True for a directory-style Exchange address ("/o=...", "cn=...")
  // rather than an Internet address.
  static bool IsEX400EmailAddress(const QString &emailAddress);
};
