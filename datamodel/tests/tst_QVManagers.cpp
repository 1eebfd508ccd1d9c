/*
 * Checks the managers that a TQVDBDataFiller hands out (options, groups, call lists, modules,
 * properties, opportunity set-up) against real database tables. Three fixtures follow one path:
 * the base fixture opens a connection, SetUp creates the tables and a filler for the user alice,
 * and a test puts in rows by SQL before it asks the filler for a manager. That order matters
 * wherever a manager reads its lists when first used. Besides the values read, the tests pin down
 * object identity: which pointers stay the same over repeated reads, and how long a replaced list
 * lives. One test calls a static function and needs no database.
 */
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDDModule.h"
#include "QVDDModuleManager.h"
#include "QVFilterTemplateManager.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// Creates its four tables anew for the options, groups, security and module tests. The helpers
// below write rows by SQL, past the managers, so that a test sees what a load makes of them.
class ManagersLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // Without a connection there is nothing to create tables on. fFiller then stays null, which
    // the reset in TearDown copes with.
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS"), QStringLiteral("QV_GROUPS"),
                                           QStringLiteral("QV_SECURITY"), QStringLiteral("QV_DDMODULE")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The filler holds the address of the connection, so it has to go before the base class tears
    // the connection down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  // Stores an option row directly. The texts go between quotes unescaped, so a name or value with
  // an apostrophe would break the statement.
  void Option(int aKey, int aCode, const char *aName, const char *aValue)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (%1, '%2', "
                                      "'%3', %4)")
                           .arg(aKey)
                           .arg(QLatin1String(aName), QLatin1String(aValue))
                           .arg(aCode)});
  }

  // Stores a group row directly, with the same limit on apostrophes as Option().
  void Group(int aKey, const char *aName, const char *aCreator, int aType)
  {
    // %1 stands twice in the text, and one arg() fills both places: key 3 also gives the control
    // value 'G3', which keeps that column distinct per key.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                      "GR_CONTROL) VALUES (%1, '%2', '%3', %4, 'G%1')")
                           .arg(aKey)
                           .arg(QLatin1String(aName), QLatin1String(aCreator))
                           .arg(aType)});
  }

  // Gives the descriptions in list order, so that comparing the result checks the sorting as well
  // as the content.
  QStringList Names(TQVList *aList)
  {
    QStringList names;
    for (int i = 0; i < aList->Count(); ++i)
      names << aList->GetiItem(i)->Description();
    return names;
  }

  // The fixture object is new for each test, and so is the filler: no list cached in one test can
  // reach the next.
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(ManagersLive, MissingOptionGivesItsBuiltInDefaultOnceAndWritesNothingUntilSaved)
{
  TQVOptionManager *options = fFiller->OptionManager();
  TQVOption *port = options->OptionByCode(11002);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Description(), QStringLiteral("LDAPPort"));
  EXPECT_EQ(port->OptionValue(), QStringLiteral("389"));
  // Key -1 marks an object that has no row yet.
  EXPECT_EQ(port->DBKey(), -1);
  // The default is made once and kept. A second lookup returns the same pointer, so a caller may
  // hold on to it.
  EXPECT_EQ(options->OptionByCode(11002), port);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPTIONS")), 0);

  // A code with neither a row nor a default still yields an object that carries the code asked
  // for, not null.
  TQVOption *unknown = options->OptionByCode(9999);
  EXPECT_EQ(unknown->OptionCode(), 9999);
  EXPECT_EQ(unknown->Description(), QString());
  EXPECT_EQ(unknown->OptionValue(), QString());

  // Only this explicit save inserts the row. Until here the table was empty, as the count above
  // shows.
  ASSERT_TRUE(fFiller->SaveItem(port));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OP_VALUE FROM QV_OPTIONS WHERE OP_CODE = 11002")), QStringLiteral("389"));
  // Now the lookup finds a row for the code, yet it must fill the object it already gave out and
  // not make a second one.
  EXPECT_EQ(options->OptionByCode(11002), port);
}

