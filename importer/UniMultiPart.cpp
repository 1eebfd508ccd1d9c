/*
 * Builds the parts of a multipart form on a libcurl handle and holds the hex and file name helpers
 * the message class shares. Parts are added in call order, and their contents are copied into the
 * MIME structure, which the stream object owns and frees.
 */
#include "UniMultiPart.h"

#include <curl/curl.h>

QByteArray HexEncode(const QByteArray &aBytes)
{
  return aBytes.toHex().toUpper();
}

QByteArray HexDecode(const QByteArray &aHex)
{
  QByteArray text = aHex;
  text.replace("\r\n", "");
  QByteArray bytes;
  bytes.reserve(text.size() / 2);
  // Steps by pairs, so a lone last digit is dropped: "4A4" gives the single byte 0x4A.
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    bool ok = false;
    const int b = text.mid(i, 2).toInt(&ok, 16);
    if (ok)
      bytes.append(char(b));
  }
  return bytes;
}

QString QVBaseFileName(const QString &aPath)
{
  const qsizetype cut = std::max(aPath.lastIndexOf(QLatin1Char('/')), aPath.lastIndexOf(QLatin1Char('\\')));
  // Without a separator the cut is -1 and the whole name is kept; a path ending in one gives an
  // empty name.
  return aPath.mid(cut + 1);
}

THXRMultiPartStream::THXRMultiPartStream(CURL *aCurl, const QString &aDelimiter)
    : fMime(curl_mime_init(aCurl)), fBoundary(aDelimiter.mid(2))
{
}

THXRMultiPartStream::~THXRMultiPartStream()
{
  curl_mime_free(fMime);
}

void THXRMultiPartStream::AddFormField(const QString &aName, const QString &aValue)
{
  curl_mimepart *part = curl_mime_addpart(fMime);
  const QByteArray value = aValue.toUtf8();
  curl_mime_name(part, aName.toUtf8().constData());
  curl_mime_data(part, value.constData(), size_t(value.size()));
  // Counts the UTF-8 bytes of the value only, without name or part headers.
  fSize += value.size();
}

void THXRMultiPartStream::AddFileContent(const QString &aFileName, const QByteArray &aContent, bool aNeedToHex)
{
  const QByteArray content = aNeedToHex ? HexEncode(aContent) : aContent;
  curl_mimepart *part = curl_mime_addpart(fMime);
  curl_mime_name(part, "File");
  curl_mime_filename(part, QVBaseFileName(aFileName).toUtf8().constData());
  curl_mime_type(part, "application/octet-stream");
  curl_mime_data(part, content.constData(), size_t(content.size()));
  // Counted after encoding, so a file of 3 bytes adds 6.
  fSize += content.size();
}
