#pragma once

#include <QByteArray>
#include <QString>

typedef struct curl_mime curl_mime;
typedef void CURL;

// Each byte as two upper-case hexadecimal digits, no separators.
QByteArray HexEncode(const QByteArray &aBytes);
// Every CR LF removed first, then two characters to a byte; a pair that is
// no hexadecimal number gives no byte.
QByteArray HexDecode(const QByteArray &aHex);

// The multipart/form-data body of a post, built on libcurl's MIME parts of
// the given handle. The boundary text is the delimiter without its first
// two characters; on the wire libcurl writes a boundary of its own making
// and names it in the Content-Type header, as form readers expect.
class THXRMultiPartStream
{
public:
  THXRMultiPartStream(CURL *aCurl, const QString &aDelimiter);
  ~THXRMultiPartStream();
  THXRMultiPartStream(const THXRMultiPartStream &) = delete;
  THXRMultiPartStream &operator=(const THXRMultiPartStream &) = delete;

  const QString &Boundary() const { return fBoundary; }
  // The bytes of all parts' contents so far.
  qint64 Size() const { return fSize; }
  curl_mime *Mime() const { return fMime; }

  void AddFormField(const QString &aName, const QString &aValue);
  // A part named "File" with the file name (without any folder), the type
  // "application/octet-stream" and the content, hex-encoded first when
  // aNeedToHex.
  void AddFileContent(const QString &aFileName, const QByteArray &aContent, bool aNeedToHex);

private:
  curl_mime *fMime;
  QString fBoundary;
  qint64 fSize = 0;
};

// The last part of a path cut at "/" or "\", so that a name from outside
// never reaches a folder.
QString QVBaseFileName(const QString &aPath);
