/*
 * Swaps the folder macros in a text for the folders that TWinUtils reports, and back again.
 */
#include "FolderMacros.h"

#include "WinUtils.h"

namespace QVFolderMacros {

QString Expand(const QString &aText)
{
  QString s = aText;
  s.replace(SysDirMacro, TWinUtils::GetWinSysDir(), Qt::CaseInsensitive);
  s.replace(WinDirMacro, TWinUtils::GetWinDir(), Qt::CaseInsensitive);
  return s;
}

QString Insert(const QString &aText)
{
  QString s = aText;
  const QString sysDir = TWinUtils::GetWinSysDir();
  const QString winDir = TWinUtils::GetWinDir();
  // An empty name would match between all characters, and a lone "/" would match every separator.
  if (sysDir.size() > 1)
    s.replace(sysDir, SysDirMacro, Qt::CaseSensitive);
  if (winDir.size() > 1)
    s.replace(winDir, WinDirMacro, Qt::CaseSensitive);
  return s;
}

} // namespace QVFolderMacros
