/*
 * Drives the post office windows the way a script or a user would, by command strings, key presses
 * and button clicks, then checks both what the windows show and what the post office has stored.
 * The fixture's post office is the shared state: sessions of different users work on it, so what
 * one user sends is looked up in the other's mailbox. Windows are shown and events processed
 * before their contents are judged. Modal editors are driven from a timer callback queued before
 * the call that blocks.
 */
#include "QVDateTime.h"
#include "QVTestMailHost.h"
#include "PostOfficeFixture.h"
#include "PostOfficeWindows.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

class PostOfficeWindowsTest : public PostOfficeTest
{
protected:
  // Showing the widget and processing events happens on every run, and tests rely on it for layout
  // and focus. Only the picture depends on QV_SHOT_DIR; without that variable nothing is written.
  void Shot(QWidget *aWidget, const char *aName)
  {
    aWidget->show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
    if (!dir.isEmpty())
      aWidget->grab().save(dir + QLatin1Char('/') + QLatin1String(aName) + QStringLiteral(".png"));
  }
};

using PostOfficeWindows = PostOfficeWindowsTest;

TEST_P(PostOfficeWindows, CommandsDriveTheWindowsAndProgramItemsGoToTheProgram)
{
  auto alice = Session(QStringLiteral("alice"));
  auto bob = Session(QStringLiteral("bob"));
  TGWApiAccountPtr account = bob->RootAccount();
  QStringList programItems;
  // The account and the list are captured by reference, so they are declared before the windows
  // and destroyed after them.
  TQVPostOfficeWindows windows([&] { return account; },
                               [&](const QString &aClass, const QString &aId) {
                                 programItems << aClass + QLatin1Char(' ') + aId;
                                 return true;
                               });
  // The commander is given no pointer to the windows; its commands reach them through this host,
  // which therefore has to exist before the first Execute.
  TQVTestMailHost host(&windows);
  TGWApiCommander commander;
  QString result;

  ASSERT_EQ(commander.Execute(QStringLiteral("NewMail()"), result), 1);
  ASSERT_TRUE(windows.CurrentNewMail());
  ASSERT_EQ(commander.Execute(QStringLiteral("TextSetTo(") + TGWApiCommander::Quote(QStringLiteral("Alice Example")) +
                                  QStringLiteral(";TRUE)"),
                              result),
            1);
  // A quote in an address stays inside the one argument it came in.
  ASSERT_EQ(commander.Execute(QStringLiteral("TextSetTo(") + TGWApiCommander::Quote(QStringLiteral("x\";TRUE)")) +
                                  QStringLiteral(";TRUE)"),
                              result),
            1);
  // Both calls append. The first finds an empty line and adds no separator; the second puts "; "
  // in between. The quote and the ";TRUE)" typed after it arrive as text, not as the end of the
  // argument.
  EXPECT_EQ(windows.CurrentNewMail()->ToEdit()->text(), QStringLiteral("Alice Example; x\";TRUE)"));
  // The line is set back to the one real recipient, because the mail is now sent for real.
  windows.CurrentNewMail()->ToEdit()->setText(QStringLiteral("Alice Example"));
  windows.CurrentNewMail()->SubjectEdit()->setText(QStringLiteral("Lunch?"));
  windows.CurrentNewMail()->BodyEdit()->setPlainText(QStringLiteral("Tomorrow at noon."));
  ASSERT_EQ(commander.Execute(QStringLiteral("FocusSet(9)"), result), 1);
  Shot(windows.CurrentNewMail(), "newmail");
  // The window is not used after this. CurrentNewMail reads a QPointer, which turns null once the
  // window is deleted.
  ASSERT_TRUE(windows.CurrentNewMail()->Send());
  // Counted before Alice sends anything herself, so the one item can only be Bob's mail.
  EXPECT_EQ(PO->FolderItems(PO->RootFolderId(QStringLiteral("alice"))).size(), 1);

  // Bob receives a task of the program's class and a plain appointment today.
  TGWApiMessagePtr task = alice->RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.TASK.ZEB"));
  // Start and due date are both today, which puts the task on the day the calendar is asked for
  // below.
  task->Change([](TQVMailItem &i) {
    i.Subject = QStringLiteral("Call ACME");
    i.StartDate = QDateTime(QDate::currentDate(), QTime(9, 0));
    i.DueDate = QDateTime(QDate::currentDate(), QTime(17, 0));
    i.Recipients << TQVMailRecipient{QStringLiteral("bob"), QString(), mttTo, false};
  });
  // This is the id of the item on Alice's side. Bob's copy gets an id of its own, so it cannot be
  // used to open the task as Bob.
  const QString taskId = task->Send()->MessageId();
  TGWApiMessagePtr appt = alice->RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.APPOINTMENT"));
  appt->Change([](TQVMailItem &i) {
    i.Subject = QStringLiteral("Review");
    i.Place = QStringLiteral("Room 2");
    i.StartDate = QDateTime(QDate::currentDate(), QTime(14, 0));
    i.EndDate = QDateTime(QDate::currentDate(), QTime(15, 0));
    i.Recipients << TQVMailRecipient{QStringLiteral("bob"), QString(), mttTo, false};
  });
  appt->Send();

  ASSERT_EQ(commander.Execute(QStringLiteral("OpenCalendar()"), result), 1);
  ASSERT_TRUE(windows.Calendar());
  ASSERT_EQ(commander.Execute(QStringLiteral("DateRelativeGoto(0)"), result), 1);
  // Day offset 0 shows today with the task and the appointment, 2 rows; offset 1 moves to
  // tomorrow, where neither falls, 0 rows.
  EXPECT_EQ(windows.Calendar()->Items()->rowCount(), 2);
  Shot(windows.Calendar(), "calendar");
  ASSERT_EQ(commander.Execute(QStringLiteral("DateRelativeGoto(1)"), result), 1);
  EXPECT_EQ(windows.Calendar()->Items()->rowCount(), 0);
  // No command above names the mailbox, yet it has to be open by now as a result of them.
  ASSERT_TRUE(windows.Mailbox());
  // What arrived; the copy of the mail Bob sent stays with his drafts.
  EXPECT_EQ(windows.Mailbox()->Items()->rowCount(), 2);
  Shot(windows.Mailbox(), "mailbox");
  // The selected items go to the contact program as one list, read from
  // the user's own mailbox.
  QStringList handed;
  QList<TfrmPOMailbox::TFileHow> hows;
  // The recorder is static, shared by all mailbox windows, and takes the place of the call to the
  // contact program. Each call adds two strings to the list, the ids and then the owner.
  TfrmPOMailbox::SetFileSelected([&](const QString &aIds, const QString &aOwner, TfrmPOMailbox::TFileHow aHow) {
    handed << aIds << aOwner;
    hows << aHow;
  });
  windows.Mailbox()->Items()->selectAll();
  // The button, then each choice of its menu.
  for (const char *action : {"actAddToQuorvane", "actAddToContacts", "actAddToChosenContacts", "actAddToOpportunity"}) {
    QAction *a = windows.Mailbox()->findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  // The recorder refers to local variables of this test, so it is taken out before they go out of
  // scope.
  TfrmPOMailbox::SetFileSelected({});
  // Four actions with two strings each make 8. Entry 0 is the first id list, one line for each of
  // the two selected items; entry 1 is the owner's address, empty for the user's own mailbox.
  ASSERT_EQ(handed.size(), 8);
  EXPECT_EQ(handed.at(0).split(QLatin1Char('\n')).size(), 2);
  EXPECT_TRUE(handed.at(1).isEmpty());
  // The button and the first menu choice file the same way, hence fhAutoContacts twice.
  EXPECT_EQ(hows, (QList<TfrmPOMailbox::TFileHow>{TfrmPOMailbox::fhAutoContacts, TfrmPOMailbox::fhAutoContacts,
                                                  TfrmPOMailbox::fhManualContacts, TfrmPOMailbox::fhOpportunity}));

  // The program's own item goes to the program; an unknown id is refused.
  TQVMailItem received;
  // Bob's copy is found by its class, which the appointment does not share.
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("bob"))))
    if (r.Item.ClassName == QLatin1String("GW.MESSAGE.TASK.ZEB"))
      received = r.Item;
  ASSERT_EQ(commander.Execute(QStringLiteral("ItemOpen(") + TGWApiCommander::Quote(received.MessageId) +
                                  QStringLiteral(")"),
                              result),
            1);
  // Exactly one entry shows that the program was asked once, with the received id and not the sent
  // one.
  EXPECT_EQ(programItems, QStringList{QStringLiteral("GW.MESSAGE.TASK.ZEB ") + received.MessageId});
  EXPECT_EQ(commander.Execute(QStringLiteral("ItemOpen(\"no-such-id\")"), result), 0);
  EXPECT_NE(taskId, received.MessageId);
}

