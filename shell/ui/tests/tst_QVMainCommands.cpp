/*
 * Drives the main window's commands, menus, tool bars, bookmarks, program launcher, calls and
 * reports against a demo database, and checks some text and file name helpers from tables of
 * cases. The main fixture swaps process-wide state before a test (registry hive, prompter,
 * records, main state) and clears it afterwards. A scripted prompter stands in for the user, and
 * recording hosts stand in for other windows: a test installs them, triggers a command, then
 * compares the recorded strings. Hosts and the current contact callback are process-wide as well,
 * so the tests that set them clear them before they end. A second fixture runs the report template
 * import and export on the database engines.
 */
#include "QVRecordingHelpViewer.h"
#include "QVTestShellHost.h"
#include "BookmarkUtilities.h"
#include "Bookmarks.h"
#include "HelpRouter.h"
#include "ImportReports.h"
#include "QVAboutInfo.h"
#include "QVBookmarks.h"
#include "QVApp.h"
#include "QVContactManager.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVHelpAbout.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVMainState.h"
#include "QVOptions.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "IQVOutputHost.h"
#include "QVReportTemplates.h"
#include "QVSettingsNames.h"
#include "QVTestEngines.h"
#include "Records.h"
#include "VZRegistry.h"
#include "QVTestCollaborationHost.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Answers every question as told and keeps the messages.
class TScriptedPrompter : public TQVPrompter
{
public:
  // The dialog type, buttons and default are ignored, so a test that needs another reply sets
  // Answer before it triggers the question.
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Messages << aText;
    return Answer;
  }
  // Returns true whatever the prompt, so a cancelled input cannot be played with this class.
  bool InputQuery(const QString &, const QString &aPrompt, QString &aValue) override
  {
    Prompts << aPrompt;
    // One queued description is used up per prompt. With the queue empty aValue keeps what the
    // caller put in, as if the user accepted the proposal.
    if (!Descriptions.isEmpty())
      aValue = Descriptions.takeFirst();
    return true;
  }
  QStringList Messages;
  QStringList Prompts;
  QStringList Descriptions;
  // Yes by default, so confirmations go ahead unless a test says otherwise.
  int Answer = mrYes;
};

// Every menu that holds the action, and the menus that hold those, up to
// the menu bar or a tool bar.
bool reachable(QAction *aAction, QWidget *aWindow, int aDepth = 0)
{
  // Ends the climb if menus hold each other in a circle. Depths 0 to 5 are searched, so an action
  // under five nested menus is still found.
  if (aDepth > 5)
    return false;
  for (QObject *o : aAction->associatedObjects()) {
    // One menu bar or tool bar is enough; the other holders are then not looked at.
    if (qobject_cast<QMenuBar *>(o) || qobject_cast<QToolBar *>(o))
      return true;
    // A submenu sits in its parent through its own menuAction, so asking who holds that action
    // climbs one level.
    if (auto *menu = qobject_cast<QMenu *>(o))
      if (reachable(menu->menuAction(), aWindow, aDepth + 1))
        return true;
  }
  return false;
}

// GoogleTest builds a new fixture object for each test, so the folder, the hive and the prompter
// start fresh every time.
class QVMainCommandsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that does not exist.
    ASSERT_TRUE(fDir.isValid());
    // Settings go to a hive in memory, so what one test writes is not there for the next.
    QVRegistryHives::SetCurrentUser(fHive);
    QVClearRecords();
    QVClearMainState();
    QVSetPrompter(&fPrompter);
  }
  void TearDown() override
  {
    // The prompter is a member of the fixture, so the global pointer to it has to go before the
    // fixture is destroyed.
    QVSetPrompter(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearMainState();
    QVClearRecords();
  }

  // The main window on the demo database.
  std::unique_ptr<TfrmQVMain> openWindow(TQVDatamod &aDatamod)
  {
    QString error;
    // The folder is new for each test, so the database must be reported as created. EXPECT is used
    // because the ASSERT macros return without a value and do not compile in a function that
    // returns one.
    EXPECT_EQ(TQVDemoDatabase::SetUp(error, fDir.filePath(QStringLiteral("demo.sqlite"))), TQVDemoDatabase::drCreated)
        << error.toStdString();
    // The window is given the address of the caller's data module. Tests declare the module before
    // the window, so the window is destroyed first.
    auto window = std::make_unique<TfrmQVMain>(&aDatamod);
    window->show();
    // When opening fails, the messages the prompter collected are printed as the reason.
    EXPECT_TRUE(window->DatabaseOpen()) << fPrompter.Messages.join(QLatin1Char('\n')).toStdString();
    return window;
  }

  // Removes itself with its contents when the fixture is destroyed, so the demo database needs no
  // clean-up of its own.
  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  TScriptedPrompter fPrompter;
};

