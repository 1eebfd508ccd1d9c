/*
 * Checks the rules behind a contact's phones and addresses: which entry becomes primary, which
 * entries count as e-mail-only, which descriptions are taken, and how country and state texts
 * become codes. The primary tests fill a person's list and its company's list, run the default
 * rule on the person's list and read the result back from there. The e-mail-only rule underlies
 * both the address defaults and the duplicate check, so a change to it can show up in several
 * tests. The country and state tests need no contact and use the built-in lists.
 */
#include "ContactPAUtils.h"
#include "CountryCodes.h"
#include "StateList.h"

#include "QVContact.h"
#include "QVPhoneAddress.h"

#include <gtest/gtest.h>

namespace {

// New already puts the phone into the list, so the returned pointer is only for further use. All
// phones share one number; the tests tell them apart by description.
TQVPhone *addPhone(TQVPhoneList &aList, const QString &aDesc)
{
  TQVPhone *phone = aList.New();
  phone->SetDescription(aDesc);
  phone->SetPhoneNum(QStringLiteral("555 0100"));
  return phone;
}

// City and e-mail decide the kind of entry: an empty city with an e-mail makes it e-mail-only, a
// city makes it a mailing address.
TQVAddress *addAddress(TQVAddressList &aList, const QString &aDesc, const QString &aCity, const QString &aEmail)
{
  TQVAddress *address = aList.New();
  address->SetDescription(aDesc);
  address->SetCity(aCity);
  address->SetEmail(aEmail);
  return address;
}

// The lists tell the company's entries from the person's own by their
// owners' keys, as for contacts read from the database.
void storedWithCompany(TQVPersonData &aPerson)
{
  // The two keys must differ, or an inherited entry could not be told from the person's own.
  aPerson.SetDBKey(10);
  aPerson.Company()->SetDBKey(20);
}

} // namespace

// -- Primary phone --------------------------------------------------------

struct PrimaryPhoneCase
{
  // Becomes part of the test's name, so it has to be unique and made of letters and digits,
  // without spaces.
  const char *Name;
  int OwnPhones;
  // Needs OwnPhones to be at least 2, because the test fetches the entry at index 1.
  bool OwnPrimarySecond; // the contact already has its second phone as primary
  bool CompanyPrimary;   // the company has a primary phone
  const char *Expected;  // description of the resulting primary, "" for none
  // Compared only when a primary results; without one the value has no effect.
  bool ExpectInherited;
  bool ExpectChanged;
};

class PrimaryPhoneTest : public ::testing::TestWithParam<PrimaryPhoneCase>
{
};

TEST_P(PrimaryPhoneTest, ChoosesTheDefault)
{
  const PrimaryPhoneCase &c = GetParam();
  TQVPersonData person;
  storedWithCompany(person);
  TQVPhoneList &own = *person.Phones();
  for (int i = 0; i < c.OwnPhones; ++i)
    addPhone(own, QStringLiteral("Own%1").arg(i + 1));
  if (c.OwnPrimarySecond)
    own.SetPrimPhone(own.GetPhone(1));
  TQVPhoneList *company = person.Company()->Phones();
  // The switchboard comes first but is never primary. Inheriting "Main" therefore shows that the
  // company's primary is taken and not merely its first phone.
  addPhone(*company, QStringLiteral("Switchboard"));
  TQVPhone *main = addPhone(*company, QStringLiteral("Main"));
  if (c.CompanyPrimary)
    company->SetPrimPhone(main);

  // The result tells whether the rule set a primary. It is false both when one was already there
  // and when none could be found.
  EXPECT_EQ(TContactPAUtils::DefaultPrimaryPhone(own, person.CompanyPhoneList()), c.ExpectChanged);
  TQVPhone *primary = own.PrimPhone();
  EXPECT_EQ(primary ? primary->Description() : QString(), QString::fromLatin1(c.Expected));
  if (primary) {
    EXPECT_EQ(own.PPNFromComp(), c.ExpectInherited);
  }
  EXPECT_EQ(own.PrimFax(), nullptr) << "a fax is never chosen for the user";
}

