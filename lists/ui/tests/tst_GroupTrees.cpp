/*
 * Checks the group and filter tree, the modal group pickers and the main grid's default filter
 * through their widgets, against a test database and once per engine parameter. A test fills a
 * window, acts on its rows as a user would, then compares the tree's texts, the recorded messages
 * and prompts, and often the stored rows. Pickers block their caller until closed, so a test
 * queues its steps with whenModal first, and those steps end the dialog. The expected values rest
 * on seeded entries: groups Sales 201, Partners 202 and Mine 203, and filter Leads 301.
 */
#include "GroupFilterList.h"
#include "GroupList.h"
#include "GroupPickers.h"
#include "VZRegistry.h"

#include <QAction>
#include <QToolBar>
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "QVContactDragData.h"
#include "QVDBDataFiller.h"
#include "QVGridModel.h"
#include "QVGroupManager.h"
#include "QVGroupWindowFixture.h"
#include "IQVOutputHost.h"
#include "QVRegRdr.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Runs aStep on the modal window once it is up (the picker's exec() is
// still running then).
void whenModal(std::function<void(QWidget *)> aStep)
{
  // Call this just before the blocking call. The timer has no parent and polls every 10 ms until a
  // modal window exists, then hands that window to the step, so a queued step belongs to the next
  // dialog that opens.
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, aStep] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      // Stopped before the step runs, because the step may process events itself and another tick
      // would then run it twice. deleteLater is used since the timer is still emitting its signal
      // here.
      timer->stop();
      timer->deleteLater();
      aStep(modal);
    }
  });
  timer->start();
}

// Reads the top-level rows in their present order, so a comparison with its result checks the sort
// as well as the content.
QStringList columnTexts(const QTreeWidget *aTree, int aColumn)
{
  QStringList texts;
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    texts << aTree->topLevelItem(i)->text(aColumn);
  return texts;
}

// Looks at top-level rows only and wants the whole text to match. When several rows share the name
// it returns the first, which is why the SharedNames test finds its rows by key instead. Null
// means no such row.
QTreeWidgetItem *rowNamed(QTreeWidget *aTree, int aColumn, const QString &aName)
{
  const QList<QTreeWidgetItem *> rows = aTree->findItems(aName, Qt::MatchExactly, aColumn);
  return rows.isEmpty() ? nullptr : rows.first();
}

// Drops drag data on a row of a tree as a user's drag would; true when the
// tree took the drop.
bool dropOnRow(QTreeWidget *aTree, QTreeWidgetItem *aRow, const QMimeData *aData)
{
  // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
  // tree itself. The row needs a laid-out place on screen; the test that drops shows its frame
  // first.
  const QPoint at = aTree->visualItemRect(aRow).center();
  QWidget *viewport = aTree->viewport();
  QDragEnterEvent enter(at, Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  // In a real drag, a target that refuses the move gets no drop. Stopping here keeps the drop
  // event from reaching a row that has already turned the data down.
  if (!move.isAccepted())
    return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

// Records what the windows hand to reports.
class RecordingOutput : public TQVOutputHostNotAvailable
{
public:
  // Registers itself as the output host for as long as it lives. The destructor clears the host
  // rather than restoring an earlier one, so two of these must not overlap.
  RecordingOutput() { QVSetOutputHost(this); }
  ~RecordingOutput() override { QVSetOutputHost(nullptr); }
  bool ShowReportsForKeyList(TQVDBDataFiller *, const QString &aKeys, TKLMode) override
  {
    // Keeps just the key list; the filler and the mode are not recorded. Returning true tells the
    // caller that the reports were shown.
    Reports << aKeys;
    return true;
  }
  QStringList Reports;
};

using GroupFilterTree = QVGroupWindowTest;

// The column checks line up by index: Leads is a private filter with 20 in the filter column, Mine
// a private group with 10, Partners and Sales public groups with 11.
TEST_P(GroupFilterTree, ListsGroupsAndFiltersByNameAndSortsDatesAsDates)
{
  TfrmGroupFilterList frame(*Module);
  frame.resize(700, 300);
  frame.show();
  frame.FillGroupFilterList();
  QTreeWidget *tree = frame.tlGroups;
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcGroupName),
            (QStringList{"Leads", "Mine", "Partners", "Sales"}));
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcPublicPrivate),
            (QStringList{"Private Filter", "Private Group", "Public Group", "Public Group"}));
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcGroupFilter), (QStringList{"20", "10", "11", "11"}));
  // Nothing has been clicked yet: the fill itself leaves the first row, Leads, as the selected
  // one, so its key 301 comes back and only the filter test is true.
  EXPECT_EQ(frame.SelectedKey(), 301);
  EXPECT_TRUE(frame.IsSelectedNodeAFilter());
  EXPECT_FALSE(frame.IsSelectedNodeAGroup());
  // The picture is there to be looked at; nothing compares it, and a failed save does not fail the
  // test.
  frame.grab().save(QStringLiteral("/tmp/qv_group_filter_tree.png"));

  // 5 January comes before 20 January, though its text sorts after it.
  tree->sortByColumn(TfrmGroupFilterList::tlcModificationDate, Qt::AscendingOrder);
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcGroupName),
            (QStringList{"Partners", "Leads", "Mine", "Sales"}));
  tree->sortByColumn(TfrmGroupFilterList::tlcModificationDate, Qt::DescendingOrder);
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcGroupName),
            (QStringList{"Sales", "Mine", "Leads", "Partners"}));
}

