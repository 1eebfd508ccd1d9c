#include "QVCommandLine.h"

#include <QFileInfo>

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
  const auto isHelp = [](const QString &aArg) {
    return aArg == QLatin1String("-h") || aArg == QLatin1String("--help") || aArg == QLatin1String("-help");
  };
  // Help first, wherever it stands before "--": a sub-command's own words
  // never hide it, and an unknown option beside it does not turn it down.
  for (const QString &arg : args) {
    if (arg == QLatin1String("--"))
      break;
    if (isHelp(arg)) {
      write(stdout, QVUsageText(aUsage));
      return 0;
    }
  }
  const auto refuse = [&aUsage](const QString &aWhy) {
    write(stderr, QStringLiteral("%1: %2\n\n%3").arg(aUsage.Program, aWhy, QVUsageText(aUsage)));
    return 2;
  };
  int words = 0;
  bool optionsEnd = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    if (!optionsEnd && arg == QLatin1String("--")) {
      optionsEnd = true;
      continue;
    }
    bool isWord = optionsEnd;
    if (!isWord) {
      if (aUsage.OptionsWithValue.contains(arg)) {
        if (i + 1 >= args.size())
          return refuse(QStringLiteral("the option \"%1\" needs a value").arg(arg));
        ++i;
        continue;
      }
      if (aUsage.KnownOption && aUsage.KnownOption(arg))
        continue;
      if (arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
        if (aUsage.ToolkitOptions) {
          const int values = toolkitOption(arg);
          if (values >= 0) {
            i += values;
            continue;
          }
        }
        return refuse(QStringLiteral("unknown option \"%1\"").arg(arg));
      }
      // The programs' switches may also begin with a slash, as absolute
      // paths do: only a file that is there is taken as a word.
      if (arg.size() > 1 && arg.startsWith(QLatin1Char('/')) && !QFileInfo::exists(arg))
        return refuse(QStringLiteral("\"%1\" is neither a switch of %2 nor an existing file").arg(arg, aUsage.Program));
      isWord = true;
    }
    if (aUsage.OptionsBeforeFirstWordOnly)
      return -1; // the command reads the rest
    const bool known = (aUsage.MaxWords < 0 || words < aUsage.MaxWords) &&
                       (!aUsage.KnownWord || aUsage.KnownWord(arg, words));
    if (!known)
      return refuse(aUsage.MaxWords == 0 && !aUsage.KnownWord
                        ? QStringLiteral("takes no file or word; \"%1\" is not one of its options").arg(arg)
                        : QStringLiteral("\"%1\" is not a word it takes here").arg(arg));
    ++words;
  }
  return -1;
}