TEST_P(PostOfficeWindows, TheItemViewShowsWhoReallySentIt)
{
  TQVMailItem item;
  item.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
  item.Subject = QStringLiteral("Quarterly figures");
  item.FromText = QStringLiteral("Bob Example");
  item.PlainText = QStringLiteral("Figures attached.");
  item.BoxType = mboxIncoming;
  item.Attachments << TQVMailAttachment{QStringLiteral("q3.pdf"), QStringLiteral("q3.pdf"), QByteArray(2048, 'x')};
  // The sender's name is passed apart from the item's own From text. The two differ here, so the
  // view has to show both. No message is given, so there is nothing to answer.
  TfrmPOItemView view(item, QStringLiteral("Alice Example"));
  Shot(&view, "itemview");
  const QList<QLabel *> labels = view.findChildren<QLabel *>();
  QStringList texts;
  for (QLabel *l : labels)
    texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Alice Example")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Bob Example")));
  TfrmPOLogin login;
  login.SetProblem(QStringLiteral("The login or the password is wrong."));
  Shot(&login, "login");
  EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Password);
}

// A large inbox is read a page at a time: the mailbox shows the first
// page, and moving down to the end of the list reads the next ones until
// every item is there, in the folder's order with its sender.
TEST_P(PostOfficeWindows, ALargeInboxIsReadInPagesAndShowsEveryItem)
{
  // With 100 rows a page this is 250 items: two full pages and a last one of 50.
  constexpr int kItems = 2 * TfrmPOMailbox::kPageRows + 50;
  const QString folder = PO->RootFolderId(QStringLiteral("alice"));
  QString error;
  for (int i = 0; i < kItems; ++i) {
    TQVMailItem item;
    item.Mailbox = QStringLiteral("alice");
    item.FolderId = folder;
    item.BoxType = mboxIncoming;
    item.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
    item.Sender = QStringLiteral("bob");
    item.Subject = QStringLiteral("Mail %1").arg(i, 3, 10, QLatin1Char('0'));
    // Seven items in a row share one second, so page boundaries fall inside a group: items 98 to
    // 104 are all at 9:00:14. Paging by date alone would lose or repeat some of them.
    item.CreationDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0).addSecs(i / 7));
    ASSERT_TRUE(PO->AddItem(item, error)) << error.toStdString();
  }
  QStringList expected;
  // The expected order comes from one unpaged read of the folder, so the paged list is measured
  // against the store and not against the order of insertion.
  for (const TQVMailItemRow &r : PO->FolderItems(folder))
    expected << r.Item.Subject;
  ASSERT_EQ(expected.size(), kItems);

  auto alice = Session(QStringLiteral("alice"));
  TfrmPOMailbox box(alice->RootAccount(), [](const TGWApiMessagePtr &) { return true; });
  // The window lives on the stack, so Qt must not delete it when it closes.
  box.setAttribute(Qt::WA_DeleteOnClose, false);
  Shot(&box, "mailbox-paged");
  QTableWidget *items = box.Items();
  EXPECT_EQ(items->rowCount(), TfrmPOMailbox::kPageRows) << "the first page only";
  EXPECT_TRUE(box.CanFetchMore());
  items->setFocus();
  // Two more pages are needed; the limit of 10 ends the loop if paging never reports its end.
  // Ctrl+End moves to the last row, and the scrolling this causes triggers the next read.
  for (int i = 0; i < 10 && box.CanFetchMore(); ++i) {
    QTest::keyClick(items, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
  }
  EXPECT_FALSE(box.CanFetchMore());
  ASSERT_EQ(items->rowCount(), kItems);
  QStringList shown;
  for (int r = 0; r < items->rowCount(); ++r) {
    shown << items->item(r, 0)->text();
    // The item stores only "bob"; the list has to show the display name, on later pages as well as
    // on the first.
    EXPECT_EQ(items->item(r, 2)->text(), QStringLiteral("Bob Example")) << r;
  }
  EXPECT_EQ(shown, expected);
  // Choosing the folder again starts over at its first page.
  box.Refresh();
  EXPECT_EQ(items->rowCount(), TfrmPOMailbox::kPageRows);
}

