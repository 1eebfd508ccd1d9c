/*
 * Shows a phone call in a window and passes what the user types to a TPlaceReceiveCall, which
 * holds the subject, the timer and the rules. An entry routine builds that object with the shared
 * clock, has a Setup method fill it and moves it into a form. Outcome and cancel clicks set
 * fModalResult and call close(); closeEvent then asks CanClose, which saves or confirms the
 * cancelling. A refusal keeps the window open with its text, otherwise the layout is stored and
 * done() ends the form. The modal routines read fModalResult afterwards to answer their caller.
 */
#include "PlaceReceiveCall.h"

#include "CustomMsg.h"
#include "FormGeometry.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVHistory.h"
#include "QVHunspell.h"
#include "QVMainState.h"
#include "QVOpportunity.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVRegRdr.h"
#include "QVDatamodSpeller.h"
#include "Records.h"
#include "RichEditor.h"
#include "VZFormRegRdr.h"
#include "ControlLayouts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// One clock for the whole program, read each time an entry routine builds a call. It starts as an
// empty function until QVSetPlaceCallClock replaces it.
TPlaceReceiveCall::TClock &callClock()
{
  static TPlaceReceiveCall::TClock c;
  return c;
}

QString barPath()
{
  return QVControlLayoutPath(QVRegKey::frmPlaceReceiveCall, QStringLiteral("bmMain"));
}

// Success and Save share Ctrl+S, which works as long as one window offers only one of them: Qt
// triggers neither action when two enabled ones claim the same key. An outcome without a case gets
// an empty sequence, so no shortcut.
QKeySequence outcomeKey(TPROutcome aOutcome)
{
  switch (aOutcome) {
  case proSuccess:
  case proSave:
    return QKeySequence(Qt::CTRL | Qt::Key_S);
  case proLeftMessage:
    return QKeySequence(Qt::CTRL | Qt::Key_L);
  case proBusySignal:
    return QKeySequence(Qt::CTRL | Qt::Key_B);
  case proNoAnswer:
    return QKeySequence(Qt::CTRL | Qt::Key_N);
  case proCompletedCall:
    return QKeySequence(Qt::CTRL | Qt::Key_O);
  }
  return {};
}

TQVDBDataFiller *filler()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

// The suggested subjects are the values of option 8004, in list order. A missing option manager or
// list gives an empty result, and the user can still type a subject.
QStringList callSubjects(TQVDBDataFiller &aFiller)
{
  QStringList subjects;
  if (TQVOptionManager *options = aFiller.OptionManager())
    if (TQVOptionList *list = options->OptionsByCode(8004))
      for (int i = 0; i < list->Count(); ++i)
        subjects << list->GetOption(i)->OptionValue();
  return subjects;
}

} // namespace

void QVSetPlaceCallClock(TPlaceReceiveCall::TClock aClock)
{
  callClock() = std::move(aClock);
}

// The order matters: createActions fills the tool bar that createWidgets made, and showTimerState
// needs the timer button and actions from createActions.
TfrmPlaceReceiveCall::TfrmPlaceReceiveCall(std::unique_ptr<TPlaceReceiveCall> aCall, QWidget *aParent)
    : QDialog(aParent), fCall(std::move(aCall))
{
  setObjectName(QStringLiteral("frmPlaceReceiveCall"));
  // A window of its own beside the main window, with its own task-bar entry.
  setWindowFlags(Qt::Window);
  setWindowTitle(fCall->Caption());
  setMinimumSize(465, 235);
  createWidgets();
  createActions();
  TPlaceReceiveCallRegRdr regRdr;
  QVRestoreFormGeometry(regRdr, this);
  // Runs once bmMain has its buttons, and reads from the same path that closeEvent stores to.
  QVRestoreToolBarLayout(bmMain, barPath());
  // The dictionary the user chose in the options, where one is loaded.
  fSpeller = QVDatamodSpeller();
  if (fSpeller)
    frmCall->SetSpeller(fSpeller.get());
  showTimerState();
  TimerTick();
  // The user types the subject first, or the note when it is given.
  if (pedSubject->isEnabled() && !pedSubject->lineEdit()->isReadOnly())
    pedSubject->setFocus();
  else
    frmCall->setFocus();
}

