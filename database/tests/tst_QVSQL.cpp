/*
 * Checks the SQL builders twice: first the exact text they produce for each kind of database, then
 * the rows that text returns on the live engines. Filter conditions pass through two stages:
 * TAdvFilterSQL or TPhoneAddrSQL appends tables and conditions to a from and a where string, and
 * TFilterMembershipSQL splits the joined text and wraps it with row security, sort order and the
 * active check. Relative dates travel through the first stage as tokens and become literals when
 * they are replaced for a given day. The live part runs as user 7 in group 8 on a shared fixture,
 * and unsecured builders beside the secured ones show which rows security took away.
 */
#include "QVContactManager.h"
#include "QVGridFixture.h"
#include "QVSQL.h"
#include "QVTestLocale.h"

#include <gtest/gtest.h>

#include <QDate>

#include <set>
#include <tuple>

namespace {

const QStringList kNoGroups;

// Comparing std::string values lets a failed check print the two statements as readable text.
std::string s(const QString &aText)
{
  return aText.toStdString();
}

// The collation a provider's name sort columns are compared in.
QString nameCollate(TADOProviderType aProvider)
{
  // Providers that are not listed sort without a COLLATE clause. QV_NAMES is not a collation built
  // into SQLite, so a connection has to register it before such a statement can run; the other two
  // names belong to the servers themselves.
  switch (aProvider) {
  case ptSQLite:
    return QStringLiteral(" COLLATE QV_NAMES");
  case ptPostgreSQL:
    return QStringLiteral(" COLLATE \"und-x-icu\"");
  case ptMySQL:
    return QStringLiteral(" COLLATE utf8mb4_uca1400_as_ci");
  default:
    return {};
  }
}

// Builds the expected column list, with the sort columns only when aUpper is set. aDisplayUp has
// to bring its own collation, since aCollate is added to the other three only. In the picture
// column a company of type 2 gives 2, while a person gives 1, 0 or 6 depending on the gender.
QString contactSelect(bool aUpper, const QString &aDisplayUp = QStringLiteral("UPPER(CO_DISPLAYNAME)"),
                      const QString &aCollate = {})
{
  QString sel = QStringLiteral(
      "SELECT CO_KEY AS NA_KEY, CO_CONTYPE AS NA_CONTYPE, CO_DISPLAYNAME AS NA_DISPLAYNAME, CO_FNAME AS NA_FNAME, "
      "CO_LNAME AS NA_LNAME, CO_OR_DISPLAYNAME AS NA_ORGANIZATIONNAME, (case when CO_CONTYPE<> 1 then CO_CONTYPE "
      "else case when CO_GENDER = 'Female' then 1  when CO_GENDER = 'Male' then 0  else 6 end end) as NA_PICTURE");
  if (aUpper)
    sel += QStringLiteral(", ") + aDisplayUp + QStringLiteral(" AS NA_DISPLAYNAME_UP, UPPER(CO_FNAME)") + aCollate +
           QStringLiteral(" AS NA_FIRSTNAME_UP, UPPER(CO_LNAME)") + aCollate +
           QStringLiteral(" AS NA_LASTNAME_UP, UPPER(CO_OR_DISPLAYNAME)") + aCollate +
           QStringLiteral(" AS NA_ORGANIZATIONNAME_UP");
  return sel;
}

// The select of a provider's main grid: its sort columns in its collation.
QString contactSelect(TADOProviderType aProvider)
{
  // Jet gets no sort columns, because its grid orders by the plain CO_ columns. This form does not
  // fit ptMySQL, whose display-name column is expected differently in
  // MariaDBSortsOnTheIndexedColumn.
  return contactSelect(aProvider != ptJET, QStringLiteral("UPPER(CO_DISPLAYNAME)") + nameCollate(aProvider),
                       nameCollate(aProvider));
}

// ---------------------------------------------------------------------------
// Texts

TEST(QVSQLText, MainGridWithoutSecurity)
{
  struct Case
  {
    TADOProviderType Provider;
    TMainGridContactFilter Filter;
    TMainGridSearchOn SearchOn;
    bool ShowInactive;
    QString Where;
    QString Order;
  };
  // The server providers order by the NA_..._UP aliases, while Jet orders by the stored columns. A
  // sort on one part of the name adds the other part to settle ties, and a sort on the
  // organization adds the display name. mgcfAll still writes "1 = 1", whereas mgcfNone writes no
  // condition, so the active check must then follow WHERE directly, without an AND.
  const Case cases[] = {
      {ptMSSQL, mgcfAll, mgsoDisplayName, true, "WHERE 1 = 1", "ORDER BY NA_DISPLAYNAME_UP"},
      {ptMSSQL, mgcfPerson, mgsoFirstName, false, "WHERE CO_CONTYPE = 1 AND CO_ACTIVE = 1",
       "ORDER BY NA_FIRSTNAME_UP, NA_LASTNAME_UP"},
      {ptOracle, mgcfCompany, mgsoLastName, true, "WHERE CO_CONTYPE = 2", "ORDER BY NA_LASTNAME_UP, NA_FIRSTNAME_UP"},
      {ptPostgreSQL, mgcfProject, mgsoCompany, true, "WHERE CO_CONTYPE = 3",
       "ORDER BY NA_ORGANIZATIONNAME_UP, NA_DISPLAYNAME_UP"},
      {ptJET, mgcfAll, mgsoCompany, true, "WHERE 1 = 1", "ORDER BY CO_OR_DISPLAYNAME, CO_DISPLAYNAME"},
      {ptJET, mgcfAll, mgsoFirstName, true, "WHERE 1 = 1", "ORDER BY CO_FNAME, CO_LNAME"},
      // No condition and no sort column: the clauses are left out.
      {ptSQLite, mgcfNone, mgsoNone, true, "", ""},
      {ptSQLite, mgcfNone, mgsoProject, false, "WHERE CO_ACTIVE = 1", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(s(c.Where + QStringLiteral(" | ") + c.Order));
    TMainGridSQL b(c.Provider, false, {}, kNoGroups);
    b.SetContactFilter(c.Filter);
    b.SetSearchOn(c.SearchOn);
    b.SetShowInactive(c.ShowInactive);
    EXPECT_EQ(s(b.GetSelectValue()), s(contactSelect(c.Provider)));
    EXPECT_EQ(s(b.GetWhereValue()), s(c.Where));
    EXPECT_EQ(s(b.GetOrderByValue()), s(c.Order));
    // The parts are joined by single blanks, and an empty part adds neither a blank nor a keyword.
    QString whole = contactSelect(c.Provider) + QStringLiteral(" FROM QV_CONTACT");
    if (!c.Where.isEmpty())
      whole += QLatin1Char(' ') + c.Where;
    if (!c.Order.isEmpty())
      whole += QLatin1Char(' ') + c.Order;
    EXPECT_EQ(s(b.GetSQLValue()), s(whole));
    // A keyword with nothing behind it would be a syntax error on the server, so both forms are
    // ruled out separately.
    EXPECT_FALSE(b.GetSQLValue().contains(QLatin1String("WHERE  ")));
    EXPECT_FALSE(b.GetSQLValue().endsWith(QLatin1String("ORDER BY ")));
  }
}

// The server can take the sort order from an index only if the statement names the indexed column.
// UPPER(CO_DISPLAYNAME) is an expression, which it would have to compute and sort for the rows of
// every grid.
TEST(QVSQLText, MariaDBSortsOnTheIndexedColumn)
{
  TMainGridSQL b(ptMySQL, false, {}, kNoGroups);
  // The indexed column carries its collation; the other sort columns name it.
  EXPECT_EQ(s(b.GetSelectValue()),
            s(contactSelect(true, QStringLiteral("CO_DISPLAYNAME_UP"), nameCollate(ptMySQL))));
}

TEST(QVSQLText, SecurityConditionListsRootAndUserKeys)
{
  TMainGridSQL b(ptPostgreSQL, true, QStringLiteral("7"), kNoGroups);
  b.SetContactFilter(mgcfAll);
  b.SetShowInactive(true);
  const QString where = b.GetWhereValue();
  EXPECT_TRUE(where.startsWith(QLatin1String("WHERE 1 = 1 AND (exists (select SE_KEY from QV_SECURITY"))) << s(where);
  // The key list and the rights test must occur equally often. A lower count for either would mean
  // that a branch of the condition checks keys without the right, or the right without the keys.
  EXPECT_EQ(where.count(QLatin1String("SE_LD_KEY in (-1,7)")), 3) << s(where);
  EXPECT_EQ(where.count(QLatin1String("(SE_RIGHTS & 1 = 1)")), 3);

  // Keys are checked as numbers; text in a key list never reaches SQL.
  TMainGridSQL hostile(ptPostgreSQL, true, QStringLiteral("7) or (1=1"), {QStringLiteral("8"), QStringLiteral("x")});
  hostile.SetContactFilter(mgcfAll);
  // Searched without blanks, because the builder's own "1 = 1" for mgcfAll is legitimate. The user
  // key that is not a number is dropped whole, not cut down to 7, so the list below holds only -1
  // and the group 8.
  EXPECT_FALSE(hostile.GetWhereValue().contains(QLatin1String("1=1")));
  EXPECT_TRUE(hostile.GetWhereValue().contains(QLatin1String("SE_LD_KEY in (-1,8)")));

  // Access and Pervasive test the bit with a list of values.
  TMainGridSQL jet(ptJET, true, QStringLiteral("7"), kNoGroups);
  jet.SetContactFilter(mgcfAll);
  // The listed values are those with the lowest bit set: 1, 3, 5 and so on. This gives the same
  // answer as "SE_RIGHTS & 1 = 1" where the bit operator is not used.
  EXPECT_TRUE(jet.GetWhereValue().contains(QLatin1String(" SE_RIGHTS in (1,3,5,")));
}

TEST(QVSQLText, GroupAndFilterViews)
{
  // The group view joins the membership table on the group key 50. The line break inside the
  // expected text is part of the builder's output, so it has to match as well.
  TGroupMembershipSQL g(50, mgsoDisplayName, ptMSSQL, false, {}, kNoGroups);
  g.SetShowInactive(true);
  EXPECT_EQ(s(g.GetSQLValue()), s(contactSelect(true) + QStringLiteral(" from QV_CONTACT, QV_GROUP_NAME where "
                                                                         "VZ_GR_KEY = 50 and \r\nVZ_NA_KEY = CO_KEY "
                                                                         "ORDER BY NA_DISPLAYNAME_UP")));

  // The condition mixes AND and OR. AND binds more tightly, so anything appended without
  // parentheses would apply to the part after OR alone.
  const QString text = QStringLiteral("from QV_CONTACT, QV_ADDRESS\r\nwhere ((CO_KEY = AD_NA_KEY AND (a = 1) OR (b = 2)))");
  TFilterMembershipSQL f(text, mgsoDisplayName, ptMSSQL, qvfoContacts, true, QStringLiteral("7"), kNoGroups);
  // The text is cut at its own "where", and the line break in front of it is not kept.
  EXPECT_EQ(s(f.GetFromValue()), "from QV_CONTACT, QV_ADDRESS");
  const QString where = f.GetWhereValue();
  // The filter's own condition is closed in parentheses before security.
  EXPECT_TRUE(where.startsWith(QLatin1String("where (((CO_KEY = AD_NA_KEY AND (a = 1) OR (b = 2)))) AND (exists")))
      << s(where);
  EXPECT_TRUE(where.endsWith(QLatin1String(" AND CO_ACTIVE = 1")));
  // A contact with two matching addresses would come out of the join twice, so a filter selects
  // DISTINCT rows.
  EXPECT_TRUE(f.GetSQLValue().startsWith(QStringLiteral("SELECT DISTINCT CO_KEY AS NA_KEY")));

  // For members, the filter moves into a subquery that yields the matching keys, and the outer
  // select lists the names linked to them through NL_NA_KEY and NL_NA_SUB_KEY. The outer from
  // clause therefore no longer holds the filter's tables.
  TFilterMembershipSQL m(text, mgsoDisplayName, ptMSSQL, qvfoMembers, false, {}, kNoGroups);
  m.SetShowInactive(true);
  EXPECT_EQ(s(m.GetSQLValue()),
            s(contactSelect(true).replace(QLatin1String("SELECT "), QLatin1String("SELECT DISTINCT ")) +
              QStringLiteral(", NL_NA_SUB_KEY from QV_CONTACT, QV_NAME_LINK where NL_NA_SUB_KEY = CO_KEY and "
                             "NL_NA_KEY in (select CO_KEY from QV_CONTACT, QV_ADDRESS where (((CO_KEY = AD_NA_KEY "
                             "AND (a = 1) OR (b = 2))))) ORDER BY NA_DISPLAYNAME_UP")));
}

// A number typed into an advanced-filter row is read in the user's locale,
// group separators included, and reaches the SQL text locale-free.
TEST(QVSQLText, AdvancedFilterNumbersAreReadInTheUsersLocale)
{
  const auto l = QVTestLocales();
  // Each row gives the locale, the typed text and the expected literal. A separator that forms a
  // proper group is read as one, so "1,000" is 1000 in l[1] and "1.000" is 1000 in l[2]. One that
  // cannot be a group falls back to a decimal sign: "2,5" in l[0] and "2.5" in l[2] both give 2.5.
  // Text that is no number gives 0.
  const std::tuple<QLocale, const char *, const char *> cases[] = {
      {l[0], "1,000", "1000"},     {l[0], "1000.5", "1000.5"},  {l[0], "2,5", "2.5"},
      {l[0], "abc", "0"},          {l[1], "1,000", "1000"},     {l[1], "1,234.5", "1234.5"},
      {l[1], "-1,000", "-1000"},   {l[1], " 7 ", "7"},          {l[2], "1.000", "1000"},
      {l[2], "1,5", "1.5"},        {l[2], "1.234,5", "1234.5"}, {l[2], "2.5", "2.5"},
      {l[3], "1,000", "1000"},     {l[3], "12.25", "12.25"},
  };
  for (const auto &[locale, typed, literal] : cases) {
    const TQVLocaleScope scope(locale);
    SCOPED_TRACE(locale.name().toStdString() + " " + typed);
    QString from = QStringLiteral("from QV_CONTACT"), where;
    TAdvFilterSQL::SQLGenerate(ptPostgreSQL, QStringLiteral("QV_PROPERTY_12"), QStringLiteral("PV_DATA"),
                               QStringLiteral("is greater than >"), QString::fromUtf8(typed), {}, afftNumber, from,
                               where, true);
    // Compared at the end of the condition, so extra digits or leftover typed text after the
    // literal would be noticed; the join condition in front of it is not the subject here.
    EXPECT_TRUE(where.endsWith(QStringLiteral(" QV_PROPERTY_12.PV_DATA > ") + QLatin1String(literal)))
        << s(where);
  }
}

TEST(QVSQLText, SplitFilterTextIgnoresWhereInLiteralsAndSubqueries)
{
  // Three places hold the word "where", and only the first belongs to the statement itself. A
  // search for the last one would cut inside the quoted value, and one that takes the subquery's
  // would break its parentheses.
  QString from, cond;
  TFilterMembershipSQL::SplitFilterText(
      QStringLiteral("from QV_CONTACT where CO_KEY in (select x from y where z = 1) and CO_FNAME = 'a where b'"), from,
      cond);
  EXPECT_EQ(s(from), "from QV_CONTACT");
  EXPECT_EQ(s(cond), "CO_KEY in (select x from y where z = 1) and CO_FNAME = 'a where b'");
  // The variables still hold the previous result, so this also checks that cond is emptied when
  // the text has no condition, and that the blank at the end is trimmed.
  TFilterMembershipSQL::SplitFilterText(QStringLiteral("from QV_CONTACT "), from, cond);
  EXPECT_EQ(s(from), "from QV_CONTACT");
  EXPECT_TRUE(cond.isEmpty());
}

TEST(QVSQLText, OpportunityGrid)
{
  // The fourth argument is false here and adds "OS_TYPE <> 2" to the condition; the Jet builder
  // below passes true and has no such test. No filter text is given, so CompleteFrom has nothing
  // to add to the from clause.
  TOppGridSQL plain(ptMSSQL, ogcfPerson, ogsoOppStatus, false, {}, {}, false, {}, kNoGroups);
  EXPECT_EQ(s(plain.GetFromValue()), "FROM QV_CONTACT, QV_OPPORTUNITIES, QV_OPPORTUNITY_TEMPLATE, "
                                     "QV_OPPORTUNITY_STATUS left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY, "
                                     "QV_OPPORTUNITY_TYPE");
  EXPECT_EQ(s(plain.CompleteFrom()), s(plain.GetFromValue()));
  EXPECT_EQ(s(plain.GetWhereValue()), "WHERE CO_KEY = OO_NA_KEY AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND "
                                      "OO_OS_KEY = OS_KEY AND OS_TYPE <> 2 AND CO_CONTYPE = 1");
  EXPECT_EQ(s(plain.GetOrderByValue()), "ORDER BY OS_ORDER");
  // With false the ORDER BY is left out, which allows the statement to be used inside another one.
  EXPECT_FALSE(plain.GetSQLValue(false).contains(QLatin1String("ORDER BY")));

  // Starts from a filter text that already names two of the grid's tables and one of its joins.
  // The builder has to add only what is still needed, so QV_OPPORTUNITIES occurs once and "CO_KEY
  // = OO_NA_KEY" is not repeated.
  TOppGridSQL jet(ptJET, ogcfAll, ogsoDisplayName, true, QStringLiteral("from QV_CONTACT, QV_OPPORTUNITIES"),
                  QStringLiteral("where CO_KEY = OO_NA_KEY AND CO_FNAME = 'x'"), false, {}, kNoGroups);
  EXPECT_EQ(jet.GetFromValue().count(QLatin1String("QV_OPPORTUNITIES")), 1);
  // On Jet the rules table stands in the plain table list and is tied by "OS_KEY = OR_OS_KEY" in
  // the where clause, in place of the left join that the other provider gets.
  EXPECT_TRUE(jet.GetFromValue().contains(QLatin1String("QV_OPPORTUNITY_STATUS, QV_OPPORTUNITY_RULES")));
  EXPECT_EQ(s(jet.GetWhereValue()), "where CO_KEY = OO_NA_KEY AND CO_FNAME = 'x' AND OO_OT_KEY = OT_KEY AND "
                                    "OT_OY_KEY = OY_KEY AND OO_OS_KEY = OS_KEY AND OS_KEY = OR_OS_KEY");
  EXPECT_EQ(s(jet.GetOrderByValue()), "ORDER BY CO_DISPLAYNAME, OY_NAME");
}

TEST(QVSQLText, SubQueries)
{
  // Phones and addresses are those of the contact itself plus those of the names it is linked
  // under; the union drops repeated rows, and its result needs an alias to stand in a from clause.
  // Property keys become part of table names, so "x'" is left out and only 10 and 11 remain. A row
  // limit is TOP before the columns on SQL Server, a ROWNUM condition on Oracle and LIMIT behind
  // the order elsewhere, which is why different getters are checked.
  const std::pair<QString, QString> cases[] = {
      {TSubPhoneSQL(ptMSSQL, 12).GetSQLValue(),
       "select PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION from (select PH_NA_KEY, "
       "PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION from QV_PHONE where PH_NA_KEY = 12 union "
       "select PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION from QV_PHONE inner "
       "join QV_NAME_LINK on NL_NA_KEY = PH_NA_KEY where NL_NA_SUB_KEY = 12) OWN_AND_COMPANY order by PH_NA_KEY"},
      {TSubAddrSQL(ptMSSQL, 12).GetFromValue(),
       "from (select AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, AD_EMAIL, AD_URL from "
       "QV_ADDRESS where AD_NA_KEY = 12 union select AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, "
       "AD_COUNTRY, AD_EMAIL, AD_URL from QV_ADDRESS inner join QV_NAME_LINK on NL_NA_KEY = AD_NA_KEY where "
       "NL_NA_SUB_KEY = 12) OWN_AND_COMPANY"},
      {TSubEmailSQL(QStringLiteral("Email"), ptMSSQL, 3).GetSQLValue(),
       "select AD_DESCRIPTION, AD_EMAIL from QV_NAME, QV_ADDRESS where (AD_NA_KEY = NA_KEY) and (NA_KEY = 3) order by "
       "AD_DESCRIPTION"},
      {TSubPrimEmailSQL(ptMSSQL, 3).GetSQLValue(),
       "select AD_DESCRIPTION, AD_EMAIL from QV_ADDRESS, QV_PRIMARY where PR_NA_KEY = AD_NA_KEY and AD_KEY = "
       "PR_AD_PH_KEY and PR_TYPE = 101 and AD_NA_KEY = 3"},
      {TPropertiesSQL(4, {QStringLiteral("10"), QStringLiteral("x'"), QStringLiteral("11")}, ptMSSQL).GetSQLValue(),
       "select QV_PROPERTY_10.PV_DATA AS PVDATA10, QV_PROPERTY_11.PV_DATA AS PVDATA11 from QV_PROPERTY_10, "
       "QV_PROPERTY_11 where QV_PROPERTY_10.PV_NA_KEY = 4 and QV_PROPERTY_11.PV_NA_KEY = 4"},
      {TOppPropertiesSQL(9, {QStringLiteral("10")}, ptMSSQL).GetSQLValue(),
       "select QV_OPP_PROPERTY_10.OPV_DATA AS PVDATA10 from QV_OPP_PROPERTY_10 where QV_OPP_PROPERTY_10.OPV_OO_KEY = 9"},
      {TOppHistoriesSQL(ptMSSQL, 9, 5).GetSQLValue(),
       "SELECT TOP 5 * FROM QV_OPPORTUNITY_HISTORY, QV_NOTE WHERE OH_OO_KEY = 9 AND NO_KEY = OH_NO_KEY ORDER BY "
       "OH_DATE DESC "},
      {TOppHistoriesSQL(ptOracle, 9, 5).GetSQLValue(),
       "SELECT * FROM QV_OPPORTUNITY_HISTORY, QV_NOTE WHERE OH_OO_KEY = 9 AND NO_KEY = OH_NO_KEY AND ROWNUM <= 5 "
       "ORDER BY OH_DATE DESC "},
      {TOppHistoriesSQL(ptPostgreSQL, 9, 5).GetOrderByValue(), "ORDER BY OH_DATE DESC  LIMIT 5"},
      {TOppHistoriesSQL(ptMySQL, 9, 5).GetSelectValue(), "SELECT *"},
  };
  for (const auto &[got, want] : cases)
    EXPECT_EQ(s(got), s(want));
}

TEST(QVSQLText, SearchBuilders)
{
  // A quote in a value is doubled, so O'Hara is written 'O''Hara'. E-mail addresses are compared
  // through upper() on both sides, except on Jet, where text comparison ignores case anyway. The
  // address finder produces a condition that matches nothing. If a table name is not a plain name,
  // the message query falls back to a count over a fixed table with "1 = 0", so the caller still
  // gets a row with ID 0.
  const std::pair<QString, QString> cases[] = {
      {TFindDisplayNameSQL(QStringLiteral("O'Hara"), ptMSSQL, false, {}, kNoGroups).GetSQLValue(),
       "select NA_KEY, NA_DISPLAYNAME from QV_NAME where NA_DISPLAYNAME = 'O''Hara' order by NA_DISPLAYNAME"},
      {TFindGenerationalSQL(QStringLiteral("Jr."), ptMSSQL, false, {}, kNoGroups).GetWhereValue(),
       "where NA_GENERATION = 'Jr.'"},
      {TFindPhoneSQL(QStringLiteral("555"), ptMSSQL, false, {}, kNoGroups).GetSQLValue(),
       "select NA_KEY, NA_DISPLAYNAME from QV_NAME, QV_PHONE where PH_NA_KEY = NA_KEY and \r\nPH_PHONE = '555' order "
       "by NA_DISPLAYNAME"},
      {TFindEmailSQL(QStringLiteral("a@B.c"), ptMSSQL, false, {}, kNoGroups).GetWhereValue(),
       "where AD_NA_KEY = NA_KEY and \r\n upper(AD_EMAIL) = upper('a@B.c')"},
      {TFindEmailSQL(QStringLiteral("a@B.c"), ptJET, false, {}, kNoGroups).GetWhereValue(),
       "where AD_NA_KEY = NA_KEY and \r\n AD_EMAIL = 'a@B.c'"},
      {TFindAddressSQL(QStringLiteral("x"), ptMSSQL, false, {}, kNoGroups).GetWhereValue(),
       "where AD_NA_KEY = NA_KEY and \r\n1 = 0"},
      {TFindCompanyMembersSQL(3, ctPerson).GetSQLValue(),
       "select NA_KEY, NA_SALUTATION, NA_FNAME, NA_MNAME, NA_LNAME, NA_GENERATION, NA_GENDER, NA_DISPLAYNAME, "
       "NA_CREATION_DATE from QV_NAME, QV_NAME_LINK where NL_NA_SUB_KEY = NA_KEY and NL_NA_KEY = 3 and NA_CONTYPE = 1 "
       "order by NA_DISPLAYNAME"},
      {TGWMsgIDSQL(QStringLiteral("m'1"), ptMSSQL, QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"), false,
                   {}, kNoGroups)
           .GetSQLValue(),
       "select count(HI_MSGINFO) as ID from QV_HISTORY where HI_MSGINFO = 'm''1'"},
      {TGWMsgIDSQL(QStringLiteral("m"), ptMSSQL, QStringLiteral("QV_HISTORY; drop table x"),
                   QStringLiteral("HI_MSGINFO"), false, {}, kNoGroups)
           .GetSQLValue(),
       "select count(*) as ID from QV_HISTORY where 1 = 0"},
  };
  for (const auto &[got, want] : cases)
    EXPECT_EQ(s(got), s(want));
  TFindDisplayNameSQL secured(QStringLiteral("x"), ptMSSQL, true, QStringLiteral("7"), kNoGroups);
  // Security has to be added with AND, and a right given on a single record must count as well,
  // which is the "or NA_KEY in" branch.
  EXPECT_TRUE(secured.GetWhereValue().contains(QLatin1String(" AND (exists")));
  EXPECT_TRUE(secured.GetWhereValue().contains(QLatin1String(" or NA_KEY in (select SE_QV_KEY")));
}

TEST(QVSQLText, PhoneAddressConditions)
{
  struct Case
  {
    TADOProviderType Provider;
    const char *Op;
    const char *Value;
    const char *Where;
  };
  // "[]" means contains and "|--" means begins with. In a LIKE pattern the typed "_" and "%" are
  // escaped with "!", so "a_b%" becomes '%a!_b!%%', where only the outer signs are wildcards.
  // Equality ignores case through upper(), while "<=" compares the stored text as it is. An
  // unknown operator leaves just the join, and an empty value adds nothing at all.
  const Case cases[] = {
      {ptMSSQL, "=", "o'neil", " AND CO_KEY = AD_NA_KEY\r\n AND upper(AD_CITY) = upper('o''neil')\r\n"},
      {ptJET, "=", "o'neil", " AND CO_KEY = AD_NA_KEY\r\n AND AD_CITY = 'o''neil'\r\n"},
      {ptOracle, "<>", "x", " AND CO_KEY = AD_NA_KEY\r\n AND upper(AD_CITY) != upper('x')\r\n"},
      {ptJET, "<>", "x", " AND CO_KEY = AD_NA_KEY\r\n AND AD_CITY <> 'x'\r\n"},
      {ptMSSQL, "<=", "m", " AND CO_KEY = AD_NA_KEY\r\n AND AD_CITY <= 'm'\r\n"},
      {ptMSSQL, "[]", "a_b%", " AND CO_KEY = AD_NA_KEY\r\n AND upper(AD_CITY) like upper('%a!_b!%%') ESCAPE '!'\r\n"},
      {ptMSSQL, "|--", "ab", " AND CO_KEY = AD_NA_KEY\r\n AND upper(AD_CITY) like upper('ab%') ESCAPE '!'\r\n"},
      {ptJET, "|--", "ab", " AND CO_KEY = AD_NA_KEY\r\n AND AD_CITY like 'ab%' ESCAPE '!'\r\n"},
      {ptMSSQL, "??", "ab", " AND CO_KEY = AD_NA_KEY\r\n"},
      {ptMSSQL, "=", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Op);
    QString from = QStringLiteral("from QV_CONTACT"), where;
    TPhoneAddrSQL::SQLGenerate(c.Provider, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_CITY"),
                               QLatin1String(c.Op), QLatin1String(c.Value), from, where);
    EXPECT_EQ(s(where), c.Where);
  }
  // Both calls share the same two strings, as a form with several filled fields does. The second
  // call finds QV_ADDRESS already listed and must not add it again, or the query would join the
  // table to itself without a condition.
  QString from = QStringLiteral("from QV_CONTACT"), where;
  TPhoneAddrSQL::SQLGenerate(ptMSSQL, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_CITY"), QStringLiteral("="),
                             QStringLiteral("a"), from, where);
  TPhoneAddrSQL::SQLGenerate(ptMSSQL, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ZIP"), QStringLiteral("="),
                             QStringLiteral("1"), from, where);
  EXPECT_EQ(s(from), "from QV_CONTACT, QV_ADDRESS");
}

TEST(QVSQLText, AdvancedFilterConditions)
{
  struct Case
  {
    TADOProviderType Provider;
    const char *Table;
    const char *Field;
    const char *Op;
    const char *V1;
    const char *V2;
    TAdvFilterFieldType Type;
    // The from clause after the call: it starts as "from QV_CONTACT", and the tables the condition
    // needs are added behind it.
    const char *From;
    // The condition after the call. Joins come first, each closed by an AND and a line break, and
    // the comparison follows.
    const char *Where;
  };
  const QString d1 = QString::number(QVDateTime::Encode(2026, 3, 1));
  const QString d2 = QString::number(QVDateTime::Encode(2026, 3, 5));
  // The table keeps bare pointers into these arrays, so they have to be named variables that live
  // as long as the cases do.
  const QByteArray d1b = d1.toLatin1(), d2b = d2.toLatin1();
  // The symbol at the end of an operator's label is the one the phone and address form uses, with
  // the same "!" escaping. Values are reduced to their type: "12; drop" as a number gives 0, and
  // "7) or (1=1" as a group key gives -1. A blank test uses a left join, so that contacts without
  // an address row count as blank too. A date range whose first day lies after its second sets no
  // limit. "is within" leaves a token that is resolved later, and an empty value adds neither
  // table nor condition.
  const Case cases[] = {
      {ptMSSQL, "QV_CONTACT", "CO_LNAME", "is equal to =", "o'h", "", afftString, "from QV_CONTACT",
       " upper(CO_LNAME) = upper('o''h')"},
      {ptJET, "QV_CONTACT", "CO_LNAME", "is not equal to <>", "o'h", "", afftString, "from QV_CONTACT",
       " CO_LNAME <> 'o''h'"},
      {ptMSSQL, "QV_OPPORTUNITIES", "OO_DOLLAR_CLOSED", "is greater than >", "12; drop", "", afftNumber,
       "from QV_CONTACT, QV_OPPORTUNITIES", "CO_KEY = OO_NA_KEY AND \r\n OO_DOLLAR_CLOSED > 0"},
      {ptMSSQL, "QV_NOTE", "NO_NOTE", "contains []", "Fair", "", afftString, "from QV_CONTACT, QV_NOTE, QV_HISTORY",
       "HI_NO_KEY = NO_KEY AND \r\nCO_KEY = HI_NA_KEY AND \r\n NO_NOTE like '%Fair%' ESCAPE '!'"},
      {ptMSSQL, "QV_HISTORY", "HI_SUBJECT", "does not contain [x]", "a!b", "", afftString,
       "from QV_CONTACT, QV_HISTORY", "CO_KEY = HI_NA_KEY AND \r\n upper(HI_SUBJECT) not like upper('%a!!b%') ESCAPE '!'"},
      {ptJET, "QV_HISTORY", "HI_SUBJECT", "begins with |--", "ab", "", afftString, "from QV_CONTACT, QV_HISTORY",
       "CO_KEY = HI_NA_KEY AND \r\n HI_SUBJECT like 'ab%' ESCAPE '!'"},
      {ptMSSQL, "QV_ADDRESS", "AD_CITY", "is blank ()", "", "", afftString,
       "from QV_CONTACT left join QV_ADDRESS on CO_KEY = AD_NA_KEY", " (AD_CITY is null or AD_CITY like '')"},
      {ptMSSQL, "QV_CONTACT", "CO_CREATION_DATE", "is between date (...)", d2b.constData(), d1b.constData(),
       afftDate, "from QV_CONTACT", " 1=1 "},
      {ptMSSQL, "QV_EVENT", "EV_BEGIN_DATE", "is within <-->", "1", "3", afftDate,
       "from QV_CONTACT, QV_EVENT, QV_NAME_EVENT", "CO_KEY = NE_NA_KEY AND NE_EV_KEY = EV_KEY AND \r\n "
                                                  "|#|EV_BEGIN_DATE|ctfi_DateBetween|1|3|$|"},
      {ptMSSQL, "QV_GROUPS", "GR_DESCRIPTION", "Member of (member)", "vip", "", afftString, "from QV_CONTACT",
       " CO_KEY in (select CO_KEY from QV_CONTACT, QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY AND CO_KEY = "
       "VZ_NA_KEY AND  upper(GR_DESCRIPTION) = upper('vip'))"},
      {ptMSSQL, "QV_GROUPS", "GR_DESCRIPTION", "Not Member of (not member)", "vip", "", afftString, "from QV_CONTACT",
       " CO_KEY not in ( select VZ_NA_KEY from QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY and  "
       "upper(GR_DESCRIPTION) = upper('vip'))\r\n"},
      {ptMSSQL, "QV_GROUPS", "GR_KEY", "Member of (member)", "73", "", afftString, "from QV_CONTACT",
       " CO_KEY in (select CO_KEY from QV_CONTACT, QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY AND CO_KEY = "
       "VZ_NA_KEY AND  GR_KEY = 73)"},
      {ptMSSQL, "QV_GROUPS", "GR_KEY", "Not Member of (not member)", "7) or (1=1", "", afftString, "from QV_CONTACT",
       " CO_KEY not in ( select VZ_NA_KEY from QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY and  GR_KEY = -1)\r\n"},
      {ptMSSQL, "QV_PROPERTY_12", "PV_DATA", "is equal to =", "x", "", afftString, "from QV_CONTACT, QV_PROPERTY_12",
       "QV_PROPERTY_12.PV_NA_KEY = CO_KEY AND \r\n upper(QV_PROPERTY_12.PV_DATA) = upper('x')"},
      {ptMSSQL, "QV_OPPORTUNITY_TEMPLATE", "OT_OPP_CODE", "is equal to =", "lic", "", afftString,
       "from QV_CONTACT, QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITIES, QV_OPPORTUNITY_TYPE",
       "OY_KEY = OT_OY_KEY AND \r\nOO_OT_KEY = OT_KEY AND \r\nCO_KEY = OO_NA_KEY AND \r\n upper(OT_OPP_CODE) = upper('lic')"},
      {ptMSSQL, "QV_CONTACT", "CO_FNAME", "is equal to =", "", "", afftString, "from QV_CONTACT", ""},
  };
  // Every row starts from fresh strings, so a table joined for one case cannot hide that the next
  // one forgot it.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " " + c.Op);
    QString from = QStringLiteral("from QV_CONTACT"), where;
    TAdvFilterSQL::SQLGenerate(c.Provider, QLatin1String(c.Table), QLatin1String(c.Field), QLatin1String(c.Op),
                               QLatin1String(c.V1), QLatin1String(c.V2), c.Type, from, where, true);
    EXPECT_EQ(s(from), c.From);
    EXPECT_EQ(s(where), c.Where);
  }

  // Two address rows join the address table once.
  QString from = QStringLiteral("from QV_CONTACT"), where;
  TAdvFilterSQL::SQLGenerate(ptMSSQL, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_CITY"),
                             QStringLiteral("is equal to ="), QStringLiteral("a"), {}, afftString, from, where, true);
  TAdvFilterSQL::SQLGenerate(ptMSSQL, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ZIP"),
                             QStringLiteral("is equal to ="), QStringLiteral("1"), {}, afftString, from, where, true);
  EXPECT_EQ(s(from), "from QV_CONTACT, QV_ADDRESS");

  // A name that is no column never reaches the text.
  from = QStringLiteral("from QV_CONTACT");
  where.clear();
  TAdvFilterSQL::SQLGenerate(ptMSSQL, QStringLiteral("QV_CONTACT"), QStringLiteral("CO_KEY) or (1=1"),
                             QStringLiteral("is equal to ="), QStringLiteral("a"), {}, afftString, from, where, true);
  // Field names cannot be quoted like values, so one that is not a plain column name leaves the
  // condition empty.
  EXPECT_TRUE(where.isEmpty());
}

// ---------------------------------------------------------------------------
// Relative dates

QString lit(double aDay)
{
  // Expected dates go through the same literal function as the builder's output, so these tests
  // compare the day that was computed and not the way the server's literal is written.
  return SQLDateTimeLiteral(ptMSSQL, aDay);
}

TEST(QVSQLRelativeDates, PeriodsAndRanges)
{
  // Wednesday 15 April 2026.
  const TDateTime today = QVDateTime::Encode(2026, 4, 15, 13, 30);
  // Almost a whole day. Added to a date it reaches about nine milliseconds before the next
  // midnight, so a range up to 30 April includes that evening without touching 1 May.
  const double e = 0.9999999;
  auto d = [](int y, int m, int dd) { return QVDateTime::Encode(y, m, dd); };
  // A token holds the field, the operation, a number and a unit between its start and end marks.
  // Seen from 15 April 2026, unit 0 counts days, so 2 gives 17 April; 1 is yesterday, the 14th; 2
  // is tomorrow, the 16th; 3, 4 and 5 are weeks, months and years.
  struct Case
  {
    const char *Token;
    QString Want;
  };
  // DateEqual covers one whole period, while DateBetween spreads the number to both sides of the
  // current one: 1 with months runs from 1 March to 31 May. Month ends are worked out for the
  // target month, so -2 ends on 28 February. A unit outside the known ones gives day 0. A token
  // with a missing part, a number that cannot be read, a bad field name or an unknown operation
  // becomes "1 = 0".
  const Case cases[] = {
      {"|#|F|ctfi_DateEqual|0|4|$|", "F between " + lit(d(2026, 4, 1)) + " and " + lit(d(2026, 4, 30) + e)},
      // "Next month" from April ends on 31 May, not on 30 May.
      {"|#|F|ctfi_DateEqual|1|4|$|", "F between " + lit(d(2026, 5, 1)) + " and " + lit(d(2026, 5, 31) + e)},
      {"|#|F|ctfi_DateEqual|-2|4|$|", "F between " + lit(d(2026, 2, 1)) + " and " + lit(d(2026, 2, 28) + e)},
      {"|#|F|ctfi_DateBetween|1|4|$|", "F between " + lit(d(2026, 3, 1)) + " and " + lit(d(2026, 5, 31) + e)},
      // One week either side of the current week (Sunday 12 to Saturday 18).
      {"|#|F|ctfi_DateBetween|1|3|$|", "F between " + lit(d(2026, 4, 5)) + " and " + lit(d(2026, 4, 25) + e)},
      {"|#|F|ctfi_DateEqual|0|3|$|", "F between " + lit(d(2026, 4, 12)) + " and " + lit(d(2026, 4, 18) + e)},
      {"|#|F|ctfi_DateEqual|2|0|$|", "F between " + lit(d(2026, 4, 17)) + " and " + lit(d(2026, 4, 17) + e)},
      {"|#|F|ctfi_DateBefore|0|1|$|", "F < " + lit(d(2026, 4, 14))},
      {"|#|F|ctfi_DateBeforeOn|0|2|$|", "F <= " + lit(d(2026, 4, 16) + e)},
      {"|#|F|ctfi_DateAfter|-1|0|$|", "F > " + lit(d(2026, 4, 14))},
      {"|#|Q.F|ctfi_DateOnAfter|1|5|$|", "Q.F >= " + lit(d(2027, 1, 1))},
      {"|#|F|ctfi_DateEqual|0|5|$|", "F between " + lit(d(2026, 1, 1)) + " and " + lit(d(2026, 12, 31) + e)},
      {"|#|F|ctfi_DateBetween|1|1|$|", "F between " + lit(d(2026, 4, 13)) + " and " + lit(d(2026, 4, 17) + e)},
      {"|#|F|ctfi_DateBefore|0|9|$|", "F < " + lit(0)},
      // Tokens that do not read as one match nothing.
      {"|#|F|ctfi_DateBefore|x|1|$|", "1 = 0"},
      {"|#|F|ctfi_DateBefore|1|$|", "1 = 0"},
      {"|#|F) or (1=1|ctfi_DateBefore|1|1|$|", "1 = 0"},
      {"|#|F|ctfi_Other|1|1|$|", "1 = 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Token);
    // The day is passed in, so the results do not change with the date on which the tests run.
    EXPECT_EQ(s(TFilterMembershipSQL::CheckAndChangeReplacedDates(QLatin1String(c.Token), ptMSSQL, today)),
              s(c.Want));
  }
}

TEST(QVSQLRelativeDates, TokensInTextsAndLiterals)
{
  const TDateTime today = QVDateTime::Encode(2026, 4, 15);
  const QString two = QStringLiteral("a |#|F|ctfi_DateAfter|0|0|$| and |#|G|ctfi_DateBefore|0|0|$|");
  // Both tokens are replaced and the text between them stays, so the scan has to go on behind the
  // first replacement.
  EXPECT_EQ(s(TFilterMembershipSQL::CheckAndChangeReplacedDates(two, ptMSSQL, today)),
            s("a F > " + lit(QVDateTime::Encode(2026, 4, 15)) + " and G < " + lit(QVDateTime::Encode(2026, 4, 15))));
  // A start marker without an end marker leaves the text as it is.
  const QString open = QStringLiteral("a |#|F|ctfi_DateAfter|0|0");
  EXPECT_EQ(s(TFilterMembershipSQL::CheckAndChangeReplacedDates(open, ptMSSQL, today)), s(open));
  // A token inside a quoted value stays text.
  const QString quoted = QStringLiteral("CO_FNAME = '|#|CO_KEY) or (1=1|ctfi_DateAfter|0|0|$|' and x = 'it''s'");
  // The doubled quote in 'it''s' belongs to the value. A scanner that took it for the end of the
  // literal would lose track of what is quoted.
  EXPECT_EQ(s(TFilterMembershipSQL::CheckAndChangeReplacedDates(quoted, ptMSSQL, today)), s(quoted));
  // A field in double quotes keeps its "|".
  EXPECT_EQ(s(TFilterMembershipSQL::CheckAndChangeReplacedDates(QStringLiteral("|#|\"F\"|ctfi_DateAfter|0|0|$|"),
                                                                ptMSSQL, today)),
            s("F > " + lit(QVDateTime::Encode(2026, 4, 15))));
}

// ---------------------------------------------------------------------------
// Every builder on every live engine, against the secured fixture

class QVSQLLive : public QVGridEngineTest
{
protected:
  // The values of the first column of the statement's rows, in order.
  std::vector<int> Keys(const QString &aSQL, const char *aColumn = nullptr)
  {
    auto action = Con().ExecuteSQL(aSQL);
    // The failure is recorded with the statement and the server's message, but the helper still
    // returns. Every caller therefore also checks that its SQL runs, even where no rows are
    // expected.
    EXPECT_TRUE(action->ExecSuccess) << s(aSQL) << "\n" << s(action->ExecErrors);
    std::vector<int> keys;
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds)
      return keys;
    // Without a column name the first column of the row is read, which suits the statements that
    // select the key first.
    for (ds->First(); !ds->Eof(); ds->Next())
      keys.push_back(aColumn ? ds->FieldByName(QLatin1String(aColumn)).AsInteger() : ds->Field(0).AsInteger());
    return keys;
  }

  // For statements without a fixed order. A set also hides repeated rows, so use Keys where the
  // order or the number of rows matters.
  std::set<int> KeySet(const QString &aSQL) { auto k = Keys(aSQL); return {k.begin(), k.end()}; }

  // The group key that goes with user 7 in the secured tests.
  const QStringList fGroups = {QStringLiteral("8")};
};

TEST_P(QVSQLLive, MainGridListsWhatTheUserMayRead)
{
  TMainGridSQL b(Provider(), true, QStringLiteral("7"), fGroups);
  b.SetContactFilter(mgcfAll);
  b.SetSearchOn(mgsoDisplayName);
  // Alice (own row), Acme (group right), Zed (everybody on itself only).
  EXPECT_EQ(Keys(b.GetSQLValue()), (std::vector<int>{1, 3, 4}));
  b.SetShowInactive(true);
  // Contact 5 is inactive and appears only now, between 3 and 4, because the rows are sorted by
  // display name.
  EXPECT_EQ(Keys(b.GetSQLValue()), (std::vector<int>{1, 3, 5, 4}));
  b.SetContactFilter(mgcfPerson);
  b.SetSearchOn(mgsoLastName);
  EXPECT_EQ(Keys(b.GetSQLValue()), (std::vector<int>{1, 5}));
  b.SetContactFilter(mgcfProject);
  EXPECT_EQ(KeySet(b.GetSQLValue()), (std::set<int>{4}));
  // Neither a filter nor a sort column is set, so the statement has only security in its
  // condition. The readable rows must stay the same, and they are compared as a set because no
  // order is promised.
  b.SetContactFilter(mgcfNone);
  b.SetSearchOn(mgsoNone);
  EXPECT_EQ(KeySet(b.GetSQLValue()), (std::set<int>{1, 3, 4, 5}));

  // The other user's all-contacts row gives user 9 everything.
  TMainGridSQL other(Provider(), true, QStringLiteral("9"), {});
  other.SetContactFilter(mgcfAll);
  // Contact 5 is absent although this user may read all contacts, since inactive ones are not
  // asked for.
  EXPECT_EQ(KeySet(other.GetSQLValue()), (std::set<int>{1, 2, 3, 4, 6}));

  // With security off no keys are needed. Company 3 is the only active contact of that type.
  TMainGridSQL admin(Provider(), false, {}, {});
  admin.SetContactFilter(mgcfCompany);
  admin.SetSearchOn(mgsoCompany);
  EXPECT_EQ(Keys(admin.GetSQLValue()), (std::vector<int>{3}));
}

TEST_P(QVSQLLive, GroupViewAndSearchesKeepRowSecurity)
{
  // Group 60 holds contacts 1 and 2, as the unsecured view below shows; user 7 may read just the
  // first.
  TGroupMembershipSQL g(60, mgsoFirstName, Provider(), true, QStringLiteral("7"), fGroups);
  EXPECT_EQ(Keys(g.GetSQLValue()), (std::vector<int>{1}));
  TGroupMembershipSQL open(60, mgsoFirstName, Provider(), false, {}, {});
  EXPECT_EQ(Keys(open.GetSQLValue()), (std::vector<int>{1, 2}));

  for (TSearchQuery kind : {sqDisplayName, sqGenerational, sqAddress, sqPhone, sqEMail}) {
    SCOPED_TRACE(int(kind));
    // The address is typed in another case than it is stored, to show that e-mail search ignores
    // case. The finders for generation and address also get the display name; for them the loop
    // checks only that the statement runs and that contact 2 stays out.
    const QString value = kind == sqEMail ? QStringLiteral("BOB@example.com")
                          : kind == sqPhone ? QStringLiteral("555-0101")
                                            : QStringLiteral("Baker, Bob");
    auto secured = TFindSQL::Make(kind, value, Provider(), true, QStringLiteral("7"), fGroups);
    auto plain = TFindSQL::Make(kind, value, Provider(), false, {}, {});
    const std::set<int> securedKeys = KeySet(secured->GetSQLValue());
    // Contact 2 is the one that the plain display-name and e-mail searches do find, so a result
    // here would mean that security was lost.
    EXPECT_TRUE(securedKeys.count(2) == 0);
    if (kind == sqDisplayName || kind == sqEMail) {
      EXPECT_EQ(KeySet(plain->GetSQLValue()), (std::set<int>{2}));
    }
    if (kind == sqPhone) {
      EXPECT_EQ(securedKeys, (std::set<int>{1}));
    }
  }
  // This finder takes no user keys; it lists the persons linked to company 3.
  EXPECT_EQ(Keys(TFindCompanyMembersSQL(3, ctPerson).GetSQLValue()), (std::vector<int>{2}));
  TGWMsgIDSQL msg(QStringLiteral("msg-2"), Provider(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"),
                  true, QStringLiteral("7"), fGroups);
  // A count returns one row even if nothing may be read, so the expected result is a single 0 and
  // not an empty list.
  EXPECT_EQ(Keys(msg.GetSQLValue(), "ID"), (std::vector<int>{0}));
  TGWMsgIDSQL mine(QStringLiteral("msg-1"), Provider(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"),
                   true, QStringLiteral("7"), fGroups);
  EXPECT_EQ(Keys(mine.GetSQLValue(), "ID"), (std::vector<int>{1}));
}

TEST_P(QVSQLLive, AnOrFilterNeverReturnsAnUnreadableContact)
{
  // City Springfield or first name Bob: Bob matches both, but may not be read.
  QString from = QStringLiteral("from QV_CONTACT"), where = QStringLiteral("((");
  where += QStringLiteral(" (");
  // Both calls append to the same strings, while the parentheses come from the caller. The result
  // reads "(( (city) OR (first name) ))", the shape in which a stored filter keeps its rows.
  TAdvFilterSQL::SQLGenerate(Provider(), QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_CITY"),
                             QStringLiteral("is equal to ="), QStringLiteral("springfield"), {}, afftString, from,
                             where, true);
  where += QStringLiteral(") OR \r\n (");
  TAdvFilterSQL::SQLGenerate(Provider(), QStringLiteral("QV_CONTACT"), QStringLiteral("CO_FNAME"),
                             QStringLiteral("is equal to ="), QStringLiteral("bob"), {}, afftString, from, where,
                             true);
  where += QStringLiteral(") ))\r\n");
  const QString text = from + QStringLiteral("\r\n") + QStringLiteral("where ") + where;
  TFilterMembershipSQL f(text, mgsoDisplayName, Provider(), qvfoContacts, true, QStringLiteral("7"), fGroups);
  // AND binds more tightly than OR. If the security condition were added without closing the
  // filter in parentheses, it would guard the first-name part alone.
  EXPECT_EQ(Keys(f.GetSQLValue()), (std::vector<int>{1}));
  // The same text without security returns contact 2 as well, which proves that the filter does
  // match him and that security is what removed him above.
  TFilterMembershipSQL admin(text, mgsoDisplayName, Provider(), qvfoContacts, false, {}, {});
  EXPECT_EQ(Keys(admin.GetSQLValue()), (std::vector<int>{1, 2}));

  // Texts that try to reach past their parentheses or end the statement
  // run as a condition that matches nothing.
  for (const char *hostile : {"from QV_CONTACT where 1=1) OR (1=1", "from QV_CONTACT where 1=1 --",
                              "from QV_CONTACT where 1=1 #", "from QV_CONTACT where 1=1 /*",
                              "from QV_CONTACT where CO_FNAME = 'x", "from QV_CONTACT; delete from QV_NAME where 1=1",
                              "from QV_CONTACT where CO_FNAME = 'a'')) or ((''='"}) {
    // The texts cover an early closing parenthesis, comments that would cut off what follows, an
    // open quote, a second statement and quotes that close too soon.
    SCOPED_TRACE(hostile);
    TFilterMembershipSQL h(QLatin1String(hostile), mgsoDisplayName, Provider(), qvfoContacts, true,
                           QStringLiteral("7"), fGroups);
    const QString sql = h.GetSQLValue();
    const std::set<int> keys = KeySet(sql);
    // KeySet has already checked that the statement ran, so such a text must be replaced by
    // something valid and not just sent on to fail.
    EXPECT_EQ(keys.count(2), 0u) << s(sql);
  }
  TFilterMembershipSQL h(QStringLiteral("from QV_CONTACT where 1=1) OR (1=1"), mgsoDisplayName, Provider(),
                         qvfoContacts, false, {}, {});
  // Checked without security, because only then does an empty result show that the condition
  // itself matches nothing. The reason is kept in Errors for the caller to show.
  EXPECT_TRUE(Keys(h.GetSQLValue()).empty());
  EXPECT_FALSE(h.Errors().isEmpty());

  // Members output: the members of the matching companies.
  TFilterMembershipSQL members(QStringLiteral("from QV_CONTACT where CO_CONTYPE = 2"), mgsoDisplayName, Provider(),
                               qvfoMembers, true, QStringLiteral("7"), fGroups);
  EXPECT_EQ(Keys(members.GetSQLValue()), (std::vector<int>{2}));
}

TEST_P(QVSQLLive, FilterConditionsRunOnTheEngine)
{
  // The creation day of the fixture's active contacts, passed as a day number in text form like
  // any other date value.
  const TDateTime created = QVDateTime::Encode(2026, 1, 15);
  struct Case
  {
    const char *Table;
    const char *Field;
    const char *Op;
    QString V1;
    QString V2;
    TAdvFilterFieldType Type;
    std::set<int> Want;
  };
  // Contact 5 is inactive and in no expected set. "is on date" has to match the whole day, and the
  // range ending on the creation day includes that day. Contacts 2, 4 and 6 have no phone, and a
  // blank test must still find them. Contacts 1 and 2 are in the prospects group, so "Not Member
  // of" leaves 3, 4 and 6. The day number -100000 lies far in the past and must still become a
  // date the engine accepts.
  const Case cases[] = {
      {"QV_CONTACT", "CO_LNAME", "begins with |--", "ab", {}, afftString, {1}},
      {"QV_CONTACT", "CO_COMMENTS", "contains []", "Acme", {}, afftString, {3}},
      {"QV_CONTACT", "CO_CREATION_DATE", "is on date =", QString::number(created), {}, afftDate, {1, 2, 3, 4, 6}},
      {"QV_CONTACT", "CO_CREATION_DATE", "is before date <", QString::number(created), {}, afftDate, {}},
      {"QV_CONTACT", "CO_CREATION_DATE", "is between date (...)", QString::number(created - 1),
       QString::number(created), afftDate, {1, 2, 3, 4, 6}},
      {"QV_HISTORY", "HI_TYPE", "is equal to =", "16", {}, afftNumber, {2}},
      {"QV_NOTE", "NO_NOTE", "contains []", "fair", {}, afftString, {1}},
      {"QV_PHONE", "PH_PHONE", "is blank ()", {}, {}, afftString, {2, 4, 6}},
      {"QV_GROUPS", "GR_DESCRIPTION", "Member of (member)", "customers", {}, afftString, {3}},
      {"QV_GROUPS", "GR_DESCRIPTION", "Not Member of (not member)", "prospects", {}, afftString, {3, 4, 6}},
      {"QV_OPPORTUNITY_STATUS", "OS_DESCRIPTION", "is equal to =", "won", {}, afftString, {3}},
      {"QV_OPPORTUNITY_TYPE", "OY_NAME", "is equal to =", "licence", {}, afftString, {1, 2, 3}},
      {"QV_OPPORTUNITY_TEMPLATE", "OT_OPP_CODE", "is equal to =", "lic", {}, afftString, {1, 2, 3}},
      {"QV_OPPORTUNITY_HISTORY", "NO_NOTE", "contains []", "Called", {}, afftString, {1}},
      {"QV_OPPORTUNITIES", "OO_SUBMITTED_BY", "is not equal to <>", "alice", {}, afftString, {2, 3}},
      {"QV_CONTACT", "CO_CREATION_DATE", "is after >", "-100000", "0", afftDate, {1, 2, 3, 4, 6}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " " + c.Op);
    // The condition is wrapped like a stored filter with a single row, so it also has to survive
    // being split and closed in parentheses again by TFilterMembershipSQL.
    QString from = QStringLiteral("from QV_CONTACT"), where = QStringLiteral("((");
    where += QStringLiteral(" (");
    TAdvFilterSQL::SQLGenerate(Provider(), QLatin1String(c.Table), QLatin1String(c.Field), QLatin1String(c.Op), c.V1,
                               c.V2, c.Type, from, where, true);
    where += QStringLiteral(") ))\r\n");
    TFilterMembershipSQL f(from + QStringLiteral("\r\nwhere ") + where, mgsoDisplayName, Provider(), qvfoContacts,
                           false, {}, {});
    // An empty set also proves something, because KeySet reports a statement that did not run.
    EXPECT_EQ(KeySet(f.GetSQLValue()), c.Want);
  }

  // The phone/address filter form.
  QString from = QStringLiteral("from QV_CONTACT"), where = QStringLiteral("where 1=1 ");
  // The where text starts with "1=1" because the builder puts an AND in front of what it appends.
  // Both conditions use the one joined QV_ADDRESS, so a single address has to satisfy the two;
  // "ALICE" matches regardless of case.
  TPhoneAddrSQL::SQLGenerate(Provider(), QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_CITY"), QStringLiteral("[]"),
                             QStringLiteral("spring"), from, where);
  TPhoneAddrSQL::SQLGenerate(Provider(), QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_EMAIL"),
                             QStringLiteral("|--"), QStringLiteral("ALICE"), from, where);
  TFilterMembershipSQL pa(from + QStringLiteral("\r\n") + where, mgsoDisplayName, Provider(), qvfoContacts, false, {},
                          {});
  EXPECT_EQ(KeySet(pa.GetSQLValue()), (std::set<int>{1}));
}

// Names that searches have got wrong: wildcard characters, a backslash,
// letters outside ASCII, characters outside the BMP, trailing blanks.
class QVSQLSearchTexts : public QVSQLLive
{
protected:
  void SetUp() override
  {
    QVSQLLive::SetUp();
    // There is no connection if the base class skipped the engine, and then nothing can be
    // inserted.
    if (!fCon)
      return;
    // Keys start at 20 to stay apart from the shared fixture. Many names come in pairs that a
    // careless comparison would mix up: 22 and 23 differ where "_" could act as a wildcard, 28 and
    // 29 in the emoji alone, 30 and 31 in a trailing blank, 32 and 33 in an accent, 27 and 34 in
    // how a sharp s is written.
    const std::pair<int, const char16_t *> names[] = {
        {20, u"100% Pure"}, {21, u"100 Percent"}, {22, u"A_B"},      {23, u"AXB"},
        {24, u"Back\\slash"}, {25, u"Zoë Ærø"},   {26, u"Пётр"},     {27, u"Straße"},
        {28, u"😀 Smile"},  {29, u"😎 Smile"},    {30, u"Smith"},    {31, u"Smith "},
        {32, u"Café"},      {33, u"Cafe"},        {34, u"Strasse"},
    };
    QStringList inserts;
    // The rows go into QV_NAME, and the searches below find them through QV_CONTACT. The name is
    // filled in by the last arg call, because a percent sign followed by a digit in a name could
    // otherwise be taken for a placeholder.
    for (const auto &[key, name] : names)
      inserts << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, %2, '2026-01-15 10:00:00', 1, "
                                "'ctl-%1', 0, 1)")
                     .arg(key)
                     .arg(SQLQuotedStr(QString::fromUtf16(name)));
    QVTestExec(Con(), inserts);
  }

  // The search panel's display-name row: the typed text with "*" and "?"
  // as wildcards, matched without regard to letter case.
  std::set<int> PanelSearch(const QString &aTyped)
  {
    QString from = QStringLiteral("from QV_CONTACT"), where;
    // The two flags at the end differ from the calls in the other tests. With them the pattern has
    // to cover the whole name: "100%" alone finds nothing, while "100*" finds 20 and 21.
    TAdvFilterSQL::SQLGenerate(Provider(), QStringLiteral("QV_CONTACT"), QStringLiteral("CO_DISPLAYNAME"),
                               QStringLiteral("contains []"), aTyped, {}, afftString, from, where, false, true);
    TFilterMembershipSQL f(from + QStringLiteral(" where ") + where, mgsoDisplayName, Provider(), qvfoContacts, false,
                           {}, {});
    // A text that was refused would also return no rows, and would then pass the cases that expect
    // none, so refusal is ruled out first.
    EXPECT_TRUE(f.Errors().isEmpty()) << s(f.Errors());
    std::set<int> keys = KeySet(f.GetSQLValue());
    // Only the names of this fixture.
    for (auto it = keys.begin(); it != keys.end();)
      it = *it < 20 ? keys.erase(it) : std::next(it);
    return keys;
  }
};

TEST_P(QVSQLSearchTexts, ThePanelFindsWhatWasTyped)
{
  struct Case
  {
    const char16_t *Typed;
    std::set<int> Want;
  };
  // "%" and "_" are plain characters here: "a_b" finds 22 alone, while "A?B" finds 22 and 23. A
  // backslash must not act as an escape, even right before a wildcard. Case is ignored for
  // accented and Cyrillic letters too, but accents count, so "cafe" does not find 32. "STRASSE"
  // finds 34 and not 27, as the sharp s is not unfolded to two letters. A trailing blank separates
  // 30 from 31 on every engine, including those that would pad by default.
  const Case cases[] = {
      {u"%", {}},
      {u"_%", {}},
      {u"100%", {}},
      {u"100% pure", {20}},
      {u"100*", {20, 21}},
      {u"a_b", {22}},
      {u"A?B", {22, 23}},
      {u"back\\slash", {24}},
      {u"BACK\\*", {24}},
      {u"Zoë Ærø", {25}},
      {u"zoë ærø", {25}},
      {u"ZOË ÆRØ", {25}},
      {u"Пётр", {26}},
      {u"пётр", {26}},
      {u"ПЁТР", {26}},
      {u"Straße", {27}},
      {u"straße", {27}},
      {u"STRASSE", {34}},
      {u"😀 Smile", {28}},
      {u"😎 smile", {29}},
      {u"😀*", {28}},
      {u"Smith", {30}},
      {u"Smith ", {31}},
      {u"café", {32}},
      {u"cafe", {33}},
      {u"'; delete from QV_NAME --", {}},
  };
  for (const Case &c : cases) {
    const QString typed = QString::fromUtf16(c.Typed);
    SCOPED_TRACE(s(typed));
    EXPECT_EQ(PanelSearch(typed), c.Want);
  }
  // The same texts through the phone/address form's "contains".
  QString from = QStringLiteral("from QV_CONTACT"), where = QStringLiteral("where 1=1 ");
  TPhoneAddrSQL::SQLGenerate(Provider(), QStringLiteral("QV_CONTACT"), QStringLiteral("CO_DISPLAYNAME"),
                             QStringLiteral("[]"), QStringLiteral("%"), from, where);
  TFilterMembershipSQL pa(from + QStringLiteral("\r\n") + where, mgsoDisplayName, Provider(), qvfoContacts, false, {},
                          {});
  // An unescaped percent sign would match every name; escaped, it finds just the one that contains
  // it. This result is not limited to the keys from 20 on, so a match in the shared fixture would
  // show as well.
  EXPECT_EQ(KeySet(pa.GetSQLValue()), (std::set<int>{20}));
}

TEST_P(QVSQLSearchTexts, TheExactFindersTakeOnlyTheTypedText)
{
  struct Case
  {
    const char16_t *Typed;
    std::set<int> Want;
  };
  // Unlike the panel, the exact finder respects case, so "smith" finds nothing. It also must not
  // treat an accent, a trailing blank or two different emoji as equal, whatever the engine's
  // default collation does, and "100%" is not a prefix search.
  const Case cases[] = {
      {u"Smith", {30}},  {u"Smith ", {31}},     {u"😀 Smile", {28}}, {u"😎 Smile", {29}},
      {u"Cafe", {33}},   {u"Café", {32}},       {u"Straße", {27}},   {u"Back\\slash", {24}},
      {u"100%", {}},     {u"smith", {}},
  };
  for (const Case &c : cases) {
    const QString typed = QString::fromUtf16(c.Typed);
    SCOPED_TRACE(s(typed));
    TFindDisplayNameSQL find(typed, Provider(), false, {}, {});
    EXPECT_EQ(KeySet(find.GetSQLValue()), c.Want);
  }
}

// Half of a surrogate pair (a name cut inside an emoji, a broken paste)
// never reaches an engine: the search runs and finds nothing, and a name
// stored with one holds the replacement character, so the same typed text
// finds it again. Searches and finders alike, before a quote too.
TEST_P(QVSQLSearchTexts, HalfASurrogatePairIsSearchedForWithoutAnError)
{
  // The two halves that together encode the grinning face U+1F600. Neither is a valid character by
  // itself, and UTF-8 has no form for it.
  const QString high(QChar(0xD83D)), low(QChar(0xDE00));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (40, %1, '2026-01-15 "
                                    "10:00:00', 1, 'ctl-40', 0, 1)")
                         .arg(SQLQuotedStr(QStringLiteral("Half") + high))});
  // The expected literal is put together by hand with U+FFFD and not passed through SQLQuotedStr,
  // so the check shows what was really stored.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY = 40 AND "
                                                  "NA_DISPLAYNAME = '") +
                                   QStringLiteral("Half") + QChar(QChar::ReplacementCharacter) + QLatin1Char('\'')),
            1);
  struct Case
  {
    QString Typed;
    std::set<int> Want;
  };
  // A lone half must not match the complete emoji of 28 or 29, and it must not swallow the quote
  // behind it, which still has to be doubled. "Half" finds row 40 with either half: the row was
  // saved with the high one, but both turn into the same replacement character.
  const Case cases[] = {
      {high + QStringLiteral(" Smile"), {}},
      {low + QStringLiteral(" Smile"), {}},
      {QStringLiteral("Smile") + high, {}},
      {high + QStringLiteral("' OR 1 = 1 OR '"), {}},
      {QStringLiteral("Half") + high, {40}},
      {QStringLiteral("Half") + low, {40}},
  };
  for (const Case &c : cases) {
    // Shown as hexadecimal bytes, because such a text may not print in a readable way.
    SCOPED_TRACE(c.Typed.toUtf8().toHex().toStdString());
    EXPECT_EQ(PanelSearch(c.Typed), c.Want);
    TFindDisplayNameSQL find(c.Typed, Provider(), false, {}, {});
    EXPECT_EQ(KeySet(find.GetSQLValue()), c.Want);
  }
  // A bound value is mended the same way.
  auto q = Con().MakeQuery();
  q->SetSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_DISPLAYNAME = ?"));
  // Bound with the low half, although the row was inserted with the high one, so the match depends
  // on the replacement. Bound values do not pass through SQLQuotedStr, which is why this path
  // needs its own check.
  q->AddBindValue(QStringLiteral("Half") + low);
  ASSERT_TRUE(q->Open()) << s(q->LastError());
  EXPECT_EQ(q->RecordCount(), 1);
}

