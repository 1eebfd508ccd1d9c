/*
 * Drives the main window with its views on a demo database and checks what the user sees, what the
 * settings keep and what other subsystems are asked for. Each test builds a data module, the
 * window on it and the views on both, shows the window and pumps the event loop; the checks of an
 * open database and a filled grid rely on that order. Commands are fetched by name and triggered,
 * and what the program tells the user is looked for in the fixture's Messages list. Persistence is
 * checked by closing the window, then reading the settings or starting a second window on them.
 */
#include "CustomMsg.h"
#include "QVTestShellHost.h"
#include "GroupFilterList.h"
#include "GroupList.h"
#include "QVMainCommands.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "OpenWindowLists.h"
#include "QVRegRdr.h"
#include "VZUtils.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainWindowFixture.h"
#include "QVMainCommands.h"
#include "QVMainRegRdr.h"
#include "QVMainState.h"
#include "QVMainViews.h"
#include "QVRegistryHive.h"
#include "QVBookmarks.h"
#include "QVStatementObserver.h"
#include "QVContactManager.h"
#include "IQVListsHost.h"
#include "QVDatamodWindows.h"
#include "Records.h"
#include "QVTestCollaborationHost.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QScreen>
#include <QAction>
#include <QLabel>
#include <QClipboard>
#include <QDialog>
#include <QTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

