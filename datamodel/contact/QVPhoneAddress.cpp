#include "QVPhoneAddress.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"

namespace {

// A primary link resolves to the entry with the chosen GUID or, for a link
// read from the database, to the entry with its key. A link that names no
// row (key -1) resolves to nothing, not to the first unsaved entry.
TQVItem *resolvePrimary(const TQVList *aSearch, const QString &aGuid, const TQVPrimary &aLink)
{
  if (!aSearch)
    return nullptr;
  if (!aGuid.isEmpty())
    return aSearch->ItemByGUID(aGuid);
  if (aLink.AD_PH_KEY() <= 0)
    return nullptr;
  return aSearch->ItemByKey(aLink.AD_PH_KEY());
}

void setPrimary(TQVList &aList, TQVItem *aEntry, QString &aGuid, TQVPrimary &aLink, int aType, bool &aFromComp)
{
  if (!aEntry)
    return;
  aGuid = aEntry->GuidKey();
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
    aList.SetModified(true);
    aFromComp = true;
  }
}

bool savePrimary(TQVList &aList, TQVItem *aResolved, TQVPrimary &aLink, TQVQuery *aDS)
{
  aLink.SetOwnerDBKey(aList.OwnerDBKey());
  if (!aResolved)
    return true;
  aLink.SetAD_PH_KEY(aResolved->DBKey());
  return aLink.SaveToDB(aDS);
}

std::unique_ptr<TQVPrimary> newLink(TQVList &aList, int aType)
{
  auto link = std::make_unique<TQVPrimary>();
  link->SetWriteMode(wmCreation);
  link->SetOwnerDBKey(aList.OwnerDBKey());
  link->SetPrimType(aType);
  link->SetWriteMode(wmLocal);
  link->SetOwnerList(&aList);
  return link;
}

TQVCompanyListsSource *companySource(TQVItem *aOwner)
{
  return dynamic_cast<TQVCompanyListsSource *>(aOwner);
}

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

QString TQVPhone::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const QString now = SaveMomentSQL(aDS);
  if (fDBKey > 0)
    // Only what the user changed is written.
    return ChangedColumnsText(ProviderOf(aDS), QStringLiteral("UPDATE QV_PHONE Set "),
                              {QStringLiteral("PH_NA_KEY"), QStringLiteral("PH_DESCRIPTION"), QStringLiteral("PH_PHONE"),
                               QStringLiteral("PH_EXTENSION"), QStringLiteral("PH_COUNTRYCODE"),
                               QStringLiteral("PH_AREACODE"), QStringLiteral("PH_RO"), QStringLiteral("PH_CONTROL")},
                              UpdateColumnValues(), fStoredColumns, QStringLiteral("PH_TIMESTAMP"), now,
                              QStringLiteral("PH_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return InsertText(aDS,
                    QStringLiteral("INSERT into QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_PHONE,PH_EXTENSION,"
                                   "PH_COUNTRYCODE,PH_AREACODE,PH_RO,PH_CONTROL,PH_TIMESTAMP) "),
                    QStringLiteral("Values"),
                    {fInsertKey, OwnerDBKey(), fDescription, fPhoneNum, fExtn, fCountryCode, fAreaCode, int(fPhoneRO),
                     fGuidKey, TQVRowValue::SQL(now)});
}

QStringList TQVPhone::UpdateColumnValues() const
{
  return {KeyText(OwnerDBKey()),      SQLQuotedStr(fDescription), SQLQuotedStr(fPhoneNum),
          SQLQuotedStr(fExtn),        SQLQuotedStr(fCountryCode), SQLQuotedStr(fAreaCode),
          QString::number(fPhoneRO),  SQLQuotedStr(fGuidKey)};
}

