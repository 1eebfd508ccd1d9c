#include "VerifyPrimInfo.h"

#include "AdminTestSupport.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVTestWorkers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

QString address(int aKey, int aNAKey, const char *aAddr, const char *aEmail)
{
  return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, AD_RO, "
                        "AD_CONTROL) VALUES (%1, %2, 'Office', '%3', '%4', 0, 'ad-%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(QLatin1String(aAddr), QLatin1String(aEmail));
}

QString phone(int aKey, int aNAKey)
{
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                        "VALUES (%1, %2, 'Office', '555-%1', 0, 'ph-%1')")
      .arg(aKey)
      .arg(aNAKey);
}

QString primary(int aKey, int aNAKey, int aRowKey, int aType)
{
  return QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL) "
                        "VALUES (%1, %3, %4, %2, 'pr-%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(aRowKey)
      .arg(aType);
}

QString link(int aKey, int aCompany, int aPerson)
{
  return QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (%1, %2, %3, "
                        "'nl-%1')")
      .arg(aKey)
      .arg(aCompany)
      .arg(aPerson);
}

class VerifyPrimInfo : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    using QVGridFixture::Name;
    QVTestExec(NewCon(),
               {// 10: a company with an address, a phone and no primaries.
                Name(10, "", "", "Acme", "", 2, 1), address(100, 10, "1 Main St", "info@acme.test"), phone(100, 10),
                // 11: a person of Acme without rows of its own.
                Name(11, "Ann", "Lee", "Ann Lee", "Female", 1, 1), link(1, 10, 11),
                // 12: a person of Acme whose first row holds only an e-mail.
                Name(12, "Bo", "Ek", "Bo Ek", "Male", 1, 1), link(2, 10, 12), address(120, 12, "", "bo@acme.test"),
                address(121, 12, "2 Side St", ""),
                // 13: complete, pointing at its second rows.
                Name(13, "Cy", "Dunn", "Cy Dunn", "Male", 1, 1), address(130, 13, "3 Rd", "cy@x.test"),
                address(131, 13, "4 Rd", "cy2@x.test"), phone(130, 13), phone(131, 13), primary(900, 13, 131, 100),
                primary(901, 13, 131, 101), primary(902, 13, 131, 200),
                // 14: two postal rows, the higher key inserted first.
                Name(14, "Di", "Eng", "Di Eng", "Female", 1, 1), address(141, 14, "6 Rd", ""),
                address(140, 14, "5 Rd", "")});
  }
  int primaryOf(int aNAKey, int aType)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE "
                                                "= %2")
                                     .arg(aNAKey)
                                     .arg(aType));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet()->First())
      return 0;
    EXPECT_EQ(a->DataSet()->RecordCount(), 1) << "contact " << aNAKey << " type " << aType;
    return a->DataSet()->Field(0).AsInteger();
  }
  int countRows(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
};

TEST_P(VerifyPrimInfo, EachPrimaryGoesToAFittingRowOrTheCompanysPrimary)
{
  TQVVerifyPrimInfo repair(Module->DBConnection());
  QStringList tasks;
  int overall = -1;
  repair.OnTask = [&](const QString &aTask) { tasks << aTask; };
  repair.OnOverallProgress = [&](int aPercent) { overall = aPercent; };
  EXPECT_TRUE(repair.Run());
  EXPECT_EQ(tasks, (QStringList{QStringLiteral("Verifying Company Primary Information"),
                                QStringLiteral("Verifying Person Primary Information")}));
  EXPECT_EQ(overall, 100);

  struct Case
  {
    int NAKey, Type, Row;
  } cases[] = {
      {10, 100, 100}, {10, 101, 100}, {10, 200, 100}, // the company's own rows
      {11, 100, 100}, {11, 101, 100}, {11, 200, 100}, // no rows: the company's primaries
      {12, 100, 121}, {12, 101, 120}, {12, 200, 100}, // e-mail-only row first: postal 121, e-mail 120
      {13, 100, 131}, {13, 101, 131}, {13, 200, 131}, // complete: unchanged
      {14, 100, 140}, {14, 101, 0},   {14, 200, 0},   // lowest key; no e-mail and no company: none
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "contact " << c.NAKey << " type " << c.Type);
    EXPECT_EQ(primaryOf(c.NAKey, c.Type), c.Row);
  }
  // Ten for the contacts above and the e-mail primary of the sample
  // company every new database has (made with its mailing address, phone
  // and fax as primaries only).
  EXPECT_EQ(repair.Repaired(), 11);
  EXPECT_EQ(repair.Failed(), 0);
  EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 13")), 3);
  // The link carries its row's control value.
  EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 12 AND PR_CONTROL = "
                                     "'ad-121'")),
            1);
  // A second run is refused.
  EXPECT_FALSE(repair.Run());
}

