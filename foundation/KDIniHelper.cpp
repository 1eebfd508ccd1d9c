/*
 * Small helpers for section names, for starting programs and documents, and for finding folders.
 * They keep no state, and failures come back as false or an empty string.
 */
#include "KDIniHelper.h"

#include "WinUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

QString TKDIniHelper::MakeSection(const QString &Sec)
{
  return QLatin1Char('[') + Sec + QLatin1Char(']');
}

bool TKDIniHelper::LaunchProgram(const QString &FileName, const QString &Params)
{
  const QFileInfo fi(FileName);
  if (!fi.isAbsolute())
    return false;
  // Params is split at spaces outside double quotes, so -f "a b.txt" gives two arguments. The
  // program starts in its own folder.
  return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(Params), fi.absolutePath());
}

bool TKDIniHelper::LaunchFile(const QString &FileName)
{
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
}

QString TKDIniHelper::GetQVDir()
{
  const QString dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty())
    return {};
  QDir().mkpath(dir);
  if (!QFileInfo(dir).isDir())
    return {};
  // The result ends in exactly one added or existing slash, so a file name can be appended
  // directly.
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void TKDIniHelper::RemoveEmptyStringsFromStringlist(QStringList &lst)
{
  // An entry holding just a line break goes too, but one of spaces stays.
  lst.removeIf([](const QString &s) { return s.isEmpty() || s == QLatin1String("\r\n"); });
}

QString TKDIniHelper::GetDefinedPaths(const QString &Name)
{
  const auto is = [&Name](const char *aWord) {
    return QString::compare(Name, QLatin1String(aWord), Qt::CaseInsensitive) == 0;
  };
  if (is("WINDOWS SYSTEM PATH") || is("SYSDIR"))
    return TWinUtils::GetWinSysDir();
  if (is("WINDOWS PATH") || is("WINDIR"))
    return TWinUtils::GetWinDir();
  return {};
}
