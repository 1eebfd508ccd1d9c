#pragma once

#include "QVDBAccess.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Counts a grid's rows on a connection of its own, in a thread of its own,
// so that the window answers the user while a large result is counted. A
// new count, or Cancel, stops the one still running: the engine is told to
// stop its statement, and its number is never reported. The connection is
// made for each count and let go when it ends, so that a user's grids cost
// the server a second connection only while one counts; where the server
// has no free connection for it, NoConnectionFree follows instead of a
// count, and the caller counts on its own connection.
class TQVGridCount : public QObject
{
  Q_OBJECT

public:
  explicit TQVGridCount(QObject *aParent = nullptr);
  ~TQVGridCount() override;

  // Counts the rows of aCountSQL (one row, the count in its first column)
  // on the database aCon is connected to; Counted or Failed follows.
  void Start(TQVADOConnection *aCon, const QString &aCountSQL);
  void Cancel();
  // A count was started and has not reported yet.
  bool Running() const { return fWanted != 0; }
  // Counts stopped on the engine while they ran.
  int Interrupted() const { return fInterrupted; }
  // The count's statement is with the engine: its connection is open and
  // the statement has not come back. A count wanted but still connecting
  // is stopped without the engine's knowing.
  bool OnTheEngine();

  // For tests: the statement a count sends in place of its own (a slow
  // one, to see the window while it runs).
  static void SetStatementHook(std::function<QString(TADOProviderType, const QString &)> aHook);

Q_SIGNALS:
  void Counted(int aTotal);
  void Failed(const QString &aError);
  void NoConnectionFree();

private:
  struct TJob
  {
    quint64 Serial = 0;
    QString SQL;
    TADOProviderType Provider = ptUnknownProvider;
    std::unique_ptr<TQVADOConnection> Connection;
  };
  void run();
  void runJob(TJob &aJob);
  void release();
  void interrupt();

  // The GUI side.
  quint64 fWanted = 0;
  quint64 fSerial = 0;
  TQVADOConnection *fCancelCon = nullptr;
  int fInterrupted = 0;

  // Shared with the worker under fMutex.
  std::mutex fMutex;
  std::condition_variable fWake;
  std::unique_ptr<TJob> fJob;
  bool fStop = false;
  quint64 fRunning = 0;
  sqlite3 *fSQLite = nullptr;
  QString fSession;
  std::atomic<quint64> fLatest{0};

  // The worker's own.
  std::unique_ptr<TQVADOConnection> fCon;
  std::thread fThread;
};
