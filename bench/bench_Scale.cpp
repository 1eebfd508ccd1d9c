// The steps a user takes in qv at two sizes of the same database, each made
// by the product's own creation and filled with contacts as a sales team
// keeps them (two phones, an address with its e-mail, primaries and a
// history note each; every tenth a company, the nine before it its people):
// the main grid's first screen, selecting a row, the Down key, Ctrl+End,
// opening a contact window, saving it with a new title typed into its name
// tab, and searching a last name in the search panel,
// through the real windows offscreen; and qv itself started on the
// database as a user starts it, the two sizes in turns: to its first
// screen ("start"), to the first screen with its number of contacts in the
// status bar ("settled"), the longest stretch in between in which the
// window answered nothing ("freeze", in ms at both sizes; the ratio says
// little there), and its memory once settled ("rss"). The small
// size is 10,000 contacts, the large one 100,000 (1,000,000 with
// QV_BENCH_LARGE=1; QV_BENCH_LARGE=N sets another). Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Scale -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "BenchContacts.h"
#include "BenchDatabase.h"
#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "FTFieldRowFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVRegistryHive.h"
#include "QVRegRdr.h"
#include "QVSearchPanels.h"
#include "Records.h"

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
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Five, not three: on a machine shared with other builds a median of three
// milliseconds-long steps moved by more than a factor of two between runs.
constexpr int kRuns = 5;
// "start": from qv's process start to its first screen of contacts;
// "settled": to that screen with the number of its contacts shown;
// "freeze": the longest stall of its event loop between the two;
// "rss": the program's resident memory once settled, in MB (the _ms
// figures of that line are megabytes).
const char *const kSteps[] = {"start", "settled", "freeze", "rss", "first_screen", "select_row", "down",
                              "ctrl_end", "open_contact", "save", "search"};

struct TStartUp
{
  double Start = 0, Settled = 0, Freeze = 0, Rss = 0;
};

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
    QElapsedTimer made;
    made.start();
    fBench = QVBench::ProductDatabase(GetParam(), &DB);
    ASSERT_TRUE(fBench);
    QVBench::FillSalesContacts(DB.Provider, *fBench, aCount);
    // What a database of this size costs to make, for whoever plans a run.
    std::printf("scale engine=%s made contacts=%d s=%s\n", QVTestEngineName(GetParam()).c_str(), aCount,
                qPrintable(QString::number(made.elapsed() / 1000.0, 'f', 1)));
    std::fflush(stdout);
    ASSERT_EQ(open(), QString());
  }

  // Each step's median at the database now open.
  std::map<std::string, double> measure()
  {
    std::map<std::string, std::vector<double>> ms;
    for (int run = 0; run < kRuns; ++run) {
      auto frame = std::make_unique<TfrmMainGridEV>(*Module, QVRecords());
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
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key)) {
        // The title typed into the name tab, saved as the window saves it.
        const QString title = QStringLiteral("Title %1").arg(run);
        w->Tabs()->frmContactNameDisplay->edtTitle->setText(title);
        ms["save"].push_back(timed([&] {
          if (!w->Tabs()->SaveContactInfo())
            ADD_FAILURE() << "the save failed: " << w->Tabs()->LastSaveError().toStdString();
        }));
        auto stored = Module->DBConnection()->ExecuteSQL(
            QStringLiteral("SELECT NA_TITLE FROM QV_NAME WHERE NA_KEY = %1").arg(key));
        if (!stored->ExecSuccess || !stored->DataSet()->First() || stored->DataSet()->Field(0).AsString() != title)
          ADD_FAILURE() << "the save did not write the title";
        w->close();
      }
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

  // The database now open registered as qv's last one under a name of
  // its size, which is returned.
  QString registerForStart(int aCount)
  {
    QTemporaryDir &home = sharedHome();
    const QString name =
        QStringLiteral("Bench Scale %1 %2").arg(QString::fromStdString(QVTestEngineName(GetParam()))).arg(aCount);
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
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
    return name;
  }

  void setLastDb(const QString &aName)
  {
    QTemporaryDir &home = sharedHome();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(false);
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(QVRegistryHives::DefaultCurrentUserFile()));
    TQVRegRdr().SetLastConnectedDb(aName);
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
  }

  // qv started once as a user starts it, on the registered database.
  bool startOnce(const QString &aName, TStartUp &aOut)
  {
    setLastDb(aName);
    QTemporaryDir &home = sharedHome();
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
    double firstMs = -1;
    while (!out.contains("settled") && qv.waitForReadyRead(120000)) {
      out += qv.readAllStandardOutput();
      if (firstMs < 0 && out.contains("first_screen"))
        firstMs = double(t.nsecsElapsed()) / 1e6;
    }
    const double settledMs = double(t.nsecsElapsed()) / 1e6;
    if (!qv.waitForFinished(30000))
      qv.kill();
    out += qv.readAllStandardOutput();
    const auto figure = [&out](const char *aName) {
      const int at = out.indexOf(aName);
      return at < 0 ? -1.0 : out.mid(at + int(std::strlen(aName))).split('\n').value(0).split(' ').value(0).toDouble();
    };
    const int settledAt = out.indexOf("settled");
    if (firstMs < 0 || settledAt < 0) {
      ADD_FAILURE() << "qv did not settle: " << out.toStdString() << qv.readAllStandardError().toStdString();
      return false;
    }
    aOut.Start = firstMs;
    aOut.Settled = settledMs;
    aOut.Freeze = figure("freeze_ms=");
    out = out.mid(settledAt);
    aOut.Rss = figure("rss_kb=") / 1024.0;
    return true;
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
  // QV_BENCH_LARGE=N measures the large size at N contacts, =1 at the
  // million; without it 100,000, so that the whole benchmark run stays
  // within its time (the million took ten minutes on the three engines).
  const int largeSetting = qEnvironmentVariableIntValue("QV_BENCH_LARGE");
  const int large = largeSetting > 1                             ? largeSetting
                    : qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 1000000
                                                                  : 100000;
  prepare(small);
  ASSERT_FALSE(HasFatalFailure());
  auto a = measure();
  const QString smallName = registerForStart(small);
  // The small database stays while the large one is made, so that qv
  // starts on the two in turns.
  std::unique_ptr<TQVADOConnection> smallBench = std::move(fBench);
  prepare(large);
  ASSERT_FALSE(HasFatalFailure());
  auto b = measure();
  const QString largeName = registerForStart(large);
  std::map<std::string, std::vector<double>> startsA, startsB;
  for (int run = 0; run < kRuns; ++run)
    for (bool isLarge : {run % 2 == 1, run % 2 == 0}) {
      TStartUp one;
      if (!startOnce(isLarge ? largeName : smallName, one))
        break;
      auto &into = isLarge ? startsB : startsA;
      into["start"].push_back(one.Start);
      into["settled"].push_back(one.Settled);
      into["freeze"].push_back(one.Freeze);
      into["rss"].push_back(one.Rss);
    }
  for (const char *step : {"start", "settled", "freeze", "rss"}) {
    a[step] = median(startsA[step]);
    b[step] = median(startsB[step]);
  }
  fBench.reset();
  smallBench.reset();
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
