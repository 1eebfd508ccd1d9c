/*
 * Drives group windows through their commands, the group box and simulated drops, and compares
 * caption, grid and messages with the membership rows in the database. SetUp creates the global
 * list of open group windows and installs a host that leads open and front requests to the
 * program's free functions. Each window has an entry in that list under its group key, which is
 * how the tests tell a fronted window from a second one. The base fixture supplies Sales (201,
 * holding contact 101), Partners (202, empty) and the private group Mine (203).
 */
#include "QVRecordingHelpViewer.h"
#include "GroupView.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "QVContactDragData.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "QVGroupManager.h"
#include "QVGroupWindowFixture.h"
#include "QVOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

// The group and call-list windows as the program's lists host opens them.
class TGroupWindowsHost : public TQVListsHostNotAvailable
{
public:
  // The :: prefix reaches the free function of the same name; without it the method would call
  // itself. The window it returns is not needed here, since the hook returns nothing.
  void OpenGroupView(int aGRKey) override { ::OpenGroupView(aGRKey); }
  bool FrontGroupView(int aGRKey) override { return ::FrontGroupView(aGRKey); }
  void OpenCallListView(int aCLKey) override { ::OpenCallListView(aCLKey); }
  bool FrontCallListView(int aCLKey) override { return ::FrontCallListView(aCLKey); }
};

// The group window opened as the program opens it, with the program's
// list of open group windows.
class GroupView : public QVGroupWindowTest
{
protected:
  void SetUp() override
  {
    QVGroupWindowTest::SetUp();
    // The base SetUp can skip or fail without ending this function, and then neither list nor host
    // may be set up.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVOpenWindowLists().GroupList = new TGlbGroupList;
    QVSetListsHost(&fHost);
  }
  void TearDown() override
  {
    // CloseAll comes before the delete because closing a window takes its entry out of this list,
    // which must still exist then.
    if (TGlbGroupList *list = QVOpenWindowLists().GroupList) {
      list->CloseAll();
      delete list;
      QVOpenWindowLists().GroupList = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVSetListsHost(nullptr);
    QVGroupWindowTest::TearDown();
  }

  TGroupWindowsHost fHost;

  TfrmGroupView *open(int aGRKey)
  {
    // This makes a new window on every call, even for a group that already has one;
    // QVListWindows::OpenOrFrontGroup is the way that reuses an open window.
    TfrmGroupView *window = OpenGroupView(aGRKey);
    QCoreApplication::processEvents();
    return window;
  }

  // Drops drag data on the window's grid as a drag from another window.
  static bool drop(TfrmGroupView *aWindow, const QMimeData *aData)
  {
    // An item view gets its drag and drop events through its viewport, so they are sent there and
    // not to the table itself.
    QWidget *viewport = aWindow->Grid()->gridMain->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Qt delivers no drop to a widget that refused the drag on entry, so the simulation stops here
    // too.
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    return dropped.isAccepted();
  }
};

TEST_P(GroupView, TheCaptionCountsTheMembersAndGrowsWithADrop)
{
  struct Case
  {
    int Key;
    const char *Caption;
  } cases[] = {{202, "Group \"Partners\" Contains 0 Contact"}, {201, "Group \"Sales\" Contains 1 Contact"}};
  // The expected captions use the singular for both 0 and 1; the plural starts at 2, as the drop
  // below shows.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Caption);
    TfrmGroupView *window = open(c.Key);
    EXPECT_EQ(window->windowTitle(), QLatin1String(c.Caption));
    // section('"', 1, 1) takes the text between the first two quotes, so the caption with
    // "Partners" yields Partners, which the group box must show as well.
    EXPECT_EQ(window->pedGroups->currentText(), QString::fromUtf8(c.Caption).section('"', 1, 1));
  }
  TfrmGroupView *sales = open(201);
  sales->resize(735, 580);
  // The drop events only borrow the data, so the test owns it and frees it.
  std::unique_ptr<QMimeData> ben(QVNewContactKeysMimeData({102}));
  ASSERT_TRUE(drop(sales, ben.get()));
  // Contact 101 was a member already and 102 joins it; the database, the caption and the grid must
  // all agree on two.
  EXPECT_EQ(Members(201), (QList<int>{101, 102}));
  EXPECT_EQ(sales->windowTitle(), QStringLiteral("Group \"Sales\" Contains 2 Contacts"));
  EXPECT_EQ(sales->Grid()->Model()->rowCount(), 2);
  sales->grab().save(QStringLiteral("/tmp/qv_group_view.png"));
  // Rows dragged within the window itself are members already.
  QMimeData text;
  // The text reads like a contact key, but it is not the data QVNewContactKeysMimeData makes, so
  // the window must refuse it, and without a message.
  text.setText(QStringLiteral("103"));
  EXPECT_FALSE(drop(sales, &text));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(GroupView, RemovesTheSelectedMembersAfterAskingOnce)
{
  // The memberships go in before the window opens, so it counts three from the start.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(2, 202, 101, 'v2')"),
                        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(3, 202, 102, 'v3')"),
                        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(4, 202, 103, 'v4')")});
  TfrmGroupView *window = open(202);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Group \"Partners\" Contains 3 Contacts"));
  QTableView *grid = window->Grid()->gridMain;
  // The question below counts three contacts, which needs a selection mode that allows more than
  // one row.
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->selectAll();
  window->RemoveFromGroupClick();
  // The whole list is compared, so a second question, such as one for each contact, would fail the
  // test.
  EXPECT_EQ(Messages, QStringList{"There are 3 contacts selected to be removed from the \"Partners\" group.  Would "
                                  "you like to continue?"});
  EXPECT_EQ(Members(202), QList<int>{});
  // Contact 101 belonged to both groups; removing it from Partners must leave its place in Sales.
  EXPECT_EQ(Members(201), QList<int>{101});
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Group \"Partners\" Contains 0 Contact"));
}

