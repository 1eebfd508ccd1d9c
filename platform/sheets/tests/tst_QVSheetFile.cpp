// The sheet reader: one data set as CSV, .xlsx and .xls reads as the same
// table; CSV records and encodings; what a workbook's cells become; a
// damaged workbook is refused rather than read with wrong cells.

#include "QVDelimitedText.h"
#include "QVSheetFile.h"
#include "QVTestMemoryCap.h"
#include "QVTestSettings.h"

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
  // QStringLiteral pastes a prefix onto its argument, so the macro has to expand to a string
  // literal and not to a variable.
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
  // Each line has eight cells. The empty ones at the end count too, so "SUP" ends in two bars for
  // no seats and no sponsor, and a reader that drops trailing blanks fails the comparison. The
  // last field name contains the delimiter, which the CSV form can only carry in a qualified
  // field.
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
  // A CSV file gives its own file name as its one sheet, while a workbook gives the names it
  // lists. Only sheet 0 is compared, so the further sheets matter here for their names and order
  // alone.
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
    // The text comparison cannot tell a number from the same digits kept as text, so the types are
    // checked apart, and for workbooks only. Record 0 has 2027-03-15 in column 4 and 1200.5 in
    // column 2.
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
  // The last case holds two rules at once: "a,," ends in a delimiter and so has a third, empty
  // field, while the blank line after it gives no record at all.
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
  // A round trip: one field each with the delimiter, the qualifier and a line break. CSVLine has
  // to qualify and double them so that ParseCSV finds one record of the same four fields, not two
  // records split at the break.
  const QStringList fields{"plain", "with, comma", "with \"quote\"", "two\nlines"};
  EXPECT_EQ(TQVSheetFile::ParseCSV(TQVSheetFile::CSVLine(fields)), QList<QStringList>{fields});
}

TEST(QVSheetFile, TextIsUTF8WithOrWithoutAMarkElseWindows1252)
{
  // The "e" is written as \x65 because a hex escape takes in all hex digits that follow it:
  // "\x9Fe" would be read as one escape too large for a char.
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\x65")), QString::fromUtf8("Grüße"));
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("Gr\xC3\xBC\xC3\x9F\x65")), QString::fromUtf8("Grüße"));
  // The byte FC cannot begin a character in UTF-8, so the whole text falls back to Windows-1252,
  // where 80 is the euro sign.
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("Gr\xFC\xDF\x65 \x80")), QString::fromUtf8("Grüße €"));
  TQVSheetFile file;
  ASSERT_TRUE(file.Open(fixture("ansi.csv"), skCSV));
  // The first line is there after Open alone, before a sheet is read.
  EXPECT_EQ(file.FirstLine(), QStringLiteral("Name,Note"));
  ASSERT_TRUE(file.ReadSheet(0));
  EXPECT_EQ(table(file), (QStringList{"Name|Note", QString::fromUtf8("Grüße|two\r\nlines"),
                                      QString::fromUtf8("Café|€ 5")}));
}

