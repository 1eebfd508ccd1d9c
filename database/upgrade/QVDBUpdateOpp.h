#pragma once

#include "QVDBUpgradeStep.h"

// The control column of opportunities and the opportunity filter-property
// table under its shorter name, which takes over the rows of the older
// table; stamps 7.2 / 1.
class TQVDBUpdateOpp : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBUpdateOpp)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7.2; }
  double VersionMinor() const override { return 1; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign);

private:
  bool fCreatedOppPropDetailTable = false;
};
