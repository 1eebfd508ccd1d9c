/*
 * Checks the rights dialog on its own, then the security page and its wizard for new rights
 * against a live database and a test directory. Rights travel as bit masks: the dialog shows them
 * as boxes, the page stores them as QV_SECURITY rows tied to a directory entry, and the wizard
 * hands them back in a result. Function members such as NewRightsFn, EditAssignedFn and
 * PickContactFn stand in for modal windows, so no test waits for a user. The fixture must prepare
 * the directory, secure the database and script the login before it opens the database and fills
 * the page.
 */
#include "BrowseDir.h"
#include "EditRightsDlg.h"
#include "NewRightsWiz.h"
#include "SecurityPage.h"

#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "QVTestLDAP.h"
#include "Records.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Completes a relative name with the base of the test directory: "ou=People" becomes "ou=People,"
// plus that base.
QString dn(const char *aRDNs)
{
  return QString::fromUtf8(aRDNs) + QLatin1Char(',') + QVTestLDAPBase();
}

// TQVRootRights with a mask of the test's choosing.
class FixedRootRights : public TQVRootGroupAccess
{
public:
  // The base gets a null pointer and the mask is set right here, so the dialog tests need neither
  // database nor directory.
  explicit FixedRootRights(int aRights) : TQVRootGroupAccess(nullptr) { SetRights(aRights); }
};

TEST(EditRights, BoxesShowTickedGrayOrUntickedAndClicksKeepHiddenBits)
{
  const int readModify = QVRightRead | QVRightModify;
  FixedRootRights root(readModify);
  // A hidden Supervisor bit and a hidden DMU bit come back unchanged.
  TfrmEditRights dlg(QStringLiteral("Groups"), QStringLiteral("Sales"), QVRightSupervisor | QVRightDMU, &root);
  // isVisible() is false for any child of a window that is not shown, so the dialog has to be
  // shown before the table is checked.
  dlg.show();
  // A box is ticked when the entry's own mask has the bit, gray when only the root mask has it,
  // and empty when neither does. Here Read and Modify come from the root mask and are gray, Delete
  // is in neither and is empty, and DMU is in the own mask and is ticked although hidden.
  const struct
  {
    TQVRightBox Box;
    bool Visible;
    Qt::CheckState State;
  } shown[] = {
      {rbRead, true, Qt::PartiallyChecked},  {rbWrite, false, Qt::Unchecked}, {rbDelete, true, Qt::Unchecked},
      {rbModify, true, Qt::PartiallyChecked}, {rbDMU, false, Qt::Checked},
  };
  for (const auto &s : shown) {
    EXPECT_EQ(dlg.Box(s.Box)->isVisible(), s.Visible) << s.Box;
    EXPECT_EQ(dlg.Box(s.Box)->checkState(), s.State) << s.Box;
  }
  EXPECT_EQ(dlg.Box(rbRead)->text(), QStringLiteral("Read (controls visibility of Group)"));
  // Grayed -> ticked (bit set) -> grayed (bit cleared); by keyboard too.
  dlg.Box(rbRead)->click();
  EXPECT_EQ(dlg.Box(rbRead)->checkState(), Qt::Checked);
  EXPECT_EQ(dlg.Rights(), QVRightSupervisor | QVRightDMU | QVRightRead);
  dlg.Box(rbRead)->click();
  EXPECT_EQ(dlg.Box(rbRead)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dlg.Rights(), QVRightSupervisor | QVRightDMU);
  // The keyboard moves a box the same way.
  dlg.Box(rbModify)->setFocus();
  QTest::keyClick(dlg.Box(rbModify), Qt::Key_Space);
  EXPECT_EQ(dlg.Box(rbModify)->checkState(), Qt::Checked);
  QTest::keyClick(dlg.Box(rbModify), Qt::Key_Space);
  EXPECT_EQ(dlg.Box(rbModify)->checkState(), Qt::PartiallyChecked);
  // Delete is not in the root mask, so unticking it ends in plain Unchecked, where Read and Modify
  // go back to gray. After these pairs of clicks the mask is the starting one again.
  dlg.Box(rbDelete)->click();
  dlg.Box(rbDelete)->click();
  EXPECT_EQ(dlg.Box(rbDelete)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dlg.Rights(), QVRightSupervisor | QVRightDMU);

  TfrmEditRights defaults(QStringLiteral("General Features"), -1, 0xE0);
  defaults.show();
  // Goes over all boxes, not just the three expected ones, so that a box wrongly shown for this
  // category is noticed too.
  for (int i = 0; i < rbCount; ++i) {
    const auto box = static_cast<TQVRightBox>(i);
    const bool gf = box == rbDMU || box == rbPrinting || box == rbRemoteSync;
    EXPECT_EQ(defaults.Box(box)->isVisible(), gf) << i;
    if (gf)
      EXPECT_EQ(defaults.Box(box)->checkState(), Qt::Checked) << i;
  }
  // text() keeps the ampersand, which marks the U as the shortcut key.
  EXPECT_EQ(defaults.Box(rbDMU)->text(), QStringLiteral("Document Merge &Utility"));
}

