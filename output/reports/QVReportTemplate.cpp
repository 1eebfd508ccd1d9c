/*
 * Stores report templates as XML and reads them back, and turns a template's query into a SELECT
 * statement. ToXml and FromXml mirror each other: an element or attribute name changed in one must
 * change in the other, and the element kinds go through one shared table. FromXml walks the
 * document in a single loop, with two pointers that remember the open group and band, and fills a
 * local template that reaches the caller once the whole text has been read. Statement works from
 * the query's data alone and can be called without any XML.
 */
#include "QVReportTemplate.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const kRoot = "QuorvaneReport";

struct KindName
{
  TQVReportElement::TKind Kind;
  const char *Name;
};
// Used in both directions. A kind missing here would be written without its "kind" attribute, and
// FromXml would then refuse the template.
constexpr KindName kKinds[] = {{TQVReportElement::ekText, "text"},   {TQVReportElement::ekField, "field"},
                               {TQVReportElement::ekPageNumber, "page"}, {TQVReportElement::ekDate, "date"},
                               {TQVReportElement::ekCount, "count"}, {TQVReportElement::ekSum, "sum"}};

QString num(double aValue)
{
  // QString::number writes no locale's decimal comma.
  return QString::number(aValue, 'g', 12);
}

// A carriage return would come back as a line feed; as a character
// reference it comes back as written.
void writeText(QXmlStreamWriter &aXml, const QString &aText)
{
  // Splitting at each carriage return leaves the gaps where the reference belongs: "a", CR, LF,
  // "b" becomes the parts "a" and LF "b", written with &#13; between them.
  const QStringList parts = aText.split(QLatin1Char('\r'));
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0)
      aXml.writeEntityReference(QStringLiteral("#13"));
    aXml.writeCharacters(parts[i]);
  }
}

void writeTextElement(QXmlStreamWriter &aXml, const QString &aName, const QString &aText)
{
  aXml.writeStartElement(aName);
  writeText(aXml, aText);
  aXml.writeEndElement();
}

// The attributes have to be written before the text, because the writer closes the start tag as
// soon as content follows.
void writeBand(QXmlStreamWriter &aXml, const char *aKind, const TQVReportBand &aBand)
{
  aXml.writeStartElement(QStringLiteral("Band"));
  aXml.writeAttribute(QStringLiteral("kind"), QString::fromLatin1(aKind));
  aXml.writeAttribute(QStringLiteral("height"), num(aBand.Height));
  for (const TQVReportElement &e : aBand.Elements) {
    aXml.writeStartElement(QStringLiteral("Element"));
    for (const KindName &k : kKinds)
      if (k.Kind == e.Kind)
        aXml.writeAttribute(QStringLiteral("kind"), QString::fromLatin1(k.Name));
    aXml.writeAttribute(QStringLiteral("x"), num(e.X));
    aXml.writeAttribute(QStringLiteral("y"), num(e.Y));
    aXml.writeAttribute(QStringLiteral("width"), num(e.Width));
    aXml.writeAttribute(QStringLiteral("height"), num(e.Height));
    aXml.writeAttribute(QStringLiteral("size"), num(e.FontSize));
    aXml.writeAttribute(QStringLiteral("bold"), e.Bold ? QStringLiteral("true") : QStringLiteral("false"));
    aXml.writeAttribute(QStringLiteral("align"), e.Align);
    aXml.writeAttribute(QStringLiteral("decimals"), QString::number(e.Decimals));
    writeText(aXml, e.Text);
    aXml.writeEndElement();
  }
  aXml.writeEndElement();
}

QString joinSQL(const QString &aType)
{
  if (aType == QLatin1String("dajtLeftOuter"))
    return QStringLiteral(" LEFT JOIN ");
  if (aType == QLatin1String("dajtRightOuter"))
    return QStringLiteral(" RIGHT JOIN ");
  if (aType == QLatin1String("dajtFullOuter"))
    return QStringLiteral(" FULL JOIN ");
  // An empty or unknown type falls through to an inner join.
  return QStringLiteral(" INNER JOIN ");
}

} // namespace

