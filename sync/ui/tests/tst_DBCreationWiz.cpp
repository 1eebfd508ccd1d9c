/*
 * Tests the database creation wizard from its page order to the database it leaves behind. The
 * flow tests need no data module because they stop before Finish, while the engine tests fill in
 * every page, create a database and inspect it over a new connection. Their main concern is that a
 * typed password counts only while "Add Security" is chosen. The last test checks that the wizard
 * is reached through the installed sync host.
 */
#include "DBCreationWiz.h"

#include "DBUpdateWiz.h"
#include "GetDBConnInfoFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "IQVSyncHost.h"
#include "QVSyncServices.h"
#include "QVTestSyncHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using W = TfrmDBCreationWiz;

// The page flow: N = "&Next >", B = "< &Back", n = choose "Do Not Add
// Security" (the default), a = choose "Add Security" (with a good password
// typed).
TEST(DBCreationWizFlow, PagesFollowTheSecurityChoice)
{
  // Collects the messages the wizard would show, so the test can require that none of the valid
  // paths produces one.
  TScriptedPrompter prompts;
  struct Case
  {
    const char *Steps;
    W::TPage Page;
    bool BackEnabled;
  } cases[] = {
      {"", W::tsIntro, false},          {"N", W::tsSecurity, true},       {"NB", W::tsIntro, false},
      {"NN", W::tsDBInfo, true},        {"NNB", W::tsSecurity, true},     {"NaN", W::tsMDP, true},
      {"NaNN", W::tsDBInfo, true},      {"NaNNB", W::tsMDP, true},        {"NnN", W::tsDBInfo, true},
      {"NnNB", W::tsSecurity, true},    {"NaNBnN", W::tsDBInfo, true},
  };
  // Each case starts with a new wizard and replays its steps. For example, "NaNBnN" goes to the
  // security page, chooses security, enters the password page, returns, drops security and must
  // then go straight to the database page.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Steps);
    W wizard(nullptr);
    wizard.InitForm();
    // Both fields are filled in advance so that N can leave the password page. Cases that skip
    // that page show that the text alone does not bring it up.
    wizard.frmMDP->medMDP->setText(QStringLiteral("secret1"));
    wizard.frmMDP->medMDP2->setText(QStringLiteral("secret1"));
    for (const char *s = c.Steps; *s; ++s) {
      switch (*s) {
      case 'N':
        wizard.NextClick();
        break;
      case 'B':
        wizard.BackClick();
        break;
      case 'n':
        wizard.frmSecurity->rbNoSecurity->setChecked(true);
        break;
      case 'a':
        wizard.frmSecurity->rbAddSecurity->setChecked(true);
        break;
      }
    }
    EXPECT_EQ(wizard.CurrentPage(), c.Page);
    EXPECT_EQ(wizard.btnBack->isEnabled(), c.BackEnabled);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Next >"));
  }
  EXPECT_TRUE(prompts.Texts.isEmpty()) << prompts.Texts.join(QLatin1Char('\n')).toStdString();

  W wizard(nullptr);
  wizard.InitForm();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Database Creation Wizard"));
  wizard.NextClick();
  wizard.frmSecurity->rbAddSecurity->setChecked(true);
  wizard.NextClick();
  // Two equal entries of five characters leave length as the only reason to refuse: six is the
  // minimum. The wizard must stay on the password page and give the message.
  wizard.frmMDP->medMDP->setText(QStringLiteral("abcde"));
  wizard.frmMDP->medMDP2->setText(QStringLiteral("abcde"));
  wizard.NextClick();
  EXPECT_EQ(wizard.CurrentPage(), W::tsMDP);
  EXPECT_EQ(prompts.Texts.value(0), QStringLiteral("The Master Database Password must contain six or more characters."));
}

