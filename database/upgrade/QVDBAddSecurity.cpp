#include "QVDBAddSecurity.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBManager.h"
#include "QVRowSecurity.h"

#include <QRegularExpression>

namespace {

struct OldKey
{
  const char *Table;
  const char *Name;
};

// The keys of the oldest design, foreign keys first; their names are those
// of the current base schema, so they must go before the new tables get
// theirs.
constexpr OldKey kOldForeignKeys[] = {
    {"ADDRESS", "FK_ADDRESS_NAME"},    {"GROUPS", "FK_GROUP_GROUP"},       {"GROUP_NAME", "FK_GN_GROUPS"},
    {"GROUP_NAME", "FK_GROUP_NAME_NAME"}, {"HISTORY", "FK_HISTORY_NAME"}, {"HISTORY", "FK_HISTORY_NOTE"},
    {"NAME_EVENT", "FK_NE_EVENT"},     {"NAME_EVENT", "FK_NE_NAME"},       {"NAME_LINK", "FK_NAME_LINK_NAME"},
    {"NAME_LINK", "FK_NAME_LINK_NAME1"}, {"PDATA", "FK_PDATA_NAME"},     {"PDATA", "FK_PDATA_PID"},
    {"PHONE", "FK_PHONE_NAME"},        {"PTAB_PID", "FK_PTAB_PID_PID"},    {"PTAB_PID", "FK_PTAB_PID_PTAB"},
    {"QV_PRIMARY", "FK_PRIMARY_NAME"},
};

constexpr OldKey kOldPrimaryKeys[] = {
    {"ADDRESS", "PK_ADDRESS"},     {"FILTER", "PK_FILTER"},       {"GROUP_NAME", "PK_GROUP_NAME"},
    {"GROUPS", "PK_GROUP"},        {"PHONE", "PK_PHONE"},         {"PDATA", "PK_PDATA"},
    {"PTAB_PID", "PK_PTAB_PID"},   {"PID", "PK_PID"},             {"PTAB", "PK_PTAB"},
    {"UTIL", "PK_UTIL"},           {"NAME_EVENT", "PK_NAME_EVENT"}, {"EVENT", "PK_EVENT"},
    {"NAME_LINK", "PK_NAME_LINK"}, {"HISTORY", "PK_HISTORY"},     {"NOTE", "PK_NOTE"},
    {"NAME", "PK_NAME"},           {"QV_PRIMARY", "PK_PRIMARY"},
};

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// The value a NOT NULL column gets when the older table has no such column.
QString defaultFor(const TDBField *aField, TADOProviderType aProvider)
{
  switch (aField->FieldType()) {
  case ftString:
    return QStringLiteral("''");
  case ftDateTime:
    return SQLCurrentTimestamp(aProvider);
  default:
    return QStringLiteral("0");
  }
}

} // namespace

TQVDBAddSecurity::TQVDBAddSecurity(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar,
                                   TQVDBTaskLabel *aTaskLabel, const QString &aMDP, const QString &aLogFileName)
    : TQVDBUpgradeStep(aADOCon, aProgressBar, aTaskLabel, aLogFileName), fMDP(aMDP)
{
}

const QStringList &TQVDBAddSecurity::OldTables()
{
  static const QStringList tables = {
      QStringLiteral("NAME"),  QStringLiteral("NAME_LINK"), QStringLiteral("PHONE"),  QStringLiteral("ADDRESS"),
      QStringLiteral("EVENT"), QStringLiteral("NAME_EVENT"), QStringLiteral("HISTORY"), QStringLiteral("NOTE"),
      QStringLiteral("FILTER"), QStringLiteral("GROUPS"),   QStringLiteral("GROUP_NAME"), QStringLiteral("PTAB"),
      QStringLiteral("PID"),   QStringLiteral("PTAB_PID"),  QStringLiteral("PDATA")};
  return tables;
}

void TQVDBAddSecurity::DefineTables()
{
  DefineTable(QStringLiteral("QV_LDAP"), QStringLiteral("LD_KEY int; LD_DN str 254"));
  DefineTable(QStringLiteral("QV_SECURITY"),
              QStringLiteral("SE_KEY int; SE_LD_KEY int; SE_QV_KEY int; SE_QV_TABLE str 30; SE_RIGHTS int"));
}

void TQVDBAddSecurity::DefineKeys(bool aForeign)
{
  Q_UNUSED(aForeign); // the rights tables have no foreign keys
  DefinePrimary(QStringLiteral("QV_SECURITY"), QStringLiteral("PK_SECURITY"), QStringLiteral("SE_KEY"));
  DefinePrimary(QStringLiteral("QV_LDAP"), QStringLiteral("PK_LDAP"), QStringLiteral("LD_KEY"));
}

