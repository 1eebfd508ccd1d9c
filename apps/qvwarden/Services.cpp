#include "Services.h"

#include "DBCreationWiz.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVSyncServices.h"
#include "QuickView.h"

struct TQvwardenServices::TParts
{
  TQVPrompterDlg Prompter;
  TQVDatamodWindows DatamodWindows;
  TQVQuickViewPicker ContactPicker;
  TQVDatamod *Datamod = nullptr;
};

TQvwardenServices::TQvwardenServices() : f(std::make_unique<TParts>())
{
  QVInstallDataFillerRights();
  QVSetPrompter(&f->Prompter);
  SetDBCreationWizard(&ShowDBCreationWizardWindow);
  // The new-rights wizard picks the contact of an individual right.
  QVSetContactPicker(&f->ContactPicker);
}

TQvwardenServices::~TQvwardenServices()
{
  if (f->Datamod && f->Datamod->UI() == &f->DatamodWindows)
    f->Datamod->SetUI(nullptr);
  SetDBCreationWizard({});
  if (QVContactPicker() == &f->ContactPicker)
    QVSetContactPicker(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
}

void TQvwardenServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
