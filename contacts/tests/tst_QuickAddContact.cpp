/*
 * Checks quick add from filled-in page to stored rows, and the row values that feed it. The
 * database tests build an input with annLee(), pass it to TQuickAddContact through the fixture's
 * save(), then read the tables back with plain SQL. User answers are scripted: the list picker
 * takes the first item and records what it was asked, and message answers come from Prompts.
 * Process-wide state such as the default locale, the mail user name and the registry hive is set
 * per test and undone in TearDown. The QAFrameValues tests need no database, and QALookupLive runs
 * the lookup queries against the grid fixture's rows.
 */
#include "CU.h"
#include "QAFrameValues.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"
#include "QVRegistryHive.h"
#include "QVRegRdr.h"
#include "QuickAddContact.h"
#include "Records.h"
#include "QVTestLocale.h"
#include "QVTestDatabaseHost.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>

namespace {

// A page as the user fills it: person "Ann Lee" with a Home phone and an
// e-mail on the Work address row.
TQuickAddInput annLee()
{
  TQuickAddInput input;
  input.ConType = ctPerson;
  input.FirstName = QStringLiteral("Ann");
  input.LastName = QStringLiteral("Lee");
  input.DisplayName = QStringLiteral("Ann Lee");
  TQAPhoneValues home;
  home.Desc = QStringLiteral("Home");
  home.Shown = {false, true, true, true};
  home.Parts[TQAPhoneValues::qpAreaCode] = QStringLiteral("801");
  home.Parts[TQAPhoneValues::qpPhone] = QStringLiteral("555-0101");
  // The copy takes over the Shown flags of Home. Clearing Parts then leaves a row with a
  // description and no values, which is what the tests use as a blank row.
  TQAPhoneValues mobile = home;
  mobile.Desc = QStringLiteral("Mobile");
  mobile.Parts = {};
  input.Phones = {home, mobile};
  TQAAddrValues work;
  work.Desc = QStringLiteral("Work");
  work.Shown.fill(true);
  work.Parts[TQAAddrValues::qaEmail] = QStringLiteral("ann@example.com");
  input.Addresses = {work};
  // Groups must be filled last and with the same descriptions as the rows above, Mobile included.
  // The save is expected to drop the blank row's description from them by itself.
  TQuickAddContact::PrepareGroups(ctPerson, {QStringLiteral("Home"), QStringLiteral("Mobile")},
                                  {QStringLiteral("Work")}, input.Groups);
  return input;
}

// Gives each test an open database, an in-memory registry and scripted dialogs. Picks collects the
// primary questions in the order asked, so a test can check both which questions came up and what
// each one offered.
class QuickAddContactTest : public QVDatamodEngineTest
{
protected:
  // The contact utilities' windows, scripted per test.
  TQVTestDatabaseHost DatabaseHost;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be asked
    // for here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() answers with an error text, and an empty one means the database is open.
    ASSERT_EQ(open(), QString());
    // Settings are read and written in memory, so a test neither depends on nor changes those of
    // the user running it.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().MailUserName = QStringLiteral("ann.user");
    // Each primary question takes the first description offered.
    DatabaseHost.ListPicker = [this](const QString &aCaption, const QString &, const QStringList &aItems, bool) {
      // One entry reads "caption:item,item", for example "Select a Primary Phone Number:Home".
      // Returning 0 picks the first item.
      Picks << aCaption + QLatin1Char(':') + aItems.join(QLatin1Char(','));
      return 0;
    };
  }
  // Undoes the process-wide settings, including the German default locale one test installs. It
  // also runs after a failed test, which is why that test does not restore the locale itself. The
  // base goes last, as it was set up first.
  void TearDown() override
  {
    QLocale::setDefault(QLocale::c());
    QVRecords().MailUserName.clear();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Reads the first field of the first row as a number, so it serves for keys and revision numbers
  // as well as for COUNT(*). A failed statement or an empty result gives -1, which cannot be
  // confused with a count of 0.
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // Like count(), but for a text field; a failed statement or no row gives an empty string.
  QString text(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  }
  int contacts(const char *aDisplayName)
  {
    return count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = '%1'")
                     .arg(QLatin1String(aDisplayName)));
  }
  // Saves with the creator name set in SetUp. The input is taken by reference because the save
  // changes its Groups; aKey is the new contact's key on success, and aError the reason on
  // failure.
  bool save(TQuickAddInput &aInput, int &aKey, QString &aError)
  {
    return TQuickAddContact::Save(Module->DataFiller(), aInput, -1, QVRecords().MailUserName, aKey, aError);
  }
  QStringList Picks;
};

