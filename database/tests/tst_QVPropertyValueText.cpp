/*
 * Checks how a property's value moves between its typed fields and the text a user sees and edits.
 * StoreText parses typed text into the property, ValueText renders it again, and the
 * CheckIntegerValue and CheckFloatValue helpers move numbers kept as text into their typed field.
 * The tests watch the Modified flag closely, because it shows whether an edit really changed the
 * value. Parsing and rendering follow the default QLocale, so a test has to fix the locale before
 * it compares texts.
 */
#include "QVDateTime.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "QVTestLocale.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Pins the default locale to C for each test, so that expected texts do not depend on the machine,
// and puts the former one back afterwards for the tests that follow in the same process.
class QVPropertyValueTextTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fSaved = QLocale();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { QLocale::setDefault(fSaved); }
  QLocale fSaved;
};

TEST_F(QVPropertyValueTextTest, TextStoredNumbersMoveIntoTheirTypedField)
{
  struct Case
  {
    int Integer;
    const char *Text;
    int WantInteger;
    const char *WantText;
  };
  // -1 stands for an integer that is not set. 5 with "7" keeps both, since the typed field is
  // already filled; -1 with "42" becomes 42 and the text is emptied; "abc" does not convert, so
  // the integer stays -1 and the text is emptied too.
  const Case cases[] = {{5, "7", 5, "7"}, {-1, "42", 42, ""}, {-1, "abc", -1, ""}, {-1, "", -1, ""}};
  for (const Case &c : cases) {
    TQVProperty p;
    p.SetIntegerValue(c.Integer);
    p.SetStringValue(QString::fromLatin1(c.Text));
    p.SetModified(false);
    TQVUtils::CheckIntegerValue(&p);
    EXPECT_EQ(p.IntegerValue(), c.WantInteger) << c.Text;
    EXPECT_EQ(p.StringValue(), QString::fromLatin1(c.WantText)) << c.Text;
  }
  TQVProperty f;
  f.SetStringValue(QStringLiteral("2.5"));
  // Cleared after the setup, so that the flag checked below can only come from the conversion.
  f.SetModified(false);
  TQVUtils::CheckFloatValue(&f);
  EXPECT_DOUBLE_EQ(f.FloatValue(), 2.5);
  EXPECT_TRUE(f.StringValue().isEmpty());
  EXPECT_TRUE(f.Modified()); // a later save writes the typed form
  // A null property is accepted; the test passes if the call returns.
  TQVUtils::CheckIntegerValue(nullptr);
}

TEST_F(QVPropertyValueTextTest, ClearedNumbersShowEmptyNotMinusOne)
{
  TQVProperty p;
  QString error;
  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptInteger, QVPropView::EditField, QStringLiteral("12"), error));
  EXPECT_EQ(TQVPropertyValueText::ValueText(&p, ptInteger), QStringLiteral("12"));
  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptInteger, QVPropView::EditField, QString(), error));
  // Clearing the field stores -1, the same value that ValueText shows as an empty text.
  EXPECT_EQ(p.IntegerValue(), -1);
  EXPECT_EQ(TQVPropertyValueText::ValueText(&p, ptInteger), QString());

  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptFloat, QVPropView::EditField, QStringLiteral("3.25"), error));
  EXPECT_EQ(TQVPropertyValueText::ValueText(&p, ptFloat), QStringLiteral("3.25"));
  // A text of blanks counts as empty, not as a number that cannot be read.
  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptFloat, QVPropView::EditField, QStringLiteral(" "), error));
  EXPECT_EQ(TQVPropertyValueText::ValueText(&p, ptFloat), QString());
  EXPECT_EQ(TQVPropertyValueText::ValueText(nullptr, ptString), QString());
}

