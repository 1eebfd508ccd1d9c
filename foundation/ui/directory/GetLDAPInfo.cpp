#include "GetLDAPInfo.h"

#include "CustomMsg.h"
#include "LDAPUserInterface.h"
#include "VZDispMemo.h"
#include "VZRadioGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <ldap.h>

namespace {

// Every text of the dialog, for one translation context.
#define T(s) QT_TRANSLATE_NOOP("TfrmGetLDAPInfo2", s)
const char *const kCaption = T("Get Directory Information");
const char *const kPageInfo = T("Info");
const char *const kPageFirewall = T("Firewall");
const char *const kPageSSL = T("SSL Certificates");
const char *const kLDAPType = T("LDAP Server Type:");
const char *const kLDAPServer = T("Directory Server Name or IP Address:");
const char *const kLDAPServerHint = T("Example: 10.10.2.15;  MyLDAPServer...");
const char *const kLDAPPort = T("LDAP Server Port Number:");
const char *const kLDAPPortHint = T("389 (non-secure); 636 (secure)");
const char *const kLDAPUsername = T("Fully Qualified LDAP Username:");
const char *const kLDAPUsernameHint = T("Example: CN=Administrator,OU=Users,DC=MyLDAPServer,DC=com");
const char *const kLDAPPassword = T("LDAP Password:");
const char *const kLDAPBase = T("LDAP Base Search Context:");
const char *const kLDAPBaseHint = T("Example: DC=MyLDAPServer,DC=com");
const char *const kTimeout = T("Timeout:");
const char *const kTimeoutHint = T("If the Timeout property is set to 0, all operations return immediately, "
                                   "potentially failing with an error if they can't be completed immediately.");
const char *const kFWHost = T("Firewall Host");
const char *const kFWPort = T("Firewall Port");
const char *const kFWUsername = T("Firewall Username");
const char *const kFWPassword = T("Firewall Password");
const char *const kFWAutodetect = T("Firewall Autodetect");
const char *const kNo = T("No");
const char *const kYes = T("Yes");
const char *const kFWType = T("Firewall Type");
const char *const kFWTypes[] = {T("None"), T("Socks 4"), T("Socks 5"), T("Tunnel")};
const char *const kSSLCertStore = T("SSL Cert Store:");
const char *const kSSLCertPassword = T("SSL Cert Password:");
const char *const kSSLCertSubject = T("SSL Cert Subject:");
const char *const kSSLCertType = T("SSL Certification Store Type");
const char *const kSSLCertTypes[] = {T("User"),           T("Machine"),         T("PFX File"),
                                     T("PFX Blob"),       T("JKS File"),        T("JKS Blob"),
                                     T("PEM Key File"),   T("PEM Key Blob"),    T("Public Key File"),
                                     T("Public Key Blob"), T("SSH Public Key")};
const char *const kCertFileTitle = T("SSL Certificate Type Filename");
const char *const kInstructions1 =
    T("Quorvane needs to connect to a directory through LDAP in order to determine what rights ");
const char *const kInstructions2 = T("you have.  Please enter the Directory Service connection information.");
const char *const kResetLabel = T("Use the Reset button to clear a hanging connection.");
const char *const kTest = T("Test Connection");
const char *const kPrint = T("Print Results");
const char *const kOK = T("&OK");
const char *const kCancel = T("&Cancel");
const char *const kRestore = T("Restore");
const char *const kRestoreHint = T("Restore field values (from registry)");
const char *const kReset = T("Reset");
const char *const kResetHint = T("Clear field values.");
const char *const kSave = T("Save");
const char *const kSaveHint = T("Save field values (to registry)");
const char *const kHostNotFound1 = T("A host has not been found. Check entries on the ");
const char *const kHostNotFound2 = T("Directory Server name (and the Firewall Host name, ");
const char *const kHostNotFound3 = T("if applicable).");
const char *const kHostNotFoundLog = T("An LDAP host was not found.");
const char *const kErrorConnecting = T("Error establishing LDAP connection: ");
const char *const kCouldNotSave = T("Could not save values: ");
const char *const kErrorOnTest = T("Error on test connection: ");
const char *const kAnonymous =
    T("Login was successful with an anonymous bind and the LDAP username was ignored; however, you must supply "
      "an appropriate LDAP account user and password.  If the LDAP Username's password is not defined on the "
      "LDAP server, it must be password-enabled for Quorvane security to operate properly. You may use the LDAP "
      "server's Administrator account for this purpose, or it's recommended that you use an account that has "
      "full privileges to the directory service's container of the users.");
const char *const kLoginSuccessful = T("Login Successful. ");
const char *const kConfidentiality1 = T("Login not successful. Confidentiality required. Check ");
const char *const kConfidentiality2 = T("LDAP Server Port Number selection and the credentials. This ");
const char *const kConfidentiality3 = T("usually means that port 636 is required.");
const char *const kInvalidCredentials = T("Login not successful. Invalid LDAP username/password credentials.");
const char *const kCheckLog = T("Login not successful. Please check result log.");
const char *const kInvalidPort = T("\"%1\" is not a valid port number, please verify the port information.");
const char *const kClearFields = T("Clear fields?");
const char *const kPrintTitle = T("Quorvane LDAP Connectivity Results");
const char *const kSentToPrinter = T("Result log sent to printer.");
const char *const kBlankPassword1 = T("Blank passwords are not allowed.  Please supply a password ");
const char *const kBlankPassword2 = T("and test the connection before clicking OK. To exit, click Cancel.");
const char *const kNotInteger = T("'%1' is not a valid integer value");
#undef T

// File types of the certificate stores that are files: default suffix,
// file name and filter.
struct CertFileRow
{
  int type;
  const char *suffix;
  const char *name;
  const char *filter;
};
const CertFileRow kCertFiles[] = {
    {2, "pfx", "*.pfx", "PFX File (*.pfx);;All Files (*)"},
    {4, "jks", "*.jks", "JKS File (*.jks);;All Files (*)"},
    {6, "pem", "*.pem", "PEM File (*.pem);;All Files (*)"},
    {8, "der", "*.der", "DER File (*.der);;PEM File (*.pem);;All Files (*)"},
};

bool readInt(const QString &aText, int &aValue)
{
  bool ok = false;
  aValue = aText.trimmed().toInt(&ok);
  return ok;
}

} // namespace

