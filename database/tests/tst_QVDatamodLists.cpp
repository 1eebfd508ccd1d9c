/*
 * Checks what the data module does with groups, filters, company lists, contact text, a stored
 * option and the grid's columns. Most tests write rows straight into the grid fixture's database,
 * open a module on it, call one of its methods and then compare the returned value, the last
 * message and the rows left behind. A scripted prompter stands in for the user: it hands out names
 * in order and records the boxes shown. Rights are taken from the database when a module is
 * opened, so rights rows must be written before Open. The last test needs no database, as the
 * column set-up is a static function.
 */
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVExecuteSubSQL.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVGridFixture.h"
#include "QVPrompts.h"
#include "QVTextColumns.h"
#include "Records.h"

#include <gtest/gtest.h>

namespace {

// The test framework's failure messages take a standard string.
std::string s(const QString &aText)
{
  return aText.toStdString();
}

// Answers name prompts from a script (Cancel once it runs out) and every
// box with Yes, keeping what was shown.
class TNamePrompter : public TQVPrompter
{
public:
  // The prompter is registered globally while it lives, and withdrawn by the destructor so that no
  // pointer to a dead object stays behind.
  TNamePrompter() { QVSetPrompter(this); }
  ~TNamePrompter() override { QVSetPrompter(nullptr); }

  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Texts << aText;
    // Yes is returned whatever buttons the box offers, so a test that must not go ahead has to be
    // stopped by the module itself.
    return mrYes;
  }
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    // An empty script reads as Cancel and leaves the value untouched. This also ends a prompt that
    // asks again after refusing a name.
    if (Names.isEmpty())
      return false;
    aValue = Names.takeFirst();
    return true;
  }

  // Names are taken from the front; one that is still here after a call shows that the prompt was
  // not reached.
  QStringList Names;
  QStringList Texts;
};

// The secured grid fixture (user key 7 in directory group 8, mail user
// "anna") with a data module whose filler reads it.
class QVDatamodLists : public QVGridEngineTest
{
protected:
  void SetUp() override
  {
    QVGridEngineTest::SetUp();
    if (!Ready())
      return;
    // The mail user is the creator under which private groups are stored and found, so it is set
    // before a test opens its module.
    QVRecords().MailUserName = QStringLiteral("anna");
  }

  void TearDown() override
  {
    // The module works on the fixture's connection and must be gone before the base class takes
    // that down.
    Module.reset();
    QVRecords().MailUserName.clear();
    QVGridEngineTest::TearDown();
  }

  // A fresh module, so that rights rows written since are read anew.
  TQVDatamod &Open(bool aSecured = true)
  {
    // The old module is destroyed before the new one is built; assigning alone would let both live
    // for a moment. References and group pointers got from the earlier module are invalid from
    // here on.
    Module.reset();
    Module = std::make_unique<TQVDatamod>();
    QVGridFixture::OpenAsUser(*Module, Con(), aSecured);
    return *Module;
  }

  // Takes the statement from its "from" onwards. A failed query gives -1, so it cannot pass for an
  // expected count of 0.
  int Count(const QString &aSQL)
  {
    auto a = Con().ExecuteSQL(QStringLiteral("select count(*) as N ") + aSQL);
    return a->ExecSuccess ? a->DataSet()->FieldByName(QStringLiteral("N")).AsInteger() : -1;
  }

  void StoreFilter(int aKey, const char *aName, const char *aCreator, int aPrivate)
  {
    // %1 stands twice, so key 5 also gives the control value 'fi5'. The key is filled in first,
    // then name and creator together, then the private flag. The texts go between the quotes as
    // they are, so callers pass names without an apostrophe.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, "
                                      "FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (%1, '%2', 3, "
                                      "'from QV_CONTACT where CO_CONTYPE = 2', 'empty', '%3', %4, 'fi%1', 0)")
                           .arg(aKey)
                           .arg(QLatin1String(aName), QLatin1String(aCreator))
                           .arg(aPrivate)});
  }

  // Declared before the module, so it is destroyed after it and can still answer while the module
  // goes away.
  TNamePrompter Prompts;
  std::unique_ptr<TQVDatamod> Module;
};

