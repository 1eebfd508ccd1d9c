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

} // namespace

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
  notAvailable("Editing the list of databases");
}

void ShowScanDetachedDB()
{
}

void ShowGoRemoteWizard()
{
  notAvailable("Go Remote");
}

void ShowRemoteSyncWizard()
{
  notAvailable("Synchronizing a remote database");
}

void ShowGwAddrBookSync()
{
  notAvailable("The GroupWise address book synchronization");
}

void ShowOutlookContactSync()
{
  notAvailable("The Outlook contact synchronization");
}
