#include "QVDBCreationSteps.h"

#include "QVDBAddAppLauncher.h"
#include "QVDBAddDDCSA.h"
#include "QVDBAddOpp.h"
#include "QVDBAddRO.h"
#include "QVDBAddSecurity.h"
#include "QVDBEmailTemplate.h"
#include "QVDBOppStatus.h"
#include "QVDBUpdateOppAgain.h"
#include "QVDBManager.h"
#include "QVDBUpgradeSteps.h"
#include "QVReportLogin.h"

// A new database is built by the same steps that bring an older one up to
// date, in the same order, each told that the database is new.
std::vector<TQVDBCreationStep> QVDBCreationSteps()
{
  std::vector<TQVDBCreationStep> steps;
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps()) {
    if (!row.InCreation)
      continue;
    const bool launcher = row.Order == 1;
    steps.push_back({row.Name, row.LogName, [&row, launcher](TQVDBManager &aManager) {
                       TQVUpgradeStepRun run;
                       run.ADOCon = aManager.ADOCon();
                       run.ProgressBar = aManager.ProgressBar();
                       run.NewDB = true;
                       run.UseProgressBarScreen = true;
                       run.CreateEmpty = !launcher && aManager.CreateEmpty();
                       run.RemoteDB = aManager.CreatingRemote();
                       run.Prepare = [&aManager, launcher](TQVDB &aStep) { aManager.PrepareStep(aStep, !launcher); };
                       return row.Run(run);
                     }});
  }
  // The servers' report login, over every table and view made before it.
  steps.push_back({QStringLiteral("QVReportLogin"), QStringLiteral("DBUpdate.vzl"),
                   [](TQVDBManager &aManager) { return QVReportLogin::Make(aManager.ADOCon()); }});
  return steps;
}

TQVDBSecurityObjectsHook QVDBSecurityObjects()
{
  return [](TQVDBManager &aManager) {
    TQVDBAddSecurity step(aManager.ADOCon(), aManager.ProgressBar(), nullptr, QString(),
                          QStringLiteral("DBUpdate.vzl"));
    aManager.PrepareStep(step, false);
    const bool ok = step.CreateSecurityObjects();
    if (!ok)
      aManager.WriteLogEntry(QStringLiteral("QV_SECURITY"), step.FirstError());
    return ok;
  };
}

namespace {

// One step's part in dropping or adding every key: made on the manager's
// connection for the one call; a failure goes to the manager's log and
// flag.
template <class Step>
TQVDBKeyStep keyStep(const char *aName, const char *aLogName, std::function<void(Step &)> aWork)
{
  return {QString::fromLatin1(aName), [aName, aLogName, aWork](TQVDBManager &aManager) {
            Step step(aManager.ADOCon(), aManager.ProgressBar(), nullptr, QString::fromLatin1(aLogName));
            aManager.PrepareStep(step, false);
            aWork(step);
            if (step.ErrorFlag()) {
              aManager.WriteLogEntry(QString::fromLatin1(aName), step.FirstError());
              aManager.SetErrorFlag(true);
            }
          }};
}

// The security step takes a master password as well.
class SecurityKeys : public TQVDBAddSecurity
{
public:
  SecurityKeys(TQVADOConnection *aADOCon, TQVDBProgressBar *aBar, TQVDBTaskLabel *aLabel, const QString &aLog)
      : TQVDBAddSecurity(aADOCon, aBar, aLabel, QString(), aLog)
  {
  }
};

template <class Step>
void addKeys(Step &aStep)
{
  aStep.DefineKeys(true);
  aStep.CreateStepKeys();
}

} // namespace

std::vector<TQVDBKeyStep> QVDBStepKeysToAdd()
{
  return {
      keyStep<SecurityKeys>("TQVDBAddSecurity", "DBUpdate.vzl", addKeys<SecurityKeys>),
      keyStep<TQVDBAddAppLauncher>("TQVDBAddAppLauncher", "DBAddAppLauncher.vzl", addKeys<TQVDBAddAppLauncher>),
      keyStep<TQVDBAddRO>("TQVDBAddRO", "DBAddRO.vzl", addKeys<TQVDBAddRO>),
      keyStep<TQVDBAddDDCSA>("TQVDBAddDDCSA", "DBAddDDCSA.vzl", addKeys<TQVDBAddDDCSA>),
      keyStep<TQVDBAddOpp>("TQVDBAddOpp", "DBAddOpp.vzl", addKeys<TQVDBAddOpp>),
      // The filter-property keys of the control step are the opportunity
      // step's; the call-list step adds its own only (the opportunity
      // event keys are the opportunity step's too).
      keyStep<TQVDBUpdateOppAgain>("TQVDBUpdateOppAgain", "DBOppUpdateAgain.vzl",
                                   [](TQVDBUpdateOppAgain &aStep) {
                                     aStep.SetNewDB(true);
                                     addKeys(aStep);
                                   }),
      keyStep<TQVDBOppStatus>("TQVDBOppStatus", "DBOppStatus.vzl",
                              [](TQVDBOppStatus &aStep) {
                                aStep.DefineKeys(true);
                                aStep.DefineOpportunityKey();
                                aStep.CreateStepKeys();
                              }),
      keyStep<TQVDBEmailTemplate>("TQVDBEmailTemplate", "DBEmailTemplate.vzl", addKeys<TQVDBEmailTemplate>),
      keyStep<TQVDBQV9PRD>("TQVDBQV9PRD", "DBEmailTemplate.vzl", addKeys<TQVDBQV9PRD>),
  };
}

std::vector<TQVDBKeyStep> QVDBStepKeysToDrop()
{
  // The e-mail steps' keys refer to contacts and must go before the base
  // keys; the report, option and type keys are never dropped.
  return {
      keyStep<TQVDBQV9PRD>("TQVDBQV9PRD", "DBEmailTemplate.vzl", [](TQVDBQV9PRD &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBEmailTemplate>("TQVDBEmailTemplate", "DBEmailTemplate.vzl",
                                  [](TQVDBEmailTemplate &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBOppStatus>("TQVDBOppStatus", "DBOppStatus.vzl", [](TQVDBOppStatus &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBUpdateOppAgain>("TQVDBUpdateOppAgain", "DBOppUpdateAgain.vzl",
                                   [](TQVDBUpdateOppAgain &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBAddOpp>("TQVDBAddOpp", "DBAddOpp.vzl", [](TQVDBAddOpp &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBAddDDCSA>("TQVDBAddDDCSA", "DBAddDDCSA.vzl", [](TQVDBAddDDCSA &aStep) { aStep.DropKeys(); }),
      keyStep<TQVDBAddAppLauncher>("TQVDBAddAppLauncher", "DBAddAppLauncher.vzl",
                                   [](TQVDBAddAppLauncher &aStep) { aStep.DropKeys(); }),
      keyStep<SecurityKeys>("TQVDBAddSecurity", "DBUpdate.vzl", [](SecurityKeys &aStep) { aStep.DropKeys(); }),
  };
}
