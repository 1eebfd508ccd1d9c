#pragma once

#include "QVDBUpgradeStep.h"

// The call-list membership table, keys of opportunity events, the template
// type column with the removal of the old template detail table, report
// dictionary corrections and wider address columns; stamps 7.2 / 2.
class TQVDBUpdateOppAgain : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBUpdateOppAgain)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7.2; }
  double VersionMinor() const override { return 2; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DropKeys();

private:
  void UpdateDataDictionary();
  void WidenAddress();
  void RemoveTemplateDetail();

  bool fAddedOTOYKey = false;
};
