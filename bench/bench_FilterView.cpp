// A saved filter's first screen in the filter result window, at 100,000
// contacts (a million with QV_BENCH_LARGE): the statement built from the filter's saved data, read through
// the data module into the grid model with row security, against the bare
// statement of the same condition and order with LIMIT 100 through the same
// driver in the same run. Three filters: city contains, last name begins
// with, group member. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_FilterView -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "AdvFilterData.h"
#include "BenchDatabase.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVSQL.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;

// QV_BENCH_CONTACTS sets another count. 100,000 by default, so that the
// whole benchmark run stays within its time (the million took seven and a
// half minutes on the three engines, most of it filling); the million with
// QV_BENCH_LARGE.
int contactCount()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_CONTACTS");
  return n > 0 ? n : qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 1000000 : 100000;
}

double medianMs(const std::function<void()> &aWork)
{
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    t.start();
    aWork();
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

struct Case
{
  const char *Name;
  QString Data;        // the filter's saved line
  QString BareFrom;    // the same condition on the tables alone
  QString BareWhere;
};

TAdvFilterLine line(const char *aItem, const char *aOp, const QString &aValue, bool aList = false)
{
  TAdvFilterLine l;
  l.ItemKey = QLatin1String(aItem);
  l.Operator = QLatin1String(aOp);
  (aList ? l.ListValue : l.TextValue) = aValue;
  return l;
}

void fillAddressesAndGroup(TADOProviderType aProvider, TQVADOConnection &aCon)
{
  if (aProvider == ptMySQL)
    QVTestExec(aCon, {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
  else if (aProvider == ptPostgreSQL)
    QVTestExec(aCon, {QStringLiteral("SET statement_timeout = 0")});
  // The number goes into the name as it is, as in the contacts' names: the
  // PostgreSQL ODBC driver failed to prepare a CASE of texts with a CAST
  // to CHAR in it.
  const QString town = TQVDBDataFiller::SQLConcat(
      aProvider, {QStringLiteral("'Town'"), QStringLiteral("(NA_KEY % 1000)"), QStringLiteral("'ville'")});
  constexpr int kSlice = 50000;
  // One contact in a hundred lives in a "...ville", the others in Springfield.
  for (int from = 0, count = contactCount(); from < count; from += kSlice)
    for (const auto &[city, which] : {std::pair{town, QStringLiteral("=")},
                                      std::pair{QStringLiteral("'Springfield'"), QStringLiteral("<>")}})
      QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_CITY, AD_RO, "
                                       "AD_CONTROL) SELECT NA_KEY, NA_KEY, 'Home', %1, 0, 'a' FROM QV_NAME WHERE "
                                       "NA_KEY > %2 AND NA_KEY <= %3 AND NA_KEY % 100 %4 0")
                            .arg(city)
                            .arg(from)
                            .arg(from + kSlice)
                            .arg(which)});
  for (int from = 0, count = contactCount(); from < count; from += kSlice)
    QVTestExec(aCon, {QStringLiteral("UPDATE QV_NAME SET NA_LNAME = NA_DISPLAYNAME WHERE NA_KEY > %1 AND NA_KEY <= %2")
                          .arg(from)
                          .arg(from + kSlice)});
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                   "GR_CONTROL) VALUES (70, 'Bench', 'bench', 0, 'g70')"),
                    QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) SELECT NA_KEY, "
                                   "70, NA_KEY, 'v' FROM QV_NAME WHERE NA_KEY % 50 = 0"),
                    aProvider == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME, QV_ADDRESS, QV_GROUP_NAME")
                                         : QStringLiteral("ANALYZE")});
}

