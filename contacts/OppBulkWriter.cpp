#include "OppBulkWriter.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVLogs.h"
#include "QVOpportunity.h"
#include "QVTextColumns.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Another user kept taking the keys tried: give up after this many.
constexpr int kKeyAttempts = 50;

bool isKeyCollision(const QString &aError)
{
  const QString upper = aError.toUpper();
  return upper.contains(QLatin1String("UNIQUE")) || upper.contains(QLatin1String("DUPLICATE"));
}

// A text as SQLQuotedStr writes it: no NUL, and empty stays empty text
// rather than NULL.
QVariant textValue(const QString &aText)
{
  QString text = aText;
  text.remove(QChar(0));
  return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString errorText(const QSqlQuery &aQuery)
{
  const QSqlError e = aQuery.lastError();
  return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

} // namespace

TOppBulkWriter::TOppBulkWriter(TQVADOConnection *aCon)
    : fCon(aCon), fProvider(aCon->ProviderType()), fNow(SQLCurrentTimestamp(fProvider)),
      fNull(QStringLiteral("null"))
{
}

TOppBulkWriter::TColumn TOppBulkWriter::moment(const char *aName, TDateTime aValue, bool aSet) const
{
  if (!aSet)
    return {aName, fNull, {}};
  TColumn c{aName, {}, {}};
  c.Expression = SQLDateTimeParameter(fProvider, aValue, c.Value);
  return c;
}

bool TOppBulkWriter::Supports(TQVADOConnection *aCon)
{
  return aCon && (aCon->ProviderType() == ptPostgreSQL || !aCon->FailedStatementAbortsTransaction());
}

int TOppBulkWriter::nextKey(const QString &aTable, const QString &aKeyColumn, int aAbove, QString &aError)
{
  if (aAbove >= 0)
    fCon->KeyTaken(aTable, aKeyColumn, aAbove);
  // The database's key source, where it has one, gives keys no other
  // writer is given, a block at a time.
  const int sourced = fCon->NewKey(aTable, aError);
  if (sourced != 0)
    return sourced;
  if (aAbove < 0) {
    const auto it = fNext.constFind(aTable);
    if (it != fNext.constEnd())
      return it.value();
    const int hint = fCon->KeyHint(aTable);
    if (hint >= 0)
      return hint + 1;
  }
  // The table itself: the first key, or the next after a collision (what
  // other users committed is seen, and this transaction's own rows).
  const QString sql = QStringLiteral("SELECT MAX(") + aKeyColumn + QStringLiteral(") AS ID FROM ") + aTable;
  auto action = fCon->ExecuteSQL(sql);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First()) {
    aError = action->ExecErrors;
    return -1;
  }
  // An empty table gives NULL, read as 0.
  return std::max(ds->FieldByName(QStringLiteral("ID")).AsInteger(), aAbove) + 1;
}

bool TOppBulkWriter::keyTaken(const QString &aTable, const QString &aKeyColumn, int aKey)
{
  auto action = fCon->ExecuteSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + aTable + QStringLiteral(" WHERE ") +
                                 aKeyColumn + QStringLiteral(" = ") + QString::number(aKey));
  TQVQuery *ds = action->DataSet();
  // When the table cannot be asked, another key is still worth a try.
  return !action->ExecSuccess || !ds || !ds->First() || ds->FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

bool TOppBulkWriter::insert(int aShape, const QString &aTable, const QString &aKeyColumn,
                            const QList<TColumn> &aColumns, int &aKey, QString &aError)
{
  // PostgreSQL skips a taken key instead of failing, which would spoil the
  // transaction; SQLite and MariaDB undo only the refused statement.
  const bool skips = fProvider == ptPostgreSQL;
  QString &sql = fStatements[aShape];
  if (sql.isEmpty()) {
    QString names = aKeyColumn, values = QStringLiteral("?");
    for (const TColumn &c : aColumns) {
      names += QStringLiteral(", ") + QLatin1String(c.Name);
      values += QStringLiteral(", ") + c.Expression;
    }
    sql = QStringLiteral("INSERT INTO ") + aTable + QStringLiteral(" (") + names + QStringLiteral(") VALUES (") +
          values + QLatin1Char(')') + (skips ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString());
  }
  int key = nextKey(aTable, aKeyColumn, -1, aError);
  for (int attempt = 0; key > 0; ++attempt) {
    // Asked for each attempt: the reads of a key in between may make the
    // connection start its prepared statements afresh.
    QSqlQuery *q = fCon->PreparedStatement(sql);
    if (!q) {
      aError = tr("The statement could not be prepared: %1").arg(sql);
      TQVSQLLog::Log(sql, aError);
      return false;
    }
    q->addBindValue(key);
    for (const TColumn &c : aColumns)
      if (c.Expression.contains(QLatin1Char('?')))
        q->addBindValue(c.Value);
    fCon->CountStatement();
    const bool ok = q->exec();
    const QString error = ok ? QString() : errorText(*q);
    const bool skipped = ok && skips && q->numRowsAffected() == 0;
    q->finish();
    if (ok && !skipped) {
      aKey = key;
      fNext[aTable] = key + 1;
      return true;
    }
    if ((skipped || isKeyCollision(error)) && keyTaken(aTable, aKeyColumn, key)) {
      if (attempt + 1 >= kKeyAttempts) {
        aError = tr("Other users kept taking the keys of new rows of %1; nothing was written.").arg(aTable);
        return false;
      }
      key = nextKey(aTable, aKeyColumn, key, aError);
      continue;
    }
    aError = skipped ? tr("A value of the new row is already stored where it must be unique.") : error;
    TQVSQLLog::Log(sql, aError);
    return false;
  }
  if (aError.isEmpty())
    aError = tr("No key could be read for a new row of %1.").arg(aTable);
  return false;
}

