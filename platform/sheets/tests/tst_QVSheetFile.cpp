// The sheet reader: one data set as CSV, .xlsx and .xls reads as the same
// table; CSV records and encodings; what a workbook's cells become; a
// damaged workbook is refused rather than read with wrong cells.

#include "QVDelimitedText.h"
#include "QVSheetFile.h"
#include "QVTestMemoryCap.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>

namespace
{

QString fixture(const char *aName)
{
  return QDir(QStringLiteral(QV_SHEETS_TEST_DATA)).filePath(QString::fromUtf8(aName));
}

// The table as text, one line per row, cells joined by "|".
QStringList table(const TQVSheetFile &aFile)
{
  QStringList out{aFile.Fields().join(QLatin1Char('|'))};
  for (int i = 0; i < aFile.RowCount(); ++i) {
    QStringList cells;
    for (const QVariant &cell : aFile.Row(i))
      cells << TQVSheetFile::CellText(cell);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

} // namespace

TEST(QVSheetFile, OneDataSetReadsAlikeFromCSVAndBothWorkbookFormats)
{
  const QStringList expected{
      QString::fromUtf8("Opportunity Template|Opportunity Status|Amount Discussed|Amount Closed|Estimated "
                        "Completion Date|Remark|Seats|Sponsor, lead"),
      QString::fromUtf8("LIC|Open|1200.5|0|2027-03-15|Kick-off, phase 1|12|"),
      QString::fromUtf8("SUP|Won|300|300|2027-01-31|Says \"yes\"||"),
      QString::fromUtf8("NOPE|Open|5|||unknown template||"),
      QString::fromUtf8("LIC|||||Grüße € 5|3|")};
  struct TCase
  {
    const char *File;
    TQVSheetKind Kind;
    QStringList Sheets;
  };
  const TCase cases[] = {{"opps.csv", skCSV, {"opps.csv"}},
                         {"opps.xlsx", skExcel, {"Opportunities", "Notes"}},
                         {"opps.xls", skExcel, {"Opportunities", "Notes", "More"}},
                         {"DATA.XLSX", skExcel, {"Data"}}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    TQVSheetFile file;
    ASSERT_TRUE(file.Open(fixture(c.File), c.Kind)) << file.LastError().toStdString();
    EXPECT_EQ(file.SheetNames(), c.Sheets);
    ASSERT_TRUE(file.ReadSheet(0)) << file.LastError().toStdString();
    EXPECT_EQ(table(file), expected);
    if (c.Kind == skExcel) {
      // Dates by the cell's format, numbers as numbers.
      EXPECT_EQ(file.Row(0).at(4).typeId(), QMetaType::QDateTime);
      EXPECT_EQ(file.Row(0).at(2).typeId(), QMetaType::Double);
    }
  }
}

TEST(QVSheetFile, CSVRecordsFollowTheRulesOfTheFormat)
{
  struct TCase
  {
    const char *Text;
    QList<QStringList> Records;
  };
  const TCase cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\"x,y\",\"say \"\"hi\"\"\"\r\n", {{"x,y", "say \"hi\""}}},
      {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
      {"a,,\n\nb\n", {{"a", "", ""}, {"b"}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TQVSheetFile::ParseCSV(QString::fromUtf8(c.Text)), c.Records);
  }
  const QStringList fields{"plain", "with, comma", "with \"quote\"", "two\nlines"};
  EXPECT_EQ(TQVSheetFile::ParseCSV(TQVSheetFile::CSVLine(fields)), QList<QStringList>{fields});
}

TEST(QVSheetFile, TextIsUTF8WithOrWithoutAMarkElseWindows1252)
{
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\x65")), QString::fromUtf8("Grüße"));
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("Gr\xC3\xBC\xC3\x9F\x65")), QString::fromUtf8("Grüße"));
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("Gr\xFC\xDF\x65 \x80")), QString::fromUtf8("Grüße €"));
  TQVSheetFile file;
  ASSERT_TRUE(file.Open(fixture("ansi.csv"), skCSV));
  EXPECT_EQ(file.FirstLine(), QStringLiteral("Name,Note"));
  ASSERT_TRUE(file.ReadSheet(0));
  EXPECT_EQ(table(file), (QStringList{"Name|Note", QString::fromUtf8("Grüße|two\r\nlines"),
                                      QString::fromUtf8("Café|€ 5")}));
}

