// Two programs filing one mailbox at once (a user's program and add-in, or
// two workstations), each a process with its own connection, on each live
// engine: the same 40 mails from one sender, who has no primaries yet, in
// the same order. Per engine it prints
//   filing engine=E programs=2 mails=40 filed_twice= primaries_extra=
// filed_twice counts the mails stored more than once for the sender, and
// primaries_extra the sender's primary rows beyond one of each type. Run by
// hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Filing -V
// Without QV_RUN_BENCH it skips itself.

#include "ImportGWEmail.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVHistory.h"
#include "QVTestSchema.h"
#include "QVTestWorkers.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kPrograms = 2;
constexpr int kMails = 40;

TEST(FilingBenchProgram, FilesTheMailbox)
{
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the filing benchmark";
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  con->SetSecurity(false);
  QVRecords().CurrentDBName = QStringLiteral("Sales");
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(con.get());
  TQVEmailImport import(eiOLManualContacts, &datamod);
  QVTestWaitForStart();
  for (int i = 0; i < kMails; ++i) {
    QStringList log;
    const int key = import.FindTargetContact(QStringLiteral("Bob Burns"), QStringLiteral("bob@example.test"),
                                             QStringLiteral("Mail %1").arg(i), log);
    TQVHistory history;
    history.SetHistType(htEmailReceived);
    history.SetSubject(QStringLiteral("Mail %1").arg(i));
    history.SetMsgInfo(QStringLiteral("entry-%1").arg(i));
    history.HistNote()->SetNote(QStringLiteral("Body %1").arg(i));
    import.FileForContacts(history, {QString::number(key)});
  }
}

class FilingBench : public QVEngineTest
{
};

TEST_P(FilingBench, TwoProgramsOneMailbox)
{
  if (qEnvironmentVariableIsEmpty("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run the benchmark";
  ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
  ASSERT_TRUE(QVTestCreateContactView(Con()));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (3, 'Bob Burns', "
                                    "'2026-01-15 10:00:00', 1, 'guid-3', 0, 1)"),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                    "AD_RO, AD_CONTROL) VALUES (1, 3, 'Email', '', 'bob@example.test', 0, 'ad-1')")});
  QVTestRunWorkers(QVTestDatabaseFor(GetParam()), "FilingBenchProgram.FilesTheMailbox", kPrograms);
  const int filedTwice = Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 3")) -
                         Con().ExecuteScalarSQL(
                             QStringLiteral("SELECT COUNT(DISTINCT HI_MSGINFO) FROM QV_HISTORY WHERE HI_NA_KEY = 3"));
  const int primariesExtra =
      Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 3")) -
      Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(DISTINCT PR_TYPE) FROM QV_PRIMARY WHERE PR_NA_KEY = 3"));
  std::printf("filing engine=%s programs=%d mails=%d filed_twice=%d primaries_extra=%d\n",
              QVTestEngineName(GetParam()).c_str(), kPrograms, kMails, filedTwice, primariesExtra);
  std::fflush(stdout);
}

QV_INSTANTIATE_ENGINE_TEST(FilingBench);

} // namespace
