#include "QVSyncServices.h"

#include "QVPrompts.h"

#include <QCoreApplication>

namespace {

void notAvailable(const char *aWhat)
{
  QVMessageDlg(QCoreApplication::translate("QVSyncServices", "%1 is not available in this version of Quorvane.")
                   .arg(QCoreApplication::translate("QVSyncServices", aWhat)),
               TQVMsgDlgType::mtInformation, {mrOk});
}

TQVDBCreationWizard &creationWizard()
{
  static TQVDBCreationWizard wizard;
  return wizard;
}

TQVSyncWindows &syncWindows()
{
  static TQVSyncWindows windows;
  return windows;
}

TQVContactSyncWindows &contactSyncWindows()
{
  static TQVContactSyncWindows windows;
  return windows;
}

TQVSyncOpenDatabase &openDatabase()
{
  static TQVSyncOpenDatabase open;
  return open;
}

} // namespace

void SetSyncWindows(TQVSyncWindows aWindows)
{
  syncWindows() = std::move(aWindows);
}

bool HasSyncWindows()
{
  const TQVSyncWindows &w = syncWindows();
  return w.EditDbList && w.ScanDetachedDB && w.GoRemote && w.RemoteSync;
}

void SetSyncOpenDatabase(TQVSyncOpenDatabase aOpen)
{
  openDatabase() = std::move(aOpen);
}

bool HasSyncOpenDatabase()
{
  return static_cast<bool>(openDatabase());
}

bool SyncOpenDatabase(const QString &aRegName)
{
  return openDatabase() && openDatabase()(aRegName);
}

void SetDBCreationWizard(TQVDBCreationWizard aWizard)
{
  creationWizard() = std::move(aWizard);
}

bool HasDBCreationWizard()
{
  return static_cast<bool>(creationWizard());
}

bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                          QString &aPassword)
{
  if (creationWizard())
    return creationWizard()(aProvider, aServer, aUserName, aDBName, aPassword);
  notAvailable("The new-database wizard");
  return false;
}

void ShowEditDbList()
{
  if (syncWindows().EditDbList)
    return syncWindows().EditDbList();
  notAvailable("Editing the list of databases");
}

void ShowScanDetachedDB()
{
  if (syncWindows().ScanDetachedDB)
    syncWindows().ScanDetachedDB();
}

void ShowGoRemoteWizard()
{
  if (syncWindows().GoRemote)
    return syncWindows().GoRemote();
  notAvailable("Go Remote");
}

void ShowRemoteSyncWizard()
{
  if (syncWindows().RemoteSync)
    return syncWindows().RemoteSync();
  notAvailable("Synchronizing a remote database");
}

void SetContactSyncWindows(TQVContactSyncWindows aWindows)
{
  contactSyncWindows() = std::move(aWindows);
}

bool HasContactSyncWindows()
{
  return contactSyncWindows().GwAddrBookSync && contactSyncWindows().OutlookContactSync;
}

void ShowGwAddrBookSync()
{
  if (contactSyncWindows().GwAddrBookSync)
    return contactSyncWindows().GwAddrBookSync();
  notAvailable("The GroupWise address book synchronization");
}

bool ShowOutlookContactSync()
{
  if (contactSyncWindows().OutlookContactSync)
    return contactSyncWindows().OutlookContactSync();
  notAvailable("The Outlook contact synchronization");
  return false;
}