// Everybody may read groups and filters but not add, delete or rename;
// the user holds Read+Delete on Customers (50) and Read+Modify on
// Prospects (60).
void GroupAndFilterRights(TQVADOConnection &aCon)
{
  // The arguments are the row's own key, the directory entry, the row the right is for, the area
  // and the rights as a sum of bits: 5 is Read 1 plus Delete 4, and 9 is Read 1 plus Modify 8. -1
  // stands for everybody or for the whole area.
  QVTestExec(aCon, {QVGridFixture::Rights(20, -1, -1, "QV_GROUPS", 1), QVGridFixture::Rights(21, -1, -1, "QV_FILTER", 1),
                    QVGridFixture::Rights(22, 7, 50, "QV_GROUPS", 5), QVGridFixture::Rights(23, 7, 60, "QV_GROUPS", 9)});
}

TEST_P(QVDatamodLists, GroupsAreDeletedAndRenamedOnlyWithTheUsersRightsOnThem)
{
  // Written before Open, since a module already open would not have read these rows.
  GroupAndFilterRights(Con());
  TQVDatamod &dm = Open();

  // Public groups answer with the user's rights, never with rights fixed
  // for everybody.
  EXPECT_FALSE(dm.DeleteGroup(QStringLiteral("Prospects")));
  // The user holds 9 on Prospects, which has no Delete bit, and 5 on Customers, which has no
  // Modify bit. Each refusal names the group and the access that is lacking.
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("access to delete \"Prospects\"")), -1) << s(dm.LastMessage());
  QString name = QStringLiteral("Customers");
  EXPECT_FALSE(dm.EditGroupName(name));
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("access to modify \"Customers\"")), -1) << s(dm.LastMessage());
  // The name is passed by reference and must come back unchanged from a refused rename.
  EXPECT_EQ(name, QStringLiteral("Customers"));
  EXPECT_TRUE(Prompts.Names.isEmpty());

  // Another group's name in other letter case is a duplicate; the group's
  // own name in other case is not.
  name = QStringLiteral("Prospects");
  // Customers is still there, so this is refused. If the prompt comes again the script is empty,
  // which cancels it, and the call returns false.
  Prompts.Names = {QStringLiteral("CUSTOMERS")};
  EXPECT_FALSE(dm.EditGroupName(name));
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_DESCRIPTION = 'Prospects'")), 1);
  Prompts.Names = {QStringLiteral("PROSPECTS")};
  EXPECT_TRUE(dm.EditGroupName(name));
  // A rename that went through is written back to the caller's variable as well as to the
  // database.
  EXPECT_EQ(name, QStringLiteral("PROSPECTS"));
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_DESCRIPTION = 'PROSPECTS'")), 1);

  // Allowed by the Delete bit in 5. The group's membership rows must go with it, while the other
  // group stays.
  EXPECT_TRUE(dm.DeleteGroup(QStringLiteral("Customers")));
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_KEY = 50")), 0);
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUP_NAME where VZ_GR_KEY = 50")), 0);
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_KEY = 60")), 1);
}

