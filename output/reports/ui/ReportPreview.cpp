/*
 * Shows a finished report run page by page and sends the same pages to a printer or a PDF file,
 * with a cancellable progress dialog for the long steps. The preview owns the run, and its layout
 * does all the painting: PageImage draws one page into a picture for the screen, while PrintClick
 * and SavePdfClick let the layout go through the pages. TQVReportProgressDlg hands out functions
 * that the working code calls again and again; each updates the dialog, lets events through and
 * returns false once the user has cancelled. These functions hold a bare pointer to the dialog, so
 * the progress object must outlive their use.
 */
#include "ReportPreview.h"

#include "QVPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TQVReportProgressDlg::TQVReportProgressDlg(QWidget *aParent, const QString &aLabel)
    : fDialog(std::make_unique<QProgressDialog>(aLabel, QObject::tr("&Cancel"), 0, 100, aParent)), fLabel(aLabel)
{
  fDialog->setObjectName(QStringLiteral("dlgReportProgress"));
  fDialog->setWindowTitle(QObject::tr("Task Progress"));
  fDialog->setWindowModality(Qt::WindowModal);
  // The dialog appears only when the step is expected to take longer than half a second, so short
  // reports do not make it flash up. Setting the value to 0 below starts that estimate.
  fDialog->setMinimumDuration(500);
  fDialog->setValue(0);
}

TQVReportProgressDlg::~TQVReportProgressDlg() = default;

// Returns a function that keeps its own copy of the label and the dialog pointer, but not this
// object. Its result means "go on": false asks the caller to stop.
TQVReportLayout::TProgress TQVReportProgressDlg::Progress(bool aPages)
{
  QProgressDialog *dialog = fDialog.get();
  const QString label = fLabel;
  return [dialog, label, aPages](int aDone, int aTotal) {
    // After the statement's busy bar the bar counts again.
    if (dialog->maximum() == 0)
      dialog->setRange(0, 100);
    // aDone counts finished pages, so the page in work is one more: 2 of 5 done shows "Page 3 of
    // 5". qMin holds the last call, 5 of 5, at page 5.
    dialog->setLabelText(label + QLatin1Char('\n') +
                         (aPages ? QObject::tr("Page %L1 of %L2").arg(qMin(aDone + 1, aTotal)).arg(aTotal)
                                 : QObject::tr("%L1 of %L2 rows laid out").arg(aDone).arg(aTotal)));
    // 150 of 400 gives 37. The product is made in 64 bits because 30,000,000 rows times 100 would
    // overflow an int; a total of 0 counts as finished and avoids the division.
    dialog->setValue(aTotal > 0 ? int(qint64(aDone) * 100 / aTotal) : 100);
    // The work runs in the user interface's thread, so without this the click on Cancel would not
    // arrive before wasCanceled is asked.
    QCoreApplication::processEvents();
    return !dialog->wasCanceled();
  };
}

// Sets the range to 0 to 0, which Qt draws as a busy bar without a percentage. The function from
// Progress puts 0 to 100 back when counting starts, so both can share one dialog, the statement
// first and the rows after it.
TfrmQVReports::TReadProgress TQVReportProgressDlg::ReadProgress()
{
  QProgressDialog *dialog = fDialog.get();
  const QString label = fLabel;
  return [dialog, label](int aSeconds) {
    // How long a statement runs is not known before its end: the bar only
    // shows that it is alive.
    if (dialog->maximum() != 0)
      dialog->setRange(0, 0);
    dialog->setLabelText(label + QLatin1Char('\n') + QObject::tr("The statement has run %L1 s").arg(aSeconds));
    QCoreApplication::processEvents();
    return !dialog->wasCanceled();
  };
}

