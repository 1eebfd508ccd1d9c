#include "Services.h"

#include "CU.h"
#include "DBCreationWiz.h"
#include "ContactDisplay.h"
#include "ContactSharedLists.h"
#include "ContactWindowServices.h"
#include "DisplaySelectList.h"
#include "FullAdd.h"
#include "GroupPickers.h"
#include "GroupSelection.h"
#include "GroupView.h"
#include "HistoryNote.h"
#include "MainGridEVFrame.h"
#include "OutputWindowServices.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVPrompterDlg.h"
#include "QVQueuedCommands.h"
#include "QVSyncServices.h"
#include "QuickAdd.h"

#include <QObject>

struct TQVProgramServices::TParts
{
  TQVPrompterDlg Prompter;
  TQVContactWindowServices ContactServices;
  TQVOutputWindowServices OutputServices;
  TQVMailQueueTarget QueuedCommands;
  std::unique_ptr<TQVDatamodWindows> DatamodWindows;
  // The dialling codes and the states live as long as the main window;
  // each database brings its own states.
  TContactSharedLists ContactLists;
  TQVDatamod *Datamod = nullptr;
};

TQVProgramServices::TQVProgramServices() : f(std::make_unique<TParts>())
{
  QVInstallDataFillerRights();
  QVSetPrompter(&f->Prompter);
  TQVContactServices::SetInstance(&f->ContactServices);
  TQVOutputServices::SetInstance(&f->OutputServices);
  TfrmQVMain::SetOpenContact(&OpenContact);
  QVInstallGroupWindows();
  TCU::SetContactOpener(&OpenContact);
  TCU::SetListPicker([](const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aShowCancel) {
    return SelectFromList(aCaption, aMessage, true, aItems, aShowCancel);
  });
  // The security group of new contacts: the group picker with its
  // show-again box.
  TCU::SetGroupPicker([](const QString &aPrompt, int &aGroupKey, bool &aShowAgain) {
    return SelectGroupShowAgain(aGroupKey, aPrompt, aShowAgain);
  });
  TQVMainCommands::SetHistoryNote([](int aNAKey) { return ShowHistoryNote(aNAKey); });
  TQVMainCommands::SetQuickAdd([](int aConType) { return QuickAddContact(aConType); });
  TQVMainCommands::SetFullAdd([](int aConType) { return ShowFullAdd(aConType); });
  SetDBCreationWizard(&ShowDBCreationWizardWindow);
}

TQVProgramServices::~TQVProgramServices()
{
  if (f->Datamod) {
    f->Datamod->SetCloseDataSets({});
    if (f->Datamod->UI() == f->DatamodWindows.get())
      f->Datamod->SetUI(nullptr);
  }
  SetDBCreationWizard({});
  TQVOutputServices::SetInstance(nullptr);
  TQVContactServices::SetInstance(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
}

void TQVProgramServices::InstallDatamod(TQVDatamod &aDatamod)
{
  if (!f->DatamodWindows)
    f->DatamodWindows = std::make_unique<TQVDatamodWindows>();
  f->Datamod = &aDatamod;
  aDatamod.SetUI(f->DatamodWindows.get());
  aDatamod.SetCloseDataSets(&TfrmMainGridEV::ReleaseAllConnections);
}

void TQVProgramServices::InstallMainWindow(TfrmQVMain &aWindow, TQVDatamod &aDatamod)
{
  aWindow.SetQueuedCommandTarget(&f->QueuedCommands);
  TContactSharedLists *lists = &f->ContactLists;
  QObject::connect(&aWindow, &TfrmQVMain::DatabaseOpened, &aWindow, [&aDatamod, lists] {
    lists->Reload(aDatamod.DataFiller() ? aDatamod.DataFiller()->OptionManager() : nullptr);
  });
}
