/*
 * Runs the window that writes and sends an email, the functions that open it for different kinds
 * of recipients, and the window that lists recipients who could not be added. The recipients,
 * attachments and links live in the window's Core; the widgets show a copy that Refresh() draws
 * again after a change. An opener creates the window, fills Core, and ends in showWithErrors(),
 * which refreshes, shows the window and then reports the failures. Subject and body stay in their
 * editors until DoSend() passes them to Core. Closing goes through closeEvent(), which may ask the
 * user first.
 */
#include "SendEmail.h"

#include "AddressBook.h"

#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodSpeller.h"
#include "QVHunspell.h"
#include "MailWindowParts.h"
#include "QVPrompts.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichEditor.h"
#include "FormGeometry.h"
#include "VZFormRegRdr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null without a data module. ShowSendEmailToContact() gives up in that case, while the other
// openers still show a window.
TQVDBDataFiller *currentFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

// Shows the window, then the lines of the recipients it could not add.
bool showWithErrors(TfrmSendEmail *aWindow)
{
  // The constructor drew the lists before the opener added recipients, so they have to be drawn
  // again here.
  aWindow->Refresh();
  aWindow->show();
  aWindow->raise();
  aWindow->pedRecipients->setFocus();
  QStringList lines;
  for (const TQVRecipError &e : aWindow->Core.RecipError)
    lines << e.Text;
  // Comes after the mail window is raised, so that the list of failures is not opened beneath it.
  if (!lines.isEmpty())
    ShowRecipientErrors(lines);
  return true;
}

} // namespace