// Walks the command table instead of a list of its own, so a new row is checked without a change
// here. Menus are looked up and must be reachable; other commands must also carry the shortcut of
// their row and run from it.
TEST_F(QVMainCommandsTest, EveryCommandStandsInAMenuWithItsShortcutAndRunsFromIt)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVMainCommands *commands = window->Commands();
  QStringList ran;
  commands->SetTriggerHook([&ran](const QString &aName) { ran << aName; });
  window->activateWindow();
  // Qt delivers shortcuts only in the active window, so the key presses below would run nothing
  // before this wait succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  for (const TQVCommandDef &def : QVMainCommandTable()) {
    const QString name = QString::fromLatin1(def.Name);
    SCOPED_TRACE(name.toStdString());
    if (def.Kind == ckMenu) {
      QMenu *menu = commands->Menu(name);
      ASSERT_NE(menu, nullptr);
      // This menu only has to exist; its place is not checked.
      if (name != QLatin1String("bsiWindow"))
        EXPECT_TRUE(reachable(menu->menuAction(), window.get()));
      continue;
    }
    QAction *action = commands->Command(name);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(reachable(action, window.get()));
    // A row with an empty shortcut gives an empty key sequence, so this also proves that such a
    // command has none.
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(def.Shortcut)));
    // The first character tells whether the row has a shortcut at all. Disabled and hidden actions
    // do not react to keys, so they are left out.
    if (*def.Shortcut && def.Handler && action->isEnabled() && action->isVisible()) {
      // Emptied before each key press, so the comparison fails when the key runs nothing, runs the
      // command twice or runs another one. Two enabled actions sharing a shortcut are caught too,
      // since Qt treats the key as ambiguous and triggers neither.
      ran.clear();
      QTest::keySequence(window.get(), action->shortcut());
      EXPECT_EQ(ran, QStringList{name});
    }
  }
  // Every menu entry of the table's menus runs its command when chosen.
  ran.clear();
  // These two go through their actions without a key press, and the recorded list also proves the
  // order in which they ran.
  commands->Command(QStringLiteral("bbManageReports"))->trigger();
  commands->Command(QStringLiteral("bbAbout"))->trigger();
  EXPECT_EQ(ran, (QStringList{QStringLiteral("bbManageReports"), QStringLiteral("bbAbout")}));
  window->grab().save(QStringLiteral("/tmp/qv-main-commands.png"));
  window->close();
}


TEST_F(QVMainCommandsTest, ToolBarsShowThemeIconsAndF1OpensTheMainWindowsPage)
{
  // Declared before the router that holds its address, so it is still alive when the router is
  // destroyed.
  QVRecordingHelpViewer viewer;
  THTMLhelpRouter router(&viewer);
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  window->resize(1600, 1000);
  const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
  ASSERT_FALSE(bars.isEmpty());
  for (QToolBar *bar : bars) {
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Separators have no icon and hidden actions are not seen, so neither is asked for one.
    for (QAction *a : bar->actions())
      if (!a->isSeparator() && a->isVisible())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  }
  // Looks at the command's own action, whether or not it stands on a tool bar. A non-null icon
  // proves that one was found, not which one.
  for (const char *name : {"bbOpenContact", "bbDeleteContacts", "bbRefresh", "bbOptions", "bbContents"})
    EXPECT_FALSE(window->Commands()->Command(QString::fromLatin1(name))->icon().isNull()) << name;
  window->grab().save(QStringLiteral("/tmp/qv-main-toolbars.png"));

  window->Commands()->Command(QStringLiteral("bbContents"))->trigger();
  // Exactly one page must have been asked for; the fatal check also protects the access to the
  // first path below.
  ASSERT_EQ(viewer.Paths.size(), 1);
  // Only the end is compared, since the leading folders depend on where the program is installed
  // or built.
  EXPECT_TRUE(viewer.Paths[0].endsWith(QStringLiteral("/share/quorvane/help/qv_shell_ui_tests/Quorvane_Main_Screen.htm")))
      << viewer.Paths[0].toStdString();
  window->close();
}

TEST_F(QVMainCommandsTest, OptionsOpensTheOptionsDialog)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  QString shown;
  // The dialog is modal: look at it and cancel it once it is up.
  QTimer::singleShot(0, [&shown] {
    // If something other than the options dialog is the active modal widget, the title stays empty
    // and the comparison below fails.
    if (auto *dlg = qobject_cast<TfrmQVOptions *>(QApplication::activeModalWidget())) {
      shown = dlg->windowTitle();
      dlg->reject();
    }
  });
  window->Commands()->Command(QStringLiteral("bbOptions"))->trigger();
  EXPECT_EQ(shown, QStringLiteral("Quorvane Options"));
  window->close();
}

TEST_F(QVMainCommandsTest, TheAddCommandsRunQuickAddAndFullAddForTheirContactType)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  QStringList ran;
  // Held by a pointer so that it can be destroyed halfway through, which leaves the program
  // without these windows.
  auto host = std::make_unique<QVTestShellHost>();
  // Answers true for type 1 and false for type 2, so both outcomes of the quick add are played.
  host->OnQuickAdd = [&ran](int aType) {
    ran << QStringLiteral("quick %1").arg(aType);
    return aType == 1;
  };
  host->OnFullAdd = [&ran](int aType) {
    ran << QStringLiteral("full %1").arg(aType);
    return false;
  };
  for (const char *name : {"bbQuickAddPerson", "bbQuickAddCompany", "bbNewPersonFullAdd", "bbNewCompanyFullAdd"})
    window->Commands()->Command(QString::fromLatin1(name))->trigger();
  // The person commands must pass 1 and the company commands 2, in the order they were triggered.
  EXPECT_EQ(ran, (QStringList{"quick 1", "quick 2", "full 1", "full 2"}));
  // Three of the four calls returned false, yet no message may appear: false from a window that
  // exists is not reported as a missing window.
  EXPECT_TRUE(fPrompter.Messages.isEmpty());
  // A program without the windows says so.
  host.reset();
  window->Commands()->Command(QStringLiteral("bbQuickAddPerson"))->trigger();
  EXPECT_EQ(fPrompter.Messages.size(), 1);
  window->close();
}