TEST(QVSheetFile, AFileThatIsNoWorkbookOrNotThereIsNamed)
{
  // One reader object takes both failures in turn, so the second message must be about the second
  // file. The first file is sound CSV and fails only because it is opened as a workbook.
  TQVSheetFile file;
  EXPECT_FALSE(file.Open(fixture("opps.csv"), skExcel));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("opps.csv")));
  EXPECT_FALSE(file.Open(fixture("missing.csv"), skCSV));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("missing.csv")));
  // Case does not matter, and only the last ending counts: "a.xlsx.csv" is not a workbook path.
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
  // The parts lead to each other by name: the sheet's r:id "rId1" must equal the relationship's
  // Id, and the Target is relative to xl/, so "worksheets/sheet1.xml" means the last part below.
  // Renaming one of them alone cuts the sheet off.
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
  // The ASSERT macros leave the function with a plain return, so this helper must return void. A
  // failure ends only the helper; the calling test goes on.
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto &[name, data] : parts) {
    // An archive being written takes one open part at a time, so each part is closed before the
    // next is opened. Closing the archive at the end writes its directory, without which no reader
    // finds the parts.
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
  // Cells with t="s" hold an index into the shared texts: 0 is "Name", 1 is "Amount", 2 is "Ann".
  // B2 has no type and is the number itself.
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
  // Cutting 30 bytes takes the third text, the end tag of the list and the "</si>" before them, so
  // the XML stops right after "Amount</t>" with elements still open. The last case asks for text 7
  // where there are only 0 to 2, and the refusal must name the cell that asks.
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
    // The flag does double duty: the parts are stored uncompressed just when a number is to be
    // changed, since "1200.5" can only be found in the file's bytes if they were not packed.
    writeWorkbook(path, c.Sheet, c.Strings, c.ChangeANumber);
    if (c.ChangeANumber) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      ASSERT_TRUE(bytes.contains("1200.5"));
      file.seek(0);
      // Both numbers have six characters, so sizes and offsets in the archive still hold and
      // writing from the start covers the old bytes exactly. "9200.5" is a well-formed number,
      // which leaves the checksum as the only sign of damage. The file closes at the end of this
      // block, before the reader opens it.
      file.write(bytes.replace("1200.5", "9200.5"));
    }
    TQVSheetFile file;
    // Open succeeds for the damaged books too; the damage has to come out in ReadSheet.
    ASSERT_TRUE(file.Open(path, skExcel)) << file.LastError().toStdString();
    const bool read = file.ReadSheet(0);
    if (c.Error.isEmpty()) {
      ASSERT_TRUE(read) << file.LastError().toStdString();
      EXPECT_EQ(table(file), (QStringList{"Name|Amount", "Ann|1200.5"}));
    } else {
      EXPECT_FALSE(read);
      // A refused sheet leaves no records behind, so a caller that overlooks the result does not
      // get half a table.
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
  // With Repeat at 0 the Unit is not written, so a part given as {oneString} is just its Head.
  QByteArray Head;
  QByteArray Unit;
  qint64 Repeat = 0;
  QByteArray Tail;
};

// An empty Head in aSheet stands for the usual worksheet opening, and the closing tags are added
// after the Tail in either case. A sheet without a repeated unit can therefore pass its rows as
// the Tail alone; one that brings its own Head must open worksheet and sheetData itself.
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
    // Level 1 is the fastest deflate, which matters with hundreds of megabytes to pack; long
    // repeats still shrink to very little.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1));
    file.write(piece.Head);
    QByteArray block;
    // Whole units to a block of about 1 MB: "<si/>" has 5 bytes, so a block holds 209715 of them,
    // and 50,000,000 units take 238 full blocks and one of 87,830 units. The inner max avoids
    // dividing by the size of an empty unit; the outer one keeps the step at 1 or more, without
    // which the loop below would not advance for a very large unit.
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
  // The numbers fall on both sides of what an integer holds. Column ZZZZZZ is 321,272,406, which
  // fits in 32 bits and is stopped by the column limit; twenty Zs fit in no 64-bit integer, so the
  // refusal names the cell instead. In the same way row 2000000000 meets the row limit and the row
  // number of twenty digits is no row number. The entity must be refused by its name, not replaced
  // by what it points to.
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
    // A copy, because the case table is const and the parts may have to change places below.
    TPiecePart sheet = c.Sheet;
    if (sheet.Repeat > 0 && sheet.Head.isEmpty()) {
      // A unit repeated inside a cell: the head holds the rows before it.
      sheet.Head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                   sheet.Tail;
      // These tags close what the Tail of the inline text case left open. A new case with a
      // repeated unit and no Head has to stop inside an inline text as well, or the XML will not
      // match.
      sheet.Tail = "</t></is></c></row>";
    }
    writeHostileWorkbook(path, sheet, c.Strings);
    // The file itself must be small, so that the memory a reader would need comes from what the
    // parts unpack to or name.
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    // The outcome comes back as text and is judged outside the capped run. Open and ReadSheet may
    // either of them refuse; a plain "read" holds none of the expected pieces and fails the case.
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

