/*
 * Drives the comments tab of a contact window much as a user would and compares the text on
 * screen, in the record and in the database. Contact 901 is inserted before each window test,
 * open() brings its tab to the front, type() adds text, and closing the window writes it back for
 * stored() to read. One button both unlocks the text, adding a stamp line with user and time, and
 * locks it again, so the order of clicks matters. The user in the stamp comes from the shared
 * QVRecords(). The last test checks the stamp line alone, without a window.
 */
#include "QVDateTime.h"
#include "ContactCommentsDisplay.h"
#include "ContactWindowFixture.h"
#include "QVSecurity.h"
#include "Records.h"
#include "RichEditor.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace {

class ContactCommentsTab : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    // A skip or fatal failure in the base SetUp only returns to this point, so it has to be
    // checked before the connection is used.
    ContactWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1)});
    QVRecords().MailUserName = QStringLiteral("bob");
  }
  void TearDown() override
  {
    // QVRecords() outlives the test, so a name left here would carry over into later tests.
    QVRecords().MailUserName.clear();
    ContactWindowTest::TearDown();
  }
  // Hands the window back through aWindow because callers need it for closeWindow(). The result is
  // null when the window did not open, hence the ASSERT_NE after each call.
  TfrmContactCommentsDisplay *open(TfrmContactDisplay *&aWindow)
  {
    aWindow = openWindow(901);
    if (!aWindow)
      return nullptr;
    TfrmContactCommentsDisplay *tab = aWindow->Tabs()->frmContactCommentsDisplay;
    QTabWidget *pages = aWindow->Tabs()->pcContact;
    // The page must be shown and current, since isVisible() on a child such as lblFull is true
    // only while its parents are visible.
    pages->setTabVisible(pages->indexOf(tab), true);
    pages->setCurrentWidget(tab);
    return tab;
  }
  static void type(TfrmContactCommentsDisplay *aTab, const QString &aText)
  {
    // The caret goes to the end first so that the text lands after the stamp line and not inside
    // older comments.
    aTab->frmRichEditor->MoveCaretToEnd();
    aTab->frmRichEditor->Insert(aText);
  }
  QString stored() { return scalar(QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME WHERE NA_KEY = 901")); }
};

TEST_P(ContactCommentsTab, EachNewCommentIsStampedAndKeptWhenLocked)
{
  TfrmContactDisplay *w = nullptr;
  TfrmContactCommentsDisplay *tab = open(w);
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->Locked());
  EXPECT_EQ(tab->frmRichEditor->Text(), QStringLiteral("note Able, Alice"));

  tab->btnAddComment->click();
  EXPECT_FALSE(tab->Locked());
  const QString today = QVDateTime::ShortDateText(QDate::currentDate());
  EXPECT_TRUE(tab->frmRichEditor->Text().contains(QStringLiteral("#### User: bob: ") + today))
      << tab->frmRichEditor->Text().toStdString();
  type(tab, QStringLiteral("Asked for an offer."));
  tab->btnAddComment->click();
  EXPECT_TRUE(tab->Locked());
  tab->grab().save(QStringLiteral("/tmp/qv_comments_tab.png"));

  // A second comment goes below the first; the older text stays.
  tab->btnAddComment->click();
  type(tab, QStringLiteral("Offer sent."));
  tab->btnAddComment->click();
  // Read while the window is still open, because the record is reached through it. The copy is
  // then compared with what closing has stored.
  const QString text = w->Tabs()->Record().Contact()->Comment();
  EXPECT_TRUE(text.startsWith(QStringLiteral("note Able, Alice\n#### User: bob: "))) << text.toStdString();
  EXPECT_LT(text.indexOf(QStringLiteral("Asked for an offer.")), text.indexOf(QStringLiteral("Offer sent.")));
  // Four clicks give two stamps: the first and third unlock and add one, the second and fourth
  // only lock.
  EXPECT_EQ(text.count(QStringLiteral("#### User: bob: ")), 2);
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(stored(), text);
}

TEST_P(ContactCommentsTab, TextTypedWhileUnlockedIsSavedWhenTheWindowCloses)
{
  TfrmContactDisplay *w = nullptr;
  TfrmContactCommentsDisplay *tab = open(w);
  ASSERT_NE(tab, nullptr);
  tab->btnAddComment->click();
  type(tab, QStringLiteral("Typed, never locked."));
  EXPECT_TRUE(closeWindow(w));
  EXPECT_TRUE(stored().contains(QStringLiteral("Typed, never locked."))) << stored().toStdString();
}

TEST_P(ContactCommentsTab, AReaderCanNeitherUnlockNorRemove)
{
  SetContactRightsSource([](int) { return QVRightRead; });
  TfrmContactDisplay *w = nullptr;
  TfrmContactCommentsDisplay *tab = open(w);
  ASSERT_NE(tab, nullptr);
  for (QToolButton *b : {tab->btnAddComment, tab->btnRemoveComments, tab->btnSpellCheck, tab->btnPrint})
    EXPECT_FALSE(b->isEnabled());
  // Called directly because click() does nothing on a disabled button; the handlers must refuse by
  // themselves, and without a message.
  tab->AddCommentClick();
  tab->RemoveCommentsClick();
  EXPECT_TRUE(tab->Locked());
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(stored(), QStringLiteral("note Able, Alice"));
}

