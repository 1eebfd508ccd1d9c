// The recipient tree, the mail-window question and the event form helpers
// on real widgets, offscreen.

#include "AskGwMailDialog.h"
#include "EventsUI.h"
#include "RecipList.h"
#include "QVPrompts.h"
#include "ReceiveWindows.h"
#include "ScheduleWindows.h"
#include "QVTask.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>

namespace {

// Lists the tree's first column in display order, two spaces per level, so that the structure and
// the texts are compared in one step.
QStringList rows(const QAbstractItemModel *aModel, const QModelIndex &aParent = QModelIndex(), int aDepth = 0)
{
  QStringList lines;
  for (int i = 0; i < aModel->rowCount(aParent); ++i) {
    const QModelIndex index = aModel->index(i, 0, aParent);
    lines << QString(aDepth * 2, QLatin1Char(' ')) + index.data().toString();
    lines << rows(aModel, index, aDepth + 1);
  }
  return lines;
}

TEST(RecipListWindow, RecipientsStandUnderTheRootOfTheirTypeWithTheirFurtherAddresses)
{
  // Declared before the list, which works on this view; locals are destroyed in reverse order, so
  // the view outlives it.
  QTreeView tree;
  TQVRecipList list(&tree);
  list.SetIsSuppressed(true);
  // Both calls use contact 5 and the same kind. The first brings the primary address and makes the
  // node, the second a further address that is placed under that node.
  ASSERT_TRUE(list.AddNewRecip(5, qvrtTo, -1, false, true, "Work", "ann@x.test", "Ann Able", 1));
  ASSERT_TRUE(list.AddNewRecip(5, qvrtTo, -1, false, false, "Home", "ann@home.test", "Ann Able", 1));
  // A group is a recipient as well; it is found again by its key 60 at the end.
  ASSERT_TRUE(list.AddNewRecip(60, qvrtCC, -1, false, true, "Group", "Trio", "Trio", 10));
  // An address without a contact has no description, so nothing stands before the colon in its
  // line.
  list.AddNonListedEmail(QStringLiteral("dora@elsewhere.test"), qvrtBCC);
  if (qEnvironmentVariableIsSet("QV_SHOT_TREE")) {
    tree.resize(420, 220);
    tree.show();
    tree.grab().save(qEnvironmentVariable("QV_SHOT_TREE"));
  }
  // The roots stand in a fixed order, and the "Home" address hangs one level below Ann instead of
  // beside her.
  EXPECT_EQ(rows(tree.model()),
            (QStringList{"To: Recipients", "  Ann Able {Work: ann@x.test}", "    Home: ann@home.test",
                         "CC: Carbon Copy", "  Trio {Group: Trio}", "BCC: Blind Carbon Copy",
                         "  Non Quorvane contact {: dora@elsewhere.test}"}));
  // Ann goes to CC with her further address.
  tree.setCurrentIndex(tree.model()->index(0, 0, tree.model()->index(0, 0)));
  QStringList emails;
  // The list comes with "Home" before "Work", although the tree shows "Work" first as the primary
  // one.
  list.GetSelectedEmails(emails);
  EXPECT_EQ(emails, (QStringList{"Home: ann@home.test", "Work: ann@x.test"}));
  int key = 0;
  list.GetNAKeyFromSelectedNode(key);
  EXPECT_EQ(key, 5);
  // Both of Ann's records change kind together. She is placed after the group that was there
  // already, and the empty "To" root remains.
  list.ChangeRecipType(qvrtCC);
  EXPECT_EQ(rows(tree.model()).mid(0, 5),
            (QStringList{"To: Recipients", "CC: Carbon Copy", "  Trio {Group: Trio}", "  Ann Able {Work: ann@x.test}",
                         "    Home: ann@home.test"}));
  // A root is only unselected.
  tree.setCurrentIndex(tree.model()->index(0, 0));
  // Roots stand for no contact; -1 replaces the 5 read before, so a stale key cannot be taken for
  // the selection.
  list.GetNAKeyFromSelectedNode(key);
  EXPECT_EQ(key, -1);
  list.DeleteSelectedNodeAndData();
  // Still Ann's two addresses, the group and the unlisted address: deleting on a root removes no
  // data.
  EXPECT_EQ(list.RecipList().size(), 4);
  tree.setCurrentIndex(tree.model()->index(0, 0, tree.model()->index(1, 0)));
  // The delete on the root took the selection away, so the group's node is selected explicitly as
  // well as made current.
  tree.selectionModel()->select(tree.currentIndex(), QItemSelectionModel::ClearAndSelect);
  list.DeleteSelectedNodeAndData();
  // The group's record is gone from the data too, not just from the tree.
  EXPECT_EQ(list.RecipList().size(), 3);
  EXPECT_FALSE(list.Model().IsGroupInRecipList(60));
}

// The dialog is modal, so a timer started beforehand works it from inside its own loop. Three
// cases cover both mail programs, both presets and the cancel.
TEST(AskGwMailDialogWindow, TheChoiceAndTheBoxComeBackOnOKAndCancelAnswersFalse)
{
  struct TCase
  {
    bool Outlook;
    bool Preset;
    bool Cancel;
  };
  for (const TCase c : {TCase{false, true, false}, TCase{true, false, false}, TCase{false, false, true}}) {
    SCOPED_TRACE(c.Outlook);
    QTimer::singleShot(0, [c] {
      auto *dialog = qobject_cast<TfrmAskGwMailDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // The value passed in must show as the preset of the first button.
      EXPECT_EQ(dialog->rbGWMailDialog->isChecked(), c.Preset);
      QApplication::setActiveWindow(dialog);
      // The "&" of the mnemonic could stand inside the name, so it is removed before the
      // comparison.
      EXPECT_TRUE(dialog->rbGWMailDialog->text().remove(QLatin1Char('&')).contains(c.Outlook ? QStringLiteral("Outlook")
                                                                     : QStringLiteral("GroupWise")));
      if (qEnvironmentVariableIsSet("QV_SHOT"))
        dialog->grab().save(qEnvironmentVariable("QV_SHOT"));
      if (c.Cancel) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      // By keyboard: an arrow moves to the other choice, Tab to the box,
      // Space ticks it, Enter takes OK.
      const auto key = [dialog](Qt::Key aKey) {
        QWidget *focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, aKey);
      };
      // With the first button preset the other one lies below, otherwise above; either way the
      // arrow turns the choice round.
      key(c.Preset ? Qt::Key_Down : Qt::Key_Up);
      key(Qt::Key_Tab);
      EXPECT_EQ(dialog->focusWidget(), dialog->ceDisplay);
      key(Qt::Key_Space);
      key(Qt::Key_Return);
    });
    // Goes in as the preset and comes back as the choice.
    bool use = c.Preset, doNotAsk = false;
    const bool ok = AskMailDialog(use, doNotAsk, c.Outlook);
    EXPECT_EQ(ok, !c.Cancel);
    if (!c.Cancel) {
      // The arrow reversed the preset. In the first case true becomes false, and false || !true is
      // false; in the second false becomes true, and true || !false is true.
      EXPECT_EQ(use, c.Outlook || !c.Preset);
      EXPECT_TRUE(doNotAsk);
    }
  }
}