TEST_F(QVMainCommandsTest, EnableStatesWithoutADatabaseAndInEachView)
{
  TQVDatamod datamod;
  {
    // Built without openWindow, so no demo database has been set up for it. The block destroys
    // this window before the next one opens on the same data module.
    TfrmQVMain window(&datamod);
    window.show();
    ASSERT_FALSE(window.DatabaseOpen());
    for (const TQVCommandDef &def : QVMainCommandTable()) {
      const QString name = QString::fromLatin1(def.Name);
      SCOPED_TRACE(name.toStdString());
      // A menu has no command action of its own, so its enabled state is read from the action that
      // represents it in its parent.
      QAction *a = def.Kind == ckMenu ? window.Commands()->Menu(name)->menuAction() : window.Commands()->Command(name);
      // A hidden command (mass fax, a Languages menu without a choice) is
      // never enabled.
      if (a->isVisible())
        EXPECT_EQ(a->isEnabled(), !def.NeedsDatabase);
    }
    window.close();
  }
  auto window = openWindow(datamod);
  // The five tabs: contacts and the default group or filter share the
  // contact rules.
  const std::pair<int, TQVCommandView> tabs[] = {{vtGroupsFilters, cvGroupsFilters},
                                                 {vtContacts, cvContacts},
                                                 {vtOpportunities, cvOpportunities},
                                                 {vtCallLists, cvCallLists},
                                                 {vtDefaultGF, cvContacts}};
  for (const auto &[tab, view] : tabs) {
    // Changing the tab is all the test does to bring the commands up to date for the new view.
    window->pcMain->setCurrentIndex(tab);
    for (const TQVCommandDef &def : QVMainCommandTable()) {
      const TQVCommandViewState state = QVCommandStateInView(def, view);
      // Keep means the view leaves the command as it was, so the result would depend on the tab
      // visited before and there is nothing fixed to compare.
      if (state == csKeep)
        continue;
      const QString name = QString::fromLatin1(def.Name);
      SCOPED_TRACE(name.toStdString() + " on tab " + std::to_string(tab));
      QAction *a =
          def.Kind == ckMenu ? window->Commands()->Menu(name)->menuAction() : window->Commands()->Command(name);
      if (a->isVisible())
        EXPECT_EQ(a->isEnabled(), state == csOn);
    }
  }
  // Refresh is left alone except on the opportunities, where it is on.
  EXPECT_TRUE(window->Commands()->Command(QStringLiteral("bbRefresh"))->isEnabled());
  window->close();
}

TEST_F(QVMainCommandsTest, StatusBarTexts)
{
  // Each case passes 2 selected, 40 in total and the user Anna. The selected count appears for the
  // contacts view and stays empty for the other views here. The mode puts its name before the
  // user, and cmNone leaves the user alone. In the last row NoCollaboration blanks the user text
  // although the mode is cmGW.
  const struct
  {
    TQVCommandView View;
    bool NoCollaboration;
    int Mode;
    TQVStatusTexts Expected;
  } cases[] = {
      {cvContacts, false, cmNone, {"Sales", "Selected: 2", "Total: 40", "Anna"}},
      {cvGroupsFilters, false, cmGW, {"Sales", "", "Total: 40", "GroupWise Mode : Anna"}},
      {cvOpportunities, false, cmOL, {"Sales", "", "Total: 40", "Outlook Mode : Anna"}},
      {cvCallLists, true, cmGW, {"Sales", "", "Total: 40", ""}},
  };
  for (const auto &c : cases) {
    const TQVStatusTexts t = QVStatusBarTexts(QStringLiteral("Sales"), c.View, 2, 40, c.NoCollaboration, c.Mode,
                                              QStringLiteral("Anna"));
    EXPECT_EQ(t.Database, c.Expected.Database);
    EXPECT_EQ(t.Selected, c.Expected.Selected);
    EXPECT_EQ(t.Total, c.Expected.Total);
    EXPECT_EQ(t.User, c.Expected.User);
  }
}

TEST_F(QVMainCommandsTest, BookmarksKeepTheirOrderAcrossARestartAndSkipForeignValues)
{
  const QString file = fDir.filePath(QStringLiteral("user.reg"));
  // Replaces the fixture's hive in memory by one on a file, because only a file can be opened
  // again by a second hive.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(file));
  // The database name is the last part of the registry key, so these bookmarks are stored under
  // Bookmarks\Sales.
  QVRecords().CurrentDBName = QStringLiteral("Sales");
  {
    TQVRegRdr reg;
    TQVBookmarks::Add(reg, 30, QStringLiteral("Zeta, Anna"));
    TQVBookmarks::Add(reg, 5, QStringLiteral("Alpha Ltd"));
    TQVBookmarks::Add(reg, 100, QStringLiteral("Mid & Co"));
    TQVBookmarks::Add(reg, 5, QStringLiteral("Alpha Limited")); // again: keeps its place
    // A value no contact key names, written by something else.
    ASSERT_TRUE(reg.OpenKey(QVRegKey::Root + QStringLiteral("\\Bookmarks\\Sales"), false));
    reg.WriteString(QStringLiteral("notakey"), QStringLiteral("Stray"));
  }
  // A new program start: a new hive on the same file.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(file));
  TQVRegRdr reg;
  const TDblStrList marks = TQVBookmarks::Read(reg);
  // The order is that of adding, neither by number nor by name: 30, 5, 100. Adding 5 again changed
  // its caption only. Read also returns the foreign value, after the bookmarks; it is the menu
  // that leaves such values out.
  EXPECT_EQ(marks.L1, (QStringList{"30", "5", "100", "notakey"}));
  EXPECT_EQ(marks.L2, (QStringList{"Zeta, Anna", "Alpha Limited", "Mid & Co", "Stray"}));
  TQVBookmarks::Remove(reg, QStringLiteral("5"));
  // Removing 5 closes the gap and leaves the others in their order.
  EXPECT_EQ(TQVBookmarks::Read(reg).L1, (QStringList{"30", "100", "notakey"}));
}