TfrmGetLDAPInfo2::TfrmGetLDAPInfo2(TLDAPSettingsStore *aStore, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmGetLDAPInfo2"));
  setWindowTitle(tr(kCaption));
  fLDAPS = new TLDAPS(aStore, this);
  installHandlers();
  createWidgets();
  connectSignals();
  pcPages->setCurrentWidget(tsInfo);
  Restore();
}

TfrmGetLDAPInfo2::~TfrmGetLDAPInfo2() = default;

QWidget *TfrmGetLDAPInfo2::createInfoPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsInfo"));
  auto *form = new QFormLayout(page);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  pedLDAPType = new QComboBox(page);
  pedLDAPType->setObjectName(QStringLiteral("pedLDAPType"));
  pedLDAPType->addItems({LDAPTypeNDS, LDAPTypeADS});
  form->addRow(tr(kLDAPType), pedLDAPType);
  edLDAPServer = new QLineEdit(page);
  edLDAPServer->setObjectName(QStringLiteral("edLDAPServer"));
  edLDAPServer->setToolTip(tr(kLDAPServerHint));
  form->addRow(tr(kLDAPServer), edLDAPServer);
  pedLDAPPort = new QComboBox(page);
  pedLDAPPort->setObjectName(QStringLiteral("pedLDAPPort"));
  pedLDAPPort->setEditable(true);
  pedLDAPPort->addItems({QStringLiteral("389"), QStringLiteral("636")});
  pedLDAPPort->setCurrentText(QStringLiteral("389"));
  pedLDAPPort->setToolTip(tr(kLDAPPortHint));
  form->addRow(tr(kLDAPPort), pedLDAPPort);
  edLDAPUsername = new QLineEdit(page);
  edLDAPUsername->setObjectName(QStringLiteral("edLDAPUsername"));
  edLDAPUsername->setToolTip(tr(kLDAPUsernameHint));
  form->addRow(tr(kLDAPUsername), edLDAPUsername);
  edLDAPPassword = new QLineEdit(page);
  edLDAPPassword->setObjectName(QStringLiteral("edLDAPPassword"));
  edLDAPPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr(kLDAPPassword), edLDAPPassword);
  edLDAPBaseSearchContext = new QLineEdit(page);
  edLDAPBaseSearchContext->setObjectName(QStringLiteral("edLDAPBaseSearchContext"));
  edLDAPBaseSearchContext->setToolTip(tr(kLDAPBaseHint));
  form->addRow(tr(kLDAPBase), edLDAPBaseSearchContext);
  auto *timeoutRow = new QHBoxLayout;
  edTimeout = new QLineEdit(QStringLiteral("0"), page);
  edTimeout->setObjectName(QStringLiteral("edTimeout"));
  edTimeout->setToolTip(tr(kTimeoutHint));
  edTimeout->setMaximumWidth(80);
  udTimeoutUp = new QToolButton(page);
  udTimeoutUp->setObjectName(QStringLiteral("udTimeoutUp"));
  udTimeoutUp->setArrowType(Qt::UpArrow);
  udTimeoutDown = new QToolButton(page);
  udTimeoutDown->setObjectName(QStringLiteral("udTimeoutDown"));
  udTimeoutDown->setArrowType(Qt::DownArrow);
  timeoutRow->addWidget(edTimeout);
  timeoutRow->addWidget(udTimeoutUp);
  timeoutRow->addWidget(udTimeoutDown);
  timeoutRow->addStretch();
  form->addRow(tr(kTimeout), timeoutRow);
  return page;
}

