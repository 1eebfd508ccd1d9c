/*
 * Gives a test a message bus of its own and an outside client to call a service on it. Start
 * writes a configuration into a temporary directory, runs dbus-daemon with it and reads the
 * address the daemon prints. Connection and Call both use that address, so Start has to succeed
 * first. Destruction closes the connection and stops the daemon.
 */
#pragma once

#include <QDBusConnection>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

// A bus daemon that also admits other users, so that a stranger's call
// reaches the service and the service itself must refuse it.
class TPrivateBus
{
public:
  bool Start()
  {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
      return false;
    // QTemporaryDir makes its directory for the owner alone; another user needs the right to enter
    // it before the socket inside can be reached.
    QFile::setPermissions(fDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther |
                                           QFileDevice::ExeOther);
    const QString config = fDir.filePath(QStringLiteral("bus.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
      return false;
    f.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\"/>"
                           "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>")
                .arg(fDir.filePath(QStringLiteral("bus")))
                .toUtf8());
    f.close();
    // --nofork keeps the daemon the direct child of fDaemon, so the destructor's kill() reaches
    // it; --print-address=1 sends the address to standard output, where readLine() picks it up.
    fDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!fDaemon.waitForStarted() || !fDaemon.waitForReadyRead(10000))
      return false;
    Address = QString::fromUtf8(fDaemon.readLine()).trimmed();
    // The socket exists once the address has been printed, and connecting to it takes write
    // permission.
    QFile::setPermissions(fDir.filePath(QStringLiteral("bus")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ReadOther |
                                                                    QFileDevice::WriteOther);
    return !Address.isEmpty();
  }
  ~TPrivateBus()
  {
    QDBusConnection::disconnectFromBus(QStringLiteral("zeb-test"));
    fDaemon.kill();
    fDaemon.waitForFinished();
  }
  QDBusConnection Connection() { return QDBusConnection::connectToBus(Address, QStringLiteral("zeb-test")); }

  struct TReply
  {
    int ExitCode = -1; // -2: no answer in time
    QString Out;
  };
  // Calls a method of the automation service as an outside program, from
  // the bus's command-line client; the caller's event loop runs meanwhile.
  // As another user when asked (the test runs as root then). aRunning
  // points at the client while it runs.
  TReply Call(const QString &aMethod, const QStringList &aArgs, bool aAsStranger = false,
              QProcess **aRunning = nullptr)
  {
    QStringList args{QStringLiteral("--bus=") + Address, QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=Quorvane.ZEB"), QStringLiteral("/ZEB"),
                     QStringLiteral("Quorvane.IZEB.") + aMethod};
    args += aArgs;
    QString program = QStringLiteral("dbus-send");
    // The client becomes an argument of setpriv, which changes user and group, drops the extra
    // groups and then runs it: setpriv --reuid=65534 ... dbus-send --bus=...
    if (aAsStranger) {
      args.prepend(program);
      args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups")} +
             args;
      program = QStringLiteral("setpriv");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // An event loop rather than waitForFinished(), so that a service living in this thread can
    // answer the call meanwhile.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (aRunning)
      *aRunning = &p;
    p.start(program, args);
    loop.exec();
    if (aRunning)
      *aRunning = nullptr;
    TReply r;
    // Still running here means the 20-second timer ended the loop, hence -2; p's destructor then
    // kills the client.
    r.ExitCode = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAll());
    return r;
  }

  QString Address;

private:
  QTemporaryDir fDir;
  QProcess fDaemon;
};

