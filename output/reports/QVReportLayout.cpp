/*
 * Lays a report template out over its rows into pages of placed texts, then paints those pages on
 * a device. Build goes through the rows once: for group headers and details neededHeight finds the
 * height, ensure breaks the page where it must, and place sets the texts at fY, the running
 * position in millimetres. Painting works from the finished pages, so Build has to come before
 * PaintPage, PaintAll and WritePdf. Page numbers stay placeholders until painting, because the
 * page total is known only when Build is done.
 */
#include "QVReportLayout.h"
#include "QVDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <array>
#include <limits>

int TQVReportData::FieldIndex(const QString &aName) const
{
  for (int i = 0; i < Fields.size(); ++i)
    if (Fields[i].compare(aName, Qt::CaseInsensitive) == 0)
      return i;
  // "QV_CONTACT.CO_KEY" finds the column CO_KEY.
  const int dot = aName.lastIndexOf(QLatin1Char('.'));
  // The part after the last dot holds no dot itself, so this goes at most one call deeper; -1
  // means no such field.
  return dot >= 0 ? FieldIndex(aName.mid(dot + 1)) : -1;
}

// The template is kept by reference and has to outlive the layout. Its elements must also stay
// where they are during Build, which uses their addresses as keys in fWrapped. The variables are
// copied.
TQVReportLayout::TQVReportLayout(const TQVReportTemplate &aTemplate, const QMap<QString, QString> &aVariables)
    : fTemplate(aTemplate), fVariables(aVariables)
{
}

QString TQVReportLayout::NoDataText()
{
  return tr("No data was found for this report.");
}

int TQVReportLayout::PageSizeId() const
{
  if (fTemplate.PageSize.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
    return QPageSize::Letter;
  if (fTemplate.PageSize.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0)
    return QPageSize::Legal;
  return QPageSize::A4;
}

QSizeF TQVReportLayout::PageSizeMM() const
{
  const QSizeF size = QPageSize(QPageSize::PageSizeId(PageSizeId())).size(QPageSize::Millimeter);
  return fTemplate.Landscape ? size.transposed() : size;
}

QString TQVReportLayout::valueText(const QVariant &aValue) const
{
  if (!aValue.isValid() || aValue.isNull())
    return {};
  const QLocale locale;
  switch (aValue.typeId()) {
  case QMetaType::QDateTime: {
    const QDateTime dt = aValue.toDateTime();
    return dt.time() == QTime(0, 0) ? QVDateTime::ShortDateText(dt.date(), locale)
                                    : QVDateTime::ShortDateTimeText(dt, locale);
  }
  case QMetaType::QDate:
    return QVDateTime::ShortDateText(aValue.toDate(), locale);
  case QMetaType::Double:
  case QMetaType::Float:
    return locale.toString(aValue.toDouble(), 'g', 15);
  case QMetaType::QByteArray:
    return QString::fromUtf8(aValue.toByteArray());
  default:
    return aValue.toString();
  }
}

// Texts are measured as the PDF writer sets them, at 300 dots per inch.
struct TQVReportLayout::TMetrics
{
  TMetrics(double aFontSize, bool aBold) : Device(1, 1, QImage::Format_RGB32)
  {
    // 300 dots per inch are 300 / 0.0254 = 11811 dots per metre. This has to agree with PxPerMM,
    // which turns the measured pixels back into millimetres.
    Device.setDotsPerMeterX(11811);
    Device.setDotsPerMeterY(11811);
    Font.setPointSizeF(aFontSize);
    Font.setBold(aBold);
    Metrics = std::make_unique<QFontMetricsF>(Font, &Device);
    MaxWidth = Metrics->maxWidth();
    Letters.fill(-1);
  }
  static constexpr double PxPerMM = 300 / 25.4;
  QImage Device;
  QFont Font;
  std::unique_ptr<QFontMetricsF> Metrics;
  double MaxWidth = 0;
  // The widths of the Latin-1 letters one by one; their sum is about the
  // width of a text of them (more where pairs are kerned), and far cheaper
  // to have than the text's measure. Infinite for a text of other letters.
  mutable std::array<double, 256> Letters;
  double LetterSum(const QString &aText) const
  {
    double sum = 0;
    for (const QChar c : aText) {
      if (c.unicode() > 255)
        return std::numeric_limits<double>::infinity();
      double &w = Letters[c.unicode()];
      if (w < 0)
        w = Metrics->horizontalAdvance(c);
      sum += w;
    }
    return sum;
  }
};

const TQVReportLayout::TMetrics &TQVReportLayout::metrics(double aFontSize, bool aBold) const
{
  auto &m = fMetrics[{aFontSize, aBold}];
  if (!m)
    m = std::make_shared<TMetrics>(aFontSize, aBold);
  return *m;
}

double TQVReportLayout::lineHeight(const TQVReportElement &aElement) const
{
  return metrics(aElement.FontSize, aElement.Bold).Metrics->lineSpacing() / TMetrics::PxPerMM;
}

QStringList TQVReportLayout::fieldLines(const QString &aText, const TQVReportElement &aElement) const
{
  QString text = aText;
  if (text.contains(QLatin1Char('\r'))) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  const TMetrics &m = metrics(aElement.FontSize, aElement.Bold);
  // The three tests below go from cheap to dear, and the first that holds ends the search. The
  // second keeps 3 percent free, as a sum of single letters is not the exact width: in a box of
  // 100 pixels a sum of 96 passes, while one of 98 is measured as a whole.
  const double width = aElement.Width * TMetrics::PxPerMM;
  // Most values are one short line: a text that fits even in the widest
  // letters of the font is not measured.
  if (!text.contains(QLatin1Char('\n')) &&
      (text.size() * m.MaxWidth <= width || m.LetterSum(text) <= width * 0.97 ||
       m.Metrics->horizontalAdvance(text) <= width))
    return {text};
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, m.Font, &m.Device);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      // Spaces left at a wrap would count in the line's width and shift it when it is set right or
      // centred.
      while (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
      lines << part;
    }
    layout.endLayout();
  }
  return lines;
}