void TQVPhone::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  auto from = dynamic_cast<const TQVPhone *>(&aFrom);
  if (!from)
    return;
  switch (aIndex) {
  case 0: SetOwnerDBKey(from->OwnerDBKey()); break;
  case 1: SetDescription(from->fDescription); break;
  case 2: SetPhoneNum(from->fPhoneNum); break;
  case 3: SetExt(from->fExtn); break;
  case 4: SetCountryCode(from->fCountryCode); break;
  case 5: SetAreaCode(from->fAreaCode); break;
  case 6: SetPhoneRO(from->fPhoneRO); break;
  case 7: SetGuidKey(from->fGuidKey); break;
  default: break;
  }
}

bool TQVPhone::RefreshAfterSave(TQVQuery *)
{
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVPhone::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), aDS);
}

void TQVPhone::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVPhone *>(&aItem)) {
    SetCountryCode(other->fCountryCode);
    SetAreaCode(other->fAreaCode);
    SetPhoneNum(other->fPhoneNum);
    SetExt(other->fExtn);
    SetPhoneRO(other->fPhoneRO);
  }
}

bool TQVPhone::SaveToDB(TQVQuery *aDS)
{
  return TQVItem::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// TQVAddress

bool TQVAddress::IsEmail() const
{
  return fAddr.isEmpty() && fCity.isEmpty() && fState.isEmpty() && fZip.isEmpty() && fCountry.isEmpty() &&
         !fEmail.isEmpty();
}

void TQVAddress::SetData(int, const QString &aDesc, const QString &aAddr1, const QString &aAddr2,
                         const QString &aCity, const QString &aState, const QString &aZip, const QString &aCountry,
                         const QString &aEmail, const QString &aUrl)
{
  SetDescription(aDesc);
  SetAddr(aAddr1 + QStringLiteral("\r\n") + aAddr2);
  SetCity(aCity);
  SetState(aState);
  SetCountry(aCountry);
  SetZip(aZip);
  SetEmail(aEmail);
  SetUrl(aUrl);
}

QString TQVAddress::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const QString now = SaveMomentSQL(aDS);
  if (fDBKey > 0)
    // Only what the user changed is written. The read-only marker is set
    // when the row is made and never changed.
    return ChangedColumnsText(ProviderOf(aDS), QStringLiteral("UPDATE QV_ADDRESS Set "),
                              {QStringLiteral("AD_NA_KEY"), QStringLiteral("AD_DESCRIPTION"), QStringLiteral("AD_ADDR"),
                               QStringLiteral("AD_CITY"), QStringLiteral("AD_STATE"), QStringLiteral("AD_ZIP"),
                               QStringLiteral("AD_COUNTRY"), QStringLiteral("AD_URL"), QStringLiteral("AD_EMAIL"),
                               QStringLiteral("AD_CONTROL")},
                              UpdateColumnValues(), fStoredColumns, QStringLiteral("AD_TIMESTAMP"), now,
                              QStringLiteral("AD_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return InsertText(aDS,
                    QStringLiteral("INSERT into QV_ADDRESS (AD_KEY,AD_NA_KEY,AD_DESCRIPTION,AD_ADDR,AD_CITY,AD_STATE,"
                                   "AD_ZIP,AD_COUNTRY,AD_URL,AD_EMAIL,AD_RO,AD_CONTROL,AD_TIMESTAMP) "),
                    QStringLiteral("Values"),
                    {fInsertKey, OwnerDBKey(), fDescription, fAddr, fCity, fState, fZip, fCountry, fURL, fEmail,
                     int(fAddrRO), fGuidKey, TQVRowValue::SQL(now)});
}

QStringList TQVAddress::UpdateColumnValues() const
{
  return {KeyText(OwnerDBKey()), SQLQuotedStr(fDescription), SQLQuotedStr(fAddr),    SQLQuotedStr(fCity),
          SQLQuotedStr(fState),  SQLQuotedStr(fZip),         SQLQuotedStr(fCountry), SQLQuotedStr(fURL),
          SQLQuotedStr(fEmail),  SQLQuotedStr(fGuidKey)};
}

void TQVAddress::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  auto from = dynamic_cast<const TQVAddress *>(&aFrom);
  if (!from)
    return;
  switch (aIndex) {
  case 0: SetOwnerDBKey(from->OwnerDBKey()); break;
  case 1: SetDescription(from->fDescription); break;
  case 2: SetAddr(from->fAddr); break;
  case 3: SetCity(from->fCity); break;
  case 4: SetState(from->fState); break;
  case 5: SetZip(from->fZip); break;
  case 6: SetCountry(from->fCountry); break;
  case 7: SetUrl(from->fURL); break;
  case 8: SetEmail(from->fEmail); break;
  case 9: SetGuidKey(from->fGuidKey); break;
  default: break;
  }
}

