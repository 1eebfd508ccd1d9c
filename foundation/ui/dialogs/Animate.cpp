/*
 * Shows one shared busy window for nested pieces of work. ShowBusyAnimation and HideBusyAnimation
 * count the depth in gDepth, and gWindow points to the window while it exists. Calls must come in
 * pairs on the user-interface thread, and both run pending events, so other handlers may run
 * inside them.
 */
#include "Animate.h"

#include "VZWidgets.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

const char *const kSearching = QT_TRANSLATE_NOOP("TfrmAnimate", "Searching...");
const char *const kCopying = QT_TRANSLATE_NOOP("TfrmAnimate", "Copying...");
const char *const kDeleting = QT_TRANSLATE_NOOP("TfrmAnimate", "Deleting...");
const char *const kPleaseWait = QT_TRANSLATE_NOOP("TfrmAnimate", "Please Wait");

// A guarded pointer: it turns null by itself if the window is destroyed in some other way than
// through HideBusyAnimation.
QPointer<TfrmAnimate> gWindow;
int gDepth = 0;

} // namespace

TfrmAnimate::TfrmAnimate(QWidget *aParent)
    : QWidget(aParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("frmAnimate"));
  setAttribute(Qt::WA_DeleteOnClose);
  createWidgets();
}

void TfrmAnimate::createWidgets()
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pnlAnimateMain = new QFrame(this);
  pnlAnimateMain->setObjectName(QStringLiteral("pnlAnimateMain"));
  pnlAnimateMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlAnimateMain->setLineWidth(2);
  outer->addWidget(pnlAnimateMain);
  auto *layout = new QVBoxLayout(pnlAnimateMain);
  animateWindow = new QProgressBar(pnlAnimateMain);
  animateWindow->setObjectName(QStringLiteral("animateWindow"));
  animateWindow->setTextVisible(false);
  animateWindow->setFixedWidth(100);
  layout->addWidget(animateWindow, 0, Qt::AlignHCenter);
  lblMessage = new QLabel(pnlAnimateMain);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblMessage);
}

QString TfrmAnimate::TextFor(TCommonAVI aAnimType)
{
  switch (aAnimType) {
  case aviFindFolder:
  case aviFindFile:
  case aviFindComputer:
    return QCoreApplication::translate("TfrmAnimate", kSearching);
  case aviCopyFiles:
  case aviCopyFile:
    return QCoreApplication::translate("TfrmAnimate", kCopying);
  case aviDeleteFile:
    return QCoreApplication::translate("TfrmAnimate", kDeleting);
  // Kinds without a text of their own, such as aviNone and aviEmptyRecycle, end here.
  default:
    return QCoreApplication::translate("TfrmAnimate", kPleaseWait);
  }
}

void TfrmAnimate::StartAnimation(TCommonAVI aAnimType)
{
  StopAnimation();
  lblMessage->setText(TextFor(aAnimType));
  adjustSize();
  QCoreApplication::processEvents();
  // A bar without range runs as a busy indicator.
  animateWindow->setRange(0, 0);
}

void TfrmAnimate::StopAnimation()
{
  // A real range replaces the empty one, which stops the busy movement and leaves an empty bar.
  animateWindow->setRange(0, 1);
  animateWindow->setValue(0);
}

void ShowBusyAnimation(TCommonAVI aAnimType)
{
  // With no window left, an old depth would keep the next one from opening, so counting starts
  // afresh.
  if (!gWindow)
    gDepth = 0;
  ++gDepth;
  QCoreApplication::processEvents();
  if (gDepth != 1)
    return;
  gWindow = new TfrmAnimate;
  gWindow->StartAnimation(aAnimType);
  gWindow->show();
  TVZUI::CenterForm(gWindow);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void HideBusyAnimation()
{
  // Show, show, hide, hide: the first hide finds depth 2 and only counts down to 1; the second
  // closes the window and ends at 0.
  if (gDepth <= 1 && gWindow) {
    QApplication::restoreOverrideCursor();
    gWindow->StopAnimation();
    gWindow->close();
    // Closing deletes the window later, through the event loop, so the pointer is cleared here for
    // BusyAnimationWindow to report none at once.
    gWindow = nullptr;
  }
  // A hide without a matching show leaves the depth at 0 instead of driving it negative.
  if (gDepth > 0)
    --gDepth;
  QCoreApplication::processEvents();
}

TfrmAnimate *BusyAnimationWindow()
{
  return gWindow;
}

int BusyAnimationDepth()
{
  return gDepth;
}
