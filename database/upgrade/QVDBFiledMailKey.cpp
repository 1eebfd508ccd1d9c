#include "QVDBFiledMailKey.h"

#include "QVDBAccess.h"

namespace {

const QString kRepeatTable = QStringLiteral("QV_FILED_MAIL_REPEAT");

struct KeyForm
{
  TADOProviderType Provider;
  const char *SQL;
  // Two entries' messages the same as the key takes them (exactly, but on
  // a server whose key compares in the column's own collation).
  const char *Same;
};

// Entries that are no filed mail hold an empty text, so the key must leave
// them out: a partial index where the engine has one; on MariaDB an
// invisible generated column that is NULL for them (a unique index takes
// any number of NULLs), compared byte for byte as the other engines do;
// on Oracle, where the empty text is NULL, an expression that is NULL for
// the whole key.
constexpr KeyForm kKeyForms[] = {
    {ptPostgreSQL, "create unique index UQ_HISTORY_FILED_MAIL on QV_HISTORY(HI_NA_KEY, HI_MSGINFO) where "
                   "HI_MSGINFO <> ''", "FIRST_ROW.HI_MSGINFO = LATER.HI_MSGINFO"},
    {ptSQLite, "create unique index UQ_HISTORY_FILED_MAIL on QV_HISTORY(HI_NA_KEY, HI_MSGINFO) where "
               "HI_MSGINFO <> ''", "FIRST_ROW.HI_MSGINFO = LATER.HI_MSGINFO"},
    {ptMSSQL, "create unique index UQ_HISTORY_FILED_MAIL on QV_HISTORY(HI_NA_KEY, HI_MSGINFO) where "
              "HI_MSGINFO <> ''",
     "FIRST_ROW.HI_MSGINFO = LATER.HI_MSGINFO"},
    {ptMySQL, "alter table QV_HISTORY add column HI_FILED_MSGINFO varchar(254) character set utf8mb4 collate "
              "utf8mb4_bin as (nullif(HI_MSGINFO, '')) virtual invisible, add unique index UQ_HISTORY_FILED_MAIL "
              "(HI_NA_KEY, HI_FILED_MSGINFO)",
     "BINARY FIRST_ROW.HI_MSGINFO = LATER.HI_MSGINFO"},
    {ptOracle, "create unique index UQ_HISTORY_FILED_MAIL on QV_HISTORY(case when HI_MSGINFO is null then null "
               "else HI_NA_KEY end, HI_MSGINFO)",
     "FIRST_ROW.HI_MSGINFO = LATER.HI_MSGINFO"},
};

} // namespace

QString TQVDBFiledMailKey::KeyName()
{
  return QStringLiteral("UQ_HISTORY_FILED_MAIL");
}

namespace {
const KeyForm *formOf(TADOProviderType aProvider)
{
  for (const KeyForm &f : kKeyForms)
    if (f.Provider == aProvider)
      return &f;
  return nullptr;
}
} // namespace

QString TQVDBFiledMailKey::CreateKeySQL(TADOProviderType aProvider)
{
  const KeyForm *form = formOf(aProvider);
  return form ? QString::fromLatin1(form->SQL) : QString();
}

bool TQVDBFiledMailKey::Due(TQVADOConnection *aADOCon)
{
  if (CreateKeySQL(aADOCon->ProviderType()).isEmpty())
    return false;
  const TQVSchemaInfo info(aADOCon);
  if (!info.TableExists(QStringLiteral("QV_HISTORY")).value_or(false))
    return false;
  return !info.IndexExists(QStringLiteral("QV_HISTORY"), KeyName()).value_or(true);
}

void TQVDBFiledMailKey::RemoveRepeats()
{
  // The copies are noted first: once an entry is gone, the note it pointed
  // at can no longer be found. A run stopped before the end left its list.
  if (HasTable(kRepeatTable))
    Run(QStringLiteral("drop table ") + kRepeatTable);
  Run(QStringLiteral("create table ") + kRepeatTable +
      QStringLiteral(" (RP_HI_KEY integer not null, RP_NO_KEY integer)"));
  BeginData();
  if (Live() && ProviderType() == ptPostgreSQL)
    Run(QStringLiteral("LOCK TABLE QV_HISTORY IN SHARE ROW EXCLUSIVE MODE"));
  Run(QStringLiteral("insert into ") + kRepeatTable +
      QStringLiteral(" (RP_HI_KEY, RP_NO_KEY) select distinct LATER.HI_KEY, LATER.HI_NO_KEY from QV_HISTORY "
                     "FIRST_ROW, QV_HISTORY LATER where FIRST_ROW.HI_NA_KEY = LATER.HI_NA_KEY and ") +
      QString::fromLatin1(formOf(ProviderType())->Same) +
      QStringLiteral(" and LATER.HI_MSGINFO <> '' and FIRST_ROW.HI_KEY < LATER.HI_KEY"));
  const QString repeats = QStringLiteral(" in (select RP_HI_KEY from ") + kRepeatTable + QLatin1Char(')');
  if (HasTable(QStringLiteral("QV_CALLLIST_NAME")))
    Run(QStringLiteral("update QV_CALLLIST_NAME set CL_HI_KEY = null where CL_HI_KEY") + repeats);
  if (HasTable(QStringLiteral("QV_SECURITY")))
    Run(QStringLiteral("delete from QV_SECURITY where SE_QV_TABLE = 'QV_HISTORY' and SE_QV_KEY") + repeats);
  Run(QStringLiteral("delete from QV_HISTORY where HI_KEY") + repeats);
  Run(QStringLiteral("delete from QV_NOTE where NO_KEY in (select RP_NO_KEY from ") + kRepeatTable +
      QStringLiteral(" where RP_NO_KEY is not null)"));
  EndData();
  Run(QStringLiteral("drop table ") + kRepeatTable);
}

QString TQVDBFiledMailKey::UpdateDB(bool aNewDB)
{
  BeginStep();
  SetProgressMax(2);
  const QString key = CreateKeySQL(ProviderType());
  const bool done = key.isEmpty() ||
                    (Live() && Catalog().IndexExists(QStringLiteral("QV_HISTORY"), KeyName()).value_or(false));
  if (!done) {
    if (!aNewDB) {
      SetTask(tr("Removing e-mails filed twice"));
      RemoveRepeats();
    }
    SetTask(tr("Adding the key of filed e-mails"));
    Run(key);
  }
  return FinishStep(tr("Adding the key of filed e-mails was unsuccessful.  Please check appropriate log files for "
                       "more information."));
}
