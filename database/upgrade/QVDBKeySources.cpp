/*
 * Compares a fixed list of tables and key columns with the database's catalogue and makes a key
 * source for those tables that exist without one. Due and UpdateDB go through the same two checks
 * on a live database, EngineKeepsSources and then ReadCatalog, so a completed run leaves nothing
 * due. UpdateDB seeds a new source from the highest key stored, while RaiseAll creates nothing
 * itself and works through the connection's own key calls.
 */
#include "QVDBKeySources.h"

#include "QVDBAccess.h"
#include "QVKeySource.h"

#include <QSet>

namespace {

// Names are written in capitals because they are looked up in sets that firstColumn fills with
// upper-cased names, and QSet compares case-sensitively. A table left out of this list gets no
// source from this step and is not visited by RaiseAll.
constexpr TQVKeyColumnDef kKeyColumns[] = {
    {"QV_NAME", "NA_KEY"},
    {"QV_NAME_LINK", "NL_KEY"},
    {"QV_PHONE", "PH_KEY"},
    {"QV_ADDRESS", "AD_KEY"},
    {"QV_EMAIL", "EM_KEY"},
    {"QV_PRIMARY", "PR_KEY"},
    {"QV_HISTORY", "HI_KEY"},
    {"QV_NOTE", "NO_KEY"},
    {"QV_EVENT", "EV_KEY"},
    {"QV_NAME_EVENT", "NE_KEY"},
    {"QV_PDATA", "PD_KEY"},
    {"QV_GROUPS", "GR_KEY"},
    {"QV_GROUP_NAME", "VZ_KEY"},
    {"QV_CALLLIST_NAME", "CL_KEY"},
    {"QV_PID", "PI_KEY"},
    {"QV_PTAB", "PT_KEY"},
    {"QV_PTAB_PID", "PP_KEY"},
    {"QV_OPTIONS", "OP_KEY"},
    {"QV_TYPES", "TY_KEY"},
    {"QV_APP_LAUNCHER", "AL_KEY"},
    {"QV_CSA", "CS_KEY"},
    {"QV_FILTER", "FI_KEY"},
    {"QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_FILTER_DETAIL", "FD_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FP_KEY"},
    {"QV_FILTER_FIELD", "FF_KEY"},
    {"QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_HISTORY", "OH_KEY"},
    {"QV_OPPORTUNITY_EVENT", "OE_KEY"},
    {"QV_OPPORTUNITY_PDATA", "RD_KEY"},
    {"QV_OPPORTUNITY_RULES", "OR_KEY"},
    {"QV_OPPORTUNITY_STATUS", "OS_KEY"},
    {"QV_OPPORTUNITY_TYPE", "OY_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PL_KEY"},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_KEY"},
    {"QV_OPPORTUNITY_FILTER_FIELD", "OU_KEY"},
    {"QV_EMAILTEMPLATE", "ET_KEY"},
    {"QV_ETFOLDERS", "EF_KEY"},
    {"QV_SECURITY", "SE_KEY"},
    {"QV_LDAP", "LD_KEY"},
    {"QV_IV_INVOICE", "IIN_KEY"},
    {"QV_IV_ENTRY", "IEN_KEY"},
    {"QV_IV_LICENSE_HEADER", "ILH_KEY"},
    {"QV_IV_LICENSE_DETAIL", "ILD_KEY"},
    {"QV_IV_PRODUCT", "IPR_KEY"},
    {"QV_IV_PRODUCT_FAMILY", "IPF_KEY"},
};

// Collects the first column of a query's rows in capitals, so that PostgreSQL's lower-case
// catalogue names match the list. aOk is set only on failure and never back to true, so one flag
// can cover several calls; the caller starts it as true. An empty result counts as success.
QSet<QString> firstColumn(TQVADOConnection *aADOCon, const QString &aSQL, bool &aOk)
{
  QSet<QString> out;
  auto action = aADOCon->ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds) {
    aOk = false;
    return out;
  }
  for (bool more = ds->First(); more; more = ds->Next())
    out.insert(ds->Field(0).AsString().toUpper());
  return out;
}

} // namespace

std::span<const TQVKeyColumnDef> TQVDBKeySources::Definitions()
{
  return kKeyColumns;
}

bool TQVDBKeySources::EngineKeepsSources(TQVADOConnection *aADOCon)
{
  if (!aADOCon || !aADOCon->Connected())
    return false;
  switch (aADOCon->ProviderType()) {
  case ptPostgreSQL:
  case ptSQLite:
    return true;
  case ptMySQL: {
    // MySQL has no sequences; MariaDB has them from 10.3.
    auto action = aADOCon->ExecuteSQL(QStringLiteral("SELECT VERSION()"));
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds || !ds->First())
      return false;
    const QString version = ds->Field(0).AsString();
    if (!version.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
      return false;
    // For example, 10.6.12-MariaDB-log is cut at the first hyphen to 10.6.12 and gives major 10
    // and minor 6, which passes; 10.2.44 fails on the minor number, and 11.0 passes on the major
    // alone. A part that is absent or not a number counts as 0.
    const QStringList parts = version.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
    return major > 10 || (major == 10 && minor >= 3);
  }
  default:
    return false;
  }
}

