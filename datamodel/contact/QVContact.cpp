/*
 * Turns contacts, their sub-lists and their link to a company into database rows, and copies them
 * between objects. A save runs from SaveToDB through PrepareSave, which adds notes, and
 * SnapshotParts, which records the state to put back, to SaveParts, which writes the contact first
 * and what needs its key after. Derived classes extend these steps by calling the base's step
 * before their own. Sub-lists, company and link are made on first request, so the save steps read
 * the list pointers directly and pass over lists nobody asked for.
 */
#include "QVContact.h"

#include "QVColumns.h"
#include "internal/QVFillerRows_p.h"

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVTextColumns.h"
#include "Records.h"
#include "internal/QVSaveSnapshot_p.h"

#include <initializer_list>

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// The first error text of a failed list save: the list's own, else the
// first of its records'.
QString listError(TQVList &aList)
{
  if (!aList.ExecError().isEmpty())
    return aList.ExecError();
  for (int i = 0; i < aList.Count(); ++i)
    if (TQVItem *item = aList.GetiItem(i); item && !item->ExecError().isEmpty())
      return item->ExecError();
  return {};
}

} // namespace

// ---------------------------------------------------------------------------
// TQVPartptn

bool TQVPartptn::DeleteFromDB(TQVQuery *)
{
  return true;
}

void TQVPartptn::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVPartptn *>(&aItem))
    SetDate(other->fDate);
}

// No text and a save that succeeds: a record of this type writes no row, and its DeleteFromDB
// likewise succeeds without touching the query.
QString TQVPartptn::MakeSQL(TQVQuery *)
{
  return {};
}

bool TQVPartptn::SaveToDB(TQVQuery *)
{
  return true;
}

// ---------------------------------------------------------------------------
// TQVNameLink

TQVNameLink::TQVNameLink() = default;

// Looks the link up by its member and returns NL_KEY, or -1 without a query, on a failed open or
// when there is no row. With several rows the first one delivered counts, as the statement sets no
// order. The query is closed on the way out, so the caller can use it again.
int TQVNameLink::FindNameLinkKey(TQVQuery *aDS)
{
  if (!aDS)
    return -1;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(QStringLiteral("select * from QV_NAME_LINK where NL_NA_SUB_KEY = ") + num(fContactKey));
  int key = -1;
  if (aDS->Open() && aDS->First())
    key = aDS->FieldByName(QStringLiteral("NL_KEY")).AsInteger();
  aDS->Close();
  return key;
}

// Built once, on the first call, and shared by every link. The order counts: the stored values set
// in MakeSQL and index 0 in the conflict methods rely on the company column standing before the
// member column.
const TQVRecordColumns &TQVNameLink::Columns()
{
  using K = TQVColumnKind;
  static const TQVRecordColumns columns(
      QVItemClass<TQVNameLink>(), "QV_NAME_LINK",
      {{"NL_KEY", K::Key},
       {"NL_NA_KEY", K::Int, QVColumnField<TQVNameLink, &TQVNameLink::fCompanyKey>, TQVColumnWrite::Always, 2002},
       {"NL_NA_SUB_KEY", K::Int, QVColumnField<TQVNameLink, &TQVNameLink::fContactKey>},
       // The row takes the record's control with every write, as the time
       // stamp: it tells no colleague's change apart.
       {"NL_CONTROL", K::Guid, nullptr, TQVColumnWrite::Each},
       {"NL_TIMESTAMP", K::Stamp}},
      TQVStatementWords::Lower);
  return columns;
}

// Gives no statement for an unchanged link or one without a company. Setting the company key to -1
// therefore never clears a stored row; that takes the DELETE of removeLinksSQL.
QString TQVNameLink::MakeSQL(TQVQuery *aDS)
{
  if (!Modified() || fCompanyKey <= 0)
    return {};
  if (fDBKey == -1) {
    // The member's stored link, if any, is the row to change; keeping its
    // key lets the re-read find it.
    const int found = FindNameLinkKey(aDS);
    if (found > 0) {
      fDBKey = found;
      // The member had no company when this user read it: another user
      // gave it one since, and the row is changed only where it still
      // holds none, so that the save meets the other user's company.
      if (fReadWithoutRow)
        fStoredColumns = {KeyText(-1), KeyText(fContactKey)};
    }
  }
  // An UPDATE changes the row only where it still holds the company this
  // user read: a colleague's move of the same member since is met as a
  // conflict.
  return DescribedSQL(aDS, Columns());
}

