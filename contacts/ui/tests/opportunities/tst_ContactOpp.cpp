// The contact window's opportunity tab, offscreen on every engine: what it
// lists, and what its commands write or leave alone.

#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "CU.h"
#include "ContactOpp.h"
#include "HistoryNote.h"
#include "PropertyRows.h"
#include "QVContactPicker.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVSecurity.h"
#include "RichEditor.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVOpportunity.h"
#include "QVRegistryHive.h"
#include "SelectOppTemplate.h"
#include "QVTestLocale.h"

#include "QVCollaboration.h"
#include "QVMainState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QImage>
#include <QTreeWidget>

// Defined elsewhere, so it has to be declared outside the unnamed namespace below; inside it the
// name would mean a different function. The fixture passes its list in SetUp and null in TearDown.
void RecordContactMessages(QStringList *aMessages);

namespace
{

// Gives a complete SQL literal with its quotes, so callers put it into a statement as it is:
// daysAgo(2) is the day before yesterday at ten o'clock. Counting back from today keeps the age of
// the rows the same whenever the tests run.
QString daysAgo(int aDays)
{
  return QLatin1Char('\'') + QDate::currentDate().addDays(-aDays).toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(" 10:00:00'");
}

// Saves the note (or cancels) and notes each subject asked for.
class TNoteDialog : public IQVHistoryNoteDialog
{
public:
  bool Execute(const THistoryNoteSetup &aSetup, const std::function<bool(const THistoryNoteValues &)> &aSave) override
  {
    // Noted before the cancel check, so a cancelled dialog also leaves its subject in the list; a
    // test that cancels first has to clear Subjects before it counts.
    Subjects << aSetup.Subject;
    if (!Save)
      return false;
    THistoryNoteValues v;
    // An empty Subject keeps the one the tab prepared, such as "Status Change: Open to Won"; a
    // test sets its own to act as a user who typed over it.
    v.Subject = Subject.isEmpty() ? aSetup.Subject : Subject;
    v.Note = Note;
    // The tab's own save runs inside this call, and its result goes back as the dialog's, so a
    // failed write looks like a dialog that was not accepted.
    return aSave(v);
  }
  bool Save = true;
  QString Subject;
  QString Note = QStringLiteral("why");
  QStringList Subjects;
};

// Hands out the key it was given.
class TFakePicker : public IQVContactPicker
{
public:
  bool PickContact(int &aContactKey, int, bool) override
  {
    ++Calls;
    // A negative key plays a cancelled pick: aContactKey is left as it was, but the call has been
    // counted.
    if (Key < 0)
      return false;
    aContactKey = Key;
    return true;
  }
  int Key = -1;
  int Calls = 0;
};

class ContactOppTab : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp leaves just that function, so it has to be asked
    // for here before the database is touched.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // Layouts and settings go to a fresh hive in memory, so no test sees what another one, or the
    // user's own program, has stored.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The tables that drive the tab are emptied first, so the tests can count on these statuses
    // and templates alone. 901 (Alice) and 903 (Bob) are people; 902 (Acme) is a company with Bob
    // linked as its member. Templates 71 and 72 share the type 71.
    QStringList rows{
        QStringLiteral("DELETE FROM QV_OPPORTUNITY_RULES"), QStringLiteral("DELETE FROM QV_OPPORTUNITY_STATUS"),
        QStringLiteral("DELETE FROM QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("DELETE FROM QV_OPPORTUNITY_TYPE"),
        QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
        QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
        QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
        QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (901, 902, 903, "
                       "'l901')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (71, 'Licence')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (71, 71, 'LIC')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (72, 71, 'SUP')")};
    // Replacing %1 fills every place it stands in, so the key also gives the order and the control
    // text: status(72, "Won", 0) makes a row with key 72, order 72 and control 'os72'.
    const auto status = [&rows](int aKey, const char *aName, int aType) {
      rows << QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, "
                             "OS_CONTROL) VALUES (%1, '%2', %3, 1, %1, 'os%1')")
                  .arg(aKey)
                  .arg(QLatin1String(aName))
                  .arg(aType);
    };
    status(71, "Open", 1);
    status(72, "Won", 0);
    status(73, "Lost", 2);
    // The creation date and the date of the last status change are the same moment, since %5 is
    // used twice, and both amounts start at 0. Every opportunity made here uses template 71 and
    // was submitted by anna.
    const auto opp = [&rows](int aKey, int aNAKey, const char *aStatus, int aOSKey, int aCreatedDaysAgo) {
      rows << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_OS_KEY, OO_CREATED_DATE, OO_STATUS_CHANGED, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, "
                             "OO_CONTROL) VALUES (%1, %2, 71, 'anna', '%3', %4, %5, %5, 0, 0, 'o%1')")
                  .arg(aKey)
                  .arg(aNAKey)
                  .arg(QLatin1String(aStatus))
                  .arg(aOSKey)
                  .arg(daysAgo(aCreatedDaysAgo));
    };
    // The two ages matter: the colouring test sets a limit of three days, which 952 reaches and
    // 951 does not.
    opp(951, 901, "Open", 71, 2);
    opp(952, 903, "Open", 71, 3);
    QVTestExec(NewCon(), rows);
    // The current user is the creator that the history tests compare with: entries by anna are the
    // user's own, those by bert are not.
    Module->DataFiller()->SetUserName(QStringLiteral("anna"));
    // A pointer to a member of this fixture goes into global state here and on the next line, so
    // TearDown has to set both back to null before the fixture is destroyed.
    QVSetHistoryNoteDialog(&Notes);
    RecordContactMessages(&WindowMessages);
  }
  void TearDown() override
  {
    // gtest also runs TearDown when SetUp stopped early, so a window is looked up before it is
    // closed, and the settings below are reset whether or not they were made.
    for (int key : {901, 902, 903})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    // No event loop runs here to carry out deleteLater(), so pending deletions are sent by hand.
    // This comes before the resets below, so that a window being destroyed still finds the
    // dialogs, the hive and the database it worked with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordContactMessages(nullptr);
    QVSetHistoryNoteDialog(nullptr);
    QVSetContactPicker(nullptr);
    SetContactRightsSource({});
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Opens the contact window through the same call as the program does and hands back its
  // opportunity tab, or null when there is no window, so callers assert on the result first. With
  // aOppKey given, that opportunity has the focus, as the tests that pass 951 rely on; -1 asks for
  // none in particular.
  TfrmContactOpp *oppTab(int aKey = 901, int aOppKey = -1)
  {
    OpenContact(aKey, QStringLiteral("Opportunity"), aOppKey);
    QCoreApplication::processEvents();
    TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(aKey);
    return w ? w->Tabs()->frmContactOpp : nullptr;
  }
  QString scalar(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QStringLiteral("<none>");
  }
  void pickStatus(TfrmContactOpp *aTab, const QString &aName)
  {
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the tab's handler is called by hand afterwards. The order matches a real pick: the
    // box already shows the new name when the handler runs.
    aTab->pedStatus->setCurrentIndex(aTab->pedStatus->findText(aName));
    aTab->StatusPicked(aName);
  }

  // Closes the window and destroys it at once, so that the next oppTab() for this contact builds a
  // new one from the stored data. Does nothing when the contact has no window.
  void closeWindow(int aKey)
  {
    if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(aKey))
      EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Template 71 gets the opportunity tab "Deal" with a text, an integer
  // and a person link field.
  void addDealTab()
  {
    // Called before the window is opened, so that the tab finds the page when it loads. Fields 82
    // and 83 have the same type 2 and differ in their view, 1 and 31, which is why a link is
    // stored as an integer: the key of the linked contact. The last row ties the page to template
    // 71, which 951 and 952 both use.
    QVTestExec(NewCon(),
               {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (81, "
                               "'Deal', 4, 'T81', 1)"),
                QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (81, "
                               "'Remark', 1, 1, 'D81')"),
                QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (82, "
                               "'Seats', 2, 1, 'D82')"),
                QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (83, "
                               "'Sponsor', 2, 31, 'D83')"),
                QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES "
                               "(81, 81, 81, 'L81', 1)"),
                QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES "
                               "(82, 81, 82, 'L82', 2)"),
                QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES "
                               "(83, 81, 83, 'L83', 3)"),
                QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) "
                               "VALUES (81, 71, 81, 1)")});
  }
  // The stored text and integer of opportunity 951's value of a field,
  // "|"-joined; empty when no row.
  QString storedValue(int aPropDefKey)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT RD_VARCHAR, RD_INT FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY "
                                                "= 951 AND RD_PI_KEY = %1")
                                     .arg(aPropDefKey));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet()->First())
      return {};
    // An existing row gives at least the "|", so an empty result can just mean that there is no
    // row. Callers split it again: section 0 is the text, section 1 the integer.
    return a->DataSet()->Field(0).AsString() + QLatin1Char('|') + a->DataSet()->Field(1).AsString();
  }
  static void type(QWidget *aEditor, const QString &aText)
  {
    auto *edit = qobject_cast<QLineEdit *>(aEditor);
    ASSERT_NE(edit, nullptr);
    // setText() does not emit editingFinished, so the signal that stands for leaving the field is
    // sent by hand. It also changes a read-only line edit, which key presses would not, and so
    // lets a test push an edit past a locked editor.
    edit->setText(aText);
    Q_EMIT edit->editingFinished();
  }

  TNoteDialog Notes;
  // Not installed by SetUp; a test that picks contacts sets it itself, and TearDown takes it out.
  TFakePicker Picker;
  QStringList WindowMessages;
};

} // namespace