// The object model's own items open for editing when shown modally: typed
// by keyboard and saved with Enter, or left unsaved with Escape.
TEST_P(PostOfficeWindows, AnOwnTaskIsFilledInAndSavedByKeyboard)
{
  TOLApiApplication app(Location, nullptr);
  app.Connect(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  // The editor works on the object model's item directly, so neither an account nor a program
  // opener is needed here.
  TQVPostOfficeWindows windows([] { return TGWApiAccountPtr(); }, {});
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    TOLApiItemPtr item = app.CreateItem(olkTask);
    // DisplayItem blocks while the editor is open, so the typing is queued first and runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [save] {
      auto *editor = qobject_cast<TfrmPOItemEditor *>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->focusWidget(), editor->edSubject);
      QTest::keyClicks(editor->edSubject, QStringLiteral("Send the offer"));
      QTest::keyClick(editor->edSubject, Qt::Key_Tab);
      if (save && !qEnvironmentVariable("QV_SHOT_DIR").isEmpty())
        editor->grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QStringLiteral("/itemeditor.png"));
      // The key goes to the field that Tab reached, so Enter and Escape have to work away from the
      // subject line too.
      QTest::keyClick(editor->focusWidget(), save ? Qt::Key_Return : Qt::Key_Escape);
    });
    // True means the item was displayed, also after Escape; whether it was saved is told by Saved
    // alone.
    ASSERT_TRUE(windows.DisplayItem(*item, true));
    EXPECT_EQ(item->Saved(), save);
    if (save) {
      TQVMailItem stored;
      QString error;
      // Read back from the post office, so a subject changed only in memory would not pass.
      ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), item->EntryID(), stored, error)) << error.toStdString();
      EXPECT_EQ(stored.Subject, QStringLiteral("Send the offer"));
    }
  }
}

