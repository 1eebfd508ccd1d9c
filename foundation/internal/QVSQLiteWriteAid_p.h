#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Keeps the saves of one SQLite connection short while other programs
// write the same file:
// - a write lock another program holds is waited for in steps of a
//   millisecond or so, up to the busy time-out; the engine's own handler
//   sleeps up to 100 ms a step, so a writer slept on long after the lock
//   was free, and the waits of a busy team came out at a hundred ms and
//   more;
// - the write-ahead log is copied back into the file by a thread of its
//   own on a connection of its own, once a commit has left it past the
//   usual mark, instead of by that commit itself, which held the user's
//   save for the copy and its flush to disk.
// Made after the connection has opened, and gone before it closes.
class TQVSQLiteWriteAid
{
public:
  TQVSQLiteWriteAid(sqlite3 *aDB, const QString &aPath, int aBusyTimeoutMs);
  ~TQVSQLiteWriteAid();
  TQVSQLiteWriteAid(const TQVSQLiteWriteAid &) = delete;
  TQVSQLiteWriteAid &operator=(const TQVSQLiteWriteAid &) = delete;

  // Takes the log over again after a statement set the engine's own
  // checkpoints (a bulk write's end).
  void Install();
  // Checkpoints this connection's thread has run.
  int Checkpoints() const;

  // The log's size in pages at which it is copied back: the engine's own.
  static constexpr int kCheckpointPages = 1000;

private:
  static int busy(void *aSelf, int aCount);
  static int walCommitted(void *aSelf, sqlite3 *aDB, const char *aName, int aPages);
  void run();

  sqlite3 *fDB;
  QByteArray fPath;
  int fBusyTimeoutMs;
  std::chrono::steady_clock::time_point fBusySince;
  std::atomic<bool> fOwnFailed{false};

  mutable std::mutex fMutex;
  std::condition_variable fWake;
  bool fWanted = false;
  bool fStop = false;
  int fCheckpoints = 0;
  std::thread fThread;
};
