/*
 * Carries out the binding's directory calls on a TLDAPS object and turns its callbacks into return
 * values. The result handler stores code and description in members, which Bind reads as soon as
 * the library call returns. The DN and password of the last successful bind are kept, because the
 * group search closes the connection and opens a new one with them.
 */
#include "QVLDAPSDirectoryClient.h"

#include "QVLDAP.h"

TQVLDAPSDirectoryClient::TQVLDAPSDirectoryClient(TLDAPSettingsStore *aStore) : fLDAPS(aStore)
{
  fLDAPS.OnConnected = [this](int aStatusCode, const QString &aDescription) {
    fLDAPS.DefaultConnected(aStatusCode, aDescription);
  };
  fLDAPS.OnResult = [this](int, const QString &, int aResultCode, const QString &aDescription) {
    fResultCode = aResultCode;
    fDescription = aDescription;
  };
  fLDAPS.LoadFromRegistry();
}

void TQVLDAPSDirectoryClient::LoadSettings()
{
  Unbind();
  fLDAPS.LoadFromRegistry();
}

void TQVLDAPSDirectoryClient::SetServer(const QString &aServer, int aPort)
{
  // Works on a copy of the settings so that only the server changes.
  TLDAPSettings s = fLDAPS.Settings();
  s.LDAPServer = aServer;
  fLDAPS.SetSettings(s);
  fLDAPS.SetPort(aPort);
}

void TQVLDAPSDirectoryClient::Unbind()
{
  if (fLDAPS.Connected()) {
    fLDAPS.Interrupt();
    fLDAPS.Unbind();
  }
}

// A failure never returns 0: the handler's code comes first, then the library's last code, then -1
// when neither has one.
int TQVLDAPSDirectoryClient::Bind(const QString &aDN, const QString &aPassword, QString &aDescription)
{
  fResultCode = 0;
  fDescription.clear();
  fLDAPS.SetBindDN(aDN);
  fLDAPS.SetPassword(aPassword);
  const bool ok = fLDAPS.Bind();
  aDescription = fDescription;
  if (ok && fResultCode == 0) {
    fBoundDN = aDN;
    fBoundPassword = aPassword;
    return 0;
  }
  // A connection that could not be opened reports no LDAP result.
  return fResultCode != 0 ? fResultCode : (fLDAPS.LastResultCode() != 0 ? fLDAPS.LastResultCode() : -1);
}

QStringList TQVLDAPSDirectoryClient::ReadEntry(const QString &aDN)
{
  if (!fLDAPS.Connected())
    return {};
  fLDAPS.SetSearchDN(aDN);
  fLDAPS.SetSearchScope(ssBaseObject);
  if (!fLDAPS.Search(QStringLiteral("(objectClass=*)")))
    return {};
  fLDAPS.GetDNList();
  return fLDAPS.DNList();
}

QString TQVLDAPSDirectoryClient::PersonsGroupsList(const QString &aUserDN)
{
  // An empty filter means no group search for this directory type.
  const QString filter = TQVLDAP::GroupsOfPersonFilter(fLDAPS.LDAPType(), aUserDN);
  if (filter.isEmpty())
    return {};
  Unbind();
  if (!fBoundDN.isEmpty()) {
    fLDAPS.SetBindDN(fBoundDN);
    fLDAPS.SetPassword(fBoundPassword);
  }
  if (!fLDAPS.Bind() || !fLDAPS.LDAPConnectedOK())
    return {};
  // Groups may lie anywhere below the base, hence the whole subtree.
  fLDAPS.SetSearchDN(fLDAPS.LDAPBase());
  fLDAPS.SetSearchScope(ssWholeSubtree);
  if (!fLDAPS.Search(filter))
    return {};
  return fLDAPS.GetDNList();
}
