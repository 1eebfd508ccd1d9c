#pragma once

#include "QVItem.h"

#include <memory>

class TQVPhoneList;
class TQVAddressList;
class TQVEmailList;

// The kind of a QV_PRIMARY row (PR_TYPE).
enum TQVPrimaryType : int {
  ptPrimaryMailingAddress = 100,
  ptPrimaryEmail = 101,
  ptPrimaryPhone = 200,
  ptPrimaryFax = 201,
};

// One row of QV_PHONE; the phone's name is its Description.
class TQVPhone : public TQVItem
{
public:
  const QString &CountryCode() const { return fCountryCode; }
  void SetCountryCode(const QString &aValue) { Change(fCountryCode, aValue); }
  const QString &AreaCode() const { return fAreaCode; }
  void SetAreaCode(const QString &aValue) { Change(fAreaCode, aValue); }
  const QString &PhoneNum() const { return fPhoneNum; }
  void SetPhoneNum(const QString &aValue) { Change(fPhoneNum, aValue); }
  const QString &Ext() const { return fExtn; }
  void SetExt(const QString &aValue) { Change(fExtn, aValue); }
  int PhoneRO() const { return fPhoneRO; }
  void SetPhoneRO(int aValue) { Change(fPhoneRO, aValue); }

  // Its stored columns, owner key first among the UPDATE's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }
  // Its row: one UPDATE.
  bool SavesInOneStatement() const override { return fDBKey > 0 && !fDeletionFlag; }

private:
  QString fCountryCode;
  QString fAreaCode;
  QString fPhoneNum;
  QString fExtn;
  int fPhoneRO = 0;
};

// One row of QV_ADDRESS: a postal address, an e-mail address or a web
// address (or several of them).
class TQVAddress : public TQVItem
{
public:
  const QString &Addr() const { return fAddr; }
  void SetAddr(const QString &aValue) { Change(fAddr, aValue); }
  const QString &City() const { return fCity; }
  void SetCity(const QString &aValue) { Change(fCity, aValue); }
  const QString &State() const { return fState; }
  void SetState(const QString &aValue) { Change(fState, aValue); }
  const QString &Zip() const { return fZip; }
  void SetZip(const QString &aValue) { Change(fZip, aValue); }
  const QString &Country() const { return fCountry; }
  void SetCountry(const QString &aValue) { Change(fCountry, aValue); }
  const QString &Email() const { return fEmail; }
  void SetEmail(const QString &aValue) { Change(fEmail, aValue); }
  const QString &Url() const { return fURL; }
  void SetUrl(const QString &aValue) { Change(fURL, aValue); }
  int AddrRO() const { return fAddrRO; }
  void SetAddrRO(int aValue) { Change(fAddrRO, aValue); }

  // Only an e-mail text, no postal part.
  bool IsEmail() const;
  bool IsEmailEmpty() const { return fEmail.isEmpty(); }

  // The street text becomes the two lines joined by CR LF; aRecID is not
  // used.
  void SetData(int aRecID, const QString &aDesc, const QString &aAddr1, const QString &aAddr2, const QString &aCity,
               const QString &aState, const QString &aZip, const QString &aCountry, const QString &aEmail,
               const QString &aUrl);

  // Its stored columns, owner key first among the UPDATE's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }
  // Its row: one UPDATE.
  bool SavesInOneStatement() const override { return fDBKey > 0 && !fDeletionFlag; }

private:
  QString fAddr;
  QString fCity;
  QString fState;
  QString fZip;
  QString fCountry;
  QString fEmail;
  QString fURL;
  int fAddrRO = 0;
};

// One row of QV_EMAIL.
class TQVEmailItem : public TQVItem
{
public:
  const QString &Email() const { return fEmail; }
  void SetEmail(const QString &aValue) { Change(fEmail, aValue); }
  int AddrRO() const { return fEmailRO; }
  void SetAddrRO(int aValue) { Change(fEmailRO, aValue); }

  void SetData(int aRecID, const QString &aDesc, const QString &aEmail);

  // Its stored columns, owner key first among the UPDATE's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }
  // Its row: one UPDATE.
  bool SavesInOneStatement() const override { return fDBKey > 0 && !fDeletionFlag; }

private:
  QString fEmail;
  int fEmailRO = 0;
};

// One row of QV_PRIMARY: which phone, fax, mailing address or e-mail is a
// contact's primary one.
class TQVPrimary : public TQVItem
{
public:
  int AD_PH_KEY() const { return fAD_PH_KEY; }
  void SetAD_PH_KEY(int aValue) { Change(fAD_PH_KEY, aValue); }
  int PrimType() const { return fType; }
  void SetPrimType(int aValue) { Change(fType, aValue); }

  // Its stored columns, owner key first among the UPDATE's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }

protected:
  // The contact's primary of the same type that another user stored.
  bool MeetRowInPlace(TQVQuery *aDS) override;
  // The entries by their texts: the address, e-mail address or number.
  void DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS) override;

private:
  int fAD_PH_KEY = -1;
  int fType = 0;
};

// What the owner of a phone, address or e-mail list offers when a primary
// entry belongs to its company: the company's lists (nullptr when it has no
// company). The contact classes that can belong to a company implement it.
class TQVCompanyListsSource
{
public:
  virtual ~TQVCompanyListsSource() = default;
  virtual TQVPhoneList *CompanyPhoneList() = 0;
  virtual TQVAddressList *CompanyAddressList() = 0;
  virtual TQVEmailList *CompanyEmailList() = 0;
};

