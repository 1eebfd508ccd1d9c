/*
 * Passes an output run's progress calls on to the progress bar screen, which takes its place and
 * size from the window it covers.
 */
#include "OutputProgress.h"

#include "ProgressBarScreen.h"

#include <QCoreApplication>
#include <QWidget>

void TQVWindowProgress::Start(const QString &aCaption)
{
  const QRect r = fOver->frameGeometry();
  // Height and width come before top and left here.
  ShowProgressBarScreen(aCaption, r.height(), r.width(), r.top(), r.left(), true, true);
}

bool TQVWindowProgress::StopRequested()
{
  QCoreApplication::processEvents();
  return ProgressBarStopRequested();
}

void TQVWindowProgress::SetPosition(int aPercent)
{
  SetProgressBarPosition(aPercent);
}

void TQVWindowProgress::Finish()
{
  CloseProgressBarScreen();
}
