#pragma once

#include "QVLDAPCon.h"

// The binding's windows: the directory settings dialog and the login
// wizard / short login of the foundation's window library.
class TQVLDAPLoginWindows : public TQVLDAPLoginUI
{
public:
  bool GetDirectoryInformation() override;
  bool DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                      QString &aPassword) override;
};
