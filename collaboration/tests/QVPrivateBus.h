#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// A bus daemon that also admits other users, so that a stranger's call
// reaches the service and the service itself must refuse it.
class TPrivateBus
{
public:
  bool Start()
  {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
      return false;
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
    fDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!fDaemon.waitForStarted() || !fDaemon.waitForReadyRead(10000))
      return false;
    Address = QString::fromUtf8(fDaemon.readLine()).trimmed();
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

  QString Address;

private:
  QTemporaryDir fDir;
  QProcess fDaemon;
};

