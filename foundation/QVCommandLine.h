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
  // Windowed programs also take the toolkit's own options (-platform,
  // -style, ...), which the application object reads later.
  bool ToolkitOptions = false;
  // Programs whose first word is a command (qvpostoffice) leave everything
  // after it to that command.
  bool OptionsBeforeFirstWordOnly = false;
};

// The whole usage text: "Usage: <program> <synopsis>", the description,
// then the options.
QString QVUsageText(const TQVProgramUsage &aUsage);

// Answers -h/--help with the usage on standard output (0) and an unknown
// option with the usage on standard error (2). Returns -1 when the program
// goes on.
int QVAnswerCommandLine(int argc, char **argv, const TQVProgramUsage &aUsage);
