#pragma once

#include <QString>
#include <functional>
#include <vector>

class TQVDBManager;

// One of the ordered steps that follow the base schema when a database is
// created; the same step classes bring an older database up to date. A
// step runs on the manager's connection (TQVDBManager::PrepareStep hands
// it the manager's run type, script file, provider, progress bar and
// create-empty flag) and returns an empty text on success, otherwise what
// went wrong (TQVDBManager::StepOutcome).
struct TQVDBCreationStep
{
  QString Name;
  QString LogName;
  std::function<QString(TQVDBManager &aManager)> Run;
};

// The security objects of a new database: the directory and rights
// tables, their keys, the contact rights view and the master-password
// column of QV_UTIL, defined and run on the manager's connection. False
// while the security step is not part of this build.
using TQVDBSecurityObjectsHook = std::function<bool(TQVDBManager &aManager)>;

// The keys of one step, for dropping and re-adding every key of a
// database around bulk copies: the step defines its keys (foreign ones
// where it has them) into its model and runs them, or drops them.
struct TQVDBKeyStep
{
  QString Name;
  std::function<void(TQVDBManager &aManager)> Run;
};

// The steps of a new database in their fixed order, and the security
// objects. Both are empty while the upgrade steps are not part of this
// build; a creation then ends after the base schema and says so in its
// log.
std::vector<TQVDBCreationStep> QVDBCreationSteps();
// The steps whose keys are re-added (security, launcher, reports, DD/CSA,
// opportunities, opportunity update, second opportunity update,
// opportunity status: in that order), and those whose keys are dropped
// (opportunity status, second opportunity update, opportunities, DD/CSA,
// reports, launcher, security: in that order).
std::vector<TQVDBKeyStep> QVDBStepKeysToAdd();
std::vector<TQVDBKeyStep> QVDBStepKeysToDrop();
TQVDBSecurityObjectsHook QVDBSecurityObjects();