TEST_P(QVDatamodLists, GroupsWhoseNamesDifferInCaseOnlyAreKeptApart)
{
  // A public "OPS" and anna's private "ops"; a public "VIP" and carl's
  // private "vip", which anna cannot see.
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(70, 'OPS', 'admin', 0, 'g70')"),
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(71, 'ops', 'anna', 1, 'g71')"),
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(72, 'vip', 'carl', 1, 'g72')"),
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(73, 'VIP', 'admin', 0, 'g73')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (70, 70, 1, 'v70')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (71, 71, 2, 'v71')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (72, 72, 4, 'v72')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (73, 73, 6, 'v73')"),
      QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                     "FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (80, 'Members of VIP', 0, 'from QV_CONTACT', "
                     "'cffi__AllContacts,cffi_GroupMembership,,\"Member of (member)\",VIP,,0,0,0,clot_End', 'admin', "
                     "0, 'fi80', 0)"),
      QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                     "FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (81, 'Members of ops', 0, 'from QV_CONTACT', "
                     "'cffi__AllContacts,cffi_GroupMembership,,\"Member of (member)\",ops,,0,0,0,clot_End', 'admin', "
                     "0, 'fi81', 0)"),
  });
  // Opened without rights, so that the names alone decide which group is meant.
  TQVDatamod &dm = Open(false);

  // The filters store their group by name. "VIP" must find group 73 with member 6, not carl's 72
  // with member 4; "ops" must find anna's private 71 with member 2, not the public 70 with member
  // 1. The second call replaces the list, as 6 is no longer in it.
  QStringList keys;
  ASSERT_TRUE(dm.GenerateNAKeyListFromFIKey(keys, 80)) << s(dm.LastMessage());
  EXPECT_EQ(keys, QStringList{QStringLiteral("6")});
  ASSERT_TRUE(dm.GenerateNAKeyListFromFIKey(keys, 81)) << s(dm.LastMessage());
  EXPECT_EQ(keys, QStringList{QStringLiteral("2")});

  // Deleting by name has to match the letter case exactly: 70 goes, while 71 keeps its row and its
  // member.
  EXPECT_TRUE(dm.DeleteGroup(QStringLiteral("OPS")));
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_KEY = 70")), 0);
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_KEY = 71")), 1);
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUP_NAME where VZ_GR_KEY = 71")), 1);
}

TEST_P(QVDatamodLists, FiltersAreDeletedAndRenamedOnlyByTheirOwnerOrWithTheAreasRights)
{
  GroupAndFilterRights(Con());
  // One public filter of another user and one private filter of the logged-in user, who holds
  // nothing but Read on the filter area.
  StoreFilter(1, "Shared", "mallory", 0);
  StoreFilter(2, "Mine", "anna", 1);
  TQVDatamod &dm = Open();

  QString name = QStringLiteral("Shared");
  EXPECT_FALSE(dm.DeleteFilter(name));
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("access to delete \"Shared\"")), -1) << s(dm.LastMessage());
  // A usable name is ready, so the rename fails for want of rights and not because the prompt was
  // cancelled.
  Prompts.Names = {QStringLiteral("Renamed")};
  EXPECT_FALSE(dm.EditFilterName(name));
  EXPECT_EQ(Count(QStringLiteral("from QV_FILTER where FI_DESCRIPTION = 'Shared'")), 1);

  name = QStringLiteral("Mine");
  // Setting the script anew also drops a name the refused call may have left. The comparison
  // ignores case: "shared" clashes with "Shared".
  Prompts.Names = {QStringLiteral("shared")};
  EXPECT_FALSE(dm.EditFilterName(name)); // another filter's name
  Prompts.Names = {QStringLiteral("Mine too")};
  EXPECT_TRUE(dm.EditFilterName(name));
  EXPECT_EQ(Count(QStringLiteral("from QV_FILTER where FI_DESCRIPTION = 'Mine too'")), 1);
  // The variable now holds "Mine too", written back by the rename, and that is the name deleted
  // here.
  EXPECT_TRUE(dm.DeleteFilter(name));
  EXPECT_EQ(Count(QStringLiteral("from QV_FILTER where FI_KEY = 2")), 0);

  // On a database without rights everybody may.
  TQVDatamod &open = Open(false);
  // The earlier module went away with the second Open, so dm must not be used any more.
  EXPECT_TRUE(open.DeleteFilter(QStringLiteral("Shared")));
  EXPECT_EQ(Count(QStringLiteral("from QV_FILTER")), 0);
}

