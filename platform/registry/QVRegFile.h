#pragma once

#include "QVRegistryTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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
  QStringList Keys;       // the names along the path, root name first
  bool DeleteKey = false; // [-path]
  std::vector<TQVRegFileEntry> Entries;
};

class QFile;

// How far Parse goes in a file from outside; 0 leaves a bound out (the
// store's own file is read whole).
struct TQVRegFileLimits
{
  qint64 LineLength = 0; // characters of one line, its continuations included
  qint64 Keys = 0;       // sections
};

namespace QVRegFile {

// The text of aKey and everything below it under the key names aPath
// (root name first), header included; lines end with CR LF. Names holding
// what a line cannot carry (line breaks and other control characters,
// blanks at either end of a key name) are written in double quotes with
// escapes ("\r", "\n", "\t", "\uXXXX"), so every name reads back exactly.
QString Format(const TQVRegKey &aKey, const QStringList &aPath, TQVRegFileFormat aFormat);

// Reads a ".reg" text (header included). Hex data of string types in the
// REGEDIT4 form is ANSI and is turned into the store's UTF-16 form.
// False with a message naming the line on anything it cannot read, among
// them key paths deeper than kQVRegMaxKeyDepth and hex bytes cut short.
bool Parse(const QString &aText, std::vector<TQVRegFileSection> &aSections, QString &aError,
           const TQVRegFileLimits &aLimits = {});

// The limits of the user's settings ("Options\Limits") for files from
// outside, and such a file read and parsed within them and within its
// size limit; aError says why it was refused (the caller names the file).
TQVRegFileLimits OutsideLimits();
bool ReadOutside(QFile &aFile, std::vector<TQVRegFileSection> &aSections, QString &aError);

// File bytes of a text in the given form, and the text of file bytes
// (UTF-16LE or UTF-8 by their byte-order mark, REGEDIT4 as ANSI, else UTF-8).
QByteArray Encode(const QString &aText, TQVRegFileFormat aFormat);
QString Decode(const QByteArray &aBytes);

} // namespace QVRegFile
