// The opportunity grid frame, the mass update window and the import
// wizard, offscreen on every engine: what reaches the database when a user
// works them.

#include "ContactWindowFixture.h"
#include "OppGridEV.h"
#include "OppImportWindows.h"
#include "OppMassUpdate.h"
#include "PropertyRows.h"
#include "IQVListsHost.h"
#include "QVGridModel.h"
#include "QVOppFixture.h"
#include "QVOpportunity.h"
#include "Records.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <algorithm>

namespace
{

// QStringLiteral accepts nothing but a literal, so QV_SHEETS_TEST_DATA has to be a macro that
// expands to a string literal when the tests are compiled.
QString fixture(const char *aName)
{
  return QDir(QStringLiteral(QV_SHEETS_TEST_DATA)).filePath(QString::fromUtf8(aName));
}

// Gives a test a registry hive held in memory and message boxes driven by script: the texts shown
// collect in Messages, and the replies come from Answers. A test can therefore check what the user
// was told without anybody clicking.
class OppGridWindows : public QVOppEngineTest
{
protected:
  // The database's words the grid shows; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVOppEngineTest::SetUp();
    // A skip or a fatal failure in the base set-up ends that function but not this one, so it has
    // to be asked for here before anything builds on the engine.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The script receives the addresses of this fixture's own lists, which is why TearDown has to
    // withdraw them before the object goes.
    ScriptContactMessages(&Messages, &Answers);
  }
  void TearDown() override
  {
    // Google Test runs TearDown even after a failed or skipped SetUp, so these two resets must
    // also work when nothing was installed. They come before the base's own clean-up, the reverse
    // of the order in SetUp.
    ScriptContactMessages(nullptr, nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVOppEngineTest::TearDown();
  }
  // Returns the keys of the listed opportunities sorted as text, so that a comparison tells which
  // rows are there and not how the grid orders them. The keys used here all have three digits, so
  // text order and number order agree.
  static QStringList keys(TfrmOppGridEV &aGrid)
  {
    QStringList out;
    aGrid.Model()->CountRows();
    for (int r = 0; r < aGrid.Model()->rowCount(); ++r)
      out << aGrid.Model()->Value(r, QStringLiteral("OO_KEY")).toString();
    std::sort(out.begin(), out.end());
    return out;
  }
  QStringList Messages;
  // Has to be filled before the action that asks, because the question is put and answered within
  // that call.
  QList<int> Answers;
};

} // namespace

TEST_P(OppGridWindows, TheGridListsSortsAndNarrowsWithoutNeedlessQueries)
{
  TfrmOppGridEV grid(*Module, Words);
  grid.Init();
  grid.cedShowCompleted->setChecked(false);
  grid.ActivateDBComps();
  EXPECT_EQ(keys(grid), (QStringList{"951", "952", "953", "955"}));
  // Taken after the first load, so that the later check counts only the queries caused by the sort
  // box.
  const int runs = grid.QueriesRun();
  // The same sort item twice: one query.
  grid.pedSort->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it by hand. The second emission repeats the sort in force and must leave the count
  // at runs + 1.
  Q_EMIT grid.pedSort->activated(2);
  Q_EMIT grid.pedSort->activated(2);
  EXPECT_EQ(grid.QueriesRun(), runs + 1);
  // Opportunity 954 is the one that appears with this box ticked, so it is the completed one of
  // the five. The box stays ticked for the rest of the test, which is why 954 can turn up again
  // under the address below.
  grid.cedShowCompleted->setChecked(true);
  EXPECT_EQ(keys(grid), (QStringList{"951", "952", "953", "954", "955"}));
  // An address nobody has lists every opportunity and drops the narrowing.
  grid.SetEIEmail(QStringLiteral("j_smith@x.com"));
  // In a LIKE pattern the underscore would stand for any one character. The address is still
  // expected to match nobody, so all five rows come back and EIEmail() is emptied.
  grid.RefreshGrid();
  EXPECT_EQ(keys(grid).size(), 5);
  EXPECT_TRUE(grid.EIEmail().isEmpty());
  // The apostrophe would end an SQL string early if it were pasted in as it is. Finding exactly
  // 951 and 954 shows that the address reaches the query whole.
  grid.SetEIEmail(QStringLiteral("o'hara@x.com"));
  grid.RefreshGrid();
  EXPECT_EQ(keys(grid), (QStringList{"951", "954"}));
  // A filter's text runs as given, and one that is not closed lists nothing.
  grid.RunFilterSQLText(QStringLiteral("from QV_CONTACT where CO_KEY = 904"));
  EXPECT_EQ(keys(grid), QStringList{"953"});
  // The brackets balance in number, but the first one closes before any has opened. Set inside a
  // bracketed subquery, the text would end it early and the "or (1 = 1)" would let all the rows
  // through, so the expected result is an empty list and not five keys.
  grid.RunFilterSQLText(QStringLiteral("from QV_CONTACT where CO_KEY = 904) or (1 = 1"));
  EXPECT_EQ(keys(grid), QStringList{});
}

