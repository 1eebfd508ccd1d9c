/*
 * Writes invoices with their lines, licence headers with their purchases, products and product
 * families to the database, and deletes them again. A record's MakeSQL returns an UPDATE when its
 * fDBKey is above 0; otherwise it draws a new key into fInsertKey and returns an INSERT, both
 * built from one ordered list of columns and values. An invoice's row must be stored before its
 * lines, because the lines carry its key; SaveToDB keeps that order and passes the key on through
 * the line list. Deletes run the other way, children before the parent row, inside one
 * transaction. Lines and purchases are read only when their list is first asked for, and the list
 * then stays with its owner.
 */
#include "IVInvoice.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"
#include "internal/QVSaveTransaction_p.h"

#include <QDate>
#include <QStringList>
#include <utility>
#include <vector>

namespace {

using ColumnValues = std::vector<std::pair<QString, QString>>;

QString num(int aValue)
{
  return QString::number(aValue);
}

// For the table names, column names and statement heads written in this code, which are plain
// ASCII; text from the records goes through SQLQuotedStr instead.
QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

QString null()
{
  return QStringLiteral("null");
}

QString number(double aValue)
{
  return SQLExponentNumber(aValue);
}

// Only a negative key means that nothing is linked: -1 becomes null, while 0 is written as 0.
QString keyOrNull(int aKey)
{
  return aKey < 0 ? null() : num(aKey);
}

// For columns where an empty text is stored as null. Columns that should hold an empty text as
// such call SQLQuotedStr directly, so the choice between the two is made per column in MakeSQL.
QString textOrNull(const QString &aText)
{
  return aText.isEmpty() ? null() : SQLQuotedStr(aText);
}

// A date of 0 or below counts as not set and is stored as null, not as the day that number would
// stand for.
QString dateOrNull(TADOProviderType aProvider, TDateTime aValue)
{
  return aValue <= 0 ? null() : SQLDateTimeLiteral(aProvider, aValue);
}

// "<head>(<columns>) VALUES (<values>)<tail>"
QString insertText(const char *aHead, QStringList aValues, const ColumnValues &aFurther, const char *aTail)
{
  // The further values follow in the order of the UPDATE's columns.
  for (const auto &cv : aFurther)
    aValues << cv.second;
  // Only the values of aFurther are used here, its column names are not: the head must name the
  // same columns in the same order, or values land in the wrong column without an error where the
  // types allow it. With first values 12 and 5 and a further value 6, a tail of ")" gives "VALUES
  // (12,5,6)". The tail has to bring the closing parenthesis.
  return L(aHead) + QStringLiteral("VALUES (") + aValues.join(QLatin1Char(',')) + L(aTail);
}

// "<head><first value>,<column> = <value>... WHERE <key> = <key value>"
QString updateText(const char *aHead, const QString &aFirstValue, const ColumnValues &aFurther,
                   const char *aKeyColumn, int aKey)
{
  // The first column stands in the head so that each further one can simply start with a comma. A
  // head "UPDATE T SET A = " with first value 5, further column B = 6, key column K and key 9
  // gives "UPDATE T SET A = 5,B = 6 WHERE K = 9". The values are inserted as they come, so callers
  // pass them already quoted or formatted.
  QString sql = L(aHead) + aFirstValue;
  for (const auto &[column, value] : aFurther)
    sql += QLatin1Char(',') + column + QStringLiteral(" = ") + value;
  return sql + QLatin1Char(' ') + QStringLiteral("WHERE ") + L(aKeyColumn) + QStringLiteral(" = ") + num(aKey);
}

// Gives a list made on first read its owner's identity without marking it
// changed.
void adoptOwner(TQVList &aList, TQVItem &aOwner)
{
  // The setters run in creation mode so that they do not count as a change by the user; wmLocal is
  // set again at the end, whatever the mode was before.
  aList.SetWriteMode(wmCreation);
  aList.SetDBKey(aOwner.DBKey());
  aList.SetGuidKey(aOwner.GuidKey());
  aList.SetFiller(aOwner.Filler());
  aList.SetWriteMode(wmLocal);
}

// A list's Assign: its own values, then copies of the source's records.
template <class ItemType>
void assignItems(TQVList &aList, const TQVList &aSource)
{
  aList.Clear();
  for (int i = 0; i < aSource.Count(); ++i) {
    const TQVItem *item = aSource.GetiItem(i);
    // An empty place in the source is skipped, so the copy can hold fewer records than the source
    // counts.
    if (!item)
      continue;
    auto copy = std::make_unique<ItemType>();
    copy->Assign(*item);
    aList.Add(std::move(copy));
  }
}

} // namespace