namespace {

class QVMainViewsTest : public QVMainWindowFixture
{
protected:
  void SetUp() override
  {
    // The base fixture is set up first, since the demo database is made on top of it. A fatal
    // failure in SetUp makes gtest skip the test body, so no test goes on without the database.
    QVMainWindowFixture::SetUp();
    ASSERT_TRUE(MakeDemoDatabase());
  }
};

// A right click on the status bar with Shift, Alt and Ctrl held shows the
// grid's filter text; any other click shows nothing.
TEST_F(QVMainViewsTest, TheStatusBarShowsTheGridsFilterTextToSupport)
{
  // Declared before the window and therefore destroyed after it: the window and the views both get
  // a pointer to this object. The other tests keep the same order.
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  // Drops whatever the start may have reported, so that the comparisons below see just what the
  // two clicks produce.
  Messages.clear();
  views->Grid()->SetFilterSQLText(QStringLiteral("from QV_CONTACT where CO_KEY > 7"));
  // The modifiers are the same for both clicks, so the button is the one difference between no
  // message and exactly one.
  QTest::mouseClick(window.statusBar(), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  QTest::mouseClick(window.statusBar(), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(Messages, QStringList{QStringLiteral("from QV_CONTACT where CO_KEY > 7")});
}

// Add Bookmark with several rows selected stores each of them, in the
// order they were selected; with none selected it stores nothing.
TEST_F(QVMainViewsTest, AddBookmarkStoresEverySelectedContact)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  TfrmMainGridEV *grid = views->Grid();
  ASSERT_GE(grid->Model()->rowCount(), 3);
  grid->gridMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QItemSelectionModel *selection = grid->gridMain->selectionModel();
  QAction *add = window.Commands()->Command(QStringLiteral("bbAddBookmark"));
  ASSERT_NE(add, nullptr);
  // Opens the settings anew on every call, so it sees what the command has just written and not a
  // list read earlier.
  const auto stored = [] {
    TQVRegRdr reg;
    return TQVBookmarks::Read(reg).L1;
  };

  selection->clearSelection();
  add->trigger();
  EXPECT_TRUE(stored().isEmpty());

  // The keys are noted before the command runs, from the same two rows that are selected below, 2
  // first and then 0.
  const QStringList keys{QString::number(grid->Model()->KeyAt(2)), QString::number(grid->Model()->KeyAt(0))};
  for (int row : {2, 0})
    selection->select(grid->gridMain->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  add->trigger();
  // Both lists are sorted, so the check is about which contacts are stored, without duplicates or
  // strangers. They sort as text, where "10" comes before "9", but that does no harm as both sides
  // are sorted alike.
  QStringList got = stored();
  got.sort();
  QStringList want = keys;
  want.sort();
  EXPECT_EQ(got, want);
}

// Goes through one whole session: prepared settings, the start, a turn through the pages and the
// close, after which the settings are read again.
TEST_F(QVMainViewsTest, TheContactViewListsTheContactsAndTheLayoutIsRemembered)
{
  {
    // The settings have to be in place before the window is built, because the start is what picks
    // them up. The inner scope ends this reader before the program makes its own.
    TQVMainRegRdr reg;
    reg.SetSearchOn(0); // a stored 0 sorts on the display name
    // The index -1 names no filter: the grid is expected to fall back to all contacts, and after
    // the close the stored index reads 0.
    reg.SetContactFilterIndex(-1);
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  TfrmMainGridEV *grid = views->Grid();
  EXPECT_EQ(views->DisplayMode(), mfdmQVGrid);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane"));
  EXPECT_EQ(grid->SearchOn(), mgsoDisplayName);
  EXPECT_EQ(grid->ContactFilter(), mgcfAll);
  EXPECT_TRUE(grid->Model()->HasQuery()) << grid->Model()->LastError().toStdString();
  EXPECT_GT(grid->Model()->rowCount(), 0);
  EXPECT_TRUE(grid->isVisible());
  // The picture is for a person to look at. The result of save() is not checked, so a folder that
  // cannot be written does not fail the test.
  window.grab().save(QStringLiteral("/tmp/qv_main_window_grid.png"));

  window.pcMain->setCurrentIndex(2);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane - Groups and Filters"));
  EXPECT_EQ(views->DisplayMode(), mfdmGF);
  window.pcMain->setCurrentIndex(4);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane - Call Lists"));
  // The window is left on page 0, and that is the page expected in the settings after the close,
  // although pages 2 and 4 were visited in between.
  window.pcMain->setCurrentIndex(0);
  // The position in the sort box is not the number that is stored: entry 2, the last name, is read
  // back as 3 below.
  grid->pedSort->setCurrentIndex(2);
  window.close();

  // A new reader, made after close() has run, so that it reflects what the finished session left
  // behind.
  TQVMainRegRdr reg;
  EXPECT_EQ(reg.MainViewIndex(), 0);
  EXPECT_EQ(reg.SearchOn(), 3);
  EXPECT_EQ(reg.ContactFilterIndex(), 0);
  EXPECT_GE(reg.FormHeight(), 335);
}

TEST_F(QVMainViewsTest, TheExtendedViewKeepsItsWidthAndTheHeightsOfItsShownSections)
{
  {
    TQVMainRegRdr reg;
    reg.SetQVEVWidth(260);
    reg.SetQVEVAddressHeight(120);
    reg.SetQVEVPhoneHeight(44);
    // Pairs a section with "1" for shown or "0" for hidden. Phone is hidden and so has no height
    // on the screen that could be saved; its stored 44 must come through the session untouched.
    TDblStrList order;
    order.Add(QStringLiteral("Phone"), QStringLiteral("0"));
    order.Add(QStringLiteral("Address"), QStringLiteral("1"));
    order.Add(QStringLiteral("Properties"), QStringLiteral("1"));
    TQVRegRdr().SetEVContactInfo(order);
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.resize(1000, 600);
  window.show();
  QCoreApplication::processEvents();
  TfrmMainGridEV *grid = views->Grid();
  EXPECT_EQ(grid->EVWidth(), 260);
  EXPECT_EQ(grid->pnlExtended->PanelHeight(evpAddr), 120);
  // Any height other than the stored 120 will do. With 120 again, the check after the close would
  // also pass if the window had written nothing.
  grid->pnlExtended->SetPanelHeight(evpAddr, 150);
  window.close();
  TQVMainRegRdr reg;
  EXPECT_EQ(reg.QVEVWidth(), 260);
  EXPECT_EQ(reg.QVEVAddressHeight(), 150);
  EXPECT_EQ(reg.QVEVPhoneHeight(), 44) << "a hidden section keeps its stored height";
}

TEST_F(QVMainViewsTest, TheWindowsCommandsActOnTheContactGrid)
{
  QList<int> opened;
  // The host is not handed to the window; constructing it is enough for the open command to reach
  // it. It is declared before the window so that it outlives it, and after the list its handler
  // writes to.
  QVTestShellHost host;
  host.OnOpenContact = [&opened](int aKey, const QString &, int) { opened << aKey; };
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  TfrmMainGridEV *grid = views->Grid();
  ASSERT_GT(grid->Model()->rowCount(), 0);
  // The open command acts on the grid's row, so selecting row 0 is what makes the key of row 0 the
  // expected one.
  grid->gridMain->selectRow(0);
  TQVMainCommands *commands = window.Commands();
  commands->Command(QStringLiteral("bbOpenContact"))->trigger();
  EXPECT_EQ(opened, QList<int>{grid->Model()->KeyAt(0)});

  commands->Command(QStringLiteral("bbSortLastName"))->trigger();
  EXPECT_EQ(grid->SearchOn(), mgsoLastName);
  QAction *ev = commands->Command(QStringLiteral("bbExtendedView"));
  // The two triggers below only toggle. They hide and then show the panel just when it starts out
  // shown, so the test stops here if it does not.
  ASSERT_TRUE(ev->isChecked());
  ev->trigger();
  EXPECT_FALSE(grid->pnlExtended->isVisible());
  ev->trigger();
  EXPECT_TRUE(grid->pnlExtended->isVisible());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  window.close();
}

// Schedule, assign and note commands of the contact view go to the
// collaboration object for the grid's contact; a form that is not part of
// the program says so.
TEST_F(QVMainViewsTest, TheEventCommandsOfTheContactViewReachTheCollaborationForms)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  TfrmMainGridEV *grid = views->Grid();
  ASSERT_GT(grid->Model()->rowCount(), 0);
  grid->gridMain->selectRow(0);
  // This sets program-wide state and not a member of the window. The object is built on the filler
  // of this test's data module, so it must not outlive that module.
  QVMainState().Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, datamod.DataFiller());
  QList<int> scheduled;
  TQVTestCollaborationHost host;
  // Only the task form gets a handler. The reminder command further down finds none, and has to
  // answer with the "not available" text instead of doing nothing.
  host.On.ShowScheduleTask = [&scheduled](int aKey) {
    scheduled << aKey;
    return true;
  };
  TQVMainCommands *commands = window.Commands();
  // Triggering a disabled QAction does nothing in Qt, so a command that is switched off would
  // otherwise show up only as a missing key further down.
  ASSERT_TRUE(commands->Command(QStringLiteral("bbScheduleTask"))->isEnabled());
  commands->Command(QStringLiteral("bbScheduleTask"))->trigger();
  EXPECT_EQ(scheduled, QList<int>{grid->Model()->KeyAt(0)});
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  commands->Command(QStringLiteral("bbNoteReminder"))->trigger();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().contains(TQVCollaboration::NotAvailableText())) << Messages.first().toStdString();
  // Released while the data module it was built on is still alive, and so that the next test does
  // not inherit it.
  QVMainState().Collaboration.reset();
  window.close();
}

TEST_F(QVMainViewsTest, MinimizingHidesEveryWindowOfTheProgramAndRestoringShowsThemAgain)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  // Two top-level windows without a parent, which the main window is never told about. Just one of
  // them is shown, which tells bringing back what was visible from showing everything there is.
  QWidget contact(nullptr, Qt::Window), closed(nullptr, Qt::Window);
  contact.show();
  QCoreApplication::processEvents();
  // Qt delivers the state change from within setWindowState, so the effect on the other windows
  // can be checked at once, without pumping events.
  window.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(contact.isVisible());
  window.setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(contact.isVisible());
  EXPECT_FALSE(closed.isVisible()) << "a window that was not shown stays hidden";
  // The activation of a second start restores them as well.
  window.setWindowState(Qt::WindowMinimized);
  // Called while the main window is still minimized, so it is this call that brings the contact
  // window back and not a change of state made by the test.
  views->RestoreAllForms();
  EXPECT_TRUE(contact.isVisible());
  window.close();
}

TEST_F(QVMainViewsTest, TheGroupAndCallListViewsShowTheirTreesAndRunTheirCommands)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  // Gives the first field of the first row as a number, or -1 if the statement fails or returns no
  // row. A broken query therefore cannot pass for a count of zero.
  auto count = [&datamod](const char *aSQL) {
    auto rows = datamod.DBConnection()->ExecuteSQL(QLatin1String(aSQL));
    return rows->ExecSuccess && rows->DataSet()->First() ? rows->DataSet()->Field(0).AsInteger() : -1;
  };
  // Two public groups with flag 0 and one call list with flag 2, added before either tree page is
  // opened. They guarantee the lower bounds checked below: at least two rows in the first tree and
  // one in the second.
  for (const char *sql :
       {"INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9001, "
        "'Golf Players', 'admin', 0, 'g9001')",
        "INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9002, "
        "'Trade Show', 'admin', 0, 'g9002')",
        "INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9003, "
        "'Spring Calls', 'admin', 2, 'g9003')"})
    ASSERT_TRUE(datamod.DBConnection()->ExecuteSQL(QLatin1String(sql))->ExecSuccess) << sql;
  // The public ones, and the private ones of the user the demo was made for.
  const QString creator = SQLQuotedStr(QVCreatorName());
  // Works out the expected row count in SQL, apart from the tree's own code. Groups with flag 2
  // are call lists and stay out of the sum. The one argument fills all places marked %1, and the
  // temporary Latin-1 text lives until count() has returned.
  const int groupsAndFilters =
      count(QStringLiteral("SELECT (SELECT COUNT(*) FROM QV_GROUPS WHERE GR_PRIVATE_FLAG = 0 OR "
                           "(GR_PRIVATE_FLAG = 1 AND GR_CREATOR = %1)) + "
                           "(SELECT COUNT(*) FROM QV_FILTER WHERE FI_PRIVATE_FLAG = 0 OR FI_CREATOR = %1)")
                .arg(creator)
                .toLatin1()
                .constData());