// Follows one contact from the grid's drag data to the stored membership. The refused drops come
// first, so that Partners can be seen to be still empty before a valid drop fills it.
TEST_P(GroupFilterTree, ContactsDraggedFromTheGridJoinTheGroupTheyAreDroppedOn)
{
  // The main grid's rows give the drag data: Ben's key, not a row text.
  TfrmMainGridEV grid(*Module, Words);
  grid.resize(500, 300);
  grid.show();
  grid.SetGridMode(true);
  grid.SetupGrid(0, 0);
  grid.ActivateDbComps();
  TQVGridModel *model = grid.Model();
  ASSERT_TRUE(model->HasQuery()) << model->LastError().toStdString();
  // Stays -1 if key 102 is not among the rows the model holds; the assertion after the loop then
  // ends the test before -1 is used as a row number.
  int benRow = -1;
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->KeyAt(row) == 102)
      benRow = row;
  ASSERT_GE(benRow, 0);
  // Taken from the view's own model, because that is the model a view asks for data when a drag
  // starts. The caller owns the returned QMimeData, hence the unique_ptr.
  QAbstractItemModel *shown = grid.gridMain->model();
  std::unique_ptr<QMimeData> dragged(shown->mimeData({shown->index(benRow, 0), shown->index(benRow, 1)}));
  ASSERT_TRUE(dragged);
  // Two cells of the same row were dragged, yet the key must appear once: columns 0 and 1 of Ben's
  // row give {102}, not {102, 102}.
  EXPECT_EQ(QVContactKeysOfMimeData(dragged.get()), QList<int>{102});

  TfrmGroupFilterList frame(*Module);
  frame.resize(700, 300);
  frame.show();
  frame.FillGroupFilterList();
  QTreeWidget *tree = frame.tlGroups;
  // A filter row and data without contact keys take nothing.
  EXPECT_FALSE(dropOnRow(tree, rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Leads"), dragged.get()));
  QMimeData text;
  // The text is the key of Partners itself, which shows that a number in plain text is not taken
  // for a contact key.
  text.setText(QStringLiteral("202"));
  EXPECT_FALSE(dropOnRow(tree, rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Partners"), &text));
  EXPECT_EQ(Members(202), QList<int>{});

  ASSERT_TRUE(dropOnRow(tree, rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Partners"), dragged.get()));
  EXPECT_EQ(Members(202), QList<int>{102});
  // Dropping a member again leaves one membership.
  std::unique_ptr<QMimeData> both(QVNewContactKeysMimeData({101, 102}));
  // Contact 102 is already a member and 101 is new, so the group grows from {102} to {101, 102}.
  ASSERT_TRUE(dropOnRow(tree, rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Partners"), both.get()));
  EXPECT_EQ(Members(202), (QList<int>{101, 102}));
  // Covers the whole test: neither the refused drops nor the repeated member may bring up a
  // message.
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(GroupFilterTree, DeletesEachSelectedGroupAndFilterAfterAskingAndFillsAgain)
{
  TfrmGroupFilterList frame(*Module);
  frame.FillGroupFilterList();
  QTreeWidget *tree = frame.tlGroups;
  // Drops whatever the fill selected, so that exactly the two rows chosen below are deleted.
  tree->clearSelection();
  rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Mine")->setSelected(true);
  rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Leads")->setSelected(true);
  frame.DeleteGroupFilter();
  // One question per selected row: two rows, two prompts.
  EXPECT_EQ(Prompts.Texts.size(), 2) << Prompts.Texts.join('\n').toStdString();
  EXPECT_EQ(columnTexts(tree, TfrmGroupFilterList::tlcGroupName), (QStringList{"Partners", "Sales"}));
  // Asks the database as well, since a row could vanish from the tree and still be stored. Leads
  // was the only filter, so its table must now be empty.
  auto left = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_FILTER"));
  ASSERT_TRUE(left->ExecSuccess && left->DataSet()->First());
  EXPECT_EQ(left->DataSet()->Field(0).AsInteger(), 0);
}

TEST_P(GroupFilterTree, PrintsAGroupWithMembersAndRefusesOneWithout)
{
  // Declared before the frame and therefore destroyed after it, so the frame has an output host
  // for its whole life.
  RecordingOutput output;
  TfrmGroupFilterList frame(*Module);
  frame.FillGroupFilterList();
  QTreeWidget *tree = frame.tlGroups;
  // Printing follows the current row, so each case makes its row current first.
  tree->setCurrentItem(rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Partners"));
  frame.PrintGroupFilter();
  // Comparing the whole list also proves that the message came once.
  EXPECT_EQ(Messages, QStringList{"You cannot print the \"Partners\" group, because it has no contacts in it."});
  EXPECT_TRUE(output.Reports.isEmpty());
  tree->setCurrentItem(rowNamed(tree, TfrmGroupFilterList::tlcGroupName, "Sales"));
  frame.PrintGroupFilter();
  // Sales has the single member 101. The list has one entry, so the refused print of Partners
  // handed nothing to the reports.
  EXPECT_EQ(output.Reports, QStringList{"101"});
}

// GoogleTest matches tests to an instantiation by suite name when it starts up, so the
// GroupFilterTree test further down is covered by this line too and needs no second one.
QV_INSTANTIATE_ENGINE_TEST(GroupFilterTree);

using GroupPickers = QVGroupWindowTest;

// Runs three pickers in a row with the same key variable, to show which ways of closing write to
// it and which leave it alone.
TEST_P(GroupPickers, TheGroupPickerChoosesOnlyARow)
{
  // Empty prompt: the default one; OK with no row focused chooses nothing.
  int key = 77;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select a Group"));
    EXPECT_EQ(picker->Prompt(), QStringLiteral("Please select a group."));
    // The three groups only; the filter Leads is not offered here.
    EXPECT_EQ(picker->frmGroupList->RowCount(), 3);
    picker->frmGroupList->tlGroups->setCurrentItem(nullptr);
    picker->bbOK->trigger();
  });
  // The 77 set before the call must survive: a false result leaves the caller's key untouched.
  EXPECT_FALSE(SelectGroup(key, QString()));
  EXPECT_EQ(key, 77);

  // Rows are sorted by description; OK gives the focused row.
  QString name;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Prompt(), QStringLiteral("Pick one"));
    EXPECT_EQ(columnTexts(picker->frmGroupList->tlGroups, TfrmGroupList::tlcGroupDescription),
              (QStringList{"Mine", "Partners", "Sales"}));
    picker->frmGroupList->FocusGroup(202);
    picker->grab().save(QStringLiteral("/tmp/qv_group_picker.png"));
    // Enter in the list presses OK.
    picker->activateWindow();
    picker->frmGroupList->tlGroups->setFocus();
    // No OK is triggered after this, so the key press alone has to close the dialog with the
    // focused row, 202.
    QTest::keyClick(picker->frmGroupList->tlGroups, Qt::Key_Return);
  });
  EXPECT_TRUE(SelectGroupWithName(QStringLiteral("Pick one"), key, name));
  EXPECT_EQ(key, 202);
  EXPECT_EQ(name, QStringLiteral("Partners"));

  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    // This variant offers no way to open a group, so its Open button is disabled. Cancelling
    // leaves key at the 202 chosen by the picker before.
    EXPECT_FALSE(picker->bbOpenGroup->isEnabled());
    picker->bbCancel->trigger();
  });
  EXPECT_FALSE(SelectGroupNoOpen(key, QString()));
  EXPECT_EQ(key, 202);
}

// The picker comes back as the user left it: its size, its column widths
// and its sort, which orders the freshly filled rows.
TEST_P(GroupPickers, TheGroupPickerKeepsItsSizeColumnsAndSort)
{
  // Two pickers are opened one after the other. The first changes the layout, the second is a new
  // dialog and can know the changes only from what was kept.
  int key = -1;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    QTreeWidget *tree = picker->frmGroupList->tlGroups;
    picker->resize(620, 410);
    tree->setColumnWidth(TfrmGroupList::tlcGroupDescription, 233);
    tree->sortItems(TfrmGroupList::tlcGroupDescription, Qt::DescendingOrder);
    // Left through Cancel on purpose: the layout has to be kept even when no group is chosen.
    picker->bbCancel->trigger();
  });
  EXPECT_FALSE(SelectGroup(key, QString()));

  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    QTreeWidget *tree = picker->frmGroupList->tlGroups;
    EXPECT_EQ(picker->size(), QSize(620, 410));
    EXPECT_EQ(tree->columnWidth(TfrmGroupList::tlcGroupDescription), 233);
    // Bringing back the column widths must not uncover column 0, which the list keeps hidden.
    EXPECT_TRUE(tree->isColumnHidden(0));
    EXPECT_EQ(columnTexts(tree, TfrmGroupList::tlcGroupDescription), (QStringList{"Sales", "Partners", "Mine"}));
    picker->grab().save(QStringLiteral("/tmp/qv_group_picker_kept.png"));
    picker->bbCancel->trigger();
  });
  EXPECT_FALSE(SelectGroup(key, QString()));
}

