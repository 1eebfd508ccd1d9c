// List loads of the data filler for configuration, group and invoice rows.

#include "IVInvoice.h"
#include "QVApp.h"
#include "QVCSA.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDDModule.h"
#include "QVEmailTemplate.h"
#include "QVGroup.h"
#include "QVOption.h"
#include "internal/QVFillerRows_p.h"

namespace {

// Takes an int, so the text added to a statement can hold only digits and perhaps a leading minus:
// 42 gives "42" and -1 gives "-1". That is why keys go into the SQL here without quotes, while
// string values such as the creator name in LoadGroupRows pass through SQLQuotedStr first.
QString keyText(int aKey)
{
  return QString::number(aKey);
}

} // namespace

// ---------------------------------------------------------------------------
// Invoices and products

bool TQVDBDataFiller::FillInvoiceList(int aNAKey, TIVInvoiceList *aList)
{
  // A false result here ends the load before any statement is built, and the caller gets the same
  // false.
  if (!BeginListLoad(aList))
    return false;
  // The rows arrive sorted by creation date. The callback at the end handles one row per call: it
  // receives the item to fill and the query that holds the row, and its result tells the loader
  // whether the read worked.
  return QVLoadRows(ListDS(),
                    QStringLiteral("SELECT * FROM QV_IV_INVOICE WHERE IIN_NA_KEY = ") + keyText(aNAKey) +
                        QStringLiteral(" ORDER BY IIN_CREATION_DATE"),
                    aList, 3, tr("Failed to fill invoice list "), [this](TQVItem *aItem, TQVQuery *aDS) {
                      // The cast is not checked at run time, so the list has to supply TIVInvoice
                      // items. The other row callbacks that cast rely on the same match between
                      // list class and item class.
                      auto *inv = static_cast<TIVInvoice *>(aItem);
                      // The inner lambda captures by reference, including the local pointer inv,
                      // so it must run before this callback returns and must not be stored for
                      // later.
                      return QVReadRecord(this, inv, aDS, [&](const TQVRow &r) {
                        inv->SetDBKey(r.Int("IIN_KEY"));
                        inv->SetOwnerDBKey(r.Int("IIN_NA_KEY"));
                        inv->SetCreationDate(r.Date("IIN_CREATION_DATE"));
                        inv->SetSend1NAKey(r.Int("IIN_SEND1_NA_KEY"));
                        inv->SetSend2NAKey(r.Int("IIN_SEND2_NA_KEY"));
                        inv->SetSend3NAKey(r.Int("IIN_SEND3_NA_KEY"));
                        inv->SetSend4NAKey(r.Int("IIN_SEND4_NA_KEY"));
                        inv->SetSend5NAKey(r.Int("IIN_SEND5_NA_KEY"));
                        inv->SetSend6NAKey(r.Int("IIN_SEND6_NA_KEY"));
                        inv->SetSalesRep(r.Str("IIN_SALESREP"));
                        inv->SetDescription(r.Str("IIN_DESC"));
                        inv->SetInvoiceNumber(r.Str("IIN_NUMBER"));
                        inv->SetCreator(r.Str("IIN_CREATOR"));
                        inv->SetPONumber(r.Str("IIN_PO_NUMBER"));
                        inv->SetSignedInvoice(r.Date("IIN_SIGNED_INVOICE"));
                        inv->SetCollected(r.Date("IIN_COLLECTED"));
                        inv->SetPaymentTerms(r.Str("IIN_PAYMENT_TERMS"));
                        inv->SetExpDate(r.Date("IIN_EXP_DATE"));
                        inv->SetInvoiceDate(r.Date("IIN_INVOICE_DATE"));
                        inv->SetSignedInvoicePath(r.Str("IIN_SIGNED_INVOICE_PATH"));
                        inv->SetGuidKey(r.Str("IIN_CONTROL"));
                      });
                    });
}

