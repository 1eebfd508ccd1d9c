/*
 * Checks opportunity statuses, templates and types, first as plain objects in memory and then
 * through saves on a database engine. The in-memory tests need no fixture; the others run on
 * QVOppSetupEngineTest, which gives each test newly made tables and one query object. A test there
 * fills an object, calls SaveToDB with that query and reads the tables back with SQL of its own.
 * Keys are written out as 1 or 2 in that SQL, so it depends on empty tables and on the order in
 * which the objects are saved.
 */
#include "QVOpportunitySetup.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// An empty list gives nullptr. While no status has the wanted type, the last one in the list
// stands in, so with Open and Won both answers are Won.
TEST(QVOppStatusList, InitialAndCompletedFallBackToTheLastStatus)
{
  TQVOppStatusList list;
  EXPECT_EQ(list.InitialStatus(), nullptr);
  TQVOppStatus *open = list.New();
  open->SetName(QStringLiteral("Open"));
  TQVOppStatus *won = list.New();
  won->SetName(QStringLiteral("Won"));
  EXPECT_EQ(list.InitialStatus(), won);
  EXPECT_EQ(list.CompletedStatus(), won);
  // From here the type decides and the position no longer matters: Open is first in the list, yet
  // it is now the initial status.
  open->SetStatusType(ostInitial);
  won->SetStatusType(ostCompleted);
  EXPECT_EQ(list.InitialStatus(), open);
  EXPECT_EQ(list.CompletedStatus(), won);
  // This lookup ignores case, unlike the template lookup further down.
  EXPECT_EQ(list.OppStatusByDescription(QStringLiteral("wON")), won);
}

// A change to the rule has to show in the status's own Modified(), because the rule is saved
// through the status and a caller looks at that flag to see whether a save is due.
TEST(QVOppStatus, ANewStatusHasItsDefaultsAndItsRuleCountsAsItsChange)
{
  TQVOppStatus status;
  EXPECT_EQ(status.Order(), -1);
  EXPECT_EQ(status.StatusType(), ostNormal);
  EXPECT_FALSE(status.Active());
  EXPECT_FALSE(status.Modified());
  EXPECT_EQ(status.Rule()->BackgroundColor(), QVclHighlight);
  EXPECT_EQ(status.Rule()->ForegroundColor(), QVclHighlightText);
  EXPECT_EQ(status.Rule()->Age(), 0);
  status.Rule()->SetAge(30);
  EXPECT_TRUE(status.Modified());
}

// The name and key lists are built when first read and are not refreshed when a template is added,
// whereas OppTemplateByDescription searches the current templates and finds Licences at once. It
// also matches case exactly.
TEST(QVOppTemplateList, NameListsAreSnapshotsOfTheirFirstRead)
{
  TQVOppTemplateList list;
  TQVOppTemplate *a = list.New();
  a->SetName(QStringLiteral("Consulting"));
  a->SetDBKey(4);
  EXPECT_EQ(list.OppTemplateList(), QStringList{QStringLiteral("Consulting")});
  // L2 holds the keys as text beside the names, so key 4 becomes "4".
  EXPECT_EQ(list.OppTemplateDblList().L2, QStringList{QStringLiteral("4")});
  list.New()->SetName(QStringLiteral("Licences"));
  EXPECT_EQ(list.OppTemplateList(), QStringList{QStringLiteral("Consulting")});
  EXPECT_EQ(list.OppTemplateByDescription(QStringLiteral("Licences")), list.GetOppTemplate(1));
  EXPECT_EQ(list.OppTemplateByDescription(QStringLiteral("licences")), nullptr);
}

class QVOppSetupEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before Con() is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_TYPE"),
                                           QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
                                           QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"),
                                           QStringLiteral("QV_OPPORTUNITY_STATUS"),
                                           QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("QV_OPPORTUNITIES"),
                                           // Made afresh too, so that rows another test left refer to
                                           // nothing here.
                                           QStringLiteral("QV_OPPORTUNITY_HISTORY"),
                                           QStringLiteral("QV_OPPORTUNITY_EVENT"),
                                           QStringLiteral("QV_OPPORTUNITY_PDATA")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }
  // Owned by the fixture; Q() lends out the bare pointer.
  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVOppSetupEngineTest, StatusWritesItsRuleUnderItsNewKeyAndRewritesBothForAColourChange)
{
  TQVOppStatus status;
  status.SetName(QStringLiteral("Negotiation"));
  status.SetStatusType(ostInitial);
  status.SetActive(true);
  status.SetOrder(2);
  status.Rule()->SetBackgroundColor(0x0000FF); // red
  status.Rule()->SetForegroundColor(0xFFFFFF);
  status.Rule()->SetAge(14);
  ASSERT_TRUE(status.SaveToDB(Q())) << status.ExecError().toStdString();
  EXPECT_EQ(status.DBKey(), 1);
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, OS_CONTROL "
                                      "FROM QV_OPPORTUNITY_STATUS")),
            QStringList({QStringLiteral("Negotiation"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                         status.GuidKey()}));
  // The colour integers keep red in the lowest byte, while the table holds RRGGBB text: 0x0000FF
  // is stored as FF0000. OR_OS_KEY is 1, the key the status received in this same save, so that
  // key must be known before the rule is written.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OR_KEY, OR_OS_KEY, OR_BCOLOR, OR_FCOLOR, OR_AGE FROM QV_OPPORTUNITY_RULES")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("FF0000"), QStringLiteral("FFFFFF"),
                         QStringLiteral("14")}));

  // Both flags are cleared first, so that the Modified() below can come from nothing but the
  // rule's new colour.
  status.SetModified(false);
  status.Rule()->SetModified(false);
  status.Rule()->SetBackgroundColor(0x00FF00);
  ASSERT_TRUE(status.Modified());
  ASSERT_TRUE(status.SaveToDB(Q())) << status.ExecError().toStdString();
  // Still one row in each table: the second save updates what the first one inserted.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_STATUS")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_RULES")), 1);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OR_BCOLOR FROM QV_OPPORTUNITY_RULES")), QStringLiteral("00FF00"));

  // Delete() marks the status; the rows go at the next save, the rule's together with the
  // status's.
  status.Delete();
  ASSERT_TRUE(status.SaveToDB(Q())) << status.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_STATUS")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_RULES")), 0);
}

