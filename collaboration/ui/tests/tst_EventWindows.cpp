// The event, note and phone-message windows between two users of one post
// office, on a contact database of the same engine, driven by keyboard.

#include "GWLoginFixture.h"
#include "QVCollaboration.h"
#include "QVContactPicker.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "QVScriptedPrompter.h"
#include "QVTask.h"
#include "QVTestSchema.h"
#include "ReceiveWindows.h"
#include "Records.h"
#include "ScheduleWindows.h"
#include "WhileOutWindow.h"
#include "QVTestCollaborationHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// Finds a window by its class among the visible top-level ones, because the host's Show functions
// return a bool and not the window. Hidden windows are passed over; null means that none is
// showing.
template <class TForm> TForm *shownWindow()
{
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *form = qobject_cast<TForm *>(w); form && form->isVisible())
      return form;
  return nullptr;
}

// Saves the picture as a PNG under the given name in the folder from QV_SHOT_DIR; with that unset
// or empty nothing is written.
void shoot(QWidget *aWindow, const char *aName)
{
  const QString folder = qEnvironmentVariable("QV_SHOT_DIR");
  if (!folder.isEmpty())
    aWindow->grab().save(folder + QLatin1Char('/') + QLatin1String(aName) + QStringLiteral(".png"));
}

// Activates the window before sending the key, since Qt matches a mnemonic against the active
// window and several windows may exist in one test.
void alt(QWidget *aWindow, Qt::Key aKey)
{
  QApplication::setActiveWindow(aWindow);
  QTest::keyClick(aWindow, aKey, Qt::AltModifier);
}

// A mnemonic presses its button after a short animation; a window closed
// on close is freed by the event loop.
template <class F> bool waitFor(F aCondition)
{
  // Checks the condition about every 10 ms for up to five seconds; qWait runs the event loop in
  // between, which lets button animations finish and closed windows be freed.
  QElapsedTimer timer;
  timer.start();
  while (!aCondition() && timer.elapsed() < 5000)
    QTest::qWait(10);
  // Asked once more after the loop, so a condition that came true during the last wait still
  // counts. It is evaluated repeatedly and should therefore change nothing.
  return aCondition();
}

// Types into the widget that has the focus, so a call to alt() or setFocus() has to choose the
// field first.
void type(const QString &aText)
{
  QTest::keyClicks(QApplication::focusWidget(), aText);
}

