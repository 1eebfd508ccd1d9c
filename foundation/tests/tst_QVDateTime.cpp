/*
 * Checks date values held as a double that counts days from 30 December 1899, with the time of day
 * as the fraction. Known numbers and round trips pin down the encoding first. Formatting and text
 * parsing are then compared with Qt's own QDateTime and QLocale, and parseThroughQDateTime serves
 * as a second reader whose results set the expectation for a long list of inputs. The later tests
 * cover dates as users see and type them, which depend on the locale and on a sliding window for
 * two-digit years. Two tests change process-wide state, the TZ variable or the locale in force,
 * and that state has to be put back before other tests run.
 */
#include "QVDateTime.h"
#include "QVTestLocale.h"

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>
#include <vector>

namespace {

TEST(QVDateTime, KnownDaysAndFractions)
{
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2, and noon adds 0.5 to the day number.
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(2012, 10, 12, 12), 41194.5);
  EXPECT_DOUBLE_EQ(QVDateTime::Encode(1899, 12, 29, 6), -1.25); // before the epoch the fraction counts forward
  // The way back must split -1.25 into day -1 and a quarter day after its midnight, giving 06:00
  // on the 29th. Plain arithmetic on the negative number would land at 18:00 on the 28th.
  EXPECT_EQ(QVDateTime::ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(QVDateTime, RoundTripsToTheMillisecond)
{
  // The last millisecond of a leap day is here because rounding up by even one step would move it
  // to 1 March.
  const QDateTime cases[] = {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
                             QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
                             QDateTime(QDate(2099, 12, 31), QTime(12, 34, 56, 789))};
  for (const QDateTime &dt : cases) {
    SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
    // A millisecond is about 1.16e-8 of a day and mostly has no exact binary fraction, so a
    // conversion that cut instead of rounding could come back one millisecond short.
    EXPECT_EQ(QVDateTime::ToQDateTime(QVDateTime::FromQDateTime(dt)), dt);
  }
}

TEST(QVDateTime, FormatPatterns)
{
  const TDateTime v = QVDateTime::Encode(2012, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), v), QStringLiteral("2012-03-04 05:06:07.008"));
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("mm-dd-yyyy, hh:nn"), v), QStringLiteral("03-04-2012, 05:06"));
  // The letter m depends on its neighbours: after hh it means minutes (06), after d it means the
  // month (3). The letter n always means minutes in these patterns.
  EXPECT_EQ(QVDateTime::Format(QStringLiteral("hh:mm d/m/yy"), v), QStringLiteral("05:06 4/3/12"));
  // The two patterns statements use, written the short way, against
  // QDateTime's own text of the same moment.
  for (const QDateTime &m : {QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7, 8)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
                             QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(12, 0, 30)),
                             QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1))}) {
    SCOPED_TRACE(m.toString(Qt::ISODate).toStdString());
    const TDateTime value = QVDateTime::FromQDateTime(m);
    // Qt writes months as MM and minutes as mm, so the two patterns differ in spelling but must
    // give the same text.
    EXPECT_EQ(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"), value),
              m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(QVDateTime::Format(QStringLiteral("mm-dd-yyyy, hh:nn:ss"), value),
              m.toString(QStringLiteral("MM-dd-yyyy, HH:mm:ss")));
    // The first 19 characters of the long form end at the seconds, so this holds only if both
    // patterns cut milliseconds the same way. A short form that rounded would differ for a time
    // such as 05:06:07.999.
    EXPECT_EQ(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"), value),
              QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value).left(19));
  }
}