  window.pcMain->setCurrentIndex(2);
  TfrmGroupFilterList *tree = views->GroupFilterTree();
  EXPECT_TRUE(tree->isVisible());
  EXPECT_GE(groupsAndFilters, 2);
  EXPECT_EQ(tree->RowCount(), groupsAndFilters);
  // The total in the status bar follows the page on show, so here it has to be the number of rows
  // in the tree and not that of the contact grid.
  EXPECT_EQ(window.sbPanelTotal->text(), QStringLiteral("Total: ") + QString::number(groupsAndFilters));
  window.grab().save(QStringLiteral("/tmp/qv_main_window_groups.png"));
  // Refresh on this view fills the tree again; it is no longer "not available".
  tree->tlGroups->clear();
  window.Commands()->Command(QStringLiteral("bbRefresh"))->trigger();
  EXPECT_EQ(tree->RowCount(), groupsAndFilters);

  window.pcMain->setCurrentIndex(4);
  TfrmGroupList *callLists = views->CallListTree();
  EXPECT_TRUE(callLists->isVisible());
  EXPECT_TRUE(callLists->IsCallListList());
  EXPECT_GE(callLists->RowCount(), 1);
  // The call lists are counted whoever created them, unlike the private groups above, which count
  // for their creator alone.
  EXPECT_EQ(callLists->RowCount(), count("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_PRIVATE_FLAG = 2"));
  EXPECT_EQ(callLists->tlGroups->headerItem()->text(TfrmGroupList::tlcGroupDescription),
            QStringLiteral("Call List Name"));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  window.close();
}

