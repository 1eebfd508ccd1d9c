#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The borderless window with the product picture that covers the opening
// of the last database.
class TfrmSplashScreen : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmSplashScreen(QWidget *aParent = nullptr);

  // The product picture, 648 by 369 pixels.
  static QPixmap ProductPicture();

  QLabel *imgSplash = nullptr;

protected:
  // A message box shown while the splash is up would open behind it: the
  // splash steps aside for any modal window.
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
};

// Shows the splash, lets it paint, runs the operation and closes the
// splash again, also when the operation throws.
void RunWithSplash(const std::function<void()> &aOperation);
