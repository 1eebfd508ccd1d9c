/*
 * Fills the codes in a Word or OpenDocument tree with a record's values, then rewrites what the
 * values brought along into elements of the format. mergeTree goes down to each paragraph,
 * collectSlots gathers the places its text is split over, and replaceInParagraph works on their
 * joined text. Line ends travel through the merge as carriage returns, which writeLineBreaks
 * resolves afterwards. The other functions read text without changing it, or prepare a part for
 * being copied. Slots and the body's container are plain pointers into child vectors, so the lists
 * that hold their targets must not be resized while they are in use.
 */
#include "MergeTree_p.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace QVDocMerge {

// Counting "p" and "h" means that a paragraph with another one nested in it has content, even when
// the nested one is empty.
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

// Tests only what lies below aNode, never aNode itself: a paragraph passed in would otherwise
// always count, since "p" is one of the names.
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

// Recursion stops at a nested paragraph, so its text never joins that of the paragraph around it.
// With aNested null the nested ones are simply passed over, as paragraphText wants.
void collectSlots(XNode &aNode, const TDialect &aDialect, std::vector<TSlot> &aSlots, std::vector<XNode *> *aNested)
{
  for (XNode &c : aNode.Children) {
    if (c.NodeKind == XNode::kText) {
      // In Word, text directly under any other element, such as a field instruction, is no slot
      // and so is never merged.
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
      // An empty w:t gets an empty text node, so each slot has a node to point at. The insertion
      // comes before the address is taken, because it may move the children.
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

// Must follow the same rules as collectSlots; if one changes and the other does not, the text
// searched for unknown codes differs from the text that is merged.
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

void paragraphAllText(const XNode &aPara, const TDialect &aDialect, QString &aText)
{
  std::vector<const XNode *> nested;
  readSlots(aPara, aDialect, aText, nested);
  // The line end keeps the halves of a code in two paragraphs from being read as one; the pattern
  // in unknownCodes does not cross it.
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
      // Nested paragraphs are read by this call, so the walk does not go down into the paragraph
      // again and read them twice.
      paragraphAllText(c, aDialect, aText);
    } else {
      allText(c, aDialect, aText);
    }
  }
}

QStringList unknownCodes(const QString &aText, const QStringList &aKnown)
{
  // At least one and at most 250 characters stand between the marks, with no brace or line end
  // among them: "{*Nmae*}" is found, "{**}" is not.
  static const QRegularExpression code(QStringLiteral("\\{\\*[^{}\\n]{1,250}?\\*\\}"));
  QStringList out;
  for (auto it = code.globalMatch(aText); it.hasNext();) {
    const QString c = it.next().captured(0);
    if (!aKnown.contains(c) && !out.contains(c))
      out << c;
  }
  return out;
}

bool sidePart(const QString &aName, bool aOdf)
{
  if (aOdf)
    return aName == QLatin1String("styles.xml");
  // Anchored at both ends, so "word/header2.xml" and "word/footnotes.xml" match but
  // "word/_rels/header2.xml.rels" does not.
  static const QRegularExpression word(QStringLiteral("^word/(header|footer)\\d*\\.xml$|^word/(foot|end)notes\\.xml$"));
  return word.match(aName).hasMatch();
}

QString cleanValue(const QString &aValue)
{
  // Most values are plain text already: no line ends, nothing to leave out.
  bool plain = true;
  for (const QChar c : aValue) {
    const char16_t u = c.unicode();
    // A tab is the one control character that passes here. Any surrogate, even one of a valid
    // pair, sends the value through the slower loop below.
    if (u < 0x20 ? u != 0x9 : (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE) {
      plain = false;
      break;
    }
  }
  if (plain)
    return aValue;
  QString v = aValue;
  // The pair has to go first: "a\r\nb\nc" becomes "a\rb\rc", whereas replacing "\n" first would
  // turn the pair into two breaks.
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
    // A valid pair is copied whole before the test for single surrogates, which drops halves that
    // have no partner.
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

// Joins the slots, finds the leftmost code, writes its value and starts over behind it. With the
// slots "Dear {*Na" and "me*}!" and the value "Ann" for "{*Name*}", the code covers 5 to 13 of the
// joined text; the first slot becomes "Dear Ann", the second "!", and the search goes on at 8.
bool replaceInParagraph(std::vector<TSlot> &aSlots, const TValues &aValues)
{
  if (aSlots.empty())
    return false;
  // Most paragraphs hold no code at all.
  bool mayHold = false;
  // This shortcut relies on each code containing a "{" or a "*". Either is enough, since a code's
  // characters may be spread over several slots.
  for (const TSlot &s : aSlots)
    mayHold = mayHold || s.TextNode->Text.contains(QLatin1Char('{')) || s.TextNode->Text.contains(QLatin1Char('*'));
  if (!mayHold)
    return false;
  bool removedEmpty = false;
  int cursor = 0;
  for (;;) {
    // Text and starts are built anew on each turn, because the last replacement changed the
    // lengths of the slots.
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
        // Only a strictly smaller position wins, so of two codes that match at the same place the
        // one earlier in the list is taken, just as in the branch above.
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
    // Walks back from the last slot to the one that holds the character at aPos. The end is looked
    // up as end - 1, the code's last character, since end itself may already lie in the next slot.
    auto slotOf = [&](int aPos) {
      int i = int(aSlots.size()) - 1;
      while (i > 0 && (starts[i] > aPos || aSlots[i].TextNode->Text.isEmpty()))
        --i;
      return i;
    };
    const int i = slotOf(best);
    const int j = slotOf(end - 1);
    // The whole value goes into the slot where the code begins, so it takes on the formatting of
    // that run. Text behind the code is kept here only if the code ends in the same slot.
    QString &first = aSlots[i].TextNode->Text;
    const QString tail = i == j ? first.mid(end - starts[i]) : QString();
    first = first.left(best - starts[i]) + value + tail;
    // Without this attribute Word drops blanks at the ends of a w:t, such as the one left in "Dear
    // " when the value is empty.
    if (aSlots[i].Holder)
      aSlots[i].Holder->SetAttr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    for (int k = i + 1; k < j; ++k)
      aSlots[k].TextNode->Text.clear();
    if (j > i)
      aSlots[j].TextNode->Text = aSlots[j].TextNode->Text.mid(end - starts[j]);
    if (value.isEmpty())
      removedEmpty = true;
    // Going on behind the value leaves a value that itself reads "{*Other*}" as it is.
    cursor = best + value.size();
  }
}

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
    // The pointers in both lists stay good through the replacement, which changes texts but no
    // child list.
    collectSlots(c, aDialect, slots, &nested);
    const bool removedEmpty = replaceInParagraph(slots, aValues);
    // Each nested paragraph is moved into a temporary parent, so the same function can merge it
    // and decide whether to drop it. If it is dropped, an empty paragraph takes its place, as its
    // slot in the real parent must not be left moved-from.
    for (XNode *n : nested) {
      XNode holder;
      holder.Children.push_back(std::move(*n));
      mergeTree(holder, aDialect, aValues);
      *n = holder.Children.empty() ? XNode::Elem(aDialect.Odf ? QStringLiteral("text:p") : QStringLiteral("w:p"))
                                   : std::move(holder.Children.front());
    }
    // A paragraph that was blank in the template stays, because no code was removed from it.
    bool drop = removedEmpty && paragraphText(c, aDialect).trimmed().isEmpty() && !hasContent(c);
    if (drop && aDialect.IsCell(aNode)) {
      // Counted afresh for each drop: in a cell with two paragraphs that both become empty, the
      // first goes, then the count is 1 and the second stays.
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

void writeLineBreaks(XNode &aNode, const TDialect &aDialect)
{
  for (size_t i = 0; i < aNode.Children.size(); ++i) {
    XNode &c = aNode.Children[i];
    if (aDialect.Odf && c.NodeKind == XNode::kText && c.Text.contains(QLatin1Char('\r'))) {
      // "A\r\rB" splits into "A", "" and "B" and gives text, two breaks, text; the empty piece
      // needs no node of its own.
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
      // A copy is needed because c is erased below. Each piece starts from it and so keeps the
      // attributes of the w:t, xml:space among them.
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
      // Steps over the new nodes, which need no second look; the loop's own increment does the
      // last step.
      i += repl.size() - 1;
      continue;
    }
    if (c.NodeKind == XNode::kElement)
      writeLineBreaks(c, aDialect);
  }
}

bool needsOdfSpaces(const QString &aValue)
{
  return aValue.contains(QLatin1String("  ")) || aValue.contains(QLatin1Char('\t')) ||
         aValue.startsWith(QLatin1Char(' ')) || aValue.endsWith(QLatin1Char(' '));
}

// Works on one text node at a time, so "the ends" are those of the node. Run after
// writeLineBreaks, it also sees blanks beside a line break as being at an end.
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
        // For "a   b" one blank stays in the text and text:s stands for 2; for three blanks at the
        // start or end it stands for all 3. A count of 1 is the element's default and is not
        // written.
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

// Only ever raises the two numbers, so the caller sets their starting values and can carry them
// over several trees.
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

// The start and end of a bookmark move by the same amount and so stay a pair. With a highest id of
// 7, copy 2 moves by 16: id 3 becomes 19, clear of copy 1, which uses 8 to 15.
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

bool isFixedPart(const XNode &aNode)
{
  // "{" and "*" are looked for separately because a code may be split over runs. Ask about whole
  // paragraphs or more: with "{*", "Name" and "*}" in three runs, the middle one looks fixed by
  // itself.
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

// Moves the children of the main text out into the three lists and leaves the container empty for
// the caller to fill. When it gives false, nothing has been moved. Container points into aDoc, so
// TPageBreaks::EnsureStyles, which may insert a sibling before office:body, has to run earlier.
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
  // Only the unbroken row of declarations at the start goes to the head; the first other element
  // ends it, and everything from there on is copied.
  size_t first = 0;
  if (aDialect.Odf)
    while (first < all.size() &&
           (all[first].NodeKind == XNode::kText || all[first].Name.endsWith(QLatin1String("-decls")) ||
            all[first].Name == QLatin1String("office:forms") ||
            all[first].Name == QLatin1String("text:tracked-changes")))
      aBody.Head.push_back(std::move(all[first++]));
  // Goes back over the closing w:sectPr and any text around it, so section properties stay once at
  // the end. For OpenDocument the tail stays empty.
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

} // namespace QVDocMerge
