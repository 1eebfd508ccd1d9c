#pragma once

#include "QVDataModule.h"
#include "QVLDAPLoginWindows.h"

#include <memory>

// The windows of the data module: the master-password prompt, the
// add-security wizard, the directory login and the progress window.
class TQVDatamodWindows : public TQVDatamodUI
{
public:
  TQVDatamodWindows();
  ~TQVDatamodWindows() override;

  bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP) override;
  bool ShowAddSecurityWizard(TUpdateType aUpdateType) override;
  TQVLDAPLoginUI *LDAPLoginUI() override { return &fLogin; }
  void ShowProgress(const QString &aCaption) override;
  TQVDBProgressBar *ProgressBar() override;
  TQVDBTaskLabel *TaskLabel() override;
  void CloseProgress() override;
  void SetBusy(bool aBusy) override;
  void ShowMessage(const QString &aText) override;
  void ShowError(const QString &aText) override;
  void CopyToClipboard(const QString &aText) override;

private:
  TQVLDAPLoginWindows fLogin;
  int fBusy = 0;
  std::unique_ptr<TQVDBProgressBar> fBar;
  std::unique_ptr<TQVDBTaskLabel> fLabel;
};
