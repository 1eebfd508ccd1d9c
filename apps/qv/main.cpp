// The main program: one instance per user, the splash while the last
// database opens, then the main window.

#include "CU.h"
#include "ContactDisplay.h"
#include "HistoryNote.h"
#include "DisplaySelectList.h"
#include "QVAppIdentity.h"
#include "QVDataFillerRights.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVMain.h"
#include "QVMainViews.h"
#include "QVMainCommands.h"
#include "QuickAdd.h"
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
  TfrmQVMain::SetOpenContact(&OpenContact);
  TCU::SetContactOpener(&OpenContact);
  TCU::SetListPicker([](const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aShowCancel) {
    return SelectFromList(aCaption, aMessage, true, aItems, aShowCancel);
  });
  // The security group of new contacts: one of the user's groups.
  TCU::SetGroupPicker([&datamod](const QString &aPrompt, int &aGroupKey, bool &aShowAgain) {
    TQVDBDataFiller *filler = datamod.DataFiller();
    TQVGroupManager *groups = filler ? filler->GroupManager() : nullptr;
    if (!groups)
      return false;
    TQVGroupList *list = groups->GroupList();
    const int chosen = SelectFromList(QCoreApplication::translate("qv", "Select a Group"), aPrompt, true,
                                      list->GroupDescriptions(), true);
    if (chosen < 0)
      return false;
    aGroupKey = list->GetGroup(chosen)->DBKey();
    aShowAgain = true;
    return true;
  });
  TQVMainCommands::SetHistoryNote([](int aNAKey) { return ShowHistoryNote(aNAKey); });
  TQVMainCommands::SetQuickAdd([](int aConType) { return QuickAddContact(aConType); });
  TfrmQVMain mainWindow(&datamod);
  new TQVMainViews(&mainWindow, &datamod);
  guard.SetRestoreHandler([&mainWindow] { mainWindow.WMRestoreInstance(); });
  mainWindow.show();
  const int rc = app.exec();
  QVSetPrompter(nullptr);
  return rc;
}
