#pragma once

#include "QVReports.h"

#include <QDialog>
#include <QImage>
#include <QProgressDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

// A progress window for a long report step: the rows read while the
// statement runs, then the pages; Cancel (or Esc) stops it.
class TQVReportProgressDlg
{
public:
  TQVReportProgressDlg(QWidget *aParent, const QString &aLabel);
  ~TQVReportProgressDlg();
  // Rows laid out, or pages printed (aPages), of all.
  TQVReportLayout::TProgress Progress(bool aPages = false);
  // While the statement runs: the time it has run.
  TfrmQVReports::TReadProgress ReadProgress();
  QProgressDialog *Dialog() const { return fDialog.get(); }

private:
  std::unique_ptr<QProgressDialog> fDialog;
  QString fLabel;
};

// The pages of a report run: leafing, zoom, printing and saving as PDF.
class TfrmReportPreview : public QDialog
{
  Q_OBJECT

public:
  TfrmReportPreview(std::unique_ptr<TfrmQVReports::TRun> aRun, QWidget *aParent = nullptr);
  ~TfrmReportPreview() override;

  int CurrentPage() const { return fPage; }
  void ShowPage(int aPage);
  // The page as shown, at the zoom chosen.
  QImage PageImage(int aPage) const;
  bool PrintClick();
  bool SavePdfClick();
  const TQVReportLayout &Layout() const { return *fRun->Layout; }

  QLabel *lblPage = nullptr;
  QLabel *imgPage = nullptr;
  QScrollArea *sbPage = nullptr;
  QComboBox *cbZoom = nullptr;
  QPushButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
  QPushButton *btnPrint = nullptr, *btnPdf = nullptr, *btnClose = nullptr;

protected:
  // What the window asks; tests answer in its place.
  virtual bool AskPdfFile(QString &aFileName);
  virtual bool AskPrinter(QPrinter &aPrinter);
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  double zoom() const;

  std::unique_ptr<TfrmQVReports::TRun> fRun;
  int fPage = 0;
};
