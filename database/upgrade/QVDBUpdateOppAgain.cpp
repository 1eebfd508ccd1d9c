/*
 * Adds the call-list table and, on an upgraded database, reworks several older parts of the
 * schema. UpdateDB first runs the model of tables and keys, then drops old views, adds the type
 * column to opportunity templates and widens the address columns. The data work corrects the
 * report dictionary and moves the types out of the template detail table. Only then is the key on
 * the type column made and the detail table dropped, so this order must be kept.
 */
#include "QVDBUpdateOppAgain.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBAddRO.h"

namespace {
const QString kDetail = QStringLiteral("QV_OPPORTUNITY_TEMPLATE_DETAIL");
// AD_EMAIL too: on PostgreSQL no earlier step could widen it.
const char *const kAddressColumns[] = {"AD_ADDR", "AD_CITY", "AD_STATE", "AD_ZIP", "AD_COUNTRY", "AD_URL", "AD_EMAIL"};
} // namespace

void TQVDBUpdateOppAgain::DefineTables()
{
  DefineTable(QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_KEY int; CL_GR_KEY int; CL_NA_KEY int; "
                                                                 "CL_HI_KEY int N; CL_CONTROL str 36; "
                                                                 "CL_TIMESTAMP dt N"));
}

// Reads fNewDB, so within UpdateDB it must come after BeginStep, which is handed that choice. The
// keys on opportunity events are described only for an upgraded database.
void TQVDBUpdateOppAgain::DefineKeys(bool aForeign)
{
  const QString t = QStringLiteral("QV_CALLLIST_NAME");
  DefinePrimary(t, QStringLiteral("PK_CL_NAME"), QStringLiteral("CL_KEY"));
  if (aForeign) {
    DefineForeign(t, QStringLiteral("FK_CL_NAME_GROUP"), QStringLiteral("CL_GR_KEY"), QStringLiteral("QV_GROUPS"),
                  QStringLiteral("GR_KEY"));
    DefineForeign(t, QStringLiteral("FK_CL_NAME_NAME"), QStringLiteral("CL_NA_KEY"), QStringLiteral("QV_NAME"),
                  QStringLiteral("NA_KEY"));
    DefineForeign(t, QStringLiteral("FK_CL_NAME_HISTORY"), QStringLiteral("CL_HI_KEY"), QStringLiteral("QV_HISTORY"),
                  QStringLiteral("HI_KEY"));
  }
  if (!fNewDB) {
    DefinePrimary(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("PK_OPP_EVENT"), QStringLiteral("OE_KEY"));
    if (aForeign)
      DefineForeign(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("FK_OPP_EVENT_OPP"),
                    QStringLiteral("OE_OO_KEY"), QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"));
  }
}

// Takes the call-list keys only, foreign keys before the primary one. The prefix of the name tells
// DropKey which kind it is, so a new primary key in this list must start with "PK_".
void TQVDBUpdateOppAgain::DropKeys()
{
  for (const char *k : {"FK_CL_NAME_GROUP", "FK_CL_NAME_NAME", "FK_CL_NAME_HISTORY", "PK_CL_NAME"})
    DropKey(QStringLiteral("QV_CALLLIST_NAME"), QString::fromLatin1(k), QLatin1String(k).startsWith(QLatin1String("PK_")));
}

// Removes the template detail table from the report dictionary and records the template's new type
// column and its join in its place.
void TQVDBUpdateOppAgain::UpdateDataDictionary()
{
  const TQVReportTableNames &rb = ReportTableNames();
  const QString detail = SQLQuotedStr(kDetail);
  // Corrects the type of an entry that is already there; where the dictionary has no such field,
  // the update changes no row and adds none.
  auto integerType = [&](const char *aTable, const char *aField) {
    Run(QStringLiteral("update ") + rb.Field + QStringLiteral(" set FE_DATATYPE = 'dtInteger' where FE_TABLENAME = ") +
        SQLQuotedStr(QString::fromLatin1(aTable)) + QStringLiteral(" and FE_FIELDNAME = ") +
        SQLQuotedStr(QString::fromLatin1(aField)));
  };
  Run(QStringLiteral("delete from ") + rb.Table + QStringLiteral(" where TA_TABLENAME = ") + detail);
  integerType("QV_OPPORTUNITY_TEMPLATE", "OT_KEY");
  integerType("QV_OPPORTUNITY_HISTORY_VIEW", "OH_OO_KEY");
  Run(QStringLiteral("delete from ") + rb.Field + QStringLiteral(" where FE_TABLENAME = ") + detail);
  integerType("QV_OPPORTUNITY_TYPE", "OY_KEY");
  DictField(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_OY_KEY"), QStringLiteral("Opportunity Type ID"),
            QStringLiteral("dtInteger"));
  // The detail table may stand on either side of a join, so both sides are cleared.
  Run(QStringLiteral("delete from ") + rb.Join + QStringLiteral(" where JO_TABLENAME1 = ") + detail);
  Run(QStringLiteral("delete from ") + rb.Join + QStringLiteral(" where JO_TABLENAME2 = ") + detail);
  DictJoin(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
           QStringLiteral("OT_OY_KEY"), QStringLiteral("OY_KEY"));
}

// Brings the address columns to 254 characters. A script cannot look at the present lengths, so it
// widens in any case.
void TQVDBUpdateOppAgain::WidenAddress()
{
  const TADOProviderType p = ProviderType();
  const QString table = QStringLiteral("QV_ADDRESS");
  // PostgreSQL changes no column that a view shows: the two address views
  // go first and come back afterwards, and only when a column is short.
  bool needed = !Live();
  if (Live())
    for (const char *c : kAddressColumns) {
      const std::optional<int> len = Catalog().ColumnLength(table, QString::fromLatin1(c));
      // One short column is enough. An unknown length counts as short, while a length of 0 does
      // not: 100 gives true, 254 and 0 give false.
      needed = needed || !len || (*len != 0 && *len < 254);
    }
  if (!needed)
    return;
  const bool views = p == ptPostgreSQL;
  // The views must be gone before the first column is changed.
  if (views) {
    DropView(QStringLiteral("QV_PRIMARY_ADDRESS"));
    DropView(QStringLiteral("QV_PRIMARY_EMAIL"));
  }
  for (const char *c : kAddressColumns)
    WidenColumn(table, QString::fromLatin1(c), 254, true, views);
  if (views) {
    // The view text comes from TQVDBAddRO, so the restored views have the same definition as that
    // class gives. RunModel is needed here because DefineView only describes them, and without it
    // the two views would stay missing.
    for (const char *v : {"QV_PRIMARY_ADDRESS", "QV_PRIMARY_EMAIL"})
      DefineView(QString::fromLatin1(v), TQVDBAddRO::ViewSQL(QString::fromLatin1(v), p));
    RunModel();
  }
}

// Destroys the old link between templates and types, so it may run only after MoveTemplateTypes
// has succeeded. On a live database without the table there is nothing to do, which makes a second
// run harmless.
void TQVDBUpdateOppAgain::RemoveTemplateDetail()
{
  if (Live() && !HasTable(kDetail))
    return;
  if (!Live()) {
    // A script drops the keys by name first, the two foreign keys before the primary one.
    for (const char *k : {"FK_OPP_TEMPLATE_DETAIL_OPP", "FK_OPP_TEMPLATE_DETAIL_TYPE", "PK_OPP_TEMPLATE_DETAIL"})
      Run(QStringLiteral("ALTER TABLE ") + kDetail + QStringLiteral(" drop constraint ") + QString::fromLatin1(k));
  }
  // Its own keys go with the table.
  Run(QStringLiteral("DROP TABLE ") + kDetail);
}

QString TQVDBUpdateOppAgain::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  BeginStep(aNewDB, aUseProgressBarScreen, aNewDB ? 2 : 8);
  SetTask(tr("Processing Information"));
  DefineTables();
  DefineKeys(true);
  RunModel();
  if (!fNewDB) {
    SetTask(tr("Removing old views"));
    DropView(QStringLiteral("QV_PERSON"));
    DropView(QStringLiteral("QV_ORGANIZATION"));
    // These three link views are dropped on Oracle and Jet only.
    if (ProviderType() == ptOracle || ProviderType() == ptJET)
      for (const char *v : {"QV_PLINK", "QV_OLINK", "QV_CLINK"})
        DropView(QString::fromLatin1(v));
    SetTask(tr("Adding new schema"));
    fAddedOTOYKey = !HasColumn(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_OY_KEY"));
    // The column must exist before MoveTemplateTypes can fill it from the detail table.
    AddColumn(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_OY_KEY"), ftInteger, 0,
              QStringLiteral("FK_OPP_TEMPLATE_TYPE"), QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("OY_KEY"));
    SetTask(tr("Updating Address Table"));
    WidenAddress();

    BeginData();
    SetTask(tr("Updating Report Data Dictionary"));
    UpdateDataDictionary();
    SetTask(tr("Updating Opportunity Schema"));
    // Skipped when the detail table has already gone, as after an earlier complete run.
    if (!fErrorFlag && HasTable(kDetail))
      MoveTemplateTypes(kDetail, QStringLiteral("OD_OT_KEY"), QStringLiteral("OD_OY_KEY"));
    EndData();
    // The template's type key, made once the types are in place.
    DefineForeign(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("FK_OPP_TEMPLATE_TYPE"),
                  QStringLiteral("OT_OY_KEY"), QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("OY_KEY"));
    RunModelConstraints();
    SetTask(tr("Cleaning up"));
    // After an error the detail table is kept, since it may still hold types that were not moved.
    if (!fErrorFlag)
      RemoveTemplateDetail();
  }
  return FinishStep(tr("Adding the call list table to the database was unsuccessful.  Please check appropriate "
                       "log files for more information."));
}
