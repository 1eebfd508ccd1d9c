#include "DocumentMerge.h"

#include "DMUU.h"
#include "DMUValueRows.h"
#include "File_IO.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVExportRun.h"
#include "QVOpportunity.h"
#include "QVReaderLimits.h"
#include "QVHistory.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "RichTextRTF.h"
#include "CU.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// A small XML tree that keeps names, prefixes and attributes as they stand,
// so that a part written back differs from the template only where a
// merge changed it.

struct XNode
{
  // kFixed stands in a copy for a part of the main text no merge changes,
  // written once (Fixed is its index among the template's fixed parts).
  enum Kind { kElement, kText, kFixed };
  Kind NodeKind = kElement;
  int Fixed = -1;
  QString Name; // qualified, as written
  QList<QPair<QString, QString>> Attrs;
  QString Text;
  std::vector<XNode> Children;

  QString Attr(const QString &aName) const
  {
    for (const auto &a : Attrs)
      if (a.first == aName)
        return a.second;
    return {};
  }
  bool HasAttr(const QString &aName) const
  {
    for (const auto &a : Attrs)
      if (a.first == aName)
        return true;
    return false;
  }
  void SetAttr(const QString &aName, const QString &aValue)
  {
    for (auto &a : Attrs)
      if (a.first == aName) {
        a.second = aValue;
        return;
      }
    Attrs.append({aName, aValue});
  }
  QString LocalName() const { return Name.mid(Name.indexOf(QLatin1Char(':')) + 1); }
  XNode *Child(const QString &aName)
  {
    for (XNode &c : Children)
      if (c.NodeKind == kElement && c.Name == aName)
        return &c;
    return nullptr;
  }
  static XNode Elem(const QString &aName, const QList<QPair<QString, QString>> &aAttrs = {})
  {
    XNode n;
    n.Name = aName;
    n.Attrs = aAttrs;
    return n;
  }
  static XNode TextNode(const QString &aText)
  {
    XNode n;
    n.NodeKind = kText;
    n.Text = aText;
    return n;
  }
};

struct XDocument
{
  XNode Root; // holds the document element
  bool Standalone = false;
};

// The elements of a subtree, the node's own among them.
qint64 elementCount(const XNode &aNode)
{
  qint64 n = aNode.NodeKind == XNode::kElement ? 1 : 0;
  for (const XNode &c : aNode.Children)
    n += elementCount(c);
  return n;
}

// Called as an element ends, with the path of open elements from the
// document's root to it (the element last); it may replace the element.
using TElementEnd = std::function<void(const std::vector<XNode *> &aPath)>;
// Called with text that comes between elements, with the path of open
// elements; true when it took the text (it then makes no node).
using TTextSeen = std::function<bool(const std::vector<XNode *> &aPath, QStringView aText)>;

// The tree is copied, merged and written by recursion, so its depth is
// bounded where it is read.
// aHeld, when given, counts the elements the tree holds (a callback that
// folds elements away takes them off); the tree may hold no more than the
// element limit.
bool parseXml(const QByteArray &aData, XDocument &aDoc, QString &aError, const TElementEnd &aEnded = {},
              const TTextSeen &aText = {}, qint64 *aHeld = nullptr)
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

// Written parts are kept as UTF-8, the form they are stored in: half the
// room of the text they were made from.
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

// Escapes as the stream writer does: markup characters and the quote as
// entities, white space in attributes as character references, and
// characters XML 1.0 cannot hold left out.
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

// The written text of the main text's fixed parts, by index.
// They stand end to end in one buffer: tens of thousands of small texts
// kept apart would each cost a block of their own and scatter the heap.
class TFixedTexts
{
public:
  QByteArrayView operator[](size_t aIndex) const
  {
    const qsizetype from = aIndex == 0 ? 0 : fEnds[aIndex - 1];
    return QByteArrayView(fBytes.constData() + from, fEnds[aIndex] - from);
  }
  size_t size() const { return fEnds.size(); }
  void reserve(qsizetype aBytes) { fBytes.reserve(aBytes); }
  void push_back(QByteArrayView aText)
  {
    fBytes.append(aText.data(), aText.size());
    fEnds.push_back(fBytes.size());
  }
  // More text at the end of the last part.
  void append(QByteArrayView aText)
  {
    fBytes.append(aText.data(), aText.size());
    fEnds.back() = fBytes.size();
  }
  // The last two parts become one.
  void joinLast() { fEnds.erase(fEnds.end() - 2); }
  void clear()
  {
    fBytes = QByteArray();
    std::vector<qsizetype>().swap(fEnds);
  }

private:
  QByteArray fBytes;
  std::vector<qsizetype> fEnds;
};

// Written straight into text: the stream writer's bytes, at a fraction of
// its cost over the many copies of a long merge.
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

QByteArray writeXml(const XDocument &aDoc, const TFixedTexts &aFixed = {})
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

// ---------------------------------------------------------------------------
// What differs between the two formats.

struct TDialect
{
  bool Odf = false;
  bool IsParagraph(const XNode &aNode) const
  {
    if (aNode.NodeKind != XNode::kElement)
      return false;
    return Odf ? (aNode.Name == QLatin1String("text:p") || aNode.Name == QLatin1String("text:h"))
               : aNode.Name == QLatin1String("w:p");
  }
  bool IsCell(const XNode &aNode) const
  {
    return aNode.Name == (Odf ? QLatin1String("table:table-cell") : QLatin1String("w:tc"));
  }
};

// Elements that make a paragraph more than its text: a drawing, a tab, a
// break, a field, a note.
bool isContentElement(const XNode &aNode)
{
  static const QSet<QString> names{
      QStringLiteral("drawing"), QStringLiteral("pict"),      QStringLiteral("object"),
      QStringLiteral("tab"),     QStringLiteral("br"),        QStringLiteral("sym"),
      QStringLiteral("fldChar"), QStringLiteral("instrText"), QStringLiteral("fldSimple"),
      QStringLiteral("footnoteReference"), QStringLiteral("endnoteReference"), QStringLiteral("ptab"),
      QStringLiteral("frame"),   QStringLiteral("line-break"), QStringLiteral("note"),
      QStringLiteral("image"),   QStringLiteral("p"),          QStringLiteral("h")};
  return aNode.NodeKind == XNode::kElement && names.contains(aNode.LocalName());
}

bool hasContent(const XNode &aNode)
{
  for (const XNode &c : aNode.Children) {
    if (c.NodeKind != XNode::kElement)
      continue;
    if (isContentElement(c) || hasContent(c))
      return true;
  }
  return false;
}

// The places of a paragraph that hold its text, in reading order: a Word
// paragraph's text is in its w:t elements (not its field instructions), an
// OpenDocument paragraph's in its text nodes. Nested paragraphs (text
// boxes) are collected apart.
struct TSlot
{
  XNode *TextNode;
  XNode *Holder; // the w:t, or null
};

void collectSlots(XNode &aNode, const TDialect &aDialect, std::vector<TSlot> &aSlots, std::vector<XNode *> *aNested)
{
  for (XNode &c : aNode.Children) {
    if (c.NodeKind == XNode::kText) {
      if (aDialect.Odf)
        aSlots.push_back({&c, nullptr});
      continue;
    }
    if (aDialect.IsParagraph(c)) {
      if (aNested)
        aNested->push_back(&c);
      continue;
    }
    if (!aDialect.Odf && c.Name == QLatin1String("w:t")) {
      if (c.Children.empty() || c.Children.front().NodeKind != XNode::kText)
        c.Children.insert(c.Children.begin(), XNode::TextNode(QString()));
      aSlots.push_back({&c.Children.front(), &c});
      continue;
    }
    collectSlots(c, aDialect, aSlots, aNested);
  }
}

QString paragraphText(XNode &aPara, const TDialect &aDialect)
{
  std::vector<TSlot> slots;
  collectSlots(aPara, aDialect, slots, nullptr);
  QString text;
  for (const TSlot &s : slots)
    text += s.TextNode->Text;
  return text;
}

// The text collectSlots finds, read without making the empty places it
// makes for merged text: the tree it reads stays as it is.
void readSlots(const XNode &aNode, const TDialect &aDialect, QString &aText, std::vector<const XNode *> &aNested)
{
  for (const XNode &c : aNode.Children) {
    if (c.NodeKind == XNode::kText) {
      if (aDialect.Odf)
        aText += c.Text;
      continue;
    }
    if (aDialect.IsParagraph(c)) {
      aNested.push_back(&c);
      continue;
    }
    if (!aDialect.Odf && c.Name == QLatin1String("w:t")) {
      if (!c.Children.empty() && c.Children.front().NodeKind == XNode::kText)
        aText += c.Children.front().Text;
      continue;
    }
    readSlots(c, aDialect, aText, aNested);
  }
}

// A paragraph's text, then that of the paragraphs inside it (text boxes,
// notes), each on a line of its own.
void paragraphAllText(const XNode &aPara, const TDialect &aDialect, QString &aText)
{
  std::vector<const XNode *> nested;
  readSlots(aPara, aDialect, aText, nested);
  aText += QLatin1Char('\n');
  for (const XNode *n : nested)
    paragraphAllText(*n, aDialect, aText);
}

void allText(const XNode &aNode, const TDialect &aDialect, QString &aText)
{
  for (const XNode &c : aNode.Children) {
    if (c.NodeKind != XNode::kElement)
      continue;
    if (aDialect.IsParagraph(c)) {
      paragraphAllText(c, aDialect, aText);
    } else {
      allText(c, aDialect, aText);
    }
  }
}

// Whatever looks like a merge code and is none of aKnown, once each in the
// order of the text: a misspelt or renamed code stays in every copy as
// written.
QStringList unknownCodes(const QString &aText, const QStringList &aKnown)
{
  static const QRegularExpression code(QStringLiteral("\\{\\*[^{}\\n]{1,250}?\\*\\}"));
  QStringList out;
  for (auto it = code.globalMatch(aText); it.hasNext();) {
    const QString c = it.next().captured(0);
    if (!aKnown.contains(c) && !out.contains(c))
      out << c;
  }
  return out;
}

// The parts beside the main text that can hold text of their own: the
// header, footer, footnote and endnote parts of Word, the master pages'
// headers and footers of OpenDocument.
bool sidePart(const QString &aName, bool aOdf)
{
  if (aOdf)
    return aName == QLatin1String("styles.xml");
  static const QRegularExpression word(QStringLiteral("^word/(header|footer)\\d*\\.xml$|^word/(foot|end)notes\\.xml$"));
  return word.match(aName).hasMatch();
}

