/*
 * Supplies the steps that build a new database, the hook that creates its security objects, and
 * the lists of keys to add and drop, which are empty. Making the step list runs nothing: each
 * entry is a closure that fills its run settings from the manager when it is called.
 */
#include "QVDBCreationSteps.h"

#include "QVDBAddSecurity.h"
#include "QVDBManager.h"
#include "QVDBUpgradeSteps.h"

// A new database is built by the same steps that bring an older one up to
// date, in the same order, each told that the database is new.
std::vector<TQVDBCreationStep> QVDBCreationSteps()
{
  std::vector<TQVDBCreationStep> steps;
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps()) {
    if (!row.InCreation)
      continue;
    const bool launcher = row.Order == 1;
    // The row is captured by reference, so the table from QVUpgradeSteps must outlive the returned
    // steps; launcher is copied.
    steps.push_back({row.Name, row.LogName, [&row, launcher](TQVDBManager &aManager) {
                       TQVUpgradeStepRun run;
                       run.ADOCon = aManager.ADOCon();
                       run.ProgressBar = aManager.ProgressBar();
                       run.NewDB = true;
                       run.UseProgressBarScreen = true;
                       // The step with order 1 never gets CreateEmpty, whatever the manager says,
                       // and is prepared with false where the others pass true.
                       run.CreateEmpty = !launcher && aManager.CreateEmpty();
                       run.RemoteDB = aManager.CreatingRemote();
                       run.Prepare = [&aManager, launcher](TQVDB &aStep) { aManager.PrepareStep(aStep, !launcher); };
                       return row.Run(run);
                     }});
  }
  return steps;
}

TQVDBSecurityObjectsHook QVDBSecurityObjects()
{
  return [](TQVDBManager &aManager) {
    TQVDBAddSecurity step(aManager.ADOCon(), aManager.ProgressBar(), nullptr, QString(),
                          QStringLiteral("DBUpdate.vzl"));
    aManager.PrepareStep(step, false);
    const bool ok = step.CreateSecurityObjects();
    // A failure is logged with the step's first error and also returned to the caller.
    if (!ok)
      aManager.WriteLogEntry(QStringLiteral("QV_SECURITY"), step.FirstError());
    return ok;
  };
}

std::vector<TQVDBKeyStep> QVDBStepKeysToAdd()
{
  return {};
}

std::vector<TQVDBKeyStep> QVDBStepKeysToDrop()
{
  return {};
}