// A sheet is kept by its cells, not by the rectangle up to its farthest
// one: a few bytes naming the last cell of the format read at once within
// a small memory cap, and a sheet past the cell limit or the job's memory
// is refused at the row where it passes, naming the setting.
TEST(QVSheetFile, ASparseSheetIsReadByItsCellsWithinAMemoryCap)
{
  const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  const QByteArray strings = sst + "<si><t>Name</t></si><si><t>Far</t></si></sst>";
  QByteArray farRight;
  // XFD is column 16384 (24 * 676 + 6 * 26 + 4). Kept as a rectangle, these 3,000 single cells
  // would be over 49 million.
  for (int r = 2; r <= 3001; ++r)
    farRight += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                "\"><v>" + QByteArray::number(r) + "</v></c></row>";
  struct TCase
  {
    const char *Name;
    TPiecePart Sheet;
    const char *Setting; // set to Value for the case; null: the defaults
    int Value;
    // "read" and what the sheet gives, or a piece of the refusal
    std::string Says;
  };
  // The rows out of order show three rules: the records run from row 2 to row 5, so the unnamed
  // rows 2 and 4 count among the four; row 3 is put in its place though it comes after row 5; and
  // of the two values for B5 the later 9 wins. The repeated rows carry no number and follow on
  // from row 1. With one cell in each row, cell 100,001 falls in row 100001, which the refusal
  // must name.
  const TCase cases[] = {
      {"A1, XFD1 and XFD1048576",
       {{}, {}, 0,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"XFD1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\"><v>42</v></c></row>"},
       nullptr, 0, "read 16384 1048575 Name Far 42 16384"},
      {"3,000 cells at the far right",
       {{}, {}, 0, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + farRight}, nullptr, 0,
       "read 1 3000 Name Name 3001 16384"},
      {"rows out of order and a cell named twice",
       {{}, {}, 0,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"5\"><c r=\"B5\"><v>7</v></c></row><row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
        "<row r=\"5\"><c r=\"B5\"><v>9</v></c></row>"},
       nullptr, 0, "read 2 4 Name Far 9 2"},
      {"more cells than the limit",
       {{}, "<row><c><v>1</v></c></row>", 200'000, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"},
       "Most Workbook Cells", 100'000, "(row 100001); the limit is 100000 (the setting \"Options\\Limits\\Most Workbook Cells\""},
      {"more memory than the job may take",
       {{}, "<row><c><v>1</v></c></row>", 200'000, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"},
       "Largest Job Memory (MB)", 1, "the limit is 1 MB (the setting \"Options\\Limits\\Largest Job Memory (MB)\""},
  };
  QTemporaryDir dir;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QStringLiteral("sparse.xlsx"));
    QFile::remove(path);
    TPiecePart sheet = c.Sheet;
    // Here the unit is a whole row, so nothing is left open after the repeats and the Tail becomes
    // empty; writeHostileWorkbook adds the closing tags.
    if (sheet.Repeat > 0) {
      // Rows repeated after the head's rows.
      sheet.Head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                   sheet.Tail;
      sheet.Tail.clear();
    }
    writeHostileWorkbook(path, sheet, {strings});
    ASSERT_LT(QFileInfo(path).size(), 64 << 10);
    // A named object lives to the end of the loop body and so outlasts the run that has to see the
    // limit; a temporary would be gone before it.
    const TQVTestLimit setting(c.Setting, c.Value);
    const TQVCappedRun run = QVRunWithMemoryCap(100LL << 20, [&] {
      TQVSheetFile file;
      if (!file.Open(path, skExcel))
        return "open: " + file.LastError().toStdString();
      if (!file.ReadSheet(0))
        return file.LastError().toStdString();
      // The fields, the records, the first and last field names, the last
      // record's last cell and how wide that record is.
      const int last = file.RowCount() - 1;
      const QVariantList lastRow = file.Row(last);
      return "read " + std::to_string(file.Fields().size()) + " " + std::to_string(file.RowCount()) + " " +
             file.Fields().value(0).toStdString() + " " + file.Fields().constLast().toStdString() + " " +
             TQVSheetFile::CellText(file.Cell(last, int(lastRow.size()) - 1)).toStdString() + " " +
             std::to_string(lastRow.size());
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    // Only the cases that set a limit end in a refusal, and only a refusal names the file.
    if (c.Setting)
      EXPECT_NE(run.Output.find("sparse.xlsx"), std::string::npos) << run.Output;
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
    // Closing writes out what is still buffered, so ReadText sees the whole file.
    f.close();
    QString text, error;
    EXPECT_FALSE(TQVDelimitedText::ReadText(path, text, error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(t.Says))) << error.toStdString();
  }

  // A text file too large to be read whole is refused before it is read,
  // by both readers of delimited text.
  const QString huge = dir.filePath(QStringLiteral("huge.csv"));
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name,City\n");
    // Growing the file writes no data: the 3 GB read as zeros, and many file systems give them no
    // room on disk. The message expected below is about the size, so the check must come before a
    // zero byte is found.
    ASSERT_TRUE(f.resize(3LL << 30));
  }
  // The output is the verdict, then the message of ReadText, then that of Open, one to a line. The
  // verdict is "read" if even one of the two accepted the file.
  const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
    QString text, error;
    const bool read = TQVDelimitedText::ReadText(huge, text, error);
    TQVSheetFile sheet;
    const bool opened = sheet.Open(huge, skCSV);
    return std::string(read || opened ? "read" : "refused") + "\n" + error.toStdString() + "\n" +
           sheet.LastError().toStdString();
  });
  ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
  EXPECT_EQ(run.Output.rfind("refused\n", 0), 0u) << run.Output;
  // "refused" and its line break take 8 characters, so the first message begins at 8 and runs to
  // the next break, and the second is the rest. This holds as long as the first message has no
  // line break of its own.
  for (const std::string said : {run.Output.substr(8, run.Output.find('\n', 8) - 8), run.Output.substr(run.Output.find('\n', 8) + 1)}) {
    EXPECT_EQ(said.rfind("The file \"huge.csv\" was not read: it is larger than 512 MB", 0), 0u) << said;
    EXPECT_NE(said.find("Options\\Limits\\Largest Text File (MB)"), std::string::npos) << said;
  }
  QFile::remove(huge);

  const QString empty = dir.filePath(QStringLiteral("nosheets.xlsx"));
  {
    QuaZip zip(empty);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile file(&zip);
    // The workbook part is the only one in the archive. Its empty sheet list has to be noticed by
    // Open, before a sheet is asked for.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/workbook.xml"))));
    file.write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>");
    file.close();
    zip.close();
  }
  TQVSheetFile file;
  EXPECT_FALSE(file.Open(empty, skExcel));
  EXPECT_TRUE(file.LastError().contains(QStringLiteral("lists no sheet"))) << file.LastError().toStdString();
}

