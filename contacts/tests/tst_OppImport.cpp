// The opportunity import on every engine: the template header, the
// automatic matching, one data set from CSV, .xlsx and .xls giving the same
// opportunities, unknown templates counted, a bad cell named with nothing
// written, and the Modify right.

#include "OppImport.h"
#include "QVOppFixture.h"
#include "QVSheetFile.h"
#include "QVOpportunity.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace
{

// Builds the path of a sample sheet below the directory that the build sets in
// QV_SHEETS_TEST_DATA.
QString fixture(const char *aName)
{
  return QDir(QStringLiteral(QV_SHEETS_TEST_DATA)).filePath(QString::fromUtf8(aName));
}

// Runs the import from file to database and reads the result back as text. The steps depend on
// each other: the sheet is read first, its fields are matched to destinations, and Run takes both
// the file and the maps.
class OppImportTest : public QVOppEngineTest
{
protected:
  // The mapping a CSV made from the template gets automatically.
  void matchAll(const TQVSheetFile &aFile, TImportMapList &aMaps)
  {
    // AutoMatch marks the tree's nodes as well as filling aMaps. The tree is dropped here because
    // Run needs only the maps.
    QList<TImportDestNode> tree = TOppImport::DestinationTree(*Filler);
    TOppImport::AutoMatch(aFile.Fields(), tree, aMaps);
  }
  TOppImport::TResult import(const char *aFile, int aNAKey, TQVSheetKind aKind)
  {
    TQVSheetFile file;
    // EXPECT and not ASSERT, because a function that returns a value cannot hold a fatal
    // assertion.
    EXPECT_TRUE(file.Open(fixture(aFile), aKind)) << file.LastError().toStdString();
    EXPECT_TRUE(file.ReadSheet(0)) << file.LastError().toStdString();
    TImportMapList maps;
    matchAll(file, maps);
    return TOppImport::Run(*Filler, aNAKey, file, maps, QStringLiteral("anna"));
  }
  // The contact's opportunities as text, read back through the data layer.
  QStringList opps(int aNAKey)
  {
    // The opportunity's key is left out of the text, so lists of different contacts can be
    // compared directly.
    TQVOppList list;
    EXPECT_TRUE(Filler->FillOppList(aNAKey, &list));
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
      TQVOpp *o = list.GetOpp(i);
      TQVOppPropertyList values;
      EXPECT_TRUE(Filler->FillOppPropertyList(o->DBKey(), &values));
      const auto text = [&values](int aPIKey) {
        TQVProperty *p = values.PropertyByPropDefKey(aPIKey);
        // Property 82 is an integer and 81 a string. A property without a stored value gives an
        // empty text, which keeps it apart from a stored 0.
        return !p ? QString() : aPIKey == 82 ? QString::number(p->IntegerValue()) : p->StringValue();
      };
      // A zero date means none; it becomes an invalid QDate, which prints as an empty text.
      const QDate est = o->EstimatedCompletionDate() ? QVDateTime::ToQDateTime(o->EstimatedCompletionDate()).date()
                                                     : QDate();
      // One line per opportunity, for example "71|Open|1200.50|0.00|2027-03-15|anna|Kick-off,
      // phase 1|12". Amounts are fixed to two decimals so that formatting cannot differ.
      out << QStringList{QString::number(o->OppTemplateKey()), o->Status(),
                         QString::number(o->DollarsDiscussed(), 'f', 2), QString::number(o->DollarsClosed(), 'f', 2),
                         est.toString(Qt::ISODate), o->SubmittedBy(), text(81), text(82)}
                 .join(QLatin1Char('|'));
    }
    // Sorted, so a comparison does not depend on the order in which the rows were loaded.
    out.sort();
    return out;
  }
  int count(const QString &aSQL) { return Scalar(aSQL).toInt(); }
};

} // namespace