// Everything Refresh() touches, from the menu buttons to the status panels, must exist before the
// call at the end.
TfrmSendEmail::TfrmSendEmail(TQVDBDataFiller *aFiller, QWidget *aParent) : QWidget(aParent), Core(aFiller)
{
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Quorvane Email"));
  {
    // The reader lives just for this block; closeEvent() makes its own to store the geometry.
    TSendEmailRegRdr regRdr;
    QVRestoreFormGeometry(regRdr, this);
  }

  auto *buttons = new QHBoxLayout;
  btnSend = new QPushButton(tr("Sen&d"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnAddressBook = new QPushButton(tr("&Address Book"), this);
  btnAddAttach = new QPushButton(tr("Add &Attachments"), this);
  btnAddLink = new QPushButton(tr("Add &Link"), this);
  btnSpellCheck = new QPushButton(tr("Sp&ell Check"), this);
  // These two buttons carry menus, which rebuildMenus() fills with one entry per attachment or
  // link.
  btnAttachments = QVMenuButton(tr("Attac&hments"), this);
  btnLinks = QVMenuButton(tr("Quorvane &Links"), this);
  for (QWidget *w : {static_cast<QWidget *>(btnSend), static_cast<QWidget *>(btnCancel),
                     static_cast<QWidget *>(btnAddressBook),
                     static_cast<QWidget *>(btnAddAttach), static_cast<QWidget *>(btnAddLink),
                     static_cast<QWidget *>(btnAttachments),
                     static_cast<QWidget *>(btnLinks), static_cast<QWidget *>(btnSpellCheck)})
    buttons->addWidget(w);
  buttons->addStretch();

  edFrom = new QLineEdit(this);
  edFrom->setReadOnly(true);
  pedRecipients = new QListWidget(this);
  pedRecipients->setMaximumHeight(80);
  edSubject = new QLineEdit(this);
  frmBody = new TfrmRichEditor(this);
  auto *form = new QFormLayout;
  auto *fromLabel = new QLabel(tr("From:"), this);
  auto *toLabel = new QLabel(tr("&Recipients:"), this);
  toLabel->setBuddy(pedRecipients);
  auto *subjectLabel = new QLabel(tr("S&ubject:"), this);
  subjectLabel->setBuddy(edSubject);
  form->addRow(fromLabel, edFrom);
  form->addRow(toLabel, pedRecipients);
  form->addRow(subjectLabel, edSubject);

  // StatusPanels is handed over here and used by each Refresh(), so the layout has to come before
  // the first one.
  QVLayOutMailWindow(this, buttons, form, frmBody, StatusPanels);

  edFrom->setText(QVCreatorName());
  setWindowTitle(tr("Sending Mail from: ") + edFrom->text());

  connect(btnSend, &QPushButton::clicked, this, [this] { DoSend(); });
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(btnAddressBook, &QPushButton::clicked, this, &TfrmSendEmail::OpenAddressBook);
  connect(btnSpellCheck, &QPushButton::clicked, this, &TfrmSendEmail::SpellCheck);
  // The dictionary the user chose in the options, where one is loaded.
  fSpeller = QVDatamodSpeller();
  // The editor gets a bare pointer, so the window holds the speller in fSpeller for as long as the
  // editor may use it.
  if (fSpeller)
    frmBody->SetSpeller(fSpeller.get());
  connect(btnAddAttach, &QPushButton::clicked, this, [this] {
    AddAttachments(QFileDialog::getOpenFileNames(this, tr("Add Attachments"), QString(), tr("All Files (*)")));
  });
  // L1 holds the keys as text and L2 the names at the same positions. An entry whose key is not a
  // number is skipped, and a missing name becomes an empty string. A cancelled pick returns before
  // anything changes.
  connect(btnAddLink, &QPushButton::clicked, this, [this] {
    TDblStrList picked;
    IQVContactPicker *picker = QVContactPicker();
    if (!picker || !picker->PickContactPairs(picked, pckAllContacts, false))
      return;
    for (int i = 0; i < picked.L1.size(); ++i) {
      bool ok = false;
      const int key = picked.L1.at(i).toInt(&ok);
      if (ok)
        Core.AddLink(key, picked.L2.value(i));
    }
    Refresh();
  });
  Refresh();
}

// Must follow a change to Core's lists, or the widgets and the indexes kept in the menus no longer
// match them. Subject and body are not touched, so what the user typed survives.
void TfrmSendEmail::Refresh()
{
  pedRecipients->clear();
  pedRecipients->addItems(Core.RecipientLines());
  if (pedRecipients->count() > 0)
    pedRecipients->setCurrentRow(0);
  const QStringList texts = Core.StatusTexts(QDate::currentDate());
  QVSetStatusPanels(StatusPanels, texts);
  rebuildMenus();
}

// Each action remembers the position of its entry, which holds just until the list changes. With
// three attachments, removing position 0 moves the old position 1 to 0; a menu not rebuilt would
// then remove the wrong one. That is why both handlers call Refresh() after a removal.
void TfrmSendEmail::rebuildMenus()
{
  QMenu *attach = btnAttachments->menu();
  attach->clear();
  for (int i = 0; i < Core.MsgObj.AttachList.size(); ++i) {
    const QString path = Core.MsgObj.AttachList.at(i);
    QAction *a = attach->addAction(QFileInfo(path).fileName());
    a->setToolTip(path);
    connect(a, &QAction::triggered, this, [this, i, path] {
      if (QVMessageDlg(tr("Would you like to remove \"%1\" from the list of attachments?").arg(QFileInfo(path).fileName()),
                       TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes) {
        Core.RemoveAttachment(i);
        Refresh();
      }
    });
  }
  btnAttachments->setEnabled(!Core.MsgObj.AttachList.isEmpty());
  QMenu *links = btnLinks->menu();
  links->clear();
  for (int i = 0; i < Core.MsgObj.LinksList.size(); ++i) {
    const TQVMailLink link = TQVMailLink::Parse(Core.MsgObj.LinksList.at(i));
    QAction *a = links->addAction(link.DisplayName);
    // Name and key together, so "Smith" with key 42 reads "Smith{42}" and two contacts of the same
    // name can be told apart.
    a->setToolTip(link.DisplayName + QStringLiteral("{") + QString::number(link.NAKey) + QStringLiteral("}"));
    connect(a, &QAction::triggered, this, [this, i, link] {
      if (QVMessageDlg(tr("Would you like to remove \"%1\" from the list of linked Quorvane contacts?").arg(link.DisplayName),
                       TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes) {
        Core.RemoveLink(i);
        Refresh();
      }
    });
  }
  btnLinks->setEnabled(!Core.MsgObj.LinksList.isEmpty());
}

// The address book works on Core's own list through the pointer, so there is nothing to copy back
// and a redraw is enough.
void TfrmSendEmail::OpenAddressBook()
{
  ShowAddressBook(&Core.RecipList);
  Refresh();
}

// The subject is checked first and written back even when the user stops there; a false answer
// skips the body.
void TfrmSendEmail::SpellCheck()
{
  QString subject = edSubject->text();
  const bool goOn = frmBody->SpellCheckLine(subject);
  edSubject->setText(subject);
  if (goOn)
    frmBody->SpellCheck();
}

// An empty list, as from a cancelled file dialog, adds nothing and merely redraws.
void TfrmSendEmail::AddAttachments(const QStringList &aPaths)
{
  for (const QString &p : aPaths)
    Core.AddAttachment(p);
  Refresh();
}

// False leaves the window open with its contents; true means that the mail was sent and close()
// was called, even if a notice about the outbox or the filing came up.
bool TfrmSendEmail::DoSend()
{
  if (Core.RecipList.isEmpty()) {
    QVMessageDlg(tr("A recipient must be selected in order to send the message."), TQVMsgDlgType::mtInformation,
                 {mrOk});
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool sent = Core.Send(edSubject->text(), frmBody->Text(), frmBody->RTF());
  // The override cursor covers the whole application, so it is restored before the first message
  // appears.
  QApplication::restoreOverrideCursor();
  if (!sent) {
    // The window stays with everything the user put in, to send again.
    QStringList lines;
    // These lines come from the message object, which took part in the sending, and not from
    // Core.RecipError, which the openers report.
    for (const TQVRecipError &e : Core.MsgObj.RecipError)
      lines << e.Text;
    QVMessageDlg(tr("There was a problem sending the Email.") +
                     (lines.isEmpty() ? QString() : QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'))),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  // One of two notices at most. SmtpProblem means something else in each: after an SMTP delivery
  // it explains why the outbox still lists the mail; for a waiting mail an empty text means there
  // is no gateway, and a filled one that the server refused, which also turns the notice into a
  // warning. Passing the strings to one arg() call keeps a percent mark inside an address from
  // being taken for a place holder.
  if (!Core.SentThroughSmtp.isEmpty())
    QVMessageDlg(tr("The Email to %1 was sent through the SMTP server %2.")
                         .arg(Core.SentThroughSmtp.join(QStringLiteral(", ")), Core.SmtpServer) +
                     (Core.SmtpProblem.isEmpty() ? QString()
                                                 : QStringLiteral("\n\n") + tr("Your outbox still lists it: ") +
                                                       Core.SmtpProblem),
                 TQVMsgDlgType::mtInformation, {mrOk});
  else if (!Core.WaitingInOutbox.isEmpty())
    QVMessageDlg(Core.SmtpProblem.isEmpty()
                     ? tr("The post office has no gateway to the Internet, so the Email to %1 waits in your outbox.")
                           .arg(Core.WaitingInOutbox.join(QStringLiteral(", ")))
                     : tr("The SMTP server %2 did not take the Email to %1, so it waits in your outbox: %3")
                           .arg(Core.WaitingInOutbox.join(QStringLiteral(", ")), Core.SmtpServer, Core.SmtpProblem),
                 Core.SmtpProblem.isEmpty() ? TQVMsgDlgType::mtInformation : TQVMsgDlgType::mtWarning, {mrOk});
  // Independent of the notices above, so it can follow one of them.
  if (!Core.HistoryProblems.isEmpty())
    QVMessageDlg(tr("The Email was sent, but it was not filed in full:") + QStringLiteral("\n\n") +
                     Core.HistoryProblems.join(QLatin1Char('\n')),
                 TQVMsgDlgType::mtWarning, {mrOk});
  // This too runs through closeEvent() and its question whether the window may close.
  close();
  return true;
}

// Cancel, Escape and the window's own close button all end here. The question is skipped if Core
// allows it, and the geometry is stored just when the window really goes. Ignoring the event keeps
// the window alive despite its delete-on-close attribute.
void TfrmSendEmail::closeEvent(QCloseEvent *aEvent)
{
  if (Core.MayCloseWithoutAsking(edSubject->text(), frmBody->Text()) ||
      QVMessageDlg(tr("Are you sure you want to cancel this Email?"), TQVMsgDlgType::mtConfirmation,
                   {mrYes, mrNo}) == mrYes) {
    TSendEmailRegRdr regRdr;
    QVStoreFormGeometry(regRdr, this);
    aEvent->accept();
    return;
  }
  aEvent->ignore();
}

// Reached when the focused widget has not used the key itself; close() then asks as for Cancel.
void TfrmSendEmail::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

// ----------------------------------------------------------------- openers

bool ShowSendEmail()
{
  auto *w = new TfrmSendEmail(currentFiller());
  return showWithErrors(w);
}

// False means there was no data filler and nothing was shown. A refusal or a recipient that could
// not be added still answers true.
bool ShowSendEmailToContact(int aNAKey, int aOOKey)
{
  TQVDBDataFiller *filler = currentFiller();
  if (!filler)
    return false;
  QString message;
  // A temporary core answers this, so no window is built for a contact who may not be mailed.
  if (!TSendEmailCore(filler).MayMailContact(aNAKey, message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk});
    return true;
  }
  auto *w = new TfrmSendEmail(filler);
  w->Core.fRRFKey = aOOKey;
  if (!w->Core.AddRecipByKey(aNAKey)) {
    QStringList lines;
    // The texts are copied out first because Core, and the errors in it, go with the window. The
    // window was not shown, so it needs an explicit delete.
    for (const TQVRecipError &e : w->Core.RecipError)
      lines << e.Text;
    delete w;
    if (!lines.isEmpty())
      ShowRecipientErrors(lines);
    return true;
  }
  return showWithErrors(w);
}

// Keys that fail do not stop the opening; their lines are listed once the window is up. An empty
// list opens a window without recipients.
bool ShowSendEmailToKeys(const QStringList &aNAKeys)
{
  auto *w = new TfrmSendEmail(currentFiller());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  w->Core.AddRecipsByKeys(aNAKeys);
  QApplication::restoreOverrideCursor();
  return showWithErrors(w);
}

// L1 holds contact keys and L2 the addresses; the loop ends with the shorter list, and pairs
// without an address are skipped. The records go straight into the list without a lookup by key.
bool ShowSendEmailToAddresses(const TDblStrList &aPairs, int aOOKey)
{
  auto *w = new TfrmSendEmail(currentFiller());
  w->Core.fRRFKey = aOOKey;
  w->btnAddressBook->setEnabled(false);
  for (int i = 0; i < aPairs.L1.size() && i < aPairs.L2.size(); ++i) {
    if (aPairs.L2.at(i).isEmpty())
      continue;
    bool ok = false;
    TQVRecipCont r;
    r.NAKey = aPairs.L1.at(i).toInt(&ok);
    // toInt() gives 0 on failure, which could pass for a key, so it is replaced: a pair of "x" and
    // an address is kept with key -1.
    if (!ok)
      r.NAKey = -1;
    r.Email = aPairs.L2.at(i);
    w->Core.RecipList << r;
  }
  return showWithErrors(w);
}

// Without a data module the key list stays empty, and the window opens without recipients.
bool ShowSendEmailToGroup(int aGRKey)
{
  TQVDatamod *datamod = QVDatamod();
  QStringList keys;
  if (datamod)
    datamod->GenerateNAKeyListFromGRKey(keys, aGRKey);
  return ShowSendEmailToKeys(keys);
}

bool ShowSendEmailToCallList(int aCLKey)
{
  QStringList keys;
  if (TQVDBDataFiller *filler = currentFiller())
    TQVUtils::GenerateNAKeyListForCallListFromGRKey(filler, keys, aCLKey);
  return ShowSendEmailToKeys(keys);
}

// The window frees itself on close. Saving and printing both read the text back from the read-only
// box, so what they put out is what is shown.
TfrmRecipError::TfrmRecipError(const QStringList &aLines, QWidget *aParent) : QWidget(aParent, Qt::Window)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Recipient Error"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("There was a problem adding the following recipients:"), this));
  frmRecipErrList = new QPlainTextEdit(this);
  frmRecipErrList->setReadOnly(true);
  frmRecipErrList->setPlainText(aLines.join(QLatin1Char('\n')));
  layout->addWidget(frmRecipErrList, 1);
  auto *buttons = new QHBoxLayout;
  btnSave = new QPushButton(tr("&Save List To File"), this);
  btnPrint = new QPushButton(tr("&Print List"), this);
  btnClose = new QPushButton(tr("&Close"), this);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnPrint);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnSave, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save List To File"), QString(), tr("Text (*.txt)"));
    // An empty path means the user cancelled, which is not reported as an error.
    if (!path.isEmpty() && !SaveList(path))
      QVMessageDlg(tr("Error Saving File:") + path, TQVMsgDlgType::mtError, {mrOk});
  });
  connect(btnPrint, &QPushButton::clicked, this, [this] {
    if (QVMessageDlg(tr("Quorvane is about to print a list of the recipients to whom the email was NOT sent.  Are you "
                        "sure you want to continue?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
      return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(PrintTitle());
    if (dialog.exec() == QDialog::Accepted)
      PrintList(printer);
  });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  resize(460, 260);
}

// Shared by the print dialog's caption, the page heading and the job name.
QString TfrmRecipError::PrintTitle()
{
  return tr("Recipient Error List");
}

void TfrmRecipError::PrintList(QPrinter &aPrinter) const
{
  // The title heads the page and names the print job.
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(PrintTitle(), bold);
  cursor.insertBlock();
  // The first block ends the title's line, the second leaves an empty line under it.
  cursor.insertBlock();
  // The plain format is given explicitly, as the cursor would otherwise go on in bold.
  cursor.insertText(frmRecipErrList->toPlainText(), QTextCharFormat());
  aPrinter.setDocName(PrintTitle());
  document.print(&aPrinter);
}

// aWidth must be above 0, since a cut of 0 would not shorten the line and the loop would not end.
// With a width of 10, "hello brave world" becomes "hello", "brave" and "world". Empty lines are
// kept.
QStringList TfrmRecipError::WrapLines(const QString &aText, int aWidth)
{
  // Broken at the last blank that fits, or hard at the width for a longer
  // word; nothing of the text is lost.
  QStringList lines;
  for (QString line : aText.split(QLatin1Char('\n'))) {
    while (line.size() > aWidth) {
      // The search starts at index aWidth itself: a blank there still leaves exactly aWidth
      // characters before it.
      int cut = line.lastIndexOf(QLatin1Char(' '), aWidth);
      // Covers no blank at all (-1) and one at the very start (0), which would give an empty line.
      if (cut <= 0)
        cut = aWidth;
      lines << line.left(cut);
      // Trimming removes the blank at the break, so the next line does not begin with it.
      line = line.mid(cut).trimmed();
    }
    lines << line;
  }
  return lines;
}

// QSaveFile replaces the target at commit(), so a failed open or a short write leaves an older
// list at that path as it was. The lines are wrapped at 50 characters.
bool TfrmRecipError::SaveList(const QString &aPath) const
{
  QSaveFile file(aPath);
  const QByteArray text = WrapLines(frmRecipErrList->toPlainText(), 50).join(QLatin1Char('\n')).toUtf8() + '\n';
  return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text) == text.size() && file.commit();
}

// Returns at once, since the window is not modal; it has no parent and deletes itself when closed.
void ShowRecipientErrors(const QStringList &aLines)
{
  auto *w = new TfrmRecipError(aLines);
  w->show();
  w->raise();
}