void TQVDBAddSecurity::DefineViews()
{
  // Every engine with views gets it; whether the row-security conditions
  // read it or spell its rows out is theirs to choose.
  const TADOProviderType p = ProviderType();
  if (p != ptPervasive && p != ptJET && p != ptACE && p != ptUnknownProvider)
    DefineView(QStringLiteral("QV_NAME_SECURITY"), QVNameSecurityViewSQL());
}

QString TQVDBAddSecurity::RebuildSecurityView()
{
  BeginStep();
  SetTask(tr("Adding Security Views"));
  DefineViews();
  RunModel();
  return FinishStep(tr("Updating the contact rights view was unsuccessful.  Please check appropriate log files "
                       "for more information."));
}

bool TQVDBAddSecurity::ConversionUnfinished(TQVADOConnection *aADOCon)
{
  if (!aADOCon || !aADOCon->Connected())
    return false;
  // Both designs' information tables, and no stamp yet: the conversion
  // began and did not reach its end. Probed by catalogue where it is known,
  // so that no failed statement spoils a caller's transaction.
  TQVSchemaInfo info(aADOCon);
  auto has = [&](const QString &aTable) {
    if (auto known = info.TableExists(aTable))
      return *known;
    return aADOCon->ExecuteSQL(QStringLiteral("select count(*) from ") + aTable)->ExecSuccess;
  };
  if (!has(QStringLiteral("UTIL")) || !has(QStringLiteral("QV_UTIL")))
    return false;
  auto a = aADOCon->ExecuteSQL(QStringLiteral("select UT_MINVER_MAJOR from QV_UTIL"));
  if (!a->ExecSuccess || !a->DataSet())
    return true;
  return !a->DataSet()->First() || a->DataSet()->Field(0).AsFloat() <= 0;
}

QString TQVDBAddSecurity::ResumeConversion()
{
  // The name the first run was given is the old design's, and the master
  // password is the one it stored (none when it stopped before storing it).
  QString name;
  auto old = fADOCon->ExecuteSQL(QStringLiteral("select UT_NAME, UT_TIMESTAMP from UTIL"));
  if (old->ExecSuccess && old->DataSet() && old->DataSet()->First())
    name = old->DataSet()->Field(0).AsString() + QLatin1Char(' ') + old->DataSet()->Field(1).AsString();
  auto util = fADOCon->ExecuteSQL(QStringLiteral("select UT_MDP from QV_UTIL"));
  if (util->ExecSuccess && util->DataSet() && util->DataSet()->First())
    fMDP = util->DataSet()->Field(0).AsString();
  return UpdateDB(name);
}

bool TQVDBAddSecurity::SecurityViewOutdated(TADOProviderType aProvider, const QString &aDefinition)
{
  if (aProvider == ptPervasive || aProvider == ptJET)
    return false;
  if (aDefinition.isEmpty())
    return true;
  // Older databases spread a row of everybody on one contact over every
  // contact; the engines keep the view's text in their own spelling.
  QString d = aDefinition.toLower();
  d.remove(QRegularExpression(QStringLiteral("[\\s`\"'()]")));
  return d.contains(QStringLiteral("se_ld_key=-1"));
}

void TQVDBAddSecurity::AddMDPColumn()
{
  if (fErrorFlag || HasColumn(QStringLiteral("QV_UTIL"), QStringLiteral("UT_MDP")))
    return;
  const TADOProviderType p = ProviderType();
  QString column;
  if (p == ptOracle)
    column = QStringLiteral("UT_MDP VARCHAR2 (254)");
  else if (p != ptUnknownProvider && p != ptACE)
    column = QStringLiteral("UT_MDP VARCHAR (254)");
  Run(QStringLiteral("ALTER TABLE QV_UTIL ADD ") + column);
}

void TQVDBAddSecurity::DropKeys()
{
  DropKey(QStringLiteral("QV_LDAP"), QStringLiteral("PK_LDAP"), true);
  DropKey(QStringLiteral("QV_SECURITY"), QStringLiteral("PK_SECURITY"), true);
}

bool TQVDBAddSecurity::CreateSecurityObjects()
{
  SetProgressMax(4);
  SetTask(tr("Adding Security Tables"));
  DefineTables();
  SetTask(tr("Adding Security Primary and Foreign Keys"));
  DefineKeys(true);
  SetTask(tr("Adding Security Views"));
  DefineViews();
  RunModel();
  SetTask(tr("Updating Existing Tables for Security"));
  AddMDPColumn();
  return !fErrorFlag;
}

