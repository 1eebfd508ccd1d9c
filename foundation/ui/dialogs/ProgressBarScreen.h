#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// A stay-on-top window showing the progress of long work, with a Stop
// button the work polls.
class TfrmProgressBarScreen : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmProgressBarScreen(QWidget *aParent = nullptr);
  void StopClicked();
  bool StopRequested() const { return g_Stop; }

  QLabel *lblTaskCaption = nullptr;
  QLabel *lblTask = nullptr;
  QPushButton *btnStop = nullptr;
  QProgressBar *pbTask = nullptr;

private:
  void createWidgets();
  bool g_Stop = false;
};

// Creates and shows the window: task text aCaption, position 0, centred on
// the rectangle (aTop, aLeft, aHeight, aWidth) when aHeight is not 0, else
// on the screen. Returns its bar, which the caller may set directly.
QProgressBar *ShowProgressBarScreen(const QString &aCaption, int aHeight, int aWidth, int aTop, int aLeft,
                                    bool aShowStop, bool aShowText);
void SetProgressBarTask(const QString &aText);
void SetProgressBarPosition(int aPosition);
bool ProgressBarStopRequested();
void CloseProgressBarScreen();
TfrmProgressBarScreen *ProgressBarScreen();
