#include "MainGridEVFrame.h"
#include "QVTestDatabaseHost.h"
#include "QVNameOrder.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"
#include "QVGridCount.h"
#include "QVGridModel.h"
#include "QVSQL.h"
#include "QVStatementObserver.h"
#include "MainGridEVPanels.h"
#include "QVExecuteEV.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

// The main grid over a numbered contact database (a million contacts on
// SQLite for the first screen).
class MainGridFrame : public QVDatamodEngineTest
{
protected:
  // The database's words the windows show; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // Settings the windows keep go to a store of the test's own.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The new database's own sample contacts make way for the numbered ones.
    for (const char *table : {"QV_PRIMARY", "QV_PHONE", "QV_ADDRESS", "QV_EMAIL", "QV_HISTORY", "QV_NAME_EVENT",
                              "QV_GROUP_NAME", "QV_PDATA", "QV_OPPORTUNITIES", "QV_NAME_LINK", "QV_NAME"})
      NewCon().ExecuteSQL(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    auto left = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
    ASSERT_TRUE(left->ExecSuccess && left->DataSet()->First());
    ASSERT_EQ(left->DataSet()->Field(0).AsInteger(), 0);
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  void fill(int aCount) { QVGridFixture::FillManyContacts(DB.Provider, NewCon(), aCount); }

};

TEST_P(MainGridFrame, TheFirstScreenComesFromOnePage)
{
  fill(GetParam() == QVTestEngine::SQLite ? 1000000 : 20000);
  TfrmMainGridEV frame(*Module, Words);
  QList<int> opened;
  frame.SetOpenContact([&opened](int aKey, const QString &, int aOppKey) {
    EXPECT_EQ(aOppKey, -1);
    opened << aKey;
  });
  frame.resize(600, 500);
  frame.show();
  frame.SetGridMode(true);
  frame.SetupGrid(0, 0);
  EXPECT_EQ(frame.ViewMode(), mgmMainForm);
  EXPECT_EQ(frame.Caption(), QStringLiteral("Quorvane - All Contacts"));
  frame.ActivateDbComps();
  QCoreApplication::processEvents();
  TQVGridModel *model = frame.Model();
  ASSERT_TRUE(model->HasQuery()) << model->LastError().toStdString();
  EXPECT_EQ(model->PagesRead(), 1);
  EXPECT_EQ(model->rowCount(), TQVGridModel::PageSize);

  // The grid's rows are the bare statement's first rows, in its order.
  auto bare = NewCon().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME ORDER BY ") +
                                  QVNameOrder::Term(DB.Provider, QStringLiteral("UPPER(NA_DISPLAYNAME)")) +
                                  QStringLiteral(", NA_KEY") +
                                  TQVSQL::PageClause(DB.Provider, 3, 0));
  ASSERT_TRUE(bare->ExecSuccess) << bare->ExecErrors.toStdString();
  TQVQuery *ds = bare->DataSet();
  for (int row = 0; row < 3 && !ds->Eof(); ++row, ds->Next())
    EXPECT_EQ(model->KeyAt(row), ds->Field(0).AsInteger()) << row;

  // Picture, display name and company show; the other columns are hidden.
  QTableView *grid = frame.gridMain;
  int visible = 0;
  for (int c = 0; c < model->columnCount(); ++c)
    visible += grid->isColumnHidden(c) ? 0 : 1;
  EXPECT_EQ(visible, 3);
  EXPECT_EQ(grid->horizontalHeader()->logicalIndex(1), model->FieldIndex(QStringLiteral("NA_DISPLAYNAME")));
  frame.grab().save(QStringLiteral("/tmp/qv_main_grid.png"));

  // Double click and Enter open the current contact.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  Q_EMIT grid->doubleClicked(grid->currentIndex());
  EXPECT_EQ(opened, QList<int>{model->KeyAt(1)});

  // The same sort again keeps the rows; another sort runs a new query.
  frame.ActivateDbComps();
  EXPECT_EQ(frame.Model()->PagesRead(), 1);
  frame.pedSort->setCurrentIndex(2);
  EXPECT_EQ(frame.SearchOn(), mgsoLastName);
  EXPECT_EQ(grid->horizontalHeader()->logicalIndex(1), model->FieldIndex(QStringLiteral("NA_LNAME")));
}

