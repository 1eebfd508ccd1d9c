/*
 * Runs the data module against a secured database whose users log in to a test LDAP directory, on
 * the engines the suite is instantiated for. The fixture prepares the engine, then the directory,
 * then secures the database with a master password, and stops at the first step that skips or
 * fails. A test scripts the login and box answers first, calls open, and then looks at the module,
 * its filler and the connection they share. The login details live in global records, so the
 * teardown has to empty them before the next test.
 */
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVEncrypt.h"
#include "QVSecurity.h"
#include "QVSecurityTestSupport.h"
#include "QVTestLDAP.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

// Puts a name in the test directory's tree: "cn=Staff,ou=Groups" becomes that text, a comma and
// the directory's base, so the tests don't depend on where the directory is rooted.
QString dn(const char *aRDNs)
{
  return QString::fromUtf8(aRDNs) + QLatin1Char(',') + QVTestLDAPBase();
}

// A secured database on every live engine whose users log in to the
// throwaway directory.
class QVDatamodDirectory : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure inside a called function ends that function alone, so it has to be
    // looked for here; otherwise the set-up would go on without an engine.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestUseLDAP(fStore);
    if (IsSkipped() || HasFatalFailure())
      return;
    // The first argument is the master password, which the administrator's test types again;
    // server and port must be those of the directory set up just before.
    secure(QStringLiteral("master-1"), QVTestLDAPSettings().LDAPServer, QVTestLDAPSettings().LDAPPort);
  }
  void TearDown() override
  {
    // The directory is let go before the engine's own teardown. The two records are global and
    // would hand this test's login to the next one.
    QVTestStopUsingLDAP();
    QVRecords().DirectoryLoginDN.clear();
    QVRecords().DirectoryLoginPassword.clear();
    QVDatamodEngineTest::TearDown();
  }

  TLDAPMemorySettingsStore fStore;
};