TEST_F(QVPropertyValueTextTest, RefusedNumbersAndDatesKeepTheStoredValue)
{
  TQVProperty p;
  p.SetIntegerValue(8);
  QString error;
  EXPECT_FALSE(TQVPropertyValueText::StoreText(p, ptInteger, QVPropView::DropDownEditable, QStringLiteral("x9"), error));
  EXPECT_EQ(p.IntegerValue(), 8);
  // Only the start is compared, as the rest is the reason the number conversion gives.
  EXPECT_TRUE(error.startsWith(QStringLiteral("\"x9\" is not a valid value for this property field.  Error: ")))
      << error.toStdString();
  EXPECT_FALSE(TQVPropertyValueText::StoreText(p, ptFloat, QVPropView::EditField, QStringLiteral("1,2,3"), error));

  // The ISO form is accepted as input, although the value is shown in the locale's short format.
  // 2024 is a leap year, so 29 February is a real day.
  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptDate, QVPropView::DateField, QStringLiteral("2024-02-29"), error));
  EXPECT_EQ(TQVPropertyValueText::ValueText(&p, ptDate),
            QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat));
  double back = 0;
  ASSERT_TRUE(TQVPropertyValueText::DateFromText(TQVPropertyValueText::ValueText(&p, ptDate), back));
  // Exact equality is intended: the shown text must read back to the same day number, with nothing
  // lost on the way.
  EXPECT_EQ(back, p.DateValue());
  const double stored = p.DateValue();
  EXPECT_FALSE(TQVPropertyValueText::StoreText(p, ptDate, QVPropView::DateField, QStringLiteral("not a date"), error));
  EXPECT_EQ(error, QStringLiteral("\"not a date\" is not a valid value for this property field.  Error: 'not a date' "
                                  "is not a valid date"));
  EXPECT_EQ(p.DateValue(), stored);
  // An empty text clears the date, which is stored as 0.
  ASSERT_TRUE(TQVPropertyValueText::StoreText(p, ptDate, QVPropView::DateField, QString(), error));
  EXPECT_EQ(p.DateValue(), 0);

  // A date definition on a text row stores a typed date and refuses the rest.
  TQVProperty d;
  // Cleared first, so the next check proves that a refused text leaves the property unmodified.
  d.SetModified(false);
  EXPECT_FALSE(TQVPropertyValueText::StoreText(d, ptDate, QVPropView::EditField, QStringLiteral("x"), error));
  EXPECT_FALSE(d.Modified());
  ASSERT_TRUE(TQVPropertyValueText::StoreText(d, ptDate, QVPropView::EditField, QStringLiteral("2024-02-29"), error));
  EXPECT_EQ(d.DateValue(), QVDateTime::Encode(2024, 2, 29));
}

// A number kept as text shows converted but is written only once the user
// changes it; one that does not convert shows and stays as it is.
TEST_F(QVPropertyValueTextTest, NumbersHeldAsTextChangeOnlyWhenEdited)
{
  struct Case
  {
    TQVPropType Type;
    const char *Text;
    const char *Shown;
  };
  // "4x2" and "2,5x" do not convert, so they are shown as stored; the other two convert to the
  // very text they were stored as.
  const Case cases[] = {{ptInteger, "42", "42"}, {ptInteger, "4x2", "4x2"}, {ptFloat, "2.5", "2.5"},
                        {ptFloat, "2,5x", "2,5x"}};
  for (const Case &c : cases) {
    TQVProperty p;
    p.SetStringValue(QString::fromLatin1(c.Text));
    p.SetModified(false);
    EXPECT_EQ(TQVPropertyValueText::ValueText(&p, c.Type), QString::fromLatin1(c.Shown)) << c.Text;
    QString error;
    // Leaving the row with what it shows writes nothing.
    ASSERT_TRUE(TQVPropertyValueText::StoreText(p, c.Type, QVPropView::EditField, QString::fromLatin1(c.Shown), error));
    EXPECT_FALSE(p.Modified()) << c.Text;
    EXPECT_EQ(p.StringValue(), QString::fromLatin1(c.Text));
    ASSERT_TRUE(TQVPropertyValueText::StoreText(p, c.Type, QVPropView::EditField, QStringLiteral("43"), error));
    EXPECT_TRUE(p.Modified());
    // An integer row and a float row both end at 43, each in its own field, and the old text must
    // then be gone so that it cannot compete with the typed value.
    EXPECT_EQ(c.Type == ptInteger ? double(p.IntegerValue()) : p.FloatValue(), 43.0) << c.Text;
    EXPECT_TRUE(p.StringValue().isEmpty()) << c.Text;
  }
}

