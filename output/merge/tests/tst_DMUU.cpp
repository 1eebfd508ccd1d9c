/*
 * Checks what a merge field code such as {*First Name*} turns into when it is filled from database
 * records. The fixture seeds property tabs, their definitions and two contacts, and the tests then
 * load records through fFiller and compare the text TDMUU gives with the text expected. One test
 * uses a contact, one an opportunity together with its contact, one the catalogue of codes, and
 * the last reads many contacts at once through TQVMergeValueReader and holds the result against
 * records loaded one by one. Tests that change property definitions by SQL call Reload on the
 * property manager before they resolve codes again.
 */
#include "DMUU.h"
#include "DMUValueRows.h"
#include "ExportEngineFixture.h"
#include "QVContactManager.h"
#include "QVOpportunity.h"
#include "QVPropertyManager.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

// Holds the data the tests share: person tab 5 with Hobby (7) and Mentor (8), opportunity tab 9
// with Budget (10), and the contacts Ann and Max. A property code starts with the tab's type and
// the definition's key, so Hobby is 1|7 and Budget is 4|10. The tests spell these keys out, so
// changing one here breaks their codes.
class DMUUValues : public ExportOnEngine
{
protected:
  // Seeds in order of dependence: definitions first, then the contacts, then Ann's property rows,
  // which need the keys both contacts got when they were saved.
  void SetUp() override
  {
    ExportOnEngine::SetUp();
    // A skip or fatal failure in the base set-up returns only from that function, so it has to be
    // asked for here; otherwise the inserts below would run without a usable fixture.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_RULES")}));
    // QV_PTAB_PID ties each definition to its tab and gives its order there: Hobby 1 and Mentor 2
    // on tab 5, Budget 1 on tab 9. Mentor's value is the key of another contact, and its code
    // shows that contact's display name.
    QVTestExec(
        Con(),
        {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (5, 'Extra', 1, "
                        "'t5', 1)"),
         QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (9, 'Deal', 4, "
                        "'t9', 2)"),
         QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (7, 'Hobby', 1, 1, "
                        "'p7')"),
         QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (8, 'Mentor', 2, 3, "
                        "'p8')"),
         QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (10, 'Budget', 4, "
                        "1, 'p10')"),
         QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (1, 5, 7, "
                        "1, 'pp1')"),
         QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (2, 5, 8, "
                        "2, 'pp2')"),
         QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (3, 9, 10, "
                        "1, 'pp3')")});
    // Max is saved before Ann because her Mentor property stores his key.
    TQVPersonData mentor;
    mentor.SetDisplayName(QStringLiteral("Mentor, Max"));
    mentor.SetActive(true);
    fMentor = Save(mentor);

    TQVPersonData ann;
    ann.SetDisplayName(QStringLiteral("Lee, Ann"));
    ann.SetFirstName(QStringLiteral("Ann"));
    // Inactive on purpose: {*Active*} must then give the word "Inactive" and not an empty text.
    ann.SetActive(false);
    TQVPhone *office = ann.Phones()->New();
    office->SetDescription(QStringLiteral("Office"));
    office->SetAreaCode(QStringLiteral("030"));
    office->SetPhoneNum(QStringLiteral("555 12"));
    // A phone is made primary but no fax is, so {*Primary Phone*} gives "030 555 12" while
    // {*Primary Fax*} stays empty.
    ann.Phones()->SetPrimPhone(office);
    TQVAddress *first = ann.Addresses()->New();
    first->SetDescription(QStringLiteral("Home"));
    // The line break is stored as CR LF; the address code is expected to give it back as a single
    // CR, "A\rB".
    first->SetAddr(QStringLiteral("A\r\nB"));
    first->SetCity(QStringLiteral("Köln"));
    // This address gets no description and yet becomes the primary one. The address codes must
    // therefore pass it over and give Home, so "Nowhere" or "Elsewhere" in a result means the
    // fallback failed.
    TQVAddress *blank = ann.Addresses()->New();
    blank->SetAddr(QStringLiteral("Nowhere"));
    blank->SetCity(QStringLiteral("Elsewhere"));
    ann.Addresses()->SetPrimAddress(blank);
    fAnn = Save(ann);
    // Hobby's text goes into PD_VARCHAR and the mentor's key into PD_INT. Both rows name their
    // owner by fAnn, which is known only after Save.
    QVTestExec(Con(),
               {QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (1, "
                               "7, %1, 'Chess', 'd1')")
                    .arg(fAnn),
                QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) VALUES (2, 8, "
                               "%1, %2, 'd2')")
                    .arg(fAnn)
                    .arg(fMentor)});
  }
  // Reads one contact with its phones, addresses, company and properties. The caller owns the
  // record; a key that yields none gives null, so callers assert the result before they use it.
  std::unique_ptr<TQVContactData> Load(int aKey)
  {
    auto all = fFiller->FillContactsByKeys({aKey}, foPhone | foAddress | foCompany | foProperties);
    return all.count(aKey) ? std::move(all[aKey]) : nullptr;
  }
  // Both keys stay at -1 until SetUp has saved the contacts.
  int fMentor = -1;
  int fAnn = -1;
};