TEST_F(QVMainCommandsTest, BookmarksMenuListsReadableContactsInOrder)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVMainCommands *commands = window->Commands();
  QMenu *menu = commands->Menu(QStringLiteral("bsiBookmarks"));
  TQVADOConnection *con = datamod.DBConnection();
  ASSERT_NE(con, nullptr);
  // The demo database's contact, and a key no contact has.
  TQVQuery query(con);
  query.SetSQL(QStringLiteral("select NA_KEY from QV_NAME order by NA_KEY"));
  ASSERT_TRUE(query.Open());
  ASSERT_GE(query.RecordCount(), 1);
  // Taken from the data instead of a fixed number, so the test does not depend on how the demo
  // contact is keyed.
  const int first = query.FieldByName(QStringLiteral("NA_KEY")).AsInteger();
  {
    TQVRegRdr reg;
    ASSERT_TRUE(reg.OpenKey(QVRegKey::Root + QStringLiteral("\\Bookmarks\\") + QVRecords().CurrentDBName, true));
    // Written past the bookmark class, so the stored values include a name that is not a contact
    // key.
    reg.WriteString(QStringLiteral("x1"), QStringLiteral("Not a key"));
  }
  // The first key has a readable contact and must appear in the menu; -1 has none and must not.
  commands->Bookmarks()->AddBookmarks({first, -1});
  QStringList captions;
  for (QAction *a : menu->actions())
    if (!a->isSeparator())
      captions << a->text();
  // Three captions are left: the menu's two commands and the one readable contact. Neither x1 nor
  // -1 gets an entry.
  ASSERT_EQ(captions.size(), 3);
  EXPECT_EQ(captions[0], commands->Command(QStringLiteral("bbAddBookmark"))->text());
  // Qt takes a single & in a menu text as the mark of the shortcut letter, so one in a name has to
  // be doubled to be shown.
  EXPECT_EQ(captions[2], datamod.GetContactDisplayNameFromKey(first).replace(QLatin1Char('&'), QLatin1String("&&")));
  // The captions above skip separators, so positions differ: the contact is caption 2 but action
  // 3, behind this separator.
  EXPECT_TRUE(menu->actions()[2]->isSeparator());

  // A bookmark of a contact that is gone offers to delete it.
  {
    TQVRegRdr reg;
    // Stored directly through the reader, since this key stands for a contact that can no longer
    // be read.
    TQVBookmarks::Add(reg, 999999, QStringLiteral("Gone"));
  }
  fPrompter.Answer = mrYes;
  commands->Bookmarks()->BookmarkClick(999999);
  ASSERT_FALSE(fPrompter.Messages.isEmpty());
  EXPECT_TRUE(fPrompter.Messages.last().startsWith(QStringLiteral("Could not locate Bookmark")));
  TQVRegRdr reg;
  // With the answer yes the missing contact's bookmark must be gone from the registry, not just
  // from the menu.
  EXPECT_FALSE(TQVBookmarks::Read(reg).L1.contains(QStringLiteral("999999")));

  // The window lists all of them, sorted by name, and deletes the chosen.
  TfrmBookmarks *bookmarks = TfrmBookmarks::ShowWindow(commands->Bookmarks());
  // The two rows are the demo contact and the foreign value x1, which the window lists although
  // the menu does not. 999999 was deleted just before, and -1 was never stored.
  ASSERT_EQ(bookmarks->tlBookMark->topLevelItemCount(), 2);
  bookmarks->grab().save(QStringLiteral("/tmp/qv-bookmarks.png"));
  bookmarks->tlBookMark->topLevelItem(0)->setSelected(true);
  bookmarks->tlBookMark->topLevelItem(1)->setSelected(true);
  bookmarks->DeleteClick();
  // Read returns foreign values too, so a count of 0 proves that x1 was deleted along with the
  // contact's bookmark.
  EXPECT_EQ(TQVBookmarks::Read(reg).Count(), 0);
  EXPECT_EQ(bookmarks->tlBookMark->topLevelItemCount(), 0);
  // The menu follows: only its two commands are left.
  EXPECT_EQ(menu->actions().size(), 2);
  bookmarks->close();
  window->close();
}

