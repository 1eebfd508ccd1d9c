/*
 * Tests the small shared windows: the busy animation, the progress screen, forms docked into a
 * panel, and the application-wide setup with its certificate prompt. The animation and the
 * progress screen are reached through free functions that work on one current window, so each test
 * closes what it opened. Questions to the user go to a message recorder, whose Answer has to be
 * set before the click or call that asks.
 */
#include "Animate.h"
#include "FormPanel_Frm.h"
#include "FrmPanel.h"
#include "ProgressBarScreen.h"
#include "QVUITestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TEST(BusyAnimation, NestedCallsShowOneWindowThatClosesAtTheLastHide)
{
  ShowBusyAnimation(aviCopyFiles);
  // A QPointer turns null when its object is deleted, so it can tell below whether the first hide
  // destroyed the window.
  QPointer<TfrmAnimate> first = BusyAnimationWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->lblMessage->text().toStdString(), "Copying...");
  // The second call only raises the depth from 1 to 2; one hide brings it to 1 with the same
  // window, the next to 0 and no window.
  ShowBusyAnimation(aviDeleteFile);
  EXPECT_EQ(BusyAnimationWindow(), first.data());
  EXPECT_EQ(BusyAnimationDepth(), 2);
  HideBusyAnimation();
  EXPECT_TRUE(first);
  EXPECT_EQ(BusyAnimationWindow(), first.data());
  HideBusyAnimation();
  EXPECT_EQ(BusyAnimationWindow(), nullptr);
  EXPECT_EQ(BusyAnimationDepth(), 0);
  // A leftover override cursor would keep the whole application showing it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(TfrmAnimate::TextFor(aviFindFolder).toStdString(), "Searching...");
  EXPECT_EQ(TfrmAnimate::TextFor(aviEmptyRecycle).toStdString(), "Please Wait");
}

TEST(ProgressScreen, CentredOnTheScreenAndStopAskedFirst)
{
  QVMessageRecorder messages;
  QProgressBar *bar = ShowProgressBarScreen(QStringLiteral("Copying contacts"), 0, 0, 0, 0, true, true);
  ASSERT_NE(bar, nullptr);
  TfrmProgressBarScreen *screen = ProgressBarScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->lblTask->text().toStdString(), "Copying contacts");
  EXPECT_EQ(bar->value(), 0);
  const QRect area = screen->screen()->availableGeometry();
  // Only the horizontal centre is compared, with 3 pixels allowed for rounding and the frame.
  EXPECT_LE(std::abs(screen->frameGeometry().center().x() - area.center().x()), 3);

  SetProgressBarPosition(40);
  EXPECT_EQ(bar->value(), 40);

  messages.Answer = mrNo;
  screen->btnStop->click();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "Are you sure you want to stop the current process?");
  EXPECT_FALSE(ProgressBarStopRequested());
  // Asking the question must not cost the screen its place on top, since the work goes on after a
  // No.
  EXPECT_TRUE(screen->windowFlags() & Qt::WindowStaysOnTopHint);
  messages.Answer = mrYes;
  screen->btnStop->click();
  EXPECT_TRUE(ProgressBarStopRequested());
  CloseProgressBarScreen();
  EXPECT_EQ(ProgressBarScreen(), nullptr);
}

TEST(FormDocking, DockedFormFillsThePanelAndReturnsWhereItWas)
{
  QWidget host;
  host.resize(400, 300);
  auto *panel = new TFrmPanel(&host);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(0, 0, 300, 200);
  host.show();
  TfrmPanelBase form;
  form.setGeometry(50, 60, 120, 90);
  EXPECT_FALSE(form.SetToPanel(nullptr));
  ASSERT_TRUE(form.SetToPanel(panel));
  EXPECT_EQ(panel->Form(), &form);
  EXPECT_EQ(form.parentWidget(), panel);
  EXPECT_FALSE(form.isWindow());
  // The form is inset by twice the frame width on each side: with a frame width of 1 the edge is 2
  // and the form gets 296 by 196 at (2, 2).
  const int edge = 2 * panel->frameWidth();
  EXPECT_EQ(form.geometry(), QRect(edge, edge, 300 - 2 * edge, 200 - 2 * edge));
  // The docked form follows the panel's size without being docked again.
  panel->resize(320, 220);
  EXPECT_EQ(form.width(), 320 - 2 * edge);

  form.RemoveFromPanel();
  EXPECT_EQ(panel->Form(), nullptr);
  EXPECT_TRUE(form.isWindow());
  // Position and size come from before the docking, not from the panel's later resize.
  EXPECT_EQ(form.pos(), QPoint(50, 60));
  EXPECT_EQ(form.size(), QSize(120, 90));
}

#include "LDAPUserInterface.h"
#include "QVWindows.h"

TEST(WindowsSetup, OneLookAndTheDirectoryPromptsAreInstalled)
{
  QVInitWindows(*qApp);
  EXPECT_EQ(QApplication::style()->name().toLower().toStdString(), "fusion");
  TLDAPUserInterface *ui = LDAPUserInterface();
  ASSERT_NE(dynamic_cast<TLDAPWidgetUserInterface *>(ui), nullptr);

  QVMessageRecorder messages;
  TLDAPCertificate cert;
  cert.Issuer = QStringLiteral("CN=Test CA");
  cert.Subject = QStringLiteral("CN=ldap.example.test");
  cert.Status = QStringLiteral("The certificate issuer is unknown.");
  // Only a Yes accepts the certificate; the Cancel tried first has to refuse it.
  messages.Answer = mrCancel;
  EXPECT_FALSE(ui->AcceptServerCertificate(cert));
  messages.Answer = mrYes;
  EXPECT_TRUE(ui->AcceptServerCertificate(cert));
  ASSERT_EQ(messages.Captions.size(), 2);
  EXPECT_EQ(messages.Captions[0].toStdString(), "Server Certificate Verification Failure");
  EXPECT_EQ(messages.Buttons[0], mbYes | mbNo | mbCancel);
  EXPECT_EQ(messages.Messages[0].toStdString(),
            "Server provided the following certificate\n\n    Issuer: CN=Test CA\n    Subject: CN=ldap.example.test"
            "\n\nThe following problems have been determined for this certificate: \nThe certificate issuer is "
            "unknown.\n\nWould you like to continue the connection?");
  // Takes the installed prompts out again, as the interface is shared by the whole program.
  SetLDAPUserInterface(nullptr);
}
