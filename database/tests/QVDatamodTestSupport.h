#pragma once

#include "QVDBManager.h"
#include "QVDataModule.h"
#include "QVEncrypt.h"
#include "QVLDAPConFakes.h"
#include "QVSecurityTestSupport.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &aText, std::ostream *aOut)
{
  *aOut << '"' << aText.toStdString() << '"';
}

// The windows of the data module, scripted.
class FakeDatamodUI : public TQVDatamodUI
{
public:
  bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP) override
  {
    ++MDPPrompts;
    for (const QString &typed : Typed)
      if (QVMDPMatches(typed, aMDP, aOldMDP))
        return true;
    return false;
  }
  bool ShowAddSecurityWizard(TUpdateType aUpdateType) override
  {
    Wizards << aUpdateType;
    return WizardFinishes;
  }
  TQVLDAPLoginUI *LDAPLoginUI() override { return &Login; }
  void ShowProgress(const QString &aCaption) override { Progress << aCaption; }
  TQVDBProgressBar *ProgressBar() override { return nullptr; }
  TQVDBTaskLabel *TaskLabel() override { return nullptr; }
  void CloseProgress() override { ++ProgressClosed; }
  void SetBusy(bool) override {}
  void ShowMessage(const QString &aText) override { Notices << aText; }
  void ShowError(const QString &aText) override { Errors << aText; }

  FakeLoginUI Login;
  QStringList Typed; // what the user types into the master-password prompt
  int MDPPrompts = 0;
  QList<TUpdateType> Wizards;
  bool WizardFinishes = false;
  QStringList Progress;
  int ProgressClosed = 0;
  QStringList Notices; // messages shown as notices
  QStringList Errors;  // messages shown as errors
};

// A new database on every live engine, made by the creation code, and a
// data module with scripted windows to open it with. Con() stays on the
// process's own database; NewCon() is on the new one.
class QVDatamodEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    DB = QVTestNewCreatedDatabase(GetParam(), QStringLiteral("Sales"));
    ASSERT_FALSE(DB.Server.isEmpty());
    fNew = QVTestConnect(DB);
    ASSERT_TRUE(fNew->Connected()) << fNew->ConnectErrors.toStdString();
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
  }
  void TearDown() override
  {
    Module.reset();
    fNew.reset();
    QVEngineTest::TearDown();
  }

  TQVADOConnection &NewCon() { return *fNew; }
  QString open(bool aVerifyMDP = false)
  {
    return Module->ConnectToDatabase(TQVDatamod::ProviderTypeToString(DB.Provider), DB.Server, DB.UserName,
                                     DB.Password, DB.DBName, aVerifyMDP);
  }
  bool isOpen() { return Module->DBConnection() && Module->DBConnection()->Connected(); }
  // The database's name text as the creation wrote it.
  QString nameText() { return Module->GetDatabaseName(fNew.get()); }

  // Secures the new database with a master password and names its
  // directory server.
  void secure(const QString &aMDP, const QString &aServer, int aPort)
  {
    QVTestExec(NewCon(),
               {QStringLiteral("update QV_UTIL set UT_MDP = '") + TQVEncryption::EncodeString(aMDP) + QLatin1Char('\''),
                QStringLiteral("delete from QV_OPTIONS where OP_CODE in (11001, 11002)"),
                QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (90001, "
                               "'LDAPServer', '") +
                    aServer + QStringLiteral("', 11001)"),
                QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (90002, "
                               "'LDAPPort', '") +
                    QString::number(aPort) + QStringLiteral("', 11002)")});
  }

  QVTestDatabase DB;
  FakeDatamodUI UI;
  FakeSettings Settings;
  TScriptedPrompter Prompts;
  std::unique_ptr<TQVDatamod> Module;

private:
  std::unique_ptr<TQVADOConnection> fNew;
};