// The bar of "Select a Group" comes back with the buttons the user hid
// through its context menu, kept under the bar's own name.
TEST_P(GroupPickers, TheGroupPickerKeepsItsBarLayout)
{
  // Three pickers share the kept layout: the first hides two buttons, the second shows one of them
  // again, and the third must find that mix.
  int key = -1;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->bmBar->objectName(), QStringLiteral("bmGroupSingleSelect"));
    EXPECT_EQ(picker->bmBar->contextMenuPolicy(), Qt::CustomContextMenu);
    auto *addGroup = picker->bmBar->findChild<QAction *>(QStringLiteral("bsiAddGroup"));
    ASSERT_TRUE(addGroup);
    EXPECT_TRUE(addGroup->isVisible());
    // Sets the visible flag of the actions directly instead of going through the context menu.
    addGroup->setVisible(false);
    picker->bbOpenGroup->setVisible(false);
    picker->bbCancel->trigger();
  });
  EXPECT_FALSE(SelectGroup(key, QString()));
  {
    // The path must open once the first picker has closed, which ties the kept layout to the
    // form's and the bar's names. The inner block ends the registry object before the next picker
    // opens.
    TVZRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TfrmGroupSingleSelect::BarLayoutPath()));
    EXPECT_TRUE(TfrmGroupSingleSelect::BarLayoutPath().endsWith(
        QStringLiteral("Options\\Forms\\frmGroupSingleSelect\\bmGroupSingleSelect")));
  }

  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->bmBar->findChild<QAction *>(QStringLiteral("bsiAddGroup"))->isVisible());
    EXPECT_FALSE(picker->bbOpenGroup->isVisible());
    EXPECT_TRUE(picker->bbOK->isVisible());
    EXPECT_TRUE(picker->bbCancel->isVisible());
    // Shown again, the buttons stay so for the next picker.
    picker->bmBar->findChild<QAction *>(QStringLiteral("bsiAddGroup"))->setVisible(true);
    // This picker ends with OK where the first ended with Cancel, so the layout is seen to be kept
    // either way. No row was picked by hand: the one focused by the fill is enough for a true
    // result.
    picker->bbOK->trigger();
  });
  EXPECT_TRUE(SelectGroup(key, QString()));

  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->bmBar->findChild<QAction *>(QStringLiteral("bsiAddGroup"))->isVisible());
    // Hidden in the first picker and not touched since, so it has to stay hidden through both
    // later openings.
    EXPECT_FALSE(picker->bbOpenGroup->isVisible());
    picker->grab().save(QStringLiteral("/tmp/qv_group_picker_bar.png"));
    picker->bbCancel->trigger();
  });
  EXPECT_FALSE(SelectGroup(key, QString()));
}

