/*
 * Checks how merge codes such as {*First Name*} become values for a letter, and how the catalogue
 * of these codes is built. SetUp() writes property tabs and definitions by SQL and saves two
 * persons; the first two tests load the second person again and ask TDMUU for one code after
 * another. A property code carries a type and a definition key, as 1 and 7 in
 * {*1|7|||Person:Extra:Hobby*}, and both come from the rows of SetUp(). A code that does not
 * resolve gives an empty string, not an error.
 */
#include "DMUU.h"
#include "ExportEngineFixture.h"
#include "QVOpportunity.h"
#include "QVPropertyManager.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

class DMUUValues : public ExportOnEngine
{
protected:
  void SetUp() override
  {
    ExportOnEngine::SetUp();
    // A skip or a failed ASSERT in the base SetUp() returns only from that function, so its
    // outcome has to be asked for before tables are made.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_RULES")}));
    // Tab 5 is of type 1 (Person) and holds the definitions 7 and 8; tab 9 is of type 4
    // (Opportunity) and holds 10. The codes in the tests are built from these numbers, so a change
    // here has to be followed there.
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
    TQVPersonData mentor;
    mentor.SetDisplayName(QStringLiteral("Mentor, Max"));
    mentor.SetActive(true);
    // Saved first, because the other person's Mentor property stores this key.
    fMentor = Save(mentor);

    TQVPersonData ann;
    ann.SetDisplayName(QStringLiteral("Lee, Ann"));
    ann.SetFirstName(QStringLiteral("Ann"));
    ann.SetActive(false);
    TQVPhone *office = ann.Phones()->New();
    office->SetDescription(QStringLiteral("Office"));
    office->SetAreaCode(QStringLiteral("030"));
    office->SetPhoneNum(QStringLiteral("555 12"));
    ann.Phones()->SetPrimPhone(office);
    TQVAddress *first = ann.Addresses()->New();
    first->SetDescription(QStringLiteral("Home"));
    first->SetAddr(QStringLiteral("A\r\nB"));
    first->SetCity(QStringLiteral("Köln"));
    TQVAddress *blank = ann.Addresses()->New();
    blank->SetAddr(QStringLiteral("Nowhere"));
    blank->SetCity(QStringLiteral("Elsewhere"));
    // The primary address is the one without a description, so the Address and City cases can tell
    // which of the two was used.
    ann.Addresses()->SetPrimAddress(blank);
    fAnn = Save(ann);
    // Hobby keeps its text in PD_VARCHAR. Mentor points at a contact: its key is in PD_INT, and
    // the code is expected to give that contact's display name.
    QVTestExec(Con(),
               {QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (1, "
                               "7, %1, 'Chess', 'd1')")
                    .arg(fAnn),
                QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) VALUES (2, 8, "
                               "%1, %2, 'd2')")
                    .arg(fAnn)
                    .arg(fMentor)});
  }
  // Reads one contact with the parts the codes draw on, and hands it over to the caller. A key
  // that was not found gives null.
  std::unique_ptr<TQVContactData> Load(int aKey)
  {
    auto all = fFiller->FillContactsByKeys({aKey}, foPhone | foAddress | foCompany | foProperties);
    return all.count(aKey) ? std::move(all[aKey]) : nullptr;
  }
  int fMentor = -1;
  int fAnn = -1;
};

