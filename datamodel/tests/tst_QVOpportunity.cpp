/*
 * Tests opportunities: the status and edit flags in memory, and saving, changing and deleting them
 * on real database engines. A list with an owner creates the opportunity, and one SaveToDB call
 * carries it to the database together with its history, notes, events and properties. The tests
 * compare the stored rows with the objects, whose keys and flags decide what the next save writes.
 * The tables are made anew for each engine test, which is why fixed keys such as 1 can be
 * expected.
 */
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVOpportunity.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

TEST(QVOpp, TheOpportunitysStatusKeepsItsColourRule)
{
  TQVOppStatus open;
  open.SetName(QStringLiteral("Open"));
  open.Rule()->SetAge(3);
  open.Rule()->SetBackgroundColor(0x0000FF);
  open.Rule()->SetForegroundColor(0xFFFFFF);
  TQVOpp opp;
  // The rule has to be reachable through the opportunity's own status, with all three values that
  // were set before.
  opp.SetOppStatus(&open);
  EXPECT_EQ(opp.OppStatus()->Rule()->Age(), 3);
  EXPECT_EQ(opp.OppStatus()->Rule()->BackgroundColor(), TColor(0x0000FF));
  EXPECT_EQ(opp.OppStatus()->Rule()->ForegroundColor(), TColor(0xFFFFFF));
}

TEST(QVOpp, ChoosingTheStatusItAlreadyHasChangesNothing)
{
  TQVOppStatus won;
  won.SetName(QStringLiteral("Won"));
  TQVOpp opp;
  opp.SetOppStatus(&won);
  // Going from no status to Won is a change and sets both flags.
  EXPECT_TRUE(opp.Modified());
  EXPECT_TRUE(opp.StatusDirty());
  EXPECT_EQ(opp.Status(), QStringLiteral("Won"));
  // Cleared so that the checks below see only the effect of the calls that follow.
  opp.SetModified(false);
  opp.SetOppStatus(&won);
  // Null is ignored: it neither removes the status nor marks the opportunity as edited.
  opp.SetOppStatus(nullptr);
  EXPECT_FALSE(opp.Modified());

  TQVOppStatusList statuses;
  statuses.New()->SetName(QStringLiteral("Lost"));
  // A name that is not in the list is ignored as well, without an edit.
  opp.SetStatus(QStringLiteral("unknown"), &statuses);
  EXPECT_FALSE(opp.Modified());
  // The name is matched in any case, and the opportunity takes the spelling of the list: LOST
  // becomes Lost.
  opp.SetStatus(QStringLiteral("LOST"), &statuses);
  EXPECT_TRUE(opp.Modified());
  EXPECT_EQ(opp.Status(), QStringLiteral("Lost"));
}

const QStringList kOppTables{
    QStringLiteral("QV_OPPORTUNITY_TYPE"),    QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
    QStringLiteral("QV_OPPORTUNITY_STATUS"),  QStringLiteral("QV_OPPORTUNITY_RULES"),
    QStringLiteral("QV_OPPORTUNITIES"),       QStringLiteral("QV_OPPORTUNITY_HISTORY"),
    QStringLiteral("QV_OPPORTUNITY_EVENT"),   QStringLiteral("QV_OPPORTUNITY_PDATA"),
    QStringLiteral("QV_NOTE"), QStringLiteral("QV_PID"),
    // Made afresh as well: left by another test, they would still refer to
    // the notes.
    QStringLiteral("QV_HISTORY")};

// Gives each test fresh tables, one query and a list that belongs to an owner item.
class QVOppEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a failed ASSERT in the base SetUp ends only that function, not this one, so the
    // outcome has to be checked here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kOppTables));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }

  // An opportunity of contact 7 in a list, as a contact holds it.
  TQVOpp *NewOpp()
  {
    // The owner's key is what a save writes to OO_NA_KEY, so it has to be set before saving.
    fOwner.SetDBKey(7);
    return fList.New();
  }

  std::unique_ptr<TQVQuery> fQ;
  TQVItem fOwner;
  // Takes the address of fOwner and therefore has to be declared after it: members are built in
  // this order and destroyed in reverse, so the owner outlives the list.
  TQVOppList fList{&fOwner};
};

