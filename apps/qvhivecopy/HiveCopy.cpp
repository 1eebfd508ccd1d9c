/*
 * Copies the previous release's Paths subtree into the current product key by way of a
 * registry-editor file. QVHiveCopyRun takes the source tree from an exported file or the user's
 * store, has TQVHiveExport write it out under the new key, and imports the result. The exporter
 * settles one format for the whole tree first, because that choice decides how strings become
 * bytes, and then walks the keys depth first, gathering its output in fLines. Errors travel
 * upwards as text, and an empty text from the run means success.
 */
#include "HiveCopy.h"

#include "QVAnsi.h"
#include "QVRegFile.h"
#include "QVRegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

const QString kEol = QStringLiteral("\r\n");

// Backslashes are doubled before the quotes are escaped; the other way round, the backslash put
// before a quote would be doubled as well. The text a\b"c comes out as "a\\b\"c".
QString quoted(const QString &aText)
{
  QString t = TQVHiveExport::DoubleBackslashes(aText);
  t.replace(u'"', QStringLiteral("\\\""));
  return u'"' + t + u'"';
}

bool ansiSafe(const QString &aText)
{
  bool lossless = true;
  QVAnsi::ToAnsi(aText, &lossless);
  return lossless;
}

const TQVRegKey *findKey(const TQVRegKey &aRoot, const QString &aPath)
{
  return aRoot.Find(QVRegSplitPath(aPath));
}

} // namespace

QString TQVHiveExport::DoubleBackslashes(const QString &aText)
{
  return QString(aText).replace(u'\\', QStringLiteral("\\\\"));
}

QString TQVHiveExport::RootName(TQVRegRootKey aRootKey)
{
  switch (aRootKey) {
  case 0x80000000u:
    return QStringLiteral("HKEY_CLASSES_ROOT");
  case 0x80000001u:
    return QStringLiteral("HKEY_CURRENT_USER");
  case 0x80000002u:
    return QStringLiteral("HKEY_LOCAL_MACHINE");
  case 0x80000003u:
    return QStringLiteral("HKEY_USERS");
  case 0x80000004u:
    return QStringLiteral("HKEY_PERFORMANCE_DATA");
  case 0x80000005u:
    return QStringLiteral("HKEY_CURRENT_CONFIG");
  case 0x80000006u:
    return QStringLiteral("HKEY_DYN_DATA");
  default:
    return {};
  }
}

// Looks at what is written as readable text or converted to ANSI bytes: names, texts and
// multi-string lines, down through the subkeys. One character that does not fit is enough to move
// the whole file to version 5.
bool TQVHiveExport::fitsAnsi(const TQVRegKey &aKey) const
{
  for (const TQVRegValue &v : aKey.Values()) {
    if (!ansiSafe(v.Name))
      return false;
    if (v.IsText() && !ansiSafe(v.AsText()))
      return false;
    if (v.Kind() == TQVRegType::MultiString)
      for (const QString &line : v.AsMultiString())
        if (!ansiSafe(line))
          return false;
  }
  for (const TQVRegKey &sub : aKey.SubKeys())
    if (!ansiSafe(sub.Name()) || !fitsAnsi(sub))
      return false;
  return true;
}

