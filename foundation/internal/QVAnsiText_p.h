#pragma once

#include <QByteArray>
#include <QString>

// Text files of the system are Windows-1252 ("ANSI") text. A text holding
// characters that code page cannot carry is written as UTF-8 with a byte
// order mark instead, so nothing is lost; reading takes a byte order mark
// or valid multi-byte UTF-8 as UTF-8 and everything else as Windows-1252.
namespace QVAnsiText {

QByteArray Encode(const QString &aText);
QString Decode(const QByteArray &aBytes);

// Splits a text into lines at CR LF, CR or LF; a final line break does not
// start another (empty) line.
QStringList SplitLines(const QString &aText);

} // namespace QVAnsiText
