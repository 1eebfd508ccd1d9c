/*
 * Moves the directory dialog's values between its widgets and a TLDAPSettings, and carries out its
 * buttons. settingsToFields and FieldsToSettings are the two directions; applyFields hands what
 * was read to fLDAPS, which TestConnection then binds and searches with. Restore and OK go through
 * the client's store, and OK closes the dialog only after a successful save. Test, Reset, OK and
 * Cancel first call unbindIfConnected, which ends an open connection and clears fTesting.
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

// --- fields -------------------------------------------------------------------

void TfrmGetLDAPInfo2::settingsToFields(const TLDAPSettings &s)
{
  // findText gives -1 for a type the list does not hold; the first entry is then selected.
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
  // Signals are blocked so that loading a stored type does not run whatever reacts to a change of
  // the group.
  rgFirewallType->blockSignals(true);
  rgFirewallType->SetItemIndex(s.FWType);
  rgFirewallType->blockSignals(false);
  edSSLCertStore->setText(s.SSLCertStore);
  medSSLCertPassword->setText(s.SSLCertPassword);
  edSSLCertSubject->setText(s.SSLCertSubject);
  rgSSLCertType->SetItemIndex(s.SSLCertType);
}

// Reads the fields in order and stops at the first number that cannot be parsed: aError then holds
// the message and s is only partly filled. aForSaving makes an empty timeout an error.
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
  // Passwords are taken untrimmed, since a leading or trailing space can be part of one.
  s.LDAPPassword = edLDAPPassword->text();
  s.LDAPBase = edLDAPBaseSearchContext->text().trimmed();
  const QString timeout = edTimeout->text().trimmed();
  // An empty timeout means 15 for a test. When saving, it goes on to readInt, which fails on empty
  // text, so nothing is stored without an explicit timeout.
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
  // A group with nothing selected may report a negative index; it is stored as 0, the first type.
  s.FWType = std::max(0, rgFirewallType->ItemIndex());
  s.SSLCertStore = edSSLCertStore->text().trimmed();
  s.SSLCertPassword = medSSLCertPassword->text();
  s.SSLCertSubject = edSSLCertSubject->text().trimmed();
  s.SSLCertType = std::max(0, rgSSLCertType->ItemIndex());
  return true;
}

// Reads with the lenient rules (empty timeout allowed). On failure the client keeps its earlier
// settings, because nothing is handed over before all fields have been read.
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
  // Only failures to reach the server are reported here; other codes end without a message from
  // this method.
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
  // Empty text passes because FieldsToSettings has a default for it. 65535 is accepted, 65536 and
  // "abc" bring up the message; the field's text is left as it is.
  if (text.isEmpty() || (readInt(text, port) && port >= 0 && port <= 65535))
    return;
  CustomMessageDlg(tr(kInvalidPort).arg(aField->text()), mtError, mbOK);
}

// Matches the file button and the store links to the selected type. Type 2 finds the pfx row, so
// the button shows and the links are disabled; type 3 has no row, so both are off; types 0 and 1
// leave just the links.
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
    // palette() gives a read-only reference, so a copy is changed and set back.
    QPalette p = l->palette();
    p.setColor(QPalette::Link, linksEnabled ? QColor(Qt::darkBlue) : QColor(Qt::gray));
    l->setPalette(p);
  }
}

void TfrmGetLDAPInfo2::unbindIfConnected()
{
  if (fLDAPS->Connected()) {
    // A running operation is interrupted before the connection under it is released.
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

// Binds with the values in the fields, saved or not, then reads one entry. fTesting is set before
// Bind and cleared again if the bind or the search fails.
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
  // Without an account name the base context is read instead. Base scope limits the search to that
  // single entry, and the filter matches every entry, so the DN alone decides what is read.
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
  // Logged after printing, so this line is not on the paper.
  log(tr(kSentToPrinter));
}

// The log and the connection are cleared before the question, so answering No still ends a hanging
// connection and only the fields are kept.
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
  // The store is reached only if every field could be read; err comes from whichever step failed.
  if (!FieldsToSettings(s, true, err) || !fLDAPS->Store().SaveLDAPSettings(s, err)) {
    CustomMessageDlg(tr(kCouldNotSave) + err, mtError, mbOK);
    return;
  }
  // The client takes over the new settings only once they are stored.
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
