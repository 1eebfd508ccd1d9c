// The contact importer: the data module, then the import wizard.

#include "ImportMain.h"
#include "QVAppIdentity.h"
#include "QVApplication.h"
#include "QVCrashReport.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVWindows.h"
#include "Services.h"
#include "VZUtils.h"

#include <QTimer>

int main(int argc, char **argv)
{
  // Errors that escape an event handler become crash reports.
  TQVApplication app(argc, argv);
  QVSetAppIdentity();
  QCoreApplication::setApplicationVersion(TVZApp::FileVersion());
  // A fatal signal is written to the log folder and offered on the next
  // start.
  QVInstallFatalSignalHandlers();
  QVInitWindows(app);
  QVInstallMessageBoxHandler();
  QVLanguages::InstallStored();
  QApplication::setApplicationDisplayName(TfrmImportMain::WindowCaption());
  TQvloaderServices services;
  TQVDatamod datamod;
  services.InstallDatamod(datamod);
  TfrmImportMain window(&datamod);
  window.show();
  // Reports of an earlier run that ended on a fatal signal, once the
  // wizard is up.
  QTimer::singleShot(0, &window, [] { QVOfferPendingCrashReports(); });
  return app.exec();
}