TEST_P(MainGridFrame, AnotherContactKindIsQueriedAgain)
{
  fill(200);
  TfrmMainGridEV frame(*Module, Words);
  frame.SetGridMode(true);
  frame.SetupGrid(0, 0);
  frame.ActivateDbComps();
  ASSERT_TRUE(frame.Model()->HasQuery());
  frame.SetupGrid(0, 2);
  frame.ActivateDbComps();
  ASSERT_GT(frame.Model()->rowCount(), 0);
  const int type = frame.Model()->Value(0, QStringLiteral("NA_CONTYPE")).toInt();
  EXPECT_EQ(type, 2);
  EXPECT_EQ(frame.NAKey(), -1);
}

TEST_P(MainGridFrame, GridsLetGoOfAConnectionBeforeAReconnectFreesIt)
{
  fill(200);
  TfrmMainGridEV contacts(*Module, Words), group(*Module, Words);
  for (TfrmMainGridEV *frame : {&contacts, &group}) {
    frame->SetGridMode(true);
    frame->SetupGrid(0, 0);
    frame->ActivateDbComps();
    ASSERT_TRUE(frame->Model()->HasQuery()) << frame->Model()->LastError().toStdString();
  }
  TQVTestDatabaseHost host;
  host.DataSetsCloser = &TfrmMainGridEV::ReleaseAllConnections;

  // A reconnect that fails frees the old connection all the same.
  EXPECT_NE(Module->ConnectToDatabase(QStringLiteral("SQLite"), QStringLiteral("/nonexistent/folder/x.sqlite"),
                                      QString(), QString(), QString(), false),
            QString());
  for (TfrmMainGridEV *frame : {&contacts, &group}) {
    EXPECT_FALSE(frame->Model()->HasQuery());
    EXPECT_EQ(frame->gridMain->model()->rowCount(), 0);
    EXPECT_EQ(frame->NAKey(), -1);
  }

  // The next activation reads through the connection open then.
  ASSERT_EQ(open(), QString());
  contacts.ActivateDbComps();
  ASSERT_TRUE(contacts.Model()->HasQuery()) << contacts.Model()->LastError().toStdString();
  EXPECT_EQ(contacts.gridMain->model()->rowCount(), TQVGridModel::PageSize);
}

// Ctrl+End reaches the last contact of the whole result, not the last row
// read so far; Down refreshes the extended view's panels once.
TEST_P(MainGridFrame, CtrlEndGoesToTheLastContactAndDownRefreshesThePanelsOnce)
{
  fill(2000);
  TfrmMainGridEV frame(*Module, Words);
  frame.resize(700, 500);
  frame.show();
  frame.SetGridMode(true);
  frame.SetupGrid(0, 0);
  frame.ActivateDbComps();
  frame.pnlExtended->setVisible(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame.Model()->HasQuery()) << frame.Model()->LastError().toStdString();
  QTableView *grid = frame.gridMain;
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QCoreApplication::processEvents();

  int panelReads = 0;
  QVSetStatementObserver(Module->DBConnection(), [&panelReads](const QString &aSQL) {
    if (aSQL.contains(QLatin1String("from QV_PHONE where PH_NA_KEY"), Qt::CaseInsensitive))
      ++panelReads;
  });
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(panelReads, 1);
  EXPECT_EQ(frame.pnlExtended->ContactEV()->NAKey(), frame.NAKey());

  panelReads = 0;
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  QVSetStatementObserver(Module->DBConnection(), {});
  auto bare = NewCon().ExecuteSQL(
      QStringLiteral("SELECT NA_KEY FROM QV_NAME ORDER BY ") +
      QVNameOrder::Term(DB.Provider, QStringLiteral("UPPER(NA_DISPLAYNAME)")) + QStringLiteral(" DESC, NA_KEY DESC") +
      TQVSQL::PageClause(DB.Provider, 1, 0));
  ASSERT_TRUE(bare->ExecSuccess && bare->DataSet()->First()) << bare->ExecErrors.toStdString();
  const int lastKey = bare->DataSet()->Field(0).AsInteger();
  // The last contact stands in the last row without the result counted.
  EXPECT_EQ(grid->currentIndex().row(), grid->model()->rowCount() - 1);
  EXPECT_EQ(frame.NAKey(), lastKey);
  EXPECT_EQ(frame.pnlExtended->ContactEV()->NAKey(), frame.NAKey());
  EXPECT_EQ(panelReads, 1);
  // Once the rows before it are counted in, it is still the one chosen,
  // now in row 2,000.
  ASSERT_TRUE(frame.Model()->CountRows());
  EXPECT_EQ(grid->model()->rowCount(), 2000);
  EXPECT_EQ(grid->currentIndex().row(), 1999);
  EXPECT_EQ(frame.NAKey(), lastKey);
}

