#pragma once

#include "QVReportTemplate.h"

#include <QCoreApplication>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The rows a report prints; field names match in any letter case.
struct TQVReportData
{
  QStringList Fields;
  std::vector<QVariantList> Rows;

  int FieldIndex(const QString &aName) const;
};

// One text placed on a page, in millimetres from the page's top left.
struct TQVReportDrawItem
{
  QRectF Rect;
  QString Text;
  double FontSize = 10;
  bool Bold = false;
  int Align = 0;
  // The text holds "[Page]" or "[Pages]", filled in when painted.
  bool PageText = false;
};

struct TQVReportPage
{
  std::vector<TQVReportDrawItem> Items;
};

// Lays a template's bands out over the rows into pages, then paints them
// onto any device: a PDF file, a printer or a preview picture.
class TQVReportLayout
{
  Q_DECLARE_TR_FUNCTIONS(TQVReportLayout)

public:
  // aProgress(done, total) is asked between rows; false stops the run.
  using TProgress = std::function<bool(int aDone, int aTotal)>;

  TQVReportLayout(const TQVReportTemplate &aTemplate, const QMap<QString, QString> &aVariables);

  // False when the run was stopped.
  bool Build(const TQVReportData &aData, const TProgress &aProgress = {});

  const std::vector<TQVReportPage> &Pages() const { return fPages; }
  int PageCount() const { return int(fPages.size()); }
  QSizeF PageSizeMM() const;
  // The page size of the template as Qt names it.
  int PageSizeId() const;

  // Paints one page; aPxPerMM is the device's pixels per millimetre.
  void PaintPage(QPainter &aPainter, int aPage, double aPxPerMM) const;
  // Paints the pages aFirst to aLast (counted from 1; 0 for all) onto a
  // printer or PDF writer, a new page between them; false when the run
  // was stopped.
  bool PaintAll(QPagedPaintDevice &aDevice, const TProgress &aProgress = {}, int aFirst = 0, int aLast = 0) const;
  // Writes the pages as a PDF file, replacing it only when all was
  // written; false with the reason.
  bool WritePdf(const QString &aFileName, QString &aError, const TProgress &aProgress = {}) const;

  static QString NoDataText();

private:
  struct TTotals
  {
    int Count = 0;
    QMap<QString, double> Sums;
  };
  void startPage();
  void endPage();
  void place(const TQVReportBand &aBand, const QVariantList *aRow, const TTotals *aTotals);
  // The band's height with its fields' boxes grown to hold their lines.
  double neededHeight(const TQVReportBand &aBand, const QVariantList *aRow) const;
  // A field's text in the lines its box wraps it into, and their height
  // in millimetres.
  QStringList fieldLines(const QString &aText, const TQVReportElement &aElement) const;
  double lineHeight(const TQVReportElement &aElement) const;
  struct TMetrics;
  const TMetrics &metrics(double aFontSize, bool aBold) const;
  void ensure(double aHeight);
  void add(const TTotals &aTotals, const QVariantList &aRow);
  QString valueText(const QVariant &aValue) const;

  const TQVReportTemplate &fTemplate;
  QMap<QString, QString> fVariables;
  const TQVReportData *fData = nullptr;
  std::vector<TQVReportPage> fPages;
  double fY = 0;
  double fPageBottom = 0;
  // Where each page's bands begin, below its header.
  std::vector<double> fBodyTop;
  mutable std::map<std::pair<double, bool>, std::shared_ptr<TMetrics>> fMetrics;
  // The lines neededHeight found for the row it was asked about last.
  mutable const QVariantList *fWrappedRow = nullptr;
  mutable std::map<const TQVReportElement *, QStringList> fWrapped;
  QString fToday;
};
