/*
 * Hands count jobs from the window's thread to one worker thread through a single slot, fJob,
 * guarded by fMutex and signalled by fWake. Start numbers each job; run takes it out and runJob
 * opens its connection, runs the statement and queues the outcome back to the object's thread. The
 * job's serial ties the two sides together: fLatest tells the worker whether to go on, and fWanted
 * decides whether a queued outcome is still emitted.
 */
#include "QVGridCount.h"

#include <QMetaObject>
#include <sqlite3.h>

namespace {

// How the engine names the session a statement runs in, and how another
// session stops that session's statement. SQLite is interrupted through
// its handle instead.
struct TCancelRow
{
  TADOProviderType Provider;
  const char *SessionSQL;
  const char *CancelSQL; // %1: the session
};

constexpr TCancelRow kCancelRows[] = {
    {ptPostgreSQL, "SELECT pg_backend_pid()", "SELECT pg_cancel_backend(%1)"},
    {ptMySQL, "SELECT CONNECTION_ID()", "KILL QUERY %1"},
};

// Returns null for a provider without a row, SQLite among them; callers then ask for no session
// and send no cancel statement.
const TCancelRow *cancelRow(TADOProviderType aProvider)
{
  for (const TCancelRow &r : kCancelRows)
    if (r.Provider == aProvider)
      return &r;
  return nullptr;
}

std::function<QString(TADOProviderType, const QString &)> &statementHook()
{
  static std::function<QString(TADOProviderType, const QString &)> hook;
  return hook;
}

} // namespace

void TQVGridCount::SetStatementHook(std::function<QString(TADOProviderType, const QString &)> aHook)
{
  statementHook() = std::move(aHook);
}

TQVGridCount::TQVGridCount(QObject *aParent) : QObject(aParent) {}