TEST_P(ContactOppTab, AStatusChangeIsWrittenWithItsNoteAndCancelWritesNothing)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->FocusedOpp(), nullptr);
  EXPECT_EQ(tab->pedStatus->currentText(), QStringLiteral("Open"));
  const QString statusSQL = QStringLiteral("SELECT OO_STATUS FROM QV_OPPORTUNITIES WHERE OO_KEY = 951");
  const QString notesSQL = QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 951");

  // Cancelling comes first, while the row is still untouched: the status, the history, the box and
  // the object in memory all have to be back at Open.
  Notes.Save = false;
  pickStatus(tab, QStringLiteral("Won"));
  EXPECT_EQ(scalar(statusSQL), QStringLiteral("Open"));
  EXPECT_EQ(scalar(notesSQL), QStringLiteral("0"));
  EXPECT_EQ(tab->pedStatus->currentText(), QStringLiteral("Open"));
  EXPECT_EQ(tab->FocusedOpp()->Status(), QStringLiteral("Open"));

  Notes.Save = true;
  // The cancelled attempt has left its subject in the list too.
  Notes.Subjects.clear();
  pickStatus(tab, QStringLiteral("Won"));
  pickStatus(tab, QStringLiteral("Lost"));
  pickStatus(tab, QStringLiteral("Lost")); // unchanged: no note
  EXPECT_EQ(Notes.Subjects, (QStringList{"Status Change: Open to Won", "Status Change: Won to Lost"}));
  EXPECT_EQ(scalar(statusSQL), QStringLiteral("Lost"));
  EXPECT_EQ(scalar(notesSQL), QStringLiteral("2"));
  // Both subjects begin alike, but just the first contains "Open", so the filter finds that one
  // row without relying on the order of the keys.
  EXPECT_EQ(scalar(QStringLiteral("SELECT OH_SUBJECT FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 951 AND "
                                  "OH_SUBJECT LIKE '%Open%'")),
            QStringLiteral("Status Change: Open to Won"));
  // The list row is updated along with the database, without a reload.
  EXPECT_EQ(tab->tlOpp->currentItem()->text(TfrmContactOpp::colStatus), QStringLiteral("Lost"));
}