// Adds contacts "Zz Search 001" to "Zz Search <n>", which sort after the
// demo's own, so that most of them lie beyond the first page of the grid.
void addSearchContacts(TQVDatamod &aDatamod, int aCount)
{
  // For i = 7 this adds key 70007 with the name "Zz Search 007" and the control value "zz70007".
  // Padding to three digits makes the order by name the same as the order by number up to 999,
  // which the search test builds on.
  for (int i = 1; i <= aCount; ++i) {
    const QString sql = QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                       "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, 'Zz Search %2', "
                                       "'2026-01-01 00:00:00', 1, 'zz%1', 0, 1)")
                            .arg(70000 + i)
                            .arg(i, 3, 10, QLatin1Char('0'));
    auto action = aDatamod.DBConnection()->ExecuteSQL(sql);
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on after it.
    ASSERT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
  }
}

// The total of a new result is counted once its first screen is painted,
// beside the window: the panel shows nothing until then, never a wrong
// number.
QString totalOnceShown(TfrmQVMain &aWindow)
{
  // Has to be called before the event loop gets a chance to deliver the count, since the panel
  // must still be empty here. The loop then waits in steps of 10 ms, up to about ten seconds, and
  // qWait lets events through meanwhile. If no total arrives, the empty text is returned and fails
  // the caller's comparison.
  EXPECT_TRUE(aWindow.sbPanelTotal->text().isEmpty()) << aWindow.sbPanelTotal->text().toStdString();
  for (int i = 0; i < 1000 && aWindow.sbPanelTotal->text().isEmpty(); ++i)
    QTest::qWait(10);
  return aWindow.sbPanelTotal->text();
}

