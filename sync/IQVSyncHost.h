#pragma once

#include <QString>

// What synchronisation, remote databases and the database list ask of the
// program they run in: their windows live above this library, and switching
// the program to another database is the main window's work.
class IQVSyncHost
{
public:
  virtual ~IQVSyncHost();
  // The new-database wizard; true when a database was created, with its
  // connection data in the out values.
  virtual bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                                    QString &aPassword) = 0;
  // Edits the list of registered databases.
  virtual void ShowEditDbList() = 0;
  // The first-run scan that reattaches detached local databases.
  virtual void ShowScanDetachedDB() = 0;
  virtual void ShowGoRemoteWizard() = 0;
  virtual void ShowRemoteSyncWizard() = 0;
  // Opens the registered database as the program's database and lets the
  // main window update; true when it is open.
  virtual bool OpenRegisteredDatabase(const QString &aRegName) = 0;
  // Keeping a group in step with the mail system's address book (GroupWise
  // mode) or contact folder (Outlook mode); the Outlook window answers true
  // when it closed with "&Close".
  virtual void ShowGwAddrBookSync() = 0;
  virtual bool ShowOutlookContactSync() = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each window tells the user it is
// not available (the scan shows nothing) and a database switch fails.
IQVSyncHost *QVSyncHost();
void QVSetSyncHost(IQVSyncHost *aHost);
