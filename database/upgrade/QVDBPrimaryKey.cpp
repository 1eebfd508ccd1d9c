#include "QVDBPrimaryKey.h"

#include "QVDBAccess.h"

TQVDBPrimaryKey::TQVDBPrimaryKey(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar,
                                 TQVDBTaskLabel *aTaskLabel, const QString &aLogFileName)
    : TQVDBUpgradeStep(aADOCon, aProgressBar, aTaskLabel, aLogFileName)
{
}

QString TQVDBPrimaryKey::KeyName()
{
  return QStringLiteral("UQ_PRIMARY_TYPE");
}

QString TQVDBPrimaryKey::CreateKeySQL()
{
  return QStringLiteral("create unique index ") + KeyName() + QStringLiteral(" on QV_PRIMARY(PR_NA_KEY, PR_TYPE)");
}

QString TQVDBPrimaryKey::MergeRepeatsSQL()
{
  // Through a derived table: MariaDB deletes from no table that the same
  // statement reads directly.
  return QStringLiteral("delete from QV_PRIMARY where PR_KEY in (select REPEAT_KEY from (select EARLIER.PR_KEY AS "
                        "REPEAT_KEY from QV_PRIMARY EARLIER, QV_PRIMARY LATER where EARLIER.PR_NA_KEY = "
                        "LATER.PR_NA_KEY and EARLIER.PR_TYPE = LATER.PR_TYPE and EARLIER.PR_KEY < LATER.PR_KEY) "
                        "REPEATS)");
}

bool TQVDBPrimaryKey::Due(TQVADOConnection *aADOCon)
{
  const TQVSchemaInfo info(aADOCon);
  // Where the catalogue cannot be read the step cannot tell that the key
  // is missing, and making it twice would fail: it is left to a script.
  if (!info.TableExists(QStringLiteral("QV_PRIMARY")).value_or(false))
    return false;
  return !info.IndexExists(QStringLiteral("QV_PRIMARY"), KeyName()).value_or(true);
}

QString TQVDBPrimaryKey::UpdateDB(bool aNewDB)
{
  BeginStep();
  SetProgressMax(2);
  const bool done = Live() && Catalog().IndexExists(QStringLiteral("QV_PRIMARY"), KeyName()).value_or(false);
  if (!done) {
    if (!aNewDB) {
      SetTask(tr("Merging repeated primaries"));
      BeginData();
      // Nobody may add a primary between the merge and the key, or making
      // the key fails on the repeat.
      if (Live() && ProviderType() == ptPostgreSQL)
        Run(QStringLiteral("LOCK TABLE QV_PRIMARY IN SHARE ROW EXCLUSIVE MODE"));
      Run(MergeRepeatsSQL());
      EndData();
    }
    SetTask(tr("Adding the primary key of contact and type"));
    Run(CreateKeySQL());
  }
  return FinishStep(tr("Adding the key of primaries was unsuccessful.  Please check appropriate log files for more "
                       "information."));
}