// The plain case without a company: one filled phone row, one blank one and an address row holding
// just an e-mail.
TEST_P(QuickAddContactTest, APersonIsSavedWithItsPhoneEmailAndPrimaries)
{
  TQuickAddInput input = annLee();
  int key = -1;
  QString error;
  ASSERT_TRUE(save(input, key, error)) << error.toStdString();
  ASSERT_GT(key, 0);
  EXPECT_EQ(contacts("Ann Lee"), 1);
  const QString k = QString::number(key);
  EXPECT_EQ(text(QStringLiteral("SELECT NA_CREATOR FROM QV_NAME WHERE NA_KEY = ") + k), QStringLiteral("ann.user"));
  // A new contact starts at revision 1.
  EXPECT_EQ(count(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = ") + k), 1);
  // The blank Mobile row writes nothing.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = ") + k), 1);
  // Phone and e-mail primaries, no mailing address for an e-mail-only row
  // and no fax without a company.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = ") + k), 2);
  // PR_AD_PH_KEY holds a phone key or an address key depending on PR_TYPE, so each type has to be
  // joined with its own table. Type 200 is joined with the phones here, and type 101 with the
  // addresses below.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY, QV_PHONE WHERE PR_AD_PH_KEY = PH_KEY AND "
                                 "PR_TYPE = 200 AND PR_NA_KEY = ") +
                  k),
            1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY, QV_ADDRESS WHERE PR_AD_PH_KEY = AD_KEY AND "
                                 "PR_TYPE = 101 AND PR_NA_KEY = ") +
                  k),
            1);
  // Without a company the user was asked for phone, mailing and e-mail;
  // the blank row's description was not offered.
  EXPECT_EQ(Picks, (QStringList{QStringLiteral("Select a Primary Phone Number:Home"),
                                QStringLiteral("Select a Primary Mailing Address:Work"),
                                QStringLiteral("Select a Primary Email Address:Work")}));
  // Save has taken Mobile out of the phone choices because its row is blank. The company entry
  // stays although no company was chosen.
  EXPECT_EQ(input.Groups[qaPrimPhone].Items, (QStringList{QStringLiteral("Home"), QStringLiteral("Company P.P.N.")}));
}

// Company 950 has a primary phone and nothing else. The person is expected to take that phone over
// instead of being asked about it, and still to be asked for the mailing address and the e-mail.
TEST_P(QuickAddContactTest, APersonTakesTheCompanysPrimariesAndIsAskedOnlyForWhatItLacks)
{
  QVTestExec(NewCon(),
             {QVGridFixture::Name(950, "", "", "Lee Industries", "", 2, 1),
              QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                             "PH_CONTROL) VALUES (950, 950, 'Main', '555-0900', 0, 'p950')"),
              QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL) VALUES "
                             "(950, 950, 200, 950, 'p950')")});
  TQuickAddInput input = annLee();
  input.CompanyKey = 950;
  int key = -1;
  QString error;
  ASSERT_TRUE(save(input, key, error)) << error.toStdString();
  const QString k = QString::number(key);
  // The primary points at phone 950, the company's own record, and not at the Home phone saved
  // with the person.
  EXPECT_EQ(count(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_TYPE = 200 AND PR_NA_KEY = ") + k), 950);
  // Choosing a company also links the two contacts, with the company in NL_NA_KEY and the person
  // in NL_NA_SUB_KEY.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_KEY = 950 AND NL_NA_SUB_KEY = ") + k),
            1);
  EXPECT_EQ(Picks, (QStringList{QStringLiteral("Select a Primary Mailing Address:Work"),
                                QStringLiteral("Select a Primary Email Address:Work")}));
}

// The same address row may serve two primaries. With an e-mail alone it became just type 101; a
// street added makes it type 100 as well.
TEST_P(QuickAddContactTest, ARowWithAStreetAndAnEmailIsTheMailingAndTheEmailPrimary)
{
  TQuickAddInput input = annLee();
  input.Addresses[0].Parts[TQAAddrValues::qaAddr] = QStringLiteral("1 Elm Street");
  int key = -1;
  QString error;
  ASSERT_TRUE(save(input, key, error)) << error.toStdString();
  const QString k = QString::number(key);
  // The join gives one result for each primary, so a single address used by both types counts as
  // 2.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY, QV_ADDRESS WHERE PR_AD_PH_KEY = AD_KEY AND "
                                 "PR_TYPE IN (100, 101) AND AD_ADDR = '1 Elm Street' AND PR_NA_KEY = ") +
                  k),
            2);
}

