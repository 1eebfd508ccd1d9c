/*
 * Runs the commands of a contact grid frame against a real test database and checks which contacts
 * each one reaches: the selected rows, the whole result, or only those the user has rights to. The
 * fixture inserts three persons, installs a scripted host that answers the dialogs and records the
 * calls, and collects the frame's messages in a list. A test builds the frame, shows it either as
 * a plain grid or as a quick filter's result, selects rows and runs a command, then compares the
 * recorded calls, the messages and SQL counts. Host, message list, rights source and registry hive
 * are shared by the whole program, so SetUp or the test installs them and TearDown clears them
 * again.
 */
#include "MainGridEVFrame.h"
#include "ProgressBarScreen.h"
#include "IQVListsHost.h"
#include "QVDatamodTestSupport.h"
#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVGridFixture.h"
#include "IQVOutputHost.h"
#include "QVGridModel.h"
#include "QVOppManager.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTableView>

// The messages go into the caller's list through this pointer, so the list has to stay alive until
// the call with nullptr in TearDown.
void RecordGridMessages(QStringList *aMessages, int aAnswer = -1);
int GridAnswerYes();

namespace {

// Group membership and the quick-filter dialogs, answered by the test.
class ScriptedServices : public TQVListsHostNotAvailable
{
public:
  // Notes the key before it decides, so Added counts refused contacts too. The group key has to be
  // the 60 that ShowQuickFilterSaveAsGroup hands out or that the test passes to CopyGroupToGroup.
  bool AddContactToGroup(int aNAKey, int aGRKey) override
  {
    Added << aNAKey;
    EXPECT_EQ(aGRKey, 60);
    // The click happens inside the call: with StopAfter at 50 the 50th contact is already noted,
    // and the caller has to notice the stop before it asks for a 51st. The default of -1 never
    // equals a list size, which turns the stop off.
    if (Added.size() == StopAfter)
      ProgressBarScreen()->StopClicked();
    return !Refused.contains(aNAKey);
  }
  TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey) override
  {
    aGRKey = 60;
    return qprOK;
  }
  // The description is the text the saved filter is later looked up by in QV_FILTER, and the
  // visible-to-all answer is what makes its stored flag QVFilterPublic.
  TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                            bool &aVisibleToAll) override
  {
    Taken = aTaken;
    aDescription = QStringLiteral("Springfield people");
    aVisibleToAll = true;
    return qprOK;
  }
  // Each call appends one entry to both lists, so Merged.at(i) and MergeSources.at(i) describe the
  // same merge.
  bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *, const QString &aSource) override
  {
    Merged << aNAKeys;
    MergeSources << aSource;
    return true;
  }
  // Key 71 is the template that the opportunity test inserts before it runs the action.
  TQVPickResult PickOppTemplates(QList<int> &aOTKeys) override
  {
    aOTKeys = {71};
    return qprOK;
  }
  QList<int> Added, Refused;
  int StopAfter = -1;
  QStringList Taken;
  QList<QStringList> Merged;
  QStringList MergeSources;
};

// Holds the message list and the scripted host as members, because the program-wide hooks point at
// them for the length of a test.
class GridActions : public QVDatamodEngineTest
{
protected:
  // The database's words the windows show; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it is checked again
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // A fresh hive for each test keeps stored settings from one test out of the next.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QVGridFixture::Name(903, "Carl", "Cole", "Cole, Carl", "Male", 1, 1)});
    // Questions are answered with yes, so a command that asks first, such as deleting, goes on and
    // its question still lands in Messages.
    RecordGridMessages(&Messages, GridAnswerYes());
    QVSetListsHost(&Services);
  }
  // GoogleTest calls this even when SetUp was skipped or failed. The hooks are cleared while
  // Services and Messages still exist, and before the base class tears down the database.
  void TearDown() override
  {
    QVSetListsHost(nullptr);
    TfrmMainGridEV::SetRightsSource({});
    RecordGridMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Brings the frame up as an ordinary grid, with no quick filter behind it. Processing the events
  // lets queued work run before a test looks at the rows.
  void show(TfrmMainGridEV &aFrame)
  {
    aFrame.resize(800, 400);
    aFrame.show();
    aFrame.SetGridMode(true);
    aFrame.SetupGrid(0, 0);
    aFrame.ActivateDbComps();
    QCoreApplication::processEvents();
  }
  // A quick filter's result: the persons.
  void showQuickFilter(TfrmMainGridEV &aFrame)
  {
    aFrame.resize(800, 400);
    aFrame.show();
    aFrame.SetGridMode(true);
    aFrame.SetViewMode(mgmFilterView);
    // The statement starts at FROM. The same text has to come back unchanged from FI_SQLTEXT once
    // the result is saved as a filter.
    aFrame.SetFilterSQLText(QStringLiteral("FROM QV_CONTACT WHERE CO_CONTYPE = 1"));
    aFrame.ActivateDbComps();
    QCoreApplication::processEvents();
  }
  // Replaces the selection with the rows of the given keys. Select without Clear adds row after
  // row, and the last match in grid order ends up as the current row. A key that is not in the
  // model is passed over silently, so a test has to use keys that are listed.
  void select(TfrmMainGridEV &aFrame, const QList<int> &aKeys)
  {
    QTableView *grid = aFrame.gridMain;
    grid->clearSelection();
    for (int r = 0; r < aFrame.Model()->rowCount(); ++r)
      if (aKeys.contains(aFrame.Model()->KeyAt(r))) {
        grid->selectionModel()->setCurrentIndex(grid->model()->index(r, 1), QItemSelectionModel::Select |
                                                                                  QItemSelectionModel::Rows);
      }
  }
  // Gives -1 when the statement fails or returns no row, so that an error cannot pass for a count
  // of 0.
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // Looks the item up by object name. findChild gives null for an unknown name and the callers use
  // the result directly, so the names have to match the popup's.
  QAction *action(TfrmMainGridEV &aFrame, const char *aName)
  {
    return aFrame.pmGrid->findChild<QAction *>(QLatin1String(aName));
  }
  QStringList Messages;
  ScriptedServices Services;
};

