/*
 * Decides whether the current user may use remote sync, and tells the user when not. The right is
 * read through the data module, its filler and the root of the rights.
 */
#include "SyncWindows.h"

#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "QVSecurity.h"

#include <QCoreApplication>

bool QVSyncUserMayRemoteSync()
{
  TQVDatamod *dm = QVDatamod();
  // A missing link in this chain counts as no right, so the function refuses with a message.
  // Without a directory connection the name in that message is empty.
  TQVDBDataFiller *filler = dm ? dm->DataFiller() : nullptr;
  TQVRootER *er = filler ? filler->RootER() : nullptr;
  if (er && er->GenFeatureER()->RemoteSync())
    return true;
  const QString dn = dm && dm->LDAPCon() ? dm->LDAPCon()->LDAPDN() : QString();
  QVMessageDlg(QCoreApplication::translate("QVSyncWindows",
                                           "The current user, \"%1\" has not been given access to the Remote Sync "
                                           "feature.  Please contact your Quorvane Administrator to obtain access "
                                           "to this feature.")
                   .arg(dn),
               TQVMsgDlgType::mtInformation, {mrOk});
  return false;
}
