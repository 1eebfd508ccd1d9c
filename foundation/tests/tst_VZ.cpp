/*
 * Pins down the text, file-name, sorting and time helpers of TVZ, mostly with tables of inputs and
 * expected results. The Split table is a parameterised suite, so each row is a test of its own;
 * the other tables are looped over inside one test, where SCOPED_TRACE names the failing row. The
 * state the tests share is the default QLocale, which the date comparisons depend on and the sort
 * fixture sets and puts back.
 */
#include "VZ.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

// Reads the literals as UTF-8, as s() does, so the tables can be written with plain C strings.
QStringList list(std::initializer_list<const char *> aItems)
{
  QStringList out;
  for (const char *s : aItems)
    out << QString::fromUtf8(s);
  return out;
}

QString s(const char *aText)
{
  return QString::fromUtf8(aText);
}

// ---------------------------------------------------------------------------
// Split

struct SplitCase
{
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char *Name;
  const char *Str;
  const char *Delimiter;
  const char *Qualifier;
  QStringList Expected;
};

class SplitTable : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(SplitTable, GivesTheFields)
{
  const SplitCase &c = GetParam();
  // This entry must be gone afterwards, because the last argument asks Split to clear the list
  // first.
  QStringList out{QStringLiteral("old")};
  EXPECT_TRUE(TVZ::Split(s(c.Str), s(c.Delimiter), s(c.Qualifier), out, true));
  EXPECT_EQ(out, c.Expected);
}

// A delimiter at the end adds an empty field, so "a,b," gives three fields. Empty text still gives
// one empty field, and an empty delimiter leaves the text whole. In a quoted field only the part
// between the qualifiers is kept: the blank before the quote and the x after it are lost. An
// unclosed qualifier takes in everything up to the end, delimiters included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        SplitCase{"Plain", "x;y", ";", "\"", list({"x", "y"})},
        SplitCase{"QuotedFieldKeepsDelimiter", "\"a;b\";c", ";", "\"", list({"a;b", "c"})},
        SplitCase{"QuotedLastField", "a,\"b,c\"", ",", "\"", list({"a", "b,c"})},
        SplitCase{"TrailingDelimiterGivesEmptyField", "a,b,", ",", "", list({"a", "b", ""})},
        SplitCase{"EmptyFieldsInside", "a,,b", ",", "\"", list({"a", "", "b"})},
        SplitCase{"NoDelimiterGivesWholeText", "abc", ",", "\"", list({"abc"})},
        SplitCase{"EmptyText", "", ",", "\"", list({""})},
        SplitCase{"EmptyDelimiter", "a b", "", "\"", list({"a b"})},
        SplitCase{"LongDelimiter", "a||b||", "||", "", list({"a", "b", ""})},
        SplitCase{"EmptyQuotedField", "\"\",x", ",", "\"", list({"", "x"})},
        SplitCase{"TextBeforeOpeningQualifierDropped", "a, \"b,c\",d", ",", "\"", list({"a", "b,c", "d"})},
        SplitCase{"TextAfterClosingQualifierDropped", "\"a\"x,b", ",", "\"", list({"a", "b"})},
        SplitCase{"UnclosedQualifierHoldsTheRest", "a,\"b,c", ",", "\"", list({"a", "b,c"})},
        SplitCase{"EmptyQualifierNeverMatches", "\"a,b\"", ",", "", list({"\"a", "b\""})},
        SplitCase{"CommandLine", "qv.exe \"/home/me/My Files/a.txt\" -x", " ", "\"",
                  list({"qv.exe", "/home/me/My Files/a.txt", "-x"})},
        SplitCase{"FieldNamesOfASource", "\"First Name\",\"Last, Name\",City", ",", "\"",
                  list({"First Name", "Last, Name", "City"})}),
    [](const ::testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.Name); });

TEST(Split, AppendsUnlessAskedToClear)
{
  // The second call must add to what the first one left, so a caller can gather the fields of
  // several texts in one list.
  QStringList out{QStringLiteral("keep")};
  EXPECT_TRUE(TVZ::Split(QStringLiteral("a;b"), QStringLiteral(";"), QString(), out, false));
  EXPECT_EQ(out, list({"keep", "a", "b"}));
  EXPECT_TRUE(TVZ::Split(QStringLiteral("c"), QStringLiteral(";"), QString(), out, false));
  EXPECT_EQ(out, list({"keep", "a", "b", "c"}));
}

// ---------------------------------------------------------------------------
// Text positions, lists and e-mail addresses

