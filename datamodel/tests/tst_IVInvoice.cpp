/*
 * Checks invoices, their lines, licences and products, first in memory and then against database
 * tables. The in-memory tests use TQVFakeFiller to see which loads were requested. The engine
 * tests create their tables in SetUp, save through one shared query and read the rows back with
 * QVRowReader. Expected keys such as 1 rest on the tables being created anew for each test.
 */
#include "IVInvoice.h"
#include "QVContactManager.h"
#include "QVFakeFiller.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// The first value of a SELECT as a number.
double floatValue(TQVADOConnection &aCon, const QString &aSQL)
{
  // No test expects -12345, so a failed statement or a missing row shows up as a failed
  // comparison.
  auto action = aCon.ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return -12345;
  return ds->Field(0).AsFloat();
}

// ---------------------------------------------------------------------------
// In memory

TEST(IVInvoice, LinesAreLoadedOnFirstReadOnlyForAStoredInvoice)
{
  // Declared before the records so that it outlives them, since they are given only a pointer to
  // it.
  TQVFakeFiller filler;
  TIVInvoice fresh;
  fresh.SetFiller(&filler);
  TIVEntryList *lines = fresh.EntryList();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Count(), 0);
  // The list carries the invoice's GUID even before there is a key to link the lines by.
  EXPECT_EQ(lines->GuidKey(), fresh.GuidKey());
  EXPECT_TRUE(filler.Calls.isEmpty()) << "an invoice without a key has no lines to load";

  TIVInvoice stored;
  stored.SetFiller(&filler);
  stored.SetDBKey(12);
  EXPECT_EQ(stored.EntryList()->DBKey(), 12);
  EXPECT_EQ(stored.EntryList(), stored.EntryList());
  // The fake adds no lines, so a single call after several reads means that an empty result counts
  // as loaded too.
  EXPECT_EQ(filler.Calls, QStringList({QStringLiteral("FillEntryList")})) << "loaded once";

  TIVLicenseHeader header;
  header.SetFiller(&filler);
  header.SetDBKey(3);
  header.DetailList();
  EXPECT_EQ(filler.Calls.last(), QStringLiteral("FillLicenseDetailList"));
}

// Assign must replace what the target list held: copy starts with one line and ends with the two
// of source, so its first line reads Support.
TEST(IVEntry, NewLineDefaultsAndCopies)
{
  TIVEntry line;
  EXPECT_EQ(line.Months(), 1);
  EXPECT_EQ(line.Quantity(), 0);
  EXPECT_FALSE(line.DiscountOverride());
  EXPECT_FALSE(line.Modified()) << "defaults are no change to write";

  TIVEntryList source;
  TIVEntry *a = source.New();
  a->SetDescription(QStringLiteral("Support"));
  a->SetUnitPrice(99.5);
  a->SetMonths(12);
  a->SetStatus(QStringLiteral("open"));
  a->SetDiscountOverride(true);
  source.New()->SetDescription(QStringLiteral("Licence"));
  TIVEntryList copy;
  copy.New()->SetDescription(QStringLiteral("replaced"));
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetEntry(0)->Description(), QStringLiteral("Support"));
  EXPECT_EQ(copy.GetEntry(0)->UnitPrice(), 99.5);
  EXPECT_EQ(copy.GetEntry(0)->Months(), 12);
  EXPECT_EQ(copy.GetEntry(0)->Status(), QStringLiteral("open"));
  EXPECT_TRUE(copy.GetEntry(0)->DiscountOverride());
  // A copied line keeps the GUID of its source. The lookup is by exact case, so the lower-case
  // form finds nothing.
  EXPECT_EQ(copy.EntryByGuid(a->GuidKey()), copy.GetEntry(0));
  EXPECT_EQ(copy.EntryByGuid(a->GuidKey().toLower()), nullptr);
}

// ---------------------------------------------------------------------------
// On every engine

class IVInvoiceEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only ends that function, so it has to be checked
    // here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_IV_INVOICE"), QStringLiteral("QV_IV_ENTRY"), QStringLiteral("QV_IV_LICENSE_HEADER"),
                QStringLiteral("QV_IV_LICENSE_DETAIL"), QStringLiteral("QV_IV_PRODUCT"),
                QStringLiteral("QV_IV_PRODUCT_FAMILY")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }
  std::unique_ptr<TQVQuery> fQ;
};

// The list save is the only save call: it has to write the invoice, give its new key to both lines
// and write them too. The rows are then compared with what was set, including the fields left at
// their defaults.
TEST_P(IVInvoiceEngineTest, ANewInvoiceIsSavedWithItsLinesInOneCallAndReadsBack)
{
  TIVInvoiceList invoices;
  // The list's key becomes the owner of the invoices in it, read back below as IIN_NA_KEY 30.
  invoices.SetDBKey(30); // the contact
  TIVInvoice *invoice = invoices.New();
  invoice->SetDescription(QStringLiteral("Annual renewal"));
  invoice->SetCreator(QStringLiteral("anna"));
  invoice->SetSalesRep(QStringLiteral("Ben O'Hara"));
  // This text must not survive: the first save replaces it with the current date and the suffix
  // -1.
  invoice->SetInvoiceNumber(QStringLiteral("typed by hand"));
  invoice->SetPaymentTerms(QStringLiteral("30 days net"));
  invoice->SetSignedInvoice(QVDateTime::Encode(2024, 3, 5, 10, 30));
  invoice->SetSend2NAKey(31);
  TIVEntry *support = invoice->EntryList()->New();
  support->SetDescription(QStringLiteral("Support"));
  support->SetUnitPrice(1250.75);
  support->SetMonths(12);
  support->SetQuantity(3);
  TIVEntry *setup = invoice->EntryList()->New();
  setup->SetDescription(QStringLiteral("Set-up"));
  setup->SetMarkdownPercent(12.5);
  setup->SetStatus(QStringLiteral("shipped"));
  setup->SetDateShipped(QVDateTime::Encode(2024, 3, 6, 0, 0));

  ASSERT_TRUE(invoices.SaveToDB(Q())) << invoice->ExecError().toStdString();
  EXPECT_EQ(invoice->DBKey(), 1);
  EXPECT_FALSE(invoice->Modified());
  EXPECT_EQ(invoice->InvoiceNumber(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-1"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-1$")).match(invoice->InvoiceNumber()).hasMatch());

  // Fields that were never set come back as NULL, not as empty text or 0. The apostrophe in the
  // sales rep shows that quoting keeps the text intact.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT IIN_NA_KEY, IIN_NUMBER, IIN_SALESREP, IIN_PAYMENT_TERMS, IIN_PO_NUMBER, "
                                      "IIN_SEND1_NA_KEY, IIN_SEND2_NA_KEY, IIN_COLLECTED, IIN_CONTROL "
                                      "FROM QV_IV_INVOICE")),
            QStringList({QStringLiteral("30"), invoice->InvoiceNumber(), QStringLiteral("Ben O'Hara"),
                         QStringLiteral("30 days net"), QStringLiteral("<NULL>"), QStringLiteral("<NULL>"),
                         QStringLiteral("31"), QStringLiteral("<NULL>"), invoice->GuidKey()}));
  // Dates are only checked for being there. The creation date was not set above, so the save must
  // supply it.
  EXPECT_NE(Value(Con(), QStringLiteral("SELECT IIN_SIGNED_INVOICE FROM QV_IV_INVOICE")), QStringLiteral("<NULL>"));
  EXPECT_NE(Value(Con(), QStringLiteral("SELECT IIN_CREATION_DATE FROM QV_IV_INVOICE")), QStringLiteral("<NULL>"));

  ASSERT_EQ(Count(Con(), QStringLiteral("QV_IV_ENTRY"), QStringLiteral("IEN_IIN_KEY = 1")), 2);
  EXPECT_FALSE(support->Modified());
  // The override flag differs from the other unset fields: false is stored as 0, while the shipped
  // quantity, status and shipping date are NULL.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT IEN_DESC, IEN_MONTHS, IEN_QUANTITY, IEN_QUANTITY_SHIPPED, "
                                      "IEN_OVERRIDE, IEN_STATUS, IEN_DATE_SHIPPED FROM QV_IV_ENTRY WHERE IEN_KEY = %1")
                           .arg(support->DBKey())),
            QStringList({QStringLiteral("Support"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("<NULL>"),
                         QStringLiteral("0"), QStringLiteral("<NULL>"), QStringLiteral("<NULL>")}));
  // Read as a number, so the way an engine writes the value as text plays no part.
  EXPECT_DOUBLE_EQ(floatValue(Con(), QStringLiteral("SELECT IEN_UNIT_PRICE FROM QV_IV_ENTRY WHERE IEN_KEY = %1")
                                         .arg(support->DBKey())),
                   1250.75);
  // Default months 1 and quantity 0 are stored as not given.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT IEN_MONTHS, IEN_QUANTITY, IEN_STATUS FROM QV_IV_ENTRY WHERE IEN_KEY = %1")
                           .arg(setup->DBKey())),
            QStringList({QStringLiteral("<NULL>"), QStringLiteral("<NULL>"), QStringLiteral("shipped")}));
  EXPECT_DOUBLE_EQ(floatValue(Con(), QStringLiteral("SELECT IEN_MARKDOWN_PERCENT FROM QV_IV_ENTRY WHERE IEN_KEY = %1")
                                         .arg(setup->DBKey())),
                   12.5);
  EXPECT_NE(Value(Con(), QStringLiteral("SELECT IEN_DATE_SHIPPED FROM QV_IV_ENTRY WHERE IEN_KEY = %1").arg(setup->DBKey())),
            QStringLiteral("<NULL>"));
}

