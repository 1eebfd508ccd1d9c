#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The platform's common animations the busy window was asked for.
enum TCommonAVI
{
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile,
};

// A small busy window: a running indicator and what is being done.
class TfrmAnimate : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmAnimate(QWidget *aParent = nullptr);
  void StartAnimation(TCommonAVI aAnimType);
  void StopAnimation();
  static QString TextFor(TCommonAVI aAnimType);

  QFrame *pnlAnimateMain = nullptr;
  QProgressBar *animateWindow = nullptr;
  QLabel *lblMessage = nullptr;

private:
  void createWidgets();
};

// Nesting busy indicator: only the outermost call shows the window and the
// wait cursor; the matching outermost hide closes it.
void ShowBusyAnimation(TCommonAVI aAnimType);
void HideBusyAnimation();
// The window while it is shown, else none; and the nesting depth.
TfrmAnimate *BusyAnimationWindow();
int BusyAnimationDepth();
