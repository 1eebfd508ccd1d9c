/*
 * Checks the summary window of a contact: when it opens, which sections it stacks and what they
 * list. SetUp stores one contact with history, events and an address, dated relative to today so
 * that past and future hold on any day. Each test fills Fields through addField(), calls
 * ShowContactSummary() and then looks the window up among the top-level widgets with
 * shownSummary(). Fields is passed by pointer, and TearDown closes the windows before the fixture
 * goes.
 */
#include "ContactSummary.h"
#include "ContactWindowFixture.h"
#include "QVCSA.h"
#include "QVDBDataFiller.h"
#include "QVGroupManager.h"
#include "QVSecurity.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Gives a timestamp as SQL text, with negative days in the past. From 2024-02-28, 2 days and
// "09:00:00" give "2024-03-01 09:00:00".
QString daysFromNow(int aDays, const char *aTime)
{
  return QDate::currentDate().addDays(aDays).toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(aTime);
}

// Alice (901) with two calls and a note in her history, an event of
// yesterday and two of today or later, and one address.
class ContactSummaryTest : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    ContactWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QStringList rows{QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                    "AD_STATE, AD_ZIP, AD_EMAIL, AD_RO, AD_CONTROL) VALUES (11, 901, 'Home', 'Elm 1', "
                                    "'Springfield', 'IL', '62701', 'alice@home.example', 0, 'ad11')")};
    // Call lengths are kept as fractions of a day.
    const struct
    {
      int Key, Type;
      // The length is text, so the SQL carries its digits unchanged. 3723 s / 86400 =
      // 0.0430902..., shown as 01:02:03, and 1 s / 86400 = 0.0000115..., shown as 00:00:01.
      const char *Subject, *Length;
    } history[] = {{701, 16, "Placed", "0.043090277777777776"}, {702, 15, "Received", "0.000011574074074074073"},
                   {703, 3, "Note", "0"}};
    for (const auto &h : history) {
      // One key serves the note and its history row, so HI_NO_KEY finds its note without a second
      // number.
      rows << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_LENGTH, NO_RO, NO_CONTROL) VALUES "
                             "(%1, 'n', %2, 0, 'n%1')")
                  .arg(h.Key)
                  .arg(QLatin1String(h.Length));
      // The key also sets the date: 700 - 701 = -1 is yesterday, 700 - 703 = -3 three days ago.
      rows << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                             "HI_MSGINFO, HI_CREATOR, HI_CONTROL) VALUES (%1, 901, %1, %2, '%3', '%4', 'm%1', "
                             "'alice', 'h%1')")
                  .arg(h.Key)
                  .arg(h.Type)
                  .arg(daysFromNow(700 - h.Key, "09:00:00"), QLatin1String(h.Subject));
    }
    const struct
    {
      // Event 704 has no subject and falls between today and 703, so if it were let through it
      // would push "Later" out of second place.
      int Key, Days;
      const char *Subject;
    } events[] = {{701, -1, "Yesterday"}, {702, 0, "Today"}, {703, 3, "Later"}, {704, 2, ""}};
    for (const auto &e : events) {
      rows << QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_BEGIN_DATE, EV_CONTROL) VALUES "
                             "(%1, 11, '%2', '%3', 'e%1')")
                  .arg(e.Key)
                  .arg(QLatin1String(e.Subject), daysFromNow(e.Days, "14:30:00"));
      rows << QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES "
                             "(%1, %1, 901, 'ne%1')")
                  .arg(e.Key);
    }
    QVTestExec(NewCon(), rows);
  }
  void TearDown() override
  {
    // topLevelWidgets() returns its own list, so closing windows inside the loop does not disturb
    // the iteration.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmContactSummary *>(w))
        w->close();
    // Comes before the base tear-down, so that the closed windows are dealt with while the module
    // they were opened on still exists.
    settle();
    ContactWindowTest::TearDown();
  }
  // Asks for a visible window, because a closed one may still be listed while it waits for its
  // deletion. Null means that no summary is open.
  static TfrmContactSummary *shownSummary()
  {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *s = qobject_cast<TfrmContactSummary *>(w); s && s->isVisible())
        return s;
    return nullptr;
  }
  // The name is passed on as it is, case included, and the order of the calls becomes the order of
  // the sections.
  void addField(const char *aName, int aHeight)
  {
    TQVCSA *field = Fields.New();
    field->SetDescription(QLatin1String(aName));
    field->SetHeight(aHeight);
  }
  TQVCSAList Fields;
};

