/*
 * Keeps one row per group and contact in QV_GROUP_NAME through a unique index. KeyName,
 * CreateKeySQL and FoldRepeatsSQL only build text; Due and UpdateDB pass it to the base class's
 * UniqueKeyDue and AddUniqueKey. The repeats have to go first, since an engine refuses a unique
 * index over rows that already collide.
 */
#include "QVDBGroupMemberKey.h"

#include "QVDBAccess.h"

QString TQVDBGroupMemberKey::KeyName()
{
  return QStringLiteral("UQ_GROUP_NAME_MEMBER");
}

QString TQVDBGroupMemberKey::CreateKeySQL()
{
  return QStringLiteral("create unique index ") + KeyName() + QStringLiteral(" on QV_GROUP_NAME(VZ_GR_KEY, VZ_NA_KEY)");
}

// With keys 5, 8 and 9 for one membership the join pairs 5-8, 5-9 and 8-9, so 8 and 9 are deleted.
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
  return UniqueKeyDue(aADOCon, QStringLiteral("QV_GROUP_NAME"), KeyName());
}

QString TQVDBGroupMemberKey::UpdateDB(bool aNewDB)
{
  return AddUniqueKey(aNewDB, QStringLiteral("QV_GROUP_NAME"), KeyName(), FoldRepeatsSQL(), {CreateKeySQL()},
                      tr("Folding repeated group memberships"), tr("Adding the group membership key"),
                      tr("Adding the key of group memberships was unsuccessful.  Please check appropriate log files "
                         "for more information."));
}