QWidget *TfrmGetLDAPInfo2::createFirewallPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsFirewall"));
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  edFWHost = new QLineEdit(page);
  edFWHost->setObjectName(QStringLiteral("edFWHost"));
  form->addRow(tr(kFWHost), edFWHost);
  medFWPort = new QLineEdit(page);
  medFWPort->setObjectName(QStringLiteral("medFWPort"));
  form->addRow(tr(kFWPort), medFWPort);
  edFWUsername = new QLineEdit(page);
  edFWUsername->setObjectName(QStringLiteral("edFWUsername"));
  form->addRow(tr(kFWUsername), edFWUsername);
  edFWPassword = new QLineEdit(page);
  edFWPassword->setObjectName(QStringLiteral("edFWPassword"));
  edFWPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr(kFWPassword), edFWPassword);
  layout->addLayout(form);
  auto *groups = new QHBoxLayout;
  rgFirewallAutodetect = new TVZRadioGroup(tr(kFWAutodetect), {tr(kNo), tr(kYes)}, 1, page);
  rgFirewallAutodetect->setObjectName(QStringLiteral("rgFirewallAutodetect"));
  QStringList types;
  for (const char *t : kFWTypes)
    types << tr(t);
  rgFirewallType = new TVZRadioGroup(tr(kFWType), types, 1, page);
  rgFirewallType->setObjectName(QStringLiteral("rgFirewallType"));
  groups->addWidget(rgFirewallAutodetect);
  groups->addWidget(rgFirewallType);
  layout->addLayout(groups);
  layout->addStretch();
  return page;
}

