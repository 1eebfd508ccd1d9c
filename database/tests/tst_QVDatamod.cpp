#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVEncrypt.h"
#include "QVDatamodTestSupport.h"
#include "QVLDAPConFakes.h"
#include "QVSecurity.h"
#include "QVSecurityTestSupport.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

const QString kAnn = QStringLiteral("cn=Ann Lee,ou=People,dc=q");
const QString kStaff = QStringLiteral("cn=Staff,ou=Groups,dc=q");
const QString kSales = QStringLiteral("cn=Sales,ou=Groups,dc=q");
const QString kRefused = QStringLiteral(
    "This version of Quorvane can not connect to this database, because it has not been updated to the latest "
    "database design.  Please contact your system administrator to upgrade this database.");
const QString kUpgradeQuestion = QStringLiteral(
    "The database you are about to connect to must be updated before it can be managed by this version of the "
    "Database Administrator.  If you upgrade now, you will prevent previous versions of Quorvane from connecting "
    "to this database.  Are you sure you want to proceed with the database upgrade?  Select No if you are not "
    "absolutely sure you are ready to upgrade this database.");

// A database of the current design on every live engine, opened through
// the data module as the programs open one.
class QVDatamodOpen : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVDatamodTestSchema(Con());
    if (HasFatalFailure())
      return;

    Dir = new FakeDirectory;
    Dir->Passwords[kAnn] = QStringLiteral("right");
    Dir->Groups = kStaff + QStringLiteral("\t1\n") + kSales + QStringLiteral("\t1\n");
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
    Module->SetDirectorySettings(&Settings);
    Module->SetDirectoryClientFactory([this]() -> std::unique_ptr<TQVDirectoryClient> {
      auto d = std::make_unique<FakeDirectory>();
      d->Passwords = Dir->Passwords;
      d->Groups = Dir->Groups;
      LastDir = d.get();
      return d;
    });
  }
  void TearDown() override
  {
    Module.reset();
    delete Dir;
    if (fCon)
      QVDatamodTestSchemaDrop(*fCon);
    QVEngineTest::TearDown();
  }

  QString open(bool aVerifyMDP = false)
  {
    const QVTestDatabase db = QVTestDatabaseFor(GetParam());
    return Module->ConnectToDatabase(TQVDatamod::ProviderTypeToString(db.Provider), db.Server, db.UserName,
                                     db.Password, db.DBName, aVerifyMDP);
  }
  bool isOpen() { return Module->DBConnection() && Module->DBConnection()->Connected(); }

  // Secures the database with a master password and names its directory.
  void secure(const QString &aMDP)
  {
    QVTestExec(Con(), {QStringLiteral("update QV_UTIL set UT_MDP = ") + quoted(TQVEncryption::EncodeString(aMDP)),
                       QStringLiteral("insert into QV_OPTIONS values (1, 'LDAPServer', 'ldap.corp.test', 11001)"),
                       QStringLiteral("insert into QV_OPTIONS values (2, 'LDAPPort', '389', 11002)")});
  }
  static QString quoted(const QString &aText) { return QLatin1Char('\'') + aText + QLatin1Char('\''); }

  FakeDatamodUI UI;
  FakeSettings Settings;
  TScriptedPrompter Prompts;
  FakeDirectory *Dir = nullptr;
  FakeDirectory *LastDir = nullptr;
  std::unique_ptr<TQVDatamod> Module;
};