// Builds the statement from the first table onwards, attaching each later table through a join to
// one already in place. The order of Tables therefore matters: a join can serve a table just when
// its other side stands earlier in the list. The result is empty when there are no tables and no
// SQL of the user's own is in use.
QString TQVReportQuery::Statement() const
{
  if (UseSQL)
    return SQL;
  if (Tables.isEmpty())
    return {};
  QStringList columns;
  // Without chosen fields the statement selects "*".
  for (const TQVReportQueryField &f : Fields)
    columns << f.Table + QLatin1Char('.') + f.Field;
  QString sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) +
                QStringLiteral(" FROM ") + Tables.first();
  QStringList joined{Tables.first()};
  for (int i = 1; i < Tables.size(); ++i) {
    const QString &table = Tables[i];
    for (const TQVReportQueryJoin &j : Joins) {
      // A join may name the new table on either side; the ON clause keeps the join's own order of
      // Table1 and Table2 in both cases.
      const bool forward = j.Table2 == table && joined.contains(j.Table1);
      const bool backward = j.Table1 == table && joined.contains(j.Table2);
      if (!forward && !backward)
        continue;
      const QStringList f1 = j.Fields1.split(QLatin1Char(','), Qt::SkipEmptyParts);
      const QStringList f2 = j.Fields2.split(QLatin1Char(','), Qt::SkipEmptyParts);
      const QStringList ops = j.Operators.split(QLatin1Char(','), Qt::SkipEmptyParts);
      QStringList on;
      // Fields are paired by position and unpaired ones are ignored; a missing operator counts as
      // "=". With tables A and B, Fields1 "ID,Kind", Operators "=" and Fields2 "OwnerID,Kind" give
      // A.ID = B.OwnerID AND A.Kind = B.Kind.
      for (int k = 0; k < qMin(f1.size(), f2.size()); ++k)
        on << j.Table1 + QLatin1Char('.') + f1[k].trimmed() + QLatin1Char(' ') +
                  (k < ops.size() ? ops[k].trimmed() : QStringLiteral("=")) + QLatin1Char(' ') + j.Table2 +
                  QLatin1Char('.') + f2[k].trimmed();
      sql += joinSQL(j.JoinType) + table + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
      joined << table;
      // The first fitting join wins; going on could add the same table a second time.
      break;
    }
    // No join ties this table to an earlier one, so it follows a comma, which combines its rows
    // with those of the tables before it.
    if (!joined.contains(table)) {
      sql += QStringLiteral(", ") + table;
      joined << table;
    }
  }
  // Sort entries go in exactly as stored, without a table name being added.
  if (!Sort.isEmpty())
    sql += QStringLiteral(" ORDER BY ") + Sort.join(QStringLiteral(", "));
  return sql;
}

QString TQVReportTemplate::ToXml() const
{
  QString text;
  QXmlStreamWriter xml(&text);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QString::fromLatin1(kRoot));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("title"), Title);
  // An empty element stays open for attributes until the next element is written, so the
  // writeAttribute calls that follow belong to Page. Table, Field, Join and Sort below work the
  // same way.
  xml.writeEmptyElement(QStringLiteral("Page"));
  xml.writeAttribute(QStringLiteral("size"), PageSize);
  xml.writeAttribute(QStringLiteral("landscape"), Landscape ? QStringLiteral("true") : QStringLiteral("false"));
  xml.writeAttribute(QStringLiteral("left"), num(MarginLeft));
  xml.writeAttribute(QStringLiteral("top"), num(MarginTop));
  xml.writeAttribute(QStringLiteral("right"), num(MarginRight));
  xml.writeAttribute(QStringLiteral("bottom"), num(MarginBottom));

  xml.writeStartElement(QStringLiteral("Query"));
  xml.writeAttribute(QStringLiteral("sql"), Query.UseSQL ? QStringLiteral("true") : QStringLiteral("false"));
  // Written even when the query is built from tables, so that switching between the two forms
  // loses neither.
  writeTextElement(xml, QStringLiteral("SQL"), Query.SQL);
  for (const QString &t : Query.Tables) {
    xml.writeEmptyElement(QStringLiteral("Table"));
    xml.writeAttribute(QStringLiteral("name"), t);
  }
  for (const TQVReportQueryField &f : Query.Fields) {
    xml.writeEmptyElement(QStringLiteral("Field"));
    xml.writeAttribute(QStringLiteral("table"), f.Table);
    xml.writeAttribute(QStringLiteral("field"), f.Field);
    xml.writeAttribute(QStringLiteral("alias"), f.Alias);
  }
  for (const TQVReportQueryJoin &j : Query.Joins) {
    xml.writeEmptyElement(QStringLiteral("Join"));
    xml.writeAttribute(QStringLiteral("table1"), j.Table1);
    xml.writeAttribute(QStringLiteral("table2"), j.Table2);
    xml.writeAttribute(QStringLiteral("type"), j.JoinType);
    xml.writeAttribute(QStringLiteral("fields1"), j.Fields1);
    xml.writeAttribute(QStringLiteral("operators"), j.Operators);
    xml.writeAttribute(QStringLiteral("fields2"), j.Fields2);
  }
  for (const QString &s : Query.Sort) {
    xml.writeEmptyElement(QStringLiteral("Sort"));
    xml.writeAttribute(QStringLiteral("field"), s);
  }
  xml.writeEndElement();

  writeBand(xml, "title", TitleBand);
  writeBand(xml, "header", HeaderBand);
  // Groups are written in list order, and FromXml appends them in the order it meets them, so
  // their nesting survives.
  for (const TQVReportGroup &g : Groups) {
    xml.writeStartElement(QStringLiteral("Group"));
    xml.writeAttribute(QStringLiteral("field"), g.Field);
    xml.writeAttribute(QStringLiteral("newPage"), g.NewPage ? QStringLiteral("true") : QStringLiteral("false"));
    writeBand(xml, "groupHeader", g.Header);
    writeBand(xml, "groupFooter", g.Footer);
    xml.writeEndElement();
  }
  writeBand(xml, "detail", DetailBand);
  writeBand(xml, "footer", FooterBand);
  writeBand(xml, "summary", SummaryBand);
  writeTextElement(xml, QStringLiteral("Script"), Script);
  xml.writeEndElement();
  xml.writeEndDocument();
  return text;
}