// QV_BENCH_PLANS=1 prints the engine's plan of each statement, to see
// where the product's statement and the bare one part ways.
void printPlan(TADOProviderType aProvider, TQVADOConnection &aCon, const char *aWhat, const QString &aSQL)
{
  if (!std::getenv("QV_BENCH_PLANS"))
    return;
  auto q = aCon.MakeQuery();
  q->SetSQL((aProvider == ptSQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + aSQL);
  std::printf("plan %s: %s\n", aWhat, qPrintable(aSQL));
  if (!q->Open()) {
    std::printf("  %s\n", qPrintable(q->LastError()));
    return;
  }
  for (q->First(); !q->Eof(); q->Next()) {
    QStringList fields;
    for (int i = 0; i < q->FieldCount(); ++i)
      fields << q->Field(i).AsString();
    std::printf("  %s\n", qPrintable(fields.join(QStringLiteral(" | "))));
  }
}

struct Figure
{
  const char *Name;
  double Product = 0, Bare = 0;
};

std::vector<Figure> measure(QVTestEngine aEngine)
{
  std::vector<Figure> out;
  auto con = QVBench::ProductDatabase(aEngine);
  if (!con)
    return out;
  const TADOProviderType provider = QVTestEngineProvider(aEngine);
  QVGridFixture::FillManyContacts(provider, *con, contactCount());
  fillAddressesAndGroup(provider, *con);
  TQVDatamod datamod;
  QVGridFixture::OpenAsUser(datamod, *con);

  const QString order = QVGridIndex::IndexedSortTerm(provider);
  const Case cases[] = {
      {"city contains", line("cffi_AddrCity", "contains []", QStringLiteral("ville")).ToLine(),
       QStringLiteral("QV_NAME, QV_ADDRESS"),
       QStringLiteral("NA_KEY = AD_NA_KEY AND UPPER(AD_CITY) LIKE '%VILLE%'")},
      {"last name begins with", line("cffi__LName", "begins with |--", QStringLiteral("Contact 12")).ToLine(),
       QStringLiteral("QV_NAME"), QStringLiteral("UPPER(NA_LNAME) LIKE 'CONTACT 12%'")},
      {"group member", line("cffi_GroupMembership", "Member of (member)", QStringLiteral("Bench"), true).ToLine(),
       QStringLiteral("QV_NAME"),
       QStringLiteral("NA_KEY IN (SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 70)")},
  };
  for (const Case &c : cases) {
    Figure f{c.Name};
    QString text, error;
    EXPECT_TRUE(datamod.FilterSQLTextFromData(qvftAdvanced, c.Data + QStringLiteral("\r\n"), text, error))
        << error.toStdString();
    const QString bareSQL = QStringLiteral("SELECT NA_KEY, NA_DISPLAYNAME FROM ") + c.BareFrom +
                            QStringLiteral(" WHERE ") + c.BareWhere + QStringLiteral(" ORDER BY ") + order +
                            QStringLiteral(", NA_KEY") + TQVSQL::PageClause(provider, 100, 0);
    auto bare = [&] {
      auto q = con->MakeQuery();
      q->SetSQL(bareSQL);
      EXPECT_TRUE(q->Open()) << q->LastError().toStdString();
    };
    bare();
    f.Bare = medianMs(bare);
    f.Product = medianMs([&] {
      TQVGridModel model(con.get());
      EXPECT_TRUE(datamod.ActivateMainGridFilterView(text, true, mgsoDisplayName, qvfoContacts, &model));
      benchmark::DoNotOptimize(model.rowCount());
    });
    if (std::getenv("QV_BENCH_PLANS")) {
      TQVGridModel model(con.get());
      EXPECT_TRUE(datamod.ActivateMainGridFilterView(text, true, mgsoDisplayName, qvfoContacts, &model));
      printPlan(provider, *con, "product", model.PageSQL(0, false));
      printPlan(provider, *con, "bare", bareSQL);
    }
    out.push_back(f);
  }
  return out;
}

} // namespace

TEST(BenchFilterView, FirstScreenOfThreeFiltersAgainstTheBareStatement)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : QVAllTestEngines())
    for (const Figure &f : measure(engine))
      // QString::number, not printf's %f: the desktop's locale must not turn
      // the figures into decimal commas.
      std::printf("filterview engine=%s filter=\"%s\" product_s=%s bare_s=%s ratio=%s\n",
                  QVTestEngineName(engine).c_str(), f.Name, qPrintable(QString::number(f.Product / 1000, 'f', 4)),
                  qPrintable(QString::number(f.Bare / 1000, 'f', 4)),
                  qPrintable(QString::number(f.Bare > 0 ? f.Product / f.Bare : 0.0, 'f', 2)));
}