TEST(QVDateTime, ParsesEngineTexts)
{
  // Digits past the third are dropped, not rounded: .123456 becomes 123 ms. A date alone means
  // midnight.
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

// The reader engines' date texts went through before they were taken apart
// by hand: through a local-time QDateTime, form by form.
bool parseThroughQDateTime(const QString &aText, TDateTime &aValue)
{
  QString s = aText.trimmed();
  if (s.isEmpty())
    return false;
  // Trimming came first, so a text ending in T keeps the space that replaces it and is not taken
  // for a bare date.
  s.replace(QLatin1Char('T'), QLatin1Char(' '));
  static const char *const forms[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                      "yyyy-MM-dd"};
  const int dot = s.indexOf(QLatin1Char('.'));
  // The zzz form takes milliseconds only, so longer fractions are cut to three digits. In
  // "2024-01-05 10:20:30.123456" the dot is at 19 and six digits follow, so the text is cut to 23
  // characters.
  if (dot > 0 && s.size() - dot - 1 > 3)
    s.truncate(dot + 4);
  // Each form has to match the whole text, so a bare date falls through the first three and is
  // read by the last.
  for (const char *f : forms) {
    const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
    if (dt.isValid()) {
      aValue = QVDateTime::FromQDateTime(dt);
      return true;
    }
  }
  return false;
}

TEST(QVDateTime, ArithmeticParsingAgreesWithTheQDateTimeReader)
{
  // The expected outcome is not written down here but computed by the reference reader, so a new
  // entry needs only its text. One- and two-digit fractions are left out because the two readers
  // differ on them; they are tested below.
  const char *const cases[] = {
      "2024-01-05 10:20:30", "2024-01-05", "2024-01-05 10:20", "2024-01-05T10:20:30", "2024-01-05 10:20:30.123",
      "2024-01-05 10:20:30.123456", "2024-01-05 10:20:30.1234", " 2024-01-05 ", "\t2024-01-05 10:20:30\n",
      "2024-02-29", "2000-02-29 23:59:59", "0001-01-01", "9999-12-31 23:59:59.999", "1899-12-30",
      "1899-12-29 12:00", "1600-03-01 06:00:00",
      // invalid
      "", "   ", "abc", "2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-01-00", "2024-04-31",
      "0000-01-01", "24:00:00", "2024-01-05 24:00:00", "2024-01-05 23:60:00", "2024-01-05 23:59:60",
      "24-01-05", "2024/01/05", "2024-1-5 1:2:3", "2024-1-05", "2024-01-5", "12024-01-05", "999-01-01",
      "+2024-01-05", "2024-01-05  10:20:30", "2024-01-05 10", "2024-01-05 1:20:30", "2024-01-05 10:2:30",
      "2024-01-05 10:20:3", "2024-01-05 -1:20:30", "2024-01-05 10:20:30.", "2024-01-05 10:20:30.abc",
      "2024-01-05 10:20:30.-12", "2024-01-05 10:20:30.1a", "2024-01-05 10:20:30+02", "2024-01-05T10:20:30Z",
      "2024-01-05T", "2024-01-05 10:20:30 x", "2024-01-05x10:20"};
  for (const char *text : cases) {
    const QString input = QString::fromLatin1(text);
    SCOPED_TRACE(text);
    // No input in the list encodes to -7, so a parser that returned true without storing a value
    // would fail the comparison.
    TDateTime expected = -7, actual = -7;
    const bool expectedOk = parseThroughQDateTime(input, expected);
    EXPECT_EQ(QVDateTime::ParseSQLText(input, actual), expectedOk);
    if (expectedOk) {
      // EXPECT_EQ demands identical doubles, where EXPECT_DOUBLE_EQ would let the last few bits
      // differ.
      EXPECT_EQ(actual, expected) << "the same value to the last bit";
    }
  }

  // The old reader refused fractions of one or two digits, which made such
  // a stored moment read as 30 December 1899; they are tenths and
  // hundredths of a second.
  const std::pair<const char *, QTime> fractions[] = {{"2024-01-05 10:20:30.5", QTime(10, 20, 30, 500)},
                                                      {"2024-01-05 10:20:30.25", QTime(10, 20, 30, 250)}};
  for (const auto &[text, time] : fractions) {
    SCOPED_TRACE(text);
    TDateTime v = 0;
    ASSERT_TRUE(QVDateTime::ParseSQLText(QString::fromLatin1(text), v));
    EXPECT_EQ(QVDateTime::ToQDateTime(v), QDateTime(QDate(2024, 1, 5), time));
  }

  // A wall-clock time that the local time zone skips when its clocks go
  // forward was refused as well; the stored text is the moment as written.
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  // The C library picks up a changed TZ only when tzset runs, hence a call after setting the
  // variable and another after restoring it.
  tzset();
  TDateTime v = 0;
  const bool ok = QVDateTime::ParseSQLText(QStringLiteral("2026-03-29 02:30:00"), v);
  // A null array means the variable was not set at all, so it is removed again instead of being
  // left behind empty.
  if (zone.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", zone);
  tzset();
  // Asserted only after the zone is restored: a failing ASSERT leaves the test at once and would
  // leave Berlin time in force for later tests.
  ASSERT_TRUE(ok);
  // 02:30 is 150 of the day's 1440 minutes. Berlin's clocks jump from 02:00 to 03:00 on that day,
  // so this time never occurs there.
  EXPECT_EQ(v, double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 150.0 / 1440.0);
}

TEST(QVDateTime, WholeSecondsIsWhatASecondsLiteralReadsBackAs)
{
  // 00:40:35.999 must become 00:40:35 and not 36. The 1899 entry lies before day 0, where cutting
  // the raw number towards zero would move the time the wrong way.
  const QDateTime cases[] = {QDateTime(QDate(2026, 12, 18), QTime(0, 40, 35, 999)),
                             QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 1)),
                             QDateTime(QDate(1899, 12, 29), QTime(6, 0, 0, 500)),
                             QDateTime(QDate(1899, 12, 30), QTime(0, 0))};
  for (const QDateTime &dt : cases) {
    SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
    const TDateTime whole = QVDateTime::WholeSeconds(QVDateTime::FromQDateTime(dt));
    TDateTime read = -7;
    ASSERT_TRUE(QVDateTime::ParseSQLText(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"), whole), read));
    // Exact equality matters here: a value cut to seconds has to match the one read back from its
    // own text, bit for bit.
    EXPECT_EQ(whole, read);
    EXPECT_EQ(QVDateTime::ToQDateTime(whole), QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(),
                                                                        dt.time().second())));
  }
}