// Returns the stored link as a new object, or nullptr for no query, a key below 1, no row, or a
// row whose values raise TQVRowError. The error is caught here so that the query is still closed.
std::unique_ptr<TQVNameLink> TQVNameLink::readRow(TQVQuery *aDS, int aKey)
{
  if (!aDS || aKey <= 0)
    return nullptr;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(QStringLiteral("select * from QV_NAME_LINK where NL_KEY = ") + num(aKey));
  std::unique_ptr<TQVNameLink> row;
  if (aDS->Open() && aDS->First()) {
    row = std::make_unique<TQVNameLink>();
    row->SetWriteMode(wmCreation);
    try {
      QVReadColumns(*row, Columns(), TQVRow(*aDS));
    } catch (const TQVRowError &) {
      row.reset();
    }
  }
  aDS->Close();
  return row;
}

std::unique_ptr<TQVItem> TQVNameLink::ReadStoredVersion(TQVQuery *aDS)
{
  return readRow(aDS, fDBKey);
}

bool TQVNameLink::MeetRowInPlace(TQVQuery *aDS)
{
  // Where the engine keeps one link per member, a link stored by another
  // user between this save's look for one and its INSERT.
  if (!fReadWithoutRow)
    return false;
  // FindNameLinkKey answers -1 when there is no row, and readRow turns that into nullptr, so the
  // one test below covers both.
  std::shared_ptr<TQVNameLink> theirs = readRow(aDS, FindNameLinkKey(aDS));
  if (!theirs)
    return false;
  // Both values are taken before the call, since std::move gives theirs away and it must not be
  // read after that.
  const bool same = theirs->CompanyKey() == fCompanyKey;
  const QString theirText = KeyText(theirs->CompanyKey());
  return MeetStoredRow(std::move(theirs), same, QStringLiteral("QV_NAME_LINK"), 0, QStringLiteral("NL_NA_KEY"),
                       theirText, KeyText(fCompanyKey), aDS);
}

// Replaces the company keys in a conflict with names: "42" becomes the NA_DISPLAYNAME of contact
// 42, while "-1" or text that is no number becomes empty. A key whose row can't be read keeps its
// digits.
void TQVNameLink::DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS)
{
  const auto name = [aDS](QString &aText) {
    bool isKey = false;
    const int key = aText.toInt(&isKey);
    if (!isKey || key <= 0) {
      aText.clear();
      return;
    }
    aDS->Close();
    aDS->ClearBindValues();
    aDS->SetSQL(QStringLiteral("select NA_DISPLAYNAME from QV_NAME where NA_KEY = ") + num(key));
    if (aDS->Open() && aDS->First())
      aText = aDS->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
    aDS->Close();
  };
  if (!aDS)
    return;
  // Only index 0, the company column, holds such keys. The size test guards each of the three
  // lists against being shorter than Indexes.
  for (size_t i = 0; i < aConflict.Indexes.size(); ++i)
    if (aConflict.Indexes[i] == 0)
      for (QStringList *texts : {&aConflict.Read, &aConflict.Theirs, &aConflict.Mine})
        if (qsizetype(i) < texts->size())
          name((*texts)[qsizetype(i)]);
}

// ---------------------------------------------------------------------------
// TQVContactData

TQVContactData::TQVContactData() = default;
TQVContactData::~TQVContactData() = default;

// Makes the list at the first request and hands it the contact's keys and filler in wmCreation
// before switching it to wmLocal. Later calls return the same object and don't pass on a key that
// has changed since. The contact keeps ownership; callers get a bare pointer.
template <class L>
L *TQVContactData::OwnedList(std::unique_ptr<L> &aList)
{
  if (!aList) {
    aList = std::make_unique<L>(this);
    aList->SetWriteMode(wmCreation);
    aList->SetDBKey(fDBKey);
    aList->SetGuidKey(fGuidKey);
    aList->SetFiller(Filler());
    aList->SetWriteMode(wmLocal);
  }
  return aList.get();
}

