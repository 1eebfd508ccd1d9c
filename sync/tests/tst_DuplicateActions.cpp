/*
 * Exercises TDupAction, which decides whether an incoming contact is already stored and then
 * ignores, copies, appends to or overwrites it. The tests store contacts through the data filler,
 * choose an action and the criteria with SetUpDuplicateActions, import a similar contact, and read
 * the tables back by SQL. That way they see what was really written, not only what the result
 * object reports. Splitting of phone numbers is also tested by itself, without a database.
 */
#include "ContactMergeUtil.h"
#include "DuplicateActions.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPropertyManager.h"
#include "QVSyncDatabase.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Empty fields are left out of the person or stored empty, so a test spells out only the values
// that matter to it.
struct TPersonSpec
{
  QString DisplayName;
  QString FirstName;
  QString LastName;
  QString Email;
  QString Phone;
  QString Street;
};

std::unique_ptr<TQVPersonData> makePerson(const TPersonSpec &aSpec)
{
  auto p = std::make_unique<TQVPersonData>();
  p->SetDisplayName(aSpec.DisplayName);
  p->SetFirstName(aSpec.FirstName);
  p->SetLastName(aSpec.LastName);
  p->SetActive(true);
  // Street and e-mail share one address. With neither given, no address is added at all, so the
  // person has nothing to compare on those criteria.
  if (!aSpec.Email.isEmpty() || !aSpec.Street.isEmpty()) {
    TQVAddress *a = p->Addresses()->New();
    a->SetDescription(QStringLiteral("Office"));
    a->SetAddr(aSpec.Street);
    a->SetEmail(aSpec.Email);
  }
  if (!aSpec.Phone.isEmpty()) {
    TQVPhone *ph = p->Phones()->New();
    ph->SetDescription(QStringLiteral("Office"));
    ph->SetPhoneNum(aSpec.Phone);
  }
  return p;
}