bool TOppBulkWriter::Write(TQVOpp &aOpp, QString &aError)
{
  TQVTextColumns texts;
  aOpp.TextColumns(texts);
  TQVOppPropertyList *props = aOpp.Properties();
  for (int i = 0; i < props->Count(); ++i)
    props->GetProperty(i)->TextColumns(texts);
  if (!QVPrepareTextColumns(texts, aError))
    return false;

  // The columns and values of the record's own INSERT.
  const QString &now = fNow;
  const QString bound = QStringLiteral("?");
  // Empty values are written as the record's statement writes them, as
  // NULL in the text: a statement of its own for each pattern of empty
  // columns (few), and fewer values to bind for every row.
  const QString &null = fNull;
  unsigned nulls = 0;
  auto key = [&](const char *aName, int aKey, unsigned aBit) {
    if (aKey == -1)
      nulls |= aBit;
    return aKey == -1 ? TColumn{aName, null, {}} : TColumn{aName, bound, QVariant(aKey)};
  };
  const TDateTime est = aOpp.EstimatedCompletionDate();
  // No date is no date, not day 0 of the calendar.
  if (est <= 1)
    nulls |= 4;
  enum { kOppStatusNow, kOppStatusKept, kValue };
  const QList<TColumn> opp{
      {"OO_NA_KEY", bound, QVariant(aOpp.OwnerDBKey())},
      key("OO_OT_KEY", aOpp.OppTemplateKey(), 1),
      key("OO_OS_KEY", aOpp.OppStatus()->DBKey(), 2),
      {"OO_SUBMITTED_BY", bound, textValue(aOpp.SubmittedBy())},
      {"OO_STATUS", bound, textValue(aOpp.OppStatus()->Name())},
      aOpp.StatusDirty() ? TColumn{"OO_STATUS_CHANGED", now, {}}
                         : moment("OO_STATUS_CHANGED", aOpp.StatusModified(), true),
      {"OO_CREATED_DATE", now, {}},
      {"OO_MODIFIED_DATE", now, {}},
      {"OO_DOLLAR_DISCUSSED", bound, SQLExponentValue(aOpp.DollarsDiscussed())},
      {"OO_DOLLAR_CLOSED", bound, SQLExponentValue(aOpp.DollarsClosed())},
      {"OO_SUBMITTED_BY_EMAIL", bound, textValue(aOpp.SubmittedByEmail())},
      moment("OO_EST_DATE", est, est > 1),
      {"OO_CONTROL", bound, textValue(aOpp.GuidKey())},
  };
  int oppKey = -1;
  if (!insert((aOpp.StatusDirty() ? kOppStatusNow : kOppStatusKept) << 4 | nulls, QStringLiteral("QV_OPPORTUNITIES"),
              QStringLiteral("OO_KEY"), opp, oppKey, aError))
    return false;

  for (int i = 0; i < props->Count(); ++i) {
    TQVProperty *value = props->GetProperty(i);
    if (!value->Modified())
      continue;
    // "Empty" is -1 for the numbers, 0 for the date and the empty text; a
    // value with all four empty keeps no row.
    const bool hasText = !value->StringValue().isEmpty(), hasInt = value->IntegerValue() != -1,
               hasDate = value->DateValue() != 0, hasFloat = value->FloatValue() != -1;
    if (!hasText && !hasInt && !hasDate && !hasFloat)
      continue;
    const unsigned valueNulls = (hasDate ? 0 : 1) | (hasFloat ? 0 : 2) | (hasInt ? 0 : 4) | (hasText ? 0 : 8);
    const QList<TColumn> row{
        {"RD_PI_KEY", bound, QVariant(value->PropDefKey())},
        {"RD_OO_KEY", bound, QVariant(oppKey)},
        moment("RD_DATE", value->DateValue(), hasDate),
        hasFloat ? TColumn{"RD_FLOAT", bound, SQLExponentValue(value->FloatValue())} : TColumn{"RD_FLOAT", null, {}},
        hasInt ? TColumn{"RD_INT", bound, value->IntegerValue()} : TColumn{"RD_INT", null, {}},
        hasText ? TColumn{"RD_VARCHAR", bound, textValue(value->StringValue())} : TColumn{"RD_VARCHAR", null, {}},
        {"RD_CONTROL", bound, textValue(value->GuidKey())},
        {"RD_TIMESTAMP", now, {}},
    };
    int valueKey = -1;
    if (!insert(kValue << 4 | valueNulls, QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("RD_KEY"), row, valueKey, aError))
      return false;
    value->SetDBKey(valueKey);
    value->SetModified(false);
  }
  aOpp.SetDBKey(oppKey);
  aOpp.SetModified(false);
  return true;
}

void TOppBulkWriter::KeepKeyHints()
{
  for (auto it = fNext.constBegin(); it != fNext.constEnd(); ++it)
    fCon->SetKeyHint(it.key(), it.value() - 1);
}
