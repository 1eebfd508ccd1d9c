/*
 * Builds the windows in which a user schedules, assigns or notes an item for a contact, and opens
 * them. One base window decides by its task type which boxes it makes; a box it leaves out stays a
 * null pointer, and much of the later code tests those pointers instead of the type. The opener
 * templates check the right on the contact, link the contact or opportunity, load an existing
 * item, and then show the window. Post() collects the boxes through Values() and hands them to
 * TQVScheduleEvent. The window deletes itself on close, so no opener keeps a pointer to it.
 */
#include "ScheduleWindows.h"
#include "QVDateEntry.h"

#include "IQVCollaborationHost.h"

#include "QVDateTime.h"
#include "CU.h"
#include "EventsUI.h"
#include "FormGeometry.h"
#include "QVUtils.h"
#include "ReceiveWindows.h"
#include "WhileOutWindow.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "RichEditor.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "QVTask.h"
#include "Records.h"
#include "VZFormRegRdr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Types 11, 12, 15 and 16 get a start time, an end time and a duration; the others get a due date
// instead. Exactly one of tmStart and dtDue therefore exists in a built window.
bool timedType(int aType)
{
  return aType == 11 || aType == 12 || aType == 15 || aType == 16;
}

// Types 4, 12 and 16 get a recipient field and a "Send" button. The field's existence later makes
// Post() assign the item instead of posting it.
bool assignedType(int aType)
{
  return aType == 4 || aType == 12 || aType == 16;
}

// The post office's people and lists, offered as a recipient is typed.
QStringList postOfficeNames()
{
  // Without a session or a post office the list is empty, so the recipient field still works but
  // completes nothing.
  QStringList names;
  TGWApiSession *session = TGW::Session();
  if (!session || !session->PostOffice())
    return names;
  for (const TQVMailboxInfo &box : session->PostOffice()->Mailboxes())
    names << box.DisplayName;
  return names;
}

} // namespace

// The layout is handed back through aLayout so that the caller can add its own widgets below the
// form. It is installed on aWindow here, so the window must not have a layout yet.
QFormLayout *QVEventWindowForm(QWidget *aWindow, const QString &aTitle, QVBoxLayout *&aLayout)
{
  aLayout = new QVBoxLayout(aWindow);
  auto *title = new QLabel(aTitle, aWindow);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  aLayout->addWidget(title);
  auto *form = new QFormLayout;
  aLayout->addLayout(form);
  return form;
}

// The names are read once, when the field is made; the completer belongs to the field and goes
// with it.
QLineEdit *QVRecipientField(QWidget *aWindow)
{
  auto *field = new QLineEdit(aWindow);
  field->setObjectName(QStringLiteral("gwncc"));
  field->setPlaceholderText(TfrmScheduleEvent::tr("Names, separated by semicolons"));
  auto *completer = new QCompleter(postOfficeNames(), field);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  field->setCompleter(completer);
  return field;
}

// SkipEmptyParts drops parts with no characters, and the trimmed test drops those made of blanks.
// The text " Ann ; ;Bob" gives the two entries "Ann" and "Bob".
TQVNameCompletion QVRecipientEntries(const QLineEdit *aField)
{
  TQVNameCompletion names;
  for (const QString &name : aField->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty())
      names << TQVNameEntry{name.trimmed(), QString(), QString()};
  return names;
}

// The form key serves both as the object name and as the key of the stored settings. The boxes are
// built before the geometry is restored, and build() relies on fDataFiller and fTaskType being set
// by the initialisers.
TfrmScheduleEvent::TfrmScheduleEvent(TQVDBDataFiller *aDataFiller, int aTaskType, const QString &aTitle,
                                     const QString &aFormKey, int aHeight, int aWidth)
    : QWidget(nullptr, Qt::Window), fDataFiller(aDataFiller), fTaskType(aTaskType),
      fRegRdr(std::make_unique<TQVEventFormRegRdr>(aFormKey, aHeight, aWidth))
{
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(aFormKey);
  setWindowTitle(aTaskType == 3 ? tr("Note / Reminder") : tr("Event"));
  build(aTitle);
  QVRestoreFormGeometry(*fRegRdr, this);
}

