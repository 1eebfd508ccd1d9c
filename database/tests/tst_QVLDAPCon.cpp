/*
 * Checks how a login binds to an LDAP directory and what it leaves behind, with the directory,
 * dialogs, options and settings replaced by fakes. The bind tests script the answers a user would
 * give, call Bind for a database entry, then read the fakes to see which dialogs opened, what
 * reached the directory and what was stored. The fakes live through a whole test, so scripted
 * answers are used up and recorded texts add up from one Bind to the next. Name comparison and the
 * lasting DN store are tested without the fixture.
 */
#include "QVLDAPCon.h"
#include "QVLDAPConFakes.h"
#include "QVRegDirectorySettings.h"
#include "QVSecurityTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>

namespace {

TEST(QVSameDN, ComparesWholeParsedNames)
{
  struct Case
  {
    const char *A, *B;
    bool Same;
  };
  // The third pair writes one comma in two ways, as a backslash and comma and as \2C, its hex
  // code, so both ou values are equal once unescaped. A name with a part fewer or more is a
  // different name, even where one text begins with the other. "alee" and the empty text do not
  // even match themselves, because neither parses as a DN.
  const Case cases[] = {
      {"cn=Ann Lee,ou=People,dc=q", "cn=Ann Lee,ou=People,dc=q", true},
      {"CN=ann lee, OU=People,DC=Q", "cn=Ann Lee,ou=People,dc=q", true},
      {"cn=Erin East,ou=Sales\\, East,dc=q", "cn=Erin East,ou=Sales\\2C East,dc=q", true},
      {"cn=Ann,ou=People,dc=q", "cn=Ann Lee,ou=People,dc=q", false},
      {"cn=Ann Lee,ou=People", "cn=Ann Lee,ou=People,dc=q", false},
      {"cn=Ann Lee,ou=People,dc=q", "cn=Ann Lee,ou=People,dc=q,dc=evil", false},
      {"alee", "alee", false}, // no DN at all
      {"", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.A) + " | " + c.B);
    EXPECT_EQ(QVSameDN(QString::fromUtf8(c.A), QString::fromUtf8(c.B)), c.Same);
  }
}

const QString kAnn = QStringLiteral("cn=Ann Lee,ou=People,dc=q");

class QVLDAPConBind : public ::testing::Test
{
protected:
  QVLDAPConBind()
  {
    auto dir = std::make_unique<FakeDirectory>();
    // Taken before the move below, which empties dir. The connection then holds the fake, so Dir
    // is good only as long as this Con.
    Dir = dir.get();
    Dir->Passwords[kAnn] = QStringLiteral("right");
    Dir->LoadSettings();
    UI.OnDirectoryInformation = [this] { Dir->StoredServer = QStringLiteral("ldap.configured.test"); };
    Con = std::make_unique<TQVLDAPCon>(std::move(dir), &Settings, &Options, &UI);
    Con->SetAdministrator(true);
  }
  FakeDirectory *Dir;
  FakeOptions Options;
  FakeSettings Settings;
  FakeLoginUI UI;
  // Not handed to Con, yet the messages Bind raises are recorded and answered here.
  TScriptedPrompter Prompts;
  // Declared last and so destroyed first, while the settings, options and UI it was given pointers
  // to still exist.
  std::unique_ptr<TQVLDAPCon> Con;
};

TEST_F(QVLDAPConBind, FirstBindUsesTheWizardAndRemembersTheDNForThatEntryOnly)
{
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("Sales DB")));
  EXPECT_TRUE(Con->Connected());
  EXPECT_EQ(UI.Wizard, QList<bool>{true});
  // No DN is remembered for the entry yet, so the dialog starts with a plain user name.
  EXPECT_EQ(UI.Prefilled, QStringList{QStringLiteral("alee")});
  EXPECT_EQ(Con->LDAPDN(), kAnn);
  EXPECT_EQ(Settings.DNs, (QMap<QString, QString>{{QStringLiteral("Sales DB"), kAnn}}));
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  // The shared options get the directory's connection data, never the
  // user's own DN or password.
  EXPECT_EQ(Options.Saved, (QList<int>{11003, 11001, 11002, 11006}));
  // 11001 holds the server, 11002 its port, 11003 the kind of directory and 11006 the base DN. The
  // server is not ldap.configured.test, which the directory dialog's callback would have stored.
  EXPECT_EQ(Options.Values.value(11001), QStringLiteral("ldap.users-own.test"));
  EXPECT_EQ(Options.Values.value(11002), QStringLiteral("389"));
  EXPECT_EQ(Options.Values.value(11003), QStringLiteral("Active Directory Services"));
  EXPECT_EQ(Options.Values.value(11006), QStringLiteral("dc=q"));
  for (const QString &v : Options.Values)
    EXPECT_FALSE(v.contains(QStringLiteral("right")));

  // Next time the login dialog comes with the remembered DN.
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("Sales DB")));
  EXPECT_EQ(UI.Wizard.last(), false);
  EXPECT_EQ(UI.Prefilled.last(), kAnn);
}