TEST_P(QVDatamodLists, NewGroupsArePrivateForAnyoneAndPublicOnlyWithTheWriteRight)
{
  GroupAndFilterRights(Con());
  TQVDatamod &dm = Open();

  EXPECT_EQ(dm.AddPrivateGroup(), nullptr); // the prompt was cancelled
  // A name another group has is asked for again.
  Prompts.Names = {QStringLiteral("customers"), QStringLiteral("Mine")};
  // "customers" clashes with Customers despite its case, which shows one box; the second name is
  // then taken.
  TQVGroup *mine = dm.AddPrivateGroup();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(Prompts.Texts.size(), 1);
  // The key in the query ties the returned object to the stored row, and the creator is the mail
  // user's name.
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_DESCRIPTION = 'Mine' and GR_PRIVATE_FLAG = 1 and "
                                 "GR_CREATOR = 'anna' and GR_KEY = ") +
                  QString::number(mine->DBKey())),
            1);

  // The apostrophe also checks that the name is stored correctly; the query further down has to
  // double it.
  Prompts.Names = {QStringLiteral("Everyone's")};
  EXPECT_EQ(dm.AddPublicGroup(), nullptr);
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("access to create Groups")), -1) << s(dm.LastMessage());
  EXPECT_EQ(Prompts.Names.size(), 1); // refused before the prompt

  // Write on the group area through the user's directory group.
  QVTestExec(Con(), {QVGridFixture::Rights(24, 8, -1, "QV_GROUPS", 2)});
  // A new module is needed to see the right just written: 2 is Write, given to directory group 8
  // to which the user belongs. The name comes from the script, where the refused call left it.
  TQVGroup *pub = Open().AddPublicGroup();
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(pub->GroupType(), qvgtGroupPublic);
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_DESCRIPTION = 'Everyone''s' and GR_PRIVATE_FLAG = 0")), 1);
}

// A name too long for its column is refused with the reason, and the
// group keeps its name, in the database and on the screen.
TEST_P(QVDatamodLists, AGroupNameTooLongIsRefusedWithTheReason)
{
  TQVDatamod &dm = Open(false);
  Prompts.Names = {QStringLiteral("Mine")};
  TQVGroup *mine = dm.AddPrivateGroup();
  ASSERT_NE(mine, nullptr);
  QString name = QStringLiteral("Mine");
  // No second name follows, so the refused rename cannot succeed on another try.
  Prompts.Names = {QString(1000, QLatin1Char('g'))};
  EXPECT_FALSE(dm.EditGroupNameByKey(mine->DBKey(), name));
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("takes at most")), -1) << s(dm.LastMessage());
  // Three copies of the name must agree after the refusal: the caller's variable, the group in the
  // list and the stored row.
  EXPECT_EQ(name, QStringLiteral("Mine"));
  EXPECT_EQ(mine->Description(), QStringLiteral("Mine"));
  EXPECT_EQ(Count(QStringLiteral("from QV_GROUPS where GR_DESCRIPTION = 'Mine'")), 1);
}

// A new group's name too long for its column is refused whole at the
// prompt, with the limit and the length, and the box asks again; one that
// just fits is stored as typed. Public and private groups alike.
TEST_P(QVDatamodLists, ANewGroupNameTooLongIsRefusedAtThePromptAndAskedAgain)
{
  TQVDatamod &dm = Open(false);
  // The limit is asked for rather than written down, so the cases follow the column's real width.
  // Zero would make the fitting names empty and the test worthless.
  const int limit = QVColumnLimit(QStringLiteral("QV_GROUPS"), QStringLiteral("GR_DESCRIPTION"));
  ASSERT_GT(limit, 0);
  // Long is offered first and must be refused; Fits is offered next and must be stored.
  struct Case
  {
    bool Public;
    QString Long;
    QString Fits;
  };
  // The cases cover a name far too long, one that is a single character over, and one counted in
  // characters but not in QString's units. The last character takes two units: with a limit of 10,
  // the fitting name has a size of 20 and still counts as 10.
  const Case cases[] = {
      {false, QString(1000, QLatin1Char('g')), QString(limit, QLatin1Char('p'))},
      {true, QString(limit + 1, QLatin1Char('h')), QStringLiteral("Short")},
      // Counted in characters, as the engines count them: a character
      // outside the basic plane is one.
      {false, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(limit + 1),
       QString::fromUtf8("\xF0\x9F\x98\x80").repeated(limit)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Long.size());
    // Emptied for each case, so that the one box expected below belongs to this name.
    Prompts.Texts.clear();
    Prompts.Names = {c.Long, c.Fits};
    TQVGroup *made = c.Public ? dm.AddPublicGroup() : dm.AddPrivateGroup();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Description(), c.Fits);
    ASSERT_EQ(Prompts.Texts.size(), 1) << s(Prompts.Texts.join(QLatin1Char('\n')));
    EXPECT_NE(Prompts.Texts[0].indexOf(QStringLiteral("at most %1 characters").arg(limit)), -1)
        << s(Prompts.Texts[0]);
    // The length reported must be the character count; the size of the string would be twice that
    // in the third case.
    EXPECT_NE(Prompts.Texts[0].indexOf(QStringLiteral("has %1 characters").arg(QVCharacterCount(c.Long))), -1)
        << s(Prompts.Texts[0]);
    // A message may be absent or left by something else, but it must not report a failed save.
    EXPECT_TRUE(dm.LastMessage().isEmpty() || dm.LastMessage().indexOf(QStringLiteral("Unable")) == -1)
        << s(dm.LastMessage());
  }
  // Read back with a query of its own, not from the group list, to show that the names are stored
  // whole and not cut to fit.
  auto stored = Con().ExecuteSQL(QStringLiteral("select GR_DESCRIPTION from QV_GROUPS"));
  ASSERT_TRUE(stored->ExecSuccess);
  QStringList names;
  // First returns false on an empty result, so the loop body is then skipped.
  for (bool more = stored->DataSet()->First(); more; more = stored->DataSet()->Next())
    names << stored->DataSet()->Field(0).AsString();
  for (const Case &c : cases) {
    EXPECT_TRUE(names.contains(c.Fits));
    EXPECT_FALSE(names.contains(c.Long));
  }
}