// Defined here because the header only forward-declares IQVSpeller, and deleting through the
// unique_ptr needs the complete type.
TfrmPlaceReceiveCall::~TfrmPlaceReceiveCall() = default;

void TfrmPlaceReceiveCall::createWidgets()
{
  auto *lay = new QVBoxLayout(this);
  auto *top = new QFormLayout;
  pedSubject = new QComboBox(this);
  pedSubject->setObjectName(QStringLiteral("pedSubject"));
  pedSubject->setEditable(true);
  // Pressing Enter in the field must not add the typed text to the suggestions.
  pedSubject->setInsertPolicy(QComboBox::NoInsert);
  if (TQVDBDataFiller *f = filler())
    pedSubject->addItems(callSubjects(*f));
  // Set after addItems, because filling an empty combo box selects its first item and would put
  // that text over the call's own subject.
  pedSubject->setEditText(fCall->Subject());
  auto *lblSubject = new QLabel(tr("Phone Call Subject:"), this);
  lblSubject->setBuddy(pedSubject);
  top->addRow(lblSubject, pedSubject);
  lay->addLayout(top);

  frmCall = new TfrmRichEditor(this);
  frmCall->setObjectName(QStringLiteral("frmCall"));
  frmCall->AddTextOrRTF(fCall->Note());
  lay->addWidget(frmCall, 1);

  bmMain = new QToolBar(tr("Main"), this);
  bmMain->setObjectName(QStringLiteral("bmMain"));
  bmMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
  lay->addWidget(bmMain);
  sbPRCall = new QStatusBar(this);
  sbPRCall->setObjectName(QStringLiteral("sbPRCall"));
  lblTimer = new QLabel(sbPRCall);
  lblTimer->setObjectName(QStringLiteral("lblTimer"));
  sbPRCall->addWidget(lblTimer, 1);
  lay->addWidget(sbPRCall);

  // This timer only refreshes the label once a second. The elapsed time comes from fCall, so a
  // late or missed tick loses nothing.
  timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &TfrmPlaceReceiveCall::TimerTick);
  if (fCall->TimerRunning())
    timer->start();

  // Another user's call is shown, not changed.
  if (fCall->ReadOnly())
    frmCall->SetReadOnly(true);
  // A locked subject greys out the whole field, while a read-only call leaves it enabled with text
  // that can't be edited. In both cases the constructor gives the first focus to the note.
  if (fCall->SubjectLocked() || fCall->ReadOnly()) {
    pedSubject->setEnabled(!fCall->SubjectLocked());
    pedSubject->lineEdit()->setReadOnly(true);
  }
}

