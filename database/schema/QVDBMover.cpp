/*
 * Copies chosen contacts and their dependent rows by reading each table from the source and
 * writing one INSERT per row into the destination. CopyContacts turns the key text into a key
 * list, cuts it into chunks and hands each to copyChunk, which runs the kSteps statements through
 * copyTable inside one transaction, or a part of the caller's. A larger chunk that fails is
 * repeated contact by contact. Values become literals or bound parameters, depending on whether
 * the destination reuses prepared statements. The cached destination columns and the set of empty
 * source tables hold for one CopyContacts call and are reset at its start.
 */
#include "QVDBMover.h"

#include "QVContactManager.h"
#include "QVDBManager.h"
#include "QVGridIndex.h"

#include <QMetaType>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>

namespace {

// The tables of one contact in copy order: %1 is the contact key. The
// shared rows (events and notes another copied contact may own too) are
// written once.
struct CopyStep
{
  const char *Table;
  // The text %1 receives can be a whole comma list of keys. QString::arg fills each occurrence of
  // it, which the second QV_NOTE step needs because it names %1 twice.
  const char *SQL;
  const char *SharedKey; // column whose value, already present, skips the row
  // When this table held no row at the start of the copy, the step is skipped, since a join
  // through it could yield nothing.
  const char *Through = nullptr; // a table the rows are reached through
};

// Rows that others point to come first: events before QV_NAME_EVENT, notes before the history that
// names them, opportunities before their own tables. QV_NOTE appears twice because notes are
// reached by two paths; the second step leaves out those the contact history already brought.
constexpr CopyStep kSteps[] = {
    {"QV_NAME", "SELECT * FROM QV_NAME WHERE NA_KEY IN (%1)", nullptr},
    {"QV_ADDRESS", "SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY IN (%1)", nullptr},
    {"QV_PHONE", "SELECT * FROM QV_PHONE WHERE PH_NA_KEY IN (%1)", nullptr},
    {"QV_NAME_LINK", "SELECT * FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY IN (%1)", nullptr},
    {"QV_PRIMARY", "SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY IN (%1)", nullptr},
    {"QV_GROUP_NAME", "SELECT * FROM QV_GROUP_NAME WHERE VZ_NA_KEY IN (%1)", nullptr},
    {"QV_CALLLIST_NAME", "SELECT * FROM QV_CALLLIST_NAME WHERE CL_NA_KEY IN (%1)", nullptr},
    {"QV_PDATA",
     "SELECT * FROM QV_PDATA WHERE PD_PI_KEY IN (SELECT PI_KEY FROM QV_PID WHERE PI_VIEW NOT IN (3,31,32)) AND "
     "PD_NA_KEY IN (%1)",
     nullptr},
    {"QV_EVENT", "SELECT QV_EVENT.* FROM QV_EVENT, QV_NAME_EVENT WHERE EV_KEY = NE_EV_KEY AND NE_NA_KEY IN (%1)",
     "EV_KEY", "QV_NAME_EVENT"},
    {"QV_NAME_EVENT", "SELECT * FROM QV_NAME_EVENT WHERE NE_NA_KEY IN (%1)", nullptr},
    {"QV_NOTE",
     "SELECT QV_NOTE.* FROM QV_NOTE WHERE NO_KEY in (SELECT DISTINCT NO_KEY FROM QV_NOTE, QV_HISTORY WHERE NO_KEY = "
     "HI_NO_KEY AND HI_NA_KEY IN (%1))",
     "NO_KEY", "QV_HISTORY"},
    {"QV_HISTORY", "SELECT * FROM QV_HISTORY WHERE HI_NA_KEY IN (%1)", nullptr},
    {"QV_OPPORTUNITIES", "SELECT * FROM QV_OPPORTUNITIES WHERE OO_NA_KEY IN (%1)", nullptr},
    {"QV_OPPORTUNITY_EVENT",
     "SELECT QV_OPPORTUNITY_EVENT.* FROM QV_OPPORTUNITY_EVENT, QV_OPPORTUNITIES WHERE OE_OO_KEY = OO_KEY AND "
     "OO_NA_KEY IN (%1)",
     nullptr},
    {"QV_OPPORTUNITY_PDATA",
     "SELECT QV_OPPORTUNITY_PDATA.* FROM QV_OPPORTUNITY_PDATA, QV_OPPORTUNITIES WHERE RD_OO_KEY = OO_KEY AND "
     "OO_NA_KEY IN (%1)",
     nullptr},
    {"QV_NOTE",
     "SELECT QV_NOTE.* FROM QV_NOTE WHERE NO_KEY IN (SELECT OH_NO_KEY FROM QV_OPPORTUNITY_HISTORY, QV_OPPORTUNITIES "
     "WHERE OH_OO_KEY = OO_KEY AND OO_NA_KEY IN  (%1)) AND NO_KEY NOT IN (SELECT HI_NO_KEY FROM QV_HISTORY WHERE "
     "HI_NA_KEY IN (%1))",
     "NO_KEY", "QV_OPPORTUNITY_HISTORY"},
    {"QV_OPPORTUNITY_HISTORY",
     "SELECT QV_OPPORTUNITY_HISTORY.* FROM QV_OPPORTUNITY_HISTORY, QV_OPPORTUNITIES WHERE OH_OO_KEY = OO_KEY AND "
     "OO_NA_KEY IN (%1)",
     nullptr},
};

// Also the number of ticks one CopyContacts call adds to the overall progress bar: 17 with the
// steps above.
constexpr int kStepCount = int(sizeof(kSteps) / sizeof(kSteps[0]));
// Bounds both the contacts in one transaction and the keys in one IN list. With it, 2500 contacts
// go as chunks of 1000, 1000 and 500.
constexpr int kChunk = 1000;

} // namespace

