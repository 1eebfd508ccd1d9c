/*
 * Asks for a distinguished name and a password in a modal dialog with two pages. The wizard page
 * finds the name by browsing or by searching for a user name, and both ways lead through
 * SetLoginMode to the login page. A search runs asynchronously: SearchDirectory binds and starts
 * it, the handlers collect names in fDNList, and searchComplete offers them for selection. Login
 * checks that both fields are filled and accepts; runLogin then copies the values to the caller
 * and to the shared records.
 */
#include "QVLogin.h"

#include "CustomMsg.h"
#include "DisplaySelectList.h"
#include "FindDN.h"
#include "QVLDAP.h"
#include "Records.h"
#include "VZDispMemo.h"
#include "VZWidgets.h"
#include "WinUtils.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Every text of the window, for one translation context.
const char *const kWizardCaption = QT_TRANSLATE_NOOP("TfrmQVLogin", "Directory Service Login Wizard");
const char *const kLoginCaption = QT_TRANSLATE_NOOP("TfrmQVLogin", "Directory Service Login");
const char *const kIntro = QT_TRANSLATE_NOOP(
    "TfrmQVLogin", "Quorvane needs a fully \"distinguished name\" in order to authenticate you in the directory "
                   "service.  Once you provide this information, Quorvane will remember it and will only ask you "
                   "to enter your password in order to login.");
const char *const kProvide = QT_TRANSLATE_NOOP("TfrmQVLogin", "Please provide Distinguished Name information.");
const char *const kServer = QT_TRANSLATE_NOOP("TfrmQVLogin", "Server: ");
const char *const kChoice1 = QT_TRANSLATE_NOOP("TfrmQVLogin", "Choice 1");
const char *const kChoice1Text = QT_TRANSLATE_NOOP(
    "TfrmQVLogin",
    "If you would like to browse for your entry in the directory click on the \"Browse Directory\" button.");
const char *const kBrowse = QT_TRANSLATE_NOOP("TfrmQVLogin", "Browse Directory");
const char *const kChoice2 = QT_TRANSLATE_NOOP("TfrmQVLogin", "Choice 2");
const char *const kChoice2Text = QT_TRANSLATE_NOOP(
    "TfrmQVLogin", "If you are not sure what to do, let us search the directory and give you a list of "
                   "distinguished names that match your user name.");
const char *const kUserNameText = QT_TRANSLATE_NOOP(
    "TfrmQVLogin", "User name - this is the user name for the person who is currently logged in to the "
                   "computer.  If you want to search for a different user name please enter it below.");
const char *const kSearch = QT_TRANSLATE_NOOP("TfrmQVLogin", "Search Directory");
const char *const kUserName = QT_TRANSLATE_NOOP("TfrmQVLogin", "User Name");
const char *const kPassword = QT_TRANSLATE_NOOP("TfrmQVLogin", "Password");
const char *const kServerName = QT_TRANSLATE_NOOP("TfrmQVLogin", "Server Name");
const char *const kLogin = QT_TRANSLATE_NOOP("TfrmQVLogin", "&Login");
const char *const kCancel = QT_TRANSLATE_NOOP("TfrmQVLogin", "Cancel");
const char *const kUserSelection = QT_TRANSLATE_NOOP("TfrmQVLogin", "User selection");
const char *const kSelectYou = QT_TRANSLATE_NOOP("TfrmQVLogin", "Please select the user you believe to be you.");
const char *const kSelectUserName = QT_TRANSLATE_NOOP("TfrmQVLogin", "You must select a user name to login.");
// Login shows the two halves joined as one message, so the space at the end of the first must
// survive translation.
const char *const kBlankPassword1 =
    QT_TRANSLATE_NOOP("TfrmQVLogin", "User accounts with blank passwords are not allowed.  You must ");
const char *const kBlankPassword2 =
    QT_TRANSLATE_NOOP("TfrmQVLogin", "login with an account that has a non-blank password.");