void TfrmPlaceReceiveCall::createActions()
{
  auto *timerMenu = new QMenu(this);
  actActivateTimer = timerMenu->addAction(tr("&Activate Timer"));
  actActivateTimer->setObjectName(QStringLiteral("actActivateTimer"));
  actActivateTimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  actActivateTimer->setCheckable(true);
  actPauseTimer = timerMenu->addAction(tr("&Pause Timer"));
  actPauseTimer->setObjectName(QStringLiteral("actPauseTimer"));
  actPauseTimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  actPauseTimer->setCheckable(true);
  actResetTimer = timerMenu->addAction(tr("&Reset Timer"));
  actResetTimer->setObjectName(QStringLiteral("actResetTimer"));
  actResetTimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  btnTimer = new QToolButton(bmMain);
  btnTimer->setObjectName(QStringLiteral("btnTimer"));
  btnTimer->setMenu(timerMenu);
  btnTimer->setPopupMode(QToolButton::InstantPopup);
  bmMain->addWidget(btnTimer);

  actSpellCheck = bmMain->addAction(tr("Sp&ell Check"));
  actSpellCheck->setObjectName(QStringLiteral("actSpellCheck"));
  actScheduleCallBack = bmMain->addAction(tr("&Schedule a Call Back"));
  actScheduleCallBack->setObjectName(QStringLiteral("actScheduleCallBack"));

  auto *resultMenu = new QMenu(this);
  // The buttons follow the outcomes fCall offers for this kind of call. The lambda copies the
  // outcome, since the loop variable is gone by the time of the click.
  for (TPROutcome outcome : fCall->Outcomes()) {
    QAction *a = resultMenu->addAction(TPlaceReceiveCall::OutcomeCaption(outcome));
    a->setObjectName(QStringLiteral("actOutcome%1").arg(int(outcome)));
    a->setShortcut(outcomeKey(outcome));
    connect(a, &QAction::triggered, this, [this, outcome] { OutcomeClick(outcome); });
    OutcomeActions << a;
  }
  btnCallResult = new QToolButton(bmMain);
  btnCallResult->setObjectName(QStringLiteral("btnCallResult"));
  btnCallResult->setText(tr("Call &Result"));
  btnCallResult->setMenu(resultMenu);
  btnCallResult->setPopupMode(QToolButton::InstantPopup);
  bmMain->addWidget(btnCallResult);
  actCancel = bmMain->addAction(tr("&Cancel"));
  actCancel->setObjectName(QStringLiteral("actCancel"));

  // The shortcuts work wherever the focus is in the window.
  for (QAction *a : timerMenu->actions())
    addAction(a);
  for (QAction *a : OutcomeActions)
    addAction(a);
  QVOfferToolBarCustomizing(bmMain);

  // Connected to triggered and not toggled: showTimerState calls setChecked, which emits toggled
  // but not triggered, so updating the check marks can't start or pause the timer again.
  connect(actActivateTimer, &QAction::triggered, this, &TfrmPlaceReceiveCall::ActivateTimerClick);
  connect(actPauseTimer, &QAction::triggered, this, &TfrmPlaceReceiveCall::PauseTimerClick);
  connect(actResetTimer, &QAction::triggered, this, &TfrmPlaceReceiveCall::ResetTimerClick);
  connect(actSpellCheck, &QAction::triggered, this, &TfrmPlaceReceiveCall::SpellCheckClick);
  connect(actScheduleCallBack, &QAction::triggered, this, &TfrmPlaceReceiveCall::ScheduleCallBackClick);
  connect(actCancel, &QAction::triggered, this, &TfrmPlaceReceiveCall::CancelClick);

  // The actions are disabled along with the button because they were also added to the window,
  // where their shortcuts would work even with the menu out of reach.
  const bool timerOn = fCall->TimerEnabled();
  btnTimer->setEnabled(timerOn);
  for (QAction *a : timerMenu->actions())
    a->setEnabled(timerOn);
  // As with the timer, the outcome shortcuts have to be switched off one by one. Cancel stays
  // enabled.
  if (fCall->ReadOnly()) {
    actSpellCheck->setEnabled(false);
    btnCallResult->setEnabled(false);
    for (QAction *a : OutcomeActions)
      a->setEnabled(false);
  }
}

// Derives both check marks from fCall. Qt flips a checkable action on each click, so choosing
// "Activate Timer" while it is already running would uncheck it if this did not set it back.
void TfrmPlaceReceiveCall::showTimerState()
{
  const bool running = fCall->TimerRunning();
  actActivateTimer->setChecked(running);
  actPauseTimer->setChecked(!running);
  if (!fCall->TimerEnabled())
    btnTimer->setText(tr("&Timer"));
  else
    btnTimer->setText(running ? tr("Timer Active") : tr("Timer PAUSED"));
}

// With the timer disabled for this call the label stays empty.
void TfrmPlaceReceiveCall::TimerTick()
{
  if (fCall->TimerEnabled())
    lblTimer->setText(fCall->TimerText());
}

// fCall changes first, since the two display methods read their state from it.
void TfrmPlaceReceiveCall::ActivateTimerClick()
{
  fCall->ActivateTimer();
  timer->start();
  showTimerState();
  TimerTick();
}

