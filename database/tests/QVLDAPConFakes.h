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
    if (InfoOk && OnDirectoryInformation)
      OnDirectoryInformation();
    return InfoOk;
  }
  bool DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                      QString &aPassword) override
  {
    Wizard << aWizard;
    Prefilled << aDN;
    Hosts << aRequest.Host;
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

