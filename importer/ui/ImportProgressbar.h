#pragma once

#include "ImportSource.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A small progress window on top of the wizard for work that runs before
// the progress page (reading a mail folder's contacts): a label, a bar and
// Cancel.
class TfrmProgress : public QDialog, public TQVImportProgress
{
  Q_OBJECT

public:
  explicit TfrmProgress(QWidget *aParent = nullptr);

  bool bCancel = false;

  void Start(int aMaximum) override;
  void Step(int aPosition, const QString &aLabel) override;
  bool Cancelled() override;
  void Finish() override;
  // Escape and the window's close button ask for the stop as Cancel does;
  // the window goes when the work has stopped.
  void reject() override;

  QLabel *lblProgress = nullptr;
  QProgressBar *pbProgress = nullptr;
  QPushButton *btnCancel = nullptr;
};
