/*
 * Runs the TCU helpers that read and write contact records against a real test database, once for
 * each engine the suite is instantiated with. The fixture opens the database, stores three
 * contacts (801 and 803 are persons, 802 is a company) and gives 801 one address and one phone. A
 * test calls a helper and then counts table rows through a connection of its own, so it checks
 * what was stored rather than what the helper reports. Message boxes and pick windows are answered
 * from scripts, and row rights come from a fake that a test switches on when needed.
 */
#include "CU.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVGroupManager.h"
#include "QVDatamodTestSupport.h"
#include "QVFakeFillerRights.h"
#include "QVGridFixture.h"
#include "QVHistory.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"
#include "QVTestDatabaseHost.h"

#include <gtest/gtest.h>

namespace {

class CURecords : public QVDatamodEngineTest
{
protected:
  // The contact utilities' windows, scripted per test.
  TQVTestDatabaseHost DatabaseHost;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // The base class may skip the test or fail while setting up. Returning from its SetUp doesn't
    // end this one, so without the check the code below would run with no database.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // An empty hive per test, so that stored options such as the remembered security group don't
    // carry over.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestExec(NewCon(), {QVGridFixture::Name(801, "Ann", "Lee", "Ann Lee", "Female", 1, 1),
                          QVGridFixture::Name(802, "", "", "Lee Industries", "", 2, 1),
                          QVGridFixture::Name(803, "Bo", "Ek", "Bo Ek", "Male", 1, 1),
                          QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, "
                                         "AD_CONTROL) VALUES (801, 801, 'Home', 'ann@example.com', 0, 'ctl-a801')"),
                          QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                                         "PH_CONTROL) VALUES (801, 801, 'Home', '555-0101', 0, 'ctl-p801')")});
  }
  void TearDown() override
  {
    // The hive is released before the base class takes the database down.
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  TQVDBDataFiller *filler() { return Module->DataFiller(); }
  TQVADOConnection *con() { return Module->DBConnection(); }
  // Row security on, with the rights above.
  TFakeFillerRights *secure()
  {
    auto rights = std::make_unique<TFakeFillerRights>();
    // The filler takes ownership of the rights. This plain pointer lets a test change them
    // afterwards and is valid only as long as the filler keeps that model.
    TFakeFillerRights *raw = rights.get();
    filler()->SetRightsModel(std::move(rights));
    con()->SetSecurity(true);
    return raw;
  }
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    // A failed query or an empty result gives -1, which can't be mistaken for a count of 0.
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
};

TEST_P(CURecords, PrimaryLinksAreReadAndWrittenWithTheirRowsControlValue)
{
  // A value no key has, to show that a lookup without a result leaves the output alone.
  int key = -7;
  EXPECT_FALSE(TCU::DoesContactHavePMA(con(), 801, key));
  EXPECT_EQ(key, -7);
  EXPECT_EQ(TCU::GetContactPEA(con(), 801), QString());
  // The second and third arguments are equal only because the fixture uses 801 for the contact,
  // its address and its phone.
  TCU::SetContactPMA(con(), 801, 801);
  TCU::SetContactPEA(con(), 801, 801);
  TCU::SetContactPPN(con(), 801, 801);
  EXPECT_TRUE(TCU::DoesContactHavePMA(con(), 801, key));
  EXPECT_EQ(key, 801);
  EXPECT_TRUE(TCU::DoesContactHavePEA(con(), 801, key));
  EXPECT_TRUE(TCU::DoesContactHavePPN(con(), 801, key));
  EXPECT_EQ(TCU::GetContactPEA(con(), 801), QStringLiteral("ann@example.com"));
  // Two of the three links point at the address and carry its control value; the third, of type
  // 200, carries the phone's.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 801 AND PR_CONTROL = "
                                 "'ctl-a801'")),
            2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_TYPE = 200 AND PR_CONTROL = "
                                 "'ctl-p801'")),
            1);
  // Counting rows; a contact without any gives 0 and the key 0.
  int first = -7;
  EXPECT_EQ(TCU::NumOfContactAddresses(con(), 801, first), 1);
  EXPECT_EQ(first, 801);
  EXPECT_EQ(TCU::NumOfContactAddresses(con(), 803, first), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(TCU::NumOfContactPhones(con(), 801, first), 1);
  // No connection: nothing is read or written.
  EXPECT_FALSE(TCU::DoesContactHavePPN(nullptr, 801, key));
  TCU::SetContactPPN(nullptr, 801, 801);
  // Still three links: the call without a connection added none.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = 801")), 3);
}

TEST_P(CURecords, AContactFromAnEmailGetsItsAddressOrNothingWithoutTheRight)
{
  int key = -1;
  bool logged = false;
  TCU::CreateContact(filler(), QStringLiteral("Cy Dunn"), QStringLiteral("cy@example.com"), QStringLiteral("Hi"), -1,
                     key, logged);
  ASSERT_GT(key, 0);
  EXPECT_FALSE(logged);
  const QString k = QString::number(key);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_DESCRIPTION = 'Email' AND AD_NA_KEY = ") + k),
            1);
  // One e-mail address gives the new contact two primary links, of types 100 and 101.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_TYPE IN (100, 101) AND PR_NA_KEY = ") + k),
            2);
  // Without an e-mail address the contact is still created, but no address row is.
  TCU::CreateContact(filler(), QStringLiteral("Di Eng"), QString(), QString(), -1, key, logged);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = ") + QString::number(key)), 0);

  // Security is switched on only now, since the contacts above had to be created without it.
  secure()->CanCreate = false;
  TCU::CreateContact(filler(), QStringLiteral("Ed Fox"), QStringLiteral("ed@example.com"), QString(), -1, key, logged);
  // The key still held the contact made before, so a refusal has to reset it to -1 for the caller
  // to notice.
  EXPECT_EQ(key, -1);
  EXPECT_TRUE(logged);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ed Fox'")), 0);
}