// Contacts 5 (Ann Able) and 6 (Ben Bold), opportunity 7 of Ann; alice is
// logged in to the post office.
class EventWindows : public GWLoginTest
{
protected:
  void SetUp() override
  {
    GWLoginTest::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so it is tested here
    // before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // The opportunity hangs on the rows before it: type 1 is named by template 1, which
    // opportunity 7 names together with contact 5. Hence the order of the inserts.
    QVTestExec(Con(), {PersonRow(5, "Ann Able"), PersonRow(6, "Ben Bold"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, "
                                      "'LIC')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                      "OO_STATUS) VALUES (7, 5, 1, 'alice', 'Open')")});
    // The data module and its filler come first because the collaboration object below is given
    // the filler's pointer; TearDown releases them in the opposite order.
    Datamod = std::make_unique<TQVDatamod>();
    Datamod->CreateDataFiller();
    Datamod->DataFiller()->SetDBConnection(&Con());
    Con().SetSecurity(false);
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    QVRecords().MailUserName = QStringLiteral("Alice Example");
    LogIn(QStringLiteral("alice"));
    Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Datamod->DataFiller());
    // The program's GroupWise forms: this library's windows.
    TQVTestCollaborationHost::TScript &w = Host.On;
    // The entries for a contact and those for an opportunity lead to the same window functions:
    // the lambda passes just the contact key, while the ForOpp entry passes the opportunity key as
    // well.
    w.ShowScheduleTask = [](int aNAKey) { return ShowScheduleTaskWindow(aNAKey); };
    w.ShowScheduleAppt = [](int aNAKey) { return ShowScheduleApptWindow(aNAKey); };
    w.ShowScheduleCallback = &ShowScheduleCallbackWindow;
    w.ShowScheduleTaskForOpp = &ShowScheduleTaskWindow;
    w.ShowScheduleApptForOpp = &ShowScheduleApptWindow;
    w.OpenScheduledTask = &OpenScheduledTaskWindow;
    w.OpenScheduledAppt = &OpenScheduledApptWindow;
    w.OpenScheduledCallback = &OpenScheduledCallbackWindow;
    w.ShowAssignTask = [](int aNAKey) { return ShowAssignTaskWindow(aNAKey); };
    w.ShowAssignAppt = [](int aNAKey) { return ShowAssignApptWindow(aNAKey); };
    w.ShowAssignCallback = &ShowAssignCallbackWindow;
    w.ShowAssignTaskForOpp = &ShowAssignTaskWindow;
    w.ShowAssignApptForOpp = &ShowAssignApptWindow;
    w.ShowNoteReminder = &ShowNoteReminderWindow;
    w.ShowNoteForTask = &ShowNoteForTaskWindow;
    w.ShowReceivedTask = &ShowReceivedTaskWindow;
    w.ShowReceivedAppt = &ShowReceivedApptWindow;
    w.ShowReceivedCallback = &ShowReceivedCallbackWindow;
    w.ShowWhileOut = &ShowWhileOutWindow;
    w.ShowWhileOutMessage = &ShowWhileOutMessageWindow;
    w.ShowWhileOutForHistory = &ShowWhileOutForHistoryWindow;
  }
  void TearDown() override
  {
    // A test that stops at a failed ASSERT can leave windows open. They are deleted while the
    // collaboration object and data module still exist, and before the next test searches for a
    // window of the same class.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->testAttribute(Qt::WA_DeleteOnClose))
        delete w;
    // Goes before Datamod, whose data filler it was constructed with.
    Collaboration.reset();
    TGW::Logout();
    QVSetPostOfficeAccess({});
    Datamod.reset();
    // The record settings outlive the fixture, so the names set in SetUp or BecomeBob are emptied
    // for the next test.
    QVRecords().CurrentDBName.clear();
    QVRecords().MailUserName.clear();
    GWLoginTest::TearDown();
  }
  QString Value(const QString &aSQL)
  {
    QSqlQuery q(Con().Database());
    if (!q.exec(aSQL) || !q.next())
      return QStringLiteral("<none>");
    return q.value(0).toString();
  }
  int Count(const QString &aSQL) { return Value(aSQL).toInt(); }
  // The newest item of the class in a mailbox.
  QString ItemOf(const QString &aMailbox, const QString &aClass)
  {
    // Each match overwrites the one before, so the last in mailbox order wins; deleted items are
    // skipped, and an empty id means no match.
    QString id;
    for (const TQVMailItemRow &r : PO->MailboxItems(aMailbox))
      if (!r.Item.Deleted && r.Item.ClassName == aClass)
        id = r.Item.MessageId;
    return id;
  }
  // The login and the display name are separate state, so both change together. A test that goes
  // back to alice has to set whichever of them it needs.
  void BecomeBob()
  {
    LogIn(QStringLiteral("bob"));
    QVRecords().MailUserName = QStringLiteral("Bob Example");
  }

  // Tests open windows through the functions in Host.On, filled in SetUp, and may replace an
  // entry, as the phone message test does with PlaceCall.
  TQVTestCollaborationHost Host;
  std::unique_ptr<TQVDatamod> Datamod;
  std::unique_ptr<TQVCollaboration> Collaboration;
  // Collects the text of the prompts in Texts and replies from Answers, so no real message box
  // holds up a test. Texts grows until a test clears it, which matters wherever its size is
  // compared.
  TQVScriptedPrompter Prompts;
};

// One event row is followed through two mailboxes: alice assigns, bob accepts his copy, bob fails
// to complete it, alice completes it. The row's EV_TASKCOMPLETED should move from 0 to 1 in the
// last step alone.
TEST_P(EventWindows, AnAssignedTaskIsAcceptedByTheColleagueAndCompletedOnlyByItsSender)
{
  const TQVTestCollaborationHost::TScript &w = Host.On;
  ASSERT_TRUE(w.ShowAssignTask(5));
  QPointer<TfrmAssignTask> assign = shownWindow<TfrmAssignTask>();
  ASSERT_TRUE(assign);
  alt(assign, Qt::Key_B);
  type(QStringLiteral("Call the buyer"));
  alt(assign, Qt::Key_I);
  type(QStringLiteral("Bob Example"));
  alt(assign, Qt::Key_D);
  // The QPointer turning null is the sign that sending succeeded and the window was closed and
  // freed.
  ASSERT_TRUE(waitFor([&] { return !assign; }));
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  const QString key = Value(QStringLiteral("SELECT EV_KEY FROM QV_EVENT"));
  // The row names alice's own item, the one kept in her events folder.
  const QString alices = Value(QStringLiteral("SELECT EV_EXT_ID FROM QV_EVENT"));
  TQVMailItem alicesItem;
  QString error;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), alices, alicesItem, error)) << error.toStdString();
  // An empty sender tells the item alice kept from a delivered copy, where her name is filled in.
  EXPECT_TRUE(alicesItem.Sender.isEmpty());
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TYPE FROM QV_EVENT")), QStringLiteral("4"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_CREATOR FROM QV_EVENT")), QStringLiteral("Alice Example"));

  // Bob's copy names the row and the contact; he accepts it.
  BecomeBob();
  // Bob's copy has its own message id, so it is looked up in his mailbox and not taken from the
  // row, which holds alice's.
  const QString bobs = ItemOf(QStringLiteral("bob"), QLatin1String(kQVTaskClass));
  ASSERT_FALSE(bobs.isEmpty());
  std::shared_ptr<TQVTask> received = Collaboration->GetQVTaskFromMsgID(bobs);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->TaskKey(), key);
  EXPECT_EQ(received->NAKey(), QStringLiteral("5"));
  ASSERT_TRUE(w.ShowReceivedTask(received));
  QPointer<TfrmReceiveTask> receive = shownWindow<TfrmReceiveTask>();
  ASSERT_TRUE(receive);
  // The sender field is found as the first line edit among the children, so adding another one
  // ahead of it in the window would break this check.
  EXPECT_EQ(receive->findChildren<QLineEdit *>().first()->text(), QStringLiteral("Alice Example"));
  shoot(receive, "receive-task");
  alt(receive, Qt::Key_A);
  ASSERT_TRUE(waitFor([&] { return !receive; }));
  TQVMailItem bobsItem;
  // Read again from the post office, because the task object loaded earlier would not show what
  // was stored.
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("bob"), bobs, bobsItem, error));
  EXPECT_TRUE(bobsItem.Accepted);

  // His Close, Completed ticked, is not his to store.
  ASSERT_TRUE(w.ShowReceivedTask(Collaboration->GetQVTaskFromMsgID(bobs)));
  receive = shownWindow<TfrmReceiveTask>();
  ASSERT_TRUE(receive);
  // Alt+O ticks Completed and Alt+C closes. The window does close, but the change is refused with
  // one prompt and the row stays at 0.
  alt(receive, Qt::Key_O);
  alt(receive, Qt::Key_C);
  ASSERT_TRUE(waitFor([&] { return !receive; }));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.first(),
            QStringLiteral("You are the not the creator of this event; therefore, you are not authorized to modify it."));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT")), QStringLiteral("0"));

  // Alice reopens her own copy, ticks Completed and closes: the row follows.
  LogIn(QStringLiteral("alice"));
  QVRecords().MailUserName = QStringLiteral("Alice Example");
  ASSERT_TRUE(w.ShowReceivedTask(Collaboration->GetQVTaskFromMsgID(alices)));
  receive = shownWindow<TfrmReceiveTask>();
  ASSERT_TRUE(receive);
  alt(receive, Qt::Key_O);
  alt(receive, Qt::Key_C);
  ASSERT_TRUE(waitFor([&] { return !receive; }));
  // Still the one prompt from bob's attempt: alice's close added none.
  EXPECT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT")), QStringLiteral("1"));
}