// Loads the entries of one invoice. The invoice key comes from the list itself and not from a
// parameter, so the caller must set the list's owner key before calling.
bool TQVDBDataFiller::FillEntryList(TIVEntryList *aList)
{
  if (!aList)
    return false;
  // The owner key is read before Clear, so the query does not depend on what clearing does to the
  // list.
  const int owner = aList->OwnerDBKey();
  aList->Clear();
  aList->SetFiller(this);
  // One return covers two cases. A negative owner means there is nothing to look up, so the result
  // is true with an empty list, even without a connection. With owner 12 and no connection the
  // result is false. Owner 0 is not treated as missing and goes on to the query.
  if (owner < 0 || !Connected())
    return owner < 0;
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_IV_ENTRY WHERE IEN_IIN_KEY = ") + keyText(owner), aList,
                    5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *e = static_cast<TIVEntry *>(aItem);
                      return QVReadRecord(this, e, aDS, [&](const TQVRow &r) {
                        e->SetDBKey(r.Int("IEN_KEY"));
                        e->SetOwnerDBKey(r.Int("IEN_IIN_KEY"));
                        e->SetOpportunityKey(r.Int("IEN_OO_KEY"));
                        e->SetProductKey(r.Int("IEN_IPR_KEY"));
                        e->SetDescription(r.Str("IEN_DESC"));
                        e->SetBasePrice(r.Float("IEN_BASE_PRICE"));
                        e->SetUnitPrice(r.Float("IEN_UNIT_PRICE"));
                        // Months is set only for values above 1, so a stored 12 is copied, while 0
                        // or 1 leaves the value the new entry already had.
                        if (r.Int("IEN_MONTHS") > 1)
                          e->SetMonths(r.Int("IEN_MONTHS"));
                        e->SetQuantity(r.Int("IEN_QUANTITY"));
                        e->SetMarkdownPercent(r.Float("IEN_MARKDOWN_PERCENT"));
                        e->SetQuantityShipped(r.Int("IEN_QUANTITY_SHIPPED"));
                        e->SetDateShipped(r.Date("IEN_DATE_SHIPPED"));
                        e->SetDiscountOverride(r.Truth("IEN_OVERRIDE"));
                        e->SetStatus(r.Str("IEN_STATUS"));
                        e->SetGuidKey(r.Str("IEN_CONTROL"));
                      });
                    });
}

// The statement has no ORDER BY, so the database decides the order of the headers and callers
// should not rely on it.
bool TQVDBDataFiller::FillLicenseHeaderList(int aNAKey, TIVLicenseHeaderList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_IV_LICENSE_HEADER WHERE ILH_NA_KEY = ") + keyText(aNAKey),
                    aList, 3, tr("Failed to fill license header list "), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *h = static_cast<TIVLicenseHeader *>(aItem);
                      return QVReadRecord(this, h, aDS, [&](const TQVRow &r) {
                        h->SetDBKey(r.Int("ILH_KEY"));
                        h->SetOwnerDBKey(r.Int("ILH_NA_KEY"));
                        h->SetProductKey(r.Int("ILH_IPF_KEY"));
                        h->SetOriginationDate(r.Date("ILH_ORIGINATION_DATE"));
                        h->SetGuidKey(r.Str("ILH_CONTROL"));
                      });
                    });
}

// Follows the same pattern as FillEntryList: the header key is the list's owner key, which must be
// set before the call.
bool TQVDBDataFiller::FillLicenseDetailList(TIVLicenseDetailList *aList)
{
  if (!aList)
    return false;
  const int owner = aList->OwnerDBKey();
  aList->Clear();
  aList->SetFiller(this);
  // A negative owner gives true and an empty list; a missing connection gives false only when the
  // owner is zero or above.
  if (owner < 0 || !Connected())
    return owner < 0;
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_IV_LICENSE_DETAIL WHERE ILD_ILH_KEY = ") + keyText(owner),
                    aList, 3, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *d = static_cast<TIVLicenseDetail *>(aItem);
                      return QVReadRecord(this, d, aDS, [&](const TQVRow &r) {
                        d->SetDBKey(r.Int("ILD_KEY"));
                        d->SetOwnerDBKey(r.Int("ILD_ILH_KEY"));
                        d->SetEntryKey(r.Int("ILD_IEN_KEY"));
                        d->SetPurchaseDate(r.Date("ILD_PURCHASE_DATE"));
                        d->SetPrice(r.Float("ILD_PRICE"));
                        d->SetExpirationDate(r.Date("ILD_EXPIRATION_DATE"));
                        d->SetQuantity(r.Int("ILD_QUAN"));
                        d->SetGuidKey(r.Str("ILD_CONTROL"));
                      });
                    });
}

