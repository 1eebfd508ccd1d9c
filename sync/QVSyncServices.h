#pragma once

#include <QString>
#include <functional>

// What the main window uses of synchronisation, remote databases and the
// database list. Until those windows are built each entry tells the user
// that it is not available yet and changes nothing.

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
void ShowGwAddrBookSync();
void ShowOutlookContactSync();