TEST_P(QVOppEngineTest, WithoutTemplateOrStatusTheKeysStayEmpty)
{
  TQVOpp *opp = NewOpp();
  // The apostrophe checks that the save passes text on correctly.
  opp->SetSubmittedBy(QStringLiteral("O'Hara"));
  opp->SetDollarsDiscussed(1234.5);
  opp->SetDollarsClosed(-0.25);
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(opp->DBKey(), 1);
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, OO_EST_DATE, "
                                      "OO_CONTROL FROM QV_OPPORTUNITIES")),
            QStringList({QStringLiteral("7"), QStringLiteral("<NULL>"), QStringLiteral("<NULL>"),
                         QStringLiteral("O'Hara"), QStringLiteral("<NULL>"), opp->GuidKey()}));
  // Read apart from the other columns and compared as numbers, so that the test does not depend on
  // how an engine writes decimals. Both amounts are exact in binary.
  const QStringList amounts =
      Row(Con(), QStringLiteral("SELECT OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED FROM QV_OPPORTUNITIES"));
  ASSERT_EQ(amounts.size(), 2);
  EXPECT_DOUBLE_EQ(amounts[0].toDouble(), 1234.5);
  EXPECT_DOUBLE_EQ(amounts[1].toDouble(), -0.25);
  EXPECT_GT(opp->CreatedDate(), 0) << "the row's creation time is read back";

  // A later save of the stored opportunity keeps them empty too.
  opp->SetSubmittedBy(QStringLiteral("Ben"));
  // The first save inserted the row; this one updates it, and has to keep the empty keys empty by
  // its own statement.
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OO_OT_KEY, OO_OS_KEY, OO_EST_DATE, OO_SUBMITTED_BY FROM QV_OPPORTUNITIES")),
            QStringList({QStringLiteral("<NULL>"), QStringLiteral("<NULL>"), QStringLiteral("<NULL>"),
                         QStringLiteral("Ben")}));
}

TEST_P(QVOppEngineTest, AStatusChangeKeepsItsTimeAcrossLaterSaves)
{
  TQVOppStatus status;
  status.SetName(QStringLiteral("Negotiation"));
  // The status needs a row of its own first: its key, 1, is what the opportunity stores in
  // OO_OS_KEY.
  ASSERT_TRUE(status.SaveToDB(Q())) << status.ExecError().toStdString();

  TQVOpp *opp = NewOpp();
  opp->SetOppStatus(&status);
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_FALSE(opp->StatusDirty());
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OO_OS_KEY, OO_STATUS FROM QV_OPPORTUNITIES")),
            QStringList({QStringLiteral("1"), QStringLiteral("Negotiation")}));
  // The exact time is unknown to the test, so it only asks for a value later than a date well in
  // the past.
  EXPECT_GT(opp->StatusModified(), QVDateTime::Encode(2020, 1, 1));

  // The time the status was reached, as a load would give it.
  const TDateTime reached = QVDateTime::Encode(2021, 3, 4, 5, 6, 7);
  // In wmCreation the value is set the way a load sets it; back in wmLocal, changes count as edits
  // again.
  opp->SetWriteMode(wmCreation);
  opp->SetStatusModified(reached);
  opp->SetWriteMode(wmLocal);
  opp->SetSubmittedBy(QStringLiteral("someone else"));
  // The new submitter makes this save write the row. As the status is not dirty, its time must
  // stay as it was.
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(opp->StatusModified(), reached);
  EXPECT_FALSE(opp->StatusDirty());

  // By name, from the statuses the filler's opportunity manager reads.
  TQVDBDataFiller filler(&Con());
  TQVOpp other;
  // SetStatus with a name alone has no list to search and gets it through the filler, so the
  // filler has to be set first.
  other.SetFiller(&filler);
  other.SetStatus(QStringLiteral("NEGOTIATION"));
  EXPECT_EQ(other.OppStatus()->DBKey(), 1);
  EXPECT_TRUE(other.StatusDirty());
}

