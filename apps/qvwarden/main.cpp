// The database administrator: the data module in administrator mode, then
// the main window.

#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVWindows.h"
#include "QvwardenMain.h"
#include "Services.h"
#include "VZUtils.h"

#include <QApplication>

int main(int argc, char **argv)
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("qvwarden"),
      .Synopsis = QStringLiteral("[options]"),
      .Description = QStringLiteral(
          "The database administrator of Quorvane: creates, opens and upgrades databases,\n"
          "sets up users, rights and the directory login, the options every user shares,\n"
          "fields, letters and reports."),
      .ToolkitOptions = true};
  // A result of zero or more is the exit code: help ends with 0, an unknown option with 2. This
  // stands before QApplication so that both are answered without a display.
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  QVSetAppIdentity();
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  QVSetApplicationTitle(QCoreApplication::translate("qvwarden", "Quorvane Database Administrator"));
  // Locals are destroyed in reverse order, so keep this one: the window goes before the data
  // module it points to, and the module before the services that supplied its windows.
  TQvwardenServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmDBUtilMain window(&datamod);
  window.show();
  return app.exec();
}
