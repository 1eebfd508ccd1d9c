#include "QVAnsiText_p.h"

#include <QStringDecoder>
#include <QStringList>
#include <QTextCodec>

namespace QVAnsiText {

namespace {
QTextCodec *ansi()
{
  static QTextCodec *codec = QTextCodec::codecForName("Windows-1252");
  return codec;
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
} // namespace

QByteArray Encode(const QString &aText)
{
  QTextCodec *codec = ansi();
  if (codec && codec->canEncode(aText))
    return codec->fromUnicode(aText);
  return kUtf8Bom + aText.toUtf8();
}

QString Decode(const QByteArray &aBytes)
{
  if (aBytes.startsWith(kUtf8Bom))
    return QString::fromUtf8(aBytes.constData() + kUtf8Bom.size(), aBytes.size() - kUtf8Bom.size());
  bool ascii = true;
  for (char c : aBytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii)
    return QString::fromLatin1(aBytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString asUtf8 = utf8.decode(aBytes);
  if (!utf8.hasError())
    return asUtf8;
  QTextCodec *codec = ansi();
  return codec ? codec->toUnicode(aBytes) : QString::fromLatin1(aBytes);
}

QStringList SplitLines(const QString &aText)
{
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = aText.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = aText.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines.append(aText.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && aText.at(i + 1) == QLatin1Char('\n'))
        ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < n)
    lines.append(aText.mid(start));
  return lines;
}

} // namespace QVAnsiText