TEST_P(OppGridWindows, TheMassUpdateWindowWritesAPageValueToEveryOpportunityOfItsTemplate)
{
  // Both pairs carry the same second number, 71, and the window makes a single tab for them. One
  // entry on that tab must then be written to 951 and to 952.
  TfrmOppMassUpdate window(*Module, *Module->DataFiller(), {{951, 71}, {952, 71}});
  ASSERT_EQ(window.pcProps->count(), 1);
  EXPECT_EQ(window.pcProps->tabText(0), QStringLiteral("Deal"));
  auto *rows = window.findChild<TQVPropertyRows *>();
  ASSERT_NE(rows, nullptr);
  // The number is the property's key, the same 82 that the query below looks for in RD_PI_KEY.
  auto *seats = qobject_cast<QLineEdit *>(rows->EditorOf(82));
  ASSERT_NE(seats, nullptr);
  seats->setText(QStringLiteral("5"));
  // setText does not emit editingFinished; Qt sends it when the user presses Enter or leaves the
  // field. Without this line the window would not hear of the new text by that signal.
  Q_EMIT seats->editingFinished();
  // Typed with a decimal comma, and expected in the database as the number 7.5.
  window.edtDiscussed->setText(QStringLiteral("7,5"));
  Q_EMIT window.edtDiscussed->editingFinished();
  window.Update();
  // value(0) gives an empty string when no message came, so the check fails with the collected
  // texts instead of reading past the end of the list.
  EXPECT_EQ(Messages.value(0), QStringLiteral("Properties were updated")) << Messages.join('\n').toStdString();
  for (int key : {951, 952}) {
    EXPECT_EQ(Scalar(QStringLiteral("SELECT RD_INT FROM QV_OPPORTUNITY_PDATA WHERE RD_PI_KEY = 82 AND RD_OO_KEY = %1")
                         .arg(key)),
              QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("SELECT OO_DOLLAR_DISCUSSED FROM QV_OPPORTUNITIES WHERE OO_KEY = %1").arg(key))
            .toDouble(),
        7.5);
  }
}

// Removing a link on the mass update asks once for all the opportunities,
// shows "(cleared)", and Update clears the link on each of them.
TEST_P(OppGridWindows, TheMassUpdateClearsALinkOnEveryOpportunityOfItsTemplate)
{
  // Both opportunities get a link to 904 under property 83 before the window is built, so there is
  // something to clear on each of them.
  QVTestExec(*Module->DBConnection(),
             {QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_INT, RD_CONTROL) "
                             "VALUES (9831, 951, 83, 904, 'r9831')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_INT, RD_CONTROL) "
                             "VALUES (9832, 952, 83, 904, 'r9832')")});
  TfrmOppMassUpdate window(*Module, *Module->DataFiller(), {{951, 71}, {952, 71}});
  auto *rows = window.findChild<TQVPropertyRows *>();
  ASSERT_NE(rows, nullptr);
  auto *link = qobject_cast<QLineEdit *>(rows->EditorOf(83));
  ASSERT_NE(link, nullptr);
  // A single reply is supplied for two opportunities, and the check on the size of Messages
  // confirms that one question covers both.
  Answers = {mrYes};
  rows->RemoveLink(83);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages.value(0), QStringLiteral("All Kinlets will be removed for selected opportunites for this property. "
                                              "Are you sure you want to continue? "));
  EXPECT_EQ(link->text(), QStringLiteral("(cleared)"));
  window.Update();
  EXPECT_EQ(Messages.value(1), QStringLiteral("Properties were updated")) << Messages.join('\n').toStdString();
  // A cleared link is stored as every cleared value is: no linked contact.
  for (int key : {951, 952})
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_PDATA WHERE RD_PI_KEY = 83 AND RD_OO_KEY = %1 "
                                    "AND RD_INT > 0")
                         .arg(key)),
              QStringLiteral("0"))
        << key;
}