// Defaulted here and not in the header, because the unique_ptr to TQVContactData needs the
// complete type, which the header only declares.
TfrmScheduleEvent::~TfrmScheduleEvent() = default;

// The order of rows follows the order of these calls, and the signals are connected after the
// boxes have their first values.
void TfrmScheduleEvent::build(const QString &aTitle)
{
  QVBoxLayout *layout = nullptr;
  QFormLayout *form = QVEventWindowForm(this, aTitle, layout);
  dtStart = new QDateEdit(this);
  dtStart->setDisplayFormat(QVDateTime::ShortDateFormat());
  dtStart->setCalendarPopup(true);
  form->addRow(tr("St&art Date:"), dtStart);
  // The two branches exclude each other: a timed window has no dtDue, an untimed one has no
  // tmStart, tmEnd or cbDuration.
  if (timedType(fTaskType)) {
    tmStart = new QTimeEdit(this);
    tmEnd = new QTimeEdit(this);
    cbDuration = new QComboBox(this);
    cbDuration->setObjectName(QStringLiteral("cbDuration"));
    // A form row whose field is a layout gets no buddy from QFormLayout, so the labels of this row
    // are tied to their boxes by hand; without that their Alt keys would do nothing.
    const auto label = [this](const QString &aText, QWidget *aBuddy) {
      auto *l = new QLabel(aText, this);
      l->setBuddy(aBuddy);
      return l;
    };
    auto *times = new QHBoxLayout;
    times->addWidget(tmStart);
    times->addWidget(label(tr("&End Time:"), tmEnd));
    times->addWidget(tmEnd);
    times->addWidget(label(tr("D&uration:"), cbDuration));
    times->addWidget(cbDuration, 1);
    form->addRow(label(tr("Start &Time:"), tmStart), times);
  } else {
    dtDue = new QDateEdit(this);
    dtDue->setDisplayFormat(QVDateTime::ShortDateFormat());
    dtDue->setCalendarPopup(true);
    form->addRow(tr("D&ue Date:"), dtDue);
  }
  cbPriority = new QComboBox(this);
  form->addRow(tr("Priorit&y:"), cbPriority);
  pedSubject = new QComboBox(this);
  pedSubject->setEditable(true);
  pedSubject->setObjectName(QStringLiteral("pedSubject"));
  form->addRow(tr("Su&bject:"), pedSubject);
  if (fTaskType == 11 || fTaskType == 12) {
    edPlace = new QLineEdit(this);
    form->addRow(tr("P&lace:"), edPlace);
  } else if (fTaskType == 15 || fTaskType == 16) {
    cbPhone = new QComboBox(this);
    cbPhone->setEditable(true);
    form->addRow(tr("P&hone:"), cbPhone);
    // For type 15 the subject follows the phone: a change of the phone text replaces the whole
    // subject, including one the user typed. Type 16 has the phone box without this link.
    if (fTaskType == 15)
      connect(cbPhone, &QComboBox::currentTextChanged, this, [this](const QString &aText) {
        pedSubject->setEditText(TQVScheduleEvent::CallbackSubject(fContactName, aText));
      });
  }
  if (assignedType(fTaskType)) {
    edRecipient = QVRecipientField(this);
    form->addRow(tr("Recip&ient:"), edRecipient);
  }
  frmNote = new TfrmRichEditor(this);
  frmNote->setObjectName(QStringLiteral("frmNote"));
  layout->addWidget(frmNote, 1);
  // Of the types built here this leaves 1 and 4, the untimed items that are not notes.
  if (!timedType(fTaskType) && fTaskType != 3) {
    chkCompleted = new QCheckBox(tr("C&ompleted"), this);
    layout->addWidget(chkCompleted);
  }
  // The row is kept in fButtons because LoadTask() may insert a further button into it.
  auto *buttons = fButtons = new QHBoxLayout;
  auto *view = new QPushButton(fTaskType == 3 ? tr("&View Selected Contact") : tr("&View Selected Record"), this);
  auto *remove = new QPushButton(tr("&Remove Kinlet"), this);
  // "Save" of an existing item keeps Alt+S.
  btnSelectNewContact = new QPushButton(tr("Select &New Contact"), this);
  auto *spell = new QPushButton(tr("Spell Chec&k"), this);
  btnPost = new QPushButton(assignedType(fTaskType) ? tr("Sen&d") : tr("&Post"), this);
  btnPost->setObjectName(QStringLiteral("btnPost"));
  auto *cancel = new QPushButton(tr("&Cancel"), this);
  buttons->addWidget(view);
  buttons->addWidget(remove);
  buttons->addWidget(btnSelectNewContact);
  buttons->addWidget(spell);
  buttons->addStretch(1);
  buttons->addWidget(btnPost);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  lblStatus = new QLabel(this);
  lblStatus->setFrameShape(QFrame::StyledPanel);
  // A long contact text is cut, not a reason for a wider window.
  lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(lblStatus);

  // The first values are set before the connects, so filling the boxes does not run the handlers.
  // The handlers share fTimeInProgress, since a box changed inside one of them fires that box's
  // own signal. Type 15 starts with 30, the other timed types with 60.
  if (tmStart) {
    TEventsUI::InitDateTimePriorityInfo(dtStart, tmStart, fTaskType == 15 ? 30 : 60, cbPriority, cbDuration, tmEnd);
    connect(tmStart, &QTimeEdit::timeChanged, this,
            [this] { TEventsUI::StartTimeChange(tmStart, tmEnd, fTimeInProgress, cbDuration); });
    connect(tmEnd, &QTimeEdit::timeChanged, this,
            [this] { TEventsUI::EndTimeChange(tmStart, tmEnd, fTimeInProgress, cbDuration); });
    connect(cbDuration, &QComboBox::currentIndexChanged, this,
            [this] { TEventsUI::DurationChange(tmStart, tmEnd, fTimeInProgress, cbDuration); });
  } else {
    TEventsUI::InitDatePriorityInfo(dtStart, dtDue, cbPriority);
    connect(dtStart, &QDateEdit::dateChanged, this, [this] { TEventsUI::StartDateChange(dtStart, dtDue); });
    connect(dtDue, &QDateEdit::dateChanged, this, [this] { TEventsUI::DueDateChange(dtStart, dtDue); });
  }
  // The boxes this window lacks are passed on as null: dtDue in a timed window, tmStart and tmEnd
  // in an untimed one.
  for (QDateTimeEdit *edit : {static_cast<QDateTimeEdit *>(dtStart), static_cast<QDateTimeEdit *>(tmStart),
                              static_cast<QDateTimeEdit *>(tmEnd), static_cast<QDateTimeEdit *>(dtDue)})
    QVTypedDateEntry(edit);
  // Filling an editable combo box can put its first entry in the edit line, so the text is emptied
  // afterwards to start a new item without a subject.
  TEventsUI::FillEventSubjectList(fDataFiller, pedSubject);
  pedSubject->setEditText(QString());

  // A failed Post() has already told the user why, and the window stays open with the entries.
  connect(btnPost, &QPushButton::clicked, this, [this] {
    if (Post())
      close();
  });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
  // fNAKey is read at the click, so the button follows a contact linked later and does nothing
  // after "Remove" has set the key to -1.
  connect(view, &QPushButton::clicked, this, [this] {
    IQVCollaborationHost *host = QVCollaborationHost();
    if (host && fNAKey >= 0)
      host->OpenContact(fNAKey, QString(), -1);
  });
  connect(spell, &QPushButton::clicked, this, [this] { frmNote->SpellCheck(); });
  // A cancelled pick stops at the first condition and gives no message; the error appears just
  // when a picked contact could not be linked.
  connect(btnSelectNewContact, &QPushButton::clicked, this, [this] {
    int key = -1;
    if (PickContact(key, pckAllContacts, true) && !LinkContact(key))
      QVMessageDlg(tr("An error has occurred linking the specified contact."), TQVMsgDlgType::mtError, {mrOk});
  });
  // -1 stands for no contact here, and Values() passes it on as such.
  connect(remove, &QPushButton::clicked, this, [this] {
    lblStatus->clear();
    fNAKey = -1;
  });
}