// Only rows with IPR_ACTIVE equal to 1 are loaded, in IPR_ORDER sequence. A product whose flag is
// 0 or NULL is left out, so looking up a stored product key in this list can find nothing.
bool TQVDBDataFiller::FillProductList(TIVProductList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("select * from QV_IV_PRODUCT where IPR_ACTIVE = 1 order by IPR_ORDER"),
                    aList, 3, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *p = static_cast<TIVProduct *>(aItem);
                      return QVReadRecord(this, p, aDS, [&](const TQVRow &r) {
                        p->SetDBKey(r.Int("IPR_KEY"));
                        p->SetProductID(r.Int("IPR_PRODUCT_ID"));
                        p->SetDescription(r.Str("IPR_PRODUCT_NAME"));
                        p->SetDescription2(r.Str("IPR_PRODUCT_NAME2"));
                        p->SetQuanOnHand(r.Int("IPR_QUANTITY_ON_HAND"));
                        p->SetBasePrice(r.Float("IPR_BASE_PRICE"));
                        p->SetUnitPrice(r.Float("IPR_UNIT_PRICE"));
                        p->SetMaxMarkdownPercent(r.Float("IPR_MAX_MARKDOWN_PERCENT"));
                        p->SetProductType(r.Str("IPR_PRODUCT_TYPE"));
                        p->SetGuidKey(r.Str("IPR_CONTROL"));
                      });
                    });
}

// Reads the whole table with neither filter nor sort order.
bool TQVDBDataFiller::FillProductFamilyList(TIVProductFamilyList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_IV_PRODUCT_FAMILY"), aList, 3, QString(),
                    [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *f = static_cast<TIVProductFamily *>(aItem);
                      return QVReadRecord(this, f, aDS, [&](const TQVRow &r) {
                        f->SetDBKey(r.Int("IPF_KEY"));
                        f->SetDescription(r.Str("IPF_FAMILY_DESC"));
                        f->SetLicenseDeliveryTemplate(r.Str("IPF_LICENSE_DELIVERY_TEMPLATE"));
                      });
                    });
}

// ---------------------------------------------------------------------------
// DD modules, launcher, summary sections, types and options

bool TQVDBDataFiller::FillDDModuleList(TVZDDModuleList *aList)
{
  // This load walks the rows itself, which lets it test the name before an item is created, so a
  // skipped row leaves no empty item behind.
  if (!BeginListLoad(aList))
    return false;
  TQVQuery *ds = ListDS();
  if (!RunQuery(ds, QStringLiteral("SELECT * FROM QV_DDMODULE"))) {
    // The list carries the message to the caller: the fixed prefix followed by the query's own
    // error text.
    aList->SetExecError(tr("Failed to fill DDModuleList : ") + ds->LastError());
    return false;
  }
  // The row count is an upper bound, because the loop may skip rows. With 8 rows, one of them the
  // program's own module, the capacity is 8 and 7 items are created.
  aList->SetCapacity(ds->RecordCount());
  // Next sits in the loop header so that the continue below still moves to the following row; at
  // the end of the body it would be missed and the loop would stay on the skipped row. The name
  // test upper-cases the stored name, so it matches in any letter case.
  for (; !ds->Eof(); ds->Next()) {
    // The program's own module is not one the user picks.
    if (ds->FieldByName(QStringLiteral("MO_NAME")).AsString().toUpper() == QStringLiteral("QUORVANE"))
      continue;
    auto *m = static_cast<TVZDDModule *>(aList->NewItem());
    const bool ok = QVReadRecord(this, m, ds, [&](const TQVRow &r) {
      m->SetDBKey(r.Int("MO_KEY"));
      m->SetDescription(r.Str("MO_NAME"));
    });
    // The first row that cannot be read stops the load. Its error is copied from the item to the
    // list, and modules read before it are not removed, so after a false result the list may be
    // partly filled.
    if (!ok) {
      aList->SetExecError(tr("Failed to fill DDModuleList : ") + m->ExecError());
      return false;
    }
  }
  return true;
}

