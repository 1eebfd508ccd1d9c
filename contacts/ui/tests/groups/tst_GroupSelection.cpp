/*
 * Follows group membership from the editor and the groups tab down to the rows of QV_GROUP_NAME.
 * SetUp stores contact 901 and three groups, signs in as alice, who created the private group, and
 * opens the database. The editor works in two modes: for a stored contact it writes memberships on
 * saving, and for a list it only fills in keys, which the container joins once the new contact has
 * a key. Other tests cover adding, renaming and deleting groups, and quick add under security. The
 * results are mostly read back with memberships(), which queries the table and not the widgets.
 */
#include "ContactDisplayTabs.h"
#include "ContactGroupsDisplay.h"
#include "ContactNameDisplay.h"
#include "GroupSelection.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVGroupManager.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "QuickAddContact.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Contact 901 "Baker & <Sons>" is in "Press"; the groups are "sales"
// (public), "Press" (public) and "Mine" (alice's private one).
class GroupSelectionWindow : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Matches the creator of "Mine", the private group that the tests expect to see in the editor.
    QVRecords().MailUserName = QStringLiteral("alice");
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestExec(NewCon(),
               {QVGridFixture::Name(901, "Bob", "Baker", "Baker & <Sons>", "Male", 1, 1),
                QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                               "VALUES (81, 'sales', 'bob', 0, 'G81')"),
                QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                               "VALUES (82, 'Press', 'bob', 0, 'G82')"),
                QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                               "VALUES (83, 'Mine', 'alice', 1, 'G83')"),
                QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                               "(90, 82, 901, 'M90')")});
    // The rows are in place before the database is opened. An error text ends SetUp here, as the
    // tests cannot work without Module.
    ASSERT_EQ(open(), QString());
  }
  void TearDown() override
  {
    // The user name and the hive are shared by the whole program, so both are put back for the
    // next test.
    QVRecords().MailUserName.clear();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Reached through Module, so it can be used only after open() has succeeded.
  TQVGroupManager *groups() { return Module->DataFiller()->GroupManager(); }
  // Returns the group keys as text, sorted by key in the query, so that tests can compare whole
  // lists. A failed query is recorded as a test failure.
  QStringList memberships(int aNAKey = 901)
  {
    QStringList keys;
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("SELECT VZ_GR_KEY FROM QV_GROUP_NAME WHERE VZ_NA_KEY = %1 ORDER BY VZ_GR_KEY").arg(aNAKey));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); !a->DataSet()->Eof(); a->DataSet()->Next())
      keys << a->DataSet()->Field(0).AsString();
    return keys;
  }
  static QStringList column(QStandardItemModel *aModel, int aColumn)
  {
    QStringList values;
    for (int row = 0; row < aModel->rowCount(); ++row)
      values << aModel->item(row, aColumn)->text();
    return values;
  }
  // Gives the descriptions of the ticked rows in the order shown, so it reflects the editor's
  // state, saved or not.
  static QStringList checked(TfrmGroupSelection &aEditor)
  {
    QStringList names;
    for (int row = 0; row < aEditor.fModel->rowCount(); ++row)
      if (aEditor.fModel->item(row, TfrmGroupSelection::colMember)->checkState() == Qt::Checked)
        names << aEditor.fModel->item(row, TfrmGroupSelection::colDescription)->text();
    return names;
  }
  // Clicks the middle of the group's tick box cell with the mouse. The editor must have been shown
  // and laid out first, or visualRect() has no useful place to give. The method returns void
  // because ASSERT_GE requires it.
  void clickBox(TfrmGroupSelection &aEditor, const char *aGroupKey)
  {
    const int row = aEditor.RowOfKey(QString::fromLatin1(aGroupKey));
    ASSERT_GE(row, 0);
    const QRect box = aEditor.tlGroups->visualRect(aEditor.fModel->index(row, TfrmGroupSelection::colMember));
    QTest::mouseClick(aEditor.tlGroups->viewport(), Qt::LeftButton, {}, box.center());
  }
};

TEST_P(GroupSelectionWindow, TheEditorShowsEveryGroupAndSavesOnlyWhatTheUserChanged)
{
  TfrmGroupSelection editor(*Module, groups());
  ASSERT_TRUE(editor.InitForContact(901));
  editor.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Contact Groups"));
  // The name holds & and angle brackets to show that the label keeps them as they are and that
  // nothing is escaped or dropped in its text.
  EXPECT_EQ(editor.lblContactName->text(), QStringLiteral("Baker & <Sons>"));
  EXPECT_EQ(column(editor.fModel, TfrmGroupSelection::colDescription),
            QStringList({QStringLiteral("Mine"), QStringLiteral("Press"), QStringLiteral("sales")}));
  EXPECT_EQ(column(editor.fModel, TfrmGroupSelection::colType),
            QStringList({QStringLiteral("Private Group"), QStringLiteral("Public Group"), QStringLiteral("Public Group")}));
  EXPECT_EQ(checked(editor), QStringList({QStringLiteral("Press")}));

  // Starting from "Press" alone, 81 is ticked, 82 is cleared, and 83 is ticked and cleared again.
  // Only 81 remains, and the double click on 83 must not leave a membership behind.
  clickBox(editor, "81");
  clickBox(editor, "82");
  clickBox(editor, "83");
  clickBox(editor, "83");
  EXPECT_EQ(checked(editor), QStringList({QStringLiteral("sales")}));
  editor.grab().save(QStringLiteral("/tmp/qv-group-selection.png"));
  EXPECT_TRUE(editor.SaveAndClose());
  EXPECT_EQ(memberships(), QStringList({QStringLiteral("81")}));

  // Cancel writes nothing.
  TfrmGroupSelection cancelled(*Module, groups());
  ASSERT_TRUE(cancelled.InitForContact(901));
  // Ticks "Press" again in the editor only; the table must still hold just 81 after Cancel.
  cancelled.ToggleRow(cancelled.RowOfKey(QStringLiteral("82")));
  cancelled.btnCancel->click();
  EXPECT_EQ(memberships(), QStringList({QStringLiteral("81")}));
}