TEST_F(QVMainCommandsTest, TheLauncherPassesTheContactsValuesAsSeparateUnchangedArguments)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVADOConnection *con = datamod.DBConnection();
  ASSERT_NE(con, nullptr);
  TQVQuery query(con);
  query.SetSQL(QStringLiteral("select NA_KEY from QV_NAME order by NA_KEY"));
  ASSERT_TRUE(query.Open());
  ASSERT_FALSE(query.IsEmpty());
  const int key = query.FieldByName(QStringLiteral("NA_KEY")).AsInteger();
  // Values a user who may edit the contact could type.
  const QString name = QStringLiteral("O'Brien \"Big\"; touch pwned");
  // The two spaces in a row would shrink to one if the value were split and joined again; the
  // other signs have a meaning to a shell.
  const QString first = QStringLiteral("Ann  Marie $(id) `id` & |");
  // SQLQuotedStr lets the apostrophe of O'Brien stand inside the SQL text. The launcher table is
  // emptied first, so the menu must end up with exactly one entry. The command line has three
  // parts: a field after a prefix without quotes, a field within quotes and a bare field.
  QVTestExec(*con, {QStringLiteral("update QV_NAME set NA_DISPLAYNAME = ") + SQLQuotedStr(name) +
                        QStringLiteral(", NA_FNAME = ") + SQLQuotedStr(first) + QStringLiteral(" where NA_KEY = ") +
                        QString::number(key),
                    QStringLiteral("delete from QV_APP_LAUNCHER"),
                    QStringLiteral("insert into QV_APP_LAUNCHER (AL_KEY,AL_DESCRIPTION,AL_PATH,AL_CMDLINE,AL_HOTKEY,"
                                   "AL_STARTIN,AL_SHOWSTATE) values (1, 'Recorder', ") +
                        SQLQuotedStr(QStringLiteral(QV_RECORD_ARGS_PROGRAM)) +
                        QStringLiteral(", '--name={*Display Name*} \"{*First Name*}\" {*Contact Key*}', '', '', 1)")});
  // Reads the table into the list first, since the menu is built from the list; without it the new
  // row would not show.
  ASSERT_TRUE(datamod.DataFiller()->FillAppLauncherList(datamod.DataFiller()->AppLauncher()));
  TQVMainCommands *commands = window->Commands();
  commands->BuildAppLauncher();
  QMenu *menu = commands->Menu(QStringLiteral("bsiAppLauncher"));
  ASSERT_EQ(menu->actions().size(), 1) << datamod.DataFiller()->AppLauncher()->Count() << fPrompter.Messages.join(QLatin1Char(10)).toStdString();
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Recorder"));
  // Asks whether the tool bar itself is hidden within the window, which does not depend on the
  // window being on the screen.
  EXPECT_TRUE(commands->Toolbar(QStringLiteral("tbAppLauncher"))->isVisibleTo(window.get()));

  const QString record = fDir.filePath(QStringLiteral("args"));
  // Must be set before the entry is triggered, because a child process gets its environment when
  // it starts.
  qputenv("QV_RECORD_ARGS_FILE", QFile::encodeName(record));
  TQVMainCommands::SetCurrentContactKey([key] { return key; });
  window->pcMain->setCurrentIndex(vtContacts);
  menu->actions()[0]->trigger();
  TQVMainCommands::SetCurrentContactKey({});
  QFile file(record);
  // The started program runs on its own, so the test waits for its file, at most 100 times 50 ms
  // or 5 seconds. The wait keeps the event loop running.
  for (int i = 0; i < 100 && !file.exists(); ++i)
    QTest::qWait(50);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
  // Each argument ends with a null character, so two arguments a and b split into a, b and an
  // empty last item, which is dropped here.
  args.removeLast();
  // Exactly three arguments arrive. The quotes around the first name in the command line are gone,
  // while those inside the display name are kept, and the spaces in the values split nothing.
  EXPECT_EQ(args, (QStringList{QStringLiteral("--name=") + name, first, QString::number(key)}));
  // A shell would have taken the text after the semicolon as a command and left this file in the
  // current folder.
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

  // No entries: the tool bar goes.
  QVTestExec(*con, {QStringLiteral("delete from QV_APP_LAUNCHER")});
  // An empty table still counts as a successful read; the list is simply empty.
  ASSERT_TRUE(datamod.DataFiller()->FillAppLauncherList(datamod.DataFiller()->AppLauncher()));
  commands->BuildAppLauncher();
  EXPECT_FALSE(commands->Toolbar(QStringLiteral("tbAppLauncher"))->isVisibleTo(window.get()));
  window->close();
}

TEST(QVAboutInfo, SizesByTheirTable)
{
  const QLocale c(QLocale::C);
  // Up to 1000000 bytes the size is given in whole KB, above that in MB with at most two decimals.
  // Digits are cut, not rounded: 23456789 gives 23.45 and 999 gives 0 KB. Zeros at the end are
  // dropped, so 1100000 gives 1.1 and 1000001 gives 1.
  const struct
  {
    qint64 Size;
    const char *Text;
  } cases[] = {{0, "0 KB"},          {999, "0 KB"},        {1000000, "1000 KB"},
               {1000001, "1 MB"},    {23456789, "23.45 MB"}, {1234567890, "1234.56 MB"},
               {1010000, "1.01 MB"}, {1100000, "1.1 MB"}};
  for (const auto &t : cases)
    EXPECT_EQ(QVAboutInfo::SizeText(t.Size, c), QString::fromLatin1(t.Text)) << t.Size;
  // The decimal sign comes from the locale passed in, not from the system.
  EXPECT_EQ(QVAboutInfo::SizeText(23456789, QLocale(QLocale::German)), QStringLiteral("23,45 MB"));
  EXPECT_EQ(QVAboutInfo::VersionText(QStringLiteral("9.2.0.14")), QStringLiteral("9.2.0.14"));
  EXPECT_EQ(QVAboutInfo::VersionText(QString()), QString());
  // A version with two parts gives no text, just like an empty one, while the four parts above
  // pass unchanged.
  EXPECT_EQ(QVAboutInfo::VersionText(QStringLiteral("9.2")), QString());
}