TEST_P(ContactOppTab, AmountsAreWrittenAndABadOneChangesNothing)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  const QString sql = QStringLiteral("SELECT OO_DOLLAR_DISCUSSED FROM QV_OPPORTUNITIES WHERE OO_KEY = 951");
  // The first argument tells the amounts apart: false writes the discussed one, true the closed
  // one. The text is made with the current locale because it is also read with it; 12.5 may have
  // to be written as 12,5.
  tab->AmountEntered(false, QLocale().toString(12.5));
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 12.5);
  tab->AmountEntered(false, QStringLiteral("abc"));
  EXPECT_EQ(Prompts.Texts, QStringList{"abc is not valid."});
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 12.5);
  // An empty field is not an error: it stores 0 and raises no message.
  tab->AmountEntered(false, QString());
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 0);
}

// Keys typed into the amount and date cells reach the database as the
// user of each locale means them, or are refused with the stored value
// put back; none is read in part.
TEST_P(ContactOppTab, TypedAmountsAndDatesAreStoredAsTheUsersLocaleMeansThem)
{
  const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany),
      jp(QLocale::Japanese, QLocale::Japan);
  struct Case
  {
    // A reference, so the three locales above have to be declared before the table and outlive it.
    const QLocale &Locale;
    const char *Amount;
    double Stored; // -1: refused
    const char *Date;
    QDate StoredDate; // invalid: refused
  };
  // The same keys mean different amounts: "25,000" is 25000 in the US and Japan, but 25 in
  // Germany, where the comma is the decimal sign. "1,2" is refused in the US because a group needs
  // three digits, and is not read as 12 or 1. A two-digit year such as 27 means 2027.
  const Case cases[] = {
      {us, "25,000", 25000, "12/24/2026", QDate(2026, 12, 24)}, {us, "25000", 25000, "1/2/27", QDate(2027, 1, 2)},
      {us, "1 234,5", -1, "24.12.2026", {}},                     {us, "1,2", -1, "abc", {}},
      {de, "25.000", 25000, "24.12.2026", QDate(2026, 12, 24)}, {de, "25,000", 25, "2.1.27", QDate(2027, 1, 2)},
      {de, "1 234,5", 1234.5, "12/31/2026", {}},                 {jp, "25,000", 25000, "2026/12/24", QDate(2026, 12, 24)},
      {jp, "25.000", 25, "27/1/2", QDate(2027, 1, 2)},
  };
  const QString amountSQL = QStringLiteral("SELECT OO_DOLLAR_DISCUSSED FROM QV_OPPORTUNITIES WHERE OO_KEY = 951");
  const QString dateSQL = QStringLiteral("SELECT OO_EST_DATE FROM QV_OPPORTUNITIES WHERE OO_KEY = 951");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString() + " " + c.Amount + " " + c.Date);
    // Set before the window opens and kept until the end of the turn, so the tab is built, used
    // and closed under one locale.
    const TQVLocaleScope locale(c.Locale);
    // No case stores 7, so finding it afterwards proves that the typed amount was refused and not
    // written.
    QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_DOLLAR_DISCUSSED = 7 WHERE OO_KEY = 951")});
    TfrmContactOpp *tab = oppTab(901, 951);
    ASSERT_NE(tab, nullptr);
    // Unlike the amount, the date is not reset between cases, so a refused one is compared with
    // whatever the previous turn left.
    const QString dateBefore = scalar(dateSQL);
    Prompts.Texts.clear();
    tab->edDollarsDiscussed->clear();
    QTest::keyClicks(tab->edDollarsDiscussed, QString::fromUtf8(c.Amount));
    // Return ends the entry; the keys alone do not store it.
    QTest::keyClick(tab->edDollarsDiscussed, Qt::Key_Return);
    if (c.Stored < 0) {
      EXPECT_DOUBLE_EQ(scalar(amountSQL).toDouble(), 7);
      EXPECT_EQ(tab->edDollarsDiscussed->text(), QStringLiteral("7"));
    } else {
      EXPECT_DOUBLE_EQ(scalar(amountSQL).toDouble(), c.Stored);
    }
    tab->dedESTDate->clear();
    QTest::keyClicks(tab->dedESTDate, QString::fromUtf8(c.Date));
    QTest::keyClick(tab->dedESTDate, Qt::Key_Return);
    if (c.StoredDate.isValid()) {
      EXPECT_EQ(tab->FocusedOpp()->EstimatedCompletionDate(), QVDateTime::FromDate(c.StoredDate));
      // The cell is rewritten in the locale's short form, however the date was typed.
      EXPECT_EQ(tab->dedESTDate->text(), QVDateTime::ShortDateText(c.StoredDate));
    } else {
      EXPECT_EQ(scalar(dateSQL), dateBefore);
    }
    // One message for each refused entry: "1 234,5" with "24.12.2026" in the US gives two, "1
    // 234,5" with "12/31/2026" in Germany gives one for the date, and "25,000" with "12/24/2026"
    // in the US none.
    EXPECT_EQ(Prompts.Texts.size(), (c.Stored < 0 ? 1 : 0) + (c.StoredDate.isValid() ? 0 : 1));
    closeWindow(901);
  }
}

