#pragma once

#include "PlaceReceiveCallCore.h"

#include <QDialog>

#include <functional>
#include <memory>

class IQVSpeller;
class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TfrmRichEditor;
class TQVDBDataFiller;
class TQVHistory;
class TQVOppHistory;

// The window in which a call is recorded while it happens: subject, a
// rich-text note, the call timer and the outcome buttons. The rules live
// in TPlaceReceiveCall; a save that fails shows the error and keeps the
// window with its text.
class TfrmPlaceReceiveCall : public QDialog
{
  Q_OBJECT

public:
  // The form owns its rules; aCall is set up already.
  explicit TfrmPlaceReceiveCall(std::unique_ptr<TPlaceReceiveCall> aCall, QWidget *aParent = nullptr);
  ~TfrmPlaceReceiveCall() override;

  TPlaceReceiveCall &Call() { return *fCall; }
  // 1 saved, 2 cancelled, 0 none yet.
  int FormModalResult() const { return fModalResult; }
  int HIKey() const { return fCall->HIKey(); }

  // Outcome buttons, "S&ave" included.
  void OutcomeClick(TPROutcome aOutcome);
  void CancelClick();
  void ActivateTimerClick();
  void PauseTimerClick();
  void ResetTimerClick();
  void SpellCheckClick();
  void ScheduleCallBackClick();
  // Shows the timer on the status bar (the 1000 ms tick).
  void TimerTick();

  QComboBox *pedSubject = nullptr;
  TfrmRichEditor *frmCall = nullptr;
  QStatusBar *sbPRCall = nullptr;
  QLabel *lblTimer = nullptr;
  QToolBar *bmMain = nullptr;
  QToolButton *btnTimer = nullptr;
  QToolButton *btnCallResult = nullptr;
  QAction *actActivateTimer = nullptr;
  QAction *actPauseTimer = nullptr;
  QAction *actResetTimer = nullptr;
  QAction *actSpellCheck = nullptr;
  QAction *actScheduleCallBack = nullptr;
  QAction *actCancel = nullptr;
  QList<QAction *> OutcomeActions;
  QTimer *timer = nullptr;

public Q_SLOTS:
  void reject() override;

protected:
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void showTimerState();
  bool CanClose();

  std::unique_ptr<TPlaceReceiveCall> fCall;
  std::unique_ptr<IQVSpeller> fSpeller;
  int fModalResult = 0;
  bool fClosing = false;
  TPROutcome fOutcome = proSuccess;
};

// The entry routines. The two modeless ones answer false only when the
// form was refused (no Modify right; the message was shown).
bool ShowPlaceReceiveCall(TPRCallType aCallType, int aNAKey, const QString &aPhone);
bool ShowPlaceReceiveCallForOpp(TPRCallType aCallType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                const QString &aOppDesc, const QString &aCalleeName, const QString &aPhone);
// Modal; true when saved, with the history key and the stored subject
// (aSubject in: the chosen result text); else aHIKey is -1.
bool ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCLName, const QString &aDisplayName, int &aHIKey,
                                     QString &aSubject, const QString &aPhone);
// Modal over a stored call; true when the entry was changed (the caller
// writes it).
bool ShowPlaceReceiveCallForHistory(TQVHistory &aHistory);
bool ShowPlaceReceiveCallForOppHistory(TQVOppHistory &aHistory, int aNAKey);

// Tests: the clock of the forms the routines open (null: the real one).
void QVSetPlaceCallClock(TPlaceReceiveCall::TClock aClock);
