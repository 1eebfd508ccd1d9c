/*
 * Checks that numbers typed by a user are read by the rules of a given locale, either whole or not
 * at all, and that shown numbers can be read and typed again. The tables pair a locale and a text
 * with the expected value; an empty optional stands for a refusal. A refused text must leave the
 * caller's variable untouched, which is why the variables start from a recognisable value.
 */
#include "QVNumbers.h"
#include "QVTestLocale.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kDE(QLocale::German, QLocale::Germany);
const QLocale kJP(QLocale::Japanese, QLocale::Japan);
const QLocale kFR(QLocale::French, QLocale::France);

// What a user of each locale means by what they type; no value means the
// text must be refused rather than read in part.
TEST(QVNumbers, ATypedNumberIsReadWholeInTheUsersLocaleOrRefused)
{
  struct Case
  {
    // Only a reference, so a row must name one of the constants above and not a temporary locale.
    const QLocale &Locale;
    const char *Text;
    std::optional<double> Value;
  };
  const Case cases[] = {
      {kUS, "25,000", 25000},       {kDE, "25,000", 25},          {kJP, "25,000", 25000},
      {kUS, "25.000", 25},          {kDE, "25.000", 25000},       {kJP, "25.000", 25},
      {kUS, "25000", 25000},        {kDE, "25000", 25000},        {kJP, "25000", 25000},
      {kUS, "1 234,5", {}},         {kDE, "1 234,5", 1234.5},     {kJP, "1 234,5", {}},
      {kFR, "1 234,5", 1234.5},     {kFR, "1\u202f234,5", 1234.5}, {kDE, "1\u00a0234,5", 1234.5},
      {kUS, "1,234.5", 1234.5},     {kDE, "1.234,5", 1234.5},     {kUS, "1.234,5", {}},
      {kDE, "1,234.5", {}},         {kUS, "2,5000", {}},          {kUS, "12,3,4", {}},
      {kUS, "-3", -3},              {kDE, " -0,25 ", -0.25},      {kUS, "abc", {}},
      {kDE, "abc", {}},             {kJP, "abc", {}},             {kUS, "12abc", {}},
      {kUS, "", {}},                {kDE, "  ", {}},              {kUS, "--3", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString() + " \"" + c.Text + "\"");
    // 99 occurs in no row, so finding it afterwards shows that a refusal wrote nothing.
    double value = 99;
    EXPECT_EQ(QVNumbers::ReadNumber(QString::fromUtf8(c.Text), value, c.Locale), c.Value.has_value());
    EXPECT_DOUBLE_EQ(value, c.Value.value_or(99)); // a refusal leaves the value alone
  }
}

TEST(QVNumbers, AWholeNumberRefusesAFraction)
{
  struct Case
  {
    const QLocale &Locale;
    const char *Text;
    std::optional<qint64> Value;
  };
  // "1,0" in German is refused although its value is whole: the decimal mark alone disqualifies
  // it, while "1.000" is one thousand with a group mark.
  const Case cases[] = {{kUS, "1,000", 1000}, {kDE, "1.000", 1000}, {kDE, "1 000", 1000}, {kUS, "50", 50},
                        {kUS, "1.5", {}},     {kDE, "1,5", {}},     {kDE, "1,0", {}},     {kUS, "abc", {}},
                        {kUS, "", {}},        {kUS, "-7", -7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString() + " \"" + c.Text + "\"");
    qint64 value = 99;
    EXPECT_EQ(QVNumbers::ReadWholeNumber(QString::fromUtf8(c.Text), value, c.Locale), c.Value.has_value());
    EXPECT_EQ(value, c.Value.value_or(99));
  }
  // The range follows the type of the variable: 3000000000 fits a qint64 but exceeds the int limit
  // of 2147483647, so it is refused and not cut down.
  int small = 5;
  EXPECT_FALSE(QVNumbers::ReadWholeNumber(QStringLiteral("3000000000"), small, QLocale::c()));
  EXPECT_EQ(small, 5);
}

TEST(QVNumbers, WhatIsShownReadsBackAndTheTypingPatternTakesIt)
{
  for (const QLocale &locale : QVTestLocales()) {
    SCOPED_TRACE(locale.name().toStdString());
    // Anchored, so the whole text has to match; otherwise "12a" below would pass on the strength
    // of its "12".
    const QRegularExpression typing(QRegularExpression::anchoredPattern(QVNumbers::TypingPattern(locale)));
    for (double v : {1234.5, -0.25, 0.0, 1e6, 25000.0, 0.1 + 0.2}) {
      const QString shown = QVNumbers::NumberText(v, locale);
      double back = 0;
      ASSERT_TRUE(QVNumbers::ReadNumber(shown, back, locale)) << shown.toStdString();
      // The comparison allows four units in the last place, so 0.1 + 0.2 would also pass if it
      // came back as 0.3.
      EXPECT_DOUBLE_EQ(back, v);
      EXPECT_TRUE(typing.match(shown).hasMatch()) << shown.toStdString();
      EXPECT_TRUE(typing.match(locale.toString(v, 'f', 2)).hasMatch()) << shown.toStdString();
    }
    EXPECT_FALSE(typing.match(QStringLiteral("12a")).hasMatch());
  }
}

} // namespace
