/*
 * Checks a new master password, encodes it, and takes the open database through securing or
 * conversion. SecureDB and UpdateDB both hand the encoded text to a schema step and then trust
 * only what checkSecured reads back. Each helper returns an error text, with empty meaning
 * success, so the first text that is not empty ends the run and reaches the caller.
 */
#include "QVAddSecurity.h"

#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDBAddSecurity.h"
#include "QVEncrypt.h"

namespace {
constexpr int kMinimumPasswordLength = 6;
} // namespace

QString TQVAddSecurity::PasswordProblems(const QString &aPassword, const QString &aConfirm)
{
  QStringList problems;
  // Both tests run, so one call can report two problems: "abcde" confirmed as "abcdf" has 5
  // characters and differs, which gives two lines. Six matching characters give an empty result.
  if (aPassword.size() < kMinimumPasswordLength)
    problems << tr("The Master Database Password must contain six or more characters.");
  if (aConfirm != aPassword)
    problems << tr("Passwords to not match.  Please enter password again.");
  return problems.join(QLatin1Char('\n'));
}

bool TQVAddSecurity::DirectoryServer(QString &aServer, int &aPort) const
{
  std::unique_ptr<TQVDirectoryClient> client = fDatamod ? fDatamod->MakeDirectoryClient() : nullptr;
  if (!client)
    return false;
  client->LoadSettings();
  aServer = client->ServerName().trimmed();
  aPort = client->Port();
  // A name of blanks only is trimmed to nothing and counts as no server. Both output values have
  // been overwritten by then, even when the answer is false.
  return !aServer.isEmpty();
}

// Every later login binds at the server the database names, so securing
// records the administrator's own.
QString TQVAddSecurity::storeDirectoryServer()
{
  QString server;
  int port = 0;
  if (!DirectoryServer(server, port))
    return tr("No directory server is set up.  Enter the directory settings first, then add security again.");
  TQVFillerDirectoryOptions options(fDatamod->DataFiller());
  // A port of 0 or less is stored as 389, the standard LDAP port; 636 would be stored as it is.
  if (!options.SaveOptionValue(QVOptLDAPServer, server) ||
      !options.SaveOptionValue(QVOptLDAPPort, QString::number(port > 0 ? port : 389)))
    return tr("The directory server could not be stored in the database, so security was not added.  See the "
              "log \"SQL.vzl\" for details.");
  return {};
}

QString TQVAddSecurity::checkSecured(const QString &aEncoded)
{
  QString stored;
  // Compares the encoded forms, so the caller must pass the same text it gave the step, not the
  // plain password.
  if (!fDatamod->GetMDP(fDatamod->DBConnection(), stored) || stored != aEncoded)
    return tr("The Master Database Password could not be stored in the database, so it is not secured.  See the "
              "log \"DBUpdate.vzl\" for details.");
  return {};
}

QString TQVAddSecurity::SecureDB(const QString &aPassword)
{
  if (!fDatamod || !fDatamod->DBConnection() || !fDatamod->DBConnection()->Connected())
    return tr("No database is open.");
  const QString encoded = TQVEncryption::EncodeString(aPassword);
  if (encoded.isEmpty())
    return tr("The Master Database Password cannot be stored because this installation has no pass phrase.");
  // The server is recorded before the step runs, so without one the password is never handed on.
  const QString problem = storeDirectoryServer();
  if (!problem.isEmpty())
    return problem;
  {
    TQVDBAddSecurity step(fDatamod->DBConnection(), fBar, fLabel, encoded, QStringLiteral("DBUpdate.vzl"));
    step.SecureDB(encoded);
  }
  return checkSecured(encoded);
}

QString TQVAddSecurity::UpdateDB(const QString &aDBName, const QString &aPassword)
{
  if (!fDatamod || !fDatamod->DBConnection() || !fDatamod->DBConnection()->Connected())
    return tr("No database is open.");
  QString encoded;
  if (!aPassword.isEmpty()) {
    encoded = TQVEncryption::EncodeString(aPassword);
    if (encoded.isEmpty())
      return tr("The Master Database Password cannot be stored because this installation has no pass phrase.");
  }
  QString result;
  {
    TQVDBAddSecurity step(fDatamod->DBConnection(), fBar, fLabel, encoded, QStringLiteral("DBUpdate.vzl"));
    result = step.UpdateDB(aDBName);
    // The step reports through its log and its error flag.
    if (result.isEmpty() && step.ErrorFlag())
      result = tr("The database could not be converted.  See the log \"DBUpdate.vzl\" for details.");
  }
  // Without a password the work ends here: a plain conversion needs no directory server and has no
  // stored password to compare.
  if (!result.isEmpty() || encoded.isEmpty())
    return result;
  const QString problem = storeDirectoryServer();
  return problem.isEmpty() ? checkSecured(encoded) : problem;
}
