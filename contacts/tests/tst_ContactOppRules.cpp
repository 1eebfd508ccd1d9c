// The opportunity tab's window-free rules as tables: which rows a fill
// lists, when and how a row is coloured, and what the amount entries take.

#include "ContactOppRules.h"

#include <gtest/gtest.h>

namespace
{

// Hour and minute default to zero, so a call with three arguments means midnight at the start of
// that day.
TDateTime Day(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0)
{
  return QVDateTime::Encode(aYear, aMonth, aDay, aHour, aMinute);
}

} // namespace

TEST(ContactOppRules, RowFilterTakesWholeDaysAndHidesCompletedUnlessAsked)
{
  // Both bounds are midnights, so a row created at 23:59 on 31 March is already past To as a plain
  // number. It is listed only if the upper bound covers the whole To day.
  const TDateTime from = Day(2025, 3, 1);
  const TDateTime to = Day(2025, 3, 31);
  struct Case
  {
    const char *What;
    TDateTime Created;
    TQVOppStatusType Type;
    bool ShowCompleted;
    bool UseMeta;
    bool Listed;
  };
  // The completed rows are dated 10 March, well inside the range, so only the two flags decide
  // them. With UseMeta false a completed row is listed although ShowCompleted is false too.
  const Case cases[] = {
      {"created late on the To day", Day(2025, 3, 31, 23, 59), ostNormal, false, true, true},
      {"created the day after To", Day(2025, 4, 1), ostNormal, true, true, false},
      {"created on the From day", Day(2025, 3, 1, 0, 0), ostInitial, false, true, true},
      {"created the day before From", Day(2025, 2, 28, 23, 59), ostNormal, true, true, false},
      {"completed, box not ticked", Day(2025, 3, 10), ostCompleted, false, true, false},
      {"completed, box ticked", Day(2025, 3, 10), ostCompleted, true, true, true},
      {"completed, main fields off", Day(2025, 3, 10), ostCompleted, false, false, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TContactOppRules::ListOpp(c.Created, c.Type, from, to, c.ShowCompleted, c.UseMeta), c.Listed) << c.What;
  // A From with a time of day still starts at midnight.
  EXPECT_TRUE(TContactOppRules::ListOpp(Day(2025, 3, 1, 8), ostNormal, Day(2025, 3, 1, 12), to, false, true));

  // Twelve months count as 12 * 30 = 360 days, not as a calendar year: from 30 June 2025 the range
  // starts on 5 July 2024. The time 15:20 is dropped from both ends.
  TDateTime f = 0, t = 0;
  TContactOppRules::DefaultRange(Day(2025, 6, 30, 15, 20), 12, f, t);
  EXPECT_EQ(t, Day(2025, 6, 30));
  EXPECT_EQ(f, Day(2025, 6, 30) - 360);
}

TEST(ContactOppRules, RowsAreColouredOnceTheStatusStoodLongEnough)
{
  // Age is counted in calendar days, not in elapsed hours. At 09:00 on 10 May a change made at
  // 23:00 on 7 May is only 58 hours old but counts as 3 days.
  const TDateTime today = Day(2025, 5, 10, 9);
  const TColor red = 0x0000FF, yellow = 0x00FFFF, white = 0xFFFFFF, navy = 0x800000;
  struct Case
  {
    const char *What;
    const char *Age;
    TDateTime Changed;
    TColor RuleBack, RuleText;
    bool Coloured;
    TColor Back, Text;
  };
  // Text in the background's own colour could not be read, so red on red turns white. On a white
  // background the text is black (0) whatever the rule says. An age that is zero, empty or no
  // number switches the rule off, even for a status from 2020.
  const Case cases[] = {
      {"age 3, changed 3 days ago", "3", Day(2025, 5, 7, 23), yellow, navy, true, yellow, navy},
      {"age 3, changed 2 days ago", "3", Day(2025, 5, 8, 0), yellow, navy, false, 0, 0},
      {"red on red", "1", Day(2025, 5, 1), red, red, true, red, white},
      {"white background", "1", Day(2025, 5, 1), white, white, true, white, 0},
      {"white background, coloured text", "1", Day(2025, 5, 1), white, red, true, white, 0},
      {"age 0", "0", Day(2020, 1, 1), red, navy, false, 0, 0},
      {"no age", "", Day(2020, 1, 1), red, navy, false, 0, 0},
      {"age not a number", "x", Day(2020, 1, 1), red, navy, false, 0, 0},
  };
  for (const Case &c : cases) {
    TColor back = 0, text = 0;
    const bool coloured = TContactOppRules::RowColours(QString::fromLatin1(c.Age), c.Changed, today, c.RuleBack,
                                                       c.RuleText, back, text);
    EXPECT_EQ(coloured, c.Coloured) << c.What;
    if (coloured && c.Coloured) {
      EXPECT_EQ(back, c.Back) << c.What;
      EXPECT_EQ(text, c.Text) << c.What;
    }
  }
}

TEST(ContactOppRules, AmountsAreReadInTheUsersLocaleAndRefuseTheRest)
{
  const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
  struct Case
  {
    // The row only refers to its locale, so us and de must be declared before the table and
    // outlive it.
    const QLocale &Locale;
    const char *Text;
    bool Ok;
    double Amount;
  };
  // The comma groups thousands in the US locale and marks decimals in the German one, so "25,000"
  // gives 25000 or 25. "12,5" is refused in US because a group needs three digits. Blank text is a
  // valid zero.
  const Case cases[] = {{us, "12.5", true, 12.5},   {de, "12,5", true, 12.5},     {us, "25,000", true, 25000},
                        {de, "25,000", true, 25},   {de, "25.000", true, 25000},  {us, "-3", true, -3},
                        {us, "", true, 0},          {de, " ", true, 0},           {us, "12.", true, 12},
                        {us, "abc", false, 0},      {us, "12,5", false, 0},       {us, "1.234,5", false, 0},
                        {de, "1.234,5", true, 1234.5}, {us, "--3", false, 0},     {us, "3-", false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString() + " " + c.Text);
    // Starting at 99 makes the blank cases fail if a successful call leaves the amount untouched
    // instead of setting it to 0.
    double amount = 99;
    QString error;
    EXPECT_EQ(TContactOppRules::AmountFromText(QString::fromLatin1(c.Text), amount, error, c.Locale), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(amount, c.Amount);
    } else {
      EXPECT_EQ(error, QString::fromLatin1(c.Text) + QStringLiteral(" is not valid."));
    }
  }
  // What is shown reads back the same under the desktop's language.
  for (double v : {1234.5, -0.25, 0.0, 1e6}) {
    double back = 0;
    QString error;
    // No locale is passed in either direction, so writing and reading must agree on the same
    // default.
    ASSERT_TRUE(TContactOppRules::AmountFromText(TContactOppRules::AmountText(v), back, error))
        << TContactOppRules::AmountText(v).toStdString();
    EXPECT_DOUBLE_EQ(back, v);
  }
}

TEST(ContactOppRules, AccountNumberAndStatusSubject)
{
  EXPECT_EQ(TContactOppRules::AccountNumber(12, 345), QStringLiteral("12-345"));
  EXPECT_EQ(TContactOppRules::StatusChangeSubject(QStringLiteral("Open"), QStringLiteral("Won")),
            QStringLiteral("Status Change: Open to Won"));
}
