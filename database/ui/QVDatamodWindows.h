#pragma once

#include "QVDataModule.h"
#include "QVLDAPLoginWindows.h"

// The windows of the data module: the master-password prompt, the
// add-security wizard, the directory login and the progress window.
class TQVDatamodWindows : public TQVDatamodUI
{
public:
  bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP) override;
  bool ShowAddSecurityWizard(TUpdateType aUpdateType) override;
  TQVLDAPLoginUI *LDAPLoginUI() override { return &fLogin; }
  void ShowProgress(const QString &aCaption) override;
  void SetProgressTask(const QString &aTask) override;
  void SetProgressPosition(int aPosition, int aMax) override;
  void CloseProgress() override;
  void SetBusy(bool aBusy) override;

private:
  TQVLDAPLoginWindows fLogin;
  int fBusy = 0;
};