void TfrmPlaceReceiveCall::PauseTimerClick()
{
  fCall->PauseTimer();
  timer->stop();
  showTimerState();
  // No further tick will come, so the label is brought up to the moment of the pause here.
  TimerTick();
}

// Leaves the tick and the check marks as they are, and shows the new time at once instead of at
// the next tick.
void TfrmPlaceReceiveCall::ResetTimerClick()
{
  fCall->ResetTimer();
  TimerTick();
}

void TfrmPlaceReceiveCall::SpellCheckClick()
{
  frmCall->SpellCheck();
}

void TfrmPlaceReceiveCall::ScheduleCallBackClick()
{
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // A missing collaboration object and a call back that was not scheduled lead to the same
  // message.
  if (!collaboration || !collaboration->ScheduleCallback(fCall->NAKey()))
    CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
}

// Both fields must be set before close(), which runs closeEvent, and with it the save, before it
// returns.
void TfrmPlaceReceiveCall::OutcomeClick(TPROutcome aOutcome)
{
  fOutcome = aOutcome;
  fModalResult = 1;
  close();
}

void TfrmPlaceReceiveCall::CancelClick()
{
  fModalResult = 2;
  close();
}

// Going through close() brings in closeEvent and its check; QDialog's own reject() would end the
// dialog without asking.
void TfrmPlaceReceiveCall::reject()
{
  // Escape closes as the close box does.
  close();
}

// Decides whether the window may close, and saves on the way when an outcome was chosen. Any
// result but 1 counts as cancelling, including the 0 that the close box and Escape leave. The
// question is asked only when the call has its timer enabled; answering No keeps the window open.
bool TfrmPlaceReceiveCall::CanClose()
{
  if (fModalResult != 1) {
    if (fCall->TimerEnabled() && CustomMessageDlg(tr("Cancel Call?"), mtConfirmation, mbYes | mbNo) != mrYes) {
      fModalResult = 0;
      return false;
    }
    fModalResult = 2;
    return true;
  }
  // Nothing is saved for a read-only call although the result may be 1, so showStored tests
  // ReadOnly() as well.
  if (fCall->ReadOnly())
    return true;
  QString error;
  const QString typed = pedSubject->currentText();
  if (!fCall->Save(fOutcome, typed, frmCall->RTF(), frmCall->Text(), error)) {
    // Back to "none yet", so that the next way out is judged afresh. If the 1 stayed, using the
    // close box after a failed save would try to save again instead of cancelling.
    fModalResult = 0;
    // The missing subject is recognised by its message text, so Save has to report exactly what
    // SubjectRequiredText() returns.
    if (error == TPlaceReceiveCall::SubjectRequiredText()) {
      CustomMessageDlg(error, mtError, mbOK | mbCancel);
      pedSubject->setFocus();
    } else {
      CustomMessageDlg(error, mtError, mbOK);
    }
    return false;
  }
  // Shows the subject as fCall holds it after the save.
  pedSubject->setEditText(fCall->Subject());
  return true;
}

void TfrmPlaceReceiveCall::closeEvent(QCloseEvent *aEvent)
{
  if (!fClosing && !CanClose()) {
    aEvent->ignore();
    return;
  }
  // From here on a further close event skips CanClose, so the user isn't asked twice and the call
  // isn't saved twice.
  fClosing = true;
  timer->stop();
  TPlaceReceiveCallRegRdr regRdr;
  QVStoreFormGeometry(regRdr, this);
  QVStoreToolBarLayout(bmMain, barPath());
  // Set before done(), which passes this result on: 1 becomes Accepted, anything else Rejected.
  setResult(fModalResult == 1 ? QDialog::Accepted : QDialog::Rejected);
  aEvent->accept();
  // Modal forms return from exec() here; the modeless ones free themselves.
  QDialog::done(result());
}

// ---------------------------------------------------------------------------
// Entry routines

