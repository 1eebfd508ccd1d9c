// The "History" and "Events" tabs of the contact window, offscreen on every
// engine: what they list and show, their default ranges, and what their
// commands write or refuse.

#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactEventsDisplay.h"
#include "ContactHistoryDisplay.h"
#include "HistoryNote.h"
#include "IQVContactsHost.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVHistory.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "RichEditor.h"
#include "VZFormRegRdr.h"
#include "VZWidgets.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>
#include <QTreeWidget>

// Passing a list collects the contact windows' messages in it; passing null ends that. SetUp hands
// over a member of the fixture, so TearDown has to end it before the fixture is gone.
void RecordContactMessages(QStringList *aMessages);

namespace
{

// Gives a date-time as an SQL literal with its quotes, so callers insert it without adding any.
// Days count from today, negative ones lie in the past, and so the ranges tested below hold on
// whatever day the tests run. dayText(-3) is three days ago at 10:30.
QString dayText(int aDaysFromToday, const char *aTime = "10:30:00")
{
  return QLatin1Char('\'') + QDate::currentDate().addDays(aDaysFromToday).toString(QStringLiteral("yyyy-MM-dd")) +
         QLatin1Char(' ') + QLatin1String(aTime) + QLatin1Char('\'');
}

// One history entry of contact 901 with its note.
QStringList historyRow(int aKey, int aType, int aDaysAgo, const char *aSubject, const char *aCreator,
                       double aCallLength = 0)
{
  // Two statements, the note first because the history row points to it; both use the same key.
  // The age is given as a positive number and negated for the date, so 3 means three days ago. The
  // call length is a fraction of a day, and 0 stands for an entry without one.
  return {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL) VALUES (%1, 'Text "
                         "of %2', 0, %3, 'n%1')")
              .arg(aKey)
              .arg(QLatin1String(aSubject))
              .arg(aCallLength),
          QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                         "HI_CREATOR, HI_MSGINFO, HI_CONTROL) VALUES (%1, 901, %1, %2, %3, '%4', '%5', 'msg-%1', "
                         "'h%1')")
              .arg(aKey)
              .arg(aType)
              .arg(dayText(-aDaysAgo))
              .arg(QLatin1String(aSubject), QLatin1String(aCreator))};
}

// One event of contact 901; aEndDays empty for an event without an end.
QStringList eventRow(int aKey, int aType, const char *aSubject, const QString &aBegin, const QString &aEnd,
                     const char *aCreator = "anna")
{
  // Both dates arrive as ready literals with quotes, so a missing end can become a bare NULL. The
  // subject is reused in the body text, which lets a test tell whose body is shown. Every event
  // gets a time stamp of two days ago, whatever its begin and end; the creation date test depends
  // on that. The second statement links the event to the contact.
  return {QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_BEGIN_DATE, EV_END_DATE, "
                         "EV_PRIORITY, EV_PHONE, EV_MEMO, EV_CREATOR, EV_EXT_ID, EV_TASKCOMPLETED, EV_CONTROL, "
                         "EV_TIMESTAMP) VALUES (%1, %2, '%3', %4, %5, 2, '555-01', 'Body of %3', '%6', '', 0, "
                         "'e%1', %7)")
              .arg(aKey)
              .arg(aType)
              .arg(QLatin1String(aSubject), aBegin, aEnd.isEmpty() ? QStringLiteral("NULL") : aEnd,
                   QLatin1String(aCreator), dayText(-2)),
          QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (%1, %1, 901, "
                         "'ne%1')")
              .arg(aKey)};
}

// Reads the top-level rows in the order shown, so comparing the result checks sorting and
// filtering at once.
QStringList column(const QTreeWidget *aTree, int aColumn)
{
  QStringList texts;
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    texts << aTree->topLevelItem(i)->text(aColumn);
  return texts;
}