// Plain text a document can hold: line ends become one carriage return
// each (a line break when written), characters XML cannot carry go.
QString cleanValue(const QString &aValue)
{
  // Most values are plain text already: no line ends, nothing to leave out.
  bool plain = true;
  for (const QChar c : aValue) {
    const char16_t u = c.unicode();
    if (u < 0x20 ? u != 0x9 : (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE) {
      plain = false;
      break;
    }
  }
  if (plain)
    return aValue;
  QString v = aValue;
  v.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  v.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  // A vertical tab is a word processor's manual line break; a form feed
  // (its page break) keeps at least its break, since a page break inside
  // a paragraph is more than a letter's text run can carry.
  v.replace(QChar(0x0B), QLatin1Char('\r'));
  v.replace(QChar(0x0C), QLatin1Char('\r'));
  QString out;
  out.reserve(v.size());
  for (int i = 0; i < v.size(); ++i) {
    const QChar c = v.at(i);
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < v.size() && v.at(i + 1).isLowSurrogate()) {
      out += c;
      out += v.at(++i);
      continue;
    }
    if (c.isSurrogate())
      continue;
    if (u == 0x9 || u == 0xD || (u >= 0x20 && u <= 0xFFFD))
      out += c;
  }
  return out;
}

// One record's values and what became of them in a copy.
struct TValues
{
  QList<QPair<QString, QString>> Codes; // code, value (cleaned)
  bool AllBraced = false;               // every code begins with "{*"
};

// Replaces the codes of one paragraph in one left-to-right pass, so a
// value is never searched again for codes; gives true when a code with an
// empty value was taken out.
bool replaceInParagraph(std::vector<TSlot> &aSlots, const TValues &aValues)
{
  if (aSlots.empty())
    return false;
  // Most paragraphs hold no code at all.
  bool mayHold = false;
  for (const TSlot &s : aSlots)
    mayHold = mayHold || s.TextNode->Text.contains(QLatin1Char('{')) || s.TextNode->Text.contains(QLatin1Char('*'));
  if (!mayHold)
    return false;
  bool removedEmpty = false;
  int cursor = 0;
  for (;;) {
    QString full;
    std::vector<int> starts;
    for (const TSlot &s : aSlots) {
      starts.push_back(full.size());
      full += s.TextNode->Text;
    }
    int best = -1;
    int which = -1;
    if (aValues.AllBraced) {
      // Every code begins with "{*": the first of them that starts at the
      // first such place is the one the search by code would find.
      for (qsizetype pos = full.indexOf(QLatin1String("{*"), cursor); pos >= 0 && which < 0;
           pos = full.indexOf(QLatin1String("{*"), pos + 1))
        for (int c = 0; c < aValues.Codes.size(); ++c)
          if (QStringView(full).mid(pos).startsWith(aValues.Codes[c].first)) {
            best = int(pos);
            which = c;
            break;
          }
    } else {
      for (int c = 0; c < aValues.Codes.size(); ++c) {
        const int pos = full.indexOf(aValues.Codes[c].first, cursor);
        if (pos >= 0 && (best < 0 || pos < best)) {
          best = pos;
          which = c;
        }
      }
    }
    if (which < 0)
      return removedEmpty;
    const QString &code = aValues.Codes[which].first;
    const QString &value = aValues.Codes[which].second;
    const int end = best + code.size();
    auto slotOf = [&](int aPos) {
      int i = int(aSlots.size()) - 1;
      while (i > 0 && (starts[i] > aPos || aSlots[i].TextNode->Text.isEmpty()))
        --i;
      return i;
    };
    const int i = slotOf(best);
    const int j = slotOf(end - 1);
    QString &first = aSlots[i].TextNode->Text;
    const QString tail = i == j ? first.mid(end - starts[i]) : QString();
    first = first.left(best - starts[i]) + value + tail;
    if (aSlots[i].Holder)
      aSlots[i].Holder->SetAttr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    for (int k = i + 1; k < j; ++k)
      aSlots[k].TextNode->Text.clear();
    if (j > i)
      aSlots[j].TextNode->Text = aSlots[j].TextNode->Text.mid(end - starts[j]);
    if (value.isEmpty())
      removedEmpty = true;
    cursor = best + value.size();
  }
}

// Merges the codes into every paragraph under aNode and drops the
// paragraphs that held nothing but codes with empty values.
void mergeTree(XNode &aNode, const TDialect &aDialect, const TValues &aValues)
{
  for (size_t i = 0; i < aNode.Children.size();) {
    XNode &c = aNode.Children[i];
    if (c.NodeKind != XNode::kElement) {
      ++i;
      continue;
    }
    if (!aDialect.IsParagraph(c)) {
      mergeTree(c, aDialect, aValues);
      ++i;
      continue;
    }
    std::vector<TSlot> slots;
    std::vector<XNode *> nested;
    collectSlots(c, aDialect, slots, &nested);
    const bool removedEmpty = replaceInParagraph(slots, aValues);
    for (XNode *n : nested) {
      XNode holder;
      holder.Children.push_back(std::move(*n));
      mergeTree(holder, aDialect, aValues);
      *n = holder.Children.empty() ? XNode::Elem(aDialect.Odf ? QStringLiteral("text:p") : QStringLiteral("w:p"))
                                   : std::move(holder.Children.front());
    }
    bool drop = removedEmpty && paragraphText(c, aDialect).trimmed().isEmpty() && !hasContent(c);
    if (drop && aDialect.IsCell(aNode)) {
      int paragraphs = 0;
      for (const XNode &s : aNode.Children)
        paragraphs += aDialect.IsParagraph(s) ? 1 : 0;
      drop = paragraphs > 1; // a cell keeps one paragraph
    }
    if (drop)
      aNode.Children.erase(aNode.Children.begin() + long(i));
    else
      ++i;
  }
}

// Carriage returns left by values become line breaks of the format.
void writeLineBreaks(XNode &aNode, const TDialect &aDialect)
{
  for (size_t i = 0; i < aNode.Children.size(); ++i) {
    XNode &c = aNode.Children[i];
    if (aDialect.Odf && c.NodeKind == XNode::kText && c.Text.contains(QLatin1Char('\r'))) {
      const QStringList parts = c.Text.split(QLatin1Char('\r'));
      std::vector<XNode> repl;
      for (int p = 0; p < parts.size(); ++p) {
        if (p > 0)
          repl.push_back(XNode::Elem(QStringLiteral("text:line-break")));
        if (!parts[p].isEmpty())
          repl.push_back(XNode::TextNode(parts[p]));
      }
      aNode.Children.erase(aNode.Children.begin() + long(i));
      aNode.Children.insert(aNode.Children.begin() + long(i), repl.begin(), repl.end());
      i += repl.size() - 1;
      continue;
    }
    if (!aDialect.Odf && c.NodeKind == XNode::kElement && c.Name == QLatin1String("w:t") && !c.Children.empty() &&
        c.Children.front().NodeKind == XNode::kText && c.Children.front().Text.contains(QLatin1Char('\r'))) {
      const XNode model = c;
      const QStringList parts = c.Children.front().Text.split(QLatin1Char('\r'));
      std::vector<XNode> repl;
      for (int p = 0; p < parts.size(); ++p) {
        if (p > 0)
          repl.push_back(XNode::Elem(QStringLiteral("w:br")));
        XNode t = model;
        t.Children.front().Text = parts[p];
        repl.push_back(std::move(t));
      }
      aNode.Children.erase(aNode.Children.begin() + long(i));
      aNode.Children.insert(aNode.Children.begin() + long(i), repl.begin(), repl.end());
      i += repl.size() - 1;
      continue;
    }
    if (c.NodeKind == XNode::kElement)
      writeLineBreaks(c, aDialect);
  }
}

// OpenDocument collapses runs of white space in text and drops it at a
// paragraph's ends; a value's tabs, repeated blanks and blanks at the ends
// of a run of text are written as the format's own elements so they stay.
bool needsOdfSpaces(const QString &aValue)
{
  return aValue.contains(QLatin1String("  ")) || aValue.contains(QLatin1Char('\t')) ||
         aValue.startsWith(QLatin1Char(' ')) || aValue.endsWith(QLatin1Char(' '));
}

void writeOdfSpaces(XNode &aNode)
{
  for (size_t i = 0; i < aNode.Children.size(); ++i) {
    XNode &c = aNode.Children[i];
    if (c.NodeKind == XNode::kElement) {
      writeOdfSpaces(c);
      continue;
    }
    if (c.NodeKind != XNode::kText || !needsOdfSpaces(c.Text))
      continue;
    std::vector<XNode> repl;
    QString run;
    const QString text = c.Text;
    for (int k = 0; k < text.size(); ++k) {
      const QChar ch = text.at(k);
      if (ch == QLatin1Char('\t')) {
        if (!run.isEmpty())
          repl.push_back(XNode::TextNode(run));
        run.clear();
        repl.push_back(XNode::Elem(QStringLiteral("text:tab")));
      } else if (ch == QLatin1Char(' ') && (k == 0 || k + 1 == text.size() || text.at(k + 1) == QLatin1Char(' '))) {
        int n = 0;
        while (k + 1 < text.size() && text.at(k + 1) == QLatin1Char(' ')) {
          ++n;
          ++k;
        }
        // Inside the text one blank stays a blank before the element; at
        // either end every blank goes into it.
        const bool edge = k - n == 0 || k + 1 == text.size();
        if (!edge)
          run += QLatin1Char(' ');
        if (!run.isEmpty())
          repl.push_back(XNode::TextNode(run));
        run.clear();
        const int count = edge ? n + 1 : n;
        repl.push_back(count == 1 ? XNode::Elem(QStringLiteral("text:s"))
                                  : XNode::Elem(QStringLiteral("text:s"), {{QStringLiteral("text:c"), QString::number(count)}}));
      } else {
        run += ch;
      }
    }
    if (!run.isEmpty())
      repl.push_back(XNode::TextNode(run));
    aNode.Children.erase(aNode.Children.begin() + long(i));
    aNode.Children.insert(aNode.Children.begin() + long(i), repl.begin(), repl.end());
    i += repl.size() - 1;
  }
}

