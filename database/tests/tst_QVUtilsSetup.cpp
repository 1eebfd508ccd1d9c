/*
 * Checks the set-up functions of TQVUtils on a live test database: property tabs and definitions
 * with their links, and opportunities with their templates, statuses and types. The fixture seeds
 * the rows before it creates the filler, the functions change data through that filler, and the
 * tests compare its in-memory lists or count rows with SQL. A scripted prompter stands in for the
 * name and confirmation dialogs, so the inputs must be set before the call that asks for them.
 */
#include "CU.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPrompts.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVUtils.h"

namespace {

// Answers prompts from a script; Cancel once it has run out.
class TSetupPrompts : public TQVPrompter
{
public:
  // Registration lasts as long as the object. Clearing it in the destructor keeps later prompts
  // from reaching a local that no longer exists.
  TSetupPrompts() { QVSetPrompter(this); }
  ~TSetupPrompts() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Messages << aText;
    return Answer;
  }
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    // Counted before the check for input, so cancelled prompts count as well and 0 proves that no
    // dialog was opened.
    Asked++;
    if (Inputs.isEmpty())
      return false;
    aValue = Inputs.takeFirst();
    return true;
  }
  QStringList Inputs;
  QStringList Messages;
  int Asked = 0;
  int Answer = mrYes;
};

class QVUtilsSetupLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"), QStringLiteral("QV_PTAB_PID"),
                QStringLiteral("QV_SECURITY"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
                QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_STATUS"),
                QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("QV_OPPORTUNITIES"),
                QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("QV_OPPORTUNITY_EVENT"),
                QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"),
                QStringLiteral("QV_NOTE"), QStringLiteral("QV_HISTORY"), QStringLiteral("QV_NAME"),
                QStringLiteral("QV_PDATA"), QStringLiteral("QV_FILTER_PROPERTY_DETAIL"), QStringLiteral("QV_RB_TABLE"),
                QStringLiteral("QV_RB_FIELD"), QStringLiteral("QV_RB_JOIN")}));
    // Each literal gets its own arg() before the pieces are joined around the engine's timestamp
    // expression, so both carry the contact key.
    for (int key : {11, 12, 13})
      QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                        "NA_CONTROL, NA_REVISION_NUMBER) VALUES (%1, 'Contact %1', ")
                                 .arg(key) +
                             SQLCurrentTimestamp(Provider()) + QStringLiteral(", 1, 'C%1', 0)").arg(key)});
    // The links of tab 1 have orders 2, 10 and 1, stored in neither key nor name order. The 10
    // matters: sorted as text it would come before 2. Definition 4 is linked to no tab, tab 3
    // belongs to another type than tabs 1 and 2, and template 2 has no type.
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Birthday', 3, 4, 'D1')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (2, 'Salary', 4, 1, 'D2')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (3, 'Region', 1, 1, 'D3')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (4, 'Spare', 1, 1, 'D4')"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (1, 'General', 1, 'T1', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (2, 'Sales', 1, 'T2', 2)"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (3, 'Billing', 2, 'T3', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (1, 1, 3, 'L1', 2)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (2, 1, 1, 'L2', 10)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (3, 1, 2, 'L3', 1)"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Service')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'S-9')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (2, NULL, 'X-1')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_ACTIVE, OS_ORDER) VALUES (1, 'Open', 1, 1)"),
    });
    // Created after the seeding, so whatever it loads already includes the rows above.
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // Released first because it still points to the connection that the base class takes down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // Returns the first column of the first row as a number. A query that fails or has no row gives
  // -1, which can't be mistaken for a count of 0.
  int count(const QString &aSQL)
  {
    auto q = Con().MakeQuery();
    q->SetSQL(aSQL);
    return q->Open() && !q->Eof() ? q->Field(0).AsInteger() : -1;
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(QVUtilsSetupLive, TabsAreAddedRenamedAndDeletedInTheirTypesList)
{
  TSetupPrompts prompts;
  // Tabs can't be added for this type, and the user must not be asked for a name that would then
  // be refused.
  EXPECT_FALSE(TQVUtils::AddTab(fFiller.get(), ctProject));
  EXPECT_EQ(prompts.Asked, 0);

  prompts.Inputs = {QStringLiteral("Extra")};
  ASSERT_TRUE(TQVUtils::AddTab(fFiller.get(), ctPerson));
  TQVTabList *persons = fFiller->PropertyManager()->PersonTabs();
  // A new tab goes to the end of its type's list, and its order equals the new count: after
  // General and Sales it is the third, with order 3.
  TQVTab *added = persons->GetTab(persons->Count() - 1);
  EXPECT_EQ(added->Name(), QStringLiteral("Extra"));
  EXPECT_EQ(added->Order(), persons->Count());
  EXPECT_EQ(added->TabType(), ctPerson);

  TQVTab *sales = fFiller->PropertyManager()->TabByKey(2);
  // Another type's tab name is allowed; the same type's is refused once.
  prompts.Inputs = {QStringLiteral("billing")};
  EXPECT_TRUE(TQVUtils::EditTabName(fFiller.get(), sales));
  EXPECT_EQ(sales->Name(), QStringLiteral("billing"));
  // "GENERAL" differs only in case from a tab of the same type and is refused. The second input is
  // there to be left over: if the function asked again, it would be used up.
  prompts.Inputs = {QStringLiteral("GENERAL"), QStringLiteral("again")};
  prompts.Messages.clear();
  EXPECT_FALSE(TQVUtils::EditTabName(fFiller.get(), sales));
  EXPECT_EQ(sales->Name(), QStringLiteral("billing"));
  EXPECT_EQ(prompts.Messages.size(), 1);
  EXPECT_EQ(prompts.Inputs.size(), 1); // not asked again

  prompts.Answer = mrNo;
  // The tab is identified by its control value, so it is still found although it has been renamed
  // since.
  EXPECT_FALSE(TQVUtils::DeleteTab(fFiller.get(), ctPerson, QStringLiteral("T2")));
  prompts.Answer = mrYes;
  const int before = persons->Count();
  EXPECT_TRUE(TQVUtils::DeleteTab(fFiller.get(), ctPerson, QStringLiteral("T2")));
  EXPECT_EQ(persons->Count(), before - 1);
  EXPECT_NE(fFiller->PropertyManager()->PropDefByKey(2), nullptr); // definitions stay
}

TEST_P(QVUtilsSetupLive, DefinitionsSavedAloneOrLinkedAndFieldListsInLinkOrder)
{
  QList<TQVUtils::TFieldEntry> av, sel;
  // Splits the definitions in two: sel gets those linked to the tab, av those that are not.
  TQVUtils::FillAvFieldsHelper(fFiller.get(), fFiller->PropertyManager()->TabByKey(1), av, sel);
  QStringList names;
  for (const auto &e : sel)
    names << e.Name;
  EXPECT_EQ(names, (QStringList{"Salary", "Region", "Birthday"})); // orders 1, 2, 10
  ASSERT_EQ(av.size(), 1);
  EXPECT_EQ(av[0].Name, QStringLiteral("Spare"));
  QList<TQVUtils::TFieldEntry> tabs;
  TQVUtils::FillTabListHelper(fFiller->PropertyManager()->PersonTabs(), tabs);
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_EQ(tabs[1].Name, QStringLiteral("Sales"));
  // The entry carries a pointer to the manager's own tab, not just its name.
  EXPECT_EQ(tabs[1].Item, fFiller->PropertyManager()->TabByKey(2));

  // Saved without a tab, so a definition must appear but no link row.
  const int alone = TQVUtils::SavePropDef(fFiller.get(), QStringLiteral("Alone"), 1, ptString);
  ASSERT_GT(alone, 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PTAB_PID WHERE PP_PI_KEY = %1").arg(alone)), 0);
  // Saves the definition, its line-separated choices and the link to tab 3 in one call. The 22 is
  // the view, read back from PI_VIEW below.
  const int onTab = TQVUtils::SaveDropDownPropDef(fFiller.get(), 3, QStringLiteral("Tier"), 22, ptString,
                                                  QStringLiteral("Gold\nSilver"));
  ASSERT_GT(onTab, 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PTAB_PID WHERE PP_PT_KEY = 3 AND PP_PI_KEY = %1").arg(onTab)),
            1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PID WHERE PI_KEY = %1 AND PI_VIEW = 22").arg(onTab)), 1);
  // The tab holds it already: no second link.
  EXPECT_FALSE(TQVUtils::SaveTabPIDLinkCheckDuplicate(fFiller.get(), 3, onTab));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PTAB_PID WHERE PP_PI_KEY = %1").arg(onTab)), 1);

  TQVUtils::RemoveTabPIDLink(fFiller.get(), 1, 3);
  // Asks the filler's own list, so the removed link must be gone from memory without a reload.
  EXPECT_EQ(fFiller->PropertyManager()->PropDefListByTabID(1)->PropDefByKey(3), nullptr);
}

// Covers both ways to get a description, by the key of a stored opportunity and from an object
// that was never saved.
TEST_P(QVUtilsSetupLive, OpportunitiesPerTemplateAndContactAndTheirDescriptions)
{
  // Template 77 doesn't exist and is passed over, so three contacts with the one valid template
  // give three opportunities. The result is the key of the last one created, which is also the
  // highest.
  const int last = TQVUtils::CreateOpp(fFiller.get(), QList<int>{11, 12, 13}, QList<int>{77, 1}, QStringLiteral("alice"),
                                       QStringLiteral("alice@example.com"));
  ASSERT_GT(last, 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_OT_KEY = 1")), 3);
  EXPECT_EQ(count(QStringLiteral("SELECT MAX(OO_KEY) FROM QV_OPPORTUNITIES")), last);
  // With no usable template at all, nothing is created and the result is -1.
  EXPECT_EQ(TQVUtils::CreateOpp(fFiller.get(), 11, QList<int>{77}, QString(), QString()), -1);

  EXPECT_EQ(TQVUtils::GenerateOppDesc(fFiller.get(), last), QStringLiteral("Opportunity (Template: S-9 Type: Service)"));
  // A template without a type: the stored form gives empty code and type.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                    "OO_STATUS) VALUES (900, 11, 2, 'me', 'Open')")});
  EXPECT_EQ(TQVUtils::GenerateOppDesc(fFiller.get(), 900), QStringLiteral("Opportunity (Template:  Type: )"));

  // Only the template key is set, so code and type must come from looking up the template.
  TQVOpp opp;
  opp.SetOppTemplateKey(1);
  EXPECT_EQ(TQVUtils::GenerateOppDesc(fFiller.get(), &opp), QStringLiteral("Opportunity (Template: S-9 Type: Service)"));
  opp.SetOppTemplateKey(50);
  // An unknown template gives an empty text, unlike the known one without a type above, which
  // still gives the frame with empty parts.
  EXPECT_EQ(TQVUtils::GenerateOppDesc(fFiller.get(), &opp), QString());
}

TEST_P(QVUtilsSetupLive, OpportunityStatusesAndTypesByName)
{
  TSetupPrompts prompts;
  prompts.Inputs = {QStringLiteral("Won")};
  ASSERT_TRUE(TQVUtils::AddOppStatus(fFiller.get()));
  TQVOppStatusList *statuses = fFiller->OpportunityManager()->OppStatusList();
  EXPECT_EQ(statuses->GetTQVOppStatus(statuses->Count() - 1)->Name(), QStringLiteral("Won"));
  // As with tabs, the new entry is last and its order equals the new count: 2 after the seeded
  // "Open".
  EXPECT_EQ(statuses->GetTQVOppStatus(statuses->Count() - 1)->Order(), statuses->Count());
  EXPECT_FALSE(TQVUtils::AddOppType(fFiller.get())); // cancelled
  // An unknown identifier must come back as false and must not be taken as a null status to edit.
  EXPECT_FALSE(TQVUtils::EditOppStatus(fFiller.get(), QStringLiteral("no such guid")));
}

// Supplies the engines; without this line none of the TEST_P bodies above would run.
QV_INSTANTIATE_ENGINE_TEST(QVUtilsSetupLive);

} // namespace
