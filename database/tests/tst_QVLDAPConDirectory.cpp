/*
 * Exercises the LDAP login against a live test directory, with fakes in place of the options, the
 * settings and the login dialog. A test queues answers in the login fake and the prompter, calls
 * Bind, and then reads what the connection recorded in the fakes. The second fixture carries this
 * on into the database: it binds a directory user, turns the user and the groups into keys, and
 * compares the rights computed from saved rows. Both fixtures stop their setup as soon as the base
 * class has skipped or failed, so their teardown has to cope with a setup that is half done.
 */
#include "QVLDAPCon.h"
#include "QVLDAPConFakes.h"
#include "QVSecurity.h"
#include "QVSecurityTestSupport.h"
#include "QVTestEngines.h"
#include "QVTestLDAP.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// Completes a relative name with the test directory's base, so "cn=Ann Lee,ou=People" becomes a
// full DN. Nothing is escaped here: a comma inside a name has to arrive escaped already, as in
// "ou=Sales\\, East".
QString dn(const char *aRDNs)
{
  return QString::fromUtf8(aRDNs) + QLatin1Char(',') + QVTestLDAPBase();
}

// The binding against the throwaway directory.
class QVLDAPConDirectory : public QVLDAPTest
{
protected:
  void SetUp() override
  {
    QVLDAPTest::SetUp();
    // A skip or a fatal failure in the base only returns from that function, so it has to be asked
    // for here. Without this the connection would be built with no directory behind it.
    if (IsSkipped() || HasFatalFailure())
      return;
    Con = std::make_unique<TQVLDAPCon>(&Settings, &Options, &UI);
    Con->SetAdministrator(true);
  }
  void TearDown() override
  {
    // The connection holds pointers to the fakes, so it goes first, while they and the directory
    // are still there.
    Con.reset();
    QVLDAPTest::TearDown();
  }
  FakeOptions Options;
  FakeSettings Settings;
  FakeLoginUI UI;
  // Not handed to the connection, yet the messages the binding shows arrive here, and Answers is
  // used up in order.
  TScriptedPrompter Prompts;
  std::unique_ptr<TQVLDAPCon> Con;
};

TEST_F(QVLDAPConDirectory, RightPasswordBindsAndIsRememberedWrongAndEmptyAreRefused)
{
  const QString ann = dn("cn=Ann Lee,ou=People");
  // Three attempts are queued: a wrong password, an empty one and the right one. Each of the two
  // refusals asks twice, an OK for the error and a Yes for trying again, which gives the four
  // answers below and the four texts expected.
  UI.Answers = {{true, ann, QStringLiteral("not-the-password")},
                {true, ann, QString()},
                {true, ann, QVTestLDAPUserPassword()}};
  Prompts.Answers = {mrOk, mrYes, mrOk, mrYes};
  ASSERT_TRUE(Con->Bind(QStringLiteral("Test DB")));
  ASSERT_EQ(Prompts.Texts.size(), 4);
  // 49 is the LDAP result code for invalid credentials. What follows it depends on the server, so
  // only the start is compared.
  EXPECT_TRUE(Prompts.Texts[0].startsWith(QStringLiteral("Login not successful: 49: "))) << Prompts.Texts[0].toStdString();
  EXPECT_EQ(Prompts.Texts[1], QStringLiteral("Connection to directory failed.  Do you want to try again?"));
  EXPECT_EQ(Prompts.Texts[2], QStringLiteral("Login not successful: the password is empty."));
  EXPECT_EQ(Settings.DNs.value(QStringLiteral("Test DB")), ann);

  // No user identity reaches the shared options.
  EXPECT_FALSE(Options.Values.contains(QVOptLDAPUsername));
  EXPECT_FALSE(Options.Values.contains(QVOptLDAPPassword));
  // The values are searched as well as the keys, so a name or password stored under some other
  // option would also be noticed.
  for (const QString &v : Options.Values) {
    EXPECT_FALSE(v.contains(QVTestLDAPUserPassword()));
    EXPECT_FALSE(v.contains(QStringLiteral("Ann Lee")));
  }
  EXPECT_EQ(Options.Values.value(QVOptLDAPServer), QVTestLDAPSettings().LDAPServer);
  EXPECT_EQ(Options.Values.value(QVOptLDAPPort), QString::number(QVTestLDAPSettings().LDAPPort));
  EXPECT_EQ(Options.Values.value(QVOptLDAPBaseSearchContext), QVTestLDAPBase());

  // The user's groups are read as the user.
  const QString groups = Con->PersonsGroupsList();
  EXPECT_TRUE(groups.contains(dn("cn=Staff,ou=Groups"), Qt::CaseInsensitive)) << groups.toStdString();
  // Parentheses and an asterisk have a meaning of their own in an LDAP search filter, so this
  // group is found only if its name is handled as plain text.
  EXPECT_TRUE(groups.contains(dn("cn=Admins (all*),ou=Groups"), Qt::CaseInsensitive)) << groups.toStdString();
  EXPECT_FALSE(groups.contains(QStringLiteral("East Team"), Qt::CaseInsensitive));
}

