#include "QVDBNameLinkKey.h"

#include "QVDBAccess.h"

TQVDBNameLinkKey::TQVDBNameLinkKey(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar,
                                   TQVDBTaskLabel *aTaskLabel, const QString &aLogFileName)
    : TQVDBUpgradeStep(aADOCon, aProgressBar, aTaskLabel, aLogFileName)
{
}

QString TQVDBNameLinkKey::KeyName()
{
  return QStringLiteral("UQ_NAME_LINK_MEMBER");
}

QStringList TQVDBNameLinkKey::CreateKeySQL(TADOProviderType aProvider)
{
  const QString key =
      QStringLiteral("create unique index ") + KeyName() + QStringLiteral(" on QV_NAME_LINK(NL_NA_SUB_KEY)");
  // Oracle keeps one index of a column list, and its databases have the
  // member's plain index already: the unique one takes its place and
  // serves the same look-ups.
  if (aProvider == ptOracle)
    return {QStringLiteral("drop index IX_NAMELINK"), key};
  return {key};
}

QString TQVDBNameLinkKey::MergeRepeatsSQL()
{
  // Through a derived table: MariaDB deletes from no table that the same
  // statement reads directly.
  return QStringLiteral("delete from QV_NAME_LINK where NL_KEY in (select REPEAT_KEY from (select LATER.NL_KEY AS "
                        "REPEAT_KEY from QV_NAME_LINK FIRST_LINK, QV_NAME_LINK LATER where FIRST_LINK.NL_NA_SUB_KEY "
                        "= LATER.NL_NA_SUB_KEY and FIRST_LINK.NL_KEY < LATER.NL_KEY) REPEATS)");
}

bool TQVDBNameLinkKey::Due(TQVADOConnection *aADOCon)
{
  const TQVSchemaInfo info(aADOCon);
  // Where the catalogue cannot be read the step cannot tell that the key
  // is missing, and making it twice would fail: it is left to a script.
  if (!info.TableExists(QStringLiteral("QV_NAME_LINK")).value_or(false))
    return false;
  return !info.IndexExists(QStringLiteral("QV_NAME_LINK"), KeyName()).value_or(true);
}

QString TQVDBNameLinkKey::UpdateDB(bool aNewDB)
{
  BeginStep();
  SetProgressMax(2);
  const bool done = Live() && Catalog().IndexExists(QStringLiteral("QV_NAME_LINK"), KeyName()).value_or(false);
  if (!done) {
    if (!aNewDB) {
      SetTask(tr("Merging repeated company links"));
      BeginData();
      // Nobody may add a link between the merge and the key, or making the
      // key fails on the repeat.
      if (Live() && ProviderType() == ptPostgreSQL)
        Run(QStringLiteral("LOCK TABLE QV_NAME_LINK IN SHARE ROW EXCLUSIVE MODE"));
      Run(MergeRepeatsSQL());
      EndData();
    }
    SetTask(tr("Adding the key of company links"));
    for (const QString &sql : CreateKeySQL(ProviderType()))
      Run(sql);
  }
  return FinishStep(tr("Adding the key of company links was unsuccessful.  Please check appropriate log files for "
                       "more information."));
}
