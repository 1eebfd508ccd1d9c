/*
 * Builds the dialog for the directory connection settings and reports what happens during a test
 * connection. The constructor creates the LDAP client, installs its event handlers, builds the
 * three pages, wires the signals and finally calls Restore. Client events arrive in the handlers,
 * which write them to the status log; a result also opens a message box, and the end of a search
 * unbinds the client and ends the test. Some controls fill in others: the user name can supply an
 * empty search base, the firewall type sets the firewall port, and the store links set the
 * certificate store.
 */
#include "GetLDAPInfo.h"
#include "GetLDAPInfoTexts.h"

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

using namespace QVLDAPInfoTexts;

TfrmGetLDAPInfo2::TfrmGetLDAPInfo2(TLDAPSettingsStore *aStore, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmGetLDAPInfo2"));
  setWindowTitle(tr(kCaption));
  fLDAPS = new TLDAPS(aStore, this);
  // The handlers use the log widget only when an event arrives, so they can be installed before
  // createWidgets has made it. connectSignals dereferences the widgets at once and has to come
  // after createWidgets.
  installHandlers();
  createWidgets();
  connectSignals();
  pcPages->setCurrentWidget(tsInfo);
  Restore();
}

TfrmGetLDAPInfo2::~TfrmGetLDAPInfo2() = default;

