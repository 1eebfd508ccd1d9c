#pragma once

#include "QVLDAPCon.h"

// The binding's windows: the directory settings dialog and the login
// dialog or wizard of the foundation's window library.
class TQVLDAPLoginDlgs : public TQVLDAPLoginUI
{
public:
  bool GetDirectoryInformation() override;
  bool DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                      QString &aPassword) override;
};
