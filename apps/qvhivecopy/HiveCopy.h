#pragma once

#include "QVRegistry.h"
#include "QVRegistryTypes.h"

#include <QString>
#include <QStringList>

// The previous release's key and the current one: every key path written
// has the first replaced by the second.
inline const QString kQVOldProductKey = QStringLiteral("SOFTWARE\\Vezmund\\Quorvane");
inline const QString kQVNewProductKey = QStringLiteral("SOFTWARE\\Vezmund\\Quorvane2007");
inline const QString kQVHiveCopyFileName = QStringLiteral("QVdata.reg");

// Writes a key with all its subkeys as registry-editor text. The text is
// REGEDIT4 in the ANSI code page when every name and text fits that code
// page; otherwise the whole file takes the version 5 form (UTF-16), so
// that no letter is lost.
class TQVHiveExport
{
public:
  // aRoot is the top of the tree that aKeyPath is looked up in.
  explicit TQVHiveExport(const TQVRegKey &aRoot) : fRoot(aRoot) {}

  static QString DoubleBackslashes(const QString &aText);
  // Root key number to its name ("HKEY_CURRENT_USER"); empty when unknown.
  static QString RootName(TQVRegRootKey aRootKey);

  // The file of aKeyPath (a trailing backslash dropped) below the root,
  // written only readable by the user. False with aError when the file
  // cannot be written.
  bool ExportRegistryKeyToFile(TQVRegRootKey aRootKey, const QString &aKeyPath, const QString &aFileName,
                               QString &aError);
  // The same text, and the form it was written in.
  QString ExportText(TQVRegRootKey aRootKey, const QString &aKeyPath, TQVRegFileFormat &aFormat);

private:
  void ExportKey(const QString &aKeyPath);
  void ExportValue(const TQVRegValue &aValue);
  void hexLine(const QString &aPrefix, const QByteArray &aBytes);
  bool fitsAnsi(const TQVRegKey &aKey) const;

  const TQVRegKey &fRoot;
  QString fRootName;
  TQVRegFileFormat fFormat = TQVRegFileFormat::Regedit4;
  QStringList fLines;
};

// The tree a registry file describes (its HKEY_CURRENT_USER sections),
// for copying from another machine's export. False with aError when the
// file cannot be read.
bool QVHiveCopyTreeFromFile(const QString &aFileName, TQVRegKey &aRoot, QString &aError);

// The whole run: the old key's Paths subtree, from the current user's
// store or from aSourceFile when given, written to aFileName and imported
// into the store. An error text, empty on success. aCopied (when given)
// gets the registered names of the databases that were copied. The
// database this release opened last stays the one it opens next unless
// aTakeLastDatabase asks for the previous release's (or this release has
// none yet).
QString QVHiveCopyRun(const QString &aSourceFile, const QString &aFileName, QStringList *aCopied = nullptr,
                      bool aTakeLastDatabase = false);

// What the program says after a run without error.
QString QVHiveCopyDoneText(const QStringList &aCopied, const QString &aFileName);