TEST(EditRights, CancelKeepsTheCallersMask)
{
  TScriptedPrompter prompts;
  FixedRootRights root(0);
  int rights = QVRightRead;
  auto *dlg = new TfrmEditRights(QStringLiteral("All Groups"), QString(), rights, &root);
  dlg->Box(rbWrite)->click();
  dlg->reject();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  // The click changed the dialog's own state; the caller's variable must still hold just Read.
  EXPECT_EQ(rights, QVRightRead);
  delete dlg;
}

// A secured database on every live engine whose administrator logs in to
// the throwaway directory.
class SecurityPage : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestUseLDAP(fStore);
    // Setting up the directory can end in a skip or a failure as well, so the flags are looked at
    // a second time before the database is secured.
    if (IsSkipped() || HasFatalFailure())
      return;
    secure(QStringLiteral("master-1"), QVTestLDAPSettings().LDAPServer, QVTestLDAPSettings().LDAPPort);
    // Has to be scripted before open(), because a secured database asks for a login while it
    // opens.
    UI.Login.Answers = {{true, dn("cn=Ann Lee,ou=People"), QVTestLDAPUserPassword()}};
    ASSERT_EQ(open(false), QString()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
    Page = std::make_unique<TfrmSecurity>();
    Page->resize(1200, 700);
    Page->show();
    ASSERT_TRUE(Page->InitFrame(Module.get())) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override
  {
    // The page works on Module, so it goes before the base fixture is torn down.
    Page.reset();
    QVTestStopUsingLDAP();
    // These records are shared beyond the test, so the login is wiped here rather than carried
    // into the next one.
    QVRecords().DirectoryLoginDN.clear();
    QVRecords().DirectoryLoginPassword.clear();
    QVDatamodEngineTest::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  // Counts the rights rows of one entry. A rights row holds just a key, so the name is matched in
  // QV_LDAP and joined through LD_KEY.
  int rowsOf(const QString &aDN)
  {
    return NewCon().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_SECURITY s, QV_LDAP l where "
                                                    "s.SE_LD_KEY = l.LD_KEY and l.LD_DN = '") +
                                     aDN + QLatin1Char('\''));
  }

  TLDAPMemorySettingsStore fStore;
  std::unique_ptr<TfrmSecurity> Page;
};

