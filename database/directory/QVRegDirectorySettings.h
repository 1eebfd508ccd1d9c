#pragma once

#include "QVLDAPCon.h"

#include <memory>

class TQVRegRdr;

// The binding's remembered DN in the settings of each database entry.
class TQVRegDirectorySettings : public TQVDirectorySettings
{
public:
  TQVRegDirectorySettings();
  ~TQVRegDirectorySettings() override;

  QString RememberedDN(const QString &aRegDBName) override;
  void RememberDN(const QString &aRegDBName, const QString &aDN) override;
  QString WindowsUserName() override;

private:
  std::unique_ptr<TQVRegRdr> fQVReg;
};