// Dates as the user sees and types them, per desktop. "Today" is fixed,
// so the two-digit window is that of 2025: 1945 to 2044.
TEST(QVDateTime, ShortDatesShowFourDigitYearsAndReadBackInTheirCentury)
{
  struct Case
  {
    QLocale::Language Language;
    QLocale::Territory Territory;
    const char *Shown;                          // 15 March 2024
    std::vector<std::pair<const char *, QDate>> Reads; // an invalid date: refused
  };
  const QDate today(2025, 6, 1);
  const QDate march15(2024, 3, 15);
  // Order follows the locale and is never swapped to rescue an entry: 15/3/2024 is refused in the
  // United States because there is no month 15. The ISO form is accepted there too, and a
  // three-digit year is refused.
  const Case cases[] = {
      {QLocale::C, QLocale::AnyTerritory, "15 Mar 2024",
       {{"15 Mar 2024", march15}, {"15 Mar 24", march15}, {"15/3/2024", march15}, {"15/03/24", march15},
        {"2024-03-15", march15}, {"Mar 15", {}}}},
      {QLocale::English, QLocale::UnitedStates, "3/15/2024",
       {{"3/15/24", march15}, {"3/15/2024", march15}, {"03/15/2024", march15}, {"3/15/60", QDate(1960, 3, 15)},
        {"3/15/44", QDate(2044, 3, 15)}, {"3/15/45", QDate(1945, 3, 15)}, {"2/29/00", QDate(2000, 2, 29)},
        {"15/3/2024", {}}, {"3/15/224", {}}, {"2024-03-15", march15}, {"", {}}, {"soon", {}}}},
      {QLocale::German, QLocale::Germany, "15.03.2024",
       {{"15.03.24", march15}, {"15.3.2024", march15}, {" 15.03.2024 ", march15}, {"31.02.2024", {}},
        {"3.15.2024", {}}}},
      {QLocale::Japanese, QLocale::Japan, "2024/03/15",
       {{"2024/03/15", march15}, {"2024/3/15", march15}, {"24/3/15", march15}, {"99/12/31", QDate(1999, 12, 31)},
        {"15/3/2024", {}}}},
  };
  for (const Case &c : cases) {
    // Must exist before the lines below, which take their locale from QLocale() or pass none to
    // ShortDateText. It lasts for one turn of the loop.
    const TQVLocaleScope scope(QLocale(c.Language, c.Territory));
    SCOPED_TRACE(QLocale().name().toStdString());
    EXPECT_EQ(QVDateTime::ShortDateText(march15).toStdString(), c.Shown);
    for (const auto &[text, want] : c.Reads) {
      SCOPED_TRACE(text);
      // Two invalid QDate values compare equal, so an entry with {} passes exactly when the text
      // is refused.
      EXPECT_EQ(QVDateTime::ReadShortDate(QString::fromUtf8(text), QLocale(), today), want);
    }
    // What is shown reads back as the same day, whatever its century.
    for (const QDate d : {QDate(1925, 1, 2), QDate(2025, 12, 31), QDate(1899, 12, 30), QDate(2099, 7, 4)})
      EXPECT_EQ(QVDateTime::ReadShortDate(QVDateTime::ShortDateText(d), QLocale(), today), d) << d.year();
  }
}