// Follows one invoice through four saves: the insert, a changed line together with a new one, a
// rename, and a save with nothing to write.
TEST_P(IVInvoiceEngineTest, LaterSavesWriteChangedLinesAndKeepTheInvoiceNumber)
{
  TIVInvoice invoice;
  invoice.SetOwnerDBKey(30);
  invoice.SetDescription(QStringLiteral("First"));
  invoice.EntryList()->New()->SetDescription(QStringLiteral("Line one"));
  ASSERT_TRUE(invoice.SaveToDB(Q())) << invoice.ExecError().toStdString();
  // Kept to show that the later update leaves the number from the first save alone.
  const QString number = invoice.InvoiceNumber();

  // Only a line changes: the invoice row is not rewritten, the line is.
  invoice.EntryList()->GetEntry(0)->SetQuantity(4);
  invoice.EntryList()->New()->SetDescription(QStringLiteral("Line two"));
  EXPECT_TRUE(invoice.Modified()) << "changed lines make the invoice changed for a list save";
  ASSERT_TRUE(invoice.SaveToDB(Q())) << invoice.ExecError().toStdString();
  // Two and not three: the existing line was updated and only the second one inserted.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_ENTRY"), QStringLiteral("IEN_IIN_KEY = 1")), 2);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT IEN_QUANTITY FROM QV_IV_ENTRY WHERE IEN_DESC = 'Line one'")),
            QStringLiteral("4"));

  invoice.SetDescription(QStringLiteral("Renamed"));
  ASSERT_TRUE(invoice.SaveToDB(Q()));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT IIN_DESC, IIN_NUMBER FROM QV_IV_INVOICE WHERE IIN_KEY = 1")),
            QStringList({QStringLiteral("Renamed"), number}));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_INVOICE")), 1);

  EXPECT_TRUE(invoice.SaveToDB(Q())) << "nothing to write is no failure";
}