// A new group the database refuses is reported and made nowhere: the
// caller gets none to show, and the list holds none to save later.
TEST_P(QVDatamodLists, ANewGroupTheDatabaseRefusesIsReportedAndLeavesNothingBehind)
{
  TQVDatamod &dm = Open(false);
  TQVGroupList *list = dm.DataFiller()->GroupManager()->GroupList();
  // Taken before the attempt, to be compared with the count afterwards.
  const int before = list->Count();
  // The maker's name does not fit its column: the save is refused.
  dm.DataFiller()->SetUserName(QString(1000, QLatin1Char('u')));
  Prompts.Names = {QStringLiteral("Lost")};
  EXPECT_EQ(dm.AddPrivateGroup(), nullptr);
  // The name itself is fine, so it passes the prompt, and the failure comes from saving the row.
  EXPECT_NE(dm.LastMessage().indexOf(QStringLiteral("Unable to save group \"Lost\"")), -1) << s(dm.LastMessage());
  EXPECT_EQ(list->Count(), before);
  EXPECT_EQ(list->GroupByName(QStringLiteral("Lost")), nullptr);
  // The failed group must not be parked among the deleted ones either, where a later save could
  // still come across it.
  EXPECT_EQ(list->DeletedItems().Count(), 0);
}

// Without a mail-system login what a user makes private is still theirs:
// the maker's account names it, and another user (here known by the
// directory login of the secured database) does not see it.
TEST_P(QVDatamodLists, PrivateGroupsAndFiltersMadeWithoutAMailLoginStayPrivate)
{
  // The fixture has set a mail user; without it the filler has to find another name for the maker.
  QVRecords().MailUserName.clear();
  TQVDatamod &maker = Open(false);
  const QString makerName = maker.DataFiller()->UserName();
  EXPECT_EQ(makerName, QVCreatorName());
  // An empty name would match the rows stored without a creator, and the checks below would prove
  // nothing.
  ASSERT_FALSE(makerName.isEmpty());
  Prompts.Names = {QStringLiteral("Mine")};
  TQVGroup *mine = maker.AddPrivateGroup();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Creator(), makerName);
  StoreFilter(5, "My filter", makerName.toUtf8().constData(), 1);
  // Rows stored before without a creator are nobody's.
  StoreFilter(6, "Unowned filter", "", 1);
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                    "GR_CONTROL) VALUES (900, 'Unowned', '', 1, 'gr900')")});

  // Returns the names of the groups and filters a filler can see. Both lists are loaded again
  // first, because rows were inserted after the module was opened. The names are copied, so the
  // result outlives the module.
  auto listed = [](TQVDBDataFiller *aFiller) {
    QStringList names;
    TQVGroupList *groups = aFiller->GroupManager()->GroupList();
    aFiller->GroupManager()->LoadFromFiller(aFiller);
    for (int i = 0; i < groups->Count(); ++i)
      names << groups->GetGroup(i)->Description();
    TQVFilterList *filters = aFiller->Filters();
    aFiller->FillFilterList(filters);
    for (int i = 0; i < filters->Count(); ++i)
      names << filters->GetFilter(i)->Description();
    return names;
  };
  const QStringList makers = listed(maker.DataFiller());
  EXPECT_TRUE(makers.contains(QStringLiteral("Mine"))) << s(makers.join(u','));
  EXPECT_TRUE(makers.contains(QStringLiteral("My filter"))) << s(makers.join(u','));
  EXPECT_FALSE(makers.contains(QStringLiteral("Unowned")));
  EXPECT_FALSE(makers.contains(QStringLiteral("Unowned filter")));

  // This destroys the maker's module; its names were copied before.
  TQVDatamod &other = Open(false);
  // Setting an empty user name makes the filler work its name out again, and with no mail user the
  // directory login is what it finds.
  QVRecords().SecuredDirectoryLogin = QStringLiteral("cn=Bert,o=Acme");
  other.DataFiller()->SetUserName(QString());
  EXPECT_EQ(other.DataFiller()->UserName(), QStringLiteral("cn=Bert,o=Acme"));
  const QStringList others = listed(other.DataFiller());
  // The other user sees neither the maker's private entries nor those without a creator.
  for (const char *name : {"Mine", "My filter", "Unowned", "Unowned filter"})
    EXPECT_FALSE(others.contains(QString::fromLatin1(name))) << name;
}