TQVHistoryList *TQVContactData::Histories()
{
  return OwnedList(fHistories);
}

TQVEventList *TQVContactData::Events()
{
  return OwnedList(fEvents);
}

TQVPropertyList *TQVContactData::Properties()
{
  return OwnedList(fProperties);
}

TQVPartptnList *TQVContactData::Partptn()
{
  return OwnedList(fPartptn);
}

TQVOppList *TQVContactData::Opportunities()
{
  return OwnedList(fOpps);
}

// The comparison is exact and case-sensitive: "Female" gives gtFemale, but "female" or an empty
// text gives gtUnknown.
TQVGenderType TQVContactData::GetGenderType() const
{
  if (fGender == QLatin1String("Female"))
    return gtFemale;
  if (fGender == QLatin1String("Male"))
    return gtMale;
  return gtUnknown;
}

void TQVContactData::Assign(const TQVItem &aItem)
{
  TQVItemSecurity::Assign(aItem);
  auto other = dynamic_cast<const TQVContactData *>(&aItem);
  if (!other)
    return;
  // The qualified call runs TQVItem::Assign itself, not an override of the list class. A list the
  // source never made isn't made here either.
  if (other->fHistories)
    Histories()->TQVItem::Assign(*other->fHistories);
  if (other->fEvents)
    Events()->TQVItem::Assign(*other->fEvents);
  if (other->fProperties)
    Properties()->TQVItem::Assign(*other->fProperties);
  fGroups = other->fGroups;
  SetSalutation(other->fSalutation);
  SetFirstName(other->fFirstName);
  SetLastName(other->fLastName);
  SetMiddleName(other->fMiddleName);
  SetGeneration(other->fGeneration);
  SetDisplayName(other->fDisplayName);
  SetGender(other->fGender);
  SetTitle(other->fTitle);
  SetActive(other->fActive);
  SetCreationDate(other->fCreationDate);
  SetCreator(other->fCreator);
  SetComment(other->fComment);
  SetConType(other->fConType);
  SetRevision(other->fRevision);
}

// Chooses the statement by key: above 0 an UPDATE of the changed columns, otherwise an INSERT
// under a new key. An empty text means that nothing has changed or no key could be had.
QString TQVContactData::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const QString now = SaveMomentSQL(aDS);
  const QString stamp = fUseTimestamp ? SQLDateTimeLiteral(p, fTimeStamp) : now;
  const QString active = num(fActive ? 1 : 0);
  // Reset on each build and set only once the INSERT has its key. RefreshAfterSave reads it to
  // decide whether a creation date was written.
  fWrittenAsInsert = false;
  if (fDBKey > 0) {
    // Only what the user changed is written: a colleague's change to
    // another column of the row since it was read stays.
    static const QStringList kColumns{
        QStringLiteral("NA_SALUTATION"), QStringLiteral("NA_TITLE"),       QStringLiteral("NA_ACTIVE"),
        QStringLiteral("NA_FNAME"),      QStringLiteral("NA_LNAME"),       QStringLiteral("NA_MNAME"),
        QStringLiteral("NA_GENERATION"), QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("NA_GENDER"),
        QStringLiteral("NA_CREATOR"),    QStringLiteral("NA_COMMENTS"),    QStringLiteral("NA_CONTYPE"),
        QStringLiteral("NA_CONTROL"),    QStringLiteral("NA_REVISION_NUMBER")};
    return ChangedColumnsText(p, QStringLiteral("UPDATE QV_NAME Set "), kColumns, UpdateColumnValues(), fStoredColumns,
                              QStringLiteral("NA_TIMESTAMP"), stamp, QStringLiteral("NA_KEY"), fDBKey);
  }
  // The new key goes to fInsertKey and not to fDBKey, so building the text doesn't yet make the
  // contact look stored.
  fInsertKey = MakePrimKey(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  fWrittenAsInsert = true;
  const QString created = fUseCreateDate ? SQLDateTimeLiteral(p, fCreationDate) : now;
  // Seventeen columns and seventeen values pair up by position. The two moments are wrapped in
  // TQVRowValue::SQL because they are SQL text already, not strings to be written as values.
  return InsertText(aDS,
                    QStringLiteral("INSERT into QV_NAME (NA_KEY,NA_SALUTATION,NA_TITLE,NA_ACTIVE,NA_FNAME,NA_LNAME,"
                                   "NA_MNAME,NA_GENERATION,NA_DISPLAYNAME,NA_GENDER,NA_CREATION_DATE,NA_CREATOR,"
                                   "NA_COMMENTS,NA_CONTYPE,NA_CONTROL,NA_REVISION_NUMBER,NA_TIMESTAMP) "),
                    QStringLiteral("Values"),
                    {fInsertKey, fSalutation, fTitle, fActive ? 1 : 0, fFirstName, fLastName, fMiddleName, fGeneration,
                     fDisplayName, fGender, TQVRowValue::SQL(created), fCreator, fComment, int(fConType), fGuidKey,
                     int(fRevision), TQVRowValue::SQL(stamp)});
}