// Runs the duplicate check with the same input that was just saved, so the display name, the phone
// and the e-mail all match an existing contact.
TEST_P(QuickAddContactTest, DuplicatesAreOfferedAndOnlyNoGoesOnToSave)
{
  TQuickAddInput first = annLee();
  int key = -1;
  QString error;
  ASSERT_TRUE(save(first, key, error)) << error.toStdString();
  TQVRegRdr reg;
  // Drops the questions that the first save asked.
  Picks.clear();
  struct
  {
    int Answer;
    TQADuplicateOutcome Outcome;
  } cases[] = {{mrYes, qadOpenExisting}, {mrCancel, qadStop}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Answer);
    // One answer is enough for these cases, since Yes and Cancel both end the check at the first
    // offer.
    Prompts.Answers = {c.Answer};
    int existing = -1;
    EXPECT_EQ(TQuickAddContact::CheckDuplicates(Module->DataFiller(), reg, annLee(), existing), c.Outcome);
    if (c.Outcome == qadOpenExisting)
      EXPECT_EQ(existing, key);
  }
  // No to every offer (display name, phone, e-mail) goes on.
  Prompts.Answers = {mrNo, mrNo, mrNo};
  // Emptied so that the size below counts just the three questions of this run and not those of
  // the loop above.
  Prompts.Texts.clear();
  int existing = -1;
  EXPECT_EQ(TQuickAddContact::CheckDuplicates(Module->DataFiller(), reg, annLee(), existing), qadGoOn);
  EXPECT_EQ(Prompts.Texts.size(), 3);
  // The check itself writes nothing, even when it answers go on; the one contact is still the
  // first.
  EXPECT_EQ(contacts("Ann Lee"), 1);
}

// Lets the database itself refuse the save, to show that the contact, its phone and its address
// are written together or not at all.
TEST_P(QuickAddContactTest, AFailedSaveWritesNothingAndSaysWhy)
{
  // Contact 960 already holds Ann's e-mail, and the unique index turns a second use into a failed
  // insert. The duplicate check does not step in, because save() goes straight to
  // TQuickAddContact::Save.
  QVTestExec(NewCon(), {QVGridFixture::Name(960, "", "", "Other", "", 1, 1),
                        QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, "
                                       "AD_RO, AD_CONTROL) VALUES (960, 960, 'Work', 'ann@example.com', 0, 'a960')"),
                        QStringLiteral("CREATE UNIQUE INDEX IX_TEST_EMAIL ON QV_ADDRESS (AD_EMAIL)")});
  TQuickAddInput input = annLee();
  int key = -1;
  QString error;
  EXPECT_FALSE(save(input, key, error));
  EXPECT_FALSE(error.isEmpty());
  // A failed save leaves the key as the caller set it, so -1 still means that there is no contact.
  EXPECT_EQ(key, -1);
  EXPECT_EQ(contacts("Ann Lee"), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_PHONE = '555-0101'")), 0);
}

// A NUL inside a name has to be refused with a message that names the field.
TEST_P(QuickAddContactTest, ANameHoldingANulIsRefusedWithTheReason)
{
  TQuickAddInput input = annLee();
  // The display name stays "Ann Lee", so the count at the end would find the contact had it been
  // written under a changed last name.
  input.LastName = QStringLiteral("Le") + QChar(0) + QStringLiteral("e");
  int key = -1;
  QString error;
  EXPECT_FALSE(save(input, key, error));
  EXPECT_TRUE(error.contains(QStringLiteral("last name holds a NUL"))) << error.toStdString();
  EXPECT_EQ(key, -1);
  EXPECT_EQ(contacts("Ann Lee"), 0);
}

// The property is typed with slashes while the default locale writes dates with dots. The text
// must still be read day first, both when it is refused and when it is stored.
TEST_P(QuickAddContactTest, ADayFirstDateIsStoredAsThatDayUnderAGermanLocale)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES "
                                       "(970, 'Birthday', 3, 4, 'pi970')")});
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The definition is built by hand and has to agree with the QV_PID row inserted above: key 970,
  // the same name and view 4.
  TQVPropDef def;
  def.SetWriteMode(wmCreation);
  def.SetDBKey(970);
  def.SetName(QStringLiteral("Birthday"));
  def.SetPropType(ptDate);
  def.SetView(4);
  TQAPropValues birthday;
  birthday.SetDefinition(def);

  // A date that does not exist is refused with a message; nothing is
  // written.
  TQuickAddInput input = annLee();
  birthday.Text = QStringLiteral("31/02/2024");
  input.Properties = {birthday};
  int key = -1;
  QString error;
  EXPECT_FALSE(save(input, key, error));
  EXPECT_NE(error.indexOf(QStringLiteral("31/02/2024")), -1) << error.toStdString();
  // One unreadable property stops the whole contact, not just that property.
  EXPECT_EQ(contacts("Ann Lee"), 0);

  // Starts from a fresh input, since Save may change the one it was given.
  input = annLee();
  birthday.Text = QStringLiteral("31/12/2024");
  input.Properties = {birthday};
  ASSERT_TRUE(save(input, key, error)) << error.toStdString();
  // Read back through the filler by key, so the comparison is with what the database holds and not
  // with the value in the input.
  std::unique_ptr<TQVPersonData> stored =
      Module->DataFiller()->FillPersonDataByKey(key, foProperties, 0, 0);
  ASSERT_NE(stored, nullptr);
  TQVProperty *value = stored->Properties()->PropertyByPropDefKey(970);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(QVDateTime::ToQDateTime(value->DateValue()).date(), QDate(2024, 12, 31));
}

