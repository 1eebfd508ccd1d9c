// Two programs filing the same mailbox at once (a user's program and
// add-in, or two workstations), on every engine: each mail is filed once,
// and the sender, who had no primaries, gets one of each type.

#include "ImportGWEmail.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVTestSchema.h"
#include "QVTestWorkers.h"
#include "Records.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The same number sets how many mails a worker files and what the parent test expects: two workers
// make 80 attempts, of which 40 must file a mail and 40 must find it filed.
constexpr int kMails = 40;

// One program of the test below: files the mailbox's mails for their
// sender, in the same order as the other program, and reports what it
// filed and what it found filed.
TEST(EmailImportWriter, FilesTheMailbox)
{
  // In an ordinary run of the test program this test skips. The parent test below starts it by its
  // full name, so renaming it means changing that string too.
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the two-program filing test";
  // Declared before the data module and the importer, so it is destroyed after them; the data
  // filler is given the bare pointer.
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  con->SetSecurity(false);
  QVRecords().CurrentDBName = QStringLiteral("Sales");
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(con.get());
  TQVEmailImport import(eiOLManualContacts, &datamod);
  // Connection, data module and importer are ready before the wait, so that from the start on the
  // two programs have just the filing loop to run and meet on the same mails.
  QVTestWaitForStart();
  int filed = 0, already = 0;
  for (int i = 0; i < kMails; ++i) {
    QStringList log;
    const int key = import.FindTargetContact(QStringLiteral("Bob Burns"), QStringLiteral("bob@example.test"),
                                             QStringLiteral("Mail %1").arg(i), log);
    ASSERT_EQ(key, 3) << log.join(QLatin1Char('|')).toStdString();
    TQVHistory history;
    history.SetHistType(htEmailReceived);
    history.SetSubject(QStringLiteral("Mail %1").arg(i));
    history.SetMsgInfo(QStringLiteral("entry-%1").arg(i));
    history.HistNote()->SetNote(QStringLiteral("Body %1").arg(i));
    // Both outcomes are right for a single mail, since either program may come first. Any other
    // outcome leaves the function through FAIL, so the totals line is not printed and the parent
    // fails on its missing match as well.
    switch (import.FileForContacts(history, {QString::number(key)})) {
    case TQVEmailImport::fdFiled: ++filed; break;
    case TQVEmailImport::fdAlreadyImported: ++already; break;
    default: FAIL() << "mail " << i << " was neither filed nor found filed";
    }
  }
  // The parent reads this line back with a regular expression; change the two together.
  std::printf("filed=%d already=%d\n", filed, already);
}

class EmailImportWritersTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a failed assertion in the base SetUp returns from that function only, so it has to
    // be looked for here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // The address row carries the e-mail address the workers search for, which leads them to key
    // 3. No QV_PRIMARY row is inserted, so those counted at the end come from the filing.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (3, 'Bob Burns', "
                                      "'2026-01-15 10:00:00', 1, 'guid-3', 0, 1)"),
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                      "AD_RO, AD_CONTROL) VALUES (1, 3, 'Email', '', 'bob@example.test', 0, 'ad-1')")});
  }
  int Count(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
};

TEST_P(EmailImportWritersTest, TwoProgramsFilingOneMailboxAtOnceFileEachMailOnceAndOnePrimaryOfEachType)
{
  const std::vector<QByteArray> outputs =
      QVTestRunWorkers(QVTestDatabaseFor(GetParam()), "EmailImportWriter.FilesTheMailbox", 2);
  int filed = 0, found = 0;
  const QRegularExpression line(QStringLiteral("filed=(\\d+) already=(\\d+)"));
  for (const QByteArray &output : outputs) {
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(output));
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();
    // The split between the programs is left open: 25 and 15 filed with 15 and 25 found is as good
    // as 40 and 0 with 0 and 40. The sums are what must hold.
    filed += m.captured(1).toInt();
    found += m.captured(2).toInt();
  }
  EXPECT_EQ(filed, kMails) << "each mail filed by one program";
  EXPECT_EQ(found, kMails) << "and found filed by the other";
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), kMails);
  // Together with the row count this rules out a double that hides a loss: 40 rows with one mail
  // twice and one missing would give 39 distinct values.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT HI_MSGINFO) FROM QV_HISTORY")), kMails);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE")), kMails) << "no note of a refused copy stays";
  // A count of 0 would mean the filing made no primary, 2 that both programs added their own.
  for (int type : {int(ptPrimaryMailingAddress), int(ptPrimaryEmail)})
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 3 AND PR_TYPE = %1").arg(type)),
              1)
        << "primary type " << type;
}

QV_INSTANTIATE_ENGINE_TEST(EmailImportWritersTest);

} // namespace