TEST_P(ContactOppTab, TwoTemplatesMakeTwoOpportunitiesAndDeleteRemovesTheirRows)
{
  TfrmContactOpp *tab = oppTab();
  ASSERT_NE(tab, nullptr);
  // AddOpp() does not return until its modal dialog is closed, so the dialog has to be worked from
  // a timer that fires inside the dialog's own event loop. It is started before the call and looks
  // every 10 ms until the dialog is the active modal window.
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    if (auto *d = qobject_cast<TfrmSelectOppTemplate *>(QApplication::activeModalWidget())) {
      // Stopped before anything is chosen, so the timer cannot fire into the dialog a second time.
      // It is running its own slot here, hence deleteLater() and not delete.
      timer->stop();
      timer->deleteLater();
      // SelectTemplate() takes the chosen template out of the available list, so the first item is
      // a new one on each turn and the count goes from 2 to 1 to 0, which ends the loop.
      while (d->tlAvailable->topLevelItemCount() > 0) {
        d->tlAvailable->setCurrentItem(d->tlAvailable->topLevelItem(0));
        d->SelectTemplate();
      }
      d->btnOK->click();
    }
  });
  timer->start();
  tab->AddOpp();
  // Alice's own 951 plus one for each template. The condition on status 71 also shows that the new
  // ones start as Open; Bob's 952 belongs to another contact and is not counted.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 901 AND OO_OS_KEY = 71")),
            QStringLiteral("3"));
  // The one added last has the focus (keys need not follow the order rows
  // were made in: each program takes them from a block of its own).
  ASSERT_NE(tab->FocusedOpp(), nullptr);
  const QString last = QString::number(tab->FocusedOpp()->DBKey());
  EXPECT_EQ(scalar(QStringLiteral("SELECT OO_OT_KEY FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 901 AND OO_KEY = ") + last),
            QStringLiteral("72"));
  EXPECT_EQ(tab->FocusedOpp()->OppTemplateKey(), 72);

  // Delete: No keeps it, Yes removes it with its history.
  tab->AddHistoryNote();
  // The history row is there so that the delete further down has something to take along.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = ") + last),
            QStringLiteral("1"));
  Prompts.Answers = {mrNo};
  tab->DeleteOpp();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_KEY = ") + last), QStringLiteral("1"));
  Prompts.Answers = {mrYes};
  tab->DeleteOpp();
  EXPECT_EQ(Prompts.Texts.last(), QStringLiteral("Do you want to delete the opportunity with ID: ") + last +
                                      QStringLiteral("?"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_KEY = ") + last), QStringLiteral("0"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = ") + last),
            QStringLiteral("0"));
  // The row has left the list as well as the database.
  EXPECT_EQ(tab->RowOfOpp(last.toInt()), nullptr);
}

TEST_P(ContactOppTab, AReadOnlyTabWritesNothing)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  // Disabled buttons alone would not prove much, so the test goes on to call the handlers behind
  // them; each has to refuse by itself.
  tab->SetReadOnlyMode();
  EXPECT_FALSE(tab->sbtnAddOpp->isEnabled());
  EXPECT_FALSE(tab->actChangeTemplate->isEnabled());
  EXPECT_FALSE(tab->sbtnAddHistNote->isEnabled());
  pickStatus(tab, QStringLiteral("Won"));
  tab->AmountEntered(true, QStringLiteral("99"));
  tab->AddHistoryNote();
  // Yes is queued on purpose: should the delete get as far as its question, it would go through
  // and the count of two at the end would show it.
  Prompts.Answers = {mrYes};
  tab->DeleteOpp();
  EXPECT_TRUE(Notes.Subjects.isEmpty());
  EXPECT_EQ(scalar(QStringLiteral("SELECT OO_STATUS FROM QV_OPPORTUNITIES WHERE OO_KEY = 951")),
            QStringLiteral("Open"));
  EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT OO_DOLLAR_CLOSED FROM QV_OPPORTUNITIES WHERE OO_KEY = 951")).toDouble(),
                   0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES")), QStringLiteral("2"));
}