// The order must match kColumns in MakeSQL and the cases of TakeColumnValue, since the three are
// joined by position alone: index 7 is NA_DISPLAYNAME, the quoted fDisplayName and SetDisplayName.
// A new column has to go into all three at the same place.
QStringList TQVContactData::UpdateColumnValues() const
{
  return {SQLQuotedStr(fSalutation),  SQLQuotedStr(fTitle),       num(fActive ? 1 : 0),  SQLQuotedStr(fFirstName),
          SQLQuotedStr(fLastName),    SQLQuotedStr(fMiddleName),  SQLQuotedStr(fGeneration),
          SQLQuotedStr(fDisplayName), SQLQuotedStr(fGender),      SQLQuotedStr(fCreator), SQLQuotedStr(fComment),
          num(fConType),              SQLQuotedStr(fGuidKey),     num(fRevision)};
}

// Copies a single column from another contact by its position in UpdateColumnValues. An index
// outside 0 to 13, or an item that is no contact, changes nothing.
void TQVContactData::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  auto from = dynamic_cast<const TQVContactData *>(&aFrom);
  if (!from)
    return;
  switch (aIndex) {
  case 0: SetSalutation(from->fSalutation); break;
  case 1: SetTitle(from->fTitle); break;
  case 2: SetActive(from->fActive); break;
  case 3: SetFirstName(from->fFirstName); break;
  case 4: SetLastName(from->fLastName); break;
  case 5: SetMiddleName(from->fMiddleName); break;
  case 6: SetGeneration(from->fGeneration); break;
  case 7: SetDisplayName(from->fDisplayName); break;
  case 8: SetGender(from->fGender); break;
  case 9: SetCreator(from->fCreator); break;
  case 10: SetComment(from->fComment); break;
  case 11: SetConType(from->fConType); break;
  case 12: SetGuidKey(from->fGuidKey); break;
  case 13: SetRevision(from->fRevision); break;
  default: break;
  }
}

bool TQVContactData::RefreshAfterSave(TQVQuery *)
{
  // The row holds what the statement wrote; an UPDATE leaves the creation
  // date as it was stored.
  if (fWrittenAsInsert)
    SetCreationDate(fUseCreateDate ? StoredMoment(fCreationDate) : fSaveMoment);
  // A stamp given by the caller is kept in the form StoredMoment returns; otherwise it is the
  // moment of this save. The row isn't read back.
  SetTimeStamp(fUseTimestamp ? StoredMoment(fTimeStamp) : fSaveMoment);
  return true;
}

// Refuses: no statement runs and the answer is false.
bool TQVContactData::DeleteFromDB(TQVQuery *)
{
  return false;
}

void TQVContactData::DetermineRights()
{
  fRights = EffectiveRights(QStringLiteral("QV_NAME"), QVUnsecuredContactRights);
}

// The note only joins the history list here and is written when SaveParts saves that list. The
// result is nullptr when the list gives no new entry.
TQVHistory *TQVContactData::AddNote(const QString &aSubject, const QString &aText)
{
  TQVHistory *note = Histories()->New();
  if (!note)
    return nullptr;
  note->SetHistType(htNote);
  note->SetSubject(aSubject);
  note->HistNote()->SetNote(aText);
  note->SetCreator(QVCreatorName());
  return note;
}

