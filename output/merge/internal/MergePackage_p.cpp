/*
 * Moves a document between its zip archive and a list of entries. readZip checks and lists the
 * template's parts without keeping their bytes, load unpacks one on demand, and unload gives it up
 * again. writeZip then goes by the Loaded flag: a loaded entry is compressed from memory, the
 * others are copied still packed from the template, which must therefore stay in place until the
 * write is done. Entries are written in list order, so the template's order of parts carries over.
 */
#include "MergePackage_p.h"

#include "DocumentMerge.h"
#include "QVReaderLimits.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace QVDocMerge {

// Gives a reference to the entry's own bytes, so a caller may edit them in place; as the entry
// stays Loaded, writeZip then writes the edited bytes.
QByteArray &load(TEntry &aEntry)
{
  if (aEntry.Loaded)
    return aEntry.Data;
  // Set before reading: a part that cannot be opened stays empty and is not tried again.
  aEntry.Loaded = true;
  QuaZip zip(aEntry.Source);
  if (zip.open(QuaZip::mdUnzip) && zip.setCurrentFile(aEntry.Name, QuaZip::csSensitive)) {
    QuaZipFile file(&zip);
    const qint64 max = QVReaderLimits::DocumentPart.Value();
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    if (file.open(QIODevice::ReadOnly))
      for (qint64 n; aEntry.Data.size() < max && (n = file.read(chunk.data(), chunk.size())) > 0;)
        aEntry.Data.append(chunk.constData(), n);
  }
  return aEntry.Data;
}

void unload(TEntry &aEntry)
{
  // An entry without a Source was made in memory and has nothing to be read from again, so its
  // bytes must stay. For the others, edits made since load are lost here.
  if (aEntry.Source.isEmpty())
    return;
  aEntry.Data = QByteArray();
  aEntry.Loaded = false;
}

bool leavesPackage(const QString &aName)
{
  if (aName.isEmpty() || aName.startsWith(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')) ||
      (aName.size() >= 2 && aName.at(1) == QLatin1Char(':')))
    return true;
  // Whole steps are compared, so "word/../x.xml" is caught while "word/a..b.xml" passes.
  const QStringList steps = aName.split(QLatin1Char('/'));
  return steps.contains(QStringLiteral(".."));
}

// On false, aEntries and aDropped keep what was gathered before the failure, so the caller should
// not use them as a full package.
bool readZip(const QString &aPath, std::vector<TEntry> &aEntries, QStringList &aDropped, QString &aError)
{
  QuaZip zip(aPath);
  if (!zip.open(QuaZip::mdUnzip)) {
    aError = TQVDocumentMerge::tr("\"%1\" is not a Word or OpenDocument document (it cannot be read as one).")
                 .arg(QDir::toNativeSeparators(aPath));
    return false;
  }
  const qint64 maxPart = QVReaderLimits::DocumentPart.Value();
  const qint64 maxXml = QVReaderLimits::DocumentXmlPart.Value();
  const qint64 maxTotal = QVReaderLimits::Document.Value();
  qint64 total = 0;
  QByteArray chunk(1 << 16, Qt::Uninitialized);
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    const QString name = zip.getCurrentFileName();
    if (leavesPackage(name)) {
      aDropped << name;
      continue;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
      aError = TQVDocumentMerge::tr("\"%1\" is damaged: its part \"%2\" cannot be read.")
                   .arg(QDir::toNativeSeparators(aPath), name);
      return false;
    }
    const bool xml = name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
                     name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
    const TQVReaderLimit &limit = xml ? QVReaderLimits::DocumentXmlPart : QVReaderLimits::DocumentPart;
    const qint64 max = xml ? maxXml : maxPart;
    // Every part is unpacked once here to hold it to the limits, but kept
    // only as a name: what a merge reads is unpacked again when it reads
    // it, the rest is copied packed. A template of many large parts holds
    // one of them at a time, never all.
    qint64 size = 0;
    for (qint64 n; (n = file.read(chunk.data(), chunk.size())) > 0;) {
      total += n;
      // Tested after each piece of at most 64 KB, so unpacking stops soon after a limit is passed,
      // whatever size the archive declares. When both limits are passed at once, the message names
      // the one for the whole document.
      if (size + n > max || total > maxTotal) {
        const bool whole = total > maxTotal;
        aError = TQVDocumentMerge::tr("\"%1\" is refused: %2; %3.")
                     .arg(QDir::toNativeSeparators(aPath),
                          whole ? TQVDocumentMerge::tr("it unpacks to more than %1 MB").arg(maxTotal >> 20)
                                : TQVDocumentMerge::tr("its part \"%1\" unpacks to more than %2 MB")
                                      .arg(name)
                                      .arg(max >> 20),
                          (whole ? QVReaderLimits::Document : limit).RaiseText());
        return false;
      }
      size += n;
    }
    TEntry entry(name, QByteArray());
    // The constructor leaves Loaded true; without this reset, writeZip would write the part as
    // empty.
    entry.Loaded = false;
    entry.Source = aPath;
    aEntries.push_back(std::move(entry));
  }
  return true;
}

