#include "QVDatamodWindows.h"

#include "DBUpdateWiz.h"
#include "ProgressBarScreen.h"
#include "VerifyMDP.h"

#include <QApplication>
#include <QProgressBar>

bool TQVDatamodWindows::VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP)
{
  return ::VerifyMasterDBPassword(aMDP, aOldMDP);
}

bool TQVDatamodWindows::ShowAddSecurityWizard(TUpdateType aUpdateType)
{
  return ::ShowAddSecurityWizard(aUpdateType);
}

void TQVDatamodWindows::ShowProgress(const QString &aCaption)
{
  ShowProgressBarScreen(aCaption, 0, 0, 0, 0, false, true);
}

void TQVDatamodWindows::SetProgressTask(const QString &aTask)
{
  SetProgressBarTask(aTask);
}

void TQVDatamodWindows::SetProgressPosition(int aPosition, int aMax)
{
  if (TfrmProgressBarScreen *screen = ProgressBarScreen()) {
    screen->pbTask->setMaximum(aMax);
    screen->pbTask->setValue(aPosition);
  }
  QCoreApplication::processEvents();
}

void TQVDatamodWindows::CloseProgress()
{
  CloseProgressBarScreen();
}

void TQVDatamodWindows::SetBusy(bool aBusy)
{
  if (aBusy) {
    if (fBusy++ == 0)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (fBusy > 0 && --fBusy == 0) {
    QApplication::restoreOverrideCursor();
  }
}