// Drives the helpers by hand on bare widgets. No signals are connected, so each change is followed
// by the call a form would make.
TEST(EventsUIWidgets, TimesAndTheDurationBoxFollowEachOther)
{
  QTimeEdit start, end;
  QDateEdit startDate, dueDate;
  QComboBox duration, priority;
  TEventsUI::InitDateTimePriorityInfo(&startDate, &start, 30, &priority, &duration, &end);
  EXPECT_EQ(startDate.date(), QDate::currentDate());
  // The proposed start is a full hour, whatever the time of the run.
  EXPECT_EQ(start.time().minute(), 0);
  EXPECT_EQ(duration.currentText(), QStringLiteral("30 Minutes"));
  EXPECT_EQ(priority.currentText(), QStringLiteral("3"));
  bool inProgress = false;
  start.setTime(QTime(9, 0));
  end.setTime(QTime(9, 29));
  TEventsUI::EndTimeChange(&start, &end, inProgress, &duration);
  // 9:00 to 9:29 is 29 minutes, which is not among the six standing durations. A seventh entry is
  // added for it and made current.
  EXPECT_EQ(duration.count(), 7);
  EXPECT_EQ(duration.currentText(), QStringLiteral("0:29:00 Hours"));
  // Entry 4 stands for 45 minutes, so the end moves to 9:45. The extra entry is then no longer
  // needed and the box is back to six.
  duration.setCurrentIndex(4);
  TEventsUI::DurationChange(&start, &end, inProgress, &duration);
  EXPECT_EQ(end.time(), QTime(9, 45));
  EXPECT_EQ(duration.count(), 6);
  startDate.setDate(QDate(2026, 5, 10));
  dueDate.setDate(QDate(2026, 5, 1));
  TEventsUI::StartDateChange(&startDate, &dueDate);
  // The start was moved to 10 May, past the due date of 1 May, so the due date is pulled up to the
  // start.
  EXPECT_EQ(dueDate.date(), QDate(2026, 5, 10));
  // A due date cleared to the edit's empty date leaves the start alone.
  dueDate.setDate(dueDate.minimumDate());
  // Without the exception for the empty date the start would follow the due date down to the
  // edit's minimum.
  TEventsUI::DueDateChange(&startDate, &dueDate);
  EXPECT_EQ(startDate.date(), QDate(2026, 5, 10));
}