// A statement that fails while members are added or removed is reported
// with the database's error, never as a missing right.
TEST_P(GroupView, FailedStatementsAreReportedAsErrorsNotAsMissingRights)
{
  // The window loads its row before the triggers exist; they block only inserts and deletes, so
  // reading still works afterwards.
  TfrmGroupView *sales = open(201);
  ASSERT_EQ(sales->Grid()->Model()->rowCount(), 1);
  // The database refuses every change of membership with its own text.
  QStringList refuse;
  // Makes one trigger for each operation, for example TR_LOCK_INSERT for INSERT. The engines raise
  // errors in different ways, but all with the same text, so the checks below are shared.
  for (const char *when : {"INSERT", "DELETE"}) {
    const QString name = QStringLiteral("TR_LOCK_%1").arg(QLatin1String(when));
    switch (GetParam()) {
    case QVTestEngine::SQLite:
      refuse << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON QV_GROUP_NAME BEGIN SELECT RAISE(ABORT, "
                               "'membership is locked'); END")
                    .arg(name, QLatin1String(when));
      break;
    case QVTestEngine::PostgreSQL:
      // A PostgreSQL trigger calls a function, and this loop creates it on both passes; without OR
      // REPLACE the second pass would fail because it already exists.
      refuse << QStringLiteral("CREATE OR REPLACE FUNCTION qv_lock_membership() RETURNS trigger AS $$ BEGIN RAISE "
                               "EXCEPTION 'membership is locked'; END $$ LANGUAGE plpgsql")
             << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON QV_GROUP_NAME FOR EACH ROW EXECUTE FUNCTION "
                               "qv_lock_membership()")
                    .arg(name, QLatin1String(when));
      break;
    case QVTestEngine::MariaDB:
      refuse << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON QV_GROUP_NAME FOR EACH ROW SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'membership is locked'")
                    .arg(name, QLatin1String(when));
      break;
    }
  }
  QVTestExec(NewCon(), refuse);
  // If a trigger could not be created, the changes below would succeed and the test would prove
  // nothing, so it stops here.
  ASSERT_FALSE(HasFailure());

  QTableView *grid = sales->Grid()->gridMain;
  grid->setCurrentIndex(sales->Grid()->Model()->index(0, 0));
  grid->selectRow(0);
  Messages.clear();
  sales->RemoveFromGroupClick();
  std::unique_ptr<QMimeData> ben(QVNewContactKeysMimeData({102}));
  // The result of the drop is left aside; the messages and the unchanged membership decide the
  // test.
  drop(sales, ben.get());

  const QString joined = Messages.join(QStringLiteral("\n--\n"));
  for (const char *start : {"1 of the contacts could not be removed from the \"Sales\" group, because the database "
                            "reported an error:\n\n",
                            "1 of the contacts could not be added to the \"Sales\" group, because the database "
                            "reported an error:\n\n"}) {
    // Only the start of the message is compared, because each engine may put its own words around
    // the trigger's text.
    const auto hit = std::find_if(Messages.begin(), Messages.end(),
                                  [start](const QString &aText) { return aText.startsWith(QLatin1String(start)); });
    ASSERT_NE(hit, Messages.end()) << start << "\n" << joined.toStdString();
    // The database's own text follows.
    EXPECT_TRUE(hit->contains(QStringLiteral("membership is locked"))) << joined.toStdString();
  }
  EXPECT_FALSE(joined.contains(QStringLiteral("has not been given access"))) << joined.toStdString();
  // Neither change went through: 101 was not removed and 102 was not added.
  EXPECT_EQ(Members(201), QList<int>{101});
}