TEST_P(OppGridWindows, TheWizardReadsAnUpperCaseWorkbookNameAsAWorkbookAndImportsItsRows)
{
  TfrmOppImportWizard wizard(*Module->DataFiller(), 904);
  // Starts from the other source type on purpose: index 0 afterwards can then come only from
  // SetSourcePath recognising the ending .XLSX in capitals.
  wizard.cbSourceType->setCurrentIndex(1); // CSV
  wizard.SetSourcePath(fixture("DATA.XLSX"));
  EXPECT_EQ(wizard.cbSourceType->currentIndex(), 0);
  wizard.Next();
  // The page is checked after the step because the wizard can stay where it is; the messages
  // printed with the failure tell why.
  ASSERT_EQ(wizard.pcWizard->currentIndex(), 1) << Messages.join('\n').toStdString();
  EXPECT_EQ(wizard.Maps().Count(), 8);
  wizard.Next();
  ASSERT_EQ(wizard.pcWizard->currentIndex(), 2);
  wizard.Next();
  EXPECT_TRUE(wizard.Imported()) << wizard.Result().Error.toStdString();
  EXPECT_EQ(wizard.Result().Created, 3);
  EXPECT_EQ(wizard.Result().SkippedUnknownTemplate, 1);
  // The wizard is never shown, so isVisible() would be false for any of its buttons. isHidden()
  // tells whether the button itself was hidden, which is what matters here.
  EXPECT_FALSE(wizard.btnClose->isHidden());
  // Three created rows plus the one 904 had before, 953, make four. The skipped row adds nothing.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = 904")),
            QStringLiteral("4"));
}

// Google Test matches engines with tests when it registers them before the run, so the tests of
// this fixture further down are covered as well.
QV_INSTANTIATE_ENGINE_TEST(OppGridWindows);

namespace
{

// The calls the grid hands on, answered as a user who picks a member's phone.
class CallServices : public TQVListsHostNotAvailable
{
public:
  TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aPhoneText) override
  {
    Asked << aNAKey;
    aMemberName = QStringLiteral("Member");
    aMemberKey = 905;
    aPhoneText = QStringLiteral("555-1234");
    return qprOK;
  }
  // Writes the call down as one line of text to compare later. The name and the phone go in
  // through one arg() call, so a percent sign in the name could not be taken for a place to fill.
  // The unnamed text parameter is left out of the record.
  bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                  const QString &, const QString &aCalleeName, const QString &aPhoneText) override
  {
    Calls << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(int(aType))
                 .arg(aNAKey)
                 .arg(aOOKey)
                 .arg(aCalleeNAKey)
                 .arg(aCalleeName, aPhoneText);
    return true;
  }
  bool DialOpp(int aNAKey, int aOOKey, const QString &) override
  {
    Calls << QStringLiteral("dial %1 %2").arg(aNAKey).arg(aOOKey);
    return true;
  }
  QList<int> Asked;
  QStringList Calls;
};

} // namespace

