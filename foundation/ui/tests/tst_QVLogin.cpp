/*
 * Drives the login dialog and the DirectoryLogin call with the settings of a test LDAP directory.
 * In wizard mode the dialog searches for a user name and offers the hits; picking one moves it to
 * login mode, where the DN and the password are checked before the dialog is accepted. A message
 * recorder, a list hook and queued clicks stand in for the user. The fixture's fStore both
 * supplies the remembered user name and receives it after a successful login.
 */
#include "QVLogin.h"

#include "QVUITestSupport.h"
#include "Records.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Completes a relative name with the test base: "cn=Ann Lee,ou=People" becomes that text, a comma
// and the result of QVTestLDAPBase.
QString dn(const char *aRelative)
{
  return QString::fromUtf8(aRelative) + QLatin1Char(',') + QVTestLDAPBase();
}

} // namespace

using QVLoginWizard = QVLDAPTest;

TEST_F(QVLoginWizard, EmptyUserNameIsRefusedWithoutSearching)
{
  QVMessageRecorder messages;
  TfrmQVLogin form(&fStore);
  form.SetWizardMode();
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "Directory Service Login Wizard");
  form.edUsername->clear();
  form.btnSearch->click();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "Please enter the user name to search the directory for.");
  // The refusal has to come before any connection is opened, and the form stays in wizard mode for
  // another try.
  EXPECT_FALSE(form.LDAPS().Connected());
  EXPECT_FALSE(form.LDAPS().Searching());
  EXPECT_TRUE(form.InWizardMode());
}

TEST_F(QVLoginWizard, SearchOffersEvenASingleHitAndSwitchesToLogin)
{
  QVMessageRecorder messages;
  QStringList offered;
  QString caption, message;
  // The hook answers the pick list with row 0. It writes to locals by reference, so it is removed
  // again as soon as the wait is over.
  SetSelectFromListHook([&](const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                            const QStringList &aItems, bool aShowCancel) {
    caption = aCaption;
    message = aMessage;
    offered = aItems;
    EXPECT_TRUE(aSelectFirst);
    EXPECT_TRUE(aShowCancel);
    return 0;
  });
  TfrmQVLogin form(&fStore);
  form.SetWizardMode();
  form.show();
  form.edUsername->setText(QStringLiteral("t(r*i\\ck"));
  form.btnSearch->click();
  // The wait also ends on a message, so a failed search shows its text below instead of just
  // running into the time limit.
  EXPECT_TRUE(QVWaitFor([&]() { return !offered.isEmpty() || !messages.Messages.isEmpty(); }));
  SetSelectFromListHook({});
  EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(caption.toStdString(), "User selection");
  EXPECT_EQ(message.toStdString(), "Please select the user you believe to be you.");
  // In a DN a backslash within a name can be written as its hex code, so \5C here is one literal
  // backslash.
  EXPECT_EQ(offered, QStringList{dn("cn=Tricky (x*y) \\5C Name,ou=People")});
  EXPECT_FALSE(form.InWizardMode());
  EXPECT_EQ(form.windowTitle().toStdString(), "Directory Service Login");
  EXPECT_EQ(form.edLoginDN->text(), offered.value(0));
  EXPECT_EQ(form.DN(), offered.value(0));
}

TEST_F(QVLoginWizard, LoginRefusesEmptyDNThenBlankPasswordThenStoresTheUserName)
{
  QVMessageRecorder messages;
  TfrmQVLogin form(&fStore);
  form.SetWizardMode();
  form.edUsername->setText(QStringLiteral("alee"));
  // Login mode without a DN leaves the DN field to be refused first. The user name typed before
  // the switch is the one stored at the end.
  form.SetLoginMode(QString());
  form.show();
  form.medPassword->clear();
  form.btnLogin->click();
  // The password is blank too, but the checks stop at the first failure, so one click gives one
  // message.
  ASSERT_EQ(messages.Messages.size(), 1) << "only the DN message";
  EXPECT_EQ(messages.Messages[0].toStdString(), "You must select a user name to login.");
  EXPECT_EQ(messages.Buttons[0], mbOK | mbCancel);
  EXPECT_EQ(form.result(), 0);

  form.edLoginDN->setText(dn("cn=Ann Lee,ou=People"));
  form.btnLogin->click();
  ASSERT_EQ(messages.Messages.size(), 2);
  EXPECT_EQ(messages.Messages[1].toStdString(),
            "User accounts with blank passwords are not allowed.  You must login with an account that has a "
            "non-blank password.");
  EXPECT_FALSE(fStore.HasLoginUserName);

  form.medPassword->setText(QStringLiteral("pw"));
  form.btnLogin->click();
  // The count is still 2: this login raised no further message.
  EXPECT_EQ(messages.Messages.size(), 2);
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_EQ(fStore.LoginUserName.toStdString(), "alee");
  EXPECT_EQ(form.DN(), dn("cn=Ann Lee,ou=People"));
}

TEST_F(QVLoginWizard, WizardProposesTheStoredOrTheSystemUserName)
{
  {
    TfrmQVLogin form(&fStore);
    form.SetWizardMode();
    EXPECT_EQ(form.edUsername->text(), TWinUtils::GetWindowsUserName());
    EXPECT_EQ(form.lblServer->text(), QStringLiteral("Server: ") + QVTestLDAPSettings().LDAPServer);
  }
  QString err;
  // A stored name takes precedence over the system user name that the first form proposed.
  fStore.WriteLoginUserName(QStringLiteral("bstone"), err);
  TfrmQVLogin form(&fStore);
  form.SetWizardMode();
  EXPECT_EQ(form.edUsername->text().toStdString(), "bstone");
}

TEST_F(QVLoginWizard, CancelledLoginLeavesTheDirectoryLoginEmpty)
{
  // Old values are put in first, so that finding them empty afterwards shows the cancel cleared
  // them.
  QVRecords().DirectoryLoginDN = QStringLiteral("cn=old");
  QVRecords().DirectoryLoginPassword = QStringLiteral("old");
  // DirectoryLogin blocks in a modal dialog, so the clicks are queued beforehand and run from that
  // dialog's event loop.
  QTimer::singleShot(0, []() {
    auto *form = qobject_cast<TfrmQVLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->edLoginDN->text().toStdString(), "cn=Ann Lee");
    form->medPassword->setText(QStringLiteral("typed"));
    form->btnCancel->click();
  });
  QString dnArg = QStringLiteral("cn=Ann Lee");
  QString password = QStringLiteral("given");
  EXPECT_FALSE(DirectoryLogin({}, dnArg, password));
  EXPECT_TRUE(QVRecords().DirectoryLoginDN.isEmpty());
  EXPECT_TRUE(QVRecords().DirectoryLoginPassword.isEmpty());
  EXPECT_EQ(dnArg.toStdString(), "cn=Ann Lee");

  QTimer::singleShot(0, []() {
    auto *form = qobject_cast<TfrmQVLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->medPassword->setText(QStringLiteral("typed"));
    form->btnLogin->click();
  });
  EXPECT_TRUE(DirectoryLogin({}, dnArg, password));
  // The password argument is also an output: "given" went in and "typed" comes back, matching what
  // the records now hold.
  EXPECT_EQ(password.toStdString(), "typed");
  EXPECT_EQ(QVRecords().DirectoryLoginDN.toStdString(), "cn=Ann Lee");
  EXPECT_EQ(QVRecords().DirectoryLoginPassword.toStdString(), "typed");
}