TEST_P(QVDatamodOpen, AnUnsecuredDatabaseOpensWithoutAnyLogin)
{
  for (bool verify : {false, true}) {
    SCOPED_TRACE(verify);
    EXPECT_EQ(open(verify), QString());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(Module->GetDatabaseName(Module->DBConnection()), QStringLiteral("Sales 2026-12-01 09:30:00"));
    EXPECT_FALSE(Module->IsDBSecure(Module->DBConnection()));
    EXPECT_TRUE(UI.Login.Wizard.isEmpty());
    EXPECT_EQ(UI.MDPPrompts, 0);
    EXPECT_EQ(LastDir->Binds, QStringList{});
    EXPECT_EQ(Module->GetEffectiveRights(Module->DBConnection(), 5, QStringLiteral("QV_NAME")), QVFullItemRights);
  }
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(QVDatamodOpen, AReconnectReplacesTheFillerAndClosesTheOldConnection)
{
  int closed = 0;
  Module->SetCloseDataSets([&closed] { ++closed; });
  ASSERT_EQ(open(), QString());
  EXPECT_EQ(closed, 0);
  ASSERT_EQ(open(), QString());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(isOpen());
}

TEST_P(QVDatamodOpen, AConnectFailureIsTheResultAndLeavesNoConnection)
{
  const QVTestDatabase db = QVTestDatabaseFor(GetParam());
  const QString server = GetParam() == QVTestEngine::SQLite ? QStringLiteral("/nonexistent/dir/x.qvdb") : db.Server;
  const QString result = Module->ConnectToDatabase(TQVDatamod::ProviderTypeToString(db.Provider), server,
                                                   db.UserName, QStringLiteral("wrong password"), db.DBName, false);
  EXPECT_FALSE(result.isEmpty());
  EXPECT_FALSE(isOpen());
}

TEST_P(QVDatamodOpen, AnOutdatedDatabaseIsRefusedOutsideTheAdministrator)
{
  // The history-note report field is missing.
  QVTestExec(Con(), {QStringLiteral("delete from ") + ReportTableNames().Field});
  EXPECT_EQ(open(), kRefused);
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(Module->DBConnection()->ConnectErrors, kRefused);
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  // The e-mail template table is missing.
  QVTestDropTables(Con(), {QStringLiteral("QV_EMAILTEMPLATE")});
  EXPECT_EQ(open(), kRefused);
  EXPECT_TRUE(Prompts.Texts.isEmpty());
}

TEST_P(QVDatamodOpen, TheAdministratorAsksBeforeItUpgradesAndNoLeavesTheDatabaseOpen)
{
  QVTestExec(Con(), {QStringLiteral("delete from ") + ReportTableNames().Field});
  Module->SetQvwardenMode();
  Prompts.Answers = {mrNo};
  EXPECT_EQ(open(), QString());
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(Prompts.Texts, QStringList{kUpgradeQuestion});
  EXPECT_EQ(Prompts.Buttons.value(0), (QList<int>{mrYes, mrNo}));
  EXPECT_EQ(Prompts.Types.value(0), TQVMsgDlgType::mtWarning);
  EXPECT_TRUE(UI.Progress.isEmpty());
}

TEST_P(QVDatamodOpen, AnOlderDesignIsConvertedOnlyByTheAdministrator)
{
  QVTestDropTables(Con(), {QStringLiteral("QV_UTIL")});
  QVTestExec(Con(), {QStringLiteral("create table UTIL (UT_NAME varchar(254), UT_TIMESTAMP varchar(30))"),
                     QStringLiteral("insert into UTIL values ('Old', '2001-01-01 10:00:00')")});
  UI.WizardFinishes = true;
  EXPECT_EQ(open(), QStringLiteral("Database, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 database and must be "
                                   "updated before using with this version of Quorvane."));
  EXPECT_FALSE(isOpen());
  EXPECT_TRUE(UI.Wizards.isEmpty());
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  Module->SetQvwardenMode();
  Prompts.Answers = {mrNo};
  EXPECT_EQ(open(), QStringLiteral("Database, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 database and must be "
                                   "updated before using with this version of Quorvane."));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts[0],
            QStringLiteral("The database you are trying to open, \"Old 2001-01-01 10:00:00\" is a Quorvane 6.0 "
                           "database.  In order to use this database you are going to need to update it.  Would "
                           "you like to update it for use with Quorvane 6.1 now?"));
  EXPECT_TRUE(UI.Wizards.isEmpty());

  Prompts.Answers = {mrYes};
  open();
  EXPECT_EQ(UI.Wizards, QList<TUpdateType>{utUpdateSecurity});
}

