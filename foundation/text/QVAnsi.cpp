/*
 * Converts between QString and Windows-1252 bytes through one shared codec, chooses a decoder for
 * whole files by their leading bytes, and cuts decoded text into lines.
 */
#include "QVAnsi.h"

#include <QStringDecoder>
#include <QTextCodec>

namespace {
QTextCodec *codec()
{
  // Looked up once, on the first call; Qt owns the codec, so it is not deleted here.
  static QTextCodec *const c = QTextCodec::codecForName("Windows-1252");
  return c;
}
} // namespace

namespace QVAnsi {

QByteArray ToAnsi(const QString &aText, bool *aLossless)
{
  if (aLossless)
    *aLossless = codec()->canEncode(aText);
  return codec()->fromUnicode(aText);
}

QString FromAnsi(const QByteArray &aBytes)
{
  return codec()->toUnicode(aBytes);
}

QString DecodeTextFile(const QByteArray &aBytes)
{
  // The decoders skip the byte-order mark itself.
  if (aBytes.startsWith("\xEF\xBB\xBF"))
    return QStringDecoder(QStringConverter::Utf8).decode(aBytes);
  if (aBytes.startsWith("\xFF\xFE"))
    return QStringDecoder(QStringConverter::Utf16LE).decode(aBytes);
  if (aBytes.startsWith("\xFE\xFF"))
    return QStringDecoder(QStringConverter::Utf16BE).decode(aBytes);
  return FromAnsi(aBytes);
}

QStringList SplitLines(const QString &aText)
{
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = aText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aText.at(i);
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(aText.mid(start, i - start));
    // Stepping over the LF keeps CR LF one break: "a\r\nb" gives "a" and "b", with no empty line
    // between.
    if (c == u'\r' && i + 1 < n && aText.at(i + 1) == u'\n')
      ++i;
    start = i + 1;
  }
  // Empty text gives an empty list, but "\n" alone gives one empty line.
  if (start < n)
    lines.append(aText.mid(start));
  return lines;
}

} // namespace QVAnsi