// Returns the first row whose text matches exactly, or null. Tests use the null both to assert
// that a row is there and to prove that one is gone.
QTreeWidgetItem *rowOf(const QTreeWidget *aTree, int aColumn, const QString &aText)
{
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    if (aTree->topLevelItem(i)->text(aColumn) == aText)
      return aTree->topLevelItem(i);
  return nullptr;
}

// Saves every note the tab asks for with the given subject.
class TSavingNoteDialog : public IQVHistoryNoteDialog
{
public:
  // Shows nothing: it passes fixed values to the save function at once and returns that function's
  // result. The tab's own saving code therefore runs just as it would after a user pressed OK.
  bool Execute(const THistoryNoteSetup &, const std::function<bool(const THistoryNoteValues &)> &aSave) override
  {
    THistoryNoteValues v;
    v.Subject = QStringLiteral("Visit planned");
    v.Note = QStringLiteral("{\\rtf1 Bring the offer}");
    return aSave(v);
  }
};

class ContactHistoryTabs : public QVDatamodEngineTest
{
protected:
  // Gives each test the same contact 901 with six history entries and one opportunity entry, a
  // project 904 without any, empty settings, and "anna" as the current user.
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() returns its error text, so an empty string means the database is ready.
    ASSERT_EQ(open(), QString());
    // The settings live in memory and are new for each test: nothing reaches the user's own
    // settings, and no test sees what another one stored.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QStringList rows{QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                     QVGridFixture::Name(904, "", "", "Zed Project", "", 3, 1)};
    const auto add = [&rows](const QStringList &aMore) { rows << aMore; };
    // Each entry is a day older than the one before, so the order of insertion is also the
    // expected order on screen, newest first.
    add(historyRow(9001, 1, 3, "Offer sent", "anna"));
    add(historyRow(9002, 2, 4, "Offer answered", ""));
    add(historyRow(9003, 3, 5, "Met at the fair", "anna"));
    // The only entry by another user and the only one with a length: 125 seconds, shown later as
    // 00:02:05.
    add(historyRow(9004, 15, 6, "Asked for prices", "bob", 125.0 / 86400.0));
    add(historyRow(9005, 16, 7, "Called back", "anna"));
    add(historyRow(9006, 17, 8, "Rang while out", "anna"));
    // An opportunity's entry lies in a table of its own and reaches the contact through
    // opportunity 941. The rows go from type and template to status, opportunity, note and entry,
    // so each one finds the rows it refers to. At nine days old it sorts last.
    rows << QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (91, 'Licence')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (91, 91, "
                           "'LIC')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                           "VALUES (91, 'Open', 1, 1, 91)")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                           "OO_OS_KEY, OO_CONTROL) VALUES (941, 901, 91, 'anna', 'Open', 91, 'o941')")
         << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (9007, 'Quote', 0, "
                           "'n9007')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                           "OH_SUBJECT, OH_CREATOR, OH_CONTROL) VALUES (9007, 941, 9007, 3, ") +
                dayText(-9) + QStringLiteral(", 'Quote for the licence', 'anna', 'oh9007')");
    QVTestExec(NewCon(), rows);
    // The tabs compare this name with an entry's creator to decide what may be changed or deleted,
    // and new notes get it as their creator.
    Module->DataFiller()->SetUserName(QStringLiteral("anna"));
    RecordContactMessages(&WindowMessages);
  }
  // Windows go first, then the things they use. The settings and the replaced hosts are taken away
  // only after the windows have been deleted.
  void TearDown() override
  {
    for (int key : {901, 904})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    // Closing a window only posts its deletion, and no event loop is running here to carry it out,
    // so it is forced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordContactMessages(nullptr);
    // Holds for every test: a contact window that reported anything unexpected fails the test,
    // even if its own checks passed.
    EXPECT_TRUE(WindowMessages.isEmpty()) << WindowMessages.join(QLatin1Char('\n')).toStdString();
    QVSetContactsHost(nullptr);
    QVSetHistoryNoteDialog(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Opens the contact window on the given tab, with -1 for "no opportunity". Pending events are
  // handled before the window is looked up, so what the opening has queued is done when the test
  // goes on.
  TfrmContactDisplay *openOn(const QString &aTab, int aKey = 901)
  {
    OpenContact(aKey, aTab, -1);
    QCoreApplication::processEvents();
    return TfrmContactDisplay::FindWindow(aKey);
  }
  // Returns null if no window came up, so each test asserts the result before using it.
  TfrmContactHistoryDisplay *historyTab(int aKey = 901)
  {
    TfrmContactDisplay *w = openOn(QStringLiteral("History"), aKey);
    return w ? w->Tabs()->frmContactHistoryDisplay : nullptr;
  }
  TfrmContactEventsDisplay *eventsTab()
  {
    TfrmContactDisplay *w = openOn(QStringLiteral("Events"));
    return w ? w->Tabs()->frmContactEventsDisplay : nullptr;
  }
  // Makes a row current the way a click would, which also brings up its text below the list. A
  // missing row is a fatal failure, but only this helper is left: the calling test runs on with
  // the old row still current.
  void focus(QTreeWidget *aTree, int aColumn, const QString &aText)
  {
    QTreeWidgetItem *row = rowOf(aTree, aColumn, aText);
    ASSERT_NE(row, nullptr) << aText.toStdString();
    aTree->setCurrentItem(row);
  }
  // Returns -1 when the query fails, so a test that expects 0 rows cannot pass because of a broken
  // statement.
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // An empty result means either an empty note or no note at all; the tests compare it with texts
  // that are not empty.
  QString noteOf(int aKey)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE WHERE NO_KEY = %1").arg(aKey));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  }
  QStringList WindowMessages;
};

} // namespace

TEST_P(ContactHistoryTabs, TheHistoryTabListsFiltersAndShowsTheEntries)
{
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->dedTo->date(), QDate::currentDate());
  // The default range is 36 months of 30 days, 1080 days back from today.
  EXPECT_EQ(tab->dedFrom->date(), QDate::currentDate().addDays(-30 * 36));
  // Newest first, the opportunity's entry under its own name.
  EXPECT_EQ(column(tab->tlHistory, TfrmContactHistoryDisplay::colSubject),
            (QStringList{"Offer sent", "Offer answered", "Met at the fair", "Asked for prices", "Called back",
                         "Rang while out", "Quote for the licence"}));
  EXPECT_EQ(rowOf(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, "Quote for the licence")
                ->text(TfrmContactHistoryDisplay::colContactOpp),
            QStringLiteral("Template: LIC Type: Licence"));
  // One row for each history type inserted in SetUp. The image does not follow the type number:
  // type 3 has image 5 and type 17 has image 2. A length of 0 is shown as an empty cell, not as
  // 00:00:00.
  const struct
  {
    const char *Subject;
    int Image;
    const char *CallLength;
  } rows[] = {{"Offer sent", 0, ""},     {"Offer answered", 1, ""}, {"Met at the fair", 5, ""},
              {"Asked for prices", 3, "00:02:05"}, {"Called back", 4, ""},    {"Rang while out", 2, ""}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.Subject);
    QTreeWidgetItem *row = rowOf(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QLatin1String(r.Subject));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->data(0, TVZUI::ImageIndexRole).toInt(), r.Image);
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_EQ(row->text(TfrmContactHistoryDisplay::colCallLength), QLatin1String(r.CallLength));
  }
  // The focused entry's note is shown below; e-mail entries can be opened.
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Met at the fair"));
  EXPECT_EQ(tab->frmHistory->Text(), QStringLiteral("Text of Met at the fair"));
  EXPECT_FALSE(tab->btnOpenOriginalEmail->isEnabled());
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Offer sent"));
  EXPECT_TRUE(tab->btnOpenOriginalEmail->isEnabled());

  // Two types count as phone calls here, 15 and 16, whether or not the entry has a length.
  tab->pedHistFilter->setCurrentIndex(2); // "Phone Calls"
  EXPECT_EQ(column(tab->tlHistory, TfrmContactHistoryDisplay::colSubject),
            (QStringList{"Asked for prices", "Called back"}));
  tab->pedHistFilter->setCurrentIndex(3); // "Note": not the while-you-were-out message
  // The opportunity's entry also has type 3 and so passes this filter together with the contact's
  // own note.
  EXPECT_EQ(column(tab->tlHistory, TfrmContactHistoryDisplay::colSubject),
            (QStringList{"Met at the fair", "Quote for the licence"}));
  tab->pedHistFilter->setCurrentIndex(0);
  tab->pedContactOpp->setCurrentIndex(2); // the opportunities' entries
  EXPECT_EQ(column(tab->tlHistory, TfrmContactHistoryDisplay::colSubject), QStringList{"Quote for the licence"});
  tab->pedContactOpp->setCurrentIndex(0);

  // A range of one day reloads nothing narrower: it falls back to the default.
  {
    // Setting a date normally reloads the list. With the signals held back, both dates are in
    // place before the single FillTreeList below; otherwise the first change alone would already
    // load a range.
    const QSignalBlocker a(tab->dedFrom), b(tab->dedTo);
    tab->dedFrom->setDate(QDate::currentDate().addDays(-4));
    tab->dedTo->setDate(QDate::currentDate().addDays(-4));
  }
  tab->FillTreeList();
  EXPECT_EQ(tab->dedFrom->date(), QDate::currentDate().addDays(-30 * 36));
  // All seven entries are back, including the one from three days ago. That one lies after the end
  // date just set, so the end of the range must have been reset as well as its start.
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 7);
  // A picked date reloads the entries of the new range.
  tab->dedFrom->setDate(QDate::currentDate().addDays(-5));
  EXPECT_EQ(column(tab->tlHistory, TfrmContactHistoryDisplay::colSubject),
            (QStringList{"Offer sent", "Offer answered", "Met at the fair"}));
  tab->grab().save(QStringLiteral("/tmp/qv_history_tab.png"));
}

