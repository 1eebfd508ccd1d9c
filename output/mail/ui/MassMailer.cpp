/*
 * Lets the user write one message with merge fields and sends it to a list of contacts, by SMTP,
 * through GroupWise or as a fax. The free functions at the end gather contact keys and, for a
 * group or call list, first offer a template; each then runs the window modally. Sending passes
 * through the check methods, then runMail copies the form into a TQVMassMailRun and runs it on the
 * GUI thread. That run calls back for log lines, progress and event handling, so clicks can arrive
 * while it works. fRunning and fDone, shared by runMail and reject, keep a second run out and
 * carry the stop request.
 */
#include "MassMailer.h"

#include "IQVOutputHost.h"

#include "ComposeMail.h"
#include "CU.h"
#include "DMUU.h"
#include "EmailTemplates.h"
#include "GW.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVEmailTemplate.h"
#include "QVEmailTemplateManager.h"
#include "QVDBAccess.h"
#include "QVBusyCursor.h"
#include "QVMailMessage.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "Records.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The object name is what findChild and style sheets can look a button up by. It is read as
// Latin-1, so keep names to plain ASCII. The parent owns the button.
QPushButton *button(QWidget *aParent, const char *aName, const QString &aText)
{
  auto *b = new QPushButton(aText, aParent);
  b->setObjectName(QString::fromLatin1(aName));
  return b;
}

} // namespace