TEST_P(EventWindows, ReceivedItemsOfUnknownContactsAndExistingItemsThatCannotLinkStayClosed)
{
  const TQVTestCollaborationHost::TScript &w = Host.On;
  struct TCase
  {
    const char *What;
    // Kept as text, since one case needs a key that is not a number.
    QString NAKey;
    // Also picks the function that opens the item: 4 the received task window, 3 the note,
    // anything else the scheduled task.
    int Type;
    // Null stands for the refusal text about the read right, which is built at run time and cannot
    // be a literal here.
    const char *Message;
  };
  const QString view = TQVScheduleEvent::ReadRightText(QVCreatorName());
  // "5 OR 1=1" starts with the key of a real contact: a reader that stopped at the first non-digit
  // would find Ann, and one that pasted the text into SQL would match every row. 99 is a proper
  // number, but only contacts 5 and 6 were inserted.
  const TCase cases[] = {
      {"received, a contact key that is no number", QStringLiteral("5 OR 1=1"), 4, nullptr},
      {"own, a contact that is gone", QStringLiteral("99"), 1, "An error has occurred linking the specified contact."},
      {"own note, a contact that is gone", QStringLiteral("99"), 3,
       "An error has occurred linking the specified contact."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    // Emptied for each case, so the comparison below can demand exactly one prompt.
    Prompts.Texts.clear();
    auto task = std::shared_ptr<TQVTask>(TQVTask::Create());
    task->SetTaskType(c.Type);
    task->SetNAKey(c.NAKey);
    task->SetSubject(QStringLiteral("Hostile"));
    const auto &open = c.Type == 4 ? w.ShowReceivedTask : c.Type == 3 ? w.ShowNoteForTask : w.OpenScheduledTask;
    // True here means the request was dealt with, not that a window opened; the refusal has
    // already been shown as a prompt.
    EXPECT_TRUE(open(task));
    EXPECT_EQ(Prompts.Texts, QStringList{c.Message ? QString::fromLatin1(c.Message) : view});
    EXPECT_FALSE(shownWindow<TfrmReceiveTask>());
    EXPECT_FALSE(shownWindow<TfrmScheduleTask>());
    EXPECT_FALSE(shownWindow<TfrmNoteReminder>());
  }
}

TEST_P(EventWindows, ANoteNeedsASubjectAndAColleagueCannotSaveIt)
{
  const TQVTestCollaborationHost::TScript &w = Host.On;
  ASSERT_TRUE(w.ShowNoteReminder(5));
  QPointer<TfrmNoteReminder> note = shownWindow<TfrmNoteReminder>();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->windowTitle(), QStringLiteral("Note / Reminder"));
  alt(note, Qt::Key_P);
  // A refused post leaves the window open, so the prompt is the event to wait for.
  ASSERT_TRUE(waitFor([&] { return Prompts.Texts.size() == 1; }));
  EXPECT_EQ(Prompts.Texts.first(), QStringLiteral("The subject field cannot be empty."));
  ASSERT_TRUE(note);
  alt(note, Qt::Key_B);
  type(QStringLiteral("Birthday on Friday"));
  shoot(note, "note");
  alt(note, Qt::Key_P);
  ASSERT_TRUE(waitFor([&] { return !note; }));
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_TYPE = 3")), 1);

  // A copy in bob's mailbox opens for him, but his save is refused.
  const QString alices = ItemOf(QStringLiteral("alice"), QLatin1String(kQVNoteClass));
  std::shared_ptr<TQVTask> own = Collaboration->GetQVTaskFromMsgID(alices);
  ASSERT_TRUE(own);
  // Sends a copy of alice's stored note to bob, giving him an item that points at an event he did
  // not create.
  ASSERT_TRUE(own->CreateTaskWithRecips({{QStringLiteral("Bob Example"), QString(), QString()}}));
  BecomeBob();
  const QString bobs = ItemOf(QStringLiteral("bob"), QLatin1String(kQVNoteClass));
  ASSERT_FALSE(bobs.isEmpty());
  // The prompt about the empty subject is still recorded; without clearing it the wait below would
  // be satisfied at once.
  Prompts.Texts.clear();
  ASSERT_TRUE(w.ShowNoteForTask(Collaboration->GetQVTaskFromMsgID(bobs)));
  note = shownWindow<TfrmNoteReminder>();
  ASSERT_TRUE(note);
  alt(note, Qt::Key_B);
  type(QStringLiteral(" and more"));
  alt(note, Qt::Key_S);
  ASSERT_TRUE(waitFor([&] { return Prompts.Texts.size() == 1; }));
  EXPECT_EQ(Prompts.Texts.first(),
            QStringLiteral("You are the not the creator of this event; therefore, you are not authorized to modify it."));
  // The row still has alice's subject, so bob's edit stayed in his window.
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_SUBJECT FROM QV_EVENT")), QStringLiteral("Birthday on Friday"));
  note->close();
}

