#include "CustomMsg.h"
#include "MainGridEVFrame.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainRegRdr.h"
#include "QVMainState.h"
#include "QVMainViews.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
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

} // namespace
