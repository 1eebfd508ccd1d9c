/*
 * Exercises the TWinUtils helpers for finding and starting programs, querying the system and
 * building error texts. The program tests write small shell scripts into a temporary folder, start
 * them through TWinUtils and read the arguments each script recorded. Started programs run apart
 * from the test, so results are awaited by polling for a file. PATH and the current folder belong
 * to the whole process, and the fixture restores both.
 */
#include "VZUtils.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>

namespace {

// A program that writes its arguments, one a line, to "out.txt" beside it.
void makeEchoProgram(const QString &aPath)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script writes to a ".part" file and renames it when complete, so a test that sees out.txt
  // never reads half of it. Quoting "$@" keeps an argument with blanks on one line.
  f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/out.txt.part\"\n"
          "mv \"$(dirname \"$0\")/out.txt.part\" \"$(dirname \"$0\")/out.txt\"\n");
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Waits up to 500 times 10 ms, about five seconds. If the file never appears the result is empty,
// and the caller's comparison fails.
QString waitForOutput(const QString &aDir)
{
  const QString out = QDir(aDir).filePath("out.txt");
  for (int i = 0; i < 500 && !QFile::exists(out); ++i)
    QThread::msleep(10);
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets PATH (and the current folder) for one test and puts them back.
class SearchPathTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    fOldPath = qgetenv("PATH");
    fOldCwd = QDir::currentPath();
  }
  void TearDown() override
  {
    qputenv("PATH", fOldPath);
    // Leaves the temporary folder before fDir is destroyed and removes it.
    QDir::setCurrent(fOldCwd);
  }
  QString sub(const QString &aName)
  {
    QDir(fDir.path()).mkpath(aName);
    return QDir(fDir.path()).filePath(aName);
  }

  QTemporaryDir fDir;
  QByteArray fOldPath;
  QString fOldCwd;
};

TEST_F(SearchPathTest, ProgramOnlyInCurrentFolderIsRefused)
{
  const QString here = sub("here");
  const QString name = "qvonlyhere";
  makeEchoProgram(QDir(here).filePath(name));
  QDir::setCurrent(here);
  // Empty and relative PATH entries mean the current folder too.
  qputenv("PATH", ":.:" + fOldPath);
  EXPECT_EQ(TWinUtils::SearchForFile(name), QString());
  EXPECT_EQ(TWinUtils::SearchForFile("./" + name), QString());
  EXPECT_FALSE(TWinUtils::ShellCommand(name + " arg"));
  // A program started by mistake needs time to write its file; checking at once could miss it.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(QDir(here).filePath("out.txt")));
}

TEST_F(SearchPathTest, QuotedProgramGetsItsArgumentsWithoutAShell)
{
  const QString dir = sub("with space");
  const QString prog = QDir(dir).filePath("echoargs");
  makeEchoProgram(prog);
  ASSERT_TRUE(TWinUtils::ShellCommand("\"" + prog + "\" one \"two words\" $(touch pwned) ;rm"));
  // A shell would have run the $(...) part and ended the command at the semicolon. Here both
  // arrive as plain text: blanks separate arguments, and double quotes only group them.
  EXPECT_EQ(waitForOutput(dir), QString("one\ntwo words\n$(touch\npwned)\n;rm\n"));
  EXPECT_FALSE(QFile::exists(QDir(dir).filePath("pwned")));
}

TEST_F(SearchPathTest, ProgramFoundOnPathWithFileNameAsParameter)
{
  const QString bin = sub("bin");
  makeEchoProgram(QDir(bin).filePath("qvechoargs"));
  // The old PATH stays behind the new entry because the script itself calls dirname and mv.
  qputenv("PATH", bin.toLocal8Bit() + ":" + fOldPath);
  ASSERT_TRUE(TWinUtils::ShellCommand("qvechoargs /some/file.txt", true));
  EXPECT_EQ(waitForOutput(bin), QString("/some/file.txt\n"));
  EXPECT_FALSE(TWinUtils::ShellCommand("qv-no-such-program-anywhere x"));
}