// Loads the entries of one module, taking the module key from the list's own DBKey, where the
// invoice and license loads use OwnerDBKey. A negative key is not handled apart; it goes into the
// query like any other.
bool TQVDBDataFiller::FillDDModuleEntryList(TVZDDModuleEntryList *aList)
{
  if (!aList)
    return false;
  const int module = aList->DBKey();
  aList->Clear();
  // By this point the list has been cleared, so a missing connection returns false and leaves no
  // earlier entries in it.
  if (!Connected())
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("SELECT * FROM QV_DDMODULE_ENTRY WHERE ME_MO_KEY = ") + keyText(module),
                    aList, 0, tr("Failed to fill DDModuleEntryList : "), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *e = static_cast<TVZDDModuleEntry *>(aItem);
                      return QVReadRecord(this, e, aDS, [&](const TQVRow &r) {
                        e->SetDBKey(r.Int("ME_KEY"));
                        e->SetOwnerDBKey(r.Int("ME_MO_KEY"));
                        const int type = r.Int("ME_TYPE");
                        // The number is checked before the cast so that a value outside metSingle
                        // to metAdmin becomes metUnknown. A new entry type numbered beyond
                        // metAdmin would also be read as metUnknown until this range is widened.
                        e->SetDDModEntryType(type >= metSingle && type <= metAdmin
                                                 ? static_cast<TVZDDModuleEntryType>(type)
                                                 : metUnknown);
                        e->SetURL(r.Str("ME_URL"));
                      });
                    });
}

// There is no ORDER BY, so the launcher entries come in whatever order the database returns them.
bool TQVDBDataFiller::FillAppLauncherList(TQVAppLauncherList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("select * from QV_APP_LAUNCHER"), aList, 5, QString(),
                    [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *a = static_cast<TQVApp *>(aItem);
                      return QVReadRecord(this, a, aDS, [&](const TQVRow &r) {
                        a->SetDBKey(r.Int("AL_KEY"));
                        a->SetDescription(r.Str("AL_DESCRIPTION"));
                        a->SetPath(r.Str("AL_PATH"));
                        a->SetCmdLine(r.Str("AL_CMDLINE"));
                        a->SetHotKey(r.Str("AL_HOTKEY"));
                        a->SetStartIn(r.Str("AL_STARTIN"));
                        a->SetShowState(r.Int("AL_SHOWSTATE"));
                      });
                    });
}

// CS_ORDER is used twice: it sorts the rows and is also kept on each item, so the position can
// still be read after loading.
bool TQVDBDataFiller::FillCSAList(TQVCSAList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("select * from QV_CSA order by CS_ORDER"), aList, 3, QString(),
                    [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *c = static_cast<TQVCSA *>(aItem);
                      return QVReadRecord(this, c, aDS, [&](const TQVRow &r) {
                        c->SetDBKey(r.Int("CS_KEY"));
                        c->SetDescription(r.Str("CS_NAME"));
                        c->SetHeight(r.Int("CS_HEIGHT"));
                        c->SetOrder(r.Int("CS_ORDER"));
                      });
                    });
}

// Rows for different tables land in this one list. Each item keeps its table name beside the code,
// because the statement does not filter by table.
bool TQVDBDataFiller::FillTypeList(TQVTypeList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("select * from QV_TYPES"), aList, 0, QString(),
                    [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *t = static_cast<TQVType *>(aItem);
                      return QVReadRecord(this, t, aDS, [&](const TQVRow &r) {
                        t->SetDBKey(r.Int("TY_KEY"));
                        t->SetTableName(r.Str("TY_TABLE_NAME"));
                        t->SetCode(r.Int("TY_CODE"));
                        t->SetDescription(r.Str("TY_DESC"));
                      });
                    });
}

// Keeps the mapping of the OP_ columns in one place. It reads the row the query currently stands
// on, so the caller must have run a statement that returns all four columns.
bool TQVDBDataFiller::ReadOption(TQVOption *aOption, TQVQuery *aDS)
{
  return QVReadRecord(this, aOption, aDS, [&](const TQVRow &r) {
    aOption->SetDBKey(r.Int("OP_KEY"));
    aOption->SetDescription(r.Str("OP_NAME"));
    aOption->SetOptionValue(r.Str("OP_VALUE"));
    aOption->SetOptionCode(r.Int("OP_CODE"));
  });
}

// Loads the options that share one code. The code is a filter and not the row key, so the list may
// end up with no options, one or several.
bool TQVDBDataFiller::FillOptionListFromOPCode(int aOPCode, TQVOptionList *aList)
{
  if (!BeginListLoad(aList))
    return false;
  return QVLoadRows(ListDS(), QStringLiteral("select * from QV_OPTIONS where OP_CODE = ") + keyText(aOPCode), aList, 5,
                    QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadOption(static_cast<TQVOption *>(aItem), aDS);
                    });
}

