#include "VZUtils.h"

#include <QStringList>

#ifndef QV_FILE_VERSION
#define QV_FILE_VERSION "0.0.0.0"
#endif

namespace {
// "A" and "B" read as the decimal number A.B, so that 2 and 15 give the
// same double as the text 2.15 a database returns.
double joined(int aWhole, const QString &aDigits)
{
  bool ok = false;
  const qulonglong n = aDigits.toULongLong(&ok);
  if (!ok || n == 0)
    return aWhole;
  return QStringLiteral("%1.%2").arg(aWhole).arg(n).toDouble();
}
} // namespace

QString TVZApp::FileVersion()
{
  return QStringLiteral(QV_FILE_VERSION);
}

bool TVZApp::VersionFromText(const QString &aVersion, double &aMajorVersion, double &aMinorVersion)
{
  const QStringList parts = aVersion.split(QLatin1Char('.'));
  if (parts.size() != 4)
    return false;
  bool okA = false, okC = false;
  const int a = parts[0].toInt(&okA);
  const int c = parts[2].toInt(&okC);
  if (!okA || !okC)
    return false;
  aMajorVersion = joined(a, parts[1]);
  aMinorVersion = joined(c, parts[3]);
  return true;
}

void TVZApp::RetrieveVersionInfo(const QString &aFileName, double &aMajorVersion, double &aMinorVersion)
{
  Q_UNUSED(aFileName);
  VersionFromText(FileVersion(), aMajorVersion, aMinorVersion);
}
