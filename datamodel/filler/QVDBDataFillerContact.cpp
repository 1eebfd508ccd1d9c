// Loading a whole contact and its parts, and the opportunity lists.

#include "QVContact.h"
#include "QVNameOrder.h"
#include "QVContactManager.h"
#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVOpportunitySetup.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "internal/QVFillerRows_p.h"

namespace {

// Turns a key into its SQL text. As it starts from an int, the result is digits with at most a
// leading minus (-1 gives "-1"), so it goes into a statement without quotes.
QString keyText(int aKey)
{
  return QString::number(aKey);
}

// A record whose columns are described reads every one of them.
bool readDescribed(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVQuery *aDS)
{
  // The column description is dereferenced without a test, so this may only be called for a record
  // class that has one. ReadStoredVersion, which accepts records of any class, checks for a
  // description before it comes here.
  return QVReadRecord(aFiller, aItem, aDS,
                      [&](const TQVRow &r) { QVReadColumns(*aItem, *aItem->ColumnDescription(), r); });
}

} // namespace

// ---------------------------------------------------------------------------
// Row readers

bool TQVDBDataFiller::ReadPhone(TQVPhone *aPhone, TQVQuery *aDS)
{
  // Phones, addresses, e-mails and primaries differ only in their column descriptions, so one
  // reader serves all four. A column added to a description is read here without a change,
  // provided the statement selects it; the loads in this file use "select *" on those tables.
  return readDescribed(this, aPhone, aDS);
}

bool TQVDBDataFiller::ReadAddress(TQVAddress *aAddress, TQVQuery *aDS)
{
  return readDescribed(this, aAddress, aDS);
}

bool TQVDBDataFiller::ReadEmail(TQVEmailItem *aEmail, TQVQuery *aDS)
{
  return readDescribed(this, aEmail, aDS);
}

// Reads into a link object that the phone or address list already holds, not into a new record:
// callers pick PMALink, PEALink, PPNLink or PFNLink by the row's PR_TYPE. If two rows of one type
// exist, both are read into the same link, one after the other.
bool TQVDBDataFiller::ReadPrimary(TQVPrimary *aPrimary, TQVQuery *aDS)
{
  return readDescribed(this, aPrimary, aDS);
}

// Reads a contact event (EV_ columns) or an opportunity event (OE_ columns) from the current row.
// Both tables use the same column names after the prefix, so one body serves both. For a contact
// event the statement must also join QV_NAME_EVENT, because the link record is filled from the
// same row.
bool TQVDBDataFiller::ReadEvent(TQVEvent *aEvent, TQVQuery *aDS, bool aOpportunity)
{
  return QVReadRecord(this, aEvent, aDS, [&](const TQVRow &r) {
    // Builds the full column name, so "KEY" becomes "OE_KEY" or "EV_KEY". The returned pointer
    // refers to one buffer per thread that the next call overwrites: use it at once, and never
    // take two names from col in one expression.
    auto col = [aOpportunity](const char *aName) {
      static thread_local QByteArray name;
      name = QByteArray(aOpportunity ? "OE_" : "EV_") + aName;
      return name.constData();
    };
    // A contact event is tied to its contact through a separate link row, while an opportunity
    // event carries its owner's key in its own row. The link is filled in wmCreation mode and then
    // set to wmLocal, whatever its mode was before.
    if (!aOpportunity) {
      TQVEventNameLink *link = aEvent->NameEventLink();
      link->SetWriteMode(wmCreation);
      link->SetFiller(this);
      QVReadColumns(*link, TQVEventNameLink::Columns(), r);
      link->SetWriteMode(wmLocal);
    } else {
      aEvent->SetOwnerDBKey(r.Int("OE_OO_KEY"));
    }
    aEvent->SetDBKey(r.Int(col("KEY")));
    aEvent->SetEventType(r.Int(col("TYPE")));
    aEvent->SetExtId(r.Str(col("EXT_ID")));
    aEvent->SetExtTimeStamp(r.Date(col("EXT_TIMESTAMP")));
    aEvent->SetBeginDate(r.Date(col("BEGIN_DATE")));
    aEvent->SetEndDate(r.Date(col("END_DATE")));
    aEvent->SetPriority(r.Int(col("PRIORITY")));
    aEvent->SetPhone(r.Str(col("PHONE")));
    aEvent->SetSubject(r.Str(col("SUBJECT")));
    aEvent->SetLocation(r.Str(col("LOCATION")));
    aEvent->SetBodyText(r.Str(aOpportunity ? "OE_MEMO" : "EV_MEMO"));
    aEvent->SetGuidKey(r.Str(col("CONTROL")));
    aEvent->SetCreator(r.Str(col("CREATOR")));
    aEvent->SetTimeStamp(r.Date(col("TIMESTAMP")));
    // NULL and 0 both mean not completed and 1 means completed. Any other stored number sets
    // nothing, so the event keeps the value it had before the read.
    const TQVField done = r.Field(col("TASKCOMPLETED"));
    if (done.IsNull() || done.AsInteger() == 0)
      aEvent->SetTaskCompleted(false);
    else if (done.AsInteger() == 1)
      aEvent->SetTaskCompleted(true);
  });
}

// Reads one history and its note from the same row, so the statement must supply the NO_ columns
// next to the HI_ or OH_ ones. The result speaks for the history alone: a note that fails to read
// does not make it false.
bool TQVDBDataFiller::ReadHistory(TQVHistory *aHistory, TQVQuery *aDS, bool aOpportunity)
{
  const bool ok = QVReadRecord(this, aHistory, aDS, [&](const TQVRow &r) {
    // The two name lists run in parallel and are read by position below, so a column must be added
    // or moved at the same index in both. For instance c[1] is the owner: HI_NA_KEY, the contact,
    // or OH_OO_KEY, the opportunity.
    const char *const hi[] = {"HI_KEY", "HI_NA_KEY", "HI_TYPE", "HI_DATE", "HI_SUBJECT",
                              "HI_CREATOR", "HI_MSGINFO", "HI_CONTROL", "HI_TIMESTAMP"};
    const char *const oh[] = {"OH_KEY", "OH_OO_KEY", "OH_TYPE", "OH_DATE", "OH_SUBJECT",
                              "OH_CREATOR", "OH_MSGINFO", "OH_CONTROL", "OH_TIMESTAMP"};
    const char *const *c = aOpportunity ? oh : hi;
    aHistory->SetDBKey(r.Int(c[0]));
    aHistory->SetOwnerDBKey(r.Int(c[1]));
    // The stored type is kept (a save writes it back unchanged); the shown
    // type maps what the program does not show to a note.
    aHistory->SetStoredHistType(r.Int(c[2]));
    aHistory->SetDate(r.Date(c[3]));
    // The loaded date is the entry's own: saving keeps it.
    aHistory->SetUseHistDate(true);
    aHistory->SetSubject(r.Str(c[4]));
    aHistory->SetCreator(r.Str(c[5]));
    aHistory->SetMsgInfo(r.Str(c[6]));
    aHistory->SetGuidKey(r.Str(c[7]));
    aHistory->SetTimeStamp(r.Date(c[8]));
    // These three columns describe another owner of the entry and come only with statements that
    // select them, so each is tested for presence first. Without them the history keeps its own
    // defaults.
    if (r.Has("NA_DISPLAYNAME"))
      aHistory->SetAltOwnerDisplayName(r.Str("NA_DISPLAYNAME"));
    if (r.Has("NA_CONTYPE"))
      aHistory->SetAltOwnerSource(static_cast<TQVContactType>(r.Int("NA_CONTYPE")));
    if (r.Has("NA_KEY"))
      aHistory->SetAltOwnerNAKey(r.Int("NA_KEY"));
  });
  if (!ok)
    return false;
  // The note has its own protocol: a failure there leaves the history.
  TQVNote *note = aHistory->HistNote();
  // The note is read as a record of its own on the row the query still stands on; nothing may move
  // or close the query between the two reads.
  QVReadRecord(this, note, aDS, [&](const TQVRow &r) {
    note->SetDBKey(r.Int("NO_KEY"));
    note->SetNote(r.Str("NO_NOTE"));
    note->SetNoteRO(r.Int("NO_RO"));
    note->SetPhoneCallLength(r.Float("NO_LENGTH"));
    note->SetGuidKey(r.Str("NO_CONTROL"));
    note->SetTimeStamp(r.Date("NO_TIMESTAMP"));
  });
  return true;
}

