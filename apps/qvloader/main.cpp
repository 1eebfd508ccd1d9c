// The contact importer: the data module, then the import wizard.

#include "ImportMain.h"
#include "QVAppIdentity.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVWindows.h"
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
  QApplication::setApplicationDisplayName(QStringLiteral("QV qvloader"));
  TQvloaderServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmImportMain window(&datamod);
  window.show();
  return app.exec();
}
