#pragma once

#include <QString>
#include <functional>
#include <vector>

class TQVADOConnection;
class TQVDBProgressBar;
class TQVDBTaskLabel;

// How one step is run: the same step serves a new database (while it is
// created) and an older one (by the administrator's upgrade).
struct TQVUpgradeStepRun
{
  TQVADOConnection *ADOCon = nullptr;
  TQVDBProgressBar *ProgressBar = nullptr;
  TQVDBTaskLabel *TaskLabel = nullptr;
  bool NewDB = false;
  bool UseProgressBarScreen = false;
  bool CreateEmpty = false;
  bool RemoteDB = false;
  // Applied to the step object before it runs (run type, script file,
  // explicit provider of a creation).
  std::function<void(class TQVDB &)> Prepare;
};

// One row of the ordered table of schema levels an older database passes
// through.
struct TQVUpgradeStepRow
{
  int Order;
  QString Name;
  // Runs without error on a database that has the step (the administrator
  // program's probe).
  QString ProbeSQL;
  QString LogName;
  // The minimum client version the step stamps when it has run; a negative
  // major for steps that stamp none.
  double Major;
  double Minor;
  // Counts a row that the step writes last where the probe and the version
  // cannot tell a finished step from an interrupted one.
  QString CompletionSQL;
  // A step that is part of a new database's creation.
  bool InCreation;
  std::function<QString(const TQVUpgradeStepRun &)> Run;
  // In place of the probe: whether the step is due on the database.
  std::function<bool(TQVADOConnection *)> Due = {};
  // Users are refused while the step is due. The contact view is made
  // again on every administrator's open whatever its state (MariaDB's view
  // never answers the probe), so it does not count.
  bool RequiredForUsers = true;
};

// The steps in their fixed order.
const std::vector<TQVUpgradeStepRow> &QVUpgradeSteps();

// The minimum client version stamped in QV_UTIL; 0 / 0 when none is.
void QVStampedVersion(TQVADOConnection *aADOCon, double &aMajor, double &aMinor);

// The step is missing or unfinished on the database: its probe fails, or,
// on a database that carries a version stamp, the stamped version is below
// the step's or the step's last row is missing.
bool QVUpgradeStepDue(const TQVUpgradeStepRow &aRow, TQVADOConnection *aADOCon);

// Every step has run to its end and the stamp is the newest design's: the
// database may be opened by users. False while an upgrade is unfinished
// (a run killed before its last step leaves a stamp below the newest or a
// step still due).
bool QVUpgradeFinished(TQVADOConnection *aADOCon);

// The mark an upgrade run leaves in the database from before its first
// step until after its last: a run killed at any statement leaves it, and
// users are refused until the administrator's next run ends it. Begin
// makes it once; End removes it. False with nothing changed when the
// statement fails.
bool QVBeginUpgradeRun(TQVADOConnection *aADOCon);
bool QVEndUpgradeRun(TQVADOConnection *aADOCon);
bool QVUpgradeRunUnfinished(TQVADOConnection *aADOCon);

// Runs every due step in order on an existing database. aConfirm is asked
// once, before the first step runs and while no transaction is open; a No
// skips the step and asks again at the next one. The first step that fails
// stops the run; its text is the result. Empty when everything is current.
// A database stamped by a newer program is refused and left as it is.
QString QVRunUpgradeSteps(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
                          const std::function<bool()> &aConfirm);