TEST_P(ContactCommentsTab, RemovingAsksFirst)
{
  TfrmContactDisplay *w = nullptr;
  TfrmContactCommentsDisplay *tab = open(w);
  ASSERT_NE(tab, nullptr);
  TScriptedPrompter prompter;
  // One answer for each of the two calls below: the first must leave the text alone, the second
  // must empty it.
  prompter.Answers = {mrNo, mrYes};
  tab->RemoveCommentsClick();
  EXPECT_EQ(tab->frmRichEditor->Text(), QStringLiteral("note Able, Alice"));
  tab->RemoveCommentsClick();
  EXPECT_TRUE(tab->frmRichEditor->Text().isEmpty());
  ASSERT_EQ(prompter.Texts.size(), 2);
  EXPECT_TRUE(prompter.Texts.first().startsWith(QStringLiteral("Quorvane is about to delete the comments")));
  EXPECT_TRUE(closeWindow(w));
  EXPECT_TRUE(stored().isEmpty() || stored() == QStringLiteral("<none>"));
}

TEST_P(ContactCommentsTab, AtTheLimitInputIsRefusedVisiblyAndNothingOlderIsCut)
{
  // Two starting lengths, so that the limit is met both with hardly any space left for the stamp
  // and with some to spare after it.
  for (const int older : {3990, 3800}) {
    const QString base = QString(older, QLatin1Char('c'));
    // Written before the window opens, so that the tab loads it. In the second round it also
    // replaces what the first round saved.
    QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_COMMENTS = '%1' WHERE NA_KEY = 901").arg(base)});
    TfrmContactDisplay *w = nullptr;
    TfrmContactCommentsDisplay *tab = open(w);
    ASSERT_NE(tab, nullptr);
    tab->btnAddComment->click();
    QTextEdit *edit = tab->frmRichEditor->rveMessage;
    const QString stamped = tab->frmRichEditor->Text();
    ASSERT_TRUE(stamped.startsWith(base + QStringLiteral("\n#### User: bob: "))) << older;
    // Counted after the stamp, which uses up space too. Zero or less means the stamp alone has
    // reached the limit, and the notice must show at once.
    const int room = TfrmContactCommentsDisplay::MaxCommentLength - stamped.size();
    EXPECT_EQ(tab->lblFull->isVisible(), room <= 0) << older;
    if (room > 3) // fill up to three characters short of the limit
      type(tab, QString(room - 3, QLatin1Char('f')));
    tab->frmRichEditor->MoveCaretToEnd();
    // Real key events, unlike type(). With a room of 100, 97 fillers leave three places: a, b and
    // c go in, and d, e and f are refused. With no room, none of the six goes in.
    QTest::keyClicks(edit, QStringLiteral("abcdef"));
    QString expected = stamped + QString(qMax(room - 3, 0), QLatin1Char('f'));
    if (room > 0)
      expected += QStringLiteral("abc");
    EXPECT_EQ(tab->frmRichEditor->Text(), expected) << older;
    EXPECT_TRUE(tab->lblFull->isVisible()) << older;
    // Room made by removing older text takes new input again.
    QTextCursor start(edit->document());
    // The stamp may have pushed the text past the limit, so the 60 characters removed must cover
    // that excess as well as the three typed next.
    start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 60);
    start.removeSelectedText();
    tab->frmRichEditor->MoveCaretToEnd();
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    expected = expected.mid(60) + QStringLiteral("xyz");
    EXPECT_EQ(tab->frmRichEditor->Text(), expected) << older;
    EXPECT_EQ(tab->lblFull->isVisible(), expected.size() >= TfrmContactCommentsDisplay::MaxCommentLength) << older;
    // This click locks the text, and the notice must go away even if the text is still full.
    tab->btnAddComment->click();
    EXPECT_FALSE(tab->lblFull->isVisible());
    EXPECT_TRUE(closeWindow(w));
    EXPECT_EQ(stored(), expected) << older;
  }
}

QV_INSTANTIATE_ENGINE_TEST(ContactCommentsTab);

} // namespace

TEST(ContactCommentsStamp, NamesTheUserAndTheTimeToTheSecond)
{
  const QDateTime moment(QDate(2026, 3, 4), QTime(13, 5, 9));
  const QString stamp = TfrmContactCommentsDisplay::StampLine(QStringLiteral("bob"), moment);
  EXPECT_TRUE(stamp.startsWith(QStringLiteral("#### User: bob: ") +
                               QVDateTime::ShortDateText(moment.date()) + QLatin1Char(' ')))
      << stamp.toStdString();
  // Only minutes and seconds are compared, so 13:05:09 and 1:05:09 PM both pass, whichever clock
  // the locale uses.
  EXPECT_TRUE(stamp.contains(QStringLiteral("05:09")) || stamp.contains(QStringLiteral("5:09"))) << stamp.toStdString();
}
