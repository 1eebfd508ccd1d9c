// The program as users start it: separate qv processes, offscreen, each
// test with a profile (settings, data and runtime folders) of its own.

#include "QVPostOffice.h"
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Each test gets a fresh fHome, and start() points every process it launches at that folder.
// Processes of one test therefore share one profile and can meet as first and second instance,
// while the developer's own settings and running program stay out of it.
class QVProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fHome.isValid());
    QDir(fHome.path()).mkpath(QStringLiteral("runtime"));
    // The XDG base directory rules want the runtime folder open to its owner alone, so group and
    // others get no rights here.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void TearDown() override
  {
    // Processes end here, before the fixture's members go, so none is still writing into fHome
    // when the temporary folder is removed.
    for (QProcess *p : fProcesses) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
      delete p;
    }
  }

  QString runtimeDir() const { return fHome.filePath(QStringLiteral("runtime")); }
  // Has to be the path the program listens on, since waitListening() recognises a ready instance
  // by it.
  QString socketPath() const { return QDir(runtimeDir()).filePath(QStringLiteral("Quorvane.socket")); }

  // Returns once the process exists, which is well before it answers; call waitListening() before
  // relying on it as the first instance. The fixture keeps ownership, so callers must not delete
  // the result. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  QProcess *start(const QStringList &aArguments = {})
  {
    auto *p = new QProcess;
    fProcesses << p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), fHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fHome.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(QV_PROGRAM), aArguments);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }

  // Waits until a first instance answers from its event loop. Its socket
  // takes connections as soon as it listens, seconds before the window is
  // up and the loop reads them on a loaded machine, and a later start waits
  // only so long for its answer. A line other than the request is dropped:
  // the instance closes the connection, without bringing itself forward. A
  // socket file left by a killed instance takes no connection at all.
  bool waitListening(QProcess *aProcess)
  {
    // One deadline covers all tries together, and a process that has ended stops the loop early
    // instead of using up the minute.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && aProcess->state() == QProcess::Running) {
      QLocalSocket probe;
      probe.connectToServer(socketPath());
      if (probe.waitForConnected(200)) {
        probe.write("probe\n");
        probe.flush();
        // The state is looked at first because the instance may have hung up already during the
        // flush, and waiting for a disconnect on an unconnected socket reports false. A spent
        // deadline leaves 0 ms, which is raised to 1.
        if (probe.state() == QLocalSocket::UnconnectedState ||
            probe.waitForDisconnected(int(std::max<qint64>(1, deadline.remainingTime()))))
          return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

  // Reading empties the buffer, so each call returns only what arrived since the last one; a
  // caller looking for a whole message has to join the pieces.
  static QString errors(QProcess *aProcess)
  {
    aProcess->waitForReadyRead(200);
    return QString::fromLocal8Bit(aProcess->readAllStandardError());
  }

  QTemporaryDir fHome;
  QList<QProcess *> fProcesses;
};

} // namespace

TEST_F(QVProgram, SecondStartEndsWithTwoAndBringsTheFirstForward)
{
  QProcess *first = start();
  ASSERT_TRUE(waitListening(first));

  QProcess *second = start({QStringLiteral("nocollaboration")});
  ASSERT_TRUE(second->waitForFinished(60000)) << errors(second).toStdString();
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  // The hand-over has an exit code of its own, 2, which tells it from a normal end (0).
  EXPECT_EQ(second->exitCode(), 2);
  EXPECT_EQ(first->state(), QProcess::Running);

  QElapsedTimer timer;
  timer.start();
  QString firstErrors;
  // The message may come in pieces and after the second process has ended, so the output is
  // gathered for up to five seconds.
  while (!firstErrors.contains(QStringLiteral("brought to the front by another start")) && timer.elapsed() < 5000)
    firstErrors += errors(first);
  EXPECT_TRUE(firstErrors.contains(QStringLiteral("brought to the front by another start"))) << firstErrors.toStdString();
}

