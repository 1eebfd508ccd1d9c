// qvhivecopy [registry file of the old machine]
// Copies the previous release's database list into the current product
// key of this user's settings. Exit code 0 on success, 1 with the error
// on standard error otherwise.
#include "HiveCopy.h"
#include "QVAppIdentity.h"
#include "QVCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char *argv[])
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("qvhivecopy"),
      .Synopsis = QStringLiteral("[--take-last-database] [registry file exported on the old machine]"),
      .Description = QStringLiteral(
          "Copies the previous release's list of databases (and the settings that go with\n"
          "it) into this release's settings of the current user. Without a file it reads\n"
          "them from this user's own settings; with one, from a registry file exported on\n"
          "the old machine. The database qv opens at its next start stays the one it\n"
          "opened last. Exit code 0 when copied; 1 with the error on standard error."),
      .Options = QStringLiteral("  --take-last-database   Make the previous release's last database the one qv\n"
                                "                         opens next.\n"),
      .KnownOption = [](const QString &aOption) { return aOption == QLatin1String("--take-last-database"); },
      .MaxWords = 1};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QCoreApplication app(argc, argv);
  QVSetAppIdentity();
  QStringList args = app.arguments().mid(1);
  const bool takeLast = args.removeOne(QStringLiteral("--take-last-database"));
  args.removeOne(QStringLiteral("--"));
  // The user's own data folder: nobody else can change the file between
  // its writing and its import.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString file = QDir(folder).filePath(kQVHiveCopyFileName);
  QStringList copied;
  const QString error = QVHiveCopyRun(args.value(0), file, &copied, takeLast);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("%s\n", qPrintable(QVHiveCopyDoneText(copied, file)));
  return 0;
}
