// The database administrator: the data module in administrator mode, then
// the main window.

#include "QVAppIdentity.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVWindows.h"
#include "QvwardenMain.h"
#include "Services.h"
#include "VZUtils.h"

#include <QApplication>

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  QVSetAppIdentity();
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  QVSetApplicationTitle(QCoreApplication::translate("qvwarden", "Quorvane Database Administrator"));
  TQvwardenServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmDBUtilMain window(&datamod);
  window.show();
  return app.exec();
}
