#include "QVDBCreationSteps.h"

#include "QVDBManager.h"

// The upgrade steps join this table, in this order, as they are built:
//   1 TQVDBAddAppLauncher   "DBAddAppLauncher.vzl"  UpdateDB
//   2 TQVDBAddRO            "DBAddRO.vzl"           UpdateDB(new database)
//   3 TQVDBAddDDCSA         "DBAddDDCSA.vzl"        UpdateDB(new database)
//   4 TQVDBModNLPrim        "DBAddBasicObjects.vzl" UpdateDB(progress screen)
//   5 TQVDBAddOpp           "DBAddOpp.vzl"          UpdateDB(new database, progress screen)
//   6 TQVDBUpdateOpp        "DBAddOpp.vzl"          UpdateDB(true, true)
//   7 TQVDBUpdateOppAgain   "DBOppUpdateAgain.vzl"  UpdateDB(true, true)
//   8 TQVDBOppStatus        "DBOppStatus.vzl"       remote flag, UpdateDB(true, true)
//   9 TQVDBEmailTemplate    "DBEmailTemplate.vzl"   UpdateDB(true, true)
//  10 TQVDBQV9PRD           "DBEmailTemplate.vzl"   UpdateDB(true, true)
//  11 TQVDBQV902RB_FIELD    "DBEmailTemplate.vzl"   UpdateDB(true, true)
// Each entry makes its step on aManager.ADOCon() with aManager.ProgressBar()
// and no task label, calls aManager.PrepareStep(step, createEmpty) (every
// step but the launcher gets the create-empty flag), runs it and returns
// aManager.StepOutcome(step, result).
std::vector<TQVDBCreationStep> QVDBCreationSteps()
{
  return {};
}

TQVDBSecurityObjectsHook QVDBSecurityObjects()
{
  return {};
}

std::vector<TQVDBKeyStep> QVDBStepKeysToAdd()
{
  return {};
}

std::vector<TQVDBKeyStep> QVDBStepKeysToDrop()
{
  return {};
}
