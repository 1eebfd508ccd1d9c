#include "QVRegDirectorySettings.h"

#include "QVRegRdr.h"
#include "WinUtils.h"

#include <exception>

TQVRegDirectorySettings::TQVRegDirectorySettings() : fQVReg(std::make_unique<TQVRegRdr>()) {}

TQVRegDirectorySettings::~TQVRegDirectorySettings() = default;

QString TQVRegDirectorySettings::RememberedDN(const QString &aRegDBName)
{
  // A damaged value reads as none: the login wizard then asks afresh.
  try {
    fQVReg->SetRegDBName(aRegDBName);
    return fQVReg->LDAPDN();
  } catch (const std::exception &) {
    return {};
  }
}

void TQVRegDirectorySettings::RememberDN(const QString &aRegDBName, const QString &aDN)
{
  try {
    fQVReg->SetRegDBName(aRegDBName);
    fQVReg->SetLDAPDN(aDN);
  } catch (const std::exception &) {
    // Not remembering the DN only means the wizard is offered next time.
  }
}

QString TQVRegDirectorySettings::WindowsUserName()
{
  return TWinUtils::GetWindowsUserName();
}