void TQVDBAddSecurity::SecureDB(const QString &aMDP)
{
  TQVDBManager manager(fADOCon, fProgressBar, fTaskLabel, QStringLiteral("DBUpdate.vzl"),
                       QStringLiteral("QVDBCreate.txt"));
  manager.SaveMDP(aMDP);
}

void TQVDBAddSecurity::DropOldKeys()
{
  const bool mysql = ProviderType() == ptMySQL;
  auto drop = [&](const OldKey &aKey, bool aPrimary) {
    if (fErrorFlag)
      return;
    StepProgress();
    const QString table = L(aKey.Table);
    const QString name = L(aKey.Name);
    if (table == QLatin1String("GROUPS") && name == QLatin1String("FK_GROUP_GROUP") && ProviderType() == ptPervasive)
      return;
    // MariaDB names every primary key PRIMARY, so an old one cannot clash
    // with a new one; its foreign keys are dropped with their own words.
    if (mysql && aPrimary)
      return;
    if (Live()) {
      const std::optional<bool> exists = Catalog().ConstraintExists(table, name, aPrimary);
      if (exists && !*exists)
        return;
      if (!exists && !HasTable(table))
        return;
    }
    Run(QStringLiteral("ALTER TABLE ") + table +
        (mysql ? QStringLiteral(" DROP FOREIGN KEY ") : QStringLiteral(" DROP CONSTRAINT ")) + name);
  };
  for (const OldKey &k : kOldForeignKeys)
    drop(k, false);
  for (const OldKey &k : kOldPrimaryKeys)
    drop(k, true);
}

void TQVDBAddSecurity::MoveOldData()
{
  // The base tables have gained columns since the oldest design, so rows
  // are copied by column name: the columns both tables have, and for a
  // required column the old table lacks, a neutral value. Rows already
  // copied by an interrupted earlier run are skipped.
  TQVDBManager manager(fADOCon, nullptr, nullptr, QStringLiteral("DBUpdate.vzl"), fSQLOutputFile);
  manager.SetProviderType(ProviderType());
  manager.CreateTables();
  const TADOProviderType provider = ProviderType();
  for (const QString &old : OldTables()) {
    if (fErrorFlag)
      return;
    const QString target = QStringLiteral("QV_") + old;
    TDBTable *table = manager.DB()->Tables()->TableByName(target);
    if (!table)
      continue;
    QStringList oldColumns;
    if (Live()) {
      if (!HasTable(old)) {
        StepProgress();
        continue;
      }
      auto q = fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT * FROM ") + old + QStringLiteral(" WHERE 1 = 0"));
      if (!q->ExecSuccess || !q->DataSet()) {
        Fail(QStringLiteral("SELECT * FROM ") + old, q->ExecErrors);
        return;
      }
      for (const QString &c : q->DataSet()->FieldNames())
        oldColumns << c.toUpper();
    }
    QStringList targets, sources;
    TDBFieldList *fields = table->FieldList();
    for (int i = 0; i < fields->Count(); ++i) {
      const TDBField *f = fields->Items(i);
      const QString name = f->FieldName();
      if (!Live() || oldColumns.contains(name.toUpper())) {
        targets << name;
        sources << QStringLiteral("o.") + name;
      } else if (!f->AllowNull()) {
        targets << name;
        sources << defaultFor(f, provider);
      }
    }
    const QString key = fields->Items(0)->FieldName();
    Run(QStringLiteral("insert into ") + target + QStringLiteral(" (") + targets.join(QStringLiteral(", ")) +
        QStringLiteral(") select ") + sources.join(QStringLiteral(", ")) + QStringLiteral(" from ") + old +
        QStringLiteral(" o where not exists (select 1 from ") + target + QStringLiteral(" n where n.") + key +
        QStringLiteral(" = o.") + key + QLatin1Char(')'));
    StepProgress();
  }
}

void TQVDBAddSecurity::DropOldViews()
{
  for (const char *v : {"PERSON", "ORGANIZATION", "CONTACT", "OLINK", "PLINK", "CLINK"}) {
    StepProgress();
    DropView(L(v));
  }
  const int maxKey = ScalarInt(QStringLiteral("select max(PI_KEY) as ID from QV_PID"), 0);
  for (int i = 0; i <= maxKey; ++i)
    DropView(QStringLiteral("PROPERTY_") + QString::number(i));
}

