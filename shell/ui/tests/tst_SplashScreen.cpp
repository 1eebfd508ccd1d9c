/*
 * Checks that RunWithSplash shows a splash window while an operation runs, removes it whether the
 * operation returns or throws, and hides it while a modal dialog is open. The tests find the
 * window among the application's top-level widgets.
 */
#include "SplashScreen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace {

TfrmSplashScreen *shownSplash()
{
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *splash = qobject_cast<TfrmSplashScreen *>(w); splash && splash->isVisible())
      return splash;
  return nullptr;
}

} // namespace

TEST(SplashScreen, CoversTheOperationAndGoesAfterwards)
{
  // A QPointer becomes null when its object is deleted, so it can be tested safely at the end.
  QPointer<TfrmSplashScreen> during;
  RunWithSplash([&during] { during = shownSplash(); });
  ASSERT_TRUE(during);
  EXPECT_EQ(during->windowTitle(), QStringLiteral("Quorvane"));
  EXPECT_EQ(during->size(), QSize(648, 369));
  EXPECT_TRUE(during->windowFlags() & Qt::FramelessWindowHint);
  during->grab().save(QStringLiteral("/tmp/qv-splash.png"));
  // No event loop runs here, so the pending deletion is carried out explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shownSplash(), nullptr);
  EXPECT_FALSE(during); // it frees itself on close
}

TEST(SplashScreen, ClosesWhenTheOperationFails)
{
  EXPECT_THROW(RunWithSplash([] { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_EQ(shownSplash(), nullptr);
}

TEST(SplashScreen, StepsAsideForAMessageBox)
{
  bool splashHiddenWhileBoxShown = false;
  RunWithSplash([&] {
    QDialog box;
    box.setModal(true);
    // The timer fires inside the event loop of exec, and accept then ends that loop.
    QTimer::singleShot(0, &box, [&] {
      splashHiddenWhileBoxShown = shownSplash() == nullptr;
      box.accept();
    });
    box.exec();
  });
  EXPECT_TRUE(splashHiddenWhileBoxShown);
}
