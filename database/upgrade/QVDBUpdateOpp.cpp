/*
 * Adds control values to opportunities and moves filter-property rows from a long-named table to a
 * short-named one. UpdateDB frees the key names held by the old table, creates the new table with
 * those names, then fills the controls and copies the rows. A new database gets only the control
 * column from this step.
 */
#include "QVDBUpdateOpp.h"

namespace {
const QString kOldTable = QStringLiteral("QV_OPPORTUNITY_FILTER_PROPERTY_DETAIL");
const QString kTable = QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL");
} // namespace

void TQVDBUpdateOpp::DefineTables()
{
  DefineTable(kTable, QStringLiteral("OL_KEY int; OL_PI_KEY int; OL_OF_KEY int; OL_OPERATOR str 50"));
}

// These key names are the ones UpdateDB drops from the old table, so a name changed here must be
// changed in that list too.
void TQVDBUpdateOpp::DefineKeys(bool aForeign)
{
  DefinePrimary(kTable, QStringLiteral("PK_OPP_FLTR_PRPRTY_DTL"), QStringLiteral("OL_KEY"));
  if (!aForeign)
    return;
  DefineForeign(kTable, QStringLiteral("FK_OPP_FPDFT"), QStringLiteral("OL_OF_KEY"),
                QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"), QStringLiteral("OF_KEY"));
  DefineForeign(kTable, QStringLiteral("FK_OPP_FLTR_PRPRTY_DTL_PID"), QStringLiteral("OL_PI_KEY"),
                QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"));
}

QString TQVDBUpdateOpp::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  BeginStep(aNewDB, aUseProgressBarScreen, 7);
  SetTask(tr("Creating new fields"));
  AddColumn(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_CONTROL"), ftString, 36);
  if (!fNewDB) {
    SetTask(tr("Creating new tables"));
    if (!HasTable(kTable)) {
      DefineTables();
      fCreatedOppPropDetailTable = true;
    }
    SetTask(tr("Adding constraints"));
    // The older table carries the key names the new one takes.
    const bool oldTable = HasTable(kOldTable);
    if (oldTable) {
      // The foreign keys are listed before the primary key.
      for (const char *key : {"FK_OPP_FPDFT", "FK_OPP_FLTR_PRPRTY_DTL_PID", "PK_OPP_FLTR_PRPRTY_DTL"}) {
        const QString name = QString::fromLatin1(key);
        const bool primary = name.startsWith(QLatin1String("PK_"));
        // If the catalog cannot tell, the key is taken to exist and the drop is tried. MySQL is
        // spared the primary key: it names every primary key PRIMARY, per table, so that name
        // cannot clash.
        if (Catalog().ConstraintExists(kOldTable, name, primary).value_or(true) &&
            !(ProviderType() == ptMySQL && primary))
          Run(QStringLiteral("ALTER TABLE ") + kOldTable +
              (ProviderType() == ptMySQL ? QStringLiteral(" drop foreign key ") : QStringLiteral(" drop constraint ")) +
              name);
      }
    }
    DefineKeys(true);
    SetTask(tr("Processing Information"));
    RunModel();
    SetTask(tr("Updating the Opportunities table"));
    BeginData();
    if (fUseProgressBarScreen)
      SetTask(tr("Updating Opportunities Table"));
    // Only rows without a control value are filled, so existing ones survive a second run.
    FillControls(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"), QStringLiteral("OO_CONTROL"),
                 QStringLiteral("OO_CONTROL is null"));
    if (oldTable) {
      SetTask(tr("Migrating tables"));
      // Needs the new table, which RunModel has made by now.
      CopyRows(kOldTable, kTable);
    }
    EndData();
  }
  return FinishStep(tr("Adding control values to opportunities was unsuccessful.  Please check appropriate log "
                       "files for more information."));
}