// The connections and progress bars are kept as plain pointers and not deleted here, so they must
// outlive the mover. The copy writes its log entries through the destination manager, those about
// reading the source included.
TQVDBMover::TQVDBMover(TQVADOConnection *aSourceDBCon, TQVADOConnection *aDestDBCon, TQVDBProgressBar *aTaskPB,
                       TQVDBProgressBar *aOverallPB)
    : fSourceDBCon(aSourceDBCon), fDestDBCon(aDestDBCon), fTaskPB(aTaskPB), fOverallPB(aOverallPB)
{
  fSourceDBMan = std::make_unique<TQVDBManager>(aSourceDBCon, nullptr, nullptr, QStringLiteral("DBCreate.vzl"),
                                                QStringLiteral("QVDBCreate.txt"));
  fDestDBMan = std::make_unique<TQVDBManager>(aDestDBCon, aTaskPB, nullptr, QStringLiteral("DBMover.DestDB.vzl"),
                                              QStringLiteral("QVDBCreate.txt"));
}

// Defined here because the header only forward declares TQVDBManager, and unique_ptr needs the
// complete type to delete it.
TQVDBMover::~TQVDBMover() = default;

QString TQVDBMover::literal(const QVariant &aValue, int aDestType) const
{
  return SQLValueLiteral(fDestDBCon->ProviderType(), aValue, aDestType);
}

namespace {

bool isDateType(int aType)
{
  return aType == QMetaType::QDateTime || aType == QMetaType::QDate || aType == QMetaType::QTime;
}

// A value for a date column as a moment; false when it reads as none.
bool dateValue(const QVariant &aValue, TDateTime &aMoment)
{
  // Typed dates and date-times count as a moment at once; anything else is read through its text,
  // and the parser's answer decides.
  aMoment = 0;
  if (aValue.typeId() == QMetaType::QDateTime)
    aMoment = QVDateTime::FromQDateTime(aValue.toDateTime());
  else if (aValue.typeId() == QMetaType::QDate)
    aMoment = QVDateTime::FromDate(aValue.toDate());
  else
    return QVDateTime::ParseSQLText(aValue.toString(), aMoment);
  return true;
}

// Bool is not among these types; both callers give it a branch of its own and write 1 or 0.
bool isWholeNumberType(int aType)
{
  switch (aType) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::Long:
    return true;
  default:
    return false;
  }
}

} // namespace