// Phones of a contact with its primary phone and fax links.
class TQVPhoneList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVPhone, GetPhone)

public:
  explicit TQVPhoneList(TQVItem *aParent, TQVItemClass aItemClassRef = QVItemClass<TQVPhone>());
  ~TQVPhoneList() override;

  TQVPhone *PrimPhone() const;
  void SetPrimPhone(TQVPhone *aPhone);
  TQVPhone *PrimFax() const;
  void SetPrimFax(TQVPhone *aPhone);
  TQVPrimary *PPNLink() const { return fPPN.get(); }
  TQVPrimary *PFNLink() const { return fPFN.get(); }
  bool PPNFromComp() const { return fPPNFromComp; }
  void SetPPNFromComp(bool aValue) { fPPNFromComp = aValue; }
  bool PFNFromComp() const { return fPFNFromComp; }
  void SetPFNFromComp(bool aValue) { fPFNFromComp = aValue; }

  TQVPhone *PhoneByDescription(const QString &aDesc) const
  {
    return static_cast<TQVPhone *>(ItemByDescription(aDesc));
  }
  TQVPhone *PhoneByGuid(const QString &aGUID) const { return static_cast<TQVPhone *>(ItemByGUID(aGUID)); }

  bool SavePrimaryPhoneLink(TQVQuery *aDS);
  bool SavePrimaryFaxLink(TQVQuery *aDS);

  void Assign(const TQVItem &aItem) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  const TQVPhoneList *SearchList(bool aFromComp) const;
  TQVPhone *Resolve(bool aFromComp, const QString &aGuid, const TQVPrimary &aLink) const;

  bool fPPNFromComp = false;
  bool fPFNFromComp = false;
  std::unique_ptr<TQVPrimary> fPPN;
  std::unique_ptr<TQVPrimary> fPFN;
  QString fPPNGuid;
  QString fPFNGuid;
};

// Addresses of a contact (postal, e-mail and web) with the primary mailing
// address and primary e-mail links.
class TQVAddressList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVAddress, GetAddress)

public:
  explicit TQVAddressList(TQVItem *aParent, TQVItemClass aItemClassRef = QVItemClass<TQVAddress>());
  ~TQVAddressList() override;

  TQVAddress *PrimAddress() const;
  void SetPrimAddress(TQVAddress *aAddress);
  TQVAddress *PrimEmail() const;
  void SetPrimEmail(TQVAddress *aAddress);
  TQVPrimary *PMALink() const { return fPMA.get(); }
  TQVPrimary *PEALink() const { return fPEA.get(); }
  bool PMAFromComp() const { return fPMAFromComp; }
  void SetPMAFromComp(bool aValue) { fPMAFromComp = aValue; }
  bool PEAFromComp() const { return fPEAFromComp; }
  void SetPEAFromComp(bool aValue) { fPEAFromComp = aValue; }

  // Entries that are not e-mail-only, and entries with an e-mail text.
  int AddressesCount() const;
  int EmailsCount() const;
  TQVAddress *FirstAddress() const;
  TQVAddress *FirstEmail() const;

  using TQVList::ItemByDescription;
  // The first entry whose IsEmail equals aIsEmail and whose description
  // equals aDesc (case-sensitive).
  virtual TQVAddress *ItemByDescription(const QString &aDesc, bool aIsEmail) const;
  TQVAddress *AddressByDescription(const QString &aDesc, bool aIsEmail) const
  {
    return ItemByDescription(aDesc, aIsEmail);
  }
  TQVAddress *AddressByGuid(const QString &aGUID) const { return static_cast<TQVAddress *>(ItemByGUID(aGUID)); }

  bool SavePrimaryAddressLink(TQVQuery *aDS);
  bool SavePrimaryEmailLink(TQVQuery *aDS);

  void Assign(const TQVItem &aItem) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  const TQVAddressList *SearchList(bool aFromComp) const;
  TQVAddress *Resolve(bool aFromComp, const QString &aGuid, const TQVPrimary &aLink) const;

  bool fPMAFromComp = false;
  bool fPEAFromComp = false;
  std::unique_ptr<TQVPrimary> fPMA;
  std::unique_ptr<TQVPrimary> fPEA;
  QString fPMAGuid;
  QString fPEAGuid;
};

// E-mail address records of a contact with the primary e-mail link.
class TQVEmailList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVEmailItem, GetAddress)

public:
  explicit TQVEmailList(TQVItem *aParent, TQVItemClass aItemClassRef = QVItemClass<TQVEmailItem>());
  ~TQVEmailList() override;

  // The primary e-mail.
  TQVEmailItem *PrimAddress() const;
  void SetPrimAddress(TQVEmailItem *aItem);
  TQVPrimary *PEALink() const { return fPEA.get(); }
  bool PEAFromComp() const { return fPEAFromComp; }
  void SetPEAFromComp(bool aValue) { fPEAFromComp = aValue; }

  TQVEmailItem *AddressByDescription(const QString &aDesc) const
  {
    return static_cast<TQVEmailItem *>(ItemByDescription(aDesc));
  }
  TQVEmailItem *AddressByGuid(const QString &aGUID) const
  {
    return static_cast<TQVEmailItem *>(ItemByGUID(aGUID));
  }

  bool SavePrimaryEmailLink(TQVQuery *aDS);

  void Assign(const TQVItem &aItem) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  bool fPEAFromComp = false;
  std::unique_ptr<TQVPrimary> fPEA;
  QString fPEAGuid;
};