TEST_P(ManagersLive, StoredOptionIsOneObjectPerCodeReadAfresh)
{
  Option(1, 3002, "UseQVMailDialog", "TRUE");
  TQVOptionManager *options = fFiller->OptionManager();
  TQVOption *first = options->OptionByCode(3002);
  EXPECT_TRUE(first->BooleanValue());
  // Values set by a load must not count as edits.
  EXPECT_FALSE(first->Modified());
  // Another writer changes the row; the same object reads it again.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_OPTIONS SET OP_VALUE = 'true' WHERE OP_KEY = 1")});
  // Repeated lookups read the row again into the same object, so the pointer in first stays valid
  // and shows the new value.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(options->OptionByCode(3002), first);
  EXPECT_FALSE(first->BooleanValue()) << "only the exact text TRUE is true";

  // A second row with the same code: the lookup does not fail or add an object, it takes over the
  // values of row 2.
  Option(2, 3002, "UseQVMailDialog", "FALSE");
  EXPECT_EQ(options->OptionByCode(3002)->DBKey(), 2) << "the row read last";
}

TEST_P(ManagersLive, OptionListsGiveBuiltInEntriesOnlyWhileNoRowIsStored)
{
  TQVOptionManager *options = fFiller->OptionManager();
  // The table is empty here, so all five entries come from the built-in list, in its fixed order.
  TQVOptionList *statuses = options->OptionsByCode(100);
  QStringList values;
  for (int i = 0; i < statuses->Count(); ++i)
    values << statuses->GetOption(i)->OptionValue();
  EXPECT_EQ(values, QStringList({QStringLiteral("Not Updated"), QStringLiteral("Pending"), QStringLiteral("Qualified"),
                                 QStringLiteral("Completed"), QStringLiteral("Not Qualified")}));
  EXPECT_EQ(statuses->GetOption(0)->Description(), QStringLiteral("Status List"));
  EXPECT_EQ(options->OptionsByCode(6100)->Count(), 4);
  EXPECT_EQ(options->OptionsByCode(6200)->GetOption(1)->OptionValue(), QStringLiteral("Mailing"));

  // A single stored row replaces all five built-in entries; the two sources are not merged.
  Option(1, 100, "Status List", "Won");
  TQVOptionList *again = options->OptionsByCode(100);
  // The list object is refilled in place, so the earlier pointer in statuses now shows the stored
  // entry too.
  EXPECT_EQ(again, statuses);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->GetOption(0)->OptionValue(), QStringLiteral("Won"));
  // The one row is the one inserted above. Handing out built-in entries has stored nothing.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPTIONS")), 1);
}

TEST_P(ManagersLive, GroupsOfTheUserPrivateFirstThenPublicCallListsApart)
{
  // The keys run against the expected name order, and bob's private group is there to be left out.
  Group(1, "Zeta", "alice", qvgtGroupPrivate);
  Group(2, "Alpha", "alice", qvgtGroupPrivate);
  Group(3, "Bobs own", "bob", qvgtGroupPrivate);
  Group(4, "Partners", "bob", qvgtGroupPublic);
  Group(5, "Customers", "carol", qvgtGroupPublic);
  Group(6, "Calls", "alice", qvgtContactCLPrivate);
  Group(7, "Hotline", "bob", qvgtContactCLPublic);

  TQVGroupManager *groups = fFiller->GroupManager();
  // Alice's private groups come first, sorted by name (Alpha, Zeta), then everyone's public ones,
  // again by name (Customers, Partners). The two call lists are missing here because they belong
  // to the call list manager.
  EXPECT_EQ(Names(groups->GroupList()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Zeta"),
                                                     QStringLiteral("Customers"), QStringLiteral("Partners")}));
  EXPECT_EQ(groups->GroupList()->GroupManager(), groups);
  // Entry 0 is Alpha, a private group of alice's own.
  EXPECT_EQ(groups->GroupList()->GetGroup(0)->Rights(), 15);
  EXPECT_EQ(groups->GroupList()->GetGroup(0)->WriteMode(), wmLocal);
  EXPECT_EQ(Names(fFiller->CallListManager()->CallList()),
            QStringList({QStringLiteral("Calls"), QStringLiteral("Hotline")}));

  // A manager made on its own has no filler to read from. Loading from null must report failure
  // and not crash.
  TQVGroupManager unloaded(QStringLiteral("alice"));
  EXPECT_FALSE(unloaded.LoadFromFiller(nullptr));
}