TEST_P(ContactOppTab, ACompanyShowsItsHeadersAndAMemberExpandsToItsOpportunities)
{
  TfrmContactOpp *tab = oppTab(902);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->tlOpp->topLevelItemCount(), 3);
  EXPECT_EQ(tab->FocusedOpp(), nullptr);
  // With a header focused there is no opportunity, and so no history to list.
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 0);
  QTreeWidgetItem *members = nullptr;
  // The headers are searched by their text, so the test does not depend on their order.
  for (int i = 0; i < 3; ++i)
    if (tab->tlOpp->topLevelItem(i)->text(0) == QStringLiteral("Members"))
      members = tab->tlOpp->topLevelItem(i);
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->childCount(), 1);
  QTreeWidgetItem *bob = members->child(0);
  // The member is expanded before his children are counted, since it is the expanding that has to
  // bring up his opportunities.
  bob->setExpanded(true);
  ASSERT_EQ(bob->childCount(), 1);
  EXPECT_EQ(bob->child(0)->text(TfrmContactOpp::colID), QStringLiteral("952"));
  // The account joins the key of the contact whose window this is with that of the opportunity:
  // 902-952 and not 903-952, though the opportunity belongs to Bob.
  EXPECT_EQ(bob->child(0)->text(TfrmContactOpp::colAccount), QStringLiteral("902-952"));
  tab->tlOpp->setCurrentItem(bob->child(0));
  ASSERT_NE(tab->FocusedOpp(), nullptr);
  EXPECT_EQ(tab->FocusedOpp()->DBKey(), 952);

  const QString dir = QStringLiteral("/tmp/shots34");
  QDir().mkpath(dir);
  // Taken on one engine, so that the runs on the others do not write over the same picture.
  if (GetParam() == QVTestEngine::SQLite)
    TfrmContactDisplay::FindWindow(902)->grab().save(dir + QStringLiteral("/company.png"));
}

TEST_P(ContactOppTab, ThePropertyPagesOfTheTemplateWriteOnTheOpportunity)
{
  // The page and the picker are in place, and the rights are set, before the window opens and
  // reads them.
  addDealTab();
  QVSetContactPicker(&Picker);
  // Bob (903) is hidden from this user.
  SetContactRightsSource([](int aKey) { return aKey == 903 ? 0 : QVRightRead | QVRightModify; });
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->pcProps->count(), 1);
  EXPECT_EQ(tab->pcProps->tabText(0), QStringLiteral("Deal"));
  TQVPropertyRows *rows = tab->PropertyRows();
  EXPECT_EQ(rows->CaptionOf(81), QStringLiteral("Remark"));

  // There is no save step: leaving a field writes its value, so the database can be read straight
  // afterwards.
  type(rows->EditorOf(81), QStringLiteral("Big one"));
  type(rows->EditorOf(82), QStringLiteral("12"));
  EXPECT_EQ(storedValue(81).section(QLatin1Char('|'), 0, 0), QStringLiteral("Big one"));
  EXPECT_EQ(storedValue(82).section(QLatin1Char('|'), 1), QStringLiteral("12"));
  // Not a number: said, nothing stored, the stored value shown again.
  type(rows->EditorOf(82), QStringLiteral("4x2"));
  // These messages reach the list given to RecordContactMessages(), not the Prompts the tab's own
  // commands are checked with.
  ASSERT_FALSE(WindowMessages.isEmpty());
  EXPECT_TRUE(WindowMessages.last().contains(QStringLiteral("is not a valid value")));
  EXPECT_EQ(storedValue(82).section(QLatin1Char('|'), 1), QStringLiteral("12"));
  EXPECT_EQ(static_cast<QLineEdit *>(rows->EditorOf(82))->text(), QStringLiteral("12"));
  // Only a contact the user may read can be linked.
  Picker.Key = 903;
  // The picker does hand out 903, so it is the rights source, which gives 0 for him, that stops
  // the link; no row at all may be made.
  rows->PickLink(83);
  EXPECT_EQ(storedValue(83), QString());
  Picker.Key = 902;
  rows->PickLink(83);
  // The key is what is stored, the contact's name what is shown.
  EXPECT_EQ(storedValue(83).section(QLatin1Char('|'), 1), QStringLiteral("902"));
  EXPECT_EQ(static_cast<QLineEdit *>(rows->EditorOf(83))->text(), QStringLiteral("Acme"));
  // Nothing landed on the other opportunity of the same template.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY <> 951")),
            QStringLiteral("0"));

  if (GetParam() == QVTestEngine::SQLite) {
    QDir().mkpath(QStringLiteral("/tmp/shots34"));
    TfrmContactDisplay::FindWindow(901)->grab().save(QStringLiteral("/tmp/shots34/properties.png"));
  }
  // Read again, the values show on the page.
  closeWindow(901);
  // The old window has been destroyed, so what this one shows was loaded from the database.
  tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(static_cast<QLineEdit *>(tab->PropertyRows()->EditorOf(81))->text(), QStringLiteral("Big one"));
}

