#include "QVDateEntry.h"
#include "QVUITestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QTimeEdit>

#include <cstring>

namespace {

// A window as the event windows build theirs: a labelled date field, a
// time field and a text field after them.
struct TDateForm
{
  explicit TDateForm(const char *aLocale) : Previous(QLocale())
  {
    QLocale::setDefault(QLocale(QLatin1String(aLocale)));
    auto *form = new QFormLayout(&Window);
    Date = new QDateEdit(&Window);
    Date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    Date->setDate(QDate(2025, 3, 4));
    auto *label = new QLabel(QStringLiteral("St&art Date:"), &Window);
    label->setBuddy(Date);
    form->addRow(label, Date);
    Time = new QTimeEdit(&Window);
    Time->setTime(QTime(9, 0));
    auto *timeLabel = new QLabel(QStringLiteral("Start &Time:"), &Window);
    timeLabel->setBuddy(Time);
    form->addRow(timeLabel, Time);
    Next = new QLineEdit(&Window);
    form->addRow(QStringLiteral("Subject:"), Next);
    QVTypedDateEntry(Date);
    QVTypedDateEntry(Time);
    Window.show();
    QApplication::setActiveWindow(&Window);
    Date->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  ~TDateForm() { QLocale::setDefault(Previous); }
  QLocale Previous;
  QWidget Window;
  QDateEdit *Date = nullptr;
  QTimeEdit *Time = nullptr;
  QLineEdit *Next = nullptr;
};

// Typed over a filled field, the whole text is the date, whatever section
// the cursor was in; Tab then leaves the field.
TEST(QVDateEntry, ATypedDateReplacesTheFieldAndTabLeavesIt)
{
  struct Case
  {
    const char *Locale;
    bool SelectAllFirst;
    const char *Typed;
    QDate Expected;
    const char *Shown;
  };
  const Case cases[] = {
      {"en_US", false, "12/31/2026", QDate(2026, 12, 31), "12/31/2026"},
      {"en_US", true, "12/31/2026", QDate(2026, 12, 31), "12/31/2026"},
      {"en_US", false, "1/5/27", QDate(2027, 1, 5), "1/5/2027"},
      {"de_DE", true, "15.01.2027", QDate(2027, 1, 15), "15.01.2027"},
      {"de_DE", false, "1.2.2026", QDate(2026, 2, 1), "01.02.2026"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " " + c.Typed);
    QVMessageRecorder messages;
    TDateForm form(c.Locale);
    ASSERT_TRUE(form.Date->hasFocus());
    // The cursor sits in the day or month section, as after a click.
    form.Date->setCurrentSectionIndex(1);
    if (c.SelectAllFirst)
      QTest::keyClick(form.Date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.Date, QLatin1String(c.Typed));
    QTest::keyClick(form.Date, Qt::Key_Tab);
    EXPECT_EQ(form.Date->date(), c.Expected);
    EXPECT_EQ(form.Date->text(), QLatin1String(c.Shown));
    EXPECT_TRUE(form.Time->hasFocus());
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(QLatin1Char('\n')).toStdString();
    // The time field takes its text whole too, and Tab goes on again.
    QTest::keyClicks(form.Time, QLatin1String(QLatin1String(c.Locale) == QLatin1String("en_US") ? "2:30 PM" : "14:30"));
    QTest::keyClick(form.Time, Qt::Key_Tab);
    EXPECT_EQ(form.Time->time(), QTime(14, 30));
    EXPECT_TRUE(form.Next->hasFocus());
  }
}

// A keyboard sends the Shift (or AltGr) of ":", "/" or "P" as a key of its
// own before the character; it is part of the typing, not the end of it.
TEST(QVDateEntry, AModifierPressedAloneDoesNotEndTheTyping)
{
  const auto typeAsAKeyboard = [](QWidget *aField, const char *aText, const char *aShifted, Qt::Key aModifier) {
    for (const char *c = aText; *c; ++c) {
      const bool shifted = std::strchr(aShifted, *c) != nullptr;
      if (shifted) {
        QKeyEvent press(QEvent::KeyPress, aModifier, Qt::NoModifier);
        QCoreApplication::sendEvent(aField, &press);
      }
      QTest::keyClicks(aField, QString(QLatin1Char(*c)));
      if (shifted) {
        QKeyEvent release(QEvent::KeyRelease, aModifier, Qt::NoModifier);
        QCoreApplication::sendEvent(aField, &release);
      }
    }
  };
  struct Case
  {
    const char *Locale, *Date, *Time;
    Qt::Key Modifier;
    QDate ExpectedDate;
    QTime ExpectedTime;
  };
  // en_US typed on a German keyboard: "/" and ":" are Shift keys there.
  const Case cases[] = {
      {"en_US", "12/31/2026", "2:30 PM", Qt::Key_Shift, QDate(2026, 12, 31), QTime(14, 30)},
      {"en_US", "1/5/2027", "11:05 pm", Qt::Key_Shift, QDate(2027, 1, 5), QTime(23, 5)},
      {"de_DE", "15.01.2027", "9:45", Qt::Key_Shift, QDate(2027, 1, 15), QTime(9, 45)},
      {"de_DE", "15.01.2027", "14:30", Qt::Key_AltGr, QDate(2027, 1, 15), QTime(14, 30)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " " + c.Date + " " + c.Time);
    QVMessageRecorder messages;
    TDateForm form(c.Locale);
    typeAsAKeyboard(form.Date, c.Date, "/:", c.Modifier);
    QTest::keyClick(form.Date, Qt::Key_Tab);
    ASSERT_TRUE(form.Time->hasFocus());
    typeAsAKeyboard(form.Time, c.Time, ":PM", c.Modifier);
    QTest::keyClick(form.Time, Qt::Key_Tab);
    EXPECT_EQ(form.Date->date(), c.ExpectedDate);
    EXPECT_EQ(form.Time->time(), c.ExpectedTime);
    EXPECT_TRUE(form.Next->hasFocus());
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(QLatin1Char('\n')).toStdString();
  }
}

// A text that is no date, or a year too far off, is refused with the
// field's name; the field keeps its value and the focus.
TEST(QVDateEntry, AnImpossibleOrFarOffDateIsRefusedNamingTheField)
{
  struct Case
  {
    const char *Locale;
    const char *Typed;
    const char *Says;
  };
  const Case cases[] = {
      {"en_US", "12/12/3020", "The year 3020 typed into \"Start Date\" is more than 100 years away."},
      {"en_US", "2/30/2026", "\"2/30/2026\" typed into \"Start Date\" is not a date."},
      {"de_DE", "31.12.1899", "The year 1899 typed into \"Start Date\""},
      {"de_DE", "15.01.", "\"15.01.\" typed into \"Start Date\" is not a date."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " " + c.Typed);
    QVMessageRecorder messages;
    TDateForm form(c.Locale);
    QTest::keyClicks(form.Date, QLatin1String(c.Typed));
    QTest::keyClick(form.Date, Qt::Key_Tab);
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.first().startsWith(QLatin1String(c.Says))) << messages.Messages.first().toStdString();
    EXPECT_EQ(form.Date->date(), QDate(2025, 3, 4));
    EXPECT_TRUE(form.Date->hasFocus());
    // The next try is typed over the whole field again.
    QTest::keyClicks(form.Date, QLatin1String(QLatin1String(c.Locale) == QLatin1String("en_US") ? "6/7/2026" : "7.6.2026"));
    QTest::keyClick(form.Date, Qt::Key_Tab);
    EXPECT_EQ(form.Date->date(), QDate(2026, 6, 7));
    EXPECT_EQ(messages.Messages.size(), 1);
  }
}

// Escape while typing gives the field back its value; leaving the field
// without typing changes nothing and says nothing.
TEST(QVDateEntry, EscapeAndAnUntouchedFieldKeepTheValue)
{
  QVMessageRecorder messages;
  TDateForm form("en_US");
  QTest::keyClicks(form.Date, QStringLiteral("7/7/20"));
  QTest::keyClick(form.Date, Qt::Key_Escape);
  QTest::keyClick(form.Date, Qt::Key_Tab);
  EXPECT_EQ(form.Date->date(), QDate(2025, 3, 4));
  EXPECT_EQ(form.Date->text(), QStringLiteral("3/4/2025"));
  QTest::keyClick(form.Time, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(form.Date->hasFocus());
  form.Next->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Date->date(), QDate(2025, 3, 4));
  EXPECT_TRUE(messages.Messages.isEmpty());
}

// A shortcut pressed right after typing (Ctrl+S of a Save command) acts
// without the field losing the focus: it finds the typed date in the field.
TEST(QVDateEntry, AShortcutAfterTypingFindsTheTypedDate)
{
  QVMessageRecorder messages;
  TDateForm form("de_DE");
  QDate seen;
  auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &form.Window);
  QObject::connect(save, &QShortcut::activated, [&] { seen = form.Date->date(); });
  form.Date->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClicks(form.Date, QStringLiteral("24.12.2026"));
  // As a keyboard sends it: to the field with the focus.
  QTest::keyClick(form.Date, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(seen, QDate(2026, 12, 24));
  EXPECT_TRUE(form.Date->hasFocus());
  EXPECT_TRUE(messages.Messages.isEmpty());
}

} // namespace