TEST_P(ManagersLive, SecuredPublicGroupsNeedAReadRowCallListsDoNot)
{
  Group(1, "Open", "bob", qvgtGroupPublic);
  Group(2, "Closed", "bob", qvgtGroupPublic);
  Group(3, "Mine", "alice", qvgtGroupPrivate);
  Group(4, "Hotline", "bob", qvgtContactCLPublic);
  // Both public groups have a security row, so it is not enough that a row exists. The rights
  // decide: 3 contains the bit 1 and lets Open through, 2 does not and keeps Closed out.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (1, 7, 1, 'QV_GROUPS', 3)"),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (2, 7, 2, 'QV_GROUPS', 2)")});
  // These settings have to precede the Fill calls, which go by them. The list holds the keys whose
  // security rows count, and 7 is the one used in the rows above.
  fFiller->SetSecurity(true);
  fFiller->SetcuLDKey(QStringLiteral("7"));
  fFiller->SetLDKeyList(QStringLiteral("-1,7"));
  TQVGroupList groups;
  fFiller->FillGroupList(QStringLiteral("alice"), &groups);
  // Mine has no security row at all and is still listed, since it is alice's private group.
  EXPECT_EQ(Names(&groups), QStringList({QStringLiteral("Mine"), QStringLiteral("Open")}));
  TQVCallListList calls;
  fFiller->FillCallListList(QStringLiteral("alice"), &calls);
  // Hotline is public and has no security row either, but call lists are not filtered by rights.
  EXPECT_EQ(Names(&calls), QStringList({QStringLiteral("Hotline")}));
}

TEST_P(ManagersLive, DDModulesLeaveOutTheProgramsOwnAndAreFoundByNameInAnyCase)
{
  // Two rows are stored, but the load skips the first by its name, so the count below is 1.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_DDMODULE (MO_KEY, MO_NAME) VALUES (1, 'quorvane')"),
                     QStringLiteral("INSERT INTO QV_DDMODULE (MO_KEY, MO_NAME) VALUES (2, 'Reports')")});
  TVZDDModuleManager *modules = fFiller->DDModuleManager();
  EXPECT_EQ(modules->DDModules()->Count(), 1);
  ASSERT_NE(modules->DDModuleByName(QStringLiteral("REPORTS")), nullptr);
  EXPECT_EQ(modules->DDModuleByName(QStringLiteral("REPORTS"))->DBKey(), 2);
  // Row 1 exists in the table; the manager never took it in, so looking it up by key gives null
  // too.
  EXPECT_EQ(modules->DDModuleByKey(1), nullptr);
}

// TEST_P only describes tests. Without this instantiation none of the fixture's tests would run.
QV_INSTANTIATE_ENGINE_TEST(ManagersLive);

// BuiltInOption is static and works from the code alone, so this is a plain TEST without an
// engine.
TEST(QVOptionManager, BuiltInNamesAndDefaults)
{
  const std::tuple<int, const char *, const char *> cases[] = {
      {102, "Initial Status", "Not Updated"}, {2307, "URLDescription", "Web Site"},
      {3004, "Collaboration", "GroupWise"},   {6301, "MassUpdateOppPassword", ""},
      {11002, "LDAPPort", "389"},
  };
  for (const auto &[code, name, value] : cases) {
    // Adds the option code to a failure message, which otherwise would not tell which entry of the
    // table failed.
    SCOPED_TRACE(code);
    QString n, v;
    ASSERT_TRUE(TQVOptionManager::BuiltInOption(code, n, v));
    EXPECT_EQ(n, QLatin1String(name));
    EXPECT_EQ(v, QLatin1String(value));
  }
  QString n, v;
  // The return value is what tells an unknown code from a known one.
  EXPECT_FALSE(TQVOptionManager::BuiltInOption(9999, n, v));
}

} // namespace

#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"

