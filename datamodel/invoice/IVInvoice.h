#pragma once

#include "QVItem.h"

#include <QString>
#include <memory>

class TIVEntryList;
class TIVLicenseDetailList;

// The records of an invoicing module's tables kept beside the contact data:
// invoices and their lines, licences sold and their purchases, products and
// product families. None of these tables has a time-stamp column and no
// record re-reads anything after saving.

// An invoice of a contact (one QV_IV_INVOICE row) with its lines. The
// owner key is the contact.
class TIVInvoice : public TQVItem
{
public:
  TIVInvoice();
  ~TIVInvoice() override;

  // The contact: the one set on the invoice, else its owner's.
  int ContactKey() const { return fOwnerDBKey != -1 ? fOwnerDBKey : OwnerDBKey(); }
  // Written as the server's current time when the row is inserted.
  TDateTime CreationDate() const { return fTimeStamp; }
  void SetCreationDate(TDateTime aValue) { SetTimeStamp(aValue); }
  // Given on insert as the date and the new key, yyyy-mm-dd-key.
  const QString &InvoiceNumber() const { return fNumber; }
  void SetInvoiceNumber(const QString &aValue) { Change(fNumber, aValue); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  // The contacts the invoice goes to; -1 for none.
  int Send1NAKey() const { return fSend1NAKey; }
  void SetSend1NAKey(int aValue) { Change(fSend1NAKey, aValue); }
  int Send2NAKey() const { return fSend2NAKey; }
  void SetSend2NAKey(int aValue) { Change(fSend2NAKey, aValue); }
  int Send3NAKey() const { return fSend3NAKey; }
  void SetSend3NAKey(int aValue) { Change(fSend3NAKey, aValue); }
  int Send4NAKey() const { return fSend4NAKey; }
  void SetSend4NAKey(int aValue) { Change(fSend4NAKey, aValue); }
  int Send5NAKey() const { return fSend5NAKey; }
  void SetSend5NAKey(int aValue) { Change(fSend5NAKey, aValue); }
  int Send6NAKey() const { return fSend6NAKey; }
  void SetSend6NAKey(int aValue) { Change(fSend6NAKey, aValue); }
  const QString &SalesRep() const { return fSalesRep; }
  void SetSalesRep(const QString &aValue) { Change(fSalesRep, aValue); }
  const QString &PONumber() const { return fPONumber; }
  void SetPONumber(const QString &aValue) { Change(fPONumber, aValue); }
  // The four dates are 0 while not set.
  TDateTime SignedInvoice() const { return fSignedInvoice; }
  void SetSignedInvoice(TDateTime aValue) { Change(fSignedInvoice, aValue); }
  TDateTime Collected() const { return fCollected; }
  void SetCollected(TDateTime aValue) { Change(fCollected, aValue); }
  const QString &PaymentTerms() const { return fPaymentTerms; }
  void SetPaymentTerms(const QString &aValue) { Change(fPaymentTerms, aValue); }
  TDateTime ExpDate() const { return fExpDate; }
  void SetExpDate(TDateTime aValue) { Change(fExpDate, aValue); }
  TDateTime InvoiceDate() const { return fInvoiceDate; }
  void SetInvoiceDate(TDateTime aValue) { Change(fInvoiceDate, aValue); }
  const QString &SignedInvoicePath() const { return fSignedInvoicePath; }
  void SetSignedInvoicePath(const QString &aValue) { Change(fSignedInvoicePath, aValue); }

  // The lines, made on first read and filled by the data filler when the
  // invoice is stored.
  TIVEntryList *EntryList();

  // Changed lines count as a change of the invoice, so that a list save
  // reaches them.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  // Writes the invoice row, then its changed lines under the invoice's key.
  bool SaveToDB(TQVQuery *aDS) override;

private:
  QString fNumber;
  QString fCreator;
  int fSend1NAKey = -1;
  int fSend2NAKey = -1;
  int fSend3NAKey = -1;
  int fSend4NAKey = -1;
  int fSend5NAKey = -1;
  int fSend6NAKey = -1;
  QString fSalesRep;
  QString fPONumber;
  TDateTime fSignedInvoice = 0;
  TDateTime fCollected = 0;
  QString fPaymentTerms;
  TDateTime fExpDate = 0;
  TDateTime fInvoiceDate = 0;
  QString fSignedInvoicePath;
  std::unique_ptr<TIVEntryList> fEntryList;
};

// One line of an invoice (one QV_IV_ENTRY row); the owner key is the
// invoice.
class TIVEntry : public TQVItem
{
public:
  TIVEntry();