// Both key and showAgain go in and come out. The key names the row to focus at the start, and on
// OK it receives the focused row.
TEST_P(GroupPickers, TheShowAgainPickerFocusesTheGivenGroupOrNone)
{
  int key = 203;
  bool showAgain = true;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSelectShowAgain *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frmGroupList->GetSelectedGroup(), 203);
    picker->cedShowAgain->setChecked(true);
    picker->bbOK->trigger();
  });
  EXPECT_TRUE(SelectGroupShowAgain(key, QStringLiteral("Choose"), showAgain));
  EXPECT_EQ(key, 203);
  // The tick box means the opposite of the variable: ticked gives false.
  EXPECT_FALSE(showAgain);

  // A group that is gone: no row is focused, and OK means no group.
  key = 999;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSelectShowAgain *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frmGroupList->GetSelectedGroup(), -1);
    picker->bbOK->trigger();
  });
  // Unlike SelectGroup, OK with no focused row succeeds here and gives -1 in place of the stale
  // 999. The box was left alone, so showAgain goes from false back to true.
  EXPECT_TRUE(SelectGroupShowAgain(key, QStringLiteral("Choose"), showAgain));
  EXPECT_EQ(key, -1);
  EXPECT_TRUE(showAgain);
}

// Each case picks a row by name and expects its kind and key together, since a key alone does not
// say whether it belongs to a group or a filter.
TEST_P(GroupPickers, TheDefaultPickerTellsAGroupFromAFilter)
{
  struct Case
  {
    const char *Row;
    TDefaultGFMode Mode;
    int Key;
  } cases[] = {{"Leads", dgfmFilter, 301}, {"Sales", dgfmGroup, 201}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Row);
    // Starting values that neither case expects, so a call that wrote only one of the two would be
    // noticed.
    TDefaultGFMode mode = dgfmNone;
    int key = -5;
    // The case can be captured by reference because the step runs inside the blocking call below,
    // within the same turn of the loop.
    whenModal([&c](QWidget *aModal) {
      auto *picker = qobject_cast<TfrmGFSingleSelect *>(aModal);
      ASSERT_TRUE(picker);
      QTreeWidget *tree = picker->frmGroupFilterList->tlGroups;
      tree->setCurrentItem(rowNamed(tree, TfrmGroupFilterList::tlcGroupName, QLatin1String(c.Row)));
      picker->btnOK->click();
    });
    EXPECT_TRUE(SelectDefaultGroupFilter(*Module, mode, key));
    EXPECT_EQ(mode, c.Mode);
    EXPECT_EQ(key, c.Key);
  }
  // Cancel must leave both values as they were, so they start as a valid choice, the group 201.
  TDefaultGFMode mode = dgfmGroup;
  int key = 201;
  whenModal([](QWidget *aModal) { qobject_cast<TfrmGFSingleSelect *>(aModal)->btnCancel->click(); });
  EXPECT_FALSE(SelectDefaultGroupFilter(*Module, mode, key));
  EXPECT_EQ(mode, dgfmGroup);
  EXPECT_EQ(key, 201);
}

