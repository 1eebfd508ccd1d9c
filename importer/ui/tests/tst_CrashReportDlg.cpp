// The crash-report window offscreen, driven with the keyboard: an escaped
// error's report is shown with its secrets cut and goes to a loopback HTTP
// server of the test's own only on consent, the screenshot only when
// ticked; a refusal of the server is said; without an address nothing is
// offered for sending.

#include "CrashReportDlg.h"
#include "HttpSink.h"
#include "QVApplication.h"
#include "QVRegistryHive.h"
#include "QVSettingsNames.h"
#include "VZRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

class CrashReportWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Settings and the log folder (below the home folder while tests run)
    // of this test alone: tests run side by side.
    fOldHome = qgetenv("HOME");
    qputenv("HOME", fHome.path().toUtf8());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVSetCrashReportUI(&fWindows);
  }
  void TearDown() override
  {
    QVSetCrashReportUI(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    qputenv("HOME", fOldHome);
  }
  static void setTarget(const QString &aEndpoint, const QString &aRecipient)
  {
    TVZRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QVRegKey::Root + QLatin1Char('\\') + QVCrashReportReg::Key, true));
    reg.WriteString(QVCrashReportReg::Endpoint, aEndpoint);
    reg.WriteString(QVCrashReportReg::Recipient, aRecipient);
  }
  // Runs aStep on the report window once it is up, then lets the caller's
  // error report go on; false when no window came.
  bool whileShown(const std::function<void()> &aRaise, const std::function<void(TfrmCrashReport &)> &aStep)
  {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *dlg = qobject_cast<TfrmCrashReport *>(QApplication::activeModalWidget());
      if (!dlg || seen)
        return;
      seen = true;
      poll.stop();
      QApplication::setActiveWindow(dlg);
      aStep(*dlg);
      if (dlg->isVisible())
        dlg->reject();
    });
    poll.start();
    aRaise();
    return seen;
  }
  // An access key clicks its button after a short animation.
  static void press(TfrmCrashReport &aDlg, Qt::Key aKey, const std::function<bool()> &aDone)
  {
    QTest::keyClick(&aDlg, aKey, Qt::AltModifier);
    for (int i = 0; i < 100 && !aDone(); ++i)
      QTest::qWait(20);
  }
  static void raise(const QString &aWhat)
  {
    QVDeliverReportingErrors([&]() -> bool { throw std::runtime_error(aWhat.toStdString()); });
  }

  QTemporaryDir fHome;
  QByteArray fOldHome;
  TQVCrashReportWindows fWindows;
};

} // namespace

