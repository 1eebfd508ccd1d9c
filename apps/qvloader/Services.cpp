#include "Services.h"

#include "CrashReportDlg.h"
#include "GW.h"
#include "UserPostOffice.h"
#include "PostOfficeWindows.h"
#include "HelpRouter.h"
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
  std::unique_ptr<TQVPostOfficeLoginPrompt> PostOfficeLogin;
};

TQvloaderServices::TQvloaderServices() : f(std::make_unique<TParts>())
{
  QVSetPrompter(&f->Prompter);
  QVSetCrashReportUI(&f->CrashReports);
  // The team's post office, as the main program reaches it: the mail login
  // names the creator of what is imported, and the mailbox's contacts are
  // a source.
  f->PostOfficeLogin = QVInstallUserPostOffice();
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
  TGW::Logout();
  QVSetPostOfficeAccess({});
}

void TQvloaderServices::InstallDatamod(TQVDatamod &aDatamod)
{
  f->Datamod = &aDatamod;
  aDatamod.SetUI(&f->DatamodWindows);
}
