#include "CustomMsg.h"
#include "GroupFilterList.h"
#include "GroupList.h"
#include "QVMainCommands.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "QVRegRdr.h"
#include "VZUtils.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVMainRegRdr.h"
#include "QVMainState.h"
#include "QVMainViews.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QAction>
#include <QLabel>
#include <QTemporaryDir>

namespace {

class QVMainViewsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    QVClearRecords();
    QVClearMainState();
    SetCustomMessageHook([this](const QString &, const QString &aMsg, int) {
      Messages << aMsg;
      return int(mrOk);
    });
    QString error;
    ASSERT_EQ(TQVDemoDatabase::SetUp(error, fDir.filePath(QStringLiteral("demo.sqlite"))), TQVDemoDatabase::drCreated)
        << error.toStdString();
  }
  void TearDown() override
  {
    SetCustomMessageHook({});
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearMainState();
    QVClearRecords();
  }

  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  QStringList Messages;
};

TEST_F(QVMainViewsTest, TheContactViewListsTheContactsAndTheLayoutIsRemembered)
{
  {
    TQVMainRegRdr reg;
    reg.SetSearchOn(0); // a stored 0 sorts on the display name
    reg.SetContactFilterIndex(-1);
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  TfrmMainGridEV *grid = views->Grid();
  EXPECT_EQ(views->DisplayMode(), mfdmQVGrid);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane"));
  EXPECT_EQ(grid->SearchOn(), mgsoDisplayName);
  EXPECT_EQ(grid->ContactFilter(), mgcfAll);
  EXPECT_TRUE(grid->Model()->HasQuery()) << grid->Model()->LastError().toStdString();
  EXPECT_GT(grid->Model()->rowCount(), 0);
  EXPECT_TRUE(grid->isVisible());
  window.grab().save(QStringLiteral("/tmp/qv_main_window_grid.png"));

  window.pcMain->setCurrentIndex(2);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane - Groups and Filters"));
  EXPECT_EQ(views->DisplayMode(), mfdmGF);
  window.pcMain->setCurrentIndex(4);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane - Call Lists"));
  window.pcMain->setCurrentIndex(0);
  grid->pedSort->setCurrentIndex(2);
  window.close();

  TQVMainRegRdr reg;
  EXPECT_EQ(reg.MainViewIndex(), 0);
  EXPECT_EQ(reg.SearchOn(), 3);
  EXPECT_EQ(reg.ContactFilterIndex(), 0);
  EXPECT_GE(reg.FormHeight(), 335);
}

TEST_F(QVMainViewsTest, TheExtendedViewKeepsItsWidthAndTheHeightsOfItsShownSections)
{
  {
    TQVMainRegRdr reg;
    reg.SetQVEVWidth(260);
    reg.SetQVEVAddressHeight(120);
    reg.SetQVEVPhoneHeight(44);
    TDblStrList order;
    order.Add(QStringLiteral("Phone"), QStringLiteral("0"));
    order.Add(QStringLiteral("Address"), QStringLiteral("1"));
    order.Add(QStringLiteral("Properties"), QStringLiteral("1"));
    TQVRegRdr().SetEVContactInfo(order);
  }
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.resize(1000, 600);
  window.show();
  QCoreApplication::processEvents();
  TfrmMainGridEV *grid = views->Grid();
  EXPECT_EQ(grid->EVWidth(), 260);
  EXPECT_EQ(grid->pnlExtended->PanelHeight(evpAddr), 120);
  grid->pnlExtended->SetPanelHeight(evpAddr, 150);
  window.close();
  TQVMainRegRdr reg;
  EXPECT_EQ(reg.QVEVWidth(), 260);
  EXPECT_EQ(reg.QVEVAddressHeight(), 150);
  EXPECT_EQ(reg.QVEVPhoneHeight(), 44) << "a hidden section keeps its stored height";
}

TEST_F(QVMainViewsTest, TheWindowsCommandsActOnTheContactGrid)
{
  QList<int> opened;
  TfrmQVMain::SetOpenContact([&opened](int aKey, const QString &, int) { opened << aKey; });
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  TfrmMainGridEV *grid = views->Grid();
  ASSERT_GT(grid->Model()->rowCount(), 0);
  grid->gridMain->selectRow(0);
  TQVMainCommands *commands = window.Commands();
  commands->Command(QStringLiteral("bbOpenContact"))->trigger();
  EXPECT_EQ(opened, QList<int>{grid->Model()->KeyAt(0)});

  commands->Command(QStringLiteral("bbSortLastName"))->trigger();
  EXPECT_EQ(grid->SearchOn(), mgsoLastName);
  QAction *ev = commands->Command(QStringLiteral("bbExtendedView"));
  ASSERT_TRUE(ev->isChecked());
  ev->trigger();
  EXPECT_FALSE(grid->pnlExtended->isVisible());
  ev->trigger();
  EXPECT_TRUE(grid->pnlExtended->isVisible());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  window.close();
  TfrmQVMain::SetOpenContact({});
}

TEST_F(QVMainViewsTest, MinimizingHidesEveryWindowOfTheProgramAndRestoringShowsThemAgain)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QWidget contact(nullptr, Qt::Window), closed(nullptr, Qt::Window);
  contact.show();
  QCoreApplication::processEvents();
  window.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(contact.isVisible());
  window.setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(contact.isVisible());
  EXPECT_FALSE(closed.isVisible()) << "a window that was not shown stays hidden";
  // The activation of a second start restores them as well.
  window.setWindowState(Qt::WindowMinimized);
  views->RestoreAllForms();
  EXPECT_TRUE(contact.isVisible());
  window.close();
}