TEST_F(CrashReportWindow, AReportGoesOnlyOnConsentWithoutSecretsAndTheScreenshotOnlyWhenTicked)
{
  THttpSink sink;
  ASSERT_GT(sink.Port(), 0);
  setTarget(sink.Url(), QStringLiteral("bugs@x.test"));
  const QString what = QStringLiteral("Cannot open Provider=QPSQL;Server=db;Password=secret; and Password=secret");

  // Declined with Escape: nothing leaves, the report stays in the folder.
  ASSERT_TRUE(whileShown([&] { raise(what); }, [&](TfrmCrashReport &dlg) {
    EXPECT_FALSE(dlg.cbScreenShot->isChecked());
    EXPECT_FALSE(dlg.memReport->toPlainText().contains(QStringLiteral("secret")));
    EXPECT_TRUE(dlg.lblTarget->text().contains(QStringLiteral("UNENCRYPTED")));
    if (!qEnvironmentVariableIsEmpty("QV_SHOT"))
      dlg.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".crash.png"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
  }));
  EXPECT_TRUE(sink.Posts().isEmpty());
  EXPECT_EQ(QDir(QVCrashReportFolder()).entryList(QDir::Files).size(), 1);

  // Sent with Alt+S: the report, no screenshot; "sent" said after the 200.
  ASSERT_TRUE(whileShown([&] { raise(what); }, [&](TfrmCrashReport &dlg) {
    press(dlg, Qt::Key_S, [&] { return dlg.lblResult->isVisible(); });
    EXPECT_TRUE(dlg.Sent());
    EXPECT_EQ(dlg.lblResult->text(), QStringLiteral("Bugreport was sent to developers."));
    QTest::keyClick(&dlg, Qt::Key_Return);
  }));
  ASSERT_EQ(sink.Posts().size(), 1);
  EXPECT_FALSE(THttpSink::Bytes(sink.Posts().first()).contains("secret"));
  QJsonObject form = THttpSink::ReadForm(sink.Posts().first());
  EXPECT_TRUE(form.value(QStringLiteral("fields")).toObject().value(QStringLiteral("MailSubject")).toString().startsWith(
      QStringLiteral("Bug report from ")));
  EXPECT_EQ(form.value(QStringLiteral("fields")).toObject().value(QStringLiteral("MailTo")).toString(),
            QStringLiteral("bugs@x.test"));
  QJsonArray files = form.value(QStringLiteral("files")).toArray();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files.at(0).toArray().at(1).toString(), QStringLiteral("bugreport.txt"));

  // Alt+H ticks the screenshot; it goes as a PNG.
  ASSERT_TRUE(whileShown([&] { raise(QStringLiteral("again")); }, [&](TfrmCrashReport &dlg) {
    press(dlg, Qt::Key_H, [&] { return dlg.cbScreenShot->isChecked(); });
    EXPECT_TRUE(dlg.cbScreenShot->isChecked());
    press(dlg, Qt::Key_S, [&] { return dlg.lblResult->isVisible(); });
    EXPECT_TRUE(dlg.Sent());
  }));
  ASSERT_EQ(sink.Posts().size(), 2);
  files = THttpSink::ReadForm(sink.Posts().last()).value(QStringLiteral("files")).toArray();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files.at(1).toArray().at(1).toString(), QStringLiteral("screenshot.png"));
  EXPECT_TRUE(files.at(1).toArray().at(4).toString().startsWith(QStringLiteral("\u0089PNG")));
}

TEST_F(CrashReportWindow, ARefusingServerIsSaidAndWithoutAnAddressNothingCanBeSent)
{
  THttpSink failing(500);
  ASSERT_GT(failing.Port(), 0);
  setTarget(failing.Url(), QStringLiteral("bugs@x.test"));
  ASSERT_TRUE(whileShown([&] { raise(QStringLiteral("boom")); }, [&](TfrmCrashReport &dlg) {
    press(dlg, Qt::Key_S, [&] { return dlg.lblResult->isVisible(); });
    EXPECT_FALSE(dlg.Sent());
    EXPECT_TRUE(dlg.lblResult->text().startsWith(
        QStringLiteral("Bug sending was unsuccessful. Please, contact system administrator.")));
    EXPECT_TRUE(dlg.btnSend->isEnabled());
  }));
  EXPECT_EQ(failing.Posts().size(), 1);

  setTarget(QStringLiteral("https://reports.x.test"), QString());
  ASSERT_TRUE(whileShown([&] { raise(QStringLiteral("boom")); }, [&](TfrmCrashReport &dlg) {
    EXPECT_TRUE(dlg.lblTarget->text().contains(QStringLiteral("encrypted connection to reports.x.test")));
  }));

  setTarget(QString(), QString());
  ASSERT_TRUE(whileShown([&] { raise(QStringLiteral("boom")); }, [&](TfrmCrashReport &dlg) {
    EXPECT_FALSE(dlg.btnSend->isVisible());
    EXPECT_FALSE(dlg.cbScreenShot->isEnabled());
    EXPECT_TRUE(dlg.lblTarget->text().contains(QVCrashReportFolder()));
    if (!qEnvironmentVariableIsEmpty("QV_SHOT"))
      dlg.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".crash-unset.png"));
    press(dlg, Qt::Key_S, [&] { return dlg.lblResult->isVisible(); });
    EXPECT_FALSE(dlg.Sent());
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
  }));
  EXPECT_EQ(failing.Posts().size(), 1);
}