TEST_F(QVMainViewsTest, TheStatusBarCountsTheSelectedRowsAndTheWholeResultOfTheContactViews)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  addSearchContacts(datamod, 250);
  TfrmMainGridEV *grid = views->Grid();
  QStringList counts;
  // Notes every statement holding "count(" in any case while the grid is refreshed, so a count
  // slipped into reading the first screen is caught with its SQL.
  QVSetStatementObserver(datamod.DBConnection(), [&counts](const QString &aSQL) {
    if (aSQL.contains(QLatin1String("count("), Qt::CaseInsensitive))
      counts << aSQL;
  });
  grid->RefreshGrid();
  // Taken off straight after the refresh: the count that comes later, once the screen is painted,
  // is wanted and must not be recorded. The handler also refers to a local list.
  QVSetStatementObserver(datamod.DBConnection(), {});
  // The first screen is read without counting the whole result.
  EXPECT_TRUE(counts.isEmpty()) << counts.join(QLatin1Char('\n')).toStdString();
  QStringList keys;
  ASSERT_TRUE(grid->AllKeys(keys));
  // The result has to be larger than one page, or the number of rows fetched so far could equal
  // the total and a panel showing the wrong one of the two would pass.
  ASSERT_GT(keys.size(), TQVGridModel::PageSize + 1);
  const QString total = QStringLiteral("Total: ") + QString::number(keys.size());
  EXPECT_EQ(totalOnceShown(window), total);
  // Starts from no selection, so the panel must go from 0 to 3. The rows 0, 2 and 5 do not touch,
  // and whole rows are selected, so neither ranges nor cells give the expected number.
  grid->gridMain->selectionModel()->clearSelection();
  EXPECT_EQ(window.sbPanelSelected->text(), QStringLiteral("Selected: 0"));
  for (int row : {0, 2, 5})
    grid->gridMain->selectionModel()->select(grid->gridMain->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(window.sbPanelSelected->text(), QStringLiteral("Selected: 3"));

  // The default view counts the members of the default group the demo
  // database gives a newcomer.
  const int group = TQVRegRdr().MSGDefaultGF();
  auto members = datamod.DBConnection()->ExecuteSQL(
      QStringLiteral("SELECT count(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1").arg(group));
  ASSERT_TRUE(members->ExecSuccess && members->DataSet()->First());
  const int memberCount = members->DataSet()->Field(0).AsInteger();
  // With an empty group the total would be 0, which would say little about whether the right rows
  // had been counted.
  ASSERT_GT(memberCount, 0);
  // Page 1 shows its contacts in the same display mode as page 0 but with another result, so the
  // old total has to disappear and a new one be counted.
  window.pcMain->setCurrentIndex(1);
  EXPECT_EQ(views->DisplayMode(), mfdmQVGrid);
  EXPECT_EQ(totalOnceShown(window), QStringLiteral("Total: ") + QString::number(memberCount));
  EXPECT_TRUE(window.sbPanelSelected->text().startsWith(QStringLiteral("Selected: ")));
  // A tree page has no selected contacts to count, so the panel goes blank instead of showing
  // "Selected: 0".
  window.pcMain->setCurrentIndex(2);
  EXPECT_TRUE(window.sbPanelSelected->text().isEmpty());
  window.close();
}

TEST_F(QVMainViewsTest, TheDatabasesFieldLabelsNameTheGridAndTheMenusOnEveryOpen)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  // The grid and the action are fetched once, before the loop. The new words must therefore reach
  // the existing objects, as the window is not built again between the rounds.
  TfrmMainGridEV *grid = views->Grid();
  QAction *fullAdd = window.Commands()->Command(QStringLiteral("bbNewPersonFullAdd"));
  // Looks the column up by field name on each call, so the check does not depend on where a column
  // stands after the database is opened again.
  auto header = [grid](const char *aField) {
    const int column = grid->Model()->FieldIndex(QLatin1String(aField));
    return grid->gridMain->model()->headerData(column, Qt::Horizontal).toString();
  };
  struct Words
  {
    const char *Person, *Company, *DisplayName, *LastName;
  };
  // The second set must replace the first, not the built-in words.
  for (const Words &w : {Words{"Individual", "Firm", "Known As", "Surname"},
                         Words{"Client", "Account", "Called", "Family Name"}}) {
    // Pairs an option code with the word stored under it. The checks below show where each word
    // ends up: in the sort box, a column header or a menu text.
    const std::pair<int, const char *> options[] = {
        {2001, w.Person}, {2002, w.Company}, {2106, w.DisplayName}, {2104, w.LastName}};
    // The row is deleted before it is inserted because its key is the code itself: in the second
    // round the row of the first is still there under the same key.
    for (const auto &[code, word] : options)
      for (const QString &sql : {QStringLiteral("DELETE FROM QV_OPTIONS WHERE OP_CODE = %1").arg(code),
                                 QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES "
                                                "(%1, 'Label', '%2', %1)")
                                     .arg(code)
                                     .arg(QLatin1String(word))})
        ASSERT_TRUE(datamod.DBConnection()->ExecuteSQL(sql)->ExecSuccess) << sql.toStdString();
    // Changing the table alone is not enough. The database is opened again and the window then
    // updated for it, in this order, before the new words are expected anywhere.
    ASSERT_TRUE(window.OpenRegisteredDatabase(TQVDemoDatabase::DatabaseName()));
    ASSERT_TRUE(window.UpdateForOpenedDb());
    EXPECT_EQ(grid->pedSort->itemText(0), QStringLiteral("Sort on ") + QLatin1String(w.DisplayName));
    EXPECT_EQ(grid->pedSort->itemText(2), QStringLiteral("Sort on ") + QLatin1String(w.LastName));
    EXPECT_EQ(grid->pedSort->itemText(3), QStringLiteral("Sort on ") + QLatin1String(w.Company));
    EXPECT_EQ(header("NA_DISPLAYNAME"), QLatin1String(w.DisplayName));
    EXPECT_EQ(header("NA_ORGANIZATIONNAME"), QLatin1String(w.Company));
    EXPECT_EQ(grid->pmGrid->findChild<QAction *>(QStringLiteral("pmiNewPerson"))->text(),
              QStringLiteral("New ") + QLatin1String(w.Person));
    // The command's text carries a mnemonic mark before the word and the popup menu's does not:
    // "New &Individual (Full Add)" here against "New Individual" above.
    EXPECT_EQ(fullAdd->text(), QStringLiteral("New &") + QLatin1String(w.Person) + QStringLiteral(" (Full Add)"));
  }
  window.close();
}

