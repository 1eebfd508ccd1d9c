#include "MergeXml_p.h"

#include "DocumentMerge.h"
#include "QVReaderLimits.h"

#include <QBuffer>
#include <QSet>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <utility>

namespace QVDocMerge {

qint64 elementCount(const XNode &aNode)
{
  qint64 n = aNode.NodeKind == XNode::kElement ? 1 : 0;
  for (const XNode &c : aNode.Children)
    n += elementCount(c);
  return n;
}

bool parseXml(const QByteArray &aData, XDocument &aDoc, QString &aError, const TElementEnd &aEnded,
              const TTextSeen &aText, qint64 *aHeld)
{
  // Read through a device, the reader decodes the text a piece at a time
  // (given the bytes whole, it would hold all of them once more as text).
  QBuffer input;
  input.setData(aData);
  input.open(QIODevice::ReadOnly);
  // An element with thousands of attributes is stopped before the reader
  // spends its time on it.
  TQVXmlGuardDevice guard(input, 0, false);
  const qint64 maxElements = QVReaderLimits::XmlElements.Value();
  qint64 ownCount = 0;
  qint64 &held = aHeld ? *aHeld : ownCount;
  QXmlStreamReader reader(&guard);
  reader.setNamespaceProcessing(false);
  std::vector<XNode *> stack{&aDoc.Root};
  const qint64 maxDepth = QVReaderLimits::XmlDepth.Value();
  // A main text holds a few dozen element and attribute names many times
  // over: each node shares the one copy of its names instead of holding
  // its own, which is most of what a small element costs.
  QSet<QString> names;
  const auto shared = [&names](QStringView aName) {
    const QString name = aName.toString();
    const auto it = names.constFind(name);
    return it != names.cend() ? *it : *names.insert(name);
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartDocument:
      aDoc.Standalone = reader.isStandaloneDocument();
      break;
    case QXmlStreamReader::StartElement: {
      if (qint64(stack.size()) > maxDepth) {
        reader.raiseError(TQVDocumentMerge::tr("it nests elements more than %1 deep; %2")
                              .arg(maxDepth)
                              .arg(QVReaderLimits::XmlDepth.RaiseText()));
        break;
      }
      if (++held > maxElements) {
        reader.raiseError(TQVDocumentMerge::tr("it holds more than %1 elements; %2")
                              .arg(maxElements)
                              .arg(QVReaderLimits::XmlElements.RaiseText()));
        break;
      }
      XNode n;
      n.Name = shared(reader.qualifiedName());
      const QXmlStreamAttributes attributes = reader.attributes();
      if (!attributes.isEmpty()) {
        n.Attrs.reserve(attributes.size());
        for (const QXmlStreamAttribute &a : attributes)
          n.Attrs.append({shared(a.qualifiedName()), a.value().toString()});
      }
      stack.back()->Children.push_back(std::move(n));
      stack.push_back(&stack.back()->Children.back());
      break;
    }
    case QXmlStreamReader::EndElement:
      // A finished element takes no more children: the room its list kept
      // for growth goes back.
      stack.back()->Children.shrink_to_fit();
      if (aEnded)
        aEnded(stack);
      stack.pop_back();
      break;
    case QXmlStreamReader::Characters: {
      XNode *top = stack.back();
      if (top == &aDoc.Root)
        break;
      if (aText && (top->Children.empty() || top->Children.back().NodeKind != XNode::kText) &&
          aText(stack, reader.text()))
        break;
      if (!top->Children.empty() && top->Children.back().NodeKind == XNode::kText)
        top->Children.back().Text += reader.text();
      else
        top->Children.push_back(XNode::TextNode(reader.text().toString()));
      break;
    }
    default:
      break;
    }
  }
  if (!guard.Refusal().isEmpty()) {
    aError = guard.Refusal();
    return false;
  }
  if (reader.hasError()) {
    aError = reader.errorString();
    return false;
  }
  return true;
}

void appendUtf8(QByteArray &aOut, QStringView aText)
{
  if (aText.isEmpty())
    return;
  const qsizetype old = aOut.size();
  aOut.resize(old + 3 * aText.size());
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  char *const end = encoder.appendToBuffer(aOut.data() + old, aText);
  aOut.resize(end - aOut.constData());
}

void appendUtf8(QByteArray &aOut, QLatin1String aAscii)
{
  aOut.append(aAscii.data(), aAscii.size());
}

void appendEscaped(QByteArray &aOut, const QString &aText, bool aAttribute)
{
  const QChar *from = aText.constData();
  const QChar *const end = from + aText.size();
  for (const QChar *p = from; p < end; ++p) {
    const char16_t c = p->unicode();
    // Everything above '>' but the two non-characters passes as it is.
    if (c > u'>' && c < 0xFFFE)
      continue;
    QLatin1String entity; // empty: the character is left out
    switch (c) {
    case u'<':
      entity = QLatin1String("&lt;");
      break;
    case u'>':
      entity = QLatin1String("&gt;");
      break;
    case u'&':
      entity = QLatin1String("&amp;");
      break;
    case u'"':
      entity = QLatin1String("&quot;");
      break;
    case u'\t':
    case u'\n':
    case u'\r':
      // White space stays as it is in text, as a reference in attributes.
      if (!aAttribute)
        continue;
      entity = c == u'\t' ? QLatin1String("&#9;") : c == u'\n' ? QLatin1String("&#10;") : QLatin1String("&#13;");
      break;
    default:
      if (c >= 0x20 && c < 0xFFFE)
        continue;
      break;
    }
    appendUtf8(aOut, QStringView(from, p - from));
    appendUtf8(aOut, entity);
    from = p + 1;
  }
  appendUtf8(aOut, QStringView(from, end - from));
}

void writeNode(QByteArray &aOut, const XNode &aNode, const TFixedTexts &aFixed)
{
  if (aNode.NodeKind == XNode::kText) {
    appendEscaped(aOut, aNode.Text, false);
    return;
  }
  if (aNode.NodeKind == XNode::kFixed) {
    aOut.append(aFixed[size_t(aNode.Fixed)]);
    return;
  }
  aOut += '<';
  appendUtf8(aOut, aNode.Name);
  for (const auto &a : aNode.Attrs) {
    aOut += ' ';
    appendUtf8(aOut, a.first);
    aOut += "=\"";
    appendEscaped(aOut, a.second, true);
    aOut += '"';
  }
  if (aNode.Children.empty()) {
    aOut += "/>";
    return;
  }
  aOut += '>';
  for (const XNode &c : aNode.Children)
    writeNode(aOut, c, aFixed);
  aOut += "</";
  appendUtf8(aOut, aNode.Name);
  aOut += '>';
}

qsizetype sizeHint(const XNode &aNode, const TFixedTexts &aFixed)
{
  if (aNode.NodeKind == XNode::kFixed)
    return aFixed[size_t(aNode.Fixed)].size();
  qsizetype n = aNode.Text.size() + 2 * aNode.Name.size() + 5;
  for (const auto &a : aNode.Attrs)
    n += a.first.size() + a.second.size() + 4;
  for (const XNode &c : aNode.Children)
    n += sizeHint(c, aFixed);
  return n;
}

QByteArray writeXml(const XDocument &aDoc, const TFixedTexts &aFixed)
{
  QByteArray out;
  out.reserve(sizeHint(aDoc.Root, aFixed) + 64);
  out += aDoc.Standalone ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                         : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
  for (const XNode &c : aDoc.Root.Children)
    writeNode(out, c, aFixed);
  out += '\n';
  return out;
}

} // namespace QVDocMerge