QWidget *TfrmGetLDAPInfo2::createSSLPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsSSL"));
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  auto *storeRow = new QHBoxLayout;
  edSSLCertStore = new QLineEdit(QStringLiteral("MY"), page);
  edSSLCertStore->setObjectName(QStringLiteral("edSSLCertStore"));
  storeRow->addWidget(edSSLCertStore, 1);
  btnSSLCertFile = new QPushButton(QStringLiteral("..."), page);
  btnSSLCertFile->setObjectName(QStringLiteral("btnSSLCertFile"));
  btnSSLCertFile->setAutoDefault(false);
  btnSSLCertFile->hide();
  storeRow->addWidget(btnSSLCertFile);
  QLabel **links[] = {&lblStoreMY, &lblStoreCA, &lblStoreROOT, &lblStoreSPC};
  const char *names[] = {"MY", "CA", "ROOT", "SPC"};
  for (int i = 0; i < 4; ++i) {
    auto *l = new QLabel(page);
    l->setObjectName(QStringLiteral("lblStore") + QLatin1String(names[i]));
    l->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(names[i])));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    storeRow->addWidget(l);
    *links[i] = l;
  }
  form->addRow(tr(kSSLCertStore), storeRow);
  medSSLCertPassword = new QLineEdit(page);
  medSSLCertPassword->setObjectName(QStringLiteral("medSSLCertPassword"));
  medSSLCertPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr(kSSLCertPassword), medSSLCertPassword);
  edSSLCertSubject = new QLineEdit(page);
  edSSLCertSubject->setObjectName(QStringLiteral("edSSLCertSubject"));
  form->addRow(tr(kSSLCertSubject), edSSLCertSubject);
  layout->addLayout(form);
  QStringList types;
  for (const char *t : kSSLCertTypes)
    types << tr(t);
  rgSSLCertType = new TVZRadioGroup(tr(kSSLCertType), types, 3, page);
  rgSSLCertType->setObjectName(QStringLiteral("rgSSLCertType"));
  layout->addWidget(rgSSLCertType);
  layout->addStretch();
  return page;
}

void TfrmGetLDAPInfo2::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  memoInstructions = new TVZDispMemo(this);
  memoInstructions->setObjectName(QStringLiteral("memoInstructions"));
  memoInstructions->setPlainText(tr(kInstructions1) + tr(kInstructions2));
  memoInstructions->setMaximumHeight(fontMetrics().lineSpacing() * 3 + 12);
  layout->addWidget(memoInstructions);

  pcPages = new QTabWidget(this);
  pcPages->setObjectName(QStringLiteral("pcPages"));
  tsInfo = createInfoPage();
  tsFirewall = createFirewallPage();
  tsSSL = createSSLPage();
  pcPages->addTab(tsInfo, tr(kPageInfo));
  pcPages->addTab(tsFirewall, tr(kPageFirewall));
  pcPages->addTab(tsSSL, tr(kPageSSL));
  layout->addWidget(pcPages);

  reStatusLog = new QTextEdit(this);
  reStatusLog->setObjectName(QStringLiteral("reStatusLog"));
  reStatusLog->setReadOnly(true);
  layout->addWidget(reStatusLog, 1);

  lblReset = new QLabel(tr(kResetLabel), this);
  lblReset->setObjectName(QStringLiteral("lblReset"));
  layout->addWidget(lblReset);

  auto *row = new QHBoxLayout;
  auto button = [this, row](QPushButton *&aField, const char *aName, const char *aText, const char *aHint) {
    aField = new QPushButton(tr(aText), this);
    aField->setObjectName(QLatin1String(aName));
    aField->setAutoDefault(false);
    if (aHint)
      aField->setToolTip(tr(aHint));
    row->addWidget(aField);
  };
  button(btnTest, "btnTest", kTest, nullptr);
  button(btnPrint, "btnPrint", kPrint, nullptr);
  button(btnRestore, "btnRestore", kRestore, kRestoreHint);
  button(btnReset, "btnReset", kReset, kResetHint);
  button(btnSave, "btnSave", kSave, kSaveHint);
  btnSave->hide();
  row->addStretch();
  button(btnOK, "btnOK", kOK, nullptr);
  btnOK->setDefault(true);
  button(btnCancel, "btnCancel", kCancel, nullptr);
  layout->addLayout(row);
  resize(620, 640);
}