// Gives each test its own database settings, an in-memory registry and a data module, with the
// wizard's messages collected in Prompts.
class DBCreationWiz : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The memory hive is set before the data module exists, so whatever the wizard registers stays
    // out of the real user registry.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    DB = QVTestNewDatabase(GetParam());
    if (GetParam() == QVTestEngine::MariaDB) {
      // The wizard's name field is shorter than the test's database names:
      // the creation makes the database under the shorter name.
      fMadeDB = DB.DBName.left(TfrmGetDBConnInfoFrame().edDBName->maxLength());
      if (fMadeDB != DB.DBName) {
        // The shortened name replaces the original, so that the wizard's input, the later
        // connections and the cleanup all use the same database.
        DB.DBName = fMadeDB;
      } else {
        // An empty fMadeDB tells TearDown that there is no extra database to drop.
        fMadeDB.clear();
      }
    }
    Module = std::make_unique<TQVDatamod>();
    Module->SetUI(&UI);
  }
  void TearDown() override
  {
    // The data module goes first, while its registry hive is still set and before the database is
    // dropped.
    Module.reset();
    if (!fMadeDB.isEmpty())
      Con().ExecuteSQL(QStringLiteral("drop database if exists ") + fMadeDB);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVEngineTest::TearDown();
  }
  // Runs the wizard through to the end with the security choice; true
  // when it closed with OK.
  enum TChoice
  {
    Secure,
    NotSecure, // chosen after a password was typed
    Default,   // the choice left as the wizard offers it
  };
  // Expects a valid password for Secure, since the wizard would otherwise stay on the password
  // page. The other choices never visit that page, but the password is typed into its fields all
  // the same.
  bool create(TChoice aChoice, const QString &aMDP)
  {
    W wizard(Module.get());
    wizard.InitForm();
    wizard.NextClick();
    wizard.frmMDP->medMDP->setText(aMDP);
    wizard.frmMDP->medMDP2->setText(aMDP);
    if (aChoice == Secure) {
      wizard.frmSecurity->rbAddSecurity->setChecked(true);
      wizard.NextClick(); // to MDP
      wizard.NextClick(); // to DBInfo
    } else {
      if (aChoice == NotSecure) {
        // Turning security on and off again ends in the same state as the default, but only after
        // a change, so leftovers of the first choice would show up in the database.
        wizard.frmSecurity->rbAddSecurity->setChecked(true);
        wizard.frmSecurity->rbNoSecurity->setChecked(true);
      }
      wizard.NextClick();
    }
    EXPECT_EQ(wizard.CurrentPage(), W::tsDBInfo);
    TfrmGetDBConnInfoFrame *f = wizard.frmDBInfo;
    f->SetProviderFromText(DB.Provider);
    f->edServer->setText(DB.Server);
    f->edUserName->setText(DB.UserName);
    f->medPassword->setText(DB.Password);
    // Where the test settings carry no database name, the field still gets one.
    f->edDBName->setText(DB.DBName.isEmpty() ? QStringLiteral("Sales") : DB.DBName);
    wizard.NextClick();
    EXPECT_EQ(wizard.CurrentPage(), W::tsProgress);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
    // Nothing is being created before Finish, and the page says so.
    EXPECT_TRUE(wizard.lblProgressHeading->text().contains(QStringLiteral("Click Finish")));
    // On the progress page the same button is Finish, so this click runs the creation. The result
    // can be read as soon as it returns.
    wizard.NextClick();
    // The wizard is destroyed when this function returns, so its page is kept for tests that
    // expect a failure.
    LastPage = wizard.CurrentPage();
    if (wizard.result() == QDialog::Accepted) {
      EXPECT_EQ(wizard.Server(), DB.Server);
      return true;
    }
    return false;
  }
  bool secured()
  {

    // A separate connection shows what was really stored, independent of the wizard's own state.
    auto con = QVTestConnect(DB);
    return Module->IsDBSecure(con.get());
  }
  QString nameText()
  {
    auto con = QVTestConnect(DB);
    auto a = con->ExecuteSQL(QStringLiteral("select UT_NAME, UT_TIMESTAMP from QV_UTIL"));
    // Joins name and timestamp into one value for comparing before and after. A failed query or an
    // empty table gives an empty string.
    return a->ExecSuccess && a->DataSet()->First()
               ? a->DataSet()->Field(0).AsString() + QLatin1Char('|') + a->DataSet()->Field(1).AsString()
               : QString();
  }

  QVTestDatabase DB;
  FakeDatamodUI UI;
  TScriptedPrompter Prompts;
  std::unique_ptr<TQVDatamod> Module;
  W::TPage LastPage = W::tsIntro;

