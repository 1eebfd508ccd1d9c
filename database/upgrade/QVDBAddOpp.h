#pragma once

#include "QVDBUpgradeStep.h"

// The opportunity tables, views and keys; the move of the data of the older
// opportunity tables (QV_OP_ and QV_RF); the renaming of old filter fields;
// the report dictionary for opportunities; stamps 7.2 / 0.
class TQVDBAddOpp : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBAddOpp)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7.2; }
  double VersionMinor() const override { return 0; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign);
  void DropKeys();

  // The text of QV_OPPORTUNITY_EVENT_VIEW for the engine.
  static QString EventViewSQL(TADOProviderType aProvider);

private:
  void DefineViews();
  void MigrateOldTables();
  void MigrateHistory();
  void UpdateFilterFields();
  void UpdateDataDictionary();
  void UpdatePropertyViews();
};