QString TQVDBAddSecurity::UpdateDB(const QString &aDBName)
{
  fDBName = aDBName;
  BeginStep();
  SetProgressMax(5);

  SetTask(tr("Removing Constraints"));
  DropOldKeys();

  SetTask(tr("Create New Tables"));
  {
    TQVDBManager manager(fADOCon, fProgressBar, fTaskLabel, QStringLiteral("DBUpdate.vzl"), fSQLOutputFile);
    manager.SetProviderType(ProviderType());
    SetProgressMax(1);
    SetTask(tr("Creating Tables"));
    manager.CreateTables();
    TDBTableList *tables = manager.DB()->Tables();
    for (int i = 0; i < tables->Count() && !fErrorFlag; ++i)
      if (!HasTable(tables->Items(i)->TableName()))
        Run(tables->Items(i)->GenerateSQL());
  }

  SetTask(tr("Add Security Tables"));
  CreateSecurityObjects();
  if (!fErrorFlag) {
    TQVDBManager manager(fADOCon, fProgressBar, fTaskLabel, QStringLiteral("DBUpdate.vzl"), fSQLOutputFile);
    if (!manager.SaveDBInfo(fDBName, fMDP))
      Fail(QStringLiteral("QV_UTIL"), tr("unable to save database name information"));
  }

  SetTask(tr("Convert Old Database to New Database"));
  SetProgressMax(5);
  SetTask(tr("Moving Data from Old Tables to New Tables"));
  BeginData();
  MoveOldData();
  EndData();

  SetTask(tr("Removing Old Tables"));
  if (!fErrorFlag)
    DropOldViews();
  SetTask(tr("Creating Property Views"));
  RebuildPropertyViews(false);

  if (!fErrorFlag) {
    TQVDBManager manager(fADOCon, fProgressBar, fTaskLabel, QStringLiteral("DBUpdate.vzl"), fSQLOutputFile);
    manager.SetProviderType(ProviderType());
    SetTask(tr("Creating Indices"));
    manager.CreateIndexes();
    SetTask(tr("Creating Primary and Foreign Keys"));
    manager.CreateKeys(true);
    // The manager's keys and indexes, run here so that those an earlier run
    // made are not made twice.
    TDBConstraintList *keys = manager.DB()->Constraints();
    for (int i = 0; i < keys->Count(); ++i) {
      const TDBConstraint *c = keys->Items(i);
      if (c->ConstraintType() == dbctPrimary)
        DefinePrimary(c->TableName(), c->ConstraintName(), c->PrimaryKeyField());
      else
        DefineForeign(c->TableName(), c->ConstraintName(), c->ChildKeyField(), c->ParentTable(),
                      c->ParentKeyField());
    }
    TDBIndexList *indexes = manager.DB()->Indexes();
    for (int i = 0; i < indexes->Count(); ++i)
      DefineIndex(indexes->Items(i)->IndexName(), indexes->Items(i)->IndexTable(), indexes->Items(i)->IndexField());
    RunModel();
  }

  SetTask(tr("Change Existing Tables"));
  WidenFields();
  // The old tables stay behind, so their presence cannot tell a finished
  // conversion from one stopped halfway (MariaDB keeps every table made
  // before the stop): the conversion's stamp, written last, does.
  if (!fErrorFlag) {
    AddColumn(QStringLiteral("QV_UTIL"), QStringLiteral("UT_MINVER_MAJOR"), ftFloat);
    AddColumn(QStringLiteral("QV_UTIL"), QStringLiteral("UT_MINVER_MINOR"), ftFloat);
  }
  if (!fErrorFlag)
    SetMinVersion(kConvertedMajor, kConvertedMinor);
  return FinishStep(tr("Converting the database to the current design was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}

void TQVDBAddSecurity::WidenFields()
{
  SetProgressMax(1);
  SetTask(tr("Changing Field Lengths"));
  // AD_ADDR was once widened to 110 here; the base schema makes it 254
  // and a column is never narrowed.
  WidenColumn(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ADDR"), 254, true);
  WidenColumn(QStringLiteral("QV_NAME"), QStringLiteral("NA_DISPLAYNAME"), 254, false);
  WidenColumn(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"), 254, true);
  WidenColumn(QStringLiteral("QV_EVENT"), QStringLiteral("EV_EXT_ID"), 254, true);
  WidenColumn(QStringLiteral("QV_FILTER"), QStringLiteral("FI_SQLTEXT"), 2000, false);
  WidenColumn(QStringLiteral("QV_FILTER"), QStringLiteral("FI_SQLDATA"), 2000, false);
  WidenColumn(QStringLiteral("QV_FILTER"), QStringLiteral("FI_ENGLISH"), 2000, true);
}
