#pragma once

#include "QVDBUpgradeStep.h"

class TQVOppStatus;

// Opportunity statuses and their display rules, with the move of the older
// status options and status texts; stamps 7.4 / 0.
class TQVDBOppStatus : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBOppStatus)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7.4; }
  double VersionMinor() const override { return 0; }

  // A detached remote copy gets no default statuses (its master's come with
  // its data).
  bool RemoteDB() const { return fRemoteDB; }
  void SetRemoteDB(bool aValue) { fRemoteDB = aValue; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  // The opportunities' key on their status.
  void DefineOpportunityKey();
  void DropKeys();

private:
  void WriteDataDictionary();
  void MigrateStatusOptions();
  void AddStatusesOfOpportunities();
  void LinkOpportunities();
  void AddDefaultStatuses();
  // A status of the name, unless one of exactly that name exists.
  void MakeStatus(const QString &aName, int aOptionCode, bool aActive, int aOrder);

  bool fCreatedOppStatus = false;
  bool fSchemaAdded = false;
  bool fRemoteDB = false;
  QString fInitialName;
  QString fCompletedName;
};
