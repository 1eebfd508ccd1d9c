/*
 * Writes, deletes and copies calendar events together with the link row that ties each one to a
 * contact. A save writes the event first, since a new event has its key only afterwards, and then
 * hands that key to the link; a failure in either fails the whole save. The link object is made on
 * demand, and its modified flag counts as a change of the event, although MakeSQL looks at the
 * event's own flag alone.
 */
#include "QVEvent.h"

#include "QVColumns.h"
#include "QVContactManager.h"
#include "QVTextColumns.h"

// ---------------------------------------------------------------------------
// TQVEventNameLink

const TQVRecordColumns &TQVEventNameLink::Columns()
{
  using K = TQVColumnKind;
  // Built once, at the first call, and shared by all links. The two Int columns name the member
  // they map to; key, guid and stamp are given by their kind alone.
  static const TQVRecordColumns columns(
      QVItemClass<TQVEventNameLink>(), "QV_NAME_EVENT", {{"NE_KEY", K::Key},
                        {"NE_EV_KEY", K::Int, QVColumnField<TQVEventNameLink, &TQVEventNameLink::fEventKey>},
                        {"NE_NA_KEY", K::Int, QVColumnField<TQVEventNameLink, &TQVEventNameLink::fNameKey>},
                        {"NE_CONTROL", K::Guid},
                        {"NE_TIMESTAMP", K::Stamp}});
  return columns;
}

// ---------------------------------------------------------------------------
// TQVEvent

TQVEvent::TQVEvent() = default;

TQVEvent::~TQVEvent() = default;

TQVEventNameLink *TQVEvent::NameEventLink()
{
  // Even reading NameKey makes the link object, after which HasNameEventLink answers true and
  // SaveToDB takes its branch for an existing link.
  if (!fNameEvent) {
    fNameEvent = std::make_unique<TQVEventNameLink>();
    fNameEvent->SetOwner(this);
  }
  return fNameEvent.get();
}

bool TQVEvent::GetModified() const
{
  return fModified || (fNameEvent && fNameEvent->Modified());
}

