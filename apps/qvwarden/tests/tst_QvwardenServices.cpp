#include "Services.h"

#include "DBCreationWiz.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVPrompts.h"
#include "IQVSyncHost.h"
#include "QuickView.h"

#include <gtest/gtest.h>

TEST(QvwardenServices, EveryInterfaceTheProgramReachesIsFilled)
{
  {
    TQvwardenServices services;
    TQVDatamod datamod;
    services.InstallDatamod(datamod);
    EXPECT_NE(dynamic_cast<TQVDatamodWindows *>(datamod.UI()), nullptr);
    EXPECT_NE(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
    EXPECT_NE(QVSyncHost(), nullptr);
    EXPECT_NE(dynamic_cast<TQVQuickViewPicker *>(QVContactPicker()), nullptr);
  }
  EXPECT_EQ(QVContactPicker(), nullptr);
  EXPECT_EQ(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
  EXPECT_EQ(QVSyncHost(), nullptr);
}
