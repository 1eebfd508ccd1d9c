#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Asks the administrator for the master password of a secured database.
class TfrmVerifyMDP : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmVerifyMDP(QWidget *aParent = nullptr);
  ~TfrmVerifyMDP() override;

  // The stored password decoded the current and the older way.
  void SetPasswords(const QString &aMDP, const QString &aOldMDP);
  void OKClick();

  QPlainTextEdit *memInfo = nullptr;
  QLineEdit *medMDP = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

  // How long a wrong password holds the prompt (milliseconds).
  static void SetWrongPasswordDelay(int aMilliseconds);

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();

  QString fMDP;
  QString fOldMDP;
};

// Shows the prompt modally; true when it ends with OK.
bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP);
