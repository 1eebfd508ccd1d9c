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
  QString Program;
  // The whole usage text: "Usage: ..." first, then what the program does
  // and its options, each on a line of its own.
  QString Text;
  // Whether aOption (as typed, with its dashes or slash) is one of the
  // program's own; empty: the program takes none.
  std::function<bool(const QString &aOption)> KnownOption;
  // Windowed programs also take the toolkit's own options (-platform,
  // -style, ...), which the application object reads later.
  bool ToolkitOptions = false;
  // Programs whose first word is a command (qvpostoffice) leave everything
  // after it to that command.
  bool OptionsBeforeFirstWordOnly = false;
};

// Answers -h/--help with the usage on standard output (0) and an unknown
// option with the usage on standard error (2). Returns -1 when the program
// goes on.
int QVAnswerCommandLine(int argc, char **argv, const TQVProgramUsage &aUsage);
