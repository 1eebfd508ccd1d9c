/*
 * Forwards the schema jobs' progress calls to the shared progress window; text and percentages are
 * dropped while it is not up.
 */
#include "QVDBProgressScreenWindow.h"

#include "ProgressBarScreen.h"

#include <QProgressBar>

void TQVDBProgressScreenWindow::Show(const QString &aCaption)
{
  // The maximum is set only if a bar comes back.
  if (QProgressBar *bar = ShowProgressBarScreen(aCaption, 0, 0, 0, 0, false, true))
    bar->setMaximum(100);
}

void TQVDBProgressScreenWindow::SetTask(const QString &aText)
{
  if (ProgressBarScreen())
    SetProgressBarTask(aText);
}

void TQVDBProgressScreenWindow::SetPercent(int aPercent)
{
  // The bar may count a step's tasks as well; a percentage needs 100.
  if (!ProgressBarScreen())
    return;
  ProgressBarScreen()->pbTask->setMaximum(100);
  SetProgressBarPosition(aPercent);
}

void TQVDBProgressScreenWindow::Close()
{
  CloseProgressBarScreen();
}

void QVInstallDBProgressScreen()
{
  // Static, so the registered pointer outlives this call.
  static TQVDBProgressScreenWindow screen;
  QVSetDBProgressScreen(&screen);
}