// A date and a number as each desktop shows them, typed back in its own
// forms, and confirmed unchanged.
TEST(QVPropertyValueTextLocales, DatesAndNumbersShowAndReadInTheUsersLocale)
{
  struct Case
  {
    QLocale Locale;
    const char *Date;       // 15 March 2024
    const char *TwoDigit;   // the same with a two-digit year
    const char *Number;     // 1234.5
  };
  const auto l = QVTestLocales();
  // The rows rely on the order in which QVTestLocales returns its locales. Date and Number are
  // what must be shown and also what must be accepted; TwoDigit is accepted only as input, and its
  // 24 has to be read as 2024.
  const Case cases[] = {{l[0], "15 Mar 2024", "15 Mar 24", "1234.5"},
                        {l[1], "3/15/2024", "3/15/24", "1,234.5"},
                        {l[2], "15.03.2024", "15.03.24", "1.234,5"},
                        {l[3], "2024/03/15", "24/3/15", "1,234.5"}};
  const double march15 = QVDateTime::Encode(2024, 3, 15);
  for (const Case &c : cases) {
    const TQVLocaleScope scope(c.Locale);
    SCOPED_TRACE(c.Locale.name().toStdString());
    QString error;
    TQVProperty date;
    for (const char *typed : {c.Date, c.TwoDigit}) {
      // Reset before each form, so the second cannot pass on the value left by the first.
      date.SetDateValue(0);
      ASSERT_TRUE(TQVPropertyValueText::StoreText(date, ptDate, QVPropView::DateField, QString::fromUtf8(typed),
                                                  error));
      EXPECT_EQ(date.DateValue(), march15) << typed;
    }
    // The last text typed had a two-digit year, yet the full form is shown.
    EXPECT_EQ(TQVPropertyValueText::ValueText(&date, ptDate).toStdString(), c.Date);

    TQVProperty number;
    ASSERT_TRUE(TQVPropertyValueText::StoreText(number, ptFloat, QVPropView::EditField, QString::fromUtf8(c.Number),
                                                error))
        << error.toStdString();
    EXPECT_DOUBLE_EQ(number.FloatValue(), 1234.5);
    EXPECT_EQ(TQVPropertyValueText::ValueText(&number, ptFloat).toStdString(), c.Number);

    // Enter on what is shown stores nothing: no other century, and the
    // time of day and the digits beyond those shown stay.
    TQVProperty held;
    // The shown text holds only the day. Storing what it parses to would turn 10:30 into midnight,
    // so StoreText has to notice that the text is unchanged and leave the value alone.
    const double withTime = QVDateTime::Encode(2025, 3, 15, 10, 30);
    held.SetDateValue(withTime);
    held.SetModified(false);
    ASSERT_TRUE(TQVPropertyValueText::StoreText(held, ptDate, QVPropView::DateField,
                                                TQVPropertyValueText::ValueText(&held, ptDate), error));
    EXPECT_EQ(held.DateValue(), withTime);
    EXPECT_FALSE(held.Modified());
    // In a double, 0.1 + 0.2 is slightly more than 0.3, a difference the shown text does not
    // carry. The exact comparison below fails if that text is parsed and stored.
    held.SetFloatValue(0.1 + 0.2);
    held.SetModified(false);
    ASSERT_TRUE(TQVPropertyValueText::StoreText(held, ptFloat, QVPropView::EditField,
                                                TQVPropertyValueText::ValueText(&held, ptFloat), error));
    EXPECT_EQ(held.FloatValue(), 0.1 + 0.2);
    EXPECT_FALSE(held.Modified());
  }
}

} // namespace