TEST_P(DMUUValues, ContactCodesResolveAsALetterNeedsThem)
{
  std::unique_ptr<TQVContactData> ann = Load(fAnn);
  ASSERT_TRUE(ann);
  // The stored line break \r\n comes out as a single \r. Of the property codes that give nothing,
  // x is no type number, type 4 does not fit definition 7 of a person tab, and 4711 is no
  // definition.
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
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QString::fromUtf8(c.Code), true), c.Value);
  }
  // The code that gave Chess in the loop gives nothing when the last argument is false.
  EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"), false),
            QString());

  // A definition deleted after the contact was loaded gives nothing.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_PDATA WHERE PD_PI_KEY = 7"),
                     QStringLiteral("DELETE FROM QV_PTAB_PID WHERE PP_PI_KEY = 7"),
                     QStringLiteral("DELETE FROM QV_PID WHERE PI_KEY = 7")});
  // The rows were deleted by SQL, so the manager has to read its definitions again. The contact
  // was loaded earlier and is not refreshed, so the empty result comes from the definition being
  // gone.
  fFiller->PropertyManager()->Reload();
  EXPECT_EQ(TDMUU::GetFieldValue(fFiller.get(), ann.get(), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"), true),
            QString());
}

TEST_P(DMUUValues, AnOpportunityMergeTakesTheOpportunityFirstAndNoContactProperty)
{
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
  ASSERT_EQ(opps.Count(), 1);
  TQVOpp *opp = opps.GetOpp(0);
  // The properties are filled by a call of their own after the list; the Budget case takes its
  // value from here.
  ASSERT_TRUE(fFiller->FillOppPropertyList(12, opp->Properties()));
  // The account number joins the contact key and the opportunity key, so contact 2 would give
  // 2-12. The Hobby code is empty here although the same contact gives Chess in a contact merge.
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
  // A row from an earlier fill: the two rows expected below show that FillFieldList() clears the
  // model first.
  tree.appendRow(new QStandardItem(QStringLiteral("stale")));
  TDMUU::FillFieldList(fFiller.get(), &tree);
  ASSERT_EQ(tree.rowCount(), 2);
  EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("Contact Information"));
  // Walks a path of display texts and gives the code of its last row.
  auto codeAt = [&tree](const QStringList &aPath) {
    // An invalid index stands for the root, so the walk starts at the top rows, and each row found
    // becomes the parent for the next text.
    QModelIndex parent;
    QModelIndex found;
    for (const QString &text : aPath) {
      found = QModelIndex();
      for (int r = 0; r < tree.rowCount(parent); ++r)
        if (tree.index(r, 0, parent).data().toString() == text)
          found = tree.index(r, 0, parent);
      // Names the text that was not found instead of giving an empty string, since empty is the
      // right answer for a group row.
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
  // The display text and the code differ here, so a code cannot be derived from the text shown in
  // the tree.
  EXPECT_EQ(codeAt({QStringLiteral("Opportunity Information"), QStringLiteral("Opportunity Est. Completion Date")}),
            QStringLiteral("{*Opportunity Est Date*}"));
  EXPECT_EQ(codeAt({QStringLiteral("Opportunity Information"), QStringLiteral("Opportunity Property Tabs"),
                    QStringLiteral("Deal"), QStringLiteral("Budget")}),
            QStringLiteral("{*4|10|||Opportunity:Deal:Budget*}"));
  // A group row gives no code.
  EXPECT_EQ(codeAt({contact, QStringLiteral("Phone")}), QString());

  const QStringList full = TDMUU::FullFieldList(fFiller.get());
  // The web site is the last fixed contact code, at 18, and the property codes follow from 19. A
  // new fixed code before them shifts both numbers.
  EXPECT_EQ(full.indexOf(QStringLiteral("{*Web Site*}")), 18);
  EXPECT_EQ(full.at(19), QStringLiteral("{*1|7|||Person:Extra:Hobby*}"));
  EXPECT_EQ(full.last(), QStringLiteral("{*4|10|||Opportunity:Deal:Budget*}"));
  QStringList used;
  // The lower-case {*city*} is not in the list, since codes are compared exactly, so two of the
  // three are collected.
  TDMUU::FillUsedList(used, full, QStringLiteral("Dear {*First Name*}, {*city*} {*Opportunity Key*}"));
  EXPECT_EQ(used, (QStringList{QStringLiteral("{*First Name*}"), QStringLiteral("{*Opportunity Key*}")}));
}

QV_INSTANTIATE_ENGINE_TEST(DMUUValues);

} // namespace