// Makes a record from the QV_NAME row the query stands on, without moving or closing the query, so
// a caller can walk many rows with it. Only the name row is read; phones, addresses and other
// parts are filled separately.
std::unique_ptr<TQVContactData> TQVDBDataFiller::ReadContact(TQVQuery *aDS)
{
  if (!aDS || !aDS->Active() || aDS->Eof())
    return nullptr;
  std::unique_ptr<TQVContactData> contact;
  // The class has to be known before the record is made, so the type column is looked at first. An
  // unknown type gives nullptr, and the run over a key list then simply leaves that contact out.
  switch (aDS->FieldByName(QStringLiteral("NA_CONTYPE")).AsInteger()) {
  case ctPerson:
    contact = std::make_unique<TQVPersonData>();
    break;
  case ctCompany:
    contact = std::make_unique<TQVCompanyData>();
    break;
  case ctProject:
    contact = std::make_unique<TQVProjectData>();
    break;
  default:
    return nullptr;
  }
  TQVContactData *c = contact.get();
  const bool ok = QVReadRecord(this, c, aDS, [&](const TQVRow &r) {
    c->SetDBKey(r.Int("NA_KEY"));
    c->SetSalutation(r.Str("NA_SALUTATION"));
    c->SetTitle(r.Str("NA_TITLE"));
    c->SetActive(r.Truth("NA_ACTIVE"));
    c->SetFirstName(r.Str("NA_FNAME"));
    c->SetLastName(r.Str("NA_LNAME"));
    c->SetMiddleName(r.Str("NA_MNAME"));
    c->SetGeneration(r.Str("NA_GENERATION"));
    c->SetDisplayName(r.Str("NA_DISPLAYNAME"));
    c->SetGender(r.Str("NA_GENDER"));
    c->SetCreationDate(r.Date("NA_CREATION_DATE"));
    c->SetCreator(r.Str("NA_CREATOR"));
    c->SetComment(r.Str("NA_COMMENTS"));
    c->SetConType(static_cast<TQVContactType>(r.Int("NA_CONTYPE")));
    c->SetGuidKey(r.Str("NA_CONTROL"));
    c->SetRevision(r.Int("NA_REVISION_NUMBER"));
    c->SetTimeStamp(r.Date("NA_TIMESTAMP"));
  });
  if (!ok)
    return nullptr;
  return contact;
}