// The checks go from the strongest rule to the weakest: NULL, a date column, the value's own type,
// then text for a numeric column. The text 007 thus becomes 7 for an Int column but stays a quoted
// 007 for a text column.
QString TQVDBMover::SQLValueLiteral(TADOProviderType provider, const QVariant &aValue, int aDestType)
{
  if (!aValue.isValid() || aValue.isNull())
    return QStringLiteral("NULL");
  // The destination type wins over the value's type here, so text that does not read as a date is
  // stored as NULL in a date column.
  if (isDateType(aDestType)) {
    TDateTime dt = 0;
    if (!dateValue(aValue, dt))
      return QStringLiteral("NULL");
    return SQLDateTimeLiteral(provider, dt);
  }
  if (isWholeNumberType(aValue.typeId()))
    return QString::number(aValue.toLongLong());
  switch (aValue.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float: {
    // Seventeen significant digits bring a double back exactly, so 0.1 is written as
    // 0.10000000000000001. Infinity and NaN have no such literal and become NULL.
    const double v = aValue.toDouble();
    return std::isfinite(v) ? QString::number(v, 'g', 17) : QStringLiteral("NULL");
  }
  case QMetaType::Bool:
    return aValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  // Reached when the destination type is unknown or no date type; the value still goes in as a
  // date literal.
  case QMetaType::QDateTime:
    return SQLDateTimeLiteral(provider, QVDateTime::FromQDateTime(aValue.toDateTime()));
  default:
    break;
  }
  // Text for a numeric column stays a number when it reads as one.
  if (aDestType == QMetaType::Int || aDestType == QMetaType::LongLong || aDestType == QMetaType::Double) {
    bool ok = false;
    const double v = aValue.toString().toDouble(&ok);
    if (ok)
      return QString::number(v, 'g', 17);
  }
  return SQLQuotedStr(aValue.toString());
}

// The caller recognises a bound value by the question mark in the returned text, so a literal
// returned from here must not contain one.
QString TQVDBMover::SQLValueParameter(TADOProviderType aProvider, const QVariant &aValue, int aDestType,
                                     QVariant &aBound)
{
  aBound = QVariant();
  // SQLite stores a bound NULL or number as it stores the literal, so its
  // statements keep one text whatever the values.
  const bool sqlite = aProvider == ptSQLite;
  // On SQLite the cleared aBound is bound as NULL; the other engines get the word itself, so there
  // the statement text changes with the NULLs of a row.
  if (!aValue.isValid() || aValue.isNull())
    return sqlite ? QStringLiteral("?") : QStringLiteral("NULL");
  TDateTime dt = 0;
  // A QDateTime is treated as a moment even when the column's type is unknown or no date, just as
  // SQLValueLiteral does.
  if (isDateType(aDestType) || (aValue.typeId() == QMetaType::QDateTime && dateValue(aValue, dt))) {
    if (!dateValue(aValue, dt))
      return QStringLiteral("NULL");
    return SQLDateTimeParameter(aProvider, dt, aBound);
  }
  if (isWholeNumberType(aValue.typeId())) {
    aBound = aValue.toLongLong();
    return QStringLiteral("?");
  }
  if (aValue.typeId() == QMetaType::Bool) {
    aBound = qlonglong(aValue.toBool() ? 1 : 0);
    return QStringLiteral("?");
  }
  const bool numericDest =
      aDestType == QMetaType::Int || aDestType == QMetaType::LongLong || aDestType == QMetaType::Double;
  bool number = false;
  // The comma operator marks a Double or Float as a number in passing. Text is tried as a number
  // only for a numeric column; otherwise number stays false and the 0.0 goes unused.
  const double v = aValue.typeId() == QMetaType::Double || aValue.typeId() == QMetaType::Float
                       ? (number = true, aValue.toDouble())
                       : numericDest ? aValue.toString().toDouble(&number) : 0.0;
  if (number && sqlite && std::isfinite(v)) {
    // The literal's digits: a whole number goes in as one.
    const QString digits = QString::number(v, 'g', 17);
    // The digits decide how the number is bound: 3.0 prints as 3 and goes in as an integer, while
    // 2.5 fails the whole-number test and goes in as a double.
    bool whole = false;
    const qlonglong n = digits.toLongLong(&whole);
    aBound = whole ? QVariant(n) : QVariant(v);
    return QStringLiteral("?");
  }
  // Numbers for the other engines stay literals. On SQLite an infinite or NaN Double also gets
  // here and comes back as NULL.
  if (number)
    return SQLValueLiteral(aProvider, aValue, aDestType);
  // As SQLQuotedStr writes it: no NUL survives, and an empty text is a
  // text, not NULL.
  QString text = aValue.toString();
  text.remove(QChar(0));
  aBound = text.isEmpty() ? QStringLiteral("") : text;
  return QStringLiteral("?");
}