private:
  QString fMadeDB;
};

TEST_P(DBCreationWiz, TheSecurityChoiceDecidesWhetherThePasswordIsStored)
{
  ASSERT_TRUE(create(Secure, QStringLiteral("secret1"))) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(secured());
  auto con = QVTestConnect(DB);
  QString mdp;
  ASSERT_TRUE(Module->GetMDP(con.get(), mdp));
  // The stored value is encoded, so it must be decoded before it can be compared with the typed
  // password.
  EXPECT_EQ(TQVEncryption::DecodeString(mdp), QStringLiteral("secret1"));
}

TEST_P(DBCreationWiz, APasswordTypedThenDoNotAddLeavesTheDatabaseOpen)
{
  {
    // Typed on the password page, then back and "Do Not Add Security".
    W wizard(Module.get());
    wizard.InitForm();
    wizard.NextClick();
    wizard.frmSecurity->rbAddSecurity->setChecked(true);
    wizard.NextClick();
    wizard.frmMDP->medMDP->setText(QStringLiteral("secret1"));
    wizard.frmMDP->medMDP2->setText(QStringLiteral("secret1"));
    wizard.NextClick();
    // Two steps back lead from the database page through the password page to the security page.
    // This wizard is then dropped without Finish, and create starts a new one.
    wizard.BackClick();
    wizard.BackClick();
    EXPECT_EQ(wizard.CurrentPage(), W::tsSecurity);
  }
  ASSERT_TRUE(create(NotSecure, QStringLiteral("secret1"))) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(secured());
}

TEST_P(DBCreationWiz, TheWizardsOwnChoiceMakesAnUnsecuredDatabase)
{
  ASSERT_TRUE(create(Default, QString())) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(secured());
  // The default path must need no message at all, even with an empty password.
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DBCreationWiz, AnExistingDatabaseIsLeftAloneAndTheWizardSaysWhy)
{
  ASSERT_TRUE(create(Default, QString()));
  const QString before = nameText();
  // An empty text would make the later comparison pass without proving anything, so the first
  // database must be readable.
  ASSERT_FALSE(before.isEmpty());
  // Messages from the first creation are dropped, so the count of one below belongs to the second
  // attempt.
  Prompts.Texts.clear();
  EXPECT_FALSE(create(Secure, QStringLiteral("secret2")));
  // After the refusal the wizard returns to the database page, where another name can be entered.
  EXPECT_EQ(LastPage, W::tsDBInfo);
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.value(0).contains(QStringLiteral("already holds a Quorvane database")))
      << Prompts.Texts.value(0).toStdString();
  // The timestamp is part of this text, so even a database recreated under the same name would be
  // noticed.
  EXPECT_EQ(nameText(), before);
  EXPECT_FALSE(secured());
}

QV_INSTANTIATE_ENGINE_TEST(DBCreationWiz);

TEST(DBCreationWizService, TheInstalledWizardIsTheOneShown)
{
  TScriptedPrompter prompts;
  QString p, s, u, d, w;
  // The first half needs a process without a host: the call must then return false and explain
  // itself with one message.
  ASSERT_EQ(QVSyncHost(), nullptr);
  EXPECT_FALSE(ShowDBCreationWizard(p, s, u, d, w));
  EXPECT_EQ(prompts.Texts.size(), 1);
  {
    TQVTestSyncHost host;
    host.CreationWizard = [](QString &aP, QString &, QString &, QString &, QString &) {
      aP = QStringLiteral("SQLite");
      return true;
    };
    EXPECT_EQ(QVSyncHost(), &host);
    EXPECT_TRUE(ShowDBCreationWizard(p, s, u, d, w));
    EXPECT_EQ(p, QStringLiteral("SQLite"));
  }
  // Leaving the block destroys the host, which must also remove its registration.
  EXPECT_EQ(QVSyncHost(), nullptr);
}

} // namespace