// Bookmark and drawing ids must stay unique in the result: copy k moves
// them by k times the template's highest id plus one.
void maxIds(const XNode &aNode, int &aBookmark, int &aDrawing)
{
  if (aNode.NodeKind != XNode::kElement)
    return;
  if (aNode.Name == QLatin1String("w:bookmarkStart") || aNode.Name == QLatin1String("w:bookmarkEnd"))
    aBookmark = std::max(aBookmark, aNode.Attr(QStringLiteral("w:id")).toInt());
  else if (aNode.Name == QLatin1String("wp:docPr"))
    aDrawing = std::max(aDrawing, aNode.Attr(QStringLiteral("id")).toInt());
  for (const XNode &c : aNode.Children)
    maxIds(c, aBookmark, aDrawing);
}

void shiftIds(XNode &aNode, int aBookmarkShift, int aDrawingShift)
{
  if (aNode.NodeKind != XNode::kElement)
    return;
  if (aNode.Name == QLatin1String("w:bookmarkStart") || aNode.Name == QLatin1String("w:bookmarkEnd")) {
    if (aNode.HasAttr(QStringLiteral("w:id")))
      aNode.SetAttr(QStringLiteral("w:id"),
                    QString::number(aNode.Attr(QStringLiteral("w:id")).toInt() + aBookmarkShift));
  } else if (aNode.Name == QLatin1String("wp:docPr")) {
    aNode.SetAttr(QStringLiteral("id"), QString::number(aNode.Attr(QStringLiteral("id")).toInt() + aDrawingShift));
  }
  for (XNode &c : aNode.Children)
    shiftIds(c, aBookmarkShift, aDrawingShift);
}

// A part of the main text is the same in every copy when no code can be in
// it and nothing a copy renumbers or rewrites is: no "{" or "*", no
// carriage return, tab or repeated blank in its text, no bookmark or
// drawing id.
bool isFixedPart(const XNode &aNode)
{
  if (aNode.NodeKind == XNode::kText)
    return !aNode.Text.contains(QLatin1Char('{')) && !aNode.Text.contains(QLatin1Char('*')) &&
           !aNode.Text.contains(QLatin1Char('\r')) && !aNode.Text.contains(QLatin1Char('\t')) &&
           !aNode.Text.contains(QLatin1String("  "));
  if (aNode.NodeKind != XNode::kElement || aNode.Name == QLatin1String("w:bookmarkStart") ||
      aNode.Name == QLatin1String("w:bookmarkEnd") || aNode.Name == QLatin1String("wp:docPr") ||
      aNode.Name == QLatin1String("w:footnoteReference") || aNode.Name == QLatin1String("w:endnoteReference") ||
      aNode.Name == QLatin1String("w:sectPr"))
    return false; // each copy numbers these, or refers to a note, header or footer of its own
  for (const XNode &c : aNode.Children)
    if (!isFixedPart(c))
      return false;
  return true;
}

// Where the copied main text sits in a part, and what stays once around it.
struct TBody
{
  XNode *Container = nullptr;
  std::vector<XNode> Head; // OpenDocument declarations
  std::vector<XNode> Main;
  std::vector<XNode> Tail; // Word's section properties
};

bool splitBody(XDocument &aDoc, const TDialect &aDialect, TBody &aBody)
{
  XNode *top = aDoc.Root.Children.empty() ? nullptr : &aDoc.Root.Children.front();
  for (XNode &c : aDoc.Root.Children)
    if (c.NodeKind == XNode::kElement)
      top = &c;
  if (!top)
    return false;
  if (aDialect.Odf) {
    XNode *body = top->Child(QStringLiteral("office:body"));
    aBody.Container = body ? body->Child(QStringLiteral("office:text")) : nullptr;
  } else {
    aBody.Container = top->Child(QStringLiteral("w:body"));
  }
  if (!aBody.Container)
    return false;
  std::vector<XNode> all = std::move(aBody.Container->Children);
  aBody.Container->Children.clear();
  size_t first = 0;
  if (aDialect.Odf)
    while (first < all.size() &&
           (all[first].NodeKind == XNode::kText || all[first].Name.endsWith(QLatin1String("-decls")) ||
            all[first].Name == QLatin1String("office:forms") ||
            all[first].Name == QLatin1String("text:tracked-changes")))
      aBody.Head.push_back(std::move(all[first++]));
  size_t last = all.size();
  if (!aDialect.Odf)
    while (last > first && (all[last - 1].NodeKind == XNode::kText || all[last - 1].Name == QLatin1String("w:sectPr")))
      --last;
  for (size_t i = first; i < last; ++i)
    aBody.Main.push_back(std::move(all[i]));
  for (size_t i = last; i < all.size(); ++i)
    aBody.Tail.push_back(std::move(all[i]));
  return true;
}

// A page break before a copy: Word gets a break run at the start of the
// copy's first paragraph; OpenDocument a paragraph style that breaks
// before, made from the first paragraph's own style.
class TPageBreaks
{
public:
  TPageBreaks(const TDialect &aDialect, XDocument &aDoc) : fDialect(aDialect)
  {
    if (!aDoc.Root.Children.empty())
      for (XNode &c : aDoc.Root.Children)
        if (c.NodeKind == XNode::kElement)
          fStyles = c.Child(QStringLiteral("office:automatic-styles"));
  }
  // Only for OpenDocument: a part without automatic styles gets them.
  void EnsureStyles(XDocument &aDoc)
  {
    if (!fDialect.Odf || fStyles)
      return;
    for (XNode &c : aDoc.Root.Children)
      if (c.NodeKind == XNode::kElement) {
        auto at = c.Children.begin();
        for (; at != c.Children.end(); ++at)
          if (at->Name == QLatin1String("office:body"))
            break;
        const long index = at - c.Children.begin();
        c.Children.insert(at, XNode::Elem(QStringLiteral("office:automatic-styles")));
        fStyles = &c.Children[size_t(index)];
        return;
      }
  }

  void Insert(std::vector<XNode> &aCopy)
  {
    if (!fDialect.Odf) {
      XNode run = XNode::Elem(QStringLiteral("w:r"));
      run.Children.push_back(XNode::Elem(QStringLiteral("w:br"), {{QStringLiteral("w:type"), QStringLiteral("page")}}));
      for (XNode &n : aCopy) {
        if (n.NodeKind != XNode::kElement)
          continue;
        if (fDialect.IsParagraph(n)) {
          auto at = n.Children.begin();
          if (at != n.Children.end() && at->Name == QLatin1String("w:pPr"))
            ++at;
          n.Children.insert(at, run);
          return;
        }
        break;
      }
      XNode para = XNode::Elem(QStringLiteral("w:p"));
      para.Children.push_back(run);
      aCopy.insert(aCopy.begin(), para);
      return;
    }
    InsertMasterPage(aCopy, QString());
  }

  // OpenDocument: the copy starts a page of the given master page (a new
  // page too); with none, a page of the same master page.
  void InsertMasterPage(std::vector<XNode> &aCopy, const QString &aMaster)
  {
    for (XNode &n : aCopy) {
      if (n.NodeKind != XNode::kElement)
        continue;
      if (fDialect.IsParagraph(n)) {
        n.SetAttr(QStringLiteral("text:style-name"), breakStyle(n.Attr(QStringLiteral("text:style-name")), aMaster));
        return;
      }
      break;
    }
    aCopy.insert(aCopy.begin(), XNode::Elem(QStringLiteral("text:p"),
                                            {{QStringLiteral("text:style-name"), breakStyle(QString(), aMaster)}}));
  }

private:
  QString breakStyle(const QString &aStyle, const QString &aMaster)
  {
    auto found = fMade.find(aStyle);
    if (aMaster.isEmpty() && found != fMade.end())
      return found->second;
    const QString name = aMaster.isEmpty() ? QStringLiteral("QVPageBreak%1").arg(fMade.size() + 1)
                                           : QStringLiteral("QVPageOf") + aMaster;
    XNode style;
    XNode *automatic = nullptr;
    for (XNode &s : fStyles->Children)
      if (s.NodeKind == XNode::kElement && s.Attr(QStringLiteral("style:name")) == aStyle && !aStyle.isEmpty())
        automatic = &s;
    if (automatic) {
      style = *automatic;
    } else {
      style = XNode::Elem(QStringLiteral("style:style"), {{QStringLiteral("style:family"), QStringLiteral("paragraph")}});
      if (!aStyle.isEmpty())
        style.SetAttr(QStringLiteral("style:parent-style-name"), aStyle);
    }
    style.SetAttr(QStringLiteral("style:name"), name);
    XNode *props = style.Child(QStringLiteral("style:paragraph-properties"));
    if (!props) {
      style.Children.insert(style.Children.begin(), XNode::Elem(QStringLiteral("style:paragraph-properties")));
      props = &style.Children.front();
    }
    if (aMaster.isEmpty())
      props->SetAttr(QStringLiteral("fo:break-before"), QStringLiteral("page"));
    else
      style.SetAttr(QStringLiteral("style:master-page-name"), aMaster);
    fStyles->Children.push_back(std::move(style));
    if (aMaster.isEmpty())
      fMade[aStyle] = name;
    return name;
  }

  const TDialect &fDialect;
  XNode *fStyles = nullptr;
  std::map<QString, QString> fMade;
};

// ---------------------------------------------------------------------------
// Zip archives.

struct TEntry
{
  TEntry() = default;
  TEntry(QString aName, QByteArray aData) : Name(std::move(aName)), Data(std::move(aData)) {}

  QString Name;
  // The part unpacked, once something reads it (Loaded). A part of the
  // template nothing reads is never held: it is copied into the result as
  // it lies packed in the template (Source).
  QByteArray Data;
  bool Loaded = true;
  QString Source;
  // Written after Data, then More: the merged main text goes out in its
  // pieces (the copies from the file they were spooled to), never put
  // together in memory.
  QIODevice *Spool = nullptr;
  std::vector<QByteArray> More;
};

// The part's bytes, unpacked from the template when first asked for (the
// template's limits were checked on them as it was opened; a file changed
// since gives no more than the limit of a part).
QByteArray &load(TEntry &aEntry)
{
  if (aEntry.Loaded)
    return aEntry.Data;
  aEntry.Loaded = true;
  QuaZip zip(aEntry.Source);
  if (zip.open(QuaZip::mdUnzip) && zip.setCurrentFile(aEntry.Name, QuaZip::csSensitive)) {
    QuaZipFile file(&zip);
    const qint64 max = QVReaderLimits::DocumentPart.Value();
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    if (file.open(QIODevice::ReadOnly))
      for (qint64 n; aEntry.Data.size() < max && (n = file.read(chunk.data(), chunk.size())) > 0;)
        aEntry.Data.append(chunk.constData(), n);
  }
  return aEntry.Data;
}