// Uses the connection unchecked, so EngineKeepsSources has to have accepted it first. On false the
// sets may be only partly filled and must not be relied on.
bool TQVDBKeySources::ReadCatalog(TQVADOConnection *aADOCon, QSet<QString> &aTables, QSet<QString> &aSources)
{
  bool ok = true;
  switch (aADOCon->ProviderType()) {
  case ptPostgreSQL:
    aTables = firstColumn(aADOCon,
                          QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                         "current_schema() AND table_type = 'BASE TABLE'"),
                          ok);
    aSources = firstColumn(aADOCon,
                           QStringLiteral("SELECT sequence_name FROM information_schema.sequences WHERE "
                                          "sequence_schema = current_schema()"),
                           ok);
    break;
  case ptMySQL:
    aTables = firstColumn(aADOCon,
                          QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_TYPE = 'BASE TABLE'"),
                          ok);
    aSources = firstColumn(aADOCon,
                           QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND TABLE_TYPE = 'SEQUENCE'"),
                           ok);
    break;
  case ptSQLite:
    aTables = firstColumn(aADOCon, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), ok);
    // Before the first run SQLite has no key table; the sources then stay empty, which is no
    // error, and every listed table present counts as lacking one.
    if (ok && aTables.contains(TQVKeySource::KeyTable()))
      aSources = firstColumn(aADOCon, QStringLiteral("SELECT KY_TABLE FROM ") + TQVKeySource::KeyTable(), ok);
    break;
  default:
    return false;
  }
  return ok;
}

bool TQVDBKeySources::Due(TQVADOConnection *aADOCon)
{
  if (!EngineKeepsSources(aADOCon))
    return false;
  QSet<QString> tables, sources;
  if (!ReadCatalog(aADOCon, tables, sources))
    return false;
  const bool sqlite = aADOCon->ProviderType() == ptSQLite;
  for (const TQVKeyColumnDef &d : kKeyColumns) {
    const QString table = QString::fromLatin1(d.Table);
    // The key table on SQLite records the table's own name, whereas the sequences go by the name
    // SequenceName derives from it.
    if (tables.contains(table) && !sources.contains(sqlite ? table : TQVKeySource::SequenceName(table)))
      return true;
  }
  return false;
}

QString TQVDBKeySources::UpdateDB()
{
  BeginStep();
  SetProgressMax(1);
  SetTask(tr("Adding the key sources of new rows"));
  const TADOProviderType provider = ProviderType();
  const bool live = Live();
  // Without a live connection there is no server to ask, so the provider alone decides, and the
  // empty sets are bypassed below: a source is written for every table in the list.
  const bool keeps = live ? EngineKeepsSources(fADOCon) : TQVKeySource::Supported(provider);
  QSet<QString> tables, sources;
  if (keeps && (!live || ReadCatalog(fADOCon, tables, sources))) {
    if (provider == ptSQLite && (!live || !tables.contains(TQVKeySource::KeyTable())))
      Run(QStringLiteral("CREATE TABLE %1 (KY_TABLE VARCHAR(64) NOT NULL PRIMARY KEY, KY_NEXT INTEGER NOT NULL)")
              .arg(TQVKeySource::KeyTable()));
    for (const TQVKeyColumnDef &d : kKeyColumns) {
      const QString table = QString::fromLatin1(d.Table);
      const QString column = QString::fromLatin1(d.Column);
      const QString sequence = TQVKeySource::SequenceName(table);
      if (live && (!tables.contains(table) || sources.contains(provider == ptSQLite ? table : sequence)))
        continue;
      // Each source starts above the keys already there.
      switch (provider) {
      case ptPostgreSQL:
        // One draw advances the sequence by kBlockSize, and the upper limit is the largest signed
        // 32-bit integer.
        Run(QStringLiteral("CREATE SEQUENCE %1 INCREMENT BY %2 MINVALUE 1 MAXVALUE 2147483647 NO CYCLE")
                .arg(sequence)
                .arg(TQVKeySource::kBlockSize));
        // With false as its last argument, setval makes the next draw return the given number
        // itself: a highest key of 41 gives 42, and an empty table gives 1.
        Run(QStringLiteral("SELECT setval('%1', COALESCE(MAX(%2), 0) + 1, false) FROM %3").arg(sequence, column, table));
        break;
      case ptMySQL:
        // MariaDB's sequence takes its start as a number only.
        Run(QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3 MINVALUE 1 MAXVALUE 2147483647 NOCYCLE")
                .arg(sequence)
                .arg(ScalarInt(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table), 0) + 1)
                .arg(TQVKeySource::kBlockSize));
        break;
      case ptSQLite:
        Run(QStringLiteral("INSERT INTO %1 (KY_TABLE, KY_NEXT) SELECT '%2', COALESCE(MAX(%3), 0) + 1 FROM %2")
                .arg(TQVKeySource::KeyTable(), table, column));
        break;
      default:
        break;
      }
    }
  }
  return FinishStep(tr("Adding the key sources of new rows was unsuccessful.  Please check appropriate log files "
                       "for more information."));
}

// A table for which NewKey returns no positive key is skipped, and the loop goes on to the next
// one.
void TQVDBKeySources::RaiseAll(TQVADOConnection *aADOCon)
{
  for (const TQVKeyColumnDef &d : Definitions()) {
    const QString table = QLatin1String(d.Table);
    QString error;
    // Taking a key reads the table's source; telling it the key is taken
    // drops that block and moves the source above the table's keys.
    if (aADOCon->NewKey(table, error) > 0)
      aADOCon->KeyTaken(table, QLatin1String(d.Column), 0);
  }
}
