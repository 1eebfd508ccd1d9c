#include "QVDBNameOrder.h"

#include "QVDBAccess.h"
#include "QVGridIndex.h"
#include "QVNameOrder.h"
#include "QVSchemaInfo.h"

namespace {

// The catalogue's one text for the question, or nullopt when it cannot be
// read; an empty text when there is no such object.
std::optional<QString> catalogueText(TQVADOConnection *aADOCon, const QString &aSQL)
{
  auto action = aADOCon->ExecuteSQL(aSQL);
  if (!action->ExecSuccess || !action->DataSet())
    return std::nullopt;
  TQVQuery *ds = action->DataSet();
  if (!ds->First() || ds->Eof())
    return QString();
  return ds->Field(0).AsString();
}

// The grid's display-name index (MariaDB: its generated column) in the
// collation.
std::optional<bool> displayIndexCurrent(TQVADOConnection *aADOCon)
{
  if (!aADOCon || !aADOCon->Connected())
    return std::nullopt;
  std::optional<QString> text;
  QString wanted;
  // The index's name is written in capitals by the creation; the catalogue
  // answers it as the engine stores it.
  const QString index = QVGridIndex::IndexName();
  switch (aADOCon->ProviderType()) {
  case ptSQLite:
    text = catalogueText(aADOCon, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND upper(name) = '") +
                                      index + QLatin1Char('\''));
    wanted = QVNameOrder::Collate(ptSQLite).trimmed();
    break;
  case ptPostgreSQL:
    text = catalogueText(aADOCon, QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                 "AND upper(indexname) = '") +
                                      index + QLatin1Char('\''));
    wanted = QStringLiteral("und-x-icu");
    break;
  case ptMySQL:
    text = catalogueText(aADOCon, QStringLiteral("SELECT COLLATION_NAME FROM information_schema.COLUMNS WHERE "
                                                 "TABLE_SCHEMA = DATABASE() AND upper(TABLE_NAME) = 'QV_NAME' AND "
                                                 "upper(COLUMN_NAME) = '") +
                                      QVGridIndex::GeneratedColumn() + QLatin1Char('\''));
    wanted = QVNameOrder::Collate(ptMySQL).section(QLatin1Char(' '), -1);
    break;
  default:
    return std::nullopt;
  }
  if (!text)
    return std::nullopt;
  return text->contains(wanted, Qt::CaseInsensitive);
}

} // namespace

std::optional<bool> TQVDBNameOrder::Current(TQVADOConnection *aADOCon)
{
  const std::optional<bool> display = displayIndexCurrent(aADOCon);
  if (!display || !*display)
    return display;
  const QString index = QVGridIndex::IndexName();
  // MariaDB: the column in the collation, and the index on it; the others
  // also have the indexes of the first- and last-name orders.
  QStringList indexes = QVGridIndex::NameOrderIndexNames(aADOCon->ProviderType());
  if (aADOCon->ProviderType() == ptMySQL)
    indexes << index;
  const TQVSchemaInfo info(aADOCon);
  for (const QString &name : indexes) {
    const std::optional<bool> there = info.IndexExists(QStringLiteral("QV_NAME"), name);
    if (!there)
      return std::nullopt;
    if (!*there)
      return false;
  }
  return true;
}

bool TQVDBNameOrder::Due(TQVADOConnection *aADOCon)
{
  if (!aADOCon || !TQVSchemaInfo(aADOCon).TableExists(QStringLiteral("QV_NAME")).value_or(false))
    return false;
  // Where the catalogue cannot tell, the step is left alone: making the
  // index again each time would cost minutes on a large database.
  const std::optional<bool> current = Current(aADOCon);
  return current.has_value() && !*current;
}

QString TQVDBNameOrder::UpdateDB()
{
  BeginStep();
  SetProgressMax(1);
  SetTask(tr("Sorting names alphabetically"));
  const TADOProviderType p = ProviderType();
  const bool live = Live();
  if (live && (!HasTable(QStringLiteral("QV_NAME")) || Current(ADOCon()).value_or(true)))
    return FinishStep(QString());
  const QString index = QVGridIndex::IndexName();
  const QStringList create = QVGridIndex::CreateStatements(p);
  switch (p) {
  case ptSQLite:
  case ptPostgreSQL: {
    // An old index sorts by code point; the new one replaces it under the
    // same name, which the rest of the program knows it by. A run stopped
    // halfway keeps the indexes it made.
    const std::optional<bool> displayCurrent = live ? displayIndexCurrent(ADOCon()) : std::optional<bool>(false);
    if (!displayCurrent.value_or(false)) {
      Run(QStringLiteral("DROP INDEX IF EXISTS ") + index);
      Run(create.value(0));
    }
    const TQVSchemaInfo info(ADOCon());
    const QStringList orders = QVGridIndex::NameOrderIndexNames(p);
    for (int i = 0; i < orders.size(); ++i)
      if (!live || !info.IndexExists(QStringLiteral("QV_NAME"), orders.at(i)).value_or(false))
        Run(create.value(i + 1));
    break;
  }
  case ptMySQL: {
    const bool hasColumn = live && HasColumn(QStringLiteral("QV_NAME"), QVGridIndex::GeneratedColumn());
    if (hasColumn) {
      // Changing the column's collation rebuilds the index on it.
      Run(QStringLiteral("ALTER TABLE QV_NAME MODIFY ") + QVGridIndex::GeneratedColumn() + QLatin1Char(' ') +
          QVGridIndex::GeneratedColumnDefinition());
      if (!TQVSchemaInfo(ADOCon()).IndexExists(QStringLiteral("QV_NAME"), index).value_or(true))
        Run(create.value(1));
    } else {
      for (const QString &sql : create)
        Run(sql);
      // The contact view passes the new column on.
      RebuildContactView();
    }
    break;
  }
  default:
    break;
  }
  return FinishStep(tr("Sorting names alphabetically was unsuccessful.  Please check appropriate log files for more "
                       "information."));
}