void TfrmGetLDAPInfo2::connectSignals()
{
  connect(btnTest, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::TestConnection);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::PrintResults);
  connect(btnRestore, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::Restore);
  connect(btnReset, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::Reset);
  connect(btnOK, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::OK);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmGetLDAPInfo2::Cancel);
  connect(edLDAPUsername, &QLineEdit::editingFinished, this, [this]() {
    if (edLDAPBaseSearchContext->text().isEmpty() && !edLDAPUsername->text().trimmed().isEmpty())
      edLDAPBaseSearchContext->setText(TLDAPS::GetBaseFromUserDN(edLDAPUsername->text().trimmed()));
  });
  connect(pedLDAPPort->lineEdit(), &QLineEdit::editingFinished, this,
          [this]() { checkPort(pedLDAPPort->lineEdit()); });
  connect(medFWPort, &QLineEdit::editingFinished, this, [this]() { checkPort(medFWPort); });
  auto step = [this](int aDelta) {
    int v = 0;
    readInt(edTimeout->text(), v);
    edTimeout->setText(QString::number(std::max(0, v + aDelta)));
  };
  connect(udTimeoutUp, &QToolButton::clicked, this, [step]() { step(1); });
  connect(udTimeoutDown, &QToolButton::clicked, this, [step]() { step(-1); });
  connect(rgFirewallType, &TVZRadioGroup::ItemIndexChanged, this, [this](int aIndex) {
    fLDAPS->SetFirewallType(aIndex);
    medFWPort->setText(QString::number(fLDAPS->Settings().FWPort));
  });
  connect(rgSSLCertType, &TVZRadioGroup::ItemIndexChanged, this, &TfrmGetLDAPInfo2::certTypeChanged);
  connect(pcPages, &QTabWidget::currentChanged, this, [this]() {
    if (pcPages->currentWidget() == tsSSL)
      certTypeChanged();
  });
  for (QLabel *l : {lblStoreMY, lblStoreCA, lblStoreROOT, lblStoreSPC})
    connect(l, &QLabel::linkActivated, this, [this](const QString &aLink) { edSSLCertStore->setText(aLink); });
  connect(btnSSLCertFile, &QPushButton::clicked, this, [this]() {
    QFileDialog dlg(this, tr(kCertFileTitle));
    dlg.setNameFilter(fCertFilter);
    dlg.setDefaultSuffix(fCertDefaultSuffix);
    dlg.selectFile(fCertDefaultName);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      edSSLCertStore->setText(dlg.selectedFiles().first());
  });
}

void TfrmGetLDAPInfo2::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  pedLDAPType->setFocus();
}

// --- the client's events, written to the status log ------------------------------

void TfrmGetLDAPInfo2::installHandlers()
{
  auto code = [](int aCode, const QString &aDescription) {
    return QString::number(aCode) + QStringLiteral(": ") + aDescription;
  };
  fLDAPS->OnConnected = [this, code](int c, const QString &d) {
    logBlock({QStringLiteral("*** CONNECTION ***"), code(c, d)});
  };
  fLDAPS->OnConnectionStatus = [this, code](const QString &e, int c, const QString &d) {
    logBlock({QStringLiteral("*** CONNECTION STATUS ***"), QStringLiteral("Connection Event: ") + e, code(c, d)});
  };
  fLDAPS->OnDisconnected = [this, code](int c, const QString &d) {
    logBlock({QStringLiteral("*** DISCONNECTION ***"), code(c, d)});
  };
  fLDAPS->OnError = [this, code](int c, const QString &d) {
    logBlock({QStringLiteral("*** ERRORS  ***"), code(c, d)});
  };
  fLDAPS->OnResult = [this, code](int, const QString &dn, int c, const QString &d) {
    logBlock({QStringLiteral("*** RESULTS ***"), QStringLiteral("DN: ") + dn, code(c, d)});
    resultMessage(c);
  };
  fLDAPS->OnSearchResult = [this](int m, const QString &dn) {
    logBlock({QStringLiteral("*** SEARCH RESULT ***"), QString::number(m) + QStringLiteral(": ") + dn});
  };
  fLDAPS->OnSearchComplete = [this](int m, const QString &dn, int c, const QString &d) {
    logBlock({QStringLiteral("*** SEARCH COMPLETE ***"), QStringLiteral("Message Id: ") + QString::number(m),
              QStringLiteral("DN: ") + dn, QStringLiteral("Result Code: ") + QString::number(c),
              QStringLiteral("Description: ") + d,
              QStringLiteral("search complete: ") + QString::number(c) + QLatin1Char(' ') + d});
    fLDAPS->Unbind();
    fTesting = false;
  };
  fLDAPS->OnSearchResultReference = [this](int m, const QString &url) {
    log(QStringLiteral("OnSearchResultReferenceMessageID = ") + QString::number(m));
    log(QStringLiteral("OnSearchResultReferenceLdapURL = ") + url);
  };
  fLDAPS->OnSSLStatus = [this](const QString &aMessage) { log(aMessage); };
  fLDAPS->OnSSLServerAuthentication = [this](const TLDAPCertificate &aCert, bool &aAccept) {
    // Asked every time here: the administrator is testing this server.
    aAccept = CustomMessageDlgCaption(TLDAPWidgetUserInterface::CertificateCaption(),
                                      TLDAPS::CertificatePromptText(aCert), mbYes | mbNo | mbCancel) == mrYes;
    logBlock({QStringLiteral("*** SSL SERVER AUTHENTICATION ***"),
              QStringLiteral("Cert Encoded: ") + QString::fromLatin1(aCert.Encoded.toBase64()),
              QStringLiteral("Cert Subject: ") + aCert.Subject, QStringLiteral("Cert Issuer: ") + aCert.Issuer,
              QStringLiteral("Status: ") + aCert.Status});
  };
}