// A part read and left as it was goes back to being copied packed.
void unload(TEntry &aEntry)
{
  if (aEntry.Source.isEmpty())
    return;
  aEntry.Data = QByteArray();
  aEntry.Loaded = false;
}

// The text allText gives for a part, read as a stream: a header or a note
// part is searched for codes without a tree of its elements.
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

// Word headers and footers that hold codes: every copy becomes a section
// of its own, whose headers and footers are merged copies of the
// template's, each with its own relationship and content type.
class TCopySections
{
public:
  bool Active() const { return !fParts.empty(); }
  // The text of the parts merged per copy, where codes are looked for too.
  const QString &Text() const { return fText; }
  // True for a part merged per copy.
  bool Merges(const QString &aEntryName) const
  {
    for (const TPart &p : fParts)
      if (aEntryName == QStringLiteral("word/") + p.Target)
        return true;
    return false;
  }

  // aMain: the body's paragraphs, whose section breaks refer to headers
  // and footers of their own; aTail: the body's final section properties.
  void Prepare(std::vector<TEntry> &aEntries, const std::vector<XNode> &aMain, const std::vector<XNode> &aTail,
               const TDialect &aDialect)
  {
    if (aDialect.Odf)
      return;
    for (const XNode &n : aTail)
      if (n.NodeKind == XNode::kElement && n.Name == QLatin1String("w:sectPr"))
        fSect = n;
    std::vector<const XNode *> sects{&fSect};
    for (const XNode &n : aMain)
      innerSections(n, sects);
    fInner = sects.size() > 1;
    XDocument rels;
    QString error;
    TEntry *relsEntry = find(aEntries, QStringLiteral("word/_rels/document.xml.rels"));
    TEntry *types = find(aEntries, QStringLiteral("[Content_Types].xml"));
    if (fSect.Name.isEmpty() || !relsEntry || !types || !parseXml(load(*relsEntry), rels, error))
      return;
    XDocument typeDoc;
    parseXml(load(*types), typeDoc, error);
    QSet<QString> seen; // sections may share a header
    for (const XNode *sect : sects)
      for (const XNode &ref : sect->Children) {
        if (!isReference(ref))
          continue;
        TPart part;
        part.IdAttr = idAttr(ref);
        part.RelId = ref.Attr(part.IdAttr);
        if (seen.contains(part.IdAttr + QLatin1Char(' ') + part.RelId))
          continue;
        seen.insert(part.IdAttr + QLatin1Char(' ') + part.RelId);
        for (const XNode &r : rels.Root.Children.empty() ? std::vector<XNode>() : rels.Root.Children.front().Children)
          if (r.NodeKind == XNode::kElement && r.Attr(QStringLiteral("Id")) == part.RelId) {
            part.Type = r.Attr(QStringLiteral("Type"));
            part.Target = r.Attr(QStringLiteral("Target"));
          }
        if (part.IdAttr.isEmpty() || part.Target.isEmpty() || part.Target.contains(QLatin1Char('/')))
          continue;
        TEntry *e = find(aEntries, QStringLiteral("word/") + part.Target);
        if (!e)
          continue;
        const bool wasLoaded = e->Loaded;
        const QString text = partText(load(*e), aDialect.Odf);
        if (!text.contains(QLatin1String("{*"))) {
          if (!wasLoaded)
            unload(*e);
          continue;
        }
        fText += text;
        part.Data = e->Data;
        if (TEntry *own = find(aEntries, QStringLiteral("word/_rels/") + part.Target + QStringLiteral(".rels")))
          part.Rels = load(*own);
        for (const XNode &t :
             typeDoc.Root.Children.empty() ? std::vector<XNode>() : typeDoc.Root.Children.front().Children)
          if (t.NodeKind == XNode::kElement &&
              t.Attr(QStringLiteral("PartName")) == QStringLiteral("/word/") + part.Target)
            part.ContentType = t.Attr(QStringLiteral("ContentType"));
        if (!part.ContentType.isEmpty())
          fParts.push_back(std::move(part));
      }
  }

  // The final section properties of copy aCopy (from 0): the template's,
  // its headers and footers that hold codes merged by aMerge. The section
  // breaks within the copy's paragraphs aCopyMain are made to refer to
  // merged headers and footers of the copy's own too.
  template <typename TMerge> XNode ForCopy(int aCopy, std::vector<XNode> &aCopyMain, TMerge aMerge)
  {
    XNode sect = fSect;
    std::vector<XNode *> sects{&sect};
    if (fInner)
      for (XNode &n : aCopyMain)
        innerSections(n, sects);
    for (size_t j = 0; j < fParts.size(); ++j) {
      const TPart &p = fParts[j];
      XDocument doc;
      QString error;
      if (!parseXml(p.Data, doc, error))
        continue;
      aMerge(doc.Root);
      const QString target =
          p.Target.left(p.Target.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("-copy%1.xml").arg(aCopy + 1);
      const QString id = QStringLiteral("rIdQvCopy%1x%2").arg(aCopy + 1).arg(j);
      fAdded.push_back({QStringLiteral("word/") + target, writeXml(doc)});
      if (!p.Rels.isEmpty())
        fAdded.push_back({QStringLiteral("word/_rels/") + target + QStringLiteral(".rels"), p.Rels});
      fRelationships += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                            .arg(id, p.Type.toHtmlEscaped(), target.toHtmlEscaped());
      fOverrides += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"%2\"/>")
                        .arg(target.toHtmlEscaped(), p.ContentType.toHtmlEscaped());
      for (XNode *s : sects)
        for (XNode &ref : s->Children)
          if (isReference(ref) && ref.HasAttr(p.IdAttr) && ref.Attr(p.IdAttr) == p.RelId)
            ref.SetAttr(p.IdAttr, id);
    }
    return sect;
  }

  // Ends a copy's section after its last paragraph.
  static void EndSection(std::vector<XNode> &aCopy, XNode aSect, const std::function<XNode(int)> &aFixedForm)
  {
    XNode *last = nullptr;
    for (auto it = aCopy.rbegin(); it != aCopy.rend() && !last; ++it)
      if (it->NodeKind != XNode::kText)
        last = &*it;
    if (last && last->NodeKind == XNode::kFixed)
      *last = aFixedForm(last->Fixed);
    if (!last || last->Name != QLatin1String("w:p")) {
      aCopy.push_back(XNode::Elem(QStringLiteral("w:p")));
      last = &aCopy.back();
    }
    XNode *pPr = last->Child(QStringLiteral("w:pPr"));
    if (pPr && pPr->Child(QStringLiteral("w:sectPr"))) {
      // The last paragraph ends a section of the template already.
      aCopy.push_back(XNode::Elem(QStringLiteral("w:p")));
      last = &aCopy.back();
      pPr = nullptr;
    }
    if (!pPr) {
      last->Children.insert(last->Children.begin(), XNode::Elem(QStringLiteral("w:pPr")));
      pPr = &last->Children.front();
    }
    pPr->Children.push_back(std::move(aSect));
  }

  // The new parts, their relationships and content types into the package.
  void Finish(std::vector<TEntry> &aEntries)
  {
    if (TEntry *rels = find(aEntries, QStringLiteral("word/_rels/document.xml.rels")); rels && !fRelationships.isEmpty())
      load(*rels).replace("</Relationships>", fRelationships.toUtf8() + "</Relationships>");
    if (TEntry *types = find(aEntries, QStringLiteral("[Content_Types].xml")); types && !fOverrides.isEmpty())
      load(*types).replace("</Types>", fOverrides.toUtf8() + "</Types>");
    for (TEntry &e : fAdded)
      aEntries.push_back(std::move(e));
    fAdded.clear();
  }

private:
  struct TPart
  {
    QString IdAttr, RelId, Type, Target, ContentType;
    QByteArray Data, Rels;
  };

  static TEntry *find(std::vector<TEntry> &aEntries, const QString &aName)
  {
    for (TEntry &e : aEntries)
      if (e.Name == aName)
        return &e;
    return nullptr;
  }
  static bool isReference(const XNode &aNode)
  {
    return aNode.NodeKind == XNode::kElement &&
           (aNode.Name == QLatin1String("w:headerReference") || aNode.Name == QLatin1String("w:footerReference"));
  }
  // The section breaks of a body element: in a paragraph's properties, or
  // in the paragraphs of a content control around them.
  template <typename TNode, typename TList> static void innerSections(TNode &aNode, TList &aSects)
  {
    if (aNode.NodeKind != XNode::kElement)
      return;
    if (aNode.Name == QLatin1String("w:p")) {
      for (auto &pPr : aNode.Children)
        if (pPr.NodeKind == XNode::kElement && pPr.Name == QLatin1String("w:pPr"))
          for (auto &s : pPr.Children)
            if (s.NodeKind == XNode::kElement && s.Name == QLatin1String("w:sectPr"))
              aSects.push_back(&s);
    } else if (aNode.Name == QLatin1String("w:sdt")) {
      for (auto &content : aNode.Children)
        if (content.NodeKind == XNode::kElement && content.Name == QLatin1String("w:sdtContent"))
          for (auto &c : content.Children)
            innerSections(c, aSects);
    }
  }
  static QString idAttr(const XNode &aRef)
  {
    for (const auto &a : aRef.Attrs)
      if (a.first.endsWith(QLatin1String(":id")))
        return a.first;
    return {};
  }

  XNode fSect;
  bool fInner = false; // the template has more than one section
  QString fText;
  std::vector<TPart> fParts;
  std::vector<TEntry> fAdded;
  QString fRelationships, fOverrides;
};

// Word footnotes and endnotes that hold codes: every copy refers to merged
// copies of its own, numbered after the template's notes.
class TCopyNotes
{
public:
  bool Active() const { return fActive; }
  bool Merges(const QString &aEntryName) const
  {
    for (const TPart &p : fParts)
      if (p.Active && p.Name == aEntryName)
        return true;
    return false;
  }
  const QString &Text() const { return fText; }

