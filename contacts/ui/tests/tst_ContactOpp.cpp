// The contact window's opportunity tab, offscreen on every engine: what it
// lists, and what its commands write or leave alone.

#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactOpp.h"
#include "HistoryNote.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVOpportunity.h"
#include "QVRegistryHive.h"
#include "SelectOppTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Defined outside this file. The fixture passes its list to start collecting, and null before that
// list is destroyed.
void RecordContactMessages(QStringList *aMessages);

namespace
{

// Returns a timestamp literal with its SQL quotes, so a statement must insert it without quoting
// it again. For 2 on the 10th of a month it gives the 8th at 10:00.
QString daysAgo(int aDays)
{
  return QLatin1Char('\'') + QDate::currentDate().addDays(-aDays).toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(" 10:00:00'");
}

// Saves the note (or cancels) and notes each subject asked for.
class TNoteDialog : public IQVHistoryNoteDialog
{
public:
  // Answers at once in place of the user. With Save set it hands the proposed subject and the note
  // "why" to aSave and returns what that returns; otherwise it returns false without calling
  // aSave, which is how a cancel looks to the tab. The subject is noted before either path, so
  // cancelled notes are listed too.
  bool Execute(const THistoryNoteSetup &aSetup, const std::function<bool(const THistoryNoteValues &)> &aSave) override
  {
    Subjects << aSetup.Subject;
    if (!Save)
      return false;
    THistoryNoteValues v;
    v.Subject = aSetup.Subject;
    v.Note = QStringLiteral("why");
    return aSave(v);
  }
  bool Save = true;
  QStringList Subjects;
};

// Gives each test a person 901 with opportunity 951, and a company 902 whose member 903 has
// opportunity 952. Both opportunities start as "Open". The note dialog and the message list are
// members that global hooks point to, so TearDown has to unhook them.
class ContactOppTab : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be asked for here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The four tables are emptied first, so that the tab's choices are just the rows added here
    // and the keys from 71 on are free. Link 901 makes person 903 a member of company 902.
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
    // The key also serves as the sort order and as part of the control value: status(72, "Won", 0)
    // inserts 72, 'Won', 0, 1, 72, 'os72'.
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
    // The status is stored twice, as text and as the key of its status row, so both arguments must
    // name the same status. The created and changed dates get the same value through %5, and both
    // amounts start at 0.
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
    opp(951, 901, "Open", 71, 2);
    opp(952, 903, "Open", 71, 3);
    QVTestExec(NewCon(), rows);
    Module->DataFiller()->SetUserName(QStringLiteral("anna"));
    QVSetHistoryNoteDialog(&Notes);
    RecordContactMessages(&WindowMessages);
  }
  void TearDown() override
  {
    // The windows go first, while the hooks, the settings store and the database they may use are
    // still in place.
    for (int key : {901, 902, 903})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    // A deleteLater waits for the event loop; this carries out the pending ones now, before the
    // hooks are removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordContactMessages(nullptr);
    QVSetHistoryNoteDialog(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Opens the contact at the opportunity tab and returns that tab, or null when no window came up.
  // An aOppKey of -1 names no opportunity. The tab belongs to the window, so the pointer is good
  // until the window closes.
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
  // The box already shows the new status when StatusPicked is called, as it does after a user's
  // choice. A cancelled change therefore has to put the old status back.
  void pickStatus(TfrmContactOpp *aTab, const QString &aName)
  {
    aTab->pedStatus->setCurrentIndex(aTab->pedStatus->findText(aName));
    aTab->StatusPicked(aName);
  }

  TNoteDialog Notes;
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

  // A cancel must leave four places as they were: the row, the history, the box and the
  // opportunity in memory.
  Notes.Save = false;
  pickStatus(tab, QStringLiteral("Won"));
  EXPECT_EQ(scalar(statusSQL), QStringLiteral("Open"));
  EXPECT_EQ(scalar(notesSQL), QStringLiteral("0"));
  EXPECT_EQ(tab->pedStatus->currentText(), QStringLiteral("Open"));
  EXPECT_EQ(tab->FocusedOpp()->Status(), QStringLiteral("Open"));

  Notes.Save = true;
  // The cancelled attempt also left its subject in the list; without clearing, three subjects
  // would be compared with two.
  Notes.Subjects.clear();
  pickStatus(tab, QStringLiteral("Won"));
  pickStatus(tab, QStringLiteral("Lost"));
  pickStatus(tab, QStringLiteral("Lost")); // unchanged: no note
  EXPECT_EQ(Notes.Subjects, (QStringList{"Status Change: Open to Won", "Status Change: Won to Lost"}));
  EXPECT_EQ(scalar(statusSQL), QStringLiteral("Lost"));
  EXPECT_EQ(scalar(notesSQL), QStringLiteral("2"));
  // Of the two notes only "Open to Won" contains "Open", so the query finds a single row.
  EXPECT_EQ(scalar(QStringLiteral("SELECT OH_SUBJECT FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 951 AND "
                                  "OH_SUBJECT LIKE '%Open%'")),
            QStringLiteral("Status Change: Open to Won"));
  EXPECT_EQ(tab->tlOpp->currentItem()->text(TfrmContactOpp::colStatus), QStringLiteral("Lost"));
}

TEST_P(ContactOppTab, AmountsAreWrittenAndABadOneChangesNothing)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  const QString sql = QStringLiteral("SELECT OO_DOLLAR_DISCUSSED FROM QV_OPPORTUNITIES WHERE OO_KEY = 951");
  // False selects the discussed amount and true the closed one. The comma is taken as the decimal
  // sign, so "12,5" is stored as 12.5.
  tab->AmountEntered(false, QStringLiteral("12,5"));
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 12.5);
  tab->AmountEntered(false, QStringLiteral("abc"));
  EXPECT_EQ(Prompts.Texts, QStringList{"abc is not valid."});
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 12.5);
  // Empty text is not an error like "abc": it stores 0.
  tab->AmountEntered(false, QString());
  EXPECT_DOUBLE_EQ(scalar(sql).toDouble(), 0);
}