namespace
{

void put16(QByteArray &aOut, quint16 aValue)
{
  // Low byte first, whatever the byte order of the machine; put32 builds on this and puts the low
  // half first.
  aOut.append(char(aValue & 0xFF)).append(char(aValue >> 8));
}

void put32(QByteArray &aOut, quint32 aValue)
{
  put16(aOut, quint16(aValue & 0xFFFF));
  put16(aOut, quint16(aValue >> 16));
}

// The length field has 16 bits, so aData must stay under 65536 bytes; a longer one would be
// written with a wrong length and shift all that follows.
void record(QByteArray &aOut, quint16 aType, const QByteArray &aData)
{
  put16(aOut, aType);
  put16(aOut, quint16(aData.size()));
  aOut += aData;
}

// An Excel 97-2003 workbook of one sheet "Data", written record by record
// into a compound file: a header row of texts, then aRows rows of numbers.
// What the sheet declares (its rows and columns, a shared-text count) can
// be set apart from what it holds, as a hostile file would.
struct TXlsSpec
{
  int Rows = 0;
  int Columns = 3;
  qint64 DeclaredRows = -1; // -1: as written
  int DeclaredColumns = -1;
  qint64 SharedTexts = -1; // -1: no table of shared texts
  int Sheets = 1;
};

// Builds one sheet's records, puts as many copies of them as aSpec asks behind the workbook's own
// records, and wraps this stream in a compound file. With the defaults that is a stream padded to
// 4096 bytes, hence 8 sectors, then the sector table as sector 8 and the directory as sector 9.
QByteArray xlsWorkbook(const TXlsSpec &aSpec)
{
  const auto bof = [](quint16 aKind) {
    QByteArray d;
    put16(d, 0x0600);
    put16(d, aKind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x0206);
    return d;
  };
  QByteArray sheet;
  record(sheet, 0x0809, bof(0x0010));
  {
    QByteArray d;
    put32(d, 0);
    // The end is one past the last row, counting from 0, and row 0 holds the header: 60,000 rows
    // of numbers are declared as 60001. Only this record changes with DeclaredRows and
    // DeclaredColumns; the cells written stay as they are.
    put32(d, quint32(aSpec.DeclaredRows >= 0 ? aSpec.DeclaredRows : aSpec.Rows + 1));
    put16(d, 0);
    put16(d, quint16(aSpec.DeclaredColumns >= 0 ? aSpec.DeclaredColumns : aSpec.Columns));
    put16(d, 0);
    record(sheet, 0x0200, d);
  }
  for (int c = 0; c < aSpec.Columns; ++c) {
    const QByteArray name = "Col" + QByteArray::number(c + 1);
    QByteArray d;
    put16(d, 0);
    put16(d, quint16(c));
    put16(d, 0);
    put16(d, quint16(name.size()));
    // The zero byte says that the text has one byte a character, which fits names such as "Col1".
    d.append('\0');
    d += name;
    record(sheet, 0x0204, d);
  }
  for (int r = 1; r <= aSpec.Rows; ++r)
    for (int c = 0; c < aSpec.Columns; ++c) {
      QByteArray d;
      // Row numbers have 16 bits, so Rows must not pass 65535 or the numbers start again at 0.
      put16(d, quint16(r));
      put16(d, quint16(c));
      put16(d, 0);
      // Up to ten columns each cell gets a value of its own, so a shifted row or column shows: row
      // 60000, column 4 holds 600004. The eight bytes are copied as they lie in memory, which
      // needs a little-endian machine.
      const double v = r * 10 + c;
      d.append(reinterpret_cast<const char *>(&v), 8);
      record(sheet, 0x0203, d);
    }
  record(sheet, 0x000A, {});

  const auto globals = [&](quint32 aSheetAt) {
    QByteArray g;
    record(g, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 0x04B0);
    record(g, 0x0042, cp);
    for (int s = 0; s < aSpec.Sheets; ++s) {
      const QByteArray name = s == 0 ? QByteArray("Data") : "S" + QByteArray::number(s);
      QByteArray d;
      // Each sheet is listed with its place in the stream. The copies all have the same length, so
      // sheet s begins s lengths after the first.
      put32(d, aSheetAt + quint32(s * sheet.size()));
      d.append('\0').append('\0').append(char(name.size())).append('\0');
      d += name;
      record(g, 0x0085, d);
    }
    if (aSpec.SharedTexts >= 0) {
      QByteArray d;
      // The table declares its count twice and holds no text at all, so a reader that reserves
      // room by the count does so for nothing.
      put32(d, quint32(aSpec.SharedTexts));
      put32(d, quint32(aSpec.SharedTexts));
      record(g, 0x00FC, d);
    }
    record(g, 0x000A, {});
    return g;
  };
  // The sheets' places depend on the size of these records, which hold those places. The places
  // have a fixed width, so a first build with 0 gives the right size and the second build the
  // right places.
  const qsizetype globalsSize = globals(0).size();
  QByteArray stream = globals(quint32(globalsSize));
  for (int s = 0; s < aSpec.Sheets; ++s)
    stream += sheet;
  // A stream under 4096 bytes would go to the small-stream area.
  while (stream.size() < 4096)
    stream.append('\0');

  // The compound file: header, the stream's sectors, the sector table,
  // one directory sector.
  const quint32 streamSectors = quint32((stream.size() + 511) / 512);
  // One table sector has 128 entries and must cover the stream, the table itself and the
  // directory. For 8 stream sectors 10 entries are needed and one table sector does. The 60,000
  // rows of 5 columns make 10548 stream sectors, where 83 table sectors fall short and 84 are
  // enough.
  quint32 fatSectors = 1;
  while ((streamSectors + fatSectors + 1) > fatSectors * 128)
    ++fatSectors;
  QByteArray out(512, '\0');
  out.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  const auto set16 = [&out](int aAt, quint16 aValue) {
    out[aAt] = char(aValue & 0xFF);
    out[aAt + 1] = char(aValue >> 8);
  };
  const auto set32 = [&](int aAt, quint32 aValue) {
    set16(aAt, quint16(aValue & 0xFFFF));
    set16(aAt + 2, quint16(aValue >> 16));
  };
  set16(0x18, 0x3E);
  set16(0x1A, 3);
  set16(0x1C, 0xFFFE);
  set16(0x1E, 9);
  set16(0x20, 6);
  set32(0x2C, fatSectors);
  // Sectors count from 0 after the header: first the stream, then the table, then the directory.
  // The parts must be appended to out in this same order.
  set32(0x30, streamSectors + fatSectors);
  set32(0x38, 4096);
  set32(0x3C, 0xFFFFFFFE);
  set32(0x44, 0xFFFFFFFE);
  // The header has room for 109 table sectors and no further list is written, so the stream must
  // stay under about 7 MB. Unused places are marked as free.
  for (int i = 0; i < 109; ++i)
    set32(0x4C + 4 * i, i < int(fatSectors) ? streamSectors + quint32(i) : 0xFFFFFFFF);
  out += stream;
  out.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
  QByteArray fat;
  // Each entry names the next sector of the chain and the last one ends it: for 8 sectors, 0 leads
  // to 1 and so on up to 7, which ends.
  for (quint32 i = 0; i < streamSectors; ++i)
    put32(fat, i + 1 == streamSectors ? 0xFFFFFFFE : i + 1);
  for (quint32 i = 0; i < fatSectors; ++i)
    put32(fat, 0xFFFFFFFD);
  // The directory is a single sector, so its chain ends where it begins. The entries left over are
  // marked as free up to a full sector.
  put32(fat, 0xFFFFFFFE);
  while (fat.size() < qsizetype(fatSectors) * 512)
    put32(fat, 0xFFFFFFFF);
  out += fat;
  // One directory entry of 128 bytes. The pieces put in by replace are exactly as long as what
  // they replace, 12 and 8 bytes, or the later fields would move. The name's length counts bytes
  // and the closing zero: "Workbook" gives (8 + 1) * 2 = 18.
  const auto entry = [](const QString &aName, quint8 aType, quint32 aChild, quint32 aStart, quint32 aSize) {
    QByteArray e(128, '\0');
    for (int i = 0; i < aName.size(); ++i) {
      e[2 * i] = char(aName.at(i).unicode() & 0xFF);
      e[2 * i + 1] = char(aName.at(i).unicode() >> 8);
    }
    const quint16 nameBytes = quint16((aName.size() + 1) * 2);
    e[0x40] = char(nameBytes);
    e[0x42] = char(aType);
    e[0x43] = 1;
    QByteArray tail;
    put32(tail, 0xFFFFFFFF);
    put32(tail, 0xFFFFFFFF);
    put32(tail, aChild);
    e.replace(0x44, 12, tail);
    QByteArray where;
    put32(where, aStart);
    put32(where, aSize);
    e.replace(0x74, 8, where);
    return e;
  };
  // The root is entry 0 and points to its child, entry 1, the stream that begins at sector 0. Its
  // size includes the padding; with a size under 4096 a reader would look for it in the
  // small-stream area.
  QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                   entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
  // Four entries fill a sector, so two unused ones follow.
  while (dir.size() < 512)
    dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
  out += dir;
  return out;
}

void writeFile(const QString &aPath, const QByteArray &aBytes)
{
  QFile file(aPath);
  // The cases write to one path in turn, so the old content has to go. The file closes on return
  // and is complete when the reader opens it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aBytes);
}

} // namespace

