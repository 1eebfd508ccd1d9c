// Opening a contact window (type look-up, Read check, load with every
// part, the window built and shown, then closed unchanged) against the
// bare statements of the same load through the same driver, in the same
// run, on every engine. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_ContactDisplay -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "ContactDisplay.h"
#include "QVContactDisplayRecord.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kContacts = 200;
constexpr int kPhonesEach = 3;

// Sorts its own copy and takes the upper of the two middle values when the count is even: 200
// samples give index 100, the 101st smallest. An empty list gives 0, as there is no element to
// index.
double medianMs(std::vector<double> aMs)
{
  if (aMs.empty())
    return 0;
  std::sort(aMs.begin(), aMs.end());
  return aMs[aMs.size() / 2];
}

// fill() gives contact k the key 1000 + k and the test asks for the same keys, so the two must
// change together.
class BenchContactDisplay : public QVDatamodEngineTest
{
protected:
  void fill()
  {
    QStringList sql;
    for (int k = 1; k <= kContacts; ++k) {
      sql << QVGridFixture::Name(1000 + k, "First", "Last", "Last, First", "Female", 1, 1);
      // Phone keys step by ten per contact, so contact 1 has 10010 to 10012 and contact 2 starts
      // at 10020. More than ten phones each would make the keys collide.
      for (int p = 0; p < kPhonesEach; ++p)
        sql << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                              "PH_CONTROL) VALUES (%1, %2, 'Work', '555-0101', '212', 0, 'f%1')")
                   .arg(10000 + k * 10 + p)
                   .arg(1000 + k);
      sql << QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_RO, "
                            "AD_CONTROL) VALUES (%1, %1, 'Home', 'Elm 1', 'Springfield', 0, 'a%1')")
                 .arg(1000 + k);
    }
    QVTestExec(NewCon(), sql);
  }

  // The statements of one load, as bare texts.
  static QStringList bareLoad(int aKey)
  {
    const QString k = QString::number(aKey);
    // The first statement is the type look-up on its own; the others fetch the contact's row and
    // one part each, with events and history joined to the tables they refer to.
    return {QStringLiteral("SELECT NA_CONTYPE FROM QV_NAME WHERE NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_NAME WHERE NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_PHONE WHERE PH_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_EMAIL WHERE EM_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_NAME_EVENT, QV_EVENT WHERE NE_NA_KEY = ") + k +
                QStringLiteral(" AND NE_EV_KEY = EV_KEY"),
            QStringLiteral("SELECT * FROM QV_HISTORY, QV_NOTE WHERE HI_NA_KEY = ") + k +
                QStringLiteral(" AND HI_NO_KEY = NO_KEY"),
            QStringLiteral("SELECT * FROM QV_PDATA WHERE PD_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_GROUP_NAME WHERE VZ_NA_KEY = ") + k,
            QStringLiteral("SELECT * FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = ") + k};
  }
};

// Each contact is measured three ways in turn, so a change in the machine's load touches all three
// series alike. The bare statements go first and have already read the contact's rows when the
// record and the window load them.
TEST_P(BenchContactDisplay, OpeningAContactWindowAgainstTheBareLoad)
{
  // Any value of the variable counts, even 0. The check stands before open() and fill(), so a
  // skipped run does not insert the contacts.
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  fill();
  TQVADOConnection *con = Module->DBConnection();
  std::vector<double> product, bare, record;
  for (int k = 1; k <= kContacts; ++k) {
    const int key = 1000 + k;
    QElapsedTimer t;
    t.start();
    for (const QString &sql : bareLoad(key)) {
      auto q = con->MakeQuery();
      q->SetSQL(sql);
      EXPECT_TRUE(q->Open()) << sql.toStdString() << q->LastError().toStdString();
      // Uses the count, so that the compiler cannot drop it as an unused result.
      benchmark::DoNotOptimize(q->RecordCount());
    }
    bare.push_back(double(t.nsecsElapsed()) / 1e6);

    // The inner block ends the record's life before the clock is read, so its clean-up is part of
    // the measured time.
    t.restart();
    {
      TQVContactDisplayRecord r;
      EXPECT_TRUE(r.Load(Module->DataFiller(), ctPerson, key, 36)) << r.LastError().toStdString();
    }
    record.push_back(double(t.nsecsElapsed()) / 1e6);

    t.restart();
    OpenContact(key, QString(), -1);
    // Handles the events that opening the window has queued, so that their work counts in the
    // time.
    QCoreApplication::processEvents();
    TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key);
    // Stops the test here when no window was found, since the lines below use the pointer.
    ASSERT_NE(w, nullptr);
    // The clock is read before close(), so closing is not in the figure.
    product.push_back(double(t.nsecsElapsed()) / 1e6);
    w->close();
    // No event loop is running, and processEvents() alone would leave deferred deletions waiting.
    // Sending them here keeps closed windows from piling up over the 200 rounds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The printed ratio is window time over bare time: 30 ms against 10 ms gives 3.00. A bare median
  // of 0 prints 0.00 instead of dividing by it.
  const double p = medianMs(product), b = medianMs(bare), r = medianMs(record);
  // Written without the desktop's decimal comma, so that scripts read it.
  std::printf("%s\n", QString::asprintf("contact window engine=%s open_ms=%.2f record_load_ms=%.2f "
                                        "bare_load_ms=%.2f ratio=%.2f",
                                        QVTestEngineName(GetParam()).c_str(), p, r, b, b > 0 ? p / b : 0.0)
                          .toUtf8()
                          .constData());
}

QV_INSTANTIATE_ENGINE_TEST(BenchContactDisplay);

} // namespace
