#pragma once

// The document merge's own XML tree: names, prefixes and attributes kept
// as they stand, so that a part written back differs from the template
// only where a merge changed it; its reader and writer.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <map>
#include <vector>

namespace QVDocMerge {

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
qint64 elementCount(const XNode &aNode);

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
              const TTextSeen &aText = {}, qint64 *aHeld = nullptr);

// Written parts are kept as UTF-8, the form they are stored in: half the
// room of the text they were made from.
void appendUtf8(QByteArray &aOut, QStringView aText);

void appendUtf8(QByteArray &aOut, QLatin1String aAscii);

// Escapes as the stream writer does: markup characters and the quote as
// entities, white space in attributes as character references, and
// characters XML 1.0 cannot hold left out.
void appendEscaped(QByteArray &aOut, const QString &aText, bool aAttribute);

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
void writeNode(QByteArray &aOut, const XNode &aNode, const TFixedTexts &aFixed);

qsizetype sizeHint(const XNode &aNode, const TFixedTexts &aFixed);

QByteArray writeXml(const XDocument &aDoc, const TFixedTexts &aFixed = {});

} // namespace QVDocMerge