TEST_F(SearchPathTest, NoCheckStartsProgramWithArgumentListInItsFolder)
{
  const QString bin = sub("bin");
  makeEchoProgram(QDir(bin).filePath("qvechoargs"));
  qputenv("PATH", bin.toLocal8Bit() + ":" + fOldPath);
  // The call's result is not checked here, so the script's output is the evidence that it ran.
  TWinUtils::ShellCommandNoCheck("qvechoargs", "\"/path with/blank.vzl\" |cat", QString(), TWinUtils::ssNormal);
  EXPECT_EQ(waitForOutput(bin), QString("/path with/blank.vzl\n|cat\n"));
}

TEST_F(SearchPathTest, DefaultExtensionsOnlyForNamesWithout)
{
  const QString bin = sub("bin");
  for (const char *name : {"tool.bat", "tool.exe", "notes.txt"}) {
    QFile f(QDir(bin).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  qputenv("PATH", bin.toLocal8Bit());
  // With both tool.bat and tool.exe present, the .exe wins. PATH holds only this folder, so a
  // "tool" installed elsewhere cannot interfere. A name that has an extension is searched for as
  // it stands, so "tool.doc" finds nothing.
  EXPECT_EQ(TWinUtils::SearchForFile("tool"), QDir(bin).filePath("tool.exe"));
  EXPECT_EQ(TWinUtils::SearchForFile("notes"), QDir(bin).filePath("notes.txt"));
  EXPECT_EQ(TWinUtils::SearchForFile("tool.doc"), QString());
  EXPECT_EQ(TWinUtils::SearchForFile(QDir(bin).filePath("tool.bat")), QDir(bin).filePath("tool.bat"));
}

TEST(WinUtilsTest, ShowStates)
{
  EXPECT_EQ(TWinUtils::ShowStateFor(false, false), 7);
  EXPECT_EQ(TWinUtils::ShowStateFor(true, false), 7);
  // The first argument changes the result only when the second is true.
  EXPECT_EQ(TWinUtils::ShowStateFor(false, true), 4);
  EXPECT_EQ(TWinUtils::ShowStateFor(true, true), 1);
}

TEST(WinUtilsTest, ProcessesAndNames)
{
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // The test's own process is sure to be running. The first eight characters of its name are
  // enough for a match, and case does not count.
  EXPECT_TRUE(TWinUtils::IsProcessRunning(self.left(8).toLower()));
  EXPECT_TRUE(TWinUtils::IsProcessRunning(self.toUpper()));
  EXPECT_FALSE(TWinUtils::IsProcessRunning("qv-no-such-process-3f9a"));
  EXPECT_FALSE(TWinUtils::GetWindowsUserName().isEmpty());
  EXPECT_FALSE(TWinUtils::GetWindowsComputerName().contains('.'));
  for (const QString &dir : {TWinUtils::GetWinSysDir(), TWinUtils::GetWinTempDir(), TWinUtils::GetWinDir(),
                             TWinUtils::GetSelfDir()}) {
    SCOPED_TRACE(dir.toStdString());
    // The closing slash lets a file name be appended directly.
    EXPECT_TRUE(dir.endsWith('/'));
    EXPECT_TRUE(QFileInfo(dir).isAbsolute());
  }
  EXPECT_EQ(TWinUtils::VersionInfo(QCoreApplication::applicationFilePath()), TVZApp::FileVersion());
  EXPECT_EQ(TWinUtils::VersionInfo("/bin/sh"), QString());
}

TEST(WinUtilsTest, ErrorReports)
{
  EXPECT_EQ(TWinUtils::GetErrorInfo("Unit", "Fn", "broke"), QString("Unit -- Fn\r\nERROR: broke"));
  const std::runtime_error e("disk full");
  EXPECT_EQ(TWinUtils::GetExceptionInfo("Unit", "Fn", "broke", e),
            QString("Unit -- Fn\r\nERROR: broke\r\nException Class: std::runtime_error\r\n"
                    "Exception Message: disk full"));
  EXPECT_EQ(TWinUtils::GetTableExceptionInfo("Table", e),
            QString("Table\r\nException Class: std::runtime_error\r\nException Message: disk full"));
  QString shown;
  TWinUtils::SetMessageHandler([&shown](const QString &aText) { shown = aText; });
  TWinUtils::DisplayErrorInfo("U", "F", "x");
  // The handler refers to the local variable shown, so it must be removed before the test returns.
  TWinUtils::SetMessageHandler({});
  EXPECT_EQ(shown, QString("U -- F\r\nERROR: x"));
}

} // namespace