TEST_P(GridActions, ThePopupFollowsHowManyRowsAreSelected)
{
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  select(frame, {901, 902, 903});
  frame.UpdatePopupForSelection();
  // These items work on a single contact and have to be off while three rows are selected; the
  // next list holds items that stay usable for several rows.
  for (const char *name : {"pmiOpenContact", "pmiOpenGroups", "pmiEditComments", "pmiAdd", "pmiCallContact",
                           "pmiCreate", "pmiScheduleTask"})
    EXPECT_FALSE(action(frame, name)->isEnabled()) << name;
  for (const char *name : {"pmiPrint", "pmiPrintSelected", "pmiDeleteSelected", "pmiNewPerson", "pmiMergeSelected"})
    EXPECT_TRUE(action(frame, name)->isEnabled()) << name;
  // No selection leaves the items as they were; one row enables them all.
  frame.gridMain->clearSelection();
  frame.UpdatePopupForSelection();
  EXPECT_FALSE(action(frame, "pmiOpenContact")->isEnabled());
  select(frame, {902});
  frame.UpdatePopupForSelection();
  for (QAction *a : frame.pmGrid->findChildren<QAction *>())
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

  // Merging wants more than one row.
  action(frame, "pmiMergeSelected")->trigger();
  // Row 902 is still the only one selected here, so the trigger must not reach the host.
  EXPECT_TRUE(Services.Merged.isEmpty());
  select(frame, {901, 903});
  action(frame, "pmiMergeSelected")->trigger();
  ASSERT_EQ(Services.Merged.size(), 1);
  EXPECT_EQ(Services.Merged.first().size(), 2);
  // popup() returns at once, unlike exec(), so the test can go on and grab the open menu.
  frame.pmGrid->popup(QPoint(10, 10));
  QCoreApplication::processEvents();
  frame.grab().save(QStringLiteral("/tmp/shots/qv_grid_actions.png"));
  frame.pmGrid->grab().save(QStringLiteral("/tmp/shots/qv_grid_popup.png"));
  frame.pmGrid->close();
}

// The action box merges the whole result, the popup the selection; the
// wizard's first page is told which, with the count, so a user with two
// rows selected is not surprised by a third contact.
TEST_P(GridActions, MergeTakesTheSelectionOrTheWholeResultAndSaysWhich)
{
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  select(frame, {901, 903});
  // The order of these two calls fixes the indexes below: entry 0 is the selection, entry 1 the
  // whole result.
  frame.MergeSelectedContats();
  frame.MergeContacts();
  ASSERT_EQ(Services.Merged.size(), 2);
  QStringList selected = Services.Merged.at(0);
  selected.sort();
  EXPECT_EQ(selected, QStringList({QStringLiteral("901"), QStringLiteral("903")}));
  QStringList all;
  ASSERT_TRUE(frame.AllKeys(all));
  // With only two contacts in the result, the two merges could not be told apart by their size.
  ASSERT_GT(all.size(), 2);
  EXPECT_EQ(Services.Merged.at(1).size(), all.size());
  ASSERT_EQ(Services.MergeSources.size(), 2);
  EXPECT_TRUE(Services.MergeSources.at(0).contains(QStringLiteral("2 contacts selected")))
      << Services.MergeSources.at(0).toStdString();
  EXPECT_TRUE(Services.MergeSources.at(1).contains(QStringLiteral("all %1 contacts").arg(all.size())))
      << Services.MergeSources.at(1).toStdString();
  EXPECT_TRUE(Services.MergeSources.at(1).contains(QStringLiteral("Remove Contact")));
}

