#pragma once

// The merge of codes in a part's tree, in the words of either format:
// the codes of a paragraph across its runs, values with their line breaks
// and spaces, ids renumbered per copy, the body split into its parts,
// page breaks between copies.

#include "MergeXml_p.h"

#include <QRegularExpression>

namespace QVDocMerge {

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
bool isContentElement(const XNode &aNode);

bool hasContent(const XNode &aNode);

// The places of a paragraph that hold its text, in reading order: a Word
// paragraph's text is in its w:t elements (not its field instructions), an
// OpenDocument paragraph's in its text nodes. Nested paragraphs (text
// boxes) are collected apart.
struct TSlot
{
  XNode *TextNode;
  XNode *Holder; // the w:t, or null
};

void collectSlots(XNode &aNode, const TDialect &aDialect, std::vector<TSlot> &aSlots, std::vector<XNode *> *aNested);

QString paragraphText(XNode &aPara, const TDialect &aDialect);

// The text collectSlots finds, read without making the empty places it
// makes for merged text: the tree it reads stays as it is.
void readSlots(const XNode &aNode, const TDialect &aDialect, QString &aText, std::vector<const XNode *> &aNested);

// A paragraph's text, then that of the paragraphs inside it (text boxes,
// notes), each on a line of its own.
void paragraphAllText(const XNode &aPara, const TDialect &aDialect, QString &aText);

void allText(const XNode &aNode, const TDialect &aDialect, QString &aText);

// Whatever looks like a merge code and is none of aKnown, once each in the
// order of the text: a misspelt or renamed code stays in every copy as
// written.
QStringList unknownCodes(const QString &aText, const QStringList &aKnown);

// The parts beside the main text that can hold text of their own: the
// header, footer, footnote and endnote parts of Word, the master pages'
// headers and footers of OpenDocument.
bool sidePart(const QString &aName, bool aOdf);

// Plain text a document can hold: line ends become one carriage return
// each (a line break when written), characters XML cannot carry go.
QString cleanValue(const QString &aValue);

// One record's values and what became of them in a copy.
struct TValues
{
  QList<QPair<QString, QString>> Codes; // code, value (cleaned)
  bool AllBraced = false;               // every code begins with "{*"
};

// Replaces the codes of one paragraph in one left-to-right pass, so a
// value is never searched again for codes; gives true when a code with an
// empty value was taken out.
bool replaceInParagraph(std::vector<TSlot> &aSlots, const TValues &aValues);

// Merges the codes into every paragraph under aNode and drops the
// paragraphs that held nothing but codes with empty values.
void mergeTree(XNode &aNode, const TDialect &aDialect, const TValues &aValues);

// Carriage returns left by values become line breaks of the format.
void writeLineBreaks(XNode &aNode, const TDialect &aDialect);

// OpenDocument collapses runs of white space in text and drops it at a
// paragraph's ends; a value's tabs, repeated blanks and blanks at the ends
// of a run of text are written as the format's own elements so they stay.
bool needsOdfSpaces(const QString &aValue);

void writeOdfSpaces(XNode &aNode);

// Bookmark and drawing ids must stay unique in the result: copy k moves
// them by k times the template's highest id plus one.
void maxIds(const XNode &aNode, int &aBookmark, int &aDrawing);

void shiftIds(XNode &aNode, int aBookmarkShift, int aDrawingShift);

// A part of the main text is the same in every copy when no code can be in
// it and nothing a copy renumbers or rewrites is: no "{" or "*", no
// carriage return, tab or repeated blank in its text, no bookmark or
// drawing id.
bool isFixedPart(const XNode &aNode);

// Where the copied main text sits in a part, and what stays once around it.
struct TBody
{
  XNode *Container = nullptr;
  std::vector<XNode> Head; // OpenDocument declarations
  std::vector<XNode> Main;
  std::vector<XNode> Tail; // Word's section properties
};

bool splitBody(XDocument &aDoc, const TDialect &aDialect, TBody &aBody);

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

} // namespace QVDocMerge
