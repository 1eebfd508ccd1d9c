#pragma once

#include <QString>
#include <QStringList>

// Class methods beside the text store: section headers, the program folder
// and its defined paths, and starting programs and documents.
class TKDIniHelper
{
public:
  static QString MakeSection(const QString &Sec);
  // A registry string by its full path: root name, key path and value
  // name, joined by backslashes ("DEFAULT" or an empty name: the key's
  // default value, which is also the answer when the named value is
  // empty). Empty for an unknown root, a missing key or any error.
  static QString GetRegValue(const QString &FullReg);
  // Starts the program with its parameters (split like a command line, no
  // shell in between) in the program's own folder.
  static bool LaunchProgram(const QString &FileName, const QString &Params);
  // Opens a document with the program the desktop associates with it.
  static bool LaunchFile(const QString &FileName);
  // The folder of the programs, with a trailing separator; empty when it
  // does not exist.
  static QString GetQVDir();
  static void RemoveEmptyStringsFromStringlist(QStringList &lst);
  // "WINDOWS SYSTEM PATH"/"SYSDIR" and "WINDOWS PATH"/"WINDIR" (without
  // case): those folders with a trailing separator; a name beginning with
  // "HKEY": that registry value with a trailing separator; else empty.
  static QString GetDefinedPaths(const QString &Name);
};