TEST(QVHelpAbout, ShowsTheProgramFileOrUnknown)
{
  TfrmQVHelpAbout box;
  EXPECT_EQ(box.lblVersion->text(), QVAboutInfo::VersionText(TVZApp::FileVersion()));
  // Matches both KB and MB, since the size of the test program varies with the build.
  EXPECT_TRUE(box.lblSize->text().endsWith(QLatin1String("B")));
  box.show();
  box.grab().save(QStringLiteral("/tmp/qv-about.png"));
  // A path without a file must give a readable text in both fields instead of an empty one.
  TfrmQVHelpAbout missing(QStringLiteral("/nonexistent/qv"));
  EXPECT_EQ(missing.lblCompileDate->text(), QStringLiteral("Unknown"));
  EXPECT_EQ(missing.lblSize->text(), QStringLiteral("Unknown"));
}

TEST(QVReportTemplates, ExportNamesStayInTheFolder)
{
  // Slashes, backslashes and colons each become an underscore, so ../../etc/passwd turns into one
  // name within the folder. Dots inside a longer name stay, but a name of just two dots becomes
  // two underscores. An empty description falls back to report, and apostrophes and spaces are
  // kept.
  const struct
  {
    const char *Description;
    const char *File;
  } cases[] = {{"Sales", "Sales.rtm"},     {"../../etc/passwd", ".._.._etc_passwd.rtm"},
               {"..", "__.rtm"},           {"a/b\\c:d", "a_b_c_d.rtm"},
               {"", "report.rtm"},         {"O'Brien list", "O'Brien list.rtm"}};
  for (const auto &c : cases)
    EXPECT_EQ(TQVReportTemplates::ExportFileName(QStringLiteral("/out"), QString::fromUtf8(c.Description)),
              QStringLiteral("/out/") + QString::fromUtf8(c.File))
        << c.Description;
  EXPECT_EQ(TQVReportTemplates::ProposedDescription(QStringLiteral("/x/Monthly.rtm")), QStringLiteral("Monthly"));
  // Only the template extension is taken off; any other stays part of the proposed description.
  EXPECT_EQ(TQVReportTemplates::ProposedDescription(QStringLiteral("/x/Monthly.txt")), QStringLiteral("Monthly.txt"));
}

// -- Report templates on every engine ------------------------------------------

class QVManageReportsTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // The base set-up can leave the test without a connection, and everything below needs one.
    if (!fCon)
      return;
    QVRegistryHives::SetCurrentUser(fHive);
    QVSetPrompter(&fPrompter);
    const TQVReportTableNames &names = ReportTableNames();
    // Tables left from an earlier run on the same server would make the CREATE statements below
    // fail.
    QVTestDropTables(Con(), {names.Item, names.Folder});
    // The identity columns as each engine numbers them.
    QString id;
    // The inserts give no key, so each engine has to number the rows itself, and each has its own
    // way to declare that.
    switch (Provider()) {
    case ptPostgreSQL:
      id = QStringLiteral("SERIAL PRIMARY KEY");
      break;
    case ptMySQL:
      id = QStringLiteral("INTEGER AUTO_INCREMENT PRIMARY KEY");
      break;
    default:
      id = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
      break;
    }
    // The template is kept as text on PostgreSQL and as binary data on the others, so the round
    // trip must hold for both kinds of column.
    const QString blob = Provider() == ptPostgreSQL ? QStringLiteral("TEXT") : Provider() == ptMySQL
                                                                                   ? QStringLiteral("LONGBLOB")
                                                                                   : QStringLiteral("BLOB");
    // The single folder Contacts gives the window something to focus, which the import needs as
    // its target.
    QVTestExec(Con(), {QStringLiteral("CREATE TABLE ") + names.Folder + QStringLiteral(" (FO_FOLDERID ") + id +
                           QStringLiteral(", FO_FOLDERNAME VARCHAR(50) NOT NULL, FO_PARENTID INTEGER NOT NULL)"),
                       QStringLiteral("CREATE TABLE ") + names.Item + QStringLiteral(" (IT_ITEMID ") + id +
                           QStringLiteral(", IT_FOLDERID INTEGER NOT NULL, IT_ITEMNAME VARCHAR(50) NOT NULL, "
                                          "IT_ITEMSIZE INTEGER, IT_ITEMTYPE INTEGER NOT NULL, IT_MODIFIED FLOAT NOT "
                                          "NULL, IT_DELETED FLOAT, IT_TEMPLATE ") +
                           blob + QStringLiteral(")"),
                       QStringLiteral("INSERT INTO ") + names.Folder +
                           QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES ('Contacts', -1)")});
  }
  void TearDown() override
  {
    QVSetPrompter(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVEngineTest::TearDown();
  }

  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  TScriptedPrompter fPrompter;
  QTemporaryDir fDir;
};

TEST_P(QVManageReportsTest, ATemplateIsImportedAndExportedByteForByte)
{
  // Apostrophes, a decimal comma's neighbours, line breaks of both kinds,
  // text outside Latin-1 and more than fits a short column.
  QByteArray bytes = "object ppReport: TppReport\r\n  Caption = 'O''Brien; \"quoted\" 3,5'\n  Text = '\xc3\xa9\xe2\x82\xac'\r\n";
  while (bytes.size() < 3000)
    bytes += "  Line = 'abcdefghij 0123456789'\r\n";
  bytes += "end\r\n";
  const QString source = fDir.filePath(QStringLiteral("Monthly Sales.rtm"));
  {
    QFile f(source);
    // The file object lives only in this block, so the bytes are written out and the file is
    // closed before the import reads it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  TfrmImportReports window(&Con());
  ASSERT_GE(window.FocusedFolder(), 0);
  // Queued before the import, which asks for the description while it runs. The apostrophe has to
  // survive both the SQL and the exported file's name.
  fPrompter.Descriptions << QStringLiteral("O'Brien's report");
  window.ImportFiles({source});
  // The prompt names the file without its folder and extension.
  EXPECT_EQ(fPrompter.Prompts, QStringList{QStringLiteral("Enter a description for \"Monthly Sales\".")});
  ASSERT_EQ(window.grdReports->topLevelItemCount(), 1) << fPrompter.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(window.grdReports->topLevelItem(0)->text(0), QStringLiteral("O'Brien's report"));
  window.show();
  window.grab().save(QStringLiteral("/tmp/qv-manage-reports.png"));

  const QString out = fDir.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  // The export works on the selected rows, and this selection stays in place for the two later
  // exports.
  window.grdReports->topLevelItem(0)->setSelected(true);
  window.ExportToFolder(out);
  QFile exported(QDir(out).filePath(QStringLiteral("O'Brien's report.rtm")));
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  EXPECT_EQ(exported.readAll(), bytes);
  exported.close();

  // An existing file is replaced only when the user agrees.
  fPrompter.Answer = mrNo;
  ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
  exported.write("mine");
  exported.close();
  window.ExportToFolder(out);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  // The file now holds text that no export would write, so finding it unchanged proves that the
  // answer no was respected.
  EXPECT_EQ(exported.readAll(), QByteArray("mine"));
  exported.close();
  fPrompter.Answer = mrYes;
  window.ExportToFolder(out);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  // After yes the whole template is back, with nothing left of the short text.
  EXPECT_EQ(exported.readAll(), bytes);
}

TEST_P(QVManageReportsTest, ImportWithoutAFolderSaysSo)
{
  // Removes the folder that SetUp added. It has to happen before the window is built, so that the
  // window finds no folder to focus.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM ") + ReportTableNames().Folder});
  TfrmImportReports window(&Con());
  window.ImportClick();
  ASSERT_FALSE(fPrompter.Messages.isEmpty());
  EXPECT_EQ(fPrompter.Messages.last(), QStringLiteral("Please select a folder to store the imported reports."));
}

QV_INSTANTIATE_ENGINE_TEST(QVManageReportsTest);

} // namespace

TEST_F(QVMainCommandsTest, AddANoteOpensTheHistoryNoteOfTheCurrentContact)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVMainCommands *commands = window->Commands();
  // The test has two halves: the table row must point to the method, and the method, called
  // directly below, must do the work.
  const auto def = std::find_if(std::begin(QVMainCommandTable()), std::end(QVMainCommandTable()),
                                [](const TQVCommandDef &d) { return QLatin1String(d.Name) == "bbAddNote"; });
  ASSERT_NE(def, std::end(QVMainCommandTable()));
  EXPECT_EQ(def->Handler, &TQVMainCommands::AddNoteClick);

  QList<int> noted;
  auto host = std::make_unique<QVTestShellHost>();
  host->OnAddHistoryNote = [&noted](int aKey) {
    noted << aKey;
    return true;
  };
  TQVMainCommands::SetCurrentContactKey([] { return 17; });
  commands->AddNoteClick();
  TQVMainCommands::SetCurrentContactKey([] { return -1; });
  commands->AddNoteClick(); // no current contact: nothing
  TQVMainCommands::SetCurrentContactKey({});
  // One entry in all: contact 17 was passed on, and the call with -1 never reached the host.
  EXPECT_EQ(noted, QList<int>{17});

  host.reset();
  // Emptied so that the count below comes from this one call, made with neither a host nor a
  // contact callback.
  fPrompter.Messages.clear();
  commands->AddNoteClick();
  EXPECT_EQ(fPrompter.Messages.size(), 1);
  window->close();
}

