// The main program: one instance per user, the splash while the last
// database opens, then the main window.

#include "CU.h"
#include "ContactDisplay.h"
#include "ContactSharedLists.h"
#include "ContactWindowServices.h"
#include "HistoryNote.h"
#include "QVDBDataFiller.h"
#include "DisplaySelectList.h"
#include "QVAppIdentity.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "GroupPickers.h"
#include "GroupSelection.h"
#include "GroupView.h"
#include "MainGridEVFrame.h"
#include "QVMain.h"
#include "QVMainViews.h"
#include "QVMainCommands.h"
#include "QuickAdd.h"
#include "FullAdd.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVDBDataFiller.h"
#include "QVPrompterDlg.h"
#include "QVWindows.h"
#include "VZUtils.h"
#include "uOneInstanceApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  QVSetAppIdentity();
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  QVInstallDataFillerRights();
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  TQVPrompterDlg prompter;
  QVSetPrompter(&prompter);

  // A second start hands over to the running instance and ends before any
  // window of its own is shown.
  TOneInstanceApp guard;
  if (!guard.IsFirstInstance()) {
    if (guard.State() == TOneInstanceApp::isSecondNoAnswer)
      QVMessageDlg(QCoreApplication::translate(
                           "qv", "Quorvane is already running, but it did not answer within %1 seconds (%2). It may "
                                 "be busy or no longer responding. Wait a moment and start Quorvane again, or end "
                                 "the running Quorvane first.")
                           .arg(guard.AnswerTimeoutMs() / 1000)
                       .arg(guard.ContactError()),
                   TQVMsgDlgType::mtWarning, {mrOk});
    QVSetPrompter(nullptr);
    return TOneInstanceApp::SecondInstanceExitCode;
  }

  TQVDatamodWindows datamodWindows;
  TQVDatamod datamod;
  datamod.SetUI(&datamodWindows);
  datamod.SetCloseDataSets(&TfrmMainGridEV::ReleaseAllConnections);
  TfrmQVMain::SetOpenContact(&OpenContact);
  TQVContactWindowServices contactServices;
  TQVContactServices::SetInstance(&contactServices);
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
  TfrmQVMain mainWindow(&datamod);
  // The dialling codes and the states live as long as the main window;
  // each database brings its own states.
  TContactSharedLists contactLists;
  QObject::connect(&mainWindow, &TfrmQVMain::DatabaseOpened, &mainWindow, [&datamod, &contactLists] {
    contactLists.Reload(datamod.DataFiller() ? datamod.DataFiller()->OptionManager() : nullptr);
  });
  new TQVMainViews(&mainWindow, &datamod);
  guard.SetRestoreHandler([&mainWindow] { mainWindow.WMRestoreInstance(); });
  mainWindow.show();
  const int rc = app.exec();
  TQVContactServices::SetInstance(nullptr);
  QVSetPrompter(nullptr);
  return rc;
}