class DuplicateActions : public QVSyncDatabaseTest
{
protected:
  // Returns the key the save assigned, which the tests compare with the key FindDuplicate or
  // ImportContact gives. A failed save is recorded, but the test goes on.
  int store(const TPersonSpec &aSpec)
  {
    auto p = makePerson(aSpec);
    EXPECT_TRUE(filler()->SaveItem(p.get())) << p->ExecError().toStdString();
    return p->DBKey();
  }
  int storeCompany(const QString &aName)
  {
    TQVCompanyData c;
    c.SetDisplayName(aName);
    c.SetActive(true);
    EXPECT_TRUE(filler()->SaveItem(&c)) << c.ExecError().toStdString();
    return c.DBKey();
  }
  // Counts persons and companies together, since both are rows of QV_NAME.
  int contacts() { return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")); }
};

TEST(DuplicateActionsPhones, LongNumbersAreCutFromTheBackIntoTheirFields)
{
  // The last part fills the number from its end, up to 25 characters, and what is left over moves
  // in front of the area code, which holds 4. In the second row 30 digits leave "12345": "45"
  // joins "20" to make "4520", and "123" joins "0044" to make "1230044". Commas separate like
  // spaces, quotes hold a part together, and a part in front of the country code, such as "99", is
  // dropped.
  struct Case
  {
    const char *In;
    bool Split;
    const char *Country, *Area, *Number;
  } cases[] = {
      {"0044 20 1234567", false, "", "", ""},
      {"0044 20 123456789012345678901234567890", true, "1230044", "4520", "6789012345678901234567890"},
      {"+1,555,1234567890123456789012345", true, "+1", "555", "1234567890123456789012345"},
      {"99 0044 20 12345678901234567890123", true, "0044", "20", "12345678901234567890123"},
      {"\"555 1\" 12345678901234567890123", true, "5", "55 1", "12345678901234567890123"},
      {"12345678901234567890123456789", true, "", "1234", "5678901234567890123456789"},
  };
  for (const Case &c : cases) {
    QString country, area, number;
    const bool split = TDupAction::SplitPhoneNumber(QString::fromUtf8(c.In), country, area, number);
    EXPECT_EQ(split, c.Split) << c.In;
    // The out values matter only after a split, so the empty strings in the first row are never
    // compared.
    if (!split)
      continue;
    EXPECT_EQ(country.toStdString(), c.Country) << c.In;
    EXPECT_EQ(area.toStdString(), c.Area) << c.In;
    EXPECT_EQ(number.toStdString(), c.Number) << c.In;
  }
}

TEST_P(DuplicateActions, TheTickedCriteriaFindTheDuplicateAndValuesStayValues)
{
  const int obrien = store({QStringLiteral("O'Brien"), {}, QStringLiteral("O'Brien"), QStringLiteral("ob@x.test")});
  // The name holds SQL syntax. It must be found by its exact text, and a similar text must not
  // turn into a condition that matches other rows.
  const int hostile = store({QStringLiteral("x' OR '1'='1"), {}, QStringLiteral("X")});
  // The display name reads like a marker for the e-mail check, to show that a name is not replaced
  // when the search is put together.
  const int literal =
      store({QStringLiteral("EmailAddressDupCheck"), {}, QStringLiteral("E"), QStringLiteral("e@x.test")});
  const int ann = store({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                         QStringLiteral("ann@x.test"), QStringLiteral("555 1234"), QStringLiteral("1 High St")});
  // A company with the same display name as Ann. The searches for "Ann Lee" must still answer with
  // the person's key.
  storeCompany(QStringLiteral("Ann Lee"));
  // One bit for each criterion, so a row can combine them: DN | EM is 1 + 16 = 17.
  enum Crit { DN = 1, GQ = 2, AD = 4, PH = 8, EM = 16 };
  // The rows fix these rules: criteria that are ticked and filled in must all match, so the right
  // name with another e-mail finds nothing. An empty e-mail is passed over while the name can
  // decide, but alone it finds nothing. Letter case does not count for name, e-mail and street,
  // nor do blanks around a phone number. An Expected of -1 means no duplicate.
  struct Case
  {
    const char *Label;
    int Criteria;
    TPersonSpec In;
    int Expected;
  } cases[] = {
      {"no criterion", 0, {QStringLiteral("O'Brien")}, -1},
      {"display name ignoring case", DN, {QStringLiteral("o'brien")}, obrien},
      {"e-mail alone, none given", EM, {QStringLiteral("Somebody")}, -1},
      {"e-mail ticked, none given: the name decides", DN | EM, {QStringLiteral("Ann Lee")}, ann},
      {"name and another e-mail", DN | EM, {QStringLiteral("Ann Lee"), {}, {}, QStringLiteral("other@x.test")}, -1},
      {"name and e-mail in other case", DN | EM, {QStringLiteral("ann lee"), {}, {}, QStringLiteral("ANN@X.TEST")},
       ann},
      {"quote text stays a value", DN, {QStringLiteral("x' OR '1'='1")}, hostile},
      {"quote text matches nothing else", DN, {QStringLiteral("' OR '1'='1")}, -1},
      {"placeholder word as a name", DN | EM,
       {QStringLiteral("EmailAddressDupCheck"), {}, {}, QStringLiteral("e@x.test")}, literal},
      {"phone alone", PH, {QStringLiteral("Other"), {}, {}, {}, QStringLiteral(" 555 1234 ")}, ann},
      {"street alone", AD, {QStringLiteral("Other"), {}, {}, {}, {}, QStringLiteral("1 HIGH ST")}, ann},
      {"generation qualifier empty on both", DN | GQ, {QStringLiteral("O'Brien")}, obrien},
  };
  for (const Case &c : cases) {
    // A new object for each row, so no setting carries over from the row before.
    TDupAction dup(Module.get());
    // A masked bit counts as ticked when it is not zero: for 17, the DN mask gives 1, the EM mask
    // 16 and the other three 0.
    dup.SetUpDuplicateActions(TDupAction::caIgnore, c.Criteria & DN, c.Criteria & GQ, c.Criteria & AD,
                              c.Criteria & PH, c.Criteria & EM);
    auto in = makePerson(c.In);
    QString error;
    EXPECT_EQ(dup.FindDuplicate(in.get(), &error), c.Expected) << c.Label << " " << error.toStdString();
  }
}

TEST_P(DuplicateActions, IgnoreWritesNothingAndNamelessContactsAreNumbered)
{
  TQVGroup *group = makeGroup(QStringLiteral("Sync"));
  ASSERT_TRUE(group);
  store({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@x.test")});
  const int before = contacts();
  TDupAction dup(Module.get());
  dup.SetUpDuplicateActions(TDupAction::caIgnore, true, false, false, false, true);
  auto again = makePerson({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                           QStringLiteral("ann@x.test")});
  // An empty company passed along with the person; it must not be saved either.
  TQVCompanyData none;
  const TDupImportResult r = dup.ImportContact(again.get(), &none, group->DBKey());
  EXPECT_TRUE(r.PersonDuplicate);
  EXPECT_FALSE(r.PersonSaved);
  EXPECT_FALSE(r.CompanySaved);
  EXPECT_EQ(contacts(), before);
  // Ignoring also means the stored contact is not put into the target group.
  EXPECT_TRUE(groupMembers(group->DBKey()).isEmpty());

  for (int i = 0; i < 2; ++i) {
    auto nameless = makePerson({{}, {}, {}, QStringLiteral("n%1@x.test").arg(i)});
    EXPECT_TRUE(dup.ImportContact(nameless.get(), nullptr, group->DBKey()).PersonSaved);
  }
  EXPECT_EQ(groupMembers(group->DBKey()), (QStringList{QStringLiteral("No Name 0"), QStringLiteral("No Name 1")}));
  EXPECT_TRUE(dup.Messages().isEmpty()) << dup.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(DuplicateActions, CreateDuplicateFlagsBothOfEachPairAndSplitsLongNumbers)
{
  makeGroup(QStringLiteral("Duplicates"));
  TQVGroup *target = makeGroup(QStringLiteral("Sync"));
  // Looked up only after the last makeGroup, because each makeGroup call reloads the list the
  // group pointers come from.
  TQVGroup *dupGroup = filler()->GroupManager()->GroupList()->GroupByName(QStringLiteral("Duplicates"));
  ASSERT_TRUE(dupGroup && target);
  store({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@x.test")});
  store({QStringLiteral("Bob Ray"), QStringLiteral("Bob"), QStringLiteral("Ray"), QStringLiteral("bob@x.test")});
  TDupAction dup(Module.get());
  dup.SetUpDuplicateActions(TDupAction::caCreateDuplicate, true, false, false, false, true);
  dup.SetUseDupGroup(true);
  dup.SetDupGroup(dupGroup);
  for (const char *name : {"Ann Lee", "Bob Ray"}) {
    const QString n = QString::fromUtf8(name);
    auto p = makePerson({n, n.section(' ', 0, 0), n.section(' ', 1), n.section(' ', 0, 0).toLower() + "@x.test",
                         QStringLiteral("0044 20 123456789012345678901234567890")});
    const TDupImportResult r = dup.ImportContact(p.get(), nullptr, target->DBKey());
    EXPECT_TRUE(r.PersonDuplicate && r.PersonSaved);
  }
  // Matches no stored name, so it is saved as an ordinary new contact and must stay out of the
  // duplicates group.
  auto fresh = makePerson({QStringLiteral("Cy New"), QStringLiteral("Cy"), QStringLiteral("New")});
  EXPECT_FALSE(dup.ImportContact(fresh.get(), nullptr, target->DBKey()).PersonDuplicate);

  // In key order the two stored contacts come first and their imported copies after them, so both
  // halves of each pair are in the group.
  EXPECT_EQ(groupMembers(dupGroup->DBKey()),
            (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray"), QStringLiteral("Ann Lee"),
                         QStringLiteral("Bob Ray")}));
  // The two copies and Cy New; the contacts stored beforehand do not join the target group.
  EXPECT_EQ(groupMembers(target->DBKey()).size(), 3);
  // One entry for each import that met a duplicate, none for Cy New.
  ASSERT_EQ(dup.DupList().size(), 2);
  EXPECT_EQ(dup.DupList().at(0).DuplicateGroup, QStringLiteral("Duplicates"));
  // Both copies carry this number, so the query finds two rows; the order by key makes it definite
  // which one is read.
  EXPECT_EQ(text(QStringLiteral("SELECT PH_COUNTRYCODE FROM QV_PHONE WHERE PH_PHONE = '6789012345678901234567890' "
                                "ORDER BY PH_KEY")),
            QStringLiteral("1230044"));
  EXPECT_EQ(text(QStringLiteral("SELECT PH_AREACODE FROM QV_PHONE WHERE PH_PHONE = '6789012345678901234567890' "
                                "ORDER BY PH_KEY")),
            QStringLiteral("4520"));
  EXPECT_TRUE(dup.Messages().isEmpty()) << dup.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(DuplicateActions, AppendKeepsStoredValuesAndOverwriteKeepsTheContactsIdentity)
{
  const int defKey = TQVUtils::SavePropDef(filler(), QStringLiteral("Region"), QVPropView::EditField, ptString);
  ASSERT_GT(defKey, 0);
  // The definition was just written to the database; the manager has to read it before contacts
  // can use it.
  filler()->PropertyManager()->LoadFromFiller(filler());
  const int ann = store({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                         QStringLiteral("ann@x.test")});
  {
    // Loads the stored contact with its properties and gives it "North", the value the append
    // below must not replace.
    auto stored = filler()->FillPersonDataByKey(ann, foProperties, 0, 0);
    TQVProperty *p = static_cast<TQVProperty *>(stored->Properties()->NewItem());
    p->SetPropDefKey(defKey);
    p->SetStringValue(QStringLiteral("North"));
    ASSERT_TRUE(filler()->SaveItem(stored.get())) << stored->ExecError().toStdString();
  }
  // Remembered so the overwrite can be shown to keep it, along with the key.
  const QString control = text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_KEY = %1").arg(ann));
  const int before = contacts();

  TDupAction append(Module.get());
  // Only the name is ticked, because neither incoming person brings the stored e-mail: the first
  // has none and the second a different one.
  append.SetUpDuplicateActions(TDupAction::caAppend, true, false, false, false, false);
  auto in = makePerson({QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee"), {},
                        QStringLiteral("555 0101")});
  in->SetMiddleName(QStringLiteral("Q"));
  TQVProperty *p = static_cast<TQVProperty *>(in->Properties()->NewItem());
  p->SetPropDefKey(defKey);
  p->SetStringValue(QStringLiteral("South"));
  // A group key of -1 imports without adding the contact to a group.
  const TDupImportResult r = append.ImportContact(in.get(), nullptr, -1);
  EXPECT_TRUE(r.PersonSaved);
  EXPECT_EQ(r.PersonKey, ann);
  EXPECT_EQ(contacts(), before);
  // Both sides have a value for the property, so the stored "North" wins over "South", and the
  // count of 1 shows that no second value was added beside it.
  EXPECT_EQ(text(QStringLiteral("SELECT PD_VARCHAR FROM QV_PDATA WHERE PD_NA_KEY = %1").arg(ann)),
            QStringLiteral("North"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PDATA WHERE PD_NA_KEY = %1").arg(ann)), 1);
  // Ann had no middle name and no phone, so here the append does take over the incoming values.
  EXPECT_EQ(text(QStringLiteral("SELECT NA_MNAME FROM QV_NAME WHERE NA_KEY = %1").arg(ann)), QStringLiteral("Q"));
  EXPECT_EQ(text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_NA_KEY = %1").arg(ann)),
            QStringLiteral("555 0101"));

  TDupAction overwrite(Module.get());
  overwrite.SetUpDuplicateActions(TDupAction::caOverwrite, true, false, false, false, false);
  auto over = makePerson({QStringLiteral("Ann Lee"), QStringLiteral("Annie"), QStringLiteral("Lee"),
                          QStringLiteral("annie@x.test"), QStringLiteral("555 0202")});
  const TDupImportResult o = overwrite.ImportContact(over.get(), nullptr, -1);
  EXPECT_TRUE(o.PersonSaved);
  EXPECT_EQ(o.PersonKey, ann);
  EXPECT_EQ(contacts(), before);
  // The first name is replaced, while the key and the control value still belong to the same
  // contact.
  EXPECT_EQ(text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = %1").arg(ann)), QStringLiteral("Annie"));
  EXPECT_EQ(text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_KEY = %1").arg(ann)), control);
  // The whole column is compared, so a leftover 555 0101 beside the new phone would fail here. The
  // e-mail check below works the same way.
  EXPECT_EQ(column(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_NA_KEY = %1").arg(ann)),
            QStringList{QStringLiteral("555 0202")});
  EXPECT_EQ(column(QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS WHERE AD_NA_KEY = %1").arg(ann)),
            QStringList{QStringLiteral("annie@x.test")});
  EXPECT_TRUE(append.Messages().isEmpty()) << append.Messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(overwrite.Messages().isEmpty()) << overwrite.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(DuplicateActions, ANamedPersonJoinsTheExistingCompanyInsteadOfACopy)
{
  const int company = storeCompany(QStringLiteral("Acme"));
  const int before = contacts();
  // Counts companies alone, which carry contact type 2.
  const QString companies = QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CONTYPE = 2");
  const int companiesBefore = scalar(companies);
  for (int action : {TDupAction::caCreateDuplicate, TDupAction::caIgnore}) {
    TDupAction dup(Module.get());
    dup.SetUpDuplicateActions(action, true, false, false, false, true);
    // The action's number is part of the name, so the person saved in the first pass is not a
    // duplicate in the second and caIgnore still saves it.
    auto person = makePerson({QStringLiteral("Dee %1").arg(action), QStringLiteral("Dee"), QStringLiteral("Kay")});
    TQVCompanyData acme;
    // Differs from the stored "Acme" only in letter case and must still be recognised.
    acme.SetDisplayName(QStringLiteral("ACME"));
    const TDupImportResult r = dup.ImportContact(person.get(), &acme, -1);
    EXPECT_TRUE(r.CompanyDuplicate);
    EXPECT_TRUE(r.PersonSaved);
    // The link row must lead from the new person to the company stored at the start, not to a new
    // one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1").arg(r.PersonKey)),
              company)
        << action;
    EXPECT_TRUE(dup.Messages().isEmpty()) << dup.Messages().join(QLatin1Char('\n')).toStdString();
  }
  // Only the two persons were added; the number of companies has not moved.
  EXPECT_EQ(contacts(), before + 2);
  EXPECT_EQ(scalar(companies), companiesBefore);
}

// TEST_P bodies run only once their suite is instantiated with parameters. The phone test above is
// a plain TEST and does not depend on this.
QV_INSTANTIATE_ENGINE_TEST(DuplicateActions);

} // namespace
