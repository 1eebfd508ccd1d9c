/*
 * Streams the XML of one part and gives the text of its paragraphs, each ending in a line break,
 * without building a tree. A stack of open paragraphs keeps the text of a nested paragraph apart
 * from the one around it.
 */
#include "MergeCopy_p.h"

#include "QVReaderLimits.h"

#include <QBuffer>
#include <QXmlStreamReader>

namespace QVDocMerge {

QString partText(const QByteArray &aData, bool aOdf)
{
  QBuffer input;
  input.setData(aData);
  input.open(QIODevice::ReadOnly);
  TQVXmlGuardDevice guard(input, 0, false);
  QXmlStreamReader reader(&guard);
  reader.setNamespaceProcessing(false);
  struct TParagraph
  {
    QString Text, Nested;
    int Depth;
  };
  // Innermost open paragraph last. Closing one hands its text to the Nested of its parent, so an
  // inner paragraph cannot split a code of the outer one: "a", an inner "x", then "b" gives "ab",
  // "x" on separate lines.
  std::vector<TParagraph> paragraphs;
  QString out;
  int depth = 0, tDepth = -1;
  bool tHasChild = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement: {
      ++depth;
      const QStringView name = reader.qualifiedName();
      if (aOdf ? name == QLatin1String("text:p") || name == QLatin1String("text:h") : name == QLatin1String("w:p")) {
        paragraphs.push_back({QString(), QString(), depth});
        tDepth = -1;
      } else if (!aOdf && tDepth < 0 && !paragraphs.empty() && name == QLatin1String("w:t")) {
        tDepth = depth;
        tHasChild = false;
      } else if (tDepth >= 0) {
        tHasChild = true;
      }
      break;
    }
    case QXmlStreamReader::EndElement:
      if (depth == tDepth)
        tDepth = -1;
      if (!paragraphs.empty() && paragraphs.back().Depth == depth) {
        const QString all = paragraphs.back().Text + QLatin1Char('\n') + paragraphs.back().Nested;
        paragraphs.pop_back();
        (paragraphs.empty() ? out : paragraphs.back().Nested) += all;
      }
      --depth;
      break;
    case QXmlStreamReader::Characters:
      // OpenDocument text counts at any depth within a paragraph; Word text counts only directly
      // in a w:t, and only until a child element appears there.
      if (!paragraphs.empty() && (aOdf || (tDepth == depth && !tHasChild)))
        paragraphs.back().Text += reader.text();
      break;
    default:
      break;
    }
  }
  // A part that does not read as XML gives no text, as it gives no tree.
  return reader.hasError() ? QString() : out;
}

} // namespace QVDocMerge