// Reads the stored row anew by the record's own key and leaves the given record untouched. For a
// contact only the name row is read, none of its parts. A key of 0 or below means there is no
// stored row to look for.
std::unique_ptr<TQVItem> TQVDBDataFiller::ReadStoredVersion(const TQVItem &aItem, TQVQuery *aDS)
{
  if (!aDS || aItem.DBKey() <= 0)
    return nullptr;
  // Runs the select for the one key and tells whether a row came back, so a failed statement and a
  // deleted row look the same to the caller: nullptr.
  auto read = [&](const QString &aTable, const QString &aKey) {
    return RunQuery(aDS, QStringLiteral("select * from %1 where %2 = %3").arg(aTable, aKey, keyText(aItem.DBKey()))) &&
           !aDS->Eof();
  };
  std::unique_ptr<TQVItem> result;
  // Contacts are tested first because they are read by ReadContact and not by a column
  // description. Their class follows the stored NA_CONTYPE, so the result may be of another
  // contact class than the given record if the stored type has changed.
  if (dynamic_cast<const TQVContactData *>(&aItem)) {
    if (read(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY")))
      result = ReadContact(aDS);
  } else if (const TQVRecordColumns *columns = aItem.ColumnDescription()) {
    // The description makes the empty record and names its table and key column, so a newly
    // described record class needs no change here. The record is handed over only after its row
    // was read in full.
    std::unique_ptr<TQVItem> record = columns->NewRecord();
    if (read(columns->Table(), columns->KeyColumn()) && readDescribed(this, record.get(), aDS))
      result = std::move(record);
  }
  // Reached for found, missing and failed rows alike, so the caller's query comes back closed and
  // without a statement. The values are already in the record by now.
  aDS->Close();
  aDS->SetSQL(QString());
  return result;
}

// ---------------------------------------------------------------------------
// Whole contacts

std::unique_ptr<TQVContactData> TQVDBDataFiller::FillContactDataByKey(int aKey, TQVFillOptionsSet aOptions,
                                                                      TDateTime aHistFrom, TDateTime aHistTo)
{
  if (!Connected())
    return nullptr;
  // The same query that finds the name row is used again by the part loads. That works because
  // FillContactDataByDS copies the whole row into the record before it loads the first part.
  TQVQuery *ds = InternalDS();
  if (!RunQuery(ds, QStringLiteral("Select * from QV_NAME where NA_KEY = ") + keyText(aKey)) || ds->Eof())
    return nullptr;
  return FillContactDataByDS(ds, aOptions, aHistFrom, aHistTo);
}

// Builds the record from the current row and then adds the parts asked for, in a fixed order: the
// primaries need the phone and address lists and look at the attached company, so they come after
// all three. The options foFilter, foNotUsed and foNoTabs have no effect here. A part that fails
// does not stop the ones after it.
std::unique_ptr<TQVContactData> TQVDBDataFiller::FillContactDataByDS(TQVQuery *aDS, TQVFillOptionsSet aOptions,
                                                                     TDateTime aHistFrom, TDateTime aHistTo)
{
  // This must come first. If aDS is the filler's internal or list query, the loads below replace
  // its result, and a caller that walks rows on one of those two would lose its place.
  std::unique_ptr<TQVContactData> contact = ReadContact(aDS);
  if (!contact)
    return nullptr;
  TQVContactData *c = contact.get();
  auto *asc = dynamic_cast<TQVContactAscCompData *>(c);
  // The name link is loaded whatever the options say, since it holds the company key that
  // AttachCompany and the primaries rely on.
  if (asc)
    FillNameLinkData(asc);
  if (aOptions & foPhone)
    FillPhoneData(c);
  if (aOptions & foAddress)
    FillAddressData(c);
  if ((aOptions & foCompany) && asc)
    AttachCompany(asc);
  // Asking for phones or addresses alone also loads both kinds of primary. For a person this may
  // attach the company even without foCompany, when a primary is not among the person's own rows.
  if (aOptions & (foPhone | foAddress))
    FillPrimariesWithCompany(c);
  if (aOptions & foEvent)
    FillEventData(c);
  if (aOptions & foHistory)
    FillHistoryData(c, aHistFrom, aHistTo);
  if (aOptions & foProperties)
    FillPropertyData(c);
  if (aOptions & foPropertyManager)
    FillPropertyManagerData(c);
  if (aOptions & foGroups)
    FillContactsGroups(c);
  if (aOptions & foOpportunities)
    FillReferralData(c);
  return contact;
}

// Accepts every contact class derived from TQVContactAscCompData, whatever its stored type. A
// contact of another class is loaded in full and then freed, and the caller gets nullptr.
std::unique_ptr<TQVContactAscCompData> TQVDBDataFiller::FillContactAscCompData(int aKey, TQVFillOptionsSet aOptions,
                                                                               TDateTime aHistFrom, TDateTime aHistTo)
{
  std::unique_ptr<TQVContactData> contact = FillContactDataByKey(aKey, aOptions, aHistFrom, aHistTo);
  if (auto *asc = dynamic_cast<TQVContactAscCompData *>(contact.get())) {
    // The raw pointer from the cast already refers to the record, so the old owner lets go before
    // the new one takes over; without the release both would free it.
    contact.release();
    return std::unique_ptr<TQVContactAscCompData>(asc);
  }
  return nullptr;
}

// Narrows a loaded contact to one class and takes it over in either case: on a match ownership
// passes to the result, otherwise the record is freed on return. Both the stored type and the C++
// class must match.
template <class T>
static std::unique_ptr<T> ofType(std::unique_ptr<TQVContactData> aContact, TQVContactType aType)
{
  if (!aContact || aContact->ConType() != aType)
    return nullptr;
  auto *typed = dynamic_cast<T *>(aContact.get());
  if (!typed)
    return nullptr;
  aContact.release();
  return std::unique_ptr<T>(typed);
}

std::unique_ptr<TQVPersonData> TQVDBDataFiller::FillPersonDataByKey(int aKey, TQVFillOptionsSet aOptions,
                                                                    TDateTime aHistFrom, TDateTime aHistTo)
{
  return ofType<TQVPersonData>(FillContactDataByKey(aKey, aOptions, aHistFrom, aHistTo), ctPerson);
}

std::unique_ptr<TQVCompanyData> TQVDBDataFiller::FillCompanyDataByKey(int aKey, TQVFillOptionsSet aOptions,
                                                                      TDateTime aHistFrom, TDateTime aHistTo)
{
  return ofType<TQVCompanyData>(FillContactDataByKey(aKey, aOptions, aHistFrom, aHistTo), ctCompany);
}

std::unique_ptr<TQVProjectData> TQVDBDataFiller::FillProjectDataByKey(int aKey, TQVFillOptionsSet aOptions,
                                                                      TDateTime aHistFrom, TDateTime aHistTo)
{
  return ofType<TQVProjectData>(FillContactDataByKey(aKey, aOptions, aHistFrom, aHistTo), ctProject);
}

// ---------------------------------------------------------------------------
// Contacts of a key list

std::map<int, std::unique_ptr<TQVContactData>> TQVDBDataFiller::FillContactsByKeys(const QList<int> &aKeys,
                                                                                   TQVFillOptionsSet aOptions)
{
  std::map<int, std::unique_ptr<TQVContactData>> out;
  // An empty key list has to stop here, since "IN ()" is not valid SQL.
  if (!Connected() || aKeys.isEmpty())
    return out;
  QStringList keyTexts;
  keyTexts.reserve(aKeys.size());
  for (int k : aKeys)
    keyTexts << keyText(k);
  const QString in = QStringLiteral(" IN (") + keyTexts.join(QLatin1Char(',')) + QLatin1Char(')');
  TQVQuery *ds = InternalDS();
  if (!RunQuery(ds, QStringLiteral("Select * from QV_NAME where NA_KEY") + in))
    return out;
  // The map is keyed by the key read from the row, so a key given twice still yields one record.
  // Rows of an unknown contact type or with a failed read are skipped and do not appear in the
  // result.
  for (; !ds->Eof(); ds->Next())
    if (std::unique_ptr<TQVContactData> c = ReadContact(ds))
      out[c->DBKey()] = std::move(c);
  ds->Close();
  if (out.empty())
    return out;

  // Rows of a part go to their owner's record; a row whose record fails to
  // read leaves its message on the owner, as the single loads do.
  auto forRows = [&](const QString &aSQL, const char *aOwnerColumn, const QString &aErrorPrefix, auto aRead) {
    // A statement that fails is one failure for the whole list, so its message goes to each
    // contact; callers must not read it as a fault of one record. The later parts are still tried.
    if (!RunQuery(ds, aSQL)) {
      for (auto &entry : out)
        entry.second->SetExecError(aErrorPrefix + ds->LastError());
      return;
    }
    for (; !ds->Eof(); ds->Next()) {
      // Finds the owner through the row's own owner column. Rows of an owner that is not in the
      // result, such as a contact left out above for its type, are passed over.
      const auto it = out.find(ds->FieldByName(QLatin1String(aOwnerColumn)).AsInteger());
      if (it != out.end())
        aRead(it->second.get());
    }
    ds->Close();
  };
  auto withAddr = [](TQVContactData *aContact) { return dynamic_cast<TQVContactWithAddresses *>(aContact); };

  // Name links: the first row of each contact, or none.
  std::map<int, std::pair<int, int>> links;
  // The rows come in NL_KEY order and emplace keeps the entry already there, so the lowest link
  // key wins. With links 5 (company 20) and 9 (company 30) for one contact, link 5 and company 20
  // are kept, as FillNameLinkData does with its first row.
  forRows(QStringLiteral("select * from QV_NAME_LINK where NL_NA_SUB_KEY") + in + QStringLiteral(" ORDER BY NL_KEY"),
          "NL_NA_SUB_KEY", tr("Failed to fill Name Link data: "), [&](TQVContactData *aContact) {
            links.emplace(aContact->DBKey(), std::pair{ds->FieldByName(QStringLiteral("NL_KEY")).AsInteger(),
                                                       ds->FieldByName(QStringLiteral("NL_NA_KEY")).AsInteger()});
          });
  for (auto &[key, contact] : out) {
    auto *asc = dynamic_cast<TQVContactAscCompData *>(contact.get());
    if (!asc)
      continue;
    // Each contact that can have a company gets its link filled, with or without a stored row:
    // without one, the link key and the company key are both -1. The tests further down for a
    // company key above 0 depend on that.
    const auto link = links.find(key);
    TQVNameLink *nameLink = asc->NameLink();
    const TQVWriteMode old = nameLink->WriteMode();
    nameLink->SetWriteMode(wmCreation);
    nameLink->SetFiller(this);
    nameLink->SetDBKey(link == links.end() ? -1 : link->second.first);
    nameLink->SetContactKey(key);
    nameLink->SetCompanyKey(link == links.end() ? -1 : link->second.second);
    nameLink->SetReadWithoutRow(link == links.end());
    // A link that was already in creation mode ends in wmLocal and not back in wmCreation; other
    // modes are restored.
    nameLink->SetWriteMode(old == wmCreation ? wmLocal : old);
  }

  if (aOptions & foPhone) {
    // The lists are emptied before the statement runs, so a contact without rows, or a failed
    // statement, leaves an empty list and not an earlier one.
    for (auto &entry : out)
      if (auto *c = withAddr(entry.second.get()))
        c->Phones()->Clear();
    forRows(QStringLiteral("Select * from QV_PHONE Where PH_NA_KEY") + in + QStringLiteral(" ORDER BY PH_KEY"),
            "PH_NA_KEY", tr("Failed to Fill PhoneData: "), [&](TQVContactData *aContact) {
              if (auto *c = withAddr(aContact))
                if (!ReadPhone(static_cast<TQVPhone *>(c->Phones()->NewItem()), ds))
                  c->SetExecError(tr("Failed to Fill PhoneData: ") + c->Phones()->ExecError());
            });
  }
  if (aOptions & foAddress) {
    for (auto &entry : out)
      if (auto *c = withAddr(entry.second.get())) {
        c->Addresses()->Clear();
        c->Emails()->Clear();
      }
    forRows(QStringLiteral("Select * from QV_ADDRESS Where AD_NA_KEY") + in + QStringLiteral(" ORDER BY AD_KEY"),
            "AD_NA_KEY", tr("Failed to Load AddressData:"), [&](TQVContactData *aContact) {
              if (auto *c = withAddr(aContact))
                if (!ReadAddress(static_cast<TQVAddress *>(c->Addresses()->NewItem()), ds))
                  c->SetExecError(tr("Failed to Load AddressData:") + c->Addresses()->ExecError());
            });
    forRows(QStringLiteral("Select * from QV_EMAIL Where EM_NA_KEY") + in + QStringLiteral(" ORDER BY EM_KEY"),
            "EM_NA_KEY", tr("Failed to Load AddressData:"), [&](TQVContactData *aContact) {
              if (auto *c = withAddr(aContact))
                if (!ReadEmail(static_cast<TQVEmailItem *>(c->Emails()->NewItem()), ds))
                  c->SetExecError(tr("Failed to Load AddressData:") + c->Emails()->ExecError());
            });
  }

  // Companies: every linked one when asked for, else those whose phone or
  // address a person has as primary; each read once for the list.
  QList<int> companyKeys;
  std::map<int, bool> needsCompany;
  if (aOptions & (foPhone | foAddress)) {
    // One statement fetches all four kinds of primary, where the single loads use two. In PR_KEY
    // order, the row with the highest key is read last into its link if a contact has several of
    // one type.
    forRows(QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY") + in +
                QStringLiteral(" AND PR_TYPE IN (100,101,200,201) ORDER BY PR_KEY"),
            "PR_NA_KEY", tr("Failed to load PrimaryAddressData:"), [&](TQVContactData *aContact) {
              auto *c = withAddr(aContact);
              if (!c || c->DBKey() <= 0)
                return;
              TQVPrimary *link = nullptr;
              // The type picks the link object: 100 and 101 belong to the address list, 200 and
              // 201 to the phone list. The statement lets only these four through, so the default
              // case is 201.
              switch (ds->FieldByName(QStringLiteral("PR_TYPE")).AsInteger()) {
              case 100:
                link = c->Addresses()->PMALink();
                break;
              case 101:
                link = c->Addresses()->PEALink();
                break;
              case 200:
                link = c->Phones()->PPNLink();
                break;
              default:
                link = c->Phones()->PFNLink();
                break;
              }
              ReadPrimary(link, ds);
            });
  }
  // Whether a person's primary is not one of its own rows.
  auto fromCompany = [](TQVPrimary *aLink, TQVList *aOwnList) {
    // A link key of -1 means no primary was stored. Otherwise the key it points to is looked up
    // among the contact's own rows: with own phones 12 and 15, a primary pointing to 40 is not
    // found and so counts as the company's. The own lists must therefore be loaded before this is
    // asked.
    return aLink && aLink->DBKey() != -1 && !aOwnList->ItemByKey(aLink->AD_PH_KEY());
  };
  for (auto &[key, contact] : out) {
    auto *asc = dynamic_cast<TQVContactAscCompData *>(contact.get());
    if (!asc || asc->NameLink()->CompanyKey() <= 0)
      continue;
    // With foCompany each linked company is wanted. Without it, only a person with a primary
    // outside its own rows needs one, which spares the load for the others.
    bool wanted = (aOptions & foCompany) != 0;
    auto *c = withAddr(contact.get());
    if (!wanted && c && c->ConType() == ctPerson && (aOptions & (foPhone | foAddress)))
      wanted = fromCompany(c->Phones()->PFNLink(), c->Phones()) || fromCompany(c->Phones()->PPNLink(), c->Phones()) ||
               fromCompany(c->Addresses()->PEALink(), c->Addresses()) ||
               fromCompany(c->Addresses()->PMALink(), c->Addresses());
    if (wanted) {
      needsCompany[key] = true;
      // Several contacts may share a company, so its key is listed once while needsCompany still
      // marks each contact. If persons 7 and 8 both belong to company 20, it is read once and set
      // on both.
      if (!companyKeys.contains(asc->NameLink()->CompanyKey()))
        companyKeys << asc->NameLink()->CompanyKey();
    }
  }
  std::map<int, std::unique_ptr<TQVContactData>> companies;
  // Calls itself for the companies with phones and addresses only. A company record then asks for
  // no company of its own, since foCompany is not set and the test on primaries applies to persons
  // only. The internal query is free again at this point, which the inner call needs because it
  // uses the same one.
  if (!companyKeys.isEmpty())
    companies = FillContactsByKeys(companyKeys, foPhone | foAddress);
  for (auto &[key, contact] : out) {
    if (!needsCompany.count(key))
      continue;
    auto *asc = dynamic_cast<TQVContactAscCompData *>(contact.get());
    const auto company = companies.find(asc->NameLink()->CompanyKey());
    // The link may point to a row that is gone or to a contact that is not a company; such a
    // contact stays without one. The type test also makes the static_cast below valid.
    if (company == companies.end() || company->second->ConType() != ctCompany)
      continue;
    asc->SetWriteMode(wmCreation);
    // No ownership passes to the contact here: the loaded companies belong to the local map, which
    // frees them when this function returns.
    asc->SetCompany(static_cast<TQVCompanyData *>(company->second.get()));
    asc->SetWriteMode(wmLocal);
  }
  if (aOptions & (foPhone | foAddress))
    for (auto &entry : out) {
      // The flags follow from the primary alone and are set even if the company itself could not
      // be loaded, as in FillPrimariesWithCompany.
      auto *c = withAddr(entry.second.get());
      if (!c || c->ConType() != ctPerson)
        continue;
      TQVPhoneList *phones = c->Phones();
      TQVAddressList *addresses = c->Addresses();
      if (fromCompany(phones->PFNLink(), phones))
        phones->SetPFNFromComp(true);
      if (fromCompany(phones->PPNLink(), phones))
        phones->SetPPNFromComp(true);
      if (fromCompany(addresses->PEALink(), addresses))
        addresses->SetPEAFromComp(true);
      if (fromCompany(addresses->PMALink(), addresses))
        addresses->SetPMAFromComp(true);
    }

  if (aOptions & foProperties) {
    // ReadProperty takes the columns by position, so the order of this list matters and must match
    // what that method expects.
    static const char *const cols[] = {"PD_KEY", "PD_NA_KEY", "PD_PI_KEY", "PD_DATE",     "PD_FLOAT",
                                       "PD_INT", "PD_VARCHAR", "PD_CONTROL", "PD_TIMESTAMP"};
    for (auto &entry : out) {
      entry.second->Properties()->Clear();
      entry.second->Properties()->SetFiller(this);
    }
    {
      // Values take their rights from their definitions, not row by row.
      TNoRowRights noRights(this);
      forRows(QStringLiteral("select * from QV_PDATA where PD_NA_KEY") + in + QStringLiteral(" ORDER BY PD_KEY"),
              "PD_NA_KEY", tr("Failed to Fill PropertyData:"), [&](TQVContactData *aContact) {
                TQVPropertyList *list = aContact->Properties();
                if (!ReadProperty(static_cast<TQVProperty *>(list->NewItem()), ds, cols))
                  aContact->SetExecError(tr("Failed to Fill PropertyData:") + list->ExecError());
              });
    }
    // The definitions are linked only after the rows are read and the query is closed, because the
    // first call of PropertyManager may run queries of its own. Without a manager the values stay
    // loaded but unlinked.
    if (TQVPropertyManager *manager = PropertyManager())
      for (auto &entry : out) {
        TQVPropertyList *list = entry.second->Properties();
        for (int i = 0; i < list->Count(); ++i) {
          auto *value = static_cast<TQVProperty *>(list->GetiItem(i));
          // A value whose definition the manager does not find stays in the list without one, so
          // code that walks the values must allow for that.
          if (TQVPropDef *def = manager->PropDefByProperty(value))
            value->SetPropDef(def);
        }
      }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Contact parts

void TQVDBDataFiller::FillNameLinkData(TQVContactAscCompData *aContact)
{
  // Uses the list query and not the internal one. The link is set in every case: after a failed
  // statement or without a row both keys stay -1, so a contact reloaded after its link was removed
  // loses its old company key.
  if (!aContact)
    return;
  int linkKey = -1;
  int companyKey = -1;
  TQVQuery *ds = ListDS();
  // The first link stored, as the fill of many contacts takes it: a
  // database not yet upgraded may hold more than one.
  if (!RunQuery(ds, QStringLiteral("select * from QV_NAME_LINK where NL_NA_SUB_KEY = ") + keyText(aContact->DBKey()) +
                        QStringLiteral(" ORDER BY NL_KEY"))) {
    aContact->SetExecError(tr("Failed to fill Name Link data: ") + ds->LastError());
  } else if (!ds->Eof()) {
    linkKey = ds->FieldByName(QStringLiteral("NL_KEY")).AsInteger();
    companyKey = ds->FieldByName(QStringLiteral("NL_NA_KEY")).AsInteger();
  }
  ds->Close();
  TQVNameLink *link = aContact->NameLink();
  const TQVWriteMode old = link->WriteMode();
  link->SetWriteMode(wmCreation);
  link->SetFiller(this);
  link->SetDBKey(linkKey);
  link->SetContactKey(aContact->DBKey());
  link->SetCompanyKey(companyKey);
  // Tells the link that a saved contact was read and has no link row. An unsaved contact (key 0 or
  // below) is not marked, since there was nothing stored to find.
  link->SetReadWithoutRow(linkKey <= 0 && aContact->DBKey() > 0);
  link->SetWriteMode(old == wmCreation ? wmLocal : old);
}

void TQVDBDataFiller::AttachCompany(TQVContactAscCompData *aContact)
{
  // The company key comes from the name link, so FillNameLinkData has to run first. A key of 0 or
  // below means no company.
  const int companyKey = aContact->NameLink()->CompanyKey();
  if (companyKey <= 0)
    return;
  // Loaded with phones and addresses only: these are what a person's primary may point to. Because
  // foCompany is not passed and FillPrimariesWithCompany stops at contacts that are not persons, a
  // company does not load a further company in turn. The two zero dates are not used, as no
  // histories are asked for.
  std::unique_ptr<TQVCompanyData> company = FillCompanyDataByKey(companyKey, foPhone | foAddress, 0, 0);
  if (!company)
    return;
  aContact->SetWriteMode(wmCreation);
  aContact->SetCompany(company.get());
  aContact->SetWriteMode(wmLocal);
}

void TQVDBDataFiller::FillPrimariesWithCompany(TQVContactData *aContact)
{
  auto *c = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (!c || c->DBKey() <= 0)
    return;
  // The links must be read before they are compared with the person's own rows below. An unsaved
  // contact has been turned away above, since no primary can be stored for it.
  FillPrimaryAddressData(c);
  FillPrimaryPhoneData(c);
  if (c->ConType() != ctPerson)
    return;
  // A person's primary may be a phone or address of the company.
  auto fromCompany = [&](TQVPrimary *aLink, TQVList *aOwnList, auto aSetFlag) {
    // A link without a row (-1) or one pointing to an own row needs nothing. Own phones 12 and 15
    // with a primary on 15 end here; a primary on 40 goes on and is marked as the company's.
    if (!aLink || aLink->DBKey() == -1 || aOwnList->ItemByKey(aLink->AD_PH_KEY()))
      return;
    // Up to four links can need the company, so it is loaded only if it is not there yet, either
    // from foCompany or from an earlier link of this contact.
    if (!c->IsCompanyCreated())
      AttachCompany(c);
    aSetFlag(true);
  };
  TQVPhoneList *phones = c->Phones();
  TQVAddressList *addresses = c->Addresses();
  fromCompany(phones->PFNLink(), phones, [&](bool v) { phones->SetPFNFromComp(v); });
  fromCompany(phones->PPNLink(), phones, [&](bool v) { phones->SetPPNFromComp(v); });
  fromCompany(addresses->PEALink(), addresses, [&](bool v) { addresses->SetPEAFromComp(v); });
  fromCompany(addresses->PMALink(), addresses, [&](bool v) { addresses->SetPMAFromComp(v); });
}

void TQVDBDataFiller::FillPhoneData(TQVContactData *aContact)
{
  auto *c = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (!c)
    return;
  // Clears before loading, so a reload replaces the phones and does not add to them. The contact
  // gets the list's message behind its own prefix, so the caller can look in either place.
  TQVPhoneList *list = c->Phones();
  list->Clear();
  if (!QVLoadRows(InternalDS(), QStringLiteral("Select * from QV_PHONE Where PH_NA_KEY = ") + keyText(c->DBKey()),
                  list, 3, tr("Failed to fill PhoneList : "), [this](TQVItem *aItem, TQVQuery *aDS) {
                    return ReadPhone(static_cast<TQVPhone *>(aItem), aDS);
                  }))
    c->SetExecError(tr("Failed to Fill PhoneData: ") + list->ExecError());
}

void TQVDBDataFiller::FillAddressData(TQVContactData *aContact)
{
  auto *c = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (!c)
    return;
  TQVAddressList *list = c->Addresses();
  list->Clear();
  if (!QVLoadRows(InternalDS(), QStringLiteral("Select * from QV_ADDRESS Where AD_NA_KEY = ") + keyText(c->DBKey()),
                  list, 3, tr("Failed to fill AddressList : "), [this](TQVItem *aItem, TQVQuery *aDS) {
                    return ReadAddress(static_cast<TQVAddress *>(aItem), aDS);
                  })) {
    // When the addresses fail, the e-mail rows are not tried, and the e-mail list keeps what it
    // held before.
    c->SetExecError(tr("Failed to Load AddressData:") + list->ExecError());
    return;
  }
  // The contact's e-mail address rows come with its addresses.
  TQVEmailList *emails = c->Emails();
  emails->Clear();
  if (!QVLoadRows(InternalDS(), QStringLiteral("Select * from QV_EMAIL Where EM_NA_KEY = ") + keyText(c->DBKey()),
                  emails, 3, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                    return ReadEmail(static_cast<TQVEmailItem *>(aItem), aDS);
                  }))
    c->SetExecError(tr("Failed to Load AddressData:") + emails->ExecError());
}

void TQVDBDataFiller::FillPrimaryAddressData(TQVContactData *aContact)
{
  auto *c = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (!c)
    return;
  TQVAddressList *list = c->Addresses();
  TQVQuery *ds = InternalDS();
  if (!RunQuery(ds, QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ") + keyText(c->DBKey()) +
                        QStringLiteral(" AND PR_TYPE IN (100,101)"))) {
    // The failure is noted on the address list and on the contact, each in its own words. The
    // links keep their earlier values, since nothing has been read into them.
    list->SetExecError(tr("Failed to fill Primary Address Data: ") + ds->LastError());
    c->SetExecError(tr("Failed to load PrimaryAddressData:") + ds->LastError());
    return;
  }
  for (; !ds->Eof(); ds->Next()) {
    // The statement returns types 100 and 101 only, so whatever is not 100 is the PEA link.
    TQVPrimary *link =
        ds->FieldByName(QStringLiteral("PR_TYPE")).AsInteger() == 100 ? list->PMALink() : list->PEALink();
    ReadPrimary(link, ds);
  }
  ds->Close();
}

void TQVDBDataFiller::FillPrimaryPhoneData(TQVContactData *aContact)
{
  auto *c = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (!c)
    return;
  TQVPhoneList *list = c->Phones();
  TQVQuery *ds = InternalDS();
  if (!RunQuery(ds, QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ") + keyText(c->DBKey()) +
                        QStringLiteral(" AND PR_TYPE IN (200,201)"))) {
    list->SetExecError(tr("Failed to fill Primary Phone Data: ") + ds->LastError());
    c->SetExecError(tr("Failed to load PrimaryPhoneData:") + ds->LastError());
    return;
  }
  for (; !ds->Eof(); ds->Next()) {
    // As with the addresses, two types can arrive: 200 is the PPN link and the rest, 201, the PFN
    // link.
    TQVPrimary *link =
        ds->FieldByName(QStringLiteral("PR_TYPE")).AsInteger() == 200 ? list->PPNLink() : list->PFNLink();
    ReadPrimary(link, ds);
  }
  ds->Close();
}

void TQVDBDataFiller::FillEventData(TQVContactData *aContact)
{
  if (!aContact)
    return;
  TQVEventList *list = aContact->Events();
  bool ok = false;
  {
    // Rights are not asked row by row while this guard lives. Its block must end before
    // ApplyListRights, which sets the rights of the whole list at once.
    TNoRowRights noRights(this);
    ok = QVLoadRows(InternalDS(),
                    QStringLiteral("select * from QV_NAME_EVENT,QV_EVENT where NE_NA_KEY = ") +
                        keyText(aContact->DBKey()) + QStringLiteral(" and NE_EV_KEY = EV_KEY"),
                    list, 10, tr("Failed to Fill EventList :"), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadEvent(static_cast<TQVEvent *>(aItem), aDS, false);
                    });
  }
  // Runs before the result is looked at, so the events read before a failure also get their
  // rights.
  ApplyListRights(QStringLiteral("QV_EVENT"), AreaRights(TQVRightsArea::Events), list);
  if (!ok)
    aContact->SetExecError(tr("Failed to Load EventData:") + list->ExecError());
}

void TQVDBDataFiller::FillHistoryData(TQVContactData *aContact, TDateTime aHistFrom, TDateTime aHistTo)
{
  if (!aContact)
    return;
  // The list is emptied first, so calling again with another window replaces the histories and
  // does not mix two windows.
  TQVHistoryList *list = aContact->Histories();
  list->Clear();
  if (!LoadHistoryList(aContact->DBKey(), list, aHistFrom, aHistTo))
    aContact->SetExecError(tr("Failed to Load HistoryData: ") + list->ExecError());
}

void TQVDBDataFiller::FillHistoryData(TQVHistoryList *aList, TDateTime aHistFrom, TDateTime aHistTo)
{
  if (!aList)
    return;
  aList->Clear();
  // The owner's key comes from the list itself, so it must be set beforehand. A failure puts this
  // prefix in front of the message the load left on the same list.
  if (!LoadHistoryList(aList->OwnerDBKey(), aList, aHistFrom, aHistTo))
    aList->SetExecError(tr("Failed to Load HistoryData: ") + aList->ExecError());
}

bool TQVDBDataFiller::LoadHistoryList(int aKey, TQVHistoryList *aList, TDateTime aHistFrom, TDateTime aHistTo)
{
  if (!aList)
    return true;
  aList->SetFiller(this);
  // The list decides the scope: with RetrieveMemberSubOrgHistory set, the statement also covers
  // the contacts linked below the company and ignores the two dates.
  const QString sql = HistoryListSQL(aKey, aHistFrom, aHistTo, aList->RetrieveMemberSubOrgHistory());
  bool ok = false;
  {
    TNoRowRights noRights(this);
    ok = QVLoadRows(InternalDS(), sql, aList, 10, tr("Failed to Fill HistoryList :"),
                    [this, aList](TQVItem *aItem, TQVQuery *aDS) {
                      // Each row is read as a contact history, opportunity entries included,
                      // because the statement brings both kinds under the HI_ column names.
                      // AltOwnerDisplayName, used below, is filled only if the row carries
                      // NA_DISPLAYNAME.
                      auto *history = static_cast<TQVHistory *>(aItem);
                      if (!ReadHistory(history, aDS, false))
                        return false;
                      // One entry per name: the first opportunity of a name
                      // gives its key.
                      aList->ContactOppKeyList().emplace(history->AltOwnerDisplayName(), history->OwnerDBKey());
                      return true;
                    });
  }
  ApplyListRights(QStringLiteral("QV_HISTORY"), AreaRights(TQVRightsArea::History), aList);
  return ok;
}

void TQVDBDataFiller::FillPropertyData(TQVContactData *aContact)
{
  if (!aContact)
    return;
  TQVPropertyList *list = aContact->Properties();
  list->Clear();
  // A failed load stops before the definitions are linked. Without a property manager the values
  // remain, but without their definitions.
  if (!FillPropertyList(aContact->DBKey(), list)) {
    aContact->SetExecError(tr("Failed to Fill PropertyData:") + list->ExecError());
    return;
  }
  TQVPropertyManager *manager = PropertyManager();
  if (!manager)
    return;
  // The definitions belong to the property manager, which keeps every
  // definition it ever loaded; a shared definition does not point back at
  // one contact's value, which the contact frees.
  for (int i = 0; i < list->Count(); ++i) {
    auto *value = static_cast<TQVProperty *>(list->GetiItem(i));
    if (TQVPropDef *def = manager->PropDefByProperty(value))
      value->SetPropDef(def);
  }
}

void TQVDBDataFiller::FillPropertyManagerData(TQVContactData *aContact)
{
  if (aContact)
    aContact->SetFiller(this);
  // Called for its effect: the first call makes the manager and loads it, so later reads find it
  // ready. This happens even when no contact is given.
  PropertyManager();
}

void TQVDBDataFiller::FillContactsGroups(TQVContactData *aContact)
{
  if (!aContact)
    return;
  aContact->SetFiller(this);
  TQVQuery *ds = ListDS();
  // DISTINCT gives each group once, even if the contact is in it through several rows. The keys
  // are added as text to what Groups() already holds.
  if (!RunQuery(ds, QStringLiteral("Select DISTINCT VZ_GR_KEY from QV_GROUP_NAME where VZ_NA_KEY = ") +
                        keyText(aContact->DBKey()))) {
    aContact->SetExecError(ds->LastError());
    return;
  }
  for (; !ds->Eof(); ds->Next())
    aContact->Groups() << ds->FieldByName(QStringLiteral("VZ_GR_KEY")).AsString();
  ds->Close();
}

void TQVDBDataFiller::FillReferralData(TQVContactData *aContact)
{
  if (!aContact)
    return;
  aContact->Opportunities()->Clear();
  // The result is not passed on: a failed load leaves its message on the opportunity list, not on
  // the contact.
  FillOppList(aContact->DBKey(), aContact->Opportunities());
}

// ---------------------------------------------------------------------------
// Opportunities

namespace {

// The shared start of the opportunity statements. It selects QV_OPPORTUNITY_RULES.* but leaves
// that table out of FROM, so each user must add it, by a comma or a left join.
// QV_OPPORTUNITY_STATUS has to stay last: the added join binds to the table just before it, and
// its condition uses OS_KEY.
const QString kOppSelect = QStringLiteral(
    "SELECT OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, OO_STATUS, OO_STATUS_CHANGED, OO_CREATED_DATE, "
    "OO_MODIFIED_DATE, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, OO_SUBMITTED_BY_EMAIL, OO_EST_DATE, OO_CONTROL, "
    "OY_NAME, OT_OPP_CODE, QV_OPPORTUNITY_STATUS.*, QV_OPPORTUNITY_RULES.* FROM QV_OPPORTUNITIES, "
    "QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE, QV_OPPORTUNITY_STATUS");

} // namespace

// Reads a status and its rule from one row, for the status list as well as for each opportunity.
// Unlike the note of a history, a rule that fails to read makes the whole status fail.
bool TQVDBDataFiller::ReadOppStatus(TQVOppStatus *aStatus, TQVQuery *aDS)
{
  const bool ok = QVReadRecord(this, aStatus, aDS, [&](const TQVRow &r) {
    aStatus->SetDBKey(r.Int("OS_KEY"));
    aStatus->SetDescription(r.Str("OS_DESCRIPTION"));
    aStatus->SetStatusType(static_cast<TQVOppStatusType>(r.Int("OS_TYPE")));
    aStatus->SetActive(r.One("OS_ACTIVE"));
    aStatus->SetOrder(r.Int("OS_ORDER"));
    aStatus->SetGuidKey(r.Str("OS_CONTROL"));
    aStatus->SetTimeStamp(r.Date("OS_TIMESTAMP"));
  });
  if (!ok)
    return false;
  TQVOppRule *rule = aStatus->Rule();
  // A status without a rule comes from the left join with all OR_ columns NULL. Each is tested, so
  // the rule keeps its own defaults and does not take on a key of 0, an age of 0 or a colour made
  // from empty text.
  return QVReadRecord(this, rule, aDS, [&](const TQVRow &r) {
    if (!r.IsNull("OR_KEY"))
      rule->SetDBKey(r.Int("OR_KEY"));
    if (!r.IsNull("OR_OS_KEY"))
      rule->SetOwnerDBKey(r.Int("OR_OS_KEY"));
    if (!r.IsNull("OR_AGE"))
      rule->SetAge(r.Int("OR_AGE"));
    if (!r.IsNull("OR_BCOLOR"))
      rule->SetBackgroundColor(HTMLColorToColor(r.Str("OR_BCOLOR")));
    if (!r.IsNull("OR_FCOLOR"))
      rule->SetForegroundColor(HTMLColorToColor(r.Str("OR_FCOLOR")));
    if (!r.IsNull("OR_CONTROL"))
      rule->SetGuidKey(r.Str("OR_CONTROL"));
    if (!r.IsNull("OR_TIMESTAMP"))
      rule->SetTimeStamp(r.Date("OR_TIMESTAMP"));
  });
}

// The row must hold the opportunity, its type and template names, its status and the rule, as
// kOppSelect provides. If the status cannot be read, the opportunity counts as failed too.
bool TQVDBDataFiller::ReadOpp(TQVOpp *aOpp, TQVQuery *aDS)
{
  const bool ok = QVReadRecord(this, aOpp, aDS, [&](const TQVRow &r) {
    aOpp->SetDBKey(r.Int("OO_KEY"));
    aOpp->SetOwnerDBKey(r.Int("OO_NA_KEY"));
    aOpp->SetSubmittedBy(r.Str("OO_SUBMITTED_BY"));
    aOpp->SetStatusModified(r.Date("OO_STATUS_CHANGED"));
    aOpp->SetCreatedDate(r.Date("OO_CREATED_DATE"));
    aOpp->SetModifiedDate(r.Date("OO_MODIFIED_DATE"));
    aOpp->SetDollarsDiscussed(r.Float("OO_DOLLAR_DISCUSSED"));
    aOpp->SetDollarsClosed(r.Float("OO_DOLLAR_CLOSED"));
    aOpp->SetSubmittedByEmail(r.Str("OO_SUBMITTED_BY_EMAIL"));
    aOpp->SetEstimatedCompletionDate(r.Date("OO_EST_DATE"));
    aOpp->SetOppTemplateKey(r.Int("OO_OT_KEY"));
    aOpp->SetOppType(r.Str("OY_NAME"));
    aOpp->SetOppTemplate(r.Str("OT_OPP_CODE"));
    aOpp->SetGuidKey(r.Str("OO_CONTROL"));
  });
  if (!ok)
    return false;
  TQVOppStatus status;
  if (!ReadOppStatus(&status, aDS))
    return false;
  const TQVWriteMode old = aOpp->WriteMode();
  // The loaded status is set in creation mode, like other values that come from the database, and
  // the mode the opportunity had before is put back afterwards.
  aOpp->SetWriteMode(wmCreation);
  aOpp->SetOppStatus(&status);
  aOpp->SetWriteMode(old);
  return true;
}

bool TQVDBDataFiller::FillOppList(int aNAKey, TQVOppList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  const QString k = keyText(aNAKey);
  // Outside Access a left join keeps opportunities whose status has no rule. The Access form lists
  // the rules table with an equality, which drops them: with a rule for status 1 but not for 2,
  // only opportunities in status 1 come back.
  const QString sql =
      UsesAccessJoins()
          ? kOppSelect + QStringLiteral(", QV_OPPORTUNITY_RULES WHERE OO_NA_KEY = ") + k +
                QStringLiteral(" AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND OO_OS_KEY = OS_KEY AND OR_OS_KEY = "
                               "OS_KEY")
          : kOppSelect + QStringLiteral(" left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY WHERE OO_NA_KEY = ") + k +
                QStringLiteral(" AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND OO_OS_KEY = OS_KEY");
  return QVLoadRows(InternalDS(), sql, aList, 10, tr("Failed to fill Opportunity Data: "),
                    [this](TQVItem *aItem, TQVQuery *aDS) { return ReadOpp(static_cast<TQVOpp *>(aItem), aDS); });
}

bool TQVDBDataFiller::FillOppList(const QStringList &aOOKeyList, TQVOppList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  QStringList keys;
  // Only entries that parse as an int are kept, and they are written anew from the number. The
  // list " 12 ", "x", "7" gives "12,7"; a number too large for an int is left out as well.
  for (const QString &key : aOOKeyList) {
    bool isNumber = false;
    const int k = key.trimmed().toInt(&isNumber);
    if (isNumber)
      keys << keyText(k);
  }
  // With no usable key there is nothing to ask for, and "IN ()" would not be valid SQL. The list
  // stays empty and the load counts as done.
  if (keys.isEmpty())
    return true;
  const QString sql = kOppSelect +
                      QStringLiteral(" left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY WHERE OO_KEY IN (") +
                      keys.join(QLatin1Char(',')) +
                      QStringLiteral(") AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND OO_OS_KEY = OS_KEY");
  return QVLoadRows(InternalDS(), sql, aList, 10, tr("Failed to fill Opportunity Data: "),
                    [this](TQVItem *aItem, TQVQuery *aDS) { return ReadOpp(static_cast<TQVOpp *>(aItem), aDS); });
}

bool TQVDBDataFiller::FillOppHistoryList(int aOOKey, TQVOppHistoryList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  bool ok = false;
  {
    TNoRowRights noRights(this);
    // The note is joined in because ReadHistory reads it from the same row; an entry without a
    // matching note row is not returned. Newest entries come first.
    ok = QVLoadRows(InternalDS(),
                    QStringLiteral("SELECT * FROM QV_OPPORTUNITY_HISTORY, QV_NOTE WHERE OH_OO_KEY = ") + keyText(aOOKey) +
                        QStringLiteral(" AND OH_NO_KEY = NO_KEY ORDER BY OH_DATE DESC"),
                    aList, 10, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadHistory(static_cast<TQVHistory *>(aItem), aDS, true);
                    });
  }
  ApplyListRights(QStringLiteral("QV_HISTORY"), AreaRights(TQVRightsArea::History), aList);
  return ok;
}

bool TQVDBDataFiller::FillOppEventList(int aOOKey, TQVOppEventList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  bool ok = false;
  {
    TNoRowRights noRights(this);
    // The row holds its opportunity's key itself, so no link table is joined as for contact
    // events; passing true makes ReadEvent use the OE_ columns.
    ok = QVLoadRows(InternalDS(), QStringLiteral("SELECT * FROM QV_OPPORTUNITY_EVENT WHERE OE_OO_KEY = ") + keyText(aOOKey),
                    aList, 10, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadEvent(static_cast<TQVEvent *>(aItem), aDS, true);
                    });
  }
  ApplyListRights(QStringLiteral("QV_EVENT"), AreaRights(TQVRightsArea::Events), aList);
  return ok;
}