TEST_F(QVLDAPConDirectory, ADNThatIsNoEntryIsRefusedEvenWithAPassword)
{
  // The server may answer a bind for a name that does not exist; reading
  // the entry back tells.
  UI.Answers = {{true, dn("cn=Nobody,ou=People"), QVTestLDAPUserPassword()}};
  // No answers are queued, so this default declines the retry and ends Bind after the first
  // refusal.
  Prompts.DefaultAnswer = mrNo;
  EXPECT_FALSE(Con->Bind(QStringLiteral("Test DB")));
  EXPECT_FALSE(Con->Connected());
  EXPECT_TRUE(Con->PersonsGroupsList().isEmpty());
  EXPECT_TRUE(Options.Saved.isEmpty());
}

TEST_F(QVLDAPConDirectory, TheDatabasesServerWinsOverTheUsersSettings)
{
  // The user's own settings point elsewhere; the database names the real
  // directory.
  TLDAPSettings own = QVTestLDAPSettings();
  own.LDAPServer = QStringLiteral("127.0.0.1");
  own.LDAPPort = 1; // nothing listens there
  QString err;
  fStore.SaveLDAPSettings(own, err);
  // Rebuilt after the save, so the connection starts with the unreachable server already in the
  // user's settings. It is not made an administrator, which is what the last check depends on.
  Con = std::make_unique<TQVLDAPCon>(&Settings, &Options, &UI);
  Options.Values[QVOptLDAPServer] = QVTestLDAPSettings().LDAPServer;
  Options.Values[QVOptLDAPPort] = QString::number(QVTestLDAPSettings().LDAPPort);
  UI.Answers = {{true, dn("cn=Ann Lee,ou=People"), QVTestLDAPUserPassword()}};
  EXPECT_TRUE(Con->Bind(QStringLiteral("Test DB"))) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  // A user's login records nothing in the database.
  EXPECT_EQ(Options.Saved, QList<int>{});
}

// The rights of a directory user on every live engine.
class QVRightsOfDirectoryUser : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestUseLDAP(fStore);
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    Con().SetSecurity(true);
  }
  void TearDown() override
  {
    // TearDown also runs after a skipped or failed SetUp, when there may be no connection to drop
    // the tables on.
    if (fCon)
      QVTestDropTables(Con(), kTables);
    QVTestStopUsingLDAP();
    QVEngineTest::TearDown();
  }
  const QStringList kTables{QStringLiteral("QV_SECURITY"), QStringLiteral("QV_LDAP"),
                            QStringLiteral("QV_GROUP_NAME")};
  TLDAPMemorySettingsStore fStore;
  FakeOptions Options;
  FakeSettings Settings;
  FakeLoginUI UI;
  TScriptedPrompter Prompts;
};

TEST_P(QVRightsOfDirectoryUser, AUserInTwoGroupsGetsTheOrOfTheirRows)
{
  TQVLDAPCon ldap(&Settings, &Options, &UI);
  ldap.SetAdministrator(true);
  UI.Answers = {{true, dn("cn=Ann Lee,ou=People"), QVTestLDAPUserPassword()}};
  ASSERT_TRUE(ldap.Bind(QStringLiteral("Test DB")));

  // An administrator's assignments, by DN.
  auto *c = &Con();
  // The fourth argument is the record the right applies to, and -1 means no single record. Staff
  // may read contacts in general, while Admins may modify contact 12 alone.
  TQVSecurity::SaveAssignedRights(c, dn("cn=Staff,ou=Groups"), -1, -1, QStringLiteral("QV_NAME"), QVRightRead);
  TQVSecurity::SaveAssignedRights(c, dn("cn=Admins (all*),ou=Groups"), -1, 12, QStringLiteral("QV_NAME"),
                                  QVRightModify);
  TQVSecurity::SaveAssignedRights(c, dn("cn=Admins (all*),ou=Groups"), -1, -1, QStringLiteral("QV_GROUPS"),
                                  QVRightWrite);
  // Ann is not in this group, so Delete must not turn up in any of the rights checked below.
  TQVSecurity::SaveAssignedRights(c, dn("cn=East Team,ou=Sales\\, East"), -1, -1, QStringLiteral("QV_NAME"),
                                  QVRightDelete);

  QString user;
  QStringList groups;
  TQVSecurity::GetCurrentUserLDKeys(c, &ldap, user, groups);
  ASSERT_FALSE(user.isEmpty());
  ASSERT_EQ(groups.size(), 2);

  TQVRootAccess root(c);
  TQVRootER er(c, &root, TQVSecurity::GenerateLDKeyList(user, &groups));
  // Only rows without a record count at this level: Read comes from Staff, and the Modify row for
  // contact 12 stays out.
  EXPECT_EQ(er.ContactAccessER()->Rights(), QVRightRead);
  EXPECT_EQ(er.GroupAccessER()->Rights(), QVRightWrite);
  // For contact 12 the general Read is combined with the Modify of its own row; contact 13 has no
  // row of its own and keeps Read alone.
  EXPECT_EQ(TQVSecurity::GetEffectiveRights(c, &er, 12, QStringLiteral("QV_NAME"), user, &groups),
            QVRightRead | QVRightModify);
  EXPECT_EQ(TQVSecurity::GetEffectiveRights(c, &er, 13, QStringLiteral("QV_NAME"), user, &groups), QVRightRead);

  // Without a bind there are no keys at all.
  TQVLDAPCon unbound(&Settings, &Options, &UI);
  QString noUser;
  QStringList noGroups;
  TQVSecurity::GetCurrentUserLDKeys(c, &unbound, noUser, noGroups);
  EXPECT_TRUE(noUser.isEmpty());
  EXPECT_TRUE(noGroups.isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(QVRightsOfDirectoryUser);

} // namespace