const char *const kCouldNotSave = QT_TRANSLATE_NOOP("TfrmQVLogin", "Could not save values: ");
const char *const kEnterUserName =
    QT_TRANSLATE_NOOP("TfrmQVLogin", "Please enter the user name to search the directory for.");
const char *const kUnknownKind = QT_TRANSLATE_NOOP(
    "TfrmQVLogin", "The directory settings name no known kind of directory (\"%1\"); the directory cannot be "
                   "searched. Please check the directory settings.");
const char *const kNoMatch =
    QT_TRANSLATE_NOOP("TfrmQVLogin", "No entry of the directory matches the user name \"%1\".");

QLabel *wrapped(const QString &aText, QWidget *aParent)
{
  auto *l = new QLabel(aText, aParent);
  l->setWordWrap(true);
  return l;
}

} // namespace

TfrmQVLogin::TfrmQVLogin(TLDAPSettingsStore *aStore, TQVRecords &aRecords, QWidget *aParent)
    : QDialog(aParent), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmQVLogin"));
  fLDAPS = new TLDAPS(aStore, this);
  // The handlers must be in place before the first Bind, whose outcome reaches the dialog through
  // OnConnected alone.
  installHandlers();
  // Credentials of an earlier login are dropped at once. A dialog closed by Escape or its title
  // bar does not pass through Cancel, and leaves the records empty all the same.
  fRecords.DirectoryLoginPassword.clear();
  fRecords.DirectoryLoginDN.clear();
  createWidgets();
  connectSignals();
}

TfrmQVLogin::~TfrmQVLogin() = default;

void TfrmQVLogin::installHandlers()
{
  // Status 0 means connected. SearchDirectory reads the flag right after Bind returns, so a
  // connection not reported by then counts as failed.
  fLDAPS->OnConnected = [this](int aStatus, const QString &) { fConnectedOK = aStatus == 0; };
  fLDAPS->OnSearchResult = [this](int, const QString &aDN) { fDNList << aDN; };
  // searchComplete unbinds the connection, which must not happen inside that connection's own
  // callback. With the dialog as context, the delayed call is dropped if the dialog is destroyed
  // first.
  fLDAPS->OnSearchComplete = [this](int, const QString &, int aResultCode, const QString &) {
    // The list is offered once the poll that reported completion returned.
    QTimer::singleShot(0, this, [this, aResultCode]() { searchComplete(aResultCode); });
  };
}