TEST_P(SecurityPage, PersonsAndGroupsOpenTheListsOtherEntriesDoNot)
{
  const struct
  {
    const char *Entry;
    bool Enabled;
    const char *Title;
    const char *Column;
  } cases[] = {
      {"cn=Ann Lee,ou=People", true, "Inherited Rights", "Member of"},
      {"cn=Nora Novell,ou=People", true, "Inherited Rights", "Member of"},
      {"cn=Readers,ou=Groups", true, "Security Equal to Readers", "Members"},
      {"ou=People", false, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(Page->SelectEntry(dn(c.Entry))) << c.Entry;
    EXPECT_EQ(Page->tlAssignedRights->isEnabled(), c.Enabled) << c.Entry;
    EXPECT_EQ(Page->tlGFar->isEnabled(), c.Enabled) << c.Entry;
    EXPECT_EQ(Page->btnAdd->isEnabled(), c.Enabled) << c.Entry;
    // An entry that is neither person nor group must also leave the list without category nodes.
    // Its Title and Column are null, so the checks below have to be skipped.
    if (!c.Enabled) {
      EXPECT_EQ(Page->AssignedModel->rowCount(), 0) << c.Entry;
      continue;
    }
    EXPECT_EQ(Page->gbInherited->title(), QString::fromUtf8(c.Title)) << c.Entry;
    EXPECT_EQ(Page->tlInheritedRights->headerItem()->text(0), QString::fromUtf8(c.Column)) << c.Entry;
    EXPECT_EQ(Page->AssignedModel->rowCount(), 3) << c.Entry; // the three category nodes
  }
  // Ann is a member of groups; Readers has members.
  ASSERT_TRUE(Page->SelectEntry(dn("cn=Ann Lee,ou=People")));
  EXPECT_GT(Page->tlInheritedRights->topLevelItemCount(), 0);
  ASSERT_TRUE(Page->SelectEntry(dn("cn=Readers,ou=Groups")));
  EXPECT_GT(Page->tlInheritedRights->topLevelItemCount(), 0);
}

TEST_P(SecurityPage, FullAccessWritesFourRowsAndSeveralSelectedDeleteOnlyRights)
{
  const QString nora = dn("cn=Nora Novell,ou=People");
  ASSERT_TRUE(Page->SelectEntry(nora));
  Page->NewRightsFn = [](const QString &, TQVNewRightsResult &aResult) {
    TQVNewRightsChoice choice;
    choice.Category = nrcFullAccess;
    aResult = TQVNewRights::Result(choice, 0);
    return true;
  };
  Page->AddRight();
  EXPECT_EQ(rowsOf(nora), 4);
  // A second full access for the same entry must not add rows: the count stays at 4, not 8.
  Page->AddRight();
  EXPECT_EQ(rowsOf(nora), 4);
  EXPECT_EQ(Page->GFModel->rowCount(), 3); // DMU, Printing, Remote Sync

  // All rows of the tree selected, category nodes included: the three
  // whole-table rights go, the general features stay.
  Page->tlAssignedRights->expandAll();
  Page->tlAssignedRights->selectAll();
  Prompts.Answers = {mrYes};
  Page->DeleteRights();
  // One question covers the whole selection, however many rows are in it. The count also relies on
  // SetUp and both AddRight() calls having raised no message.
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().startsWith(QStringLiteral("Do you want to delete all the selected assigned rights")));
  // Of the 4 rows the three whole-table ones are gone, which leaves the general features row.
  EXPECT_EQ(rowsOf(nora), 1);
  EXPECT_EQ(Page->AssignedModel->rowCount(), 3);
}

TEST_P(SecurityPage, ADoubleClickEditsTheRightsRowItStandsFor)
{
  const QString staff = dn("cn=Staff,ou=Groups");
  TQVSecurity::SaveAssignedRights(Module->DBConnection(), staff, -1, -1, QStringLiteral("QV_GROUPS"), QVRightRead);
  ASSERT_TRUE(Page->SelectEntry(staff));
  // Row 1 is the node for groups; its single child is the right saved above.
  QStandardItem *groups = Page->AssignedModel->item(1, arcSEKey);
  ASSERT_TRUE(groups && groups->rowCount() == 1);
  QString category;
  // Plays the edit dialog: it notes the category it was opened for, adds Modify to the mask
  // through the reference and returns true as if confirmed.
  Page->EditAssignedFn = [&category](const QString &aCategory, const QString &, int &aRights, TQVRootRights *) {
    category = aCategory;
    aRights |= QVRightModify;
    return true;
  };
  Page->EditAssignedRight(Page->AssignedModel->indexFromItem(groups->child(0, arcCategory)));
  EXPECT_EQ(category, QStringLiteral("All Groups"));
  int rights = 0;
  // Reads the mask back from the database. It started as Read, so Read and Modify together show
  // that the edit was added and stored, and the single row below shows that it replaced the old
  // one.
  EXPECT_GE(Module->FindLDAPEntryAllGroups(Module->DBConnection(), staff, rights), 0);
  EXPECT_EQ(rights, QVRightRead | QVRightModify);
  EXPECT_EQ(rowsOf(staff), 1);
  // The refreshed list shows the new mask.
  EXPECT_EQ(Page->AssignedModel->item(1, arcSEKey)->child(0, arcModify)->text(), QStringLiteral("True"));
}

