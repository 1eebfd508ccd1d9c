#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// The guard that keeps one running main program per user. The first start
// holds a lock file and listens on a local socket in the user's runtime
// folder; a later start finds the lock taken, asks the running program to
// come to the front and ends. A lock left behind by a program that was
// killed belongs to no running process and is taken over by the next start.
class TOneInstanceApp : public QObject
{
  Q_OBJECT

public:
  enum TInstanceState
  {
    isFirst,           // this process runs as the one instance
    isSecondAnswered,  // another instance runs and came to the front
    isSecondNoAnswer,  // another instance holds the lock but did not answer
  };

  // Exit code of a second start.
  static constexpr int SecondInstanceExitCode = 2;
  // How long a second start waits for the running instance to answer.
  static constexpr int DefaultAnswerTimeoutMs = 5000;

  // Runs the instance check at once. aFolder holds the lock file and the
  // socket; by default the user's runtime folder.
  explicit TOneInstanceApp(const QString &aFolder = DefaultFolder(),
                           int aAnswerTimeoutMs = DefaultAnswerTimeoutMs, QObject *aParent = nullptr);
  ~TOneInstanceApp() override;

  TInstanceState State() const { return fState; }
  bool IsFirstInstance() const { return fState == isFirst; }
  // The reason the running instance could not be reached (no answer within
  // the time-out, or the socket refused); empty otherwise.
  const QString &ContactError() const { return fContactError; }
  int AnswerTimeoutMs() const { return fAnswerTimeoutMs; }

  // What the first instance does when another start asks it to come to the
  // front: the main window restores and activates itself. The answer goes
  // back once it has run.
  void SetRestoreHandler(std::function<void()> aHandler) { fRestoreHandler = std::move(aHandler); }

  static QString DefaultFolder();
  static QString LockFileName(const QString &aFolder);
  static QString SocketName(const QString &aFolder);

  // The words of the small protocol on the socket.
  static const QByteArray ActivateRequest;
  static const QByteArray ActivateAnswer;

Q_SIGNALS:
  // Emitted after the restore handler ran for a second start.
  void RestoreRequested();

private:
  void becomeFirst();
  void askRunningInstance();
  void onNewConnection();

  QString fFolder;
  int fAnswerTimeoutMs;
  TInstanceState fState = isFirst;
  QString fContactError;
  std::unique_ptr<QLockFile> fLock;
  QLocalServer *fServer = nullptr;
  std::function<void()> fRestoreHandler;
};