TEST_P(ContactHistoryTabs, AWindowOpenedOnAnotherTabClosesAndKeepsTheName)
{
  // The name tab was never filled: its empty fields must not be written.
  TfrmContactDisplay *w = openOn(QStringLiteral("History"));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->close());
  // The window is looked up only after its posted deletion has run, so the null below means it is
  // really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmContactDisplay::FindWindow(901), nullptr);
  // Read straight from the database, past all objects of the window. The first name is checked
  // too, since empty fields written on closing would have wiped it.
  auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT NA_DISPLAYNAME, NA_FNAME FROM QV_NAME WHERE NA_KEY = 901"));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), QStringLiteral("Able, Alice"));
  EXPECT_EQ(a->DataSet()->Field(1).AsString(), QStringLiteral("Alice"));
}

TEST_P(ContactHistoryTabs, AProjectsHistoryTabIsEmpty)
{
  TfrmContactHistoryDisplay *tab = historyTab(904);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 0);
  // None of these commands has an entry or a suitable contact to work on. They must return
  // quietly: no row appears and no question or error is shown.
  tab->RefreshHistoryInfo();
  tab->AddHistoryNoteClick();
  tab->RemoveHistoryClick();
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 0);
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactHistoryTabs, AnEntryOpensItsContactAndAnOpportunityEntryTheOpportunityTab)
{
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  QList<std::tuple<int, QString, int>> opened;
  // Replaces the opening of a contact, so the test sees the arguments and no second window comes
  // up.
  tab->SetOpenContact([&](int aKey, const QString &aTab, int aOppKey) { opened.append({aKey, aTab, aOppKey}); });
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Quote for the licence"));
  tab->actOpenContactOpp->trigger();
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Called back"));
  tab->actOpenContactOpp->trigger();
  ASSERT_EQ(opened.size(), 2);
  // The opportunity's entry passes the tab name and key 941. A plain entry passes an empty tab
  // name and -1, which means no particular tab and no opportunity.
  EXPECT_EQ(opened.at(0), std::make_tuple(901, QStringLiteral("Opportunity"), 941));
  EXPECT_EQ(opened.at(1), std::make_tuple(901, QString(), -1));
}

