#pragma once

#include "QVDBUpgradeStep.h"

// The unique key on a filed mail's contact and message: two programs
// filing the same mailbox at once (a user's program and add-in, or two
// workstations) store each mail once for each contact, and the later of
// them is refused by the engine. Entries that are no filed mail hold an
// empty message text and stay outside the key. An older database may hold
// a mail filed twice for one contact: every copy but the first (its note,
// rights rows and call-list references with it) is removed before the key
// is made. Stamps no version; a second run finds the key and does nothing.
class TQVDBFiledMailKey : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBFiledMailKey)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static QString KeyName();
  // The engine's form of the key; empty where the engine has none that
  // leaves the entries without a message outside.
  static QString CreateKeySQL(TADOProviderType aProvider);
  // The database has the history table but not yet the key, on an engine
  // that has a form of it.
  static bool Due(TQVADOConnection *aADOCon);

  QString UpdateDB(bool aNewDB);

private:
  void RemoveRepeats();
};