// The key, name and status are taken over after the contact has been read and found to have a
// display name. Linking a plain contact also drops an opportunity linked before.
bool TfrmScheduleEvent::LinkContact(int aNAKey)
{
  if (!fDataFiller || aNAKey < 0)
    return false;
  // The contact already linked stays as it is, with its loaded records.
  int current = fNAKey;
  // The call gets a copy of the current key, so fNAKey keeps its value if linking fails.
  QString status;
  if (!TEvents::InitFormForContact(fDataFiller, current, aNAKey, fContact, status) || !fContact ||
      fContact->DisplayName().isEmpty())
    return false;
  fNAKey = aNAKey;
  fOOKey = -1;
  // A project gives an empty contact name, and the texts built from fContactName then go without
  // one.
  fContactName = fContact->ConType() == ctProject ? QString() : fContact->DisplayName();
  lblStatus->setText(status);
  // Called last, because the call-back windows read fContact, and one of them fContactName, to
  // fill the phone box and the subject.
  contactLinked();
  return true;
}

// Description and contact are both read before a member changes, so a false answer leaves the
// former link whole. contactLinked() is not called: the openers of call-backs pass no opportunity
// key, so the phone list is not needed on this path.
bool TfrmScheduleEvent::LinkOpportunity(int aNAKey, int aOOKey)
{
  if (!fDataFiller || aNAKey < 0 || aOOKey < 0)
    return false;
  const QString desc = TQVUtils::GenerateOppDesc(fDataFiller, aOOKey);
  if (desc.isEmpty())
    return false;
  std::unique_ptr<TQVContactData> contact = fDataFiller->FillContactDataByKey(aNAKey, TQVFillOptionsSet(), 0, 0);
  if (!contact)
    return false;
  fContact = std::move(contact);
  fNAKey = aNAKey;
  fOOKey = aOOKey;
  fContactName = fContact->DisplayName();
  lblStatus->setText(TQVScheduleEvent::OppStatusText(desc, fContactName));
  return true;
}

