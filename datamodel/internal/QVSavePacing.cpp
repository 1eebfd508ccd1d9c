/*
 * Spaces out repeated attempts within a time budget and supplies the time stamp for a save. The
 * pacer sleeps for growing, randomly varied times until the budget is spent. QVSaveMoment corrects
 * the local clock by an offset measured against the database engine, and keeps both offset and
 * moment on the connection for later calls.
 */
#include "QVSavePacing_p.h"

#include "QVContactManager.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace {

// Used when the connection has no query time-out of its own.
constexpr qint64 kDefaultBudgetMSecs = 30000;
constexpr double kFirstWaitMSecs = 2;
constexpr double kLongestWaitMSecs = 250;
// How long an engine clock reading is followed before it is read again.
constexpr qint64 kClockReadingLifeMSecs = 10 * 60 * 1000;

void measureClockOffset(TQVADOConnection *aCon)
{
  const TADOProviderType provider = aCon->ProviderType();
  double offset = 0;
  // SQLite runs inside this process and uses the same clock, so its offset stays 0.
  if (provider != ptSQLite) {
    QString sql = QStringLiteral("SELECT ") + SQLCurrentTimestamp(provider) + QStringLiteral(" AS QV_NOW");
    if (provider == ptOracle)
      sql += QStringLiteral(" FROM DUAL");
    const TDateTime before = QVDateTime::Now();
    auto action = aCon->ExecuteSQL(sql);
    const TDateTime after = QVDateTime::Now();
    TQVQuery *ds = action->DataSet();
    // Without an answer the stamps follow this machine's clock.
    if (action->ExecSuccess && ds && ds->First()) {
      // The engine's time is compared with the middle of the two local readings, which evens out
      // the round trip: local 10:00:00 and 10:00:02 with engine 10:00:31 give 30 seconds.
      const TDateTime engine = ds->Field(0).AsDateTime();
      if (engine != 0)
        offset = engine - (before + after) / 2;
    }
  }
  aCon->SetClockOffset(offset);
}

} // namespace

TQVRetryPacer::TQVRetryPacer(TQVADOConnection *aCon)
    : fBudgetMSecs(aCon && aCon->TimeOut() > 0 ? qint64(aCon->TimeOut()) * 1000 : kDefaultBudgetMSecs)
{
  // The budget runs from construction, so time spent in the attempts counts as well as the waits.
  fTimer.start();
}

bool TQVRetryPacer::Wait()
{
  const qint64 left = fBudgetMSecs - fTimer.elapsed();
  if (left <= 0)
    return false;
  // Attempts 0 to 6 give 2 to 128 ms; the next would give 256 and is cut to 250. Capping the
  // exponent at 16 keeps the shift within int.
  const double grown = std::min(kLongestWaitMSecs, kFirstWaitMSecs * double(1 << std::min(fAttempts, 16)));
  // A factor from 0.5 up to 1.5 keeps clients that collided from retrying in step.
  const double jitter = 0.5 + QRandomGenerator::global()->generateDouble();
  const qint64 wait = std::min<qint64>(left, std::max<qint64>(1, qint64(grown * jitter)));
  ++fAttempts;
  QThread::msleep(static_cast<unsigned long>(wait));
  return true;
}

TDateTime QVSaveMoment(TQVADOConnection *aCon)
{
  if (!aCon)
    return QVDateTime::WholeSeconds(QVDateTime::Now());
  double moment = 0;
  // A moment already set for the transaction is returned unchanged, so its saves share one stamp.
  if (aCon->TransactionMoment(moment))
    return moment;
  const qint64 age = aCon->ClockOffsetAge();
  if (age < 0 || age > kClockReadingLifeMSecs)
    measureClockOffset(aCon);
  moment = QVDateTime::WholeSeconds(QVDateTime::Now() + aCon->ClockOffset());
  aCon->SetTransactionMoment(moment);
  return moment;
}
