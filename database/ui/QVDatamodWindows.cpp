#include "QVDatamodWindows.h"

#include "DBUpdateWiz.h"
#include "ProgressBarScreen.h"
#include "QVDB.h"
#include "QVDBProgressScreenWindow.h"
#include "QVPrompts.h"
#include "VerifyMDP.h"

#include <QApplication>
#include <QClipboard>
#include <QProgressBar>

namespace {

// The bar and task label of the shared progress window, lent to a step.
class ScreenBar : public TQVDBProgressBar
{
public:
  int Max() const override { return bar() ? bar()->maximum() : 0; }
  void SetMax(int aValue) override
  {
    if (bar())
      bar()->setMaximum(aValue);
  }
  int Position() const override { return bar() ? bar()->value() : 0; }
  void SetPosition(int aValue) override
  {
    if (bar())
      bar()->setValue(aValue);
    QCoreApplication::processEvents();
  }

private:
  static QProgressBar *bar() { return ProgressBarScreen() ? ProgressBarScreen()->pbTask : nullptr; }
};

class ScreenLabel : public TQVDBTaskLabel
{
public:
  void SetText(const QString &aText) override
  {
    if (ProgressBarScreen())
      SetProgressBarTask(aText);
    QCoreApplication::processEvents();
  }
};

} // namespace

TQVDatamodWindows::TQVDatamodWindows() : fBar(std::make_unique<ScreenBar>()), fLabel(std::make_unique<ScreenLabel>())
{
  // Row-by-row work of the schema jobs reports to the same window.
  QVInstallDBProgressScreen();
}

TQVDatamodWindows::~TQVDatamodWindows() = default;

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

// Both report to the progress window while it is up and do nothing
// otherwise, so a step may be handed them before the window shows.
TQVDBProgressBar *TQVDatamodWindows::ProgressBar()
{
  return fBar.get();
}

TQVDBTaskLabel *TQVDatamodWindows::TaskLabel()
{
  return fLabel.get();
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

void TQVDatamodWindows::ShowMessage(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtInformation, {mrOk});
}

void TQVDatamodWindows::ShowError(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtError, {mrOk});
}

void TQVDatamodWindows::CopyToClipboard(const QString &aText)
{
  QApplication::clipboard()->setText(aText);
}
