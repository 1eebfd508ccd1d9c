// The "Email Import" window over an Outlook batch, offscreen: the pages,
// the buttons and what the keyboard does.
#include "GWLoginFixture.h"
#include "ImportEmailWindow.h"
#include "QVHistory.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPrompts.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"
#include "QVTestCollaborationHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Stands in for the message boxes so that no test blocks on a question. While an instance lives it
// is the prompter the program asks, and it keeps each message text for the tests to count.
class TAnsweringPrompter : public TQVPrompter
{
public:
  // Registers itself by address, so the object must stay where it is until the destructor takes it
  // out again. As a fixture member it is still installed during TearDown, because GoogleTest
  // destroys the fixture afterwards.
  TAnsweringPrompter() { QVSetPrompter(this); }
  ~TAnsweringPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    Texts << aText;
    // The answer depends on how the text begins: an already imported mail gets Yes, the missing
    // targets question gets Skip, and everything else gets the first button offered, or mrOk when
    // the list is empty. Rewording either message in the program sends it to that last case.
    if (aText.startsWith(QStringLiteral("The current email has already been imported")))
      return mrYes;
    return aText.startsWith(QStringLiteral("No Target Contacts")) ? Skip : aButtons.value(0, mrOk);
  }
  // False stands for a cancelled input; the caller's string is left as it was.
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  // Answer to the "No Target Contacts" question. mrYes skips the e-mail; a test that wants
  // mrCancel has to set it before the click that asks.
  int Skip = mrYes;
  QStringList Texts;
};

// Saves a picture of the window only when the environment variable is set; its value is the file
// to write, so ordinary runs leave nothing behind.
void shoot(QWidget *aWindow, const char *aVariable)
{
  if (qEnvironmentVariableIsSet(aVariable))
    aWindow->grab().save(qEnvironmentVariable(aVariable));
}

// The contact tables with contact 3 (bob's address), and a data module
// over them.
bool MakeContacts(TQVADOConnection &aCon, std::unique_ptr<TQVDatamod> &aDatamod)
{
  // Tables and view have to exist before the rows go in; a false result ends SetUp through its
  // ASSERT_TRUE.
  if (!QVTestCreateTables(aCon, QVTestKnownTables()) || !QVTestCreateContactView(aCon))
    return false;
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                   "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (3, 'Bob Burns', "
                                   "'2026-01-15 10:00:00', 1, 'guid-3', 0, 1)"),
                    QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                   "AD_RO, AD_CONTROL) VALUES (1, 3, 'Email', '', 'bob@example.test', 0, 'ad-1')")});
  aDatamod = std::make_unique<TQVDatamod>();
  // The filler is created first because the next line hands it the connection. That connection is
  // passed by address, and both fixtures reset the data module before the base TearDown runs.
  aDatamod->CreateDataFiller();
  aDatamod->DataFiller()->SetDBConnection(&aCon);
  aCon.SetSecurity(false);
  return true;
}