TEST_F(QVMainViewsTest, TheGroupAndCallListViewsShowTheirTreesAndRunTheirCommands)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  auto count = [&datamod](const char *aSQL) {
    auto rows = datamod.DBConnection()->ExecuteSQL(QLatin1String(aSQL));
    return rows->ExecSuccess && rows->DataSet()->First() ? rows->DataSet()->Field(0).AsInteger() : -1;
  };
  for (const char *sql :
       {"INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9001, "
        "'Golf Players', 'admin', 0, 'g9001')",
        "INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9002, "
        "'Trade Show', 'admin', 0, 'g9002')",
        "INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES (9003, "
        "'Spring Calls', 'admin', 2, 'g9003')"})
    ASSERT_TRUE(datamod.DBConnection()->ExecuteSQL(QLatin1String(sql))->ExecSuccess) << sql;
  const int groupsAndFilters = count("SELECT (SELECT COUNT(*) FROM QV_GROUPS WHERE GR_PRIVATE_FLAG = 0) + "
                                     "(SELECT COUNT(*) FROM QV_FILTER WHERE FI_PRIVATE_FLAG = 0)");

  window.pcMain->setCurrentIndex(2);
  TfrmGroupFilterList *tree = views->GroupFilterTree();
  EXPECT_TRUE(tree->isVisible());
  EXPECT_GE(groupsAndFilters, 2);
  EXPECT_EQ(tree->RowCount(), groupsAndFilters);
  EXPECT_EQ(window.sbPanelTotal->text(), QStringLiteral("Total: ") + QString::number(groupsAndFilters));
  window.grab().save(QStringLiteral("/tmp/qv_main_window_groups.png"));
  // Refresh on this view fills the tree again; it is no longer "not available".
  tree->tlGroups->clear();
  window.Commands()->Command(QStringLiteral("bbRefresh"))->trigger();
  EXPECT_EQ(tree->RowCount(), groupsAndFilters);

  window.pcMain->setCurrentIndex(4);
  TfrmGroupList *callLists = views->CallListTree();
  EXPECT_TRUE(callLists->isVisible());
  EXPECT_TRUE(callLists->IsCallListList());
  EXPECT_GE(callLists->RowCount(), 1);
  EXPECT_EQ(callLists->RowCount(), count("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_PRIVATE_FLAG = 2"));
  EXPECT_EQ(callLists->tlGroups->headerItem()->text(TfrmGroupList::tlcGroupDescription),
            QStringLiteral("Call List Name"));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  window.close();
}

} // namespace
