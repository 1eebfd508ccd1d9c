/*
 * In-memory fakes of the options, the remembered DNs, the login dialogue and the directory server,
 * so that a login can be run without a network. A test fills the public members first (stored
 * server, passwords, scripted answers), runs the login code and then reads the recording lists.
 * The fakes hold no reference to one another; a test that wants the dialogue to change the server
 * connects them through the callback.
 */
#pragma once

#include "QVLDAPCon.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>


// Fakes of what the directory binding stores and shows.

class FakeOptions : public TQVDirectoryOptions
{
public:
  // A saved value wins, even an empty one. Unset codes read as empty, except the port, which reads
  // as "389".
  QString OptionValue(int aCode) override { return Values.value(aCode, aCode == QVOptLDAPPort ? "389" : ""); }
  bool SaveOptionValue(int aCode, const QString &aValue) override
  {
    Values[aCode] = aValue;
    Saved << aCode;
    return true;
  }
  QMap<int, QString> Values;
  QList<int> Saved;
};

class FakeSettings : public TQVDirectorySettings
{
public:
  QString RememberedDN(const QString &aRegDBName) override { return DNs.value(aRegDBName); }
  void RememberDN(const QString &aRegDBName, const QString &aDN) override { DNs[aRegDBName] = aDN; }
  QString WindowsUserName() override { return QStringLiteral("alee"); }
  QMap<QString, QString> DNs;
};

struct LoginAnswer
{
  bool Ok;
  QString DN, Password;
};

class FakeLoginUI : public TQVLDAPLoginUI
{
public:
  bool GetDirectoryInformation() override
  {
    ++InfoShown;
    // The callback runs before the return, so what it sets is in place when the caller sees true.
    if (InfoOk && OnDirectoryInformation)
      OnDirectoryInformation();
    return InfoOk;
  }
  bool DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                      QString &aPassword) override
  {
    Wizard << aWizard;
    // Recorded before an answer can overwrite aDN, so this is the DN the caller offered.
    Prefilled << aDN;
    Hosts << aRequest.Host;
    // An exhausted script acts like a cancelled dialogue: both outputs stay as they were.
    if (Answers.isEmpty())
      return false;
    const LoginAnswer a = Answers.takeFirst();
    if (a.Ok) {
      aDN = a.DN;
      aPassword = a.Password;
    }
    return a.Ok;
  }
  // Gets a server when the directory dialog closes with OK.
  std::function<void()> OnDirectoryInformation;
  bool InfoOk = true;
  int InfoShown = 0;
  QList<LoginAnswer> Answers;
  QList<bool> Wizard;
  QStringList Prefilled, Hosts;
};

// A directory of fixed users. Binds are recorded with the server they went
// to.
class FakeDirectory : public TQVDirectoryClient
{
public:
  void LoadSettings() override
  {
    // Replaces whatever SetServer had put in place. Before the first load or set, the server is
    // empty and the port 0.
    Server = StoredServer;
    PortNo = StoredPort;
  }
  QString ServerName() const override { return Server; }
  int Port() const override { return PortNo; }
  void SetServer(const QString &aServer, int aPort) override
  {
    Server = aServer;
    PortNo = aPort;
  }
  QString LDAPType() const override { return Type; }
  QString LDAPBase() const override { return Base; }
  void Unbind() override { Bound.clear(); }
  int Bind(const QString &aDN, const QString &aPassword, QString &aDescription) override
  {
    // Recorded before the password is checked, so refused binds are listed too, as "host:port DN".
    Binds << Server + QLatin1Char(':') + QString::number(PortNo) + QLatin1Char(' ') + aDN;
    // An unknown DN looks up as an empty password, so without the second test an empty password
    // would bind it. A refused bind leaves Bound unchanged.
    if (Passwords.value(aDN) == aPassword && !aPassword.isEmpty()) {
      Bound = aDN;
      aDescription.clear();
      return 0;
    }
    aDescription = QStringLiteral("Invalid credentials");
    return 49;
  }
  QStringList ReadEntry(const QString &aDN) override
  {
    if (Bound.isEmpty())
      return {};
    return {EntryDN.value(aDN, aDN) + QStringLiteral("\t4\tuser")};
  }
  QString PersonsGroupsList(const QString &) override { return Groups; }

  QString StoredServer = QStringLiteral("ldap.users-own.test");
  int StoredPort = 389;
  QString Server, Type = QStringLiteral("Active Directory Services"), Base = QStringLiteral("dc=q");
  int PortNo = 0;
  QMap<QString, QString> Passwords;
  QMap<QString, QString> EntryDN; // the entry the server reports for a bind DN
  QString Bound;
  QStringList Binds;
  QString Groups; // one line per group, its DN first
};
