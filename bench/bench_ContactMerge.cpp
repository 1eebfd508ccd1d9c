// Merging a base and nine merge persons, each with 2,000 histories (with
// notes), 300 events and 100 opportunities, through the merge run, against
// bare statements that reach the same end state on a copy of the same rows
// in one transaction, through the same driver, in the same run, on every
// engine. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_ContactMerge -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "QVContactMerge.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kContacts = 10; // the base and nine merge persons
constexpr int kHistories = 2000;
constexpr int kEvents = 300;
constexpr int kOpps = 100;
constexpr int kRowsPerInsert = 500;

class BenchContactMerge : public QVDatamodEngineTest
{
protected:
  // Inserts the rows of aValues in statements of several rows each.
  void insert(const QString &aHead, const QStringList &aValues)
  {
    QStringList sql;
    for (qsizetype i = 0; i < aValues.size(); i += kRowsPerInsert)
      sql << aHead + QStringLiteral(" VALUES ") + aValues.mid(i, kRowsPerInsert).join(QLatin1Char(','));
    QVTestExec(NewCon(), sql);
  }
  // Contacts aFirst .. aFirst + 9 with their rows; keys of the rows start
  // at aRowBase.
  void fill(int aFirst, int aRowBase)
  {
    QStringList names, notes, histories, events, links, opps;
    for (int c = 0; c < kContacts; ++c) {
      const int key = aFirst + c;
      names << QVGridFixture::Name(key, "First", "Last", "Last, First", "Female", 1, 1);
      for (int h = 0; h < kHistories; ++h) {
        const int row = aRowBase + c * kHistories + h;
        notes << QStringLiteral("(%1, 'note %1', 0, 'n%1')").arg(row);
        histories << QStringLiteral("(%1, %2, %1, 1, '2026-01-15 10:00:00', 'Call', 'h%1')").arg(row).arg(key);
      }
      for (int e = 0; e < kEvents; ++e) {
        const int row = aRowBase + c * kEvents + e;
        events << QStringLiteral("(%1, 1, 'Meeting', 'e%1')").arg(row);
        links << QStringLiteral("(%1, %1, %2, 'l%1')").arg(row).arg(key);
      }
      for (int o = 0; o < kOpps; ++o)
        opps << QStringLiteral("(%1, %2, 'alice', 'Open')").arg(aRowBase + c * kOpps + o).arg(key);
    }
    QVTestExec(NewCon(), names);
    insert(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL)"), notes);
    insert(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                          "HI_CONTROL)"),
           histories);
    insert(QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CONTROL)"), events);
    insert(QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL)"), links);
    insert(QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS)"), opps);
  }
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // What a merge into aBase leaves.
  void expectMerged(int aBase)
  {
    const QString base = QString::number(aBase);
    const QString merges = QStringLiteral(" BETWEEN %1 AND %2").arg(aBase + 1).arg(aBase + kContacts - 1);
    EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_NA_KEY = ") + base), kContacts * kHistories);
    EXPECT_EQ(count(QStringLiteral("QV_NAME_EVENT WHERE NE_NA_KEY = ") + base), kContacts * kEvents);
    EXPECT_EQ(count(QStringLiteral("QV_OPPORTUNITIES WHERE OO_NA_KEY = ") + base), kContacts * kOpps);
    EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY") + merges), 0);
    EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = ") + base), 1);
  }
};

TEST_P(BenchContactMerge, TheMergeRunAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  constexpr int productBase = 1001, bareBase = 2001;
  fill(productBase, 100000);
  fill(bareBase, 400000);
  ASSERT_FALSE(HasFailure());
  TQVADOConnection *con = Module->DBConnection();

  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(con->BeginTrans());
  const QString base = QString::number(bareBase);
  const QString merges = QStringLiteral(" BETWEEN %1 AND %2").arg(bareBase + 1).arg(bareBase + kContacts - 1);
  bool bareOk = true;
  for (const QString &sql :
       {QStringLiteral("UPDATE QV_HISTORY SET HI_NA_KEY = ") + base + QStringLiteral(" WHERE HI_NA_KEY") + merges,
        QStringLiteral("UPDATE QV_NAME_EVENT SET NE_NA_KEY = ") + base + QStringLiteral(" WHERE NE_NA_KEY") + merges,
        QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_NA_KEY = ") + base + QStringLiteral(" WHERE OO_NA_KEY") +
            merges,
        QStringLiteral("DELETE FROM QV_PHONE WHERE PH_NA_KEY") + merges,
        QStringLiteral("DELETE FROM QV_ADDRESS WHERE AD_NA_KEY") + merges,
        QStringLiteral("DELETE FROM QV_PDATA WHERE PD_NA_KEY") + merges,
        QStringLiteral("DELETE FROM QV_GROUP_NAME WHERE VZ_NA_KEY") + merges,
        QStringLiteral("DELETE FROM QV_NAME WHERE NA_KEY") + merges}) {
    QString error;
    bareOk = con->ExecuteSQL(sql, error) && bareOk;
    EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << error.toStdString();
  }
  ASSERT_TRUE(bareOk && con->CommitTrans());
  const double bare = double(t.nsecsElapsed()) / 1e9;
  expectMerged(bareBase);

  TQVContactMergeInput in;
  in.BaseKey = productBase;
  for (int key = productBase + 1; key < productBase + kContacts; ++key)
    in.MergeKeys << key;
  in.MayModify = [](int) { return true; };
  in.MayDelete = [](int) { return true; };
  QString error;
  // QV_BENCH_STEPS=1 prints when each step of the run begins.
  QString lastTask;
  in.Progress = [&](const QString &aTask, int, int) {
    if (aTask != lastTask && std::getenv("QV_BENCH_STEPS"))
      std::printf("  %s %s\n", qPrintable(QString::number(double(t.nsecsElapsed()) / 1e9, 'f', 3)),
                  qPrintable(aTask));
    lastTask = aTask;
  };
  t.restart();
  ASSERT_TRUE(TQVContactMerge::RunMerge(Module->DataFiller(), in, error)) << error.toStdString();
  const double product = double(t.nsecsElapsed()) / 1e9;
  expectMerged(productBase);

  // Numbers without the locale's decimal comma, for scripts reading them.
  std::printf("contactmerge engine=%s product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(GetParam()).c_str(),
              qPrintable(QString::number(product, 'f', 3)), qPrintable(QString::number(bare, 'f', 3)),
              qPrintable(QString::number(bare > 0 ? product / bare : 0.0, 'f', 2)));
}

QV_INSTANTIATE_ENGINE_TEST(BenchContactMerge);

} // namespace