// The rows give the order of precedence: an existing primary stays, then the first own phone
// ("Own1") is taken, then the company's primary. A company that has phones but no primary passes
// nothing on, so that contact ends up without one.
INSTANTIATE_TEST_SUITE_P(
  Cases, PrimaryPhoneTest,
  ::testing::Values(PrimaryPhoneCase{"NoPhonesCompanyPrimary", 0, false, true, "Main", true, true},
                    PrimaryPhoneCase{"NoPhonesCompanyWithout", 0, false, false, "", false, false},
                    PrimaryPhoneCase{"OwnPhonesWinOverCompany", 2, false, true, "Own1", false, true},
                    PrimaryPhoneCase{"OwnPhonesNoCompanyPrimary", 2, false, false, "Own1", false, true},
                    PrimaryPhoneCase{"ExistingPrimaryKept", 2, true, true, "Own2", false, false}),
  [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(PrimaryPhone, WithoutCompanyListTakesOnlyOwnPhones)
{
  TQVCompanyData company;
  TQVPhoneList &own = *company.Phones();
  // A null company list is allowed. With no own phones either there is nothing to choose, so the
  // call reports no change.
  EXPECT_FALSE(TContactPAUtils::DefaultPrimaryPhone(own, nullptr));
  addPhone(own, QStringLiteral("Office"));
  EXPECT_TRUE(TContactPAUtils::DefaultPrimaryPhone(own, nullptr));
  ASSERT_NE(own.PrimPhone(), nullptr);
  EXPECT_EQ(own.PrimPhone()->Description(), QStringLiteral("Office"));
}

// -- Primary mailing address and e-mail -----------------------------------

struct PrimaryAddressCase
{
  const char *Name;
  bool OwnPostal;      // own entry with a city and no e-mail
  bool OwnEmailOnly;   // own e-mail-only entry (added first)
  bool CompanyPrimary; // the company has both primaries
  const char *ExpectedAddress;
  const char *ExpectedEmail;
};

class PrimaryAddressTest : public ::testing::TestWithParam<PrimaryAddressCase>
{
};

// Mailing address and e-mail are chosen separately, so one can be the contact's own while the
// other comes from the company.
TEST_P(PrimaryAddressTest, ChoosesTheDefaults)
{
  const PrimaryAddressCase &c = GetParam();
  TQVPersonData person;
  storedWithCompany(person);
  TQVAddressList &own = *person.Addresses();
  // The e-mail-only entry is added before the postal one. A rule that simply took the first entry
  // as mailing address would give "Work mail" where "Home" is expected.
  if (c.OwnEmailOnly)
    addAddress(own, QStringLiteral("Work mail"), QString(), QStringLiteral("me@example.com"));
  if (c.OwnPostal)
    addAddress(own, QStringLiteral("Home"), QStringLiteral("Austin"), QString());
  TQVAddressList *company = person.Company()->Addresses();
  // HQ has both a city and an e-mail, so this one entry can serve as either primary.
  TQVAddress *hq = addAddress(*company, QStringLiteral("HQ"), QStringLiteral("Dallas"), QStringLiteral("info@example.com"));
  if (c.CompanyPrimary) {
    company->SetPrimAddress(hq);
    company->SetPrimEmail(hq);
  }

  TContactPAUtils::DefaultPrimaryAddress(own, person.CompanyAddressList());
  TContactPAUtils::DefaultPrimaryEmail(own, person.CompanyAddressList());
  const TQVAddress *address = own.PrimAddress();
  const TQVAddress *email = own.PrimEmail();
  EXPECT_EQ(address ? address->Description() : QString(), QString::fromLatin1(c.ExpectedAddress));
  EXPECT_EQ(email ? email->Description() : QString(), QString::fromLatin1(c.ExpectedEmail));
}

// OnlyOwnPostal shows the mixed result: "Home" is the mailing address, but it has no e-mail, so
// the primary e-mail comes from HQ. Without company primaries that same contact gets no primary
// e-mail at all.
INSTANTIATE_TEST_SUITE_P(
  Cases, PrimaryAddressTest,
  ::testing::Values(PrimaryAddressCase{"NothingOwnInheritsBoth", false, false, true, "HQ", "HQ"},
                    PrimaryAddressCase{"NothingAnywhere", false, false, false, "", ""},
                    PrimaryAddressCase{"OwnPostalOwnMail", true, true, true, "Home", "Work mail"},
                    // Only an e-mail of its own: the e-mail-only entry is no
                    // mailing address, so the company's address is inherited.
                    PrimaryAddressCase{"OnlyOwnMail", false, true, true, "HQ", "Work mail"},
                    PrimaryAddressCase{"OnlyOwnPostal", true, false, true, "Home", "HQ"},
                    PrimaryAddressCase{"OnlyOwnPostalNoCompany", true, false, false, "Home", ""}),
  [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(PrimaryAddress, ExistingPrimariesAreKept)
{
  TQVCompanyData company;
  TQVAddressList &own = *company.Addresses();
  // The first entry would suit both roles. That the second one stays primary shows that an
  // existing choice wins over list order.
  addAddress(own, QStringLiteral("First"), QStringLiteral("Austin"), QStringLiteral("a@example.com"));
  TQVAddress *second = addAddress(own, QStringLiteral("Second"), QStringLiteral("Waco"), QStringLiteral("b@example.com"));
  own.SetPrimAddress(second);
  own.SetPrimEmail(second);
  EXPECT_FALSE(TContactPAUtils::DefaultPrimaryAddress(own, nullptr));
  EXPECT_FALSE(TContactPAUtils::DefaultPrimaryEmail(own, nullptr));
  EXPECT_EQ(own.PrimAddress(), second);
  EXPECT_EQ(own.PrimEmail(), second);
}

// -- The e-mail-only rule -------------------------------------------------

struct IsEmailCase
{
  const char *Name;
  const char *Addr, *City, *State, *Zip, *Country, *Email, *Url;
  bool Expected;
};

class IsEmailTest : public ::testing::TestWithParam<IsEmailCase>
{
};

// IsEmail is worked out from the fields: there must be an e-mail, and street, city, state, zip and
// country must all be empty. The web address plays no part.
TEST_P(IsEmailTest, PostalFieldsDecide)
{
  const IsEmailCase &c = GetParam();
  TQVAddress address;
  address.SetAddr(QString::fromLatin1(c.Addr));
  address.SetCity(QString::fromLatin1(c.City));
  address.SetState(QString::fromLatin1(c.State));
  address.SetZip(QString::fromLatin1(c.Zip));
  address.SetCountry(QString::fromLatin1(c.Country));
  address.SetEmail(QString::fromLatin1(c.Email));
  address.SetUrl(QString::fromLatin1(c.Url));
  EXPECT_EQ(address.IsEmail(), c.Expected);
}

// Five rows fill exactly one postal field next to the e-mail, so leaving any of these fields out
// of the rule makes its own row fail.
INSTANTIATE_TEST_SUITE_P(
  Cases, IsEmailTest,
  ::testing::Values(IsEmailCase{"EmailOnly", "", "", "", "", "", "a@example.com", "", true},
                    IsEmailCase{"EmailAndWebSite", "", "", "", "", "", "a@example.com", "www.example.com", true},
                    IsEmailCase{"Nothing", "", "", "", "", "", "", "", false},
                    IsEmailCase{"StreetAndEmail", "1 Main St", "", "", "", "", "a@example.com", "", false},
                    IsEmailCase{"CityAndEmail", "", "Austin", "", "", "", "a@example.com", "", false},
                    IsEmailCase{"StateAndEmail", "", "", "TX", "", "", "a@example.com", "", false},
                    IsEmailCase{"ZipAndEmail", "", "", "", "78701", "", "a@example.com", "", false},
                    IsEmailCase{"CountryAndEmail", "", "", "", "", "USA", "a@example.com", "", false},
                    IsEmailCase{"PostalOnly", "1 Main St", "Austin", "TX", "78701", "USA", "", "", false}),
  [](const auto &aInfo) { return std::string(aInfo.param.Name); });

// -- Description duplicates ignore case -----------------------------------

TEST(DescriptionDuplicates, PhoneDescriptionsIgnoreCase)
{
  TQVPersonData person;
  addPhone(*person.Phones(), QStringLiteral("Home"));
  // Only case is ignored, not blanks: "Home " with a trailing space is still free. An empty
  // description is not taken, since no entry has one.
  const struct
  {
    const char *Desc;
    bool Taken;
  } cases[] = {{"Home", true}, {"home", true}, {"HOME", true}, {"Home ", false}, {"Mobile", false}, {"", false}};
  for (const auto &c : cases)
    EXPECT_EQ(TContactPAUtils::PhoneDescTaken(*person.Phones(), QString::fromLatin1(c.Desc)), c.Taken) << c.Desc;
}

TEST(DescriptionDuplicates, AddressDescriptionsIgnoreCaseAndCountEmailOnlyWhereAsked)
{
  TQVPersonData person;
  TQVAddressList &list = *person.Addresses();
  // This entry has a city, so its e-mail does not make it e-mail-only. Its name is taken when
  // every entry counts and free when only e-mail-only entries do.
  addAddress(list, QStringLiteral("Home"), QStringLiteral("Austin"), QStringLiteral("home@example.com"));
  addAddress(list, QStringLiteral("Work mail"), QString(), QStringLiteral("work@example.com"));
  const struct
  {
    const char *Desc;
    bool AnyEntry;  // the new-description dialog: every entry counts
    bool EmailOnly; // the add-e-mail dialog: only e-mail-only entries count
  } cases[] = {{"home", true, false},
               {"HOME", true, false},
               {"work MAIL", true, true},
               {"Work mail", true, true},
               {"Office", false, false}};
  for (const auto &c : cases) {
    const QString desc = QString::fromLatin1(c.Desc);
    // The last argument limits the search to e-mail-only entries. For "home" the result is
    // therefore true here and false in the next check.
    EXPECT_EQ(TContactPAUtils::AddressDescTaken(list, desc, false), c.AnyEntry) << c.Desc;
    EXPECT_EQ(TContactPAUtils::AddressDescTaken(list, desc, true), c.EmailOnly) << c.Desc;
  }
}

// -- Country dialling codes -----------------------------------------------

TEST(CountryCodes, EveryCountryHasItsCodeAtTheSamePosition)
{
  TCountryCodes codes;
  // Names and codes are matched by position, so both lists must have the same length. An entry
  // missing from just one of them would shift every code after it.
  ASSERT_EQ(TCountryCodes::CountryNames().size(), 235);
  ASSERT_EQ(codes.CountryCodeList().size(), 235);
  // The texts are whole list entries, including odd endings such as the blank after 93 and the
  // comma after "Canada - 1", which must not reach the code. The hyphen inside "Peru-Lima" must
  // not be mistaken for the separator, and the letter in "81t" is kept.
  const struct
  {
    const char *Text;
    const char *Code;
  } cases[] = {{"Afghanistan - 93 ", "93"},     {"Albania - 355 ", "355"},    {"Canada - 1,", "1"},
               {"Japan Tokyo - 81t", "81t"},    {"Peru-Lima - 5114", "5114"}, {"USA - 1", "1"},
               {"Zimbabwe - 263", "263"},       {"Carribbean - 1809", "1809"},
               {"St. Vincent/Gren - 1809274", "1809274"}};
  for (const auto &c : cases)
    EXPECT_EQ(codes.CodeForCountryText(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Code)) << c.Text;
  // The table above samples a few entries; this loop checks all 235 codes for being empty or
  // holding stray blanks and commas.
  for (const QString &code : codes.CountryCodeList())
    EXPECT_FALSE(code.isEmpty() || code.contains(QLatin1Char(' ')) || code.contains(QLatin1Char(','))) << code.toStdString();
}

TEST(CountryCodes, TextThatIsNoEntryStaysAsTyped)
{
  TCountryCodes codes;
  // Only an exact entry is translated. "canada - 1," differs in case and "Canada" lacks the code
  // part, so both come back unchanged, as does a code typed directly, such as 44.
  for (const char *text : {"44", "canada - 1,", "Canada", ""})
    EXPECT_EQ(codes.CodeForCountryText(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
}

// -- State list -----------------------------------------------------------

TEST(StateList, BuiltInListWithoutOptionManager)
{
  // Without an option manager the list falls back to its built-in entries.
  TStateList states(nullptr);
  ASSERT_EQ(states.StateList().Count(), 64);
  EXPECT_EQ(states.StateStringList().first(), QStringLiteral("Alabama (AL)"));
  EXPECT_EQ(states.StateStringList().last(), QStringLiteral("Yukon (YT)"));
  // GetItem takes the column first and the row second: column 1 is the name, column 2 the
  // abbreviation, which must have two letters in every built-in row.
  for (int i = 0; i < states.StateList().Count(); ++i)
    EXPECT_EQ(states.StateList().GetItem(2, i).size(), 2) << states.StateList().GetItem(1, i).toStdString();
}

TEST(StateList, StateFieldStoresTheAbbreviation)
{
  TStateList states(nullptr);
  // Bavaria is added without an abbreviation. Looking it up must return the name, or the state
  // field would be stored empty.
  states.StateList().Add(QStringLiteral("Bavaria"), QString());
  // Names are found without regard to case. Text that matches no name, whether the abbreviation
  // "AL" or the unknown "Atlantis", is stored as typed.
  const struct
  {
    const char *Typed;
    const char *Stored;
  } cases[] = {{"alabama", "AL"},       {"Alabama", "AL"},     {"DISTRICT OF COLUMBIA", "DC"},
               {"newfoundland and labrador", "NL"},           {"AL", "AL"},
               {"Atlantis", "Atlantis"}, {"Bavaria", "Bavaria"}, {"", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(states.StateAbbreviation(QString::fromLatin1(c.Typed)), QString::fromLatin1(c.Stored)) << c.Typed;
}

TEST(StateList, OptionValuesSplitIntoNameAndAbbreviation)
{
  // The name is what stands before the first opening bracket, and the abbreviation runs from there
  // to the next closing bracket or the end of the text. Blanks around both are trimmed, so "Saxony
  // (SN" still gives SN and "Hesse (HE) (x)" gives HE.
  const struct
  {
    const char *Value;
    const char *Name;
    const char *Abbreviation;
  } cases[] = {{"Texas (TX)", "Texas", "TX"},
               {"  Texas  (  TX  )  ", "Texas", "TX"},
               {"Bavaria", "Bavaria", ""},
               {"Saxony (SN", "Saxony", "SN"},
               {"Hesse (HE) (x)", "Hesse", "HE"},
               {"(ZZ)", "", "ZZ"},
               {"", "", ""}};
  for (const auto &c : cases) {
    // Both outputs start with "old", so a part that is missing from the value must be cleared and
    // not left as it was.
    QString name = QStringLiteral("old");
    QString abbreviation = QStringLiteral("old");
    TStateList::SplitStateValue(QString::fromLatin1(c.Value), name, abbreviation);
    EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.Value;
    EXPECT_EQ(abbreviation, QString::fromLatin1(c.Abbreviation)) << c.Value;
  }
}