void TfrmGetLDAPInfo2::log(const QString &aLine)
{
  reStatusLog->append(aLine);
}

void TfrmGetLDAPInfo2::logBlock(const QStringList &aLines)
{
  log(QString());
  for (const QString &l : aLines)
    log(l);
}

void TfrmGetLDAPInfo2::resultMessage(int aResultCode)
{
  QString text;
  switch (aResultCode) {
  case LDAP_SUCCESS:
    text = edLDAPPassword->text().isEmpty() ? tr(kAnonymous) : tr(kLoginSuccessful);
    break;
  case LDAP_CONFIDENTIALITY_REQUIRED:
    text = tr(kConfidentiality1) + tr(kConfidentiality2) + tr(kConfidentiality3);
    break;
  case LDAP_INVALID_CREDENTIALS:
    text = tr(kInvalidCredentials);
    break;
  default:
    text = tr(kCheckLog);
    break;
  }
  log(text);
  CustomMessageDlg(text, aResultCode == LDAP_SUCCESS ? mtInformation : mtError, mbOK);
}

// --- fields -------------------------------------------------------------------

void TfrmGetLDAPInfo2::settingsToFields(const TLDAPSettings &s)
{
  const int type = pedLDAPType->findText(s.LDAPType);
  pedLDAPType->setCurrentIndex(type >= 0 ? type : 0);
  edLDAPServer->setText(s.LDAPServer);
  pedLDAPPort->setCurrentText(QString::number(s.LDAPPort));
  edLDAPUsername->setText(s.LDAPUsername);
  edLDAPPassword->setText(s.LDAPPassword);
  edLDAPBaseSearchContext->setText(s.LDAPBase);
  edTimeout->setText(QString::number(s.LDAPTimeout));
  edFWHost->setText(s.FWHost);
  medFWPort->setText(QString::number(s.FWPort));
  edFWUsername->setText(s.FWUsername);
  edFWPassword->setText(s.FWPassword);
  rgFirewallAutodetect->SetItemIndex(s.FWAutoDetect ? 1 : 0);
  rgFirewallType->blockSignals(true);
  rgFirewallType->SetItemIndex(s.FWType);
  rgFirewallType->blockSignals(false);
  edSSLCertStore->setText(s.SSLCertStore);
  medSSLCertPassword->setText(s.SSLCertPassword);
  edSSLCertSubject->setText(s.SSLCertSubject);
  rgSSLCertType->SetItemIndex(s.SSLCertType);
}

