#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The "ANSI code page" of files and encoded values that earlier releases
// wrote on Windows: Windows-1252 here, on every machine, so that a file
// reads the same whatever the user's locale.
namespace QVAnsi {

// Text to Windows-1252 bytes; a character the code page lacks becomes "?".
// aLossless (when given) says whether every character survived.
QByteArray ToAnsi(const QString &aText, bool *aLossless = nullptr);
QString FromAnsi(const QByteArray &aBytes);

// Decodes the content of a text file the way the old programs read them:
// a UTF-8 or UTF-16 byte-order mark selects that encoding, anything else
// is Windows-1252.
QString DecodeTextFile(const QByteArray &aBytes);

// Splits text into lines at CR LF, LF or a lone CR; a final line break
// adds no empty line.
QStringList SplitLines(const QString &aText);

} // namespace QVAnsi
