/*
 * Checks the SQL and colour helpers in two ways: as plain text against the exact literal expected
 * for each provider, and by sending such literals to real engines and reading the values back. The
 * text tests need no database, but two of them change the process-wide locale and must put it back
 * for the tests that follow. LiteralsLive builds a small table for each test and compares what a
 * query returns with the value that went in.
 */
#include "QVContactManager.h"
#include "QVTestEngines.h"
#include "QVTestLocale.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <string>

namespace {

TEST(SQLQuotedStr, DoublesQuotes)
{
  // Each quote is doubled and one is put at either end, so two quotes become six. A backslash
  // passes through unchanged: a\'b gives 'a\''b'.
  const std::pair<const char *, const char *> cases[] = {
      {"O'Neil", "'O''Neil'"}, {"''", "''''''"}, {"", "''"}, {"plain", "'plain'"}, {"a\\'b", "'a\\''b'"}};
  for (const auto &[in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(SQLQuotedStr(QString::fromLatin1(in)), QString::fromLatin1(out));
  }
}

TEST(SQLDateTimeLiteral, PerProvider)
{
  const TDateTime v = QVDateTime::Encode(2012, 10, 12, 14, 30, 59);
  const std::pair<TADOProviderType, const char *> cases[] = {
      {ptOracle, "TO_DATE('10-12-2012, 14:30:59','MM-DD-YYYY, HH24:MI:SS','NLS_DATE_LANGUAGE = American')"},
      {ptPostgreSQL, "TO_TIMESTAMP('10-12-2012, 14:30:59','MM-DD-YYYY, HH24:MI:SS')"},
      {ptMySQL, "'2012-10-12 14:30:59'"},
      {ptSQLite, "'2012-10-12 14:30:59'"},
      {ptDb2, "'2012-10-12 14:30:59'"},
      {ptSybase, "'2012-10-12 14:30:59'"},
      {ptPervasive, "'2012-10-12 14:30:59'"},
      {ptUnknownProvider, "'2012-10-12 14:30:59'"},
      {ptACE, "'2012-10-12 14:30:59'"},
  };
  for (const auto &[type, expected] : cases) {
    SCOPED_TRACE(int(type));
    EXPECT_EQ(SQLDateTimeLiteral(type, v).toStdString(), expected);
  }
  // SQL Server counts days from 1900-01-01, a TDateTime from 1899-12-30, so two days come off:
  // 41196.5 is written as 41194.5. Jet takes the number as it is.
  EXPECT_EQ(SQLDateTimeLiteral(ptMSSQL, 41196.5), QStringLiteral(" cast(4.11945000000000E+0004 as datetime)"));
  EXPECT_EQ(SQLDateTimeLiteral(ptJET, 41194.5), QStringLiteral(" 4.11945000000000E+0004 "));
}

TEST(SQLDateTimeLiteral, SeparatorsDoNotFollowTheRegionalSettings)
{
  // A default-built QLocale copies the current default. EXPECT goes on after a failure, so the
  // restore at the end is reached.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland)); // "." as time separator, "," as decimal
  const TDateTime v = QVDateTime::Encode(2012, 10, 12, 14, 30, 59);
  EXPECT_EQ(SQLDateTimeLiteral(ptMySQL, v), QStringLiteral("'2012-10-12 14:30:59'"));
  EXPECT_EQ(SQLDateTimeLiteral(ptJET, 41194.5), QStringLiteral(" 4.11945000000000E+0004 "));
  QLocale::setDefault(saved);
}

TEST(SQLExponentNumber, FifteenDigitsAndAFourDigitExponent)
{
  // Fifteen digits are one before the point and fourteen after it; 0.25 is 2.5 times ten to the
  // power -1, hence E-0001.
  EXPECT_EQ(SQLExponentNumber(41194.5), QStringLiteral("4.11945000000000E+0004"));
  EXPECT_EQ(SQLExponentNumber(0.25), QStringLiteral("2.50000000000000E-0001"));
  EXPECT_EQ(SQLExponentNumber(-2), QStringLiteral("-2.00000000000000E+0000"));
}

// Under a German desktop, for Qt and the C library alike, the number keeps
// its decimal point and exponent form.
TEST(SQLExponentNumber, IsLocaleFreeUnderAGermanDesktop)
{
  // setlocale returns a pointer into storage that a later call may overwrite, hence the copy.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  {
    const TQVLocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SQLExponentNumber(7), QStringLiteral("7.00000000000000E+0000"));
    EXPECT_EQ(SQLExponentNumber(1234.5), QStringLiteral("1.23450000000000E+0003"));
    EXPECT_EQ(SQLExponentNumber(-0.000125), QStringLiteral("-1.25000000000000E-0004"));
  }
  std::setlocale(LC_ALL, savedC.c_str());
  // Reported after both locales are restored. Without the German C locale the checks above have
  // covered Qt alone, so its absence fails the test.
  EXPECT_TRUE(german) << "the de_DE.UTF-8 locale is not installed";
}

TEST(SQLCurrentTimestamp, PerProvider)
{
  const std::pair<TADOProviderType, const char *> cases[] = {
      {ptOracle, "sysdate"},        {ptMSSQL, "GETDATE()"},   {ptSybase, "GETDATE()"},
      {ptDb2, "CURRENT_TIMESTAMP"}, {ptPervasive, "NOW()"},   {ptJET, "NOW()"},
      {ptMySQL, "NOW()"},           {ptACE, "NOW()"},         {ptPostgreSQL, "current_timestamp"},
      {ptUnknownProvider, ""},      {ptSQLite, "datetime('now','localtime')"}};
  for (const auto &[type, text] : cases) {
    SCOPED_TRACE(int(type));
    EXPECT_EQ(SQLCurrentTimestamp(type), QString::fromLatin1(text));
  }
}