TEST_P(QVOppEngineTest, SavesItsHistoryAndEventsAndDeletesWithThem)
{
  TQVOpp *opp = NewOpp();
  opp->SetSubmittedBy(QStringLiteral("anna"));
  TQVOppHistory *hist = opp->Histories()->New();
  hist->SetHistType(htNote);
  hist->SetSubject(QStringLiteral("Call"));
  hist->HistNote()->SetNote(QStringLiteral("Wants a quote"));
  TQVOppEvent *event = opp->Events()->New();
  event->SetEventType(etScheduledTask);
  event->SetSubject(QStringLiteral("Send quote"));
  event->SetTaskCompleted(true);
  // The definition the property below refers to by key 1 has to exist before the save.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) "
                                    "VALUES (1, 'Budget', 2, 1, 'PID-1')")});
  TQVOppProperty *budget = opp->Properties()->New();
  budget->SetPropDefKey(1);
  budget->SetIntegerValue(20000);
  // One call on the list saves the opportunity and everything hanging on it; no child is saved by
  // itself.
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  // Only the column for the value's type is filled: 20000 goes to RD_INT and RD_VARCHAR stays
  // null.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT RD_OO_KEY, RD_PI_KEY, RD_INT, RD_VARCHAR FROM QV_OPPORTUNITY_PDATA")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("20000"), QStringLiteral("<NULL>")}));

  // Joining over OH_NO_KEY shows that the note was stored and that its key reached the history
  // row.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OH_OO_KEY, OH_TYPE, OH_SUBJECT, NO_NOTE FROM QV_OPPORTUNITY_HISTORY, "
                                      "QV_NOTE WHERE OH_NO_KEY = NO_KEY")),
            QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Call"),
                         QStringLiteral("Wants a quote")}));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OE_OO_KEY, OE_TYPE, OE_SUBJECT, OE_TASKCOMPLETED FROM QV_OPPORTUNITY_EVENT")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Send quote"), QStringLiteral("1")}));

  // Only the event changes: it is written, the opportunity's row is not
  // written again, and a save with nothing changed writes nothing.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_MODIFIED_DATE = ") +
                     SQLDateTimeLiteral(Con().ProviderType(), QVDateTime::Encode(2020, 1, 6, 8, 30, 0))});
  EXPECT_FALSE(opp->Modified());
  event->SetTaskCompleted(false);
  // An edit of a child shows in the opportunity's own Modified(), which is how the save of the
  // list finds out that there is work to do.
  EXPECT_TRUE(opp->Modified());
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OE_TASKCOMPLETED FROM QV_OPPORTUNITY_EVENT")), QStringLiteral("0"));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_MODIFIED_DATE = ") +
                             SQLDateTimeLiteral(Con().ProviderType(), QVDateTime::Encode(2020, 1, 6, 8, 30, 0))),
            QStringLiteral("1"));
  EXPECT_FALSE(opp->Modified());
  // The connection counts its statements, so an unchanged counter proves that the save sent
  // nothing at all.
  const quint64 statements = Con().StatementCount();
  ASSERT_TRUE(fList.SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(Con().StatementCount(), statements);

  // Takes the opportunity off the list; the save that follows is what removes its rows.
  fList.Delete(0);
  ASSERT_TRUE(fList.SaveToDB(Q())) << fList.ExecError().toStdString();
  EXPECT_TRUE(fList.ExecError().isEmpty()) << fList.ExecError().toStdString();
  // The child tables must be empty too, including the note, which hangs on the history entry and
  // not on the opportunity directly.
  for (const QString &table : {QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITY_HISTORY"),
                               QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("QV_NOTE"),
                               QStringLiteral("QV_OPPORTUNITY_PDATA")}) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Count(Con(), table), 0);
  }
}

TEST_P(QVOppEngineTest, AFailingListLeavesNoRowAndTheOpportunityReadyToSaveAgain)
{
  // Without its table the event cannot be stored, which makes the save fail although the
  // opportunity and its history are in order.
  QVTestDropTables(Con(), {QStringLiteral("QV_OPPORTUNITY_EVENT")});
  TQVOpp *opp = NewOpp();
  opp->SetSubmittedBy(QStringLiteral("anna"));
  TQVOppHistory *hist = opp->Histories()->New();
  hist->SetSubject(QStringLiteral("First contact"));
  opp->Events()->New()->SetSubject(QStringLiteral("Visit"));
  EXPECT_FALSE(opp->SaveToDB(Q()));
  EXPECT_FALSE(opp->ExecError().isEmpty());
  // The save is all or nothing: no opportunity, history or note row may remain from the failed
  // attempt.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITIES")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_HISTORY")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NOTE")), 0);
  // The keys have to return to -1 along with the rows. An object that kept a key would pass for
  // stored, and the next save would try to update a row that does not exist.
  EXPECT_EQ(opp->DBKey(), -1);
  EXPECT_EQ(hist->DBKey(), -1);
  EXPECT_TRUE(opp->Modified());
  EXPECT_TRUE(hist->Modified());

  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_EVENT")}));
  // The same objects are saved again without being touched in between, so everything needed for
  // the second attempt must have survived the first.
  ASSERT_TRUE(opp->SaveToDB(Q())) << opp->ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITIES")), 1);
  // Counting only rows that refer to key 1 also checks that the children got the key of this
  // second attempt.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY = 1")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_OO_KEY = 1")), 1);
}

// Without this line the TEST_P bodies above would be compiled but not run.
QV_INSTANTIATE_ENGINE_TEST(QVOppEngineTest);

} // namespace