// aTask must not be null. It replaces the keys, name and status set by linking, so showExisting()
// links first and loads afterwards.
void TfrmScheduleEvent::LoadTask(const std::shared_ptr<TQVTask> &aTask)
{
  // Holding the task makes a later Post() work on this item and lets showEvent() register it, so
  // it has to be set before the window is shown.
  fTask = aTask;
  TQVEventFormValues v;
  TQVScheduleEvent::LoadTask(*aTask, v);
  fNAKey = v.NAKey;
  fOOKey = v.OOKey;
  fContactName = v.ContactName;
  // Setting the start may run StartDateChange, which is given the due box too. The due date goes
  // in second so that the stored one stands. An item without a valid due date shows its start date
  // in both boxes.
  dtStart->setDate(v.StartDate);
  if (dtDue)
    dtDue->setDate(v.DueDate.isValid() ? v.DueDate : v.StartDate);
  // Start before end for the same reason: the start's handler is given tmEnd, and the stored end
  // must be the last word.
  if (tmStart) {
    tmStart->setTime(v.StartTime);
    tmEnd->setTime(v.EndTime);
  }
  cbPriority->setCurrentText(v.Priority);
  if (edPlace)
    edPlace->setText(v.Place);
  // This must come before the subject. In a type 15 window a new phone text rewrites the subject,
  // and the stored subject set below then replaces it.
  if (cbPhone)
    cbPhone->setEditText(v.Phone);
  pedSubject->setEditText(v.Subject);
  // The formatted note wins when there is one; the plain text is the fallback.
  if (v.RtfNote.isEmpty())
    frmNote->SetText(v.Note);
  else
    frmNote->SetRTF(v.RtfNote);
  // An existing item stays with the contact its row belongs to.
  btnSelectNewContact->hide();
  lblStatus->setText(v.ContactInfo);
  if (chkCompleted)
    chkCompleted->setChecked(v.Completed);
  btnPost->setText(tr("&Save"));
  // An existing call-back can be dialled from here.
  if (fTaskType == 15 && QVCollaborationHost() && !findChild<QPushButton *>(QStringLiteral("btnPlaceCall"))) {
    // The search by object name keeps a second load from adding a second button. Position 2 puts
    // it after "View" and "Remove".
    auto *place = new QPushButton(tr("Place Ca&ll"), this);
    place->setObjectName(QStringLiteral("btnPlaceCall"));
    fButtons->insertWidget(2, place);
    connect(place, &QPushButton::clicked, this,
            [this] {
              // The host is asked for again at the click, as the one tested when the button was
              // made may be gone.
              if (IQVCollaborationHost *host = QVCollaborationHost())
                host->PlaceCall(fNAKey, cbPhone->currentText());
            });
  }
}