  void Prepare(std::vector<TEntry> &aEntries, const TDialect &aDialect)
  {
    if (aDialect.Odf)
      return;
    const struct
    {
      const char *Name, *Note, *Reference;
    } kinds[] = {{"word/footnotes.xml", "w:footnote", "w:footnoteReference"},
                 {"word/endnotes.xml", "w:endnote", "w:endnoteReference"}};
    for (const auto &k : kinds) {
      TPart part;
      part.Name = QString::fromLatin1(k.Name);
      part.Note = QString::fromLatin1(k.Note);
      part.Reference = QString::fromLatin1(k.Reference);
      QString error;
      TEntry *e = nullptr;
      for (TEntry &x : aEntries)
        if (x.Name == part.Name)
          e = &x;
      if (!e)
        continue;
      // Only a part whose text holds a code is held as a tree.
      const bool wasLoaded = e->Loaded;
      if (!partText(load(*e), aDialect.Odf).contains(QLatin1String("{*"))) {
        if (!wasLoaded)
          unload(*e);
        continue;
      }
      if (!parseXml(e->Data, part.Doc, error) || part.Doc.Root.Children.empty())
        continue;
      for (const XNode &n : part.Doc.Root.Children.front().Children) {
        if (n.NodeKind != XNode::kElement || n.Name != part.Note)
          continue;
        const int id = n.Attr(QStringLiteral("w:id")).toInt();
        part.MaxId = std::max(part.MaxId, id);
        XNode holder;
        holder.Children.push_back(n);
        QString text;
        allText(holder, aDialect, text);
        if (text.contains(QLatin1String("{*"))) {
          part.Templates.insert(id, n);
          fText += text;
        }
      }
      part.Active = !part.Templates.isEmpty();
      fActive = fActive || part.Active;
      fParts.push_back(std::move(part));
    }
  }

  // Gives the references in a copy merged notes of their own.
  template <typename TMerge> void ForCopy(std::vector<XNode> &aNodes, TMerge aMerge)
  {
    for (XNode &n : aNodes) {
      if (n.NodeKind != XNode::kElement)
        continue;
      for (TPart &p : fParts) {
        if (!p.Active || n.Name != p.Reference)
          continue;
        const auto it = p.Templates.constFind(n.Attr(QStringLiteral("w:id")).toInt());
        if (it == p.Templates.cend())
          continue;
        XNode holder;
        holder.Children.push_back(*it);
        aMerge(holder);
        if (holder.Children.empty())
          holder.Children.push_back(*it);
        const QString id = QString::number(++p.MaxId);
        holder.Children.front().SetAttr(QStringLiteral("w:id"), id);
        p.Doc.Root.Children.front().Children.push_back(std::move(holder.Children.front()));
        n.SetAttr(QStringLiteral("w:id"), id);
      }
      ForCopy(n.Children, aMerge);
    }
  }

  // The notes back into their parts; the template's own, referred to by
  // no copy now, are left out.
  void Finish(std::vector<TEntry> &aEntries)
  {
    for (TPart &p : fParts) {
      if (!p.Active)
        continue;
      auto &notes = p.Doc.Root.Children.front().Children;
      notes.erase(std::remove_if(notes.begin(), notes.end(),
                                 [&p](const XNode &n) {
                                   return n.NodeKind == XNode::kElement && n.Name == p.Note &&
                                          !n.HasAttr(QStringLiteral("w:type")) &&
                                          p.Templates.contains(n.Attr(QStringLiteral("w:id")).toInt()) &&
                                          n.Attr(QStringLiteral("w:id")).toInt() <= p.TemplateMax();
                                 }),
                  notes.end());
      for (TEntry &e : aEntries)
        if (e.Name == p.Name)
          e.Data = writeXml(p.Doc);
    }
  }

private:
  struct TPart
  {
    QString Name, Note, Reference;
    XDocument Doc;
    QHash<int, XNode> Templates;
    int MaxId = 0;
    bool Active = false;
    int TemplateMax() const
    {
      int m = 0;
      for (auto it = Templates.cbegin(); it != Templates.cend(); ++it)
        m = std::max(m, it.key());
      return m;
    }
  };
  std::vector<TPart> fParts;
  QString fText;
  bool fActive = false;
};

// OpenDocument headers and footers that hold codes: every copy gets a
// master page of its own, a copy of the template's with them merged.
class TCopyMasterPages
{
public:
  bool Active() const { return fActive; }
  const QString &Text() const { return fText; }
  // The texts of the other master pages, which stay as they are.
  const QString &OtherText() const { return fOtherText; }

  void Prepare(std::vector<TEntry> &aEntries, const TDialect &aDialect)
  {
    if (!aDialect.Odf)
      return;
    QString error;
    for (TEntry &e : aEntries)
      if (e.Name == QLatin1String("styles.xml") && parseXml(load(e), fDoc, error))
        fEntry = e.Name;
    XNode *root = fDoc.Root.Children.empty() ? nullptr : &fDoc.Root.Children.front();
    for (XNode &c : fDoc.Root.Children)
      if (c.NodeKind == XNode::kElement)
        root = &c;
    fPages = root ? root->Child(QStringLiteral("office:master-styles")) : nullptr;
    if (!fPages)
      return;
    // The page the text uses unless a style names another.
    XNode *first = nullptr, *master = nullptr;
    for (XNode &m : fPages->Children)
      if (m.NodeKind == XNode::kElement && m.Name == QLatin1String("style:master-page")) {
        if (!first)
          first = &m;
        if (m.Attr(QStringLiteral("style:name")) == QLatin1String("Standard"))
          master = &m;
      }
    if (!master)
      master = first;
    if (!master)
      return;
    allText(*master, aDialect, fText);
    fActive = fText.contains(QLatin1String("{*"));
    for (XNode &m : fPages->Children)
      if (&m != master && m.NodeKind == XNode::kElement)
        allText(m, aDialect, fOtherText);
    if (fActive)
      fTemplate = *master;
    else
      fText.clear();
  }

  // The name of copy aCopy's master page, made with its texts merged.
  template <typename TMerge> QString ForCopy(int aCopy, TMerge aMerge)
  {
    XNode page = fTemplate;
    const QString name = QStringLiteral("QVCopy%1").arg(aCopy + 1);
    page.SetAttr(QStringLiteral("style:name"), name);
    if (page.HasAttr(QStringLiteral("style:display-name")))
      page.SetAttr(QStringLiteral("style:display-name"), name);
    aMerge(page);
    fPages->Children.push_back(std::move(page));
    return name;
  }

  void Finish(std::vector<TEntry> &aEntries)
  {
    if (!fActive)
      return;
    for (TEntry &e : aEntries)
      if (e.Name == fEntry)
        e.Data = writeXml(fDoc);
  }

private:
  XDocument fDoc;
  QString fEntry;
  XNode *fPages = nullptr;
  bool fActive = false;
  XNode fTemplate;
  QString fText, fOtherText;
};

// A name that would leave the package when unpacked: a parent step, a
// root, a drive or a backslash.
bool leavesPackage(const QString &aName)
{
  if (aName.isEmpty() || aName.startsWith(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')) ||
      (aName.size() >= 2 && aName.at(1) == QLatin1Char(':')))
    return true;
  const QStringList steps = aName.split(QLatin1Char('/'));
  return steps.contains(QStringLiteral(".."));
}

// Reads every part of the package as it unpacks, in pieces: a small file
// may unpack to gigabytes, so each part, each XML part and the whole stop
// at their limits. Parts whose names leave the package are left out and
// named in aDropped.
bool readZip(const QString &aPath, std::vector<TEntry> &aEntries, QStringList &aDropped, QString &aError)
{
  QuaZip zip(aPath);
  if (!zip.open(QuaZip::mdUnzip)) {
    aError = TQVDocumentMerge::tr("\"%1\" is not a Word or OpenDocument document (it cannot be read as one).")
                 .arg(QDir::toNativeSeparators(aPath));
    return false;
  }
  const qint64 maxPart = QVReaderLimits::DocumentPart.Value();
  const qint64 maxXml = QVReaderLimits::DocumentXmlPart.Value();
  const qint64 maxTotal = QVReaderLimits::Document.Value();
  qint64 total = 0;
  QByteArray chunk(1 << 16, Qt::Uninitialized);
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    const QString name = zip.getCurrentFileName();
    if (leavesPackage(name)) {
      aDropped << name;
      continue;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
      aError = TQVDocumentMerge::tr("\"%1\" is damaged: its part \"%2\" cannot be read.")
                   .arg(QDir::toNativeSeparators(aPath), name);
      return false;
    }
    const bool xml = name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
                     name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
    const TQVReaderLimit &limit = xml ? QVReaderLimits::DocumentXmlPart : QVReaderLimits::DocumentPart;
    const qint64 max = xml ? maxXml : maxPart;
    // Every part is unpacked once here to hold it to the limits, but kept
    // only as a name: what a merge reads is unpacked again when it reads
    // it, the rest is copied packed. A template of many large parts holds
    // one of them at a time, never all.
    qint64 size = 0;
    for (qint64 n; (n = file.read(chunk.data(), chunk.size())) > 0;) {
      total += n;
      if (size + n > max || total > maxTotal) {
        const bool whole = total > maxTotal;
        aError = TQVDocumentMerge::tr("\"%1\" is refused: %2; %3.")
                     .arg(QDir::toNativeSeparators(aPath),
                          whole ? TQVDocumentMerge::tr("it unpacks to more than %1 MB").arg(maxTotal >> 20)
                                : TQVDocumentMerge::tr("its part \"%1\" unpacks to more than %2 MB")
                                      .arg(name)
                                      .arg(max >> 20),
                          (whole ? QVReaderLimits::Document : limit).RaiseText());
        return false;
      }
      size += n;
    }
    TEntry entry(name, QByteArray());
    entry.Loaded = false;
    entry.Source = aPath;
    aEntries.push_back(std::move(entry));
  }
  return true;
}

