/*
 * Passes requests for the synchronisation windows on to one installed host object. The host is
 * looked up again on each call, so a host set or cleared through QVSetSyncHost counts from the
 * next request on. Without a host most requests end in an information message that names the
 * feature. The detached-database scan then stays silent, and SyncOpenDatabase just answers false.
 */
#include "QVSyncServices.h"

#include "IQVSyncHost.h"
#include "QVPrompts.h"

#include <QCoreApplication>

namespace {

// Null until QVSetSyncHost is called. Nothing here deletes the object, so whoever installs a host
// keeps it alive until it is replaced or cleared.
IQVSyncHost *gHost = nullptr;

// aWhat is itself looked up in the same translation context before it replaces %1, so callers pass
// the English source text.
void notAvailable(const char *aWhat)
{
  QVMessageDlg(QCoreApplication::translate("QVSyncServices", "%1 is not available in this version of Quorvane.")
                   .arg(QCoreApplication::translate("QVSyncServices", aWhat)),
               TQVMsgDlgType::mtInformation, {mrOk});
}

} // namespace

IQVSyncHost::~IQVSyncHost() = default;

IQVSyncHost *QVSyncHost()
{
  return gHost;
}

void QVSetSyncHost(IQVSyncHost *aHost)
{
  gHost = aHost;
}

void QVTellSyncWindowNotAvailable(TQVSyncWindow aWindow)
{
  // There is no default label, so a compiler that checks enum switches can report a value added
  // without its text.
  switch (aWindow) {
  case TQVSyncWindow::DBCreationWizard:
    return notAvailable("The new-database wizard");
  case TQVSyncWindow::EditDbList:
    return notAvailable("Editing the list of databases");
  case TQVSyncWindow::GoRemote:
    return notAvailable("Go Remote");
  case TQVSyncWindow::RemoteSync:
    return notAvailable("Synchronizing a remote database");
  case TQVSyncWindow::GwAddrBookSync:
    return notAvailable("The GroupWise address book synchronization");
  case TQVSyncWindow::OutlookContactSync:
    return notAvailable("The Outlook contact synchronization");
  }
}

bool SyncOpenDatabase(const QString &aRegName)
{
  IQVSyncHost *host = QVSyncHost();
  return host && host->OpenRegisteredDatabase(aRegName);
}

bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                          QString &aPassword)
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowDBCreationWizard(aProvider, aServer, aUserName, aDBName, aPassword);
  // Without a host the out values stay as the caller passed them.
  QVTellSyncWindowNotAvailable(TQVSyncWindow::DBCreationWizard);
  return false;
}

void ShowEditDbList()
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowEditDbList();
  QVTellSyncWindowNotAvailable(TQVSyncWindow::EditDbList);
}

void ShowScanDetachedDB()
{
  if (IQVSyncHost *host = QVSyncHost())
    host->ShowScanDetachedDB();
}

void ShowGoRemoteWizard()
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowGoRemoteWizard();
  QVTellSyncWindowNotAvailable(TQVSyncWindow::GoRemote);
}

void ShowRemoteSyncWizard()
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowRemoteSyncWizard();
  QVTellSyncWindowNotAvailable(TQVSyncWindow::RemoteSync);
}

void ShowGwAddrBookSync()
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowGwAddrBookSync();
  QVTellSyncWindowNotAvailable(TQVSyncWindow::GwAddrBookSync);
}

bool ShowOutlookContactSync()
{
  if (IQVSyncHost *host = QVSyncHost())
    return host->ShowOutlookContactSync();
  QVTellSyncWindowNotAvailable(TQVSyncWindow::OutlookContactSync);
  return false;
}