// Finds the height and leaves the wrapped lines in fWrapped, so that place breaks the text as it
// was measured. Call it just before ensure and place for the same band and row, since the next
// call clears what this one found. Without a row the band keeps its template height.
double TQVReportLayout::neededHeight(const TQVReportBand &aBand, const QVariantList *aRow) const
{
  double height = aBand.Height;
  fWrapped.clear();
  fWrappedRow = aRow;
  if (!aRow)
    return height;
  for (const TQVReportElement &e : aBand.Elements) {
    if (e.Kind != TQVReportElement::ekField)
      continue;
    const int index = fData->FieldIndex(e.Text);
    if (index < 0)
      continue;
    const QStringList &wrapped = fWrapped[&e] = fieldLines(valueText(aRow->value(index)), e);
    // A grown box keeps the space the template leaves below it. In a band of 10 mm with a box at Y
    // 2 and 5 mm high, 3 mm stay free below, so four lines of 4 mm need 2 + 16 + 3 = 21 mm. The
    // tallest field decides.
    const int lines = int(wrapped.size());
    if (lines > 1)
      height = std::max(height, e.Y + lines * lineHeight(e) + std::max(0.0, aBand.Height - e.Y - e.Height));
  }
  return height;
}

// Opens a page and sets fPageBottom, the limit for the bands above the footer. The title goes on
// the first page alone, above the header. The entry in fBodyTop comes last, when fY stands below
// the header; its indexes match those of fPages.
void TQVReportLayout::startPage()
{
  fPages.emplace_back();
  fY = fTemplate.MarginTop;
  fPageBottom = PageSizeMM().height() - fTemplate.MarginBottom - fTemplate.FooterBand.Height;
  if (fPages.size() == 1)
    place(fTemplate.TitleBand, nullptr, nullptr);
  place(fTemplate.HeaderBand, nullptr, nullptr);
  fBodyTop.push_back(fY);
}

// The footer has a fixed place however little the page holds: on a page 297 mm high with a bottom
// margin of 10 and a footer of 8 it starts at 279. fY is left at the foot, so startPage has to
// follow before more bands are placed.
void TQVReportLayout::endPage()
{
  fY = PageSizeMM().height() - fTemplate.MarginBottom - fTemplate.FooterBand.Height;
  place(fTemplate.FooterBand, nullptr, nullptr);
}