// Writes next to the target and renames only a complete archive, so a
// failed write leaves nothing behind.
bool writeZip(const QString &aPath, const std::vector<TEntry> &aEntries, QString &aError)
{
  const QString part = aPath + QStringLiteral(".part");
  QFile::remove(part);
  bool ok = true;
  {
    QuaZip zip(part);
    ok = zip.open(QuaZip::mdCreate);
    std::unique_ptr<QuaZip> source;
    for (size_t i = 0; ok && i < aEntries.size(); ++i) {
      QuaZipFile file(&zip);
      if (!aEntries[i].Loaded) {
        // As it lies packed in the template, with its checksum and size.
        if (!source) {
          source = std::make_unique<QuaZip>(aEntries[i].Source);
          ok = source->open(QuaZip::mdUnzip);
        }
        QuaZipFileInfo64 info;
        ok = ok && source->setCurrentFile(aEntries[i].Name, QuaZip::csSensitive) && source->getCurrentFileInfo(&info);
        QuaZipFile packed(source.get());
        int method = 0, level = 0;
        ok = ok && packed.open(QIODevice::ReadOnly, &method, &level, true);
        QuaZipNewInfo newInfo(aEntries[i].Name);
        newInfo.uncompressedSize = ulong(info.uncompressedSize);
        newInfo.dateTime = info.dateTime;
        ok = ok && file.open(QIODevice::WriteOnly, newInfo, nullptr, info.crc, method, level, true);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 n; ok && (n = packed.read(chunk.data(), chunk.size())) != 0;)
          ok = n > 0 && file.write(chunk.constData(), n) == n;
        packed.close();
        file.close();
        ok = ok && file.getZipError() == 0;
        continue;
      }
      const bool stored = aEntries[i].Name == QLatin1String("mimetype");
      ok = file.open(QIODevice::WriteOnly, QuaZipNewInfo(aEntries[i].Name), nullptr, 0, stored ? 0 : 8,
                     stored ? 0 : 6) &&
           file.write(aEntries[i].Data) == aEntries[i].Data.size();
      if (QIODevice *spool = aEntries[i].Spool; ok && spool) {
        ok = spool->seek(0);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 n; ok && (n = spool->read(chunk.data(), chunk.size())) != 0;)
          ok = n > 0 && file.write(chunk.constData(), n) == n;
      }
      for (const QByteArray &piece : aEntries[i].More)
        ok = ok && file.write(piece) == piece.size();
      file.close();
      ok = ok && file.getZipError() == 0;
    }
    zip.close();
    ok = ok && zip.getZipError() == 0;
  }
  if (ok && QFile::exists(aPath))
    ok = QFile::remove(aPath);
  if (ok)
    ok = QFile::rename(part, aPath);
  if (!ok) {
    QFile::remove(part);
    const QString folder = QFileInfo(aPath).absolutePath();
    aError = TQVDocumentMerge::tr("The merged document could not be written to \"%1\"%2.")
                 .arg(QDir::toNativeSeparators(aPath),
                      QFileInfo(folder).isWritable() ? QString() : TQVDocumentMerge::tr(": the folder is not writable"));
  }
  return ok;
}

bool isPropertyCode(const QString &aCode, int aTabType)
{
  int type = 0, key = 0;
  return TDMUU::ParsePropertyCode(aCode, type, key) && type == aTabType;
}

} // namespace

// ---------------------------------------------------------------------------

TDMUMode DMUModeOfFile(const QString &aPath)
{
  const QString ext = QFileInfo(aPath).suffix().toUpper();
  if (ext == QLatin1String("DOCX") || ext == QLatin1String("DOTX"))
    return dmuWordNew;
  if (ext == QLatin1String("DOC") || ext == QLatin1String("DOT"))
    return dmuWordOld;
  if (ext == QLatin1String("WPD") || ext == QLatin1String("WPT"))
    return dmuWordPerfect;
  if (ext == QLatin1String("ODT"))
    return dmuOpenDocument;
  return dmuNone;
}

TQVDocumentMerge::TQVDocumentMerge(TQVDBDataFiller &aFiller) : fFiller(aFiller) {}

QString TQVDocumentMerge::OfficeProgram()
{
  for (const char *name : {"soffice", "libreoffice"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
      continue;
    // Distributions split LibreOffice into parts: a machine with only the
    // spreadsheet part has the program but cannot convert a letter, and the
    // user is better told to install Writer than that a conversion failed.
    const QDir program = QFileInfo(QFileInfo(path).canonicalFilePath()).absoluteDir();
    const bool seesItsLibraries = !program.entryList({QStringLiteral("lib*lo.so")}, QDir::Files).isEmpty();
    if (seesItsLibraries && !program.exists(QStringLiteral("libswlo.so")))
      return {};
    return path;
  }
  return {};
}

QString TQVDocumentMerge::OfficeMissingText()
{
  return tr("Documents in the old Word format (.doc, .dot) are merged through LibreOffice, which is not installed. "
            "Install LibreOffice Writer (the package libreoffice-writer-nogui) or save the document as .docx.");
}

QString TQVDocumentMerge::WordPerfectText()
{
  return tr("WordPerfect documents (.wpd, .wpt) cannot be merged here: no program on this system writes them. "
            "Save the document as .docx or .odt.");
}

QString TQVDocumentMerge::ResultPath(const QString &aTemplatePath, const QString &aFolder)
{
  const QFileInfo info(aTemplatePath);
  const QString ext = DMUModeOfFile(aTemplatePath) == dmuOpenDocument ? QStringLiteral(".odt") : QStringLiteral(".docx");
  return GetUniqueFileName(aFolder, info.completeBaseName() + QStringLiteral(" (merged)"), ext);
}

bool TQVDocumentMerge::WriteEmptyDocument(const QString &aPath, QString &aError)
{
  const QString ext = QFileInfo(aPath).suffix().toLower();
  std::vector<TEntry> entries;
  if (ext == QLatin1String("odt")) {
    const QByteArray office = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                              "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                              "office:version=\"1.3\"";
    entries.push_back({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                       "manifest:version=\"1.3\">"
                       "<manifest:file-entry manifest:full-path=\"/\" "
                       "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                       "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                       "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                       "</manifest:manifest>"});
    entries.push_back({QStringLiteral("content.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + office +
                           "><office:automatic-styles/><office:body><office:text><text:p text:style-name=\"Standard\"/>"
                           "</office:text></office:body></office:document-content>"});
    entries.push_back({QStringLiteral("styles.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + office +
                           "><office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
                           "</office:styles></office:document-styles>"});
  } else if (ext == QLatin1String("docx") || ext == QLatin1String("dotx")) {
    const QByteArray kind = ext == QLatin1String("dotx") ? "template" : "document";
    entries.push_back({QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                           kind + ".main+xml\"/></Types>"});
    entries.push_back({QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"word/document.xml\"/></Relationships>"});
    entries.push_back({QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                       "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" "
                       "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"});
  } else if (ext == QLatin1String("doc") || ext == QLatin1String("dot")) {
    // The old format is made by LibreOffice from a new-format document.
    const QString office = OfficeProgram();
    if (office.isEmpty()) {
      aError = OfficeMissingText();
      return false;
    }
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".docx"));
    if (!WriteEmptyDocument(source, aError))
      return false;
    QProcess p;
    p.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                     QStringLiteral("--outdir"), dir.path(), source});
    const QString made = QDir(dir.path()).filePath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".doc"));
    if (!p.waitForFinished(120000) || !QFileInfo::exists(made) || !QFile::copy(made, aPath)) {
      aError = tr("LibreOffice could not write \"%1\".").arg(QDir::toNativeSeparators(aPath));
      return false;
    }
    return true;
  } else {
    aError = tr("A new document is written as .docx, .dotx, .odt or, with LibreOffice, .doc.");
    return false;
  }
  return writeZip(aPath, entries, aError);
}

TQVMergeResult TQVDocumentMerge::Run(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords,
                                     TMergeType aMergeType, const QString &aOutputPath, IQVExportProgress *aProgress)
{
  try {
    return runMerge(aTemplatePath, aRecords, aMergeType, aOutputPath, aProgress);
  } catch (const std::bad_alloc &) {
    // What was made so far went with the stack; the result is written
    // beside its place and renamed only when whole, so only that is left.
    QFile::remove(aOutputPath + QStringLiteral(".part"));
    if (aProgress)
      aProgress->Finish();
    TQVMergeResult result;
    result.Error = tr("\"%1\" could not be merged: it takes more memory than the program could get, and nothing "
                      "was written. Lower the settings \"Options\\Limits\\%2\" and \"Options\\Limits\\%3\" so "
                      "that such a document is refused by its name.")
                       .arg(QDir::toNativeSeparators(aTemplatePath), QString::fromLatin1(QVReaderLimits::XmlElements.Name),
                            QString::fromLatin1(QVReaderLimits::DocumentXmlPart.Name));
    return result;
  }
}

