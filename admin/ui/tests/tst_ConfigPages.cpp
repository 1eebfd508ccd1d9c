/*
 * Tests the configuration pages for launcher entries, opportunity statuses and filter templates,
 * plus the command line editor. The ConfigPages cases open a test database, call the frames'
 * methods directly and read the tables back with column(), so they check what was stored as well
 * as what is shown. Messages are collected in Prompts.Texts, which some cases clear so that the
 * next check sees only new ones. The two plain TEST cases work on widgets without the database
 * fixture.
 */
#include "AppLauncherFrame.h"
#include "FilterTemplateFrame.h"
#include "OppFrame.h"

#include "QVApp.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVFilter.h"
#include "QVFilterTemplateManager.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVRegistryHive.h"
#include "WinUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ConfigPages : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the module is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // Set before open(), so that current-user settings go to memory from the first access on.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ASSERT_EQ(open(), QString());
    Filler = Module->DataFiller();
  }
  // The base is torn down first, while the memory hive is still in place; the hive is removed
  // last.
  void TearDown() override
  {
    QVDatamodEngineTest::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  // Returns the first field of each row as text, in the order of the query, so callers that
  // compare several rows need an "order by". A failed statement is recorded as a test failure and
  // gives an empty list.
  QStringList column(const QString &aSQL)
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString();
    return values;
  }
  TQVDBDataFiller *Filler = nullptr;
};

TEST_P(ConfigPages, LauncherEntriesAreNumberedStoredWithMacrosAndLimited)
{
  QVTestExec(NewCon(), {QStringLiteral("delete from QV_APP_LAUNCHER")});
  // The rows were deleted directly in the table, so the list is filled again to match; numbering
  // can then start at NewApp1.
  Filler->FillAppLauncherList(Filler->AppLauncher());
  TfrmAppLauncher frame;
  frame.InitFrame(Filler, Filler->AppLauncher());
  frame.EnableComponents();
  frame.show();
  EXPECT_FALSE(frame.edPath->isEnabled());
  for (int i = 0; i < 3; ++i)
    frame.AddClick();
  EXPECT_EQ(column(QStringLiteral("select AL_DESCRIPTION from QV_APP_LAUNCHER order by AL_KEY")),
            (QStringList{"NewApp1", "NewApp2", "NewApp3"}));
  ASSERT_EQ(frame.tlApps->topLevelItemCount(), 3);
  EXPECT_EQ(frame.tlApps->currentItem()->text(0), QStringLiteral("NewApp3"));

  // The system directory at the front is what the save turns into a macro: directory plus "xterm"
  // is stored as $(WINSYSDIR)xterm.
  const QString typed = TWinUtils::GetWinSysDir() + QStringLiteral("xterm");
  frame.edPath->setText(typed);
  frame.edCmdLine->setText(QStringLiteral("a \"b c\""));
  ASSERT_TRUE(frame.SaveClick()) << Prompts.Texts.join('\n').toStdString();
  EXPECT_EQ(column(QStringLiteral("select AL_PATH from QV_APP_LAUNCHER where AL_DESCRIPTION = 'NewApp3'")),
            QStringList{"$(WINSYSDIR)xterm"});
  // Expanding the stored macro must give back exactly what was typed.
  EXPECT_EQ(TQVDatamod::ReplaceWinConstants(frame.FocusedApp()->Path()), typed);

  // Too long: refused with the message, the row as it was.
  frame.edPath->setText(QStringLiteral("/opt/") + QString(1996, QLatin1Char('x')));
  // The path above has 5 + 1996 = 2001 characters, one over the limit. The description is changed
  // along with it to show that a refused save takes over none of the fields.
  frame.edDescription->setText(QStringLiteral("Renamed"));
  EXPECT_FALSE(frame.SaveClick());
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().startsWith(
      QStringLiteral("The application's path has exceeded the maximum length of 2000 characters")));
  EXPECT_EQ(column(QStringLiteral("select AL_PATH from QV_APP_LAUNCHER where AL_DESCRIPTION = 'NewApp3'")),
            QStringList{"$(WINSYSDIR)xterm"});
  // The entry in memory must be unchanged too, not just the table row.
  EXPECT_EQ(frame.FocusedApp()->Description(), QStringLiteral("NewApp3"));
}

TEST(AppLauncherFrame, TheStartFolderIsChosenWithTheFolderBrowserAtTheFolderSet)
{
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
  TfrmAppLauncher frame;
  frame.show();
  frame.edStartIn->setText(dir.path());
  QString status;
  QTimer poll;
  poll.setInterval(20);
  // ChooseFolderFn blocks in the dialog's own event loop, so the test answers from a timer that
  // fires inside that loop. Ticks before the dialog is up find no modal file dialog and return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dlg)
      return;
    // Stopped before accepting, so that no later tick handles the dialog a second time.
    poll.stop();
    EXPECT_EQ(dlg->directory().absolutePath(), QDir(dir.path()).absolutePath());
    // The text is copied now because the dialog may be gone once ChooseFolderFn returns.
    if (auto *label = dlg->findChild<QLabel *>(QStringLiteral("lblStatus")))
      status = label->text();
    // This is the object name Qt gives the name field of its own, non-native file dialog.
    if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      name->setText(dir.filePath(QStringLiteral("bin")));
    // accept is protected in QFileDialog, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(dlg, "accept");
  });
  poll.start();
  EXPECT_EQ(frame.ChooseFolderFn(), dir.filePath(QStringLiteral("bin")));
  EXPECT_FALSE(status.isEmpty());
}