void TfrmQVLogin::createWidgets()
{
  auto *layout = new QVBoxLayout(this);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto *top = new QVBoxLayout(pnlTop);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(wrapped(tr(kIntro), pnlTop));
  layout->addWidget(pnlTop);

  pcLogin = new QStackedWidget(this);
  pcLogin->setObjectName(QStringLiteral("pcLogin"));
  layout->addWidget(pcLogin, 1);

  // The wizard page.
  tsDN = new QWidget(pcLogin);
  tsDN->setObjectName(QStringLiteral("tsDN"));
  auto *dn = new QVBoxLayout(tsDN);
  dn->addWidget(wrapped(tr(kProvide), tsDN));
  lblServer = new QLabel(tsDN);
  lblServer->setObjectName(QStringLiteral("lblServer"));
  dn->addWidget(lblServer);
  auto *choice1 = new QGroupBox(tr(kChoice1), tsDN);
  auto *c1 = new QVBoxLayout(choice1);
  c1->addWidget(wrapped(tr(kChoice1Text), choice1));
  btnBrowse = new QPushButton(tr(kBrowse), choice1);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  c1->addWidget(btnBrowse, 0, Qt::AlignLeft);
  dn->addWidget(choice1);
  auto *choice2 = new QGroupBox(tr(kChoice2), tsDN);
  auto *c2 = new QVBoxLayout(choice2);
  c2->addWidget(wrapped(tr(kChoice2Text), choice2));
  c2->addWidget(wrapped(tr(kUserNameText), choice2));
  auto *searchRow = new QHBoxLayout;
  edUsername = new QLineEdit(choice2);
  edUsername->setObjectName(QStringLiteral("edUsername"));
  btnSearch = new QPushButton(tr(kSearch), choice2);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  searchRow->addWidget(edUsername, 1);
  searchRow->addWidget(btnSearch);
  c2->addLayout(searchRow);
  dn->addWidget(choice2);
  dn->addStretch();
  pcLogin->addWidget(tsDN);

  // The login page.
  tsLogin = new QWidget(pcLogin);
  tsLogin->setObjectName(QStringLiteral("tsLogin"));
  auto *form = new QFormLayout(tsLogin);
  auto *dnRow = new QHBoxLayout;
  edLoginDN = new QLineEdit(tsLogin);
  edLoginDN->setObjectName(QStringLiteral("edLoginDN"));
  btnWizard = new QPushButton(QStringLiteral("...."), tsLogin);
  btnWizard->setObjectName(QStringLiteral("btnWizard"));
  // A push button in a dialog normally takes over Return while it has the focus; switched off
  // here, Return still goes to Login.
  btnWizard->setAutoDefault(false);
  dnRow->addWidget(edLoginDN, 1);
  dnRow->addWidget(btnWizard);
  form->addRow(tr(kUserName), dnRow);
  medPassword = new QLineEdit(tsLogin);
  medPassword->setObjectName(QStringLiteral("medPassword"));
  medPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr(kPassword), medPassword);
  edServerName = new QLineEdit(tsLogin);
  edServerName->setObjectName(QStringLiteral("edServerName"));
  edServerName->setReadOnly(true);
  form->addRow(tr(kServerName), edServerName);
  pcLogin->addWidget(tsLogin);

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto *bottom = new QHBoxLayout(pnlBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addStretch();
  btnLogin = new QPushButton(tr(kLogin), pnlBottom);
  btnLogin->setObjectName(QStringLiteral("btnLogin"));
  btnLogin->setDefault(true);
  btnCancel = new QPushButton(tr(kCancel), pnlBottom);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  bottom->addWidget(btnLogin);
  bottom->addWidget(btnCancel);
  layout->addWidget(pnlBottom);
}

void TfrmQVLogin::connectSignals()
{
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmQVLogin::BrowseDirectory);
  connect(btnSearch, &QPushButton::clicked, this, &TfrmQVLogin::SearchDirectory);
  connect(btnWizard, &QPushButton::clicked, this, &TfrmQVLogin::SetWizardMode);
  connect(btnLogin, &QPushButton::clicked, this, &TfrmQVLogin::Login);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmQVLogin::Cancel);
  // Keeps fDN in step with typing, but an emptied field leaves the last name in it. Login sets fDN
  // from the field once more before accepting.
  connect(edLoginDN, &QLineEdit::textChanged, this, [this](const QString &aText) {
    if (!aText.isEmpty())
      fDN = aText;
  });
}

// The sizes are meant for 96 dpi, height first. At 144 dpi the scale is 1.5, so scaleTo(375, 546)
// gives a window 819 wide and 562 high, the fraction being cut off.
void TfrmQVLogin::scaleTo(int aHeight, int aWidth)
{
  const double scale = logicalDpiX() / 96.0;
  resize(int(aWidth * scale), int(aHeight * scale));
  TVZUI::CenterForm(this);
}

void TfrmQVLogin::SetWizardMode()
{
  setWindowTitle(tr(kWizardCaption));
  pcLogin->setCurrentWidget(tsDN);
  pnlTop->show();
  // The wizard page has no Login or Cancel; the user goes on by Browse or Search, or closes the
  // window.
  pnlBottom->hide();
  QString name;
  if (!fLDAPS->Store().ReadLoginUserName(name))
    name.clear();
  // The remembered user name comes first; the name of the Windows account stands in when none
  // could be read or it is empty.
  if (name.isEmpty())
    name = TWinUtils::GetWindowsUserName();
  edUsername->setText(name);
  lblServer->setText(tr(kServer) + fLDAPS->ServerName());
  scaleTo(375, 546);
}