// Boxes this window does not have leave their fields at the defaults of TQVEventFormValues. The
// task type is the window's own and not read from the loaded task, and the contact information is
// the text shown in the status line.
TQVEventFormValues TfrmScheduleEvent::Values() const
{
  TQVEventFormValues v;
  v.TaskType = fTaskType;
  v.Subject = pedSubject->currentText();
  v.Note = frmNote->Text();
  v.RtfNote = frmNote->RTF();
  v.Priority = cbPriority->currentText();
  v.StartDate = dtStart->date();
  if (dtDue)
    v.DueDate = dtDue->date();
  if (tmStart) {
    v.StartTime = tmStart->time();
    v.EndTime = tmEnd->time();
  }
  if (edPlace)
    v.Place = edPlace->text();
  if (cbPhone)
    v.Phone = cbPhone->currentText();
  if (chkCompleted)
    v.Completed = chkCompleted->isChecked();
  v.ContactName = fContactName;
  v.ContactInfo = lblStatus->text();
  v.NAKey = fNAKey;
  v.OOKey = fOOKey;
  return v;
}

// The store calls work on a local pointer, null for a new item, and fTask takes it over after
// success. A window that failed to store a new item therefore still counts as new at the next try.
bool TfrmScheduleEvent::Post()
{
  QString error;
  std::shared_ptr<TQVTask> task = fTask;
  setCursor(Qt::WaitCursor);
  bool ok;
  if (edRecipient) {
    ok = TQVScheduleEvent::Assign(fDataFiller, Values(), QVRecipientEntries(edRecipient), task, error);
  } else {
    ok = TQVScheduleEvent::Post(fDataFiller, Values(), task, error);
  }
  // Reset before any message, so that the window does not keep the wait cursor while the user
  // reads it.
  unsetCursor();
  if (!ok) {
    QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
    return false;
  }
  fTask = task;
  return true;
}

// The close is not refused and nothing is asked, so Cancel and Escape drop unsaved entries. The
// size and place are stored at this point because the window is deleted afterwards.
void TfrmScheduleEvent::closeEvent(QCloseEvent *aEvent)
{
  QVStoreFormGeometry(*fRegRdr, this);
  QWidget::closeEvent(aEvent);
}

// A new item has no task at its first show and is not entered. This runs at each show, and
// QVRegisterOpenItem() lets a repeated call pass without effect.
void TfrmScheduleEvent::showEvent(QShowEvent *aEvent)
{
  // An existing item is entered in the open items once it is on screen.
  if (fTask)
    QVRegisterOpenItem(fTask->GwMsgId, this);
  QWidget::showEvent(aEvent);
}

// The last two numbers are the height and then the width, in that order, here and in the
// constructors below.
TfrmScheduleTask::TfrmScheduleTask(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 1, tr("Schedule a Task"), QStringLiteral("frmScheduleTask"), 377, 506)
{
}

TfrmScheduleAppt::TfrmScheduleAppt(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 11, tr("Schedule an Appointment"), QStringLiteral("frmScheduleAppt"), 383, 527)
{
}

// Type 15 brings the phone box and the subject that follows it.
TfrmScheduleCallback::TfrmScheduleCallback(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 15, tr("Schedule a Call Back"), QStringLiteral("frmScheduleCallBack"), 357, 528)
{
}

// Type 3 has a due date like a task but no "Completed" box, and its view button speaks of a
// contact instead of a record.
TfrmNoteReminder::TfrmNoteReminder(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 3, tr("Note / Reminder"), QStringLiteral("frmNoteReminder"), 316, 522)
{
}

