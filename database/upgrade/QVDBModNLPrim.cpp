/*
 * Adds the link table's control and time-stamp columns and two columns of QV_UTIL, then fills
 * missing control values in QV_NAME_LINK and QV_PRIMARY. The columns come first because the link
 * fill writes to them, and both fills sit between BeginData and EndData.
 */
#include "QVDBModNLPrim.h"

#include "QVContactManager.h"

QString TQVDBModNLPrim::UpdateDB(bool aUseProgressBarScreen)
{
  fUseProgressBarScreen = aUseProgressBarScreen;
  BeginStep();
  SetProgressMax(4);
  SetTask(tr("Creating New Fields"));
  AddColumn(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_CONTROL"), ftString, 36);
  AddColumn(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_TIMESTAMP"), ftDateTime);
  AddColumn(QStringLiteral("QV_UTIL"), QStringLiteral("UT_MINVER_MAJOR"), ftFloat);
  AddColumn(QStringLiteral("QV_UTIL"), QStringLiteral("UT_MINVER_MINOR"), ftFloat);

  BeginData();
  SetTask(tr("Updating Name Link Records"));
  if (fUseProgressBarScreen)
    SetTask(tr("Updating Name Link Table"));
  // Only rows whose control value is null or empty are picked; among them COALESCE keeps a time
  // stamp already set and puts the current time where it is null.
  FillControls(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_KEY"), QStringLiteral("NL_CONTROL"),
               QStringLiteral("NL_CONTROL is null or NL_CONTROL = ''"),
               QStringLiteral(", NL_TIMESTAMP = COALESCE(NL_TIMESTAMP, ") + SQLCurrentTimestamp(ProviderType()) +
                   QLatin1Char(')'));
  SetTask(tr("Updating Primary Records"));
  if (fUseProgressBarScreen)
    SetTask(tr("Updating Primary Table"));
  // A primary that has a control value keeps it: other databases know the
  // row by it.
  FillControls(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), QStringLiteral("PR_CONTROL"),
               QStringLiteral("PR_CONTROL is null or PR_CONTROL = ''"));
  // A failed EndData is logged here, and control still goes on to FinishStep for the step's
  // result.
  if (!EndData())
    WriteLogEntry(tr("One or more errors present in Name Link Primary schema change"), tr("Rolling back changes"));
  return FinishStep(tr("Adding control values to name links and primaries was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}
