#include "QVMainRegRdr.h"

#include <gtest/gtest.h>

TEST(QVSplitFilterSQL, SplitsAtTheFirstWhereOutsideLiteralsAndParentheses)
{
  const struct
  {
    const char *SQL, *From, *Where;
  } cases[] = {
      {"FROM QV_OPPORTUNITIES WHERE OO_STATUS = 'Open'", "FROM QV_OPPORTUNITIES ", "WHERE OO_STATUS = 'Open'"},
      {"FROM QV_OPPORTUNITIES where OO_KEY > 1", "FROM QV_OPPORTUNITIES ", "where OO_KEY > 1"},
      // A literal holding the word
      {"FROM (SELECT 'WHERE' AS X FROM QV_UTIL) T WHERE X = 'a'", "FROM (SELECT 'WHERE' AS X FROM QV_UTIL) T ",
       "WHERE X = 'a'"},
      // A subquery with its own WHERE
      {"FROM QV_OPPORTUNITIES JOIN (SELECT OO_KEY K FROM QV_OPPORTUNITIES WHERE OO_OS_KEY = 2) S ON S.K = OO_KEY "
       "WHERE OO_NA_KEY = 5",
       "FROM QV_OPPORTUNITIES JOIN (SELECT OO_KEY K FROM QV_OPPORTUNITIES WHERE OO_OS_KEY = 2) S ON S.K = OO_KEY ",
       "WHERE OO_NA_KEY = 5"},
      // A quoted doubled quote does not end the literal
      {"FROM T WHERE A = 'it''s WHERE'", "FROM T ", "WHERE A = 'it''s WHERE'"},
      {"FROM \"WHERE T\" WHERE A = 1", "FROM \"WHERE T\" ", "WHERE A = 1"},
      // A name containing the word is no keyword
      {"FROM NOWHERE_T WHERE_X", "FROM NOWHERE_T WHERE_X", ""},
      {"FROM QV_OPPORTUNITIES", "FROM QV_OPPORTUNITIES", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.SQL);
    QString from, where;
    QVSplitFilterSQL(QString::fromLatin1(c.SQL), from, where);
    EXPECT_EQ(from.toStdString(), c.From);
    EXPECT_EQ(where.toStdString(), c.Where);
  }
}
