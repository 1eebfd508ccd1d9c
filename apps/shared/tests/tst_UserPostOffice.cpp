#include "UserPostOffice.h"

#include "GW.h"
#include "PostOfficeSettings.h"
#include "QVRegistryHive.h"

#include <gtest/gtest.h>

// The access comes from the user's settings with the login window as its
// prompt, and a login accepted there is stored for the next start without
// its password (the box to remember it left unticked).
TEST(UserPostOffice, InstallsTheStoredAccessAndRemembersAnAcceptedLogin)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  const TQVPostOfficeLocation location = TQVPostOfficeLocation::FromText(QStringLiteral("/srv/team/PostOffice.db"));
  TQVPostOfficeSettings::SaveLocation(location);
  TQVPostOfficeSettings::SaveLogin(QStringLiteral("alice"), QString());
  {
    const std::unique_ptr<TQVPostOfficeLoginPrompt> prompt = QVInstallUserPostOffice();
    const TQVPostOfficeAccess installed = QVPostOfficeAccess();
    EXPECT_EQ(installed.Location.ToText(), location.ToText());
    EXPECT_EQ(installed.Login, QStringLiteral("alice"));
    ASSERT_EQ(installed.Prompt, prompt.get());
    installed.Prompt->Accepted(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    QVSetPostOfficeAccess({});
  }
  const TQVPostOfficeAccess stored = TQVPostOfficeSettings::Load(nullptr);
  EXPECT_EQ(stored.Login, QStringLiteral("bob"));
  EXPECT_TRUE(stored.Password.isEmpty());
  QVRegistryHives::SetCurrentUser(nullptr);
}
