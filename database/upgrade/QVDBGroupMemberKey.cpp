#include "QVDBGroupMemberKey.h"

#include "QVDBAccess.h"

TQVDBGroupMemberKey::TQVDBGroupMemberKey(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar,
                                         TQVDBTaskLabel *aTaskLabel, const QString &aLogFileName)
    : TQVDBUpgradeStep(aADOCon, aProgressBar, aTaskLabel, aLogFileName)
{
}

QString TQVDBGroupMemberKey::KeyName()
{
  return QStringLiteral("UQ_GROUP_NAME_MEMBER");
}

QString TQVDBGroupMemberKey::CreateKeySQL()
{
  return QStringLiteral("create unique index ") + KeyName() + QStringLiteral(" on QV_GROUP_NAME(VZ_GR_KEY, VZ_NA_KEY)");
}

QString TQVDBGroupMemberKey::FoldRepeatsSQL()
{
  // The keys to go are read through a derived table: MariaDB deletes from
  // no table that the same statement reads directly.
  return QStringLiteral("delete from QV_GROUP_NAME where VZ_KEY in (select REPEAT_KEY from (select LATER.VZ_KEY AS "
                        "REPEAT_KEY from QV_GROUP_NAME FIRST_ROW, QV_GROUP_NAME LATER where FIRST_ROW.VZ_GR_KEY = "
                        "LATER.VZ_GR_KEY and FIRST_ROW.VZ_NA_KEY = LATER.VZ_NA_KEY and FIRST_ROW.VZ_KEY < "
                        "LATER.VZ_KEY) REPEATS)");
}

bool TQVDBGroupMemberKey::Due(TQVADOConnection *aADOCon)
{
  const TQVSchemaInfo info(aADOCon);
  // Where the catalogue cannot be read the step cannot tell that the key
  // is missing, and making it twice would fail: it is left to a script.
  if (!info.TableExists(QStringLiteral("QV_GROUP_NAME")).value_or(false))
    return false;
  return !info.IndexExists(QStringLiteral("QV_GROUP_NAME"), KeyName()).value_or(true);
}

QString TQVDBGroupMemberKey::UpdateDB(bool aNewDB)
{
  BeginStep();
  SetProgressMax(2);
  const bool done = Live() && Catalog().IndexExists(QStringLiteral("QV_GROUP_NAME"), KeyName()).value_or(false);
  if (!done) {
    if (!aNewDB) {
      SetTask(tr("Folding repeated group memberships"));
      BeginData();
      // Nobody may add a membership between the fold and the key, or
      // making the key fails on the repeat.
      if (Live() && ProviderType() == ptPostgreSQL)
        Run(QStringLiteral("LOCK TABLE QV_GROUP_NAME IN SHARE ROW EXCLUSIVE MODE"));
      Run(FoldRepeatsSQL());
      EndData();
    }
    SetTask(tr("Adding the group membership key"));
    Run(CreateKeySQL());
  }
  return FinishStep(tr("Adding the key of group memberships was unsuccessful.  Please check appropriate log files "
                       "for more information."));
}
