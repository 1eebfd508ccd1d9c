#include "QVSQLiteWriteAid_p.h"

#include <sqlite3.h>

TQVSQLiteWriteAid::TQVSQLiteWriteAid(sqlite3 *aDB, const QString &aPath, int aBusyTimeoutMs)
    : fDB(aDB), fPath(aPath.toUtf8()), fBusyTimeoutMs(aBusyTimeoutMs)
{
  Install();
}

TQVSQLiteWriteAid::~TQVSQLiteWriteAid()
{
  // The engine's own waiting and checkpoints again for the connection's
  // last moments.
  sqlite3_busy_timeout(fDB, fBusyTimeoutMs);
  sqlite3_wal_autocheckpoint(fDB, kCheckpointPages);
  {
    std::lock_guard lock(fMutex);
    fStop = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
}

void TQVSQLiteWriteAid::Install()
{
  sqlite3_busy_handler(fDB, &TQVSQLiteWriteAid::busy, this);
  sqlite3_wal_hook(fDB, &TQVSQLiteWriteAid::walCommitted, this);
}

int TQVSQLiteWriteAid::Checkpoints() const
{
  std::lock_guard lock(fMutex);
  return fCheckpoints;
}

int TQVSQLiteWriteAid::busy(void *aSelf, int aCount)
{
  auto *self = static_cast<TQVSQLiteWriteAid *>(aSelf);
  const auto now = std::chrono::steady_clock::now();
  if (aCount == 0)
    self->fBusySince = now;
  if (now - self->fBusySince >= std::chrono::milliseconds(self->fBusyTimeoutMs))
    return 0;
  // A commit holds the lock for a millisecond or a few: look again about
  // as often, a little less often the longer it takes.
  sqlite3_sleep(aCount < 50 ? 1 : aCount < 500 ? 2 : 5);
  return 1;
}

int TQVSQLiteWriteAid::walCommitted(void *aSelf, sqlite3 *aDB, const char *aName, int aPages)
{
  auto *self = static_cast<TQVSQLiteWriteAid *>(aSelf);
  // Without a connection of its own the thread cannot help: the commit
  // copies the log itself, as the engine would.
  // So does a commit that finds the log far past the mark: a stream of
  // commits faster than the thread's copies would grow it without end.
  if (aPages >= kCheckpointPages && (self->fOwnFailed || aPages >= 4 * kCheckpointPages)) {
    sqlite3_wal_checkpoint_v2(aDB, aName, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }
  if (aPages >= kCheckpointPages) {
    {
      std::lock_guard lock(self->fMutex);
      self->fWanted = true;
    }
    // Made at the first need: most connections never fill the log.
    if (!self->fThread.joinable())
      self->fThread = std::thread([self] { self->run(); });
    self->fWake.notify_one();
  }
  return SQLITE_OK;
}

void TQVSQLiteWriteAid::run()
{
  sqlite3 *own = nullptr;
  for (;;) {
    {
      std::unique_lock lock(fMutex);
      fWake.wait(lock, [this] { return fStop || fWanted; });
      if (fStop)
        break;
      fWanted = false;
    }
    if (!own && sqlite3_open_v2(fPath.constData(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(own);
      own = nullptr;
      fOwnFailed = true;
      continue;
    }
    // Passive: it copies what no reader still needs and never waits for,
    // or holds up, a writer. Another program's checkpoint under way is no
    // failure; the next commit past the mark asks again.
    sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    std::lock_guard lock(fMutex);
    ++fCheckpoints;
  }
  if (own)
    sqlite3_close(own);
}