TEST_P(QVDatamodLists, CompanyMembersSubCompaniesAndEmailRunners)
{
  // Company 7 is linked below company 3, with the parent's key first and the sub-company's key
  // second.
  QVTestExec(Con(), {QVGridFixture::Name(7, "", "", "Acme East", "", 2, 1),
                     QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES "
                                    "(2, 3, 7, 'l2')")});
  TQVDatamod &dm = Open(false);

  // The lists run in parallel: one index is the same person in each of them.
  QStringList sal, fn, mn, ln, gen, dn, gender, created, keys;
  dm.FindCompanyMembersFromCompanyKey(&Con(), 3, &sal, &fn, &mn, &ln, &gen, &dn, &gender, &created, &keys);
  EXPECT_EQ(keys, QStringList{QStringLiteral("2")});
  EXPECT_EQ(fn, QStringList{QStringLiteral("Bob")});
  EXPECT_EQ(gender, QStringList{QStringLiteral("Male")});
  ASSERT_EQ(created.size(), 1);
  EXPECT_TRUE(created[0].startsWith(QStringLiteral("2026-01-15"))) << s(created[0]);
  // One list missing: nothing is touched.
  QStringList untouched{QStringLiteral("x")};
  // The last list is null. The marker "x" shows that the lists which were passed are neither
  // emptied nor added to.
  dm.FindCompanyMembersFromCompanyKey(&Con(), 3, &untouched, &fn, &mn, &ln, &gen, &dn, &gender, &created, nullptr);
  EXPECT_EQ(untouched, QStringList{QStringLiteral("x")});

  QStringList subKeys, subNames, subDates;
  dm.FindSubCompaniesFromCompanyKey(&Con(), 3, subKeys, subNames, subDates);
  EXPECT_EQ(subKeys, QStringList{QStringLiteral("7")});
  EXPECT_EQ(subNames, QStringList{QStringLiteral("Acme East")});

  // The query runs on construction, so Success can be read at once.
  TExecuteSubEmailSQL emails(&Con(), 1);
  EXPECT_TRUE(emails.Success);
  TDblStrList pairs;
  emails.GetEmailAddresses(pairs);
  ASSERT_EQ(pairs.Count(), 1);
  // The first argument picks the list, 1 for the descriptions and 2 for the addresses; the second
  // is the row, counted from 0.
  EXPECT_EQ(pairs.GetItem(1, 0), QStringLiteral("Home"));
  EXPECT_EQ(pairs.GetItem(2, 0), QStringLiteral("alice@example.com"));
  TExecuteSubPrimEmailSQL prim(&Con(), 2);
  EXPECT_EQ(prim.GetPrimEmail(), QStringLiteral("bob@example.com"));
  EXPECT_EQ(prim.GetPrimEmailDesc(), QStringLiteral("Home"));
  // A contact without a primary address is not an error: Success stays true and the address is
  // empty. A failed query also gives an empty address, so the two are told apart by Success.
  TExecuteSubPrimEmailSQL none(&Con(), 4);
  EXPECT_TRUE(none.Success);
  EXPECT_TRUE(none.GetPrimEmail().isEmpty());

  // A failing query is shown and reads as nothing.
  QVTestExec(Con(), {QStringLiteral("DROP VIEW IF EXISTS QV_CONTACT"), QStringLiteral("DROP TABLE QV_PRIMARY")});
  // The table this query needs is gone from here on, so this check has to stay last in the test.
  TExecuteSubPrimEmailSQL failed(&Con(), 2);
  EXPECT_FALSE(failed.Success);
  EXPECT_TRUE(failed.GetPrimEmail().isEmpty());
  // Must hold before the last entry is read, as an empty list has none.
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().startsWith(QStringLiteral("Error Executing Address SQL: ")));
}