TEST(CmdLineEditor, QuotedPartsAreOneEntryAndJoinBackTheSame)
{
  // This case has no fixture, so it sets and removes the hive itself; the inner block destroys the
  // dialog before the hive is removed.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  TScriptedPrompter prompts;
  {
    TfrmCmdLineEditor dlg(nullptr, QStringLiteral("a \"b c\""));
    // The line splits into a and b c; the quotes are dropped in the entry and put back by CmdLine
    // because the entry holds a space.
    ASSERT_EQ(dlg.lbCmdLine->count(), 2);
    EXPECT_EQ(dlg.lbCmdLine->item(1)->text(), QStringLiteral("b c"));
    EXPECT_EQ(dlg.CmdLine(), QStringLiteral("a \"b c\""));
    // An empty line can be neither added nor used to replace.
    dlg.lbCmdLine->setCurrentRow(0);
    dlg.edCmdLine->clear();
    EXPECT_FALSE(dlg.btnAdd->isEnabled());
    EXPECT_FALSE(dlg.btnReplace->isEnabled());
    // Called directly, past the disabled button, to check that the method itself refuses an empty
    // line.
    dlg.AddClick();
    EXPECT_EQ(dlg.lbCmdLine->count(), 2);
    // A merge code goes in at the caret and stays inside its entry.
    dlg.edCmdLine->setText(QStringLiteral("--name= x"));
    // Position 7 is just behind "--name=", before the space.
    dlg.edCmdLine->setCursorPosition(7);
    dlg.PickFieldFn = [] { return QStringLiteral("{*Display Name*}"); };
    dlg.InsertFieldClick();
    EXPECT_EQ(dlg.edCmdLine->text(), QStringLiteral("--name={*Display Name*} x"));
    dlg.AddClick();
    EXPECT_EQ(dlg.CmdLine(), QStringLiteral("a \"b c\" \"--name={*Display Name*} x\""));
    // The inserted code and the text around it hold spaces, yet quoting keeps them together: a, b
    // c and the new entry make 3.
    EXPECT_EQ(TQVDatamod::SplitCommandLine(dlg.CmdLine()).size(), 3);
  }
  QVRegistryHives::SetCurrentUser(nullptr);
}

TEST_P(ConfigPages, StatusesAreRefusedKeptColouredAndReordered)
{
  TfrmOpp frame;
  frame.InitFrame(Filler);
  frame.EnableComponents();
  frame.show();
  ASSERT_GE(frame.lbStatus->count(), 3);
  const QString top = frame.lbStatus->item(0)->text();
  const QString last = frame.lbStatus->item(frame.lbStatus->count() - 1)->text();

  // One status for both: refused, nothing written.
  const QStringList before = column(QStringLiteral("select OS_TYPE from QV_OPPORTUNITY_STATUS order by OS_KEY"));
  frame.cbCompleted->setCurrentText(frame.cbInitial->currentText());
  EXPECT_FALSE(frame.SaveStatuses());
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().startsWith(QStringLiteral("The Initial Status and the Completed Status")));
  EXPECT_EQ(column(QStringLiteral("select OS_TYPE from QV_OPPORTUNITY_STATUS order by OS_KEY")), before);
  // Puts two different statuses back, as the later saves would otherwise be refused for the same
  // reason.
  frame.cbInitial->setCurrentText(top);
  frame.cbCompleted->setCurrentText(last);

  // Dragged to the top, with a colour rule of 3 days, red on red.
  ASSERT_TRUE(frame.lbStatus->model()->moveRow(QModelIndex(), frame.lbStatus->count() - 1, QModelIndex(), 0));
  // Moving the row through the model, as a drag does, must be enough to mark the list as modified.
  EXPECT_TRUE(frame.StatusListModified());
  // The moved status is now in row 0; it is selected so that the age and colours below go to it.
  frame.lbStatus->setCurrentRow(0);
  frame.seAge->setValue(3);
  frame.StoreAge();
  frame.ChooseColorFn = [](QColor &aColor) {
    aColor = Qt::red;
    return true;
  };
  frame.ChooseForeground();
  frame.ChooseBackground();
  // Equal colours would hide the text: it shows white.
  EXPECT_EQ(frame.tlPreview->topLevelItem(1)->foreground(0).color(), QColor(Qt::white));
  EXPECT_EQ(frame.tlPreview->topLevelItem(1)->background(0).color(), QColor(Qt::red));
  ASSERT_TRUE(frame.SaveStatuses()) << Prompts.Texts.join('\n').toStdString();
  // Sorted by OS_ORDER, the status that was last must now come first.
  EXPECT_EQ(column(QStringLiteral("select OS_DESCRIPTION from QV_OPPORTUNITY_STATUS order by OS_ORDER")).first(),
            last);
  const QString key = QString::number(frame.SelectedStatus()->DBKey());
  EXPECT_EQ(column(QStringLiteral("select OR_AGE from QV_OPPORTUNITY_RULES where OR_OS_KEY = ") + key),
            QStringList{"3"});

  // Age 0 drops the rule.
  frame.lbStatus->setCurrentRow(0);
  frame.seAge->setValue(0);
  frame.StoreAge();
  ASSERT_TRUE(frame.SaveStatuses());
  // An empty list means that the rule's row is gone, not that it is kept with age 0.
  EXPECT_EQ(column(QStringLiteral("select OR_AGE from QV_OPPORTUNITY_RULES where OR_OS_KEY = ") + key),
            QStringList());

  // A status that opportunities use stays.
  auto contact = NewCon().ExecuteSQL(QStringLiteral("select min(NA_KEY) from QV_NAME"));
  ASSERT_TRUE(contact->ExecSuccess && contact->DataSet()->First());
  // Ties an opportunity to the status through OO_OS_KEY. The row goes straight into the table,
  // without telling the frame.
  QVTestExec(NewCon(), {QStringLiteral("insert into QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                                       "OO_OS_KEY, OO_CONTROL) values (900, ") +
                        contact->DataSet()->Field(0).AsString() + QStringLiteral(", 'admin', 'x', ") + key +
                        QStringLiteral(", 'o900')")});
  const int count = frame.lbStatus->count();
  // Cleared so that the count of 1 below covers only the message from RemoveStatus.
  Prompts.Texts.clear();
  frame.lbStatus->setCurrentRow(0);
  frame.RemoveStatus();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().contains(QStringLiteral("can not be removed at this time because")));
  EXPECT_EQ(frame.lbStatus->count(), count);
}