// Adds the note only while the contact has no key. An earlier note is looked for in the list
// before its DBKey is read, so a pointer to a note that has left the list isn't followed.
void TQVContactData::AddCreationNote()
{
  if (fDBKey != -1)
    return;
  // A save that failed before leaves its note waiting; it stays the one
  // note.
  if (fCreationNote && Histories()->IndexOf(fCreationNote) >= 0 && fCreationNote->DBKey() <= 0)
    return;
  const QString user = QVCreatorName();
  fCreationNote = AddNote(QStringLiteral("Contact Creation"),
                          QStringLiteral("\"%1\" created \"%2\".").arg(user, fDisplayName));
}

void TQVContactData::PrepareSave()
{
  if (Modified())
    AddCreationNote();
}

// Takes the same lists that SaveParts writes, and makes none just for the snapshot. A list added
// to one of the two methods belongs in the other as well, or a failed save could not put its state
// back.
void TQVContactData::SnapshotParts(TQVSaveSnapshot &aSnapshot)
{
  aSnapshot.Add(this);
  for (TQVList *list : std::initializer_list<TQVList *>{fProperties.get(), fHistories.get(), fEvents.get(), fOpps.get()})
    if (list)
      aSnapshot.AddTree(list);
}

// An absent list counts as saved. On failure fExecError comes from the list, then from its first
// record with a text, then from a general sentence, so it is never left empty.
bool TQVContactData::SaveList(TQVList *aList, TQVQuery *aDS)
{
  if (!aList || aList->SaveToDB(aDS))
    return true;
  fExecError = listError(*aList);
  if (fExecError.isEmpty())
    fExecError = QStringLiteral("A part of the contact could not be saved.");
  return false;
}

// The contact's own row goes first, because a new contact has no key for its lists to refer to
// until then. The && chain stops at the first list that fails and keeps that list's text in
// fExecError.
bool TQVContactData::SaveParts(TQVQuery *aDS)
{
  if (!TQVItemSecurity::SaveToDB(aDS))
    return false;
  return SaveList(fProperties.get(), aDS) && SaveList(fHistories.get(), aDS) && SaveList(fEvents.get(), aDS) &&
         SaveList(fOpps.get(), aDS);
}

// A blank display name, such as "   ", is refused before a note is added or a statement runs. A
// missing query also gives false, but sets no error text.
bool TQVContactData::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  if (fDisplayName.trimmed().isEmpty()) {
    fExecError = QStringLiteral("The contact has no display name and was not saved. Enter a display name and "
                                "save again.");
    return false;
  }
  // The last function answers whether the whole save comes down to one statement at most.
  // SavesOnlyItsRecords is asked as well because the snapshot can't show a write that belongs to
  // no changed record.
  return QVSaveInOneTransaction(
      aDS, fExecError, QStringLiteral("The contact could not be saved; nothing of it was written."),
      [this](TQVSaveSnapshot &aSnapshot) {
        // This must come first: the notes it adds have to be in the lists when the snapshot takes
        // them.
        PrepareSave();
        SnapshotParts(aSnapshot);
      },
      [this, aDS] { return SaveParts(aDS); }, {},
      [this](const TQVSaveSnapshot &aSnapshot) { return SavesOnlyItsRecords() && aSnapshot.WritesAtMostOneStatement(); });
}

// ---------------------------------------------------------------------------
// TQVContactAscCompData

TQVContactAscCompData::TQVContactAscCompData() = default;
TQVContactAscCompData::~TQVContactAscCompData() = default;

// Never returns nullptr, as the first request makes an empty company. Whether a company is really
// given is therefore answered by CompanyIsEmpty, not by this pointer.
TQVCompanyData *TQVContactAscCompData::Company()
{
  if (!fCompany) {
    fCompany = std::make_unique<TQVCompanyData>();
    fCompany->SetFiller(Filler());
  }
  return fCompany.get();
}

TQVNameLink *TQVContactAscCompData::NameLink()
{
  if (!fNameLink) {
    fNameLink = std::make_unique<TQVNameLink>();
    fNameLink->SetFiller(Filler());
  }
  return fNameLink.get();
}

