/*
 * Checks the extended view beside the main contact grid: which contact fills its phone, address
 * and property panels, how stored settings order and hide them, and how the mouse wheel moves the
 * grid's selected row. The fixture inserts three persons, one of them with a company link, a phone
 * and an address, and reads the panels' models after a row is selected. Settings travel through
 * the registry reader into a per-test hive; a frame that is already open takes them over when
 * SetEVModeByReg is called. Messages are collected in a list, and one test installs a host that
 * records dialling and summary requests.
 */
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "IQVListsHost.h"
#include "QVDatamodTestSupport.h"
#include "QVExecuteEV.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "VZUtils.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTableView>
#include <QTreeView>
#include <QWheelEvent>

void RecordGridMessages(QStringList *aMessages, int aAnswer = -1);

namespace {

class DialRecorder : public TQVListsHostNotAvailable
{
public:
  // Joins the parts with single blanks, for example "901 1 212 555-0101". The three strings are
  // filled in by one arg() call, so a percent sign in one of them is not taken for a placeholder.
  bool DialContact(int aNAKey, const QString &aCC, const QString &aAC, const QString &aPhone) override
  {
    Dialled << QStringLiteral("%1 %2 %3 %4").arg(aNAKey).arg(aCC, aAC, aPhone);
    return true;
  }
  bool ShowContactSummary(int aNAKey) override
  {
    Summaries << aNAKey;
    return true;
  }
  QStringList Dialled;
  QList<int> Summaries;
};

// The main grid with its extended view over three persons under the new
// database's sample company.
class GridPanels : public QVDatamodEngineTest
{
protected:
  // The database's words the windows show; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The company comes with the new database and its key is not fixed, so it is read here for the
    // link row below.
    auto company = NewCon().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTYPE = 2"));
    ASSERT_TRUE(company->ExecSuccess && company->DataSet()->First());
    const int acme = company->DataSet()->Field(0).AsInteger();
    // Only Alice (901) gets a link, a phone and an address; Bob and Carl have just their names.
    // The link ties her to the company, so her panels can show more than her own entries.
    QVTestExec(NewCon(),
               {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                QVGridFixture::Name(902, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                QVGridFixture::Name(903, "Carl", "Cole", "Cole, Carl", "Male", 1, 1),
                QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (901, "
                               "%1, 901, 'l901')")
                    .arg(acme),
                QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, "
                               "PH_PHONE, PH_RO, PH_CONTROL) VALUES (901, 901, 'Mobile', '1', '212', '555-0101', 0, "
                               "'f901')"),
                QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, "
                               "AD_RO, AD_CONTROL) VALUES (901, 901, 'Home', 'Elm 1', 'Springfield', "
                               "'alice@example.com', 0, 'a901')")});
    RecordGridMessages(&Messages);
  }
  void TearDown() override
  {
    RecordGridMessages(nullptr);
    QVSetListsHost(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  void showGrid(TfrmMainGridEV &aFrame)
  {
    aFrame.resize(900, 500);
    aFrame.show();
    aFrame.SetGridMode(true);
    aFrame.SetupGrid(0, 0);
    aFrame.ActivateDbComps();
    QCoreApplication::processEvents();
  }
  // Gives -1 when the contact is not in the model; check the result where a valid row matters.
  int rowOf(TfrmMainGridEV &aFrame, int aKey)
  {
    for (int r = 0; r < aFrame.Model()->rowCount(); ++r)
      if (aFrame.Model()->KeyAt(r) == aKey)
        return r;
    return -1;
  }
  // The sequence of the entries is the order of the panels, and "1" or "0" says whether each is
  // shown. This only stores the setting: an open frame follows after SetEVModeByReg.
  void setOrder(const QList<QPair<const char *, const char *>> &aEntries)
  {
    TDblStrList list;
    for (const auto &[name, visible] : aEntries)
      list.Add(QLatin1String(name), QLatin1String(visible));
    TQVRegRdr().SetEVContactInfo(list);
  }
  QStringList Messages;
};

TEST_P(GridPanels, TheFocusedRowsContactFillsThePanels)
{
  // Three chosen properties, one of them a linked contact.
  QStringList keys;
  // The chosen properties are stored by database key, not by name, so each name is looked up
  // first.
  for (const char *name : {"Title", "Contact Type", "Assistant"})
    keys << QString::number(Module->DataFiller()->PropertyManager()->PropDefByName(QLatin1String(name))->DBKey());
  TQVRegRdr().SetEVContactProperties(keys);
  TfrmMainGridEV frame(*Module, Words);
  showGrid(frame);
  TMainGridEVPanels *ev = frame.pnlExtended;
  ASSERT_TRUE(ev->isVisible());
  EXPECT_EQ(ev->PhoneModel()->rowCount(), 0) << "no row focused yet";
  const int alice = rowOf(frame, 901);
  ASSERT_GE(alice, 0);
  frame.gridMain->selectRow(alice);
  ASSERT_EQ(ev->ContactEV()->NAKey(), 901);
  // The top level holds two groups. The first has one row, Alice's own number from the fixture;
  // the four rows of the second are not among the phones inserted here.
  ASSERT_EQ(ev->PhoneModel()->rowCount(), 2);
  EXPECT_EQ(ev->PhoneModel()->item(0)->rowCount(), 1);
  EXPECT_EQ(ev->PhoneModel()->item(1)->rowCount(), 4);
  EXPECT_EQ(ev->AddrModel()->item(0)->child(0)->text(), QStringLiteral("Home"));
  EXPECT_EQ(ev->inspecProp->rowCount(), 3);
  QCoreApplication::processEvents();
  frame.grab().save(QStringLiteral("/tmp/shots/qv_grid_extended_view.png"));

  // Dialling the focused phone row hands its parts over; without a
  // dialler the user is told.
  ev->tlPhone->setCurrentIndex(ev->PhoneModel()->index(0, 0, ev->PhoneModel()->index(0, 0)));
  QAction *dial = ev->pmPhone->actions().last();
  // The menu item is found by its position as the last one; this check catches a menu whose order
  // has changed.
  ASSERT_EQ(dial->text(), QStringLiteral("Dial Phone"));
  dial->trigger();
  // No host has been installed yet, so the attempt to dial ends in a message.
  EXPECT_EQ(Messages.size(), 1);
  DialRecorder dialler;
  QVSetListsHost(&dialler);
  // Emitting the signal reaches the double-click handler without working out a mouse position.
  // Dialling now goes to the recorder.
  Q_EMIT ev->tlPhone->doubleClicked(ev->tlPhone->currentIndex());
  EXPECT_EQ(dialler.Dialled, QStringList{QStringLiteral("901 1 212 555-0101")});
  // A click on a row's picture shows its summary; other cells do not.
  const int picture = frame.Model()->FieldIndex(QStringLiteral("NA_PICTURE"));
  Q_EMIT frame.gridMain->clicked(frame.gridMain->model()->index(alice, picture));
  Q_EMIT frame.gridMain->clicked(frame.gridMain->model()->index(alice, frame.Model()->FieldIndex(QStringLiteral("NA_DISPLAYNAME"))));
  EXPECT_EQ(dialler.Summaries, QList<int>{901});

  // A second row added with Ctrl keeps the panels on the single contact.
  const int bob = rowOf(frame, 902);
  // Select without Clear works like a Ctrl click: Bob becomes the current row while Alice stays
  // selected. With two rows selected, the panels do not follow the current row.
  frame.gridMain->selectionModel()->setCurrentIndex(frame.gridMain->model()->index(bob, 1),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(frame.gridMain->selectionModel()->selectedRows().size(), 2);
  EXPECT_EQ(ev->ContactEV()->NAKey(), 901);
  // selectRow replaces the selection, so Bob is now the single contact and the panels move to him.
  frame.gridMain->selectRow(bob);
  EXPECT_EQ(ev->ContactEV()->NAKey(), 902);
}

TEST_P(GridPanels, TheStoredOrderAndVisibilityLayThePanelsOut)
{
  TfrmMainGridEV frame(*Module, Words);
  showGrid(frame);
  TMainGridEVPanels *ev = frame.pnlExtended;
  // Built in: phone, address, properties, all shown.
  EXPECT_EQ(ev->pnlEVLeft->widget(0), ev->pnlPhone);
  EXPECT_TRUE(ev->PanelShown(evpPhone) && ev->PanelShown(evpAddr) && ev->PanelShown(evpProp));

  // Puts Address first and hides Phone, which differs from the built-in layout in both order and
  // visibility.
  setOrder({{"Address", "1"}, {"Phone", "0"}, {"Properties", "1"}});
  frame.SetEVModeByReg();
  QCoreApplication::processEvents();
  EXPECT_EQ(ev->pnlEVLeft->widget(0), ev->pnlAddr);
  EXPECT_FALSE(ev->PanelShown(evpPhone));
  EXPECT_TRUE(ev->PanelShown(evpAddr) && ev->PanelShown(evpProp));
  EXPECT_EQ(ev->PanelHeight(evpAddr), 90);
  EXPECT_GT(ev->PanelHeight(evpProp), 105) << "the last panel fills the rest";
  // A hidden panel is not filled.
  frame.gridMain->selectRow(rowOf(frame, 901));
  // Alice does have a phone, so an empty model shows that the hidden panel was skipped; the
  // visible address panel has its two groups.
  EXPECT_EQ(ev->PhoneModel()->rowCount(), 0);
  EXPECT_EQ(ev->AddrModel()->rowCount(), 2);

  setOrder({{"Phone", "0"}, {"Address", "0"}, {"Properties", "0"}});
  frame.SetEVModeByReg();
  EXPECT_FALSE(ev->PanelShown(evpPhone) || ev->PanelShown(evpAddr) || ev->PanelShown(evpProp));

  // The strip itself follows "Extended View Visible".
  TQVRegRdr().SetEVContactVisible(false);
  frame.SetEVModeByReg();
  EXPECT_FALSE(ev->isVisible());
}

TEST_P(GridPanels, TheWheelMovesASingleSelectedRow)
{
  TfrmMainGridEV frame(*Module, Words);
  showGrid(frame);
  QTableView *grid = frame.gridMain;
  // The steps below go as far as row index 2.
  ASSERT_GE(grid->model()->rowCount(), 3);
  grid->selectRow(1);
  // Sends one wheel event straight to the viewport, where an item view receives its mouse input. A
  // delta of 120 is one notch; a negative value turns towards the user and moves down. sendEvent
  // returns only after the event was handled, so the row can be checked right away.
  auto wheel = [&](int aDelta) {
    const QPointF at(10, 10);
    QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &e);
  };
  wheel(-120);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
  // Two notches up lead from row 2 over row 1 to row 0.
  wheel(120);
  wheel(120);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  wheel(120); // above the first row the grid keeps the event
  EXPECT_EQ(grid->currentIndex().row(), 0);
  // With several rows selected the wheel scrolls as usual.
  grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  wheel(-120);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 2);
}

QV_INSTANTIATE_ENGINE_TEST(GridPanels);

} // namespace