// gtest expands an instantiation when the tests are registered at start-up, so the TEST_P that
// follows this line is run for the same engines.
QV_INSTANTIATE_ENGINE_TEST(SecurityPage);

TEST_P(SecurityPage, TheWizardRefusesWhatIsMissingOrTaken)
{
  const QString ann = dn("cn=Ann Lee,ou=People");
  TQVSecurity::SaveAssignedRights(Module->DBConnection(), ann, -1, -1, QStringLiteral("QV_NAME"), QVRightRead);
  TfrmNewRights wizard(Module.get(), ann, Page->RootAccess());
  wizard.show();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Assigned Rights Creation Wizard for \"Ann Lee\""));

  // Groups without a group: the missing-information text, no page change.
  wizard.SetCategory(nrcGroups);
  wizard.NextClick();
  EXPECT_EQ(wizard.CurrentPage(), wizard.tsCategoryOptions);
  // Option 1, the individual choice, is already selected, but no group has been picked, so the
  // next step has to be refused.
  EXPECT_EQ(wizard.Option(), 1);
  wizard.NextClick();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.last(), TQVNewRights::MissingInformation());
  EXPECT_EQ(wizard.CurrentPage(), wizard.tsCategoryOptions);

  // Ann already has "All Contacts": the option returns to "Individual".
  wizard.BackClick();
  wizard.SetCategory(nrcContact);
  wizard.NextClick();
  wizard.rgOptions.value(0)->click();
  // The texts are not cleared between the steps, so the second refusal brings the count from 1 to
  // 2.
  ASSERT_EQ(Prompts.Texts.size(), 2);
  EXPECT_EQ(Prompts.Texts.last(), TQVNewRights::AllContactsTaken(QStringLiteral("Ann Lee")));
  EXPECT_EQ(wizard.Option(), 1);
  EXPECT_TRUE(wizard.rgOptions.value(1)->isChecked());

  // A chosen contact, a ticked right, Back and Next again: an empty mask.
  wizard.PickContactFn = [](int &aKey) {
    aKey = 1;
    return true;
  };
  // Calls PickContactFn, whose key 1 reappears in the result at the end.
  wizard.SelectClick();
  wizard.NextClick();
  ASSERT_EQ(wizard.CurrentPage(), wizard.tsRights);
  EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
  wizard.Box(rbRead)->click();
  EXPECT_EQ(wizard.Rights(), QVRightRead);
  wizard.BackClick();
  wizard.NextClick();
  EXPECT_EQ(wizard.Rights(), 0);
  // Finishing with the emptied mask is accepted; no right has to be ticked.
  wizard.NextClick();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_EQ(wizard.Result().Table, QStringLiteral("QV_NAME"));
  EXPECT_EQ(wizard.Result().Key, 1);

  // Full access finishes from the options page.
  TfrmNewRights full(Module.get(), ann, Page->RootAccess());
  full.SetCategory(nrcFullAccess);
  full.NextClick();
  EXPECT_EQ(full.CurrentPage(), full.tsCategoryOptions);
  full.NextClick();
  EXPECT_EQ(full.result(), QDialog::Accepted);
  EXPECT_TRUE(full.Result().FullAccess);
}

} // namespace