QString TQVEvent::MakeSQL(TQVQuery *aDS)
{
  // When just the link has changed, GetModified is true but this text is empty: the event row
  // needs no statement.
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  // Both statements below share these thirteen values, so their order must match both column
  // lists. The event type is not among them: the UPDATE carries it in its opening text, and the
  // INSERT puts it in front together with the key.
  const QStringList values{SQLQuotedStr(fExtID),
                           SQLDateTimeLiteral(p, fExtTimeStamp),
                           SQLDateTimeLiteral(p, fBeginDate),
                           SQLDateTimeLiteral(p, fEndDate),
                           QString::number(fPriority),
                           SQLQuotedStr(fPhone),
                           SQLQuotedStr(fSubject),
                           SQLQuotedStr(fLocation),
                           SQLQuotedStr(fBodyText),
                           SQLQuotedStr(fCreator),
                           SQLQuotedStr(fGuidKey),
                           SaveMomentSQL(aDS),
                           QString::number(fTaskCompleted ? 1 : 0)};
  if (fDBKey > 0)
    return UpdateText(QStringLiteral("UPDATE QV_EVENT Set EV_TYPE = ") + QString::number(fEventType),
                      {QStringLiteral("EV_EXT_ID"), QStringLiteral("EV_EXT_TIMESTAMP"), QStringLiteral("EV_BEGIN_DATE"),
                       QStringLiteral("EV_END_DATE"), QStringLiteral("EV_PRIORITY"), QStringLiteral("EV_PHONE"),
                       QStringLiteral("EV_SUBJECT"), QStringLiteral("EV_LOCATION"), QStringLiteral("EV_MEMO"),
                       QStringLiteral("EV_CREATOR"), QStringLiteral("EV_CONTROL"), QStringLiteral("EV_TIMESTAMP"),
                       QStringLiteral("EV_TASKCOMPLETED")},
                      values, QStringLiteral("EV_KEY"), fDBKey);
  // The new key waits in fInsertKey and fDBKey is not touched here. A negative key means none
  // could be made, and the statement stays empty.
  fInsertKey = MakePrimKey(QStringLiteral("QV_EVENT"), QStringLiteral("EV_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return ValuesText(QStringLiteral("INSERT into QV_EVENT (EV_KEY,EV_TYPE,EV_EXT_ID,EV_EXT_TIMESTAMP,EV_BEGIN_DATE,"
                                   "EV_END_DATE,EV_PRIORITY,EV_PHONE,EV_SUBJECT,EV_LOCATION,EV_MEMO,EV_CREATOR,"
                                   "EV_CONTROL,EV_TIMESTAMP,EV_TASKCOMPLETED) "),
                    QStringLiteral("Values"),
                    QStringList{KeyText(fInsertKey), QString::number(fEventType)} + values);
}

bool TQVEvent::RefreshAfterSave(TQVQuery *)
{
  // The row holds the dates as their literals wrote them.
  SetExtTimeStamp(StoredMoment(fExtTimeStamp));
  SetBeginDate(StoredMoment(fBeginDate));
  SetEndDate(StoredMoment(fEndDate));
  // EV_TIMESTAMP was written from the save moment, so the member takes that moment without a
  // query.
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVEvent::RefreshEventDates(TQVQuery *aDS, const QString &aTable, const QString &aPrefix)
{
  const QString ext = aPrefix + QStringLiteral("EXT_TIMESTAMP");
  const QString begin = aPrefix + QStringLiteral("BEGIN_DATE");
  const QString end = aPrefix + QStringLiteral("END_DATE");
  const QString stamp = aPrefix + QStringLiteral("TIMESTAMP");
  // With the prefix "EV_" the key column becomes EV_KEY and the begin column EV_BEGIN_DATE. The
  // lambda holds the names by reference, so it must run before this method returns.
  return RefreshColumns(aDS, aTable, aPrefix + QStringLiteral("KEY"), {ext, begin, end, stamp},
                        [&](const TQVQuery &q) {
                          SetExtTimeStamp(q.FieldByName(ext).AsDateTime());
                          SetBeginDate(q.FieldByName(begin).AsDateTime());
                          SetEndDate(q.FieldByName(end).AsDateTime());
                          SetTimeStamp(q.FieldByName(stamp).AsDateTime());
                        });
}

bool TQVEvent::DeleteFromDB(TQVQuery *aDS)
{
  // Every link of the event goes with it.
  const bool links = DeleteRow(QStringLiteral("QV_NAME_EVENT"), QStringLiteral("NE_EV_KEY"), aDS);
  // The event row is tried even if deleting the links failed; the security rows go only after both
  // deletions succeeded.
  const bool row = DeleteRow(QStringLiteral("QV_EVENT"), QStringLiteral("EV_KEY"), aDS);
  if (!links || !row)
    return false;
  return DeleteSecurityRows(QStringLiteral("QV_EVENT"), aDS);
}

void TQVEvent::Assign(const TQVItem &aItem)
{
  // The shared part is copied for an item of another class too; the event's own members need a
  // TQVEvent as source.
  TQVItemSecurity::Assign(aItem);
  auto other = dynamic_cast<const TQVEvent *>(&aItem);
  if (!other)
    return;
  SetEventType(other->fEventType);
  SetBeginDate(other->fBeginDate);
  SetEndDate(other->fEndDate);
  SetPriority(other->fPriority);
  SetPhone(other->fPhone);
  SetSubject(other->fSubject);
  SetLocation(other->fLocation);
  SetBodyText(other->fBodyText);
  SetExtId(other->fExtID);
  SetExtTimeStamp(other->fExtTimeStamp);
  SetCreator(other->fCreator);
  // A copy that drops the completed mark would reopen the task when it is
  // assigned back.
  SetTaskCompleted(other->fTaskCompleted);
  // A source without a link leaves the target's link as it is and creates none.
  if (other->fNameEvent)
    NameEventLink()->Assign(*other->fNameEvent);
}

bool TQVEvent::SaveToDB(TQVQuery *aDS)
{
  // A deletion skips the link object, as DeleteFromDB removes the link rows by the event's key.
  if (fDeletionFlag)
    return TQVItemSecurity::SaveToDB(aDS);
  if (fNameEvent) {
    // Nothing to write is no failure: a window closed unchanged says nothing.
    if (!fModified && !fNameEvent->Modified()) {
      // Clears the message of an earlier failed save, which would otherwise still be reported
      // after this success.
      fExecError.clear();
      return true;
    }
    // The link is rewritten with its event, which renews its time stamp.
    if (fModified && !fNameEvent->Modified())
      fNameEvent->SetModified(true);
    if (!TQVItemSecurity::SaveToDB(aDS))
      return false;
    fNameEvent->SetEventKey(fDBKey);
    // A link not yet written belongs to the contact whose list holds the
    // event (a save that was rolled back may have left another key in it).
    if (fNameEvent->DBKey() <= 0 && fParentList && fParentList->Owner())
      fNameEvent->SetNameKey(fParentList->Owner()->DBKey());
    if (!fNameEvent->SaveToDB(aDS)) {
      // Callers ask the event for the error, so the link's message is copied up to it.
      fExecError = fNameEvent->ExecError();
      return false;
    }
    return true;
  }
  if (!TQVItemSecurity::SaveToDB(aDS))
    return false;
  // The link is made only after the event row was saved, so a failed event save leaves no link
  // object behind.
  TQVEventNameLink *link = NameEventLink();
  TQVItem *listOwner = fParentList ? fParentList->Owner() : nullptr;
  // The owner of the containing list gives the contact key; OwnerDBKey serves when there is no
  // list or the list has no owner.
  link->SetNameKey(listOwner ? listOwner->DBKey() : OwnerDBKey());
  const TQVWriteMode mode = link->WriteMode();
  link->SetWriteMode(wmCreation);
  link->SetEventKey(fDBKey);
  // The link's own mode is put back before it is saved, so wmCreation covers nothing but the
  // setting of the event key.
  link->SetWriteMode(mode);
  // An event without its contact link would vanish from the contact: the
  // save fails so that the next save writes the link.
  if (!link->SaveToDB(aDS)) {
    // The link object stays, so the next save takes the branch for an existing link. While its key
    // is still zero or less, it gets the list owner's key again there.
    fExecError = link->ExecError();
    return false;
  }
  return true;
}

void TQVEvent::DetermineRights()
{
  fRights = EffectiveRights(QStringLiteral("QV_EVENT"));
}

void TQVEvent::TextColumns(TQVTextColumns &aColumns)
{
  // These are the texts that MakeSQL writes as quoted literals, without the guid. A text column
  // added to the statement needs an entry here to be known to callers of this method.
  aColumns.Table(QStringLiteral("QV_EVENT"))
      .Add(QStringLiteral("EV_EXT_ID"), fExtID)
      .Add(QStringLiteral("EV_PHONE"), fPhone)
      .Add(QStringLiteral("EV_SUBJECT"), fSubject)
      .Add(QStringLiteral("EV_LOCATION"), fLocation)
      .Add(QStringLiteral("EV_MEMO"), fBodyText)
      .Add(QStringLiteral("EV_CREATOR"), fCreator);
}
