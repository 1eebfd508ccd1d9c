/*
 * Shows one received mail and lets the user open or save its attachments, follow its contact links
 * or delete it. Load reads the mail into Message and Fill copies it into the widgets; the menu
 * entries keep only a position, which ChooseAttachment and OpenLink look up in Message when
 * clicked. Decisions such as captions, clean file names and what may be opened come from
 * TReceiveEmailCore, while this code does the asking and the reporting. Load has to come before
 * the buttons have anything to work on.
 */
#include "ReceiveEmail.h"
#include "IQVCollaborationHost.h"

#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "MailWindowParts.h"
#include "QVPrompts.h"
#include "Records.h"
#include "RichEditor.h"
#include "FormGeometry.h"
#include "VZFormRegRdr.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmReceiveEmail::TfrmReceiveEmail(TQVDBDataFiller *aFiller, QWidget *aParent) : QWidget(aParent), fFiller(aFiller)
{
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Receive Email"));
  {
    // The reader lives just for this block; closeEvent makes another one to store the geometry
    // again.
    TReceiveEmailRegRdr regRdr;
    QVRestoreFormGeometry(regRdr, this);
  }

  auto *buttons = new QHBoxLayout;
  btnAttachments = QVMenuButton(tr("Attac&hments"), this);
  btnSaveAll = new QPushButton(tr("&Save All files"), this);
  btnLinks = QVMenuButton(tr("Quorvane &Links"), this);
  btnOpenAllLinks = new QPushButton(tr("&Open All Links"), this);
  btnDelete = new QPushButton(tr("&Delete"), this);
  btnClose = new QPushButton(tr("&Close"), this);
  for (QWidget *w : {static_cast<QWidget *>(btnAttachments), static_cast<QWidget *>(btnSaveAll),
                     static_cast<QWidget *>(btnLinks), static_cast<QWidget *>(btnOpenAllLinks),
                     static_cast<QWidget *>(btnDelete), static_cast<QWidget *>(btnClose)})
    buttons->addWidget(w);
  buttons->addStretch();

  edFrom = new QLineEdit(this);
  edFrom->setReadOnly(true);
  lbRecipients = new QListWidget(this);
  lbRecipients->setMaximumHeight(70);
  edSubject = new QLineEdit(this);
  edSubject->setReadOnly(true);
  frmBody = new TfrmRichEditor(this);
  frmBody->SetReadOnly(true);
  auto *form = new QFormLayout;
  form->addRow(tr("From:"), edFrom);
  form->addRow(tr("Recipients:"), lbRecipients);
  form->addRow(tr("Subject:"), edSubject);
  QVLayOutMailWindow(this, buttons, form, frmBody, StatusPanels);

  connect(btnSaveAll, &QPushButton::clicked, this, &TfrmReceiveEmail::SaveAll);
  // Each link goes through OpenLink, so the database and contact checks run separately for every
  // one of them.
  connect(btnOpenAllLinks, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < Message.LinksList.size(); ++i)
      OpenLink(i);
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    // MailObject can be empty, for instance when no message was loaded. An exception from Delete
    // ends here rather than leaving a Qt slot, and the window closes in either case.
    if (Message.MailObject) {
      try {
        Message.MailObject->Delete();
      } catch (...) {
      }
    }
    close();
  });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