// Breaks the page when a band of this height no longer fits. The 1e-6 mm absorb rounding in the
// added heights, so a band that fits exactly stays on its page.
void TQVReportLayout::ensure(double aHeight)
{
  // A band taller than a whole page starts at the top of one and goes on
  // over the next.
  if (fY + aHeight > fPageBottom + 1e-6 && fY > fBodyTop.back() + 1e-6) {
    endPage();
    startPage();
  }
}

// Puts a band's texts on the pages and moves fY to the band's end. A wrapped field that runs past
// the page bottom makes it call itself through endPage and startPage. Those calls pass no row, so
// their fields are single empty lines and do not break the page again.
void TQVReportLayout::place(const TQVReportBand &aBand, const QVariantList *aRow, const TTotals *aTotals)
{
  // Kept as an index rather than a reference, because startPage appends to fPages and may move the
  // pages in memory.
  const size_t bandPage = fPages.size() - 1;
  const double top = fY;
  // Where the band ends: a field whose lines do not fit goes on over the
  // next pages, and the band ends below its last line.
  size_t endPageIndex = bandPage;
  double endY = top + aBand.Height;
  const QLocale locale;
  for (const TQVReportElement &e : aBand.Elements) {
    TQVReportDrawItem item;
    item.Rect = QRectF(fTemplate.MarginLeft + e.X, fY + e.Y, e.Width, e.Height);
    item.FontSize = e.FontSize;
    item.Bold = e.Bold;
    item.Align = (e.Align == QLatin1String("right")    ? Qt::AlignRight
                  : e.Align == QLatin1String("center") ? Qt::AlignHCenter
                                                       : Qt::AlignLeft) |
                 Qt::AlignVCenter | Qt::TextSingleLine;
    switch (e.Kind) {
    case TQVReportElement::ekText:
    case TQVReportElement::ekPageNumber: {
      QString text = e.Kind == TQVReportElement::ekPageNumber && e.Text.isEmpty() ? QStringLiteral("[Page]") : e.Text;
      text.replace(QLatin1String("[Title]"), fTemplate.Title);
      text.replace(QLatin1String("[Date]"), fToday);
      for (auto it = fVariables.cbegin(); it != fVariables.cend(); ++it)
        text.replace(QStringLiteral("[Var:") + it.key() + QLatin1Char(']'), it.value());
      item.PageText = text.contains(QLatin1String("[Page"));
      item.Text = text;
      break;
    }
    case TQVReportElement::ekField: {
      const int index = aRow ? fData->FieldIndex(e.Text) : -1;
      item.Text = index >= 0 ? valueText(aRow->value(index)) : QString();
      // The lines the band's height was found with.
      const auto known = aRow == fWrappedRow ? fWrapped.find(&e) : fWrapped.end();
      // When a page break came after neededHeight, or earlier in this band, placing the footer has
      // reset fWrappedRow, and the lines are wrapped afresh from the same text and box.
      const QStringList lines = known != fWrapped.end() ? known->second : fieldLines(item.Text, e);
      if (lines.size() == 1) {
        item.Text = lines.first();
        break;
      }
      const double lineH = lineHeight(e);
      const double padding = std::max(0.0, aBand.Height - e.Y - e.Height);
      size_t p = bandPage;
      double y = top + e.Y;
      for (const QString &line : lines) {
        // A line that does not fit goes to the next page unless it already stands at the top of
        // one; a line taller than a page would otherwise be pushed on without end.
        if (y + lineH > fPageBottom + 1e-6 && y > fBodyTop[p] + 1e-6) {
          // An earlier field of the same band may have opened the next page already; this field
          // then goes on there.
          if (p + 1 == fPages.size()) {
            endPage();
            startPage();
          }
          ++p;
          y = fBodyTop[p];
        }
        TQVReportDrawItem part = item;
        part.Rect = QRectF(item.Rect.x(), y, item.Rect.width(), lineH);
        part.Text = line;
        part.Align = (item.Align & ~Qt::AlignVCenter) | Qt::AlignTop;
        fPages[p].Items.push_back(std::move(part));
        y += lineH;
      }
      // The field that reaches the furthest page sets the band's end; of those ending on the same
      // page, the lowest does.
      if (p > endPageIndex) {
        endPageIndex = p;
        endY = y + padding;
      } else if (p == endPageIndex) {
        endY = std::max(endY, y + padding);
      }
      continue;
    }
    case TQVReportElement::ekDate:
      item.Text = fToday;
      break;
    case TQVReportElement::ekCount:
      item.Text = aTotals ? locale.toString(aTotals->Count) : QString();
      break;
    case TQVReportElement::ekSum: {
      const double sum = aTotals ? aTotals->Sums.value(e.Text.toUpper()) : 0;
      item.Text = e.Decimals >= 0 ? locale.toString(sum, 'f', e.Decimals) : locale.toString(sum, 'g', 15);
      break;
    }
    }
    fPages[bandPage].Items.push_back(std::move(item));
  }
  fY = endY;
  fWrappedRow = nullptr;
}

