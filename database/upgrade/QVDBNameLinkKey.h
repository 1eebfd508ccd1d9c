#pragma once

#include "QVDBUpgradeStep.h"

// The unique key on a company link's member: a person (or a company under
// its parent) belongs to one company, so that two users giving a person
// without a company a first one at the same moment store one link and the
// later of them meets the other's choice. Only company links are stored in
// the table, so the key on the member column alone is that rule. An older
// database may hold a member's link more than once: every repeat but the
// first stored (the lowest key, which the contact shows) is removed before
// the key is made. Stamps no version; a second run finds the key and does
// nothing.
class TQVDBNameLinkKey : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBNameLinkKey)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static QString KeyName();
  // The statements that make the key on the engine, in order.
  static QStringList CreateKeySQL(TADOProviderType aProvider);
  // Deletes every link that an earlier link of the same member stands
  // beside.
  static QString MergeRepeatsSQL();
  // The database has the link table but not yet its key.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error. A new
  // database has no repeats to merge.
  QString UpdateDB(bool aNewDB);
};
