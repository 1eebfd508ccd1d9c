#pragma once

#include <QString>
#include <QStringList>

// The spelling dictionaries installed on this machine (Hunspell ".dic"
// files with their ".aff" beside them).
class TQVSpellDictionaries
{
public:
  // The folders searched, in order: the user's own data folders first,
  // then the system's.
  static QStringList DefaultFolders();
  // File names ("en_US.dic"), sorted without case, each name once.
  static QStringList Installed(const QStringList &aFolders = DefaultFolders());
  // The full path of an installed dictionary file name; empty when none.
  static QString PathOf(const QString &aFileName, const QStringList &aFolders = DefaultFolders());
  // The entry a stored setting means: the same file name in any case, or
  // failing that the first dictionary of the same language ("en_us.dic"
  // finds "en_US.dic", and "en_GB.dic" when only that is installed); -1
  // when nothing fits.
  static int IndexOfSetting(const QStringList &aInstalled, const QString &aSetting);
  // The name shown for a file name: without ".dic".
  static QString DisplayName(const QString &aFileName);
};
