// Every program answers -h/--help with its usage and refuses an option it
// does not know, before it opens a window or touches the user's files.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TRun
{
  int ExitCode = -1;
  QString Out;
  QString Err;
};

class ProgramsCommandLine : public ::testing::TestWithParam<const char *>
{
protected:
  TRun run(const QStringList &aArguments)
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
    p.start(QDir(QStringLiteral(QV_PROGRAM_DIR)).filePath(QLatin1String(GetParam())), aArguments);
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

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsCommandLine,
                         ::testing::Values("qv", "qvwarden", "qvloader", "qvrecode", "qvsetup", "qvbridge",
                                           "qvpostoffice", "qvhivecopy", "vzlrdr"),
                         [](const auto &aInfo) { return std::string(aInfo.param); });

} // namespace