namespace {

// Works on three property definitions spread over three tabs. The rows are chosen so that name,
// type, key and order each make a difference.
class PropertyManagerLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"),
                                           QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_SECURITY")}));
    // Two tabs are called General and differ in type (1 and 4). Tab 1 links definition 3 before
    // definition 1, against key order, and tab 3 has no links.
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Birthday', 3, 0, 'D1')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (2, 'Salary', 4, 0, 'D2')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (3, 'Region', 1, 0, 'D3')"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (1, 'General', 1, 'T1', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (2, 'General', 4, 'T2', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (3, 'Empty', 2, 'T3', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (1, 1, 3, 'L1', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (2, 1, 1, 'L2', 2)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (3, 2, 2, 'L3', 1)"),
    });
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(PropertyManagerLive, TabsAndDefinitionsAreFoundByTypeNameKeyAndTab)
{
  TQVPropertyManager *pm = fFiller->PropertyManager();
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->PropDefs()->Count(), 3);
  EXPECT_EQ(pm->Tabs()->Count(), 3);
  ASSERT_NE(pm->TabByName(QStringLiteral("general"), 1), nullptr);
  EXPECT_EQ(pm->TabByName(QStringLiteral("general"), 1)->DBKey(), 1);
  // The name alone does not find a tab: General exists with types 1 and 4 only, so types 2 and 3
  // give null.
  EXPECT_EQ(pm->TabByName(QStringLiteral("general"), 2), nullptr);
  EXPECT_EQ(pm->TabByName(QStringLiteral("General"), 3), nullptr);
  EXPECT_EQ(pm->TabByGuid(QStringLiteral("T2"))->DBKey(), 2);
  // Names are matched in any case, but the control value has to match exactly: T2 is found, t2 is
  // not.
  EXPECT_EQ(pm->TabByGuid(QStringLiteral("t2")), nullptr);
  EXPECT_EQ(pm->PropDefByName(QStringLiteral("SALARY"))->DBKey(), 2);

  TQVPropDefsList *general = pm->PropDefListByTabID(1);
  ASSERT_EQ(general->Count(), 2);
  // The order is that of PP_ORDER in the link rows: Region (key 3) has 1, Birthday (key 1) has 2.
  EXPECT_EQ(general->GetPropDef(0)->Name(), QStringLiteral("Region"));
  EXPECT_EQ(general->GetPropDef(1)->Name(), QStringLiteral("Birthday"));
  // The tab's list is made once and shared: both the lookup by tab key and the tab object point to
  // it.
  EXPECT_EQ(pm->PropDefListByTabID(1), general);
  EXPECT_EQ(pm->TabByKey(1)->PropertyDefs(), general);
  // A tab without links gives an empty list, while key 0, which no tab has, gives null. Callers
  // have to allow for both.
  EXPECT_EQ(pm->PropDefListByTabID(3)->Count(), 0);
  EXPECT_EQ(pm->PropDefListByTabID(0), nullptr);
}

TEST_P(PropertyManagerLive, AReplacedListLivesExactlyAsLongAsSomethingRefersToIt)
{
  TQVPropertyManager *pm = fFiller->PropertyManager();
  TQVPropDef *oldDef = pm->PropDefByKey(2);
  // Weak pointers watch the lists without keeping them alive. They work here only because the
  // lists are owned by shared pointers; otherwise weak_from_this() would be empty and count as
  // expired from the start.
  std::weak_ptr<TQVPropDefsList> oldDefs = pm->PropDefs()->weak_from_this();
  std::weak_ptr<TQVPropDefsList> oldTabDefs = pm->PropDefListByTabID(1)->weak_from_this();
  // Nothing outside the manager refers to tab 2's list, so this is the one expected to vanish at
  // the refresh.
  std::weak_ptr<TQVPropDefsList> unusedTabDefs = pm->PropDefListByTabID(2)->weak_from_this();
  auto value = std::make_unique<TQVProperty>();
  // Referring to a single definition must keep the whole list that holds it alive.
  value->SetPropDef(oldDef);
  // A tab made elsewhere (an opportunity template's) shows the manager's
  // list of a tab.
  auto templateTab = std::make_unique<TQVTab>();
  templateTab->SetPropertyDefs(pm->PropDefListByTabID(1));

  QVTestExec(Con(), {QStringLiteral("UPDATE QV_PID SET PI_NAME = 'Pay' WHERE PI_KEY = 2")});
  fFiller->Refresh();
  // lock() would give null for a freed list and the comparison would pass by itself. The expired()
  // check on oldTabDefs further down shows that two living lists are compared here.
  EXPECT_NE(pm->PropDefListByTabID(1), oldTabDefs.lock().get());
  EXPECT_EQ(pm->PropDefByKey(2)->Name(), QStringLiteral("Pay"));
  // What records still refer to is alive, the rest is freed.
  ASSERT_FALSE(oldDefs.expired());
  // The record goes on showing the old name although the manager already gives Pay: a refresh does
  // not change the definitions that are in use.
  EXPECT_EQ(value->PropDef()->Name(), QStringLiteral("Salary"));
  ASSERT_FALSE(oldTabDefs.expired());
  EXPECT_EQ(templateTab->PropertyDefs()->Count(), 2);
  EXPECT_TRUE(unusedTabDefs.expired());

  // This was the last reference to the old list, so moving the property to the new definition
  // frees it at once.
  value->SetPropDef(pm->PropDefByKey(2));
  EXPECT_TRUE(oldDefs.expired()) << "relinked to the new list";
  templateTab.reset();
  EXPECT_TRUE(oldTabDefs.expired());

  // Loading the filter-template manager refills the definitions as well.
  std::weak_ptr<TQVPropDefsList> before = pm->PropDefs()->weak_from_this();
  QVTestCreateTables(Con(), {QStringLiteral("QV_FILTER_TEMPLATE"), QStringLiteral("QV_FILTER_FIELD")});
  ASSERT_NE(fFiller->FilterTemplatesManager(), nullptr);
  // value was linked to this list above and keeps it alive, so this again compares two existing
  // lists.
  EXPECT_NE(pm->PropDefs(), before.lock().get());
  EXPECT_EQ(value->PropDef()->Name(), QStringLiteral("Pay"));
  // The filter templates share the manager's current list and do not hold a copy.
  EXPECT_EQ(fFiller->FilterTemplatesManager()->FilterPropDefs(), pm->PropDefs());
  value.reset();
  EXPECT_TRUE(before.expired());

  // Refreshes nobody refers to leave nothing behind.
  for (int i = 0; i < 3; ++i) {
    std::weak_ptr<TQVPropDefsList> defs = pm->PropDefs()->weak_from_this();
    std::weak_ptr<TQVPropDefsList> tabDefs = pm->PropDefListByTabID(1)->weak_from_this();
    fFiller->Refresh();
    EXPECT_TRUE(defs.expired());
    EXPECT_TRUE(tabDefs.expired());
  }
}

