/*
 * Converts between UTF-16 text and Windows-1252 bytes, using a table for 0x80 to 0x9F and equal
 * numbers for the rest.
 */
#include "QVCp1252_p.h"

namespace {
// 0x80..0x9F; 0 marks the five positions the code page leaves undefined,
// which map to the C1 control of the same number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QByteArray QVCp1252::FromUnicode(const QString &aText)
{
  QByteArray out;
  out.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i].unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.append(char(c));
      continue;
    }
    char b = '?';
    for (int k = 0; k < 32; ++k) {
      // The euro sign 0x20AC is found at k = 0 and becomes 0x80. U+0081 matches the undefined slot
      // at k = 1 and becomes 0x81, so such bytes survive a trip both ways.
      if (kHigh[k] == c || (kHigh[k] == 0 && c == 0x80 + k)) {
        b = char(0x80 + k);
        break;
      }
    }
    if (QChar::isHighSurrogate(c) && i + 1 < aText.size() && aText[i + 1].isLowSurrogate())
      ++i; // one character, one "?"
    out.append(b);
  }
  return out;
}

QString QVCp1252::ToUnicode(const QByteArray &aBytes)
{
  QString out;
  out.reserve(aBytes.size());
  for (char ch : aBytes) {
    // The cast matters where char is signed: 0x80 would be negative and miss the range test below.
    const auto b = uchar(ch);
    if (b >= 0x80 && b <= 0x9F)
      out.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b)));
    else
      out.append(QChar(char16_t(b)));
  }
  return out;
}
