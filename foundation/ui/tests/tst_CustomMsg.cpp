/*
 * Checks the message box's buttons, results, captions, icon and size. Some tests fill a
 * TfrmCustomMsg with Setup, show it and read Result after a click. Others call the blocking
 * CustomMessageDlg functions, so they first queue a zero timer; it fires in the dialog's event
 * loop, finds the box as the active modal widget and answers it. The application title is state
 * shared by the program, so the caption test sets it back.
 */
#include "CustomMsg.h"
#include "QVAppIdentity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QPushButton>
#include <QTimer>

TEST(CustomMsg, ButtonsShowInTableOrderAndReturnTheirValues)
{
  TfrmCustomMsg dlg;
  // The flags are a bit mask, so naming No first does not matter: Yes still stands to the left.
  dlg.Setup(QStringLiteral("Go on?"), mtConfirmation, mbNo | mbYes, false);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Confirmation");
  EXPECT_EQ(dlg.ShownButtons(), (QStringList{QStringLiteral("btnYes"), QStringLiteral("btnNo")}));
  dlg.show();
  EXPECT_LT(dlg.btnYes->x(), dlg.btnNo->x());
  EXPECT_FALSE(dlg.btnOk->isVisible());
  dlg.btnNo->click();
  EXPECT_EQ(dlg.Result(), mrNo);

  struct Case
  {
    int flag;
    int result;
  };
  // The results are written as numbers, so a changed value of an mr constant shows up here.
  const Case cases[] = {{mbYes, 6}, {mbNo, 7}, {mbOK, 1}, {mbCancel, 2}, {mbAbort, 3}, {mbRetry, 4}, {mbIgnore, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flag);
    TfrmCustomMsg one;
    one.Setup(QStringLiteral("x"), mtInformation, c.flag, false);
    one.show();
    ASSERT_EQ(one.ShownButtons().size(), 1);
    one.findChild<QPushButton *>(one.ShownButtons().first())->click();
    EXPECT_EQ(one.Result(), c.result);
  }
}

TEST(CustomMsg, CaptionsByDialogType)
{
  // The custom box carries the program's title.
  QVSetApplicationTitle(QStringLiteral("Quorvane Test"));
  // Indexed by the dialog type, so the order must follow the mt constants 0 to 4.
  const char *expected[] = {"Warning", "Error", "Information", "Confirmation", "Quorvane Test"};
  for (int type = 0; type <= 4; ++type) {
    TfrmCustomMsg dlg;
    dlg.Setup(QStringLiteral("x"), type, mbOK, false);
    EXPECT_EQ(dlg.windowTitle().toStdString(), expected[type]);
  }
  QVSetApplicationTitle(QString());
  TfrmCustomMsg own;
  own.setWindowTitle(QStringLiteral("Own"));
  // Type 9 lies outside those five, and the title set before Setup stays.
  own.Setup(QStringLiteral("x"), 9, mbOK, false);
  EXPECT_EQ(own.windowTitle().toStdString(), "Own");
}

TEST(CustomMsg, ShowAgainFollowsTheCheckBoxOfTheModalDialog)
{
  bool showAgain = false;
  QTimer::singleShot(0, []() {
    auto *dlg = qobject_cast<TfrmCustomMsg *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->ceDisplay->isVisible());
    EXPECT_EQ(dlg->ceDisplay->text().toStdString(), "Please do not display this message again.");
    dlg->ceDisplay->setChecked(true);
    dlg->btnOk->click();
  });
  EXPECT_EQ(CustomMessageDlgShowAgain(QStringLiteral("Note"), mtInformation, mbOK, true, showAgain), mrOk);
  EXPECT_FALSE(showAgain);

  // Rejecting presses no button; the answer is mrCancel although Cancel was not offered.
  QTimer::singleShot(0, []() {
    if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      dlg->reject();
  });
  EXPECT_EQ(CustomMessageDlg(QStringLiteral("Closed otherwise"), mtWarning, mbYes | mbNo), mrCancel);
}

// Return answers the default button as in the desktop's own message boxes:
// OK, else Yes, else Retry; and the box carries the picture of its kind.
TEST(CustomMsg, ReturnAnswersTheDefaultButtonAndTheKindShowsItsIcon)
{
  struct Case
  {
    int type;
    int buttons;
    int result;
    bool icon;
  };
  // The fourth case has no OK, Yes or Retry, and there No answers although Cancel is offered too.
  // In the third, Retry wins over Abort and Ignore.
  const Case cases[] = {
      {mtConfirmation, mbYes | mbNo | mbCancel, mrYes, true},
      {mtWarning, mbOK | mbCancel, mrOk, true},
      {mtError, mbAbort | mbRetry | mbIgnore, mrRetry, true},
      {mtInformation, mbNo | mbCancel, mrNo, true},
      {mtCustom, mbOK, mrOk, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons);
    QTimer::singleShot(0, [c]() {
      auto *dlg = qobject_cast<TfrmCustomMsg *>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->imgIcon->isVisible(), c.icon);
      EXPECT_EQ(!dlg->imgIcon->pixmap().isNull(), c.icon);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Return);
      // A box that did not answer would hang the test: close it.
      if (QApplication::activeModalWidget() == dlg)
        dlg->reject();
    });
    // The rescue reject yields mrCancel, which no case expects, so an unanswered key shows up as a
    // failure.
    EXPECT_EQ(CustomMessageDlg(QStringLiteral("Go on?"), c.type, c.buttons), c.result);
  }
}

TEST(CustomMsg, SizedToItsTextWithoutScrolling)
{
  const QString shortText = QStringLiteral("Saved.");
  QString longText;
  // 40 copies of 65 characters make 2600, far more than one line can hold, so the box must wrap
  // the text and grow in both directions.
  for (int i = 0; i < 40; ++i)
    longText += QStringLiteral("This contact could not be saved because another user changed it. ");
  longText += QStringLiteral("\nSecond paragraph.\nThird.");
  TfrmCustomMsg small, large;
  small.Setup(shortText, mtInformation, mbOK, false);
  large.Setup(longText, mtWarning, mbOK | mbCancel, false);
  small.show();
  large.show();
  QApplication::processEvents();
  EXPECT_LT(small.width(), large.width());
  EXPECT_LT(small.height(), large.height());
  EXPECT_LE(large.width(), large.screen()->availableGeometry().width());
  for (TfrmCustomMsg *dlg : {&small, &large}) {
    // A scroll bar with maximum 0 has nowhere to go, so the whole text is in view.
    EXPECT_EQ(dlg->memoMessage->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(dlg->memoMessage->horizontalScrollBar()->maximum(), 0);
  }
  // Short text leaves no tall empty memo either.
  EXPECT_LT(small.memoMessage->height(), 4 * small.memoMessage->fontMetrics().lineSpacing());
}
