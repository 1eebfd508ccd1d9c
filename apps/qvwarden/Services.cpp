#include "Services.h"

#include "DBCreationWiz.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVSyncServices.h"

struct TQvwardenServices::TParts
{
  TQVPrompterDlg Prompter;
  TQVDatamodWindows DatamodWindows;
  TQVDatamod *Datamod = nullptr;
};

TQvwardenServices::TQvwardenServices() : f(std::make_unique<TParts>())
{
  QVInstallDataFillerRights();
  QVSetPrompter(&f->Prompter);
  SetDBCreationWizard(&ShowDBCreationWizardWindow);
}

TQvwardenServices::~TQvwardenServices()
{
  if (f->Datamod && f->Datamod->UI() == &f->DatamodWindows)
    f->Datamod->SetUI(nullptr);
  SetDBCreationWizard({});
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
}

void TQvwardenServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
