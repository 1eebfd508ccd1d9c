#pragma once

#include "QVDBAccess.h"

// One transaction of the wrapper around a save or delete that writes
// several rows, so that a failure halfway leaves none of them. Nested uses
// join the caller's transaction (the wrapper counts them). Left without
// Finish, it rolls back.
class TQVSaveTransaction
{
public:
  explicit TQVSaveTransaction(TQVQuery *aDS)
      : fCon(aDS ? aDS->Connection() : nullptr), fOpen(fCon && fCon->BeginTrans())
  {
  }
  ~TQVSaveTransaction()
  {
    if (fOpen)
      fCon->RollbackTrans();
  }
  TQVSaveTransaction(const TQVSaveTransaction &) = delete;
  TQVSaveTransaction &operator=(const TQVSaveTransaction &) = delete;

  // False when no transaction could be opened; the caller then writes
  // nothing rather than risk half a record.
  bool Started() const { return fOpen; }

  // Commits after a success and rolls back after a failure; the result is
  // true only when the work succeeded and its commit went through.
  bool Finish(bool aSuccess)
  {
    if (!fOpen)
      return false;
    fOpen = false;
    if (!aSuccess) {
      fCon->RollbackTrans();
      return false;
    }
    return fCon->CommitTrans();
  }

  static QString NotStartedError() { return QStringLiteral("The database did not accept a new transaction."); }

private:
  TQVADOConnection *fCon;
  bool fOpen;
};
