#pragma once

// The document's package: its parts read from the template's zip archive
// within the readers' limits, and the merged document written as one.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

namespace QVDocMerge {

// ---------------------------------------------------------------------------
// Zip archives.

struct TEntry
{
  TEntry() = default;
  TEntry(QString aName, QByteArray aData) : Name(std::move(aName)), Data(std::move(aData)) {}

  QString Name;
  // The part unpacked, once something reads it (Loaded). A part of the
  // template nothing reads is never held: it is copied into the result as
  // it lies packed in the template (Source).
  QByteArray Data;
  bool Loaded = true;
  QString Source;
  // Written after Data, then More: the merged main text goes out in its
  // pieces (the copies from the file they were spooled to), never put
  // together in memory.
  QIODevice *Spool = nullptr;
  std::vector<QByteArray> More;
};

// The part's bytes, unpacked from the template when first asked for (the
// template's limits were checked on them as it was opened; a file changed
// since gives no more than the limit of a part).
QByteArray &load(TEntry &aEntry);

// A part read and left as it was goes back to being copied packed.
void unload(TEntry &aEntry);

// A name that would leave the package when unpacked: a parent step, a
// root, a drive or a backslash.
bool leavesPackage(const QString &aName);

// Reads every part of the package as it unpacks, in pieces: a small file
// may unpack to gigabytes, so each part, each XML part and the whole stop
// at their limits. Parts whose names leave the package are left out and
// named in aDropped.
bool readZip(const QString &aPath, std::vector<TEntry> &aEntries, QStringList &aDropped, QString &aError);

// Writes next to the target and renames only a complete archive, so a
// failed write leaves nothing behind.
bool writeZip(const QString &aPath, const std::vector<TEntry> &aEntries, QString &aError);

} // namespace QVDocMerge
