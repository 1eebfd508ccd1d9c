// An opportunity's history entries written from collaboration items, on
// every engine: what the rows hold after a new and after an existing
// item is filed.

#include "ReferralHistory.h"

#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVOpportunity.h"
#include "QVTask.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Each test gets its own note and history tables and a filler that writes as "anna". The base
// class picks the engine, and its connection is shared by the filler and the direct count in
// notes().
class ReferralHistory : public QVEngineTest
{
protected:
  void SetUp() override
  {
    // The base class comes first because it may skip the test or fail. In that case nothing below
    // runs and fFiller stays null, which TearDown copes with.
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRecords().MailUserName = QStringLiteral("anna");
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NOTE"), QStringLiteral("QV_OPPORTUNITY_HISTORY")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("anna"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The filler was given the address of the fixture's connection, so it is destroyed before the
    // base class tears down.
    fFiller.reset();
    QVRecords().MailUserName.clear();
    QVEngineTest::TearDown();
  }
  // The opportunity's entries as "subject|note|type|creator|message id|date".
  QStringList entries(int aOOKey)
  {
    TQVOppHistoryList list;
    EXPECT_TRUE(fFiller->FillOppHistoryList(aOOKey, &list));
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
      TQVOppHistory *h = list.GetOppHist(i);
      rows << QStringList{h->Subject(), h->HistNote()->Note(), QString::number(h->StoredHistType()), h->Creator(),
                          h->MsgInfo(), QVDateTime::ToQDateTime(h->Date()).toString(Qt::ISODate)}
                  .join(QLatin1Char('|'));
    }
    // Sorting makes the comparison independent of the order in which the engine returns the rows.
    rows.sort();
    return rows;
  }
  static std::unique_ptr<TQVTask> task(const QString &aSubject, const QString &aMessage, const QString &aMsgId)
  {
    auto t = TQVTask::Create();
    t->SetSubject(aSubject);
    t->SetMesg(aMessage);
    // A fixed start date lets the tests expect the exact text 2026-03-14T09:30:00 in the date
    // column.
    t->SetStartDate(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    t->GwMsgId = aMsgId;
    return t;
  }
  int notes() { return Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_NOTE")); }

  std::unique_ptr<TQVDBDataFiller> fFiller;
};

} // namespace

TEST_P(ReferralHistory, ANewItemBecomesAnEntryOfTheOpportunityWithTheItemsDate)
{
  const auto t = task(QStringLiteral("Send the quote"), QStringLiteral("Two pages,\r\nsigned"), QStringLiteral("gw-1"));
  // An opportunity key of -1 is answered with -1. The check on opportunity 40 below would show a
  // second row if this call had filed one there.
  EXPECT_EQ(TQVReferralHistory::CheckAndSaveForNewReferralHistory(fFiller.get(), -1, t.get(), htTaskScheduled), -1);
  const int key = TQVReferralHistory::CheckAndSaveForNewReferralHistory(fFiller.get(), 40, t.get(), htTaskScheduled);
  EXPECT_GT(key, 0);
  EXPECT_EQ(entries(40), QStringList{QStringLiteral("Send the quote|Two pages,\r\nsigned|10|anna|gw-1|2026-03-14T09:30:00")});
  EXPECT_TRUE(entries(41).isEmpty());
}

// The item carries the key of its entry: that entry, and its own note, take
// the finished item; a key that is no entry of the opportunity, or no
// number, writes nothing over another's entry.
TEST_P(ReferralHistory, AnExistingItemRewritesOnlyItsOwnEntry)
{
  const auto scheduled = task(QStringLiteral("Call about the order"), QStringLiteral("first"), QStringLiteral("gw-2"));
  // The same item is filed under two opportunities, so both entries share the message id gw-2 and
  // only the key can tell them apart.
  const int mine = TQVReferralHistory::CheckAndSaveForNewReferralHistory(fFiller.get(), 40, scheduled.get(),
                                                                         htTaskScheduled);
  const int other = TQVReferralHistory::CheckAndSaveForNewReferralHistory(fFiller.get(), 41, scheduled.get(),
                                                                          htTaskScheduled);
  ASSERT_GT(mine, 0);
  ASSERT_GT(other, 0);
  // Both snapshots are taken before any rewrite, so that a stray write to the other entry or an
  // extra note shows up later.
  const QStringList otherBefore = entries(41);
  const int notesBefore = notes();

  const auto done = task(QStringLiteral("Called about the order"), QStringLiteral("ordered 12"), QStringLiteral("gw-2"));
  // Four keys must be refused: one that exists but belongs to opportunity 41, one that is no
  // number, an empty one and a negative one.
  for (const QString &carried : {QString::number(other), QStringLiteral("x"), QString(), QStringLiteral("-1")}) {
    SCOPED_TRACE(carried.toStdString());
    done->SetRHIKey(carried);
    EXPECT_FALSE(
        TQVReferralHistory::CheckAndSaveForExistingReferralHistory(fFiller.get(), 40, done.get(), htTaskCompleted));
  }
  EXPECT_EQ(entries(41), otherBefore);

  // With the right key in place, the call is still refused for opportunity -1 and succeeds only
  // for 40, where the stored type goes from 10 to 11.
  done->SetRHIKey(QString::number(mine));
  EXPECT_FALSE(
      TQVReferralHistory::CheckAndSaveForExistingReferralHistory(fFiller.get(), -1, done.get(), htTaskCompleted));
  EXPECT_TRUE(
      TQVReferralHistory::CheckAndSaveForExistingReferralHistory(fFiller.get(), 40, done.get(), htTaskCompleted));
  EXPECT_EQ(entries(40),
            QStringList{QStringLiteral("Called about the order|ordered 12|11|anna|gw-2|2026-03-14T09:30:00")});
  EXPECT_EQ(entries(41), otherBefore);
  // An unchanged count shows that the entry's note was replaced and that no second note row was
  // left behind.
  EXPECT_EQ(notes(), notesBefore);
}

QV_INSTANTIATE_ENGINE_TEST(ReferralHistory);
