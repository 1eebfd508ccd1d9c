#pragma once

#include "QVDBUpgradeStep.h"

// Control and time-stamp columns for name links, control values for name
// links and primaries that have none, and the minimum-version columns of
// QV_UTIL; stamps 7 / 1.
class TQVDBModNLPrim : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBModNLPrim)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7; }
  double VersionMinor() const override { return 1; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aUseProgressBarScreen);
};