TEST_P(PropertyManagerLive, SecuredLoadLeavesOutDefinitionsTheUserMayNotRead)
{
  // Region (3) gets rights 1 and can be read. Birthday (1) has a row, but with rights 2, and
  // Salary (2) has none, so both drop out.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (1, 7, 3, 'QV_PID', 1)"),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (2, 7, 1, 'QV_PID', 2)")});
  // Set before the manager is first asked for, so that its load already runs under these keys.
  fFiller->SetSecurity(true);
  fFiller->SetcuLDKey(QStringLiteral("7"));
  fFiller->SetLDKeyList(QStringLiteral("-1,7"));
  TQVPropertyManager *pm = fFiller->PropertyManager();
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->PropDefs()->Count(), 1);
  // Birthday's link exists, but the user may not read the definition.
  ASSERT_EQ(pm->PropDefListByTabID(1)->Count(), 1);
  EXPECT_EQ(pm->PropDefListByTabID(1)->GetPropDef(0)->Name(), QStringLiteral("Region"));
  // Of the three stored links only Region's is left. Links to definitions that were not loaded are
  // dropped as well.
  EXPECT_EQ(pm->TabLinkList()->Count(), 1);
}

QV_INSTANTIATE_ENGINE_TEST(PropertyManagerLive);

} // namespace

#include "QVOppManager.h"
#include "QVOpportunitySetup.h"

