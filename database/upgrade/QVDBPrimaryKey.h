#pragma once

#include "QVDBUpgradeStep.h"

// The unique key on a primary's contact and type, so that two users giving
// a contact the same kind of primary at the same moment store one row and
// the later of them meets the other's choice. An older database may hold a
// contact's primary of one type more than once: every repeat but the one
// the contact shows (the row with the highest key, which is read last) is
// removed before the key is made. Stamps no version; a second run finds the
// key and does nothing.
class TQVDBPrimaryKey : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBPrimaryKey)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static QString KeyName();
  static QString CreateKeySQL();
  // Deletes every primary that another row of the same contact and type
  // with a higher key stands beside.
  static QString MergeRepeatsSQL();
  // The database has the primary table but not yet its key.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error. A new
  // database has no repeats to merge.
  QString UpdateDB(bool aNewDB);
};