TEST_P(ContactHistoryTabs, OnlyTheCreatorDeletesAnEntry)
{
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  const QString countSQL = QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_KEY = %1");
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Asked for prices"));
  tab->btnRemoveHistory->click();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  // The text is compared word for word, so any change of wording in the tab has to be made here as
  // well.
  EXPECT_EQ(Prompts.Texts.at(0), QStringLiteral("You are the not the creator of this history item, therefore you "
                                                "are not authorized to delete it."));
  EXPECT_EQ(count(countSQL.arg(9004)), 1);

  // Without a mail-system login nobody is known as creator: nothing goes.
  Module->DataFiller()->SetUserName(QString());
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Offer answered"));
  tab->btnRemoveHistory->click();
  EXPECT_EQ(count(countSQL.arg(9002)), 1);

  Module->DataFiller()->SetUserName(QStringLiteral("anna"));
  // The texts are cleared so that the count below covers only the question asked by the next
  // click.
  Prompts.Texts.clear();
  Prompts.Answers = {mrYes};
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Met at the fair"));
  tab->btnRemoveHistory->click();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.at(0), QStringLiteral("Do you want to delete the \"Met at the fair\" history item?"));
  // The entry has to be gone from the database and, in the next check, from the list too; either
  // one alone could hide a missed step.
  EXPECT_EQ(count(countSQL.arg(9003)), 0);
  EXPECT_EQ(rowOf(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Met at the fair")), nullptr);
}

TEST_P(ContactHistoryTabs, AChangedCallIsWrittenOnlyForItsCreator)
{
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  // The call form writes into the entry and is saved.
  struct TCallForm : IQVContactsHost
  {
    // These overrides only complete the interface; the test uses none of them.
    void OpenContact(int, const QString &, int) override {}
    void ShowOppMassUpdate(const QList<QPair<int, int>> &) override {}
    bool SelectContactPhoneParts(int, QString &, QString &, QString &) override { return false; }
    bool SelectMemberPhoneParts(int, QString &, int &, QString &, QString &, QString &) override { return false; }
    void ShowPlaceCall(int, const QString &) override {}
    void ShowPlaceOppCall(int, int, const QString &, const QString &, const QString &) override {}
    // Changes the entry through the reference, so the new note is in the tab's own object when the
    // form returns. True means the form was saved, and it is returned even if nothing was changed;
    // the last part of the test needs exactly that case.
    bool ShowCallFormForHistory(TQVHistory &aEntry) override
    {
      if (Changes)
        aEntry.HistNote()->SetNote(QStringLiteral("Changed in the call form"));
      return true;
    }
    bool Changes = true;
  } callForm;
  // The host is a local object, so the pointer is taken back at the end of the test.
  QVSetContactsHost(&callForm);
  // "Asked for prices" is bob's, "Called back" anna's (the user).
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Asked for prices"));
  tab->actOpenHistory->trigger();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  // Bob's entry was changed in memory by the form, but the tab must refuse to write it. The stored
  // note below is therefore still the old one.
  EXPECT_EQ(Prompts.Texts.at(0), QStringLiteral("You are not the creator of this history item, therefore you are "
                                                "not authorized to change it."));
  EXPECT_EQ(noteOf(9004), QStringLiteral("Text of Asked for prices"));

  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Called back"));
  tab->actOpenHistory->trigger();
  // Still one, the refusal from before: anna's own entry is written without a prompt.
  EXPECT_EQ(Prompts.Texts.size(), 1);
  // The form set a plain text, and the tab stores it as RTF around the same words.
  EXPECT_TRUE(noteOf(9005).startsWith(QStringLiteral("{\\rtf1"))) << noteOf(9005).toStdString();
  EXPECT_TRUE(noteOf(9005).contains(QStringLiteral("Changed in the call form")));
  // Opened again and closed with nothing changed: nothing to write, no
  // failure to report.
  callForm.Changes = false;
  const QString stored = noteOf(9005);
  tab->actOpenHistory->trigger();
  EXPECT_EQ(Prompts.Texts.size(), 1) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(noteOf(9005), stored);
  QVSetContactsHost(nullptr);
}

TEST_P(ContactHistoryTabs, MailSystemItemsSayThereIsNoMailSystem)
{
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  // Three entries, three ways to end: anna's own e-mail gets as far as the mail system and finds
  // none, the one without a creator is turned away before that, and the message of type 17 needs
  // the mail system even to be opened.
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Offer sent"));
  tab->btnOpenOriginalEmail->click();
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Offer answered"));
  tab->btnOpenOriginalEmail->click(); // no creator: not this user's
  focus(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Rang while out"));
  tab->actOpenHistory->trigger();
  EXPECT_EQ(Prompts.Texts, (QStringList{TQVCollaboration::NotAvailableText(),
                                        "Email History can only be opened in GroupWise by its creator.",
                                        TQVCollaboration::NotAvailableText()}));

  TfrmContactEventsDisplay *events = eventsTab();
  ASSERT_NE(events, nullptr);
  Prompts.Texts.clear();
  // Every one of these nine commands needs the mail system. Comparing with a list of nine equal
  // texts proves that each one says so exactly once.
  for (QAction *a : {events->actScheduleTask, events->actScheduleCallback, events->actScheduleAppt,
                     events->actAssignTask, events->actAssignCallback, events->actAssignAppt,
                     events->actNoteReminder, events->actOpenCalendar, events->actUpdateEvents})
    a->trigger();
  EXPECT_EQ(Prompts.Texts, QStringList(9, TQVCollaboration::NotAvailableText()));
}

TEST_P(ContactHistoryTabs, AddingANoteStoresItAndListsIt)
{
  TSavingNoteDialog dialog;
  // The tab calls this object in place of the real dialog. It has to outlive the click; TearDown
  // clears the pointer afterwards.
  QVSetHistoryNoteDialog(&dialog);
  TfrmContactHistoryDisplay *tab = historyTab();
  ASSERT_NE(tab, nullptr);
  tab->btnAddHistNote->click();
  // The row is found without reloading by hand, so the tab itself has to refresh its list after
  // saving.
  QTreeWidgetItem *row = rowOf(tab->tlHistory, TfrmContactHistoryDisplay::colSubject, QStringLiteral("Visit planned"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(TfrmContactHistoryDisplay::colCreator), QStringLiteral("anna"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT = 'Visit planned' AND HI_TYPE = 3 "
                                 "AND HI_NA_KEY = 901")),
            1);
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactHistoryTabs, ANoteWaitsForANewContactToBeSaved)
{
  TSavingNoteDialog dialog;
  QVSetHistoryNoteDialog(&dialog);
  // Builds the tabs without a contact window and starts a new person, so there is no stored
  // contact a note could belong to.
  const TQVRecords words;
  TfrmContactDisplayTabs tabs(*Module, words);
  tabs.SetQAMode();
  tabs.CreatecontactData(ctPerson);
  tabs.frmContactHistoryDisplay->AddHistoryNoteClick();
  EXPECT_EQ(Prompts.Texts,
            QStringList{"The contact has not been saved yet. Save it first, then add the history note."});
  // The replaced dialog saves as soon as it is asked, so a count of 0 shows that the tab stopped
  // before saving anything.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT = 'Visit planned'")), 0);
}

TEST_P(ContactHistoryTabs, TheEventsTabShowsEachKindsImageInItsDefaultRange)
{
  QStringList rows;
  // One event of each kind, due in five days, an unknown kind, and the
  // events that must not be listed.
  const struct
  {
    int Type;
    const char *Subject;
    int Image;
  } kinds[] = {{1, "Own task", 1},       {15, "Own call-back", 2}, {11, "Own appointment", 3},
               {4, "Assigned task", 4},  {16, "Assigned call-back", 5}, {12, "Assigned appointment", 6},
               {3, "Note", 7},           {99, "Unknown kind", 7}};
  // Raised before each use, so the eight kinds get the keys 9101 to 9108.
  int key = 9100;
  for (const auto &k : kinds)
    rows << eventRow(++key, k.Type, k.Subject, dayText(5, "00:00:00"), dayText(5));
  rows << eventRow(9201, 1, "", dayText(5), dayText(5));                   // no subject
  rows << eventRow(9202, 1, "No end", dayText(5), QString());               // end date 0
  // Due three days after the last day of the default range of 1440 days.
  rows << eventRow(9203, 1, "Due later", dayText(30 * 48 + 3), dayText(30 * 48 + 3));
  // An event by another user is listed like the user's own ones.
  rows << eventRow(9204, 11, "Colleague appointment", dayText(6), dayText(6), "bob");
  // Stored before the tab is opened, so its first load already finds them.
  QVTestExec(NewCon(), rows);

  TfrmContactEventsDisplay *tab = eventsTab();
  ASSERT_NE(tab, nullptr);
  // "CD Event Type" is "Due Date" unless set: from today, 48 x 30 days on.
  EXPECT_EQ(tab->pedDateFilter->currentText(), QStringLiteral("Due Date"));
  EXPECT_EQ(tab->dedFrom->date(), QDate::currentDate());
  EXPECT_EQ(tab->dedTo->date(), QDate::currentDate().addDays(30 * 48));
  // The eight kinds and the colleague's appointment. The events without subject, without end and
  // with the late due date are left out.
  EXPECT_EQ(tab->tlEvents->topLevelItemCount(), 9);
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.Subject);
    QTreeWidgetItem *row = rowOf(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QLatin1String(k.Subject));
    ASSERT_NE(row, nullptr);
    // A type the tab does not know gets the image of a note, 7, and is still listed.
    EXPECT_EQ(row->data(0, TVZUI::ImageIndexRole).toInt(), k.Image);
    EXPECT_FALSE(row->icon(0).isNull());
    // Begun at midnight: a date and no start time.
    EXPECT_FALSE(row->text(TfrmContactEventsDisplay::colBeginDate).isEmpty());
    EXPECT_TRUE(row->text(TfrmContactEventsDisplay::colStartTime).isEmpty());
    EXPECT_FALSE(row->text(TfrmContactEventsDisplay::colEndTime).isEmpty());
  }
  focus(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QStringLiteral("Own task"));
  EXPECT_EQ(tab->frmEvents->Text(), QStringLiteral("Body of Own task"));

  tab->pedEventFilter->setCurrentIndex(1); // "Appointments" include the call-backs
  QStringList appointments = column(tab->tlEvents, TfrmContactEventsDisplay::colSubject);
  // The appointments of one day have the same due time, so their order is not fixed; sorting makes
  // the comparison independent of it.
  appointments.sort();
  EXPECT_EQ(appointments, (QStringList{"Assigned appointment", "Assigned call-back", "Colleague appointment",
                                       "Own appointment", "Own call-back"}));
  tab->pedEventFilter->setCurrentIndex(0);
  // By begin date the event without an end is listed too.
  tab->pedDateFilter->setCurrentIndex(0);
  EXPECT_NE(rowOf(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QStringLiteral("No end")), nullptr);
  // The missing end date is shown as an empty cell, not as the date that 0 would stand for.
  EXPECT_TRUE(rowOf(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QStringLiteral("No end"))
                  ->text(TfrmContactEventsDisplay::colDueDate)
                  .isEmpty());
  tab->grab().save(QStringLiteral("/tmp/qv_events_tab.png"));
}