namespace {

// Holds two opportunity types, three templates and two statuses, of which only Open has a rule.
// Codes and order numbers run against the keys, so that a list in key order would fail the tests.
class OppManagerLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
                                           QStringLiteral("QV_OPPORTUNITY_STATUS"),
                                           QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("QV_PID"),
                                           QStringLiteral("QV_PTAB"), QStringLiteral("QV_PTAB_PID"),
                                           QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB")}));
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Service')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (2, 'Licence')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'S-9')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (2, 1, 'S-1')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (3, 2, 'L-1')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_ACTIVE, OS_ORDER) VALUES (1, 'Open', 1, 2)"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_ACTIVE, OS_ORDER) VALUES (2, 'Won', 2, 1)"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_RULES (OR_KEY, OR_OS_KEY, OR_BCOLOR, OR_AGE) VALUES (1, 1, 'FF0000', 30)"),
    });
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(OppManagerLive, SetUpListsLoadOnFirstRead)
{
  TQVOppManager *opps = fFiller->OpportunityManager();
  EXPECT_EQ(opps->OppTemplateList()->Count(), 3);
  // Licence has key 2 but comes before Service: types are sorted by name.
  EXPECT_EQ(opps->OppTypeList()->GetiItem(0)->Description(), QStringLiteral("Licence"));

  TQVOppTemplateList ofService;
  // This overload takes a type key and fills only the templates of that type: 1 and 2, sorted by
  // code, so S-1 precedes S-9. The code serves as the description.
  fFiller->FillOppTemplateList(1, &ofService);
  ASSERT_EQ(ofService.Count(), 2);
  EXPECT_EQ(ofService.GetiItem(0)->Description(), QStringLiteral("S-1"));
  EXPECT_EQ(static_cast<TQVOppTemplate *>(ofService.GetiItem(0))->OppTypeKey(), 1);

  // A status without a rule row is listed with empty rule values.
  TQVOppStatusList *statuses = opps->OppStatusList();
  ASSERT_EQ(statuses->Count(), 2);
  // OS_ORDER decides the place: Won has 1, Open has 2. The casts hold because a status list
  // contains TQVOppStatus items.
  auto *won = static_cast<TQVOppStatus *>(statuses->GetiItem(0));
  auto *open = static_cast<TQVOppStatus *>(statuses->GetiItem(1));
  EXPECT_EQ(won->Description(), QStringLiteral("Won"));
  // OS_ACTIVE is not a plain zero or non-zero flag: 1 means active, and the 2 stored for Won reads
  // as inactive.
  EXPECT_FALSE(won->Active());
  EXPECT_TRUE(open->Active());
  EXPECT_EQ(open->Rule()->Age(), 30);
  EXPECT_EQ(open->Rule()->BackgroundColor(), HTMLColorToColor(QStringLiteral("FF0000")));
  // Rule() gives an object even without a row, so callers need no null check; the key -1 shows
  // that nothing is stored.
  EXPECT_EQ(won->Rule()->DBKey(), -1);
  // Filling in the rule during the load must not mark the status as edited.
  EXPECT_FALSE(open->Modified());
}

TEST_P(OppManagerLive, LoadedTemplatesCarryTheirTabsInTemplateOrder)
{
  // The two orders disagree on purpose: by PT_ORDER Money comes first, but within template 1
  // PL_ORDER puts Dates (1) before Money (2).
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Budget', 4, 0, 'D1')"),
      QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (1, 'Money', 4, 'T1', 1)"),
      QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (2, 'Dates', 4, 'T2', 2)"),
      QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (1, 1, 1, 'L1', 1)"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) VALUES (1, 1, 1, 2)"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) VALUES (2, 1, 2, 1)"),
  });
  // Shared by the three ways to get a template list. A failed ASSERT leaves only this lambda, so
  // the remaining lists are still checked.
  auto check = [](TQVOppTemplateList &aList) {
    TQVOppTemplate *withTabs = aList.OppTemplateByKey(1);
    ASSERT_NE(withTabs, nullptr);
    TQVTabList *tabs = withTabs->PropertyTabList();
    ASSERT_EQ(tabs->Count(), 2);
    EXPECT_EQ(tabs->GetTab(0)->Name(), QStringLiteral("Dates"));
    EXPECT_EQ(tabs->GetTab(1)->Name(), QStringLiteral("Money"));
    ASSERT_EQ(tabs->GetTab(1)->PropertyDefs()->Count(), 1);
    EXPECT_EQ(tabs->GetTab(1)->PropertyDefs()->GetPropDef(0)->Name(), QStringLiteral("Budget"));
    // Dates has no linked definitions. Its list must be there and empty, not null, and the same
    // goes for the tabs of template 2.
    EXPECT_EQ(tabs->GetTab(0)->PropertyDefs()->Count(), 0);
    ASSERT_NE(aList.OppTemplateByKey(2), nullptr);
    EXPECT_EQ(aList.OppTemplateByKey(2)->PropertyTabList()->Count(), 0);
  };
  TQVOppTemplateList all;
  ASSERT_TRUE(fFiller->FillOppTemplateList(&all)) << all.ExecError().toStdString();
  EXPECT_EQ(all.Count(), 3);
  check(all);
  TQVOppTemplateList ofService;
  ASSERT_TRUE(fFiller->FillOppTemplateList(1, &ofService)) << ofService.ExecError().toStdString();
  EXPECT_EQ(ofService.Count(), 2);
  check(ofService);
  // The third way: the list the manager loads by itself, which must carry the tabs just like the
  // two filled directly.
  check(*fFiller->OpportunityManager()->OppTemplateList());
}

QV_INSTANTIATE_ENGINE_TEST(OppManagerLive);

} // namespace