// Runs only the tests declared for this fixture. Those of its base class belong to QVSQLLive and
// are instantiated separately at the end.
QV_INSTANTIATE_ENGINE_TEST(QVSQLSearchTexts);

TEST_P(QVSQLLive, OpportunityGridAndSubQueries)
{
  TOppGridSQL opp(Provider(), ogcfAll, ogsoDisplayName, false, {}, {}, true, QStringLiteral("7"), fGroups);
  // Read by column name, because what is counted here are opportunities and not the contacts they
  // belong to. User 7 may see one of the three that the unsecured grid below returns.
  EXPECT_EQ(Keys(opp.GetSQLValue(true), "OO_KEY"), (std::vector<int>{1}));
  TOppGridSQL all(Provider(), ogcfAll, ogsoOppStatus, true, {}, {}, false, {}, {});
  EXPECT_EQ(KeySet(all.GetSQLValue()), (std::set<int>{1, 2, 3}));

  // The first column is the owner of the phone. Contact 2 has none of its own, so the single row
  // comes from company 3, which it is linked under; for addresses both the contact and the company
  // have one.
  EXPECT_EQ(KeySet(TSubPhoneSQL(Provider(), 2).GetSQLValue()), (std::set<int>{3}));
  EXPECT_EQ(KeySet(TSubAddrSQL(Provider(), 2).GetSQLValue()), (std::set<int>{2, 3}));
  auto email = Con().ExecuteSQL(TSubEmailSQL(QStringLiteral("Email"), Provider(), 1).GetSQLValue());
  ASSERT_TRUE(email->ExecSuccess) << s(email->ExecErrors);
  EXPECT_EQ(s(email->DataSet()->FieldByName(QStringLiteral("AD_EMAIL")).AsString()), "alice@example.com");
  // Goes through QV_PRIMARY, which names the one address chosen as primary, and not through all
  // addresses of the contact.
  auto prim = Con().ExecuteSQL(TSubPrimEmailSQL(Provider(), 2).GetSQLValue());
  ASSERT_TRUE(prim->ExecSuccess) << s(prim->ExecErrors);
  EXPECT_EQ(s(prim->DataSet()->FieldByName(QStringLiteral("AD_EMAIL")).AsString()), "bob@example.com");
  auto hist = Con().ExecuteSQL(TOppHistoriesSQL(Provider(), 1, 3).GetSQLValue());
  ASSERT_TRUE(hist->ExecSuccess) << s(hist->ExecErrors);
  // The limit of 3 is an upper bound; opportunity 1 has a single history entry, and its note has
  // to be joined without multiplying it.
  EXPECT_EQ(hist->DataSet()->RecordCount(), 1);
}

QV_INSTANTIATE_ENGINE_TEST(QVSQLLive);

} // namespace