bool TfrmReceiveEmail::Load(const QString &aMsgId)
{
  // Fill runs after a successful read only; on failure the user is told and the widgets stay as
  // the constructor left them.
  if (!Message.GetMessage(aMsgId)) {
    QVMessageDlg(tr("The message was unavailable, either because it has been deleted or because you do not have "
                    "GroupWise rights to view it."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return false;
  }
  Fill();
  return true;
}

// Meant to run once per window: the recipients and both menus are appended to, not cleared first,
// so a second call would list everything twice.
void TfrmReceiveEmail::Fill()
{
  edFrom->setText(Message.FromText.isEmpty() ? Message.Sender : Message.FromText);
  edSubject->setText(Message.Subject);
  // The formatted body wins; the plain text is used only when there is no RTF.
  if (!Message.RTFBodyText.isEmpty())
    frmBody->SetRTF(Message.RTFBodyText);
  else
    frmBody->SetText(Message.BodyText);
  lbRecipients->addItems(Message.RecipsList);
  if (lbRecipients->count() > 0)
    lbRecipients->setCurrentRow(0);

  QMenu *attach = btnAttachments->menu();
  // Without a mail object the count is 0, which leaves the menu empty and its button disabled.
  const int count = Message.MailObject ? int(Message.MailObject->Item().Attachments.size()) : 0;
  for (int i = 0; i < count; ++i) {
    const TQVMailAttachment &a = Message.MailObject->Item().Attachments.at(i);
    QAction *action = attach->addAction(a.DisplayName.isEmpty() ? a.FileName : a.DisplayName);
    // The action captures the position by value, not the reference to the attachment, so nothing
    // in the closure can dangle when the loop moves on.
    connect(action, &QAction::triggered, this, [this, i] { ChooseAttachment(i); });
  }
  btnAttachments->setEnabled(count > 0);
  QMenu *links = btnLinks->menu();
  for (int i = 0; i < Message.LinksList.size(); ++i) {
    bool mayOpen = false;
    const QString caption =
        TReceiveEmailCore::LinkCaption(fFiller, TQVMailLink::Parse(Message.LinksList.at(i)), &mayOpen);
    QAction *action = links->addAction(caption);
    // A link that may not be opened still appears with its caption, but choosing it does nothing.
    if (mayOpen)
      connect(action, &QAction::triggered, this, [this, i] { OpenLink(i); });
  }
  btnLinks->setEnabled(!Message.LinksList.isEmpty());
  const QStringList texts = TReceiveEmailCore::StatusTexts(Message);
  QVSetStatusPanels(StatusPanels, texts);
}

// Fetches the attachment's data first, because both the runnable test and the later open or save
// need it; if it cannot be retrieved, the method ends without a message.
void TfrmReceiveEmail::ChooseAttachment(int aIndex)
{
  TQVMailAttachment a;
  if (!Message.RetrieveAttachment(aIndex, a))
    return;
  // The cleaned name serves the runnable test, the question, the viewer and the suggested save
  // name alike, so all of them judge and show the same one.
  const QString name = TReceiveEmailCore::CleanFileName(a.FileName.isEmpty() ? a.DisplayName : a.FileName);
  const bool mayOpen = !TReceiveEmailCore::IsRunnable(name, a.Data);
  const int choice = AskAttachmentAction(name, mayOpen, y(), x());
  bool ok = true;
  // mayOpen is tested again beside the answer, so opening does not depend on the dialog's disabled
  // button alone. An answer of 3 matches neither branch and leaves ok true, so cancelling reports
  // no error.
  if (choice == 0 && mayOpen) {
    // The desktop's viewer opens data files; programs never reach it.
    ok = TReceiveEmailCore::OpenAttachment(name, a.Data,
                                           [](const QUrl &aUrl) { return QDesktopServices::openUrl(aUrl); });
  } else if (choice == 1) {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Attachment"), name);
    if (path.isEmpty())
      return;
    ok = TReceiveEmailCore::SaveTo(path, a.Data);
  }
  if (!ok)
    QVMessageDlg(tr("Error accessing attachement \"%1\".").arg(name), TQVMsgDlgType::mtError, {mrOk});
}

// The database is checked before the key is used, since a contact key has meaning only in the
// database it was issued in.
void TfrmReceiveEmail::OpenLink(int aIndex)
{
  QString message;
  if (!TReceiveEmailCore::LinksOpenHere(QVRecords().CurrentDBName, Message.ZEBDbName, message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  bool mayOpen = false;
  // value() gives an empty string for a position outside the list, where at() would assert.
  const TQVMailLink link = TQVMailLink::Parse(Message.LinksList.value(aIndex));
  // Called for mayOpen only; the caption it returns is not needed here. The right is worked out
  // afresh on each click instead of being remembered from Fill.
  TReceiveEmailCore::LinkCaption(fFiller, link, &mayOpen);
  IQVCollaborationHost *host = QVCollaborationHost();
  if (mayOpen && host)
    host->OpenContact(link.NAKey, QString(), -1);
  else
    QVMessageDlg(tr("Unable to find the specified linked Contact."), TQVMsgDlgType::mtInformation, {mrOk});
}

void TfrmReceiveEmail::SaveAll()
{
  if (!Message.MailObject || Message.MailObject->Item().Attachments.isEmpty()) {
    QVMessageDlg(tr("There are no attachments to save."), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  const QString folder = QFileDialog::getExistingDirectory(this, tr("Save All files"));
  if (!folder.isEmpty())
    Message.SaveAllAttachments(folder);
}

void TfrmReceiveEmail::closeEvent(QCloseEvent *aEvent)
{
  TReceiveEmailRegRdr regRdr;
  QVStoreFormGeometry(regRdr, this);
  QWidget::closeEvent(aEvent);
}

void TfrmReceiveEmail::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

// ------------------------------------------------------------ attach confirm

TfrmAttachConfirm::TfrmAttachConfirm(const QString &aFileName, bool aMayOpen, QWidget *aParent) : QDialog(aParent)
{
  setWindowTitle(tr("Attach Confirm"));
  auto *layout = new QVBoxLayout(this);
  lblFile = new QLabel(aFileName, this);
  layout->addWidget(lblFile);
  rbSave = new QRadioButton(tr("Save it to disk"), this);
  rbOpen = new QRadioButton(tr("Open it"), this);
  // Set before the toggled connection is made; the button already reads Save, which matches this
  // choice.
  rbSave->setChecked(true);
  // A program, script or launcher is never handed to the desktop.
  rbOpen->setEnabled(aMayOpen);
  layout->addWidget(rbSave);
  layout->addWidget(rbOpen);
  auto *buttons = new QHBoxLayout;
  btnOK = new QPushButton(tr("&Save"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // The caption follows the choice: OK while opening is selected, Save once it is not.
  connect(rbOpen, &QRadioButton::toggled, this,
          [this](bool aOn) { btnOK->setText(aOn ? tr("&OK") : tr("&Save")); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int AskAttachmentAction(const QString &aFileName, bool aMayOpen, int aTop, int aLeft)
{
  TfrmAttachConfirm dialog(aFileName, aMayOpen);
  // Offset from the mail window's corner: with aTop 100 and aLeft 40 the dialog goes to x 65, y
  // 125. move() takes x first, while the parameters have the top first.
  dialog.move(aLeft + 25, aTop + 25);
  if (dialog.exec() != QDialog::Accepted)
    return 3;
  return dialog.rbOpen->isChecked() ? 0 : 1;
}

TfrmReceiveEmail *ShowReceivedEmailWindow(const QString &aMsgId)
{
  // Without a data module the window gets a null filler. Load's result is not used, so the window
  // is shown even when the message could not be read. It deletes itself on close, and the returned
  // pointer is valid only until then.
  TQVDatamod *datamod = QVDatamod();
  auto *w = new TfrmReceiveEmail(datamod ? datamod->DataFiller() : nullptr);
  w->Load(aMsgId);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}
