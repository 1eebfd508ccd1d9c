// The opportunity grid's statement and its delete command, on every
// engine: completed opportunities, the e-mail narrowing (addresses are
// compared whole, never as patterns) and deleting with the Modify check.

#include "OppGridRules.h"
#include "QVOppFixture.h"

#include <algorithm>

namespace
{

class OppGridRulesTest : public QVOppEngineTest
{
protected:
  QStringList keys(const TOppGridQuerySpec &aSpec)
  {
    QStringList out =
        Column(QStringLiteral("SELECT OO_KEY FROM (") + TOppGridRules::BuildStatement(aSpec).Unordered +
               QStringLiteral(") QV_T"));
    std::sort(out.begin(), out.end());
    out.removeDuplicates();
    return out;
  }
  TOppGridQuerySpec spec(bool aShowCompleted = false, const QString &aEmails = {})
  {
    TOppGridQuerySpec s;
    s.Provider = NewCon().ProviderType();
    s.ShowCompleted = aShowCompleted;
    s.EIEmail = aEmails;
    s.Today = QVDateTime::Now();
    return s;
  }
};

} // namespace

TEST(OppGridRules, AnAddressIsALiteralComparedWhole)
{
  EXPECT_EQ(TOppGridRules::EmailCondition(QStringLiteral(" O'Hara@X.com, j_smith@x.com")),
            QStringLiteral(" AND ( LOWER(AD_EMAIL) = 'o''hara@x.com' OR LOWER(AD_EMAIL) = 'j_smith@x.com')"));
  EXPECT_FALSE(TOppGridRules::EmailCondition(QStringLiteral("a%@x.com")).contains(QStringLiteral("LIKE")));
}

TEST_P(OppGridRulesTest, CompletedOpportunitiesShowOnlyWhenAsked)
{
  EXPECT_EQ(keys(spec(false)), (QStringList{"951", "952", "953", "955"}));
  EXPECT_EQ(keys(spec(true)), (QStringList{"951", "952", "953", "954", "955"}));
}

TEST_P(OppGridRulesTest, TheEmailNarrowingMatchesWholeAddressesIgnoringCase)
{
  struct TCase
  {
    const char *Emails;
    QStringList Keys;
  };
  const TCase cases[] = {
      // The quote is part of the address and cannot end the literal.
      {"o'hara@x.com", {"951", "954"}},
      // "_" is no wildcard: the address of Jas Smith is not matched.
      {"j_smith@x.com", {}},
      {"j%@x.com", {}},
      // Case aside; a member's address brings its organisation's too.
      {"JASMITH@X.COM", {"952", "955"}},
      {"nobody@x.com, o'hara@x.com", {"951", "954"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Emails);
    EXPECT_EQ(keys(spec(true, QString::fromUtf8(c.Emails))), c.Keys);
  }
}

TEST_P(OppGridRulesTest, TheOrderOfTheUnionHoldsForPaging)
{
  TOppGridQuerySpec s = spec(true, QStringLiteral("jasmith@x.com"));
  s.SearchOn = ogsoDisplayName;
  const TOppGridStatement st = TOppGridRules::BuildStatement(s);
  EXPECT_EQ(Column(st.SQL().replace(QStringLiteral("SELECT * FROM"), QStringLiteral("SELECT OO_KEY FROM"))),
            (QStringList{"955", "952"}));
}

TEST_P(OppGridRulesTest, DeletingSkipsAndNamesWhatTheUserMayNotModify)
{
  Secured(true);
  Rights->ReadOnlyRows = {QStringLiteral("QV_NAME903")};
  const QList<TOppGridRow> rows{{901, 951, "O'Hara, Olivia", "Licence"},
                                {903, 952, "Smith, Jas", "Licence"},
                                {904, 953, "Quinn, Pat", "Licence"}};
  QStringList refused;
  const int deleted =
      TOppGridRules::DeleteOpps(*Filler, rows, [&](const TOppGridRow &aRow) { refused << aRow.DisplayName; });
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(refused, QStringList{"Smith, Jas"});
  EXPECT_EQ(Column(QStringLiteral("SELECT OO_KEY FROM QV_OPPORTUNITIES ORDER BY OO_KEY")),
            (QStringList{"952", "954", "955"}));
}

QV_INSTANTIATE_ENGINE_TEST(OppGridRulesTest);
