/*
 * Turns opportunities, their history entries, events and property values into rows of the
 * QV_OPPORTUNITY tables. An item with a positive key is written with an UPDATE; otherwise MakeSQL
 * draws a key into fInsertKey and builds an INSERT, and RefreshAfterSave reads back the times that
 * the database filled in. TQVOpp ties the parts together: its save writes the own row and then the
 * lists made so far in one transaction, and puts the objects back as they were if anything fails.
 * The flag fStatusDirty links the status setters, the SQL and the save, and decides whether the
 * status time is stamped anew.
 */
#include "QVOpportunity.h"

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVTextColumns.h"
#include "internal/QVSaveSnapshot_p.h"
#include "internal/QVSaveTransaction_p.h"

#include <initializer_list>

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVOppProperty

const TQVPropertyColumns &TQVOppProperty::Columns() const
{
  // The caller gets a reference, so the column set has to outlive the call; hence the static.
  static constexpr TQVPropertyColumns kColumns{"QV_OPPORTUNITY_PDATA", "RD_", "RD_OO_KEY"};
  return kColumns;
}

// ---------------------------------------------------------------------------
// TQVOppHistory

QString TQVOppHistory::MakeSQL(TQVQuery *aDS)
{
  // An empty string means that there is no statement to run.
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  // An entry with a fixed date keeps it; otherwise the database dates the entry at the moment of
  // writing.
  const QString date = UseHistDate() ? SQLDateTimeLiteral(p, Date()) : SQLCurrentTimestamp(p);
  // Both statements below use this list, so its order has to match the eight columns from
  // OH_NO_KEY to OH_TIMESTAMP in each of them. A column added in one place must be added in all
  // three.
  const QStringList values{num(HistNote()->DBKey()), num(StoredHistType()), date,
                           SQLQuotedStr(Subject()),  SQLQuotedStr(Creator()), SQLQuotedStr(MsgInfo()),
                           SQLQuotedStr(fGuidKey),   SQLCurrentTimestamp(p)};
  if (fDBKey > 0)
    return UpdateText(QStringLiteral("UPDATE QV_OPPORTUNITY_HISTORY Set OH_OO_KEY = ") + num(OwnerDBKey()),
                      {QStringLiteral("OH_NO_KEY"), QStringLiteral("OH_TYPE"), QStringLiteral("OH_DATE"),
                       QStringLiteral("OH_SUBJECT"), QStringLiteral("OH_CREATOR"), QStringLiteral("OH_MSGINFO"),
                       QStringLiteral("OH_CONTROL"), QStringLiteral("OH_TIMESTAMP")},
                      values, QStringLiteral("OH_KEY"), fDBKey);
  // The new key waits in fInsertKey, and fDBKey is left alone here: building the SQL does not yet
  // make the entry a stored one.
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_KEY"), aDS);
  // A negative key means that none could be drawn, so no INSERT is built with it.
  if (fInsertKey < 0)
    return {};
  // The entry's key and the opportunity's key go in front: 2 + 8 values for the 10 columns named.
  return ValuesText(QStringLiteral("INSERT into QV_OPPORTUNITY_HISTORY (OH_KEY,OH_OO_KEY,OH_NO_KEY,OH_TYPE,OH_DATE,"
                                   "OH_SUBJECT,OH_CREATOR,OH_MSGINFO,OH_CONTROL,OH_TIMESTAMP) "),
                    QStringLiteral("Values"), QStringList{num(fInsertKey), num(OwnerDBKey())} + values);
}

// Fetches the two dates that may have been written as the database's current time, which the
// object cannot know before the row exists.
bool TQVOppHistory::RefreshAfterSave(TQVQuery *aDS)
{
  const bool ok = RefreshColumns(aDS, QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_KEY"),
                                 {QStringLiteral("OH_DATE"), QStringLiteral("OH_TIMESTAMP")}, [this](const TQVQuery &q) {
                                   SetDate(q.FieldByName(QStringLiteral("OH_DATE")).AsDateTime());
                                   SetTimeStamp(q.FieldByName(QStringLiteral("OH_TIMESTAMP")).AsDateTime());
                                 });
  // The entry now has its date; a later edit must not move it to "now".
  if (ok)
    SetUseHistDate(true);
  return ok;
}

bool TQVOppHistory::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVOppEvent

QString TQVOppEvent::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  // These 13 values serve both statements and must stay in the order of the column list below and
  // of the INSERT columns from OE_TYPE to OE_TIMESTAMP.
  const QStringList values{num(fEventType),
                           SQLQuotedStr(fExtID),
                           SQLDateTimeLiteral(p, fExtTimeStamp),
                           SQLDateTimeLiteral(p, fBeginDate),
                           SQLDateTimeLiteral(p, fEndDate),
                           num(fPriority),
                           SQLQuotedStr(fPhone),
                           SQLQuotedStr(fSubject),
                           SQLQuotedStr(fLocation),
                           SQLQuotedStr(fBodyText),
                           SQLQuotedStr(fCreator),
                           SQLQuotedStr(fGuidKey),
                           SQLCurrentTimestamp(p)};
  // Kept out of the shared values because OE_TASKCOMPLETED is added at the end of both statements,
  // as 1 or 0.
  const QString completed = num(fTaskCompleted ? 1 : 0);
  if (fDBKey > 0) {
    // Static, so the names are built once and shared by all events.
    static const QStringList columns{QStringLiteral("OE_TYPE"),       QStringLiteral("OE_EXT_ID"),
                                     QStringLiteral("OE_EXT_TIMESTAMP"), QStringLiteral("OE_BEGIN_DATE"),
                                     QStringLiteral("OE_END_DATE"),   QStringLiteral("OE_PRIORITY"),
                                     QStringLiteral("OE_PHONE"),      QStringLiteral("OE_SUBJECT"),
                                     QStringLiteral("OE_LOCATION"),   QStringLiteral("OE_MEMO"),
                                     QStringLiteral("OE_CREATOR"),    QStringLiteral("OE_CONTROL"),
                                     QStringLiteral("OE_TIMESTAMP")};
    QString sql = QStringLiteral("UPDATE QV_OPPORTUNITY_EVENT Set OE_OO_KEY = ") + num(OwnerDBKey());
    // Pairs column and value by position: for an event type of 2, the first round adds ",OE_TYPE =
    // 2". The loop runs over the columns, so a name without a value of its own would read past the
    // end of the values.
    for (int i = 0; i < columns.size(); ++i)
      sql += QLatin1Char(',') + columns[i] + QStringLiteral(" = ") + values[i];
    return sql + QStringLiteral(", OE_TASKCOMPLETED = ") + completed + QStringLiteral(" WHERE OE_KEY = ") +
           num(fDBKey);
  }
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // Two keys, the 13 shared values and the completed flag fill the 16 columns.
  return ValuesText(QStringLiteral("INSERT into QV_OPPORTUNITY_EVENT (OE_KEY,OE_OO_KEY,OE_TYPE,OE_EXT_ID,"
                                   "OE_EXT_TIMESTAMP,OE_BEGIN_DATE,OE_END_DATE,OE_PRIORITY,OE_PHONE,OE_SUBJECT,"
                                   "OE_LOCATION,OE_MEMO,OE_CREATOR,OE_CONTROL,OE_TIMESTAMP,OE_TASKCOMPLETED) "),
                    QStringLiteral("Values"),
                    QStringList{num(fInsertKey), num(OwnerDBKey())} + values + QStringList{completed});
}

bool TQVOppEvent::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshEventDates(aDS, QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_"));
}

bool TQVOppEvent::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_KEY"), aDS);
}