QV_INSTANTIATE_ENGINE_TEST(QuickAddContactTest);

// -- Row values, no database -----------------------------------------------------

TEST(QAFrameValues, BlankRowsAndHiddenParts)
{
  TQAPhoneValues phone;
  phone.Desc = QStringLiteral("Home");
  phone.Shown = {false, true, true, false};
  EXPECT_TRUE(phone.IsBlank());
  // The extension is hidden by the last Shown flag, yet its text makes the row count as filled.
  // Blankness looks at hidden parts too, while FillPhone leaves them out. The description alone
  // does not fill a row.
  phone.Parts[TQAPhoneValues::qpExtn] = QStringLiteral("22");
  EXPECT_FALSE(phone.IsBlank());
  phone.Parts[TQAPhoneValues::qpPhone] = QStringLiteral("555-0101");
  TQVPhone record;
  phone.FillPhone(&record);
  EXPECT_EQ(record.Description(), QStringLiteral("Home"));
  EXPECT_EQ(record.PhoneNum(), QStringLiteral("555-0101"));
  EXPECT_EQ(record.Ext(), QString()); // hidden
}

// Each text is read by its property type. An untouched date mask reads as no date and is accepted,
// "12/31/2024" is refused because there is no month 31, and "4x" is refused as a whole instead of
// being read as 4.
TEST(QAFrameValues, PropertyTextsAreReadAsTheirTypeOrRefused)
{
  const TQVLocaleScope scope(QLocale::c()); // day first
  struct
  {
    int Type;
    int View;
    const char *Text;
    bool Reads;
  } cases[] = {
      {ptDate, 4, "31/12/2024", true},  {ptDate, 4, "12/31/2024", false}, {ptDate, 4, "__/__/____", true},
      {ptInteger, 1, "42", true},       {ptInteger, 1, "4x", false},      {ptFloat, 1, "12.5", true},
      {ptFloat, 1, "abc", false},       {ptString, 1, "any text", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    TQAPropValues row;
    row.PropDefKey = 5;
    row.Name = QStringLiteral("Field");
    row.PropType = c.Type;
    row.View = c.View;
    row.Text = QString::fromLatin1(c.Text);
    TQVProperty value;
    QString error;
    EXPECT_EQ(row.FillProperty(&value, error), c.Reads);
    // The error text is set exactly when the value is refused.
    EXPECT_EQ(error.isEmpty(), c.Reads);
  }
}

// The date row's mask follows the user's locale, and what is typed into
// it is read in that order with a four- or two-digit year.
TEST(QAFrameValues, DateRowsFollowTheUsersLocale)
{
  // What one locale is expected to show and to read. The rows of cases are matched with
  // QVTestLocales() by position.
  struct Case
  {
    // A Qt input mask: each 9 is a place for a digit, and the part after the semicolon is the
    // character shown for an empty place.
    const char *Mask;
    const char *Hint;
    const char *Typed; // 15 March 2024 as typed into the mask
    const char *TwoDigit;
    // The text of an untouched masked field: Qt leaves out the blanks, so just the separators
    // remain.
    const char *Empty;
  };
  const Case cases[] = {{"99/99/9999;_", "dd/mm/yyyy", "15/03/2024", "15/03/24", "//"},
                        {"99/99/9999;_", "mm/dd/yyyy", "03/15/2024", "03/15/24", "//"},
                        {"99.99.9999;_", "dd.mm.yyyy", "15.03.2024", "15.03.24", ".."},
                        {"9999/99/99;_", "yyyy/mm/dd", "2024/03/15", "24/03/15", "//"}};
  const auto locales = QVTestLocales();
  for (size_t i = 0; i < locales.size(); ++i) {
    // The loop runs over the locales, so a locale added to QVTestLocales() needs its row in cases
    // at the same position.
    const Case &c = cases[i];
    const TQVLocaleScope scope(locales[i]);
    SCOPED_TRACE(locales[i].name().toStdString());
    EXPECT_EQ(TQAPropValues::DateMask().toStdString(), c.Mask);
    EXPECT_EQ(TQAPropValues::DateHint().toStdString(), c.Hint);
    TQAPropValues row;
    row.PropDefKey = 5;
    row.Name = QStringLiteral("Birthday");
    row.PropType = ptDate;
    row.View = 4;
    // The two-digit form must give the same day, so 24 is read as 2024.
    for (const char *typed : {c.Typed, c.TwoDigit}) {
      row.Text = QString::fromLatin1(typed);
      TQVProperty value;
      QString error;
      ASSERT_TRUE(row.FillProperty(&value, error)) << typed << ": " << error.toStdString();
      EXPECT_EQ(QVDateTime::ToQDateTime(value.DateValue()).date(), QDate(2024, 3, 15)) << typed;
    }
    row.Text = QString::fromLatin1(c.Empty);
    EXPECT_TRUE(row.IsBlank());
    TQVProperty value;
    QString error;
    // A blank row is not an error: it succeeds and stores 0 as the date.
    ASSERT_TRUE(row.FillProperty(&value, error));
    EXPECT_EQ(value.DateValue(), 0);
    // A refusal names the locale's order.
    row.Text = QStringLiteral("99/99/9999");
    EXPECT_FALSE(row.FillProperty(&value, error));
    EXPECT_NE(error.indexOf(QString::fromLatin1(c.Hint)), -1) << error.toStdString();
  }
}

// A lookup row becomes non-blank as soon as there are contacts to choose from, even if none is
// chosen, and then stores -1.
TEST(QAFrameValues, ALookupWithContactsIsNeverBlankAndStoresMinusOneUnchosen)
{
  TQAPropValues row;
  row.PropDefKey = 7;
  row.View = 31;
  row.PropType = ptInteger;
  EXPECT_TRUE(row.IsBlank());
  row.LookupHasRows = true;
  EXPECT_FALSE(row.IsBlank());
  TQVProperty value;
  // Set to 3 first so that the -1 below can only come from FillProperty and not from a default.
  value.SetIntegerValue(3);
  QString error;
  ASSERT_TRUE(row.FillProperty(&value, error));
  EXPECT_EQ(value.IntegerValue(), -1);
}

// The lookup rows list only contacts the user may read (the grid fixture's
// user 7 in group 8 reads 1, 3, 4 and 5).
class QALookupLive : public QVEngineTest
{
protected:
  // Creates and fills the grid fixture's tables. Without a connection there is nothing to fill.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVGridFixture::CreateSchema(Provider(), Con()));
    QVGridFixture::FillRows(Con());
  }
  // Runs the query and returns its first column sorted, so a test can compare keys without
  // depending on the order the engine returns rows in.
  QList<int> keys(const QString &aSQL)
  {
    QList<int> result;
    auto a = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (a->ExecSuccess)
      for (a->DataSet()->First(); !a->DataSet()->Eof(); a->DataSet()->Next())
        result << a->DataSet()->Field(0).AsInteger();
    std::sort(result.begin(), result.end());
    return result;
  }
};

