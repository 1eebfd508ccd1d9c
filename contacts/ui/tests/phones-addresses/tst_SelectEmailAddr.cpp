/*
 * Drives the dialog that collects e-mail addresses from a contact and its company, and checks both
 * its widgets and the pairs it produces. SetUp seeds contacts, company links, addresses and a
 * rights rule; each test then builds a dialog over the fixture's Pairs and loads one contact
 * before it looks at the tree or the lists. Choosing an address moves it out of the available list
 * and into Pairs, and the second test follows that path in both directions.
 */
#include "ContactWindowFixture.h"
#include "QVSecurity.h"
#include "SelectEmailAddr.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList texts(const QListWidget *aList)
{
  QStringList result;
  for (int i = 0; i < aList->count(); ++i)
    result << aList->item(i)->text();
  return result;
}

// Acme (902) with its members Alice (901) and Eve (905); Bob (903) works
// alone. Alice and Acme share one address.
class SelectEmailTest : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    ContactWindowTest::SetUp();
    // A skip or fatal failure only leaves the function it happens in, so without this check the
    // seeding would go on after the base set-up has given up.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QVGridFixture::Name(905, "Eve", "Eden", "Eden, Eve", "Female", 1, 1),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (901, 902, 901, 'l901')"),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (905, 902, 905, 'l905')"),
                          address(11, 901, "Work", "", "", "alice@acme.example"),
                          address(12, 901, "Shared", "", "", "team@acme.example"),
                          address(13, 901, "Home", "", "", "alice@home.example"),
                          address(21, 902, "Team", "", "", "team@acme.example"),
                          address(51, 905, "Work", "", "", "eve@acme.example"),
                          address(31, 903, "Home", "", "", "bob@home.example")});
    // Eve is hidden from this user.
    SetContactRightsSource([](int aKey) { return aKey == 905 ? 0 : QVRightRead; });
  }
  // Lives in the fixture because the dialogs work on it through a pointer. Half 1 of a pair holds
  // the contact key as text, half 2 the address.
  TDblStrList Pairs;
};

TEST_P(SelectEmailTest, ListsOnlyReadableMembersUnderTheirCompany)
{
  TfrmSelectEmailAddr dialog(Module->DataFiller(), &Pairs);
  dialog.LoadContacts(901);
  ASSERT_EQ(dialog.tlContacts->topLevelItemCount(), 1);
  QTreeWidgetItem *company = dialog.tlContacts->topLevelItem(0);
  EXPECT_EQ(company->text(0), QStringLiteral("Acme"));
  // Two members are linked to Acme, but Eve's rights are 0, which leaves Alice.
  ASSERT_EQ(company->childCount(), 1);
  EXPECT_EQ(company->child(0)->text(0), QStringLiteral("Able, Alice"));
  // The focus goes to the contact asked for, not to the company above it.
  EXPECT_EQ(dialog.FocusedKey(), 901);
  EXPECT_EQ(texts(dialog.lbAvailable).size(), 3);
  dialog.grab().save(QStringLiteral("/tmp/qv_select_email.png"));

  TfrmSelectEmailAddr alone(Module->DataFiller(), &Pairs);
  alone.LoadContacts(903);
  ASSERT_EQ(alone.tlContacts->topLevelItemCount(), 1);
  EXPECT_EQ(alone.tlContacts->topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(texts(alone.lbAvailable), QStringList{QStringLiteral("bob@home.example")});

  // A contact the user may not read shows nothing of its own.
  TfrmSelectEmailAddr hidden(Module->DataFiller(), &Pairs);
  hidden.LoadContacts(905);
  EXPECT_EQ(hidden.FocusedKey(), -1);
  EXPECT_EQ(hidden.lbAvailable->count(), 0);
}

TEST_P(SelectEmailTest, ChosenAddressesBecomePairsAndLeaveTheAvailableLists)
{
  TfrmSelectEmailAddr dialog(Module->DataFiller(), &Pairs);
  dialog.LoadContacts(901);
  EXPECT_FALSE(dialog.btnSelect->isEnabled());
  // Taking first() needs a match; row 12 provides it.
  dialog.lbAvailable->setCurrentItem(dialog.lbAvailable->findItems(QStringLiteral("team@acme.example"),
                                                                   Qt::MatchExactly).first());
  EXPECT_TRUE(dialog.btnSelect->isEnabled());
  dialog.SelectClick();
  EXPECT_EQ(Pairs.Count(), 1);
  EXPECT_EQ(Pairs.GetItem(1, 0), QStringLiteral("901"));
  // The company offers the shared address no more while it is chosen.
  dialog.tlContacts->setCurrentItem(dialog.tlContacts->topLevelItem(0));
  // The shared address is Acme's only one, so the list is empty and not just shorter.
  EXPECT_TRUE(texts(dialog.lbAvailable).isEmpty());

  // Back on Alice: the rest in one go.
  dialog.tlContacts->setCurrentItem(dialog.tlContacts->topLevelItem(0)->child(0));
  // One of Alice's three addresses is already chosen, so this adds two: 1 + 2 = 3.
  dialog.SelectAllEmailClick();
  EXPECT_EQ(Pairs.Count(), 3);
  EXPECT_EQ(dialog.lbSelected->count(), 3);
  EXPECT_TRUE(texts(dialog.lbAvailable).isEmpty());

  // Row 0 is the address chosen first, the shared one, and the checks below count on that order.
  dialog.lbSelected->setCurrentRow(0);
  dialog.UnselectClick();
  EXPECT_EQ(Pairs.Count(), 2);
  EXPECT_EQ(Pairs.IndexOf(2, QStringLiteral("team@acme.example")), -1);
  EXPECT_EQ(texts(dialog.lbAvailable), QStringList{QStringLiteral("team@acme.example")});

  // Alice is still current in the tree, so all three of her addresses return to view.
  dialog.ClearAllSelectedClick();
  EXPECT_EQ(Pairs.Count(), 0);
  EXPECT_EQ(dialog.lbAvailable->count(), 3);
}

QV_INSTANTIATE_ENGINE_TEST(SelectEmailTest);

} // namespace
