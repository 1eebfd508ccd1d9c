#pragma once

#include "GW.h"

// The user's post-office settings below the product key, in
// "Options\Post Office": where the post office is, the last mail-system
// login and, when the user asked to remember them, the mailbox password
// and the server password, both kept protected for this user as the
// passwords of the list of databases are.
class TQVPostOfficeSettings
{
public:
  TQVPostOfficeSettings() = delete;

  static TQVPostOfficeAccess Load(TQVMailLoginPrompt *aPrompt);
  static void SaveLocation(const TQVPostOfficeLocation &aLocation);
  static void SaveLogin(const QString &aLogin, const QString &aPassword);
  // The settings of a new one-user post office: location and login with
  // the password remembered.
  static void SaveAll(const TQVPostOfficeLocation &aLocation, const QString &aLogin, const QString &aPassword);
  // The password as it is stored (protected, then Base64); for tests.
  static QString StoredPassword();
};

// The post office a user gets when none is set up: a SQLite file in the
// user's data folder.
QString QVDefaultPostOfficeFile();

// Lays down a post office of one mailbox for the user when none is set
// up: the default file, the user's login with a random password that is
// remembered (protected) for the user. Answers what it did; false with the
// reason when it failed. Nothing changes when a post office is set up.
bool QVSetUpOneUserPostOffice(QString &aDone, QString &aError);