// ---------------------------------------------------------------------------
// TIVInvoice

TIVInvoice::TIVInvoice() = default;
TIVInvoice::~TIVInvoice() = default;

// Reads the lines once, on the first call. An invoice with a negative key has no rows to read and
// starts with an empty list; later calls return that same list, also after the invoice has been
// stored.
TIVEntryList *TIVInvoice::EntryList()
{
  if (!fEntryList) {
    fEntryList = std::make_unique<TIVEntryList>(this);
    // The list needs the invoice's key before the filler is asked for the rows that belong to it.
    adoptOwner(*fEntryList, *this);
    TQVDBDataFiller *filler = Filler();
    if (fDBKey >= 0 && filler)
      filler->FillEntryList(fEntryList.get());
  }
  return fEntryList.get();
}

// Looks at the list pointer and does not call EntryList(), so that asking for the changed state
// never reads lines from the database. Lines that were never read cannot have been changed.
bool TIVInvoice::GetModified() const
{
  return fModified || (fEntryList && fEntryList->ModifiedItem());
}

// An empty result has two causes: no value of the invoice itself changed, or MakePrimKey gave no
// key (a negative one). The new key goes into fInsertKey while fDBKey stays as it was, which is
// why SaveToDB looks at fDBKey again after SaveRecord.
QString TIVInvoice::MakeSQL(TQVQuery *aDS)
{
  // Only the invoice's own values: changed lines are written by the
  // lines' save.
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const bool isUpdate = fDBKey > 0;
  if (!isUpdate) {
    fInsertKey = MakePrimKey(L("QV_IV_INVOICE"), L("IIN_KEY"), aDS);
    if (fInsertKey < 0)
      return {};
    // A new invoice is numbered with the day and its new key, so key 57 gives a number ending in
    // "-57". This has to come after the key is drawn and before the column values are collected,
    // as those take fNumber. An update keeps the number it has.
    SetInvoiceNumber(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
                     num(fInsertKey));
  }
  const ColumnValues further = {
      {L("IIN_SEND1_NA_KEY"), keyOrNull(fSend1NAKey)},
      {L("IIN_SEND2_NA_KEY"), keyOrNull(fSend2NAKey)},
      {L("IIN_SEND3_NA_KEY"), keyOrNull(fSend3NAKey)},
      {L("IIN_SEND4_NA_KEY"), keyOrNull(fSend4NAKey)},
      {L("IIN_SEND5_NA_KEY"), keyOrNull(fSend5NAKey)},
      {L("IIN_SEND6_NA_KEY"), keyOrNull(fSend6NAKey)},
      {L("IIN_SALESREP"), SQLQuotedStr(fSalesRep)},
      {L("IIN_DESC"), SQLQuotedStr(fDescription)},
      {L("IIN_NUMBER"), SQLQuotedStr(fNumber)},
      {L("IIN_CREATOR"), SQLQuotedStr(fCreator)},
      {L("IIN_PO_NUMBER"), textOrNull(fPONumber)},
      {L("IIN_SIGNED_INVOICE"), dateOrNull(p, fSignedInvoice)},
      {L("IIN_COLLECTED"), dateOrNull(p, fCollected)},
      {L("IIN_PAYMENT_TERMS"), textOrNull(fPaymentTerms)},
      {L("IIN_EXP_DATE"), dateOrNull(p, fExpDate)},
      {L("IIN_INVOICE_DATE"), dateOrNull(p, fInvoiceDate)},
      {L("IIN_SIGNED_INVOICE_PATH"), textOrNull(fSignedInvoicePath)},
      {L("IIN_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  if (isUpdate)
    return updateText("UPDATE QV_IV_INVOICE SET IIN_NA_KEY = ", num(ContactKey()), further, "IIN_KEY", fDBKey);
  // The creation date is written by the insert alone, from the database's own clock; it is left
  // out of the shared columns so that an update never moves it.
  return insertText("INSERT INTO QV_IV_INVOICE (IIN_KEY,IIN_NA_KEY,IIN_CREATION_DATE,IIN_SEND1_NA_KEY,"
                    "IIN_SEND2_NA_KEY,IIN_SEND3_NA_KEY,IIN_SEND4_NA_KEY,IIN_SEND5_NA_KEY,IIN_SEND6_NA_KEY,"
                    "IIN_SALESREP,IIN_DESC,IIN_NUMBER,IIN_CREATOR,IIN_PO_NUMBER,IIN_SIGNED_INVOICE,IIN_COLLECTED,"
                    "IIN_PAYMENT_TERMS,IIN_EXP_DATE,IIN_INVOICE_DATE,IIN_SIGNED_INVOICE_PATH,IIN_CONTROL) ",
                    {num(fInsertKey), num(ContactKey()), SQLCurrentTimestamp(p)}, further, ")");
}

// Saves the invoice's row and then its lines, and returns true without a statement when neither
// changed. A failure leaves its reason in fExecError where one is known.
bool TIVInvoice::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  // A deleted invoice takes its lines with it; nothing is written.
  if (fDeletionFlag)
    return DeleteFromDB(aDS);
  // Taken apart from fModified because a stored invoice with changed lines only needs no UPDATE of
  // its own: MakeSQL then returns no text and the work is left to the lines.
  const bool linesChanged = fEntryList && fEntryList->ModifiedItem();
  if (!fModified && !linesChanged)
    return true;
  // Lines need the invoice's row: an invoice not yet stored is inserted
  // with them even when only its lines were set.
  if (fDBKey <= 0)
    fModified = true;
  if (!SaveRecord(aDS))
    return false;
  if (!fEntryList)
    return true;
  // Lines written now would point at no invoice, so the save stops here if the insert left no
  // usable key.
  if (fDBKey <= 0) {
    fExecError = QStringLiteral("The invoice lines were not saved: the invoice has no key.");
    return false;
  }
  // The lines take the invoice's key, also one its insert just gave it.
  fEntryList->SetWriteMode(wmCreation);
  fEntryList->SetDBKey(fDBKey);
  fEntryList->SetWriteMode(wmLocal);
  if (fEntryList->SaveToDB(aDS))
    return true;
  // The list's own error comes first; if it has none, the first line with an error supplies it. If
  // only the third line has one, the loop passes two empty texts, takes the third and stops.
  fExecError = fEntryList->ExecError();
  for (int i = 0; fExecError.isEmpty() && i < fEntryList->Count(); ++i)
    if (TQVItem *line = fEntryList->GetiItem(i))
      fExecError = line->ExecError();
  return false;
}

// An invoice with a negative key has no row, so there is nothing to delete and that counts as
// success.
bool TIVInvoice::DeleteFromDB(TQVQuery *aDS)
{
  if (fDBKey < 0 || !aDS)
    return true;
  // The lines go first; the invoice row only when they went.
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  const bool ok = DeleteRow(L("QV_IV_ENTRY"), L("IEN_IIN_KEY"), aDS) && DeleteRow(L("QV_IV_INVOICE"), L("IIN_KEY"), aDS);
  // Finish rolls back when either delete failed, so lines are never gone while their invoice
  // remains. Inside a caller's transaction this one only joins it, and the caller's end decides.
  return trans.Finish(ok);
}

// ---------------------------------------------------------------------------
// TIVEntry

// The defaults do not count as a change: a line loaded from its row would
// otherwise be reported changed and rewritten with every save.
TIVEntry::TIVEntry() = default;

// A field added to the line must be added here too, or the copies that TIVEntryList::Assign makes
// lose it. An item of another class gives only the values TQVItem::Assign copies.
void TIVEntry::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TIVEntry *>(&aItem)) {
    fOOKey = other->fOOKey;
    fIPRKey = other->fIPRKey;
    fBasePrice = other->fBasePrice;
    fUnitPrice = other->fUnitPrice;
    fMarkdownPercent = other->fMarkdownPercent;
    fMonths = other->fMonths;
    fQuan = other->fQuan;
    fQuanShipped = other->fQuanShipped;
    fDateShipped = other->fDateShipped;
    fStatus = other->fStatus;
    fOverride = other->fOverride;
  }
}