TfrmAssignTask::TfrmAssignTask(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 4, tr("Assign a Task"), QStringLiteral("frmAssignTask"), 316, 533)
{
}

TfrmAssignAppt::TfrmAssignAppt(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 12, tr("Assign an Appointment"), QStringLiteral("frmAssignAppt"), 368, 541)
{
}

// Type 16 has both the phone box and the recipients; its subject is left to the user.
TfrmAssignCallback::TfrmAssignCallback(TQVDBDataFiller *aDataFiller)
    : TfrmScheduleEvent(aDataFiller, 16, tr("Assign a Call Back"), QStringLiteral("frmAssignCallBack"), 381, 537)
{
}

// To be called just in windows of type 15 or 16, since the others have no phone box. A contact
// without addresses fails the cast and leaves both lists empty. The company's phones join in for a
// person whose company record has been created.
void TfrmScheduleEvent::fillPhones()
{
  QStringList phones, companyPhones;
  if (auto *own = dynamic_cast<TQVContactWithAddresses *>(fContact.get())) {
    TCU::FillPhoneList(phones, own->Phones(), true);
    if (own->ConType() == ctPerson && own->IsCompanyCreated() && own->Company())
      TCU::FillPhoneList(companyPhones, own->Company()->Phones(), true);
  }
  cbPhone->clear();
  cbPhone->addItems(TQVScheduleEvent::CallbackPhoneList(phones, companyPhones));
  // An empty list selects nothing (-1), otherwise the first phone is chosen.
  cbPhone->setCurrentIndex(cbPhone->count() > 0 ? 0 : -1);
}

void TfrmScheduleCallback::contactLinked()
{
  fillPhones();
  // Set outright and not left to the phone signal: if the box was empty and stays empty, no signal
  // comes and the subject would keep the former contact's name.
  pedSubject->setEditText(TQVScheduleEvent::CallbackSubject(fContactName, cbPhone->currentText()));
}

TQVDBDataFiller *QVCollaborationFiller()
{
  const TQVCollaboration *c = TQVCollaboration::Current();
  return c ? c->DataFiller() : nullptr;
}

// No filler or a negative key counts as a missing right and brings the same message. Since the
// user has been told when this answers false, callers end without a message of their own.
bool QVHasContactRight(TQVDBDataFiller *aFiller, int aNAKey, bool aModify)
{
  const int right = aModify ? QVRightModify : QVRightRead;
  if (aFiller && aNAKey >= 0 && (aFiller->ItemRights(QStringLiteral("QV_NAME"), aNAKey) & right))
    return true;
  QVMessageDlg(aModify ? TQVScheduleEvent::ModifyRightText(QVCreatorName())
                       : TQVScheduleEvent::ReadRightText(QVCreatorName()),
               TQVMsgDlgType::mtWarning, {mrOk});
  return false;
}

void QVRegisterOpenItem(const QString &aMsgId, QWidget *aWindow)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  // A window shown again is entered once: each entry takes itself out
  // again when the window goes.
  if (aMsgId.isEmpty() || !aWindow || !host || aWindow->property("qvOpenItem").toBool())
    return;
  aWindow->setProperty("qvOpenItem", true);
  host->AddOpenItem(aMsgId, aWindow);
  // The id is captured by value because the item may be gone when the window is destroyed. The
  // host is looked up anew for the same reason.
  QObject::connect(aWindow, &QObject::destroyed, [aMsgId] {
    if (IQVCollaborationHost *now = QVCollaborationHost())
      now->RemoveOpenItem(aMsgId);
  });
}

// A null task, an empty id or a missing host answers false, and the caller goes on to open a
// window.
bool QVBringOpenItemForward(const std::shared_ptr<TQVTask> &aTask)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  return aTask && !aTask->GwMsgId.isEmpty() && host && host->FindOpenItem(aTask->GwMsgId);
}