// Rows read again (a window closed, a refresh) may put another contact at
// the row the user was on: the current row follows the contact, so the
// next command goes to it and not to whatever took its place.
TEST_P(GridActions, TheCurrentRowStaysOnItsContactWhenTheRowsAreReadAgain)
{
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  select(frame, {902});
  ASSERT_EQ(frame.NAKey(), 902);
  // Two contacts that sort before it arrive.
  QVTestExec(NewCon(), {QVGridFixture::Name(904, "Aaron", "Aa", "Aa, Aaron", "Male", 1, 1),
                        QVGridFixture::Name(905, "Abe", "Ab", "Ab, Abe", "Male", 1, 1)});
  // The two new names move Bob two rows down, so a row number kept across the refresh would now
  // name somebody else.
  frame.RefreshGrid();
  EXPECT_EQ(frame.NAKey(), 902);
  EXPECT_EQ(frame.SelectedKeys(), QStringList{QStringLiteral("902")});
  // The keyboard goes on from there.
  const int row = frame.gridMain->currentIndex().row();
  // The Down key needs a row below the current one; on the last row the check that follows would
  // prove nothing.
  ASSERT_LT(row + 1, frame.Model()->rowCount());
  frame.gridMain->setFocus();
  QTest::keyClick(frame.gridMain, Qt::Key_Down);
  EXPECT_EQ(frame.gridMain->currentIndex().row(), row + 1);
  EXPECT_EQ(frame.NAKey(), frame.Model()->KeyAt(row + 1));
}

TEST_P(GridActions, ExportsTakeTheSelectedRowsOrElseTheWholeResult)
{
  // Registers itself on construction and withdraws on destruction. It is declared before the
  // frame, so it is destroyed after it and the frame never outlives its output host.
  struct TRecordingOutput : TQVOutputHostNotAvailable
  {
    TRecordingOutput() { QVSetOutputHost(this); }
    ~TRecordingOutput() override { QVSetOutputHost(nullptr); }
    bool ShowExportWizardForContacts(const QStringList &aKeys) override
    {
      Contacts << aKeys;
      return true;
    }
    bool ShowExportWizardForHistories(const QStringList &aKeys) override
    {
      Histories << aKeys;
      return true;
    }
    QList<QStringList> Contacts, Histories;
  } output;
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  select(frame, {901, 903});
  frame.ExportContacts();
  frame.ExportHistory();
  select(frame, {902});
  // A single selected row does not count as a choice for the export: with only 902 selected, the
  // keys handed over are those of the whole result, as the last comparison checks.
  frame.ExportContacts();
  auto sorted = [](QStringList aKeys) {
    aKeys.sort();
    return aKeys;
  };
  ASSERT_EQ(output.Contacts.size(), 2);
  EXPECT_EQ(sorted(output.Contacts[0]), (QStringList{"901", "903"}));
  // value(0) gives an empty list if no history export was recorded, so a missing call fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(sorted(output.Histories.value(0)), (QStringList{"901", "903"}));
  QStringList all;
  ASSERT_TRUE(frame.AllKeys(all));
  EXPECT_GE(all.size(), 3);
  EXPECT_EQ(sorted(output.Contacts[1]), sorted(all));
}

TEST_P(GridActions, TheActionBoxWorksOnAQuickFiltersResultOnly)
{
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  frame.pedAction->setCurrentIndex(5);
  // The grid was shown without a quick filter, so the action ends in this one message.
  frame.RunAction(5);
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Actions must be performed on the results of a Quick Filter.")});

  // Saved as a filter everybody sees: a quick filter of its own kind that
  // keeps the statement text and "empty" as its data.
  showQuickFilter(frame);
  Messages.clear();
  // Action 2 asks ShowQuickFilterSaveAsFilter for a name and visibility, then writes the row that
  // is read back below.
  frame.RunAction(2);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  auto saved = NewCon().ExecuteSQL(QStringLiteral("SELECT FI_TYPE, FI_PRIVATE_FLAG, FI_SQLTEXT, FI_SQLDATA FROM "
                                                  "QV_FILTER WHERE FI_DESCRIPTION = 'Springfield people'"));
  ASSERT_TRUE(saved->ExecSuccess && saved->DataSet()->First()) << saved->ExecErrors.toStdString();
  TQVQuery *ds = saved->DataSet();
  EXPECT_EQ(ds->Field(0).AsInteger(), int(qvftSavedQuickFilter));
  EXPECT_EQ(ds->Field(1).AsInteger(), QVFilterPublic);
  EXPECT_EQ(ds->Field(2).AsString(), QStringLiteral("FROM QV_CONTACT WHERE CO_CONTYPE = 1"));
  EXPECT_EQ(ds->Field(3).AsString(), QStringLiteral("empty"));
}

