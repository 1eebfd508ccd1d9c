#pragma once

#include "QVDBUpgradeStep.h"

// The application-launcher table.
class TQVDBAddAppLauncher : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBAddAppLauncher)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  // Empty on success, else the step's message with the first error.
  QString UpdateDB();
  // The step's work is all on the database, the widened column included.
  bool Finished();

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DropKeys();
};