TEST_P(ContactHistoryTabs, TheEventsTabTakesItsRangeAndFilterFromTheSettings)
{
  {
    // The settings are written before the window exists because the tab takes its range and filter
    // from them when it opens.
    TQVRegRdr reg;
    reg.SetCDEventType(QStringLiteral("Creation Date"));
    reg.SetCDEventAmount(2);
    TContactEventsDisplayRegRdr form;
    form.SetDisplayedEventType(9); // no item: "All Events"
  }
  // Due only in 40 days, which is outside a range that ends today. It can be listed only by its
  // time stamp of two days ago, so its presence proves that the creation date is the one being
  // filtered.
  QVTestExec(NewCon(), eventRow(9301, 3, "Made two days ago", dayText(40), dayText(40)));
  TfrmContactEventsDisplay *tab = eventsTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->pedDateFilter->currentText(), QStringLiteral("Creation Date"));
  // An amount of 2 means two months of 30 days. For creation dates the range runs back from today,
  // while for due dates it runs forward.
  EXPECT_EQ(tab->dedFrom->date(), QDate::currentDate().addDays(-60));
  EXPECT_EQ(tab->dedTo->date(), QDate::currentDate());
  EXPECT_EQ(tab->pedEventFilter->currentIndex(), 0);
  EXPECT_EQ(column(tab->tlEvents, TfrmContactEventsDisplay::colSubject), QStringList{"Made two days ago"});
  // The filter chosen is kept for the next window.
  tab->pedEventFilter->setCurrentIndex(2);
  // The window is closed and deleted before the setting is read, so it has had every chance to
  // store its filter.
  TfrmContactDisplay::FindWindow(901)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A new reader is used, so the value comes from the settings and not from an object made
  // earlier.
  EXPECT_EQ(TContactEventsDisplayRegRdr().DisplayedEventType(), 2);
}

