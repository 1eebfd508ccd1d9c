#pragma once

#include <QString>

#include <array>

// Option codes of the database's display words (contact types, name,
// phone and address fields), in the order of TQVRecords::DBWords.
inline constexpr std::array<int, 23> DBWordOptionCodes = {
    2001, 2002, 2003, 2404,                         // person, company, sub-company, opportunities
    2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, // name fields
    2201, 2202, 2203, 2204,                         // phone fields
    2301, 2302, 2303, 2304, 2305, 2306, 2307};      // address fields

// Values of the running program, set while a database is open or once the
// user is known, and read throughout the data layer. The main window fills
// most of them; everything runs on the user-interface thread.
struct TQVRecords
{
  // Entry name of the open database in the list of registered databases;
  // settings kept per database are filed under it.
  QString CurrentDBName;
  // User name of the current mail-system login. Empty until the mail
  // system is logged in to; QVCreatorName() falls back from it.
  QString MailUserName;
  // The directory login of the open secured database; empty while no
  // secured database is open.
  QString SecuredDirectoryLogin;
  // True exactly while the program runs without mail-system collaboration.
  bool NoCollaborationMode = false;

  // The directory login the user gave; the directory client binds with it
  // instead of the stored service account. The password lives only here,
  // in memory, and is never written or logged.
  QString DirectoryLoginDN;
  QString DirectoryLoginPassword;
  // The DN chosen last in the "Find Distinguished Name" dialog.
  QString LastFoundDN;
  // Set once the user accepted an untrusted directory server certificate.
  bool ServerCertificateAccepted = false;

  // The database's words, one per entry of DBWordOptionCodes.
  std::array<QString, DBWordOptionCodes.size()> DBWords;
  // Option 13001: contact window captions start with "CNT: " or "ORG: ".
  bool ContactCaptionPrefix = false;

  // The word of an option code; empty for a code outside the table.
  QString DBWord(int aOptionCode) const;
  // The database's word, or the built-in one while none is loaded.
  QString DBWordOr(int aOptionCode, const char *aBuiltIn) const;
  // Ignored for a code outside the table.
  void SetDBWord(int aOptionCode, const QString &aWord);
};

// The first of the three that is not blank: the mail-system login, the
// directory login of a secured database, the operating-system account.
QString QVCreatorIdentity(const QString &aMailLogin, const QString &aDirectoryLogin, const QString &aAccountName);
// Who the current user is, as written into and compared with every creator
// column: never empty, so that what one user makes private stays private
// and what they make stays theirs to change.
QString QVCreatorName();

// The one set of program-wide values.
TQVRecords &QVRecords();
// Back to the state at program start (the password is overwritten first).
void QVClearRecords();