// The reference points into aCache, and a later insertion may move the entries of a QHash, so
// finish with it before asking for another table.
const QSqlRecord &TQVDBMover::TableRecord(TQVADOConnection *aCon, QHash<QString, QSqlRecord> &aCache,
                                          const QString &aTable)
{
  auto it = aCache.find(aTable);
  if (it == aCache.end()) {
    // Tries the name as given, then in lower case for engines that fold names that way. An empty
    // answer is cached too, so a table that is not found is looked up once.
    QSqlRecord r = aCon->Database().record(aTable);
    if (r.isEmpty())
      r = aCon->Database().record(aTable.toLower());
    it = aCache.insert(aTable, r);
  }
  return *it;
}

// Stops at the first row that cannot be written and leaves the undoing to copyChunk. A source
// without matching rows is a success.
bool TQVDBMover::copyTable(const QString &aTable, const QString &aSourceSQL, bool aSkipPresent,
                           const QString &aKeyColumn, QString &aError)
{
  auto source = fSourceDBCon->MakeQuery();
  source->SetSQL(aSourceSQL);
  if (!source->Open()) {
    aError = source->LastError();
    fDestDBMan->WriteLogEntry(QStringLiteral("Copy: ") + aSourceSQL + QStringLiteral(" to: ") + aTable,
                              QStringLiteral("Unable to copy table to table:") + aError);
    return false;
  }
  const QSqlRecord &dest = TableRecord(fDestDBCon, fDestRecords, aTable);
  const QString generated = QVGridIndex::GeneratedColumn();
  const bool binds = fDestDBCon->ReusesPreparedStatements();
  // The columns as the destination names and types them, found once.
  struct Column
  {
    // The position in the source result. It can differ from the position in the INSERT, because
    // the generated column is left out of the plan.
    int Source;
    int Type;
  };
  QList<Column> plan;
  QStringList columns;
  for (int i = 0; i < source->FieldCount(); ++i) {
    const QString name = source->FieldName(i);
    if (name.compare(generated, Qt::CaseInsensitive) == 0)
      continue; // the engine computes it
    // A column absent from the destination record keeps its place in the INSERT with an unknown
    // type, so its values are written by their own kind.
    const int index = dest.indexOf(name);
    plan << Column{i, index >= 0 ? dest.field(index).metaType().id() : int(QMetaType::UnknownType)};
    columns << name.toUpper();
  }
  const QString head =
      QStringLiteral("INSERT INTO ") + aTable + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
      QStringLiteral(") VALUES (");
  QStringList lastValues;
  QString insert;
  for (source->First(); !source->Eof(); source->Next()) {
    // The check sees what earlier steps and chunks wrote, so a note shared by two contacts is
    // inserted once. If the check itself cannot be opened, the INSERT is tried and its outcome
    // counts.
    if (aSkipPresent) {
      auto present = fDestDBCon->MakeQuery();
      present->SetSQL(QStringLiteral("SELECT ") + aKeyColumn + QStringLiteral(" FROM ") + aTable +
                      QStringLiteral(" WHERE ") + aKeyColumn + QStringLiteral(" = ") +
                      literal(source->FieldByName(aKeyColumn).AsVariant(), QMetaType::Int));
      if (present->Open() && !present->IsEmpty())
        continue;
    }
    // Where the destination keeps its statements prepared, the values are
    // bound into one text per table; elsewhere they are written in.
    QStringList values;
    std::vector<QVariant> bound;
    for (const Column &c : std::as_const(plan)) {
      if (binds) {
        QVariant v;
        values << SQLValueParameter(fDestDBCon->ProviderType(), source->Field(c.Source).AsVariant(), c.Type, v);
        // Only values with a placeholder are bound, which keeps both lists in step. Outside
        // SQLite, a row of 5, NULL and x gives the texts ?, NULL, ? and two bound values.
        if (values.constLast().contains(QLatin1Char('?')))
          bound.push_back(v);
      } else {
        values << literal(source->Field(c.Source).AsVariant(), c.Type);
      }
    }
    // The statement is joined anew only when the value texts differ from the previous row. With
    // binding, rows with the same pattern of placeholders share one text.
    if (values != lastValues) {
      insert = head + values.join(QStringLiteral(", ")) + QLatin1Char(')');
      lastValues = values;
    }
    QString err;
    auto q = fDestDBCon->MakeQuery();
    q->SetSQL(insert);
    for (const QVariant &v : bound)
      q->AddBindValue(v);
    if (!q->ExecSQL()) {
      err = q->LastError();
      aError = err;
      fDestDBMan->WriteLogEntry(QStringLiteral("Copy: ") + aSourceSQL + QStringLiteral(" to: ") + insert,
                                QStringLiteral("Unable to copy table to table:") + err);
      return false;
    }
  }
  return true;
}