// Names typed into the name prompts, in order; every other question as the
// scripted prompter answers it.
class NamingPrompter : public TScriptedPrompter
{
public:
  // Hands out the names first to last, one per prompt. With none left it returns false, as a
  // cancelled prompt would, and leaves aValue alone.
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    if (Names.isEmpty())
      return false;
    aValue = Names.takeFirst();
    return true;
  }
  QStringList Names;
};

// The order of the names matters: the tree's new group takes Board, then the picker's takes
// Golfers.
TEST_P(GroupPickers, ANewGroupFromTheTreeOrThePickerBecomesTheFocusedRow)
{
  NamingPrompter naming;
  naming.Names = {QStringLiteral("Board"), QStringLiteral("Golfers")};
  TfrmGroupFilterList tree(*Module);
  tree.FillGroupFilterList();
  tree.AddPrivateGroup();
  ASSERT_TRUE(tree.tlGroups->currentItem());
  EXPECT_EQ(tree.tlGroups->currentItem()->text(TfrmGroupFilterList::tlcGroupName), QStringLiteral("Board"));
  EXPECT_EQ(tree.tlGroups->currentItem()->text(TfrmGroupFilterList::tlcPublicPrivate), QStringLiteral("Private Group"));
  // The new row replaces the earlier selection instead of joining it, so a following command acts
  // on it alone.
  EXPECT_EQ(tree.tlGroups->selectedItems().size(), 1);
  EXPECT_TRUE(tree.IsSelectedNodeAGroup());

  int key = -1;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmGroupSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    picker->bbAddPublicGroup->trigger();
    // OK comes straight after the add, without choosing a row, so the key returned below can be
    // the new group's only if the add focused it.
    picker->bbOK->trigger();
  });
  EXPECT_TRUE(SelectGroup(key, QString()));
  auto stored = NewCon().ExecuteSQL(
      QStringLiteral("SELECT GR_KEY, GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_DESCRIPTION = 'Golfers'"));
  ASSERT_TRUE(stored->ExecSuccess && stored->DataSet()->First());
  // The new key is not known beforehand, so it is looked up by name. The flag 0 marks the group as
  // public.
  EXPECT_EQ(key, stored->DataSet()->Field(0).AsInteger());
  EXPECT_EQ(stored->DataSet()->Field(1).AsInteger(), 0);
}