TEST_P(EventWindows, AnOpportunityTaskIsPostedForTheOpportunity)
{
  ASSERT_TRUE(Host.On.ShowScheduleTaskForOpp(5, 7));
  QPointer<TfrmScheduleTask> task = shownWindow<TfrmScheduleTask>();
  ASSERT_TRUE(task);
  const QList<QLabel *> labels = task->findChildren<QLabel *>();
  // Searches all labels for one with the right beginning and end; the opportunity's own name
  // between the quotes is left unchecked.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *aLabel) {
    return aLabel->text().startsWith(QStringLiteral("Contact information for opportunity \"")) &&
           aLabel->text().endsWith(QStringLiteral("\" owned by \"Ann Able\" is attached."));
  }));
  alt(task, Qt::Key_B);
  type(QStringLiteral("Licence offer"));
  shoot(task, "schedule-task-opp");
  alt(task, Qt::Key_P);
  ASSERT_TRUE(waitFor([&] { return !task; }));
  // An opportunity's task goes to its own table, linked by OE_OO_KEY, and adds no row to QV_EVENT.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_EVENT WHERE OE_OO_KEY = 7")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);
}

// Hands out the keys it is given, one per pick.
class TListPicker : public IQVContactPicker
{
public:
  // Registers itself as the program-wide picker and withdraws in the destructor, so the global
  // pointer does not outlive a picker that is local to a test.
  TListPicker() { QVSetContactPicker(this); }
  ~TListPicker() override { QVSetContactPicker(nullptr); }
  bool PickContact(int &aContactKey, int, bool) override
  {
    // With no keys left it acts like a cancelled pick and leaves aContactKey as it was.
    if (Keys.isEmpty())
      return false;
    aContactKey = Keys.takeFirst();
    return true;
  }
  QList<int> Keys;
};

