#include "LogViewer.h"
#include "QVAppIdentity.h"
#include "QVWindows.h"

#include <QApplication>
#include <QCommandLineParser>

// The log viewer the programs start beside themselves on one of their log
// files: "vzlrdr <log file>".
int main(int argc, char **argv)
{
  QVSetAppIdentity();
  QApplication app(argc, argv);
  QVInitWindows(app);
  QVInstallMessageBoxHandler();

  QCommandLineParser options;
  options.setApplicationDescription(QCoreApplication::translate("vzlrdr", "Shows the entries of a log file."));
  options.addHelpOption();
  options.addPositionalArgument(QStringLiteral("file"), QCoreApplication::translate("vzlrdr", "The log file to show."));
  options.process(app);

  TfrmLogViewer viewer;
  viewer.show();
  const QStringList files = options.positionalArguments();
  if (!files.isEmpty())
    viewer.OpenLogFile(files.first());
  return app.exec();
}
