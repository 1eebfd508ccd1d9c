/*
 * Builds and runs the phone message window, which either composes a message about a caller or
 * shows a received one read-only. A new window starts in create mode: LinkCaller reads the contact
 * and fills the caller and phone list, a change of phone rewrites the note, and Values gathers the
 * fields for Send and Print. LoadMessage turns the same widgets to view mode by clearing
 * fCreateMode, which the phone, value and close handling test. The openers at the end check the
 * right to the contact and return true even when no window could be shown.
 */
#include "WhileOutWindow.h"
#include "IQVCollaborationHost.h"

#include "CU.h"
#include "Events.h"
#include "FormGeometry.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "RichEditor.h"
#include "ScheduleEvent.h"
#include "ScheduleWindows.h"
#include "VZFormRegRdr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// The creation time is taken once here, so the note text and the sent message carry the same time
// however long the window stays open.
TfrmWhileOut::TfrmWhileOut(TQVDBDataFiller *aDataFiller)
    : QWidget(nullptr, Qt::Window), fDataFiller(aDataFiller), fCreateDate(QDateTime::currentDateTime()),
      fRegRdr(std::make_unique<TQVEventFormRegRdr>(QStringLiteral("frmWhileOut"), 471, 619))
{
  // Closing deletes the object, so it must live on the heap; the history opener switches this off
  // because it reads the form after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmWhileOut"));
  setWindowTitle(tr("While you were out"));
  build();
  QVRestoreFormGeometry(*fRegRdr, this);
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full types.
TfrmWhileOut::~TfrmWhileOut() = default;

void TfrmWhileOut::build()
{
  QVBoxLayout *layout = nullptr;
  QFormLayout *form = QVEventWindowForm(this, tr("While You Were Out"), layout);
  gwncc = QVRecipientField(this);
  edFrom = new QLineEdit(this);
  edFrom->setObjectName(QStringLiteral("edFrom"));
  edFrom->setReadOnly(true);
  edFrom->hide();
  auto *to = new QHBoxLayout;
  // The recipient field and edFrom share one row; edFrom stays hidden until LoadMessage swaps the
  // two.
  to->addWidget(gwncc);
  to->addWidget(edFrom);
  lblTo = new QLabel(tr("&To:"), this);
  lblTo->setBuddy(gwncc);
  form->addRow(lblTo, to);

  // A field with its button beside it; the label's access key reaches the field.
  const auto addRowWithButton = [&](const QString &aLabel, QWidget *aField, QPushButton *aButton) {
    auto *row = new QHBoxLayout;
    row->addWidget(aField, 1);
    row->addWidget(aButton);
    auto *label = new QLabel(aLabel, this);
    label->setBuddy(aField);
    form->addRow(label, row);
  };
  edCaller = new QLineEdit(this);
  edCaller->setObjectName(QStringLiteral("edCaller"));
  edCaller->setReadOnly(true);
  btnSelectNewCaller = new QPushButton(tr("Select C&aller"), this);
  addRowWithButton(tr("Ca&ller:"), edCaller, btnSelectNewCaller);

  pedPhone = new QComboBox(this);
  pedPhone->setObjectName(QStringLiteral("pedPhone"));
  // Editable so that a number missing from the contact can be typed; LoadMessage also needs it, as
  // setEditText has no effect on a combo box without an edit line.
  pedPhone->setEditable(true);
  btnAddPhone = new QPushButton(tr("Add Pho&ne"), this);
  btnAddPhone->setObjectName(QStringLiteral("btnAddPhone"));
  addRowWithButton(tr("P&hone:"), pedPhone, btnAddPhone);
  pedPriority = new QComboBox(this);
  pedPriority->setObjectName(QStringLiteral("pedPriority"));
  pedPriority->addItems(TQVWhileOut::Priorities());
  pedPriority->setCurrentIndex(1);
  form->addRow(tr("P&riority:"), pedPriority);

  auto *boxes = new QGridLayout;
  // The order must follow TQVWhileOutBox, since the same index picks the object name, the caption
  // and the value in Boxes.
  const char *const names[wobCount] = {"cedTelephoned", "cedWillCallAgain",    "cedWantsToSeeYou", "cedUrgent",
                                       "cedPleaseCall", "cedReturnedYourCall", "cedCameToSeeYou"};
  for (int i = 0; i < wobCount; ++i) {
    fBoxes[i] = new QCheckBox(TQVWhileOut::BoxCaption(TQVWhileOutBox(i)), this);
    fBoxes[i]->setObjectName(QLatin1String(names[i]));
    // Four boxes to a row: index 5 goes to row 1, column 1.
    boxes->addWidget(fBoxes[i], i / 4, i % 4);
  }
  layout->addLayout(boxes);
  frmNote = new TfrmRichEditor(this);
  frmNote->setObjectName(QStringLiteral("frmNote"));
  layout->addWidget(frmNote, 1);

  auto *buttons = new QHBoxLayout;
  btnSend = new QPushButton(tr("Sen&d"), this);
  btnSend->setObjectName(QStringLiteral("btnSend"));
  auto *open = new QPushButton(tr("&Open Contact"), this);
  auto *print = new QPushButton(tr("&Print"), this);
  auto *btnClose = new QPushButton(tr("&Close"), this);
  buttons->addWidget(btnSend);
  buttons->addWidget(open);
  buttons->addWidget(print);
  btnSpellCheck = new QPushButton(tr("Sp&ell Check"), this);
  buttons->addWidget(btnSpellCheck);
  btnReturnCall = new QPushButton(tr("Re&turn Call"), this);
  btnReturnCall->hide();
  buttons->addWidget(btnReturnCall);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);

  // Fires on typing as well as on choosing from the list, so the note follows each change of the
  // number.
  connect(pedPhone, &QComboBox::currentTextChanged, this, &TfrmWhileOut::phoneChosen);
  // A failed send leaves the window open with its input; a successful one has set fSent, so
  // closing asks nothing.
  connect(btnSend, &QPushButton::clicked, this, [this] {
    if (Send())
      close();
  });
  connect(open, &QPushButton::clicked, this, [this] {
    IQVCollaborationHost *host = QVCollaborationHost();
    if (host && fNAKey > 0)
      host->OpenContact(fNAKey, QString(), -1);
  });
  connect(print, &QPushButton::clicked, this, &TfrmWhileOut::Print);
  connect(btnSpellCheck, &QPushButton::clicked, this, [this] { frmNote->SpellCheck(); });
  connect(btnReturnCall, &QPushButton::clicked, this, [this] {
    if (IQVCollaborationHost *host = QVCollaborationHost(); host && fNAKey >= 0)
      host->PlaceCall(fNAKey, pedPhone->currentText());
  });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(btnAddPhone, &QPushButton::clicked, this, &TfrmWhileOut::AddPhone);
  connect(btnSelectNewCaller, &QPushButton::clicked, this, [this] {
    int key = -1;
    if (!PickContact(key, pckAllContacts, true))
      return;
    // The key is cleared so that LinkCaller reads the contact even if the same one is picked
    // again. On failure only the key needs restoring, because LinkCaller changes no field before
    // its checks pass.
    const int previous = fNAKey;
    fNAKey = -1;
    if (!LinkCaller(key)) {
      fNAKey = previous;
      QVMessageDlg(tr("An error has occurred linking the specified contact."), TQVMsgDlgType::mtError, {mrOk});
    }
  });
  // Goes through close(), so Escape meets the same question as the Close button.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}

void TfrmWhileOut::AddPhone()
{
  // The host is asked last, so it is reached only in create mode with a linked caller.
  if (!fCreateMode || fNAKey < 0 || !QVListsHostOrNone().ShowAddNewPhone(fNAKey))
    return;
  // The caller is read again so the list holds the new phone, which is
  // then chosen (the last entry when it cannot be told apart).
  QStringList before;
  for (int i = 0; i < pedPhone->count(); ++i)
    before << pedPhone->itemText(i);
  const int key = fNAKey;
  // Both are cleared because LinkCaller returns at once for a key whose contact is already loaded,
  // which would leave the old phone list in place.
  fContact.reset();
  fNAKey = -1;
  if (!LinkCaller(key)) {
    fNAKey = key;
    return;
  }
  // The first entry not listed before wins: with A, B before and A, C, B after, index 1 is chosen.
  // An empty list gives -1, which selects nothing.
  int chosen = pedPhone->count() - 1;
  for (int i = 0; i < pedPhone->count(); ++i)
    if (!before.contains(pedPhone->itemText(i))) {
      chosen = i;
      break;
    }
  pedPhone->setCurrentIndex(chosen);
}

// Fills the caller, company and phones from the contact. Members and widgets change only after all
// checks pass, so a false result leaves the earlier caller as it was.
bool TfrmWhileOut::LinkCaller(int aNAKey)
{
  if (aNAKey == fNAKey && fContact)
    return true;
  if (!fDataFiller || aNAKey < 0)
    return false;
  setCursor(Qt::WaitCursor);
  std::unique_ptr<TQVContactData> contact =
      fDataFiller->FillContactDataByKey(aNAKey, TQVFillOptionsSet(foPhone | foCompany), 0, 0);
  unsetCursor();
  // The cast of a null pointer is null, so a failed read and an unsuitable kind of contact are
  // both refused here.
  auto *own = dynamic_cast<TQVContactWithAddresses *>(contact.get());
  if (!own || (own->ConType() != ctPerson && own->ConType() != ctCompany) || own->DisplayName().isEmpty())
    return false;
  // The move hands over ownership without relocating the object, so own stays valid below.
  fContact = std::move(contact);
  fNAKey = aNAKey;
  QStringList phones, companyPhones;
  TCU::FillPhoneList(phones, own->Phones(), true);
  fCallerCompany.clear();
  if (own->ConType() == ctPerson) {
    // Only a person brings a company; for a company contact both the company name and its phone
    // list stay empty.
    if (own->IsCompanyCreated() && own->Company()) {
      fCallerCompany = own->Company()->DisplayName();
      TCU::FillPhoneList(companyPhones, own->Company()->Phones(), true);
    }
    edCaller->setText(TQVWhileOut::CallerText(own->DisplayName(), fCallerCompany));
  } else {
    edCaller->setText(own->DisplayName());
  }
  pedPhone->clear();
  pedPhone->addItems(TQVScheduleEvent::CallbackPhoneList(phones, companyPhones));
  pedPhone->setCurrentIndex(pedPhone->count() > 0 ? 0 : -1);
  // Called directly so the note is written without relying on a signal from the combo box; with no
  // phones the text is empty and the note stays.
  phoneChosen(pedPhone->currentText());
  return true;
}

// Replaces the whole note with the text for the chosen phone. Received messages, an empty phone
// and the separator entry leave it alone.
void TfrmWhileOut::phoneChosen(const QString &aPhone)
{
  if (fCreateMode && !aPhone.isEmpty() && aPhone != TQVScheduleEvent::PhoneSeparator())
    frmNote->SetText(TQVWhileOut::CalledNote(fCreateDate, aPhone));
}

bool TfrmWhileOut::LoadMessage(const TGWApiMessagePtr &aMessage)
{
  TQVWhileOutValues v;
  if (!TQVWhileOut::Load(aMessage, v))
    return false;
  // Cleared before the phone is set below, so that the change of text does not make phoneChosen
  // write a note.
  fCreateMode = false;
  fGWMsgID = aMessage->MessageId();
  fNAKey = v.NAKey;
  edCaller->setText(v.Caller);
  edFrom->setText(v.From);
  pedPhone->clear();
  pedPhone->setEditText(v.Phone);
  pedPriority->setCurrentIndex(v.PriorityIndex);
  for (int i = 0; i < wobCount; ++i)
    fBoxes[i]->setChecked(v.Boxes[i]);
  // Kept as received for Values; when it is empty the plain note is shown instead.
  fReceivedRtf = v.RtfNote;
  if (v.RtfNote.isEmpty())
    frmNote->SetText(v.Note);
  else
    frmNote->SetRTF(v.RtfNote);
  lblTo->setText(tr("&From"));
  lblTo->setBuddy(edFrom);
  gwncc->hide();
  edFrom->show();
  btnSelectNewCaller->hide();
  btnAddPhone->hide();
  btnSend->hide();
  btnSpellCheck->hide();
  // The call is placed by the program's call window.
  btnReturnCall->setVisible(QVCollaborationHost() != nullptr);
  // Combo boxes and check boxes have no read-only state, so they are disabled.
  pedPhone->setEnabled(false);
  pedPriority->setEnabled(false);
  for (QCheckBox *box : fBoxes)
    box->setEnabled(false);
  frmNote->SetReadOnly(true);
  return true;
}

// Takes a snapshot of the widgets in either mode. LoadMessage sets no caller company, so for a
// received message that field is empty.
TQVWhileOutValues TfrmWhileOut::Values() const
{
  TQVWhileOutValues v;
  v.NAKey = fNAKey;
  v.Caller = edCaller->text();
  v.CallerCompany = fCallerCompany;
  v.Phone = pedPhone->currentText();
  v.PriorityIndex = pedPriority->currentIndex();
  for (int i = 0; i < wobCount; ++i)
    v.Boxes[i] = fBoxes[i]->isChecked();
  v.Note = frmNote->Text();
  // A received note is handed on as it came, not as the editor writes it.
  v.RtfNote = fCreateMode ? frmNote->RTF() : fReceivedRtf;
  v.From = edFrom->text();
  return v;
}

// Empty in create mode, because only LoadMessage fills edFrom.
QString TfrmWhileOut::Sender() const
{
  return edFrom->text();
}

bool TfrmWhileOut::Send()
{
  QString id, error;
  setCursor(Qt::WaitCursor);
  const bool ok = TQVWhileOut::Send(fDataFiller, Values(), QVRecipientEntries(gwncc), fCreateDate, id, error);
  unsetCursor();
  if (!ok) {
    QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
    return false;
  }
  // Set before any message box, so that a close from here on no longer asks about cancelling.
  fSent = true;
  fGWMsgID = id;
  // A send can succeed and still bring a text; it is shown as a warning, but the result stays
  // true.
  if (!error.isEmpty())
    QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
  return true;
}

void TfrmWhileOut::Print()
{
  if (QVMessageDlg(tr("Quorvane is about to print the Called While you were out Information.  Are you sure you want "
                      "to continue?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  // A temporary editor holds the printed lines, so the note on screen is not touched.
  TfrmRichEditor editor;
  editor.SetText(TQVWhileOut::PrintLines(Values()).join(QLatin1Char('\n')));
  editor.Print(tr("Quorvane Phone Message"));
}

void TfrmWhileOut::closeEvent(QCloseEvent *aEvent)
{
  // Asks only for an unsent new message with some content. A note of blanks counts as empty, but a
  // linked caller alone is enough to ask.
  if (fCreateMode && !fSent &&
      !(frmNote->Text().trimmed().isEmpty() && edCaller->text().isEmpty() && pedPhone->currentText().isEmpty()) &&
      QVMessageDlg(tr("Do you want to cancel this phone message?"), TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) !=
          mrYes) {
    aEvent->ignore();
    return;
  }
  QVStoreFormGeometry(*fRegRdr, this);
  QWidget::closeEvent(aEvent);
  // Emitted last and only for an accepted close, since the history opener waits for it and then
  // deletes the form.
  Q_EMIT Closed();
}

// ------------------------------------------------------------------ openers

bool ShowWhileOutWindow(int aNAKey)
{
  TQVDBDataFiller *filler = QVCollaborationFiller();
  if (!QVHasContactRight(filler, aNAKey, true))
    return true;
  auto *form = new TfrmWhileOut(filler);
  if (!form->LinkCaller(aNAKey)) {
    // Deleted directly because the window was never shown, so no close event runs and no question
    // appears.
    delete form;
    QVMessageDlg(TfrmWhileOut::tr("An error has occurred linking the specified contact."), TQVMsgDlgType::mtError,
                 {mrOk});
    return true;
  }
  form->show();
  form->activateWindow();
  return true;
}

namespace {

// Returns a filled window the caller must show or delete, or null, with the form freed. The right
// is checked after loading because the contact key comes from the message.
TfrmWhileOut *loadReceived(const TGWApiMessagePtr &aMessage)
{
  TQVDBDataFiller *filler = QVCollaborationFiller();
  auto form = std::make_unique<TfrmWhileOut>(filler);
  if (!form->LoadMessage(aMessage))
    return nullptr;
  if (!QVHasContactRight(filler, form->Values().NAKey, false))
    return nullptr;
  return form.release();
}

QString unableText()
{
  return TfrmWhileOut::tr("Quorvane was unable to access the original event.  ") +
         TfrmWhileOut::tr("You may not have sufficient access rights or it was deleted.");
}

} // namespace

bool ShowWhileOutMessageWindow(const QString &aMsgId)
{
  // A message the host finds already open gets no second window.
  if (IQVCollaborationHost *host = QVCollaborationHost(); host && host->FindOpenItem(aMsgId))
    return true;
  TGWApiMessagePtr message = TGW::GetGWMessage(aMsgId);
  if (!message) {
    QVMessageDlg(unableText(), TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  TfrmWhileOut *form = loadReceived(message);
  if (!form)
    return true;
  QVRegisterOpenItem(aMsgId, form);
  form->show();
  form->activateWindow();
  return true;
}

bool ShowWhileOutForHistoryWindow(int aHIKey)
{
  TQVDBDataFiller *filler = QVCollaborationFiller();
  int naKey = -1;
  QString msgInfo;
  if (!TQVWhileOut::HistoryMessage(filler, aHIKey, naKey, msgInfo)) {
    QVMessageDlg(unableText(), TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  if (!QVHasContactRight(filler, naKey, false))
    return true;
  // A history without a message id is treated like a message that could not be fetched.
  TGWApiMessagePtr message = msgInfo.isEmpty() ? nullptr : TGW::GetGWMessage(msgInfo);
  if (!message) {
    QVMessageDlg(unableText(), TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  TfrmWhileOut *form = loadReceived(message);
  if (!form)
    return true;
  // Shown while the history waits; its note follows the message only for a
  // user who may change the contact, and only when it differs.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // Connected before the window is shown, so the loop cannot miss the signal that ends it.
  QObject::connect(form, &TfrmWhileOut::Closed, &loop, &QEventLoop::quit);
  form->show();
  form->activateWindow();
  loop.exec();
  // A message without a note of its own gives the history nothing to take.
  const QString rtf = form->Values().RtfNote;
  // The note was copied out above, as the form is gone from here on.
  delete form;
  if (!rtf.isEmpty())
    TQVWhileOut::SaveNoteBack(filler, aHIKey, rtf);
  return true;
}