TEST_P(EventWindows, PickingTheLinkedContactAgainKeepsItAndAnotherOneTakesItsPlace)
{
  TListPicker picker;
  // The first pick returns 5, already linked, which brings the error and changes nothing; the
  // second returns 6 and replaces the contact, its name in the subject included.
  picker.Keys = {5, 6};
  ASSERT_TRUE(Host.On.ShowScheduleCallback(5));
  QPointer<TfrmScheduleCallback> form = shownWindow<TfrmScheduleCallback>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Values().Subject, QStringLiteral("Call: Ann Able at "));
  alt(form, Qt::Key_N);
  ASSERT_TRUE(waitFor([&] { return Prompts.Texts.size() == 1; }));
  EXPECT_EQ(Prompts.Texts.first(), QStringLiteral("An error has occurred linking the specified contact."));
  EXPECT_EQ(form->Values().NAKey, 5);
  EXPECT_EQ(form->Values().ContactInfo, QStringLiteral("Contact information for \"Ann Able\" is attached."));
  alt(form, Qt::Key_N);
  // A successful pick shows no prompt, so the wait is on the form's value; the prompt count is
  // checked afterwards and must still be 1.
  ASSERT_TRUE(waitFor([&] { return form->Values().NAKey == 6; }));
  EXPECT_EQ(form->Values().Subject, QStringLiteral("Call: Ben Bold at "));
  EXPECT_EQ(Prompts.Texts.size(), 1);
  shoot(form, "schedule-callback");
  form->close();
}

