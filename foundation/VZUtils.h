#pragma once

#include <QString>

// The program's own version, from the file version compiled in.
class TVZApp
{
public:
  // A.B.C.D gives major A + f(B) and minor C + f(D), f(n) being n shifted
  // behind the decimal point by its own digit count (f(15) = 0.15). The
  // file name is kept for callers; the version is the one built in.
  static void RetrieveVersionInfo(const QString &aFileName, double &aMajorVersion, double &aMinorVersion);
  // The same reading of a version text "A.B.C.D"; false when it is none.
  static bool VersionFromText(const QString &aVersion, double &aMajorVersion, double &aMinorVersion);
  static QString FileVersion();
};
