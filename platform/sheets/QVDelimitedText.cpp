#include "QVDelimitedText.h"

#include "QVReaderLimits.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCodec>

QString TQVDelimitedText::Decode(const QByteArray &aBytes)
{
  if (aBytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return utf16.decode(aBytes.mid(2));
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(aBytes);
  if (!utf8.hasError())
    return text;
  static QTextCodec *const ansi = QTextCodec::codecForName("Windows-1252");
  return ansi ? ansi->toUnicode(aBytes) : QString::fromLatin1(aBytes);
}

bool TQVDelimitedText::DecodeChecked(const QByteArray &aBytes, QString &aText)
{
  const bool marked = aBytes.startsWith("\xEF\xBB\xBF") || aBytes.startsWith("\xFF\xFE") ||
                      aBytes.startsWith("\xFE\xFF");
  if (!marked && aBytes.contains('\0'))
    return false;
  aText = Decode(aBytes);
  return true;
}

QList<QStringList> TQVDelimitedText::Parse(const QString &aText, const TQVDelimitedFormat &aFormat,
                                           int *aUnclosedRow)
{
  const QString delimiter = aFormat.Delimiter.isEmpty() ? QStringLiteral(",") : aFormat.Delimiter;
  const QString &qualifier = aFormat.Qualifier;
  const qsizetype dn = delimiter.size(), qn = qualifier.size();
  QList<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false, fieldStarted = false;
  int row = 1, quoteRow = 0;
  const qsizetype n = aText.size();
  const QStringView text(aText);
  auto at = [&](qsizetype i, const QString &s) { return !s.isEmpty() && text.mid(i, s.size()) == s; };
  auto endField = [&] {
    record << field;
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    if (!(record.size() == 1 && record.first().isEmpty()))
      records << record;
    record.clear();
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (at(i, qualifier)) {
        if (at(i + qn, qualifier)) {
          field += qualifier;
          i += 2 * qn - 1;
        } else {
          quoted = false;
          i += qn - 1;
        }
      } else {
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))))
          ++row;
        field += c;
      }
      continue;
    }
    if (!fieldStarted && at(i, qualifier)) {
      quoted = true;
      fieldStarted = true;
      quoteRow = row;
      i += qn - 1;
    } else if (at(i, delimiter)) {
      endField();
      i += dn - 1;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
        ++i;
      ++row;
      endRecord();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (fieldStarted || !field.isEmpty() || !record.isEmpty())
    endRecord();
  if (aUnclosedRow)
    *aUnclosedRow = quoted ? quoteRow : 0;
  return records;
}

QString TQVDelimitedText::FirstLine(const QString &aText)
{
  return aText.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

bool TQVDelimitedText::ReadText(const QString &aPath, QString &aText, QString &aError)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    aError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file.errorString());
    return false;
  }
  QByteArray bytes;
  if (!QVReadFileWithin(file, QVReaderLimits::TextFile, bytes, aError))
    return false;
  if (!DecodeChecked(bytes, aText)) {
    // UTF-16 without a mark has a zero byte in nearly every character; a
    // few among other text are stray bytes in a file of another encoding.
    const qsizetype zeros = bytes.count('\0');
    if (zeros * 8 < bytes.size()) {
      const qsizetype first = bytes.indexOf('\0');
      aError = tr("The file \"%1\" cannot be read: line %2 holds a zero byte (a NUL character), which no text "
                  "holds. Remove it and import again.")
                   .arg(aPath)
                   .arg(bytes.left(first).count('\n') + 1);
    } else {
      aError = tr("The file \"%1\" cannot be read: it holds zero bytes, as UTF-16 text without a byte-order mark "
                  "does. Save it as UTF-8, or as UTF-16 with a byte-order mark.")
                   .arg(aPath);
    }
    return false;
  }
  return true;
}

bool TQVDelimitedText::ReadFile(const QString &aPath, const TQVDelimitedFormat &aFormat,
                                QList<QStringList> &aRecords, QString &aError)
{
  aRecords.clear();
  QString text;
  if (!ReadText(aPath, text, aError))
    return false;
  int unclosed = 0;
  QList<QStringList> records = Parse(text, aFormat, &unclosed);
  if (unclosed > 0) {
    aError = tr("The file \"%1\" cannot be read: the quoted value that begins in row %2 is never closed.")
                 .arg(aPath)
                 .arg(unclosed);
    return false;
  }
  aRecords = std::move(records);
  return true;
}