TEST_P(QVDatamodLists, ClipboardTextSummarisesEachContact)
{
  // Tab 5 is for companies and has no properties; tab 6 is for persons and shows Size, then Buddy.
  // Contact 1 gets a text for Size and the key of contact 2 for Buddy, which is why the text below
  // shows that contact's name.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (5, 'Company "
                                    "Info', 2, 't5')"),
                     QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (6, 'Person "
                                    "Info', 1, 't6')"),
                     QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (7, "
                                    "'Size', 1, 1, 'p7')"),
                     QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (8, "
                                    "'Buddy', 2, 31, 'p8')"),
                     QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES "
                                    "(1, 6, 7, 1, 'pp1')"),
                     QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES "
                                    "(2, 6, 8, 2, 'pp2')"),
                     QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) "
                                    "VALUES (1, 7, 1, 'XL', 'd1')"),
                     QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) "
                                    "VALUES (2, 8, 1, 2, 'd2')")});
  TQVDatamod &dm = Open(false);

  // A project adds its line break only; keys that are no numbers nothing.
  EXPECT_EQ(s(dm.CopyPartsOfContactToClipBoard({QStringLiteral("4"), QStringLiteral("x")})), "\n");

  const QString alice = dm.CopyPartsOfContactToClipBoard({QStringLiteral("1")});
  // The second line is for the company. Alice has none, so it stays empty, whereas Bob's text has
  // "Acme" there.
  EXPECT_TRUE(alice.startsWith(QStringLiteral("Able, Alice\n\nElm 1\n"))) << s(alice);
  EXPECT_NE(alice.indexOf(QStringLiteral("\nalice@example.com\n")), -1) << s(alice);
  EXPECT_NE(alice.indexOf(QStringLiteral("Work 212 555-0101\n")), -1) << s(alice);
  // The person tab comes first among the tabs; the linked property shows
  // the linked contact's name.
  EXPECT_TRUE(alice.endsWith(QStringLiteral("\n\nSize = XL\nBuddy = Baker, Bob\n\n"))) << s(alice);
  // Lines end in a bare line feed; turning them into another form is not done here.
  EXPECT_EQ(alice.count(QLatin1Char('\r')), 0);

  // A person shows the company; two contacts follow one another.
  const QString both = dm.CopyPartsOfContactToClipBoard({QStringLiteral("2"), QStringLiteral("3")});
  EXPECT_TRUE(both.startsWith(QStringLiteral("Baker, Bob\nAcme\n"))) << s(both);
  // A company without a parent runs its name line on into its phones; the
  // person tab before its own tab gives a line break of its own.
  EXPECT_TRUE(both.endsWith(QStringLiteral("\nAcme\nMain 212 555-0300\n\n\n\n"))) << s(both);
}