TEST_P(QVDatamodDirectory, TheAdministratorGivesTheDirectoryLoginAndTheMasterPassword)
{
  Module->SetQvwardenMode();
  const QString ann = dn("cn=Ann Lee,ou=People");
  // The first login has a wrong password, so open must come back for the second one. The first box
  // answer, mrOk, closes the report of the failed login in between.
  UI.Login.Answers = {{true, ann, QStringLiteral("wrong")}, {true, ann, QVTestLDAPUserPassword()}};
  Prompts.Answers = {mrOk, mrYes};
  UI.Typed = {QStringLiteral("master-1")};
  EXPECT_EQ(open(true), QString()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(UI.MDPPrompts, 1);
  ASSERT_EQ(Prompts.Texts.size(), 2);
  // 49 is LDAP's result code for invalid credentials.
  EXPECT_TRUE(Prompts.Texts[0].startsWith(QStringLiteral("Login not successful: 49: ")));
  TQVLDAPCon *ldap = Module->DataFiller()->QVLDAPCon();
  // Same object, not just an equal login: the filler works on the module's own connection.
  ASSERT_EQ(ldap, Module->LDAPCon());
  EXPECT_TRUE(ldap->Connected());
  EXPECT_TRUE(QVSameDN(ldap->LDAPDN(), ann));
  EXPECT_TRUE(Module->IsDBSecure(Module->DBConnection()));
}

// The rights views of a user who is in two directory groups.
TEST_P(QVDatamodDirectory, TheRightsViewsOfAUserInTwoGroups)
{
  const QString ann = dn("cn=Ann Lee,ou=People");
  const QString staff = dn("cn=Staff,ou=Groups");
  const QString admins = dn("cn=Admins (all*),ou=Groups");
  TQVADOConnection *c = &NewCon();
  // Rights are written through this second connection, before the module opens and reads them.
  c->SetSecurity(true);
  // The sample company of the new database.
  auto company = c->ExecuteSQL(QStringLiteral("select NA_KEY, NA_DISPLAYNAME from QV_NAME where NA_CONTYPE = 2"));
  ASSERT_TRUE(company->ExecSuccess && company->DataSet()->First()) << company->ExecErrors.toStdString();
  const int key = company->DataSet()->Field(0).AsInteger();
  const QString name = company->DataSet()->Field(1).AsString();
  // The fourth argument is the row the right is for, with -1 for the whole area: Staff may read
  // every contact, while Admins get Modify on the one contact only.
  TQVSecurity::SaveAssignedRights(c, staff, -1, -1, QStringLiteral("QV_NAME"), QVRightRead);
  TQVSecurity::SaveAssignedRights(c, admins, -1, key, QStringLiteral("QV_NAME"), QVRightModify);
  TQVSecurity::SaveAssignedRights(c, admins, -1, -1, QStringLiteral("QV_GROUPS"), QVRightWrite);
  // A right on a single history row, there to show that the view further down leaves it out.
  TQVSecurity::SaveAssignedRights(c, admins, -1, 77, QStringLiteral("QV_HISTORY"), QVRightRead);
  // Two of the three general features are given; the third, Remote Sync, must therefore read as
  // false below.
  TQVSecurity::SaveAssignedRights(c, ann, -1, -1, QStringLiteral("GENFEATURES"), QVRightDMU | QVRightPrinting);
  {
    // The root's rights are saved apart from those of the DNs; Delete set here is what the other
    // entries inherit.
    TQVRootAccess root(c);
    root.ContactAccess()->SetRights(QVRightDelete);
    ASSERT_TRUE(root.ContactAccess()->SaveRights());
  }

  UI.Login.Answers = {{true, ann, QVTestLDAPUserPassword()}};
  ASSERT_EQ(open(false), QString()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  TQVADOConnection *con = Module->DBConnection();
  TQVDBDataFiller *filler = Module->DataFiller();
  ASSERT_EQ(filler->cuGroupLDKeys().size(), 2);

  // Effective rights: the root's Delete, the groups' whole-area Read and the
  // Modify on the one contact.
  EXPECT_EQ(Module->GetEffectiveRights(con, key, QStringLiteral("QV_NAME")),
            QVRightRead | QVRightDelete | QVRightModify);
  // No row names this key, so Modify drops out and the whole-area Read and the root's Delete
  // remain.
  EXPECT_EQ(Module->GetEffectiveRights(con, key + 1000, QStringLiteral("QV_NAME")), QVRightRead | QVRightDelete);
  // -5 is a marker: it is overwritten when a row is found and must still stand when none is, as in
  // the second call, which returns -1.
  int rights = -5;
  EXPECT_GT(Module->FindLDAPEntryAllGroups(con, admins, rights), 0);
  EXPECT_EQ(rights, QVRightWrite);
  rights = -5;
  EXPECT_EQ(Module->FindLDAPEntryAllProperties(con, admins, rights), -1);
  EXPECT_EQ(rights, -5);

  // The administrator's view of the Admins group's rows: history rows are
  // not shown; Delete is inherited from the root row.
  QStandardItemModel tree;
  TQVRootAccess root(con);
  QStandardItem *ca = nullptr, *groups = nullptr, *props = nullptr, *hist = nullptr, *events = nullptr;
  Module->GetAndFillAssignedRights(con, &tree, admins, &root, ca, groups, props, hist, events);
  // Five node pointers are passed, but the tree has three top rows.
  ASSERT_EQ(tree.rowCount(), 3);
  ASSERT_NE(ca, nullptr);
  ASSERT_EQ(ca->rowCount(), 1);
  auto cell = [](QStandardItem *aParent, int aRow, int aColumn) { return aParent->child(aRow, aColumn)->text(); };
  EXPECT_EQ(cell(ca, 0, arcCategory), QStringLiteral("Contact Access"));
  EXPECT_EQ(cell(ca, 0, arcItem), name);
  // The view shows the group's own row, not the user's effective rights: Read comes from Staff, so
  // it is False here. Gray marks a right that is inherited rather than set on the row.
  EXPECT_EQ(cell(ca, 0, arcRead), QStringLiteral("False"));
  EXPECT_EQ(cell(ca, 0, arcDelete), QStringLiteral("Gray"));
  EXPECT_EQ(cell(ca, 0, arcModify), QStringLiteral("True"));
  ASSERT_EQ(groups->rowCount(), 1);
  EXPECT_EQ(cell(groups, 0, arcCategory), QStringLiteral("All Groups"));
  EXPECT_EQ(cell(groups, 0, arcItem), QStringLiteral("N/A"));
  EXPECT_EQ(cell(groups, 0, arcWrite), QStringLiteral("True"));
  EXPECT_EQ(props->rowCount(), 0);

  // General features: one node per right for the user's single row.
  QStandardItem *dmu = nullptr, *printing = nullptr, *remote = nullptr;
  Module->GetAndFillGenFeatureRights(con, root.GenFeaturesAccess(), &tree, ann, dmu, printing, remote);
  // The same tree is filled again; its former rows are replaced, not added to. Column 3 holds the
  // feature's name and column 4 its value.
  ASSERT_EQ(tree.rowCount(), 3);
  EXPECT_EQ(tree.item(0, 4)->text(), QStringLiteral("True"));
  EXPECT_EQ(tree.item(1, 4)->text(), QStringLiteral("True"));
  EXPECT_EQ(tree.item(2, 4)->text(), QStringLiteral("False"));
  EXPECT_EQ(tree.item(0, 3)->text(), QStringLiteral("DMU"));
  // A second row for the same DN leaves the view empty.
  QVTestExec(*c, {QStringLiteral("insert into QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                 "values (999, ") +
                      QString::number(TQVSecurity::FindLDAPEntry(c, ann)) + QStringLiteral(", -1, 'GENFEATURES', 64)")});
  Module->GetAndFillGenFeatureRights(con, root.GenFeaturesAccess(), &tree, ann, dmu, printing, remote);
  EXPECT_EQ(tree.rowCount(), 0);

  const QString text = Module->CUEffectiveRightsText();
  EXPECT_TRUE(text.contains(QStringLiteral("General Features\n\tDMU: true\n\tPrinting: true\n\tRemote Sync: false\n")))
      << text.toStdString();
  // The text speaks for the whole area: Modify is false, although the user holds it on one
  // contact.
  EXPECT_TRUE(text.contains(QStringLiteral("Contact Access\n\tRead: true\n\tWrite: false\n\tDelete: true\n\tModify: "
                                           "false\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Group Access\n\tRead: false\n\tWrite: true\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\" is a member of: \n")));
  // A tab and a quote begin a group's line, so two of them mean both groups are listed.
  EXPECT_EQ(text.count(QStringLiteral("\t\"")), 2) << text.toStdString();
}

// Parameterised tests do not run until they are instantiated.
QV_INSTANTIATE_ENGINE_TEST(QVDatamodDirectory);

} // namespace
