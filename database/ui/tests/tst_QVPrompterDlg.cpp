/*
 * Checks that prompts raised through the global prompter become real message boxes with the right
 * icon, buttons and answer. The fixture registers a TQVPrompterDlg for the length of each test.
 * Each box blocks its caller, so the code that reads and closes it is queued on a zero timer
 * beforehand.
 */
#include "CU.h"
#include "QVPrompterDlg.h"
#include "QVSecurity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Presses a button of the message box that opens next and records it.
struct BoxPress
{
  QMessageBox::StandardButton Button;
  QString Text, Title;
  QMessageBox::StandardButtons Offered;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

void pressWhenShown(BoxPress &aPress)
{
  // The record is captured by reference, so it has to outlive the box. It does, because the caller
  // waits in the blocking call while the box is up.
  QTimer::singleShot(0, [&aPress] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    aPress.Text = box->text();
    aPress.Title = box->windowTitle();
    aPress.Offered = box->standardButtons();
    aPress.Icon = box->icon();
    box->button(aPress.Button)->click();
  });
}

class PrompterDlg : public ::testing::Test
{
protected:
  PrompterDlg() { QVSetPrompter(&fPrompter); }
  ~PrompterDlg() override { QVSetPrompter(nullptr); }
  TQVPrompterDlg fPrompter;
};

TEST_F(PrompterDlg, ConfirmationIsTrueOnlyForYes)
{
  const std::pair<QMessageBox::StandardButton, bool> cases[] = {
      {QMessageBox::Yes, true}, {QMessageBox::No, false}, {QMessageBox::Cancel, false}};
  for (const auto &[button, expected] : cases) {
    SCOPED_TRACE(int(button));
    // Icon is left out here and starts as NoIcon, so the check for Question cannot pass unless the
    // box was read.
    BoxPress press{button, {}, {}, {}};
    pressWhenShown(press);
    EXPECT_EQ(TQVSecurity::ConfirmGenFeatureDeletion(QStringLiteral("cn=Ann")), expected);
    EXPECT_EQ(press.Text,
              QStringLiteral("Do you want to delete the General Features assigned rights for user: \"cn=Ann\""));
    EXPECT_EQ(press.Offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(press.Icon, QMessageBox::Question);
  }
}

TEST_F(PrompterDlg, ReturnAnswersTheDefaultButton)
{
  // The default is not simply the first button: with Abort, Retry and Ignore, Return answers
  // Retry.
  const std::pair<QList<int>, int> cases[] = {
      {{mrYes, mrNo, mrCancel}, mrYes}, {{mrOk, mrCancel}, mrOk}, {{mrAbort, mrRetry, mrIgnore}, mrRetry}};
  for (const auto &[buttons, expected] : cases) {
    SCOPED_TRACE(expected);
    QTimer::singleShot(0, [] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, Qt::Key_Return);
      // If Return did not close the box, it is rejected here; otherwise the call below would never
      // come back and the test would hang.
      if (QApplication::activeModalWidget() == box)
        box->reject();
    });
    EXPECT_EQ(QVMessageDlg(QStringLiteral("Delete the contact?"), TQVMsgDlgType::mtConfirmation, buttons), expected);
  }
}

TEST_F(PrompterDlg, ErrorMessageShowsAnErrorBoxWithOk)
{
  BoxPress press{QMessageBox::Ok, {}, {}, {}};
  pressWhenShown(press);
  EXPECT_EQ(QVMessageDlg(QStringLiteral("Error saving root rights: x"), TQVMsgDlgType::mtError, {mrOk}), mrOk);
  EXPECT_EQ(press.Icon, QMessageBox::Critical);
  EXPECT_EQ(press.Offered, QMessageBox::Ok);
  EXPECT_EQ(press.Title, QStringLiteral("Error"));
}

} // namespace