bool TfrmGetLDAPInfo2::FieldsToSettings(TLDAPSettings &s, bool aForSaving, QString &aError) const
{
  s.LDAPType = pedLDAPType->currentText();
  s.LDAPServer = edLDAPServer->text().trimmed();
  const QString port = pedLDAPPort->currentText().trimmed();
  if (port.isEmpty())
    s.LDAPPort = 389;
  else if (!readInt(port, s.LDAPPort)) {
    aError = tr(kNotInteger).arg(port);
    return false;
  }
  s.LDAPUsername = edLDAPUsername->text().trimmed();
  s.LDAPPassword = edLDAPPassword->text();
  s.LDAPBase = edLDAPBaseSearchContext->text().trimmed();
  const QString timeout = edTimeout->text().trimmed();
  if (timeout.isEmpty() && !aForSaving)
    s.LDAPTimeout = 15;
  else if (!readInt(timeout, s.LDAPTimeout)) {
    aError = tr(kNotInteger).arg(timeout);
    return false;
  }
  s.FWHost = edFWHost->text().trimmed();
  const QString fwPort = medFWPort->text().trimmed();
  if (fwPort.isEmpty())
    s.FWPort = 0;
  else if (!readInt(fwPort, s.FWPort)) {
    aError = tr(kNotInteger).arg(fwPort);
    return false;
  }
  s.FWUsername = edFWUsername->text().trimmed();
  s.FWPassword = edFWPassword->text();
  s.FWAutoDetect = rgFirewallAutodetect->ItemIndex() == 1;
  s.FWType = std::max(0, rgFirewallType->ItemIndex());
  s.SSLCertStore = edSSLCertStore->text().trimmed();
  s.SSLCertPassword = medSSLCertPassword->text();
  s.SSLCertSubject = edSSLCertSubject->text().trimmed();
  s.SSLCertType = std::max(0, rgSSLCertType->ItemIndex());
  return true;
}

bool TfrmGetLDAPInfo2::applyFields()
{
  TLDAPSettings s;
  QString err;
  if (!FieldsToSettings(s, false, err)) {
    log(tr(kErrorConnecting) + err);
    CustomMessageDlg(tr(kErrorConnecting) + err, mtError, mbOK);
    return false;
  }
  fLDAPS->SetSettings(s);
  fLDAPS->SetBindDN(s.LDAPUsername);
  fLDAPS->SetPassword(s.LDAPPassword);
  return true;
}

void TfrmGetLDAPInfo2::connectionFailed()
{
  if (fLDAPS->LastResultCode() == 11001) {
    log(tr(kHostNotFoundLog));
    CustomMessageDlg(tr(kHostNotFound1) + tr(kHostNotFound2) + tr(kHostNotFound3), mtError, mbOK);
    return;
  }
  const int code = fLDAPS->LastResultCode();
  if (code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR || code == LDAP_TIMEOUT) {
    log(tr(kErrorConnecting) + fLDAPS->LastErrorText());
    CustomMessageDlg(tr(kErrorConnecting) + fLDAPS->LastErrorText(), mtError, mbOK);
  }
  // Refused logins were reported by the result handler.
}

void TfrmGetLDAPInfo2::checkPort(QLineEdit *aField)
{
  const QString text = aField->text().trimmed();
  int port = 0;
  if (text.isEmpty() || (readInt(text, port) && port >= 0 && port <= 65535))
    return;
  CustomMessageDlg(tr(kInvalidPort).arg(aField->text()), mtError, mbOK);
}

void TfrmGetLDAPInfo2::certTypeChanged()
{
  const int type = rgSSLCertType->ItemIndex();
  btnSSLCertFile->hide();
  bool linksEnabled = true;
  for (const CertFileRow &row : kCertFiles)
    if (row.type == type) {
      btnSSLCertFile->show();
      fCertDefaultSuffix = QLatin1String(row.suffix);
      fCertDefaultName = QLatin1String(row.name);
      fCertFilter = QLatin1String(row.filter);
      linksEnabled = false;
    }
  if (type >= 2)
    linksEnabled = false;
  for (QLabel *l : {lblStoreMY, lblStoreCA, lblStoreROOT, lblStoreSPC}) {
    l->setEnabled(linksEnabled);
    QPalette p = l->palette();
    p.setColor(QPalette::Link, linksEnabled ? QColor(Qt::darkBlue) : QColor(Qt::gray));
    l->setPalette(p);
  }
}