void TQVHiveExport::hexLine(const QString &aPrefix, const QByteArray &aBytes)
{
  QString line = aPrefix;
  // With 60 bytes the breaks fall after index 25 and index 50, giving lines of 26, 25 and 9 bytes.
  // The break is tested just where a comma follows, so the last line never ends in a continuation
  // backslash: 26 bytes stay on one line.
  for (qsizetype i = 0; i < aBytes.size(); ++i) {
    line += QStringLiteral("%1").arg(quint8(aBytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    if (i + 1 < aBytes.size()) {
      line += u',';
      // The first line holds 26 bytes, each further one 25.
      if (i > 0 && i % 25 == 0) {
        fLines << line + u'\\';
        line.clear();
      }
    }
  }
  fLines << line;
}

void TQVHiveExport::ExportValue(const TQVRegValue &aValue)
{
  // A value without a name is the key's default value, which registry text writes as an unquoted
  // @.
  const QString name = (aValue.Name.isEmpty() ? QStringLiteral("@") : quoted(aValue.Name)) + u'=';
  const bool ansi = fFormat == TQVRegFileFormat::Regedit4;
  switch (aValue.Kind()) {
  case TQVRegType::String:
    fLines << name + quoted(aValue.AsText());
    return;
  // REGEDIT4 carries the text as ANSI bytes with a closing null, so AB becomes 41,42,00. Version 5
  // takes the stored bytes unchanged.
  case TQVRegType::ExpandString:
    // Kept as an expandable string: its type tells the reader to expand
    // the %names% inside.
    hexLine(name + QStringLiteral("hex(2):"), ansi ? QVAnsi::ToAnsi(aValue.AsText()) + '\0' : aValue.Data);
    return;
  case TQVRegType::DWord: {
    quint32 v = 0;
    // 255 is written as dword:000000FF. Data that AsDWord cannot read as a number leaves the
    // switch and is kept byte for byte in the general hex form below.
    if (aValue.AsDWord(v)) {
      fLines << name + QStringLiteral("dword:") + QString::number(v, 16).toUpper().rightJustified(8, u'0');
      return;
    }
    break;
  }
  case TQVRegType::Binary:
    hexLine(name + QStringLiteral("hex:"), aValue.Data);
    return;
  case TQVRegType::MultiString:
    // Each line ends in a null and one more null closes the list: the lines a and b give
    // 61,00,62,00,00. For version 5 the general form below writes the stored bytes as they are.
    if (ansi) {
      QByteArray bytes;
      for (const QString &line : aValue.AsMultiString())
        bytes += QVAnsi::ToAnsi(line) + '\0';
      bytes += '\0';
      hexLine(name + QStringLiteral("hex(7):"), bytes);
      return;
    }
    break;
  default:
    break;
  }
  // Any other type keeps its number and its bytes.
  hexLine(name + QStringLiteral("hex(%1):").arg(aValue.Type, 0, 16), aValue.Data);
}

void TQVHiveExport::ExportKey(const QString &aKeyPath)
{
  // Just the header gets the new product key; the lookup below still needs the old path. aKeyPath
  // must be in the old form, because the old key is also the beginning of the new one and would be
  // replaced there again.
  fLines << QString() << u'[' + fRootName + u'\\' + QString(aKeyPath).replace(kQVOldProductKey, kQVNewProductKey) + u']';
  const TQVRegKey *key = findKey(fRoot, aKeyPath);
  // A missing key is no error: its header stands alone, and a user without the previous release
  // gets through the run with nothing copied.
  if (!key)
    return;
  // In registry text a value belongs to the nearest header above it, so these lines have to
  // precede the first subkey's header.
  for (const TQVRegValue &v : key->Values())
    ExportValue(v);
  // The key is finished before its subkeys are written.
  const QStringList subKeys = key->SubKeyNames();
  for (const QString &sub : subKeys)
    ExportKey(aKeyPath + u'\\' + sub);
}

QString TQVHiveExport::ExportText(TQVRegRootKey aRootKey, const QString &aKeyPath, TQVRegFileFormat &aFormat)
{
  QString path = aKeyPath;
  while (path.endsWith(u'\\'))
    path.chop(1);
  fRootName = RootName(aRootKey);
  const TQVRegKey *key = findKey(fRoot, path);
  // Must be settled before ExportKey runs, since ExportValue reads fFormat for every value. A
  // missing key has nothing to lose and takes REGEDIT4.
  fFormat = (!key || fitsAnsi(*key)) ? TQVRegFileFormat::Regedit4 : TQVRegFileFormat::Version5;
  fLines.clear();
  fLines << (fFormat == TQVRegFileFormat::Regedit4 ? QStringLiteral("REGEDIT4")
                                                    : QStringLiteral("Windows Registry Editor Version 5.00"));
  ExportKey(path);
  aFormat = fFormat;
  return fLines.join(kEol) + kEol;
}

bool TQVHiveExport::ExportRegistryKeyToFile(TQVRegRootKey aRootKey, const QString &aKeyPath,
                                            const QString &aFileName, QString &aError)
{
  TQVRegFileFormat format = TQVRegFileFormat::Regedit4;
  const QString text = ExportText(aRootKey, aKeyPath, format);
  // QSaveFile replaces the target only at commit, so a failed write leaves an earlier file as it
  // was. The permissions are set before the content is written.
  QSaveFile f(aFileName);
  // Only the user reads it: it holds the stored connection data.
  if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      f.write(QVRegFile::Encode(text, format)) < 0 || !f.commit()) {
    aError = f.errorString();
    return false;
  }
  return true;
}

bool QVHiveCopyTreeFromFile(const QString &aFileName, TQVRegKey &aRoot, QString &aError)
{
  QFile f(aFileName);
  if (!f.open(QIODevice::ReadOnly)) {
    aError = QStringLiteral("%1: %2").arg(aFileName, f.errorString());
    return false;
  }
  std::vector<TQVRegFileSection> sections;
  if (!QVRegFile::ReadOutside(f, sections, aError)) {
    aError = QStringLiteral("%1: %2").arg(aFileName, aError);
    return false;
  }
  for (const TQVRegFileSection &s : sections) {
    // Deletions are passed over: the tree is built up from what the file sets, not applied to an
    // existing store.
    if (s.Keys.isEmpty() || s.DeleteKey)
      continue;
    const QString root = s.Keys.first().toUpper();
    if (root != QLatin1String("HKEY_CURRENT_USER") && root != QLatin1String("HKCU"))
      continue;
    // The root name is dropped, so HKEY_CURRENT_USER\SOFTWARE\Vezmund is stored as
    // SOFTWARE\Vezmund, the form in which the exporter looks keys up.
    TQVRegKey *key = aRoot.FindOrCreate(s.Keys.mid(1));
    for (const TQVRegFileEntry &e : s.Entries)
      if (!e.Delete)
        key->SetValue(e.Value);
  }
  return true;
}

QString QVHiveCopyDoneText(const QStringList &aCopied, const QString &aFileName)
{
  if (aCopied.isEmpty())
    return QStringLiteral("The previous release registered no databases for this user; there was nothing to copy.");
  // The names and the path go in through one arg call, so that a %3 inside a database name is not
  // taken for a placeholder.
  return QStringLiteral("%1 database(s) of the previous release were copied into the database list: %2 (%3).")
      .arg(aCopied.size())
      .arg(aCopied.join(QStringLiteral(", ")), QDir::toNativeSeparators(aFileName));
}

QString QVHiveCopyRun(const QString &aSourceFile, const QString &aFileName, QStringList *aCopied,
                      bool aTakeLastDatabase)
{
  // The last database this release opened, kept over the import: the old
  // release's value would make the next start open the old database.
  const QStringList pathsKey = QVRegSplitPath(kQVNewProductKey + QStringLiteral("\\Paths"));
  static const QString kLastDatabase = QStringLiteral("Last Connected Database");
  std::optional<TQVRegValue> keptLast;
  // Has to be read before the import. If this release has no last database yet, keptLast stays
  // empty and the imported value stands.
  if (!aTakeLastDatabase)
    if (auto hive = QVRegistryHives::CurrentUser())
      hive->Read([&](const TQVRegKey &aRoot) {
        if (const TQVRegKey *paths = aRoot.Find(pathsKey))
          if (const TQVRegValue *last = paths->Value(kLastDatabase); last && !last->AsText().isEmpty())
            keptLast = *last;
      });
  if (aCopied)
    aCopied->clear();
  TQVRegKey source;
  QString error;
  if (!aSourceFile.isEmpty()) {
    if (!QVHiveCopyTreeFromFile(aSourceFile, source, error))
      return QStringLiteral("Error: ") + error;
  } else {
    // The tree is copied out of the store because the export and the list of names at the end use
    // it after Read has returned.
    auto hive = QVRegistryHives::CurrentUser();
    if (!hive || !hive->Read([&source](const TQVRegKey &aRoot) { source = aRoot; }))
      return QStringLiteral("Error: ") + (hive ? hive->LastError() : QStringLiteral("no settings store"));
  }
  // QSaveFile does not create missing folders.
  QDir().mkpath(QFileInfo(aFileName).absolutePath());
  TQVHiveExport exporter(source);
  if (!exporter.ExportRegistryKeyToFile(HKEY_CURRENT_USER, kQVOldProductKey + QStringLiteral("\\Paths"), aFileName,
                                        error))
    return QStringLiteral("Error: ") + error;
  if (!QFile::exists(aFileName))
    return QStringLiteral("Error exporting data");
  if (!QVRegistryHives::ImportFile(aFileName, error))
    return QStringLiteral("Error: ") + error;
  // Put back after the import, which would otherwise overwrite it.
  if (keptLast) {
    auto hive = QVRegistryHives::CurrentUser();
    if (!hive || !hive->Change([&](TQVRegKey &aRoot) {
          aRoot.FindOrCreate(pathsKey)->SetValue(*keptLast);
          return true;
        }))
      return QStringLiteral("Error: ") + (hive ? hive->LastError() : QStringLiteral("no settings store"));
  }
  // The names come from the source tree under the old key, so databases already registered in this
  // release are not counted. The unnamed default value is no database and is left out.
  if (aCopied)
    if (const TQVRegKey *list = source.Find(QVRegSplitPath(kQVOldProductKey + QStringLiteral("\\Paths\\DB List"))))
      for (const QString &name : list->ValueNames())
        if (!name.isEmpty())
          *aCopied << name;
  return {};
}
