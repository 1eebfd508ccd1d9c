// The call-list window over a real database: its caption, recording call
// results row by row, the form's cancel, reset, the last calls under the
// list, and contacts dropped on it.

#include "CallListView.h"
#include "QVContactDragData.h"
#include "IQVListsHost.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextEdit>
#include <QTreeWidget>

void RecordGridMessages(QStringList *aMessages, int aAnswer = -1);
int GridAnswerYes();

namespace {

// The call form, answered by the test.
class CallServices : public TQVListsHostNotAvailable
{
public:
  // Notes the key and the result text as they arrive, then cancels. aResult is left as it came, so
  // Calls shows which member the window asked about and which result it offered.
  TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &, const QString &, int &,
                                                QString &aResult, const QString &) override
  {
    Calls << qMakePair(aNAKey, aResult);
    return qprCancel;
  }
  QList<QPair<int, QString>> Calls;
};

// Persons 901-907; call list 70 "L" holds 901 and 902, 71 "One" holds 903,
// 72 "None" nobody. 902 has four histories.
class CallListWindow : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // The base SetUp can skip or fail, and either only leaves that function. Without this check
    // the inserts below would run with no usable database.
    if (IsSkipped() || HasFatalFailure())
      return;
    QStringList rows;
    // The index gives the key: 0 is 901 "Able, Al", 6 is 907 "Gray, Gu". The loop bound has to
    // follow the length of this array.
    const char *names[] = {"Able, Al", "Baker, Bo", "Cole, Cy", "Dale, Di", "Eton, Ed", "Farr, Fe", "Gray, Gu"};
    for (int i = 0; i < 7; ++i)
      rows << QVGridFixture::Name(901 + i, "F", "L", names[i], "Male", 1, 1);
    for (const auto &[key, name] : {std::pair{70, "L"}, std::pair{71, "One"}, std::pair{72, "None"}})
      rows << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                             "VALUES (%1, '%2', 'anna', 2, 'G%1')")
                  .arg(key)
                  .arg(QLatin1String(name));
    for (const auto &[key, list, contact] : {std::tuple{1, 70, 901}, std::tuple{2, 70, 902}, std::tuple{3, 71, 903}})
      rows << QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (%1, %2, "
                             "%3, 'M%1')")
                  .arg(key)
                  .arg(list)
                  .arg(contact);
    // Each note goes in before the history that points to it. For h = 4 this makes note 804 "note
    // 804" and history 804 "call 4", dated 2004, so a higher number is a later call.
    for (int h = 1; h <= 4; ++h)
      rows << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'note %1', 0, "
                             "'N%1')")
                  .arg(800 + h)
           << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                             "HI_CONTROL) VALUES (%1, 902, %1, 1, '200%2-06-01 12:00:00', 'call %2', 'H%1')")
                  .arg(800 + h)
                  .arg(h);
    QVTestExec(NewCon(), rows);
    ASSERT_EQ(open(), QString());
    // A fresh hive for each test, so settings written to it by one window do not reach the next
    // test.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The recorder and the host hook below get the addresses of fixture members, so TearDown has
    // to clear both before the fixture is destroyed. Questions are answered with yes, which the
    // reset test relies on.
    RecordGridMessages(&Messages, GridAnswerYes());
    QVSetListsHost(&Services);
  }
  // GoogleTest runs this after a skipped or failed SetUp too, so the hooks are cleared without
  // asking how far SetUp came.
  void TearDown() override
  {
    QVSetListsHost(nullptr);
    RecordGridMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Asks the database through NewCon() and not through the window, so a check sees what was stored
  // and not what is displayed.
  int count(const QString &aSQL) { return NewCon().ExecuteScalarSQL(aSQL); }
  void show(TfrmCallList &aWindow, int aKey)
  {
    aWindow.SetGRKey(aKey);
    aWindow.show();
    QCoreApplication::processEvents();
  }
  // Drops drag data on the list as a drag from another window.
  static bool drop(TfrmCallList &aWindow, const QMimeData *aData)
  {
    QWidget *viewport = aWindow.tlCL->viewport();
    const QPoint at = viewport->rect().center();
    // The events are sent, not posted: they are handled before sendEvent returns, and the accepted
    // flag can be read from the local object. A refused enter ends the drag here, as Qt delivers
    // no drop to a target that refused it.
    QDragEnterEvent enter(at, Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    return dropped.isAccepted();
  }
  QStringList Messages;
  CallServices Services;
};

// Zero takes the singular "Contact" like one does; the plural starts at two. The window is never
// shown, so SetGRKey alone has to set the caption.
TEST_P(CallListWindow, TheCaptionCountsTheMembers)
{
  const std::pair<int, const char *> cases[] = {{72, "Call List \"None\" Contains 0 Contact"},
                                                {71, "Call List \"One\" Contains 1 Contact"},
                                                {70, "Call List \"L\" Contains 2 Contacts"}};
  for (const auto &[key, caption] : cases) {
    TfrmCallList window(Module->DataFiller());
    window.SetGRKey(key);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(caption));
  }
}

