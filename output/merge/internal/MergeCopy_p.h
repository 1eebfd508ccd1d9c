#pragma once

// The parts a copy takes besides the main text, per format: Word's
// headers and footers as a section per copy, the notes of either format,
// OpenDocument's master pages.

#include "MergePackage_p.h"
#include "MergeTree_p.h"

#include <QHash>
#include <QSet>

namespace QVDocMerge {

// The text allText gives for a part, read as a stream: a header or a note
// part is searched for codes without a tree of its elements.
QString partText(const QByteArray &aData, bool aOdf);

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

} // namespace QVDocMerge