TEST_P(GroupPickers, ANewCallListFromThePickerIsFocusedAndChosen)
{
  // Written straight into the table with flag 2, which the picker shows as a public call list; the
  // one added below is stored with 3, a private one.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (401, 'Monday Calls', 'tester', 2, 'c401')")});
  NamingPrompter naming;
  naming.Names = {QStringLiteral("Friday Calls")};
  int key = -1;
  QString name;
  whenModal([](QWidget *aModal) {
    auto *picker = qobject_cast<TfrmCallListSingleSelect *>(aModal);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Prompt(), QStringLiteral("Please select a call list."));
    EXPECT_EQ(picker->frmGroupList->tlGroups->headerItem()->text(TfrmGroupList::tlcGroupType),
              QStringLiteral("Call List Type"));
    picker->bbAddPrivateCallList->trigger();
    // Rows go by description, so Friday Calls, the new private list, stands ahead of Monday Calls,
    // the public one.
    EXPECT_EQ(columnTexts(picker->frmGroupList->tlGroups, TfrmGroupList::tlcGroupType),
              (QStringList{"Private Call List", "Public Call List"}));
    picker->bbOK->trigger();
  });
  // The prompt passed is empty, so the dialog shows its default one, checked above. The name comes
  // back with the key.
  EXPECT_TRUE(ShowCallListPicker(Module->DataFiller(), key, name, QString()));
  EXPECT_EQ(name, QStringLiteral("Friday Calls"));
  auto stored = NewCon().ExecuteSQL(
      QStringLiteral("SELECT GR_KEY, GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_DESCRIPTION = 'Friday Calls'"));
  ASSERT_TRUE(stored->ExecSuccess && stored->DataSet()->First());
  EXPECT_EQ(key, stored->DataSet()->Field(0).AsInteger());
  EXPECT_EQ(stored->DataSet()->Field(1).AsInteger(), 3);
}

