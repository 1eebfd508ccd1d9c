/*
 * Describes how phones, addresses, e-mail records and primary links map to their table columns,
 * and keeps each contact list's primary entries in step with its records. A chosen primary is
 * remembered by GUID and by the key in its link row; lookups try the GUID first, so an entry not
 * yet stored can already be primary. A flag beside each link decides whether the lookup runs in
 * the contact's own list or in the list of its company, reached through the list's owner. Saving
 * must write the records before the links, because a link takes its key from the record it
 * resolves to.
 */
#include "QVPhoneAddress.h"

#include "QVColumns.h"
#include "QVContactManager.h"
#include "QVTextColumns.h"

#include <QCoreApplication>

namespace {

// A primary link resolves to the entry with the chosen GUID or, for a link
// read from the database, to the entry with its key. A link that names no
// row (key -1) resolves to nothing, not to the first unsaved entry.
TQVItem *resolvePrimary(const TQVList *aSearch, const QString &aGuid, const TQVPrimary &aLink)
{
  // The list is null when the primary is marked as the company's but the owner offers no company
  // list; the contact then simply has no primary.
  if (!aSearch)
    return nullptr;
  // The GUID wins over the key because the link can still hold the key of the previous choice.
  // With key 12 in the link and a new, unsaved entry chosen, the GUID finds the new entry, whereas
  // the key would find the old one.
  if (!aGuid.isEmpty())
    return aSearch->ItemByGUID(aGuid);
  if (aLink.AD_PH_KEY() <= 0)
    return nullptr;
  return aSearch->ItemByKey(aLink.AD_PH_KEY());
}

// Records the choice in the three places that later lookups and saves read: the GUID, the link and
// the company flag. Passing null leaves the present primary as it is; it does not clear it.
void setPrimary(TQVList &aList, TQVItem *aEntry, QString &aGuid, TQVPrimary &aLink, int aType, bool &aFromComp)
{
  if (!aEntry)
    return;
  aGuid = aEntry->GuidKey();
  // An entry without a key leaves the old key in the link for now; savePrimary replaces it once
  // the entry is stored.
  if (aEntry->DBKey() > 0)
    aLink.SetAD_PH_KEY(aEntry->DBKey());
  aLink.SetPrimType(aType);
  // A newly chosen entry that has no key yet changes no column of the link
  // now; the link must still be written once the entry has its key.
  if (aLink.WriteMode() != wmCreation)
    aLink.SetModified(true);
  // The contact's own entries are those of this list; any other entry
  // belongs to the company's list.
  if (aList.IndexOf(aEntry) >= 0 || aEntry->OwnerDBKey() == aList.OwnerDBKey()) {
    aFromComp = false;
  } else {
    // A company entry is not a record of this list, so choosing one would otherwise leave the list
    // itself unmarked.
    aList.SetModified(true);
    aFromComp = true;
  }
}

bool savePrimary(TQVList &aList, TQVItem *aResolved, TQVPrimary &aLink, TQVQuery *aDS)
{
  // The owner key is set again at save time, since the one newLink copied dates from the
  // construction of the list and the contact may have received its key later.
  aLink.SetOwnerDBKey(aList.OwnerDBKey());
  // A link that resolves to no entry is not written, and this counts as success, so a contact
  // without a primary does not fail its save.
  if (!aResolved)
    return true;
  // Takes the key from the entry, not from the link: a phone chosen while unsaved and then stored
  // as 57 puts 57 into the link here.
  aLink.SetAD_PH_KEY(aResolved->DBKey());
  return aLink.SaveToDB(aDS);
}

// Called from the initialiser lists of the list constructors. The TQVList base is complete by
// then, so its owner key can be read, but the list's own later members are not yet set and must
// not be used here.
std::unique_ptr<TQVPrimary> newLink(TQVList &aList, int aType)
{
  auto link = std::make_unique<TQVPrimary>();
  // The fields are filled in creation mode, and the link switches to wmLocal only afterwards;
  // outside creation mode setPrimary marks a link as modified when an entry is chosen.
  link->SetWriteMode(wmCreation);
  link->SetOwnerDBKey(aList.OwnerDBKey());
  link->SetPrimType(aType);
  link->SetWriteMode(wmLocal);
  link->SetOwnerList(&aList);
  return link;
}

TQVCompanyListsSource *companySource(TQVItem *aOwner)
{
  // A cross cast from the item to the interface. It yields null for an owner that does not
  // implement the interface and for a null owner, so callers must test the result.
  return dynamic_cast<TQVCompanyListsSource *>(aOwner);
}

// Replaces the target's records with new items that are each filled by Assign, so the two lists do
// not share items. The target is emptied before the source is read, so the two must be different
// lists.
template <class List>
void assignRecords(List &aTarget, const List &aSource)
{
  aTarget.Clear();
  for (int i = 0; i < aSource.Count(); ++i) {
    const TQVItem *src = aSource.GetiItem(i);
    if (!src)
      continue;
    if (TQVItem *item = aTarget.NewItem())
      item->Assign(*src);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// TQVPhone

const TQVRecordColumns &TQVPhone::Columns()
{
  using K = TQVColumnKind;
  // Built once on the first call and shared by every phone; the same holds for the other Columns
  // methods.
  static const TQVRecordColumns columns(
      QVItemClass<TQVPhone>(), "QV_PHONE",
      {{"PH_KEY", K::Key},
       {"PH_NA_KEY", K::Owner},
       {"PH_DESCRIPTION", K::Text, QVColumnField<TQVPhone, &TQVPhone::fDescription>, TQVColumnWrite::Always, 0,
        QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
       {"PH_PHONE", K::Text, QVColumnField<TQVPhone, &TQVPhone::fPhoneNum>, TQVColumnWrite::Always, 2203},
       {"PH_EXTENSION", K::Text, QVColumnField<TQVPhone, &TQVPhone::fExtn>, TQVColumnWrite::Always, 2204},
       {"PH_COUNTRYCODE", K::Text, QVColumnField<TQVPhone, &TQVPhone::fCountryCode>, TQVColumnWrite::Always, 2201},
       {"PH_AREACODE", K::Text, QVColumnField<TQVPhone, &TQVPhone::fAreaCode>, TQVColumnWrite::Always, 2202},
       {"PH_RO", K::Int, QVColumnField<TQVPhone, &TQVPhone::fPhoneRO>},
       {"PH_CONTROL", K::Guid},
       {"PH_TIMESTAMP", K::Stamp}});
  return columns;
}

// ---------------------------------------------------------------------------
// TQVAddress

bool TQVAddress::IsEmail() const
{
  // The web address and the description are not looked at, so an entry with an e-mail text and a
  // URL still counts as e-mail only. An entry with only a URL does not, as its e-mail text is
  // empty.
  return fAddr.isEmpty() && fCity.isEmpty() && fState.isEmpty() && fZip.isEmpty() && fCountry.isEmpty() &&
         !fEmail.isEmpty();
}

void TQVAddress::SetData(int, const QString &aDesc, const QString &aAddr1, const QString &aAddr2,
                         const QString &aCity, const QString &aState, const QString &aZip, const QString &aCountry,
                         const QString &aEmail, const QString &aUrl)
{
  SetDescription(aDesc);
  // Both street lines share the single column AD_ADDR: "1 Main St" and "Suite 2" are stored as one
  // text with a line break between them.
  SetAddr(aAddr1 + QStringLiteral("\r\n") + aAddr2);
  SetCity(aCity);
  SetState(aState);
  SetCountry(aCountry);
  SetZip(aZip);
  SetEmail(aEmail);
  SetUrl(aUrl);
}

const TQVRecordColumns &TQVAddress::Columns()
{
  using K = TQVColumnKind;
  static const TQVRecordColumns columns(
      QVItemClass<TQVAddress>(), "QV_ADDRESS",
      {{"AD_KEY", K::Key},
       {"AD_NA_KEY", K::Owner},
       {"AD_DESCRIPTION", K::Text, QVColumnField<TQVAddress, &TQVAddress::fDescription>, TQVColumnWrite::Always, 0,
        QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
       {"AD_ADDR", K::Text, QVColumnField<TQVAddress, &TQVAddress::fAddr>, TQVColumnWrite::Always, 2301},
       {"AD_CITY", K::Text, QVColumnField<TQVAddress, &TQVAddress::fCity>, TQVColumnWrite::Always, 2302},
       {"AD_STATE", K::Text, QVColumnField<TQVAddress, &TQVAddress::fState>, TQVColumnWrite::Always, 2303},
       {"AD_ZIP", K::Text, QVColumnField<TQVAddress, &TQVAddress::fZip>, TQVColumnWrite::Always, 2304},
       {"AD_COUNTRY", K::Text, QVColumnField<TQVAddress, &TQVAddress::fCountry>, TQVColumnWrite::Always, 2305},
       {"AD_URL", K::Text, QVColumnField<TQVAddress, &TQVAddress::fURL>, TQVColumnWrite::Always, 2307},
       {"AD_EMAIL", K::Text, QVColumnField<TQVAddress, &TQVAddress::fEmail>, TQVColumnWrite::Always, 2306},
       // The read-only marker is set when the row is made and never changed.
       {"AD_RO", K::Int, QVColumnField<TQVAddress, &TQVAddress::fAddrRO>, TQVColumnWrite::Insert},
       {"AD_CONTROL", K::Guid},
       {"AD_TIMESTAMP", K::Stamp}});
  return columns;
}

// ---------------------------------------------------------------------------
// TQVEmailItem

void TQVEmailItem::SetData(int, const QString &aDesc, const QString &aEmail)
{
  SetDescription(aDesc);
  SetEmail(aEmail);
}

const TQVRecordColumns &TQVEmailItem::Columns()
{
  using K = TQVColumnKind;
  static const TQVRecordColumns columns(
      QVItemClass<TQVEmailItem>(), "QV_EMAIL",
      {{"EM_KEY", K::Key},
       {"EM_NA_KEY", K::Owner},
       {"EM_DESCRIPTION", K::Text, QVColumnField<TQVEmailItem, &TQVEmailItem::fDescription>, TQVColumnWrite::Always,
        0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
       {"EM_EMAIL", K::Text, QVColumnField<TQVEmailItem, &TQVEmailItem::fEmail>, TQVColumnWrite::Always, 2306},
       {"EM_RO", K::Int, QVColumnField<TQVEmailItem, &TQVEmailItem::fEmailRO>, TQVColumnWrite::Insert},
       {"AD_CONTROL", K::Guid},
       {"AD_TIMESTAMP", K::Stamp}});
  return columns;
}

// ---------------------------------------------------------------------------
// TQVPrimary

const TQVRecordColumns &TQVPrimary::Columns()
{
  using K = TQVColumnKind;
  // PR_AD_PH_KEY holds the key of a phone or of an address, depending on PR_TYPE. Its place right
  // after the owner key matters: MeetRowInPlace and DescribeConflict refer to it as column index
  // 1, so moving it means changing both.
  static const TQVRecordColumns columns(
      QVItemClass<TQVPrimary>(), "QV_PRIMARY",
      {{"PR_KEY", K::Key},
       {"PR_NA_KEY", K::Owner},
       {"PR_AD_PH_KEY", K::Int, QVColumnField<TQVPrimary, &TQVPrimary::fAD_PH_KEY>, TQVColumnWrite::Always, 0,
        QT_TRANSLATE_NOOP("QVColumnCaptions", "Entry")},
       {"PR_TYPE", K::Int, QVColumnField<TQVPrimary, &TQVPrimary::fType>},
       {"PR_CONTROL", K::Guid},
       {"PR_TIMESTAMP", K::Stamp}},
      TQVStatementWords::Upper);
  return columns;
}

// Looks for a stored link with the same owner and type and hands it to MeetStoredRow together with
// this one. Returns false when there is no owner key, no query, no such row or the query fails.
bool TQVPrimary::MeetRowInPlace(TQVQuery *aDS)
{
  if (OwnerDBKey() <= 0 || !aDS)
    return false;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(QStringLiteral("SELECT PR_KEY, PR_AD_PH_KEY, PR_CONTROL, PR_TIMESTAMP FROM QV_PRIMARY WHERE PR_NA_KEY = ") +
              KeyText(OwnerDBKey()) + QStringLiteral(" AND PR_TYPE = ") + QString::number(fType));
  if (!aDS->Open() || !aDS->First()) {
    aDS->Close();
    return false;
  }
  // A full link object is built from the stored row, including its GUID and timestamp, so that it
  // can stand for the other user's version.
  auto theirs = std::make_shared<TQVPrimary>();
  theirs->SetWriteMode(wmCreation);
  theirs->SetDBKey(aDS->FieldByName(QStringLiteral("PR_KEY")).AsInteger());
  theirs->SetOwnerDBKey(OwnerDBKey());
  theirs->SetAD_PH_KEY(aDS->FieldByName(QStringLiteral("PR_AD_PH_KEY")).AsInteger());
  theirs->SetPrimType(fType);
  theirs->SetGuidKey(aDS->FieldByName(QStringLiteral("PR_CONTROL")).AsString());
  theirs->SetTimeStamp(aDS->FieldByName(QStringLiteral("PR_TIMESTAMP")).AsDateTime());
  // The query is closed before MeetStoredRow receives the same object.
  aDS->Close();
  // The contact had no primary of the type when this user read it.
  const bool same = theirs->AD_PH_KEY() == fAD_PH_KEY;
  // Must be taken before theirs is moved into the call below, as the pointer is empty afterwards.
  // If the stored link points to 42 and this one to 57, same is false and the two key texts are
  // passed on for comparison.
  const QString theirText = KeyText(theirs->AD_PH_KEY());
  return MeetStoredRow(std::move(theirs), same, QStringLiteral("QV_PRIMARY"), 1, QStringLiteral("PR_AD_PH_KEY"),
                       theirText, KeyText(fAD_PH_KEY), aDS);
}

// Replaces the bare keys in the conflict's texts with what the user knows them by, such as a phone
// number in place of its key. The query is reused for each lookup, so any result open on it is
// lost.
void TQVPrimary::DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS)
{
  if (!aDS)
    return;
  // Which row the type points at, and the column that shows it.
  const bool phone = fType == ptPrimaryPhone || fType == ptPrimaryFax;
  // Phone and fax links point into QV_PHONE, the other types into QV_ADDRESS; the alias SHOWN lets
  // one reading step serve all three statements.
  const QString select = phone ? QStringLiteral("select PH_PHONE AS SHOWN from QV_PHONE where PH_KEY = ")
                         : fType == ptPrimaryEmail
                             ? QStringLiteral("select AD_EMAIL AS SHOWN from QV_ADDRESS where AD_KEY = ")
                             : QStringLiteral("select AD_ADDR AS SHOWN from QV_ADDRESS where AD_KEY = ");
  const auto shown = [&](QString &aText) {
    bool isKey = false;
    const int key = aText.toInt(&isKey);
    // A text that is no number, or a key such as -1 that names no entry, becomes empty. A valid
    // key whose row is missing or has an empty text stays as the key, so the user still sees
    // something.
    if (!isKey || key <= 0) {
      aText.clear();
      return;
    }
    aDS->Close();
    aDS->ClearBindValues();
    aDS->SetSQL(select + KeyText(key));
    if (aDS->Open() && aDS->First()) {
      // simplified() turns the line break inside a street text into a single space, so the address
      // fits on one line.
      const QString text = aDS->FieldByName(QStringLiteral("SHOWN")).AsString().simplified();
      if (!text.isEmpty())
        aText = text;
    }
    aDS->Close();
  };
  // The three text lists run parallel to Indexes, but one may be shorter, so the position is
  // checked against each list separately.
  for (size_t i = 0; i < aConflict.Indexes.size(); ++i)
    if (aConflict.Indexes[i] == 1)
      for (QStringList *texts : {&aConflict.Read, &aConflict.Theirs, &aConflict.Mine})
        if (qsizetype(i) < texts->size())
          shown((*texts)[qsizetype(i)]);
}

// ---------------------------------------------------------------------------
// TQVPhoneList

TQVPhoneList::TQVPhoneList(TQVItem *aParent, TQVItemClass aItemClassRef)
    : TQVList(aParent, aItemClassRef), fPPN(newLink(*this, ptPrimaryPhone)), fPFN(newLink(*this, ptPrimaryFax))
{
}

TQVPhoneList::~TQVPhoneList() = default;

// Null means that the entry should come from the company but the owner has none to offer;
// resolvePrimary accepts that.
const TQVPhoneList *TQVPhoneList::SearchList(bool aFromComp) const
{
  if (!aFromComp)
    return this;
  TQVCompanyListsSource *source = companySource(fOwner);
  return source ? source->CompanyPhoneList() : nullptr;
}

TQVPhone *TQVPhoneList::Resolve(bool aFromComp, const QString &aGuid, const TQVPrimary &aLink) const
{
  return static_cast<TQVPhone *>(resolvePrimary(SearchList(aFromComp), aGuid, aLink));
}

// Resolved anew on each call and not cached, so it follows changes to the list. It may return
// null, and with the company flag set the phone returned belongs to the company's list.
TQVPhone *TQVPhoneList::PrimPhone() const
{
  return Resolve(fPPNFromComp, fPPNGuid, *fPPN);
}

void TQVPhoneList::SetPrimPhone(TQVPhone *aPhone)
{
  setPrimary(*this, aPhone, fPPNGuid, *fPPN, ptPrimaryPhone, fPPNFromComp);
}

TQVPhone *TQVPhoneList::PrimFax() const
{
  return Resolve(fPFNFromComp, fPFNGuid, *fPFN);
}

void TQVPhoneList::SetPrimFax(TQVPhone *aPhone)
{
  setPrimary(*this, aPhone, fPFNGuid, *fPFN, ptPrimaryFax, fPFNFromComp);
}

bool TQVPhoneList::SavePrimaryPhoneLink(TQVQuery *aDS)
{
  return savePrimary(*this, PrimPhone(), *fPPN, aDS);
}

bool TQVPhoneList::SavePrimaryFaxLink(TQVQuery *aDS)
{
  return savePrimary(*this, PrimFax(), *fPFN, aDS);
}

void TQVPhoneList::Assign(const TQVItem &aItem)
{
  // The base call is the item's Assign, not the list's; the records are copied at the end by
  // assignRecords. A source of another type gives only its item part.
  TQVItem::Assign(aItem);
  auto other = dynamic_cast<const TQVPhoneList *>(&aItem);
  if (!other)
    return;
  fPPNFromComp = other->fPPNFromComp;
  fPFNFromComp = other->fPFNFromComp;
  // The content of the link is copied into this list's own link object, so each list keeps sole
  // ownership of its links.
  fPPN->Assign(*other->fPPN);
  fPFN->Assign(*other->fPFN);
  fPPNGuid = other->fPPNGuid;
  fPFNGuid = other->fPFNGuid;
  assignRecords(*this, *other);
}

// Records go first so that new ones have their keys when the links are written. Each link is saved
// by its own modified flag, even if no record changed. A failed step does not stop the later ones,
// but makes the result false.
bool TQVPhoneList::SaveToDB(TQVQuery *aDS)
{
  bool result = ModifiedItem() ? TQVList::SaveToDB(aDS) : true;
  // A primary that could not be written is a failed save, not a silent one.
  if (fPPN->Modified() && !SavePrimaryPhoneLink(aDS))
    result = false;
  if (fPFN->Modified() && !SavePrimaryFaxLink(aDS))
    result = false;
  return result;
}

// ---------------------------------------------------------------------------
// TQVAddressList

TQVAddressList::TQVAddressList(TQVItem *aParent, TQVItemClass aItemClassRef)
    : TQVList(aParent, aItemClassRef), fPMA(newLink(*this, ptPrimaryMailingAddress)),
      fPEA(newLink(*this, ptPrimaryEmail))
{
}

TQVAddressList::~TQVAddressList() = default;

const TQVAddressList *TQVAddressList::SearchList(bool aFromComp) const
{
  if (!aFromComp)
    return this;
  TQVCompanyListsSource *source = companySource(fOwner);
  return source ? source->CompanyAddressList() : nullptr;
}

TQVAddress *TQVAddressList::Resolve(bool aFromComp, const QString &aGuid, const TQVPrimary &aLink) const
{
  return static_cast<TQVAddress *>(resolvePrimary(SearchList(aFromComp), aGuid, aLink));
}

TQVAddress *TQVAddressList::PrimAddress() const
{
  return Resolve(fPMAFromComp, fPMAGuid, *fPMA);
}

void TQVAddressList::SetPrimAddress(TQVAddress *aAddress)
{
  setPrimary(*this, aAddress, fPMAGuid, *fPMA, ptPrimaryMailingAddress, fPMAFromComp);
}

// The primary e-mail is an entry of the same address list, so it may be a postal entry that also
// carries an e-mail text.
TQVAddress *TQVAddressList::PrimEmail() const
{
  return Resolve(fPEAFromComp, fPEAGuid, *fPEA);
}

void TQVAddressList::SetPrimEmail(TQVAddress *aAddress)
{
  setPrimary(*this, aAddress, fPEAGuid, *fPEA, ptPrimaryEmail, fPEAFromComp);
}

// This count and EmailsCount overlap. With one postal entry, one postal entry with an e-mail text
// and one e-mail-only entry, both give 2 although the list holds three. An entry with only a URL
// counts here.
int TQVAddressList::AddressesCount() const
{
  int n = 0;
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmail())
      ++n;
  return n;
}

int TQVAddressList::EmailsCount() const
{
  int n = 0;
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmailEmpty())
      ++n;
  return n;
}

// First in list order, by the same test as AddressesCount; null exactly when that count is 0.
TQVAddress *TQVAddressList::FirstAddress() const
{
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmail())
      return static_cast<TQVAddress *>(item.get());
  return nullptr;
}

// May return a postal entry, since having an e-mail text is enough; FirstAddress and this method
// can give the same entry.
TQVAddress *TQVAddressList::FirstEmail() const
{
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmailEmpty())
      return static_cast<TQVAddress *>(item.get());
  return nullptr;
}

// A postal entry that also has an e-mail text is found only with aIsEmail false, because IsEmail
// demands that the postal part be empty.
TQVAddress *TQVAddressList::ItemByDescription(const QString &aDesc, bool aIsEmail) const
{
  for (const auto &item : fList) {
    auto address = static_cast<TQVAddress *>(item.get());
    if (address && address->IsEmail() == aIsEmail && address->Description() == aDesc)
      return address;
  }
  return nullptr;
}

bool TQVAddressList::SavePrimaryAddressLink(TQVQuery *aDS)
{
  return savePrimary(*this, PrimAddress(), *fPMA, aDS);
}

bool TQVAddressList::SavePrimaryEmailLink(TQVQuery *aDS)
{
  return savePrimary(*this, PrimEmail(), *fPEA, aDS);
}

void TQVAddressList::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  auto other = dynamic_cast<const TQVAddressList *>(&aItem);
  if (!other)
    return;
  fPMAFromComp = other->fPMAFromComp;
  fPEAFromComp = other->fPEAFromComp;
  fPMA->Assign(*other->fPMA);
  fPEA->Assign(*other->fPEA);
  fPMAGuid = other->fPMAGuid;
  fPEAGuid = other->fPEAGuid;
  assignRecords(*this, *other);
}

