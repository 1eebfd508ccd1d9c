#pragma once

#include "VZFormRegRdr.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class TQVADOConnection;
class TQVDBSync;
class TQVDatamod;
class TQVSyncMemoEdit;
class TQVSyncProgressBar;

class TRemoteSyncWizardRegRdr : public TVZFormRegRdr
{
public:
  TRemoteSyncWizardRegRdr();
};

// Uploads the changes of the open remote copy to its master and switches
// the program back to the master.
class TfrmRemoteSyncWizard : public QDialog
{
  Q_OBJECT

public:
  enum TPage { tsWelcome = 0, tsProgress = 1 };

  // Works on the program's database through aDatamod.
  explicit TfrmRemoteSyncWizard(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmRemoteSyncWizard() override;

  TPage CurrentPage() const;
  void NextClick();
  void BackClick();
  void CancelClick();
  // The run behind "&Finish"; true when the program is back on the master.
  bool FinishClick();
  // The check the timer runs after showing: false (the window closes with
  // a message) when the open database is no remote copy or its master
  // cannot be reached.
  bool CheckRemote();
  bool Running() const { return fRunning; }
  TQVDBSync *Engine() const { return fEngine.get(); }
  QStringList MemoLines() const;

  QStackedWidget *pcMain = nullptr;
  QLabel *lblWelcome = nullptr;
  QLabel *lblFinish = nullptr;
  QPlainTextEdit *memProgress = nullptr;
  QProgressBar *pbOverall = nullptr;
  QProgressBar *pbTask = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;
  QTimer *tmrCheck = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;

private:
  void createWidgets();
  void showPage(TPage aPage);
  bool failed(const QString &aError);

  TRemoteSyncWizardRegRdr fReg;
  std::unique_ptr<TQVADOConnection> fMasterCon;
  std::unique_ptr<TQVSyncMemoEdit> fMemo;
  std::unique_ptr<TQVSyncProgressBar> fOverallBar;
  std::unique_ptr<TQVSyncProgressBar> fTaskBar;
  TQVDatamod *fDatamod;
  std::unique_ptr<TQVDBSync> fEngine;
  bool fMasterReady = false;
  QString fMasterError;
  bool fRunning = false;
  bool fShown = false;
};

void ShowRemoteSyncWizardWindow();