TEST_P(QVOppSetupEngineTest, AFailedRuleFailsTheStatusAndLeavesItUnsaved)
{
  // Without its table the rule cannot be written, while the table of the status itself is still
  // there to take a row.
  QVTestDropTables(Con(), {QStringLiteral("QV_OPPORTUNITY_RULES")});
  TQVOppStatus status;
  status.SetName(QStringLiteral("Lost"));
  status.Rule()->SetAge(5);
  EXPECT_FALSE(status.SaveToDB(Q()));
  EXPECT_FALSE(status.ExecError().isEmpty());
  // No status row may remain without its rule. The object is unsaved again too, with key -1 and
  // its changes still flagged, so the same object can be saved as a new status below; a key left
  // behind would name a row that does not exist.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_STATUS")), 0);
  EXPECT_EQ(status.DBKey(), -1);
  EXPECT_TRUE(status.Modified());

  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("QV_OPPORTUNITY_RULES")}));
  EXPECT_TRUE(status.SaveToDB(Q())) << status.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("OR_OS_KEY = 1")), 1);
}

TEST_P(QVOppSetupEngineTest, TemplateWithoutTypeAndItsDeletionRules)
{
  TQVOppType type;
  type.SetName(QStringLiteral("Services"));
  ASSERT_TRUE(type.SaveToDB(Q())) << type.ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OY_NAME FROM QV_OPPORTUNITY_TYPE WHERE OY_KEY = 1")),
            QStringLiteral("Services"));

  // No type key is set, so the column must be NULL rather than hold a placeholder key. Value()
  // returns the text <NULL> for it.
  TQVOppTemplate untyped;
  untyped.SetName(QStringLiteral("Walk-in"));
  ASSERT_TRUE(untyped.SaveToDB(Q())) << untyped.ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OT_OY_KEY FROM QV_OPPORTUNITY_TEMPLATE WHERE OT_KEY = 1")),
            QStringLiteral("<NULL>"));

  TQVOppTemplate tmpl;
  tmpl.SetName(QStringLiteral("Consulting"));
  tmpl.SetCreator(QStringLiteral("anna"));
  tmpl.SetOppTypeKey(type.DBKey());
  tmpl.SetBeginDate(QVDateTime::Encode(2026, 1, 1));
  tmpl.SetEndDate(QVDateTime::Encode(2026, 12, 31));
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(tmpl.BeginDate(), QVDateTime::Encode(2026, 1, 1));
  // The key is 2 because Walk-in took 1. No code was set, and OT_OPP_CODE holds the template's
  // name.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OT_OY_KEY, OT_CREATOR, OT_OPP_CODE FROM QV_OPPORTUNITY_TEMPLATE "
                                      "WHERE OT_KEY = 2")),
            QStringList({QStringLiteral("1"), QStringLiteral("anna"), QStringLiteral("Consulting")}));
  // Two rows now point at template 2, and they act differently on deletion: the opportunity blocks
  // it, the tab link is removed along with the template.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) "
                                    "VALUES (1, 2, 7, 0)"),
                     QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                    "OO_STATUS) VALUES (1, 1, 2, 'anna', '')")});

  // Changed or not, a template in use stays.
  tmpl.SetCreator(QStringLiteral("ben"));
  tmpl.Delete();
  EXPECT_FALSE(tmpl.SaveToDB(Q()));
  EXPECT_EQ(tmpl.ExecError(), QStringLiteral("There are opportunities associated with this template (Consulting).  "
                                             "This template can not be deleted while opportunities exist which are "
                                             "dependent this template."));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_KEY = 2")), 1);

  // The deletion mark outlives the refused save, so once the opportunity is gone SaveToDB alone
  // completes the delete.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_OPPORTUNITIES")});
  EXPECT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_KEY = 2")), 0);
}

QV_INSTANTIATE_ENGINE_TEST(QVOppSetupEngineTest);

} // namespace