TEST_P(PostOfficeWindows, AnItemSentToOthersAndToOneselfIsOneEntryOfTheDay)
{
  auto alice = Session(QStringLiteral("alice"));
  TGWApiAccountPtr account = alice->RootAccount();
  // As an assigned task goes out: the original is kept, a copy is sent to
  // the assignee and to the sender.
  TGWApiMessagePtr task = account->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.TASK.ZEB"));
  const QDate today = QDate::currentDate();
  task->Change([&](TQVMailItem &i) {
    i.Subject = QStringLiteral("Quote for ACME");
    i.StartDate = QDateTime(today, QTime(0, 0));
    i.DueDate = QDateTime(today, QTime(0, 0));
    i.OnCalendar = true;
  });
  // The recipients are added to the clone only; the original stays unsent in the work folder.
  // Alice thus has the original and a received copy due on the same day, which the calendar has to
  // show as one row.
  TGWApiMessagePtr copy = task->Clone();
  copy->Change([](TQVMailItem &i) {
    i.Recipients << TQVMailRecipient{QStringLiteral("bob"), QString(), mttTo, false}
                 << TQVMailRecipient{QStringLiteral("alice"), QString(), mttTo, false};
  });
  copy->Send();
  TfrmPOCalendar calendar(account, [](const TGWApiMessagePtr &) { return true; });
  calendar.GotoDay(today);
  ASSERT_EQ(calendar.Items()->rowCount(), 1);
  // A task is due on a day, not at midnight; its year has four digits.
  EXPECT_EQ(calendar.Items()->item(0, 0)->text(), QVDateTime::ShortDateText(today));
  EXPECT_TRUE(calendar.Items()->item(0, 0)->text().endsWith(QString::number(today.year())));
  // Column 2 is the subject here, whereas in the mailbox list the subject is column 0 and the
  // sender column 2.
  EXPECT_EQ(calendar.Items()->item(0, 2)->text(), QStringLiteral("Quote for ACME"));
  Shot(&calendar, "calendar-once");
}

