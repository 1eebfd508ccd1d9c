#include "Services.h"

#include "CrashReportDlg.h"
#include "HelpRouter.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVPrompts.h"
#include "WidgetHelpViewer.h"

struct TQvloaderServices::TParts
{
  TQVPrompterDlg Prompter;
  TQVDatamodWindows DatamodWindows;
  TWidgetHelpViewer HelpViewer;
  std::unique_ptr<THTMLhelpRouter> HelpRouter;
  TQVDatamod *Datamod = nullptr;
  TQVCrashReportWindows CrashReports;
};

TQvloaderServices::TQvloaderServices() : f(std::make_unique<TParts>())
{
  QVInstallDataFillerRights();
  QVSetPrompter(&f->Prompter);
  QVSetCrashReportUI(&f->CrashReports);
  f->HelpRouter = std::make_unique<THTMLhelpRouter>(&f->HelpViewer);
}

TQvloaderServices::~TQvloaderServices()
{
  if (f->Datamod && f->Datamod->UI() == &f->DatamodWindows)
    f->Datamod->SetUI(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
  if (QVCrashReportUI() == &f->CrashReports)
    QVSetCrashReportUI(nullptr);
}

void TQvloaderServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
