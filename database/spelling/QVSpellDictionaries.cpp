/*
 * Finds Hunspell word lists in an ordered list of folders and matches a stored setting to one of
 * them. The order of folders decides which copy of a name counts, while the sorted order of names
 * decides which dictionary stands in for a missing one of the same language.
 */
#include "QVSpellDictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QStringList TQVSpellDictionaries::DefaultFolders()
{
  QStringList folders;
  for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    folders << QDir(data).filePath(QStringLiteral("hunspell"));
  folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
          << QStringLiteral("/usr/share/myspell");
  // The standard locations can already include /usr/share/hunspell; the first occurrence stays, so
  // the search order holds.
  folders.removeDuplicates();
  return folders;
}

QStringList TQVSpellDictionaries::Installed(const QStringList &aFolders)
{
  QStringList names;
  for (const QString &folder : aFolders) {
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable);
    for (const QFileInfo &file : files) {
      // A word list without its affix file cannot be loaded.
      if (!dir.exists(file.completeBaseName() + QStringLiteral(".aff")))
        continue;
      // A name differing only in case counts as a duplicate, and the earlier folder's spelling is
      // kept.
      if (!names.contains(file.fileName(), Qt::CaseInsensitive))
        names << file.fileName();
    }
  }
  std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

QString TQVSpellDictionaries::PathOf(const QString &aFileName, const QStringList &aFolders)
{
  for (const QString &folder : aFolders) {
    const QDir dir(folder);
    // Comparing listed entries finds a name in another case even on a case-sensitive file system,
    // and returns the spelling on disk.
    for (const QString &entry : dir.entryList({QStringLiteral("*.dic")}, QDir::Files))
      if (entry.compare(aFileName, Qt::CaseInsensitive) == 0)
        return dir.filePath(entry);
  }
  return {};
}

int TQVSpellDictionaries::IndexOfSetting(const QStringList &aInstalled, const QString &aSetting)
{
  // A setting may be a full path or lack the extension: "/x/de_AT.dic" and "de_AT" both become
  // "de_AT".
  const QString wanted = DisplayName(QFileInfo(aSetting.trimmed()).fileName());
  if (wanted.isEmpty())
    return -1;
  for (int i = 0; i < aInstalled.size(); ++i)
    if (DisplayName(aInstalled[i]).compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  // Reached only after no full name matched: "de_AT" is cut to "de", which then accepts
  // "de_DE.dic".
  const QString language = wanted.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
  for (int i = 0; i < aInstalled.size(); ++i)
    if (DisplayName(aInstalled[i]).section(QLatin1Char('_'), 0, 0).compare(language, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString TQVSpellDictionaries::DisplayName(const QString &aFileName)
{
  QString name = aFileName;
  if (name.endsWith(QStringLiteral(".dic"), Qt::CaseInsensitive))
    name.chop(4);
  return name;
}
