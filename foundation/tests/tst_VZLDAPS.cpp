/*
 * Tests an LDAP client in three stages: pure name and filter helpers, a client with no directory
 * behind it, and a client bound to a test directory. The offline tests swap in a settings store
 * held in memory, and the last test writes to the registry store itself. A live test follows the
 * order the client needs: configure, Bind, set the search DN, Search, then GetDNList, which waits
 * for the results and fills DNList for LoadTreeList. Login data, accepted certificates and the
 * current settings store are shared by the whole program, so tests that touch them must put them
 * back or set them first.
 */
#include "VZLDAPS.h"

#include "QVTestLDAP.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

namespace {

QString base()
{
  return QVTestLDAPBase();
}

// An entry under ou=People whose password the directory fixture knows; the bind test logs in with
// it.
QString annDN()
{
  return QStringLiteral("cn=Ann Lee,ou=People,") + base();
}

} // namespace

// --- without a server ---------------------------------------------------------

TEST(TLDAPSNames, DNHelpersReadEscapedCommasWhole)
{
  // One row feeds the same DN to three helpers. A comma after a backslash belongs to the value, so
  // "OU=Sales\, East,o=Acme\, Inc" counts as 2 parts, not 4.
  struct Case
  {
    const char *dn;
    int count;
    // The trailing o= part or run of dc= parts, in either letter case; a DN with neither comes
    // back whole.
    const char *base;
    // Unescaped, so "Sales\, East" reads as "Sales, East". Text without an equals sign is its own
    // value, and an empty leading part is counted but passed over here, as ",cn=x" shows.
    const char *firstValue;
  };
  const Case cases[] = {
      {"a=1", 1, "a=1", "1"},
      {"a=1,b=2,c=3", 3, "a=1,b=2,c=3", "1"},
      {"cn=Ann,ou=Sales,o=Acme", 3, "o=Acme", "Ann"},
      {"CN=Ann,OU=Sales,DC=corp,DC=com", 4, "DC=corp,DC=com", "Ann"},
      {"cn=Erin,OU=Sales\\, East,DC=corp,DC=com", 4, "DC=corp,DC=com", "Erin"},
      {"OU=Sales\\, East,o=Acme\\, Inc", 2, "o=Acme\\, Inc", "Sales, East"},
      {"cn=Ann Lee,ou=Sales", 2, "cn=Ann Lee,ou=Sales", "Ann Lee"},
      {"o=Acme", 1, "o=Acme", "Acme"},
      {"Ann", 1, "Ann", "Ann"},
      {",cn=x", 2, ",cn=x", "x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dn);
    const QString dn = QString::fromUtf8(c.dn);
    EXPECT_EQ(TLDAPS::DNParseCount(dn), c.count);
    EXPECT_EQ(TLDAPS::GetBaseFromUserDN(dn).toStdString(), c.base);
    EXPECT_EQ(GetFirstRDNValue(dn).toStdString(), c.firstValue);
  }
}

TEST(TLDAPSNames, IsADSAndGlyphs)
{
  EXPECT_TRUE(TLDAPS::IsADS(QStringLiteral("ou=Users,dc=corp,dc=com")));
  EXPECT_FALSE(TLDAPS::IsADS(QStringLiteral("ou=Users,o=Acme")));
  EXPECT_FALSE(TLDAPS::IsADS(QStringLiteral("cn=x")));
  // The text "dc=" stands inside the value of ou here, so a plain substring search would wrongly
  // answer true.
  EXPECT_FALSE(TLDAPS::IsADS(QStringLiteral("ou=dc=tricky\\, really,o=Acme")));
  EXPECT_EQ(TLDAPS::GetADSDNObjectClassGlyph(QStringLiteral("User")), 4);
  EXPECT_EQ(TLDAPS::GetADSDNObjectClassGlyph(QStringLiteral("organizationalUnit")), 2);
  // The same class maps to different glyphs by directory type: inetOrgPerson is 6 here and 4 in
  // the NDS variant below.
  EXPECT_EQ(TLDAPS::GetADSDNObjectClassGlyph(QStringLiteral("inetOrgPerson")), 6);
  EXPECT_EQ(TLDAPS::GetNDSDNObjectClassGlyph(QStringLiteral("inetOrgPerson")), 4);
  EXPECT_EQ(TLDAPS::GetNDSDNObjectClassGlyph(QStringLiteral("groupOfNames")), 3);
  EXPECT_EQ(TLDAPS::GetNDSDNObjectClassGlyph(QStringLiteral("organization")), 1);
}

TEST(TLDAPSNames, FilterValuesAreEscaped)
{
  // A special character becomes a backslash and its two hex digits: ( is 28, * is 2A, ) is 29. The
  // backslash itself becomes 5C, or the server would take it as the start of an escape.
  EXPECT_EQ(TLDAPS::EscapeFilterValue(QStringLiteral("a(b*c\\d)")).toStdString(), "a\\28b\\2Ac\\5Cd\\29");
  // Bytes beyond ASCII may be escaped too; the server reads the same value.
  EXPECT_EQ(TLDAPS::EscapeFilterValue(QStringLiteral("Jörg")).toStdString(), "J\\C3\\B6rg");
}

// Points the program-wide settings store at a member of the fixture, so these tests neither read
// nor change the settings of the machine.
class TLDAPSOffline : public ::testing::Test
{
protected:
  void SetUp() override { SetLDAPSettingsStore(&fStore); }
  void TearDown() override
  {
    // Must happen before fStore is destroyed with the fixture, or the global pointer would dangle.
    // The login fields are global too and would change the bind DN of a later test's client.
    SetLDAPSettingsStore(nullptr);
    QVRecords().DirectoryLoginDN.clear();
    QVRecords().DirectoryLoginPassword.clear();
  }
  TLDAPMemorySettingsStore fStore;
};

TEST_F(TLDAPSOffline, FirstUseReadsDefaultsWithoutWritingAndPortSelectsSSL)
{
  TLDAPS client;
  // Still false, so constructing a client with no saved settings did not save the defaults.
  EXPECT_FALSE(fStore.HasSettings);
  EXPECT_EQ(client.Settings().LDAPPort, 389);
  EXPECT_EQ(client.Settings().SSLCertStore.toStdString(), "MY");
  EXPECT_EQ(client.SSLStartMode(), sslNone);
  // The SSL mode follows the port in both directions: 636 turns it on and 389 turns it off again.
  client.SetPort(636);
  EXPECT_EQ(client.SSLStartMode(), sslAutomatic);
  client.SetPort(389);
  EXPECT_EQ(client.SSLStartMode(), sslNone);

  // Filled before the second client is made, because the constructor is where the settings are
  // read and the mode is chosen.
  fStore.HasSettings = true;
  fStore.Settings.LDAPPort = 636;
  TLDAPS second;
  EXPECT_EQ(second.SSLStartMode(), sslAutomatic);
}

TEST_F(TLDAPSOffline, DirectoryLoginReplacesServiceAccountButIsNeverSaved)
{
  fStore.HasSettings = true;
  fStore.Settings.LDAPUsername = QStringLiteral("cn=service,o=Acme");
  fStore.Settings.LDAPPassword = QStringLiteral("service-pw");
  // Both login fields are set before construction; the client then prefers them to the service
  // account in the store.
  QVRecords().DirectoryLoginDN = QStringLiteral("cn=Ann,o=Acme");
  QVRecords().DirectoryLoginPassword = QStringLiteral("ann-pw");
  TLDAPS client;
  EXPECT_EQ(client.BindDN().toStdString(), "cn=Ann,o=Acme");
  EXPECT_EQ(client.Password().toStdString(), "ann-pw");
  // Saving while the personal login is in use must write back the service account, or Ann's
  // password would end up in the shared settings.
  client.SaveToRegistry();
  EXPECT_EQ(fStore.Settings.LDAPUsername.toStdString(), "cn=service,o=Acme");
  EXPECT_EQ(fStore.Settings.LDAPPassword.toStdString(), "service-pw");
}

TEST_F(TLDAPSOffline, TreeLayoutPutsEntriesUnderTheirParents)
{
  TLDAPS client;
  // A row is DN, glyph index and object class, separated by tabs. Ann is listed ahead of both her
  // ancestors, so the layout can't rely on input order.
  client.DNList() << QStringLiteral("cn=Ann,ou=Sales,o=Acme\t4\tinetOrgPerson")
                  << QStringLiteral("o=Acme\t1\torganization") << QStringLiteral("ou=Sales,o=Acme\t2\torganizationalUnit")
                  << QStringLiteral("cn=Orphan,ou=Missing,o=Other\t4\tinetOrgPerson")
                  << QStringLiteral("OU=Sales\\, East,o=Acme\t2\torganizationalUnit")
                  << QStringLiteral("cn=Erin,ou=Sales\\2C East,o=Acme\t4\tinetOrgPerson");
  TLDAPTreeNodes tree;
  client.LoadTreeList(tree);
  ASSERT_EQ(tree.size(), 6u);
  auto find = [&](const char *aFull) {
    for (size_t i = 0; i < tree.size(); ++i)
      if (tree[i].FullName == QString::fromUtf8(aFull))
        return int(i);
    // Doubles as "not found" and, in Parent, as "root", so the results need the check below before
    // use.
    return -1;
  };
  const int acme = find("o=Acme");
  const int sales = find("ou=Sales,o=Acme");
  const int ann = find("cn=Ann,ou=Sales,o=Acme");
  const int east = find("OU=Sales\\, East,o=Acme");
  const int erin = find("cn=Erin,ou=Sales\\2C East,o=Acme");
  const int orphan = find("cn=Orphan,ou=Missing,o=Other");
  // A -1 cast to size_t would index far outside the tree, so the test has to stop here if a node
  // is missing.
  ASSERT_TRUE(acme >= 0 && sales >= 0 && ann >= 0 && east >= 0 && erin >= 0 && orphan >= 0);
  EXPECT_EQ(tree[size_t(acme)].Parent, -1);
  EXPECT_EQ(tree[size_t(sales)].Parent, acme);
  EXPECT_EQ(tree[size_t(ann)].Parent, sales);
  EXPECT_EQ(tree[size_t(east)].Parent, acme);
  // The parent is written "OU=Sales\, East" and the child says "ou=Sales\2C East". Both spell the
  // same comma, so matching has to compare decoded names without regard to case.
  EXPECT_EQ(tree[size_t(erin)].Parent, east);
  // Its parent ou=Missing is not in the list, so the entry becomes a root instead of being
  // dropped.
  EXPECT_EQ(tree[size_t(orphan)].Parent, -1);
  EXPECT_EQ(tree[size_t(acme)].ShortName.toStdString(), "o=Acme");
  EXPECT_EQ(tree[size_t(sales)].ShortName.toStdString(), "ou=Sales");
  EXPECT_EQ(tree[size_t(ann)].ShortName.toStdString(), "cn=Ann");
  // The short name is the first part as written, with its escape kept, unlike GetFirstRDNValue,
  // which decodes it.
  EXPECT_EQ(tree[size_t(east)].ShortName.toStdString(), "OU=Sales\\, East");
  EXPECT_EQ(tree[size_t(ann)].ObjectClass.toStdString(), "inetOrgPerson");
  EXPECT_EQ(tree[size_t(ann)].ImageIndex, 4);
  // Holds for roots as well, since -1 is below any index. A view can therefore add the nodes in
  // one pass and find each parent already there.
  for (size_t i = 0; i < tree.size(); ++i)
    EXPECT_LT(tree[i].Parent, int(i)) << "a parent comes before its children";
}

TEST_F(TLDAPSOffline, UnknownHostAndNoSearchEndAtOnce)
{
  TLDAPS client;
  TLDAPSettings s = client.Settings();
  // No valid host name, so no name server is asked: the test stays on this machine.
  s.LDAPServer = QStringLiteral("no such host");
  client.SetSettings(s);
  int errorCode = 0;
  client.OnError = [&](int aCode, const QString &) { errorCode = aCode; };
  EXPECT_FALSE(client.Bind());
  // Winsock's code for a host that was not found, passed to OnError.
  EXPECT_EQ(errorCode, 11001);
  EXPECT_FALSE(client.LDAPConnectedOK());
  // Without a connection the search refuses to start, and GetDNList returns an empty list instead
  // of waiting for results that can't come.
  EXPECT_FALSE(client.Search(QStringLiteral("(cn=x)")));
  EXPECT_TRUE(client.GetDNList().isEmpty());
}

TEST_F(TLDAPSOffline, SilentServerEndsTheBindAtTheTimeLimit)
{
  // A listener that takes the connection but never answers.
  QTcpServer silent;
  // No port is given, so the system picks a free one, and the settings below take it from
  // serverPort.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  TLDAPS client;
  TLDAPSettings s = client.Settings();
  s.LDAPServer = QStringLiteral("127.0.0.1");
  s.LDAPPort = silent.serverPort();
  s.LDAPTimeout = 1;
  client.SetSettings(s);
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(client.Bind());
  // The bound is loose on purpose of a slow machine: it separates a limit of 1 from a bind that
  // hangs, and does not measure the limit exactly.
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(client.LastResultCode(), -5) << "LDAP_TIMEOUT";
  EXPECT_FALSE(client.LDAPConnectedOK());
}

// --- against the test directory ------------------------------------------------

using TLDAPSLive = QVLDAPTest;

TEST_F(TLDAPSLive, BindWithRightAndWrongPassword)
{
  TLDAPS client;
  client.SetBindDN(annDN());
  client.SetPassword(QVTestLDAPUserPassword());
  EXPECT_TRUE(client.Bind());
  EXPECT_TRUE(client.LDAPConnectedOK());
  EXPECT_EQ(client.LastResultCode(), 0);
  EXPECT_TRUE(fUI.Messages.isEmpty());

  // The same client is used again, so the failed bind must also clear the connected state left by
  // the good one.
  client.SetPassword(QStringLiteral("wrong"));
  EXPECT_FALSE(client.Bind());
  EXPECT_FALSE(client.LDAPConnectedOK());
  EXPECT_EQ(client.LastResultCode(), 49);
  // The good bind left the list empty, so this single message belongs to the failure. ASSERT
  // guards the index that follows.
  ASSERT_EQ(fUI.Messages.size(), 1);
  EXPECT_TRUE(fUI.Messages[0].startsWith(QStringLiteral("Login not successful: 49: Invalid credentials")))
      << fUI.Messages[0].toStdString();
}

TEST_F(TLDAPSLive, SearchForNameWithFilterCharactersFindsExactlyThatEntry)
{
  TLDAPS client;
  ASSERT_TRUE(client.Bind());
  client.SetSearchDN(client.LDAPBase());
  ASSERT_TRUE(client.Search(QStringLiteral("(&(objectClass=person)(sAMAccountName=%1))")
                                .arg(TLDAPS::EscapeFilterValue(QStringLiteral("t(r*i\\ck")))));
  const QString list = client.GetDNList();
  EXPECT_EQ(client.LastResultCode(), 0);
  // In the returned DN the backslash is written as \5C while the brackets stay plain, because DN
  // escaping differs from filter escaping.
  EXPECT_EQ(list.toStdString(), ("cn=Tricky (x*y) \\5C Name,ou=People," + base() + "\t4\tuser").toStdString());
  EXPECT_FALSE(client.Connected()) << "completion unbinds";
}

TEST_F(TLDAPSLive, EscapedCommaDNIsSearchedAndLaidOutWhole)
{
  TLDAPS client;
  ASSERT_TRUE(client.Bind());
  client.SetSearchDN(QStringLiteral("ou=Sales\\, East,") + base());
  ASSERT_TRUE(client.Search(QString()));
  client.GetDNList();
  // The search base itself is among the three rows, with two entries below it.
  EXPECT_EQ(client.DNList().size(), 3);
  TLDAPTreeNodes tree;
  client.LoadTreeList(tree);
  ASSERT_EQ(tree.size(), 3u);
  // The container of this unit lies outside the search, so the unit becomes the root, and the
  // other two hang from index 0.
  EXPECT_EQ(tree[0].Parent, -1);
  EXPECT_EQ(GetFirstRDNValue(tree[0].FullName).toStdString(), "Sales, East");
  EXPECT_EQ(tree[1].Parent, 0);
  EXPECT_EQ(tree[2].Parent, 0);
}

TEST_F(TLDAPSLive, SizeLimitIsReportedToTheUser)
{
  TLDAPS client;
  client.SetSizeLimit(3);
  ASSERT_TRUE(client.Bind());
  client.SetSearchDN(client.LDAPBase());
  ASSERT_TRUE(client.Search(QStringLiteral("(objectClass=person)")));
  client.GetDNList();
  EXPECT_TRUE(client.SizeLimitReached());
  // The entries received before the limit are kept, and the one message names the limit of 3.
  EXPECT_EQ(client.DNList().size(), 3);
  ASSERT_EQ(fUI.Messages.size(), 1);
  EXPECT_TRUE(fUI.Messages[0].contains(QStringLiteral("3"))) << fUI.Messages[0].toStdString();
}

TEST_F(TLDAPSLive, SearchResultsArriveThroughTheEventLoop)
{
  TLDAPS client;
  ASSERT_TRUE(client.Bind());
  client.SetSearchDN(client.LDAPBase());
  QStringList seen;
  // Both handlers are in place before Search, so no result can arrive unheard.
  client.OnSearchResult = [&](int, const QString &aDN) { seen << aDN; };
  bool complete = false;
  client.OnSearchComplete = [&](int, const QString &, int, const QString &) { complete = true; };
  ASSERT_TRUE(client.Search(QStringLiteral("(objectClass=groupOfNames)")));
  // Results are delivered while the event loop runs, and nothing has run it yet; GetDNList below
  // does so until the search is complete.
  EXPECT_FALSE(complete) << "the search call itself does not wait";
  client.GetDNList();
  EXPECT_TRUE(complete);
  EXPECT_EQ(seen.size(), 4);
  // Unbinding is the work of the default completion handler, so code that installs its own must
  // end the connection itself.
  EXPECT_TRUE(client.Connected()) << "a replaced completion handler does not unbind";
}

TEST_F(TLDAPSLive, UntrustedCertificateIsAskedForAndOnlyThatOneIsRemembered)
{
  TLDAPS client;
  TLDAPSettings s = client.Settings();
  s.LDAPPort = QVTestLDAPSPort();
  client.SetSettings(s);
  client.SetSSLStartMode(sslAutomatic);

  fUI.AcceptCertificates = false;
  EXPECT_FALSE(client.Bind());
  EXPECT_EQ(fUI.CertificatePrompts, 1);
  EXPECT_TRUE(client.SSLNotAcceptedFirstTime());
  EXPECT_TRUE(fUI.LastCertificate.Subject.contains(QStringLiteral("127.0.0.1")));
  EXPECT_TRUE(TLDAPS::CertificatePromptText(fUI.LastCertificate)
                  .startsWith(QStringLiteral("Server provided the following certificate\n\n    Issuer: ")));

  fUI.AcceptCertificates = true;
  EXPECT_TRUE(client.Bind());
  // A second prompt appears because the earlier refusal was not remembered; acceptance is.
  EXPECT_EQ(fUI.CertificatePrompts, 2);
  EXPECT_TRUE(QVRecords().ServerCertificateAccepted);

  // Accepted once: the same certificate is taken without asking again.
  fUI.AcceptCertificates = false;
  // The user interface would now refuse, so success together with an unchanged prompt count shows
  // that nobody was asked.
  EXPECT_TRUE(client.Bind());
  EXPECT_EQ(fUI.CertificatePrompts, 2);

  // The program-wide flag alone no longer accepts a certificate the user
  // never saw.
  LDAPForgetAcceptedCertificates();
  // With the remembered certificate forgotten, the flag is the only sign of consent left. The bind
  // must prompt again and fail on the refusal.
  QVRecords().ServerCertificateAccepted = true;
  EXPECT_FALSE(client.Bind());
  EXPECT_EQ(fUI.CertificatePrompts, 3);
}

// --- the settings store --------------------------------------------------------

#include "QVSettingsNames.h"
#include "VZRegistry.h"

TEST(TLDAPRegistrySettings, RoundTripKeepsPasswordsEncoded)
{
  TVZRegistry reg;
  // Works on the program's real LDAP key, so leftovers of an earlier run are removed first;
  // otherwise the "no key yet" check would fail.
  reg.DeleteKey(QVRegKey::Root + QStringLiteral("\\LDAP"));
  TLDAPRegistrySettingsStore store;
  TLDAPSettings read;
  EXPECT_FALSE(store.LoadLDAPSettings(read)) << "no key yet";

  TLDAPSettings s;
  s.LDAPType = LDAPTypeNDS;
  s.LDAPServer = QStringLiteral("ldap.example.test");
  s.LDAPPort = 636;
  s.LDAPUsername = QStringLiteral("cn=admin,o=Acme");
  s.LDAPPassword = QStringLiteral("s3cret");
  s.LDAPBase = QStringLiteral("o=Acme");
  s.LDAPTimeout = 12;
  s.FWHost = QStringLiteral("proxy");
  s.FWPort = 1080;
  s.FWPassword = QStringLiteral("fw");
  s.FWAutoDetect = true;
  s.FWType = 2;
  s.SSLCertType = 6;
  QString err;
  ASSERT_TRUE(store.SaveLDAPSettings(s, err)) << err.toStdString();
  ASSERT_TRUE(store.LoadLDAPSettings(read));
  // Compares the whole structure, so a field that is saved but not loaded, or the reverse, shows
  // up here if its value was changed above.
  EXPECT_EQ(read, s);

  ASSERT_TRUE(reg.OpenKeyReadOnly(QVRegKey::Root + QStringLiteral("\\LDAP")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("LDAPPort")), 636);
  // Read past the store, straight from the registry: the equality above proves the password
  // decodes, and this proves it was not written as plain text.
  EXPECT_NE(reg.ReadString(QStringLiteral("LDAPPassword")).toStdString(), "s3cret");
  reg.CloseKey();

  // A missing number ends the reading; what came before it stays.
  ASSERT_TRUE(reg.OpenKey(QVRegKey::Root + QStringLiteral("\\LDAP"), false));
  reg.DeleteValue(QStringLiteral("LDAPTimeout"));
  reg.CloseKey();
  TLDAPSettings partial;
  EXPECT_FALSE(store.LoadLDAPSettings(partial));
  // LDAPBase is read ahead of the missing LDAPTimeout and keeps its stored value. FWHost comes
  // after it and stays empty, although "proxy" is still in the registry. A caller that ignores the
  // false result would work with half the settings.
  EXPECT_EQ(partial.LDAPBase.toStdString(), "o=Acme");
  EXPECT_EQ(partial.FWHost.toStdString(), "");

  QString name;
  // The login name is separate from the settings: saving those above did not create it, and
  // reading it reports false until it is written.
  EXPECT_FALSE(store.ReadLoginUserName(name));
  ASSERT_TRUE(store.WriteLoginUserName(QStringLiteral("alee"), err));
  ASSERT_TRUE(store.ReadLoginUserName(name));
  EXPECT_EQ(name.toStdString(), "alee");
  reg.DeleteKey(QVRegKey::Root + QStringLiteral("\\LDAP"));
}