// Returns a page without a parent; addTab in createWidgets gives it to the tab widget, which then
// owns it. The fields are kept in members because the signal and event handlers read and write
// them.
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
  // Lets the user type a port other than the two standard ones, and gives the combo box the line
  // edit that connectSignals uses; a combo box that is not editable returns null from lineEdit().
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
  // The position in this list is the index handed to SetFirewallType in connectSignals, so the
  // order of kFWTypes must agree with the type numbers the client expects.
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
  // The two arrays run in parallel: entry i of names belongs to entry i of links, which holds the
  // address of the member to fill. For i = 1 the label is named "lblStoreCA", links to "CA" and is
  // stored in lblStoreCA. A new store needs an entry in both arrays and a higher loop limit.
  QLabel **links[] = {&lblStoreMY, &lblStoreCA, &lblStoreROOT, &lblStoreSPC};
  const char *names[] = {"MY", "CA", "ROOT", "SPC"};
  for (int i = 0; i < 4; ++i) {
    auto *l = new QLabel(page);
    l->setObjectName(QStringLiteral("lblStore") + QLatin1String(names[i]));
    // arg() replaces both places of %1, so the link target equals the visible name. linkActivated
    // later delivers that target, which goes unchanged into the store field.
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
  // Room for three text lines plus 12 pixels; with a line spacing of 16 that gives 60. Being a
  // maximum, it leaves the spare height to the status log, which has the stretch factor.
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
  // Creates one button of the bottom row and stores it through the reference in the member given.
  // The order of the calls is the order from left to right, and a null hint means no tool tip.
  auto button = [this, row](QPushButton *&aField, const char *aName, const char *aText, const char *aHint) {
    aField = new QPushButton(tr(aText), this);
    aField->setObjectName(QLatin1String(aName));
    // A push button in a dialog is auto-default unless told otherwise, and would take over the
    // Enter key while it has the focus. With this off, Enter stays with btnOK, which is made the
    // default below.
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
  // Runs when the user leaves the field or presses Enter. The search base is derived from the user
  // name only while it is empty, so a base already entered is not overwritten.
  connect(edLDAPUsername, &QLineEdit::editingFinished, this, [this]() {
    if (edLDAPBaseSearchContext->text().isEmpty() && !edLDAPUsername->text().trimmed().isEmpty())
      edLDAPBaseSearchContext->setText(TLDAPS::GetBaseFromUserDN(edLDAPUsername->text().trimmed()));
  });
  connect(pedLDAPPort->lineEdit(), &QLineEdit::editingFinished, this,
          [this]() { checkPort(pedLDAPPort->lineEdit()); });
  connect(medFWPort, &QLineEdit::editingFinished, this, [this]() { checkPort(medFWPort); });
  // Shared by both arrow buttons, with 0 as the lower limit: from "5" the up arrow gives 6, from
  // "0" the down arrow gives max(0, -1) = 0.
  auto step = [this](int aDelta) {
    int v = 0;
    readInt(edTimeout->text(), v);
    edTimeout->setText(QString::number(std::max(0, v + aDelta)));
  };
  connect(udTimeoutUp, &QToolButton::clicked, this, [step]() { step(1); });
  connect(udTimeoutDown, &QToolButton::clicked, this, [step]() { step(-1); });
  connect(rgFirewallType, &TVZRadioGroup::ItemIndexChanged, this, [this](int aIndex) {
    // The type has to be set first, because the port is then read back from the client's settings.
    // A port typed earlier is replaced by this.
    fLDAPS->SetFirewallType(aIndex);
    medFWPort->setText(QString::number(fLDAPS->Settings().FWPort));
  });
  connect(rgSSLCertType, &TVZRadioGroup::ItemIndexChanged, this, &TfrmGetLDAPInfo2::certTypeChanged);
  // Switching to the SSL page runs the certificate type handling again, as a change of the type
  // itself does; the other pages need nothing here.
  connect(pcPages, &QTabWidget::currentChanged, this, [this]() {
    if (pcPages->currentWidget() == tsSSL)
      certTypeChanged();
  });
  for (QLabel *l : {lblStoreMY, lblStoreCA, lblStoreROOT, lblStoreSPC})
    connect(l, &QLabel::linkActivated, this, [this](const QString &aLink) { edSSLCertStore->setText(aLink); });
  connect(btnSSLCertFile, &QPushButton::clicked, this, [this]() {
    QFileDialog dlg(this, tr(kCertFileTitle));
    // Filter, suffix and file name are read from the members at the moment of the click, so they
    // must be up to date by then. Cancelling leaves the store field as it was.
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
  // Formats a code and its description as "49: text". The handlers capture it by value, since this
  // local is gone when the events arrive.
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
    // Logged before resultMessage, whose message box holds up this handler until the user closes
    // it; the details can already be read in the log by then.
    logBlock({QStringLiteral("*** RESULTS ***"), QStringLiteral("DN: ") + dn, code(c, d)});
    resultMessage(c);
  };
  fLDAPS->OnSearchResult = [this](int m, const QString &dn) {
    logBlock({QStringLiteral("*** SEARCH RESULT ***"), QString::number(m) + QStringLiteral(": ") + dn});
  };
  // The end of the search is also the end of the test. Everything is logged first, then the
  // connection is dropped, and fTesting is cleared last, so Testing() still returns true while
  // Unbind runs.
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
    // Written whichever answer was given; anything but Yes, including Cancel, has set aAccept to
    // false. The certificate's bytes are logged in Base64 to keep them printable.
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
  // The empty line sets each block apart from the one before.
  log(QString());
  for (const QString &l : aLines)
    log(l);
}

// Turns the result code into a text for the user, which goes to both the log and a message box.
// Codes without a text of their own point to the log, where OnResult has already written the code
// and description.
void TfrmGetLDAPInfo2::resultMessage(int aResultCode)
{
  QString text;
  switch (aResultCode) {
  case LDAP_SUCCESS:
    // In LDAP a simple bind without a password counts as anonymous, even if a user name is given,
    // so success is then reported as an anonymous connection. The field is read when the result
    // arrives, not when the test starts.
    text = edLDAPPassword->text().isEmpty() ? tr(kAnonymous) : tr(kLoginSuccessful);
    break;
  // The server returns this code when it demands an encrypted connection. The message is kept in
  // three pieces that are translated separately and then joined.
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
  // Only LDAP_SUCCESS gets the information style; every other code is shown as an error.
  CustomMessageDlg(text, aResultCode == LDAP_SUCCESS ? mtInformation : mtError, mbOK);
}