TEST_P(ConfigPages, SaveAllTellsSuccessOnlyWhenEverythingWasSaved)
{
  TfrmOpp frame;
  frame.InitFrame(Filler);
  // Equal statuses make one part of the save fail, which must hold back the success message.
  frame.cbCompleted->setCurrentText(frame.cbInitial->currentText());
  EXPECT_FALSE(frame.SaveAll());
  EXPECT_FALSE(Prompts.Texts.contains(QStringLiteral("Opportunity settings have been saved.")));
  // Picks index 1 when the initial status is at 0, otherwise 0, so the two differ whichever one is
  // set.
  frame.cbCompleted->setCurrentIndex(frame.cbInitial->currentIndex() == 0 ? 1 : 0);
  Prompts.Texts.clear();
  EXPECT_TRUE(frame.SaveAll());
  // Compares the whole list: the success message must be the only one.
  EXPECT_EQ(Prompts.Texts, QStringList{"Opportunity settings have been saved."});
}

TEST_P(ConfigPages, ANumberOperatorIsStoredAsItsKeywordAndShownAsItsSymbol)
{
  QVTestExec(NewCon(),
             {QStringLiteral("insert into QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                             "values (9002, 'NA_KEY', 'INT', 'Key Test')")});
  // The field was inserted directly into the table, so the manager has to reload before the page
  // can offer it.
  Filler->FilterTemplatesManager()->Reload();
  auto *templ = static_cast<TQVFilterTemplate *>(Filler->FilterTemplatesManager()->FilterTemplates()->NewItem());
  templ->SetName(QStringLiteral("Numbers"));
  TfrmFilterTemplate frame;
  frame.InitFrame(Filler);
  frame.show();
  frame.SelectTemplate(QStringLiteral("Numbers"));
  // The list shows the alias, Key Test, while the refusal below names the field, NA_KEY.
  const QList<QListWidgetItem *> found = frame.lbGFAvailable->findItems(QStringLiteral("Key Test"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  frame.lbGFAvailable->setCurrentItem(found.first());
  frame.AddGeneralField();
  // The operator set later applies to the selected field, so the added one is selected first.
  frame.lbGFTemplate->setCurrentRow(0);
  // Without operator: refused, named.
  EXPECT_FALSE(frame.SaveClick());
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.first(), QStringLiteral("You must select an operator for the \"NA_KEY\" field"));
  frame.SetGeneralOperator(QStringLiteral("<="));
  ASSERT_TRUE(frame.SaveClick()) << Prompts.Texts.join('\n').toStdString();
  // The symbol <= is stored as the keyword LTE.
  EXPECT_EQ(column(QStringLiteral("select FD_OPERATOR from QV_FILTER_DETAIL where FD_FF_KEY = 9002")),
            QStringList{"LTE"});
  // Selecting the row again after the save checks the way back, from LTE to <=.
  frame.lbGFTemplate->setCurrentRow(0);
  EXPECT_EQ(frame.pedGF->currentText(), QStringLiteral("<="));
}

// TEST_P cases run only once their suite is instantiated with parameters.
QV_INSTANTIATE_ENGINE_TEST(ConfigPages);

} // namespace
