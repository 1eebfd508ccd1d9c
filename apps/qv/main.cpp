// The main program: one instance per user, the splash while the last
// database opens, then the main window.

#include "QVAppIdentity.h"
#include "QVDataModule.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVCOMObj.h"
#include "QVMainViews.h"
#include "QVPrompts.h"
#include "QVWindows.h"
#include "Services.h"
#include "VZUtils.h"
#include "uOneInstanceApp.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
  // The register switches write or remove the session bus's service files
  // and end, without a window or the running instance.
  {
    QStringList args;
    for (int i = 0; i < argc; ++i)
      args << QString::fromLocal8Bit(argv[i]);
    const TZEBSwitch zebSwitch = ZEBSwitchFromArguments(args);
    if (zebSwitch != TZEBSwitch::None && zebSwitch != TZEBSwitch::Automation) {
      QCoreApplication core(argc, argv);
      return ZEBRunRegisterSwitch(zebSwitch, QCoreApplication::applicationFilePath());
    }
    SetZEBStartedByAutomation(zebSwitch == TZEBSwitch::Automation);
  }
  QApplication app(argc, argv);
  QVSetAppIdentity();
  QVSetApplicationTitle(QStringLiteral("Quorvane 9"));
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  TQVProgramServices services;

  // A second start hands over to the running instance and ends silently,
  // before any window of its own is shown; a running instance that did not
  // answer is only noted on the error output.
  TOneInstanceApp guard;
  if (!guard.IsFirstInstance()) {
    if (guard.State() == TOneInstanceApp::isSecondNoAnswer)
      QTextStream(stderr) << QCoreApplication::translate(
                                 "qv", "Quorvane is already running, but it did not answer within %1 seconds (%2).")
                                 .arg(guard.AnswerTimeoutMs() / 1000)
                                 .arg(guard.ContactError())
                          << "\n";
    return TOneInstanceApp::SecondInstanceExitCode;
  }

  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmQVMain mainWindow(&datamod);
  services.InstallMainWindow(mainWindow, datamod);
  new TQVMainViews(&mainWindow, &datamod);
  guard.SetRestoreHandler([&mainWindow] { mainWindow.WMRestoreInstance(); });
  mainWindow.show();
  return app.exec();
}
