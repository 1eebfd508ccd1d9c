/*
 * Moves opportunities from status texts to keyed rows of a status table. UpdateDB drives it: the
 * Define methods describe tables and keys, RunModel and RunModelConstraints apply them, and the
 * data work follows between BeginData and EndData. On an upgraded database the data work turns the
 * old options into statuses, adds the texts found on opportunities, links opportunities to
 * statuses by name, and last puts in defaults where the table is still empty. The methods that
 * make or link statuses return early once fErrorFlag is set, and those that read old rows also do
 * nothing unless Live() is true.
 */
#include "QVDBOppStatus.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVOpportunitySetup.h"

void TQVDBOppStatus::DefineTables()
{
  DefineTable(QStringLiteral("QV_OPPORTUNITY_STATUS"),
              QStringLiteral("OS_KEY int; OS_DESCRIPTION str 254 N; OS_TYPE int N; OS_ACTIVE int N; OS_ORDER int N; "
                             "OS_CONTROL str 36 N; OS_TIMESTAMP dt N"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_RULES"),
              QStringLiteral("OR_KEY int; OR_OS_KEY int; OR_BCOLOR str 20 N; OR_FCOLOR str 20 N; OR_AGE int N; "
                             "OR_CONTROL str 36 N; OR_TIMESTAMP dt N"));
}

// With aForeign false only the two primary keys are described. The key from opportunities to
// statuses is kept out of here because its column, OO_OS_KEY, is added only after UpdateDB has run
// this model.
void TQVDBOppStatus::DefineKeys(bool aForeign)
{
  DefinePrimary(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("PK_OPP_STATUS"), QStringLiteral("OS_KEY"));
  DefinePrimary(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("PK_OR"), QStringLiteral("OR_KEY"));
  if (aForeign)
    DefineForeign(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("PK_OR_OS"), QStringLiteral("OR_OS_KEY"),
                  QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"));
}

// Must be called after AddColumn has dealt with OO_OS_KEY, and applied by RunModelConstraints: a
// foreign key needs both its own column and the status table's primary key in place.
void TQVDBOppStatus::DefineOpportunityKey()
{
  DefineForeign(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("FK_OPP_OPP_STATUS"), QStringLiteral("OO_OS_KEY"),
                QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"));
}

void TQVDBOppStatus::DropKeys()
{
  // The opportunities' key on the statuses goes before the statuses' own:
  // no engine drops a key that another refers to.
  DropKey(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("PK_OR_OS"), false);
  DropKey(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("FK_OPP_OPP_STATUS"), false);
  DropKey(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("PK_OPP_STATUS"), true);
  DropKey(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("PK_OR"), true);
}

// The rules table gets a table entry only, while the status table and the two new opportunity
// columns also get field entries. The join at the end tells the dictionary how an opportunity
// reaches the description of its status.
void TQVDBOppStatus::WriteDataDictionary()
{
  DictTable(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("Opportunity Status"));
  DictTable(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("Opportunity Rules"));
  const QString o = QStringLiteral("QV_OPPORTUNITIES");
  const QString s = QStringLiteral("QV_OPPORTUNITY_STATUS");
  DictField(o, QStringLiteral("OO_OS_KEY"), QStringLiteral("Opportunity Status ID"), QStringLiteral("dtInteger"));
  DictField(o, QStringLiteral("OO_STATUS_CHANGED"), QStringLiteral("Opportunity Status Changed"),
            QStringLiteral("dtDateTime"));
  DictField(s, QStringLiteral("OS_KEY"), QStringLiteral("Opportunity Status ID"), QStringLiteral("dtInteger"));
  DictField(s, QStringLiteral("OS_DESCRIPTION"), QStringLiteral("Opportunity Status Description"),
            QStringLiteral("dtString"));
  DictField(s, QStringLiteral("OS_TYPE"), QStringLiteral("Opportunity Status Type"), QStringLiteral("dtInteger"));
  DictField(s, QStringLiteral("OS_ACTIVE"), QStringLiteral("Opportunity Status Active"), QStringLiteral("dtInteger"));
  DictField(s, QStringLiteral("OS_ORDER"), QStringLiteral("Opportunity Status Order"), QStringLiteral("dtInteger"));
  DictJoin(o, s, QStringLiteral("OO_OS_KEY"), QStringLiteral("OS_KEY"));
}

// Saves through the data filler, so the key of the row is not chosen here. An empty name makes no
// row, which lets callers pass option values and status texts without checking them first.
void TQVDBOppStatus::MakeStatus(const QString &aName, int aOptionCode, bool aActive, int aOrder)
{
  if (aName.isEmpty() || fErrorFlag)
    return;
  // The first caller to bring a name wins: a later call leaves the stored type, active flag and
  // order as they are. This is why active statuses from the options must be made before inactive
  // ones from opportunities.
  if (AnyRow(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS where OS_DESCRIPTION = ") +
             SQLQuotedStr(aName)))
    return;
  TQVOppStatus status;
  status.SetName(aName);
  // Code 102 gives the initial type, 103 the completed type, and any other code, such as the 100
  // passed for ordinary names, the normal type.
  status.SetStatusType(aOptionCode == 102 ? ostInitial : aOptionCode == 103 ? ostCompleted : ostNormal);
  status.SetActive(aActive);
  if (aOrder >= 0)
    status.SetOrder(aOrder);
  // The name outranks the option code. A name listed under code 100 that is also the value of 102
  // must become initial on this first save, because the later call with code 102 finds the row and
  // returns. If 102 and 103 hold the same name, initial wins.
  if (aName == fInitialName)
    status.SetStatusType(ostInitial);
  else if (aName == fCompletedName)
    status.SetStatusType(ostCompleted);
  if (!fDataFiller->SaveItem(&status))
    Fail(QStringLiteral("QV_OPPORTUNITY_STATUS ") + aName, status.ExecError());
}

// Runs only on a live database whose status table is empty, so a second run does not bring back
// options whose statuses have been changed since. Example: code 100 lists Open and Won, 102 holds
// Open and 103 holds Won. Open is saved as initial with order 0 and Won as completed with order 1;
// the two closing calls find both names and add nothing.
void TQVDBOppStatus::MigrateStatusOptions()
{
  if (fErrorFlag || !Live() || !ColumnIsEmpty(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY")))
    return;
  // Gives the value with the lowest OP_KEY for a code. A failed query and a missing option both
  // give an empty string, which MakeStatus later skips, so neither stops the step.
  auto valueOf = [this](int aCode) {
    auto a = fADOCon->ExecuteSQLRetryable(QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = ") +
                                          QString::number(aCode) + QStringLiteral(" order by OP_KEY"));
    TQVQuery *ds = a->DataSet();
    return a->ExecSuccess && ds && ds->First() ? ds->Field(0).AsString() : QString();
  };
  // Both names must be known before the loop, since MakeStatus compares every listed name with
  // them to choose its type.
  fInitialName = valueOf(102);
  fCompletedName = valueOf(103);
  auto list = fADOCon->ExecuteSQLRetryable(QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = 100 "
                                                          "order by OP_KEY"));
  TQVQuery *ds = list->DataSet();
  if (!list->ExecSuccess || !ds) {
    Fail(QStringLiteral("select OP_VALUE from QV_OPTIONS"), list->ExecErrors);
    return;
  }
  int order = 0;
  for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next())
    MakeStatus(ds->Field(0).AsString(), 100, true, order++);
  // These calls matter only when the initial or completed name is absent from the list under code
  // 100; the name then follows the listed ones in order.
  MakeStatus(fInitialName, 102, true, order++);
  MakeStatus(fCompletedName, 103, true, order++);
}

// Catches texts that are in use on opportunities but were never, or are no longer, among the
// options. They are saved as inactive, and order 10000 puts them behind the migrated statuses,
// which count up from 0. Without these rows LinkOpportunities would find no match for such texts.
void TQVDBOppStatus::AddStatusesOfOpportunities()
{
  if (fErrorFlag || !Live())
    return;
  auto a = fADOCon->ExecuteSQLRetryable(QStringLiteral("select distinct OO_STATUS from QV_OPPORTUNITIES"));
  TQVQuery *ds = a->DataSet();
  if (!a->ExecSuccess || !ds) {
    Fail(QStringLiteral("select distinct OO_STATUS from QV_OPPORTUNITIES"), a->ExecErrors);
    return;
  }
  // Compared with "=": a status text holding "%" or "_" is a name, not a
  // pattern.
  for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next())
    MakeStatus(ds->Field(0).AsString(), 100, false, 10000);
}

// Must follow the two methods that make statuses, because it reads the whole list once and matches
// against that copy.
void TQVDBOppStatus::LinkOpportunities()
{
  if (fErrorFlag || !Live())
    return;
  TQVOppStatusList statuses;
  if (!fDataFiller->FillOppStatusList(&statuses)) {
    Fail(QStringLiteral("QV_OPPORTUNITY_STATUS"), statuses.ExecError());
    return;
  }
  // Only opportunities with neither a status key nor a change date are taken, so links made by an
  // earlier run, or set since, are not overwritten.
  const QString select = QStringLiteral("select OO_KEY, OO_NA_KEY, OO_OS_KEY, OO_STATUS, OO_STATUS_CHANGED, "
                                        "OO_MODIFIED_DATE, OO_CONTROL from QV_OPPORTUNITIES where OO_OS_KEY is null "
                                        "and OO_STATUS_CHANGED is null");
  auto a = fADOCon->ExecuteSQLRetryable(select);
  TQVQuery *ds = a->DataSet();
  if (!a->ExecSuccess || !ds) {
    Fail(select, a->ExecErrors);
    return;
  }
  if (fUseProgressBarScreen)
    SetTask(tr("Updating Opportunities"));
  const int total = ds->RecordCount();
  int done = 0;
  for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next()) {
    const QString name = ds->FieldByName(QStringLiteral("OO_STATUS")).AsString();
    TQVOppStatus *found = nullptr;
    // The first status whose name matches wins, case ignored: an opportunity marked "pending" is
    // linked to "Pending". The pointer belongs to the list and is valid only while the list lives.
    // An empty text matches nothing and leaves the opportunity without a link.
    for (int i = 0; i < statuses.Count() && !found; ++i) {
      auto *s = static_cast<TQVOppStatus *>(statuses.GetiItem(i));
      if (!name.isEmpty() && s->Name().compare(name, Qt::CaseInsensitive) == 0)
        found = s;
    }
    if (found) {
      const TQVField modified = ds->FieldByName(QStringLiteral("OO_MODIFIED_DATE"));
      // The old data has no date for the status change, so the date of last modification stands in
      // for it. A null modification date is written as NULL rather than as an invented date.
      Run(QStringLiteral("update QV_OPPORTUNITIES set OO_OS_KEY = ") + QString::number(found->DBKey()) +
          QStringLiteral(", OO_STATUS_CHANGED = ") +
          (modified.IsNull() ? QStringLiteral("NULL") : SQLDateTimeLiteral(ProviderType(), modified.AsDateTime())) +
          QStringLiteral(" where OO_KEY = ") + QString::number(ds->FieldByName(QStringLiteral("OO_KEY")).AsLargeInt()));
    }
    if (fUseProgressBarScreen)
      ShowProgressPercent(++done, total);
  }
}

// A fallback for a table that is still empty: on a live database one existing status, migrated or
// entered by a user, is enough to hold back all five defaults. When a script is written that test
// cannot be made, so the defaults are written out.
void TQVDBOppStatus::AddDefaultStatuses()
{
  if (fRemoteDB || fErrorFlag)
    return;
  if (Live() && AnyRow(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS")))
    return;
  struct Def
  {
    const char *Name;
    TQVOppStatusType Type;
  };
  // The names are only marked for translation here, and tr turns them into the current language
  // when the rows are made. Their position in the array becomes OS_ORDER, so moving an entry
  // changes the order of the statuses.
  static const Def defaults[] = {
      {QT_TRANSLATE_NOOP("TQVDBOppStatus", "Not Updated"), ostInitial},
      {QT_TRANSLATE_NOOP("TQVDBOppStatus", "Pending"), ostNormal},
      {QT_TRANSLATE_NOOP("TQVDBOppStatus", "Qualified"), ostNormal},
      {QT_TRANSLATE_NOOP("TQVDBOppStatus", "Completed"), ostCompleted},
      {QT_TRANSLATE_NOOP("TQVDBOppStatus", "Not Qualified"), ostNormal},
  };
  int order = 0;
  if (!Live()) {
    // A script has no table to take keys from: the new table's rows are
    // numbered from 1.
    for (const Def &d : defaults) {
      // Key and order run one apart: "Not Updated" gets key 1 and order 0, "Not Qualified" key 5
      // and order 4. The constant 1 between type and order is the active flag.
      Run(QStringLiteral("insert into QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, "
                         "OS_CONTROL, OS_TIMESTAMP) values (") +
          QString::number(order + 1) + QStringLiteral(", ") + SQLQuotedStr(tr(d.Name)) + QStringLiteral(", ") +
          QString::number(int(d.Type)) + QStringLiteral(", 1, ") + QString::number(order) + QStringLiteral(", ") +
          SQLQuotedStr(TQVGUID::GenerateControl()) + QStringLiteral(", ") + SQLCurrentTimestamp(ProviderType()) +
          QLatin1Char(')'));
      ++order;
    }
    return;
  }
  for (const Def &d : defaults) {
    if (fErrorFlag)
      return;
    TQVOppStatus status;
    status.SetName(tr(d.Name));
    status.SetStatusType(d.Type);
    status.SetActive(true);
    status.SetOrder(order++);
    if (!fDataFiller->SaveItem(&status))
      Fail(QStringLiteral("QV_OPPORTUNITY_STATUS ") + status.Name(), status.ExecError());
  }
}

// The schema calls come first because the data work writes to the new table and columns. Within
// the data work the order also counts: opportunity texts saved before the options would fill the
// table, and MigrateStatusOptions would then skip the options altogether.
QString TQVDBOppStatus::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  BeginStep(aNewDB, aUseProgressBarScreen, aNewDB ? 5 : 11);
  fSchemaAdded = HasTable(QStringLiteral("QV_OPPORTUNITY_STATUS")) &&
                 HasColumn(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_OS_KEY"));

  SetTask(tr("Adding Tables and Views"));
  fCreatedOppStatus = !HasTable(QStringLiteral("QV_OPPORTUNITY_STATUS"));
  DefineTables();
  DefineKeys(true);
  RunModel();
  SetTask(tr("Add new columns"));
  AddColumn(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_OS_KEY"), ftInteger, 0,
            QStringLiteral("FK_OPP_OPP_STATUS"), QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"));
  AddColumn(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_STATUS_CHANGED"), ftDateTime);
  SetTask(tr("Updating constraints"));
  // New databases get the status key of opportunities as well.
  DefineOpportunityKey();
  RunModelConstraints();

  BeginData();
  SetTask(tr("Adding Filter Field Information"));
  AddOppFilterField(QStringLiteral("OO_STATUS_CHANGED"), QStringLiteral("DATE"),
                    tr("Opportunity Status Changed Date"));
  SetTask(tr("Updating Data Dictionary"));
  WriteDataDictionary();
  if (!fNewDB) {
    SetTask(tr("Updating Filter Field Information"));
    // Existing filter entries on the old text column are turned into entries on the status
    // description. Only name and type change, so the other columns of those rows keep their
    // values.
    Run(QStringLiteral("UPDATE QV_OPPORTUNITY_FILTER_FIELD SET OU_FIELD_NAME = 'OS_DESCRIPTION', OU_FIELD_TYPE = "
                       "'STRING' WHERE OU_FIELD_NAME = 'OO_STATUS'"));
    AddOppFilterField(QStringLiteral("OS_DESCRIPTION"), QStringLiteral("STRING"), tr("Opportunity Status"));
    SetTask(tr("Migrating Opportunity Status List"));
    MigrateStatusOptions();
    SetTask(tr("Retrieve Statuses from Opportunities"));
    AddStatusesOfOpportunities();
    SetTask(tr("Updating Opportunity Information"));
    LinkOpportunities();
  }
  // Comes last so that an upgraded database with statuses of its own is not given the defaults
  // too. A new database reaches this call straight from the dictionary.
  AddDefaultStatuses();
  EndData();
  return FinishStep(tr("Adding the opportunity statuses to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}