bool TQVReportTemplate::IsOldPlatformTemplate(const QString &aText)
{
  // The first 64 characters are enough to tell, and trimming them lets leading blanks or line
  // breaks pass.
  const QString start = aText.left(64).trimmed();
  return start.startsWith(QLatin1String("TPF0")) || start.startsWith(QLatin1String("object "), Qt::CaseInsensitive);
}

QString TQVReportTemplate::OldPlatformText()
{
  return tr("This report was made with the earlier report engine (an \".rtm\" template), which Quorvane cannot "
            "read. Make the report again in the report designer.");
}

// Returns false with a message in aError, and leaves aTemplate untouched, when the text is an old
// template, is not well-formed, has another root or holds a band or element it cannot place.
// Missing attributes are no error: they fall back to defaults.
bool TQVReportTemplate::FromXml(const QString &aText, TQVReportTemplate &aTemplate, QString &aError)
{
  // Comes before the XML reader, which would otherwise report a syntax error that tells the user
  // nothing about the cause.
  if (IsOldPlatformTemplate(aText)) {
    aError = OldPlatformText();
    return false;
  }
  TQVReportTemplate t;
  QXmlStreamReader xml(aText);
  auto attr = [&xml](const char *aName) { return xml.attributes().value(QLatin1String(aName)).toString(); };
  auto dbl = [&attr](const char *aName, double aDefault) {
    bool ok = false;
    const double v = attr(aName).toDouble(&ok);
    return ok ? v : aDefault;
  };
  // Just the exact text "true" counts; a missing attribute or "True" means false.
  auto flag = [&attr](const char *aName) { return attr(aName) == QLatin1String("true"); };
  // Returns false so that a caller can set the message and leave in one statement. The line is
  // where the reader stands at that moment.
  auto fail = [&xml, &aError](const QString &aWhat) {
    aError = tr("The report template cannot be read (line %1): %2").arg(xml.lineNumber()).arg(aWhat);
    return false;
  };
  if (!xml.readNextStartElement())
    return fail(xml.hasError() ? xml.errorString() : tr("it is empty"));
  if (xml.name() != QLatin1String(kRoot))
    return fail(tr("it is not a Quorvane report template"));
  t.Title = attr("title");
  TQVReportGroup *group = nullptr;
  TQVReportBand *band = nullptr;
  // Start tags are handled by name at whatever depth they appear; just bands and groups are
  // tracked. A name that no branch knows is passed over, though elements inside it are still read.
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // Clearing the pointers here is what makes an element after a closed band an error, and keeps
    // a later band out of a closed group. The end tags of SQL, Element and Script do not arrive
    // here, because readElementText has already consumed them.
    if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("Band"))
        band = nullptr;
      else if (xml.name() == QLatin1String("Group"))
        group = nullptr;
      continue;
    }
    if (token != QXmlStreamReader::StartElement)
      continue;
    const QStringView name = xml.name();
    if (name == QLatin1String("Page")) {
      // An empty size would leave the page without a format, so the template's default stays.
      t.PageSize = attr("size").isEmpty() ? t.PageSize : attr("size");
      t.Landscape = flag("landscape");
      t.MarginLeft = dbl("left", t.MarginLeft);
      t.MarginTop = dbl("top", t.MarginTop);
      t.MarginRight = dbl("right", t.MarginRight);
      t.MarginBottom = dbl("bottom", t.MarginBottom);
    } else if (name == QLatin1String("Query")) {
      t.Query.UseSQL = flag("sql");
    } else if (name == QLatin1String("SQL")) {
      // readElementText raises a reader error when it meets a child element; that ends the loop
      // and is reported after it.
      t.Query.SQL = xml.readElementText();
    } else if (name == QLatin1String("Table")) {
      t.Query.Tables << attr("name");
    } else if (name == QLatin1String("Field")) {
      t.Query.Fields << TQVReportQueryField{attr("table"), attr("field"), attr("alias")};
    } else if (name == QLatin1String("Join")) {
      t.Query.Joins << TQVReportQueryJoin{attr("table1"), attr("table2"),    attr("type"),
                                          attr("fields1"), attr("operators"), attr("fields2")};
    } else if (name == QLatin1String("Sort")) {
      t.Query.Sort << attr("field");
    } else if (name == QLatin1String("Group")) {
      t.Groups.append(TQVReportGroup{attr("field"), flag("newPage"), {}, {}});
      // Taken after the append, which may move the list's items and would leave an older pointer
      // dangling.
      group = &t.Groups.last();
    } else if (name == QLatin1String("Band")) {
      const QString kind = attr("kind");
      // The two group bands are accepted just inside an open Group; elsewhere "groupHeader" ends
      // in the unknown-kind error below.
      if (group && kind == QLatin1String("groupHeader"))
        band = &group->Header;
      else if (group && kind == QLatin1String("groupFooter"))
        band = &group->Footer;
      else if (kind == QLatin1String("title"))
        band = &t.TitleBand;
      else if (kind == QLatin1String("header"))
        band = &t.HeaderBand;
      else if (kind == QLatin1String("detail"))
        band = &t.DetailBand;
      else if (kind == QLatin1String("footer"))
        band = &t.FooterBand;
      else if (kind == QLatin1String("summary"))
        band = &t.SummaryBand;
      else
        return fail(tr("a band of the unknown kind \"%1\"").arg(kind));
      band->Height = dbl("height", 0);
    } else if (name == QLatin1String("Element")) {
      // Without this check, the append further down would go through a null pointer.
      if (!band)
        return fail(tr("an element outside a band"));
      TQVReportElement e;
      const QString kind = attr("kind");
      bool known = false;
      for (const KindName &k : kKinds)
        if (kind == QLatin1String(k.Name)) {
          e.Kind = k.Kind;
          known = true;
        }
      if (!known)
        return fail(tr("an element of the unknown kind \"%1\"").arg(kind));
      e.X = dbl("x", 0);
      e.Y = dbl("y", 0);
      // Width, height and font size keep the element's own defaults when absent, whereas a missing
      // position means 0.
      e.Width = dbl("width", e.Width);
      e.Height = dbl("height", e.Height);
      e.FontSize = dbl("size", e.FontSize);
      e.Bold = flag("bold");
      e.Align = attr("align").isEmpty() ? e.Align : attr("align");
      // Absent decimals become -1, which stays distinct from a stored 0.
      e.Decimals = int(dbl("decimals", -1));
      // Has to follow the attribute reads, since it moves the reader on to the element's end tag.
      e.Text = xml.readElementText();
      band->Elements << e;
    } else if (name == QLatin1String("Script")) {
      t.Script = xml.readElementText();
    }
  }
  // Malformed XML also ends the loop, so this is where a broken document is told apart from one
  // read to its end.
  if (xml.hasError())
    return fail(xml.errorString());
  aTemplate = t;
  return true;
}