// ---------------------------------------------------------------------------
// Opportunity set-up

bool TQVDBDataFiller::FillOppTemplateList(TQVOppTemplateList *aList)
{
  // A negative type key stands for all types, so the statement gets neither a filter nor an order.
  return FillOppTemplateList(-1, aList);
}

bool TQVDBDataFiller::FillOppTemplateList(int aOYKey, TQVOppTemplateList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  // Made before the template rows are walked: loading it runs queries of
  // its own.
  TQVPropertyManager *propMan = PropertyManager();
  QString sql = QStringLiteral("select * from QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE where OT_OY_KEY = OY_KEY");
  // 0 counts as a type key here; only negative values ask for all types. The order by template
  // code belongs to the filtered form alone.
  if (aOYKey >= 0)
    sql += QStringLiteral(" and OY_KEY = ") + keyText(aOYKey) + QStringLiteral(" order by OT_OPP_CODE");
  // The list query stays open on the template rows while each template loads its tabs, so nothing
  // called from this reader may use ListDS, or the walk would lose its place.
  return QVLoadRows(ListDS(), sql, aList, 2, tr("Failed to fill Opportunity Template List"),
                    [this, propMan](TQVItem *aItem, TQVQuery *aDS) {
                      auto *t = static_cast<TQVOppTemplate *>(aItem);
                      const bool read = QVReadRecord(this, t, aDS, [&](const TQVRow &r) {
                        t->SetDBKey(r.Int("OT_KEY"));
                        t->SetOppTypeKey(r.Int("OT_OY_KEY"));
                        t->SetTimeStamp(r.Date("OT_TIMESTAMP"));
                        t->SetBeginDate(r.Date("OT_BEGIN_DATE"));
                        t->SetEndDate(r.Date("OT_END_DATE"));
                        t->SetCreator(r.Str("OT_CREATOR"));
                        t->SetDescription(r.Str("OT_OPP_CODE"));
                      });
                      if (!read)
                        return false;
                      // The tabs are loaded by the template's key, so this has to come after the
                      // row was read. A failure copies the tab list's message to the template and
                      // makes its row count as failed.
                      if (!FillTemplateTabList(t, propMan)) {
                        t->SetExecError(t->PropertyTabList()->ExecError());
                        return false;
                      }
                      return true;
                    });
}