TEST_P(ContactOppTab, TwoTemplatesMakeTwoOpportunitiesAndDeleteRemovesTheirRows)
{
  TfrmContactOpp *tab = oppTab();
  ASSERT_NE(tab, nullptr);
  // AddOpp waits in a modal dialog, so the user's part has to run from that dialog's event loop.
  // The timer looks every 10 ms until the template dialog is the active modal widget.
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    if (auto *d = qobject_cast<TfrmSelectOppTemplate *>(QApplication::activeModalWidget())) {
      // Stopped before the dialog is worked, so that no further tick can enter this code again.
      timer->stop();
      timer->deleteLater();
      // The loop ends because SelectTemplate takes the chosen item out of the available list; it
      // then starts again at the new top item.
      while (d->tlAvailable->topLevelItemCount() > 0) {
        d->tlAvailable->setCurrentItem(d->tlAvailable->topLevelItem(0));
        d->SelectTemplate();
      }
      d->btnOK->click();
    }
  });
  timer->start();
  tab->AddOpp();
  // Opportunity 951 plus one for each of the two templates makes 3, the new ones starting with
  // status key 71, "Open".
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 901 AND OO_OS_KEY = 71")),
            QStringLiteral("3"));
  const QString last = scalar(QStringLiteral("SELECT MAX(OO_KEY) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 901"));
  ASSERT_NE(tab->FocusedOpp(), nullptr);
  // The focus goes to the opportunity made last, which has the highest key and comes from the
  // second template, 72.
  EXPECT_EQ(QString::number(tab->FocusedOpp()->DBKey()), last);
  EXPECT_EQ(tab->FocusedOpp()->OppTemplateKey(), 72);

  // Delete: No keeps it, Yes removes it with its history.
  tab->AddHistoryNote();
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
  EXPECT_EQ(tab->RowOfOpp(last.toInt()), nullptr);
}

TEST_P(ContactOppTab, AReadOnlyTabWritesNothing)
{
  TfrmContactOpp *tab = oppTab(901, 951);
  ASSERT_NE(tab, nullptr);
  tab->SetReadOnlyMode();
  EXPECT_FALSE(tab->sbtnAddOpp->isEnabled());
  EXPECT_FALSE(tab->actChangeTemplate->isEnabled());
  EXPECT_FALSE(tab->sbtnAddHistNote->isEnabled());
  // The commands are called directly, past the disabled buttons, so each has to refuse by itself.
  pickStatus(tab, QStringLiteral("Won"));
  tab->AmountEntered(true, QStringLiteral("99"));
  tab->AddHistoryNote();
  // A Yes is ready, so a delete that got as far as asking would go through and change the count
  // below.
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
  // The current row is a header, which stands for no opportunity, so there is no history to list
  // either.
  EXPECT_EQ(tab->FocusedOpp(), nullptr);
  EXPECT_EQ(tab->tlHistory->topLevelItemCount(), 0);
  QTreeWidgetItem *members = nullptr;
  for (int i = 0; i < 3; ++i)
    if (tab->tlOpp->topLevelItem(i)->text(0) == QStringLiteral("Members"))
      members = tab->tlOpp->topLevelItem(i);
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->childCount(), 1);
  QTreeWidgetItem *bob = members->child(0);
  bob->setExpanded(true);
  ASSERT_EQ(bob->childCount(), 1);
  EXPECT_EQ(bob->child(0)->text(TfrmContactOpp::colID), QStringLiteral("952"));
  // The account is made of the company's key and the opportunity's key, not of the member's key
  // 903.
  EXPECT_EQ(bob->child(0)->text(TfrmContactOpp::colAccount), QStringLiteral("902-952"));
  tab->tlOpp->setCurrentItem(bob->child(0));
  ASSERT_NE(tab->FocusedOpp(), nullptr);
  EXPECT_EQ(tab->FocusedOpp()->DBKey(), 952);

  const QString dir = QStringLiteral("/tmp/shots34");
  QDir().mkpath(dir);
  // One engine is enough for the picture, and no check depends on it.
  if (GetParam() == QVTestEngine::SQLite)
    TfrmContactDisplay::FindWindow(902)->grab().save(dir + QStringLiteral("/company.png"));
}

// Runs the TEST_P cases above for the test engines; without an instantiation they would have no
// parameter to run with.
QV_INSTANTIATE_ENGINE_TEST(ContactOppTab);
