// The main contact grid's first screen and a jump to the middle, read
// through the grid model with row security, against the bare indexed
// statement of the same rows and columns (ORDER BY on the index, 100 rows,
// the company name joined) through the same driver in the same run, on
// databases made by the product's own creation holding 10,000 and 100,000 contacts (1,000,000 with QV_BENCH_LARGE=1). Run by
// hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_QVGrid -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "BenchContacts.h"
#include "BenchDatabase.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVNameOrder.h"
#include "QVSQL.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;
// The first screen takes well under a millisecond on SQLite, where a
// median of seven moved with the machine's load by more than the
// difference measured; its reads take turns, so that both sides see the
// same load.
constexpr int kFirstScreenRuns = 101;

double elapsedMs(const std::function<void()> &aWork)
{
  QElapsedTimer t;
  t.start();
  aWork();
  return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> aMs)
{
  std::sort(aMs.begin(), aMs.end());
  return aMs[aMs.size() / 2];
}

// The medians of several works run in turn, one run of each after the
// other, in milliseconds.
std::vector<double> medianMsInTurn(const std::vector<std::function<void()>> &aWorks, int aRuns)
{
  std::vector<std::vector<double>> ms(aWorks.size());
  for (int i = 0; i < aRuns; ++i)
    for (size_t w = 0; w < aWorks.size(); ++w)
      ms[w].push_back(elapsedMs(aWorks[w]));
  std::vector<double> medians;
  for (const std::vector<double> &m : ms)
    medians.push_back(median(m));
  return medians;
}

// The median of several runs, in milliseconds.
double medianMs(const std::function<void()> &aWork)
{
  return medianMsInTurn({aWork}, kRuns)[0];
}

struct Figures
{
  double First = 0, BareFirst = 0, BareTable = 0, Middle = 0, BareMiddle = 0;
};

Figures measure(QVTestEngine aEngine, int aContacts)
{
  Figures f;
  auto con = QVBench::ProductDatabase(aEngine);
  if (!con)
    return f;
  const TADOProviderType provider = QVTestEngineProvider(aEngine);
  QVBench::FillSalesContacts(provider, *con, aContacts);

  const QString order = QVGridIndex::IndexedSortTerm(provider);
  auto bare = [&](int aOffset) {
    auto q = con->MakeQuery();
    // The values the grid selects, read from the table alone in the
    // index's order (no company name), through the program's query layer:
    // the baseline of the middle page, and a second one of the first
    // screen.
    q->SetSQL(QStringLiteral("SELECT NA_KEY, NA_CONTYPE, NA_DISPLAYNAME, NA_FNAME, NA_LNAME, NA_DISPLAYNAME AS "
                             "NA_ORGANIZATIONNAME, (case when NA_CONTYPE <> 1 then NA_CONTYPE else case when "
                             "NA_GENDER = 'Female' then 1 when NA_GENDER = 'Male' then 0 else 6 end end) AS "
                             "NA_PICTURE, ") +
              QVGridIndex::IndexedSortTerm(provider) +
              QStringLiteral(" AS NA_DISPLAYNAME_UP, UPPER(NA_FNAME) AS NA_FIRSTNAME_UP, UPPER(NA_LNAME) AS "
                             "NA_LASTNAME_UP, UPPER(NA_DISPLAYNAME) AS NA_ORGANIZATIONNAME_UP FROM QV_NAME ORDER BY ") +
              order + QStringLiteral(", NA_KEY") + TQVSQL::PageClause(provider, 100, aOffset));
    EXPECT_TRUE(q->Open()) << q->LastError().toStdString();
    EXPECT_EQ(q->RecordCount(), 100);
  };

  // The user reads every contact through the root row, as on most secured
  // databases; the condition is part of every grid statement.
  TMainGridSQL builder(provider, true, QStringLiteral("7"), {QStringLiteral("8")});
  builder.SetContactFilter(mgcfAll);
  builder.SetSearchOn(mgsoDisplayName);
  const QString sql = builder.GetUnorderedSQLValue();
  const QString orderBy = builder.GetOrderByValue();
  // As the data module activates the grid: pages are found by their keys.
  const QString keySQL = builder.GetKeySQLValue();
  const QString keyOrderBy = builder.GetKeyOrderByValue();

  // The first screen's own work, stated bare: the rows and columns the
  // grid shows (the company name through the link, one index lookup each)
  // of the active contacts in the index's order, prepared once and read
  // forward only with the driver alone.
  const QString sortOn = QVGridIndex::UsesGeneratedColumn(provider)
                             ? QStringLiteral("N.NA_DISPLAYNAME_UP")
                             : QVNameOrder::Term(provider, QStringLiteral("UPPER(N.NA_DISPLAYNAME)"));
  QSqlQuery screen(con->Database());
  screen.setForwardOnly(true);
  EXPECT_TRUE(screen.prepare(
      QStringLiteral("SELECT N.NA_KEY, N.NA_CONTYPE, N.NA_DISPLAYNAME, N.NA_FNAME, N.NA_LNAME, C.NA_DISPLAYNAME AS "
                     "NA_ORGANIZATIONNAME, (case when N.NA_CONTYPE <> 1 then N.NA_CONTYPE else case when N.NA_GENDER "
                     "= 'Female' then 1 when N.NA_GENDER = 'Male' then 0 else 6 end end) AS NA_PICTURE, ") +
      sortOn +
      QStringLiteral(" AS NA_DISPLAYNAME_UP, UPPER(N.NA_FNAME) AS NA_FIRSTNAME_UP, UPPER(N.NA_LNAME) AS "
                     "NA_LASTNAME_UP, UPPER(C.NA_DISPLAYNAME) AS NA_ORGANIZATIONNAME_UP FROM QV_NAME N LEFT JOIN "
                     "QV_NAME_LINK L ON L.NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = L.NL_NA_KEY "
                     "WHERE N.NA_ACTIVE = 1 ORDER BY ") +
      sortOn + QStringLiteral(", N.NA_KEY") + TQVSQL::PageClause(provider, 100, 0)))
      << screen.lastError().text().toStdString();
  auto bareScreen = [&] {
    EXPECT_TRUE(screen.exec()) << screen.lastError().text().toStdString();
    const int columns = screen.record().count();
    int rows = 0;
    for (; screen.next(); ++rows)
      for (int i = 0; i < columns; ++i)
        benchmark::DoNotOptimize(screen.value(i));
    EXPECT_EQ(rows, 100);
  };

  bare(0); // warm the caches of every path alike
  bareScreen();
  const std::vector<double> first = medianMsInTurn(
      {bareScreen, [&] { bare(0); },
       [&] {
         TQVGridModel model(con.get());
         EXPECT_TRUE(model.SetQuery(sql, orderBy, QStringLiteral("NA_KEY"), keySQL, keyOrderBy))
             << model.LastError().toStdString();
         EXPECT_EQ(model.rowCount(), 100);
         benchmark::DoNotOptimize(model.KeyAt(99));
       }},
      kFirstScreenRuns);
  f.BareFirst = first[0];
  f.BareTable = first[1];
  f.First = first[2];

  const int middle = aContacts / 2;
  f.BareMiddle = medianMs([&] { bare(middle); });
  TQVGridModel model(con.get());
  EXPECT_TRUE(model.SetQuery(sql, orderBy, QStringLiteral("NA_KEY"), keySQL, keyOrderBy));
  EXPECT_TRUE(model.CountRows());
  int page = 0;
  f.Middle = medianMs([&] {
    // A different page each run, so that every run reads from the engine.
    benchmark::DoNotOptimize(model.KeyAt(middle + page * TQVGridModel::PageSize));
    ++page;
  });
  return f;
}

} // namespace

