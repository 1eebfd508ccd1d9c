#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"

#include <QElapsedTimer>

// Paces the retries of a write that lost to another writer (a key taken
// between reading it and inserting it, a deadlock): each wait is longer
// than the last, with jitter so that two writers that collided do not
// collide again in step, and the retries end when the connection's query
// time-out has passed.
class TQVRetryPacer
{
public:
  explicit TQVRetryPacer(TQVADOConnection *aCon);

  // Waits before the next attempt; false when the time is up (nothing is
  // waited then).
  bool Wait();
  int Attempts() const { return fAttempts; }

private:
  qint64 fBudgetMSecs;
  QElapsedTimer fTimer;
  int fAttempts = 0;
};

// The database's current time for stamping rows, without milliseconds
// (what a time-stamp literal stores): one reading per transaction. The
// engine's clock is read once and then followed through this machine's,
// measured again now and then; a SQLite file lives on this machine.
TDateTime QVSaveMoment(TQVADOConnection *aCon);