bool TQVAddress::RefreshAfterSave(TQVQuery *)
{
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVAddress::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_KEY"), aDS);
}

void TQVAddress::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVAddress *>(&aItem)) {
    SetAddr(other->fAddr);
    SetCity(other->fCity);
    SetState(other->fState);
    SetZip(other->fZip);
    SetCountry(other->fCountry);
    SetEmail(other->fEmail);
    SetUrl(other->fURL);
    SetAddrRO(other->fAddrRO);
  }
}

bool TQVAddress::SaveToDB(TQVQuery *aDS)
{
  return TQVItem::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// TQVEmailItem

void TQVEmailItem::SetData(int, const QString &aDesc, const QString &aEmail)
{
  SetDescription(aDesc);
  SetEmail(aEmail);
}

QString TQVEmailItem::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const QString now = SaveMomentSQL(aDS);
  if (fDBKey > 0)
    return ChangedColumnsText(ProviderOf(aDS), QStringLiteral("UPDATE QV_EMAIL Set "),
                              {QStringLiteral("EM_NA_KEY"), QStringLiteral("EM_DESCRIPTION"), QStringLiteral("EM_EMAIL"),
                               QStringLiteral("AD_CONTROL")},
                              UpdateColumnValues(), fStoredColumns, QStringLiteral("AD_TIMESTAMP"), now,
                              QStringLiteral("EM_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_EMAIL"), QStringLiteral("EM_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return InsertText(
      aDS, QStringLiteral("INSERT into QV_EMAIL (EM_KEY,EM_NA_KEY,EM_DESCRIPTION,EM_EMAIL,EM_RO,AD_CONTROL,AD_TIMESTAMP) "),
      QStringLiteral("Values"),
      {fInsertKey, OwnerDBKey(), fDescription, fEmail, int(fEmailRO), fGuidKey, TQVRowValue::SQL(now)});
}

QStringList TQVEmailItem::UpdateColumnValues() const
{
  return {KeyText(OwnerDBKey()), SQLQuotedStr(fDescription), SQLQuotedStr(fEmail), SQLQuotedStr(fGuidKey)};
}

void TQVEmailItem::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  auto from = dynamic_cast<const TQVEmailItem *>(&aFrom);
  if (!from)
    return;
  switch (aIndex) {
  case 0: SetOwnerDBKey(from->OwnerDBKey()); break;
  case 1: SetDescription(from->fDescription); break;
  case 2: SetEmail(from->fEmail); break;
  case 3: SetGuidKey(from->fGuidKey); break;
  default: break;
  }
}

bool TQVEmailItem::RefreshAfterSave(TQVQuery *)
{
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVEmailItem::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_EMAIL"), QStringLiteral("EM_KEY"), aDS);
}

void TQVEmailItem::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVEmailItem *>(&aItem)) {
    SetEmail(other->fEmail);
    SetAddrRO(other->fEmailRO);
  }
}