TEST_P(GroupView, OneWindowPerGroupFromTheTreesAndEachLeavesOnlyItsOwnEntry)
{
  TGlbGroupList *list = QVOpenWindowLists().GroupList;
  QVListWindows::OpenOrFrontGroup(201);
  QVListWindows::OpenOrFrontGroup(201);
  ASSERT_EQ(list->Count(), 1);
  // A QPointer turns null when its widget is deleted, so the comparison further down also shows
  // that the first window is still alive.
  QPointer<QWidget> first = list->Window(0);
  // The picker's Open Group makes a second window of the same group.
  QPointer<TfrmGroupView> second = open(201);
  ASSERT_EQ(list->Count(), 2);
  // With two entries for 201 the lookup gives the earlier one.
  EXPECT_EQ(list->FindGroup(201), 0);
  second->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(list->Count(), 1);
  // Both entries had the same key, so removing by key would have hit index 0, the first window.
  // The one left must be that first window, which means a closing window finds its entry by itself
  // and not by its group.
  EXPECT_EQ(list->Window(list->FindGroup(201)), first.data());
  // Switching the group moves the window's entry to the new key.
  auto *window = static_cast<TfrmGroupView *>(first.data());
  const int partners = window->pedGroups->findData(202);
  window->pedGroups->setCurrentIndex(partners);
  // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
  // user, so the test emits it.
  Q_EMIT window->pedGroups->activated(partners);
  EXPECT_EQ(list->FindGroup(201), -1);
  EXPECT_EQ(list->FindGroup(202), 0);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Group \"Partners\" Contains 0 Contact"));
}

// A public and a private group whose names differ only in case are two
// groups: the box switches to the one picked.
TEST_P(GroupView, TheGroupBoxSwitchesToThePickedGroupAmongNamesThatDifferOnlyInCase)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (204, 'VIP', 'admin', 0, 'g204')"),
                        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (205, 'vip', 'tester', 1, 'g205')"),
                        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(2, 205, 102, 'v2')")});
  TQVDBDataFiller *filler = Module->DataFiller();
  // The groups were added by SQL, so the group manager is loaded again before a window fills its
  // box from them.
  ASSERT_TRUE(filler->GroupManager()->LoadFromFiller(filler));
  TGlbGroupList *list = QVOpenWindowLists().GroupList;
  TfrmGroupView *window = open(201);
  QAction *priv = window->findChild<QAction *>(QStringLiteral("bbPrivate"));
  ASSERT_TRUE(priv);
  struct Case
  {
    int Key;
    bool Private;
    const char *Caption;
  } cases[] = {{205, true, "Group \"vip\" Contains 1 Contact"}, {204, false, "Group \"VIP\" Contains 0 Contact"},
               {205, true, "Group \"vip\" Contains 1 Contact"}};
  // The order 205, 204, 205 crosses the case difference both ways. A lookup by name that ignored
  // case would settle on the wrong group at some step, which would show in the key, the private
  // flag or the count of 1 against 0.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Key);
    const int index = window->pedGroups->findData(c.Key);
    ASSERT_GE(index, 0);
    window->pedGroups->setCurrentIndex(index);
    Q_EMIT window->pedGroups->activated(index);
    // There is one window only, so its entry stays at index 0 while its key changes.
    EXPECT_EQ(list->FindGroup(c.Key), 0);
    EXPECT_EQ(priv->isChecked(), c.Private);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.Caption));
  }
}