TEST_F(QVLDAPConBind, WithoutAServerTheDirectoryDialogComesFirst)
{
  auto dir = std::make_unique<FakeDirectory>();
  // Emptied before LoadSettings, so that the connection starts without a server.
  dir->StoredServer.clear();
  dir->LoadSettings();
  dir->Passwords[kAnn] = QStringLiteral("right");
  Dir = dir.get();
  UI.OnDirectoryInformation = [this] { Dir->StoredServer = QStringLiteral("ldap.configured.test"); };
  Con = std::make_unique<TQVLDAPCon>(std::move(dir), &Settings, &Options, &UI);
  Con->SetAdministrator(true);

  UI.InfoOk = false;
  EXPECT_FALSE(Con->Bind(QStringLiteral("DB")));
  EXPECT_EQ(UI.InfoShown, 1);
  EXPECT_TRUE(UI.Wizard.isEmpty());
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  UI.InfoOk = true;
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("DB")));
  // The server stored by the dialog is used within the same Bind call.
  EXPECT_EQ(Con->LDAPHost(), QStringLiteral("ldap.configured.test"));
}

TEST_F(QVLDAPConBind, WrongAndEmptyPasswordsAreRefusedThenTheRightOneBinds)
{
  UI.Answers = {{true, kAnn, QStringLiteral("wrong")}, {true, kAnn, QString()}, {true, kAnn, QStringLiteral("right")}};
  // A refused password brings two prompts, the message (mrOk) and the retry question (mrYes). Two
  // refusals make the four texts, and the third login binds without a prompt.
  Prompts.Answers = {mrOk, mrYes, mrOk, mrYes};
  EXPECT_TRUE(Con->Bind(QStringLiteral("DB")));
  ASSERT_EQ(Prompts.Texts.size(), 4);
  EXPECT_EQ(Prompts.Texts[0], QStringLiteral("Login not successful: 49: Invalid credentials"));
  EXPECT_EQ(Prompts.Texts[1], QStringLiteral("Connection to directory failed.  Do you want to try again?"));
  EXPECT_EQ(Prompts.Buttons[1], (QList<int>{mrYes, mrNo, mrCancel}));
  EXPECT_EQ(Prompts.Types[1], TQVMsgDlgType::mtError);
  // LDAP lets a server answer a simple bind that has a DN but no password with success, so the
  // empty password has to be stopped before it is sent.
  EXPECT_EQ(Prompts.Texts[2], QStringLiteral("Login not successful: the password is empty."));
  // The empty password never reached the directory.
  EXPECT_EQ(Dir->Binds.size(), 2);
  EXPECT_EQ(Con->LDAPDNPwd(), QStringLiteral("right"));
}

TEST_F(QVLDAPConBind, NoToTheRetryQuestionLeavesTheDatabaseUnboundAndNothingWritten)
{
  UI.Answers = {{true, kAnn, QStringLiteral("wrong")}};
  Prompts.Answers = {mrOk, mrNo};
  EXPECT_FALSE(Con->Bind(QStringLiteral("DB")));
  EXPECT_FALSE(Con->Connected());
  EXPECT_EQ(Con->ResultCode(), 49);
  // Options and the remembered DN are written only after a bind that succeeded.
  EXPECT_TRUE(Options.Saved.isEmpty());
  EXPECT_TRUE(Settings.DNs.isEmpty());

  // A cancelled login dialog ends quietly.
  Prompts.Texts.clear();
  // The first Bind used up the one scripted answer, so this login dialog has none left.
  EXPECT_FALSE(Con->Bind(QStringLiteral("DB")));
  EXPECT_TRUE(Prompts.Texts.isEmpty());
}

