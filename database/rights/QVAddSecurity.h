#pragma once

#include <QCoreApplication>
#include <QString>

class TQVDatamod;
class TQVDBProgressBar;
class TQVDBTaskLabel;

// The work of the add-security wizard on the data module's open database,
// apart from its windows.
class TQVAddSecurity
{
  Q_DECLARE_TR_FUNCTIONS(TQVAddSecurity)

public:
  explicit TQVAddSecurity(TQVDatamod *aDatamod) : fDatamod(aDatamod) {}
  // The bar and task label the schema steps report to (the wizard's own).
  void SetProgress(TQVDBProgressBar *aBar, TQVDBTaskLabel *aLabel)
  {
    fBar = aBar;
    fLabel = aLabel;
  }

  // What is wrong with a new master password and its confirmation, one
  // message per line; empty when nothing is.
  static QString PasswordProblems(const QString &aPassword, const QString &aConfirm);

  // The directory server and port of the administrator's own directory
  // settings; false when none is set up.
  bool DirectoryServer(QString &aServer, int &aPort) const;

  // Secures the open database with the master password: records the
  // administrator's directory server and port in the database, then the
  // encoded password, and reads it back. Empty on success, else what went
  // wrong (the database is then not secured).
  QString SecureDB(const QString &aPassword);
  // Converts an older-design database named aDBName, securing it when
  // aPassword is not empty. Empty on success, else what went wrong.
  QString UpdateDB(const QString &aDBName, const QString &aPassword);

private:
  QString storeDirectoryServer();
  QString checkSecured(const QString &aEncoded);

  TQVDatamod *fDatamod;
  TQVDBProgressBar *fBar = nullptr;
  TQVDBTaskLabel *fLabel = nullptr;
};
