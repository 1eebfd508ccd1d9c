/*
 * Converts text to file bytes and back. Encode puts a byte order mark before its UTF-8 fallback,
 * and Decode tests for marks before it looks at the bytes themselves.
 */
#include "QVAnsiText_p.h"

#include "QVAnsi.h"

#include <QStringDecoder>

namespace QVAnsiText {

QByteArray Encode(const QString &aText)
{
  bool lossless = false;
  QByteArray ansi = QVAnsi::ToAnsi(aText, &lossless);
  if (lossless)
    return ansi;
  return QByteArray("\xEF\xBB\xBF") + aText.toUtf8();
}

QString Decode(const QByteArray &aBytes)
{
  if (aBytes.startsWith("\xEF\xBB\xBF") || aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF"))
    return QVAnsi::DecodeTextFile(aBytes);
  bool ascii = true;
  for (const char c : aBytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii)
    return QString::fromLatin1(aBytes);
  // Stateless makes a sequence cut off at the end an error too, so a lone E9 falls back to the
  // code page.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString asUtf8 = utf8.decode(aBytes);
  return utf8.hasError() ? QVAnsi::FromAnsi(aBytes) : asUtf8;
}

} // namespace QVAnsiText