// Builds both pages, loads the template if there is one, then adapts the form to fax mode and to
// the mail settings. aTemplate may be null, which leaves the message empty and later makes
// askToSaveTemplate do nothing. The widgets get this dialog as parent first and move to their page
// when a layout takes them.
TfrmMMailerMain::TfrmMMailerMain(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode,
                                 TQVEmailTemplate *aTemplate, QWidget *aParent)
    : QDialog(aParent), fNAKeyList(aNAKeys), fDataFiller(aFiller), fEmailTemplate(aTemplate), fFaxMode(aFaxMode),
      fPages(new QStackedWidget(this)), fFields(new QStandardItemModel(this)), tlFields(new QTreeView(this)),
      edFrom(new QLineEdit(this)), edReply(new QLineEdit(this)), edCC(new QLineEdit(this)),
      lblChannel(new QLabel(this)), lblServer(new QLabel(this)), lblPort(new QLabel(this)),
      lblAuth(new QLabel(tr("Authentication Required"), this)),
      btnConfigure(button(this, "btnConfigure", tr("Configure Settings"))), lbAttachments(new QListWidget(this)),
      btnAddAttachment(button(this, "btnAddAttachment", tr("Add Attachment..."))),
      btnRemoveAttachment(button(this, "btnRemoveAttachment", tr("Remove Attachment"))),
      cbReceipt(new QCheckBox(tr("Request a return receipt"), this)),
      cbHistory(new QCheckBox(aFaxMode ? tr("Create a History Note for the merged faxes")
                                       : tr("Create a History Note for the merged Emails"),
                              this)),
      frmCompose(new TfrmComposeMail(this)), memProgress(new QPlainTextEdit(this)), pbProgress(new QProgressBar(this)),
      btnSend(button(this, "btnSend", aFaxMode ? tr("Send Fax") : tr("Send Email"))),
      btnTest(button(this, "btnTest", tr("&Test Email"))), btnCancel(button(this, "btnCancel", tr("&Cancel")))
{
  setObjectName(QStringLiteral("frmMMailerMain"));
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  fCaption = aFaxMode ? tr("Mass Fax") : tr("Mass Emailer");
  // Counts the keys as passed in, before any address is looked at, so contacts that
  // CheckRecipients later reports are included.
  setWindowTitle(fCaption + QStringLiteral(" - ") + QString::number(fNAKeyList.size()) +
                 tr(" contacts have been selected"));
  tlFields->setObjectName(QStringLiteral("tlFields"));
  edFrom->setObjectName(QStringLiteral("edFrom"));
  edReply->setObjectName(QStringLiteral("edReply"));
  edCC->setObjectName(QStringLiteral("edCC"));
  lbAttachments->setObjectName(QStringLiteral("lbAttachments"));
  cbReceipt->setObjectName(QStringLiteral("cbReceipt"));
  cbHistory->setObjectName(QStringLiteral("cbHistory"));
  memProgress->setObjectName(QStringLiteral("memProgress"));
  memProgress->setReadOnly(true);
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  // runMail hands the run's progress to the bar unchanged, so it has to be a percentage;
  // QProgressBar ignores a value outside this range.
  pbProgress->setRange(0, 100);
  tlFields->setModel(fFields);
  tlFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbAttachments->setMaximumHeight(70);
  cbHistory->setChecked(true);

  // Message page.
  auto *message = new QWidget(fPages);
  auto *addressing = new QFormLayout;
  addressing->addRow(tr("From"), edFrom);
  addressing->addRow(tr("Reply Address"), edReply);
  addressing->addRow(tr("CC"), edCC);
  auto *config = new QGroupBox(tr("Configuration"), message);
  auto *configLayout = new QVBoxLayout(config);
  // The casts give the braced list a single element type, which labels and a button would not have
  // by themselves. The order here is the order on screen.
  for (QWidget *w : {static_cast<QWidget *>(lblChannel), static_cast<QWidget *>(lblServer),
                     static_cast<QWidget *>(lblPort), static_cast<QWidget *>(lblAuth),
                     static_cast<QWidget *>(btnConfigure)})
    configLayout->addWidget(w);
  auto *top = new QHBoxLayout;
  top->addLayout(addressing, 2);
  top->addWidget(config, 1);
  auto *attachRow = new QHBoxLayout;
  attachRow->addWidget(lbAttachments, 1);
  auto *attachButtons = new QVBoxLayout;
  attachButtons->addWidget(btnAddAttachment);
  attachButtons->addWidget(btnRemoveAttachment);
  attachButtons->addStretch(1);
  attachRow->addLayout(attachButtons);
  auto *checks = new QHBoxLayout;
  checks->addWidget(cbReceipt);
  checks->addWidget(cbHistory);
  checks->addStretch(1);
  auto *right = new QWidget(message);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(top);
  rightLayout->addWidget(new QLabel(tr("Attachments"), right));
  rightLayout->addLayout(attachRow);
  rightLayout->addLayout(checks);
  rightLayout->addWidget(frmCompose, 1);
  auto *split = new QSplitter(Qt::Horizontal, message);
  split->addWidget(tlFields);
  split->addWidget(right);
  split->setStretchFactor(1, 3);
  auto *messageLayout = new QVBoxLayout(message);
  messageLayout->setContentsMargins(0, 0, 0, 0);
  messageLayout->addWidget(split);
  // This page must be added first: the send methods switch pages by number, with 0 for the message
  // and 1 for the progress page.
  fPages->addWidget(message);

  // Progress page.
  auto *progress = new QWidget(fPages);
  auto *progressLayout = new QVBoxLayout(progress);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progressLayout->addWidget(new QLabel(tr("Progress"), progress));
  progressLayout->addWidget(memProgress, 1);
  progressLayout->addWidget(pbProgress);
  fPages->addWidget(progress);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fPages, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton *b : {btnSend, btnTest, btnCancel})
    buttons->addWidget(b);
  layout->addLayout(buttons);

  frmCompose->InitFrame(aFiller);
  TDMUU::FillFieldList(aFiller, fFields);
  // Expanding affects just the rows that exist at the time, so it has to follow the filling of
  // fFields.
  tlFields->expandAll();
  tlFields->resizeColumnToContents(0);
  edFrom->setText(QVCreatorName());
  if (fEmailTemplate) {
    frmCompose->SetSubject(fEmailTemplate->Subject());
    frmCompose->SetHeaders(fEmailTemplate->Headers());
    frmCompose->LoadFromString(fEmailTemplate->PlainText());
  }
  // The snapshot is taken from the editor, not from the template's own text. Whatever the editor
  // changes while loading is then in both sides of the comparison in askToSaveTemplate and doesn't
  // count as an edit by the user.
  fLoadedBody = frmCompose->SaveToString();
  // Fax mode switches off what a fax run leaves out: copies, receipt, attachments and the test.
  // The option's value becomes the run's FaxPattern in runMail; without a filler or the option,
  // fFaxEmail is not set here.
  if (fFaxMode) {
    if (TQVOption *o = aFiller ? aFiller->OptionManager()->OptionByCode(3006) : nullptr)
      fFaxEmail = o->OptionValue();
    for (QWidget *w : {static_cast<QWidget *>(edCC), static_cast<QWidget *>(cbReceipt),
                       static_cast<QWidget *>(btnAddAttachment), static_cast<QWidget *>(btnRemoveAttachment),
                       static_cast<QWidget *>(lbAttachments), static_cast<QWidget *>(btnTest)})
      w->setEnabled(false);
  }
  // Runs after the fax block and must not undo it, which is why ReadSettings tests fFaxMode itself
  // before it enables the receipt box.
  ReadSettings();

  connect(tlFields, &QTreeView::doubleClicked, this, &TfrmMMailerMain::insertField);
  // The settings are read again only when the options window reports true; otherwise fSettings and
  // the labels stay as they were.
  connect(btnConfigure, &QPushButton::clicked, this, [this] {
    if (QVOutputHost() && QVOutputHost()->ShowMassMailerOptions())
      ReadSettings();
  });
  connect(btnAddAttachment, &QPushButton::clicked, this, &TfrmMMailerMain::addAttachment);
  connect(btnRemoveAttachment, &QPushButton::clicked, this, &TfrmMMailerMain::removeAttachment);
  connect(btnSend, &QPushButton::clicked, this, &TfrmMMailerMain::SendEmail);
  connect(btnTest, &QPushButton::clicked, this, &TfrmMMailerMain::TestEmail);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmMMailerMain::reject);
  resize(1000, 700);
}

