#pragma once

#include "VZFormRegRdr.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TQVADOConnection;
class TQVDBSync;
class TQVDatamod;
class TQVSyncMemoEdit;
class TQVSyncProgressBar;

class TGoRemoteWizardRegRdr : public TVZFormRegRdr
{
public:
  TGoRemoteWizardRegRdr();
};

// Builds a private copy of the open database for one group and switches
// the program to it.
class TfrmGoRemoteWizard : public QDialog
{
  Q_OBJECT

public:
  enum TPage { tsSelectGroup = 0, tsProgress = 1 };

  // Works on the program's database through aDatamod.
  explicit TfrmGoRemoteWizard(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmGoRemoteWizard() override;

  TPage CurrentPage() const;
  // The group picker of the lists; tests hand in their own.
  using TGroupPicker = std::function<bool(int &aKey, QString &aName)>;
  void SetGroupPicker(TGroupPicker aPicker) { fGroupPicker = std::move(aPicker); }
  void SelectGroupClick();
  void NextClick();
  void BackClick();
  void CancelClick();
  // The run behind "&Finish"; true when the program works on the copy.
  bool FinishClick();
  bool Running() const { return fRunning; }
  TQVDBSync *Engine() const { return fEngine.get(); }
  QStringList MemoLines() const;

  QStackedWidget *pcMain = nullptr;
  QLineEdit *edGroupName = nullptr;
  QPushButton *btnSelectGroup = nullptr;
  QLabel *lblFinish = nullptr;
  QPlainTextEdit *memProgress = nullptr;
  QProgressBar *pbOverall = nullptr;
  QProgressBar *pbTask = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;

private:
  void createWidgets();
  void showPage(TPage aPage);
  bool failed(const QString &aError);

  TGoRemoteWizardRegRdr fReg;
  std::unique_ptr<TQVADOConnection> fRemoteCon;
  std::unique_ptr<TQVSyncMemoEdit> fMemo;
  std::unique_ptr<TQVSyncProgressBar> fOverallBar;
  std::unique_ptr<TQVSyncProgressBar> fTaskBar;
  TQVDatamod *fDatamod;
  std::unique_ptr<TQVDBSync> fEngine;
  TGroupPicker fGroupPicker;
  int fGroupKey = -1;
  QString fGroupName;
  bool fRunning = false;
  bool fShown = false;
};

// Shows the wizard modally when the user has the Remote Sync right.
void ShowGoRemoteWizardWindow();