bool writeZip(const QString &aPath, const std::vector<TEntry> &aEntries, QString &aError)
{
  const QString part = aPath + QStringLiteral(".part");
  QFile::remove(part);
  bool ok = true;
  {
    // The block closes and destroys both archives before the file is renamed or removed below.
    QuaZip zip(part);
    ok = zip.open(QuaZip::mdCreate);
    // Opened at the first packed entry and kept for the rest, which relies on all unloaded entries
    // sharing one Source.
    std::unique_ptr<QuaZip> source;
    for (size_t i = 0; ok && i < aEntries.size(); ++i) {
      QuaZipFile file(&zip);
      if (!aEntries[i].Loaded) {
        // As it lies packed in the template, with its checksum and size.
        if (!source) {
          source = std::make_unique<QuaZip>(aEntries[i].Source);
          ok = source->open(QuaZip::mdUnzip);
        }
        QuaZipFileInfo64 info;
        ok = ok && source->setCurrentFile(aEntries[i].Name, QuaZip::csSensitive) && source->getCurrentFileInfo(&info);
        QuaZipFile packed(source.get());
        int method = 0, level = 0;
        // The last argument asks for raw access: the packed bytes come through as they are, with
        // the method and level needed to declare them in the new archive.
        ok = ok && packed.open(QIODevice::ReadOnly, &method, &level, true);
        QuaZipNewInfo newInfo(aEntries[i].Name);
        // A raw write never sees the unpacked bytes, so their size and checksum must be taken from
        // the template's entry.
        newInfo.uncompressedSize = ulong(info.uncompressedSize);
        newInfo.dateTime = info.dateTime;
        ok = ok && file.open(QIODevice::WriteOnly, newInfo, nullptr, info.crc, method, level, true);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        // Zero ends the part; a negative count is a read error, which makes ok false and ends the
        // loop.
        for (qint64 n; ok && (n = packed.read(chunk.data(), chunk.size())) != 0;)
          ok = n > 0 && file.write(chunk.constData(), n) == n;
        packed.close();
        file.close();
        ok = ok && file.getZipError() == 0;
        continue;
      }
      // OpenDocument wants its mimetype part uncompressed; everything else is deflated (method 8)
      // at level 6.
      const bool stored = aEntries[i].Name == QLatin1String("mimetype");
      ok = file.open(QIODevice::WriteOnly, QuaZipNewInfo(aEntries[i].Name), nullptr, 0, stored ? 0 : 8,
                     stored ? 0 : 6) &&
           file.write(aEntries[i].Data) == aEntries[i].Data.size();
      if (QIODevice *spool = aEntries[i].Spool; ok && spool) {
        // The spool is rewound because its position may be anywhere after it was filled.
        ok = spool->seek(0);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 n; ok && (n = spool->read(chunk.data(), chunk.size())) != 0;)
          ok = n > 0 && file.write(chunk.constData(), n) == n;
      }
      for (const QByteArray &piece : aEntries[i].More)
        ok = ok && file.write(piece) == piece.size();
      file.close();
      ok = ok && file.getZipError() == 0;
    }
    // Closing writes the archive's directory, so an error can still show up here and has to be
    // checked before the rename.
    zip.close();
    ok = ok && zip.getZipError() == 0;
  }
  // QFile::rename does not overwrite, so an existing target is removed first, and only once the
  // new archive is complete.
  if (ok && QFile::exists(aPath))
    ok = QFile::remove(aPath);
  if (ok)
    ok = QFile::rename(part, aPath);
  if (!ok) {
    QFile::remove(part);
    const QString folder = QFileInfo(aPath).absolutePath();
    aError = TQVDocumentMerge::tr("The merged document could not be written to \"%1\"%2.")
                 .arg(QDir::toNativeSeparators(aPath),
                      QFileInfo(folder).isWritable() ? QString() : TQVDocumentMerge::tr(": the folder is not writable"));
  }
  return ok;
}

} // namespace QVDocMerge