TEST_P(CallListWindow, NoAnswerIsStoredAndTheNextMemberIsNext)
{
  TfrmCallList window(Module->DataFiller());
  show(window, 70);
  ASSERT_EQ(window.FocusedRow(), 0);
  // Result 2 is stored directly as "No Answer", without the call form. Result 0, further down,
  // goes through the form.
  window.RecordResult(2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 901 AND HI_TYPE = 16 AND "
                                 "HI_SUBJECT = 'Call List: \"L\" - No Answer'")),
            1);
  // CL_KEY 1 is 901's place in list 70. Its CL_HI_KEY now points to a history, which is what marks
  // the member as called.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_KEY = 1 AND CL_HI_KEY IS NOT NULL")),
            1);
  EXPECT_EQ(window.tlCL->topLevelItem(0)->text(4), QStringLiteral("Call List: \"L\" - No Answer"));
  EXPECT_EQ(window.FocusedRow(), 1);

  // The call form cancelled: nothing is kept.
  window.RecordResult(0);
  // The first result moved the focus to row 1, so the form is asked about 902, with "Success" as
  // the offered result.
  EXPECT_EQ(Services.Calls, (QList<QPair<int, QString>>{{902, QStringLiteral("Success")}}));
  EXPECT_EQ(window.tlCL->topLevelItem(1)->text(4), QString());
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 902 AND HI_TYPE = 16")), 0);

  // Reset forgets the results, the histories stay, the first is next.
  Messages.clear();
  window.ResetCallList();
  // Both members count: 901 had its link cleared, 902 never got one because its call was
  // cancelled.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = 70 AND CL_HI_KEY IS NULL")),
            2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 901 AND HI_TYPE = 16")), 1);
  EXPECT_EQ(window.FocusedRow(), 0);
}

TEST_P(CallListWindow, TheLastThreeCallsOfTheFocusedMember)
{
  TfrmCallList window(Module->DataFiller());
  show(window, 70);
  // Row 1 is 902 with calls 1 to 4. The three latest are 4, 3 and 2, so "call 1" must be missing,
  // and the newest stands first.
  window.FocusRow(1);
  const QString text = window.frmHistory->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("call 4")));
  EXPECT_TRUE(text.contains(QStringLiteral("note 804")));
  EXPECT_TRUE(text.contains(QStringLiteral("call 2")));
  EXPECT_FALSE(text.contains(QStringLiteral("call 1")));
  EXPECT_LT(text.indexOf(QStringLiteral("call 4")), text.indexOf(QStringLiteral("call 3")));
  window.FocusRow(0);
  EXPECT_TRUE(window.frmHistory->toPlainText().trimmed().isEmpty()) << "no history: an empty panel";
}

TEST_P(CallListWindow, ContactsDroppedFromTheGridAreAddedWithOneReload)
{
  TfrmCallList window(Module->DataFiller());
  show(window, 72);
  // Showing the window has loaded the list already, so the count is taken as a baseline. Five
  // contacts may add one load to it, not five.
  const int loads = window.LoadCount();
  // The drag data stays owned by the test, as the events only borrow the pointer. 903 is a member
  // of list 71 already, which does not keep it out of list 72.
  std::unique_ptr<QMimeData> data(QVNewContactKeysMimeData({903, 904, 905, 906, 907}));
  EXPECT_TRUE(drop(window, data.get()));
  EXPECT_EQ(window.Rows().size(), 5);
  EXPECT_EQ(window.LoadCount(), loads + 1);

  // Rows of a group tree carry no contact keys: nothing is added.
  QMimeData tree;
  // This is the format Qt's item views use for their own drags. The text "901" would be a valid
  // contact key, yet it must not be read as one.
  tree.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("70"));
  tree.setText(QStringLiteral("901"));
  EXPECT_FALSE(drop(window, &tree));
  EXPECT_EQ(window.Rows().size(), 5);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = 72")), 5);
}

// TEST_P only defines a pattern; without this line none of the tests above would run.
QV_INSTANTIATE_ENGINE_TEST(CallListWindow);

} // namespace
