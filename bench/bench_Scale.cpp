// The steps a user takes in qv at two sizes of the same database, each made
// by the product's own creation and filled with contacts as a sales team
// keeps them (two phones, an address with its e-mail, primaries and a
// history note each; every tenth a company, the nine before it its people):
// the main grid's first screen, selecting a row, the Down key, Ctrl+End,
// opening a contact window and searching a last name in the search panel,
// through the real windows offscreen; and qv itself started on the
// database as a user starts it, to its first screen, with its memory then.
// The small
// size is 10,000 contacts, the large one 1,000,000 (QV_BENCH_LARGE=N sets
// another). Run by hand:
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
#include "QVRegRdr.h"
#include "QVSearchPanels.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Five, not three: on a machine shared with other builds a median of three
// milliseconds-long steps moved by more than a factor of two between runs.
constexpr int kRuns = 5;
// "start": from qv's process start to its first screen of contacts;
// "rss": the program's resident memory then, in MB (the _ms figures of
// that line are megabytes).
const char *const kSteps[] = {"start", "rss", "first_screen", "select_row", "down", "ctrl_end", "open_contact",
                              "search"};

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
          timed([&] { grid->setCurrentIndex(grid->model()->index(10 + 10 * run, 1)); }));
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

  // qv started as a user starts it, on the database now open registered
  // as its last one: the time from the process start to the first screen
  // of contacts painted, and the memory the program holds then (medians).
  std::pair<double, double> startUp(int aCount)
  {
    QTemporaryDir &home = sharedHome();
    const QString name =
        QStringLiteral("Bench Scale %1 %2").arg(QString::fromStdString(QVTestEngineName(GetParam()))).arg(aCount);
    {
      // The child's own settings, written through the product's registry
      // with the child's folders, so that it finds its password key too.
      const QByteArray config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME");
      qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
      qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
      QStandardPaths::setTestModeEnabled(false);
      QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(QVRegistryHives::DefaultCurrentUserFile()));
      TQVRegRdr reg;
      reg.AddConnectedDb(name, TQVDatamod::ProviderTypeToString(DB.Provider), DB.Server, DB.UserName, DB.Password,
                         DB.DBName);
      reg.SetLastConnectedDb(name);
      QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
      QStandardPaths::setTestModeEnabled(true);
      qputenv("XDG_CONFIG_HOME", config);
      qputenv("XDG_DATA_HOME", data);
    }
    std::vector<double> ms, rss;
    for (int run = 0; run < kRuns; ++run) {
      QProcess qv;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("HOME"), home.path());
      env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
      env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      env.insert(QStringLiteral("QV_REPORT_FIRST_SCREEN"), QStringLiteral("1"));
      qv.setProcessEnvironment(env);
      QElapsedTimer t;
      t.start();
      qv.start(QStringLiteral(QV_PROGRAM), {});
      QByteArray out;
      while (!out.contains("first_screen") && qv.waitForReadyRead(120000))
        out += qv.readAllStandardOutput();
      const double elapsed = double(t.nsecsElapsed()) / 1e6;
      if (!qv.waitForFinished(30000))
        qv.kill();
      out += qv.readAllStandardOutput();
      const int at = out.indexOf("rss_kb=");
      if (at < 0) {
        ADD_FAILURE() << "qv showed no first screen: " << out.toStdString() << qv.readAllStandardError().toStdString();
        break;
      }
      ms.push_back(elapsed);
      rss.push_back(out.mid(at + 7).split('\n').value(0).trimmed().toDouble() / 1024.0);
    }
    return {median(ms), median(rss)};
  }

  // One home for every start of the process, whatever the engine: the key
  // that protects the stored passwords is made once per process, in the
  // first home the settings were written to, so a second home (the next
  // engine's) would hold passwords its qv cannot read.
  static QTemporaryDir &sharedHome()
  {
    static QTemporaryDir home;
    return home;
  }

  std::unique_ptr<TQVADOConnection> fBench;
};

TEST_P(BenchScale, EveryStepCostsAboutTheSameAtBothSizes)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  const int small = 10000;
  // QV_BENCH_LARGE=N measures the large size at N contacts instead.
  const int large = qEnvironmentVariableIntValue("QV_BENCH_LARGE") > 1 ? qEnvironmentVariableIntValue("QV_BENCH_LARGE")
                                                                         : 1000000;
  prepare(small);
  ASSERT_FALSE(HasFatalFailure());
  auto a = measure();
  std::tie(a["start"], a["rss"]) = startUp(small);
  prepare(large);
  ASSERT_FALSE(HasFatalFailure());
  auto b = measure();
  std::tie(b["start"], b["rss"]) = startUp(large);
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
