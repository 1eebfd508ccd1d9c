/*
 * Holds the directory dialog's texts as untranslated literals, the table of certificate file types
 * and a strict integer parser. The texts are only marked for translation here; the dialog passes
 * them to tr() when it shows them. certTypeChanged looks up the selected store type in kCertFiles,
 * and FieldsToSettings and checkPort parse their numbers with readInt.
 */
#pragma once

// The directory dialog's texts and tables, shared by the files of
// TfrmGetLDAPInfo2 (GetLDAPInfo.cpp and GetLDAPInfoFields.cpp).

#include <QCoreApplication>
#include <QString>

namespace QVLDAPInfoTexts {

// Every text of the dialog, for one translation context.
#define T(s) QT_TRANSLATE_NOOP("TfrmGetLDAPInfo2", s)
// The marking macro leaves the literal as it is and only lets the translation tools collect it.
// Its context has to equal the class name that tr() uses, or the translations are not found.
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
// The selected position is what FWType holds, so the order here has to match the numbers in stored
// settings; new entries belong at the end.
const char *const kFWTypes[] = {T("None"), T("Socks 4"), T("Socks 5"), T("Tunnel")};
const char *const kSSLCertStore = T("SSL Cert Store:");
const char *const kSSLCertPassword = T("SSL Cert Password:");
const char *const kSSLCertSubject = T("SSL Cert Subject:");
const char *const kSSLCertType = T("SSL Certification Store Type");
// Positions count from 0 and are the numbers in kCertFiles: "PFX File" is 2, "JKS File" 4, "PEM
// Key File" 6 and "Public Key File" 8. Inserting an entry in the middle would shift these and the
// SSLCertType of stored settings.
const char *const kSSLCertTypes[] = {T("User"),           T("Machine"),         T("PFX File"),
                                     T("PFX Blob"),       T("JKS File"),        T("JKS Blob"),
                                     T("PEM Key File"),   T("PEM Key Blob"),    T("Public Key File"),
                                     T("Public Key Blob"), T("SSH Public Key")};
const char *const kCertFileTitle = T("SSL Certificate Type Filename");
// Long texts are split into parts that are translated one by one. Each part but the last ends in a
// space, which a translation has to keep.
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
// connectionFailed joins the three parts into one message, in this order.
const char *const kHostNotFound1 = T("A host has not been found. Check entries on the ");
const char *const kHostNotFound2 = T("Directory Server name (and the Firewall Host name, ");
const char *const kHostNotFound3 = T("if applicable).");
const char *const kHostNotFoundLog = T("An LDAP host was not found.");
// A prefix: the client's error text or the message about a bad number is appended directly, hence
// the colon and space at the end.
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
// %1 is replaced by the text of the port field as typed; a translation without it would lose the
// value.
const char *const kInvalidPort = T("\"%1\" is not a valid port number, please verify the port information.");
const char *const kClearFields = T("Clear fields?");
const char *const kPrintTitle = T("Quorvane LDAP Connectivity Results");
const char *const kSentToPrinter = T("Result log sent to printer.");
// OK shows both parts together when the password field is empty, and the dialog stays open.
const char *const kBlankPassword1 = T("Blank passwords are not allowed.  Please supply a password ");
const char *const kBlankPassword2 = T("and test the connection before clicking OK. To exit, click Cancel.");
// Used for the port, timeout and firewall port alike. An empty timeout on saving shows as '' in
// the message.
const char *const kNotInteger = T("'%1' is not a valid integer value");
#undef T

// File types of the certificate stores that are files: default suffix,
// file name and filter.
struct CertFileRow
{
  // Index of the store type in kSSLCertTypes; each type has at most one row.
  int type;
  // Written without the dot, unlike the name pattern and the filter.
  const char *suffix;
  const char *name;
  // Filters in Qt's file dialog syntax, separated by two semicolons.
  const char *filter;
};
// A type without a row, such as 3 ("PFX Blob"), gets no file button. A new store type kept in a
// file needs a row here as well as its caption.
const CertFileRow kCertFiles[] = {
    {2, "pfx", "*.pfx", "PFX File (*.pfx);;All Files (*)"},
    {4, "jks", "*.jks", "JKS File (*.jks);;All Files (*)"},
    {6, "pem", "*.pem", "PEM File (*.pem);;All Files (*)"},
    {8, "der", "*.der", "DER File (*.der);;PEM File (*.pem);;All Files (*)"},
};

// Parses a whole decimal number, ignoring spaces around it: " 389 " gives 389. Empty text, "38x"
// and values beyond int such as "3000000000" return false, and aValue is then 0, not its former
// value.
inline bool readInt(const QString &aText, int &aValue)
{
  bool ok = false;
  aValue = aText.trimmed().toInt(&ok);
  return ok;
}

} // namespace QVLDAPInfoTexts
