#pragma once

#include <QString>
#include <vector>

class TQVADOConnection;
class TQVDBProgressBar;
class TQVDBTaskLabel;

// One row of the administrator program's upgrade table: the probe that
// tells whether the database already has the step, and how the step runs.
struct TQVDatamodStepRow
{
  int Row;                // 1-based, in the order the steps must run
  QString Probe;          // fails (does not run) when the step is missing
  bool ReportFieldProbe;  // the probe is the single history-note report field instead
  QString LogFile;        // the step's log
  bool NeedsConfirmation; // asks before it runs and shows the progress window
};

// The rows in their fixed order.
const std::vector<TQVDatamodStepRow> &QVDatamodStepRows();

// The row's step is missing or unfinished: its probe fails, or, on a
// stamped database, the stamped version is below the step's or the step's
// last row is missing.
bool QVDatamodStepDue(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon);

// Runs one step on the connection, lending it the progress window's bar and
// task label (either may be nullptr); the step's error text, empty on
// success.
QString QVDatamodRunStep(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon, TQVDBProgressBar *aBar,
                         TQVDBTaskLabel *aLabel);

// The schema step that stores a new (encoded) master password on the
// connection; reports nothing itself.
void QVDatamodSecureDB(TQVADOConnection *aADOCon, const QString &aEncodedMDP, TQVDBProgressBar *aBar,
                       TQVDBTaskLabel *aLabel);
// The schema step that converts an older-design database (and secures it
// when aEncodedMDP is not empty); the step's error text, empty on success.
QString QVDatamodConvertOldDB(TQVADOConnection *aADOCon, const QString &aDBName, const QString &aEncodedMDP,
                              TQVDBProgressBar *aBar, TQVDBTaskLabel *aLabel);
