#pragma once

#include <QByteArray>
#include <QString>

// Base64 as the stored values use it: the RFC 2045 alphabet with "="
// padding and no line breaks. Decoding forgives what older writers left:
// characters outside the alphabet are skipped and a "=" ends the data.
namespace QVBase64 {
QString Encode(const QByteArray &aBytes);
QByteArray Decode(const QString &aText);
} // namespace QVBase64