// ---------------------------------------------------------------------------
// E-mail templates

bool TQVDBDataFiller::FillETFolderList(TQVETFolderList *aList)
{
  // A null list and a missing connection both return false, but in the second case the list has
  // already been emptied and given this filler.
  if (!aList)
    return false;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return false;
  // All folders are read as one flat list, and the tree exists only through the owner keys.
  // Without an ORDER BY a child can come before its parent, so code that builds the tree must not
  // expect parents first.
  return QVLoadRows(InternalDS(), QStringLiteral("select QV_ETFOLDERS.* from QV_ETFOLDERS"), aList, 10, QString(),
                    [this](TQVItem *aItem, TQVQuery *aDS) {
                      // No cast is needed here, since the setters used for a folder can all be
                      // called through TQVItem.
                      return QVReadRecord(this, aItem, aDS, [&](const TQVRow &r) {
                        // The owner key set below is -1 for a root folder, which keeps it apart
                        // from a folder whose parent key is 0.
                        aItem->SetDBKey(r.Int("EF_KEY"));
                        // A root folder's parent is NULL.
                        aItem->SetOwnerDBKey(r.IsNull("EF_PARENT_KEY") ? -1 : r.Int("EF_PARENT_KEY"));
                        aItem->SetDescription(r.Str("EF_DESC"));
                        aItem->SetGuidKey(r.Str("EF_CONTROL"));
                        aItem->SetTimeStamp(r.Date("EF_TIMESTAMP"));
                      });
                    });
}

bool TQVDBDataFiller::FillEmailTemplateList(TQVEmailTemplateList *aList)
{
  if (!aList)
    return false;
  // Clearing comes before the connection test, so a call without a connection returns false with
  // an empty list and not with the templates of an earlier load.
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return false;
  // Templates of every folder, active or not and private or not, are loaded together; the flags
  // are stored on the items and callers that want a subset have to filter.
  return QVLoadRows(InternalDS(), QStringLiteral("select QV_EMAILTEMPLATE.* from QV_EMAILTEMPLATE"), aList, 10,
                    QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      auto *t = static_cast<TQVEmailTemplate *>(aItem);
                      return QVReadRecord(this, t, aDS, [&](const TQVRow &r) {
                        t->SetDBKey(r.Int("ET_KEY"));
                        t->SetOwnerDBKey(r.Int("ET_EF_KEY"));
                        t->SetDescription(r.Str("ET_DESC"));
                        t->SetCreator(r.Str("ET_CREATOR"));
                        t->SetSubject(r.Str("ET_SUBJECT"));
                        t->SetHeaders(r.Str("ET_HEADERS"));
                        t->SetPlainText(r.Str("ET_PLAINTEXT"));
                        t->SetPrivateFlag(r.One("ET_PRIVATE_FLAG"));
                        t->SetActive(r.One("ET_ACTIVE"));
                        t->SetGuidKey(r.Str("ET_CONTROL"));
                        t->SetCreationDate(r.Date("ET_CREATION_DATE"));
                        t->SetTimeStamp(r.Date("ET_TIMESTAMP"));
                      });
                    });
}

// ---------------------------------------------------------------------------
// Groups and call lists

QString TQVDBDataFiller::GroupSecurityCondition(QString &aFrom, QString &aWhere)
{
  // Extends both strings in place, and the returned text is simply aWhere again. The added text
  // starts with "and", so aWhere must already hold a condition. The comma adds a join, and the
  // SE_QV_KEY test ties it to the group.
  aFrom += QStringLiteral(", QV_SECURITY");
  // A security row counts for a group if it names that group's key or -1, which stands for all
  // groups. Group 7 therefore matches rows with key 7 and rows with key -1, and appears once per
  // matching row unless the caller removes duplicates.
  aWhere += QStringLiteral(" and \r\n(SE_QV_KEY = GR_KEY or \r\nSE_QV_KEY = -1\r\n) and SE_QV_TABLE = 'QV_GROUPS' and "
                           "\r\nSE_LD_KEY in (") +
            LDKeysForSQL() + QStringLiteral(") and \r\n") + ReadBitTest(Provider());
  return aWhere;
}

