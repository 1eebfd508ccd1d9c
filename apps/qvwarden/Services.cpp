#include "Services.h"

#include "DBCreationWiz.h"
#include "GW.h"
#include "UserPostOffice.h"
#include "PostOfficeWindows.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "IQVSyncHost.h"
#include "QVSyncServices.h"
#include "QuickView.h"

namespace {

// Of the sync windows the administrator creates databases only; the rest
// answer as in a program without them.
class TQvwardenSyncHost final : public IQVSyncHost
{
public:
  bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                            QString &aPassword) override
  {
    return ShowDBCreationWizardWindow(aProvider, aServer, aUserName, aDBName, aPassword);
  }
  void ShowEditDbList() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::EditDbList); }
  void ShowScanDetachedDB() override {}
  void ShowGoRemoteWizard() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::GoRemote); }
  void ShowRemoteSyncWizard() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::RemoteSync); }
  bool OpenRegisteredDatabase(const QString &) override { return false; }
  void ShowGwAddrBookSync() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::GwAddrBookSync); }
  bool ShowOutlookContactSync() override
  {
    QVTellSyncWindowNotAvailable(TQVSyncWindow::OutlookContactSync);
    return false;
  }
};

} // namespace

struct TQvwardenServices::TParts
{
  TQvwardenSyncHost SyncHost;
  TQVPrompterDlg Prompter;
  TQVDatamodWindows DatamodWindows;
  TQVQuickViewPicker ContactPicker;
  TQVDatamod *Datamod = nullptr;
  std::unique_ptr<TQVPostOfficeLoginPrompt> PostOfficeLogin;
};

TQvwardenServices::TQvwardenServices() : f(std::make_unique<TParts>())
{
  QVSetPrompter(&f->Prompter);
  QVSetSyncHost(&f->SyncHost);
  // The new-rights wizard picks the contact of an individual right.
  QVSetContactPicker(&f->ContactPicker);
  // A database in a mail-system mode logs in to this user's post office
  // when it opens, as the main program does; without it that login could
  // only say that no post office is set up.
  f->PostOfficeLogin = QVInstallUserPostOffice();
}

TQvwardenServices::~TQvwardenServices()
{
  if (f->Datamod && f->Datamod->UI() == &f->DatamodWindows)
    f->Datamod->SetUI(nullptr);
  if (QVSyncHost() == &f->SyncHost)
    QVSetSyncHost(nullptr);
  if (QVContactPicker() == &f->ContactPicker)
    QVSetContactPicker(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
  TGW::Logout();
  QVSetPostOfficeAccess({});
}

void TQvwardenServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