TEST_P(VerifyPrimInfo, StopInTheCompanyPassTouchesNoPerson)
{
  TQVVerifyPrimInfo repair(Module->DBConnection());
  QStringList tasks;
  int task = -1, overall = -1;
  repair.OnTask = [&](const QString &aTask) { tasks << aTask; };
  repair.OnTaskProgress = [&](int aPercent) {
    task = aPercent;
    if (aPercent > 0 && !repair.Stopped())
      repair.Stop(); // pressed while the first company is done
  };
  repair.OnOverallProgress = [&](int aPercent) { overall = aPercent; };
  EXPECT_FALSE(repair.Run());
  EXPECT_EQ(tasks.last(), QStringLiteral("ABORTED"));
  EXPECT_FALSE(tasks.contains(QStringLiteral("Verifying Person Primary Information")));
  EXPECT_EQ(task, 0);
  EXPECT_EQ(overall, 0);
  EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY IN (11, 12, 14)")), 0);
}

TEST_P(VerifyPrimInfo, AFailedInsertIsCountedAndTheRunGoesOn)
{
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_TYPE"), QStringLiteral("101"));
  TQVVerifyPrimInfo repair(Module->DBConnection());
  EXPECT_TRUE(repair.Run());
  // The e-mail primaries of 10, 12 and the sample company fail; 11 then
  // finds none at its company, and the rest is written.
  EXPECT_EQ(repair.Failed(), 3);
  EXPECT_EQ(repair.Repaired(), 7);
  EXPECT_FALSE(repair.LastError().isEmpty());
  EXPECT_TRUE(repair.SummaryText().contains(QStringLiteral("could not be added")));
  EXPECT_EQ(primaryOf(14, 100), 140);
}

// One of the two repairs below: its own connection, started at the same
// moment as the other; says what it added and what failed.
TEST(VerifyPrimInfoWorker, RepairsTheDatabase)
{
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the two-repair test";
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  TQVVerifyPrimInfo repair(con.get());
  QVTestWaitForStart();
  EXPECT_TRUE(repair.Run()) << repair.LastError().toStdString();
  std::printf("repaired=%d failed=%d\n", repair.Repaired(), repair.Failed());
  if (repair.Failed() > 0)
    std::printf("%s\n", qPrintable(repair.LastError()));
}

// Two administrators repair one database at once: walking the same
// contacts in step, they look for the same missing primaries, and the one
// whose insert the key refuses finds the other's row there. Each primary is
// added once, and no repair reports a failure.
TEST_P(VerifyPrimInfo, TwoRepairsAtOnceAddEachPrimaryOnceAndNeitherFails)
{
  constexpr int kPersons = 120;
  QStringList rows;
  for (int i = 0; i < kPersons; ++i) {
    const int key = 200 + i;
    rows << QVGridFixture::Name(key, "Pat", "Lane", "Lane, Pat", "", 1, 1)
         << address(key, key, "7 Hill Rd", "pat@x.test") << phone(key, key);
  }
  QVTestExec(NewCon(), rows);
  const int before = countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY"));

  const std::vector<QByteArray> outputs = QVTestRunWorkers(DB, "VerifyPrimInfoWorker.RepairsTheDatabase", 2);
  ASSERT_EQ(outputs.size(), 2u);
  int repaired = 0;
  for (const QByteArray &out : outputs) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("repaired=(\\d+) failed=(\\d+)")).match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(2).toInt(), 0) << out.toStdString();
    repaired += m.captured(1).toInt();
  }
  const int added = countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY")) - before;
  EXPECT_EQ(added, repaired) << "each addition counted by the repair that made it";
  EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY >= 200")), 3 * kPersons);
  EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM (SELECT PR_NA_KEY, PR_TYPE FROM QV_PRIMARY GROUP BY "
                                     "PR_NA_KEY, PR_TYPE HAVING COUNT(*) > 1) REPEATS")),
            0);
}

QV_INSTANTIATE_ENGINE_TEST(VerifyPrimInfo);

} // namespace
