#include "LogViewer.h"
#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVWindows.h"

#include <QApplication>

// The log viewer the programs start beside themselves on one of their log
// files: "vzlrdr <log file>".
int main(int argc, char **argv)
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("vzlrdr"),
      .Synopsis = QStringLiteral("[options] [log file]"),
      .Description = QStringLiteral(
          "The log viewer: shows the entries of one of the programs' log files (the\n"
          "programs start it beside themselves on their own log). Without a file it opens\n"
          "empty; File > Open chooses one."),
      .ToolkitOptions = true,
      .MaxWords = 1};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  QVSetAppIdentity();
  QApplication app(argc, argv);
  QVInitWindows(app);
  QVInstallMessageBoxHandler();

  TfrmLogViewer viewer;
  viewer.show();
  // The toolkit has taken its own options out by now.
  const QStringList args = app.arguments().mid(1);
  const qsizetype file = args.indexOf(QStringLiteral("--")) + 1;
  if (file < args.size())
    viewer.OpenLogFile(args.at(file));
  return app.exec();
}