bool TQVDBDataFiller::FillOppTypeList(TQVOppTypeList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  // The order term is built for the provider in use, as the databases do not sort names alike.
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_OPPORTUNITY_TYPE ORDER BY ") + QVNameOrder::Term(Provider(), QStringLiteral("OY_NAME")), aList, 5,
                    tr("Failed to fill Referral Type List"), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return QVReadRecord(this, aItem, aDS, [&](const TQVRow &r) {
                        aItem->SetDBKey(r.Int("OY_KEY"));
                        aItem->SetDescription(r.Str("OY_NAME"));
                      });
                    });
}

bool TQVDBDataFiller::FillOppStatusList(TQVOppStatusList *aList)
{
  if (!aList)
    return false;
  // The list is emptied before the connection is checked, so without a connection it ends up empty
  // and does not keep old statuses.
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return false;
  // As for opportunities, the Access form returns only statuses that have a rule, while the left
  // join returns all of them and leaves the rule columns NULL.
  const QString sql = UsesAccessJoins()
                          ? QStringLiteral("select * from QV_OPPORTUNITY_STATUS, QV_OPPORTUNITY_RULES where OS_KEY = "
                                           "OR_OS_KEY order by OS_ORDER")
                          : QStringLiteral("select * from QV_OPPORTUNITY_STATUS left join QV_OPPORTUNITY_RULES on "
                                           "OS_KEY = OR_OS_KEY order by OS_ORDER");
  // Takes a query of its own, freed on return, so this load can run while the internal or the list
  // query still stands on rows of another load.
  std::unique_ptr<TQVQuery> ds = DBConnection()->MakeQuery();
  return QVLoadRows(ds.get(), sql, aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
    return ReadOppStatus(static_cast<TQVOppStatus *>(aItem), aDS);
  });
}

