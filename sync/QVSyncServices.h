#pragma once

#include <QString>

// What the main window uses of synchronisation, remote databases and the
// database list. Until those windows are built each entry tells the user
// that it is not available yet and changes nothing.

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
void ShowGwAddrBookSync();
void ShowOutlookContactSync();
