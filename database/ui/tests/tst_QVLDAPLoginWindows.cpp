/*
 * Takes one windows object through a login, a cancelled wizard and a cancelled directory settings
 * dialog. The steps build on each other, since the shared records keep the login of the first step
 * until the second, and each timer is queued just before the call that opens its window.
 */
#include "QVLDAPLoginWindows.h"

#include "GetLDAPInfo.h"
#include "QVLogin.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST(QVLDAPLoginWindows, ShortLoginAndWizardComeBackWithTheTypedLogin)
{
  TQVLDAPLoginWindows windows;
  TQVDirectoryLoginRequest request;
  request.Host = QStringLiteral("ldap.example.test");

  QTimer::singleShot(0, []() {
    auto *form = qobject_cast<TfrmQVLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->InWizardMode());
    EXPECT_EQ(form->ConnectionValues().Host.toStdString(), "ldap.example.test");
    form->medPassword->setText(QStringLiteral("pw"));
    form->btnLogin->click();
  });
  QString dn = QStringLiteral("cn=Ann,o=Acme");
  QString password;
  EXPECT_TRUE(windows.DirectoryLogin(false, request, dn, password));
  EXPECT_EQ(password.toStdString(), "pw");
  // A successful login also leaves its DN in the shared records.
  EXPECT_EQ(QVRecords().DirectoryLoginDN.toStdString(), "cn=Ann,o=Acme");

  QTimer::singleShot(0, []() {
    auto *form = qobject_cast<TfrmQVLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->InWizardMode());
    form->reject();
  });
  EXPECT_FALSE(windows.DirectoryLogin(true, request, dn, password));
  // The cancelled wizard has to wipe the "cn=Ann,o=Acme" that the first login left, so that nobody
  // counts as logged in.
  EXPECT_TRUE(QVRecords().DirectoryLoginDN.isEmpty());

  QTimer::singleShot(0, []() {
    auto *dlg = qobject_cast<TfrmGetLDAPInfo2 *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->btnCancel->click();
  });
  EXPECT_FALSE(windows.GetDirectoryInformation());
  QVClearRecords();
}
