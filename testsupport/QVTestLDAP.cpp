/*
 * Connects tests to a directory server described by QV_TEST_LDAP_* environment variables. The
 * fixture's SetUp installs its own store and user interface in process-wide hooks, then clears the
 * login and accepted certificates; TearDown undoes this so that no state reaches the next test.
 */
#include "QVTestLDAP.h"

#include "Records.h"

namespace {

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

bool serversRequired()
{
  // Only emptiness counts, so CI=0 or CI=false also makes servers required.
  return !env("QV_TEST_REQUIRE_SERVERS").isEmpty() || !env("CI").isEmpty();
}

} // namespace

QString QVTestLDAPMissing()
{
  if (env("QV_TEST_LDAP_PORT").isEmpty())
    return QStringLiteral("no directory server (QV_TEST_LDAP_PORT is not set)");
  return {};
}

QString QVTestLDAPBase()
{
  return env("QV_TEST_LDAP_BASE");
}

QString QVTestLDAPUserPassword()
{
  return env("QV_TEST_LDAP_USER_PASSWORD");
}

int QVTestLDAPSPort()
{
  // An unset or non-numeric variable gives 0.
  return env("QV_TEST_LDAPS_PORT").toInt();
}

TLDAPSettings QVTestLDAPSettings()
{
  TLDAPSettings s;
  s.LDAPType = LDAPTypeADS;
  s.LDAPServer = env("QV_TEST_LDAP_HOST");
  s.LDAPPort = env("QV_TEST_LDAP_PORT").toInt();
  s.LDAPUsername = env("QV_TEST_LDAP_ADMIN_DN");
  s.LDAPPassword = env("QV_TEST_LDAP_ADMIN_PASSWORD");
  s.LDAPBase = env("QV_TEST_LDAP_BASE");
  s.LDAPTimeout = 10;
  return s;
}

void QVTestUseLDAP(TLDAPMemorySettingsStore &aStore)
{
  const QString missing = QVTestLDAPMissing();
  if (!missing.isEmpty()) {
    // FAIL and GTEST_SKIP return from this function only, before the store is installed.
    if (serversRequired())
      FAIL() << missing.toStdString();
    GTEST_SKIP() << missing.toStdString();
  }
  // The client reads no system-wide LDAP configuration in tests.
  qputenv("LDAPNOINIT", "1");
  QString err;
  aStore.SaveLDAPSettings(QVTestLDAPSettings(), err);
  SetLDAPSettingsStore(&aStore);
}

void QVTestStopUsingLDAP()
{
  SetLDAPSettingsStore(nullptr);
}

void QVLDAPTest::SetUp()
{
  QVTestUseLDAP(fStore);
  // The helper's return does not end SetUp, so its outcome is checked here.
  if (IsSkipped() || HasFatalFailure())
    return;
  SetLDAPUserInterface(&fUI);
  QVRecords().DirectoryLoginDN.clear();
  QVRecords().DirectoryLoginPassword.clear();
  LDAPForgetAcceptedCertificates();
}

// GoogleTest calls this even after SetUp failed or skipped, so each step must work without a
// completed setup.
void QVLDAPTest::TearDown()
{
  QVTestStopUsingLDAP();
  SetLDAPUserInterface(nullptr);
  QVRecords().DirectoryLoginDN.clear();
  QVRecords().DirectoryLoginPassword.clear();
  LDAPForgetAcceptedCertificates();
}
