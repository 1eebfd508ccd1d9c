/*
 * Checks how the shared state and country lists are filled and searched, and how address entries
 * lose an e-mail or print as a summary. The live test gives a filler the test connection and
 * passes its option manager to a state list, first directly and then through Reload, after which
 * the static accessors serve what was loaded. The plain tests need no database: they expect the
 * built-in lists, or work on address entries in memory.
 */
#include "ContactPAUtils.h"
#include "ContactSharedLists.h"
#include "CountryCodes.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVOptionManager.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "StateList.h"

#include <gtest/gtest.h>

namespace {

class StateListLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // tested again here before Con() is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The filler was given the connection's address, so it goes before the base class tears down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(StateListLive, TheDatabasesStatesReplaceTheBuiltInOnes)
{
  {
    // No states stored: the built-in list.
    TStateList states(fFiller->OptionManager());
    EXPECT_EQ(states.StateList().Count(), 64);
    EXPECT_EQ(states.StateAbbreviation(QStringLiteral("alabama")), QStringLiteral("AL"));
  }
  // Three shapes of a stored state: with an abbreviation, with its closing bracket missing, and
  // with none.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES "
                                    "(1, 'State', 'Saxony (SN)', 9001)"),
                     QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES "
                                    "(2, 'State', 'Bavaria (BY', 9001)"),
                     QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES "
                                    "(3, 'State', 'Hesse', 9001)")});
  TQVDBDataFiller fresh(QStringLiteral("alice"), false);
  fresh.SetDBConnection(&Con());
  TContactSharedLists lists;
  lists.Reload(fresh.OptionManager());
  TStateList &states = TContactSharedLists::States();
  ASSERT_EQ(states.StateList().Count(), 3);
  const struct
  {
    const char *Typed, *Stored;
  } cases[] = {{"saxony", "SN"}, {"BAVARIA", "BY"}, {"Hesse", "Hesse"}, {"Alabama", "Alabama"}};
  // "BAVARIA" finds "Bavaria (BY" and still gives BY; Hesse has no abbreviation and gives its
  // name. Alabama comes back as typed, so the stored states replace the built-in ones and are not
  // merged with them.
  for (const auto &c : cases)
    EXPECT_EQ(states.StateAbbreviation(QLatin1String(c.Typed)), QLatin1String(c.Stored)) << c.Typed;
  EXPECT_EQ(states.StateStringList().first(), QStringLiteral("Saxony (SN)"));
  EXPECT_EQ(TContactSharedLists::CountryCodes().CodeForCountryText(QStringLiteral("Canada - 1,")), QStringLiteral("1"));
}

QV_INSTANTIATE_ENGINE_TEST(StateListLive);

} // namespace

TEST(ContactSharedLists, WithoutAnOwnerTheBuiltInListsServe)
{
  EXPECT_EQ(TContactSharedLists::States().StateList().Count(), 64);
  EXPECT_EQ(TContactSharedLists::CountryCodes().CountryCodeList().size(), 235);
}

TEST(ContactPARemoveEmail, APostalEntryKeepsItsAddressAndThePrimaryMovesOn)
{
  TQVPersonData person;
  TQVAddressList &list = *person.Addresses();
  TQVAddress *home = list.New();
  home->SetDescription(QStringLiteral("Home"));
  home->SetCity(QStringLiteral("Springfield"));
  home->SetEmail(QStringLiteral("home@example.com"));
  TQVAddress *work = list.New();
  work->SetDescription(QStringLiteral("Work"));
  work->SetEmail(QStringLiteral("work@example.com"));
  list.SetPrimEmail(home);

  // Home has a city, so only its e-mail is cleared, and the primary passes to work, the other
  // entry with an e-mail.
  TContactPAUtils::RemoveEmail(list, home, nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(home->Email().isEmpty());
  EXPECT_EQ(home->City(), QStringLiteral("Springfield"));
  EXPECT_EQ(list.PrimEmail(), work);

  // Work holds nothing but a description and an e-mail, so the whole entry moves to DeletedItems.
  TContactPAUtils::RemoveEmail(list, work, nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.DeletedItems().Count(), 1);
}

TEST(ContactPASummaryText, EmptyPartsAndLinesAreLeftOut)
{
  const struct
  {
    const char *Addr, *City, *State, *Zip, *Country, *Email, *Url, *Expected;
  } cases[] = {
      {"Elm 1\r\nBack", "Springfield", "IL", "62701", "USA", "a@b.example", "www.b.example",
       "Elm 1\nBack\nSpringfield, IL\t62701\nUSA\na@b.example\nwww.b.example"},
      {"", "", "IL", "62701", "", "", "", "IL\t62701"},
      {"", "Springfield", "", "62701", "", "", "", "Springfield\t62701"},
      {"", "", "", "", "", "a@b.example", "", "a@b.example"},
  };
  // The comma stands only between city and state, and the tab only before the zip: without a city
  // the line is "IL\t62701". A CRLF inside the street becomes a plain line feed.
  for (const auto &c : cases) {
    TQVAddress entry;
    entry.SetAddr(QLatin1String(c.Addr));
    entry.SetCity(QLatin1String(c.City));
    entry.SetState(QLatin1String(c.State));
    entry.SetZip(QLatin1String(c.Zip));
    entry.SetCountry(QLatin1String(c.Country));
    entry.SetEmail(QLatin1String(c.Email));
    entry.SetUrl(QLatin1String(c.Url));
    EXPECT_EQ(TContactPAUtils::SummaryAddressText(entry), QLatin1String(c.Expected)) << c.Expected;
  }
}
