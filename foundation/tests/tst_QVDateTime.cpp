#include "QVDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(QVDateTime, KnownDaysAndFractions)
{
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(2012, 10, 12, 12), 41194.5);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1899, 12, 29, 6), -1.25); // before the epoch the fraction counts forward
  EXPECT_EQ(QVDateTime::ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(QVDateTime, RoundTripsToTheMillisecond)
{
  const QDateTime cases[] = {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
                             QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
                             QDateTime(QDate(2099, 12, 31), QTime(12, 34, 56, 789))};
  for (const QDateTime &dt : cases) {
    SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
    EXPECT_EQ(QVDateTime::ToQDateTime(QVDateTime::FromQDateTime(dt)), dt);
  }
}

TEST(QVDateTime, FormatPatterns)
{
  const TDateTime v = QVDateTime::Encode(2012, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), v), QStringLiteral("2012-03-04 05:06:07.008"));
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("mm-dd-yyyy, hh:nn"), v), QStringLiteral("03-04-2012, 05:06"));
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("hh:mm d/m/yy"), v), QStringLiteral("05:06 4/3/12"));
}

TEST(QVDateTime, ParsesEngineTexts)
{
  const std::pair<const char *, QDateTime> cases[] = {
      {"2012-03-04 05:06:07", QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7))},
      {"2012-03-04T05:06:07.123456", QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7, 123))},
      {"2012-03-04", QDateTime(QDate(2012, 3, 4), QTime(0, 0))}};
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    TDateTime v = 0;
    ASSERT_TRUE(QVDateTime::ParseSQLText(QString::fromLatin1(text), v));
    EXPECT_EQ(QVDateTime::ToQDateTime(v), expected);
  }
  TDateTime v = 0;
  EXPECT_FALSE(QVDateTime::ParseSQLText(QStringLiteral("not a date"), v));
}

} // namespace