// Notes the boxes shown and answers OK.
class TNotedPrompter : public TQVPrompter
{
public:
  // Registers itself as the global prompter for its lifetime, so a message box never opens and
  // blocks the test.
  TNotedPrompter() { QVSetPrompter(this); }
  ~TNotedPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Texts << aText;
    return mrOk;
  }
  // Behaves like a cancelled input.
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  QStringList Texts;
};

// Mnemonics lead to the fields and the form's values are read back; then an empty subject must
// stop the posting without closing the form.
TEST(ScheduleWindows, TheFormsValuesComeFromTheKeyboardAndAnEmptySubjectKeepsTheWindow)
{
  TNotedPrompter prompts;
  QPointer<TfrmScheduleAppt> form = new TfrmScheduleAppt(nullptr);
  form->show();
  QApplication::setActiveWindow(form);
  auto *subject = form->findChild<QComboBox *>(QStringLiteral("pedSubject"));
  ASSERT_TRUE(subject);
  auto *start = form->findChild<QTimeEdit *>();
  ASSERT_TRUE(start);
  start->setTime(QTime(9, 0));
  // Choosing the duration moves the end, whatever hour the form began at.
  auto *duration = form->findChild<QComboBox *>(QStringLiteral("cbDuration"));
  ASSERT_TRUE(duration);
  // Going to entry 0 first makes the step to 5 a real change; setting an index that is already
  // current would emit no signal. Entry 5 is one hour, so the end becomes 10:00.
  duration->setCurrentIndex(0);
  duration->setCurrentIndex(5);
  // Alt+B reaches the subject box through its label.
  QTest::keyClick(form, Qt::Key_B, Qt::AltModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Visit"));
  QTest::keyClick(form, Qt::Key_L, Qt::AltModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Office"));
  const TQVEventFormValues v = form->Values();
  EXPECT_EQ(v.TaskType, 11);
  EXPECT_EQ(v.Subject, QStringLiteral("Visit"));
  EXPECT_EQ(v.Place, QStringLiteral("Office"));
  EXPECT_EQ(v.StartTime, QTime(9, 0));
  EXPECT_EQ(v.EndTime, QTime(10, 0));
  if (qEnvironmentVariableIsSet("QV_SHOT_SCHEDULE"))
    form->grab().save(qEnvironmentVariable("QV_SHOT_SCHEDULE"));

  // Posting without a subject (Alt+P) says so and the window stays.
  subject->setEditText(QString());
  QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
  // A mnemonic presses its button after a short animation.
  QTest::qWaitFor([&] { return prompts.Texts.size() == 1; });
  ASSERT_EQ(prompts.Texts.size(), 1);
  EXPECT_EQ(prompts.Texts.first(), QStringLiteral("The subject field cannot be empty."));
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  // Escape closes and frees it.
  QTest::keyClick(form, Qt::Key_Escape);
  // Escape only requests the deletion; this call carries it out, and the guarded pointer turns
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
}

// The user's keystrokes in the event window, in both locales: a date typed
// over the filled start date is that date, Tab goes on to the start time,
// and a new start time takes the end along with the hour the form had.
TEST(ScheduleWindows, ADateAndTimeTypedOverTheFieldsAreWhatIsStored)
{
  struct Case
  {
    const char *Locale, *Date, *Time;
  };
  const Case cases[] = {{"en_US", "12/31/2026", "2:00 PM"}, {"de_DE", "31.12.2026", "14:00"}};
  // The default locale is global to the process, so it is kept here and put back after the loop.
  const QLocale previous;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Locale);
    // Set before the form is built, because its date and time edits take their format from the
    // default locale when they are constructed.
    QLocale::setDefault(QLocale(QLatin1String(c.Locale)));
    TNotedPrompter prompts;
    QPointer<TfrmScheduleAppt> form = new TfrmScheduleAppt(nullptr);
    form->show();
    QApplication::setActiveWindow(form);
    auto *date = form->findChild<QDateEdit *>();
    auto *start = form->findChild<QTimeEdit *>();
    ASSERT_TRUE(date && start);
    start->setTime(QTime(9, 0));
    // The form starts with a duration of one hour, so moving the start to 9:00 takes the end to
    // 10:00.
    ASSERT_EQ(form->Values().EndTime, QTime(10, 0));
    QTest::keyClick(form, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(date, QLatin1String(c.Date));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), start);
    // Typed without clearing the field first: what was filled in has to be replaced and not mixed
    // with the new digits.
    QTest::keyClicks(start, QLatin1String(c.Time));
    QTest::keyClick(start, Qt::Key_Tab);
    const TQVEventFormValues v = form->Values();
    EXPECT_EQ(v.StartDate, QDate(2026, 12, 31));
    EXPECT_EQ(v.StartTime, QTime(14, 0));
    // The hour between start and end is kept: 14:00 gives 15:00.
    EXPECT_EQ(v.EndTime, QTime(15, 0));
    EXPECT_TRUE(prompts.Texts.isEmpty()) << prompts.Texts.join(QLatin1Char('\n')).toStdString();
    // Deleted at once, without the close path, so the next locale begins with no other form open.
    delete form.data();
  }
  QLocale::setDefault(previous);
}