TEST_P(ContactOppTab, AReadOnlyUsersPropertyPageWritesNothing)
{
  addDealTab();
  QVSetContactPicker(&Picker);
  SetContactRightsSource([](int) { return QVRightRead; });
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  // Here the rights alone make the tab read-only; no test code calls SetReadOnlyMode().
  EXPECT_TRUE(tab->ReadOnly());
  TQVPropertyRows *rows = tab->PropertyRows();
  ASSERT_EQ(tab->pcProps->count(), 1);
  EXPECT_EQ(rows->CaptionOf(81), QStringLiteral("Remark {READ ONLY}"));
  auto *remark = qobject_cast<QLineEdit *>(rows->EditorOf(81));
  ASSERT_NE(remark, nullptr);
  EXPECT_TRUE(remark->isReadOnly());
  // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be false
  // because of a parent that is not shown.
  EXPECT_TRUE(rows->EditorOf(83)->parentWidget()->findChild<QToolButton *>(QStringLiteral("btnPick"))->isHidden());
  // Even an edit or a pick that reaches the page writes nothing.
  type(rows->EditorOf(81), QStringLiteral("Hacked"));
  type(rows->EditorOf(82), QStringLiteral("7"));
  Picker.Key = 902;
  rows->PickLink(83);
  // The refusal comes before the picker opens, not after a contact was chosen.
  EXPECT_EQ(Picker.Calls, 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_PDATA")), QStringLiteral("0"));
}

TEST_P(ContactOppTab, TheHistoryShowsTypeAndRichTextSortsAndOpensItsNotes)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  Notes.Subject = QStringLiteral("beta");
  Notes.Note = QStringLiteral("{\\rtf1\\ansi {\\b Bold} words}");
  tab->AddHistoryNote();
  Notes.Subject = QStringLiteral("Alpha");
  tab->AddHistoryNote();
  ASSERT_EQ(tab->tlHistory->topLevelItemCount(), 2);
  QTreeWidgetItem *first = tab->tlHistory->topLevelItem(0);
  int image = -1;
  QString event;
  // The expected text comes from the shared helper for this entry type, so the test holds whatever
  // wording the helper gives.
  TCU::GetImageIndexAndDesc(htNote, QString(), first->text(4), image, event);
  EXPECT_EQ(first->text(3), event);
  EXPECT_FALSE(event.isEmpty());
  EXPECT_FALSE(first->icon(1).isNull());
  // The note shows as its text, not as RTF source.
  tab->tlHistory->setCurrentItem(first);
  // The trim takes off the line end the editor may add to the text.
  EXPECT_EQ(tab->reNote->Text().trimmed(), QStringLiteral("Bold words"));

  // Sorting by a column: text case-sensitively ("A" before "b").
  tab->tlHistory->sortByColumn(2, Qt::AscendingOrder);
  EXPECT_EQ(tab->tlHistory->topLevelItem(0)->text(2), QStringLiteral("Alpha"));
  tab->tlHistory->sortByColumn(2, Qt::DescendingOrder);
  EXPECT_EQ(tab->tlHistory->topLevelItem(0)->text(2), QStringLiteral("beta"));

  // A double click opens the note in the note dialog.
  Notes.Subjects.clear();
  Notes.Save = false;
  // After the descending sort the first row is "beta", which is why that subject is expected. Save
  // is false, so opening the note records its subject and writes nothing.
  tab->tlHistory->setCurrentItem(tab->tlHistory->topLevelItem(0));
  tab->OpenHistoryEntry();
  EXPECT_EQ(Notes.Subjects, QStringList{"beta"});
  if (GetParam() == QVTestEngine::SQLite) {
    QDir().mkpath(QStringLiteral("/tmp/shots34"));
    TfrmContactDisplay::FindWindow(901)->grab().save(QStringLiteral("/tmp/shots34/history.png"));
  }
}

TEST_P(ContactOppTab, OnlyTheCreatorWithModifyRemovesAHistoryEntry)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  tab->AddHistoryNote();
  const QString count = QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 951");
  ASSERT_EQ(scalar(count), QStringLiteral("1"));
  // Another creator, then none: refused, nothing removed.
  for (const char *creator : {"bert", ""}) {
    SCOPED_TRACE(creator);
    // The creator is changed behind the tab's back, so the refresh below is needed before the tab
    // can know of it.
    QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_OPPORTUNITY_HISTORY SET OH_CREATOR = '%1'")
                              .arg(QLatin1String(creator))});
    tab->sbtnRefreshHistory->click();
    ASSERT_EQ(tab->tlHistory->topLevelItemCount(), 1);
    // The refresh fills the list again, so the entry has to be selected anew before it can be
    // removed.
    tab->tlHistory->setCurrentItem(tab->tlHistory->topLevelItem(0));
    Prompts.Texts.clear();
    // Yes is queued so that a wrongly asked question would delete the entry and fail the count;
    // the one message expected is the refusal.
    Prompts.Answers = {mrYes};
    tab->RemoveHistory();
    EXPECT_EQ(scalar(count), QStringLiteral("1"));
    ASSERT_EQ(Prompts.Texts.size(), 1);
    EXPECT_FALSE(Prompts.Texts[0].startsWith(QStringLiteral("Do you want to delete")));
  }
  // Its own entry, with Modify on the contact: removed after the question.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_OPPORTUNITY_HISTORY SET OH_CREATOR = 'anna'")});
  tab->sbtnRefreshHistory->click();
  tab->tlHistory->setCurrentItem(tab->tlHistory->topLevelItem(0));
  Prompts.Texts.clear();
  Prompts.Answers = {mrYes};
  tab->RemoveHistory();
  // The subject is empty because the note dialog passed on the empty one a plain new note starts
  // with.
  EXPECT_EQ(Prompts.Texts, QStringList{"Do you want to delete the \"\" history?"});
  EXPECT_EQ(scalar(count), QStringLiteral("0"));
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 0);
}