TQVMergeResult TQVDocumentMerge::runMerge(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords,
                                          TMergeType aMergeType, const QString &aOutputPath,
                                          IQVExportProgress *aProgress)
{
  TQVMergeResult result;
  const TDMUMode mode = DMUModeOfFile(aTemplatePath);
  if (mode == dmuWordPerfect) {
    result.Error = WordPerfectText();
    return result;
  }
  if (mode == dmuNone) {
    result.Error = tr("\"%1\" is no document that can be merged: use a Word (.docx, .dotx, .doc, .dot) or "
                      "OpenDocument (.odt) document.")
                       .arg(QDir::toNativeSeparators(aTemplatePath));
    return result;
  }
  if (!QFileInfo::exists(aTemplatePath)) {
    result.Error = tr("The document \"%1\" does not exist.").arg(QDir::toNativeSeparators(aTemplatePath));
    return result;
  }
  QString source = aTemplatePath;
  QTemporaryDir converted;
  if (mode == dmuWordOld) {
    const QString office = OfficeProgram();
    if (office.isEmpty()) {
      result.Error = OfficeMissingText();
      return result;
    }
    QProcess p;
    p.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                     QStringLiteral("--outdir"), converted.path(), QFileInfo(aTemplatePath).absoluteFilePath()});
    source = QDir(converted.path()).filePath(QFileInfo(aTemplatePath).completeBaseName() + QStringLiteral(".docx"));
    if (!p.waitForFinished(120000) || !QFileInfo::exists(source)) {
      result.Error = tr("LibreOffice could not convert \"%1\" to .docx.").arg(QDir::toNativeSeparators(aTemplatePath));
      return result;
    }
  }

  std::vector<TEntry> entries;
  if (!readZip(source, entries, result.DroppedParts, result.Error))
    return result;
  TDialect dialect;
  dialect.Odf = mode == dmuOpenDocument;
  const QString mainName = dialect.Odf ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml");
  TEntry *main = nullptr;
  for (TEntry &e : entries)
    if (e.Name == mainName)
      main = &e;
  if (!main) {
    result.Error = tr("\"%1\" has no main text (\"%2\" is missing).").arg(QDir::toNativeSeparators(aTemplatePath), mainName);
    return result;
  }
  load(*main);
  // The parts of the main text no merge changes are merged and written
  // once, as they are read; every copy then takes their text. The tree
  // holds only what a copy changes, never the whole part.
  TFixedTexts fixedTexts;
  fixedTexts.reserve(main->Data.size());
  // A copy may still change the first and the last of its parts (a page
  // break or page style goes into the first, a section ends in the last):
  // only the forms of fixed parts that can stand there are kept.
  std::map<int, XNode> fixedForms;
  int firstForm = -1, lastForm = -1;
  const auto standIn = [&](XNode &aNode) {
    XNode holder;
    holder.Children.push_back(aNode);
    mergeTree(holder, dialect, TValues());
    if (holder.Children.size() != 1)
      return false;
    const int index = int(fixedTexts.size());
    QByteArray text;
    writeNode(text, holder.Children.front(), fixedTexts);
    fixedTexts.push_back(text);
    fixedForms.emplace(index, std::move(holder.Children.front()));
    aNode = XNode();
    aNode.NodeKind = XNode::kFixed;
    aNode.Fixed = index;
    return true;
  };
  const auto forgetForm = [&](int aIndex) {
    if (aIndex >= 0 && aIndex != firstForm)
      fixedForms.erase(aIndex);
  };
  bool mainSeen = false;
  qint64 mainHeld = 0;
  const auto bodyPartEnded = [&](const std::vector<XNode *> &aPath) {
    const size_t depth = dialect.Odf ? 5 : 4;
    if (aPath.size() != depth)
      return;
    if (dialect.Odf ? aPath[2]->Name != QLatin1String("office:body") ||
                          aPath[1]->Child(QStringLiteral("office:body")) != aPath[2] ||
                          aPath[3]->Name != QLatin1String("office:text") ||
                          aPath[2]->Child(QStringLiteral("office:text")) != aPath[3]
                    : aPath[2]->Name != QLatin1String("w:body") || aPath[1]->Child(QStringLiteral("w:body")) != aPath[2])
      return;
    XNode &n = *aPath.back();
    // OpenDocument's declarations before the text stay once around the
    // copies, Word's section properties after it (see splitBody); neither
    // is ever fixed.
    if (dialect.Odf ? !mainSeen && (n.Name.endsWith(QLatin1String("-decls")) || n.Name == QLatin1String("office:forms") ||
                                    n.Name == QLatin1String("text:tracked-changes"))
                    : n.Name == QLatin1String("w:sectPr"))
      return;
    const bool first = !mainSeen;
    mainSeen = true;
    forgetForm(lastForm);
    lastForm = -1;
    // Two fixed parts before this one, neither of which is the first,
    // become one: a body of a million empty paragraphs holds a few
    // nodes and their text, not a node for each.
    std::vector<XNode> &siblings = aPath[aPath.size() - 2]->Children;
    const size_t k = siblings.size();
    XNode *at = &n;
    if (k >= 3 && siblings[k - 3].NodeKind == XNode::kFixed && siblings[k - 2].NodeKind == XNode::kFixed &&
        siblings[k - 3].Fixed != firstForm && siblings[k - 3].Fixed + 1 == siblings[k - 2].Fixed &&
        size_t(siblings[k - 2].Fixed) + 1 == fixedTexts.size()) {
      fixedTexts.joinLast();
      siblings.erase(siblings.end() - 2);
      --mainHeld;
      at = &siblings.back(); // the parser forgets its own pointer to it next
    }
    const qint64 elements = isFixedPart(*at) ? elementCount(*at) : 0;
    if (elements == 0 || !standIn(*at))
      return;
    // The part stands as one node now.
    mainHeld -= elements - 1;
    if (first)
      firstForm = at->Fixed;
    lastForm = at->Fixed;
  };
  // Blank text between the body's parts follows the fixed part before it
  // into its text (it means nothing there), so that it keeps fixed parts
  // side by side.
  const auto bodyTextSeen = [&](const std::vector<XNode *> &aPath, QStringView aText) {
    const size_t depth = dialect.Odf ? 4 : 3;
    if (aPath.size() != depth || !mainSeen ||
        (dialect.Odf ? aPath[3]->Name != QLatin1String("office:text") || aPath[2]->Name != QLatin1String("office:body")
                     : aPath[2]->Name != QLatin1String("w:body")))
      return false;
    const std::vector<XNode> &siblings = aPath.back()->Children;
    if (siblings.empty() || siblings.back().NodeKind != XNode::kFixed ||
        size_t(siblings.back().Fixed) + 1 != fixedTexts.size() || !aText.trimmed().isEmpty())
      return false;
    QByteArray blank;
    appendUtf8(blank, aText);
    fixedTexts.append(blank);
    return true;
  };
  XDocument doc;
  QString xmlError;
  TBody body;
  if (!parseXml(main->Data, doc, xmlError, bodyPartEnded, bodyTextSeen, &mainHeld) || !splitBody(doc, dialect, body)) {
    result.Error = tr("The main text of \"%1\" cannot be read: %2")
                       .arg(QDir::toNativeSeparators(aTemplatePath),
                            xmlError.isEmpty() ? tr("it has no document body") : xmlError);
    return result;
  }
  // The part is written anew from the tree and the fixed texts.
  main->Data = QByteArray();

  // The codes the document holds, in the run's order.
  QString text;
  for (const XNode &c : body.Main) {
    if (dialect.IsParagraph(c))
      paragraphAllText(c, dialect, text);
    else if (c.NodeKind == XNode::kElement)
      allText(c, dialect, text);
  }
  TCopySections sections;
  sections.Prepare(entries, body.Main, body.Tail, dialect);
  text += sections.Text();
  TCopyNotes notes;
  notes.Prepare(entries, dialect);
  text += notes.Text();
  TCopyMasterPages masters;
  masters.Prepare(entries, dialect);
  text += masters.Text();
  const QStringList full = fFullFieldList.isEmpty() ? TDMUU::FullFieldList(&fFiller) : fFullFieldList;
  QStringList used;
  TDMUU::FillUsedList(used, full, text);
  result.UnknownCodes = unknownCodes(text, full);
  // Other headers, footers and notes are not copied per record: their
  // codes would stay as written, and the user hears so.
  for (TEntry &e : entries) {
    if (!sidePart(e.Name, dialect.Odf) || sections.Merges(e.Name) || notes.Merges(e.Name))
      continue;
    QString sideText;
    if (masters.Active() && e.Name == QLatin1String("styles.xml")) {
      sideText = masters.OtherText();
    } else {
      const bool wasLoaded = e.Loaded;
      sideText = partText(load(e), dialect.Odf);
      if (!wasLoaded)
        unload(e);
    }
    for (const QString &c : unknownCodes(sideText, {}))
      if (!result.UnmergedCodes.contains(c))
        result.UnmergedCodes << c;
  }
  bool oppProperties = false;
  for (const QString &c : used)
    oppProperties = oppProperties || isPropertyCode(c, 4);
  const bool allBraced =
      std::all_of(used.begin(), used.end(), [](const QString &c) { return c.startsWith(QLatin1String("{*")); });
  // Only the columns and parts the codes show are read, never whole
  // contact records: a merge of thousands would spend most of its time
  // building them.
  TQVMergeValueReader reader(fFiller, used, aMergeType == mtContact);
  QList<TDMUU::TResolvedCode> resolved;
  for (const QString &c : used)
    resolved << TDMUU::ResolveCode(c);

  int maxBookmark = -1, maxDrawing = 0;
  for (const XNode &n : body.Main)
    maxIds(n, maxBookmark, maxDrawing);
  // A copy starts from the template with the fixed parts stood in for;
  // the template's own paragraphs move into the model: the main text is
  // held once, not once more per use.
  std::vector<XNode> model;
  model.reserve(body.Main.size());
  for (XNode &n : body.Main) {
    // Any part the reading did not stand in for is stood in for here, its
    // form kept.
    if (n.NodeKind == XNode::kElement && isFixedPart(n))
      standIn(n);
    model.push_back(std::move(n));
  }
  body.Main.clear();
  body.Main.shrink_to_fit();
  const auto fixedForm = [&](int aIndex) {
    const auto it = fixedForms.find(aIndex);
    if (it != fixedForms.end())
      return it->second;
    XDocument form;
    QString error;
    parseXml(fixedTexts[size_t(aIndex)].toByteArray(), form, error);
    return form.Root.Children.empty() ? XNode() : form.Root.Children.front();
  };
  TPageBreaks breaks(dialect, doc);
  breaks.EnsureStyles(doc);
  // With sections per copy a copy is written once the next one is made:
  // its section ends in its last paragraph, the last copy's in the body.
  std::vector<XNode> pending;
  XNode pendingSect;
  bool havePending = false;

  if (aProgress)
    aProgress->Start(tr("Performing Merge..."));
  // Each copy is written as it is made, to a file: a long merge holds the
  // text of about one copy, never of all of them. The part is put together
  // around them as it is packed.
  QTemporaryFile spool;
  if (!spool.open()) {
    result.Error = tr("The merged document could not be written: no temporary file can be made in \"%1\".")
                       .arg(QDir::toNativeSeparators(QDir::tempPath()));
    return result;
  }
  QByteArray merged;
  bool spoolFailed = false;
  const auto spoolOut = [&](bool aAll) {
    if (merged.size() < (1 << 20) && !aAll)
      return;
    spoolFailed = spoolFailed || spool.write(merged) != merged.size();
    merged.resize(0);
  };
  const int n = int(aRecords.size());
  // A thousand keys a statement, as the export reads them: the longest
  // key list every engine takes, and half the statements of five hundred.
  const int batch = 1000;
  int mergeNum = 0;
  for (int from = 0; from < n && !result.Stopped; from += batch) {
    const int to = std::min(n, from + batch);
    QList<int> keys;
    QStringList oppKeys;
    for (int i = from; i < to; ++i) {
      keys << aRecords[i].NAKey;
      oppKeys << QString::number(aRecords[i].OOKey);
    }
    QHash<int, TQVMergeValueRow> contacts;
    if (!reader.Read(keys, contacts)) {
      result.Error = tr("The contacts' data could not be read: %1").arg(reader.LastError());
      result.MergedKeys.clear();
      if (aProgress)
        aProgress->Finish();
      return result;
    }
    TQVOppList opps(nullptr);
    if (aMergeType == mtOpp)
      fFiller.FillOppList(oppKeys, &opps);
    for (int i = from; i < to; ++i) {
      if (aProgress && aProgress->StopRequested()) {
        result.Stopped = true;
        break;
      }
      if (aProgress)
        aProgress->SetPosition(int(std::lround(double(i) / n * 100)));
      const TQVMergeRecord &rec = aRecords[i];
      const auto found = contacts.constFind(rec.NAKey);
      const TQVMergeValueRow *contact = found == contacts.constEnd() ? nullptr : &found.value();
      TQVOpp *opp = nullptr;
      if (aMergeType == mtOpp)
        for (int o = 0; o < opps.Count(); ++o)
          if (opps.GetOpp(o)->DBKey() == rec.OOKey && opps.GetOpp(o)->OwnerDBKey() == rec.NAKey)
            opp = opps.GetOpp(o);
      const bool mergeable = contact && (contact->ConType == ctPerson || contact->ConType == ctCompany) &&
                             (aMergeType == mtContact || opp);
      if (!mergeable) {
        TQVMergeBlank skipped;
        skipped.NAKey = rec.NAKey;
        skipped.DisplayText =
            contact ? tr("%1 (not merged: no person or organization)").arg(contact->DisplayName)
                    : (aMergeType == mtOpp && found != contacts.constEnd()
                           ? tr("Opportunity %1 (not merged: not found)").arg(rec.OOKey)
                           : tr("Contact %1 (not merged: no person or organization)").arg(rec.NAKey));
        result.Skipped << skipped;
        continue;
      }
      if (opp && oppProperties)
        fFiller.FillOppPropertyList(opp->DBKey(), opp->Properties());
      ++mergeNum;
      if (!result.UnknownCodes.isEmpty())
        result.Unknown << TQVMergeBlank{rec.NAKey, mergeNum,
                                        aMergeType == mtOpp ? TQVUtils::GenerateOppDesc(&fFiller, opp)
                                                            : contact->DisplayName};
      TValues values;
      values.AllBraced = allBraced;
      values.Codes.reserve(used.size());
      bool blank = false;
      for (qsizetype u = 0; u < used.size(); ++u) {
        const QString &c = used[u];
        const QString value = aMergeType == mtOpp ? TDMUU::GetFieldValue(&fFiller, opp, contact, c)
                                                  : TDMUU::GetFieldValue(&fFiller, *contact, resolved[u], true);
        values.Codes.append({c, cleanValue(value)});
        if (value.isEmpty() && !blank) {
          blank = true;
          result.Blanks << TQVMergeBlank{rec.NAKey, mergeNum,
                                         aMergeType == mtOpp ? TQVUtils::GenerateOppDesc(&fFiller, opp)
                                                             : contact->DisplayName};
        }
        if (value.isEmpty() && !result.Blanks.last().Fields.contains(c))
          result.Blanks.last().Fields << c;
      }
      XNode copy;
      copy.Children = model;
      if (result.Copies > 0 && !dialect.Odf && (maxBookmark >= 0 || maxDrawing > 0))
        for (XNode &c : copy.Children)
          shiftIds(c, result.Copies * (maxBookmark + 1), result.Copies * (maxDrawing + 1));
      mergeTree(copy, dialect, values);
      bool lineBreaks = false;
      for (const auto &v : values.Codes)
        lineBreaks = lineBreaks || v.second.contains(QLatin1Char('\r'));
      if (lineBreaks)
        writeLineBreaks(copy, dialect);
      bool odfSpaces = false;
      if (dialect.Odf)
        for (const auto &v : values.Codes)
          odfSpaces = odfSpaces || needsOdfSpaces(v.second);
      if (odfSpaces)
        writeOdfSpaces(copy);
      // Notes, headers and footers of the copy take its values too, with
      // the same blanks and breaks.
      const auto mergePart = [&](XNode &aPart) {
        mergeTree(aPart, dialect, values);
        if (lineBreaks)
          writeLineBreaks(aPart, dialect);
        if (odfSpaces)
          writeOdfSpaces(aPart);
      };
      // The page break or page style goes into the copy's first paragraph:
      // a fixed one is taken as its own merged form there.
      const auto unfixFirst = [&] {
        for (XNode &c : copy.Children) {
          if (c.NodeKind == XNode::kText)
            continue;
          if (c.NodeKind == XNode::kFixed)
            c = fixedForm(c.Fixed);
          break;
        }
      };
      if (notes.Active())
        notes.ForCopy(copy.Children, mergePart);
      if (masters.Active()) {
        // A copy's own master page starts its page.
        const QString master = masters.ForCopy(result.Copies, mergePart);
        unfixFirst();
        breaks.InsertMasterPage(copy.Children, master);
      } else if (result.Copies > 0 && !sections.Active()) {
        unfixFirst();
        breaks.Insert(copy.Children);
      }
      if (sections.Active()) {
        // A new section starts a new page: no page break is needed.
        XNode sect = sections.ForCopy(result.Copies, copy.Children, mergePart);
        if (havePending) {
          TCopySections::EndSection(pending, std::move(pendingSect), fixedForm);
          for (const XNode &c : pending) {
            writeNode(merged, c, fixedTexts);
            spoolOut(false);
          }
        }
        pending = std::move(copy.Children);
        pendingSect = std::move(sect);
        havePending = true;
      } else {
        for (const XNode &c : copy.Children) {
          writeNode(merged, c, fixedTexts);
          spoolOut(false);
        }
      }
      ++result.Copies;
      result.MergedKeys << QString::number(aMergeType == mtOpp ? rec.OOKey : rec.NAKey);
    }
  }
  if (havePending) {
    for (const XNode &c : pending) {
      writeNode(merged, c, fixedTexts);
      spoolOut(false);
    }
    for (XNode &t : body.Tail)
      if (t.NodeKind == XNode::kElement && t.Name == QLatin1String("w:sectPr"))
        t = std::move(pendingSect);
  }
  spoolOut(true);
  merged = QByteArray();
  // Every copy is written: the template's paragraphs and their written
  // parts give back their room before the part is put together.
  std::vector<XNode>().swap(model);
  fixedForms.clear();
  std::vector<XNode>().swap(pending);
  fixedTexts.clear();
  if (aProgress) {
    if (!result.Stopped)
      aProgress->SetPosition(100);
    aProgress->Finish();
  }
  if (result.Copies == 0) {
    result.MergedKeys.clear();
    result.Error = result.Stopped ? tr("The merge was stopped before the first copy.")
                                  : tr("None of the records could be merged: there is no person or organization "
                                       "among them.");
    return result;
  }
  if (spoolFailed || !spool.flush()) {
    result.MergedKeys.clear();
    result.Error = tr("The merged document could not be written: the temporary file \"%1\" could not take it (%2).")
                       .arg(QDir::toNativeSeparators(spool.fileName()), spool.errorString());
    return result;
  }

  body.Container->Children = std::move(body.Head);
  // The part is written around a mark where the copies go: a control
  // character no written text holds (the writer leaves them out).
  XNode copies;
  copies.NodeKind = XNode::kFixed;
  copies.Fixed = int(fixedTexts.size());
  fixedTexts.push_back(QByteArray(1, '\x01'));
  body.Container->Children.push_back(std::move(copies));
  for (XNode &c : body.Tail)
    body.Container->Children.push_back(std::move(c));
  {
    QByteArray around = writeXml(doc, fixedTexts);
    doc = XDocument();
    const qsizetype at = around.indexOf('\x01');
    main->Spool = &spool;
    main->More.push_back(around.mid(at + 1));
    around.truncate(at);
    main->Data = std::move(around);
  }
  notes.Finish(entries);
  masters.Finish(entries);
  sections.Finish(entries); // main is not to be used after this
  for (TEntry &e : entries)
    if (e.Name == QLatin1String("[Content_Types].xml"))
      load(e).replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
  if (!writeZip(aOutputPath, entries, result.Error)) {
    result.MergedKeys.clear();
    return result;
  }
  result.Written = true;
  result.OutputPath = aOutputPath;
  return result;
}