// An assigned task is sent from its editor, and the assignee answers it
// from the item's window; the sender's mailbox holds the answer.
TEST_P(PostOfficeWindows, AnAssignedTaskIsSentAndTheAssigneesAcceptReachesTheSender)
{
  TOLApiApplication alice(Location, nullptr);
  alice.Connect(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  TQVPostOfficeWindows windows([] { return TGWApiAccountPtr(); }, {});
  TOLApiItemPtr item = alice.CreateItem(olkTask);
  // Assigning comes before displaying: it is what gives the editor its To line, and edTo is null
  // without it.
  item->Assign();
  QTimer::singleShot(0, [this] {
    auto *editor = qobject_cast<TfrmPOItemEditor *>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->edTo, nullptr);
    EXPECT_EQ(editor->focusWidget(), editor->edTo);
    QTest::keyClicks(editor->edTo, QStringLiteral("bob"));
    editor->edSubject->setText(QStringLiteral("Prepare the quote"));
    Shot(editor, "assign-editor");
    // The button keeps the object name btnSave though its text is "&Send", because it saves the
    // item and then sends it.
    QPushButton *send = editor->findChild<QPushButton *>(QStringLiteral("btnSave"));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(), QStringLiteral("&Send"));
    send->click();
  });
  ASSERT_TRUE(windows.DisplayItem(*item, true));
  EXPECT_TRUE(item->Saved());

  TQVMailItem received;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == QLatin1String("Prepare the quote"))
      received = r.Item;
  ASSERT_EQ(received.BoxType, int(mboxIncoming));
  ASSERT_TRUE(TfrmPOItemView::Answerable(received));
  auto bob = Session(QStringLiteral("bob"));
  // The message is opened through Bob's session, since the answer is given on his copy and in his
  // name.
  TGWApiMessagePtr message = bob->RootAccount()->GetMessage(received.MessageId);
  TfrmPOItemView view(message->Item(), message->Sender().DisplayName, nullptr, message);
  Shot(&view, "assigned-view");
  QPushButton *accept = view.findChild<QPushButton *>(QStringLiteral("btnAccept"));
  ASSERT_NE(accept, nullptr);
  accept->click();
  EXPECT_EQ(view.result(), int(QDialog::Accepted));
  TQVMailItem answered;
  QString error;
  // Loaded afresh under the same id: accepting marks the received item itself, besides telling the
  // sender.
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("bob"), received.MessageId, answered, error)) << error.toStdString();
  EXPECT_TRUE(answered.Accepted);
  QStringList answers;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxIncoming)
      answers << r.Item.Subject;
  // The task was addressed to Bob alone, so the only incoming item Alice can have is his answer.
  EXPECT_EQ(answers, QStringList{QStringLiteral("Accepted: Prepare the quote")});

  // Alice's own copy shows Bob's answer and offers no answer of its own.
  TQVMailItem sent;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxOutgoing)
      sent = r.Item;
  // The answer also marks the outgoing copy as accepted, which is where the view below takes its
  // text from.
  EXPECT_TRUE(sent.Accepted);
  TfrmPOItemView own(sent, QStringLiteral("Alice Example"), nullptr);
  Shot(&own, "assigned-sent-copy");
  auto *shown = own.findChild<QLabel *>(QStringLiteral("lblAnswers"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), QStringLiteral("Bob Example: Accepted"));
  EXPECT_EQ(own.findChild<QPushButton *>(QStringLiteral("btnAccept")), nullptr);
}

} // namespace

// TEST_P bodies run only through an instantiation. Each test runs once for every engine listed,
// here SQLite alone.
INSTANTIATE_TEST_SUITE_P(SQLite, PostOfficeWindows, ::testing::Values(QVTestEngine::SQLite), QVTestEngineParamName());