TEST_P(ContactOppTab, AnEmailOrEventEntryOpensItsItemThroughTheMailSystem)
{
  // The three outcomes for an entry whose item lies in the mail system: the user's own mail opens
  // without a word, another creator's mail is refused with the reason, and an event without
  // message information is reported as having no item.
  const struct
  {
    int Key;
    int Type;
    const char *Creator;
    const char *MsgInfo;
    bool Event;
    const char *Told; // empty: nothing to say
  } cases[] = {
      {9101, 1, "anna", "mail-1", false, ""},
      {9102, 2, "bert", "mail-2", false, "can only be opened in GroupWise by its creator"},
      {9103, 10, "anna", "", true, "recorded without its item in the mail system"},
  };
  QStringList rows;
  // One key serves the note, the history entry that points to it and both control texts, so a case
  // can be found again by its key alone.
  for (const auto &c : cases)
    rows << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'n', 0, 'n%1')")
                .arg(c.Key)
         << QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                           "OH_SUBJECT, OH_CREATOR, OH_MSGINFO, OH_CONTROL) VALUES (%1, 951, %1, %2, "
                           "'2026-06-01 10:00:00', 's', '%3', '%4', 'oh%1')")
                .arg(c.Key)
                .arg(c.Type)
                .arg(QLatin1String(c.Creator), QLatin1String(c.MsgInfo));
  QVTestExec(NewCon(), rows);
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  QToolButton *openEmail = tab->findChild<QToolButton *>(QStringLiteral("sbtnOpenOrigEmail"));
  ASSERT_NE(openEmail, nullptr);
  // The Outlook mode opens nothing of its own for a filed mail, and says
  // nothing is missing.
  QVMainState().Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Module->DataFiller());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Key);
    QTreeWidgetItem *row = nullptr;
    // The three entries have the same date, so their order says nothing; the row is found by its
    // key in column 0.
    for (int i = 0; i < tab->tlHistory->topLevelItemCount(); ++i)
      if (tab->tlHistory->topLevelItem(i)->text(0) == QString::number(c.Key))
        row = tab->tlHistory->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    tab->tlHistory->setCurrentItem(row);
    Prompts.Texts.clear();
    // The event goes through the general open command, as a double click would, the mails through
    // their own button.
    if (c.Event)
      tab->OpenHistoryEntry();
    else
      openEmail->click();
    if (*c.Told) {
      ASSERT_EQ(Prompts.Texts.size(), 1);
      EXPECT_TRUE(Prompts.Texts[0].contains(QLatin1String(c.Told))) << Prompts.Texts[0].toStdString();
    } else {
      EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join('\n').toStdString();
    }
  }
  // Global state that was given this fixture's DataFiller, so it has to go before the fixture
  // does.
  QVMainState().Collaboration.reset();
}

TEST_P(ContactOppTab, RowsWhoseStatusStoodTooLongAreColoured)
{
  // Open for three days: red on red becomes white text; Bob's opportunity
  // changed three days ago, Alice's two.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_RULES (OR_KEY, OR_OS_KEY, OR_BCOLOR, OR_FCOLOR, "
                                       "OR_AGE, OR_CONTROL) VALUES (71, 71, 'FF0000', 'FF0000', 3, 'r71')")});
  // The window is opened after the rule has been stored. 952 has stood for exactly the rule's
  // three days, so reaching the limit is enough.
  TfrmContactOpp *bob = oppTab(903, 952);
  ASSERT_NE(bob, nullptr);
  QTreeWidgetItem *row = bob->RowOfOpp(952);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->background(TfrmContactOpp::colType).color(), QColor(Qt::red));
  EXPECT_EQ(row->foreground(TfrmContactOpp::colStatus).color(), QColor(Qt::white));
  // Selected, the row shows the two colours the other way round.
  QTreeWidget *tree = bob->tlOpp;
  // The item holds one pair of colours; the swap for a selected row happens in painting, so a
  // pixel of the drawn list is read. It lies 1 to the right and 2 below the cell's corner, which
  // is background and not text.
  const auto shownColour = [tree, row] {
    const QImage shot = tree->viewport()->grab().toImage();
    return shot.pixelColor(tree->columnViewportPosition(TfrmContactOpp::colStatus) + 1,
                           tree->visualItemRect(row).top() + 2);
  };
  // Opening the window on 952 may have left its row selected, which would show the swapped
  // colours.
  tree->clearSelection();
  EXPECT_EQ(shownColour(), QColor(Qt::red));
  tree->setCurrentItem(row);
  row->setSelected(true);
  EXPECT_EQ(shownColour(), QColor(Qt::white));
  TfrmContactOpp *alice = oppTab(901, 951);
  ASSERT_NE(alice, nullptr);
  row = alice->RowOfOpp(951);
  ASSERT_NE(row, nullptr);
  // NoBrush means that no background was set at all, so the row keeps the list's own look;
  // RowColours() likewise reports that there are none.
  EXPECT_EQ(row->background(TfrmContactOpp::colType).style(), Qt::NoBrush);
  QColor back, text;
  EXPECT_FALSE(alice->RowColours(row, back, text));
}