TEST_P(GroupPickers, EnterOnACallListOpensItsWindowOrBringsItForward)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (401, 'Monday Calls', 'tester', 2, 'c401')")});
  // Stands in for the windows: a list counts as open once OpenCallListView was called for it, and
  // FrontCallListView tells whether there was a window to bring forward.
  struct TCallListWindows : TQVListsHostNotAvailable
  {
    QList<int> opened, fronted;
    void OpenCallListView(int aKey) override { opened << aKey; }
    bool FrontCallListView(int aKey) override
    {
      fronted << aKey;
      return opened.contains(aKey);
    }
  } windows;
  QVSetListsHost(&windows);
  const QList<int> &opened = windows.opened, &fronted = windows.fronted;
  TfrmGroupList frame;
  frame.InitFrame(Module->DataFiller()->CallListManager()->CallList());
  // The inserted call list is the only one, and filling the frame focuses it, so Enter needs no
  // row chosen first.
  ASSERT_EQ(frame.GetSelectedGroup(), 401);
  for (int i = 0; i < 2; ++i) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frame.tlGroups, &enter);
  }
  // The first Enter tries to front 401, gets false and opens it. The second finds it open and
  // stops there: two tries to front, one opening.
  EXPECT_EQ(opened, QList<int>{401});
  EXPECT_EQ(fronted, (QList<int>{401, 401}));
  QVSetListsHost(nullptr);
}

QV_INSTANTIATE_ENGINE_TEST(GroupPickers);

// A group and a filter that share their names with another entry: the
// tree's rename and delete act on the row chosen, not on the first entry
// of the name.
using SharedNames = QVGroupWindowTest;

TEST_P(SharedNames, RenameAndDeleteActOnTheRowChosen)
{
  // Gives Mine a second group, 204 beside 203, and Leads a second filter, 302 beside 301.
  QVTestExec(NewCon(),
             {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL, "
                             "GR_TIMESTAMP) VALUES (204, 'Mine', 'admin', 0, 'g204', '2026-02-02 08:00:00')"),
              QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, "
                             "FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT, FI_TIMESTAMP) VALUES (302, 'Leads', "
                             "2, '', '', 'admin', 0, 'f2', 0, '2026-01-21 12:00:00')")});
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  ASSERT_TRUE(filler);
  // The rows were inserted behind the filler's back, so its group and filter lists are read again
  // before they are searched by name.
  filler->GroupManager()->LoadFromFiller(filler);
  filler->FillFilterList(filler->Filters());
  // The entries a lookup by name would hit first are not the ones chosen.
  const int firstGroup = filler->GroupManager()->GroupList()->GroupByName(QStringLiteral("Mine"))->DBKey();
  const int firstFilter = filler->Filters()->FilterByName(QStringLiteral("Leads"))->DBKey();
  // Takes whichever of the two the name lookup did not return: if it gave 203, then 204, otherwise
  // 203. The test thus holds for either load order.
  const int chosenGroup = firstGroup == 203 ? 204 : 203;
  const int chosenFilter = firstFilter == 301 ? 302 : 301;

  TfrmGroupFilterList frame(*Module);
  frame.FillGroupFilterList();
  QTreeWidget *tree = frame.tlGroups;
  // SelectedKey speaks for the current row, so each row is made current in turn. The row found
  // stays current, and the rename calls below depend on that.
  auto rowOfKey = [&frame, tree](int aKey) -> QTreeWidgetItem * {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      tree->setCurrentItem(tree->topLevelItem(i));
      if (frame.SelectedKey() == aKey)
        return tree->topLevelItem(i);
    }
    return nullptr;
  };
  auto name = [this](const char *aTable, const char *aKeyColumn, const char *aNameColumn, int aKey) {
    // The first arg call fills %1 to %3 in one pass and the second puts the key in %4. The column
    // to read comes first here, though it is the third parameter.
    auto rows = NewCon().ExecuteSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                        .arg(QLatin1String(aNameColumn), QLatin1String(aTable),
                                             QLatin1String(aKeyColumn))
                                        .arg(aKey));
    // An empty result stands for a row that is gone, which the checks after the delete rely on.
    return rows->ExecSuccess && rows->DataSet()->First() ? rows->DataSet()->Field(0).AsString() : QString();
  };

  NamingPrompter naming;
  // Yes to every question, which the deletes need; the two names serve the renames, so the group
  // has to be renamed before the filter.
  naming.DefaultAnswer = mrYes;
  naming.Names = {QStringLiteral("Board"), QStringLiteral("Hot Leads")};
  QTreeWidgetItem *group = rowOfKey(chosenGroup);
  ASSERT_TRUE(group);
  frame.EditGroupFilterName();
  EXPECT_EQ(group->text(TfrmGroupFilterList::tlcGroupName), QStringLiteral("Board"));
  QTreeWidgetItem *filter = rowOfKey(chosenFilter);
  ASSERT_TRUE(filter);
  frame.EditGroupFilterName();
  // Each pair of checks reads the chosen row and its namesake: the first must have changed and the
  // second must not.
  EXPECT_EQ(name("QV_GROUPS", "GR_KEY", "GR_DESCRIPTION", chosenGroup), QStringLiteral("Board"));
  EXPECT_EQ(name("QV_GROUPS", "GR_KEY", "GR_DESCRIPTION", firstGroup), QStringLiteral("Mine"));
  EXPECT_EQ(name("QV_FILTER", "FI_KEY", "FI_DESCRIPTION", chosenFilter), QStringLiteral("Hot Leads"));
  EXPECT_EQ(name("QV_FILTER", "FI_KEY", "FI_DESCRIPTION", firstFilter), QStringLiteral("Leads"));

  // The names are shared again before the rows are deleted.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_GROUPS SET GR_DESCRIPTION = 'Mine' WHERE GR_KEY = %1").arg(chosenGroup),
                        QStringLiteral("UPDATE QV_FILTER SET FI_DESCRIPTION = 'Leads' WHERE FI_KEY = %1")
                            .arg(chosenFilter)});
  // The names were changed by SQL again, so the lists and then the tree have to be filled anew
  // before the delete.
  filler->GroupManager()->LoadFromFiller(filler);
  filler->FillFilterList(filler->Filters());
  frame.FillGroupFilterList();
  // The earlier pointers belong to rows of the previous fill, so both are looked up again by key.
  group = rowOfKey(chosenGroup);
  filter = rowOfKey(chosenFilter);
  ASSERT_TRUE(group && filter);
  // Looking rows up moved the current row and the selection with it, so the selection is rebuilt
  // with just the two chosen rows.
  tree->clearSelection();
  group->setSelected(true);
  filter->setSelected(true);
  frame.DeleteGroupFilter();
  EXPECT_EQ(name("QV_GROUPS", "GR_KEY", "GR_DESCRIPTION", chosenGroup), QString());
  EXPECT_EQ(name("QV_GROUPS", "GR_KEY", "GR_DESCRIPTION", firstGroup), QStringLiteral("Mine"));
  EXPECT_EQ(name("QV_FILTER", "FI_KEY", "FI_DESCRIPTION", chosenFilter), QString());
  EXPECT_EQ(name("QV_FILTER", "FI_KEY", "FI_DESCRIPTION", firstFilter), QStringLiteral("Leads"));
}

