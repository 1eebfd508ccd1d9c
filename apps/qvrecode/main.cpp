// qvrecode [-q | /silent]
// Converts the current user's registered SQL Server, PostgreSQL and MariaDB
// databases of an older release to Unicode. Silent: no window, all of them
// in order, stopping at the first failure; exit code 1 when one failed.
// Otherwise the wizard window, whose last run gives the exit code.
#include "ConverterWindow.h"
#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVEncrypt.h"
#include "Recode.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

int main(int argc, char *argv[])
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("qvrecode"),
      .Synopsis = QStringLiteral("[-q | /silent] [options]"),
      .Description = QStringLiteral(
          "Converts this user's registered SQL Server, PostgreSQL and MariaDB databases of\n"
          "an older release to Unicode. Without -q a wizard window lists them and converts\n"
          "the ones chosen."),
      .Options = QStringLiteral("  -q, /silent            No window: convert all of them in order, stop at the\n"
                                "                         first failure (on standard error, exit code 1).\n"),
      .KnownOption = [](const QString &aOption) { return QVRecode::IsSilent({aOption}); },
      .ToolkitOptions = true};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  // Reading the older release's stored passwords is this program's job.
  TQVEncryption::SetOldFormAvailable(true);
  if (QVRecode::IsSilent(args)) {
    // An installer may run it where no display is.
    QCoreApplication app(argc, argv);
    QVSetAppIdentity();
    TConverter converter;
    return QVRecode::RunSilent(converter);
  }
  QApplication app(argc, argv);
  QVSetAppIdentity();
  TfrmMain window;
  window.show();
  app.exec();
  return window.ExitCode();
}