// The same count, made slow on the engine: it waits about two minutes
// before it answers, unless the engine is told to stop it.
QString slowCount(TADOProviderType aProvider, const QString &aCountSQL)
{
  QString wait;
  switch (aProvider) {
  case ptPostgreSQL:
    wait = QStringLiteral("SELECT COUNT(*) AS QV_WAIT FROM pg_sleep(120)");
    break;
  case ptMySQL:
    wait = QStringLiteral("SELECT SLEEP(120) AS QV_WAIT");
    break;
  default:
    wait = QStringLiteral("WITH RECURSIVE QV_N(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM QV_N WHERE N < "
                          "2000000000) SELECT MAX(N) AS QV_WAIT FROM QV_N");
  }
  return QStringLiteral("SELECT QV_A.QV_ROWS FROM (") + aCountSQL + QStringLiteral(") QV_A, (") + wait +
         QStringLiteral(") QV_B");
}

bool waitUntil(const std::function<bool()> &aDone, int aMs)
{
  QElapsedTimer timer;
  timer.start();
  while (!aDone() && timer.elapsed() < aMs)
    QTest::qWait(10);
  return aDone();
}

// A large result is counted beside the window: the grid answers a click
// while the count runs, the count adds no rows to the view, and a new
// search stops the count so that the new result's number comes at once.
TEST_P(MainGridFrame, TheCountRunsBesideTheGridAndANewSearchStopsIt)
{
  fill(3000);
  int counts = 0;
  TQVGridCount::SetStatementHook([&counts](TADOProviderType aProvider, const QString &aSQL) {
    return counts++ == 0 ? slowCount(aProvider, aSQL) : aSQL;
  });
  struct Unhook
  {
    ~Unhook() { TQVGridCount::SetStatementHook({}); }
  } unhook;
  TfrmMainGridEV frame(*Module, Words);
  frame.resize(600, 500);
  frame.show();
  frame.SetGridMode(true);
  frame.SetupGrid(0, 0);
  frame.ActivateDbComps();
  int known = 0;
  QObject::connect(&frame, &TfrmMainGridEV::RecordCountKnown, &frame, [&known] { ++known; });
  TQVGridModel *model = frame.Model();
  ASSERT_TRUE(model->HasQuery()) << model->LastError().toStdString();
  // Asked before the first screen is painted, the number waits for it.
  EXPECT_EQ(frame.PaintedRecordCount(), -1);
  ASSERT_TRUE(waitUntil([&] { return model->CountingInBackground(); }, 5000));
  // The count's own connection opens in its thread; what follows needs its
  // statement on the engine, where only another session can stop it.
  ASSERT_TRUE(waitUntil([&] { return model->BackgroundCount()->OnTheEngine(); }, 10000));

  QTableView *grid = frame.gridMain;
  const QModelIndex third = grid->model()->index(2, grid->horizontalHeader()->logicalIndex(1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(frame.NAKey(), model->KeyAt(2));
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  EXPECT_TRUE(model->CountingInBackground());
  EXPECT_EQ(frame.PaintedRecordCount(), -1);
  EXPECT_EQ(known, 0);
  EXPECT_EQ(model->rowCount(), TQVGridModel::PageSize);

  // Another sort is a new search: the slow count stops on the engine and
  // the new result's number follows, long before the slow one would end.
  frame.pedSort->setCurrentIndex(2);
  EXPECT_EQ(model->BackgroundCount()->Interrupted(), 1);
  EXPECT_EQ(frame.Model(), model);
  EXPECT_EQ(frame.PaintedRecordCount(), -1);
  ASSERT_TRUE(waitUntil([&] { return known > 0; }, 60000));
  EXPECT_EQ(frame.PaintedRecordCount(), 3000);
  EXPECT_EQ(frame.RecordCount(), 3000);
  EXPECT_EQ(counts, 2);
  // The number is told without a row of the view per contact.
  EXPECT_EQ(model->rowCount(), TQVGridModel::PageSize);
  EXPECT_EQ(grid->verticalHeader()->count(), TQVGridModel::PageSize);
  // A stopped count never reports: one number, the new result's.
  QTest::qWait(50);
  EXPECT_EQ(known, 1);
}

QV_INSTANTIATE_ENGINE_TEST(MainGridFrame);

} // namespace
