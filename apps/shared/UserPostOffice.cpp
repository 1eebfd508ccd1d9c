/*
 * Loads the stored post office access, hangs a login prompt on it and installs it for the program.
 */
#include "UserPostOffice.h"

#include "GW.h"
#include "PostOfficeSettings.h"

std::unique_ptr<TQVPostOfficeLoginPrompt> QVInstallUserPostOffice()
{
  TQVPostOfficeAccess access = TQVPostOfficeSettings::Load(nullptr);
  auto prompt = std::make_unique<TQVPostOfficeLoginPrompt>(
      access.Login,
      [](const QString &aLogin, const QString &aPassword) { TQVPostOfficeSettings::SaveLogin(aLogin, aPassword); });
  // A bare pointer: the installed access does not keep the returned prompt alive.
  access.Prompt = prompt.get();
  QVSetPostOfficeAccess(access);
  return prompt;
}