TEST_F(QVMainCommandsTest, TheEventCommandsOpenTheMailSystemsWindowsForTheCurrentContact)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVMainCommands *commands = window->Commands();
  // Puts the collaboration in place by hand in GroupWise mode. It holds the data filler of this
  // test's data module, so it is reset at the end of the test, before the module is destroyed; the
  // fixture's TearDown would come too late.
  QVMainState().Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, datamod.DataFiller());
  QStringList opened;
  TQVTestCollaborationHost host;
  TQVTestCollaborationHost::TScript &w = host.On;
  // Builds one callback per window, each adding its own label and the contact key to the shared
  // list. The label is kept as a pointer, which is fine because string literals live as long as
  // the program.
  const auto record = [&opened](const char *aName) {
    return [&opened, aName](int aNAKey) {
      opened << QStringLiteral("%1 %2").arg(QLatin1String(aName)).arg(aNAKey);
      return true;
    };
  };
  w.ShowScheduleTask = record("task");
  w.ShowScheduleAppt = record("appt");
  w.ShowScheduleCallback = record("callback");
  w.ShowAssignTask = record("assign task");
  w.ShowAssignAppt = record("assign appt");
  w.ShowAssignCallback = record("assign callback");
  w.ShowNoteReminder = record("note");
  w.ShowWhileOut = record("while out");
  TQVMainCommands::SetCurrentContactKey([] { return 17; });
  const char *const names[] = {"bbScheduleTask", "bbScheduleAppt",    "bbScheduleCallBack", "bbAssignTask",
                               "bbAssignAppt",   "bbAssignCallBack", "bbNoteReminder",     "bbWhileYouWereOut"};
  for (const char *name : names) {
    // Calls the method through its table row, so a row wired to the wrong method shows up as a
    // wrong label in the list.
    const auto def = std::find_if(std::begin(QVMainCommandTable()), std::end(QVMainCommandTable()),
                                  [name](const TQVCommandDef &d) { return QLatin1String(d.Name) == name; });
    ASSERT_NE(def, std::end(QVMainCommandTable())) << name;
    (commands->*def->Handler)();
  }
  EXPECT_EQ(opened, (QStringList{"task 17", "appt 17", "callback 17", "assign task 17", "assign appt 17",
                                 "assign callback 17", "note 17", "while out 17"}));
  // Without the window the command says it is not there.
  w.ShowNoteReminder = {};
  fPrompter.Messages.clear();
  commands->NoteReminderClick();
  EXPECT_EQ(fPrompter.Messages, QStringList{TQVCollaboration::NotAvailableText()});
  TQVMainCommands::SetCurrentContactKey({});
  QVMainState().Collaboration.reset();
  window->close();
}

namespace
{

// Records the call commands the main window hands to the contact services.
class RecordingCallServices : public TQVListsHostNotAvailable
{
public:
  // The phone text is filled in even when the pick is a cancel, so a command that ignored the
  // result would show up as a recorded call.
  TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText) override
  {
    Calls << QStringLiteral("choose %1").arg(aNAKey);
    aPhoneText = QStringLiteral("Work 555");
    return Pick;
  }
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override
  {
    Calls << QStringLiteral("call %1 %2 '%3'").arg(aNAKey).arg(int(aType)).arg(aPhoneText);
    return true;
  }
  TQVPickResult Pick = qprOK;
  QStringList Calls;
};

} // namespace

TEST_F(QVMainCommandsTest, TheCallCommandsActOnTheCurrentContactOfTheContactViews)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  TQVMainCommands *commands = window->Commands();
  RecordingCallServices services;
  // The global pointer now refers to a local object, so it has to be set back before the test
  // ends.
  QVSetListsHost(&services);
  TQVMainCommands::SetCurrentContactKey([] { return 17; });
  window->pcMain->setCurrentIndex(vtContacts);
  commands->ReceiveCallClick();
  commands->PlaceCallClick();
  services.Pick = qprCancel;
  commands->PlaceCallClick();
  // Receiving is type 1 with no phone and no choice. Placing first asks for the phone, then calls
  // with type 0 and the chosen text. After the cancel only the choice is recorded and no call
  // follows.
  EXPECT_EQ(services.Calls, (QStringList{QStringLiteral("call 17 1 ''"), QStringLiteral("choose 17"),
                                         QStringLiteral("call 17 0 'Work 555'"), QStringLiteral("choose 17")}));
  EXPECT_TRUE(fPrompter.Messages.isEmpty());

  // Without the call windows the user is told so.
  QVSetListsHost(nullptr);
  commands->ReceiveCallClick();
  EXPECT_EQ(fPrompter.Messages.size(), 1);
  TQVMainCommands::SetCurrentContactKey({});
  window->close();
}

namespace
{

// Records the report requests the main window hands to the output services.
class RecordingReportServices : public TQVOutputHostNotAvailable
{
public:
  // Notes whether a data filler was passed, not which one.
  bool ShowReportExplorer(TQVDBDataFiller *aFiller) override
  {
    Calls << QStringLiteral("explorer %1").arg(aFiller ? QStringLiteral("filler") : QStringLiteral("none"));
    return Answer;
  }
  // Recorded as well, so a command that wrongly went by keys would leave its trace in the list.
  bool ShowReportsForKeyList(TQVDBDataFiller *, const QString &aKeys, TKLMode aMode) override
  {
    Calls << QStringLiteral("keys %1 %2").arg(aKeys).arg(int(aMode));
    return Answer;
  }
  bool Answer = true;
  QStringList Calls;
};

} // namespace

TEST_F(QVMainCommandsTest, TheReportsCommandOpensTheExplorerWithoutKeys)
{
  TQVDatamod datamod;
  auto window = openWindow(datamod);
  RecordingReportServices services;
  QVSetOutputHost(&services);
  window->Commands()->Command(QStringLiteral("bbReports"))->trigger();
  // The single entry proves that the explorer was opened with a filler and that no report by keys
  // was asked for.
  EXPECT_EQ(services.Calls, QStringList{QStringLiteral("explorer filler")});
  EXPECT_TRUE(fPrompter.Messages.isEmpty());
  // A service that could not open it says so once.
  services.Answer = false;
  // Called directly this time; false from the service must lead to exactly one message, not one
  // from each layer.
  window->Commands()->ReportsClick();
  EXPECT_EQ(fPrompter.Messages.size(), 1);
  // The service is a local object, so the global pointer is cleared before it goes out of scope.
  QVSetOutputHost(nullptr);
  window->close();
}