TEST_P(DMUUValues, ContactCodesResolveAsALetterNeedsThem)
{
  std::unique_ptr<TQVContactData> ann = Load(fAnn);
  ASSERT_TRUE(ann);
  // Every row is a code and the exact text it must give. The last property rows each break one
  // part of the key: "x" is no tab type, 4 is the type of opportunity tabs and does not fit a
  // person, and 4711 has no definition. All of them must give an empty text, not an error or the
  // code itself.
  const struct
  {
    const char *Code;
    QString Value;
  } cases[] = {
      {"{*Display Name*}", QStringLiteral("Lee, Ann")},
      {"{*display name*}", QString()}, // codes are exact
      {"{*First Name*}", QStringLiteral("Ann")},
      {"{*Active*}", QStringLiteral("Inactive")},
      {"{*Primary Phone*}", QStringLiteral("030 555 12")},
      {"{*Primary Fax*}", QString()},
      // The primary address has no description: the first address counts.
      {"{*Address*}", QStringLiteral("A\rB")},
      {"{*City*}", QStringLiteral("Köln")},
      {"{*1|7|||Person:Extra:Hobby*}", QStringLiteral("Chess")},
      // Only T and K count, so a renamed tab still finds the value.
      {"{*1|7|||Person:Renamed:Old*}", QStringLiteral("Chess")},
      {"{*1|8|||Person:Extra:Mentor*}", QStringLiteral("Mentor, Max")},
      {"{*x|7|||Person:Extra:Hobby*}", QString()},
      {"{*4|7|||Opportunity:Extra:Hobby*}", QString()},
      {"{*1|4711|||Person:Extra:Gone*}", QString()},
      {"{*Unknown*}", QString()},
  };
  for (const auto &c : cases) {
    // Names the code in a failure message, since all cases share the one expectation below.
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QString::fromUtf8(c.Code), true), c.Value);
  }
  // The same code gave "Chess" in the loop above; with the last argument false, a property code
  // gives nothing.
  EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"), false),
            QString());

  // A definition deleted after the contact was loaded gives nothing.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_PDATA WHERE PD_PI_KEY = 7"),
                     QStringLiteral("DELETE FROM QV_PTAB_PID WHERE PP_PI_KEY = 7"),
                     QStringLiteral("DELETE FROM QV_PID WHERE PI_KEY = 7")});
  // Ann's record is deliberately not loaded again. It was filled while Hobby still existed, so the
  // empty result has to come from the definition being gone after the reload.
  fFiller->PropertyManager()->Reload();
  EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"), true),
            QString());
}

