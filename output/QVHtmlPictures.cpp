/*
 * Converts between a document whose pictures sit in its resources and HTML that carries them as
 * Base64 text. Going out, it walks the text fragments, fetches each picture by name and swaps that
 * name in the generated HTML for PNG data. Coming in, it finds such data with the shared pattern,
 * decodes it and stores each picture under a fresh resource name.
 */
#include "QVHtmlPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// The document may hold a picture as an image or as a pixmap; both come back as a QImage, and a
// null image means there is nothing to embed.
QImage resourceImage(const QTextDocument &aDocument, const QString &aName)
{
  const QVariant res = aDocument.resource(QTextDocument::ImageResource, QUrl(aName));
  if (res.canConvert<QImage>())
    return res.value<QImage>();
  if (res.canConvert<QPixmap>())
    return res.value<QPixmap>().toImage();
  return {};
}

} // namespace

QString QVHtmlWithPictures(const QTextDocument &aDocument)
{
  QString html = aDocument.toHtml();
  QSet<QString> done;
  for (QTextBlock b = aDocument.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat())
        continue;
      const QString name = f.toImageFormat().name();
      if (name.isEmpty() || name.startsWith(QLatin1String("data:")) || done.contains(name))
        continue;
      // The replacement below changes all places with this name at once, so a second look is
      // needless, also when no image was found.
      done.insert(name);
      const QImage image = resourceImage(aDocument, name);
      if (image.isNull())
        continue;
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      // The name is escaped because the HTML holds it that way; an unescaped "a&b.png" would not
      // be found.
      html.replace(QStringLiteral("src=\"%1\"").arg(name.toHtmlEscaped()),
                   QStringLiteral("src=\"data:image/png;base64,%1\"").arg(QString::fromLatin1(png.toBase64())));
    }
  return html;
}

const QRegularExpression &QVInlinePicture()
{
  static const QRegularExpression data(
      QStringLiteral("src=\"data:(image/[A-Za-z0-9.+-]+);base64,([A-Za-z0-9+/=\\s]*)\""));
  return data;
}

void QVSetHtmlWithPictures(QTextDocument &aDocument, const QString &aHtml)
{
  QString html;
  qsizetype last = 0;
  QList<QPair<QString, QImage>> pictures;
  // The counter runs on across calls, so names such as "html-image-7" do not repeat between
  // documents.
  static int counter = 0;
  for (auto it = QVInlinePicture().globalMatch(aHtml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QImage image;
    image.loadFromData(QByteArray::fromBase64(m.captured(2).toLatin1()));
    html += QStringView(aHtml).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    // Data that does not decode into an image stays in the text as it was.
    if (image.isNull()) {
      html += m.captured(0);
      continue;
    }
    const QString name = QStringLiteral("html-image-%1").arg(++counter);
    pictures.append({name, image});
    html += QStringLiteral("src=\"%1\"").arg(name);
  }
  html += QStringView(aHtml).mid(last);
  // Before the text, as the import asks for the pictures' sizes, and
  // after it, as setting the text may drop what the document held.
  for (const auto &[name, image] : pictures)
    aDocument.addResource(QTextDocument::ImageResource, QUrl(name), image);
  aDocument.setHtml(html);
  for (const auto &[name, image] : pictures)
    aDocument.addResource(QTextDocument::ImageResource, QUrl(name), image);
}
