/*
 * Small file system helpers: finding free names, reading a file's date and size, listing and
 * deleting a folder, and reading a first line. They keep no state between calls, and failure shows
 * in the result: false, an empty list or an empty text.
 */
#include "File_IO.h"

#include "QVAnsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSeparator(const QString &aFolder)
{
  return aFolder.endsWith(QLatin1Char('/')) ? aFolder : aFolder + QLatin1Char('/');
}

// A dangling link counts as taken too: writing to its name would follow it.
bool nameTaken(const QString &aPath)
{
  const QFileInfo fi(aPath);
  return fi.exists() || fi.isSymLink();
}

// Hidden and system entries are included because DeleteFolder relies on this list: an entry it did
// not see would keep the folder from being removed.
const QDir::Filters kEveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

QString GetUniqueFileName(const QString &Folder, const QString &Prefix, const QString &Ext)
{
  const QString folder = withSeparator(Folder);
  const QString prefix = Prefix.isEmpty() ? QStringLiteral("vzstuff") : Prefix;
  QString ext = Ext.isEmpty() ? QStringLiteral(".tmp") : Ext;
  if (!ext.startsWith(QLatin1Char('.')))
    ext.prepend(QLatin1Char('.'));

  QString name = folder + prefix + ext;
  // For "a" and ".txt" the names tried are a.txt, a1.txt, a2.txt and so on. Nothing is created, so
  // a second call gives the same name until the caller makes the file.
  for (qint64 n = 1; nameTaken(name); ++n)
    name = folder + prefix + QString::number(n) + ext;
  return name;
}

QString GetUniqueFolderName(const QString &Folder, const QString &Prefix)
{
  const QString folder = withSeparator(Folder);
  const QString prefix = Prefix.isEmpty() ? QStringLiteral("vzstuff") : Prefix;
  QString name = folder + prefix;
  for (qint64 n = 1; nameTaken(name); ++n)
    name = folder + prefix + QString::number(n);
  // The slash is added after the search, so that the check sees the bare name and can recognise a
  // link.
  return name + QLatin1Char('/');
}

bool GetFileDateAndSize(const QString &path, TDateTime &date, qint64 &size)
{
  const QFileInfo given(path);
  QFileInfo found;
  const QString pattern = given.fileName();
  // Wildcards count in the last part of the path only. The first match by name is taken, which may
  // be a folder; without a match, date and size stay untouched.
  if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
    const QFileInfoList matches = QDir(given.path()).entryInfoList({pattern}, kEveryEntry, QDir::Name);
    if (matches.isEmpty())
      return false;
    found = matches.first();
  } else {
    if (!given.exists())
      return false;
    found = given;
  }
  date = QVDateTime::FromQDateTime(found.lastModified());
  size = found.isDir() ? 0 : found.size();
  return true;
}

QStringList GetFolderEntries(const QString &folder)
{
  const QString base = withSeparator(folder);
  QStringList out;
  const QDir dir(base);
  if (!dir.exists())
    return out;
  for (const QString &name : dir.entryList(kEveryEntry, QDir::Name))
    out << base + name;
  return out;
}

bool DeleteFolder(const QString &folder)
{
  const QString base = withSeparator(folder);
  QDir dir(base);
  // A missing folder counts as deleted, unless a file or a dangling link holds its name.
  if (!dir.exists())
    return !nameTaken(folder);
  for (const QFileInfo &fi : dir.entryInfoList(kEveryEntry, QDir::Name)) {
    // A link goes, never what it points to; real sub-folders stay.
    if (fi.isSymLink() || !fi.isDir())
      QFile::remove(fi.absoluteFilePath());
  }
  dir.rmdir(base);
  // Only an empty folder can be removed, so with a real sub-folder inside the answer is false,
  // though the files beside it are already gone.
  return !QFileInfo::exists(base);
}

QString ReadFirstLineOfFile(const QString &file_name)
{
  QFile f(file_name);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  // Read in growing chunks until a line break shows, so that a large file
  // is not read whole for its first line.
  QByteArray bytes;
  qint64 chunk = 64 * 1024;
  for (;;) {
    const QByteArray more = f.read(chunk);
    bytes += more;
    // All bytes so far are decoded again, not just the new piece, since a chunk may end inside a
    // character.
    const QString text = QVAnsi::DecodeTextFile(bytes);
    qsizetype brk = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text.at(i) == u'\r' || text.at(i) == u'\n') {
        brk = i;
        break;
      }
    }
    if (brk >= 0)
      return text.left(brk);
    if (more.isEmpty() || f.atEnd())
      return text;
    // Doubling (64 KB, then 128 KB, 192 KB in all) keeps the repeated decoding of a long line in
    // proportion to its length.
    chunk *= 2;
  }
}
