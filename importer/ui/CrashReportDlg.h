#pragma once

#include "CrashReportSend.h"
#include "QVCrashReport.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shows a crash report as it would leave the machine and sends it only
// when the user says so; the screenshot goes only when ticked.
class TfrmCrashReport : public QDialog
{
  Q_OBJECT

public:
  TfrmCrashReport(const QString &aReport, const QString &aFile, const QImage &aScreenShot,
                  const TQVCrashReportTarget &aTarget, bool aAtStart, QWidget *aParent = nullptr);

  // Posts the report (and the screenshot when ticked); the window then says
  // whether it arrived. True only on the receiver's 200.
  bool Send();
  bool Sent() const { return fSent; }

  QLabel *lblHeading = nullptr, *lblTarget = nullptr, *lblResult = nullptr;
  QPlainTextEdit *memReport = nullptr;
  QCheckBox *cbScreenShot = nullptr;
  QPushButton *btnSend = nullptr, *btnDontSend = nullptr;

private:
  QString fReport;
  QImage fScreenShot;
  TQVCrashReportTarget fTarget;
  bool fSent = false;
};

// The program's answer to IQVCrashReportUI: the window above, modal.
class TQVCrashReportWindows : public IQVCrashReportUI
{
public:
  void OfferReport(const QString &aReport, const QString &aFile, bool aAtStart) override;
};