// Runs the window over an Outlook batch, once for each engine listed at the end. SetUp builds
// tables, data module and collaboration object in that order, since each needs the one before;
// TearDown releases them the other way round.
class ImportEmailWindowTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // GTEST_SKIP and ASSERT_ macros only leave the function they stand in, so a skipped or failed
    // base SetUp still returns here. Without this test the rest would run with no usable
    // connection.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(MakeContacts(Con(), Datamod));
    Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
    // The program's import window and opportunity picker: this library's.
    Host.On.ShowGWImport = &ShowGWImportWindow;
    Host.On.OpenOLBatch = &OpenOLBatchWindow;
    Host.On.ShowOLManualPage = &ShowOLManualPageWindow;
    Host.On.PickOpportunity = &PickOpportunityWindow;
  }
  void TearDown() override
  {
    // Windows go first, while the batch and the data module behind them still exist. A test that
    // stopped at an ASSERT can leave one open.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmImportGWEmail *>(w))
        delete w;
    // Null when the test already closed the batch together with its window.
    if (TQVEmailImport *batch = TQVEmailImport::OLBatch())
      QVCloseOLBatch(batch);
    Collaboration.reset();
    Datamod.reset();
    QVEngineTest::TearDown();
  }
  // A manual batch of n received e-mails from contact 3, finalized.
  TfrmImportGWEmail *Batch(int aCount)
  {
    // The order is prepare, add, finalize, and the count announced here equals the number of
    // AddOLEmail calls in the loop. The batch pointer is taken in between so that its window can
    // be recognized afterwards.
    PrepareOLEmailImport(eiOLManualContacts, aCount);
    TQVEmailImport *batch = TQVEmailImport::OLBatch();
    if (!batch)
      return nullptr;
    // Counts from 1: Batch(2) yields "Mail 1" with id "w-1" and "Mail 2" with id "w-2", the
    // subjects the tests look for.
    for (int i = 1; i <= aCount; ++i) {
      TOLEMail e;
      e.OLIncoming = true;
      e.OLNameList = QStringLiteral("Bob Burns");
      e.OLEMailList = QStringLiteral("bob@example.test");
      e.OLSubject = QStringLiteral("Mail %1").arg(i);
      e.OLBody = QStringLiteral("Text of mail %1").arg(i);
      e.OLEntryID = QStringLiteral("w-%1").arg(i);
      AddOLEmail(e);
    }
    FinalizeOLEmailImport();
    // Matches on the batch and not just on the class, so a window showing another import is not
    // returned by mistake.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *window = qobject_cast<TfrmImportGWEmail *>(w); window && window->Import() == batch)
        return window;
    return nullptr;
  }
  // Counts the rows of the whole table. A failed query gives -1, so it cannot pass for the 0 that
  // a test expects when nothing was filed.
  int Histories()
  {
    QSqlQuery q(Con().Database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")) && q.next() ? q.value(0).toInt() : -1;
  }

  // Members are destroyed from the bottom up, so the host outlives the collaboration object even
  // if TearDown did not get as far as resetting it.
  TQVTestCollaborationHost Host;
  std::unique_ptr<TQVDatamod> Datamod;
  std::unique_ptr<TQVCollaboration> Collaboration;
  TAnsweringPrompter Prompts;
};