// A chunk of one key, so a single contact gets the same transaction and rollback as a large chunk.
bool TQVDBMover::copyContact(int aKey, QString &aError)
{
  return copyChunk(QString::number(aKey), aError);
}

bool TQVDBMover::copyChunk(const QString &aKeys, QString &aError)
{
  // Inside a transaction the caller holds, the chunk is a piece of it that
  // can fail alone; otherwise it is a transaction of its own.
  const bool piece = fDestDBCon->InTransaction();
  const auto undo = [&] {
    if (piece)
      fDestDBCon->EndPart(false);
    else
      fDestDBCon->RollbackTrans();
  };
  // A failed start returns without undo, since this call has opened nothing yet.
  if (piece ? !fDestDBCon->BeginPart() : !fDestDBCon->BeginTrans()) {
    aError = tr("The destination could not start a transaction.");
    return false;
  }
  for (const CopyStep &step : kSteps) {
    const QString table = QLatin1String(step.Table);
    if (fEmptySourceTables.contains(table) ||
        (step.Through && fEmptySourceTables.contains(QLatin1String(step.Through))))
      continue;
    const QString sql = QString::fromLatin1(step.SQL).arg(aKeys);
    if (!copyTable(table, sql, step.SharedKey != nullptr, QLatin1String(step.SharedKey ? step.SharedKey : ""),
                   aError)) {
      undo();
      return false;
    }
  }
  // Any answer from EndPart other than Kept counts as a failure, after which CopyContacts repeats
  // a larger chunk contact by contact.
  if (piece ? fDestDBCon->EndPart(true) != TQVADOConnection::TPartEnd::Kept : !fDestDBCon->CommitTrans()) {
    aError = tr("The destination did not commit the contact's rows.");
    return false;
  }
  return true;
}

