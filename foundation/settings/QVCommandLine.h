#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What a program's command line may hold, for the answer to --help and the
// refusal of options the program does not know. It is read from argv before
// any application object exists, so that "--help" needs no display and
// opens no window.
struct TQVProgramUsage
{
  // The program's name as the user types it.
  QString Program{};
  // What follows the name on the usage line: "[options]" and the like.
  QString Synopsis{};
  // What the program does, in lines of at most 80 characters.
  QString Description{};
  // The program's own options (or commands), a line each, after the help
  // option every program takes.
  QString Options{};
  // Whether aOption (as typed, with its dashes or slash) is one of the
  // program's own; empty: the program takes none.
  std::function<bool(const QString &aOption)> KnownOption{};
  // Of those, the ones whose value is the next argument.
  QStringList OptionsWithValue{};
  // Windowed programs also take the toolkit's own options (-platform,
  // -style, ...), which the application object reads later.
  bool ToolkitOptions = false;
  // Programs whose first word is a command (qvpostoffice) leave everything
  // after it to that command, but for -h/--help, which answers anywhere.
  bool OptionsBeforeFirstWordOnly = false;
  // The words (arguments that are no option) the program takes: at most
  // MaxWords (-1: any number), and of those only the ones KnownWord accepts
  // when it is set (aIndex counts the words from 0). A word is refused
  // with the usage, never left unread.
  int MaxWords = 0;
  std::function<bool(const QString &aWord, int aIndex)> KnownWord{};
};

// The whole usage text: "Usage: <program> <synopsis>", the description,
// then the options.
QString QVUsageText(const TQVProgramUsage &aUsage);

// Answers -h/--help with the usage on standard output (0), and an unknown
// option or a word the program does not take with the usage on standard
// error (2). A "/name" the program does not know as a switch is a word when
// such a file exists, and refused as an unknown switch or a missing file
// otherwise. Returns -1 when the program goes on.
int QVAnswerCommandLine(int argc, char **argv, const TQVProgramUsage &aUsage);
