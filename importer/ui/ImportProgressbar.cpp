/*
 * Shows how far a long task has come and passes a cancel request back to it. Cancel only sets
 * bCancel; the task must poll Cancelled() to notice it, and the window stays up until Finish()
 * hides it.
 */
#include "ImportProgressbar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(tr("Progress"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setMinimumWidth(360);
  auto *layout = new QVBoxLayout(this);
  lblProgress = new QLabel(this);
  pbProgress = new QProgressBar(this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  layout->addWidget(lblProgress);
  layout->addWidget(pbProgress);
  layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
  connect(btnCancel, &QPushButton::clicked, this, [this] { bCancel = true; });
}

void TfrmProgress::Start(int aMaximum)
{
  // A maximum of 0 makes Qt show a busy bar without a percentage.
  pbProgress->setRange(0, aMaximum);
  pbProgress->setValue(0);
  show();
  QCoreApplication::processEvents();
}

void TfrmProgress::Step(int aPosition, const QString &aLabel)
{
  pbProgress->setValue(aPosition);
  if (!aLabel.isEmpty())
    lblProgress->setText(aLabel);
}

bool TfrmProgress::Cancelled()
{
  QCoreApplication::processEvents();
  return bCancel;
}

void TfrmProgress::Finish()
{
  hide();
}

void TfrmProgress::reject()
{
  // QDialog::reject() is not called, as it would hide the window at once.
  bCancel = true;
}
