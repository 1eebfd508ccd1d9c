/*
 * Presents the shared upgrade steps as a table of rows for the administrator program and sends a
 * row's check or run back to the step it came from, found by the row's number. Two further calls,
 * outside that table, store a master password and convert an older database.
 */
#include "QVDatamodSteps.h"

#include "QVDBAddSecurity.h"
#include "QVDBManager.h"
#include "QVDBUpgradeSteps.h"

// The administrator's rows are the ordered table of upgrade steps.
const std::vector<TQVDatamodStepRow> &QVDatamodStepRows()
{
  // Built once, on the first call, so references to the rows stay valid afterwards.
  static const std::vector<TQVDatamodStepRow> rows = [] {
    std::vector<TQVDatamodStepRow> r;
    // Row takes the step's Order, which must match its place in QVUpgradeSteps() counted from 1:
    // row 1 is looked up at index 0.
    for (const TQVUpgradeStepRow &step : QVUpgradeSteps())
      r.push_back({step.Order, step.ProbeSQL, step.ProbeSQL.isEmpty() && !step.Due, step.LogName, step.InCreation});
    return r;
  }();
  return rows;
}

bool QVDatamodStepDue(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon)
{
  return QVUpgradeStepDue(QVUpgradeSteps().at(static_cast<std::size_t>(aRow.Row - 1)), aADOCon);
}

QString QVDatamodRunStep(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon, TQVDBProgressBar *aBar,
                         TQVDBTaskLabel *aLabel)
{
  TQVUpgradeStepRun run;
  run.ADOCon = aADOCon;
  run.ProgressBar = aBar;
  run.TaskLabel = aLabel;
  // These steps run on a database that already exists, so the run is not marked as a new one.
  run.NewDB = false;
  run.UseProgressBarScreen = true;
  return QVUpgradeSteps().at(static_cast<std::size_t>(aRow.Row - 1)).Run(run);
}

void QVDatamodSecureDB(TQVADOConnection *aADOCon, const QString &aEncodedMDP, TQVDBProgressBar *aBar,
                       TQVDBTaskLabel *aLabel)
{
  if (!aADOCon)
    return;
  TQVDBManager manager(aADOCon, aBar, aLabel, QStringLiteral("DBUpdate.vzl"), QStringLiteral("QVDBCreate.txt"));
  manager.SaveMDP(aEncodedMDP);
}

QString QVDatamodConvertOldDB(TQVADOConnection *aADOCon, const QString &aDBName, const QString &aEncodedMDP,
                              TQVDBProgressBar *aBar, TQVDBTaskLabel *aLabel)
{
  TQVDBAddSecurity step(aADOCon, aBar, aLabel, aEncodedMDP, QStringLiteral("DBUpdate.vzl"));
  return step.UpdateDB(aDBName);
}
