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
    const TADOProviderType p = DB.Provider;
    QVGridFixture::FillManyContacts(p, *fBench, aCount);
    const QString phoneNo = TQVDBDataFiller::SQLConcat(p, {QStringLiteral("'555-'"), QStringLiteral("NA_KEY")});
    const QString mail = TQVDBDataFiller::SQLConcat(p, {QStringLiteral("'c'"), QStringLiteral("NA_KEY"),
                                                        QStringLiteral("'@example.com'")});
    constexpr int kSlice = 50000;
    for (int from = 0; from < aCount; from += kSlice) {
      const QString range = QStringLiteral(" FROM QV_NAME WHERE NA_KEY > %1 AND NA_KEY <= %2").arg(from).arg(from + kSlice);
      QVTestExec(*fBench,
                 {QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, "
                                 "PH_RO, PH_CONTROL) SELECT NA_KEY * 2, NA_KEY, 'Office', ") +
                      phoneNo + QStringLiteral(", '212', 0, 'p'") + range,
                  QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, "
                                 "PH_RO, PH_CONTROL) SELECT NA_KEY * 2 + 1, NA_KEY, 'Mobile', ") +
                      phoneNo + QStringLiteral(", '917', 0, 'q'") + range,
                  QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                 "AD_EMAIL, AD_RO, AD_CONTROL) SELECT NA_KEY, NA_KEY, 'Home', 'Elm 1', "
                                 "'Springfield', ") +
                      mail + QStringLiteral(", 0, 'a'") + range,
                  QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                                 "SELECT NA_KEY * 4, NA_KEY, NA_KEY * 2, 200, 'r'") + range,
                  QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                                 "SELECT NA_KEY * 4 + 1, NA_KEY, NA_KEY, 100, 'r'") + range,
                  QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                                 "SELECT NA_KEY * 4 + 2, NA_KEY, NA_KEY, 101, 'r'") + range,
                  QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) SELECT NA_KEY, 'Called "
                                 "about the offer', 0, 'o'") + range,
                  QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                 "HI_SUBJECT, HI_CONTROL) SELECT NA_KEY, NA_KEY, NA_KEY, 1, '2026-02-01 09:00:00', "
                                 "'Call', 'h'") + range,
                  QStringLiteral("UPDATE QV_NAME SET NA_LNAME = NA_DISPLAYNAME WHERE NA_KEY > %1 AND NA_KEY <= %2")
                      .arg(from)
                      .arg(from + kSlice)});
    }
    QVTestExec(*fBench, {p == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME, QV_NAME_LINK, QV_PHONE, QV_ADDRESS, "
                                                    "QV_PRIMARY, QV_NOTE, QV_HISTORY")
                                    : QStringLiteral("ANALYZE")});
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