TEST_P(CURecords, ADuplicateIsOfferedAndAPickCancelledKeepsTheKey)
{
  int key = -5;
  EXPECT_EQ(TCU::FindAndSelectDuplicate(filler(), QStringLiteral("Nobody"), sqDisplayName, key), mrNo);
  // The name exists, but 9 is not a field the search knows. Like a search without a match, this
  // gives mrNo and shows no box.
  EXPECT_EQ(TCU::FindAndSelectDuplicate(filler(), QStringLiteral("Ann Lee"), 9, key), mrNo);
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  Prompts.Answers = {mrYes};
  // The picker cancels with -1 only if it gets the expected caption and list. Otherwise it picks
  // row 0, the key changes, and the check for -5 below fails.
  DatabaseHost.ListPicker = [](const QString &aCaption, const QString &, const QStringList &aItems, bool) {
    return aCaption == QStringLiteral("Select Existing Contact") && aItems == QStringList{"Ann Lee"} ? -1 : 0;
  };
  // The result is mrYes even though the pick was cancelled. A caller must look at the key as well
  // to know whether a contact was chosen.
  EXPECT_EQ(TCU::FindAndSelectDuplicate(filler(), QStringLiteral("ann@example.com"), sqEMail, key), mrYes);
  EXPECT_EQ(key, -5);
  DatabaseHost.ListPicker = [](const QString &, const QString &, const QStringList &, bool) { return 0; };
  Prompts.Answers = {mrYes};
  EXPECT_EQ(TCU::FindAndSelectDuplicate(filler(), QStringLiteral("555-0101"), sqPhone, key), mrYes);
  EXPECT_EQ(key, 801);
  Prompts.Answers = {mrCancel};
  EXPECT_EQ(TCU::FindAndSelectDuplicate(filler(), QStringLiteral("Ann Lee"), sqDisplayName, key), mrCancel);
}

TEST_P(CURecords, TheSecurityGroupOfNewContactsIsAskedOnlyWithRowSecurity)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (70, 'Sales', 'admin', 0, 'g70')"),
                        QVGridFixture::Rights(70, -1, -1, "QV_NAME", 15)});
  int asked = 0;
  DatabaseHost.GroupPicker = [&](const QString &, int &aKey, bool &aShowAgain) {
    ++asked;
    aKey = 70;
    aShowAgain = false;
    return true;
  };
  int group = -9;
  // Without row security the answer is true at once: no window opens and the group keeps its -9.
  EXPECT_TRUE(TCU::CheckQAGroup(filler(), group));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(group, -9);

  secure();
  // Loaded after the group was inserted and security switched on, so that the manager knows group
  // 70 when the check runs.
  filler()->GroupManager()->LoadFromFiller(filler());
  EXPECT_TRUE(TCU::CheckQAGroup(filler(), group));
  EXPECT_EQ(group, 70);
  EXPECT_EQ(asked, 1);
  TQVRegRdr reg;
  EXPECT_EQ(reg.SecurityQAGroup(), 70);
  // "Do not ask again" is stored before the group, so it takes hold only
  // from the next choice on.
  EXPECT_TRUE(TCU::CheckQAGroup(filler(), group));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(TCU::CheckQAGroup(filler(), group));
  EXPECT_EQ(asked, 2);

  // Cancel gives false and asks again next time.
  reg.SetSecurityQAShowAgain(true);
  DatabaseHost.GroupPicker = [](const QString &, int &, bool &) { return false; };
  EXPECT_FALSE(TCU::CheckQAGroup(filler(), group));
  // A cancelled choice leaves the option on, which is what makes the next call ask again.
  EXPECT_TRUE(reg.SecurityQAShowAgain());
}

TEST_P(CURecords, CompanyMembersAndHistoryFollowTheModifyRight)
{
  TFakeFillerRights *rights = secure();
  rights->ReadOnly = {803};
  QStringList refused;
  // The company is among the dropped keys itself. It is neither linked nor refused, so of the
  // three keys one gives a link (801), one is refused (803) and one is passed over.
  TCU::AddCompanyMembersSubOrgsFromGridDropped(filler(), {QStringLiteral("802"), QStringLiteral("801"),
                                                          QStringLiteral("803")},
                                               802, refused);
  EXPECT_EQ(refused, QStringList{QStringLiteral("803")});
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_KEY = 802")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 801")), 1);
  TCU::RemoveCompanyContactAssociation(filler(), 802, 801);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 801")), 0);

  // The difference is checked, so history rows that exist already don't matter.
  const int before = count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY"));
  TQVHistory history;
  history.SetHistType(htEmailSent);
  history.SetSubject(QStringLiteral("Price list"));
  // Of the three contacts the read-only 803 is left out, which makes two new rows. It is skipped
  // without being reported, as there is no output for refused keys here.
  TCU::CreateHistoryEvent(filler(), {QStringLiteral("801"), QStringLiteral("803"), QStringLiteral("802")}, &history);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), before + 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 803")), 0);
}

// Parameterised tests run only once they are instantiated; without this line the cases above would
// be compiled but not executed.
QV_INSTANTIATE_ENGINE_TEST(CURecords);

} // namespace
