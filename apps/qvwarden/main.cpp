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
      QStringLiteral("qvwarden"),
      QStringLiteral("Usage: qvwarden [options]\n"
                     "\n"
                     "The database administrator of Quorvane: creates, opens and upgrades databases,\n"
                     "sets up users, rights and the directory login, the options every user shares,\n"
                     "fields, letters and reports.\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help             Show this help and end.\n"
                     "  -platform <name>, -style <name> and the toolkit's other options are passed on.\n"),
      {},
      true};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  QVSetAppIdentity();
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  QApplication::setApplicationDisplayName(QCoreApplication::translate("qvwarden", "Quorvane Database Administrator"));
  TQvwardenServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmDBUtilMain window(&datamod);
  window.show();
  return app.exec();
}