TEST(QVDateTime, TwoDigitYearsFallEightyYearsBackToNineteenAhead)
{
  // The window spans a hundred years, from 80 back to 19 ahead, so each pair of digits fits one
  // year. In 2025, 45 gives 1945; a year later the window starts at 1946 and 45 gives 2045. The
  // 2100 rows do the same across a century change.
  const std::tuple<int, int, int> cases[] = {{24, 2025, 2024}, {44, 2025, 2044}, {45, 2025, 1945},
                                             {0, 2025, 2000},  {99, 2025, 1999}, {45, 2026, 2045},
                                             {20, 2100, 2020}, {19, 2100, 2119}};
  for (const auto &[digits, year, want] : cases)
    EXPECT_EQ(QVDateTime::WindowedYear(digits, year), want) << digits << " in " << year;
}

TEST(QVDateTime, TheNumericPatternFollowsTheLocaleOrder)
{
  // Matched by index with QVTestLocales(), so a locale added or moved there needs the same change
  // here. These are Qt patterns, with MM for the month, unlike those Format takes.
  const char *const want[] = {"dd/MM/yyyy", "MM/dd/yyyy", "dd.MM.yyyy", "yyyy/MM/dd"};
  const auto locales = QVTestLocales();
  for (size_t i = 0; i < locales.size(); ++i)
    EXPECT_EQ(QVDateTime::NumericDatePattern(locales[i]).toStdString(), want[i]) << locales[i].name().toStdString();
}

} // namespace

TEST(QVDateTimeText, ReadsBackWhatItWritesInEveryLocaleWithoutZoneAndMidnightAsDateAlone)
{
  // An hour after noon shows up a lost AM/PM mark, since 17:05 would read back as 05:05. The
  // seconds must survive as well.
  const TDateTime afternoon = QVDateTime::Encode(2026, 3, 4, 17, 5, 9);
  const TDateTime midnight = QVDateTime::Encode(1999, 12, 31);
  for (const QLocale &locale : QVTestLocales()) {
    SCOPED_TRACE(locale.name().toStdString());
    const QString text = QVDateTime::DateTimeText(afternoon, locale);
    EXPECT_TRUE(text.contains(QStringLiteral("2026"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('+')) || text.contains(QStringLiteral("UTC")) ||
                 text.contains(QStringLiteral("MEZ")) || text.contains(QStringLiteral("CET")))
        << text.toStdString();
    TDateTime back = 0;
    ASSERT_TRUE(QVDateTime::ReadDateTimeText(text, back, locale)) << text.toStdString();
    EXPECT_DOUBLE_EQ(back, afternoon);

    const QString dateOnly = QVDateTime::DateTimeText(midnight, locale);
    EXPECT_EQ(dateOnly, QVDateTime::ShortDateText(QDate(1999, 12, 31), locale));
    // The variable still holds the afternoon value, so a read that succeeded without storing
    // anything would fail the next check.
    ASSERT_TRUE(QVDateTime::ReadDateTimeText(dateOnly, back, locale));
    EXPECT_DOUBLE_EQ(back, midnight);
  }
  TDateTime unused = 0;
  EXPECT_FALSE(QVDateTime::ReadDateTimeText(QStringLiteral("soon"), unused));
  // A readable date does not rescue an unreadable time: the whole text is refused rather than
  // taken as midnight.
  EXPECT_FALSE(QVDateTime::ReadDateTimeText(QStringLiteral("2026-03-04 late"), unused));
}
