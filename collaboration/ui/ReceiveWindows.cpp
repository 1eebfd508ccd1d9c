/*
 * Builds and runs the windows for a received task, appointment or call-back. One base class does
 * the work, and the task type (4, 12 or 16) decides which fields exist; fields a type lacks stay
 * null, which the later code tests instead of the type. ShowReceivedItemWindow is the way in: it
 * loads the item, checks the contact right and then shows the window, which registers itself as
 * open at that moment. Accept and Decline pass through answer, and the window stays open if the
 * answer fails.
 */
#include "ReceiveWindows.h"
#include "IQVCollaborationHost.h"

#include "QVDateTime.h"
#include "Events.h"
#include "FormGeometry.h"
#include "GW.h"
#include "QVCollaboration.h"
#include "QVPrompts.h"
#include "QVTask.h"
#include "ScheduleWindows.h"
#include "VZFormRegRdr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QLineEdit *readOnlyLine(QWidget *aParent)
{
  auto *edit = new QLineEdit(aParent);
  edit->setReadOnly(true);
  return edit;
}

// Who sent the item, as the post office recorded it: the text inside an
// item is the sender's own and proves nothing.
QString sendingMailbox(const TQVTask &aTask)
{
  if (!aTask.GW_Message)
    return QString();
  const TGWApiOwner sender = aTask.GW_Message->Sender();
  if (!sender.DisplayName.isEmpty() || !sender.EmailAddress.isEmpty())
    return sender.DisplayName.isEmpty() ? sender.EmailAddress : sender.DisplayName;
  if (aTask.GW_Message->Item().Sender.isEmpty())
    if (TGWApiAccountPtr own = aTask.GW_Message->Account())
      return own->Owner().DisplayName;
  return QString();
}

} // namespace

TfrmReceiveEvent::TfrmReceiveEvent(TQVDBDataFiller *aDataFiller, int aTaskType, const QString &aTitle,
                                   const QString &aFormKey, int aHeight, int aWidth)
    : QWidget(nullptr, Qt::Window), fDataFiller(aDataFiller), fTaskType(aTaskType),
      fRegRdr(std::make_unique<TQVEventFormRegRdr>(aFormKey, aHeight, aWidth))
{
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(aFormKey);
  setWindowTitle(tr("Event"));
  build(aTitle);
  // Geometry comes after build, once the widgets and layout are in place. closeEvent stores it
  // through the same reader, whose form key and default size come from the subclass.
  QVRestoreFormGeometry(*fRegRdr, this);
}

TfrmReceiveEvent::~TfrmReceiveEvent() = default;