// Uses the overload that takes an opportunity and a contact. Opportunity codes come from the
// first, {*Display Name*} from the second, and Ann's Hobby gives nothing here although her record
// holds "Chess".
TEST_P(DMUUValues, AnOpportunityMergeTakesTheOpportunityFirstAndNoContactProperty)
{
  // Opportunity 12 points to Ann, template 1 and status 3, and the template points to type 1.
  // Budget's value is the text 'big' in RD_VARCHAR although the definition has type 4, the type
  // the last test also fills through PD_FLOAT; the code must show the text as it stands.
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                             "VALUES (3, 'Open', 1, 1, 1)"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, "
                             "OO_STATUS, OO_DOLLAR_DISCUSSED, OO_CONTROL) VALUES (12, %1, 1, 3, 'me', 'Open', 1234.5, "
                             "'o12')")
                  .arg(fAnn),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_VARCHAR, RD_CONTROL) "
                             "VALUES (1, 12, 10, 'big', 'r1')")});
  std::unique_ptr<TQVContactData> ann = Load(fAnn);
  ASSERT_TRUE(ann);
  TQVOppList opps(nullptr);
  ASSERT_TRUE(fFiller->FillOppList(fAnn, &opps)) << opps.ExecError().toStdString();
  // The count is asserted before the first entry is taken, and it also shows that Ann has just the
  // one opportunity inserted above.
  ASSERT_EQ(opps.Count(), 1);
  TQVOpp *opp = opps.GetOpp(0);
  // The properties are filled by a call of their own, with the opportunity's key rather than the
  // contact's.
  ASSERT_TRUE(fFiller->FillOppPropertyList(12, opp->Properties()));
  // The account number joins the contact's key and the opportunity's: if Ann's key were 2, it
  // would read "2-12".
  const struct
  {
    const char *Code;
    QString Value;
  } cases[] = {
      {"{*Opportunity Account Number*}", QString::number(fAnn) + QStringLiteral("-12")},
      {"{*Opportunity Key*}", QStringLiteral("12")},
      {"{*Opportunity Creator*}", QStringLiteral("me")},
      {"{*Opportunity Amt Discussed*}", QStringLiteral("1234,5")}, // the suite runs under de_DE
      {"{*4|10|||Opportunity:Deal:Budget*}", QStringLiteral("big")},
      {"{*Display Name*}", QStringLiteral("Lee, Ann")},
      {"{*1|7|||Person:Extra:Hobby*}", QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), opp, ann.get(), QString::fromUtf8(c.Code)), c.Value);
  }
}

TEST_P(DMUUValues, TheCatalogueListsEveryGroupAndTheTabsOfTheDatabase)
{
  QStandardItemModel tree;
  // A row left from an earlier fill must not survive: the count of 2 below holds only if the model
  // is emptied first.
  tree.appendRow(new QStandardItem(QStringLiteral("stale")));
  TDMUU::FillFieldList(fFiller.get(), &tree);
  ASSERT_EQ(tree.rowCount(), 2);
  EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("Contact Information"));
  // Walks a path of display texts and gives the code of its last row.
  auto codeAt = [&tree](const QStringList &aPath) {
    // An invalid index stands for the top level of the model, so the first text of a path is
    // looked up among the root rows.
    QModelIndex parent;
    QModelIndex found;
    for (const QString &text : aPath) {
      // Cleared for every step, so that a text not found at this level cannot pass with the row of
      // the level above.
      found = QModelIndex();
      for (int r = 0; r < tree.rowCount(parent); ++r)
        if (tree.index(r, 0, parent).data().toString() == text)
          found = tree.index(r, 0, parent);
      // A missing row gives a marked text instead of an empty one. A group row is expected to give
      // an empty code, so a misspelt path would otherwise look like a correct result.
      if (!found.isValid())
        return QStringLiteral("<missing %1>").arg(text);
      parent = found;
    }
    return TDMUU::GetCurrentField(found);
  };
  const QString contact = QStringLiteral("Contact Information");
  EXPECT_EQ(codeAt({contact, QStringLiteral("Basic Information"), QStringLiteral("Display Name")}),
            QStringLiteral("{*Display Name*}"));
  EXPECT_EQ(codeAt({contact, QStringLiteral("Primary Mailing Address"), QStringLiteral("Web Site")}),
            QStringLiteral("{*Web Site*}"));
  EXPECT_EQ(codeAt({contact, QStringLiteral("Property Tabs"), QStringLiteral("Person"), QStringLiteral("Extra"),
                    QStringLiteral("Mentor")}),
            QStringLiteral("{*1|8|||Person:Extra:Mentor*}"));
  // The text on display and the code differ here: the row reads "Opportunity Est. Completion Date"
  // but stands for {*Opportunity Est Date*}.
  EXPECT_EQ(codeAt({QStringLiteral("Opportunity Information"), QStringLiteral("Opportunity Est. Completion Date")}),
            QStringLiteral("{*Opportunity Est Date*}"));
  EXPECT_EQ(codeAt({QStringLiteral("Opportunity Information"), QStringLiteral("Opportunity Property Tabs"),
                    QStringLiteral("Deal"), QStringLiteral("Budget")}),
            QStringLiteral("{*4|10|||Opportunity:Deal:Budget*}"));
  // A group row gives no code.
  EXPECT_EQ(codeAt({contact, QStringLiteral("Phone")}), QString());

  const QStringList full = TDMUU::FullFieldList(fFiller.get());
  // {*Web Site*} ends the fixed contact codes at index 18, and the person properties start right
  // after it at 19. A contact code added to or taken from the catalogue shifts both numbers.
  EXPECT_EQ(full.indexOf(QStringLiteral("{*Web Site*}")), 18);
  EXPECT_EQ(full.at(19), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"));
  EXPECT_EQ(full.last(), QStringLiteral("{*4|10|||Opportunity:Deal:Budget*}"));
  QStringList used;
  // {*city*} is left out because codes are matched by exact case and the catalogue holds {*City*}.
  TDMUU::FillUsedList(used, full, QStringLiteral("Dear {*First Name*}, {*city*} {*Opportunity Key*}"));
  EXPECT_EQ(used, (QStringList{QStringLiteral("{*First Name*}"), QStringLiteral("{*Opportunity Key*}")}));
}