// A default filter whose stored conditions the checks refuse is named
// with the reason, not reported as removed.
TEST_P(GroupFilterTree, ARefusedDefaultFilterSaysWhy)
{
  // The stored text now holds a second statement after a semicolon, in place of plain conditions.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_FILTER SET FI_SQLTEXT = 'from QV_CONTACT; delete from QV_NAME' "
                                       "WHERE FI_KEY = 301")});
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  ASSERT_TRUE(filler);
  // Reads the filters again so that the changed text, not the one loaded earlier, is what the grid
  // meets.
  filler->FillFilterList(filler->Filters());
  // The default is kept as two settings, a mode and a key; the mode says that 301 is a filter and
  // not a group.
  TQVRegRdr().SetMSGDefaultGFMode(dgfmFilter);
  TQVRegRdr().SetMSGDefaultGF(301);
  TfrmMainGridEV grid(*Module, Words);
  // The refusal comes during the setup itself, without ActivateDbComps being called. The grid ends
  // in the main form's mode, and the one message names the filter and the reason.
  grid.SetupGrid(1, 0);
  EXPECT_EQ(grid.ViewMode(), mgmMainForm);
  EXPECT_EQ(Messages, QStringList{"The filter \"Leads\" cannot be run: its stored conditions could not be read."});
}

QV_INSTANTIATE_ENGINE_TEST(SharedNames);

} // namespace
