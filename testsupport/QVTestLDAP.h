#pragma once

#include "VZLDAPS.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

// The throwaway directory the test command starts (see scripts/test.sh and
// testsupport/ldap/directory.ldif). Empty when it is reachable, else why not.
QString QVTestLDAPMissing();
// Its settings as the directory settings dialog would store them: the
// administrator as service account, plain LDAP, Active Directory kind.
TLDAPSettings QVTestLDAPSettings();
QString QVTestLDAPBase();
QString QVTestLDAPUserPassword();
int QVTestLDAPSPort();

// Points the directory client at the throwaway directory through aStore
// (no system-wide LDAP configuration is read). Fails the test when the
// directory is missing under the test command (or CI) and skips it only on
// a developer's machine without it: callers check IsSkipped() and
// HasFatalFailure() afterwards. QVTestStopUsingLDAP undoes it.
void QVTestUseLDAP(TLDAPMemorySettingsStore &aStore);
void QVTestStopUsingLDAP();

// Records what the directory client tells or asks the user.
class QVFakeLDAPUserInterface : public TLDAPUserInterface
{
public:
  void ShowMessage(const QString &aText) override { Messages << aText; }
  bool AcceptServerCertificate(const TLDAPCertificate &aCert) override
  {
    ++CertificatePrompts;
    LastCertificate = aCert;
    return AcceptCertificates;
  }
  QStringList Messages;
  int CertificatePrompts = 0;
  bool AcceptCertificates = false;
  TLDAPCertificate LastCertificate;
};

// Fixture of tests against the throwaway directory: a settings store with
// the test server, a fake user interface, and an empty directory login.
// Fails when the server is missing under the test command (or CI), skips
// only on a developer's machine without it.
class QVLDAPTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  TLDAPMemorySettingsStore fStore;
  QVFakeLDAPUserInterface fUI;
};