// Calls the save of TQVItemSecurity by name, which passes over whatever TQVEvent does in its own
// save. The row holds the opportunity's key in OE_OO_KEY, so it needs no separate link row.
bool TQVOppEvent::SaveToDB(TQVQuery *aDS)
{
  return TQVItemSecurity::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// TQVOpp

TQVOpp::TQVOpp() = default;
TQVOpp::~TQVOpp() = default;

// Only a change made in wmLocal mode marks the status as dirty. A date set in another mode, such
// as wmCreation, is kept as given, and MakeSQL writes that date instead of the current time.
void TQVOpp::SetStatusModified(TDateTime aValue)
{
  Change(fStatusModified, aValue);
  if (fWriteMode == wmLocal)
    fStatusDirty = true;
}

// Never returns null, which MakeSQL and Status() rely on when they ask for the key or name without
// a check.
TQVOppStatus *TQVOpp::OppStatus()
{
  if (!fOppStatus) {
    fOppStatus = std::make_unique<TQVOppStatus>();
    fOppStatus->SetOwner(this);
  }
  return fOppStatus.get();
}

void TQVOpp::SetOppStatus(const TQVOppStatus *aStatus)
{
  if (!aStatus)
    return;
  TQVOppStatus *own = OppStatus();
  if (own->GuidKey() == aStatus->GuidKey())
    return;
  // Copies into the opportunity's own status object; the caller keeps ownership of the one passed
  // in.
  own->Assign(*aStatus);
  // Outside wmCreation the switch counts as an edit: fModified asks for a save, and fStatusDirty
  // makes that save stamp OO_STATUS_CHANGED with the current time.
  if (fWriteMode != wmCreation) {
    fModified = true;
    fStatusDirty = true;
  }
}

QString TQVOpp::Status()
{
  return OppStatus()->Name();
}

void TQVOpp::SetStatus(const QString &aName)
{
  // Either the filler or its manager may be missing. The list is then null and the status stays as
  // it is.
  TQVDBDataFiller *filler = Filler();
  TQVOppManager *manager = filler ? filler->OpportunityManager() : nullptr;
  SetStatus(aName, manager ? manager->OppStatusList() : nullptr);
}

void TQVOpp::SetStatus(const QString &aName, const TQVOppStatusList *aStatuses)
{
  if (aStatuses)
    SetOppStatus(aStatuses->OppStatusByDescription(aName));
}

template <class L>
L *TQVOpp::makeList(std::unique_ptr<L> &aList)
{
  if (!aList) {
    aList = std::make_unique<L>(this);
    // wmCreation covers the setup, so that taking over the key, GUID and filler is not treated as
    // an edit. The switch to wmLocal at the end makes what follows count as the user's changes,
    // and must therefore come last.
    aList->SetWriteMode(wmCreation);
    aList->SetDBKey(fDBKey);
    aList->SetGuidKey(fGuidKey);
    aList->SetFiller(Filler());
    aList->SetWriteMode(wmLocal);
  }
  return aList.get();
}

// The first call makes the list, and from then on HasProperties returns true and each save visits
// the list. Use HasProperties to ask without making one; the same holds for histories and events.
TQVOppPropertyList *TQVOpp::Properties()
{
  return makeList(fProperties);
}

TQVOppHistoryList *TQVOpp::Histories()
{
  return makeList(fHistoryList);
}

TQVOppEventList *TQVOpp::Events()
{
  return makeList(fEventList);
}

void TQVOpp::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  // Another kind of item gives only what TQVItem::Assign takes over.
  auto other = dynamic_cast<const TQVOpp *>(&aItem);
  if (!other)
    return;
  SetSubmittedBy(other->fSubmittedBy);
  // Uses Change rather than SetStatusModified, which could set fStatusDirty; the next save would
  // then replace the copied time with the current one.
  Change(fStatusModified, other->fStatusModified);
  SetModifiedDate(other->fModifiedDate);
  SetDollarsDiscussed(other->fDollarsDiscussed);
  SetDollarsClosed(other->fDollarsClosed);
  SetSubmittedByEmail(other->fSubmittedByEmail);
  SetOppTemplateKey(other->fOTKey);
  // Reads the other's field directly, as its status may not have been made yet; in that case the
  // own status stays unchanged.
  if (other->fOppStatus)
    OppStatus()->Assign(*other->fOppStatus);
}

bool TQVOpp::GetModified() const
{
  // Lists that were never asked for are null and count as unchanged, so the question makes none of
  // them.
  for (const TQVList *list : std::initializer_list<const TQVList *>{fProperties.get(), fHistoryList.get(),
                                                                      fEventList.get()})
    if (list && list->ModifiedItem())
      return true;
  return fModified;
}