// aRun must not be null and must have its layout, since the title is read and the first page is
// drawn before the constructor ends.
TfrmReportPreview::TfrmReportPreview(std::unique_ptr<TfrmQVReports::TRun> aRun, QWidget *aParent)
    : QDialog(aParent), fRun(std::move(aRun))
{
  setObjectName(QStringLiteral("frmReportPreview"));
  setWindowTitle(tr("Print Preview - %1").arg(fRun->Template.Title));
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  auto button = [this, bar](QPushButton *&aButton, const char *aName, const QString &aText) {
    aButton = new QPushButton(aText, this);
    aButton->setObjectName(QString::fromLatin1(aName));
    aButton->setAutoDefault(false);
    bar->addWidget(aButton);
  };
  button(btnPrint, "btnPrint", tr("&Print..."));
  button(btnPdf, "btnPdf", tr("Save as P&DF..."));
  bar->addSpacing(16);
  button(btnFirst, "btnFirst", tr("&First"));
  button(btnPrior, "btnPrior", tr("P&rior"));
  lblPage = new QLabel(this);
  lblPage->setObjectName(QStringLiteral("lblPage"));
  bar->addWidget(lblPage);
  button(btnNext, "btnNext", tr("&Next"));
  button(btnLast, "btnLast", tr("&Last"));
  bar->addSpacing(16);
  cbZoom = new QComboBox(this);
  cbZoom->setObjectName(QStringLiteral("cbZoom"));
  // The percentage is kept as item data, and zoom() reads that and not the text shown.
  for (int z : {50, 75, 100, 150, 200})
    cbZoom->addItem(QStringLiteral("%1 %").arg(z), z);
  // Starts at 75 %. This is set before the signal is connected, so no page is drawn until the
  // widgets are complete.
  cbZoom->setCurrentIndex(1);
  auto *zoomLabel = new QLabel(tr("&Zoom:"), this);
  zoomLabel->setBuddy(cbZoom);
  bar->addWidget(zoomLabel);
  bar->addWidget(cbZoom);
  bar->addStretch();
  button(btnClose, "btnClose", tr("&Close"));
  layout->addLayout(bar);
  sbPage = new QScrollArea(this);
  sbPage->setObjectName(QStringLiteral("sbPage"));
  sbPage->setAlignment(Qt::AlignHCenter);
  sbPage->setBackgroundRole(QPalette::Dark);
  imgPage = new QLabel;
  imgPage->setObjectName(QStringLiteral("imgPage"));
  sbPage->setWidget(imgPage);
  layout->addWidget(sbPage, 1);

  connect(btnFirst, &QPushButton::clicked, this, [this] { ShowPage(0); });
  connect(btnPrior, &QPushButton::clicked, this, [this] { ShowPage(fPage - 1); });
  connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(fPage + 1); });
  connect(btnLast, &QPushButton::clicked, this, [this] { ShowPage(Layout().PageCount() - 1); });
  // Draws the same page again at the new size.
  connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { ShowPage(fPage); });
  connect(btnPrint, &QPushButton::clicked, this, &TfrmReportPreview::PrintClick);
  connect(btnPdf, &QPushButton::clicked, this, &TfrmReportPreview::SavePdfClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  resize(900, 1000);
  ShowPage(0);
}

TfrmReportPreview::~TfrmReportPreview() = default;

double TfrmReportPreview::zoom() const
{
  return cbZoom->currentData().toInt() / 100.0;
}

// Works out the pixels from the paper size and the zoom. At 75 % the resolution is 96 * 0.75 = 72
// dpi, or about 2.835 pixels per mm, so an A4 page of 210 x 297 mm becomes 595 x 842 pixels.
QImage TfrmReportPreview::PageImage(int aPage) const
{
  const double dpi = 96 * zoom();
  const double pxPerMM = dpi / 25.4;
  const QSizeF mm = Layout().PageSizeMM();
  QImage image(qRound(mm.width() * pxPerMM), qRound(mm.height() * pxPerMM), QImage::Format_RGB32);
  // Fonts in points come out at their printed size on the picture.
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  // A new QImage has undefined contents, so the paper must be filled before anything is painted.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  Layout().PaintPage(painter, aPage, pxPerMM);
  return image;
}