  int OpportunityKey() const { return fOOKey; }
  void SetOpportunityKey(int aValue) { Change(fOOKey, aValue); }
  int ProductKey() const { return fIPRKey; }
  void SetProductKey(int aValue) { Change(fIPRKey, aValue); }
  double BasePrice() const { return fBasePrice; }
  void SetBasePrice(double aValue) { Change(fBasePrice, aValue); }
  double UnitPrice() const { return fUnitPrice; }
  void SetUnitPrice(double aValue) { Change(fUnitPrice, aValue); }
  double MarkdownPercent() const { return fMarkdownPercent; }
  void SetMarkdownPercent(double aValue) { Change(fMarkdownPercent, aValue); }
  int Months() const { return fMonths; }
  void SetMonths(int aValue) { Change(fMonths, aValue); }
  int Quantity() const { return fQuan; }
  void SetQuantity(int aValue) { Change(fQuan, aValue); }
  int QuantityShipped() const { return fQuanShipped; }
  void SetQuantityShipped(int aValue) { Change(fQuanShipped, aValue); }
  TDateTime DateShipped() const { return fDateShipped; }
  void SetDateShipped(TDateTime aValue) { Change(fDateShipped, aValue); }
  const QString &Status() const { return fStatus; }
  void SetStatus(const QString &aValue) { Change(fStatus, aValue); }
  bool DiscountOverride() const { return fOverride; }
  void SetDiscountOverride(bool aValue) { Change(fOverride, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  int fOOKey = 0;
  int fIPRKey = 0;
  double fBasePrice = 0;
  double fUnitPrice = 0;
  double fMarkdownPercent = 0;
  int fMonths = 1;
  int fQuan = 0;
  int fQuanShipped = 0;
  TDateTime fDateShipped = 0;
  QString fStatus;
  bool fOverride = false;
};

// The licences of one product family sold to a contact (one
// QV_IV_LICENSE_HEADER row); the owner key is the contact.
class TIVLicenseHeader : public TQVItem
{
public:
  TIVLicenseHeader();
  ~TIVLicenseHeader() override;

  // The contact: the one set on the header, else its owner's.
  int NameKey() const { return fOwnerDBKey != -1 ? fOwnerDBKey : OwnerDBKey(); }
  void SetNameKey(int aValue) { SetOwnerDBKey(aValue); }
  // A product family key.
  int ProductKey() const { return fProductKey; }
  void SetProductKey(int aValue) { Change(fProductKey, aValue); }
  TDateTime OriginationDate() const { return fOriginationDate; }
  void SetOriginationDate(TDateTime aValue) { Change(fOriginationDate, aValue); }

  // The purchases, made on first read and filled by the data filler when
  // the header is stored.
  TIVLicenseDetailList *DetailList();

  // Deletes the purchase details together with the header.
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  int fProductKey = 0;
  TDateTime fOriginationDate = 0;
  std::unique_ptr<TIVLicenseDetailList> fDetailList;
};

// One purchase of licences (one QV_IV_LICENSE_DETAIL row). The header key
// is written from the record's own owner key only.
class TIVLicenseDetail : public TQVItem
{
public:
  int LicenseHeaderKey() const { return fOwnerDBKey; }
  void SetLicenseHeaderKey(int aValue) { SetOwnerDBKey(aValue); }
  int EntryKey() const { return fEntryKey; }
  void SetEntryKey(int aValue) { Change(fEntryKey, aValue); }
  TDateTime PurchaseDate() const { return fPurchaseDate; }
  void SetPurchaseDate(TDateTime aValue) { Change(fPurchaseDate, aValue); }
  double Price() const { return fPrice; }
  void SetPrice(double aValue) { Change(fPrice, aValue); }
  TDateTime ExpirationDate() const { return fExpDate; }
  void SetExpirationDate(TDateTime aValue) { Change(fExpDate, aValue); }
  int Quantity() const { return fQuan; }
  void SetQuantity(int aValue) { Change(fQuan, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  int fEntryKey = 0;
  TDateTime fPurchaseDate = 0;
  double fPrice = 0;
  TDateTime fExpDate = 0;
  int fQuan = 0;
};

// A product of the catalogue (one QV_IV_PRODUCT row).
class TIVProduct : public TQVItem
{
public:
  int ProductID() const { return fProductID; }
  void SetProductID(int aValue) { Change(fProductID, aValue); }
  const QString &Description2() const { return fDesc2; }
  void SetDescription2(const QString &aValue) { Change(fDesc2, aValue); }
  int QuanOnHand() const { return fQuanOnHand; }
  void SetQuanOnHand(int aValue) { Change(fQuanOnHand, aValue); }
  double BasePrice() const { return fBasePrice; }
  void SetBasePrice(double aValue) { Change(fBasePrice, aValue); }
  double UnitPrice() const { return fUnitPrice; }
  void SetUnitPrice(double aValue) { Change(fUnitPrice, aValue); }
  double MaxMarkdownPercent() const { return fMaxMarkdownPercent; }
  void SetMaxMarkdownPercent(double aValue) { Change(fMaxMarkdownPercent, aValue); }
  const QString &ProductType() const { return fProductType; }
  void SetProductType(const QString &aValue) { Change(fProductType, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  int fProductID = 0;
  QString fDesc2;
  int fQuanOnHand = 0;
  double fBasePrice = 0;
  double fUnitPrice = 0;
  double fMaxMarkdownPercent = 0;
  QString fProductType;
};

// A product family (one QV_IV_PRODUCT_FAMILY row).
class TIVProductFamily : public TQVItem
{
public:
  const QString &FamilyDescription() const { return fDescription; }
  void SetFamilyDescription(const QString &aValue) { SetDescription(aValue); }
  const QString &LicenseDeliveryTemplate() const { return fLicenseDeliveryTemplate; }
  void SetLicenseDeliveryTemplate(const QString &aValue) { Change(fLicenseDeliveryTemplate, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  QString fLicenseDeliveryTemplate;
};

// ---------------------------------------------------------------------------
// Lists

class TIVInvoiceList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVInvoice, GetInvoice)

public:
  explicit TIVInvoiceList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TIVInvoice>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVInvoice *InvoiceByKey(int aKey) const { return static_cast<TIVInvoice *>(ItemByKey(aKey)); }
  TIVInvoice *InvoiceByGuid(const QString &aGUID) const { return static_cast<TIVInvoice *>(ItemByGUID(aGUID)); }
};

class TIVEntryList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVEntry, GetEntry)

public:
  explicit TIVEntryList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TIVEntry>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVEntry *EntryByKey(int aKey) const { return static_cast<TIVEntry *>(ItemByKey(aKey)); }
  TIVEntry *EntryByGuid(const QString &aGUID) const { return static_cast<TIVEntry *>(ItemByGUID(aGUID)); }
  // From another entry list: its own values, then a copy of every line in
  // place of the present ones.
  void Assign(const TQVItem &aItem) override;
};

class TIVLicenseHeaderList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVLicenseHeader, GetHeader)

public:
  explicit TIVLicenseHeaderList(TQVItem *aParent = nullptr,
                                TQVItemClass aItemClassRef = QVItemClass<TIVLicenseHeader>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVLicenseHeader *HeaderByKey(int aKey) const { return static_cast<TIVLicenseHeader *>(ItemByKey(aKey)); }
  TIVLicenseHeader *HeaderByGuid(const QString &aGUID) const
  {
    return static_cast<TIVLicenseHeader *>(ItemByGUID(aGUID));
  }
  void Assign(const TQVItem &aItem) override;
};

class TIVLicenseDetailList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVLicenseDetail, GetDetail)

public:
  explicit TIVLicenseDetailList(TQVItem *aParent = nullptr,
                                TQVItemClass aItemClassRef = QVItemClass<TIVLicenseDetail>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVLicenseDetail *DetailByKey(int aKey) const { return static_cast<TIVLicenseDetail *>(ItemByKey(aKey)); }
  TIVLicenseDetail *DetailByGuid(const QString &aGUID) const
  {
    return static_cast<TIVLicenseDetail *>(ItemByGUID(aGUID));
  }
};

class TIVProductList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVProduct, GetProduct)

public:
  explicit TIVProductList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TIVProduct>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVProduct *ProductByKey(int aKey) const { return static_cast<TIVProduct *>(ItemByKey(aKey)); }
  TIVProduct *ProductByGuid(const QString &aGUID) const { return static_cast<TIVProduct *>(ItemByGUID(aGUID)); }
};

class TIVProductFamilyList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TIVProductFamily, GetProductFamily)

public:
  explicit TIVProductFamilyList(TQVItem *aParent = nullptr,
                                TQVItemClass aItemClassRef = QVItemClass<TIVProductFamily>())
      : TQVList(aParent, aItemClassRef)
  {
  }
  TIVProductFamily *ProductFamilyByKey(int aKey) const { return static_cast<TIVProductFamily *>(ItemByKey(aKey)); }
  TIVProductFamily *ProductFamilyByGuid(const QString &aGUID) const
  {
    return static_cast<TIVProductFamily *>(ItemByGUID(aGUID));
  }
};