TEST_P(GroupView, AGroupThatIsGoneIsReportedAndShowsNothing)
{
  // No group has key 999, yet the window is still created; it reports the missing group once and
  // counts no contacts.
  TfrmGroupView *window = open(999);
  EXPECT_EQ(Messages, QStringList{"This group appears to be invalid or has been deleted.  You should refresh the "
                                  "group list or reopen Quorvane."});
  EXPECT_EQ(window->ContactCount(), 0);
}

TEST_P(GroupView, ThePrivateButtonShowsWhatTheGroupIsAfterTheToggle)
{
  TfrmGroupView *window = open(203);
  QAction *priv = window->findChild<QAction *>(QStringLiteral("bbPrivate"));
  ASSERT_TRUE(priv);
  EXPECT_TRUE(priv->isChecked());
  // The trigger has already flipped the button when the question comes, so answering No must check
  // it again.
  Prompts.Answers = {TQVModalResult::mrNo};
  priv->trigger();
  EXPECT_TRUE(priv->isChecked());
  Prompts.Answers = {TQVModalResult::mrYes};
  priv->trigger();
  EXPECT_FALSE(priv->isChecked());
  // The flag is read from the database, since the button alone would not show that the change was
  // stored.
  auto type = NewCon().ExecuteSQL(QStringLiteral("SELECT GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_KEY = 203"));
  ASSERT_TRUE(type->ExecSuccess && type->DataSet()->First());
  EXPECT_EQ(type->DataSet()->Field(0).AsInteger(), 0);
}

TEST_P(GroupView, TheOptionsDialogNamesGroupsAndFiltersThroughThePickers)
{
  EXPECT_EQ(GroupNameOfKey(201), QStringLiteral("Sales"));
  EXPECT_EQ(GroupNameOfKey(999), QString());
  EXPECT_EQ(DefaultGroupFilterName(dgfmGroup, 203), QStringLiteral("Mine"));
  EXPECT_EQ(DefaultGroupFilterName(dgfmFilter, 301), QStringLiteral("Leads"));
  // 201 is a group, so asking for it as a filter gives an empty name: the mode decides where the
  // key is looked up.
  EXPECT_EQ(DefaultGroupFilterName(dgfmFilter, 201), QString());
}

TEST_P(GroupView, F1OpensTheGroupWindowsOwnPage)
{
  QVRecordingHelpViewer viewer;
  // The router is given the recording viewer, so the page it opens ends up in Pages. The viewer is
  // declared first and therefore outlives the router that points to it.
  THTMLhelpRouter router(&viewer);
  TfrmGroupView *window = open(201);
  QAction *contents = nullptr;
  // The action is found by its shortcut and triggered directly, so the test does not depend on
  // which window has the keyboard focus.
  for (QAction *a : window->findChildren<QAction *>())
    if (a->shortcut() == QKeySequence(Qt::Key_F1))
      contents = a;
  ASSERT_NE(contents, nullptr);
  contents->trigger();
  EXPECT_EQ(viewer.Pages, QStringList{QStringLiteral("Groups and Filters.htm")});
}

// Without this line the TEST_P bodies above would be compiled but not run.
QV_INSTANTIATE_ENGINE_TEST(GroupView);

} // namespace
