/*
 * Turns bytes into Base64 text with Qt and decodes it with a bit accumulator of its own.
 */
#include "QVBase64_p.h"

QString QVBase64::Encode(const QByteArray &aBytes)
{
  return QString::fromLatin1(aBytes.toBase64());
}

QByteArray QVBase64::Decode(const QString &aText)
{
  QByteArray out;
  out.reserve(aText.size() * 3 / 4);
  quint32 bits = 0;
  int count = 0;
  for (QChar qc : aText) {
    const char16_t c = qc.unicode();
    int v = -1;
    if (c >= u'A' && c <= u'Z')
      v = c - u'A';
    else if (c >= u'a' && c <= u'z')
      v = c - u'a' + 26;
    else if (c >= u'0' && c <= u'9')
      v = c - u'0' + 52;
    else if (c == u'+')
      v = 62;
    else if (c == u'/')
      v = 63;
    else if (c == u'=')
      break;
    if (v < 0)
      continue;
    bits = (bits << 6) | quint32(v);
    count += 6;
    // At most 12 bits are pending here. "TQ==" gives 19 and 16, so 12 bits yield the byte 77 and
    // the 4 left over are dropped.
    if (count >= 8) {
      count -= 8;
      out.append(char((bits >> count) & 0xFF));
    }
  }
  return out;
}
