/*
 * Lends the libraries a prompter and the data module's windows, and on destruction withdraws each
 * only if it is still the one installed. The data module passed to InstallDatamod must outlive
 * this object.
 */
#include "Services.h"

#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVPrompts.h"

struct TQvbridgeServices::TParts
{
  TQVPrompterDlg Prompter;
  TQVDatamodWindows DatamodWindows;
  TQVDatamod *Datamod = nullptr;
};

TQvbridgeServices::TQvbridgeServices() : f(std::make_unique<TParts>())
{
  QVSetPrompter(&f->Prompter);
}

TQvbridgeServices::~TQvbridgeServices()
{
  if (f->Datamod && f->Datamod->UI() == &f->DatamodWindows)
    f->Datamod->SetUI(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
}

void TQvbridgeServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
