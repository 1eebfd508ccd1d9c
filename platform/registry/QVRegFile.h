#pragma once

#include "QVRegistryTypes.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The ".reg" text of the platform's registry editor, in both of its forms:
// "REGEDIT4" (8-bit text in the ANSI code page) and "Windows Registry Editor
// Version 5.00" (UTF-16LE with a byte-order mark). The per-user store keeps
// its own file in the second form's text, as UTF-8.
enum class TQVRegFileFormat
{
  Regedit4,
  Version5,
};

struct TQVRegFileEntry
{
  TQVRegValue Value;
  bool Delete = false; // "name"=-
};

struct TQVRegFileSection
{
  QString Path;           // as written, root name included
  bool DeleteKey = false; // [-path]
  std::vector<TQVRegFileEntry> Entries;
};

namespace QVRegFile {

// The text of aKey and everything below it under the full path aPath
// (root name first), header included; lines end with CR LF.
QString Format(const TQVRegKey &aKey, const QString &aPath, TQVRegFileFormat aFormat);

// Reads a ".reg" text (header included). Hex data of string types in the
// REGEDIT4 form is ANSI and is turned into the store's UTF-16 form.
// False with a message naming the line on anything it cannot read.
bool Parse(const QString &aText, std::vector<TQVRegFileSection> &aSections, QString &aError);

// File bytes of a text in the given form, and the text of file bytes
// (UTF-16LE or UTF-8 by their byte-order mark, REGEDIT4 as ANSI, else UTF-8).
QByteArray Encode(const QString &aText, TQVRegFileFormat aFormat);
QString Decode(const QByteArray &aBytes);

} // namespace QVRegFile