void TQVReportLayout::add(const TTotals &aTotals, const QVariantList &aRow)
{
  auto &totals = const_cast<TTotals &>(aTotals);
  ++totals.Count;
  for (auto it = totals.Sums.begin(); it != totals.Sums.end(); ++it) {
    const int index = fData->FieldIndex(it.key());
    if (index >= 0)
      it.value() += aRow.value(index).toDouble();
  }
}

bool TQVReportLayout::Build(const TQVReportData &aData, const TProgress &aProgress)
{
  fData = &aData;
  fPages.clear();
  fBodyTop.clear();
  fToday = QVDateTime::ShortDateText(QDate::currentDate());

  // Every summed field is counted at every level, so each footer finds its
  // sums whichever band it stands in.
  TTotals blank;
  auto collectSums = [&blank](const TQVReportBand &aBand) {
    for (const TQVReportElement &e : aBand.Elements)
      if (e.Kind == TQVReportElement::ekSum)
        blank.Sums.insert(e.Text.toUpper(), 0);
  };
  collectSums(fTemplate.FooterBand);
  collectSums(fTemplate.SummaryBand);
  for (const TQVReportGroup &g : fTemplate.Groups)
    collectSums(g.Footer);

  const int levels = int(fTemplate.Groups.size());
  std::vector<TTotals> groupTotals(levels, blank);
  TTotals total = blank;
  std::vector<int> groupIndex(levels);
  // A group field the data lacks gets -1, for which row.value gives an empty value on each row, so
  // this level does not change by itself.
  for (int l = 0; l < levels; ++l)
    groupIndex[l] = aData.FieldIndex(fTemplate.Groups[l].Field);

  startPage();
  if (aData.Rows.empty()) {
    ensure(8);
    TQVReportDrawItem item;
    item.Rect = QRectF(fTemplate.MarginLeft, fY, PageSizeMM().width() - fTemplate.MarginLeft - fTemplate.MarginRight, 8);
    item.Text = NoDataText();
    item.FontSize = 11;
    item.Align = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    fPages.back().Items.push_back(item);
    fY += 8;
  }
  const int n = int(aData.Rows.size());
  const QVariantList *previous = nullptr;
  for (int r = 0; r < n; ++r) {
    // A run stopped here leaves the pages laid out so far, the last one without its footer.
    if (aProgress && r % 250 == 0 && !aProgress(r, n))
      return false;
    const QVariantList &row = aData.Rows[r];
    // The outermost level whose value differs from the row before; it and the levels inside it
    // start anew. With country and city as levels, a new city gives 1 and a new country 0, even if
    // the city's name is the same. Rows have to come sorted by the group fields, as equal values
    // that stand apart make separate groups.
    int changed = levels;
    if (!previous)
      changed = 0;
    else
      for (int l = 0; l < levels; ++l)
        if (row.value(groupIndex[l]) != previous->value(groupIndex[l])) {
          changed = l;
          break;
        }
    // Groups close from the inside out, and their footers get the previous row, the last that
    // belongs to them. Their totals restart at zero while the outer levels keep counting.
    if (previous)
      for (int l = levels - 1; l >= changed; --l) {
        ensure(fTemplate.Groups[l].Footer.Height);
        place(fTemplate.Groups[l].Footer, previous, &groupTotals[l]);
        groupTotals[l] = blank;
      }
    for (int l = changed; l < levels; ++l) {
      const TQVReportGroup &g = fTemplate.Groups[l];
      if (g.NewPage && previous) {
        endPage();
        startPage();
      }
      // A header is never left alone at the foot of a page.
      ensure(neededHeight(g.Header, &row) + fTemplate.DetailBand.Height);
      place(g.Header, &row, nullptr);
    }
    ensure(neededHeight(fTemplate.DetailBand, &row));
    place(fTemplate.DetailBand, &row, &total);
    // Added after the closing footers were placed, so a group's sums do not take in the first row
    // of the next group.
    for (int l = 0; l < levels; ++l)
      add(groupTotals[l], row);
    add(total, row);
    previous = &row;
  }
  if (previous)
    for (int l = levels - 1; l >= 0; --l) {
      ensure(fTemplate.Groups[l].Footer.Height);
      place(fTemplate.Groups[l].Footer, previous, &groupTotals[l]);
    }
  ensure(fTemplate.SummaryBand.Height);
  place(fTemplate.SummaryBand, previous, &total);
  endPage();
  if (aProgress)
    aProgress(n, n);
  return true;
}