// Copies into the contact's own link; nullptr changes nothing.
void TQVContactAscCompData::SetNameLink(const TQVNameLink *aLink)
{
  if (aLink)
    NameLink()->Assign(*aLink);
}

void TQVContactAscCompData::SetCompany(const TQVCompanyData *aCompany)
{
  if (!aCompany)
    return;
  // In wmCreation the company is only copied in. In any other mode it counts as a new choice,
  // which the save must link and the history must tell.
  if (fWriteMode != wmCreation) {
    fCompanyChanged = true;
    // The note has to come before Assign, since it names the company still held, and Assign
    // overwrites that name.
    AddCompanyChangeNote(*aCompany);
    // A company not stored yet has no valid key to give here; SaveParts sets the link's key again
    // once the company is saved.
    NameLink()->SetCompanyKey(aCompany->DBKey());
  }
  Company()->Assign(*aCompany);
  // The copy is the company as the caller holds it: a person's save writes
  // what was changed in it, never the values it was read with.
  TQVSaveSnapshot::TakeChangedState(*fCompany, const_cast<TQVCompanyData &>(*aCompany));
}

// Companies are told apart by guid, so the same guid adds no note even if the name differs.
// Company() may make an empty one here, whose missing name selects the "set" wording instead of
// "changed".
void TQVContactAscCompData::AddCompanyChangeNote(const TQVCompanyData &aNewCompany)
{
  TQVCompanyData *current = Company();
  if (current->GuidKey() == aNewCompany.GuidKey())
    return;
  const QString user = QVCreatorName();
  const QString text =
      current->DisplayName().isEmpty()
          ? QStringLiteral("\"%1\" set the associated company for this contact to \"%2\".")
                .arg(user, aNewCompany.DisplayName())
          : QStringLiteral("\"%1\" changed the associated company for this contact from \"%2\" to \"%3\".")
                .arg(user, current->DisplayName(), aNewCompany.DisplayName());
  // Written with the contact's next save, inside its transaction, when the
  // contact has its key.
  fCompanyChangeNote = AddNote(QStringLiteral("Associated Company Change"), text);
}

// Drops the pending choice of company and loads the one the link names. Without a filler, a key
// above 0 or a loaded company, the present company object stays.
void TQVContactAscCompData::TakeStoredCompany()
{
  fCompanyChanged = false;
  // The note is looked up first so that its DBKey is read only while the list still holds it. A
  // note already stored stays in the history.
  const int note = fCompanyChangeNote ? Histories()->IndexOf(fCompanyChangeNote) : -1;
  if (note >= 0 && fCompanyChangeNote->DBKey() <= 0) {
    // Never stored, it has no row to delete either.
    Histories()->Delete(note);
    TQVDeletedList &deleted = Histories()->DeletedItems();
    deleted.Remove(deleted.Count() - 1);
  }
  fCompanyChangeNote = nullptr;
  TQVDBDataFiller *filler = Filler();
  const int key = NameLink()->CompanyKey();
  std::unique_ptr<TQVCompanyData> company =
      filler && key > 0 ? filler->FillCompanyDataByKey(key, foPhone | foAddress, 0, 0) : nullptr;
  if (!company)
    return;
  // In wmCreation SetCompany skips the change flag, the note and the link, so the reload doesn't
  // count as a new choice. The former mode is put back afterwards.
  const TQVWriteMode mode = fWriteMode;
  fWriteMode = wmCreation;
  SetCompany(company.get());
  fWriteMode = mode;
}

namespace {
// Matches the contact as member only. Rows that name it as the company of others hold its key in
// NL_NA_KEY and stay.
QString removeLinksSQL(int aContactKey)
{
  return QStringLiteral("DELETE from QV_NAME_LINK where NL_NA_SUB_KEY = ") + QString::number(aContactKey);
}
} // namespace

// Only marks the break; the link rows are deleted by SaveParts with the next save. The reset
// destroys the company object, so pointers got from Company() or from its lists must not be used
// afterwards.
void TQVContactAscCompData::BreakCompanyAssociation()
{
  fBreakAssociation = true;
  fCompanyChanged = false;
  fCompany.reset();
  NameLink()->SetCompanyKey(-1);
}