// Creates the fields by type: 4 has a due date and the Completed box, the others a start and end
// time; 12 adds a place and 16 a phone number. LoadTask relies on the rest staying null.
void TfrmReceiveEvent::build(const QString &aTitle)
{
  QVBoxLayout *layout = nullptr;
  QFormLayout *form = QVEventWindowForm(this, aTitle, layout);
  edFrom = readOnlyLine(this);
  edTo = readOnlyLine(this);
  edStartDate = readOnlyLine(this);
  edPriority = readOnlyLine(this);
  edSubject = readOnlyLine(this);
  edSubject->setObjectName(QStringLiteral("edSubject"));
  form->addRow(tr("&From:"), edFrom);
  form->addRow(tr("&To:"), edTo);
  form->addRow(tr("&Start Date:"), edStartDate);
  if (fTaskType == 4) {
    edDueDate = readOnlyLine(this);
    form->addRow(tr("D&ue Date:"), edDueDate);
  } else {
    edStartTime = readOnlyLine(this);
    edEndTime = readOnlyLine(this);
    auto *times = new QHBoxLayout;
    times->addWidget(edStartTime);
    auto *endLabel = new QLabel(tr("&End Time:"), this);
    endLabel->setBuddy(edEndTime);
    times->addWidget(endLabel);
    times->addWidget(edEndTime);
    // The row's field is a layout, for which QFormLayout sets no buddy, so the label is made by
    // hand to let its shortcut key reach the start time.
    auto *startLabel = new QLabel(tr("Start T&ime:"), this);
    startLabel->setBuddy(edStartTime);
    form->addRow(startLabel, times);
  }
  form->addRow(tr("P&riority:"), edPriority);
  form->addRow(tr("Su&bject:"), edSubject);
  if (fTaskType == 12) {
    edPlace = readOnlyLine(this);
    form->addRow(tr("P&lace:"), edPlace);
  } else if (fTaskType == 16) {
    edPhone = readOnlyLine(this);
    form->addRow(tr("P&hone:"), edPhone);
  }
  frmNote = new QPlainTextEdit(this);
  frmNote->setReadOnly(true);
  layout->addWidget(frmNote, 1);
  if (fTaskType == 4) {
    chkCompleted = new QCheckBox(tr("C&ompleted"), this);
    layout->addWidget(chkCompleted);
  }
  auto *buttons = new QHBoxLayout;
  auto *view = new QPushButton(tr("&View Selected Contact"), this);
  auto *accept = new QPushButton(tr("&Accept"), this);
  auto *decline = new QPushButton(tr("&Decline"), this);
  auto *btnClose = new QPushButton(tr("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(view);
  // The button exists only if a host is present when the window is built. The click asks for the
  // host again, as it may have gone by then, and needs a loaded task.
  if (fTaskType == 16 && QVCollaborationHost()) {
    auto *place = new QPushButton(tr("Place Ca&ll"), this);
    buttons->addWidget(place);
    connect(place, &QPushButton::clicked, this, [this] {
      IQVCollaborationHost *host = QVCollaborationHost();
      if (fTask && host)
        host->PlaceCall(TQVScheduleEvent::KeyOf(fTask->NAKey()), fTask->PhoneNum());
    });
  }
  buttons->addStretch(1);
  buttons->addWidget(accept);
  buttons->addWidget(decline);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  lblStatus = new QLabel(this);
  lblStatus->setFrameShape(QFrame::StyledPanel);
  // A long contact text is cut, not a reason for a wider window.
  lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(lblStatus);

  connect(view, &QPushButton::clicked, this, &TfrmReceiveEvent::ViewContact);
  connect(accept, &QPushButton::clicked, this, &TfrmReceiveEvent::Accept);
  connect(decline, &QPushButton::clicked, this, &TfrmReceiveEvent::Decline);
  connect(btnClose, &QPushButton::clicked, this, &TfrmReceiveEvent::CloseItem);
  // Escape goes straight to close() and not through CloseItem, so the Completed box is not stored.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}

void TfrmReceiveEvent::LoadTask(const std::shared_ptr<TQVTask> &aTask)
{
  // The window shares ownership, so the task stays alive as long as the window needs it.
  fTask = aTask;
  if (!fTask)
    return;
  const QLocale locale;
  edFrom->setText(sendingMailbox(*fTask));
  edTo->setText(TGW::GetRecipList(fTask->GW_Message));
  edStartDate->setText(QVDateTime::ShortDateText(fTask->StartDate().date(), locale));
  if (edDueDate)
    edDueDate->setText(QVDateTime::ShortDateText(fTask->DueDate().date(), locale));
  // The start and end time fields are created together, so testing one covers both.
  if (edStartTime) {
    edStartTime->setText(locale.toString(fTask->StartDate().time(), QLocale::ShortFormat));
    edEndTime->setText(locale.toString(fTask->EndDate().time(), QLocale::ShortFormat));
  }
  edPriority->setText(fTask->Priority());
  edSubject->setText(fTask->Subject());
  if (edPlace)
    edPlace->setText(fTask->Place());
  if (edPhone)
    edPhone->setText(fTask->PhoneNum());
  frmNote->setPlainText(fTask->Mesg());
  lblStatus->setText(fTask->ContactInfo());
  if (chkCompleted)
    chkCompleted->setChecked(fTask->Completed());
}

// The right to the contact is checked before the host is asked. The return inside the try skips
// the message at the end, which is thus reached when there is no host or when opening throws.
void TfrmReceiveEvent::ViewContact()
{
  if (!fTask)
    return;
  const int naKey = TQVScheduleEvent::KeyOf(fTask->NAKey());
  if (!QVHasContactRight(fDataFiller, naKey, false))
    return;
  IQVCollaborationHost *host = QVCollaborationHost();
  try {
    if (host) {
      host->OpenContact(naKey, QString(), -1);
      return;
    }
  } catch (...) {
  }
  QVMessageDlg(tr("An error has occurred accesing the linked contact."), TQVMsgDlgType::mtError, {mrOk});
}

void TfrmReceiveEvent::Accept()
{
  answer(true);
}

void TfrmReceiveEvent::Decline()
{
  answer(false);
}

void TfrmReceiveEvent::answer(bool aAccept)
{
  QString error;
  // Without a task the test stops at fTask, error stays empty and the window simply closes.
  if (fTask && !(aAccept ? TEvents::AcceptEvent(fTask->GwMsgId, &error) : TEvents::DeclineEvent(fTask->GwMsgId, &error))) {
    // The window stays, so that the answer can be given again.
    QVMessageDlg((aAccept ? tr("The item could not be accepted: %1") : tr("The item could not be declined: %1")).arg(error),
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  // Answered; only telling the sender failed.
  if (!error.isEmpty())
    QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
  close();
}

void TfrmReceiveEvent::CloseItem()
{
  // The box exists for type 4 only, so the other types go straight to close(). A refusal or
  // failure is shown if there is a text for it, but does not keep the window open.
  if (fTask && chkCompleted) {
    QString error;
    setCursor(Qt::WaitCursor);
    const bool stored = TQVScheduleEvent::CloseReceived(fDataFiller, fTask, chkCompleted->isChecked(), error);
    unsetCursor();
    if (!stored && !error.isEmpty())
      QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
  }
  close();
}

void TfrmReceiveEvent::closeEvent(QCloseEvent *aEvent)
{
  QVStoreFormGeometry(*fRegRdr, this);
  QWidget::closeEvent(aEvent);
}

void TfrmReceiveEvent::showEvent(QShowEvent *aEvent)
{
  // Registration waits until the window is shown, so a form that ShowReceivedItemWindow deletes
  // beforehand is never entered as open.
  if (fTask)
    QVRegisterOpenItem(fTask->GwMsgId, this);
  QWidget::showEvent(aEvent);
}

TfrmReceiveTask::TfrmReceiveTask(TQVDBDataFiller *aDataFiller)
    : TfrmReceiveEvent(aDataFiller, 4, tr("Receive a Task"), QStringLiteral("frmReceiveTask"), 345, 507)
{
}

TfrmReceiveAppt::TfrmReceiveAppt(TQVDBDataFiller *aDataFiller)
    : TfrmReceiveEvent(aDataFiller, 12, tr("Receive an Appointment"), QStringLiteral("frmReceiveAppt"), 386, 558)
{
}

TfrmReceiveCallback::TfrmReceiveCallback(TQVDBDataFiller *aDataFiller)
    : TfrmReceiveEvent(aDataFiller, 16, tr("Receive a Call Back"), QStringLiteral("frmReceiveCallBack"), 414, 550)
{
}

// Takes over aForm on every path: it is deleted here or shown, after which it frees itself on
// close. False means there was no task; an item already open and a refused right both count as
// handled.
bool ShowReceivedItemWindow(TfrmReceiveEvent *aForm, const std::shared_ptr<TQVTask> &aTask)
{
  if (!aTask) {
    delete aForm;
    return false;
  }
  // Checked before loading, so that one item does not get a second window.
  if (QVBringOpenItemForward(aTask)) {
    delete aForm;
    return true;
  }
  aForm->LoadTask(aTask);
  if (!QVHasContactRight(QVCollaborationFiller(), TQVScheduleEvent::KeyOf(aTask->NAKey()), false)) {
    // A direct delete sends no close event, so the geometry of a window nobody saw is not stored.
    delete aForm;
    return true;
  }
  aForm->show();
  aForm->activateWindow();
  return true;
}