TEST_F(QVLDAPConBind, TheDatabasesServerIsUsedOverTheUsersOwn)
{
  Options.Values[11001] = QStringLiteral("ldap.corp.test");
  Options.Values[11002] = QStringLiteral("636");
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("DB")));
  ASSERT_EQ(Dir->Binds.size(), 1);
  // The fake notes a bind as host, port and DN, so this shows that both 11001 and 11002 were taken
  // from the database's options.
  EXPECT_EQ(Dir->Binds[0], QStringLiteral("ldap.corp.test:636 ") + kAnn);
  EXPECT_EQ(UI.Hosts, QStringList{QStringLiteral("ldap.corp.test")});
  EXPECT_EQ(Options.Values.value(11001), QStringLiteral("ldap.corp.test"));
  EXPECT_EQ(Options.Values.value(11002), QStringLiteral("636"));
}

// Outside the administrator program a login neither picks nor records the
// directory server: the database must name it.
TEST_F(QVLDAPConBind, AUsersLoginNeedsTheDatabasesServerAndRecordsNothing)
{
  Con->SetAdministrator(false);
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_FALSE(Con->Bind(QStringLiteral("DB")));
  EXPECT_EQ(Prompts.Texts,
            QStringList{QStringLiteral("This database is secured, but the directory server it uses has not been set "
                                       "up yet.  Please ask your system administrator to open the database once "
                                       "with the Database Administrator.")});
  EXPECT_TRUE(Dir->Binds.isEmpty());
  EXPECT_TRUE(UI.Wizard.isEmpty());
  EXPECT_EQ(UI.InfoShown, 0);

  Options.Values[11001] = QStringLiteral("ldap.corp.test");
  Options.Values[11002] = QStringLiteral("389");
  // The answer scripted above is still waiting, because the refused Bind never opened the login
  // dialog.
  EXPECT_TRUE(Con->Bind(QStringLiteral("DB")));
  EXPECT_EQ(Dir->Binds, QStringList{QStringLiteral("ldap.corp.test:389 ") + kAnn});
  EXPECT_TRUE(Options.Saved.isEmpty());
  // The DN is the user's own setting, so it is remembered even where the shared options stay
  // untouched.
  EXPECT_EQ(Settings.DNs.value(QStringLiteral("DB")), kAnn);
}

TEST_F(QVLDAPConBind, TheEntryReadBackMustBeTheBoundDNItself)
{
  // A server that reports a longer DN that merely contains the bound one.
  Dir->EntryDN[kAnn] = QStringLiteral("cn=Ann Lee,ou=People,dc=q,dc=other");
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  // One answer is enough: the directory accepted the password, so no "Login not successful"
  // message comes before the retry question.
  Prompts.Answers = {mrNo};
  EXPECT_FALSE(Con->Bind(QStringLiteral("DB")));
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Connection to directory failed.  Do you want to try again?")});

  // The same entry written differently is the same entry.
  Dir->EntryDN[kAnn] = QStringLiteral("CN=ann lee,OU=People,DC=q");
  UI.Answers = {{true, kAnn, QStringLiteral("right")}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("DB")));
}

TEST(QVRegDirectorySettings, RemembersTheDNPerDatabaseEntry)
{
  // The time in the name keeps an entry stored by an earlier run from being found, which would
  // fail the empty check below.
  const QString entry = QStringLiteral("Sales ") + QString::number(QDateTime::currentMSecsSinceEpoch());
  TQVRegDirectorySettings settings;
  EXPECT_TRUE(settings.RememberedDN(entry).isEmpty());
  settings.RememberDN(entry, kAnn);
  // A second object shows that the DN was stored outside the first one.
  TQVRegDirectorySettings again;
  EXPECT_EQ(again.RememberedDN(entry), kAnn);
  // The entry name must match as a whole; a longer name that starts the same finds nothing.
  EXPECT_TRUE(again.RememberedDN(entry + QStringLiteral(" 2")).isEmpty());
  EXPECT_FALSE(again.WindowsUserName().isEmpty());
}

} // namespace