bool TQVDBMover::CopyContacts(const QString &keyList)
{
  fFailures.clear();
  fCopied = 0;
  fStopped = false;
  fDestRecords.clear();
  fEmptySourceTables.clear();
  const TADOProviderType source = fSourceDBCon->ProviderType();
  // Emptiness is probed on these three engines; for others the set stays empty and the steps all
  // run.
  if (source == ptSQLite || source == ptPostgreSQL || source == ptMySQL)
    for (const CopyStep &step : kSteps) {
      const QString table = QLatin1String(step.Table);
      if (fEmptySourceTables.contains(table))
        continue;
      auto any = fSourceDBCon->MakeQuery();
      any->SetSQL(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM ") + table +
                  QStringLiteral(") THEN 1 ELSE 0 END"));
      // A probe that fails or returns no row does not mark the table, so in doubt its step still
      // runs.
      if (any->Open() && any->First() && any->Field(0).AsInteger() == 0)
        fEmptySourceTables.insert(table);
    }
  if (fTaskPB)
    fTaskPB->SetMax(100);
  // The contacts the key text selects; companies first, so that the links
  // of their members find them in place.
  QList<int> keys;
  const QString sql = QStringLiteral("SELECT NA_KEY, NA_CONTYPE FROM QV_NAME WHERE NA_KEY IN (") + keyList +
                      QStringLiteral(") ORDER BY NA_CONTYPE DESC, NA_KEY");
  auto list = fSourceDBCon->MakeQuery();
  list->SetSQL(sql);
  if (!list->Open()) {
    fDestDBMan->WriteLogEntry(sql, list->LastError());
    // This one line makes the call return false. The key list stays empty, so the copy loop is not
    // entered.
    fFailures << tr("The contacts to copy could not be read: %1").arg(list->LastError());
  } else {
    QList<int> companies, others;
    // The split keeps companies in front even if a type above 2 sorts before them in the query.
    // Within both lists the query's order remains.
    for (list->First(); !list->Eof(); list->Next())
      (list->Field(1).AsInteger() == 2 ? companies : others) << list->Field(0).AsInteger();
    keys = companies + others;
  }
  int overall = 0;
  // Contacts go in chunks, each in one transaction, so that a large group
  // costs a few statements per table instead of per contact; a chunk that
  // fails is done again contact by contact, so that only the contacts
  // whose rows cannot be written are left out.
  for (int i = 0; i < keys.size(); i += kChunk) {
    // Asked once before each chunk, so a stop takes effect only after the running chunk. Chunks
    // already done stay copied.
    if (fStopCheck && fStopCheck()) {
      fStopped = true;
      break;
    }
    const QList<int> chunk = keys.mid(i, kChunk);
    QStringList list;
    for (int k : chunk)
      list << QString::number(k);
    QString err;
    // A chunk of one contact goes straight to the loop below, so a failing contact is not tried
    // twice.
    if (chunk.size() > 1 && copyChunk(list.join(QLatin1Char(',')), err)) {
      fCopied += int(chunk.size());
    } else {
      for (int k : chunk) {
        if (copyContact(k, err))
          ++fCopied;
        else
          fFailures << tr("Contact %1 was not copied: %2").arg(k).arg(err);
      }
    }
    const int done = i + int(chunk.size());
    if (fTaskPB) {
      fTaskPB->SetPosition(done * 100 / int(keys.size()));
      // Event handlers run here in the middle of the copy. They must not start another copy on
      // this object, which would clear the failures, counts and caches in use.
      QCoreApplication::processEvents();
    }
    // Spreads the ticks over the contacts by integer division. For 2500 contacts the overall bar
    // stands at 6 ticks after 1000, at 13 after 2000 and at 17 at the end.
    const int due = done * kStepCount / int(keys.size());
    for (; overall < due; ++overall)
      if (fOverallPB)
        fOverallPB->SetPosition(fOverallPB->Position() + 1);
  }
  // After a stop, a failed read or an empty list the remaining ticks are made up here, so each
  // call moves the overall bar by the same amount.
  for (; overall < kStepCount; ++overall)
    if (fOverallPB)
      fOverallPB->SetPosition(fOverallPB->Position() + 1);
  if (fTaskPB) {
    fTaskPB->SetPosition(0);
    QCoreApplication::processEvents();
  }
  // A copy that was stopped without a failure also answers true, so the caller has to ask
  // Stopped() as well.
  return fFailures.isEmpty();
}

bool TQVDBMover::CopyContacts(int aGRKey)
{
  // The members, the companies of members who are people, and the people
  // of members who are companies: a group of companies goes with its staff.
  const QString k = QString::number(aGRKey);
  // The three selects form one text that is put inside IN (...), so a contact reached by several
  // ways, say as a member and as another member's company, is still listed once.
  return CopyContacts(QStringLiteral("SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = ") + k +
                      QStringLiteral("\r\nUNION\r\nSELECT NL_NA_KEY FROM QV_NAME_LINK, QV_GROUP_NAME WHERE "
                                     "NL_NA_SUB_KEY = VZ_NA_KEY AND VZ_GR_KEY = ") +
                      k +
                      QStringLiteral("\r\nUNION\r\nSELECT NL_NA_SUB_KEY FROM QV_NAME_LINK, QV_GROUP_NAME WHERE "
                                     "NL_NA_KEY = VZ_NA_KEY AND VZ_GR_KEY = ") +
                      k);
}