// Reached from the wizard with the name found, and from DirectoryLogin with the caller's name,
// which may be empty.
void TfrmQVLogin::SetLoginMode(const QString &aDN)
{
  setWindowTitle(tr(kLoginCaption));
  pcLogin->setCurrentWidget(tsLogin);
  pnlTop->hide();
  pnlBottom->show();
  edServerName->setText(fLDAPS->ServerName());
  // Set directly because the textChanged handler ignores an empty text: with an empty aDN the
  // previous name would otherwise stay in fDN.
  fDN = aDN;
  edLoginDN->setText(aDN);
  scaleTo(195, 450);
  // The focus goes to the first field that still needs input.
  if (aDN.isEmpty())
    edLoginDN->setFocus();
  else
    medPassword->setFocus();
}

// The page on show is the mode itself, so there is no separate flag to keep in step.
bool TfrmQVLogin::InWizardMode() const
{
  return pcLogin->currentWidget() == tsDN;
}

QString TfrmQVLogin::PasswordTyped() const
{
  return medPassword->text();
}

// DirectoryLogin sets the mode before exec shows the window, so the focus is chosen again here, by
// the text in the field at that moment.
void TfrmQVLogin::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  if (!InWizardMode()) {
    if (edLoginDN->text().isEmpty())
      edLoginDN->setFocus();
    else
      medPassword->setFocus();
  }
}

void TfrmQVLogin::BrowseDirectory()
{
  // FindDN returns only success or failure; the name is read from the shared records. On failure
  // the wizard page stays as it is.
  if (!FindDN())
    return;
  fDN = fRecords.LastFoundDN;
  SetLoginMode(fDN);
  medPassword->setFocus();
}

void TfrmQVLogin::SearchDirectory()
{
  const QString userName = edUsername->text().trimmed();
  if (userName.isEmpty()) {
    // An empty name would search the whole directory.
    CustomMessageDlg(tr(kEnterUserName), mtError, mbOK);
    edUsername->setFocus();
    return;
  }
  fLDAPS->LoadFromRegistry();
  const QString filter = TQVLDAP::PersonByUserNameFilter(fLDAPS->LDAPType(), userName);
  // An empty filter stands for a directory type that cannot be searched. The test comes before the
  // button and the connection are touched, so returning here leaves nothing to undo.
  if (filter.isEmpty()) {
    CustomMessageDlg(tr(kUnknownKind).arg(fLDAPS->LDAPType()), mtError, mbOK);
    return;
  }
  // OnSearchResult only appends, so names from an earlier search have to go first.
  fDNList.clear();
  // A search that failed to start returns without unbinding, so its connection can still be open
  // when the user tries again.
  if (fLDAPS->Connected()) {
    fLDAPS->Interrupt();
    fLDAPS->Unbind();
  }
  // Without this reset, the success of an earlier search would hide a failed Bind.
  fConnectedOK = false;
  // One search at a time: the window stays responsive while it runs.
  btnSearch->setEnabled(false);
  fLDAPS->Bind();
  // From here on each failing exit must enable the button itself; once a search has started,
  // searchComplete does it.
  if (!fConnectedOK) {
    btnSearch->setEnabled(true);
    return;
  }
  // The search covers the whole tree below the configured base, so base and scope are set before
  // it starts.
  fLDAPS->SetSearchDN(fLDAPS->LDAPBase());
  fLDAPS->SetSearchScope(ssWholeSubtree);
  if (!fLDAPS->Search(filter)) {
    btnSearch->setEnabled(true);
    CustomMessageDlg(fLDAPS->LastErrorText(), mtError, mbOK);
  }
}