TEST_P(QVDatamodLists, TheHistoryOptionIsReadOnlyFromItsTwoValues)
{
  // The options table is created here, before the module is opened.
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS")}));
  TQVDatamod &dm = Open(false);
  // Replaces the option's row. The old one is deleted first, so there is a single row for the code
  // and the fixed key 1 can be used again.
  auto store = [&](const char *aValue) {
    QVTestExec(Con(), {QStringLiteral("delete from QV_OPTIONS where OP_CODE = 8001")});
    QVTestExec(Con(), {QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (1, "
                                        "'NonCreatorModifyHistory', '%1', 8001)")
                             .arg(QLatin1String(aValue))});
  };
  // Before is the state loaded first and After the state expected once Value has been read.
  // "maybe" starts from true and "true" from false, so a value wrongly accepted or reset would
  // show as a change.
  const struct
  {
    const char *Value;
    bool Before;
    bool After;
  } cases[] = {{"TRUE", false, true}, {"FALSE", true, false}, {"maybe", true, true}, {"true", false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    // The starting state is set through one of the two valid values. For "maybe" that is TRUE,
    // loaded as true; the unknown value then leaves it true.
    store(c.Before ? "TRUE" : "FALSE");
    dm.LoadDBOptions(dm.DataFiller());
    // If the starting state is wrong, the rest of the case says nothing, so the test ends here.
    ASSERT_EQ(dm.NonCreatorModifyHistory(), c.Before);
    store(c.Value);
    dm.LoadDBOptions(nullptr); // no filler: nothing is read
    EXPECT_EQ(dm.NonCreatorModifyHistory(), c.Before);
    dm.LoadDBOptions(dm.DataFiller());
    EXPECT_EQ(dm.NonCreatorModifyHistory(), c.After);
  }
}

TEST(QVDatamodColumns, TheSortFieldPutsItsColumnFirst)
{
  // The expected place of each column for each search field; -1 is the position of a column that
  // isn't given a place. With a last-name search the last name is at 1, the display name at 2 and
  // the company at 3, and the first name is hidden.
  const struct
  {
    TMainGridSearchOn SearchOn;
    int DisplayPos, CompanyPos, FNamePos, LNamePos;
    bool FNameShown, LNameShown;
  } cases[] = {
      {mgsoDisplayName, 1, 2, -1, -1, false, false}, {mgsoFirstName, 2, 3, 1, -1, true, false},
      {mgsoLastName, 2, 3, -1, 1, false, true},      {mgsoCompany, -1, 1, -1, -1, false, false},
      {mgsoNone, -1, -1, -1, -1, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.SearchOn));
    // New set-ups for each case, so that nothing is carried over from the one before.
    TQVGridColumnSetup ct, display, company, fname, lname;
    TQVDatamod::SetupMainGridColumns(c.SearchOn, ct, display, company, fname, lname, QStringLiteral("Name"),
                                     QStringLiteral("Company"), QStringLiteral("First"), QStringLiteral("Last"));
    // The picture column is the same for each search field and has no caption.
    EXPECT_EQ(ct.FieldName, QStringLiteral("NA_PICTURE"));
    EXPECT_TRUE(ct.Caption.isEmpty());
    EXPECT_EQ(display.FieldName, QStringLiteral("NA_DISPLAYNAME"));
    EXPECT_EQ(company.Caption, QStringLiteral("Company"));
    EXPECT_EQ(display.Position, c.DisplayPos);
    EXPECT_EQ(company.Position, c.CompanyPos);
    EXPECT_EQ(fname.Position, c.FNamePos);
    EXPECT_EQ(lname.Position, c.LNamePos);
    EXPECT_EQ(fname.Visible, c.FNameShown);
    EXPECT_EQ(lname.Visible, c.LNameShown);
    // The field name is checked just where the last name is the column searched.
    if (c.SearchOn == mgsoLastName)
      EXPECT_EQ(lname.FieldName, QStringLiteral("NA_LNAME"));
  }
}

// Runs the parameterised tests on the engines; the column test above is a plain one and does not
// depend on it.
QV_INSTANTIATE_ENGINE_TEST(QVDatamodLists);

} // namespace