TEST_F(QVProgram, StartAfterAKilledFirstInstanceRuns)
{
  QProcess *first = start();
  ASSERT_TRUE(waitListening(first));
  first->kill(); // SIGKILL: lock file and socket are left behind
  ASSERT_TRUE(first->waitForFinished(5000));
  // Without the leftover lock file the next start would meet a clean folder and the test would
  // show nothing.
  ASSERT_TRUE(QFileInfo::exists(QDir(runtimeDir()).filePath(QStringLiteral("Quorvane.lock"))));

  QProcess *next = start();
  ASSERT_TRUE(waitListening(next));
  EXPECT_EQ(next->state(), QProcess::Running);

  // It is the first instance now: a further start hands over to it.
  QProcess *third = start();
  ASSERT_TRUE(third->waitForFinished(60000)) << errors(third).toStdString() << errors(next).toStdString();
  EXPECT_EQ(third->exitCode(), 2);
  EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(QVProgram, SetUpRunTwiceRegistersTheDemoDatabaseOnce)
{
  // Both runs use the same profile, so the second finds what the first stored. aOut is replaced on
  // each run, standard output first and then the error output.
  const auto runSetUp = [this](QString &aOut) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), fHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fHome.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_SETUP_PROGRAM), {});
    EXPECT_TRUE(p.waitForFinished(60000));
    aOut = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  };
  QString out;
  ASSERT_EQ(runSetUp(out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("was created"))) << out.toStdString();
  ASSERT_EQ(runSetUp(out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("not needed"))) << out.toStdString();

  QFile settings(fHome.filePath(QStringLiteral("config/Vezmund/Quorvane/HKEY_CURRENT_USER.reg")));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(settings.readAll());
  // The name is the key here, with an empty value. The "Last Connected Database" line holds the
  // same name as its value, without the ="" after it, and so does not add to the count.
  const QString entry = QStringLiteral("\"Quorvane Demo Database 2002-08-01 06:01:00 PM\"=\"\"");
  EXPECT_EQ(text.count(entry), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"Last Connected Database\"=\"Quorvane Demo Database 2002-08-01 06:01:00 PM\"")))
      << text.toStdString();
  EXPECT_TRUE(QFile::exists(fHome.filePath(QStringLiteral("data/Vezmund/Quorvane/QuorvaneDemo.sqlite"))));

  // The one-user post office: made once, its password kept protected.
  EXPECT_TRUE(out.contains(QStringLiteral("set up already"))) << out.toStdString();
  const QString file = fHome.filePath(QStringLiteral("data/Vezmund/Quorvane/PostOffice.db"));
  EXPECT_TRUE(text.contains(QStringLiteral("\"Post Office Location\"=\"") + file + QLatin1Char('"'))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"Post Office Password\"=\""))) << text.toStdString();
  QString error;
  // Opens the store through the library itself, to compare the stored login with the mailbox that
  // really exists.
  auto po = TQVPostOffice::Open(TQVPostOfficeLocation::FromText(file), error);
  ASSERT_TRUE(po) << error.toStdString();
  const QList<TQVMailboxInfo> boxes = po->Mailboxes();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("\"Post Office Login\"=\"") + boxes.first().Login + QLatin1Char('"')));
}

TEST_F(QVProgram, RegisterSwitchesWriteTheBusServiceFilesAndEndEvenBesideARunningInstance)
{
  QProcess *running = start();
  ASSERT_TRUE(waitListening(running));
  const QString services = fHome.filePath(QStringLiteral("data/dbus-1/services"));
  const struct
  {
    const char *Switch;
    // The order matters: the second switch must remove the files the first has just written. The
    // two also differ in prefix and letter case.
    bool FilesAfter;
  } cases[] = {{"-RegServerPerUser", true}, {"/UNREGSERVERPERUSER", false}};
  for (const auto &c : cases) {
    QProcess *p = start({QLatin1String(c.Switch)});
    ASSERT_TRUE(p->waitForFinished(15000)) << c.Switch;
    // An exit code of 0 rather than 2 shows that the switch was carried out and not handed over to
    // the running instance.
    EXPECT_EQ(p->exitCode(), 0) << c.Switch << errors(p).toStdString();
    for (const char *name : {"Quorvane.ZEB", "qv.ZEB"})
      EXPECT_EQ(QFile::exists(QDir(services).filePath(QLatin1String(name) + QStringLiteral(".service"))),
                c.FilesAfter)
          << c.Switch << " " << name;
  }
  EXPECT_EQ(running->state(), QProcess::Running);
}