// Runs from the event loop after the search has ended, with any names found already in fDNList.
void TfrmQVLogin::searchComplete(int aResultCode)
{
  btnSearch->setEnabled(true);
  fLDAPS->Unbind();
  const QString limit = fLDAPS->LimitMessage();
  // A limit message takes precedence over the result code and is shown as a warning. After either
  // message the names received so far are still offered.
  if (!limit.isEmpty())
    CustomMessageDlg(limit, mtWarning, mbOK);
  else if (aResultCode != 0)
    CustomMessageDlg(fLDAPS->LastErrorText(), mtError, mbOK);
  if (fDNList.isEmpty()) {
    // With another code the user has already seen a limit or error message, so "no match" is kept
    // for a search that ended normally.
    if (aResultCode == 0)
      CustomMessageDlg(tr(kNoMatch).arg(edUsername->text().trimmed()), mtInformation, mbOK);
    return;
  }
  const int chosen = SelectFromList(tr(kUserSelection), tr(kSelectYou), true, fDNList, true);
  // -1 means that nothing was chosen, and the wizard page stays. The upper bound protects at(),
  // which needs a valid index, since a hook may return any number.
  if (chosen < 0 || chosen >= fDNList.size())
    return;
  SetLoginMode(fDNList.at(chosen));
  medPassword->setFocus();
}

void TfrmQVLogin::Login()
{
  // Login is the dialog's default button even while its panel is hidden; on the wizard page it has
  // no effect.
  if (InWizardMode())
    return;
  // Blanks alone count as no name.
  if (edLoginDN->text().trimmed().isEmpty()) {
    CustomMessageDlg(tr(kSelectUserName), mtError, mbOK | mbCancel);
    edLoginDN->setFocus();
    return;
  }
  // The password is not trimmed, as blanks may belong to it. In LDAP a simple bind with a name and
  // an empty password counts as unauthenticated and may still succeed, so it would prove nothing
  // about the user.
  if (medPassword->text().isEmpty()) {
    CustomMessageDlg(tr(kBlankPassword1) + tr(kBlankPassword2), mtError, mbOK);
    medPassword->setFocus();
    return;
  }
  // The short login shows no user name; the one remembered stays then.
  const QString userName = edUsername->text().trimmed();
  if (!userName.isEmpty()) {
    QString err;
    // A failure to save is reported but does not stop the login; the name merely is not
    // remembered.
    if (!fLDAPS->Store().WriteLoginUserName(userName, err))
      CustomMessageDlg(tr(kCouldNotSave) + err, mtError, mbOK);
  }
  // The textChanged handler stored the text as typed; this replaces it with the name free of
  // surrounding blanks.
  fDN = edLoginDN->text().trimmed();
  accept();
}

void TfrmQVLogin::Cancel()
{
  fRecords.DirectoryLoginPassword.clear();
  fRecords.DirectoryLoginDN.clear();
  reject();
}

namespace {

// Runs the dialog and hands out the result. Unless it was accepted, neither the caller's strings
// nor the records are written here. The form still exists after exec, so the password can be read
// from its field.
bool runLogin(TfrmQVLogin &aForm, QString &aDN, QString &aPassword)
{
  if (aForm.exec() != QDialog::Accepted) {
    return false;
  }
  aForm.Records().DirectoryLoginPassword = aForm.PasswordTyped();
  aForm.Records().DirectoryLoginDN = aForm.DN();
  aDN = aForm.DN();
  aPassword = aForm.PasswordTyped();
  return true;
}

} // namespace

// Starts on the wizard page, so the incoming aDN is not used; on success it receives the name
// chosen.
bool DirectoryLoginWizard(const TQVLoginConnectionValues &aValues, QString &aDN, QString &aPassword)
{
  TfrmQVLogin form(nullptr, QVRecords(), QApplication::activeWindow());
  // The connection values go in before the mode is set, because the mode functions read the server
  // name as they run.
  form.SetConnectionValues(aValues);
  form.SetWizardMode();
  return runLogin(form, aDN, aPassword);
}

// aDN works both ways: its value fills the name field, and on success it is replaced by the name
// accepted. The password is cleared first, so a cancelled login returns an empty one.
bool DirectoryLogin(const TQVLoginConnectionValues &aValues, QString &aDN, QString &aPassword)
{
  aPassword.clear();
  TfrmQVLogin form(nullptr, QVRecords(), QApplication::activeWindow());
  form.SetConnectionValues(aValues);
  form.SetLoginMode(aDN);
  return runLogin(form, aDN, aPassword);
}