// Unlike BreakCompanyAssociation, this deletes at once, on the given connection and outside the
// contact's save. On failure fExecError holds the error together with the statement.
bool TQVContactAscCompData::RemoveCompanyAssociation(TQVADOConnection *aADOCon)
{
  if (!aADOCon)
    return false;
  const QString sql = removeLinksSQL(fDBKey);
  const auto action = aADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    fExecError = action->ExecErrors + QStringLiteral(" SQL: ") + sql;
    return false;
  }
  // The row is gone, so its key goes too: with -1 the link's next MakeSQL looks for a stored row
  // anew instead of updating one that no longer exists.
  NameLink()->SetDBKey(-1);
  return true;
}

// Either a key or a name makes a company count: key 12 with a blank name isn't empty, nor is key
// -1 with a name, but key -1 with "  " is.
bool TQVContactAscCompData::CompanyIsEmpty() const
{
  return !fCompany || (fCompany->DBKey() <= 0 && fCompany->DisplayName().trimmed().isEmpty());
}

void TQVContactAscCompData::Assign(const TQVItem &aItem)
{
  TQVContactData::Assign(aItem);
  auto other = dynamic_cast<const TQVContactAscCompData *>(&aItem);
  // The company is copied only where both contacts hold one. Its changed state goes along, as in
  // SetCompany, so that a save of the copy can tell changed values from values merely read.
  if (other && fCompany && other->fCompany) {
    fCompany->Assign(*other->fCompany);
    TQVSaveSnapshot::TakeChangedState(*fCompany, *other->fCompany);
  }
}

// Unlike Company(), this method and the two below make no company; without one the caller gets
// nullptr.
TQVPhoneList *TQVContactAscCompData::CompanyPhoneList()
{
  return fCompany ? fCompany->Phones() : nullptr;
}

TQVAddressList *TQVContactAscCompData::CompanyAddressList()
{
  return fCompany ? fCompany->Addresses() : nullptr;
}

TQVEmailList *TQVContactAscCompData::CompanyEmailList()
{
  return fCompany ? fCompany->Emails() : nullptr;
}

// The company adds its own creation note at this point, so that it too is in place before the
// snapshot. The test also keeps a missing company from being used.
void TQVContactAscCompData::PrepareSave()
{
  TQVContactData::PrepareSave();
  if (!CompanyIsEmpty())
    fCompany->PrepareSave();
}

void TQVContactAscCompData::SnapshotParts(TQVSaveSnapshot &aSnapshot)
{
  TQVContactData::SnapshotParts(aSnapshot);
  // The save may make the link; it is taken now so that its state can be
  // put back.
  aSnapshot.Add(NameLink());
  if (fCompany)
    fCompany->SnapshotParts(aSnapshot);
}

// Tells whether the save writes nothing beyond changed records already in the snapshot. It has to
// follow SaveParts: a broken association means a DELETE, and a link still to be set means a write
// that may not show yet. The company is asked in turn, as it can have a company of its own.
bool TQVContactAscCompData::SavesOnlyItsRecords() const
{
  if (fBreakAssociation)
    return false;
  if (CompanyIsEmpty())
    return true;
  // As SaveParts below: the link is written unless it already names the
  // company, unchanged.
  return !fCompanyChanged && fNameLink && fNameLink->CompanyKey() == fCompany->DBKey() &&
         fCompany->SavesOnlyItsRecords();
}