QString TQVOpp::MakeSQL(TQVQuery *aDS)
{
  // Its lists write their own rows.
  if (!WritesOwnRow())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const QString now = SQLCurrentTimestamp(p);
  // Without a template or status the key columns stay empty: their foreign
  // keys accept no -1.
  const QString templ = fOTKey == -1 ? QStringLiteral("null") : num(fOTKey);
  // The status is stored twice, as key and as name, and both come from the same own copy. A key of
  // 12 is written as 12, and -1 as null.
  const int statusKey = OppStatus()->DBKey();
  const QString status = statusKey == -1 ? QStringLiteral("null") : num(statusKey);
  // No date is no date on every write, not day 0 of the calendar.
  const QString estimate =
      fEstimatedCompletionDate > 1 ? SQLDateTimeLiteral(p, fEstimatedCompletionDate) : QStringLiteral("null");
  // A dirty status gets the current time. Otherwise the known time is written again, so that an
  // edit of the dollar amounts, say, does not move the date of the last status change.
  const QString statusChanged = fStatusDirty ? now : SQLDateTimeLiteral(p, fStatusModified);
  const QString discussed = SQLExponentNumber(fDollarsDiscussed);
  const QString closed = SQLExponentNumber(fDollarsClosed);
  const QString statusName = SQLQuotedStr(OppStatus()->Name());
  // OO_CREATED_DATE is missing from this UPDATE on purpose of its meaning: only the INSERT sets
  // it, and later saves move just OO_MODIFIED_DATE.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_OPPORTUNITIES SET OO_NA_KEY = ") + num(OwnerDBKey()) +
           QStringLiteral(",OO_OT_KEY = ") + templ + QStringLiteral(",OO_OS_KEY = ") + status +
           QStringLiteral(",OO_SUBMITTED_BY = ") + SQLQuotedStr(fSubmittedBy) + QStringLiteral(",OO_STATUS = ") +
           statusName + QStringLiteral(",OO_STATUS_CHANGED = ") + statusChanged +
           QStringLiteral(",OO_MODIFIED_DATE = ") + now + QStringLiteral(",OO_DOLLAR_DISCUSSED = ") + discussed +
           QStringLiteral(",OO_DOLLAR_CLOSED = ") + closed + QStringLiteral(",OO_SUBMITTED_BY_EMAIL = ") +
           SQLQuotedStr(fSubmittedByEmail) + QStringLiteral(",OO_EST_DATE = ") + estimate +
           QStringLiteral(", OO_CONTROL = ") + SQLQuotedStr(fGuidKey) + QStringLiteral(" WHERE OO_KEY = ") +
           num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // Fourteen values in the order of the columns below. The current time stands twice in a row, for
  // OO_CREATED_DATE and OO_MODIFIED_DATE.
  const QStringList values{num(fInsertKey),
                           num(OwnerDBKey()),
                           templ,
                           status,
                           SQLQuotedStr(fSubmittedBy),
                           statusName,
                           statusChanged,
                           now,
                           now,
                           discussed,
                           closed,
                           SQLQuotedStr(fSubmittedByEmail),
                           estimate,
                           SQLQuotedStr(fGuidKey)};
  return QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, "
                        "OO_STATUS, OO_STATUS_CHANGED, OO_CREATED_DATE, OO_MODIFIED_DATE, OO_DOLLAR_DISCUSSED, "
                        "OO_DOLLAR_CLOSED, OO_SUBMITTED_BY_EMAIL, OO_EST_DATE, OO_CONTROL) ") +
         QStringLiteral("VALUES (") + values.join(QLatin1Char(',')) + QStringLiteral(")");
}

bool TQVOpp::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"),
                        {QStringLiteral("OO_CREATED_DATE"), QStringLiteral("OO_MODIFIED_DATE"),
                         QStringLiteral("OO_EST_DATE"), QStringLiteral("OO_STATUS_CHANGED")},
                        [this](const TQVQuery &q) {
                          SetCreatedDate(q.FieldByName(QStringLiteral("OO_CREATED_DATE")).AsDateTime());
                          SetModifiedDate(q.FieldByName(QStringLiteral("OO_MODIFIED_DATE")).AsDateTime());
                          SetEstimatedCompletionDate(q.FieldByName(QStringLiteral("OO_EST_DATE")).AsDateTime());
                          // In wmLocal mode this setter marks the status as dirty again, although
                          // the time comes from the row itself. SaveToDB clears the flag after the
                          // transaction has finished, so the order there matters.
                          SetStatusModified(q.FieldByName(QStringLiteral("OO_STATUS_CHANGED")).AsDateTime());
                        });
}

// The part of SaveToDB that runs inside its transaction. The own row goes first, because the
// history and event rows carry the opportunity's key.
bool TQVOpp::saveRowAndLists(TQVQuery *aDS)
{
  if (!TQVItem::SaveToDB(aDS))
    return false;
  // After a deletion there is nothing to save in the lists: DeleteFromDB removes their rows by the
  // opportunity's key.
  if (fDeletionFlag)
    return true;
  TQVList *lists[] = {fProperties.get(), fHistoryList.get(), fEventList.get()};
  for (TQVList *list : lists) {
    if (list && !list->SaveToDB(aDS)) {
      fExecError = list->ExecError();
      // Looks for the reason of the failure. The list's own message wins; if it is empty, the
      // first item with a message supplies it, and the loop stops there.
      for (int i = 0; fExecError.isEmpty() && i < list->Count(); ++i)
        if (TQVItem *item = list->GetiItem(i); item && !item->ExecError().isEmpty())
          fExecError = item->ExecError();
      return false;
    }
  }
  return true;
}

