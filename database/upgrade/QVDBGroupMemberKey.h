#pragma once

#include "QVDBUpgradeStep.h"

// The unique key on a group membership's group and contact, so that two
// users adding the same contact to the same group at the same moment store
// it once. An older database may hold a membership more than once: those
// repeats are folded into the row with the lowest key before the key is
// made. Stamps no version; a second run finds the key and does nothing.
class TQVDBGroupMemberKey : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBGroupMemberKey)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static QString KeyName();
  static QString CreateKeySQL();
  // Deletes every membership that another row of the same group and
  // contact with a lower key already stores.
  static QString FoldRepeatsSQL();
  // The database has the membership table but not yet its key.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error. A new
  // database has no repeats to fold.
  QString UpdateDB(bool aNewDB);
};