TEST_P(ImportEmailWindowTest, TheManualPageFilesForTheListedContactsAndEndsWithClose)
{
  // QPointer turns null when the window is deleted; the last expectation relies on that to prove
  // the window is really gone.
  QPointer<TfrmImportGWEmail> w = Batch(2);
  ASSERT_TRUE(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Email Import"));
  EXPECT_EQ(w->pcEmailImport->currentWidget(), w->tsManualImportForContacts);
  EXPECT_TRUE(w->btnSaveAllContacts->isVisible());
  // The sender is the default target.
  ASSERT_EQ(w->frmETCManual->tlTargetContacts->topLevelItemCount(), 1);
  EXPECT_EQ(w->frmETCManual->tlTargetContacts->topLevelItem(0)->text(1), QStringLiteral("Bob Burns"));
  EXPECT_EQ(w->frmEIManualContacts->edSender->text(), QStringLiteral("Bob Burns <bob@example.test>"));
  shoot(w, "QV_SHOT_EMAIL_IMPORT");

  // Alt+S saves the first; the second is shown.
  QApplication::setActiveWindow(w);
  // Qt matches shortcuts against the active window, so Alt+S would go nowhere before activation
  // has arrived.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
  // The button shows its press before it acts.
  QTest::qWait(300);
  EXPECT_EQ(Histories(), 1);
  EXPECT_EQ(w->frmEIManualContacts->edSubject->text(), QStringLiteral("Mail 2"));
  // Saving the last turns Save into Close, and the next click closes.
  w->btnSaveContacts->click();
  EXPECT_EQ(Histories(), 2);
  EXPECT_EQ(w->btnSaveContacts->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(w->btnSkipContacts->isEnabled());
  w->btnSaveContacts->click();
  QCoreApplication::processEvents();
  // processEvents leaves deferred deletions posted at this level waiting for an event loop the
  // test never returns to. Sending them explicitly carries out the deletion, after which the
  // QPointer is null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

TEST_P(ImportEmailWindowTest, SaveAllWithoutTargetsAsksForEveryEmailUntilCancel)
{
  QPointer<TfrmImportGWEmail> w = Batch(3);
  ASSERT_TRUE(w);
  // Takes out the default target, so that each of the three mails comes up with nobody to file it
  // for.
  w->frmETCManual->btnRemove->click();
  ASSERT_EQ(w->frmETCManual->tlTargetContacts->topLevelItemCount(), 0);
  // Yes skips: asked once per e-mail, nothing filed.
  w->btnSaveAllContacts->click();
  // Three mails with one question each make 3. A count of 1 would mean that the first answer was
  // applied to the rest.
  EXPECT_EQ(Prompts.Texts.filter(QStringLiteral("No Target Contacts have been selected")).size(), 3);
  EXPECT_EQ(Histories(), 0);
  EXPECT_EQ(w->btnSaveContacts->text(), QStringLiteral("&Close"));
  // Escape closes the window, and the batch with it.
  QTest::keyClick(w, Qt::Key_Escape);
  QCoreApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

// The counterpart of the test above: with mrCancel the run ends at mail 1 of 3, so one question is
// recorded. The button still reads "&Save Email" because the batch has not been worked through.
TEST_P(ImportEmailWindowTest, CancelStopsSaveAllAtTheFirstQuestion)
{
  QPointer<TfrmImportGWEmail> w = Batch(3);
  ASSERT_TRUE(w);
  w->frmETCManual->btnRemove->click();
  Prompts.Skip = mrCancel;
  w->btnSaveAllContacts->click();
  EXPECT_EQ(Prompts.Texts.filter(QStringLiteral("No Target Contacts have been selected")).size(), 1);
  EXPECT_EQ(w->btnSaveContacts->text(), QStringLiteral("&Save Email"));
  // Reset brings the default contact back, unticked.
  w->frmETCManual->btnReset->click();
  ASSERT_EQ(w->frmETCManual->tlTargetContacts->topLevelItemCount(), 1);
  // Column 2 carries the check box, column 1 the name.
  EXPECT_EQ(w->frmETCManual->tlTargetContacts->topLevelItem(0)->checkState(2), Qt::Unchecked);
}

// A GroupWise list in the manual contacts page, over a post office.
class ImportEmailGWWindowTest : public GWLoginTest
{
protected:
  void SetUp() override
  {
    GWLoginTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(MakeContacts(Con(), Datamod));
    // Logs in as the recipient; the mails come from bob through a session of his own.
    LogIn(QStringLiteral("alice"));
    Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Datamod->DataFiller());
    // The program's import window and opportunity picker: this library's.
    Host.On.ShowGWImport = &ShowGWImportWindow;
    Host.On.OpenOLBatch = &OpenOLBatchWindow;
    Host.On.ShowOLManualPage = &ShowOLManualPageWindow;
    Host.On.PickOpportunity = &PickOpportunityWindow;
  }
  void TearDown() override
  {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmImportGWEmail *>(w))
        delete w;
    // The collaboration object goes before the logout, and the post office access is cleared only
    // after it.
    Collaboration.reset();
    TGW::Logout();
    QVSetPostOfficeAccess({});
    Datamod.reset();
    GWLoginTest::TearDown();
  }
  // Sends a mail from bob to alice and returns the id of the copy in her mailbox. The copy is
  // found by subject, so subjects must differ within a test; an empty string means that none
  // arrived.
  QString MailFromBob(const QString &aSubject)
  {
    std::unique_ptr<TGWApiSession> s = Session(QStringLiteral("bob"));
    TGWApiMessagePtr draft = s->RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
    draft->Change([&](TQVMailItem &m) {
      m.Subject = aSubject;
      m.PlainText = QStringLiteral("Hello");
    });
    draft->AddRecipient(QStringLiteral("alice"));
    draft->Send();
    for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
      if (r.Item.Subject == aSubject)
        return r.Item.MessageId;
    return QString();
  }

  TQVTestCollaborationHost Host;
  std::unique_ptr<TQVDatamod> Datamod;
  std::unique_ptr<TQVCollaboration> Collaboration;
  TAnsweringPrompter Prompts;
};

TEST_P(ImportEmailGWWindowTest, AnAlreadyImportedMailAsksToSkipAndTheLastSaveFinishesThePage)
{
  const QString filed = MailFromBob(QStringLiteral("Filed before")), fresh = MailFromBob(QStringLiteral("Fresh"));
  // Files the first mail for contact 3 before the window opens. The history row holds its message
  // id, which is what makes the later import recognize it as a duplicate.
  TQVHistory before;
  before.SetHistType(htEmailReceived);
  before.SetMsgInfo(filed);
  ASSERT_EQ(TQVEmailImport(eiGWManualContacts, Datamod.get()).FileForContacts(before, {QStringLiteral("3")}),
            TQVEmailImport::fdFiled);
  // The ids travel as one string separated by line breaks, in the order in which the page takes
  // them.
  ImportGWEmailManualContacts(filed + QStringLiteral("\n") + fresh, QString());
  QCoreApplication::processEvents();
  TfrmImportGWEmail *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<TfrmImportGWEmail *>(top))
      w = window;
  ASSERT_TRUE(w);
  // The first was asked about at once (Yes skips); the second is shown
  // with its sender as the target.
  EXPECT_EQ(Prompts.Texts.filter(QStringLiteral("The current email has already been imported.")).size(), 1);
  EXPECT_EQ(w->pcEmailImport->currentWidget(), w->tsManualImportForContacts);
  EXPECT_EQ(w->frmEIManualContacts->edSubject->text(), QStringLiteral("Fresh"));
  ASSERT_EQ(w->frmETCManual->tlTargetContacts->topLevelItemCount(), 1);
  w->btnSaveContacts->click();
  QSqlQuery q(Con().Database());
  // Looks for contact and message id together, so the row counts only if the fresh mail was filed
  // for its sender.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 3 AND HI_MSGINFO = '%1'")
                         .arg(fresh)) &&
              q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - Finished"))) << w->windowTitle().toStdString();
  EXPECT_EQ(w->btnSaveContacts->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(w->btnSkipContacts->isEnabled());
}

TEST_P(ImportEmailGWWindowTest, TheAutomaticRunShowsItsProgressAndEndsWithClose)
{
  const QString id = MailFromBob(QStringLiteral("Auto"));
  ImportGWEmailAutoContacts(id, QString());
  QCoreApplication::processEvents();
  TfrmImportGWEmail *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<TfrmImportGWEmail *>(top))
      w = window;
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pcEmailImport->currentWidget(), w->tsAutoImportForContacts);
  // QTRY_ macros report to QTest and return quietly under GoogleTest: wait, then assert.
  QTest::qWaitFor([&] { return w->btnCancel->text() == QStringLiteral("&Close"); });
  // The wait above does not report a timeout; this assertion does, and it shows the text the
  // button had instead.
  ASSERT_EQ(w->btnCancel->text(), QStringLiteral("&Close"));
  EXPECT_EQ(w->frmEPAuto->pbAutoEmail->value(), 100);
  shoot(w, "QV_SHOT_EMAIL_IMPORT_AUTO");
  QSqlQuery q(Con().Database());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = '%1'").arg(id)) && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

// Needs no database, so it is a plain TEST outside the engine suites. With an empty grid text no
// opportunity can be chosen, hence the key -1, and Escape rejects the dialog as in any QDialog.
TEST(OPQuickView, WithoutAGridItSaysSoAndCancels)
{
  TfrmOPQuickView view;
  view.InitGrid(QString());
  view.show();
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Opportunity Quick View"));
  EXPECT_EQ(view.OOKey(), -1);
  shoot(&view, "QV_SHOT_OPP_QUICK_VIEW");
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_EQ(view.result(), QDialog::Rejected);
}

// TEST_P bodies run only through an instantiation; this one repeats them for each engine and names
// the runs after it.
INSTANTIATE_TEST_SUITE_P(Engines, ImportEmailGWWindowTest, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());

INSTANTIATE_TEST_SUITE_P(Engines, ImportEmailWindowTest, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());

} // namespace