bool TQVOpp::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  // The snapshot has to be taken before the first write, since saving changes the objects even
  // when the transaction is later undone.
  TQVSaveSnapshot before;
  before.AddTree(this);
  const bool dirtyBefore = fStatusDirty;
  const bool ok = saveRowAndLists(aDS);
  // Finish takes the result of the writes and has the last word: only when it returns true does
  // the save count as done.
  if (trans.Finish(ok)) {
    // The change is written; later saves keep its time.
    fStatusDirty = false;
    return true;
  }
  // The objects go back to their state before the save, so that a second attempt starts from the
  // same changes. The status flag is put back by hand, after Restore.
  before.Restore();
  fStatusDirty = dirtyBefore;
  // A more exact message from the row or a list is kept; this text only fills the gap.
  if (fExecError.isEmpty())
    fExecError = QStringLiteral("The opportunity could not be saved.");
  return false;
}

// Deletes by the opportunity's key in the database, so that rows go even if their lists were never
// loaded. A negative key means that no row was stored, and the deletion counts as done.
bool TQVOpp::DeleteFromDB(TQVQuery *aDS)
{
  if (fDBKey < 0 || !aDS)
    return true;
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  // The notes of the history entries are read before their entries go.
  QStringList noteKeys;
  {
    // The inner block ends the life of this result before the deletes run on the same connection.
    auto action = aDS->Connection()->ExecuteSQL(
        QStringLiteral("SELECT OH_NO_KEY FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = ") + num(fDBKey));
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds) {
      fExecError = QStringLiteral("Failed to read the history notes of the opportunity. Error: ") + action->ExecErrors;
      return trans.Finish(false);
    }
    ds->First();
    while (!ds->Eof()) {
      // An entry without a note has NULL here and adds nothing to the list.
      if (!ds->Field(0).IsNull())
        noteKeys << num(ds->Field(0).AsInteger());
      ds->Next();
    }
  }
  // Rows that refer to the opportunity go first, so its foreign keys never
  // refuse the last step.
  bool ok = DeleteRow(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_OO_KEY"), aDS) &&
            DeleteRow(QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY"), aDS) &&
            DeleteRow(QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("RD_OO_KEY"), aDS) &&
            DeleteRow(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"), aDS);
  // The notes go after the history rows that refer to them. Keys 4 and 9 give "in (4,9)"; without
  // keys the statement is skipped, as "in ()" is not valid SQL.
  if (ok && !noteKeys.isEmpty()) {
    const QString sql = QStringLiteral("delete from QV_NOTE where NO_KEY in (") + noteKeys.join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const auto action = aDS->Connection()->ExecuteSQLRetryable(sql);
    if (!action->ExecSuccess) {
      fExecError = QStringLiteral("Failed to delete record from QV_NOTE SQL: ") + sql + QStringLiteral(" Error: ") +
                   action->ExecErrors;
      ok = false;
    }
  }
  // One failed step makes ok false, and the whole deletion is then given up together.
  return trans.Finish(ok);
}

// Pairs each text column with the field that MakeSQL writes to it, so the two have to be changed
// together; OE_MEMO, for one, holds fBodyText. Table comes first and names the table for the
// columns that follow.
void TQVOppEvent::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITY_EVENT"))
      .Add(QStringLiteral("OE_EXT_ID"), fExtID)
      .Add(QStringLiteral("OE_PHONE"), fPhone)
      .Add(QStringLiteral("OE_SUBJECT"), fSubject)
      .Add(QStringLiteral("OE_LOCATION"), fLocation)
      .Add(QStringLiteral("OE_MEMO"), fBodyText)
      .Add(QStringLiteral("OE_CREATOR"), fCreator);
}

void TQVOppHistory::TextColumns(TQVTextColumns &aColumns)
{
  HistoryTextColumns(aColumns, QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_"));
}

void TQVOpp::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITIES"))
      .Add(QStringLiteral("OO_SUBMITTED_BY"), fSubmittedBy)
      .Add(QStringLiteral("OO_SUBMITTED_BY_EMAIL"), fSubmittedByEmail);
}