void TfrmGetLDAPInfo2::unbindIfConnected()
{
  if (fLDAPS->Connected()) {
    fLDAPS->Interrupt();
    fLDAPS->Unbind();
  }
  fTesting = false;
}

// --- buttons -------------------------------------------------------------------

void TfrmGetLDAPInfo2::Restore()
{
  // What cannot be read keeps the value the field shows.
  TLDAPSettings s;
  QString ignored;
  FieldsToSettings(s, false, ignored);
  fLDAPS->Store().LoadLDAPSettings(s);
  settingsToFields(s);
  certTypeChanged();
}

void TfrmGetLDAPInfo2::TestConnection()
{
  reStatusLog->clear();
  unbindIfConnected();
  if (!applyFields())
    return;
  fLDAPS->SetSearchScope(ssWholeSubtree);
  fTesting = true;
  // One test at a time: the window stays responsive while it runs.
  btnTest->setEnabled(false);
  const bool bound = fLDAPS->Bind();
  btnTest->setEnabled(true);
  if (!bound) {
    fTesting = false;
    connectionFailed();
    return;
  }
  // The test reads the service account's own entry: a search whose filter
  // were the account's DN would be no valid filter.
  const QString account = edLDAPUsername->text().trimmed();
  fLDAPS->SetSearchDN(account.isEmpty() ? edLDAPBaseSearchContext->text().trimmed() : account);
  fLDAPS->SetSearchScope(ssBaseObject);
  if (!fLDAPS->Search(QStringLiteral("(objectClass=*)"))) {
    fTesting = false;
    CustomMessageDlg(tr(kErrorOnTest) + fLDAPS->LastErrorText(), mtError, mbOK);
  }
}

void TfrmGetLDAPInfo2::PrintResults()
{
  QPrinter printer;
  QPrintDialog dlg(&printer, this);
  if (dlg.exec() != QDialog::Accepted)
    return;
  QTextDocument doc;
  doc.setPlainText(tr(kPrintTitle) + QLatin1Char(' ') +
                   QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + QStringLiteral("\n\n") +
                   reStatusLog->toPlainText());
  doc.print(&printer);
  log(tr(kSentToPrinter));
}

void TfrmGetLDAPInfo2::Reset()
{
  reStatusLog->clear();
  unbindIfConnected();
  if (CustomMessageDlg(tr(kClearFields), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  for (QLineEdit *e : {edLDAPServer, edLDAPUsername, edLDAPPassword, edLDAPBaseSearchContext, edTimeout, edFWHost,
                       medFWPort, edFWUsername, edFWPassword, edSSLCertStore, medSSLCertPassword, edSSLCertSubject})
    e->clear();
  pedLDAPPort->setCurrentText(QStringLiteral("389"));
  rgFirewallAutodetect->SetItemIndex(0);
  rgFirewallType->SetItemIndex(0);
  rgSSLCertType->SetItemIndex(0);
}

void TfrmGetLDAPInfo2::OK()
{
  unbindIfConnected();
  if (edLDAPPassword->text().isEmpty()) {
    CustomMessageDlg(tr(kBlankPassword1) + tr(kBlankPassword2), mtError, mbOK);
    return;
  }
  reStatusLog->clear();
  TLDAPSettings s;
  QString err;
  if (!FieldsToSettings(s, true, err) || !fLDAPS->Store().SaveLDAPSettings(s, err)) {
    CustomMessageDlg(tr(kCouldNotSave) + err, mtError, mbOK);
    return;
  }
  fLDAPS->SetSettings(s);
  accept();
}

void TfrmGetLDAPInfo2::Cancel()
{
  unbindIfConnected();
  reject();
}

bool ShowGetLDAPInfo()
{
  TfrmGetLDAPInfo2 dlg(nullptr, QApplication::activeWindow());
  return dlg.exec() == QDialog::Accepted;
}