TEST_P(OppImportTest, TheTemplateKeepsACommaInAPropertyNameAndACSVMadeFromItMatchesEveryColumn)
{
  const QString header = TOppImport::TemplateHeader(*Filler);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("template.csv"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(header.toUtf8() + "\r\n");
  // Closed before Python starts, so the buffered header is on disk when it is read.
  out.close();
  // Read back as other programs read CSV.
  QProcess python;
  // The script parses the first record only and prints one field per line, which lets the output
  // be split at line feeds. It relies on no field name holding a line feed.
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys; print('\\n'.join(next(csv.reader(open(sys.argv[1], "
                               "encoding='utf-8')))))"),
                path});
  // Also fails when python3 cannot be started, not only after 20 seconds.
  ASSERT_TRUE(python.waitForFinished(20000));
  // "Sponsor, lead" arrives as one field, so the header must have quoted it.
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')),
            (QStringList{"Opportunity Template", "Opportunity Status", "Amount Discussed", "Amount Closed",
                         "Estimated Completion Date", "Remark", "Seats", "Sponsor, lead"}));
  TQVSheetFile file;
  ASSERT_TRUE(file.Open(path, skCSV));
  ASSERT_TRUE(file.ReadSheet(0));
  QList<TImportDestNode> tree = TOppImport::DestinationTree(*Filler);
  TImportMapList maps;
  TOppImport::AutoMatch(file.Fields(), tree, maps);
  EXPECT_EQ(maps.Count(), 8);
  EXPECT_TRUE(TOppImport::TemplateMatched(tree));
  for (const TImportDestNode &node : tree) {
    // A node with children is only a heading and may stay unmatched; its children are checked
    // instead. A node without children must have a match of its own.
    EXPECT_FALSE(node.Matched.isEmpty() && node.Children.isEmpty()) << node.Caption.toStdString();
    for (const TImportDestNode &child : node.Children)
      EXPECT_EQ(child.Matched, child.Caption);
  }
  // The maps follow the columns: the last one, "Sponsor, lead", belongs to property 83.
  EXPECT_EQ(maps.Last()->PIKey(), 83);
  // A PropDefKey of -1 marks a destination that is a field of the opportunity itself and not a
  // property.
  EXPECT_TRUE(maps.GeneratePrint().startsWith(
      QStringLiteral("Source Field: Opportunity Template\t\tSource Index: 0\t\tDest Field: Opportunity "
                     "Template\t\tPropDefKey: -1\r\n")));
}

TEST_P(OppImportTest, OneDataSetGivesTheSameOpportunitiesFromEachFileKind)
{
  struct TCase
  {
    const char *File;
    TQVSheetKind Kind;
    int Contact;
  };
  const TCase cases[] = {{"opps.csv", skCSV, 901}, {"opps.xlsx", skExcel, 903}, {"opps.xls", skExcel, 904}};
  QList<QStringList> imported;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    // The contact may already have opportunities, so they are noted first and taken out of the
    // later list.
    const QStringList before = opps(c.Contact);
    const TOppImport::TResult r = import(c.File, c.Contact, c.Kind);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Created, 3);
    // A row with an unknown template is counted and passed over; it does not make the import fail.
    EXPECT_EQ(r.SkippedUnknownTemplate, 1);
    QStringList now = opps(c.Contact);
    // removeOne takes out a single match, so an imported opportunity that reads the same as an old
    // one still counts.
    for (const QString &old : before)
      now.removeOne(old);
    imported << now;
  }
  EXPECT_EQ(imported.at(0).size(), 3);
  EXPECT_EQ(imported.at(0), imported.at(1));
  EXPECT_EQ(imported.at(0), imported.at(2));
  EXPECT_TRUE(imported.at(0).contains(QStringLiteral("71|Open|1200.50|0.00|2027-03-15|anna|Kick-off, phase 1|12")))
      << imported.at(0).join(QLatin1Char('\n')).toStdString();
}