// An old workbook names its size in a few bytes, and the library behind
// the reader reserves a cell for every row and column it names while the
// file opens: what it names is checked first, the file refused with the
// limit or the real damage, within a memory cap and without a crash.
TEST(QVSheetFile, AHostileOldWorkbookIsRefusedWithinAMemoryCap)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hostile.xls"));
  QByteArray sound = xlsWorkbook({});
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    const char *Error;
  };
  TXlsSpec rows{}, wide{}, beyondFormat{}, texts{}, sheets{};
  // Two thousand million rows are only declared; the sheet still has just its header row.
  rows.DeclaredRows = 2'000'000'000;
  wide.DeclaredColumns = 60000;
  // This must lie under the row limit of the settings yet above the 65,536 rows of the format, so
  // that the format's own bound is what refuses it.
  beyondFormat.DeclaredRows = 500'000;
  texts.SharedTexts = 50'000'000;
  // Unlike the counts above, these sheets are really written, each with its own records.
  sheets.Sheets = 10'001;
  const auto le32 = [&sound](int aAt) {
    // Without the cast to quint8 a byte of 80 or more could be a negative char, and its sign would
    // fill the higher bits.
    return quint32(quint8(sound[aAt])) | quint32(quint8(sound[aAt + 1])) << 8 |
           quint32(quint8(sound[aAt + 2])) << 16 | quint32(quint8(sound[aAt + 3])) << 24;
  };
  // The directory's sector is made to follow itself: its chain never ends.
  QByteArray looping = sound;
  const quint32 dirSector = le32(0x30);
  {
    QByteArray self;
    put32(self, dirSector);
    // The place of the directory's entry in the sector table: the header, then the table's sector,
    // then 4 bytes an entry. Here that is 512 + 8 * 512 + 9 * 4 = 4644.
    looping.replace(512 + int(le32(0x4C)) * 512 + int(dirSector) * 4, 4, self);
  }
  QByteArray badSector = sound;
  // The header's first table sector becomes 0x70000000 in a file of 5632 bytes. Times 512 this no
  // longer fits in 32 bits, so a position worked out in 32 bits would wrap round to 0 and seem to
  // lie in the file.
  badSector.replace(0x4C, 4, QByteArray("\x00\x00\x00\x70", 4));
  // The 600 bytes of the short file take in the full header and 88 bytes of the first sector, so
  // its table and directory are gone.
  const TCase cases[] = {
      {"two thousand million rows", xlsWorkbook(rows), "Most Sheet Rows"},
      {"60,000 columns", xlsWorkbook(wide), "Most Sheet Columns"},
      {"more rows than the format holds", xlsWorkbook(beyondFormat), "more than an Excel 97-2003 sheet holds"},
      {"50 million shared texts", xlsWorkbook(texts), "Most Shared Texts"},
      {"10,001 sheets", xlsWorkbook(sheets), "Most Sheets"},
      {"a sector chain that loops", looping, "its table of contents is damaged"},
      {"a sector table beyond the file", badSector, "it is cut short or damaged"},
      {"cut short after its header", sound.left(600), "it is cut short or damaged"},
      {"text with the signature of one", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(2000, 'x'),
       "is not an Excel workbook that can be read"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    writeFile(path, c.Bytes);
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      TQVSheetFile file;
      if (!file.Open(path, skExcel))
        return "open: " + file.LastError().toStdString();
      return file.ReadSheet(0) ? std::string("read") : file.LastError().toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("hostile.xls"), std::string::npos) << run.Output;
  }
}

// Well above any real workbook: 60,000 rows of an old workbook read within
// the limits.
TEST(QVSheetFile, ARealSizedOldWorkbookIsStillRead)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.xls"));
  TXlsSpec spec;
  // High enough for a real test of size, yet within the 16 bits that the row number has in each
  // cell record.
  spec.Rows = 60'000;
  spec.Columns = 5;
  writeFile(path, xlsWorkbook(spec));
  TQVSheetFile file;
  ASSERT_TRUE(file.Open(path, skExcel)) << file.LastError().toStdString();
  EXPECT_EQ(file.SheetNames(), QStringList{QStringLiteral("Data")});
  ASSERT_TRUE(file.ReadSheet(0)) << file.LastError().toStdString();
  EXPECT_EQ(file.Fields(), (QStringList{"Col1", "Col2", "Col3", "Col4", "Col5"}));
  // Fatal on purpose: the next line asks for the last record, which must exist.
  ASSERT_EQ(file.RowCount(), 60'000);
  // Record 59,999 is sheet row 60000, since the header took row 0: 60000 * 10 + 4.
  EXPECT_EQ(TQVSheetFile::CellText(file.Row(59'999).at(4)), QStringLiteral("600004"));
}