// Loads the mail settings into fSettings and makes the form match them. It is called again after
// the options change, so each state is set both ways, shown or hidden, enabled or disabled, and
// not just switched off. The checks and runMail work from fSettings, not from the stored options,
// so a change made elsewhere has no effect until this runs.
void TfrmMMailerMain::ReadSettings()
{
  fSettings = TQVMassMailSettings::Read();
  const bool gw = fSettings.SendThroughGW;
  lblChannel->setText(tr("Emails will be sent through: ") + (gw ? tr("GroupWise") : tr("SMTP")));
  lblServer->setText(tr("Server: %1").arg(fSettings.Smtp.Host));
  lblPort->setText(tr("Port: %1").arg(fSettings.Smtp.Port));
  lblServer->setVisible(!gw);
  lblPort->setVisible(!gw);
  lblAuth->setVisible(!gw && fSettings.Smtp.RequireAuth);
  frmCompose->EnableHeaders(!gw);
  // Disabling keeps the tick, so runMail asks for both enabled and checked before it requests a
  // receipt.
  cbReceipt->setEnabled(!gw && !fFaxMode);
  btnConfigure->setEnabled(QVOutputHost() != nullptr);
}

// Returns true when the chosen channel can be used, and otherwise tells the user why not, except
// where they were just asked a question. The GroupWise mode is tested before the login, so no
// login is tried for a database that doesn't use GroupWise.
bool TfrmMMailerMain::CheckSettings()
{
  const TQVCollaboration *collaboration = TQVCollaboration::Current();
  // Without a collaboration object the mode is cmNone, so GroupWise sending is refused.
  const TQVCollaborationMode mode = collaboration ? collaboration->WantedMode() : cmNone;
  // Only a GroupWise database sends through GroupWise, whatever session
  // happens to be open.
  if (fSettings.SendThroughGW && mode != cmGW) {
    const int answer = QVMessageDlg(tr("The Mass Mailer configuration is not valid for the current "
                                       "collaboration mode.  Do you want to change your Mass Mailer settings?"),
                                    TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel});
    // Even after the options were changed the answer stays false: this send is dropped, and the
    // user has to start again with the new settings in view.
    if (answer == mrYes && QVOutputHost() && QVOutputHost()->ShowMassMailerOptions()) {
      QVMessageDlg(tr("Mass Mailer options have been changed please reopen the Mass Mailer."),
                   TQVMsgDlgType::mtInformation, {mrOk});
      ReadSettings();
    }
    return false;
  }
  // An open session is used as it is. The address and name from the login aren't needed here,
  // since runMail asks for the account itself.
  if (fSettings.SendThroughGW && !TGW::LoggedIn()) {
    QString address, name;
    if (!TGW::LoginToGW(address, name)) {
      QVMessageDlg(tr("The Mass Mailer sends through GroupWise, but you are not logged in to the post office.  "
                      "Nothing was sent."),
                   TQVMsgDlgType::mtWarning, {mrOk});
      return false;
    }
  }
  if (!fSettings.SendThroughGW && fSettings.Smtp.Host.trimmed().isEmpty()) {
    QVMessageDlg(tr("Mass Mailer SMTP settings are incomplete.  Please complete the SMTP server information."),
                 TQVMsgDlgType::mtWarning, {mrOk});
    return false;
  }
  return true;
}

