// qvhivecopy [registry file of the old machine]
// Copies the previous release's database list into the current product
// key of this user's settings. Exit code 0 on success, 1 with the error
// on standard error otherwise.
#include "HiveCopy.h"
#include "QVAppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QVSetAppIdentity();
  const QStringList args = app.arguments().mid(1);
  if (args.size() > 1 || (!args.isEmpty() && (args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help")))) {
    std::fprintf(stderr, "usage: qvhivecopy [registry file exported on the old machine]\n");
    return args.size() > 1 ? 1 : 0;
  }
  // The user's own data folder: nobody else can change the file between
  // its writing and its import.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString file = QDir(folder).filePath(kQVHiveCopyFileName);
  QStringList copied;
  const QString error = QVHiveCopyRun(args.value(0), file, &copied);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("%s\n", qPrintable(QVHiveCopyDoneText(copied, file)));
  return 0;
}