// Every move through the pages ends here. The number is held within the pages, so callers may pass
// fPage - 1 or fPage + 1 unchecked: -1 becomes 0, and 5 of 5 pages becomes 4. Pages count from 0
// inside and from 1 in the label.
void TfrmReportPreview::ShowPage(int aPage)
{
  const int count = Layout().PageCount();
  fPage = qBound(0, aPage, qMax(0, count - 1));
  imgPage->setPixmap(QPixmap::fromImage(PageImage(fPage)));
  // The scroll area does not resize its widget, so the label must take the size of the new picture
  // itself for the scroll bars to fit.
  imgPage->adjustSize();
  lblPage->setText(tr("Page %1 of %2").arg(fPage + 1).arg(count));
  btnFirst->setEnabled(fPage > 0);
  btnPrior->setEnabled(fPage > 0);
  btnNext->setEnabled(fPage + 1 < count);
  btnLast->setEnabled(fPage + 1 < count);
}

// Home and End turn pages only together with Ctrl. Keys not used here go on to QDialog, which
// keeps Esc closing the window.
void TfrmReportPreview::keyPressEvent(QKeyEvent *aEvent)
{
  switch (aEvent->key()) {
  case Qt::Key_PageDown:
    ShowPage(fPage + 1);
    return;
  case Qt::Key_PageUp:
    ShowPage(fPage - 1);
    return;
  case Qt::Key_Home:
    if (aEvent->modifiers() & Qt::ControlModifier) {
      ShowPage(0);
      return;
    }
    break;
  case Qt::Key_End:
    if (aEvent->modifiers() & Qt::ControlModifier) {
      ShowPage(Layout().PageCount() - 1);
      return;
    }
    break;
  default:
    break;
  }
  QDialog::keyPressEvent(aEvent);
}

// Offers the report's title as the file name. A cancelled file dialog returns an empty name, which
// gives false.
bool TfrmReportPreview::AskPdfFile(QString &aFileName)
{
  aFileName = QFileDialog::getSaveFileName(this, tr("Save Report as PDF"), fRun->Template.Title + QStringLiteral(".pdf"),
                                           tr("PDF files (*.pdf)"));
  return !aFileName.isEmpty();
}

// The dialog writes the user's choices into aPrinter itself, so PrintClick reads the page range
// from it afterwards.
bool TfrmReportPreview::AskPrinter(QPrinter &aPrinter)
{
  QPrintDialog dialog(&aPrinter, this);
  return dialog.exec() == QDialog::Accepted;
}

bool TfrmReportPreview::SavePdfClick()
{
  QString file;
  if (!AskPdfFile(file))
    return false;
  // "Sales" becomes "Sales.pdf", while "Sales.PDF" stays as it is.
  if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    file += QStringLiteral(".pdf");
  TQVReportProgressDlg progress(this, tr("Writing the PDF file..."));
  QString error;
  if (!Layout().WritePdf(file, error, progress.Progress(true))) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}

// Returns true only when PaintAll has finished; a cancelled print dialog gives false without a
// message.
bool TfrmReportPreview::PrintClick()
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(fRun->Template.Title);
  // Presets the dialog's range to the whole report, counted from 1.
  printer.setFromTo(1, Layout().PageCount());
  if (!AskPrinter(printer))
    return false;
  TQVReportProgressDlg progress(this, tr("Printing..."));
  const bool range = printer.printRange() == QPrinter::PageRange;
  // A print run cancelled half-way is taken back from the printer, so no
  // part of the report comes out.
  const TQVReportLayout::TProgress pages = progress.Progress(true);
  // Wraps the progress function so that a cancel also aborts the print job before PaintAll is told
  // to stop. It refers to printer and pages, which both live until PaintAll has returned.
  const auto paged = [&printer, &pages](int aDone, int aTotal) {
    if (pages(aDone, aTotal))
      return true;
    printer.abort();
    return false;
  };
  // The page numbers are passed on only when the user chose a range; any other choice passes 0 and
  // 0.
  if (!Layout().PaintAll(printer, paged, range ? printer.fromPage() : 0, range ? printer.toPage() : 0)) {
    // PaintAll gives the same false for a cancel and for a printer failure, so the progress dialog
    // is asked which message fits.
    QVMessageDlg(progress.Dialog()->wasCanceled()
                     ? tr("Printing was cancelled; nothing of the report was printed.")
                     : tr("The report was not printed: the printer could not be started or printing was stopped."),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}