TEST(TextHelpers, LastPositionIsOneBased)
{
  struct Case
  {
    const char *Sub, *Text;
    int Expected;
  };
  const Case cases[] = {{"a", "banana", 6},       {"an", "banana", 4}, {"x", "banana", 0},
                        {"B", "banana", 0},       {"", "banana", 0},   {"banana", "banana", 1},
                        {"bananas", "banana", 0}, {"\\", "C:\\a\\b", 5}};
  // Both functions must agree on the one-based start of the last match, with 0 for none. The last
  // "an" in "banana" is at index 3, so 4 is expected. Empty search text counts as not found, and
  // case matters.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Sub) + " in " + c.Text);
    EXPECT_EQ(TVZ::LastIndexOf(s(c.Sub), s(c.Text)), c.Expected);
    EXPECT_EQ(TVZ::FindLastPos(s(c.Sub), s(c.Text)), c.Expected);
  }
}

TEST(TextHelpers, ListsIgnoreCaseAndAppend)
{
  const QStringList l = list({"Home", "Office"});
  EXPECT_TRUE(TVZ::FoundInListIgnoreCase(l, QStringLiteral("OFFICE")));
  // The whole entry has to match; the beginning of one is not enough.
  EXPECT_FALSE(TVZ::FoundInListIgnoreCase(l, QStringLiteral("Offic")));
  QStringList dest = list({"Fax"});
  TVZ::AppendListToList(l, dest);
  EXPECT_EQ(dest, list({"Fax", "Home", "Office"}));
}

TEST(TextHelpers, DirectoryStyleAddressesAreRecognised)
{
  struct Case
  {
    const char *Address;
    bool Expected;
  };
  // The slash form and the comma form both count, in upper or lower case; an ordinary mail address
  // and empty text do not.
  const Case cases[] = {{"/O=ACME/OU=FIRST ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=JSMITH", true},
                        {"CN=John Smith,OU=Sales,DC=acme,DC=com", true},
                        {"cn=jsmith", true},
                        {"john.smith@acme.com", false},
                        {"", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Address);
    EXPECT_EQ(TVZ::IsEX400EmailAddress(s(c.Address)), c.Expected);
  }
}

TEST(TextHelpers, MimeIsBase64OfWindows1252Bytes)
{
  // The euro sign is the single byte 0x80 in Windows-1252, so these seven characters are seven
  // bytes and give twelve Base64 characters. UTF-8 would need more bytes for the umlaut, the sharp
  // s and the euro sign, and give another text.
  EXPECT_EQ(TVZ::MimeEncode(s("Grüße €")), QStringLiteral("R3L832UggA=="));
  EXPECT_EQ(TVZ::MimeDecode(QStringLiteral("R3L832UggA==")), s("Grüße €"));
  EXPECT_EQ(TVZ::MimeEncode(QString()), QString());
  EXPECT_EQ(TVZ::MimeDecode(QString()), QString());
  // Every byte survives, including those Windows-1252 leaves undefined.
  QString all;
  // Decodes the bytes 1 to 255 one at a time and strings the results together; byte 0 is left out.
  for (int i = 1; i < 256; ++i)
    all += TVZ::MimeDecode(QString::fromLatin1(QByteArray(1, char(i)).toBase64()));
  EXPECT_EQ(TVZ::MimeDecode(TVZ::MimeEncode(all)), all);
  EXPECT_EQ(QByteArray::fromBase64(TVZ::MimeEncode(all).toLatin1()).size(), 255);
}

// ---------------------------------------------------------------------------
// File names