TEST_P(GridActions, CopyingToAGroupStopsWhenAskedAndReportsRefusals)
{
  QStringList many;
  // Adds 200 persons, keys 1000 to 1199. Together with 901, 902 and 903 the quick filter then
  // finds 203 contacts, the number expected from the full copy below.
  for (int key = 1000; key < 1200; ++key)
    many << QVGridFixture::Name(key, "P", "Q", QByteArray("P" + QByteArray::number(key)).constData(), "Male", 1, 1);
  QVTestExec(NewCon(), many);
  TfrmMainGridEV frame(*Module, Words);
  showQuickFilter(frame);
  Services.StopAfter = 50;
  Messages.clear();
  // Action 0 takes the group key from ShowQuickFilterSaveAsGroup before it copies.
  frame.RunAction(0);
  // The Stop question was the only message: nobody was refused.
  EXPECT_EQ(Services.Added.size(), 50);
  EXPECT_EQ(Messages.size(), 1);

  // The stop compares against the size of Added, and the full count is read from it too, so the
  // list has to start empty again.
  Services.Added.clear();
  Services.StopAfter = -1;
  Services.Refused = {902};
  Messages.clear();
  // Takes the group key directly, with no dialog. The refused 902 does not end the run: all 203
  // contacts are tried, and the refusal is reported in one message.
  frame.CopyGroupToGroup(60);
  EXPECT_EQ(Services.Added.size(), 203);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("One or more contacts were not added to the group")));
}

TEST_P(GridActions, DeletingGoesOnPastARefusedContact)
{
  // Contact 902 may only be read, any other key may also be deleted.
  TfrmMainGridEV::SetRightsSource([](int aKey) { return aKey == 902 ? QVRightRead : QVRightRead | QVRightDelete; });
  TfrmMainGridEV frame(*Module, Words);
  show(frame);
  select(frame, {901, 902});
  Messages.clear();
  frame.DeleteSelectedContacts();
  // The first message is the question, which counts both selected rows, 902 included; the second
  // is the refusal for 902.
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_EQ(Messages.at(0), QStringLiteral("Delete selected contacts : (2)"));
  EXPECT_TRUE(Messages.at(1).contains(QStringLiteral("access to delete \"Baker, Bob\""))) << Messages.at(1).toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY = 901")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY = 902")), 1);
  // A refusal along the way must not leave the grid disabled.
  EXPECT_TRUE(frame.gridMain->isEnabled());
  // The grid was read again: the deleted contact is gone from it.
  for (int r = 0; r < frame.Model()->rowCount(); ++r)
    EXPECT_NE(frame.Model()->KeyAt(r), 901);

  // One row without the right: no question, only the refusal.
  select(frame, {902});
  Messages.clear();
  frame.DeleteSelectedContacts();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("The current user, ")));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY = 902")), 1);
}

TEST_P(GridActions, OpportunitiesAreMadeOnlyForContactsTheUserMayModify)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (71, 'Test type')"),
                        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (71, "
                                       "71, 'T-71')")});
  // The template was inserted after the module was opened, so the manager's lists have to be read
  // again before the action can use it.
  Module->DataFiller()->OpportunityManager()->RefreshLists();
  TfrmMainGridEV::SetRightsSource([](int aKey) { return aKey == 902 ? QVRightRead : QVFullItemRights; });
  TfrmMainGridEV frame(*Module, Words);
  showQuickFilter(frame);
  Messages.clear();
  frame.RunAction(4);
  // Three persons are in the result and 902 is read only, which leaves two opportunities from the
  // one template.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_OT_KEY = 71")), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 902")), 0);
  // Success and refusal share one message: it opens with the created opportunities and also names
  // the contact that was left out.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("Opportunities have been created")))
      << Messages.first().toStdString();
  EXPECT_TRUE(Messages.first().contains(QStringLiteral("Baker, Bob"))) << Messages.first().toStdString();
}

// The TEST_P cases above run only through an instantiation such as this one.
QV_INSTANTIATE_ENGINE_TEST(GridActions);

} // namespace