// "Add Phone" adds through the contact services, reads the caller again and
// chooses the phone that came; a cancelled add leaves the list alone.
TEST_P(EventWindows, AddPhoneChoosesThePhoneTheCallerWasGiven)
{
  struct TAddingServices : TQVListsHostNotAvailable
  {
    std::function<bool(int)> Add;
    // Hands the request to Add, so the test decides what each attempt does; the rest of the host
    // keeps the base class's behaviour.
    bool ShowAddNewPhone(int aNAKey) override { return Add(aNAKey); }
  } services;
  QList<int> asked;
  // The first request is refused like a cancelled dialog, the second stores a phone and reports
  // success. asked keeps the contact key of both.
  services.Add = [&](int aNAKey) {
    asked << aNAKey;
    if (asked.size() == 1)
      return false;
    // The row must exist before true is returned, because the window then reads the caller's
    // phones again.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                                      "PH_CONTROL) VALUES (9901, 5, 'Mobile', '555-0199', 0, 'p1')")});
    return true;
  };
  QVSetListsHost(&services);
  ASSERT_TRUE(Host.On.ShowWhileOut(5));
  QPointer<TfrmWhileOut> form = shownWindow<TfrmWhileOut>();
  ASSERT_TRUE(form);
  auto *phone = form->findChild<QComboBox *>(QStringLiteral("pedPhone"));
  ASSERT_TRUE(phone);
  // Compared relative to this count, so the test does not depend on what the list starts with.
  const int before = phone->count();
  alt(form, Qt::Key_N);
  ASSERT_TRUE(waitFor([&] { return asked.size() == 1; }));
  EXPECT_EQ(phone->count(), before);
  alt(form, Qt::Key_N);
  ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked, (QList<int>{5, 5}));
  EXPECT_EQ(phone->count(), before + 1);
  EXPECT_TRUE(phone->currentText().contains(QStringLiteral("555-0199"))) << phone->currentText().toStdString();
  EXPECT_EQ(form->Values().Phone, phone->currentText());
  // services is a local object, so the global host pointer is taken back before it goes out of
  // scope.
  QVSetListsHost(nullptr);
  Prompts.Answers = {mrYes};
  form->close();
}