TEST_F(QVMainViewsTest, ADatabaseOpeningOnAnotherViewEnablesTheCommandsOfThatView)
{
  // Stored before the window exists, so the program starts on page 2 by itself. The test never
  // turns a page, which leaves it to the start to enable and disable the commands.
  TQVMainRegRdr().SetMainViewIndex(2);
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  // The lists below hold for this page alone, so on another page the test stops instead of
  // reporting each command as wrong.
  ASSERT_EQ(window.pcMain->currentIndex(), 2);
  EXPECT_EQ(views->DisplayMode(), mfdmGF);
  TQVMainCommands *commands = window.Commands();
  for (const char *off : {"bbDeleteContacts", "bbCopyContacts", "bbOpenContact", "bbNewPersonFullAdd"})
    EXPECT_FALSE(commands->Command(QLatin1String(off))->isEnabled()) << off;
  EXPECT_FALSE(commands->Menu(QStringLiteral("bsiBookmarks"))->menuAction()->isEnabled());
  for (const char *on : {"bbPrintGF", "bbMassEmailGF", "bbEmail"})
    EXPECT_TRUE(commands->Command(QLatin1String(on))->isEnabled()) << on;
  window.close();
}

// Keeps what the main window's commands asked of the other subsystems.
class TRecordingServices : public TQVListsHostNotAvailable
{
public:
  // Records the key and opens no window. Any other service asked for is left to the base class.
  bool ShowAddNewPhone(int aNAKey) override
  {
    PhoneKeys << aNAKey;
    return true;
  }
  QList<int> PhoneKeys;
};

TEST_F(QVMainViewsTest, CommentsPhoneCopyAndItemRightsRunOnTheGridAndTheTree)
{
  TRecordingServices services;
  // Registers a local object for the whole program. It is declared first so that it outlives the
  // window, and the registration is taken back at the end of the test.
  QVSetListsHost(&services);
  TQVDatamod datamod;
  TQVDatamodWindows ui;
  datamod.SetUI(&ui);
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  addSearchContacts(datamod, 3);
  TfrmMainGridEV *grid = views->Grid();
  grid->RefreshGrid();
  ASSERT_GT(grid->Model()->rowCount(), 2);
  grid->gridMain->selectRow(0);
  // Key and name are noted for row 0 before any command runs, as the values the commands are
  // measured against.
  const int key = grid->NAKey();
  const QString name = grid->Model()->Value(0, QStringLiteral("NA_DISPLAYNAME")).toString();
  TQVMainCommands *commands = window.Commands();

  // The comments window comes up for the current contact; it is cancelled.
  QString commentsCaption;
  // Queued before the command, because the modal dialog keeps trigger() from returning: the timer
  // fires inside the dialog's own event loop. If no dialog comes up, the caption stays empty and
  // the comparison below fails.
  QTimer::singleShot(0, &window, [&commentsCaption] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      commentsCaption = dialog->windowTitle();
      dialog->reject();
    }
  });
  commands->Command(QStringLiteral("bbViewComments"))->trigger();
  EXPECT_EQ(commentsCaption, QStringLiteral("Comments for ") + name);
  commands->Command(QStringLiteral("bbAddPhone"))->trigger();
  EXPECT_EQ(services.PhoneKeys, QList<int>{key});

  QApplication::clipboard()->clear();
  // Adds row 1 to row 0, which is still selected, as no flag clears the selection first. Both
  // names must then be in the copied text.
  grid->gridMain->selectionModel()->select(grid->gridMain->model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  commands->Command(QStringLiteral("bbCopyContacts"))->trigger();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(name)) << copied.toStdString();
  EXPECT_TRUE(copied.contains(grid->Model()->Value(1, QStringLiteral("NA_DISPLAYNAME")).toString()))
      << copied.toStdString();

  commands->Command(QStringLiteral("bbShowItemRights"))->trigger();
  // Exactly one message, which also means that the comments, phone and copy commands before it
  // reported nothing.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("Current user's access QV Item is:"))) << Messages.last().toStdString();
  // On the tree the focused group's rights.
  ASSERT_TRUE(datamod.DBConnection()
                  ->ExecuteSQL(QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, "
                                              "GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9001, 'Golf Players', 'admin', 0, "
                                              "'g9001')"))
                  ->ExecSuccess);
  // The page is opened after the insert, so the tree has at least one group to put the focus on.
  window.pcMain->setCurrentIndex(2);
  QTreeWidget *tree = views->GroupFilterTree()->tlGroups;
  ASSERT_GT(tree->topLevelItemCount(), 0);
  tree->setCurrentItem(tree->topLevelItem(0));
  commands->Command(QStringLiteral("bbShowItemRights"))->trigger();
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("Current user's access QV Item is:"))) << Messages.last().toStdString();
  window.close();
  // Takes the registration back before the recording object goes out of scope.
  QVSetListsHost(nullptr);
}

