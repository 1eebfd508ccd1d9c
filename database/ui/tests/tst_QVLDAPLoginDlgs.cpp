/*
 * Checks the login form and the login wizard behind DirectoryLogin by what they hand back to the
 * caller. The call blocks until its form closes, so onLoginForm has to queue the work before it.
 */
#include "QVLDAPLoginDlgs.h"
#include "QVLogin.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs aWork on the login form once it is shown.
void onLoginForm(std::function<void(TfrmQVLogin *)> aWork)
{
  QTimer::singleShot(0, [aWork] {
    auto *form = qobject_cast<TfrmQVLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    aWork(form);
  });
}

TEST(QVLDAPLoginDlgs, LoginWithTheRememberedDNGivesBackDNAndPassword)
{
  TQVLDAPLoginDlgs dlgs;
  // Starts as the opposite of what is expected, so the check below fails if the form's work never
  // ran.
  bool wizard = true;
  QString prefilled;
  onLoginForm([&](TfrmQVLogin *aForm) {
    wizard = aForm->InWizardMode();
    prefilled = aForm->edLoginDN->text();
    aForm->medPassword->setText(QStringLiteral("secret"));
    aForm->btnLogin->click();
  });
  QString dn = QStringLiteral("cn=Ann Lee,dc=q");
  QString password;
  ASSERT_TRUE(dlgs.DirectoryLogin(false, TQVDirectoryLoginRequest{}, dn, password));
  EXPECT_FALSE(wizard);
  EXPECT_EQ(prefilled, QStringLiteral("cn=Ann Lee,dc=q"));
  EXPECT_EQ(dn, QStringLiteral("cn=Ann Lee,dc=q"));
  EXPECT_EQ(password, QStringLiteral("secret"));
  // The login leaves its data in records that outlive dlgs, so they are cleared for the next test.
  QVClearRecords();
}

TEST(QVLDAPLoginDlgs, CancelledWizardGivesFalse)
{
  TQVLDAPLoginDlgs dlgs;
  bool wizard = false;
  onLoginForm([&](TfrmQVLogin *aForm) {
    wizard = aForm->InWizardMode();
    aForm->btnCancel->click();
  });
  QString dn = QStringLiteral("alee"), password;
  EXPECT_FALSE(dlgs.DirectoryLogin(true, TQVDirectoryLoginRequest{}, dn, password));
  EXPECT_TRUE(wizard);
  EXPECT_TRUE(password.isEmpty());
}

} // namespace
