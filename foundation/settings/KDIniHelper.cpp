/*
 * Turns names into values for the settings code: registry paths into strings, folder words into
 * directories, and file names into started programs or opened documents. GetDefinedPaths ties part
 * of this together, asking TWinUtils for the system folders and sending names that begin with HKEY
 * through GetRegValue. The methods keep no state between calls, and a lookup or launch that fails
 * answers with an empty string or false.
 */
#include "KDIniHelper.h"

#include "QVRegistry.h"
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

QString TKDIniHelper::GetRegValue(const QString &FullReg)
{
  struct Root
  {
    const char *Name;
    TQVRegRootKey Key;
  };
  // Only the roots the programs keep values under exist here; the others
  // read as missing keys.
  static const Root kRoots[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                {"HKEY_USERS", 0}, {"HKEY_CURRENT_CONFIG", 0}, {"HKEY_DYN_DATA", 0},
                                {"HKEY_CLASSES_ROOT", 0}};
  const qsizetype firstSlash = FullReg.indexOf(QLatin1Char('\\'));
  const qsizetype lastSlash = FullReg.lastIndexOf(QLatin1Char('\\'));
  // Two separate backslashes are needed: "HKEY_CURRENT_USER\Software\App\Dir" splits into the
  // root, the key path "Software\App" and the value name "Dir", while "HKEY_CURRENT_USER\Software"
  // has only one and reads as empty.
  if (firstSlash < 0 || lastSlash <= firstSlash)
    return {};
  const QString rootName = FullReg.left(firstSlash);
  const QString keyPath = FullReg.mid(firstSlash + 1, lastSlash - firstSlash - 1);
  QString valueName = FullReg.mid(lastSlash + 1);
  if (keyPath.isEmpty())
    return {};
  // A cleared name addresses the key's default value and also keeps the fallback below from
  // reading that value a second time.
  if (QString::compare(valueName, QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
    valueName.clear();
  TQVRegRootKey root = 0;
  for (const Root &r : kRoots)
    if (QString::compare(rootName, QLatin1String(r.Name), Qt::CaseInsensitive) == 0)
      root = r.Key;
  // Roots listed above with key 0 end here just like unknown names, before the registry is
  // touched.
  if (root == 0)
    return {};
  try {
    TQVRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + keyPath))
      return {};
    QString value = reg.ReadString(valueName);
    if (value.isEmpty() && !valueName.isEmpty())
      value = reg.ReadString(QString());
    return value;
  } catch (const std::exception &) {
    return {};
  }
}

bool TKDIniHelper::LaunchProgram(const QString &FileName, const QString &Params)
{
  const QFileInfo fi(FileName);
  // A relative name is turned down, since absoluteFilePath would otherwise resolve it against
  // whatever the current directory happens to be.
  if (!fi.isAbsolute())
    return false;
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
  // The result of mkpath is not looked at; this test decides, and it also rejects a plain file of
  // that name.
  if (!QFileInfo(dir).isDir())
    return {};
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void TKDIniHelper::RemoveEmptyStringsFromStringlist(QStringList &lst)
{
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
  if (Name.startsWith(QLatin1String("HKEY"), Qt::CaseInsensitive)) {
    const QString value = GetRegValue(Name);
    // An empty value has to stay empty: with the slash appended it would become "/", the root
    // directory, instead of "not found".
    if (value.isEmpty() || value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\')))
      return value;
    return value + QLatin1Char('/');
  }
  return {};
}
