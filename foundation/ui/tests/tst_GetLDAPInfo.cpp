/*
 * Checks the form that edits and tests the directory connection, on the test directory of the
 * QVLDAPTest fixture. The form fills its fields from the store when it is built, and OK writes
 * them back once they are valid. Test Connection works on the field texts and finishes later, so
 * the event loop must run until Testing turns false. The outcome shows both as a message, caught
 * by a QVMessageRecorder that must exist before the click, and in the status log.
 */
#include "GetLDAPInfo.h"

#include "QVUITestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

class GetLDAPInfo : public QVLDAPTest
{
protected:
  // Runs Test Connection and waits until its search completed or the
  // connection failed.
  void Test(TfrmGetLDAPInfo2 &aDlg)
  {
    aDlg.btnTest->click();
    // The wait ends after 10 seconds at the latest; a timeout is noted as a failure, and the
    // caller's checks still run.
    EXPECT_TRUE(QVWaitFor([&]() { return !aDlg.Testing(); }));
  }
};

TEST_F(GetLDAPInfo, RestoreFillsTheFieldsFromTheSettings)
{
  TfrmGetLDAPInfo2 dlg(&fStore);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Get Directory Information");
  const TLDAPSettings s = QVTestLDAPSettings();
  EXPECT_EQ(dlg.pedLDAPType->currentText(), s.LDAPType);
  EXPECT_EQ(dlg.edLDAPServer->text(), s.LDAPServer);
  EXPECT_EQ(dlg.pedLDAPPort->currentText(), QString::number(s.LDAPPort));
  EXPECT_EQ(dlg.edLDAPUsername->text(), s.LDAPUsername);
  EXPECT_EQ(dlg.edLDAPPassword->text(), s.LDAPPassword);
  EXPECT_EQ(dlg.edLDAPBaseSearchContext->text(), s.LDAPBase);
  EXPECT_EQ(dlg.edTimeout->text(), QStringLiteral("10"));
}

TEST_F(GetLDAPInfo, TestConnectionReportsSuccessConfidentialityAndBadCredentials)
{
  struct Case
  {
    const char *name;
    QString user;
    QString password;
    // LDAP result code, expected in the log with a colon behind it, as in 49: for a wrong
    // password.
    int code;
    const char *message;
  };
  const TLDAPSettings s = QVTestLDAPSettings();
  const Case cases[] = {
      {"right password", QStringLiteral("cn=Ann Lee,ou=People,") + s.LDAPBase, QVTestLDAPUserPassword(), 0,
       "Login Successful. "},
      {"confidentiality", QString::fromLocal8Bit(qgetenv("QV_TEST_LDAP_SECURE_DN")), s.LDAPPassword, 13,
       "Login not successful. Confidentiality required. Check LDAP Server Port Number selection and the "
       "credentials. This usually means that port 636 is required."},
      {"wrong password", s.LDAPUsername, QStringLiteral("wrong"), 49,
       "Login not successful. Invalid LDAP username/password credentials."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case, so the first message belongs to this login.
    QVMessageRecorder messages;
    TfrmGetLDAPInfo2 dlg(&fStore);
    dlg.show();
    dlg.edLDAPUsername->setText(c.user);
    dlg.edLDAPPassword->setText(c.password);
    Test(dlg);
    ASSERT_FALSE(messages.Messages.isEmpty());
    EXPECT_EQ(messages.Messages.first().toStdString(), c.message);
    const QString log = dlg.reStatusLog->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("*** RESULTS ***"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::number(c.code) + QStringLiteral(": "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.message))) << log.toStdString();
    // After a successful login the form goes on to a search, whose own result code 0 is logged
    // too.
    if (c.code == 0) {
      // The account's own entry was read.
      EXPECT_TRUE(log.contains(QStringLiteral("*** SEARCH RESULT ***"))) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral("search complete: 0 "))) << log.toStdString();
    }
  }
}

TEST_F(GetLDAPInfo, AnonymousBindIsReportedAsSuch)
{
  QVMessageRecorder messages;
  TfrmGetLDAPInfo2 dlg(&fStore);
  // Without a name and a password the login is an anonymous bind, which succeeds but gets a
  // message of its own instead of plain success.
  dlg.edLDAPUsername->clear();
  dlg.edLDAPPassword->clear();
  Test(dlg);
  ASSERT_FALSE(messages.Messages.isEmpty());
  EXPECT_TRUE(messages.Messages.first().startsWith(
      QStringLiteral("Login was successful with an anonymous bind and the LDAP username was ignored")));
}