// Shared by group lists and call lists, which differ only in the type numbers and in aRestrict. It
// fills the list in two passes, first the creator's private rows and then the public ones. Nothing
// is returned, so callers learn of a failure through the error text on the list or its last item.
void TQVDBDataFiller::LoadGroupRows(const QString &aCreator, TQVGroupList *aList, int aPrivateType, int aPublicType,
                                    bool aRestrict)
{
  if (!aList)
    return;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  // Both passes use this reader. The first query selects every column, but the second names its
  // columns, so a field added here must be added to that column list too.
  auto read = [this](TQVItem *aItem, TQVQuery *aDS) {
    auto *g = static_cast<TQVGroup *>(aItem);
    return QVReadRecord(this, g, aDS, [&](const TQVRow &r) {
      g->SetDBKey(r.Int("GR_KEY"));
      g->SetOwnerDBKey(r.Int("GR_GR_KEY"));
      g->SetDescription(r.Str("GR_DESCRIPTION"));
      g->SetCreator(r.Str("GR_CREATOR"));
      // The stored number is cast without a range check, unlike the entry type in
      // FillDDModuleEntryList.
      g->SetGroupType(static_cast<TQVGroupType>(r.Int("GR_PRIVATE_FLAG")));
      g->SetGuidKey(r.Str("GR_CONTROL"));
      g->SetTimeStamp(r.Date("GR_TIMESTAMP"));
    });
  };
  {
    // This guard object lives until the closing brace, so it spans both passes and is gone before
    // ApplyListRights runs. Moving that call into the block would put it under the guard.
    TNoRowRights noRights(this);
    const bool privateOk =
        QVLoadRows(InternalDS(),
                   QStringLiteral("select * from QV_GROUPS where GR_CREATOR = ") + SQLQuotedStr(aCreator) +
                       QStringLiteral(" and GR_PRIVATE_FLAG = ") + keyText(aPrivateType) +
                       QStringLiteral(" order by GR_DESCRIPTION"),
                   aList, 0, QString(), read);
    // If the private pass fails, the public pass is skipped.
    if (privateOk) {
      QString from = QStringLiteral("from QV_GROUPS");
      // This starting condition also gives GroupSecurityCondition something to attach its "and"
      // to.
      QString where = QStringLiteral("where GR_PRIVATE_FLAG = ") + keyText(aPublicType);
      // The restriction is added only when the caller asks for it and fSecurity is set. The
      // private pass has no such condition, as it is already limited to the creator's own rows.
      if (aRestrict && fSecurity)
        GroupSecurityCondition(from, where);
      // "distinct" is needed because the security join can return a group several times. The
      // columns are listed because selecting everything would bring in the SE_ columns, and their
      // differing values would keep the duplicates. Each pass sorts on its own, so private and
      // public rows are not sorted together by description.
      QVLoadRows(InternalDS(),
                 QStringLiteral("select distinct GR_KEY, GR_GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                "GR_CONTROL, GR_TIMESTAMP ") +
                     from + QStringLiteral("\r\n") + where + QStringLiteral("\r\norder by GR_DESCRIPTION"),
                 aList, 0, QString(), read);
    }
  }
  // A failed load leaves its message on the last group read.
  if (!aList->ExecError().isEmpty() && aList->Count() > 0)
    aList->GetiItem(aList->Count() - 1)->SetExecError(aList->ExecError());
  // Runs once for the whole list, after both passes and also after a failed load. If the load
  // failed with no rows read, there is no last item to mark and the error stays on the list alone.
  ApplyListRights(QStringLiteral("QV_GROUPS"), AreaRights(TQVRightsArea::Groups), aList);
}

void TQVDBDataFiller::FillGroupList(const QString &aCreator, TQVGroupList *aList)
{
  // Passing true lets the security condition limit the public groups.
  LoadGroupRows(aCreator, aList, qvgtGroupPrivate, qvgtGroupPublic, true);
}

void TQVDBDataFiller::FillCallListList(const QString &aCreator, TQVCallListList *aList)
{
  // Passing false means the public call lists are selected without the security join, even when
  // fSecurity is set. The rights step at the end of LoadGroupRows still applies, using the same
  // table name and area as for groups.
  LoadGroupRows(aCreator, aList, qvgtContactCLPrivate, qvgtContactCLPublic, false);
}