QString TfrmMMailerMain::ProgressText() const
{
  return memProgress->toPlainText();
}

// Checks the reply address, then the CC, and reports just the first problem, with the focus on the
// field to correct. It relies on fSettings, because the rule for a reply address depends on the
// channel. In fax mode the CC is skipped, as runMail leaves it out there.
bool TfrmMMailerMain::CheckAddresses()
{
  QLineEdit *wrong = nullptr;
  QString problem = TQVMassMailRun::ReplyAddressProblem(edReply->text(), fSettings.SendThroughGW);
  if (!problem.isEmpty()) {
    wrong = edReply;
  } else if (!fFaxMode) {
    problem = TQVMassMailRun::CopyAddressProblem(edCC->text());
    if (!problem.isEmpty())
      wrong = edCC;
  }
  if (!wrong)
    return true;
  QVMessageDlg(problem + QStringLiteral("  ") + tr("Nothing was sent; correct the address and send again."),
               TQVMsgDlgType::mtWarning, {mrOk});
  wrong->setFocus();
  wrong->selectAll();
  return false;
}

// Looks for contacts without a usable primary address before anything goes out. True means go on:
// none were found, or the user accepts that they are left out. A failed lookup counts as false,
// because the list of bad addresses can't be relied on then.
bool TfrmMMailerMain::CheckRecipients()
{
  // A fax goes to a number made into an address, not to the contact's.
  if (fFaxMode)
    return true;
  std::vector<TQVMailResult> bad;
  QString error;
  bool found = false;
  {
    TQVBusyCursor busy;
    // Events are handled so the window repaints during a long lookup, but user input is held back:
    // fRunning isn't set yet, so a second click on Send could otherwise start the same work again.
    found = TQVMassMailRun::FindBadRecipients(fDataFiller, fNAKeyList, bad, error, [] {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  }
  if (!found) {
    QVMessageDlg(tr("The recipients' addresses could not be checked: %1").arg(error), TQVMsgDlgType::mtError,
                 {mrOk});
    return false;
  }
  if (bad.empty())
    return true;
  // Keeps the message box to a readable height. With 13 bad addresses, ten are listed and the last
  // line says "and 3 more".
  constexpr int Shown = 10;
  QStringList lines;
  for (int i = 0; i < int(bad.size()) && i < Shown; ++i)
    lines << bad.at(i).DisplayName + QStringLiteral(": ") + bad.at(i).Text;
  if (int(bad.size()) > Shown)
    lines << tr("and %1 more").arg(int(bad.size()) - Shown);
  const QString named =
      tr("The primary e-mail address of these contacts is not one e-mail address, so they would get no message:") +
      QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
  // When every contact is bad there is nobody left to send to, so there is no question to ask.
  // With 3 keys, 3 bad addresses give this warning and 1 bad address leads to the question below.
  if (int(bad.size()) >= int(fNAKeyList.size())) {
    QVMessageDlg(named + tr("Nothing was sent; correct the addresses and send again."), TQVMsgDlgType::mtWarning,
                 {mrOk});
    return false;
  }
  return QVMessageDlg(named + tr("Send to the other contacts now? Choose No to correct the addresses first; the "
                                 "message stays as it is."),
                      TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes;
}

// Runs one merge from the form and returns the run's result; both real and test sends come through
// here. aTestAddress is empty for a real send. aNothingSent tells the caller whether the run
// recorded no contact as sent, which a failed run alone doesn't reveal. The send buttons are left
// disabled and the progress page showing, so the caller decides what happens next.
bool TfrmMMailerMain::runMail(const QString &aTestAddress, bool &aNothingSent)
{
  // A local copy takes the CA file, so fSettings stays as it was read.
  TQVSmtpSettings smtp = fSettings.Smtp;
  smtp.CAFile = fCAFile;
  TQVMassMailRun run(fDataFiller, smtp);
  run.Keys = fNAKeyList;
  run.FromName = edFrom->text();
  run.ReplyAddress = edReply->text();
  // A test run drops the CC, so people on it don't receive trial messages; a fax run has no
  // copies.
  run.CC = fFaxMode || !aTestAddress.isEmpty() ? QString() : edCC->text();
  run.Subject = frmCompose->Subject();
  run.HeaderLines = frmCompose->HeaderLines();
  run.PlainBody = frmCompose->Text();
  run.HTMLBody = frmCompose->HTML();
  for (int i = 0; i < lbAttachments->count() && !fFaxMode; ++i)
    run.Attachments << lbAttachments->item(i)->text();
  run.ReturnReceipt = cbReceipt->isEnabled() && cbReceipt->isChecked();
  run.CreateHistory = cbHistory->isChecked();
  run.FaxMode = fFaxMode;
  run.FaxPattern = fFaxEmail;
  run.TestAddress = aTestAddress;
  // CheckSettings must have succeeded first, since it makes sure of the login that this account
  // comes from.
  if (fSettings.SendThroughGW)
    run.GWAccount = TGW::Account();
  run.OnLine = [this](const QString &l) { memProgress->appendPlainText(l); };
  // Continues the last line, where OnLine starts a new one. The cursor is moved first because text
  // is inserted at the cursor, and the user can click elsewhere in the log even though it is
  // read-only.
  run.OnAppend = [this](const QString &t) {
    memProgress->moveCursor(QTextCursor::End);
    memProgress->insertPlainText(t);
  };
  run.OnProgress = [this](int p) { pbProgress->setValue(p); };
  // User input is let through here, so a press on Cancel can reach reject during the run. That is
  // also why the send buttons are disabled and the senders test fRunning.
  run.OnIdle = [] { QCoreApplication::processEvents(); };
  run.StopRequested = [this] { return fDone; };

  btnSend->setEnabled(false);
  btnTest->setEnabled(false);
  memProgress->clear();
  pbProgress->setValue(0);
  // The previous run left this true. Without the reset, a real send after a test would be told to
  // stop from its start. It has to be cleared before Run, which reads it through StopRequested.
  fDone = false;
  fRunning = true;
  fPages->setCurrentIndex(1);
  const bool ok = run.Run();
  // From here on reject may close the window, so this comes before the error box, not after it.
  fRunning = false;
  fDone = true;
  aNothingSent = run.SentKeys().isEmpty();
  if (!ok) {
    memProgress->appendPlainText(run.Error());
    QVMessageDlg(run.Error(), TQVMsgDlgType::mtError, {mrOk});
  }
  return ok;
}

// Sends to all contacts once the checks pass. The checks stop at the first failure; the settings
// come first because the address check depends on them, and the recipient lookup comes last
// because it goes through every contact.
void TfrmMMailerMain::SendEmail()
{
  if (fRunning || !CheckSettings() || !CheckAddresses() || !CheckRecipients())
    return;
  // Read before runMail disables the button. In fax mode it is false, and the test has to stay
  // disabled after a failed run.
  const bool testEnabled = btnTest->isEnabled();
  bool nothingSent = false;
  // Only a failed run that reached nobody returns to the message. If it fails after 5 of 20
  // contacts, the progress page stays and Send remains disabled, so those five don't get the
  // message twice.
  if (!runMail(QString(), nothingSent) && nothingSent) {
    // Nothing went out: the message is there to mend and send again.
    fPages->setCurrentIndex(0);
    btnSend->setEnabled(true);
    btnTest->setEnabled(testEnabled);
    return;
  }
  btnCancel->setText(tr("&Close"));
  askToSaveTemplate();
}

// Sends a trial merge to one address typed by the user. The contacts' own addresses aren't
// checked, as nothing goes to them. Afterwards the message page returns and both buttons are
// enabled whatever the result, which is right for the test button because fax mode has already
// left at the top.
void TfrmMMailerMain::TestEmail()
{
  if (fRunning || fFaxMode || !CheckSettings() || !CheckAddresses())
    return;
  if (QVMessageDlg(tr("The mass emailer test funtion will perform the email merge for the first "
                      "3 contacts and force the emails to be sent to an address you specify.  "
                      "Select OK if you want to continue with the mass emailer test."),
                   TQVMsgDlgType::mtConfirmation, {mrOk, mrCancel}) != mrOk)
    return;
  TQVPrompter *prompter = QVPrompter();
  QString address;
  if (!prompter || !prompter->InputQuery(tr("Test Email Address"), tr("Please enter a test email address"), address))
    return;
  // An empty result means the text isn't exactly one address, so a list of addresses is refused as
  // well.
  if (QVMail::SingleAddress(address).isEmpty()) {
    QVMessageDlg(tr("\"%1\" is an invalid test email address.").arg(address), TQVMsgDlgType::mtWarning, {mrOk});
    return;
  }
  bool nothingSent = false;
  const bool ok = runMail(address, nothingSent);
  fPages->setCurrentIndex(0);
  btnSend->setEnabled(true);
  btnTest->setEnabled(true);
  if (ok)
    QVMessageDlg(tr("Test emails have been sent."), TQVMsgDlgType::mtInformation, {mrOk});
}

// After a send, offers to keep an edited template as a new private one; the template that was
// loaded is not changed. Refusing the question or the name leaves without saving.
void TfrmMMailerMain::askToSaveTemplate()
{
  if (!fEmailTemplate)
    return;
  // The editor's header lines are joined with CRLF, so the stored headers are brought to the same
  // form first. "A\nB" becomes "A\r\nB" in one step; "A\r\nB" first becomes "A\r\r\nB", and the
  // second replacement takes the extra CR out. Without this, line endings alone would look like an
  // edit. The QString copy is needed because replace changes the string it is called on.
  const bool changed = frmCompose->Subject() != fEmailTemplate->Subject() ||
                       frmCompose->HeaderLines().join(QStringLiteral("\r\n")) !=
                           QString(fEmailTemplate->Headers()).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                               .replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n")) ||
                       frmCompose->SaveToString() != fLoadedBody;
  const QString me = QVCreatorName();
  // Another user's private template is not offered for copying. A user without a name is left out
  // too, since the template list shows no private templates for an empty name.
  if (!changed || (fEmailTemplate->PrivateFlag() && fEmailTemplate->Creator() != me) || me.trimmed().isEmpty())
    return;
  if (QVMessageDlg(tr("You have made changes to the current email template.  Would you "
                      "like to save those changes to a new private email template?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  // Goes in as the suggestion and comes back as the name to use.
  QString name = fEmailTemplate->Description();
  if (!TCU::GetNewEmailTemplateName(name))
    return;
  TQVEmailTemplate *copy = fDataFiller->EmailTemplateManager()->EmailTemplateList()->New();
  // Puts the copy in the same folder as the template it came from.
  copy->SetOwnerDBKey(fEmailTemplate->FolderKey());
  copy->SetDescription(name);
  copy->SetCreator(me);
  copy->SetPrivateFlag(true);
  copy->SetActive(true);
  copy->SetSubject(frmCompose->Subject());
  copy->SetHeaders(frmCompose->HeaderLines().join(QStringLiteral("\r\n")));
  copy->SetPlainText(frmCompose->SaveToString());
  if (!fDataFiller->SaveItem(copy))
    QVMessageDlg(tr("Unable to save the email template \"%1\": %2").arg(name, copy->ExecError()),
                 TQVMsgDlgType::mtError, {mrOk});
}

// QDialog also sends Escape and the window's close button here, so they follow the same rules as
// Cancel. Setting fDone is all that stops a run: it ends when it next asks StopRequested.
void TfrmMMailerMain::reject()
{
  // While a run goes on, the first press stops it between two contacts.
  if (fRunning && !fDone) {
    fDone = true;
    btnCancel->setText(tr("&Close"));
    return;
  }
  // Later presses are ignored until runMail has returned; closing now would hide the window while
  // the run is still finishing.
  if (fRunning)
    return;
  QDialog::reject();
}

// Only the paths are listed, and they are handed to the run when sending. Cancelling the file
// dialog gives an empty list and adds nothing; a file chosen twice is listed twice.
void TfrmMMailerMain::addAttachment()
{
  for (const QString &path : QFileDialog::getOpenFileNames(this, tr("Add Attachment")))
    lbAttachments->addItem(path);
}

void TfrmMMailerMain::removeAttachment()
{
  // Deleting an item also takes it out of its list widget. With no current row this deletes a null
  // pointer, which does nothing.
  delete lbAttachments->currentItem();
}

// Puts the merge code of the current row into the message. A row that gives no code is ignored.
void TfrmMMailerMain::insertField()
{
  const QString code = TDMUU::GetCurrentField(tlFields->currentIndex());
  if (code.isEmpty())
    return;
  frmCompose->Insert(code);
}

// Opens the window without offering a template. The result says that it was shown, not that
// anything was sent; false means there was no filler.
bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode)
{
  if (!aFiller)
    return false;
  TfrmMMailerMain window(aNAKeys, aFiller, aFaxMode);
  window.exec();
  return true;
}

namespace {

// Offers the templates first, then opens the mailer in any case. Cancelling the selection, or
// pressing OK with no template focused, just starts with an empty message.
bool showForMembers(const QStringList &aKeys, TQVDBDataFiller *aFiller, bool aFaxMode)
{
  TQVEmailTemplate *chosen = nullptr;
  if (!SelectEmailTemplate(aFiller, chosen))
    chosen = nullptr;
  TfrmMMailerMain window(aKeys, aFiller, aFaxMode, chosen);
  window.exec();
  return true;
}

} // namespace

// A group without members still opens the window, with 0 contacts in its title. False means the
// filler or the data module is missing, and nothing was shown.
bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode)
{
  TQVDatamod *datamod = QVDatamod();
  if (!aFiller || !datamod)
    return false;
  QStringList keys;
  datamod->GenerateNAKeyListFromGRKey(keys, aGRKey);
  return showForMembers(keys, aFiller, aFaxMode);
}

// Collects the contact keys of a call list in key order and opens the mailer in e-mail mode. False
// is returned only when the filler is missing.
bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller)
{
  if (!aFiller)
    return false;
  QStringList keys;
  TQVQuery q(aFiller->DBConnection());
  // aCLKey is compared with CL_GR_KEY, which picks the list; CL_NA_KEY is the contact. Contacts on
  // several rows would be repeated in the key list, as nothing here removes duplicates.
  q.SetSQL(QStringLiteral("SELECT CL_NA_KEY FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = ? ORDER BY CL_NA_KEY"));
  q.AddBindValue(aCLKey);
  if (!q.Open()) {
    QVMessageDlg(q.LastError(), TQVMsgDlgType::mtError, {mrOk});
    // The user has already seen the error, so this counts as handled although no mailer window
    // opened.
    return true;
  }
  for (bool row = q.First(); row; row = q.Next())
    keys << q.Field(0).AsString();
  return showForMembers(keys, aFiller, false);
}