// ---------------------------------------------------------------------------
// Single events

bool TQVDBDataFiller::FillEvent(int aNAKey, int aEVKey, TQVEvent *aEvent)
{
  if (!aEvent)
    return false;
  // Bit 8 is the Modify right on the contact's row. It is tested before anything is read, so
  // without it the event object stays as it was.
  if (!(ItemRights(QStringLiteral("QV_NAME"), aNAKey) & 8)) {
    // The name shown is asked from the rights model. Without a model the text has an empty name
    // and is not shown either; the caller then sees only the false result.
    const QString text = tr("The current user, \"%1\" has not been given access to modify this contact.  Please "
                            "contact your Quorvane Administrator to obtain access to modify this contact.")
                             .arg(fRights ? fRights->LDAPDN(QVLDAPCon()) : QString());
    if (fRights)
      fRights->ShowMessage(text);
    return false;
  }
  if (!Connected())
    return false;
  TQVQuery *ds = InternalDS();
  // Both tables are needed: ReadEvent fills the event from QV_EVENT and its contact link from
  // QV_NAME_EVENT, out of the same row.
  if (!RunQuery(ds, QStringLiteral("SELECT * FROM QV_EVENT, QV_NAME_EVENT WHERE NE_EV_KEY = EV_KEY AND EV_KEY = ") +
                        keyText(aEVKey))) {
    aEvent->SetExecError(ds->LastError());
    return false;
  }
  // The result is kept so that the shared query can be closed before returning, also when the read
  // fails.
  const bool ok = ReadEvent(aEvent, ds, false);
  ds->Close();
  return ok;
}

bool TQVDBDataFiller::FillOppEvent(int aNAKey, int aOEKey, TQVEvent *aOppEvent)
{
  // The contact key plays no part in the load: the event is found by its own key, and its owner is
  // set from the row's OE_OO_KEY.
  Q_UNUSED(aNAKey);
  if (!aOppEvent || !Connected())
    return false;
  TQVQuery *ds = InternalDS();
  if (!RunQuery(ds, QStringLiteral("SELECT * FROM QV_OPPORTUNITY_EVENT WHERE OE_KEY = ") + keyText(aOEKey))) {
    aOppEvent->SetExecError(ds->LastError());
    return false;
  }
  const bool ok = ReadEvent(aOppEvent, ds, true);
  ds->Close();
  return ok;
}