// The value rows a merge reads for many contacts at once must show what a
// loaded record shows, also where resolving a primary entry or a company
// is subtle: entries of the company, a dangling or repeated link, a first
// link to a person, an e-mail-only first address, repeated values.
TEST_P(DMUUValues, ValueRowsReadForManyShowWhatLoadedRecordsShow)
{
  // An SQL expression in the provider's own dialect; it goes into the insert without quotes.
  const QString now = SQLCurrentTimestamp(Provider());
  // Each piece is filled by arg before the pieces are joined, so the numbering starts again at %1
  // after the timestamp. Active follows the key's parity: 901 is active, 902 is not.
  auto name = [&](int aKey, int aType, const char *aDisplay, const char *aFirst) {
    return QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_SALUTATION, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                          "NA_GENDER, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES "
                          "(%1, 'Ms', '%2', 'Last%1', '%3', 'F', ")
               .arg(aKey)
               .arg(QLatin1String(aFirst), QLatin1String(aDisplay)) +
           now + QStringLiteral(", %1, 'N%2', 0, %3)").arg(aType).arg(aKey).arg(aKey % 2);
  };
  // The first contact stands on the company side and the second is the member, so link(2, bob, cy)
  // puts a person where a company would be.
  auto link = [](int aKey, int aCompany, int aMember) {
    return QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (%1, %2, %3)")
        .arg(aKey)
        .arg(aCompany)
        .arg(aMember);
  };
  // The parts are chosen so that a full number shows all four: "111" reads "+49 030 111 7", with
  // country code, area code, number and extension.
  auto phone = [](int aKey, int aOwner, const char *aNumber) {
    return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, "
                          "PH_PHONE, PH_EXTENSION, PH_RO, PH_CONTROL) VALUES (%1, %2, 'Office', '+49', '030', '%3', "
                          "'7', 0, 'H%1')")
        .arg(aKey)
        .arg(aOwner)
        .arg(QLatin1String(aNumber));
  };
  // An entry with a street gets a whole postal address, else only e-mail.
  auto address = [](int aKey, int aOwner, const char *aDesc, const char *aAddr, const char *aEmail) {
    const bool postal = *aAddr != 0;
    return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, "
                          "AD_ZIP, AD_COUNTRY, AD_URL, AD_EMAIL, AD_RO, AD_CONTROL) VALUES (%1, %2, '%3', '%4', ")
               .arg(aKey)
               .arg(aOwner)
               .arg(QLatin1String(aDesc), QLatin1String(aAddr)) +
           (postal ? QStringLiteral("'Berlin', 'BE', '10115', 'DE', 'www.example.org'")
                   : QStringLiteral("'', '', '', '', ''")) +
           QStringLiteral(", '%1', 0, 'A%2')").arg(QLatin1String(aEmail)).arg(aKey);
  };
  // Raised before each use, so the first row gets 101 and no two share a key. The lambda below
  // must capture it by reference for that.
  int primaryKey = 100;
  // The type says what the link is for: 200 phone, 201 fax, 100 mailing address, 101 e-mail. The
  // parameters put the type before the target, while the columns have them the other way round.
  auto primary = [&](int aOwner, int aType, int aTarget) {
    ++primaryKey;
    return QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES (%1, "
                          "%2, %3, %4, 'R%1')")
        .arg(primaryKey)
        .arg(aOwner)
        .arg(aTarget)
        .arg(aType);
  };
  // aValue is pasted in as SQL, so a text has to bring its own quotes and a number goes without.
  // aColumn picks the column, which lets a test put text where a number would be usual.
  auto value = [](int aKey, int aDef, int aOwner, const QString &aColumn, const QString &aValue) {
    return QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, %1, PD_CONTROL) VALUES (%2, %3, %4, "
                          "%5, 'V%2')")
        .arg(aColumn)
        .arg(aKey)
        .arg(aDef)
        .arg(aOwner)
        .arg(aValue);
  };
  // Persons have type 1, organizations 2, the project 3. Odd has type 7, for which neither way of
  // reading is expected to give a record.
  const int acme = 901, bob = 902, cy = 903, sub = 904, project = 905, odd = 906, dee = 907;
  // Bob's phone link is good because 9101 belongs to Acme, his company by link 1. For his address,
  // 9204 lacks a description and 9200 has no street, so "Own St" of 9202 counts. Dee has two Hobby
  // values, of which the first must win, and a number stored as ' 42 ' that must come out trimmed.
  QVTestExec(Con(),
             {name(acme, 2, "Acme & Co", ""), name(bob, 1, "Bob", "Bob"), name(cy, 1, "Cy", "Cy"),
              name(sub, 2, "Sub", ""), name(project, 3, "Proj", ""), name(odd, 7, "Odd", ""), name(dee, 1, "Dee", "Dee"),
              // Cy's link goes to a person, so Cy has no company (a contact
              // is the member of one link at most).
              link(1, acme, bob), link(2, bob, cy), link(4, acme, sub),
              phone(9101, acme, "111"), phone(9102, bob, "222"), phone(9103, dee, "333"),
              address(9200, bob, "Mail", "", "only@example.org"), address(9201, acme, "Office", "Acme St 1",
                                                                          "acme@example.org"),
              address(9202, bob, "", "Own St", ""), address(9204, bob, "", "PMA St", ""),
              address(9205, dee, "Home", "L1\r\nL2", "dee@example.org"),
              // Bob: a phone link to the company's phone; a fax link to no
              // row; the company's e-mail; a mailing address without
              // description, so the first postal entry counts.
              primary(bob, 200, 9101), primary(bob, 201, 99999), primary(bob, 101, 9201),
              primary(bob, 100, 9204),
              // Cy may not take the company's rows: its company is none.
              primary(cy, 200, 9101), primary(cy, 100, 9201),
              // An organization does not take its company's rows either.
              primary(sub, 100, 9201), primary(sub, 200, 9101),
              // Dee: a phone link to nothing.
              primary(dee, 200, -1), primary(dee, 100, 9205), primary(dee, 101, 0),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (11, 'Since', "
                             "3, 1, 'p11')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (12, 'Rate', "
                             "4, 1, 'p12')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (13, 'Seats', "
                             "2, 1, 'p13')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (11, "
                             "5, 11, 3, 'pp11')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (12, "
                             "5, 12, 4, 'pp12')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (13, "
                             "5, 13, 5, 'pp13')"),
              value(20, 7, dee, QStringLiteral("PD_VARCHAR"), QStringLiteral("'first'")),
              value(21, 7, dee, QStringLiteral("PD_VARCHAR"), QStringLiteral("'second'")),
              value(22, 8, dee, QStringLiteral("PD_INT"), QString::number(fMentor)),
              value(23, 11, dee, QStringLiteral("PD_DATE"), QStringLiteral("'2024-02-29 00:00:00'")),
              value(24, 12, dee, QStringLiteral("PD_FLOAT"), QStringLiteral("2.5")),
              value(25, 12, bob, QStringLiteral("PD_VARCHAR"), QStringLiteral("'3,25'")),
              value(26, 13, dee, QStringLiteral("PD_VARCHAR"), QStringLiteral("' 42 '")),
              value(27, 7, project, QStringLiteral("PD_VARCHAR"), QStringLiteral("'p'"))});
  // Definitions 11 to 13 were just inserted by SQL; the manager has to take them up before the
  // list of codes is built from it.
  fFiller->PropertyManager()->Reload();

  QStringList codes = TDMUU::FullFieldList(fFiller.get());
  // Key 4711 has no definition, so both ways of reading must also agree on a code that leads
  // nowhere.
  codes << QStringLiteral("{*Active*}") << QStringLiteral("{*1|4711|||Person:Extra:Gone*}");
  // The two contacts saved through the record classes are read along with those inserted by SQL.
  // The last key belongs to no contact.
  const QList<int> keys{fAnn, fMentor, acme, bob, cy, sub, project, odd, dee, 4711};
  auto records = fFiller->FillContactsByKeys(keys, foPhone | foAddress | foCompany | foProperties);
  TQVMergeValueReader reader(*fFiller, codes, true);
  QHash<int, TQVMergeValueRow> rows;
  ASSERT_TRUE(reader.Read(keys, rows)) << reader.LastError().toStdString();
  // Equal sizes, together with the check in the loop that each record's key has a row, prove that
  // both ways found the same contacts.
  ASSERT_EQ(size_t(rows.size()), records.size());
  for (const auto &[key, record] : records) {
    SCOPED_TRACE(key);
    // Asked first because operator[] on a QHash inserts an empty row for a key it lacks, which
    // would hide a contact the reader missed.
    ASSERT_TRUE(rows.contains(key));
    EXPECT_EQ(rows[key].ConType, record->ConType());
    for (const QString &c : codes) {
      SCOPED_TRACE(c.toStdString());
      // Compares the two ways with each other, not with a fixed text, so it would also pass if
      // both were empty or wrong alike. The table below pins the values that matter.
      EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), rows[key], c, true),
                TDMUU::GetFieldValue(fFiller.get(), record.get(), c, true));
    }
  }
  // The fixture reaches the cases it is meant to.
  const struct
  {
    int Key;
    const char *Code;
    QString Value;
  } shown[] = {
      {bob, "{*Primary Phone*}", QStringLiteral("+49 030 111 7")},
      {bob, "{*Primary Fax*}", QString()},
      {bob, "{*Primary Email*}", QStringLiteral("acme@example.org")},
      {bob, "{*Address*}", QStringLiteral("Own St")},
      {bob, "{*Organization Name*}", QStringLiteral("Acme & Co")},
      {cy, "{*Organization Name*}", QString()},
      {cy, "{*Primary Phone*}", QString()},
      {sub, "{*Organization Name*}", QStringLiteral("Acme & Co")},
      {sub, "{*Primary Phone*}", QString()},
      {dee, "{*Primary Phone*}", QString()},
      {dee, "{*Address*}", QStringLiteral("L1\rL2")},
      {dee, "{*Web Site*}", QStringLiteral("www.example.org")},
      {dee, "{*1|7|||Person:Extra:Hobby*}", QStringLiteral("first")},
      {dee, "{*1|8|||Person:Extra:Mentor*}", QStringLiteral("Mentor, Max")},
      {dee, "{*1|13|||Person:Extra:Seats*}", QStringLiteral("42")},
      {bob, "{*1|12|||Person:Extra:Rate*}", QStringLiteral("3,25")},
  };
  for (const auto &c : shown) {
    SCOPED_TRACE(std::to_string(c.Key) + " " + c.Code);
    EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), rows[c.Key], QString::fromLatin1(c.Code), true), c.Value);
  }
  // The date's wording is not fixed here; it is enough that the stored day gives some text, since
  // the loop above compares it with the loaded record's.
  EXPECT_FALSE(TDMUU::GetFieldValue(fFiller.get(), rows[dee], QStringLiteral("{*1|11|||Person:Extra:Since*}"), true)
                   .isEmpty());
  // A contact of type 7 and a key without a contact must be left out altogether, not returned as
  // empty rows.
  EXPECT_FALSE(rows.contains(odd));
  EXPECT_FALSE(rows.contains(4711));
}

// Tests written with TEST_P do not run until their suite is instantiated with parameters.
QV_INSTANTIATE_ENGINE_TEST(DMUUValues);

} // namespace
