// The main program: one instance per user, the splash while the last
// database opens, then the main window.

#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVDataModule.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVMainState.h"
#include "QVCOMObj.h"
#include "QVMainViews.h"
#include "QVPrompts.h"
#include "QVWindows.h"
#include "Services.h"
#include "VZUtils.h"
#include "uOneInstanceApp.h"

#include <QApplication>
#include <QTextStream>

namespace {

const TQVProgramUsage kUsage{
    .Program = QStringLiteral("qv"),
    .Synopsis = QStringLiteral("[nocollaboration] [options]"),
    .Description = QStringLiteral(
        "Quorvane, the contact manager of the workgroup: opens the database used last\n"
        "(on a first start the one qvsetup registered) in the main window. It runs\n"
        "once per user: a second start brings the running window to the front."),
    .Options = QStringLiteral(
        "  nocollaboration        (the first word) Work without the mail system this time.\n"
        "  /RegServerPerUser      Offer the automation service to other programs of this\n"
        "                         user (files in the session bus's services folder), and end.\n"
        "  /UnregServerPerUser    Remove this user's automation service files, and end.\n"
        "  /RegServer             The same for every user of the machine (root), and end.\n"
        "  /UnregServer           Remove the machine's automation service files, and end.\n"
        "  /Automation            Started by the session bus for another program.\n"
        "  The switches may begin with / or -, in any case.\n"),
    .KnownOption = [](const QString &aOption) {
      return ZEBSwitchFromArguments({QString(), aOption}) != TZEBSwitch::None;
    },
    .ToolkitOptions = true,
    .MaxWords = 1,
    .KnownWord = [](const QString &aWord, int) { return QVNoCollaborationArgument({QString(), aWord}); }};

} // namespace

int main(int argc, char **argv)
{
  if (const int rc = QVAnswerCommandLine(argc, argv, kUsage); rc >= 0)
    return rc;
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

  // A second start hands over to the running instance and ends silently,
  // before any window of its own is shown and before the program's
  // services are set up: it has nothing to do but ask. A running instance
  // that did not answer is only noted on the error output.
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
  TQVProgramServices services;

  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmQVMain mainWindow(&datamod, QVRecords());
  services.InstallMainWindow(mainWindow, datamod);
  new TQVMainViews(&mainWindow, &datamod);
  guard.SetRestoreHandler([&mainWindow] { mainWindow.WMRestoreInstance(); });
  mainWindow.show();
  return app.exec();
}
