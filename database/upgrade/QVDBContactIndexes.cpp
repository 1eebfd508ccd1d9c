#include "QVDBContactIndexes.h"

#include "QVDBAccess.h"
#include "QVSQL.h"
#include "QVSchemaInfo.h"

#include <vector>

namespace {

// The company link is read from both ends (a contact's company, a
// company's people), each end carrying the other so that the link row is
// never read; IX_NAME_LINK_SUB is the name the grid's own creation gives
// the first. A contact's primaries are read by contact and type, its
// history by contact in date order.
constexpr TQVContactIndexDef kIndexes[] = {
    // A remote copy's rows are found in the master by their control value
    // when it syncs up, one look-up per row; a contact's and a note's have
    // their indexes from the base objects.
    {"IX_PHONE_CONTROL", "QV_PHONE", "PH_CONTROL"},
    {"IX_ADDRESS_CONTROL", "QV_ADDRESS", "AD_CONTROL"},
    {"IX_HISTORY_CONTROL", "QV_HISTORY", "HI_CONTROL"},
    {"IX_PDATA_CONTROL", "QV_PDATA", "PD_CONTROL"},
    {"IX_GROUP_NAME_CONTROL", "QV_GROUP_NAME", "VZ_CONTROL"},
    {"IX_GROUPS_CONTROL", "QV_GROUPS", "GR_CONTROL"},
    {"IX_EVENT_CONTROL", "QV_EVENT", "EV_CONTROL"},
    {"IX_NAME_EVENT_CONTROL", "QV_NAME_EVENT", "NE_CONTROL"},
    {"IX_CALLLIST_NAME_CONTROL", "QV_CALLLIST_NAME", "CL_CONTROL"},
    {"IX_PRIMARY_CONTROL", "QV_PRIMARY", "PR_CONTROL"},
    {"IX_OPPORTUNITY_CONTROL", "QV_OPPORTUNITIES", "OO_CONTROL"},
    {"IX_OPP_HISTORY_CONTROL", "QV_OPPORTUNITY_HISTORY", "OH_CONTROL"},
    {"IX_OPP_EVENT_CONTROL", "QV_OPPORTUNITY_EVENT", "OE_CONTROL"},
    {"IX_OPP_PDATA_CONTROL", "QV_OPPORTUNITY_PDATA", "RD_CONTROL"},
    {"IX_PHONE_NAME", "QV_PHONE", "PH_NA_KEY", false},
    {"IX_ADDRESS_NAME", "QV_ADDRESS", "AD_NA_KEY", false},
    {"IX_EMAIL_NAME", "QV_EMAIL", "EM_NA_KEY"},
    {"IX_PRIMARY_NAME", "QV_PRIMARY", "PR_NA_KEY, PR_TYPE"},
    {"IX_HISTORY_NAME", "QV_HISTORY", "HI_NA_KEY, HI_DATE"},
    {"IX_HISTORY_NOTE", "QV_HISTORY", "HI_NO_KEY"},
    {"IX_NAME_LINK_SUB", "QV_NAME_LINK", "NL_NA_SUB_KEY, NL_NA_KEY"},
    {"IX_NAME_LINK_NAME", "QV_NAME_LINK", "NL_NA_KEY, NL_NA_SUB_KEY"},
    {"IX_NAME_EVENT_NAME", "QV_NAME_EVENT", "NE_NA_KEY"},
    {"IX_NAME_EVENT_EVENT", "QV_NAME_EVENT", "NE_EV_KEY"},
    {"IX_PDATA_NAME", "QV_PDATA", "PD_NA_KEY, PD_PI_KEY"},
    {"IX_PDATA_PID", "QV_PDATA", "PD_PI_KEY"},
    {"IX_GROUP_NAME_NAME", "QV_GROUP_NAME", "VZ_NA_KEY"},
    {"IX_CALLLIST_NAME_NAME", "QV_CALLLIST_NAME", "CL_NA_KEY"},
    {"IX_CALLLIST_NAME_GROUP", "QV_CALLLIST_NAME", "CL_GR_KEY"},
    {"IX_CALLLIST_NAME_HISTORY", "QV_CALLLIST_NAME", "CL_HI_KEY"},
    {"IX_OPPORTUNITY_NAME", "QV_OPPORTUNITIES", "OO_NA_KEY"},
    {"IX_OPP_HISTORY_OPP", "QV_OPPORTUNITY_HISTORY", "OH_OO_KEY"},
    {"IX_OPP_HISTORY_NOTE", "QV_OPPORTUNITY_HISTORY", "OH_NO_KEY"},
    {"IX_OPP_EVENT_OPP", "QV_OPPORTUNITY_EVENT", "OE_OO_KEY"},
    {"IX_OPP_PDATA_OPP", "QV_OPPORTUNITY_PDATA", "RD_OO_KEY"},
    // Filing an e-mail first asks whether its message id was filed before.
    {"IX_HISTORY_MSGINFO", "QV_HISTORY", "HI_MSGINFO"},
    {"IX_OPP_HISTORY_MSGINFO", "QV_OPPORTUNITY_HISTORY", "OH_MSGINFO"},
};

bool wanted(const TQVContactIndexDef &aDef, TADOProviderType aProvider)
{
  return aDef.OnOracle || aProvider != ptOracle;
}

// The search panels compare upper-cased names (TQVSQL::CaseFreeLike):
// SQLite reads these for the equality and range it writes, PostgreSQL's
// pattern operator class for LIKE itself.
constexpr TQVContactIndexDef kSQLiteSearchIndexes[] = {
    {"IX_NAME_LNAME_UP", "QV_NAME", "UPPER(NA_LNAME)"},
    {"IX_NAME_FNAME_UP", "QV_NAME", "UPPER(NA_FNAME)"},
};
constexpr TQVContactIndexDef kPostgreSQLSearchIndexes[] = {
    {"IX_NAME_LNAME_UP", "QV_NAME", "UPPER(NA_LNAME) text_pattern_ops"},
    {"IX_NAME_FNAME_UP", "QV_NAME", "UPPER(NA_FNAME) text_pattern_ops"},
};
// MariaDB matches no expression against an index: its search indexes are
// on generated columns, which the search names (TQVSQL::CaseFreeLike).
constexpr TQVContactIndexDef kMySQLSearchIndexes[] = {
    {"IX_NAME_LNAME_UP", "QV_NAME", "NA_LNAME_UP"},
    {"IX_NAME_FNAME_UP", "QV_NAME", "NA_FNAME_UP"},
};
constexpr TQVDBContactIndexes::TSearchColumn kMySQLSearchColumns[] = {
    {"NA_LNAME_UP", "NA_LNAME", "CO_LNAME_UP", "CO_LNAME"},
    {"NA_FNAME_UP", "NA_FNAME", "CO_FNAME_UP", "CO_FNAME"},
};

// The importer's and the sync's duplicate check compares the upper-cased
// e-mail address and street with the incoming contact's; without these it
// reads the whole address table for every row imported. MariaDB cannot
// index an expression.
constexpr TQVContactIndexDef kDuplicateIndexes[] = {
    {"IX_ADDRESS_EMAIL_UP", "QV_ADDRESS", "UPPER(AD_EMAIL)"},
    {"IX_ADDRESS_ADDR_UP", "QV_ADDRESS", "UPPER(AD_ADDR)"},
};

// MariaDB indexes a generated copy of the upper-cased column instead: a
// virtual column (nothing stored) that is invisible, so that "SELECT *"
// and INSERTs without a column list never see it. Its collation is the
// one the duplicate check compares in, so that the comparison can use the
// index.
struct TUpperCasedCopy
{
  const char *Table;
  const char *Column;
  const char *Source;
  int Size;
};
constexpr TUpperCasedCopy kUpperCasedCopies[] = {
    {"QV_ADDRESS", "AD_EMAIL_UP", "AD_EMAIL", 254},
    {"QV_ADDRESS", "AD_ADDR_UP", "AD_ADDR", 254},
};
constexpr TQVContactIndexDef kMariaDBDuplicateIndexes[] = {
    {"IX_ADDRESS_EMAIL_UP", "QV_ADDRESS", "AD_EMAIL_UP"},
    {"IX_ADDRESS_ADDR_UP", "QV_ADDRESS", "AD_ADDR_UP"},
};

const TUpperCasedCopy *upperCasedCopy(const QString &aColumn)
{
  for (const TUpperCasedCopy &c : kUpperCasedCopies)
    if (aColumn.compare(QLatin1String(c.Source), Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

// Every index of the step on the provider.
std::vector<TQVContactIndexDef> indexesFor(TADOProviderType aProvider)
{
  std::vector<TQVContactIndexDef> out;
  for (const TQVContactIndexDef &x : kIndexes)
    if (wanted(x, aProvider))
      out.push_back(x);
  const std::span<const TQVContactIndexDef> search = TQVDBContactIndexes::SearchDefinitions(aProvider);
  out.insert(out.end(), search.begin(), search.end());
  const std::span<const TQVContactIndexDef> duplicates = TQVDBContactIndexes::DuplicateDefinitions(aProvider);
  out.insert(out.end(), duplicates.begin(), duplicates.end());
  return out;
}

} // namespace

std::span<const TQVContactIndexDef> TQVDBContactIndexes::Definitions()
{
  return kIndexes;
}

std::span<const TQVContactIndexDef> TQVDBContactIndexes::SearchDefinitions(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
    return kSQLiteSearchIndexes;
  case ptPostgreSQL:
    return kPostgreSQLSearchIndexes;
  case ptMySQL:
    return kMySQLSearchIndexes;
  default:
    return {};
  }
}

std::span<const TQVContactIndexDef> TQVDBContactIndexes::DuplicateDefinitions(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
  case ptPostgreSQL:
    return kDuplicateIndexes;
  case ptMySQL:
    return kMariaDBDuplicateIndexes;
  default:
    return {};
  }
}

bool TQVDBContactIndexes::KeepsUpperCasedCopies(TQVADOConnection *aADOCon)
{
  if (!aADOCon || aADOCon->ProviderType() != ptMySQL)
    return false;
  const TQVSchemaInfo info(aADOCon);
  for (const TUpperCasedCopy &c : kUpperCasedCopies)
    if (!info.ColumnExists(QString::fromLatin1(c.Table), QString::fromLatin1(c.Column)).value_or(false))
      return false;
  return true;
}

QString TQVDBContactIndexes::UpperCasedTerm(TADOProviderType aProvider, bool aCopies, const QString &aColumn)
{
  if (aCopies && aProvider == ptMySQL)
    if (const TUpperCasedCopy *c = upperCasedCopy(aColumn))
      return QString::fromLatin1(c->Column);
  return TQVSQL::UpperText(aProvider, aColumn);
}

std::span<const TQVDBContactIndexes::TSearchColumn> TQVDBContactIndexes::SearchColumns(TADOProviderType aProvider)
{
  if (aProvider == ptMySQL)
    return kMySQLSearchColumns;
  return {};
}

bool TQVDBContactIndexes::NoteSearchColumns(TQVADOConnection *aADOCon)
{
  const std::span<const TSearchColumn> columns = SearchColumns(aADOCon ? aADOCon->ProviderType() : ptUnknownProvider);
  bool all = !columns.empty();
  if (all) {
    const TQVSchemaInfo info(aADOCon);
    for (const TSearchColumn &c : columns)
      all = all && info.ColumnExists(QStringLiteral("QV_CONTACT"), QLatin1String(c.ViewColumn)).value_or(false);
  }
  TQVSQL::SetSearchColumnsInView(all);
  return all;
}

QString TQVDBContactIndexes::SearchColumnSQL(const TSearchColumn &aColumn)
{
  // Upper-cased exactly as the search's own upper(), and compared in the
  // collation the search compares in, so that the index serves its LIKE
  // and finds the same contacts. A virtual column takes no room in the
  // rows; its index holds the values. Invisible, so that "SELECT *" and the
  // copies of contacts to other databases (which have no such column) never
  // see it; the view names it.
  return QStringLiteral("ALTER TABLE QV_NAME ADD %1 VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin "
                        "AS (UPPER(%2)) VIRTUAL INVISIBLE")
      .arg(QLatin1String(aColumn.Column), QLatin1String(aColumn.Source));
}

bool TQVDBContactIndexes::Due(TQVADOConnection *aADOCon)
{
  const TQVSchemaInfo info(aADOCon);
  // Where the catalogue cannot be read the step cannot tell what is
  // missing, and making an index twice fails: it is left to a script.
  if (!info.Known())
    return false;
  for (const TQVContactIndexDef &x : indexesFor(aADOCon->ProviderType())) {
    const QString table = QString::fromLatin1(x.Table);
    if (info.TableExists(table).value_or(false) &&
        !info.IndexExists(table, QString::fromLatin1(x.Name)).value_or(true))
      return true;
  }
  if (aADOCon->ProviderType() == ptMySQL)
    for (const TUpperCasedCopy &c : kUpperCasedCopies) {
      const QString table = QString::fromLatin1(c.Table);
      if (info.TableExists(table).value_or(false) &&
          !info.ColumnExists(table, QString::fromLatin1(c.Column)).value_or(true))
        return true;
    }
  for (const TSearchColumn &c : SearchColumns(aADOCon->ProviderType()))
    if (info.TableExists(QStringLiteral("QV_NAME")).value_or(false) &&
        !info.ColumnExists(QStringLiteral("QV_CONTACT"), QLatin1String(c.ViewColumn)).value_or(true))
      return true;
  return false;
}

QString TQVDBContactIndexes::UpdateDB()
{
  BeginStep();
  SetProgressMax(1);
  SetTask(tr("Adding the indexes of contact links"));
  // The copies the MariaDB indexes are made on come first.
  if (ProviderType() == ptMySQL)
    for (const TUpperCasedCopy &c : kUpperCasedCopies) {
      const QString table = QString::fromLatin1(c.Table);
      const QString column = QString::fromLatin1(c.Column);
      if (Live() && (!HasTable(table) || HasColumn(table, column)))
        continue;
      Run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3) CHARACTER SET utf8mb4 COLLATE %4 AS (UPPER(%5)) "
                         "VIRTUAL INVISIBLE")
              .arg(table, column)
              .arg(c.Size)
              .arg(TQVSQL::ExactCollate(ptMySQL).section(QLatin1Char(' '), -1), QString::fromLatin1(c.Source)));
    }
  // The search columns come before the indexes on them, and the contact
  // view is made again to pass them on.
  bool viewDue = false;
  for (const TSearchColumn &c : SearchColumns(ProviderType())) {
    if (Live() && !HasTable(QStringLiteral("QV_NAME")))
      break;
    if (!Live() || !HasColumn(QStringLiteral("QV_NAME"), QLatin1String(c.Column)))
      Run(SearchColumnSQL(c));
    viewDue = viewDue || !Live() || !HasColumn(QStringLiteral("QV_CONTACT"), QLatin1String(c.ViewColumn));
  }
  // The model makes only the indexes the catalogue does not show.
  for (const TQVContactIndexDef &x : indexesFor(ProviderType())) {
    const QString table = QString::fromLatin1(x.Table);
    if (!Live() || HasTable(table))
      DefineIndex(QString::fromLatin1(x.Name), table, QString::fromLatin1(x.Columns));
  }
  RunModel();
  if (viewDue)
    RebuildContactView();
  return FinishStep(tr("Adding the indexes of contact links was unsuccessful.  Please check appropriate log files "
                       "for more information."));
}