// Follows the same order as the phone list: records, then the mailing address link, then the
// e-mail link, with each failure kept in the result.
bool TQVAddressList::SaveToDB(TQVQuery *aDS)
{
  bool result = ModifiedItem() ? TQVList::SaveToDB(aDS) : true;
  if (fPMA->Modified() && !SavePrimaryAddressLink(aDS))
    result = false;
  if (fPEA->Modified() && !SavePrimaryEmailLink(aDS))
    result = false;
  return result;
}

// ---------------------------------------------------------------------------
// TQVEmailList

TQVEmailList::TQVEmailList(TQVItem *aParent, TQVItemClass aItemClassRef)
    : TQVList(aParent, aItemClassRef), fPEA(newLink(*this, ptPrimaryEmail))
{
}

TQVEmailList::~TQVEmailList() = default;

// The search runs through the base list type, which is all resolvePrimary needs; the cast back
// relies on both lists holding only TQVEmailItem records.
TQVEmailItem *TQVEmailList::PrimAddress() const
{
  const TQVList *search = this;
  if (fPEAFromComp) {
    TQVCompanyListsSource *source = companySource(fOwner);
    search = source ? source->CompanyEmailList() : nullptr;
  }
  return static_cast<TQVEmailItem *>(resolvePrimary(search, fPEAGuid, *fPEA));
}

void TQVEmailList::SetPrimAddress(TQVEmailItem *aItem)
{
  setPrimary(*this, aItem, fPEAGuid, *fPEA, ptPrimaryEmail, fPEAFromComp);
}

bool TQVEmailList::SavePrimaryEmailLink(TQVQuery *aDS)
{
  return savePrimary(*this, PrimAddress(), *fPEA, aDS);
}

// Copies the flag, link and GUID together, since PrimAddress needs all three to find the same
// primary in the copy.
void TQVEmailList::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  auto other = dynamic_cast<const TQVEmailList *>(&aItem);
  if (!other)
    return;
  fPEAFromComp = other->fPEAFromComp;
  fPEA->Assign(*other->fPEA);
  fPEAGuid = other->fPEAGuid;
  assignRecords(*this, *other);
}

// The link is written after the records, so that a newly added primary e-mail already has its key.
bool TQVEmailList::SaveToDB(TQVQuery *aDS)
{
  bool result = ModifiedItem() ? TQVList::SaveToDB(aDS) : true;
  if (fPEA->Modified() && !SavePrimaryEmailLink(aDS))
    result = false;
  return result;
}
