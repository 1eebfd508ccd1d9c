// The small progress window: its bar and label follow the work, and Cancel
// (by its access key or Escape) asks the work to stop without closing the
// window under it.

#include "ImportProgressbar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ImportProgressWindow, TheBarFollowsTheWorkAndCancelAsksItToStop)
{
  for (const Qt::Key key : {Qt::Key_C, Qt::Key_Escape}) {
    TfrmProgress w;
    w.Start(10);
    QApplication::setActiveWindow(&w);
    w.Step(3, QStringLiteral("Filling Contact List: Record 3 of 10"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(w.pbProgress->value(), 3);
    EXPECT_EQ(w.lblProgress->text(), QStringLiteral("Filling Contact List: Record 3 of 10"));
    if (key == Qt::Key_C && qEnvironmentVariableIsSet("QV_SHOT"))
      w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".progress.png"));
    EXPECT_FALSE(w.Cancelled());
    QTest::keyClick(&w, key, key == Qt::Key_C ? Qt::AltModifier : Qt::NoModifier);
    for (int i = 0; i < 50 && !w.bCancel; ++i)
      QTest::qWait(20);
    EXPECT_TRUE(w.Cancelled());
    EXPECT_TRUE(w.isVisible());
    w.Finish();
    EXPECT_FALSE(w.isVisible());
  }
}