namespace {

void linkError()
{
  QVMessageDlg(TfrmScheduleEvent::tr("An error has occurred linking the specified contact."), TQVMsgDlgType::mtError,
               {mrOk});
}

// Answers true on all paths, as the user sees either the window or a message. A key of 0 or more
// links the opportunity, -1 the contact alone.
template <class TForm> bool showNew(int aNAKey, int aOOKey = -1)
{
  TQVDBDataFiller *filler = QVCollaborationFiller();
  if (!QVHasContactRight(filler, aNAKey, true))
    return true;
  auto *form = new TForm(filler);
  if (!(aOOKey >= 0 ? form->LinkOpportunity(aNAKey, aOOKey) : form->LinkContact(aNAKey))) {
    // The form has not been shown, so no close will free it and it is deleted by hand.
    delete form;
    linkError();
    return true;
  }
  form->show();
  form->activateWindow();
  return true;
}

// False is answered for a null task alone. An open window is looked for first, which spares a
// second window for the same item. Reading needs the view right, whereas a new item needs the
// modify right.
template <class TForm> bool showExisting(const std::shared_ptr<TQVTask> &aTask)
{
  TQVDBDataFiller *filler = QVCollaborationFiller();
  if (!aTask)
    return false;
  if (QVBringOpenItemForward(aTask))
    return true;
  const int naKey = TQVScheduleEvent::KeyOf(aTask->NAKey());
  if (!QVHasContactRight(filler, naKey, false))
    return true;
  auto *form = new TForm(filler);
  // Call-backs carry no opportunity, whatever their key says.
  const int type = aTask->TaskType();
  const int ooKey = type == 15 || type == 16 ? -1 : TQVScheduleEvent::KeyOf(aTask->RRFKey());
  if (!(ooKey >= 0 ? form->LinkOpportunity(naKey, ooKey) : form->LinkContact(naKey))) {
    delete form;
    linkError();
    return true;
  }
  // After the link, whose keys and status it replaces, and before show(), whose event needs the
  // task.
  form->LoadTask(aTask);
  form->show();
  form->activateWindow();
  return true;
}

} // namespace

bool ShowScheduleTaskWindow(int aNAKey, int aOOKey)
{
  return showNew<TfrmScheduleTask>(aNAKey, aOOKey);
}

bool ShowScheduleApptWindow(int aNAKey, int aOOKey)
{
  return showNew<TfrmScheduleAppt>(aNAKey, aOOKey);
}

// A call-back takes no opportunity, so the default of -1 leads to LinkContact() and thereby to the
// phone list.
bool ShowScheduleCallbackWindow(int aNAKey)
{
  return showNew<TfrmScheduleCallback>(aNAKey);
}

bool OpenScheduledTaskWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return showExisting<TfrmScheduleTask>(aTask);
}

bool OpenScheduledApptWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return showExisting<TfrmScheduleAppt>(aTask);
}

bool OpenScheduledCallbackWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return showExisting<TfrmScheduleCallback>(aTask);
}

bool ShowAssignTaskWindow(int aNAKey, int aOOKey)
{
  return showNew<TfrmAssignTask>(aNAKey, aOOKey);
}

bool ShowAssignApptWindow(int aNAKey, int aOOKey)
{
  return showNew<TfrmAssignAppt>(aNAKey, aOOKey);
}

bool ShowAssignCallbackWindow(int aNAKey)
{
  return showNew<TfrmAssignCallback>(aNAKey);
}

bool ShowNoteReminderWindow(int aNAKey)
{
  return showNew<TfrmNoteReminder>(aNAKey);
}

// The note window is used whatever the task's own type, and Values() then reports type 3.
bool ShowNoteForTaskWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return showExisting<TfrmNoteReminder>(aTask);
}

// Received items go through ShowReceivedItem with their own forms; showExisting() serves the
// windows built on TfrmScheduleEvent.
bool ShowReceivedTaskWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return ShowReceivedItem<TfrmReceiveTask>(aTask);
}

bool ShowReceivedApptWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return ShowReceivedItem<TfrmReceiveAppt>(aTask);
}

bool ShowReceivedCallbackWindow(const std::shared_ptr<TQVTask> &aTask)
{
  return ShowReceivedItem<TfrmReceiveCallback>(aTask);
}