TEST_P(GroupSelectionWindow, WithoutModifyOnTheContactTheEditorOnlyShows)
{
  // Security is switched on and the rights row stored before the editor is built. Right 1 on
  // QV_NAME still lets the contact load but makes the editor read only.
  Module->DBConnection()->SetSecurity(true);
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                       "SE_RIGHTS) VALUES (1, -1, -1, 'QV_NAME', 1)")});
  TfrmGroupSelection editor(*Module, groups());
  ASSERT_TRUE(editor.InitForContact(901));
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Contact Groups {READ ONLY}"));
  editor.show();
  QCoreApplication::processEvents();
  // Mouse and keyboard are separate ways to change a tick, so both are tried.
  clickBox(editor, "81");
  QTest::keyClick(editor.tlGroups, Qt::Key_Space);
  EXPECT_EQ(checked(editor), QStringList({QStringLiteral("Press")}));
  EXPECT_FALSE(editor.btnSave->isEnabled());
  EXPECT_EQ(memberships(), QStringList({QStringLiteral("82")}));
}

TEST_P(GroupSelectionWindow, TheGroupsTabListsTheMembershipsAndRereadsThemOnRefresh)
{
  // Declared before the tab, which gets a bare pointer to it, so the contact is destroyed after
  // the tab.
  std::unique_ptr<TQVContactData> contact = Module->DataFiller()->FillContactDataByKey(901, foGroups, 0, 0);
  ASSERT_NE(contact, nullptr);
  TfrmContactGroupsDisplay tab(*Module);
  tab.SetCDMode();
  tab.Init(contact.get());
  tab.resize(600, 300);
  tab.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(column(tab.fModel, TfrmContactGroupsDisplay::colDescription), QStringList({QStringLiteral("Press")}));
  EXPECT_EQ(tab.fModel->horizontalHeaderItem(TfrmContactGroupsDisplay::colModified)->text(),
            QStringLiteral("ModificationDate"));

  // Added behind the tab's back: the contact data already loaded knows nothing of it.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(91, 83, 901, 'M91')")});
  // Fills the list again from the loaded contact, so the count stays at one until the refresh
  // button reads the database.
  tab.FillGroups();
  EXPECT_EQ(tab.fModel->rowCount(), 1) << "showing again does not read the database";
  tab.btnRefresh->click();
  EXPECT_EQ(column(tab.fModel, TfrmContactGroupsDisplay::colDescription),
            QStringList({QStringLiteral("Mine"), QStringLiteral("Press")}));
  tab.grab().save(QStringLiteral("/tmp/qv-groups-tab.png"));
}

// Full add: the groups chosen in list mode and the group new contacts must
// join are joined once the contact is saved, where the user may add.
TEST_P(GroupSelectionWindow, ANewContactJoinsTheChosenGroupsWhenTheContainerSavesIt)
{
  const TQVRecords words;
  TfrmContactDisplayTabs tabs(*Module, words);
  tabs.SetQAMode();
  tabs.CreatecontactData(ctPerson);
  tabs.frmContactNameDisplay->edtDisplayName->setText(QStringLiteral("New Person"));
  // A reference to the tab's own list, not a copy, so that what the editor saves is what the
  // container later joins.
  QStringList &chosen = tabs.frmContactGroupsDisplay->fGroupKeyList;
  {
    // The editor has a scope of its own and is gone before the contact is saved; the chosen keys
    // live on in the list.
    TfrmGroupSelection editor(*Module, groups());
    editor.InitForList(&chosen);
    // There is no stored contact in list mode, so no name can be shown.
    EXPECT_EQ(editor.lblContactName->text(), QStringLiteral("none"));
    editor.ToggleRow(editor.RowOfKey(QStringLiteral("83")));
    ASSERT_TRUE(editor.SaveAndClose());
  }
  EXPECT_EQ(chosen, QStringList({QStringLiteral("83")}));
  // Group 81 was not picked in the editor, so finding it next to 83 at the end shows that both
  // sources were joined.
  tabs.fQASecrGroupKey = 81;
  ASSERT_TRUE(tabs.SaveContactInfo()) << tabs.LastSaveError().toStdString();
  const int key = tabs.Record().ContactDBKey();
  // The contact gets its key from the save, and memberships can be written only with that key.
  ASSERT_GT(key, 0);
  EXPECT_EQ(memberships(key), QStringList({QStringLiteral("81"), QStringLiteral("83")}));
}

