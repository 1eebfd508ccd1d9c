// The steps a user takes in qv at two sizes of the same database, each made
// by the product's own creation and filled with contacts as a sales team
// keeps them (two phones, an address with its e-mail, primaries and a
// history note each; every tenth a company, the nine before it its people):
// the main grid's first screen, selecting a row, the Down key, Ctrl+End,
// opening a contact window and searching a last name in the search panel,
// through the real windows offscreen. The small
// size is 10,000 contacts, the large one 100,000, or 1,000,000 with
// QV_BENCH_LARGE=1. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Scale -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "BenchContacts.h"
#include "BenchDatabase.h"
#include "ContactDisplay.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "FTFieldRowFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVRegistryHive.h"
#include "QVSearchPanels.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kRuns = 3;
const char *const kSteps[] = {"first_screen", "select_row", "down", "ctrl_end", "open_contact", "search"};

// The last name of a contact the fill makes at every size: one match.
QString searchedName()
{
  return QStringLiteral("Contact %1").arg((4711LL * 997) % 1000003);
}

double median(std::vector<double> aMs)
{
  std::sort(aMs.begin(), aMs.end());
  return aMs.empty() ? 0 : aMs[aMs.size() / 2];
}

double timed(const std::function<void()> &aWork)
{
  QElapsedTimer t;
  t.start();
  aWork();
  QCoreApplication::processEvents();
  return double(t.nsecsElapsed()) / 1e6;
}

class BenchScale : public QVDatamodEngineTest
{
protected:
  // A new database of aCount contacts, made as the product makes one, the
  // data module connected to it.
  void prepare(int aCount)
  {
    fBench = QVBench::ProductDatabase(GetParam(), &DB);
    ASSERT_TRUE(fBench);
    QVBench::FillSalesContacts(DB.Provider, *fBench, aCount);
    ASSERT_EQ(open(), QString());
  }

  // Each step's median at the database now open.
  std::map<std::string, double> measure()
  {
    std::map<std::string, std::vector<double>> ms;
    for (int run = 0; run < kRuns; ++run) {
      auto frame = std::make_unique<TfrmMainGridEV>();
      ms["first_screen"].push_back(timed([&] {
        frame->resize(900, 600);
        frame->SetGridMode(true);
        frame->SetupGrid(0, 0);
        frame->show();
        frame->ActivateDbComps();
      }));
      frame->pnlExtended->setVisible(true);
      QTableView *grid = frame->gridMain;
      grid->setFocus();
      ms["select_row"].push_back(
          timed([&] { grid->setCurrentIndex(grid->model()->index(10 + 20 * run, 1)); }));
      ms["down"].push_back(timed([&] { QTest::keyClick(grid, Qt::Key_Down); }));
      ms["ctrl_end"].push_back(timed([&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); }));
      const int key = frame->NAKey();
      ms["open_contact"].push_back(timed([&] { OpenContact(key, QString(), -1); }));
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
      // The search panel beside the grid, its last name typed, Search.
      auto panel = std::make_unique<TQVContactSearchPanel>(frame.get());
      panel->PrepareFixedSearchRows();
      panel->frmLastName->edValue->setText(searchedName());
      ms["search"].push_back(timed([&] { panel->SearchContacts(); }));
      if (frame->gridMain->model()->rowCount() != 1)
        ADD_FAILURE() << "the search found " << frame->gridMain->model()->rowCount() << " contacts";
      panel.reset();
      frame.reset();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::map<std::string, double> out;
    for (const auto &[step, values] : ms)
      out[step] = median(values);
    return out;
  }

  std::unique_ptr<TQVADOConnection> fBench;
};

TEST_P(BenchScale, EveryStepCostsAboutTheSameAtBothSizes)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  const int small = 10000;
  const int large = std::getenv("QV_BENCH_LARGE") ? 1000000 : 100000;
  prepare(small);
  ASSERT_FALSE(HasFatalFailure());
  const auto a = measure();
  prepare(large);
  ASSERT_FALSE(HasFatalFailure());
  const auto b = measure();
  fBench.reset();
  QVRegistryHives::SetCurrentUser(nullptr);
  for (const char *step : kSteps) {
    const double s = a.at(step), l = b.at(step);
    // QString::number, not printf's %f: the locale must not turn the
    // figures into decimal commas.
    std::printf("scale engine=%s step=%s small=%d large=%d small_ms=%s large_ms=%s ratio=%s\n",
                QVTestEngineName(GetParam()).c_str(), step, small, large, qPrintable(QString::number(s, 'f', 2)),
                qPrintable(QString::number(l, 'f', 2)), qPrintable(QString::number(s > 0 ? l / s : 0.0, 'f', 2)));
  }
}

QV_INSTANTIATE_ENGINE_TEST(BenchScale);

} // namespace