bool TQVEmailItem::SaveToDB(TQVQuery *aDS)
{
  return TQVItem::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// TQVPrimary

QString TQVPrimary::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const QString now = SaveMomentSQL(aDS);
  if (fDBKey > 0)
    return ChangedColumnsText(ProviderOf(aDS), QStringLiteral("UPDATE QV_PRIMARY SET "),
                              {QStringLiteral("PR_NA_KEY"), QStringLiteral("PR_AD_PH_KEY"), QStringLiteral("PR_TYPE"),
                               QStringLiteral("PR_CONTROL")},
                              UpdateColumnValues(), fStoredColumns, QStringLiteral("PR_TIMESTAMP"), now,
                              QStringLiteral("PR_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return InsertText(
      aDS, QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY,PR_NA_KEY,PR_AD_PH_KEY,PR_TYPE,PR_CONTROL,PR_TIMESTAMP) "),
      QStringLiteral("VALUES"), {fInsertKey, OwnerDBKey(), fAD_PH_KEY, int(fType), fGuidKey, TQVRowValue::SQL(now)});
}

QStringList TQVPrimary::UpdateColumnValues() const
{
  return {KeyText(OwnerDBKey()), KeyText(fAD_PH_KEY), QString::number(fType), SQLQuotedStr(fGuidKey)};
}

void TQVPrimary::TakeColumnValue(int aIndex, const TQVItem &aFrom)
{
  auto from = dynamic_cast<const TQVPrimary *>(&aFrom);
  if (!from)
    return;
  switch (aIndex) {
  case 0: SetOwnerDBKey(from->OwnerDBKey()); break;
  case 1: SetAD_PH_KEY(from->fAD_PH_KEY); break;
  case 2: SetPrimType(from->fType); break;
  case 3: SetGuidKey(from->fGuidKey); break;
  default: break;
  }
}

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
  auto theirs = std::make_shared<TQVPrimary>();
  theirs->SetWriteMode(wmCreation);
  theirs->SetDBKey(aDS->FieldByName(QStringLiteral("PR_KEY")).AsInteger());
  theirs->SetOwnerDBKey(OwnerDBKey());
  theirs->SetAD_PH_KEY(aDS->FieldByName(QStringLiteral("PR_AD_PH_KEY")).AsInteger());
  theirs->SetPrimType(fType);
  theirs->SetGuidKey(aDS->FieldByName(QStringLiteral("PR_CONTROL")).AsString());
  theirs->SetTimeStamp(aDS->FieldByName(QStringLiteral("PR_TIMESTAMP")).AsDateTime());
  aDS->Close();
  // The contact had no primary of the type when this user read it.
  const bool same = theirs->AD_PH_KEY() == fAD_PH_KEY;
  const QString theirText = KeyText(theirs->AD_PH_KEY());
  return MeetStoredRow(std::move(theirs), same, QStringLiteral("QV_PRIMARY"), 1, QStringLiteral("PR_AD_PH_KEY"),
                       theirText, KeyText(fAD_PH_KEY), aDS);
}

void TQVPrimary::DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS)
{
  if (!aDS)
    return;
  // Which row the type points at, and the column that shows it.
  const bool phone = fType == ptPrimaryPhone || fType == ptPrimaryFax;
  const QString select = phone ? QStringLiteral("select PH_PHONE AS SHOWN from QV_PHONE where PH_KEY = ")
                         : fType == ptPrimaryEmail
                             ? QStringLiteral("select AD_EMAIL AS SHOWN from QV_ADDRESS where AD_KEY = ")
                             : QStringLiteral("select AD_ADDR AS SHOWN from QV_ADDRESS where AD_KEY = ");
  const auto shown = [&](QString &aText) {
    bool isKey = false;
    const int key = aText.toInt(&isKey);
    if (!isKey || key <= 0) {
      aText.clear();
      return;
    }
    aDS->Close();
    aDS->ClearBindValues();
    aDS->SetSQL(select + KeyText(key));
    if (aDS->Open() && aDS->First()) {
      const QString text = aDS->FieldByName(QStringLiteral("SHOWN")).AsString().simplified();
      if (!text.isEmpty())
        aText = text;
    }
    aDS->Close();
  };
  for (size_t i = 0; i < aConflict.Indexes.size(); ++i)
    if (aConflict.Indexes[i] == 1)
      for (QStringList *texts : {&aConflict.Read, &aConflict.Theirs, &aConflict.Mine})
        if (qsizetype(i) < texts->size())
          shown((*texts)[qsizetype(i)]);
}

