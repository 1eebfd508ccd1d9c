#pragma once

#include <QString>
#include <functional>

// What the main window uses of synchronisation, remote databases and the
// database list. The windows are installed by the program; an entry
// without one tells the user it is not available and changes nothing.

// The new-database wizard; true when a database was created, with its
// connection data in the out values. The wizard is a window: the program
// installs it; without one the user is told it is not available.
bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                          QString &aPassword);
using TQVDBCreationWizard = std::function<bool(QString &aProvider, QString &aServer, QString &aUserName,
                                               QString &aDBName, QString &aPassword)>;
void SetDBCreationWizard(TQVDBCreationWizard aWizard);
bool HasDBCreationWizard();
// Edits the list of registered databases.
void ShowEditDbList();
// The first-run scan that reattaches detached local databases. Without
// remote copies there is nothing to find, so it shows nothing.
void ShowScanDetachedDB();
void ShowGoRemoteWizard();
void ShowRemoteSyncWizard();
// The windows behind the four entries above.
struct TQVSyncWindows
{
  std::function<void()> EditDbList;
  std::function<void()> ScanDetachedDB;
  std::function<void()> GoRemote;
  std::function<void()> RemoteSync;
};
void SetSyncWindows(TQVSyncWindows aWindows);
bool HasSyncWindows();
// How the wizards switch the program to another registered database: open
// it as the program's database and let the main window update. True when
// it is open.
using TQVSyncOpenDatabase = std::function<bool(const QString &aRegName)>;
void SetSyncOpenDatabase(TQVSyncOpenDatabase aOpen);
bool SyncOpenDatabase(const QString &aRegName);
bool HasSyncOpenDatabase();
// Keeping a group in step with the mail system's address book (GroupWise
// mode) or contact folder (Outlook mode). The Outlook window answers true
// when it closed with "&Close".
void ShowGwAddrBookSync();
bool ShowOutlookContactSync();
struct TQVContactSyncWindows
{
  std::function<void()> GwAddrBookSync;
  std::function<bool()> OutlookContactSync;
};
void SetContactSyncWindows(TQVContactSyncWindows aWindows);
bool HasContactSyncWindows();