// Answers name prompts from a list.
class TNamePrompts : public TScriptedPrompter
{
public:
  // Takes the next name from the front of the list. With none left it returns false and leaves
  // aValue alone, which the caller sees as a cancelled prompt.
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    if (Names.isEmpty())
      return false;
    aValue = Names.takeFirst();
    return true;
  }
  QStringList Names;
};

TEST_P(GroupSelectionWindow, GroupsAddedRenamedAndDeletedInTheEditorChangeTheirRows)
{
  TNamePrompts prompts;
  TfrmGroupSelection editor(*Module, groups());
  ASSERT_TRUE(editor.InitForContact(901));
  prompts.Names = {QStringLiteral("Clients")};
  editor.actAddPrivateGroup->trigger();
  // The added group becomes the current row, and the rename and delete buttons below act on that
  // row.
  const int added = editor.tlGroups->currentIndex().row();
  ASSERT_GE(added, 0);
  EXPECT_EQ(editor.fModel->item(added, TfrmGroupSelection::colDescription)->text(), QStringLiteral("Clients"));
  // Creating a group does not make the contact a member of it.
  EXPECT_EQ(editor.fModel->item(added, TfrmGroupSelection::colMember)->checkState(), Qt::Unchecked);

  prompts.Names = {QStringLiteral("Key Clients")};
  editor.btnEditGroupName->click();
  // The same row number is used again, so the rename must change the row in place.
  EXPECT_EQ(editor.fModel->item(added, TfrmGroupSelection::colDescription)->text(), QStringLiteral("Key Clients"));

  // Cancelling the question keeps the row; Yes removes it.
  prompts.DefaultAnswer = mrCancel;
  editor.btnDeleteGroup->click();
  // The three groups from SetUp plus the added one.
  EXPECT_EQ(editor.fModel->rowCount(), 4);
  prompts.DefaultAnswer = mrYes;
  editor.btnDeleteGroup->click();
  EXPECT_EQ(editor.fModel->rowCount(), 3);
  // The pattern matches both "Clients" and "Key Clients", so a leftover is found under the old
  // name as well as the new one.
  EXPECT_EQ(NewCon().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_DESCRIPTION LIKE "
                                                     "'%Clients'")),
            0);
}

// Quick add joins the group new contacts must join only where the user may
// add to it; otherwise the contact is saved outside it and the user told.
TEST_P(GroupSelectionWindow, QuickAddJoinsTheSecurityGroupOnlyWithItsWriteRight)
{
  QVInstallDataFillerRights();
  // The connection and the filler each have their own switch, and the test turns on both.
  Module->DBConnection()->SetSecurity(true);
  Module->DataFiller()->SetSecurity(true);
  // Group 81 has a row of its own with rights 3, while 82 has only the general row with rights 1.
  // That difference is what makes the first case join and the second one not.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                       "SE_RIGHTS) VALUES (1, -1, -1, 'QV_NAME', 15)"),
                        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                       "SE_RIGHTS) VALUES (2, -1, -1, 'QV_GROUPS', 1)"),
                        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                       "SE_RIGHTS) VALUES (3, -1, 81, 'QV_GROUPS', 3)")});
  Module->DataFiller()->Refresh();
  const struct
  {
    int Group;
    const char *Name;
    bool Joined;
  } cases[] = {{81, "Quick One", true}, {82, "Quick Two", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Emptied in each round, because the number of messages is checked for each case by itself.
    Prompts.Texts.clear();
    TQuickAddInput input;
    input.DisplayName = QString::fromLatin1(c.Name);
    // No groups are passed in, so a membership found afterwards can come only from c.Group.
    TQuickAddContact::PrepareGroups(ctPerson, {}, {}, input.Groups);
    int key = -1;
    QString error;
    // Must succeed in both cases: a refused group does not stop the contact from being saved.
    ASSERT_TRUE(TQuickAddContact::Save(Module->DataFiller(), input, c.Group, QStringLiteral("alice"), key, error))
        << error.toStdString();
    EXPECT_EQ(memberships(key), c.Joined ? QStringList{QString::number(c.Group)} : QStringList());
    EXPECT_EQ(Prompts.Texts.size(), c.Joined ? 0 : 1);
    // The check for an empty list keeps first() from being called on it when the message is
    // missing, which the line above has already reported.
    if (!c.Joined && !Prompts.Texts.isEmpty())
      EXPECT_TRUE(Prompts.Texts.first().contains(QStringLiteral("\"Press\""))) << Prompts.Texts.first().toStdString();
  }
  // The rights factory is set for the whole program, so it is removed for the tests that follow.
  QVSetFillerRightsFactory(nullptr);
}

QV_INSTANTIATE_ENGINE_TEST(GroupSelectionWindow);

} // namespace
