#include "QVDBNameLinkKey.h"

#include "QVDBAccess.h"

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
  return UniqueKeyDue(aADOCon, QStringLiteral("QV_NAME_LINK"), KeyName());
}

QString TQVDBNameLinkKey::UpdateDB(bool aNewDB)
{
  return AddUniqueKey(aNewDB, QStringLiteral("QV_NAME_LINK"), KeyName(), MergeRepeatsSQL(),
                      CreateKeySQL(ProviderType()), tr("Merging repeated company links"),
                      tr("Adding the key of company links"),
                      tr("Adding the key of company links was unsuccessful.  Please check appropriate log files for "
                         "more information."));
}
