// The send and receive e-mail windows and the attachment question on real
// widgets, offscreen: what they show and what the keyboard does.

#include "QVPrompts.h"
#include "QVScriptedPrompter.h"
#include "ReceiveEmail.h"
#include "RichEditor.h"
#include "SendEmail.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Writes a picture of the window to the path held in the environment variable; with the variable
// unset it does nothing, so an ordinary run leaves no files.
void shoot(QWidget *aWindow, const char *aVariable)
{
  if (qEnvironmentVariableIsSet(aVariable))
    aWindow->grab().save(qEnvironmentVariable(aVariable));
}

// Gathers the label texts in panel order, so a status bar can be compared as one list; the callers
// drop the first panel with mid(1).
QStringList panels(const QList<QLabel *> &aPanels)
{
  QStringList texts;
  for (const QLabel *l : aPanels)
    texts << l->text();
  return texts;
}

TEST(SendEmailWindow, ShowsRecipientsAndCountsAndAsksBeforeLosingInput)
{
  TQVScriptedPrompter prompts;
  // The window frees itself after closing, so a QPointer holds it: it turns null at that moment,
  // which is what the last check reads.
  QPointer<TfrmSendEmail> w = new TfrmSendEmail(nullptr);
  TQVRecipCont ann;
  ann.NAKey = 5;
  ann.DisplayName = QStringLiteral("Ann Able");
  ann.Email = QStringLiteral("ann@example.test");
  w->Core.RecipList << ann;
  // The same record is altered and added a second time; the list keeps its own copy, so the first
  // entry stays Ann. NAKey remains 5 for both.
  ann.RecipType = qvrtCC;
  ann.DisplayName = QStringLiteral("Ben Bold");
  ann.Email = QStringLiteral("ben@example.test");
  w->Core.RecipList << ann;
  w->AddAttachments({QStringLiteral("/tmp/offer.pdf")});
  w->Core.AddLink(12, QStringLiteral("Small Co"));
  // Recipients and the link went straight into Core, past the widgets, so the window is refreshed
  // before its list and panels are read.
  w->Refresh();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->pedRecipients->item(1)->text(), QStringLiteral("CC: Ben Bold {ben@example.test}"));
  // The counts choose singular or plural: two recipients give "2 Recipients", one attachment gives
  // "1 Attachment".
  EXPECT_EQ(panels(w->StatusPanels).mid(1), (QStringList{QStringLiteral("2 Recipients"), QStringLiteral("1 Attachment"),
                                                          QStringLiteral("1 Quorvane Link")}));
  EXPECT_TRUE(w->btnAttachments->isEnabled());

  // Typed by keyboard: Alt+U reaches the subject.
  QTest::keyClick(w, Qt::Key_U, Qt::AltModifier);
  // The keys go to whichever widget has the focus, not to edSubject by name, so the next check
  // fails if Alt+U landed elsewhere.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Offer"));
  EXPECT_EQ(w->edSubject->text(), QStringLiteral("Offer"));
  shoot(w, "QV_SHOT_SEND");
  // Escape asks; No keeps the window and its input.
  prompts.Answers = {mrNo};
  // The answer has to be queued before the key, because the question is put and answered while the
  // key press is being handled.
  QTest::keyClick(w, Qt::Key_Escape);
  ASSERT_FALSE(w.isNull());
  EXPECT_EQ(prompts.Texts, QStringList{QStringLiteral("Are you sure you want to cancel this Email?")});
  EXPECT_TRUE(w->isVisible());
  // Sending with nobody to send to says so and keeps the window.
  w->Core.RecipList.clear();
  // The subject and attachment are still there; the empty recipient list alone makes DoSend return
  // false.
  EXPECT_FALSE(w->DoSend());
  EXPECT_EQ(prompts.Texts.last(), QStringLiteral("A recipient must be selected in order to send the message."));
  prompts.Answers = {mrYes};
  w->close();
  // Closing posts a deferred deletion, and no event loop is running here to carry it out.
  // Delivering that event by hand frees the window before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST(SendEmailWindow, AnUntouchedWindowClosesWithoutAsking)
{
  TQVScriptedPrompter prompts;
  QPointer<TfrmSendEmail> w = new TfrmSendEmail(nullptr);
  w->show();
  QTest::keyClick(w, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  // No answer was queued and no text recorded: without input, Escape goes straight to closing.
  EXPECT_TRUE(prompts.Texts.isEmpty());
}

TEST(ReceiveEmailWindow, ShowsTheMailAndDeniesLinksWithoutTheReadRight)
{
  TQVScriptedPrompter prompts;
  QPointer<TfrmReceiveEmail> w = new TfrmReceiveEmail(nullptr);
  w->Message.FromText = QStringLiteral("Alice Example");
  w->Message.Subject = QStringLiteral("Offer");
  w->Message.BodyText = QStringLiteral("See the offer.");
  w->Message.RecipsList = {QStringLiteral("TO: bob@example.test")};
  w->Message.LinksList = {TQVMailLink::Make(3, QStringLiteral("Ann Able"))};
  w->Message.ZEBDbName = QStringLiteral("Other");
  // Fill carries the Message fields into the widgets, so they must be set before it.
  w->Fill();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->frmBody->Text().trimmed(), QStringLiteral("See the offer."));
  ASSERT_EQ(w->btnLinks->menu()->actions().size(), 1);
  // Without a database no right is granted: the link only says so.
  EXPECT_EQ(w->btnLinks->menu()->actions().first()->text(), QStringLiteral("Error: Access to this contact is denied."));
  // A count of zero is worded "No Attachments" rather than shown as a number.
  EXPECT_EQ(panels(w->StatusPanels).mid(1), (QStringList{QStringLiteral("1 Recipient"), QStringLiteral("No Attachments"),
                                                          QStringLiteral("1 Quorvane Link")}));
  shoot(w, "QV_SHOT_RECEIVE");
  // Links of another database's mail are refused, naming it.
  w->OpenLink(0);
  // The name in quotes comes from ZEBDbName, set to "Other" above.
  EXPECT_EQ(prompts.Texts.last(),
            QStringLiteral("The Quorvane link you have selected is for the \"Other\" database and can not be opened."));
  w->SaveAll();
  EXPECT_EQ(prompts.Texts.last(), QStringLiteral("There are no attachments to save."));
  QTest::keyClick(w, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST(RecipErrorWindow, ListsTheLinesAndSavesThemAsText)
{
  QPointer<TfrmRecipError> w = new TfrmRecipError({QStringLiteral("Cid Cole :No Email Address"),
                                                   QStringLiteral("Dan Dot: invalid")});
  w->show();
  w->activateWindow();
  // Alt+C further down is a shortcut, and Qt delivers shortcuts to the active window, so being
  // exposed is not enough here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  shoot(w, "QV_SHOT_RECIPERR");
  QTemporaryDir dir;
  ASSERT_TRUE(w->SaveList(dir.filePath(QStringLiteral("errors.txt"))));
  QFile file(dir.filePath(QStringLiteral("errors.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is read without text translation, so this compares exact bytes: a single newline
  // after each entry, the last one included.
  EXPECT_EQ(file.readAll(), QByteArray("Cid Cole :No Email Address\nDan Dot: invalid\n"));
  // Alt+C closes it (the button's press shows before it acts).
  QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
  // Waits at most 100 times 20 ms, about two seconds, and stops early once the window is hidden or
  // freed. The null test comes first because isVisible needs a living window.
  for (int i = 0; i < 100 && !w.isNull() && w->isVisible(); ++i)
    QTest::qWait(20);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST(AttachConfirm, SavingIsTheDefaultAndProgramsCanOnlyBeSaved)
{
  TfrmAttachConfirm data(QStringLiteral("report.docx"), true);
  data.show();
  // Neither radio button has been touched yet, so this is the state the constructor leaves.
  EXPECT_TRUE(data.rbSave->isChecked());
  EXPECT_EQ(data.btnOK->text(), QStringLiteral("&Save"));
  // Space on "Open it" chooses it; the button follows.
  data.rbOpen->setFocus();
  QTest::keyClick(data.rbOpen, Qt::Key_Space);
  EXPECT_TRUE(data.rbOpen->isChecked());
  EXPECT_EQ(data.btnOK->text(), QStringLiteral("&OK"));
  shoot(&data, "QV_SHOT_ATTACH");
  TfrmAttachConfirm program(QStringLiteral("run.sh"), false);
  // The second constructor argument decides whether opening is offered; false disables that
  // choice.
  EXPECT_FALSE(program.rbOpen->isEnabled());
  // Escape cancels.
  QTimer::singleShot(0, [] {
    // This runs inside the dialog's own event loop. It was queued beforehand because the call
    // below does not return until the dialog is closed.
    if (QWidget *d = QApplication::activeModalWidget())
      QTest::keyClick(d, Qt::Key_Escape);
  });
  // 3 is the result for a cancelled question.
  EXPECT_EQ(AskAttachmentAction(QStringLiteral("report.docx"), true, 100, 100), 3);
}

} // namespace
