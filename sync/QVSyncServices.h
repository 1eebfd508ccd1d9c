#pragma once

#include <QString>

// What the main window uses of synchronisation, remote databases and the
// database list. The windows are the program's (IQVSyncHost); without them
// an entry tells the user it is not available and changes nothing.

// The new-database wizard; true when a database was created, with its
// connection data in the out values.
bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                          QString &aPassword);
// Edits the list of registered databases.
void ShowEditDbList();
// The first-run scan that reattaches detached local databases. Without
// remote copies there is nothing to find, so it shows nothing.
void ShowScanDetachedDB();
void ShowGoRemoteWizard();
void ShowRemoteSyncWizard();
// How the wizards switch the program to another registered database: open
// it as the program's database and let the main window update. True when
// it is open.
bool SyncOpenDatabase(const QString &aRegName);
// Keeping a group in step with the mail system's address book (GroupWise
// mode) or contact folder (Outlook mode). The Outlook window answers true
// when it closed with "&Close".
void ShowGwAddrBookSync();
bool ShowOutlookContactSync();

// The windows above, for a program that holds only some of them: its host
// answers the others as a program without them does.
enum class TQVSyncWindow
{
  DBCreationWizard,
  EditDbList,
  GoRemote,
  RemoteSync,
  GwAddrBookSync,
  OutlookContactSync
};
// Tells the user the window is not part of this version.
void QVTellSyncWindowNotAvailable(TQVSyncWindow aWindow);