// The first argument is the property's view. For user 7, view 3 gives all four readable contacts,
// while 31 and 32 split off {1, 5} and {3}. With row security off, view 31 also gives 2 and 6,
// which shows that the filter had removed them.
TEST_P(QALookupLive, LookupsListOnlyContactsTheUserMayRead)
{
  const QStringList groups{QStringLiteral("8")};
  EXPECT_EQ(keys(TQAPropValues::LookupSQL(3, Provider(), true, QStringLiteral("7"), groups)),
            (QList<int>{1, 3, 4, 5}));
  EXPECT_EQ(keys(TQAPropValues::LookupSQL(31, Provider(), true, QStringLiteral("7"), groups)), (QList<int>{1, 5}));
  EXPECT_EQ(keys(TQAPropValues::LookupSQL(32, Provider(), true, QStringLiteral("7"), groups)), (QList<int>{3}));
  // Without row security every contact of the kind is listed.
  EXPECT_EQ(keys(TQAPropValues::LookupSQL(31, Provider(), false, QString(), {})), (QList<int>{1, 2, 5, 6}));
  // A view that is not a lookup gives no SQL at all.
  EXPECT_EQ(TQAPropValues::LookupSQL(1, Provider(), false, QString(), {}), QString());
}

QV_INSTANTIATE_ENGINE_TEST(QALookupLive);

} // namespace
