#include "Services.h"

#include "DBCreationWiz.h"
#include "GW.h"
#include "PostOfficeSettings.h"
#include "QVRegistryHive.h"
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

// A database in a mail-system mode logs in to the user's own post office
// when the administrator opens it; without it the login could only say
// that none is set up.
TEST(QvwardenServices, TheMailLoginUsesThisUsersPostOffice)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  const TQVPostOfficeLocation location = TQVPostOfficeLocation::FromText(QStringLiteral("/srv/team/PostOffice.db"));
  TQVPostOfficeSettings::SaveLocation(location);
  {
    TQvwardenServices services;
    EXPECT_EQ(QVPostOfficeAccess().Location.ToText(), location.ToText());
    EXPECT_NE(QVPostOfficeAccess().Prompt, nullptr);
  }
  EXPECT_TRUE(QVPostOfficeAccess().Location.IsEmpty());
  QVRegistryHives::SetCurrentUser(nullptr);
}