TEST(ScheduleWindows, ACallBackOffersNoPlaceButAPhoneAndATaskNoTimes)
{
  auto task = std::make_unique<TfrmScheduleTask>(nullptr);
  // The unique_ptr owns the form. If the form also deleted itself on close, it would be freed
  // twice.
  task->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(task->findChildren<QTimeEdit *>().size(), 0);
  // A start and a due date, but no hours.
  EXPECT_EQ(task->findChildren<QDateEdit *>().size(), 2);
  auto callback = std::make_unique<TfrmScheduleCallback>(nullptr);
  callback->setAttribute(Qt::WA_DeleteOnClose, false);
  // Editable combo boxes and date or time edits contain a line edit of their own. Counting direct
  // children only leaves those out, so 0 means there is no separate text field such as a place.
  EXPECT_EQ(callback->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
  EXPECT_EQ(callback->findChildren<QComboBox *>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
  EXPECT_EQ(callback->Values().TaskType, 15);
  if (qEnvironmentVariableIsSet("QV_SHOT_SCHEDULE_CB")) {
    callback->show();
    callback->grab().save(qEnvironmentVariable("QV_SHOT_SCHEDULE_CB"));
  }
}

// The subject is filled in, so the missing recipient is the only thing that can stop the sending.
TEST(ScheduleWindows, AnAssignmentWithoutARecipientIsNotSent)
{
  TNotedPrompter prompts;
  QPointer<TfrmAssignTask> form = new TfrmAssignTask(nullptr);
  form->show();
  QApplication::setActiveWindow(form);
  auto *recipient = form->findChild<QLineEdit *>(QStringLiteral("gwncc"));
  ASSERT_TRUE(recipient);
  QTest::keyClick(form, Qt::Key_B, Qt::AltModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Offer"));
  EXPECT_EQ(form->Values().TaskType, 4);
  if (qEnvironmentVariableIsSet("QV_SHOT_ASSIGN"))
    form->grab().save(qEnvironmentVariable("QV_SHOT_ASSIGN"));
  QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
  // The mnemonic presses the button with a short delay, so the message does not come at once.
  QTest::qWaitFor([&] { return prompts.Texts.size() == 1; });
  ASSERT_EQ(prompts.Texts.size(), 1);
  EXPECT_EQ(prompts.Texts.first(), QStringLiteral("A recipient must be selected before sending an event."));
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  form->close();
}

// Both answers go the same way: with no login the item cannot be reached, the user is told the
// reason, and the form stays so that the answer can be tried again.
TEST(ReceiveWindows, AnAnswerThePostOfficeDidNotTakeIsToldAndTheItemStays)
{
  TNotedPrompter prompts;
  for (const char *answer : {"&Accept", "&Decline"}) {
    SCOPED_TRACE(answer);
    // The task is shared with the form, so it stays alive as long as either of them holds it.
    auto task = std::shared_ptr<TQVTask>(TQVTask::Create());
    task->SetTaskType(12);
    task->SetSubject(QStringLiteral("Visit"));
    // No post-office login: the item cannot be reached.
    task->GwMsgId = QStringLiteral("item-gone");
    QPointer<TfrmReceiveEvent> form = new TfrmReceiveAppt(nullptr);
    form->LoadTask(task);
    form->show();
    QPushButton *button = nullptr;
    for (QPushButton *b : form->findChildren<QPushButton *>())
      if (b->text() == QLatin1String(answer))
        button = b;
    ASSERT_NE(button, nullptr);
    // One prompter serves both passes, so the text of the first is dropped before the second is
    // counted.
    prompts.Texts.clear();
    button->click();
    ASSERT_EQ(prompts.Texts.size(), 1);
    // The character after "&" tells which answer this pass is about.
    EXPECT_TRUE(prompts.Texts[0].startsWith(answer[1] == 'A' ? QStringLiteral("The item could not be accepted: ")
                                                             : QStringLiteral("The item could not be declined: ")))
        << prompts.Texts[0].toStdString();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// One pass for each form: type 12 with a place, type 16 with a phone number.
TEST(ReceiveWindows, AnAppointmentShowsItsHoursAndPlaceAndACallBackItsPhone)
{
  struct TCase
  {
    int Type;
    const char *Extra;
  };
  for (const TCase c : {TCase{12, "Office"}, TCase{16, "555-1 (Work)"}}) {
    SCOPED_TRACE(c.Type);
    auto task = std::shared_ptr<TQVTask>(TQVTask::Create());
    task->SetTaskType(c.Type);
    task->SetSubject(QStringLiteral("Visit"));
    task->SetStartDate(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    task->SetEndDate(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    // The same text goes into place and phone, so the check below finds it whichever of the two
    // the form shows.
    task->SetPlace(QString::fromLatin1(c.Extra));
    task->SetPhoneNum(QString::fromLatin1(c.Extra));
    QPointer<TfrmReceiveEvent> form;
    if (c.Type == 12)
      form = new TfrmReceiveAppt(nullptr);
    else
      form = new TfrmReceiveCallback(nullptr);
    form->LoadTask(task);
    form->show();
    QStringList texts;
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
      // A received item can only be read, so no line edit in the form may accept input.
      EXPECT_TRUE(edit->isReadOnly());
      texts << edit->text();
    }
    // Formatted with the default locale, so the expectation holds on a machine with any regional
    // setting.
    EXPECT_TRUE(texts.contains(QLocale().toString(QTime(9, 0), QLocale::ShortFormat)));
    EXPECT_TRUE(texts.contains(QLocale().toString(QTime(10, 0), QLocale::ShortFormat)));
    EXPECT_TRUE(texts.contains(QString::fromLatin1(c.Extra)));
    EXPECT_FALSE(form->findChild<QCheckBox *>());
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR"))
      form->grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QStringLiteral("/receive-%1.png").arg(c.Type));
    QApplication::setActiveWindow(form);
    QTest::keyClick(form, Qt::Key_Escape);
    // Escape closes the form and the pending deletion frees it, so the next pass starts without
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
  }
}

} // namespace