namespace
{

QString userName()
{
  return QVCreatorName();
}

QString contactName(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->GetContactDisplayNameFromKey(aNAKey) : QString();
}

} // namespace

// Also false without a data filler. The call moves into the form, and the form has no parent and
// deletes itself on closing, so the caller holds nothing to free. A refused setup frees the call
// on return.
bool ShowPlaceReceiveCall(TPRCallType aCallType, int aNAKey, const QString &aPhone)
{
  TQVDBDataFiller *f = filler();
  if (!f)
    return false;
  auto call = std::make_unique<TPlaceReceiveCall>(*f, callClock());
  if (!call->SetupContact(aCallType, aNAKey, userName(), contactName(aNAKey), aPhone))
    return false;
  auto *form = new TfrmPlaceReceiveCall(std::move(call));
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return true;
}

// Works as ShowPlaceReceiveCall does, but the callee has its own key and name beside the contact
// aNAKey, whose display name is looked up here.
bool ShowPlaceReceiveCallForOpp(TPRCallType aCallType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                const QString &aOppDesc, const QString &aCalleeName, const QString &aPhone)
{
  TQVDBDataFiller *f = filler();
  if (!f)
    return false;
  auto call = std::make_unique<TPlaceReceiveCall>(*f, callClock());
  if (!call->SetupOpp(aCallType, aNAKey, aOOKey, aCalleeNAKey, aOppDesc, aCalleeName, userName(),
                      contactName(aNAKey), aPhone))
    return false;
  auto *form = new TfrmPlaceReceiveCall(std::move(call));
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return true;
}

bool ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCLName, const QString &aDisplayName, int &aHIKey,
                                     QString &aSubject, const QString &aPhone)
{
  // Set first, so each early return leaves -1. aSubject is overwritten only after a save and
  // otherwise keeps the text passed in.
  aHIKey = -1;
  TQVDBDataFiller *f = filler();
  if (!f)
    return false;
  auto call = std::make_unique<TPlaceReceiveCall>(*f, callClock());
  if (!call->SetupCallList(aNAKey, aCLName, aDisplayName, aSubject, aPhone))
    return false;
  TfrmPlaceReceiveCall form(std::move(call));
  form.exec();
  if (form.FormModalResult() != 1)
    return false;
  aHIKey = form.HIKey();
  aSubject = form.Call().Subject();
  return true;
}

namespace
{

// Runs the form over an existing entry, which must stay alive until exec() returns. True means the
// form closed with an outcome on a call that may be changed.
bool showStored(TQVHistory &aHistory, bool aOpp, int aNAKey)
{
  TQVDBDataFiller *f = filler();
  if (!f)
    return false;
  auto call = std::make_unique<TPlaceReceiveCall>(*f, callClock());
  call->SetupStored(aHistory, aOpp, aNAKey, QVMainState().NonCreatorModifyHistory);
  if (call->ReadOnly()) {
    TQVRegRdr regRdr;
    if (!regRdr.DontShowReadOnlyHistDialog()) {
      bool showAgain = true;
      // OK and Cancel both go on to open the form. The answer only decides whether the wish not to
      // see the notice again is stored, and Cancel drops it.
      const int answer = CustomMessageDlgShowAgain(TPlaceReceiveCall::ReadOnlyNoticeText(), mtInformation,
                                                   mbOK | mbCancel, true, showAgain);
      if (answer == mrOk && !showAgain)
        regRdr.SetDontShowReadOnlyHistDialog(true);
    }
  }
  TfrmPlaceReceiveCall form(std::move(call));
  form.exec();
  return form.FormModalResult() == 1 && !form.Call().ReadOnly();
}

} // namespace

bool ShowPlaceReceiveCallForHistory(TQVHistory &aHistory)
{
  return showStored(aHistory, false, aHistory.NameDBKey());
}

// The contact key comes from the caller here, whereas the contact history takes it from the entry
// itself.
bool ShowPlaceReceiveCallForOppHistory(TQVOppHistory &aHistory, int aNAKey)
{
  return showStored(aHistory, true, aNAKey);
}