TEST_P(ContactSummaryTest, ShowsTheConfiguredSectionsWithCallLengths)
{
  addField("HISTORY", 140);
  addField("address", 100); // not the stored upper-case form: no section
  addField("EVENTS", 120);
  addField("ADDRESS", 110);
  ShowContactSummary(*Module, 901, &Fields);
  TfrmContactSummary *s = shownSummary();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->SectionShown(TfrmContactSummary::csHistory));
  EXPECT_TRUE(s->SectionShown(TfrmContactSummary::csEvents));
  EXPECT_TRUE(s->SectionShown(TfrmContactSummary::csAddress));
  // No NAME field was added, so this section must be missing.
  EXPECT_FALSE(s->SectionShown(TfrmContactSummary::csName));
  EXPECT_FALSE(s->lblNotConfigured->isVisible());
  // Stacked in the order of the fields.
  EXPECT_LT(s->Section(TfrmContactSummary::csHistory)->y(), s->Section(TfrmContactSummary::csEvents)->y());
  EXPECT_LT(s->Section(TfrmContactSummary::csEvents)->y(), s->Section(TfrmContactSummary::csAddress)->y());

  // Keyed by subject (column 1) with the length (column 4) as value, so the checks do not depend
  // on the order of the rows.
  QMap<QString, QString> lengths;
  for (int i = 0; i < s->tlHistory->topLevelItemCount(); ++i)
    lengths.insert(s->tlHistory->topLevelItem(i)->text(1), s->tlHistory->topLevelItem(i)->text(4));
  EXPECT_EQ(lengths.value(QStringLiteral("Placed")), QStringLiteral("01:02:03"));
  EXPECT_EQ(lengths.value(QStringLiteral("Received")), QStringLiteral("00:00:01"));
  EXPECT_EQ(lengths.value(QStringLiteral("Note")), QString());

  // Past events and events without a subject stay out; the rest by date.
  ASSERT_EQ(s->tlEvents->topLevelItemCount(), 2);
  // The limit is the day and not the hour: this event is set for 14:30 and must be listed even
  // when the test runs in the evening.
  EXPECT_EQ(s->tlEvents->topLevelItem(0)->text(0), QStringLiteral("Today"));
  EXPECT_EQ(s->tlEvents->topLevelItem(1)->text(0), QStringLiteral("Later"));

  // The only address shows at once.
  EXPECT_EQ(s->memAddress->toPlainText(),
            QStringLiteral("Elm 1\nSpringfield, IL\t62701\nalice@home.example"));
  s->grab().save(QStringLiteral("/tmp/qv_contact_summary.png"));
}

TEST_P(ContactSummaryTest, OpensOnlyForReadersAndNeverBesideTheContactWindow)
{
  addField("NAME", 100);
  // Write and modify rights do not include reading, so nothing may open.
  SetContactRightsSource([](int) { return QVRightWrite | QVRightModify; });
  ShowContactSummary(*Module, 901, &Fields);
  EXPECT_EQ(shownSummary(), nullptr);

  SetContactRightsSource([](int) { return QVRightRead; });
  // Reading is allowed now, so the open contact window is the only thing left to hold the summary
  // back. The same call succeeds once that window is closed.
  TfrmContactDisplay *w = openWindow(901);
  ASSERT_NE(w, nullptr);
  ShowContactSummary(*Module, 901, &Fields);
  EXPECT_EQ(shownSummary(), nullptr);
  closeWindow(w);

  ShowContactSummary(*Module, 901, &Fields);
  TfrmContactSummary *s = shownSummary();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lblDisplayName->text(), QStringLiteral("Able, Alice"));
  EXPECT_EQ(s->lblPrimEmail->text(), QStringLiteral("none"));
}

TEST_P(ContactSummaryTest, WithoutSectionsItSaysSoAndShowsOnlyTheButtons)
{
  // Lower case does not match the stored form, so the list is not empty and still yields no
  // section.
  addField("name", 100);
  ShowContactSummary(*Module, 901, &Fields);
  TfrmContactSummary *s = shownSummary();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->lblNotConfigured->isVisible());
  // Walks the sections by number, which needs csName to stay the first and csProperties the last
  // of them.
  for (int i = TfrmContactSummary::csName; i <= TfrmContactSummary::csProperties; ++i)
    EXPECT_FALSE(s->SectionShown(TfrmContactSummary::TSection(i)));
  EXPECT_LT(s->height(), 200);
}

TEST_P(ContactSummaryTest, EditingTheGroupsShowsThemAfresh)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (50, 'Customers', 'admin', 0, 'g50')"),
                        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                       "GR_CONTROL) VALUES (60, 'Prospects', 'admin', 0, 'g60')"),
                        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(1, 50, 901, 'v1')")});
  // The group manager works from what it has loaded, so the new rows are read in before the
  // summary asks for the groups.
  Module->DataFiller()->GroupManager()->LoadFromFiller(Module->DataFiller());
  addField("GROUPS", 120);
  ShowContactSummary(*Module, 901, &Fields);
  TfrmContactSummary *s = shownSummary();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->tlGroups->topLevelItemCount(), 1);
  EXPECT_EQ(s->tlGroups->topLevelItem(0)->text(1), QStringLiteral("Public Group"));
  // Another membership arrives while the editor is open.
  whenShown<QDialog>([this](QDialog *aEditor) {
    QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                         "VALUES (2, 60, 901, 'v2')")});
    // Rejected on purpose: the list must be read again after the editor closes, even when it was
    // cancelled.
    aEditor->reject();
  });
  // The callback above has to be in place before this call, as it is what closes the editor and
  // lets the call return.
  s->EditClick(TfrmContactSummary::csGroups);
  ASSERT_EQ(s->tlGroups->topLevelItemCount(), 2);
  EXPECT_EQ(s->tlGroups->topLevelItem(1)->text(0), QStringLiteral("Prospects"));
}

// Parameterised tests do not run until they are instantiated.
QV_INSTANTIATE_ENGINE_TEST(ContactSummaryTest);

} // namespace