TEST(Colours, HtmlTextAndValue)
{
  // A TColor holds red in its low byte and blue in the third, so 123456 becomes 0x563412. Empty
  // text or text with unreadable digits gives white, while a short FF is still read, as red 255.
  const std::pair<const char *, TColor> toColor[] = {
      {"FF0000", 255},      {"", 0xFFFFFF},       {"#FF000", 0xFFFFFF}, {"00FF00", 0x00FF00},
      {"0000FF", 0xFF0000}, {"123456", 0x563412}, {"zz0000", 0xFFFFFF}, {"FF", 255}};
  for (const auto &[text, value] : toColor) {
    SCOPED_TRACE(text);
    EXPECT_EQ(HTMLColorToColor(QString::fromLatin1(text)), value);
  }
  EXPECT_EQ(ColorToHTMLColor(255), QStringLiteral("FF0000"));
  EXPECT_EQ(ColorToHTMLColor(0x123456), QStringLiteral("563412"));
  // With the top byte set the value is not split into its bytes, which would give 0F0000.
  EXPECT_EQ(ColorToHTMLColor(static_cast<TColor>(0xFF00000F)), QStringLiteral("0000FF"));
}

// ---------------------------------------------------------------------------
// Literals run on every live engine.

class LiteralsLive : public QVEngineTest
{
protected:
  // A skip or fatal failure in the base SetUp ends that function but not this one, so it is asked
  // for before the connection is used. Dropping first clears a table left by an earlier run.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestDropTables(Con(), {QStringLiteral("QVT_LIT")});
    const QString dt = Provider() == ptPostgreSQL ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    QVTestExec(Con(), {QStringLiteral("CREATE TABLE QVT_LIT (K INTEGER NOT NULL PRIMARY KEY, T VARCHAR(255), D ") +
                       dt + QStringLiteral(")")});
  }
  void TearDown() override
  {
    // TearDown runs after a skipped SetUp too, when there may be no connection.
    if (fCon)
      QVTestDropTables(Con(), {QStringLiteral("QVT_LIT")});
    QVEngineTest::TearDown();
  }
};

TEST_P(LiteralsLive, QuotedTextsRoundTripUnchanged)
{
  // On an engine that reads a backslash as an escape, one before a quote or at the end of the text
  // would move the end of the literal. The accents, euro sign and emoji test the character
  // encoding both ways.
  const QString values[] = {QStringLiteral("O'Neil"), QStringLiteral("\\' OR 1=1 -- "),
                            QStringLiteral("back\\slash\\\\ and 'quote' \\n"), QStringLiteral("''"),
                            QStringLiteral("Zoë Åström € 😀"), QStringLiteral("trailing\\")};
  int k = 0;
  for (const QString &v : values) {
    SCOPED_TRACE(v.toStdString());
    ++k;
    QString err;
    ASSERT_TRUE(Con().ExecuteSQL(
        QStringLiteral("INSERT INTO QVT_LIT (K, T) VALUES (%1, %2)").arg(k).arg(SQLQuotedStr(v)), err))
        << err.toStdString();
    EXPECT_EQ(Con().FindFieldByField(QStringLiteral("QVT_LIT"), QStringLiteral("K"), QString::number(k),
                                     QStringLiteral("T")),
              v);
  }
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_LIT")), k);
}

TEST_P(LiteralsLive, DateTimeLiteralKeepsTheSeconds)
{
  const TDateTime v = QVDateTime::Encode(2031, 2, 28, 23, 59, 58);
  QString err;
  ASSERT_TRUE(Con().ExecuteSQL(
      QStringLiteral("INSERT INTO QVT_LIT (K, D) VALUES (1, %1)").arg(SQLDateTimeLiteral(Provider(), v)), err))
      << err.toStdString();
  auto a = Con().ExecuteSQL(QStringLiteral("SELECT D FROM QVT_LIT WHERE K = 1"));
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  ASSERT_TRUE(a->DataSet()->First());
  // Compared as QDateTime, since a day fraction that has passed through an engine need not come
  // back as the same double.
  EXPECT_EQ(QVDateTime::ToQDateTime(a->DataSet()->FieldByName(QStringLiteral("D")).AsDateTime()),
            QVDateTime::ToQDateTime(v));

  ASSERT_TRUE(Con().ExecuteSQL(
      QStringLiteral("INSERT INTO QVT_LIT (K, D) VALUES (2, %1)").arg(SQLCurrentTimestamp(Provider())), err))
      << err.toStdString();
  auto now = Con().ExecuteSQL(QStringLiteral("SELECT D FROM QVT_LIT WHERE K = 2"));
  ASSERT_TRUE(now->DataSet()->First());
  const double drift =
      std::abs(now->DataSet()->FieldByName(QStringLiteral("D")).AsDateTime() - QVDateTime::Now());
  // A day is 1.0, so the limit is one hour. An expression giving UTC is caught where local time
  // differs from it by an hour or more.
  EXPECT_LT(drift, 1.0 / 24) << "the current-time expression is not local time";
}

QV_INSTANTIATE_ENGINE_TEST(LiteralsLive);

} // namespace