// The order follows the keys: the contact is saved first, old links are removed next, then the
// company is saved, and the link comes last because it needs the keys of both.
bool TQVContactAscCompData::SaveParts(TQVQuery *aDS)
{
  if (!TQVContactData::SaveParts(aDS))
    return false;
  if (fBreakAssociation && fDBKey > 0) {
    aDS->SetSQL(removeLinksSQL(fDBKey));
    aDS->ClearBindValues();
    if (!aDS->ExecSQL()) {
      fExecError = QStringLiteral("The link to the company could not be removed: ") + aDS->LastError();
      return false;
    }
    NameLink()->SetDBKey(-1);
  }
  // A company object nobody filled in stands for no company.
  if (CompanyIsEmpty())
    return true;
  // The company's save checks its display name itself, so a stored company with a blank name stops
  // the contact's save here.
  if (!fCompany->SaveToDB(aDS)) {
    fExecError = QStringLiteral("The company \"") + fCompany->DisplayName() +
                 QStringLiteral("\" could not be saved: ") + fCompany->ExecError();
    return false;
  }
  TQVNameLink *link = NameLink();
  // With link and company both at key 7 and no change flagged, nothing is written. A new company
  // that has just received key 9 differs from the link's key and goes on to be linked.
  if (!fCompanyChanged && link->CompanyKey() == fCompany->DBKey())
    return true;
  link->SetContactKey(fDBKey);
  link->SetCompanyKey(fCompany->DBKey());
  if (!link->SaveToDB(aDS)) {
    fExecError = QStringLiteral("The link to the company could not be saved: ") + link->ExecError();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Persons and companies

TQVContactWithAddresses::TQVContactWithAddresses() = default;
TQVContactWithAddresses::~TQVContactWithAddresses() = default;

TQVPhoneList *TQVContactWithAddresses::Phones()
{
  return OwnedList(fPhones);
}

TQVAddressList *TQVContactWithAddresses::Addresses()
{
  return OwnedList(fAddresses);
}

TQVEmailList *TQVContactWithAddresses::Emails()
{
  return OwnedList(fEmails);
}

bool TQVContactWithAddresses::DeleteFromDB(TQVQuery *)
{
  return false;
}

// Each list is copied only if the source has made it; one missing there leaves this contact's own
// list as it was.
void TQVContactWithAddresses::Assign(const TQVItem &aItem)
{
  TQVContactAscCompData::Assign(aItem);
  auto other = dynamic_cast<const TQVContactWithAddresses *>(&aItem);
  if (!other)
    return;
  if (other->fPhones)
    Phones()->Assign(*other->fPhones);
  if (other->fAddresses)
    Addresses()->Assign(*other->fAddresses);
  if (other->fEmails)
    Emails()->Assign(*other->fEmails);
}

void TQVContactWithAddresses::SnapshotParts(TQVSaveSnapshot &aSnapshot)
{
  TQVContactAscCompData::SnapshotParts(aSnapshot);
  for (TQVList *list : std::initializer_list<TQVList *>{fAddresses.get(), fPhones.get(), fEmails.get()})
    if (list)
      aSnapshot.AddTree(list);
}

// These lists come after the base's step, when the contact has its key and its company is linked.
// The first list that fails ends the chain.
bool TQVContactWithAddresses::SaveParts(TQVQuery *aDS)
{
  if (!TQVContactAscCompData::SaveParts(aDS))
    return false;
  return SaveList(fAddresses.get(), aDS) && SaveList(fPhones.get(), aDS) && SaveList(fEmails.get(), aDS);
}

// Set at construction, so that NA_CONTYPE gets the right type without the caller naming it.
TQVPersonData::TQVPersonData()
{
  fConType = ctPerson;
}

TQVCompanyData::TQVCompanyData()
{
  fConType = ctCompany;
}

bool TQVProjectData::DeleteFromDB(TQVQuery *)
{
  return false;
}

// Pairs each column name with the field the statements write to it; a swapped pair would put one
// column's name to another's text. NA_CONTROL is written as quoted text too but isn't among them.
void TQVContactData::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_NAME"))
      .Add(QStringLiteral("NA_SALUTATION"), fSalutation)
      .Add(QStringLiteral("NA_TITLE"), fTitle)
      .Add(QStringLiteral("NA_FNAME"), fFirstName)
      .Add(QStringLiteral("NA_LNAME"), fLastName)
      .Add(QStringLiteral("NA_MNAME"), fMiddleName)
      .Add(QStringLiteral("NA_GENERATION"), fGeneration)
      .Add(QStringLiteral("NA_DISPLAYNAME"), fDisplayName)
      .Add(QStringLiteral("NA_GENDER"), fGender)
      .Add(QStringLiteral("NA_CREATOR"), fCreator)
      .Add(QStringLiteral("NA_COMMENTS"), fComment);
}
