#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// Class methods over the operating system: folders, processes, the user
// and computer names, starting programs, icons, help pages and error
// reports. Holds no state besides the handler that shows error reports.
class TWinUtils
{
public:
  // Window states a program may be asked to start in. Programs started
  // here are separate processes; the state is passed on where the desktop
  // lets us and otherwise only documents the caller's wish.
  enum TShowState
  {
    ssNormal = 1,
    ssShowNoActivate = 4,
    ssMinNoActive = 7
  };

  // Folders, each ending with "/".
  static QString GetWinSysDir();
  static QString GetWinTempDir();
  static QString GetWinDir();
  static QString GetSelfDir();

  static bool IsProcessRunning(const QString &ProcessName);
  static bool IsWin64();
  static bool IsWindowsNT();
  static QString GetWindowsComputerName();
  static QString GetWindowsUserName();
  static QString VersionInfo(const QString &FileName);
  static void SendTextToNotepad(const QString &Text);

  // Starting programs. The command line names a program (in double quotes
  // when it holds blanks) and its parameters; the program is looked up by
  // SearchForFile and started directly with the parameters as an argument
  // list, never through a shell. A document found instead of a program is
  // opened with the desktop's program for it.
  static bool ShellCommand(const QString &CommandLine, bool ShowMinimized, bool ShowFocused);
  static bool ShellCommand(const QString &CommandLine, bool ShowMinimized);
  static bool ShellCommand(const QString &CommandLine);
  static void ShellCommandNoCheck(const QString &aAppPath, const QString &aCmdLine, const QString &aStartDir,
                                  int aShowState);
  // The full path of a file on the program search path (the programs'
  // folder, the system folders, then the absolute folders of PATH; never
  // the current folder), trying the default extensions for a name that has
  // none; empty when not found.
  static QString SearchForFile(const QString &FileName);
  static int ShowStateFor(bool ShowMinimized, bool ShowFocused);

  // Icons
  static void GetAssociatedIcon(const QString &FileName, QIcon &NewIcon);
  static void GetAssociatedIcon(QString &FileName, int &Index, QIcon &NewIcon);
  static QIcon GetAssociatedIconHandle(QString &FileName, int &Index);
  static QIcon GetAssociatedIconHandle(const QString &FileName);
  static void GetIcon(const QString &FileName, int Index, QIcon &NewIcon);
  static QIcon GetIconHandle(const QString &FileName, int Index);
  static QIcon GetRegFileIconHandle(const QString &Extension);

  // Help: HTML topic pages opened in the desktop's browser. The
  // application's help file is the contents page set by the program.
  static void SetApplicationHelpFile(const QString &aFileName);
  static QString ApplicationHelpFile();
  static bool HelpContents();
  static bool HelpContents(const QString &FileName);
  static bool HelpIndex(const QString &KeyWord);
  static bool HelpIndex(const QString &KeyWord, const QString &FileName);
  static bool HelpQuit();
  static bool HelpQuit(const QString &FileName);

  // Error reports
  static QString GetErrorInfo(const QString &UnitName, const QString &FunctionName, const QString &Error);
  static void DisplayErrorInfo(const QString &UnitName, const QString &FunctionName, const QString &Error);
  static QString GetExceptionInfo(const QString &UnitName, const QString &FunctionName, const QString &Error,
                                  const std::exception &e);
  static void DisplayExceptionInfo(const QString &UnitName, const QString &FunctionName, const QString &Error,
                                   const std::exception &e);
  static QString GetTableExceptionInfo(const QString &ErrorMessage, const std::exception &e);

  // The program installs what shows a report to the user (a message box);
  // without one, reports go to the program's warning output.
  using TMessageHandler = std::function<void(const QString &aText)>;
  static void SetMessageHandler(TMessageHandler aHandler);
  static void ShowMessage(const QString &aText);
};