TEST_P(ContactHistoryTabs, OnlyTheCreatorRemovesAnEvent)
{
  // Two appointments that differ in creator, so the refusal and the deletion are tested on
  // otherwise equal rows.
  QVTestExec(NewCon(), eventRow(9401, 11, "Meeting of Bob", dayText(3), dayText(3), "bob"));
  QVTestExec(NewCon(), eventRow(9402, 11, "Meeting of Anna", dayText(4), dayText(4), "anna"));
  TfrmContactEventsDisplay *tab = eventsTab();
  ASSERT_NE(tab, nullptr);
  // Counts the links between event and contacts, not the event rows: once its link is gone, an
  // event no longer belongs to the contact.
  const QString countSQL = QStringLiteral("SELECT COUNT(*) FROM QV_NAME_EVENT WHERE NE_EV_KEY = %1");
  focus(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QStringLiteral("Meeting of Bob"));
  tab->btnRemoveEvent->click();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.at(0), QStringLiteral("You are the not the creator of this event; therefore, you are not "
                                                "authorized to delete it."));
  // The link of Bob's event must still be there, so the refusal came before anything was written.
  EXPECT_EQ(count(countSQL.arg(9401)), 1);

  Prompts.Texts.clear();
  // Answers the question that only the creator gets to see.
  Prompts.Answers = {mrYes};
  focus(tab->tlEvents, TfrmContactEventsDisplay::colSubject, QStringLiteral("Meeting of Anna"));
  tab->btnRemoveEvent->click();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.at(0),
            QStringLiteral("Quorvane is about Delete the selected Event.  Are you sure you want to continue?"));
  EXPECT_EQ(count(countSQL.arg(9402)), 0);
  // Bob's event stays in the list, so only the focused row was removed.
  EXPECT_EQ(column(tab->tlEvents, TfrmContactEventsDisplay::colSubject), QStringList{"Meeting of Bob"});
}

// Runs every test of this fixture once for each database engine.
QV_INSTANTIATE_ENGINE_TEST(ContactHistoryTabs);