TEST(BenchQVGrid, FirstScreenAndMiddleAgainstTheBareIndexedQuery)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  const int sizes[] = {10000, std::getenv("QV_BENCH_LARGE") ? 1000000 : 100000};
  struct Row
  {
    QVTestEngine Engine;
    int Contacts;
    Figures F;
  };
  std::vector<Row> all;
  for (QVTestEngine engine : QVAllTestEngines()) {
    if (!QVTestEngineMissing(engine).isEmpty()) {
      std::printf("%s: skipped (%s)\n", QVTestEngineName(engine).c_str(), qPrintable(QVTestEngineMissing(engine)));
      continue;
    }
    for (int contacts : sizes) {
      all.push_back({engine, contacts, measure(engine, contacts)});
      ASSERT_FALSE(HasFatalFailure());
    }
  }

  // QString::number, not printf's %f: the locale must not turn the
  // figures into decimal commas.
  auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
  auto ratio = [](double aValue, double aBase) { return aBase > 0 ? aValue / aBase : 0.0; };
  std::printf("\n%-12s %10s %10s %10s %7s %10s %7s %10s %10s %7s\n", "engine", "contacts", "first ms", "bare ms",
              "ratio", "table ms", "ratio", "middle ms", "bare ms", "ratio");
  for (const Row &r : all)
    std::printf("%-12s %10d %10s %10s %7s %10s %7s %10s %10s %7s\n", QVTestEngineName(r.Engine).c_str(), r.Contacts,
                num(r.F.First).c_str(), num(r.F.BareFirst).c_str(), num(ratio(r.F.First, r.F.BareFirst)).c_str(),
                num(r.F.BareTable).c_str(), num(ratio(r.F.First, r.F.BareTable)).c_str(), num(r.F.Middle).c_str(),
                num(r.F.BareMiddle).c_str(), num(ratio(r.F.Middle, r.F.BareMiddle)).c_str());
  for (const Row &r : all)
    std::printf("grid engine=%s contacts=%d first_screen_ms=%s bare_ms=%s ratio=%s table_ms=%s table_ratio=%s "
                "middle_ms=%s bare_middle_ms=%s middle_ratio=%s\n",
                QVTestEngineName(r.Engine).c_str(), r.Contacts, num(r.F.First).c_str(), num(r.F.BareFirst).c_str(),
                num(ratio(r.F.First, r.F.BareFirst)).c_str(), num(r.F.BareTable).c_str(),
                num(ratio(r.F.First, r.F.BareTable)).c_str(), num(r.F.Middle).c_str(), num(r.F.BareMiddle).c_str(),
                num(ratio(r.F.Middle, r.F.BareMiddle)).c_str());
}
