/*
 * Gives primaries a unique index on contact and type, after deleting the repeats that would make
 * the index fail. The SQL is built by static methods, and UpdateDB hands it to AddUniqueKey, while
 * Due asks whether the work is still to be done.
 */
#include "QVDBPrimaryKey.h"

#include "QVDBAccess.h"

QString TQVDBPrimaryKey::KeyName()
{
  return QStringLiteral("UQ_PRIMARY_TYPE");
}

QString TQVDBPrimaryKey::CreateKeySQL()
{
  return QStringLiteral("create unique index ") + KeyName() + QStringLiteral(" on QV_PRIMARY(PR_NA_KEY, PR_TYPE)");
}

// Pairs each row with every later one of the same contact and type. With keys 3, 5 and 9 in one
// group, 3 and 5 are deleted and 9 stays; a row without a partner is not touched.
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
  return UniqueKeyDue(aADOCon, QStringLiteral("QV_PRIMARY"), KeyName());
}

QString TQVDBPrimaryKey::UpdateDB(bool aNewDB)
{
  return AddUniqueKey(aNewDB, QStringLiteral("QV_PRIMARY"), KeyName(), MergeRepeatsSQL(), {CreateKeySQL()},
                      tr("Merging repeated primaries"), tr("Adding the primary key of contact and type"),
                      tr("Adding the key of primaries was unsuccessful.  Please check appropriate log files for more "
                         "information."));
}