TQVGridCount::~TQVGridCount()
{
  Cancel();
  {
    // run reads fStop only between jobs, so the Cancel above comes first to cut short a statement
    // that the join would otherwise wait for.
    std::lock_guard lock(fMutex);
    fStop = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
}

void TQVGridCount::Start(TQVADOConnection *aCon, const QString &aCountSQL)
{
  Cancel();
  if (!aCon)
    return;
  auto job = std::make_unique<TJob>();
  job->Serial = ++fSerial;
  job->Provider = aCon->ProviderType();
  job->SQL = statementHook() ? statementHook()(job->Provider, aCountSQL) : aCountSQL;
  // The connection is made here, where the settings are read, and opened
  // in the worker, which is the only thread that uses it.
  job->Connection = std::make_unique<TQVADOConnection>();
  *job->Connection->DBConStr() = *aCon->DBConStr();
  job->Connection->SetReadsDesignStamp(false);
  fCancelCon = aCon;
  fWanted = job->Serial;
  // Set before the job is handed over: a worker that found another serial here would drop the job
  // without a report.
  fLatest = job->Serial;
  {
    std::lock_guard lock(fMutex);
    fJob = std::move(job);
  }
  if (!fThread.joinable())
    fThread = std::thread([this] { run(); });
  fWake.notify_all();
}

void TQVGridCount::Cancel()
{
  if (!fWanted)
    return;
  fWanted = 0;
  fLatest = 0;
  interrupt();
}

bool TQVGridCount::OnTheEngine()
{
  std::lock_guard lock(fMutex);
  return fRunning != 0;
}

void TQVGridCount::interrupt()
{
  QString session;
  TADOProviderType provider = ptUnknownProvider;
  {
    std::lock_guard lock(fMutex);
    // A job the worker has not taken yet is simply dropped. One still connecting has fRunning at
    // 0, so nothing is sent to the engine and runJob stops at its own check of fLatest.
    fJob.reset();
    if (!fRunning)
      return;
    ++fInterrupted;
    if (fSQLite) {
      // Called with the lock held: release clears fSQLite under the same lock before it closes the
      // connection, so the handle stays open during this call.
      sqlite3_interrupt(fSQLite);
      return;
    }
    session = fSession;
    provider = fCancelCon ? fCancelCon->ProviderType() : ptUnknownProvider;
  }
  // The servers stop a statement when another session asks; the window's
  // own connection asks, which takes one short round trip.
  const TCancelRow *row = cancelRow(provider);
  if (row && !session.isEmpty() && fCancelCon && fCancelCon->Connected())
    fCancelCon->ExecuteSQL(QString::fromLatin1(row->CancelSQL).arg(session));
}

void TQVGridCount::run()
{
  for (;;) {
    std::unique_ptr<TJob> job;
    {
      std::unique_lock lock(fMutex);
      fWake.wait(lock, [this] { return fStop || fJob; });
      if (fStop)
        break;
      job = std::move(fJob);
    }
    runJob(*job);
  }
  std::lock_guard lock(fMutex);
  fSQLite = nullptr;
  fSession.clear();
  fCon.reset();
}

void TQVGridCount::release()
{
  {
    std::lock_guard lock(fMutex);
    fSQLite = nullptr;
    fSession.clear();
  }
  fCon.reset();
}

void TQVGridCount::runJob(TJob &aJob)
{
  // Runs on every return from runJob, so the connection is closed whether the count succeeded,
  // failed or was dropped.
  struct TRelease
  {
    TQVGridCount *Count;
    ~TRelease() { Count->release(); }
  } releaseAtEnd{this};
  {
    fCon = std::move(aJob.Connection);
    fCon->Open();
    QString session;
    if (fCon->Connected())
      if (const TCancelRow *row = cancelRow(aJob.Provider)) {
        auto a = fCon->ExecuteSQL(QString::fromLatin1(row->SessionSQL));
        if (a->ExecSuccess && a->DataSet() && a->DataSet()->First())
          session = a->DataSet()->Field(0).AsString();
      }
    std::lock_guard lock(fMutex);
    fSQLite = fCon->Connected() ? QVSQLiteHandle(fCon->Database()) : nullptr;
    fSession = session;
  }
  const auto report = [this](quint64 aSerial, bool aOk, int aTotal, const QString &aError, bool aNoSlot = false) {
    QMetaObject::invokeMethod(
        this,
        [this, aSerial, aOk, aTotal, aError, aNoSlot] {
          // Checked on delivery, since a report may already be queued when a new count starts:
          // with count 1 queued and Start setting fWanted to 2, report 1 is dropped here.
          if (aSerial != fWanted)
            return;
          fWanted = 0;
          if (aOk)
            Q_EMIT Counted(aTotal);
          else if (aNoSlot)
            Q_EMIT NoConnectionFree();
          else
            Q_EMIT Failed(aError);
        },
        Qt::QueuedConnection);
  };
  if (!fCon || !fCon->Connected()) {
    const QString error = fCon ? fCon->ConnectErrors : QString();
    const bool noSlot = fCon && fCon->NoFreeConnection();
    report(aJob.Serial, false, 0, error, noSlot);
    return;
  }
  // A stop meant for the count before may reach this one on a server;
  // a count still wanted then runs once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      std::lock_guard lock(fMutex);
      // Checked and marked running under one lock. Cancel changes fLatest before interrupt takes
      // that lock, so either the change is seen here or interrupt finds fRunning set.
      if (fLatest != aJob.Serial)
        return;
      fRunning = aJob.Serial;
    }
    auto a = fCon->ExecuteSQL(aJob.SQL);
    {
      std::lock_guard lock(fMutex);
      fRunning = 0;
    }
    if (fLatest != aJob.Serial)
      return;
    if (a->ExecSuccess && a->DataSet() && a->DataSet()->First()) {
      report(aJob.Serial, true, a->DataSet()->Field(0).AsInteger(), QString());
      return;
    }
    // Only the second failure is reported, so a faulty statement is sent twice before Failed
    // follows.
    if (attempt == 1)
      report(aJob.Serial, false, 0, a->ExecErrors + QStringLiteral("\r\n") + aJob.SQL);
  }
}
