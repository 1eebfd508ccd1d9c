#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TQVADOConnection;
class TQVVerifyPrimInfo;

// Adds the missing primaries of every contact, with two bars and a stop
// button; the counts and the last error are shown at the end.
class TfrmVerifyPrimInfo : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmVerifyPrimInfo(TQVADOConnection *aADOCon, QWidget *aParent = nullptr);
  ~TfrmVerifyPrimInfo() override;

  void BeginClick();
  void StopClick();
  TQVVerifyPrimInfo &Repair() { return *fRepair; }

  QPlainTextEdit *memoInstructions = nullptr;
  QPushButton *btnBegin = nullptr;
  QPushButton *btnStop = nullptr;
  QLabel *lblTask = nullptr;
  QLabel *lblResult = nullptr;
  QProgressBar *pbTask = nullptr;
  QProgressBar *pbOverall = nullptr;

private:
  std::unique_ptr<TQVVerifyPrimInfo> fRepair;
};

bool ShowVerifyPrimaryInfo(TQVADOConnection *aADOCon, QWidget *aParent = nullptr);
