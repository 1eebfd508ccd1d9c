/*
 * Checks the arguments in one pass and stops at the first help request or unknown option, so
 * whichever comes first decides the exit code. Each argument is tried as help, then as the
 * program's own option, then as a plain word, and last as a toolkit option.
 */
#include "QVCommandLine.h"

#include <cstdio>

namespace {

// The options the toolkit's application object takes for itself, with
// whether a value follows as the next argument.
struct TToolkitOption
{
  const char *Name;
  bool TakesValue;
};
constexpr TToolkitOption kToolkitOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},  {"style", true},
    {"stylesheet", true}, {"display", true},            {"geometry", true},      {"session", true},
    {"name", true},       {"title", true},              {"qmljsdebugger", true}, {"reverse", false},
    {"widgetcount", false}, {"nograb", false},          {"dograb", false},       {"sync", false},
};

// -1: not the toolkit's; otherwise how many further arguments it takes.
int toolkitOption(const QString &aArg)
{
  // "--platform xcb" gives 1, as the value is the next argument; "-style=fusion" gives 0, as it
  // carries its own.
  QString name = aArg.mid(aArg.startsWith(QLatin1String("--")) ? 2 : 1);
  const bool inlineValue = name.contains(QLatin1Char('='));
  name = name.section(QLatin1Char('='), 0, 0);
  for (const TToolkitOption &o : kToolkitOptions)
    if (name == QLatin1String(o.Name))
      return o.TakesValue && !inlineValue ? 1 : 0;
  return -1;
}

void write(std::FILE *aStream, const QString &aText)
{
  const QByteArray bytes = aText.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), aStream);
  if (!aText.endsWith(QLatin1Char('\n')))
    std::fputc('\n', aStream);
  std::fflush(aStream);
}

} // namespace

QString QVUsageText(const TQVProgramUsage &aUsage)
{
  QString text = QStringLiteral("Usage: %1 %2\n\n%3\n").arg(aUsage.Program, aUsage.Synopsis, aUsage.Description.trimmed());
  text += QStringLiteral("\nOptions:\n  -h, --help             Show this help and end.\n") + aUsage.Options;
  if (aUsage.ToolkitOptions)
    text += QStringLiteral("  -platform <name>, -style <name> and the toolkit's other options are passed on.\n");
  return text;
}

int QVAnswerCommandLine(int argc, char **argv, const TQVProgramUsage &aUsage)
{
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    if (arg == QLatin1String("--"))
      break;
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help") || arg == QLatin1String("-help")) {
      write(stdout, QVUsageText(aUsage));
      return 0;
    }
    // Asked before the dash test, so that options beginning with a slash can be recognised, and
    // before the toolkit's list, so the program's own meaning wins.
    if (aUsage.KnownOption && aUsage.KnownOption(arg))
      continue;
    // A lone "-" counts as a word.
    const bool isOption = arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
    if (!isOption) {
      if (aUsage.OptionsBeforeFirstWordOnly)
        break;
      continue;
    }
    if (aUsage.ToolkitOptions) {
      const int values = toolkitOption(arg);
      if (values >= 0) {
        // Steps over the value, which may itself begin with a dash: in "-title -x" the "-x" is not
        // refused. A missing last value merely ends the loop.
        i += values;
        continue;
      }
    }
    // All three texts are filled in by one arg() call, so a "%1" typed by the user is printed as
    // it stands.
    write(stderr, QStringLiteral("%1: unknown option \"%2\"\n\n%3").arg(aUsage.Program, arg, QVUsageText(aUsage)));
    return 2;
  }
  return -1;
}