TEST_P(OppGridWindows, CallsOfTheFocusedOpportunityReachTheCallForms)
{
  CallServices services;
  QVSetListsHost(&services);
  {
    // The inner block ends the grid's life while the host is still installed; the host is taken
    // back after it, before services itself goes.
    TfrmOppGridEV grid(*Module, Words);
    grid.Init();
    grid.RunFilterSQLText(QStringLiteral("from QV_CONTACT where CO_KEY = 904"));
    ASSERT_EQ(keys(grid), QStringList{"953"});
    // The filter has left one row, so row 0 is sure to be 953 whatever the sort order.
    grid.gridOpp->setCurrentIndex(grid.gridOpp->model()->index(0, 0));
    ASSERT_EQ(grid.OOKey(), 953);
    const int contact = grid.NAKey();
    grid.PlaceCall();
    grid.ReceiveCall();
    grid.DialOpportunity();
    // One entry for two call forms: placing a call asks for the member's phone, receiving one does
    // not.
    EXPECT_EQ(services.Asked, QList<int>{contact});
    // The placed call carries the member picked above, 905 with name and phone. The received call
    // has -1 as callee and two empty texts, which is why its line ends in two spaces.
    EXPECT_EQ(services.Calls,
              (QStringList{QStringLiteral("%1 %2 953 905 Member 555-1234").arg(int(prctPlace)).arg(contact),
                           QStringLiteral("%1 %2 953 -1  ").arg(int(prctReceive)).arg(contact),
                           QStringLiteral("dial %1 953").arg(contact)}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  }
  QVSetListsHost(nullptr);
}

// A rule's colours paint its rows, and a selected row of a rule shows the
// same two colours the other way round: among the rows of a new database's
// rules (white on blue) the selection stays visible, and a row without a
// rule is selected as every list is.
TEST_P(OppGridWindows, ASelectedRowOfARuleShowsItsColoursTheOtherWayRound)
{
  // The rule has to exist before the grid loads. By the checks below it covers 951, 952 and 955
  // but not 953. Its two colours are stored alike, 0000FF, yet the expected pair is blue and
  // white, so text and background stay apart.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_RULES (OR_KEY, OR_OS_KEY, OR_BCOLOR, OR_FCOLOR, "
                                       "OR_AGE, OR_CONTROL) VALUES (71, 71, '0000FF', '0000FF', 0, 'or71')")});
  TfrmOppGridEV grid(*Module, Words);
  grid.Init();
  grid.cedShowCompleted->setChecked(false);
  grid.ActivateDBComps();
  ASSERT_EQ(keys(grid), (QStringList{"951", "952", "953", "955"}));
  grid.resize(1280, 800);
  grid.show();
  QTableView *view = grid.gridOpp;
  // Finds a row by its key, because the test does not rely on the sort order; -1 means the key is
  // not listed.
  const auto rowOf = [&grid](int aKey) {
    for (int r = 0; r < grid.Model()->rowCount(); ++r)
      if (grid.Model()->Value(r, QStringLiteral("OO_KEY")).toInt() == aKey)
        return r;
    return -1;
  };
  // The loop does not stop at a match, so it ends with the last visible column that has a caption.
  // The caption test also passes over the picture column, which does not take the rule's colours.
  int column = -1;
  for (int c = 0; c < view->model()->columnCount(); ++c)
    if (!view->isColumnHidden(c) &&
        view->model()->headerData(c, Qt::Horizontal).toString() != QStringLiteral("OO_CONTYPE") &&
        !view->model()->headerData(c, Qt::Horizontal).toString().isEmpty())
      column = c;
  ASSERT_GE(column, 0);
  view->selectionModel()->select(view->model()->index(rowOf(951), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Select without Clear adds to the selection, so 951, which has a rule, and 953, which has none,
  // are selected together and can be compared in one picture.
  view->selectionModel()->select(view->model()->index(rowOf(953), 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->setFocus();
  // Showing, layout and focus are carried out by events, so these must be handled before the
  // picture is taken.
  QApplication::processEvents();
  const QImage shot = grid.grab().toImage();
  shot.save(QStringLiteral("/tmp/qv_opp_grid_selected.png"));
  // Reads a pixel just inside the cell's upper left corner, where the background is expected and
  // not text. visualRect counts from the viewport while the picture shows the whole grid, hence
  // the mapping.
  const auto colourOf = [&](int aKey) {
    const QRect cell = view->visualRect(view->model()->index(rowOf(aKey), column));
    return shot.pixelColor(view->viewport()->mapTo(&grid, cell.topLeft() + QPoint(1, 2)));
  };
  EXPECT_EQ(colourOf(952), QColor(0, 0, 255));
  EXPECT_EQ(colourOf(955), QColor(0, 0, 255));
  EXPECT_EQ(colourOf(951), QColor(255, 255, 255));
  // A row without a rule falls back to the palette's highlight, in the Active group because the
  // view was given the focus.
  EXPECT_EQ(colourOf(953), view->palette().color(QPalette::Active, QPalette::Highlight));

  // The contact-kind column shows an image and no number, under no caption,
  // and keeps the list's own colours beside a rule's row.
  const int picture = grid.Model()->FieldIndex(QStringLiteral("OO_CONTYPE"));
  ASSERT_GE(picture, 0);
  const QModelIndex kind = view->model()->index(rowOf(952), picture);
  EXPECT_FALSE(view->model()->data(kind, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(view->model()->data(kind, Qt::DisplayRole).isValid());
  EXPECT_FALSE(view->model()->data(kind, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(view->model()->headerData(picture, Qt::Horizontal).toString().isEmpty());
  // The same row does return blue in an ordinary column, so the missing background above belongs
  // to the picture column and not to a row without a rule.
  EXPECT_EQ(view->model()->data(view->model()->index(rowOf(952), column), Qt::BackgroundRole).value<QColor>(),
            QColor(0, 0, 255));
}