TEST_F(QVMainViewsTest, TypingSearchesTheWholeResultAndCtrlArrowsGoToTheNextAndPreviousMatch)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  addSearchContacts(datamod, 250);
  TfrmMainGridEV *grid = views->Grid();
  grid->RefreshGrid();
  QTableView *view = grid->gridMain;
  const int name = grid->Model()->FieldIndex(QStringLiteral("NA_DISPLAYNAME"));
  // Puts the current cell in the display name column of the first row, the point from which the
  // search has to find its way to rows far below.
  view->setCurrentIndex(view->model()->index(0, name));
  view->setFocus();
  auto current = [grid, view] {
    return grid->Model()->Value(view->currentIndex().row(), QStringLiteral("NA_DISPLAYNAME")).toString();
  };
  // "Zz Search 200" lies far beyond the rows the view fetched at first.
  QTest::keyClicks(view, QStringLiteral("zz search 2"));
  // The names are padded, so "2" after the blank first fits 200; 002 and 020 begin with 0. Typing
  // in lower case shows that case does not matter.
  EXPECT_EQ(current(), QStringLiteral("Zz Search 200"));
  // A letter that matches nothing is not taken.
  QTest::keyClicks(view, QStringLiteral("x"));
  EXPECT_EQ(current(), QStringLiteral("Zz Search 200"));
  // The refused "x" has left the search text at "zz search 2", so two steps lead from 200 over 201
  // to 202.
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(current(), QStringLiteral("Zz Search 202"));
  QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(current(), QStringLiteral("Zz Search 201"));
  // The first step goes from 201 to 200. The second finds nothing earlier that begins with the
  // text and must stay there, without wrapping round to 250.
  QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(current(), QStringLiteral("Zz Search 200")) << "no match before the first";
  // The search goes on from the current row.
  QTest::keyClicks(view, QStringLiteral("5"));
  // The text is now "zz search 25", and with 250 contacts added, 250 is the one name that fits it.
  // That is why the next step down has nowhere to go.
  EXPECT_EQ(current(), QStringLiteral("Zz Search 250"));
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(current(), QStringLiteral("Zz Search 250")) << "no match after the last";
  // Moving to a match has to replace the selection and not extend it, or commands would act on the
  // rows passed on the way.
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
  // Another key ends the search: the next letters start anew.
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  // Had the old text been kept, these letters would have been added to "zz search 25" and matched
  // nothing. Started anew, "01" skips 001 to 009, which begin with "00", and stops at 010.
  QTest::keyClicks(view, QStringLiteral("zz search 01"));
  EXPECT_EQ(current(), QStringLiteral("Zz Search 010"));
  window.close();
}

} // namespace