void TQVReportLayout::PaintPage(QPainter &aPainter, int aPage, double aPxPerMM) const
{
  if (aPage < 0 || aPage >= PageCount())
    return;
  const QString pageNo = QString::number(aPage + 1);
  const QString pages = QString::number(PageCount());
  // The font family stays the painter's own. TMetrics measured with the default font, so a painter
  // set to another family may draw lines wider than their boxes.
  QFont font = aPainter.font();
  double lastSize = -1;
  bool lastBold = false;
  for (const TQVReportDrawItem &item : fPages[aPage].Items) {
    if (item.FontSize != lastSize || item.Bold != lastBold) {
      font.setPointSizeF(item.FontSize);
      font.setBold(item.Bold);
      aPainter.setFont(font);
      lastSize = item.FontSize;
      lastBold = item.Bold;
    }
    const QRectF rect(item.Rect.x() * aPxPerMM, item.Rect.y() * aPxPerMM, item.Rect.width() * aPxPerMM,
                      item.Rect.height() * aPxPerMM);
    if (item.PageText) {
      QString text = item.Text;
      text.replace(QLatin1String("[Pages]"), pages);
      text.replace(QLatin1String("[Page]"), pageNo);
      aPainter.drawText(rect, item.Align, text);
    } else {
      aPainter.drawText(rect, item.Align, item.Text);
    }
  }
}

bool TQVReportLayout::PaintAll(QPagedPaintDevice &aDevice, const TProgress &aProgress, int aFirst, int aLast) const
{
  // Page numbers from 1 become indexes from 0, and a number past the end means the last page: with
  // 10 pages, 12 gives index 9.
  const int first = aFirst > 0 ? qMin(aFirst, PageCount()) - 1 : 0;
  const int last = aLast > 0 ? qMin(aLast, PageCount()) - 1 : PageCount() - 1;
  // Set before the painter begins, so that the first page has it too. The margins are 0 because
  // the items' positions count from the paper's edge and already hold the template's margins.
  aDevice.setPageSize(QPageSize(QPageSize::PageSizeId(PageSizeId())));
  aDevice.setPageOrientation(fTemplate.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  aDevice.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(&aDevice))
    return false;
  const double pxPerMM = aDevice.logicalDpiX() / 25.4;
  for (int p = first; p <= last; ++p) {
    if (aProgress && !aProgress(p - first, last - first + 1)) {
      painter.end();
      return false;
    }
    if (p > first)
      aDevice.newPage();
    PaintPage(painter, p, pxPerMM);
  }
  painter.end();
  return true;
}

bool TQVReportLayout::WritePdf(const QString &aFileName, QString &aError, const TProgress &aProgress) const
{
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) {
    aError = tr("The PDF file \"%1\" cannot be written: %2").arg(aFileName, file.errorString());
    return false;
  }
  {
    // The inner block ends the writer before commit, as it has to be done with the file by then.
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setTitle(fTemplate.Title);
    writer.setCreator(QStringLiteral("Quorvane"));
    if (!PaintAll(writer, aProgress)) {
      file.cancelWriting();
      aError = tr("The report was stopped; no PDF file was written.");
      return false;
    }
  }
  if (!file.commit()) {
    aError = tr("The PDF file \"%1\" cannot be written: %2").arg(aFileName, file.errorString());
    return false;
  }
  return true;
}