TEST_P(EventWindows, APhoneMessageNeedsARecipientAndTheColleagueSeesTheTickedBoxesAndItsSender)
{
  const TQVTestCollaborationHost::TScript &w = Host.On;
  ASSERT_TRUE(w.ShowWhileOut(5));
  QPointer<TfrmWhileOut> form = shownWindow<TfrmWhileOut>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("While you were out"));
  EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("edCaller"))->text(), QStringLiteral("Ann Able"));
  alt(form, Qt::Key_H);
  type(QStringLiteral("555-1"));
  // The two boxes ticked here are the ones expected to be ticked in bob's window later.
  for (const char *box : {"cedTelephoned", "cedUrgent"}) {
    auto *check = form->findChild<QCheckBox *>(QLatin1String(box));
    ASSERT_TRUE(check);
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
  }
  shoot(form, "while-out");
  // No recipient: the message, the window and its input stay.
  alt(form, Qt::Key_D);
  ASSERT_TRUE(waitFor([&] { return Prompts.Texts.size() == 1; }));
  EXPECT_EQ(Prompts.Texts.first(), QStringLiteral("A recipient must be selected before sending an event."));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Values().Phone, QStringLiteral("555-1"));
  // The refused message left no trace in the contact's history; the entry is written when it is
  // really sent.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), 0);
  // Closing with input asks first; No keeps the window.
  Prompts.Answers = {mrNo};
  QTest::keyClick(form, Qt::Key_Escape);
  EXPECT_TRUE(form && form->isVisible());
  EXPECT_EQ(Prompts.Texts.last(), QStringLiteral("Do you want to cancel this phone message?"));

  alt(form, Qt::Key_T);
  type(QStringLiteral("Bob Example"));
  alt(form, Qt::Key_D);
  ASSERT_TRUE(waitFor([&] { return !form; }));
  // A sent phone message leaves one history entry of type 17 with the caller, which the last part
  // of the test opens.
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_TYPE = 17 AND HI_NA_KEY = 5")), 1);

  BecomeBob();
  const QString bobs = ItemOf(QStringLiteral("bob"), QLatin1String(kQVPhoneClass));
  ASSERT_FALSE(bobs.isEmpty());
  QStringList calls;
  // w refers to this same Host.On, so the replacement takes effect at once. It notes the contact
  // key and number instead of dialling.
  Host.On.PlaceCall = [&calls](int aNAKey, const QString &aPhone) {
    calls << QString::number(aNAKey) + QLatin1Char(' ') + aPhone;
    return true;
  };
  ASSERT_TRUE(w.ShowWhileOutMessage(bobs));
  form = shownWindow<TfrmWhileOut>();
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->CreateMode());
  EXPECT_EQ(form->Sender(), QStringLiteral("Alice Example"));
  QStringList ticked;
  for (QCheckBox *box : form->findChildren<QCheckBox *>()) {
    // Every box is locked in a received message, ticked or not.
    EXPECT_FALSE(box->isEnabled());
    if (box->isChecked())
      ticked << box->objectName();
  }
  // Sorted so that the order in which the window creates its boxes does not matter.
  ticked.sort();
  EXPECT_EQ(ticked, (QStringList{QStringLiteral("cedTelephoned"), QStringLiteral("cedUrgent")}));
  EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("gwncc"))->isVisible());
  shoot(form, "while-out-received");
  // Returning the call dials the caller at the number he left.
  alt(form, Qt::Key_T);
  // Alt+T reached the recipient field while composing; in the received message it returns the
  // call.
  ASSERT_TRUE(waitFor([&] { return calls.size() == 1; }));
  EXPECT_EQ(calls.first(), QStringLiteral("5 555-1"));
  // The count is kept because Escape on a received message should close without the question asked
  // while composing.
  const int asked = int(Prompts.Texts.size());
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !form; }));
  EXPECT_EQ(Prompts.Texts.size(), asked);

  // Alice opens it from the caller's history: shown while the history
  // waits, its note left as it was.
  LogIn(QStringLiteral("alice"));
  const int hiKey = Value(QStringLiteral("SELECT HI_KEY FROM QV_HISTORY")).toInt();
  const QString note = QStringLiteral("SELECT NO_NOTE FROM QV_NOTE INNER JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY");
  const QString before = Value(note);
  bool shown = false;
  // The history window is modal and holds up the call below, so its checks and the closing Escape
  // are queued to run in its event loop.
  QTimer::singleShot(0, [&shown] {
    TfrmWhileOut *history = shownWindow<TfrmWhileOut>();
    // A failure here leaves just the lambda; shown then stays false, and the check after the call
    // reports it too.
    ASSERT_TRUE(history);
    shown = !history->CreateMode() && history->isModal();
    QApplication::setActiveWindow(history);
    QTest::keyClick(history, Qt::Key_Escape);
  });
  EXPECT_TRUE(w.ShowWhileOutForHistory(hiKey));
  EXPECT_TRUE(shown);
  EXPECT_EQ(Value(note).toStdString(), before.toStdString());
  // An entry that is not there says so.
  Prompts.Texts.clear();
  // No entry has this key, so no window opens and the call returns at once, true again because the
  // request was answered with a prompt.
  EXPECT_TRUE(w.ShowWhileOutForHistory(hiKey + 100));
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Quorvane was unable to access the original event.  You may not "
                                                      "have sufficient access rights or it was deleted.")});
}

// Runs every test of the fixture once for each database engine in the list, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, EventWindows, ::testing::ValuesIn(QVAllTestEngines()), QVTestEngineParamName());

} // namespace
