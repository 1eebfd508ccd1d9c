// The per-user set-up an installation runs: lays down the embedded demo
// database when the user's list of databases is empty, and a post office
// of one mailbox when none is set up. A console program:
// it asks nothing and reports on its error output; running it again
// changes nothing.

#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVDataFillerRights.h"
#include "QVDemoDatabase.h"
#include "PostOfficeSettings.h"
#include "QVRegRdr.h"
#include "Records.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("qvsetup"),
      .Synopsis = QStringLiteral("[options]"),
      .Description = QStringLiteral(
          "The per-user set-up of Quorvane: when this user's list of databases is empty it\n"
          "creates the demo database (a SQLite file in the user's data folder), registers\n"
          "it and makes it the one qv opens; when no post office is set up it sets up one\n"
          "of a single mailbox. Running it again changes nothing. It asks nothing and\n"
          "reports on standard output; errors on standard error with exit code 1.")};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QCoreApplication app(argc, argv);
  QVSetAppIdentity();
  QVInstallDataFillerRights();

  QTextStream out(stdout);
  QTextStream err(stderr);
  QString error;
  // A post office of one mailbox, so that the demo's tasks and mail work
  // without a team.
  QString done;
  if (!QVSetUpOneUserPostOffice(done, error)) {
    err << error << "\n";
    return 1;
  }
  out << done << "\n";
  // The demo's records are made by the mailbox qv logs in as, so its
  // private group and its own entries are the user's from the first start.
  const QString login = TQVPostOfficeSettings::Load(nullptr).Login;
  if (!login.trimmed().isEmpty())
    QVRecords().MailUserName = login;
  switch (TQVDemoDatabase::SetUp(error)) {
  case TQVDemoDatabase::drCreated: {
    out << "The demo database \"" << TQVDemoDatabase::DatabaseName() << "\" was created in "
        << TQVDemoDatabase::DefaultFile() << " and registered.\n";
    // The document merge lists the sample letter beside the programs
    // from the first time it opens.
    TQVRegRdr reg;
    const TDblStrList &docs = reg.DMUDocs();
    for (int i = 0; i < docs.Count(); ++i)
      out << "The document merge lists " << docs.GetItem(2, i) << ".\n";
    return 0;
  }
  case TQVDemoDatabase::drRegistered:
    out << "The demo database in " << TQVDemoDatabase::DefaultFile() << " was registered again.\n";
    return 0;
  case TQVDemoDatabase::drNotNeeded:
    out << "The list of databases is not empty; the demo database is not needed.\n";
    return 0;
  case TQVDemoDatabase::drFailed:
    break;
  }
  err << error << "\n";
  return 1;
}
