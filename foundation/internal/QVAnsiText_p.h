#pragma once

#include <QByteArray>
#include <QString>

// The text-store file form: Windows-1252 ("ANSI") when the text fits that
// code page; otherwise UTF-8 with a byte order mark, so nothing is lost.
// Reading takes a byte order mark, or bytes that are valid multi-byte
// UTF-8 (a file saved by an editor here), as Unicode and anything else as
// Windows-1252.
namespace QVAnsiText {

QByteArray Encode(const QString &aText);
QString Decode(const QByteArray &aBytes);

} // namespace QVAnsiText
