// Every program answers -h/--help with its usage and refuses an option it
// does not know, before it opens a window or touches the user's files.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TRun
{
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs the programs in a home of their own, where nothing is set up.
class ProgramRunner : public ::testing::Test
{
protected:
  TRun runProgram(const QString &aProgram, const QStringList &aArguments)
  {
    QProcess p;
    // No display and a platform that needs one: a program that made its
    // application object before answering would fail here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), fHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fHome.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fHome.path());
    p.setProcessEnvironment(env);
    p.start(QDir(QStringLiteral(QV_PROGRAM_DIR)).filePath(aProgram), aArguments);
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished();
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
  }
  QStringList filesMade() const
  {
    QStringList files;
    QDirIterator it(fHome.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
    return files;
  }
  QTemporaryDir fHome;
};

class ProgramsCommandLine : public ProgramRunner, public ::testing::WithParamInterface<const char *>
{
protected:
  TRun run(const QStringList &aArguments) { return runProgram(QLatin1String(GetParam()), aArguments); }
};

TEST_P(ProgramsCommandLine, HelpPrintsTheUsageOnStandardOutputAndEnds)
{
  const QString usage = QStringLiteral("Usage: %1").arg(QLatin1String(GetParam()));
  for (const char *option : {"--help", "-h"}) {
    const TRun r = run({QLatin1String(option)});
    EXPECT_EQ(r.ExitCode, 0) << option << " " << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith(usage)) << option << ": " << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("--help"))) << option;
    EXPECT_TRUE(r.Err.isEmpty()) << option << ": " << r.Err.toStdString();
  }
  // Asking for help sets nothing up (qvsetup would otherwise lay down the
  // demo database, qvbridge register itself).
  EXPECT_EQ(filesMade(), QStringList());
}

TEST_P(ProgramsCommandLine, AnUnknownOptionIsRefusedWithTheUsage)
{
  const TRun r = run({QStringLiteral("--no-such-option")});
  EXPECT_EQ(r.ExitCode, 2) << r.Out.toStdString() << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(QStringLiteral("--no-such-option"))) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(QStringLiteral("Usage: %1").arg(QLatin1String(GetParam())))) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
  EXPECT_EQ(filesMade(), QStringList());
}

// Every form of an argument a program does not know is refused the same
// way, before anything is set up: the usage on the error output, exit 2.
TEST_P(ProgramsCommandLine, EveryFormOfAnUnknownArgumentIsRefused)
{
  const QString usage = QStringLiteral("Usage: %1").arg(QLatin1String(GetParam()));
  for (const char *argument : {"-x", "--x", "/x", "/silnt"}) {
    const TRun r = run({QLatin1String(argument)});
    EXPECT_EQ(r.ExitCode, 2) << argument << ": " << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QStringLiteral("\"%1\"").arg(QLatin1String(argument)))) << argument << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(usage)) << argument << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << argument << ": " << r.Out.toStdString();
  }
  // More words than any program takes: the first one it does not take is
  // named.
  const TRun r = run({QStringLiteral("extra"), QStringLiteral("words"), QStringLiteral("here")});
  EXPECT_EQ(r.ExitCode, 2) << r.Out.toStdString() << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(QStringLiteral("\"extra\"")) || r.Err.contains(QStringLiteral("\"words\"")))
      << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(usage)) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
  EXPECT_EQ(filesMade(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsCommandLine,
                         ::testing::Values("qv", "qvwarden", "qvloader", "qvrecode", "qvsetup", "qvbridge",
                                           "qvpostoffice", "qvhivecopy", "vzlrdr"),
                         [](const auto &aInfo) { return std::string(aInfo.param); });

} // namespace

namespace {

// The words and switches one program takes, and the ones it refuses:
// ErrText is what the error output names (empty: no check), Out what the
// standard output begins with.
struct TArgumentCase
{
  const char *Program;
  QStringList Arguments;
  int ExitCode;
  const char *ErrText;
  const char *OutStart = "";
};

class ProgramArguments : public ProgramRunner
{
};

TEST_F(ProgramArguments, EachProgramTakesItsOwnWordsAndRefusesTheRest)
{
  const QString existingFile = fHome.filePath(QStringLiteral("contacts.csv"));
  {
    QFile f(existingFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\n");
  }
  const QString missing = fHome.filePath(QStringLiteral("missing.log"));
  const TArgumentCase cases[] = {
      // Help answers wherever it stands, also after a command's words.
      {"qvpostoffice", {"list", "-h"}, 0, "", "Usage: qvpostoffice"},
      {"qvpostoffice", {"grant", "ann", "--help"}, 0, "", "Usage: qvpostoffice"},
      {"qv", {"nocollaboration", "--help"}, 0, "", "Usage: qv"},
      {"qvrecode", {"/silent", "-h"}, 0, "", "Usage: qvrecode"},
      {"qvloader", {"--x", "--help"}, 0, "", "Usage: qvloader"},
      // A file where a program takes none: named, not opened silently.
      {"qvloader", {existingFile}, 2, "takes no file or word"},
      {"qvwarden", {existingFile}, 2, "takes no file or word"},
      {"qvsetup", {existingFile}, 2, "takes no file or word"},
      // A slash word that is no switch and no file is named as either.
      {"qvrecode", {"/silnt"}, 2, "neither a switch of qvrecode nor an existing file"},
      {"qv", {"/bogus"}, 2, "neither a switch of qv nor an existing file"},
      {"vzlrdr", {missing}, 2, "nor an existing file"},
      // qv's one word, in its place only.
      {"qv", {"bogus"}, 2, "\"bogus\" is not a word it takes here"},
      {"qv", {"nocollaboration", "nocollaboration"}, 2, "is not a word it takes here"},
      // One file at most.
      {"vzlrdr", {existingFile, existingFile}, 2, "is not a word it takes here"},
      {"qvhivecopy", {"old.reg", "other.reg"}, 2, "\"other.reg\" is not a word it takes here"},
      // The post office's commands and their words.
      {"qvpostoffice", {}, 2, "a command is missing"},
      {"qvpostoffice", {"bogus"}, 2, "unknown command \"bogus\""},
      {"qvpostoffice", {"grant", "ann"}, 2, "\"grant\" takes 2 word(s) after it, not 1"},
      {"qvpostoffice", {"add-list", "team"}, 2, "takes at least 3 word(s) after it, not 1"},
      {"qvpostoffice", {"--location"}, 2, "the option \"--location\" needs a value"},
      {"qvpostoffice", {"list"}, 1, "Run \"qvsetup\""},
  };
  for (const TArgumentCase &c : cases) {
    const std::string what = std::string(c.Program) + " " + c.Arguments.join(QLatin1Char(' ')).toStdString();
    const TRun r = runProgram(QLatin1String(c.Program), c.Arguments);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << what << ": " << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QLatin1String(c.ErrText))) << what << ": " << r.Err.toStdString();
    if (*c.OutStart)
      EXPECT_TRUE(r.Out.startsWith(QLatin1String(c.OutStart))) << what << ": " << r.Out.toStdString();
    else
      EXPECT_TRUE(r.Out.isEmpty()) << what << ": " << r.Out.toStdString();
  }
  EXPECT_EQ(filesMade(), QStringList({existingFile}));
}

} // namespace