namespace {

// For tests that start the program more than once: the settings belong to the fixture and last
// from one start to the next, while each Run brings its own data module and window.
class MainWindowPlacementTest : public QVMainViewsTest
{
protected:
  // A main window on the demo database as the program builds it.
  struct Run
  {
    // The order of the members matters: they are initialised from top to bottom, and each takes
    // the address of those above it. On destruction the window goes before the data module.
    TQVDatamod Datamod;
    TfrmQVMain Window{&Datamod};
    TQVMainViews *Views = new TQVMainViews(&Window, &Datamod);
    Run()
    {
      Window.show();
      QCoreApplication::processEvents();
    }
  };
};

TEST_F(MainWindowPlacementTest, TheFirstWindowTakesThreeQuartersOfTheScreenAndLaterOnesWhereItWasLeft)
{
  QRect first, put;
  {
    Run run;
    // The area left free by panels and task bars, not the whole screen. On 1280 by 720 the first
    // window is expected at 960 by 540, in the middle.
    const QRect area = run.Window.screen()->availableGeometry();
    first = run.Window.geometry();
    EXPECT_EQ(first.size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
    EXPECT_EQ(first.center(), area.center());
    // Differs from the first placement in position and in size, 940 by 530 instead of 960 by 540
    // in that example, so a later start cannot pass by working out the default again.
    put = QRect(area.topLeft() + QPoint(40, 30), first.size() - QSize(20, 10));
    run.Window.setGeometry(put);
    QCoreApplication::processEvents();
    // Stops if the window system did not grant the rectangle, so that this is not taken for a
    // failure to restore it.
    ASSERT_EQ(run.Window.geometry(), put);
    run.Window.close();
  }
  // Several starts in a row, each storing its placement again at the close: a window that shifted
  // a little every time would give itself away here.
  for (int round = 1; round <= 3; ++round) {
    Run run;
    EXPECT_EQ(run.Window.geometry(), put) << "start " << round;
    run.Window.close();
  }
}

TEST_F(MainWindowPlacementTest, TheFourNumbersOfOlderSettingsPlaceTheWindow)
{
  QRect area;
  {
    Run run;
    area = run.Window.screen()->availableGeometry();
    run.Window.close();
  }
  // Replaces the settings after the first run, which served only to learn the screen area. What
  // that run stored about its placement is gone, and just the four numbers written below are left
  // to go by.
  fHive = std::make_shared<TQVMemoryHive>();
  QVRegistryHives::SetCurrentUser(fHive);
  // Four fifths of the area and not the default three quarters, 1024 by 576 instead of 960 by 540
  // on a 1280 by 720 area, so falling back to the default is noticed.
  const QRect stored(area.topLeft() + QPoint(20, 10), QSize(area.width() * 4 / 5, area.height() * 4 / 5));
  {
    TQVMainRegRdr reg;
    reg.SetFormLeftPosition(stored.left());
    reg.SetFormTopPosition(stored.top());
    reg.SetFormWidth(stored.width());
    reg.SetFormHeight(stored.height());
  }
  Run run;
  EXPECT_EQ(run.Window.geometry(), stored);
}

TEST_F(MainWindowPlacementTest, ColumnWidthsTheUserSetSurviveARestart)
{
  int display = -1, company = -1;
  {
    Run run;
    TfrmMainGridEV *grid = run.Views->Grid();
    ASSERT_TRUE(grid->Model()->HasQuery()) << grid->Model()->LastError().toStdString();
    display = grid->Model()->FieldIndex(QStringLiteral("NA_DISPLAYNAME"));
    company = grid->Model()->FieldIndex(QStringLiteral("NA_ORGANIZATIONNAME"));
    ASSERT_GE(display, 0);
    ASSERT_GE(company, 0);
    // As a drag on the header's divider does it.
    grid->gridMain->horizontalHeader()->resizeSection(display, 333);
    grid->gridMain->horizontalHeader()->resizeSection(company, 121);
    grid->RefreshGrid(); // a new result keeps them
    EXPECT_EQ(grid->gridMain->columnWidth(display), 333);
    run.Window.close();
  }
  // A second start on the same settings. The column numbers found in the first run are used again,
  // so the fields must come in the same order.
  Run run;
  TfrmMainGridEV *grid = run.Views->Grid();
  ASSERT_TRUE(grid->Model()->HasQuery());
  EXPECT_EQ(grid->gridMain->columnWidth(display), 333);
  EXPECT_EQ(grid->gridMain->columnWidth(company), 121);
  EXPECT_FALSE(grid->gridMain->isColumnHidden(company));
  // Resizing the window no longer shares the width out again.
  run.Window.resize(run.Window.size() + QSize(60, 0));
  // Lets the layout react to the new size before the width is read; without this the check could
  // look too early.
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->gridMain->columnWidth(display), 333);
}

TEST_F(MainWindowPlacementTest, ReopenedContactWindowsComeUpInFrontOfTheMainWindow)
{
  QString dbName;
  int key = -1;
  {
    Run run;
    // Both values are taken while the first run has the database open, for use after its window is
    // gone.
    dbName = QVRecords().CurrentDBName;
    key = run.Views->Grid()->Model()->KeyAt(0);
    run.Window.close();
  }
  ASSERT_FALSE(dbName.isEmpty());
  ASSERT_GE(key, 0);
  QVRecords().CurrentDBName = dbName;
  // Written once the first window has closed, so that nothing this run stores on its way out can
  // replace the list before the second start reads it.
  TQVRegRdr().SetReOpenContacts({QString::number(key)});
  std::vector<std::unique_ptr<QWidget>> opened;
  auto host = std::make_unique<QVTestShellHost>();
  // Stands in for opening a real contact window: it enters a plain one in the list of open windows
  // and shows it. The windows belong to the vector, which is declared before the host so that the
  // handler never outlives it.
  host->OnOpenContact = [&opened](int aKey, const QString &, int) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("contact %1").arg(aKey));
    QVOpenWindowLists().ContactList->AddContact(aKey, window.get());
    window->show();
    opened.push_back(std::move(window));
  };
  {
    Run run;
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), 1u);
    // The main window is shown during the same start, so being opened is not enough: the contact
    // window must be the active one once the events have settled.
    EXPECT_EQ(QApplication::activeWindow(), opened.front().get());
    // Removes the handler before the main window closes, so the close cannot add another window to
    // the vector.
    host.reset();
    run.Window.close();
  }
}

} // namespace