TEST_P(ContactOppTab, WithoutTheMetaFieldsCompletedOnesAreListedAndReadOnlyStillHoldsTheButtons)
{
  // 951 is lost: completed.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_OS_KEY = 73, OO_STATUS = 'Lost' WHERE OO_KEY = "
                                       "951")});
  // Written to the hive before the window opens, so the tab starts with completed ones left out.
  TContactOppFrameRegRdr().SetShowCompleted(false);
  TfrmContactOpp *tab = oppTab(901);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->RowOfOpp(951), nullptr);
  closeWindow(901);

  // ShowCompleted is still false in the hive. With this option off it no longer counts: 951 is
  // listed, and the check box that could change it is hidden.
  Module->DataFiller()->OptionManager()->OptionByCode(6300)->SetBooleanValue(false);
  tab = oppTab(901);
  ASSERT_NE(tab, nullptr);
  EXPECT_NE(tab->RowOfOpp(951), nullptr);
  EXPECT_TRUE(tab->cedShowCompleted->isHidden());
  EXPECT_TRUE(tab->vgMain->isHidden());
  tab->SetReadOnlyMode();
  // Two rules meet on the buttons: the option makes some of them unavailable or not, and read-only
  // disables them. Switching the option off must not bring one back that read-only holds.
  for (QToolButton *b : tab->fNotAvailableButtons)
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (QToolButton *b : {tab->sbtnAddHistNote, tab->sbtnDeleteHistory, tab->sbtnAddOpp, tab->sbtnDeleteOpp})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_P(ContactOppTab, TheLayoutAndSettingsComeBackInTheNextWindow)
{
  TfrmContactOpp *tab = oppTab(901);
  ASSERT_NE(tab, nullptr);
  tab->tlOpp->setColumnWidth(TfrmContactOpp::colTemplate, 177);
  // moveSection() takes places on the screen, not column numbers, so the column is first turned
  // into its current place.
  tab->tlOpp->header()->moveSection(tab->tlOpp->header()->visualIndex(TfrmContactOpp::colID), 0);
  tab->cedShowCompleted->setChecked(false);
  tab->splDetail->setSizes({280, 500});
  tab->splNote->setSizes({300, 140});
  tab->splMain->setSizes({160, 400});
  // A splitter fits the requested sizes to the room and the minimum sizes it has, so the real
  // sizes are read back and used as the expected ones. The property page is the first pane, the
  // note the second, the grid the first.
  const int width = tab->splDetail->sizes().value(0);
  const int noteHeight = tab->splNote->sizes().value(1);
  const int gridHeight = tab->splMain->sizes().value(0);
  closeWindow(901);
  // A new reader sees what closing the window has stored, apart from what the next tab makes of
  // it.
  TContactOppFrameRegRdr reg;
  EXPECT_FALSE(reg.ShowCompleted());
  EXPECT_EQ(reg.PropertyWidth(), width);
  EXPECT_EQ(reg.RichEditHeight(), noteHeight);
  EXPECT_EQ(reg.GridHeight(), gridHeight);

  tab = oppTab(901);
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->cedShowCompleted->isChecked());
  EXPECT_EQ(tab->tlOpp->columnWidth(TfrmContactOpp::colTemplate), 177);
  EXPECT_EQ(tab->tlOpp->header()->visualIndex(TfrmContactOpp::colID), 0);
  // The working columns stay hidden whatever was stored.
  EXPECT_TRUE(tab->tlOpp->isColumnHidden(TfrmContactOpp::colIndex));
  // Hidden even though a stored header state, restored as a whole, could carry its own idea of
  // which columns show.
  EXPECT_TRUE(tab->tlOpp->isColumnHidden(TfrmContactOpp::colBColor));
}

// Answers the opportunity tab's calls: the member phone choice picks
// member 905, the call forms are recorded.
class RecordingOppCalls : public TQVListsHostNotAvailable
{
public:
  // Plays a user who chose a member: each output is filled and the result is OK, so the tab goes
  // on to the call form.
  TQVPickResult SelectMemberPhone(int aNAKey, QString &aName, int &aKey, QString &aPhone) override
  {
    Calls << QStringLiteral("choose %1").arg(aNAKey);
    aName = QStringLiteral("Lena Voss");
    aKey = 905;
    aPhone = QStringLiteral("512 555-0500");
    return qprOK;
  }
  bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                  const QString &aOppDesc, const QString &aCalleeName, const QString &aPhone) override
  {
    // The call is put into one line that a test can compare. The description is reduced to whether
    // there is one, so its wording is left open. Name and phone are filled in by one arg() call,
    // so a percent sign in the name would not be taken for a place to fill.
    Calls << QStringLiteral("call %1 %2 %3 %4 '%5' '%6' %7")
                 .arg(int(aType))
                 .arg(aNAKey)
                 .arg(aOOKey)
                 .arg(aCalleeNAKey)
                 .arg(aCalleeName, aPhone)
                 .arg(aOppDesc.isEmpty() ? QStringLiteral("no-desc") : QStringLiteral("desc"));
    return true;
  }
  QStringList Calls;
};

TEST_P(ContactOppTab, TheCallButtonsCallAboutTheFocusedOpportunity)
{
  RecordingOppCalls services;
  QVSetListsHost(&services);
  TfrmContactOpp *tab = oppTab(901);
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->RowOfOpp(951), nullptr);
  // The tab was opened without an opportunity key, so the one the calls are about is focused by
  // hand.
  tab->tlOpp->setCurrentItem(tab->RowOfOpp(951));
  tab->sbtnPlaceCall->click();
  tab->sBtnReceiveCall->click();
  // The host is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  QVSetListsHost(nullptr);
  // Placing a call first asks whom to ring and passes the chosen 905 with name and number on;
  // receiving one asks nothing and passes -1 and two empty texts. Both name contact 901 and
  // opportunity 951.
  EXPECT_EQ(services.Calls, (QStringList{QStringLiteral("choose 901"),
                                         QStringLiteral("call 0 901 951 905 'Lena Voss' '512 555-0500' desc"),
                                         QStringLiteral("call 1 901 951 -1 '' '' desc")}));
  closeWindow(901);
}

// Runs every test of the fixture once for each database engine; GetParam() tells a test which one
// it is on.
QV_INSTANTIATE_ENGINE_TEST(ContactOppTab);