TEST_P(OppImportTest, ABadCellIsNamedByRowAndColumnAndNothingIsWritten)
{
  const int before = count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES"));
  const TOppImport::TResult r = import("bad_date.csv", 904, skCSV);
  EXPECT_FALSE(r.Ok);
  // The message has to give the row, the column caption and the cell's own text, so the user can
  // find the cell.
  EXPECT_TRUE(r.Error.contains(QStringLiteral("Row 7")) &&
              r.Error.contains(QStringLiteral("\"Estimated Completion Date\"")) &&
              r.Error.contains(QStringLiteral("2027-02-30x")))
      << r.Error.toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES")), before);
}

TEST_P(OppImportTest, AnAmountThatReadsAsInfiniteOrNotANumberIsABadCell)
{
  // C's strtod reads all three as numbers, so testing only that a cell converts would let them
  // through.
  for (const char *amount : {"inf", "-Infinity", "nan"}) {
    SCOPED_TRACE(amount);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("amounts.csv"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The header counts as row 1, so the bad amount is in row 3. Row 2 is valid and must not be
    // written either.
    out.write(QByteArray("Opportunity Template,Amount Discussed\r\nLIC,12.5\r\nLIC,") + amount + "\r\n");
    out.close();
    TQVSheetFile file;
    ASSERT_TRUE(file.Open(path, skCSV) && file.ReadSheet(0)) << file.LastError().toStdString();
    TImportMapList maps;
    matchAll(file, maps);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES"));
    const TOppImport::TResult r = TOppImport::Run(*Filler, 904, file, maps, QStringLiteral("anna"));
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("Row 3")) && r.Error.contains(QStringLiteral("\"Amount Discussed\"")))
        << r.Error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES")), before);
  }
}

TEST_P(OppImportTest, TheImportNeedsTheModifyRightOnTheContact)
{
  Secured(true);
  // The entry joins the table name and the contact's key, which makes contact 904 read-only.
  Rights->ReadOnlyRows = {QStringLiteral("QV_NAME904")};
  const int before = count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES"));
  const TOppImport::TResult r = import("opps.csv", 904, skCSV);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains(QStringLiteral("modify this contact"))) << r.Error.toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES")), before);
}

TEST(OppImport, LinkingAndUnlinkingKeepOneMapPerDestination)
{
  // Each node gives its caption, property key, children and matched source field. Property 82 sits
  // under two headings on purpose.
  QList<TImportDestNode> tree{{"Opportunity Template", -1, {}, {}},
                              {"Deal", -1, {{"Seats", 82, {}, {}}}, {}},
                              {"Other", -1, {{"Seats", 82, {}, {}}}, {}}};
  TImportMapList maps;
  // A property on two tabs is linked on both.
  TOppImport::AutoMatch({"Seats", "Opportunity Template"}, tree, maps);
  // Two source fields give three maps: one for the template and one for each "Seats" node.
  EXPECT_EQ(maps.Count(), 3);
  QString error;
  // An occupied destination is refused and the maps stay as they were; the first link is not
  // replaced.
  EXPECT_FALSE(TOppImport::Link(QStringLiteral("X"), 5, tree[0], maps, error));
  EXPECT_EQ(error, QStringLiteral("The \"Opportunity Template\" destination field has already been associated.  "
                                  "Please unlink it before attempting to link with another field."));
  EXPECT_EQ(maps.Count(), 3);
  // Unlinking drops the map and clears the node's match, so the same Link call then succeeds.
  TOppImport::Unlink(tree[0], maps);
  EXPECT_FALSE(TOppImport::TemplateMatched(tree));
  EXPECT_EQ(maps.Count(), 2);
  EXPECT_TRUE(TOppImport::Link(QStringLiteral("X"), 5, tree[0], maps, error));
  EXPECT_EQ(maps.Last()->SourceIndex(), 5);
  // The extension decides the kind, letter case aside.
  EXPECT_EQ(TOppImport::SourceKindForPath(QStringLiteral("/tmp/DATA.XLSX")), skExcel);
  // An extension other than a workbook's, such as .txt, is read as CSV.
  EXPECT_EQ(TOppImport::SourceKindForPath(QStringLiteral("/tmp/list.txt")), skCSV);
}

QV_INSTANTIATE_ENGINE_TEST(OppImportTest);
