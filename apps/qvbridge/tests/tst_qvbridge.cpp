/*
 * Runs the built qvbridge program as a child process in a throwaway profile and checks its exit
 * codes and the autostart entry it writes and removes.
 */
#include "QVAddinNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TRun
{
  int Code;
  QString Out;
};

TRun run(const QString &aHome, const QStringList &aArgs)
{
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), aHome);
  // The autostart entry is expected below this folder, so the login setup of whoever runs the test
  // stays untouched.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), aHome + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), aHome + QStringLiteral("/data"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(QV_BRIDGE_PROGRAM), aArgs);
  p.waitForFinished(30000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

TEST(qvbridge, RegisterAndUnregisterTheAutostartEntry)
{
  QTemporaryDir home;
  const QString entry = home.filePath(QStringLiteral("config/autostart/qvbridge.desktop"));
  // Twice, because registering over an existing entry has to succeed too.
  for (int i = 0; i < 2; ++i) {
    const TRun r = run(home.path(), {QStringLiteral("--register")});
    ASSERT_EQ(r.Code, 0) << r.Out.toStdString();
  }
  QFile f(entry);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Exec=\"") + QStringLiteral(QV_BRIDGE_PROGRAM)));
  f.close();
  // The second round finds no entry left and must still end with 0.
  for (int i = 0; i < 2; ++i) {
    const TRun r = run(home.path(), {QStringLiteral("--unregister")});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
  }
  EXPECT_FALSE(QFile::exists(entry));
  // KnownOption does not accept this one, so QVAnswerCommandLine ends the program before any
  // login.
  EXPECT_EQ(run(home.path(), {QStringLiteral("--bogus")}).Code, 2);
}
