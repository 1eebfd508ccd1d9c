#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Dialog types: the window caption.
enum TMsgDlgType
{
  mtWarning = 0,
  mtError = 1,
  mtInformation = 2,
  mtConfirmation = 3,
  mtCustom = 4, // the application's title
};

// Button flags of the Buttons argument.
enum TMsgDlgBtnFlag
{
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
};

// Results, as the buttons return them.
enum TModalResult
{
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// A message with any combination of the seven buttons and, on request, a
// "do not show again" check box.
class TfrmCustomMsg : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmCustomMsg(QWidget *aParent = nullptr);

  // Shows the message and the buttons of aButtons; aDlgType chooses the
  // caption (any other value keeps the caption already set).
  void Setup(const QString &aMsg, int aDlgType, int aButtons, bool aShowCheckBox);
  // The names of the buttons shown, in showing order.
  const QStringList &ShownButtons() const { return fButtons; }
  bool DoNotShowAgain() const;
  // The result of the button pressed; mrCancel when closed otherwise.
  int Result() const { return fResult; }

  QPlainTextEdit *memoMessage = nullptr;
  QPushButton *btnYes = nullptr;
  QPushButton *btnNo = nullptr;
  QPushButton *btnOk = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnRetry = nullptr;
  QPushButton *btnIgnore = nullptr;
  QPushButton *btnAbort = nullptr;
  QCheckBox *ceDisplay = nullptr;
  // The desktop's standard picture of the message's kind (none for a
  // custom caption).
  QLabel *imgIcon = nullptr;
  // The button Return answers: OK, else Yes, else Retry, else the first shown.
  QPushButton *DefaultButton() const;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();

  QStringList fButtons;
  QList<QPushButton *> fShown;
  int fResult = mrCancel;
};

int CustomMessageDlg(const QString &Msg, int DlgType, int Buttons);
int CustomMessageDlgShowAgain(const QString &Msg, int DlgType, int Buttons, bool ShowCheckBox, bool &ShowAgain);
// The same dialog with a caption of the caller's own.
int CustomMessageDlgCaption(const QString &aCaption, const QString &Msg, int Buttons);

// Takes the place of every message dialog (tests; runs without a user):
// receives the caption, message and buttons and returns the result.
using TCustomMessageHook = std::function<int(const QString &aCaption, const QString &aMsg, int aButtons)>;
void SetCustomMessageHook(TCustomMessageHook aHook);
