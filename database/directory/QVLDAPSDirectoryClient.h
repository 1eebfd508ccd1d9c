#pragma once

#include "QVLDAPCon.h"
#include "VZLDAPS.h"

// The binding's directory client on the system's LDAP client. The client's
// own message handlers are replaced: the binding reports failures itself.
class TQVLDAPSDirectoryClient : public TQVDirectoryClient
{
public:
  explicit TQVLDAPSDirectoryClient(TLDAPSettingsStore *aStore = nullptr);

  void LoadSettings() override;
  QString ServerName() const override { return fLDAPS.ServerName(); }
  int Port() const override { return fLDAPS.Port(); }
  void SetServer(const QString &aServer, int aPort) override;
  QString LDAPType() const override { return fLDAPS.LDAPType(); }
  QString LDAPBase() const override { return fLDAPS.LDAPBase(); }
  void Unbind() override;
  int Bind(const QString &aDN, const QString &aPassword, QString &aDescription) override;
  QStringList ReadEntry(const QString &aDN) override;
  QString PersonsGroupsList(const QString &aUserDN) override;

  TLDAPS &LDAPS() { return fLDAPS; }

private:
  TLDAPS fLDAPS;
  int fResultCode = 0;
  QString fDescription;
  // The identity of the last successful bind; the user's groups are read
  // as the user.
  QString fBoundDN;
  QString fBoundPassword;
};