// The second invoice first shows that a delete takes only the lines of its own invoice, and then
// serves for the failing case.
TEST_P(IVInvoiceEngineTest, DeletingAnInvoiceTakesItsLinesOrLeavesBoth)
{
  TIVInvoice invoice;
  invoice.SetOwnerDBKey(30);
  invoice.EntryList()->New()->SetDescription(QStringLiteral("Line"));
  ASSERT_TRUE(invoice.SaveToDB(Q()));
  TIVInvoice other;
  other.SetOwnerDBKey(30);
  other.EntryList()->New()->SetDescription(QStringLiteral("Other line"));
  ASSERT_TRUE(other.SaveToDB(Q()));

  // The flag only marks the invoice; the rows go when SaveToDB runs.
  invoice.SetDeletionFlag(true);
  ASSERT_TRUE(invoice.SaveToDB(Q())) << invoice.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_INVOICE")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_ENTRY")), 1);

  // Lines that cannot be deleted keep the invoice row.
  QVTestDropTables(Con(), {QStringLiteral("QV_IV_ENTRY")});
  other.SetDeletionFlag(true);
  EXPECT_FALSE(other.SaveToDB(Q()));
  // The message names the line table, which shows that the delete failed at the lines and not at
  // the invoice row.
  EXPECT_TRUE(other.ExecError().startsWith(QStringLiteral("Failed to delete record from QV_IV_ENTRY SQL: ")));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_INVOICE")), 1);
}

// Each record is saved on its own here, without a list; the details are tied to the header only by
// the key set on them.
TEST_P(IVInvoiceEngineTest, LicencesProductsAndFamiliesAreStoredAndAHeaderGoesWithItsDetails)
{
  TIVProductFamily family;
  family.SetFamilyDescription(QStringLiteral("Desktop"));
  family.SetLicenseDeliveryTemplate(QStringLiteral("licence.txt"));
  ASSERT_TRUE(family.SaveToDB(Q())) << family.ExecError().toStdString();
  TIVProduct product;
  product.SetProductID(7001);
  product.SetDescription(QStringLiteral("Desktop seat"));
  product.SetBasePrice(-0.25);
  // 10000000.5 has nine digits, so formatting it with Qt's default of six would give 1e+07 and
  // lose the half.
  product.SetUnitPrice(1e7 + 0.5);
  product.SetProductType(QStringLiteral("LIC"));
  ASSERT_TRUE(product.SaveToDB(Q())) << product.ExecError().toStdString();
  EXPECT_DOUBLE_EQ(floatValue(Con(), QStringLiteral("SELECT IPR_UNIT_PRICE FROM QV_IV_PRODUCT")), 1e7 + 0.5);
  EXPECT_DOUBLE_EQ(floatValue(Con(), QStringLiteral("SELECT IPR_BASE_PRICE FROM QV_IV_PRODUCT")), -0.25);
  family.SetFamilyDescription(QStringLiteral("Desktop 2"));
  // Changing one field must update the same row and leave the delivery template as it was.
  ASSERT_TRUE(family.SaveToDB(Q()));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT IPF_FAMILY_DESC, IPF_LICENSE_DELIVERY_TEMPLATE FROM QV_IV_PRODUCT_FAMILY")),
            QStringList({QStringLiteral("Desktop 2"), QStringLiteral("licence.txt")}));

  TIVLicenseHeader header;
  header.SetNameKey(30);
  header.SetProductKey(family.DBKey());
  header.SetOriginationDate(QVDateTime::Encode(2023, 1, 2, 0, 0));
  // The header has to be saved before its details, which need the key it gets here.
  ASSERT_TRUE(header.SaveToDB(Q())) << header.ExecError().toStdString();
  for (const double price : {10.0, 20.5}) {
    TIVLicenseDetail detail;
    detail.SetLicenseHeaderKey(header.DBKey());
    detail.SetPrice(price);
    detail.SetQuantity(2);
    ASSERT_TRUE(detail.SaveToDB(Q())) << detail.ExecError().toStdString();
  }
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_LICENSE_DETAIL"), QStringLiteral("ILD_ILH_KEY = 1")), 2);

  header.SetDeletionFlag(true);
  ASSERT_TRUE(header.SaveToDB(Q())) << header.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_LICENSE_HEADER")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_IV_LICENSE_DETAIL")), 0) << "no purchases left without their licence";
}

// The TEST_P bodies above run only through this, once for each engine it supplies.
QV_INSTANTIATE_ENGINE_TEST(IVInvoiceEngineTest);

} // namespace