QString TIVEntry::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const bool isUpdate = fDBKey > 0;
  if (!isUpdate) {
    fInsertKey = MakePrimKey(L("QV_IV_ENTRY"), L("IEN_KEY"), aDS);
    if (fInsertKey < 0)
      return {};
  }
  // On or before the first day of 1900 counts as not shipped.
  const QString shipped = fDateShipped <= 2 ? null() : SQLDateTimeLiteral(p, fDateShipped);
  // Several values have a range that means "not given". Months below 2 are stored as null, so 1
  // becomes null and 12 stays 12; quantities of 0 or less become null as well. A markdown of -1 or
  // lower is stored as 0, not null. The order must match the column list of the INSERT below.
  const ColumnValues further = {
      {L("IEN_OO_KEY"), num(fOOKey)},
      {L("IEN_IPR_KEY"), num(fIPRKey)},
      {L("IEN_DESC"), SQLQuotedStr(fDescription)},
      {L("IEN_BASE_PRICE"), number(fBasePrice)},
      {L("IEN_UNIT_PRICE"), number(fUnitPrice)},
      {L("IEN_MONTHS"), fMonths < 2 ? null() : num(fMonths)},
      {L("IEN_QUANTITY"), fQuan <= 0 ? null() : num(fQuan)},
      {L("IEN_MARKDOWN_PERCENT"), fMarkdownPercent > -1 ? number(fMarkdownPercent) : QStringLiteral("0")},
      {L("IEN_QUANTITY_SHIPPED"), fQuanShipped <= 0 ? null() : num(fQuanShipped)},
      {L("IEN_DATE_SHIPPED"), shipped},
      {L("IEN_OVERRIDE"), fOverride ? QStringLiteral("1") : QStringLiteral("0")},
      {L("IEN_STATUS"), textOrNull(fStatus)},
      {L("IEN_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  // The invoice key is written by updates too, so the row always follows the owner the line has
  // now.
  if (isUpdate)
    return updateText("UPDATE QV_IV_ENTRY SET IEN_IIN_KEY = ", num(OwnerDBKey()), further, "IEN_KEY", fDBKey);
  return insertText("INSERT INTO QV_IV_ENTRY (IEN_KEY,IEN_IIN_KEY,IEN_OO_KEY,IEN_IPR_KEY,IEN_DESC,IEN_BASE_PRICE,"
                    "IEN_UNIT_PRICE,IEN_MONTHS,IEN_QUANTITY,IEN_MARKDOWN_PERCENT,IEN_QUANTITY_SHIPPED,"
                    "IEN_DATE_SHIPPED,IEN_OVERRIDE,IEN_STATUS,IEN_CONTROL) ",
                    {num(fInsertKey), num(OwnerDBKey())}, further, ") ");
}

bool TIVEntry::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L("QV_IV_ENTRY"), L("IEN_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TIVLicenseHeader

TIVLicenseHeader::TIVLicenseHeader() = default;
TIVLicenseHeader::~TIVLicenseHeader() = default;

// Works as TIVInvoice::EntryList does: purchases are read on the first call, and only for a header
// whose key is not negative.
TIVLicenseDetailList *TIVLicenseHeader::DetailList()
{
  if (!fDetailList) {
    fDetailList = std::make_unique<TIVLicenseDetailList>(this);
    adoptOwner(*fDetailList, *this);
    TQVDBDataFiller *filler = Filler();
    if (fDBKey >= 0 && filler)
      filler->FillLicenseDetailList(fDetailList.get());
  }
  return fDetailList.get();
}

// Copies the header's own values; the purchases in fDetailList are not taken along.
void TIVLicenseHeader::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TIVLicenseHeader *>(&aItem)) {
    fProductKey = other->fProductKey;
    fOriginationDate = other->fOriginationDate;
  }
}

QString TIVLicenseHeader::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const ColumnValues further = {
      {L("ILH_IPF_KEY"), num(fProductKey)},
      {L("ILH_ORIGINATION_DATE"), SQLDateTimeLiteral(p, fOriginationDate)},
      {L("ILH_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  if (fDBKey > 0)
    return updateText("UPDATE QV_IV_LICENSE_HEADER SET ILH_NA_KEY = ", num(NameKey()), further, "ILH_KEY",
                      fDBKey);
  // Reached only for a header without a row, so that an update never uses up a key.
  fInsertKey = MakePrimKey(L("QV_IV_LICENSE_HEADER"), L("ILH_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return insertText("INSERT INTO QV_IV_LICENSE_HEADER (ILH_KEY,ILH_NA_KEY,ILH_IPF_KEY,ILH_ORIGINATION_DATE,ILH_CONTROL) ",
                    {num(fInsertKey), num(NameKey())}, further, ")");
}

bool TIVLicenseHeader::DeleteFromDB(TQVQuery *aDS)
{
  if (fDBKey < 0 || !aDS)
    return true;
  // Purchases of a header that is gone would be orphans nobody sees.
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  const bool ok = DeleteRow(L("QV_IV_LICENSE_DETAIL"), L("ILD_ILH_KEY"), aDS) &&
                  DeleteRow(L("QV_IV_LICENSE_HEADER"), L("ILH_KEY"), aDS);
  if (!trans.Finish(ok))
    return false;
  // The purchases in memory are dropped only after the commit went through. After a failed delete
  // their rows still exist, and the list still shows them.
  if (fDetailList)
    fDetailList->Clear();
  return true;
}

// ---------------------------------------------------------------------------
// TIVLicenseDetail

QString TIVLicenseDetail::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const ColumnValues further = {
      {L("ILD_IEN_KEY"), num(fEntryKey)},
      {L("ILD_PURCHASE_DATE"), SQLDateTimeLiteral(p, fPurchaseDate)},
      {L("ILD_PRICE"), number(fPrice)},
      {L("ILD_EXPIRATION_DATE"), SQLDateTimeLiteral(p, fExpDate)},
      {L("ILD_QUAN"), num(fQuan)},
      {L("ILD_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  // The owning header's key is the first value in both statements and therefore missing from the
  // shared columns, where it would be named twice.
  if (fDBKey > 0)
    return updateText("UPDATE QV_IV_LICENSE_DETAIL SET ILD_ILH_KEY = ", num(fOwnerDBKey), further, "ILD_KEY",
                      fDBKey);
  fInsertKey = MakePrimKey(L("QV_IV_LICENSE_DETAIL"), L("ILD_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return insertText("INSERT INTO QV_IV_LICENSE_DETAIL (ILD_KEY,ILD_ILH_KEY,ILD_IEN_KEY,ILD_PURCHASE_DATE,ILD_PRICE,"
                    "ILD_EXPIRATION_DATE,ILD_QUAN,ILD_CONTROL) ",
                    {num(fInsertKey), num(fOwnerDBKey)}, further, ")");
}

bool TIVLicenseDetail::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L("QV_IV_LICENSE_DETAIL"), L("ILD_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TIVProduct

QString TIVProduct::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const ColumnValues further = {
      {L("IPR_PRODUCT_NAME"), SQLQuotedStr(fDescription)},
      {L("IPR_PRODUCT_NAME2"), SQLQuotedStr(fDesc2)},
      {L("IPR_QUANTITY_ON_HAND"), num(fQuanOnHand)},
      {L("IPR_BASE_PRICE"), number(fBasePrice)},
      {L("IPR_UNIT_PRICE"), number(fUnitPrice)},
      {L("IPR_MAX_MARKDOWN_PERCENT"), number(fMaxMarkdownPercent)},
      {L("IPR_PRODUCT_TYPE"), SQLQuotedStr(fProductType)},
      {L("IPR_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  // The product ID is an ordinary value that an update may change; the row is found by IPR_KEY
  // alone.
  if (fDBKey > 0)
    return updateText("UPDATE QV_IV_PRODUCT SET IPR_PRODUCT_ID = ", num(fProductID), further, "IPR_KEY", fDBKey);
  fInsertKey = MakePrimKey(L("QV_IV_PRODUCT"), L("IPR_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return insertText("INSERT INTO QV_IV_PRODUCT (IPR_KEY,IPR_PRODUCT_ID,IPR_PRODUCT_NAME,IPR_PRODUCT_NAME2,"
                    "IPR_QUANTITY_ON_HAND,IPR_BASE_PRICE,IPR_UNIT_PRICE,IPR_MAX_MARKDOWN_PERCENT,IPR_PRODUCT_TYPE,"
                    "IPR_CONTROL) ",
                    {num(fInsertKey), num(fProductID)}, further, ") ");
}

bool TIVProduct::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L("QV_IV_PRODUCT"), L("IPR_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TIVProductFamily

QString TIVProductFamily::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const ColumnValues further = {
      {L("IPF_LICENSE_DELIVERY_TEMPLATE"), SQLQuotedStr(fLicenseDeliveryTemplate)},
      {L("IPF_CONTROL"), SQLQuotedStr(fGuidKey)},
  };
  // The first value is a text here, so it is quoted before it is passed: updateText inserts it
  // unchanged.
  if (fDBKey > 0)
    return updateText("UPDATE QV_IV_PRODUCT_FAMILY SET IPF_FAMILY_DESC = ", SQLQuotedStr(fDescription), further,
                      "IPF_KEY", fDBKey);
  fInsertKey = MakePrimKey(L("QV_IV_PRODUCT_FAMILY"), L("IPF_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return insertText("INSERT INTO QV_IV_PRODUCT_FAMILY (IPF_KEY,IPF_FAMILY_DESC,IPF_LICENSE_DELIVERY_TEMPLATE,IPF_CONTROL) ",
                    {num(fInsertKey), SQLQuotedStr(fDescription)}, further, ") ");
}

bool TIVProductFamily::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L("QV_IV_PRODUCT_FAMILY"), L("IPF_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// Lists

void TIVEntryList::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TIVEntryList *>(&aItem))
    assignItems<TIVEntry>(*this, *other);
}

// Copies the headers without their purchases, since TIVLicenseHeader::Assign leaves those out.
void TIVLicenseHeaderList::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TIVLicenseHeaderList *>(&aItem))
    assignItems<TIVLicenseHeader>(*this, *other);
}

// Pairs the text columns with the fields MakeSQL writes to them, so a column added or renamed
// there must be changed here as well. IIN_CONTROL, which holds the GUID, is not listed.
void TIVInvoice::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_IV_INVOICE"))
      .Add(QStringLiteral("IIN_SALESREP"), fSalesRep)
      .Add(QStringLiteral("IIN_DESC"), fDescription)
      .Add(QStringLiteral("IIN_NUMBER"), fNumber)
      .Add(QStringLiteral("IIN_CREATOR"), fCreator)
      .Add(QStringLiteral("IIN_PO_NUMBER"), fPONumber)
      .Add(QStringLiteral("IIN_PAYMENT_TERMS"), fPaymentTerms)
      .Add(QStringLiteral("IIN_SIGNED_INVOICE_PATH"), fSignedInvoicePath);
}

void TIVEntry::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_IV_ENTRY"))
      .Add(QStringLiteral("IEN_DESC"), fDescription)
      .Add(QStringLiteral("IEN_STATUS"), fStatus);
}

void TIVProduct::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_IV_PRODUCT"))
      .Add(QStringLiteral("IPR_PRODUCT_NAME"), fDescription)
      .Add(QStringLiteral("IPR_PRODUCT_NAME2"), fDesc2)
      .Add(QStringLiteral("IPR_PRODUCT_TYPE"), fProductType);
}

void TIVProductFamily::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_IV_PRODUCT_FAMILY"))
      .Add(QStringLiteral("IPF_FAMILY_DESC"), fDescription)
      .Add(QStringLiteral("IPF_LICENSE_DELIVERY_TEMPLATE"), fLicenseDeliveryTemplate);
}