bool TQVPrimary::RefreshAfterSave(TQVQuery *)
{
  SetTimeStamp(fSaveMoment);
  return true;
}

bool TQVPrimary::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), aDS);
}

void TQVPrimary::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVPrimary *>(&aItem)) {
    SetAD_PH_KEY(other->fAD_PH_KEY);
    SetPrimType(other->fType);
  }
}

bool TQVPrimary::SaveToDB(TQVQuery *aDS)
{
  return TQVItem::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// TQVPhoneList

TQVPhoneList::TQVPhoneList(TQVItem *aParent, TQVItemClass aItemClassRef)
    : TQVList(aParent, aItemClassRef), fPPN(newLink(*this, ptPrimaryPhone)), fPFN(newLink(*this, ptPrimaryFax))
{
}

TQVPhoneList::~TQVPhoneList() = default;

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
  TQVItem::Assign(aItem);
  auto other = dynamic_cast<const TQVPhoneList *>(&aItem);
  if (!other)
    return;
  fPPNFromComp = other->fPPNFromComp;
  fPFNFromComp = other->fPFNFromComp;
  fPPN->Assign(*other->fPPN);
  fPFN->Assign(*other->fPFN);
  fPPNGuid = other->fPPNGuid;
  fPFNGuid = other->fPFNGuid;
  assignRecords(*this, *other);
}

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

TQVAddress *TQVAddressList::PrimEmail() const
{
  return Resolve(fPEAFromComp, fPEAGuid, *fPEA);
}

void TQVAddressList::SetPrimEmail(TQVAddress *aAddress)
{
  setPrimary(*this, aAddress, fPEAGuid, *fPEA, ptPrimaryEmail, fPEAFromComp);
}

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

TQVAddress *TQVAddressList::FirstAddress() const
{
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmail())
      return static_cast<TQVAddress *>(item.get());
  return nullptr;
}

TQVAddress *TQVAddressList::FirstEmail() const
{
  for (const auto &item : fList)
    if (item && !static_cast<const TQVAddress *>(item.get())->IsEmailEmpty())
      return static_cast<TQVAddress *>(item.get());
  return nullptr;
}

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

bool TQVEmailList::SaveToDB(TQVQuery *aDS)
{
  bool result = ModifiedItem() ? TQVList::SaveToDB(aDS) : true;
  if (fPEA->Modified() && !SavePrimaryEmailLink(aDS))
    result = false;
  return result;
}

void TQVPhone::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_PHONE"))
      .Add(QStringLiteral("PH_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("PH_PHONE"), fPhoneNum)
      .Add(QStringLiteral("PH_EXTENSION"), fExtn)
      .Add(QStringLiteral("PH_COUNTRYCODE"), fCountryCode)
      .Add(QStringLiteral("PH_AREACODE"), fAreaCode);
}

void TQVAddress::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_ADDRESS"))
      .Add(QStringLiteral("AD_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("AD_ADDR"), fAddr)
      .Add(QStringLiteral("AD_CITY"), fCity)
      .Add(QStringLiteral("AD_STATE"), fState)
      .Add(QStringLiteral("AD_ZIP"), fZip)
      .Add(QStringLiteral("AD_COUNTRY"), fCountry)
      .Add(QStringLiteral("AD_URL"), fURL)
      .Add(QStringLiteral("AD_EMAIL"), fEmail);
}

void TQVEmailItem::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_EMAIL"))
      .Add(QStringLiteral("EM_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("EM_EMAIL"), fEmail);
}