QString TQVDocumentMerge::NoteWithPreface(const QString &aRTF, const QString &aDocumentPath, const QDateTime &aWhen)
{
  QTextDocument doc;
  QString refusal;
  if (TQVRTF::IsRTFText(aRTF)) {
    if (!TQVRTF::ReadRTF(doc, aRTF, refusal)) {
      // Written back from what was read, the note would lose its text.
      qWarning("%s", qUtf8Printable(refusal));
      return aRTF;
    }
  } else
    doc.setPlainText(aRTF);
  const QLocale locale;
  const QString preface = tr("A merge document was created from the") + QLatin1Char('\n') +
                          QDir::toNativeSeparators(aDocumentPath) + QLatin1Char('\n') + tr("document on ") +
                          locale.toString(aWhen.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                          locale.toString(aWhen.time(), QLocale::ShortFormat) + QStringLiteral(".\n\n");
  QTextCursor cursor(&doc);
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(preface);
  return TQVRTF::WriteRTF(doc);
}

int TQVDocumentMerge::SaveHistoryNotes(TQVDBDataFiller &aFiller, TMergeType aMergeType, const QStringList &aKeys,
                                       TQVHistory &aHistory, int &aRefused)
{
  if (aMergeType == mtContact)
    return TCU::CreateHistoryEvent(&aFiller, aKeys, &aHistory, &aRefused);
  int saved = 0;
  aRefused = 0;
  for (const QString &text : aKeys) {
    const int key = text.toInt();
    if (!TQVSecurity::GetModify(aFiller.ItemRights(QStringLiteral("QV_OPPORTUNITIES"), key))) {
      ++aRefused;
      continue;
    }
    aHistory.SetOwnerDBKey(key);
    aHistory.SetDBKey(-1);
    if (aFiller.SaveItem(&aHistory))
      ++saved;
    else
      ++aRefused;
  }
  return saved;
}

QString TQVDocumentMerge::HistoryNotesText(int aSaved, int aRefused)
{
  QString text = aSaved == 1 ? tr("The history note was created for 1 record.")
                             : tr("The history note was created for %1 records.").arg(aSaved);
  if (aRefused > 0)
    text += QLatin1Char(' ') + (aRefused == 1 ? tr("1 record was refused: you may not modify it or it could not be "
                                                   "saved.")
                                              : tr("%1 records were refused: you may not modify them or they could "
                                                   "not be saved.")
                                                    .arg(aRefused));
  return text;
}