TEST_F(GetLDAPInfo, UnknownServerShowsTheHostNotFoundMessage)
{
  QVMessageRecorder messages;
  TfrmGetLDAPInfo2 dlg(&fStore);
  // No valid host name, so no name server is asked: the test stays local.
  dlg.edLDAPServer->setText(QStringLiteral("no such host"));
  Test(dlg);
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "A host has not been found. Check entries on the Directory Server "
                                                "name (and the Firewall Host name, if applicable).");
  EXPECT_TRUE(dlg.reStatusLog->toPlainText().contains(QStringLiteral("An LDAP host was not found.")));
}

TEST_F(GetLDAPInfo, PortSelectsSSLForTheTest)
{
  QVMessageRecorder messages;
  TfrmGetLDAPInfo2 dlg(&fStore);
  dlg.pedLDAPPort->setCurrentText(QStringLiteral("636"));
  dlg.edLDAPServer->setText(QStringLiteral("127.0.0.1"));
  Test(dlg);
  // The mode follows the port text and not the outcome: 636 gives automatic SSL and 389 none,
  // although the second run cannot connect with its host name.
  EXPECT_EQ(dlg.LDAPS().SSLStartMode(), sslAutomatic);
  dlg.pedLDAPPort->setCurrentText(QStringLiteral("389"));
  dlg.edLDAPServer->setText(QStringLiteral("no such host"));
  Test(dlg);
  EXPECT_EQ(dlg.LDAPS().SSLStartMode(), sslNone);
}

TEST_F(GetLDAPInfo, OKRefusesBlankPasswordAndSavesOnlyValidFields)
{
  QVMessageRecorder messages;
  fStore.HasSettings = false;
  TfrmGetLDAPInfo2 dlg(&fStore);
  // Cleared again after the form was built, so that a later true can only come from OK.
  fStore.HasSettings = false;
  dlg.edLDAPServer->setText(QStringLiteral("ldap.example.test"));
  dlg.edLDAPPassword->clear();
  dlg.btnOK->click();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "Blank passwords are not allowed.  Please supply a password and "
                                                "test the connection before clicking OK. To exit, click Cancel.");
  EXPECT_FALSE(fStore.HasSettings);
  EXPECT_NE(dlg.result(), int(QDialog::Accepted));

  dlg.edLDAPPassword->setText(QStringLiteral("pw"));
  // With the password filled in, the timeout is the next obstacle: an empty text is no integer,
  // and the store still reports no settings although other fields are valid.
  dlg.edTimeout->clear();
  dlg.btnOK->click();
  ASSERT_EQ(messages.Messages.size(), 2);
  EXPECT_EQ(messages.Messages[1].toStdString(), "Could not save values: '' is not a valid integer value");
  EXPECT_FALSE(fStore.HasSettings);

  dlg.edTimeout->setText(QStringLiteral("20"));
  dlg.btnOK->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  ASSERT_TRUE(fStore.HasSettings);
  EXPECT_EQ(fStore.Settings.LDAPServer.toStdString(), "ldap.example.test");
  EXPECT_EQ(fStore.Settings.LDAPTimeout, 20);
  EXPECT_EQ(fStore.Settings.LDAPPassword.toStdString(), "pw");
}

TEST_F(GetLDAPInfo, LeavingTheUserNameFillsAnEmptyBase)
{
  TfrmGetLDAPInfo2 dlg(&fStore);
  dlg.show();
  dlg.edLDAPBaseSearchContext->clear();
  dlg.edLDAPUsername->setText(QStringLiteral("CN=Administrator,OU=Users,DC=example,DC=com"));
  // setText does not emit editingFinished, so leaving the field is imitated. The base takes over
  // the DC parts: CN=Administrator and OU=Users are dropped, and DC=example,DC=com remains.
  Q_EMIT dlg.edLDAPUsername->editingFinished();
  EXPECT_EQ(dlg.edLDAPBaseSearchContext->text().toStdString(), "DC=example,DC=com");
}

TEST_F(GetLDAPInfo, InvalidPortTextIsReported)
{
  QVMessageRecorder messages;
  TfrmGetLDAPInfo2 dlg(&fStore);
  dlg.pedLDAPPort->setCurrentText(QStringLiteral("38x"));
  // Setting the text does not emit this signal either. The port is checked when its line edit is
  // left, before a connection is tried.
  Q_EMIT dlg.pedLDAPPort->lineEdit()->editingFinished();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(),
            "\"38x\" is not a valid port number, please verify the port information.");
}