TEST_P(QVDatamodOpen, ASecuredDatabaseBindsTheUserToTheDirectory)
{
  secure(QStringLiteral("master-1"));
  // Refused when the user cannot log in to the directory.
  EXPECT_EQ(open(), QStringLiteral("Access Denied: Quorvane was not able to login to the database."));
  EXPECT_FALSE(isOpen());

  // The user's program: the directory alone decides.
  UI.Login.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_EQ(open(), QString());
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(UI.MDPPrompts, 0);
  EXPECT_EQ(LastDir->Binds, QStringList{QStringLiteral("ldap.corp.test:389 ") + kAnn});
  TQVDBDataFiller *filler = Module->DataFiller();
  EXPECT_TRUE(filler->Security());
  EXPECT_TRUE(Module->DBConnection()->Security());
  EXPECT_EQ(filler->QVLDAPCon(), Module->LDAPCon());
  EXPECT_TRUE(filler->QVLDAPCon()->Connected());
  EXPECT_EQ(filler->QVLDAPCon()->LDAPDN(), kAnn);
  EXPECT_FALSE(filler->cuLDKey().isEmpty());
  EXPECT_EQ(filler->cuGroupLDKeys().size(), 2);
  EXPECT_EQ(Settings.DNs.value(QStringLiteral("Sales 2026-12-01 09:30:00")), kAnn);
}

TEST_P(QVDatamodOpen, TheAdministratorMustTypeTheMasterPassword)
{
  secure(QStringLiteral("master-1"));
  Module->SetQvwardenMode();
  UI.Login.Answers = {{true, kAnn, QStringLiteral("right")}, {true, kAnn, QStringLiteral("right")}};
  UI.Typed = {QStringLiteral("Master-1"), QString()};
  EXPECT_EQ(open(true), QStringLiteral("Access Denied: Invalid Master Database Password."));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(UI.MDPPrompts, 1);

  UI.Typed = {QStringLiteral("master-1")};
  EXPECT_EQ(open(true), QString());
  EXPECT_TRUE(isOpen());
  // The administrator works without row security.
  EXPECT_FALSE(Module->DataFiller()->Security());
  EXPECT_TRUE(Module->DBConnection()->Security());
}

TEST(QVDatamodProviderTexts, EveryWrittenTextReadsBackAsItsProvider)
{
  struct Case
  {
    TADOProviderType Type;
    const char *Text;
    TADOProviderType ReadBack;
  };
  const Case cases[] = {
      {ptOracle, "Oracle", ptOracle},         {ptMSSQL, "MSSQL", ptMSSQL},
      {ptDb2, "Db2", ptUnknownProvider},      {ptSybase, "Sybase", ptUnknownProvider},
      {ptPervasive, "Pervasive", ptPervasive}, {ptJET, "Access", ptJET},
      {ptPostgreSQL, "PostgreSQL", ptPostgreSQL}, {ptUnknownProvider, "Unknown", ptUnknownProvider},
      {ptMySQL, "MySQL", ptMySQL},            {ptACE, "Access 2007", ptACE},
      {ptSQLite, "SQLite", ptSQLite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TQVDatamod::ProviderTypeToString(c.Type), QString::fromLatin1(c.Text));
    EXPECT_EQ(TQVDatamod::GetProviderTypeFromString(QString::fromLatin1(c.Text)), c.ReadBack);
  }
  EXPECT_EQ(TQVDatamod::GetProviderTypeFromString(QStringLiteral("mysql")), ptUnknownProvider);
}

TEST(QVDatamodMDP, TheOlderDecodingMatchesOnlyWhenItHasAValue)
{
  EXPECT_TRUE(QVMDPMatches(QStringLiteral("abc123"), QStringLiteral("abc123"), QString()));
  EXPECT_FALSE(QVMDPMatches(QStringLiteral("ABC123"), QStringLiteral("abc123"), QString()));
  EXPECT_TRUE(QVMDPMatches(QStringLiteral("old"), QStringLiteral("abc123"), QStringLiteral("old")));
  EXPECT_FALSE(QVMDPMatches(QString(), QStringLiteral("abc123"), QString()));
  EXPECT_FALSE(QVMDPMatches(QStringLiteral("abc12"), QStringLiteral("abc123"), QString()));
}

QV_INSTANTIATE_ENGINE_TEST(QVDatamodOpen);

} // namespace
