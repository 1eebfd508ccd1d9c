#pragma once

#include "Converter.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
struct TQVDBConnValues;

// The converter's two-page wizard: the databases to convert, then the run
// with its progress and report.
class TfrmMain : public QWidget
{
  Q_OBJECT

public:
  // The converter is made here (loading the registered databases) unless
  // one is given.
  explicit TfrmMain(std::unique_ptr<TConverter> aConverter = nullptr, QWidget *aParent = nullptr);
  ~TfrmMain() override;

  // Asks for a database's connection data; true on OK. The connection
  // dialog unless a test sets another.
  using TConnectionDialog = std::function<bool(TQVDBConnValues &)>;
  void SetConnectionDialog(TConnectionDialog aDialog) { fConnectionDialog = std::move(aDialog); }

  TConverter *Converter() const { return fConverter.get(); }
  // 0 when every line of the last run succeeded, else 1.
  int ExitCode() const { return fExitCode; }
  bool Running() const { return fRunning; }

  void ConvertChecked();
  void AddDB();
  void SetAllChecked(bool aChecked);

  QStackedWidget *pcMain = nullptr;
  QListWidget *clbDBs = nullptr;
  QLabel *lblNotListed = nullptr;
  QProgressBar *pbConvertProg = nullptr;
  QLabel *lblStep = nullptr;
  QLabel *lblConvertResult = nullptr;
  QPlainTextEdit *mDetailConvertResult = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnAddDB = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();
  void FillList();
  void addLine(int aIndex);
  void ShowPage(int aPage);
  void NextClick();
  void BackClick();
  void CancelClick();
  void UpdateButtons();

  std::unique_ptr<TConverter> fConverter;
  TConnectionDialog fConnectionDialog;
  bool fRunning = false;
  bool fCancelRequested = false;
  bool fFilled = false;
  int fExitCode = 0;
};