TEST(FileNames, CheckAddExtension)
{
  struct Case
  {
    const char *Name, *Extn, *Expected;
  };
  // The extension is given without its dot. A matching ending is left as it is spelled, whatever
  // its case; a different ending stays and the new one follows it. A dot in a directory name does
  // not count as an extension.
  const Case cases[] = {{"notes.TXT", "txt", "notes.TXT"},
                        {"notes", "txt", "notes.txt"},
                        {"notes.doc", "txt", "notes.doc.txt"},
                        {"/home/a.b/notes", "csv", "/home/a.b/notes.csv"},
                        {"db.Mdb", "mdb", "db.Mdb"},
                        {"", "csv", ".csv"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    QString name = s(c.Name);
    TVZ::CheckAddExtension(name, s(c.Extn));
    EXPECT_EQ(name, s(c.Expected));
  }
}

TEST(FileNames, CheckForExtension)
{
  struct Case
  {
    const char *Name, *Extn;
    bool Expected;
  };
  // The extension must match to its last letter, without regard to case. A name shorter than the
  // extension and an empty extension both give false.
  const Case cases[] = {{"report.CSV", "csv", true}, {"report.csvx", "csv", false}, {"page.html", "html", true},
                        {"page.htm", "html", false}, {"cs", "csv", false},         {"report.csv", "", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " / " + c.Extn);
    EXPECT_EQ(TVZ::CheckForExtension(s(c.Name), s(c.Extn)), c.Expected);
  }
}

// ---------------------------------------------------------------------------
// Sort callbacks

class SortCallbacks : public ::testing::Test
{
protected:
  // Dates are read by the default locale, so US English is fixed here; otherwise the expected
  // values would depend on the machine. TearDown goes back to the system locale for the tests that
  // follow.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  static int dates(const char *a, const char *b, Qt::SortOrder aOrder = Qt::AscendingOrder)
  {
    // No row expects 99, so a callback that leaves the result unwritten is caught.
    int r = 99;
    TVZ::CompareDateValues(s(a), s(b), r, aOrder);
    return r;
  }
  static int texts(const char *a, const char *b, Qt::SortOrder aOrder = Qt::AscendingOrder)
  {
    int r = 99;
    TVZ::CompareASCIIValues(s(a), s(b), r, aOrder);
    return r;
  }
};

TEST_F(SortCallbacks, DatesCompareByWholeDaysRoundedAwayFromZero)
{
  struct Case
  {
    const char *A, *B;
    int Ascending;
  };
  // The result is the difference in days, with any fraction pushed out to the next whole day: 6:00
  // less 1:12 is 4 h 48 min, or 0.2 days, and gives 1, not 0. That keeps two different times from
  // comparing as equal. An empty side gives 0. If either side is not a date, both are compared as
  // text, so "1/1/20" comes before "Z".
  const Case cases[] = {
      {"", "1/2/20", 0},
      {"1/2/20", "", 0},
      {"1/2/20", "1/1/20", 1},
      {"1/1/20", "1/31/20", -30},
      {"1/1/20 6:00 AM", "1/1/20 1:12 AM", 1}, // 0.2 days
      {"1/1/20 1:12 AM", "1/1/20 6:00 AM", -1},
      {"1/1/20 6:00:30 AM", "1/1/20 6:00:00 AM", 1},
      {"1/1/20 6:00 AM", "1/1/20 6:00 AM", 0},
      {"12/31/99", "1/1/00", -1},         // two-digit years near the turn of the century
      {"12/31/1999", "1/1/2000", -1},
      {"2019-12-31 10:00:00", "1/1/20", -1}, // the SQL text form is read too
      {"abc", "abd", -1},                     // no dates: case-sensitive text order
      {"1/1/20", "Z", -1},
      {"b", "B", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
    EXPECT_EQ(dates(c.A, c.B), c.Ascending);
    // Descending order changes only the sign, so equal values stay at 0.
    EXPECT_EQ(dates(c.A, c.B, Qt::DescendingOrder), -c.Ascending);
  }
}

TEST_F(SortCallbacks, DatesFollowTheRegionalFormat)
{
  // Replaces the locale of SetUp for this test only; TearDown resets it.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(dates("31.12.19", "01.01.20"), -1);
  // Read as 2 January and 1 February, these are 30 days apart; read month first, the result would
  // be plus 30.
  EXPECT_EQ(dates("02.01.20", "01.02.20"), -30); // day first here
}

TEST_F(SortCallbacks, TextsCompareByCodePointWithCase)
{
  struct Case
  {
    const char *A, *B;
    int Ascending;
  };
  // The last pair tells code points from UTF-16 units. U+FFFD is below U+1F600, but the latter is
  // stored as a surrogate pair starting with 0xD83D, which is below 0xFFFD and would turn the
  // order round.
  const Case cases[] = {{"abc", "abc", 0}, {"a", "B", 1},  {"B", "a", -1}, {"", "a", -1},
                        {"ab", "a", 1},    {"é", "z", 1}, {"\xef\xbf\xbd", "\xf0\x9f\x98\x80", -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
    EXPECT_EQ(texts(c.A, c.B), c.Ascending);
    EXPECT_EQ(texts(c.A, c.B, Qt::DescendingOrder), -c.Ascending);
  }
}

// ---------------------------------------------------------------------------
// Hours

TEST(Hours, TimeIsCutDownToTheWholeHourWithoutDate)
{
  struct Case
  {
    int H, M, S, Ms;
    int Expected;
  };
  const Case cases[] = {{0, 0, 0, 0, 0}, {0, 59, 59, 999, 0}, {1, 0, 0, 0, 1},
                        {13, 59, 59, 999, 13}, {23, 59, 59, 999, 23}, {12, 0, 0, 0, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.H << ":" << c.M << ":" << c.S << "." << c.Ms);
    // A TDateTime counts in days, so an hour is 1/24 and 13:59:59.999 must give 13/24. The date
    // passed in has to disappear from the result.
    EXPECT_DOUBLE_EQ(TVZ::TruncToHour(QVDateTime::Encode(2026, 12, 17, c.H, c.M, c.S, c.Ms)), c.Expected / 24.0);
  }
  const TDateTime now = TVZ::TruncNowTohour();
  EXPECT_GE(now, 0.0);
  EXPECT_LT(now, 1.0);
  // The current hour is not known in advance, so the test asks only for a whole number of hours
  // within one day.
  EXPECT_DOUBLE_EQ(now * 24, std::round(now * 24));
}

} // namespace
