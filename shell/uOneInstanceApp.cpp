#include "uOneInstanceApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

const QByteArray TOneInstanceApp::ActivateRequest = QByteArrayLiteral("ACTIVATE\n");
const QByteArray TOneInstanceApp::ActivateAnswer = QByteArrayLiteral("ACTIVATED\n");

TOneInstanceApp::TOneInstanceApp(const QString &aFolder, int aAnswerTimeoutMs, QObject *aParent)
    : QObject(aParent), fFolder(aFolder), fAnswerTimeoutMs(aAnswerTimeoutMs)
{
  QDir().mkpath(fFolder);
  fLock = std::make_unique<QLockFile>(LockFileName(fFolder));
  // The lock never goes stale by age: only a lock whose process is gone is
  // taken over, so a long-running instance keeps it.
  fLock->setStaleLockTime(0);
  if (fLock->tryLock(0)) {
    becomeFirst();
    return;
  }
  // tryLock removes a stale lock itself; a lock that could not be made for
  // any other reason (an unwritable folder) must not stop the program.
  if (fLock->error() != QLockFile::LockFailedError) {
    fLock.reset();
    becomeFirst();
    return;
  }
  askRunningInstance();
}

TOneInstanceApp::~TOneInstanceApp()
{
  if (fServer)
    fServer->close();
  if (fLock)
    fLock->unlock();
}

QString TOneInstanceApp::DefaultFolder()
{
  // The runtime folder belongs to the user alone; where there is none the
  // user's configuration folder stands in, never a folder other users share.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return folder;
}

QString TOneInstanceApp::LockFileName(const QString &aFolder)
{
  return QDir(aFolder).filePath(QStringLiteral("Quorvane.lock"));
}

QString TOneInstanceApp::SocketName(const QString &aFolder)
{
  return QDir(aFolder).filePath(QStringLiteral("Quorvane.socket"));
}

void TOneInstanceApp::becomeFirst()
{
  fState = isFirst;
  fServer = new QLocalServer(this);
  fServer->setSocketOptions(QLocalServer::UserAccessOption);
  // Only the lock holder gets here, so a socket file still present was
  // left by a killed instance.
  QLocalServer::removeServer(SocketName(fFolder));
  if (!fServer->listen(SocketName(fFolder)))
    qWarning("The single-instance socket could not be opened: %s", qUtf8Printable(fServer->errorString()));
  connect(fServer, &QLocalServer::newConnection, this, &TOneInstanceApp::onNewConnection);
}

void TOneInstanceApp::askRunningInstance()
{
  QDeadlineTimer deadline(fAnswerTimeoutMs);
  QLocalSocket socket;
  // The first instance may still be starting and not listen yet.
  for (;;) {
    socket.connectToServer(SocketName(fFolder));
    if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
      break;
    if (deadline.hasExpired()) {
      fState = isSecondNoAnswer;
      fContactError = socket.errorString();
      return;
    }
    QThread::msleep(100);
  }
  socket.write(ActivateRequest);
  socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
  QByteArray answer;
  while (!answer.contains('\n') && !deadline.hasExpired()) {
    if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
      answer += socket.readAll();
    else if (socket.state() != QLocalSocket::ConnectedState)
      break;
  }
  if (answer == ActivateAnswer) {
    fState = isSecondAnswered;
  } else {
    fState = isSecondNoAnswer;
    fContactError = answer.isEmpty() ? QStringLiteral("no answer") : QStringLiteral("an unexpected answer");
  }
  socket.disconnectFromServer();
}

void TOneInstanceApp::onNewConnection()
{
  while (QLocalSocket *socket = fServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Anything but the one request is ignored; a request never carries
      // arguments: the second start's command line is dropped.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > ActivateRequest.size())
          socket->abort();
        return;
      }
      if (socket->readLine(ActivateRequest.size() + 1) != ActivateRequest) {
        socket->abort();
        return;
      }
      if (fRestoreHandler)
        fRestoreHandler();
      Q_EMIT RestoreRequested();
      socket->write(ActivateAnswer);
      socket->flush();
    });
  }
}
