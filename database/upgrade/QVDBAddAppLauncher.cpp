/*
 * Upgrade step that adds the application launcher table and widens the phone area code to 10.
 * UpdateDB and Finished declare the same tables and keys through DefineTables and DefineKeys, so
 * what is built and what is checked cannot drift apart.
 */
#include "QVDBAddAppLauncher.h"

void TQVDBAddAppLauncher::DefineTables()
{
  DefineTable(QStringLiteral("QV_APP_LAUNCHER"),
              QStringLiteral("AL_KEY int; AL_DESCRIPTION str 75 N; AL_PATH str 2000 N; AL_CMDLINE str 2000 N; "
                             "AL_STARTIN str 2000 N; AL_SHOWSTATE int N; AL_HOTKEY str 25 N"));
}

void TQVDBAddAppLauncher::DefineKeys(bool aForeign)
{
  // The table refers to no other, so there are no foreign keys to leave out.
  Q_UNUSED(aForeign);
  DefinePrimary(QStringLiteral("QV_APP_LAUNCHER"), QStringLiteral("PK_APP_LAUNCHER"), QStringLiteral("AL_KEY"));
}

void TQVDBAddAppLauncher::DropKeys()
{
  DropKey(QStringLiteral("QV_APP_LAUNCHER"), QStringLiteral("PK_APP_LAUNCHER"), true);
}

bool TQVDBAddAppLauncher::Finished()
{
  DefineTables();
  DefineKeys();
  // The area code is in an existing table outside the declared model, so it needs a check of its
  // own.
  return ModelPresent() && ColumnWidened(QStringLiteral("QV_PHONE"), QStringLiteral("PH_AREACODE"), 10);
}

QString TQVDBAddAppLauncher::UpdateDB()
{
  BeginStep();
  SetProgressMax(4);
  SetTask(tr("Creating New Tables"));
  DefineTables();
  SetTask(tr("Creating Primary and Foreign Keys for New Tables"));
  DefineKeys();
  SetTask(tr("Processing Information"));
  RunModel();
  SetTask(tr("Increasing Field Lengths"));
  WidenColumn(QStringLiteral("QV_PHONE"), QStringLiteral("PH_AREACODE"), 10, true);
  return FinishStep(tr("Adding the Application Launcher table to the database was ") +
                    tr("unsuccessful.  Please check appropriate log files for ") + tr("more information."));
}