TEST(QVSheetFile, AFileThatIsNoWorkbookOrNotThereIsNamed)
{
  TQVSheetFile file;
  EXPECT_FALSE(file.Open(fixture("opps.csv"), skExcel));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("opps.csv")));
  EXPECT_FALSE(file.Open(fixture("missing.csv"), skCSV));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("missing.csv")));
  EXPECT_TRUE(TQVSheetFile::IsWorkbookPath(QStringLiteral("/x/DATA.XLSX")));
  EXPECT_TRUE(TQVSheetFile::IsWorkbookPath(QStringLiteral("a.Xls")));
  EXPECT_FALSE(TQVSheetFile::IsWorkbookPath(QStringLiteral("a.xlsx.csv")));
}

namespace
{

// A workbook of one sheet "Data" written part by part. Stored parts are
// kept uncompressed, so that a test can change their bytes afterwards.
void writeWorkbook(const QString &aPath, const QByteArray &aSheet, const QByteArray &aStrings, bool aStored)
{
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QList<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("[Content_Types].xml"),
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {QStringLiteral("xl/workbook.xml"),
       "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {QStringLiteral("xl/sharedStrings.xml"), aStrings},
      {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet " + ns + "><sheetData>" + aSheet + "</sheetData></worksheet>"}};
  QuaZip zip(aPath);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto &[name, data] : parts) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, aStored ? 0 : Z_DEFLATED,
                          aStored ? 0 : Z_DEFAULT_COMPRESSION));
    file.write(data);
    file.close();
  }
  zip.close();
}

} // namespace

TEST(QVSheetFile, ADamagedWorkbookIsRefusedInsteadOfGivingWrongCells)
{
  const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<si><t>Name</t></si><si><t>Amount</t></si><si><t>Ann</t></si></sst>";
  const QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>1200.5</v></c></row>";
  QTemporaryDir dir;
  struct TCase
  {
    const char *Name;
    QByteArray Sheet;
    QByteArray Strings;
    bool ChangeANumber; // after the parts' checksums were taken
    QString Error;      // empty: the sheet reads
  };
  const TCase cases[] = {
      {"sound", sheet, strings, false, QString()},
      {"a number changed after its checksum", sheet, strings, true, QStringLiteral("\"Data\"")},
      {"texts cut short", sheet, strings.left(strings.size() - 30), false, QStringLiteral("sharedStrings.xml")},
      {"a text that is not there", QByteArray(sheet).replace("<v>2</v>", "<v>7</v>"), strings, false,
       QStringLiteral("A2")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile::remove(path);
    writeWorkbook(path, c.Sheet, c.Strings, c.ChangeANumber);
    if (c.ChangeANumber) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      ASSERT_TRUE(bytes.contains("1200.5"));
      file.seek(0);
      file.write(bytes.replace("1200.5", "9200.5"));
    }
    TQVSheetFile file;
    ASSERT_TRUE(file.Open(path, skExcel)) << file.LastError().toStdString();
    const bool read = file.ReadSheet(0);
    if (c.Error.isEmpty()) {
      ASSERT_TRUE(read) << file.LastError().toStdString();
      EXPECT_EQ(table(file), (QStringList{"Name|Amount", "Ann|1200.5"}));
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(file.RowCount(), 0);
      EXPECT_TRUE(file.LastError().contains(c.Error)) << file.LastError().toStdString();
    }
  }
}

namespace
{

// A part written in pieces: a head, one unit repeated, a tail. A huge
// part of a hostile workbook packs to a few kilobytes and never stands
// whole in the test's memory.
struct TPiecePart
{
  QByteArray Head;
  QByteArray Unit;
  qint64 Repeat = 0;
  QByteArray Tail;
};

void writeHostileWorkbook(const QString &aPath, const TPiecePart &aSheet, const TPiecePart &aStrings)
{
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QList<std::pair<QString, TPiecePart>> parts{
      {QStringLiteral("xl/workbook.xml"),
       {"<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"}},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       {"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"}},
      {QStringLiteral("xl/sharedStrings.xml"), aStrings},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       {aSheet.Head.isEmpty() ? "<worksheet " + ns + "><sheetData>" : aSheet.Head, aSheet.Unit, aSheet.Repeat,
        aSheet.Tail + "</sheetData></worksheet>"}}};
  QuaZip zip(aPath);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto &[name, piece] : parts) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1));
    file.write(piece.Head);
    QByteArray block;
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, piece.Unit.size()));
    for (qint64 i = 0; i < perBlock && i < piece.Repeat; ++i)
      block += piece.Unit;
    for (qint64 done = 0; done < piece.Repeat; done += perBlock)
      file.write(done + perBlock <= piece.Repeat ? block
                                                 : block.left(piece.Unit.size() * (piece.Repeat - done)));
    file.write(piece.Tail);
    file.close();
  }
  zip.close();
}

} // namespace

// Whatever a workbook names or holds, the reader refuses it with the
// limit that stopped it, within a small memory budget and without a crash.
TEST(QVSheetFile, AHostileWorkbookIsRefusedWithinAMemoryCap)
{
  const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  const QByteArray oneString = sst + "<si><t>Name</t></si></sst>";
  const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  struct TCase
  {
    const char *Name;
    TPiecePart Sheet;
    TPiecePart Strings;
    const char *Error;
  };
  const TCase cases[] = {
      {"50 million shared texts", {{}, {}, 0, header}, {sst, "<si/>", 50'000'000, "</sst>"}, "Most Shared Texts"},
      {"one shared text of 400 MB", {{}, {}, 0, header}, {sst + "<si><t>", "a", 400'000'000, "</t></si></sst>"},
       "Longest Cell (characters)"},
      {"a row two thousand million down", {{}, {}, 0, header + "<row r=\"2000000000\"/>"}, {oneString}, "Most Sheet Rows"},
      {"a row number past any integer", {{}, {}, 0, header + "<row r=\"99999999999999999999\"/>"}, {oneString},
       "no row number"},
      {"column ZZZZZZ", {{}, {}, 0, header + "<row r=\"2\"><c r=\"ZZZZZZ2\"><v>1</v></c></row>"}, {oneString},
       "Most Sheet Columns"},
      {"a column past any integer",
       {{}, {}, 0, header + "<row r=\"2\"><c r=\"ZZZZZZZZZZZZZZZZZZZZ2\"><v>1</v></c></row>"}, {oneString},
       "ZZZZZZZZZZZZZZZZZZZZ2"},
      {"an inline text of 20 MB",
       {{}, "b", 20'000'000, header + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>"}, {oneString},
       "Longest Cell (characters)"},
      {"a cell that names an outside entity",
       {"<!DOCTYPE w [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>",
        {}, 0, header + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&ext;</t></is></c></row>"},
       {oneString}, "&ext;"},
  };
  QTemporaryDir dir;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    QFile::remove(path);
    TPiecePart sheet = c.Sheet;
    if (sheet.Repeat > 0 && sheet.Head.isEmpty()) {
      // A unit repeated inside a cell: the head holds the rows before it.
      sheet.Head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                   sheet.Tail;
      sheet.Tail = "</t></is></c></row>";
    }
    writeHostileWorkbook(path, sheet, c.Strings);
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    const TQVCappedRun run = QVRunWithMemoryCap(300LL << 20, [&] {
      TQVSheetFile file;
      if (!file.Open(path, skExcel))
        return "open: " + file.LastError().toStdString();
      return file.ReadSheet(0) ? std::string("read") : file.LastError().toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("hostile.xlsx"), std::string::npos) << run.Output;
  }
}

// A damaged file is refused with what is wrong with it: a stray zero byte
// in UTF-8 text is not taken for UTF-16, and a workbook without sheets
// says so instead of naming a sheet "".
TEST(QVSheetFile, ADamagedFileNamesItsRealCause)
{
  QTemporaryDir dir;
  const struct
  {
    const char *Name;
    QByteArray Bytes;
    const char *Says;
  } texts[] = {
      {"stray.csv", QByteArray("Name,City\nAnn,Graz\0\nBob,Linz\n", 29), "line 2 holds a zero byte"},
      {"utf16.csv", QByteArray("N\0a\0m\0e\0\n\0A\0n\0n\0\n\0", 18), "UTF-16"},
  };
  for (const auto &t : texts) {
    SCOPED_TRACE(t.Name);
    const QString path = dir.filePath(QString::fromLatin1(t.Name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(t.Bytes);
    f.close();
    QString text, error;
    EXPECT_FALSE(TQVDelimitedText::ReadText(path, text, error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(t.Says))) << error.toStdString();
  }

  const QString empty = dir.filePath(QStringLiteral("nosheets.xlsx"));
  {
    QuaZip zip(empty);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/workbook.xml"))));
    file.write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>");
    file.close();
    zip.close();
  }
  TQVSheetFile file;
  EXPECT_FALSE(file.Open(empty, skExcel));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("lists no sheet"))) << file.LastError().toStdString();
}
