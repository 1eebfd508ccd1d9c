// Table sources: one data set reads alike as CSV, .xlsx, .xls (checked in,
// and made by LibreOffice from the CSV file) and dBASE;
// text settings split columns and rows in one parse; encodings; damaged
// files are refused before anything is read, naming the file and the row.

#include "ImportSource.h"
#include "ImportTableSource.h"
#include "ImportTestSupport.h"
#include "ImportWizardFlow.h"
#include "QVDelimitedText.h"
#include "QVImportTable.h"
#include "QVSheetFile.h"
#include "QVTestMemoryCap.h"

#include <QDateTime>
#include <functional>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace
{

const QStringList kPeople{
    QString::fromUtf8("Lee, Ann|Main St. 5|Springfield|15.03.2027|4401234|1200,5|Müller €"),
    QString::fromUtf8("Bob Stone|Elm \"Lane\" 7|Köln|01.12.1980|5550100|0|two words"),
    QString::fromUtf8("Carla Diaz||Madrid|||12,25|=1+1")};
const QStringList kPeopleColumns{"Name", "Street, No", "City", "Born", "Phone", "Amount", "Note"};

QByteArray ansi(const char *aUtf8)
{
  return QString::fromUtf8(aUtf8).toLatin1().replace(QByteArray("?"), QByteArray("\x80"));
}

void writeFile(const QString &aPath, const QByteArray &aBytes)
{
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// The people as a dBASE table of the same cells in Windows-1252.
void writePeopleDbf(const QString &aPath, const char *aCodePage = "LDID/87", bool aUtf8 = false)
{
  auto text = [&](const char *s) { return aUtf8 ? QByteArray(s) : ansi(s); };
  QByteArray euro = aUtf8 ? QByteArray("Müller €") : QByteArray("M\xFCller \x80");
  WriteDbf(aPath,
           {{"NAME", 'C', 30}, {"STREET", 'C', 30}, {"CITY", 'C', 20}, {"BORN", 'D', 8}, {"PHONE", 'N', 10},
            {"AMOUNT", 'N', 12, 2}, {"NOTE", 'C', 20}},
           {{"Lee, Ann", "Main St. 5", "Springfield", "20270315", "4401234", "1200.50", euro},
            {"Bob Stone", "Elm \"Lane\" 7", text("Köln"), "19801201", "5550100", "0", "two words"},
            {"Carla Diaz", "", "Madrid", "", "", "12.25", "=1+1"}},
           aCodePage);
}

const QStringList kDbfColumns{"NAME", "STREET", "CITY", "BORN", "PHONE", "AMOUNT", "NOTE"};

// Opens one table of a source and expects the people's cells in it, read on
// a German desktop.
void expectPeople(TADOType aKind, const QString &aPath, const QStringList &aTables, const QStringList &aColumns)
{
  SCOPED_TRACE(aPath.toStdString());
  TQVTableSource source;
  ASSERT_TRUE(source.Open(aKind, aPath)) << source.LastError().toStdString();
  EXPECT_EQ(source.TableNames(), aTables);
  if (aKind == jtText)
    ASSERT_TRUE(source.ApplyTextSettings(TQVDelimitedFormat())) << source.LastError().toStdString();
  else
    ASSERT_TRUE(source.OpenSourceTable(aTables.first())) << source.LastError().toStdString();
  QStringList columns;
  source.GetColumns(columns);
  // "Street, No" stays one column: the names are the parse's, never split again.
  EXPECT_EQ(Lines(columns), Lines(aColumns));
  EXPECT_EQ(source.GetContactNumber(), 3);
  EXPECT_EQ(Lines(SourceRows(source)), Lines(kPeople));
  QString cell;
  EXPECT_FALSE(source.GetByIndex(8, cell));
  EXPECT_TRUE(cell.isEmpty());
}

// Converts a CSV file into a workbook of the given format ("xls", "xlsx")
// with LibreOffice, reading the text as a German desktop would (comma
// decimals, day-first dates) and leaving "=..." as text. Each conversion
// gets a profile of its own: one profile serves one LibreOffice at a time,
// and test programs run side by side. Empty with aError on failure.
QString convertWithLibreOffice(const QString &aSoffice, const QString &aCsv, const QString &aFormat,
                               const QString &aWorkFolder, QString &aError)
{
  const QString out = aWorkFolder + QStringLiteral("/") + aFormat;
  const QString profile = aWorkFolder + QStringLiteral("/profile-") + aFormat;
  QProcess soffice;
  soffice.setProcessChannelMode(QProcess::MergedChannels);
  // Separator ",", qualifier '"', UTF-8, from line 1, German, special numbers
  // (dates) detected, formulas not evaluated.
  soffice.start(aSoffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("--infilter=CSV:44,34,76,1,,1031,false,true,false,false,false,-1,false"),
                           QStringLiteral("--convert-to"), aFormat, QStringLiteral("--outdir"), out, aCsv});
  if (!soffice.waitForFinished(180000)) {
    soffice.kill();
    soffice.waitForFinished(10000);
    aError = QStringLiteral("LibreOffice did not convert %1 to %2 within three minutes").arg(aCsv, aFormat);
    return QString();
  }
  const QString result = out + QLatin1Char('/') + QFileInfo(aCsv).completeBaseName() + QLatin1Char('.') + aFormat;
  if (soffice.exitCode() != 0 || !QFile::exists(result)) {
    aError = QStringLiteral("LibreOffice failed to convert %1 to %2: %3")
                 .arg(aCsv, aFormat, QString::fromLocal8Bit(soffice.readAll()));
    return QString();
  }
  return result;
}

} // namespace

TEST(ImportTableSource, OneDataSetReadsAsTheSameCellsFromEveryTableSource)
{
  TGermanDesktop german;
  QTemporaryDir dir;
  writePeopleDbf(dir.filePath(QStringLiteral("people.dbf")));
  const QStringList sheets{"People", "Second", "Third"};
  EXPECT_EQ(TQVTableSource::ExcelKind(ImportFixture("people.xlsx")), jtExcel2007);
  EXPECT_EQ(TQVTableSource::ExcelKind(ImportFixture("DATA.XLSX")), jtExcel2007);
  EXPECT_EQ(TQVTableSource::ExcelKind(ImportFixture("people.xls")), jtExcel);
  expectPeople(jtText, ImportFixture("people.csv"), {"people.csv"}, kPeopleColumns);
  expectPeople(jtExcel2007, ImportFixture("people.xlsx"), sheets, kPeopleColumns);
  expectPeople(jtExcel2007, ImportFixture("DATA.XLSX"), sheets, kPeopleColumns);
  expectPeople(jtExcel, ImportFixture("people.xls"), sheets, kPeopleColumns);
  expectPeople(jtDBase, dir.path(), {"people"}, kDbfColumns);
}

TEST(ImportTableSource, WorkbooksLibreOfficeMakesFromTheCsvFileGiveItsCells)
{
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty())
    GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it "
                    "(package libreoffice-calc-nogui)";
  TGermanDesktop german;
  QTemporaryDir dir;
  writePeopleDbf(dir.filePath(QStringLiteral("people.dbf")));
  for (const QString &format : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
    SCOPED_TRACE(format.toStdString());
    QString error;
    const QString workbook = convertWithLibreOffice(soffice, ImportFixture("people.csv"), format, dir.path(), error);
    ASSERT_FALSE(workbook.isEmpty()) << error.toStdString();
    // LibreOffice typed the cells (the comparison below is about how dates
    // and numbers become text again, not about texts passed through).
    TQVSheetFile sheet;
    ASSERT_TRUE(sheet.Open(workbook, skExcel)) << sheet.LastError().toStdString();
    ASSERT_TRUE(sheet.ReadSheet(0)) << sheet.LastError().toStdString();
    ASSERT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.Row(0).value(3).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(sheet.Row(0).value(4).typeId(), QMetaType::Double);
    EXPECT_EQ(sheet.Row(0).value(5).typeId(), QMetaType::Double);
    EXPECT_EQ(sheet.Row(2).value(6).typeId(), QMetaType::QString);
    expectPeople(TQVTableSource::ExcelKind(workbook), workbook, {"people"}, kPeopleColumns);
  }
  expectPeople(jtText, ImportFixture("people.csv"), {"people.csv"}, kPeopleColumns);
  expectPeople(jtDBase, dir.path(), {"people"}, kDbfColumns);
}

TEST(ImportTableSource, TextSettingsSplitTheColumnsAndTheRowsAlike)
{
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    TQVDelimitedFormat Format;
    QString FirstLine;
    QStringList Columns;
    QStringList Rows;
  };
  const TQVDelimitedFormat semicolon{QStringLiteral(";"), QStringLiteral("\"")};
  using T = TQVTextSettings;
  const QList<TCase> cases{
      {"semicolon with a quoted semicolon",
       "Name;\"Street; No\";City\r\nAnn;\"Main; 5\";Rome\r\n",
       semicolon,
       "Name;\"Street; No\";City",
       {"Name", "Street; No", "City"},
       {"Ann|Main; 5|Rome"}},
      {"doubled quotes and a line break in quotes",
       "a,b\n\"say \"\"hi\"\"\",\"two\nlines\"\nlast,\n",
       TQVDelimitedFormat(),
       "a,b",
       {"a", "b"},
       {"say \"hi\"|two\nlines", "last|"}},
      {"single quote and another delimiter",
       "x|'y|z'\n'1|2'|3\n",
       {QStringLiteral("|"), QStringLiteral("'")},
       "x|'y|z'",
       {"x", "y|z"},
       {"1|2|3"}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFName\nM\xC3\xBCller \xE2\x82\xAC\n", TQVDelimitedFormat(),
       "Name", {"Name"}, {QString::fromUtf8("Müller €")}},
      {"UTF-16 with a byte-order mark",
       QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char *>(QString::fromUtf8("Name\r\nMüller €\r\n").utf16()), 30),
       TQVDelimitedFormat(), "Name", {"Name"}, {QString::fromUtf8("Müller €")}},
      {"Windows-1252", "Name\nM\xFCller \x80\n", TQVDelimitedFormat(), "Name", {"Name"},
       {QString::fromUtf8("Müller €")}},
      {"an empty first line names one column, a blank", "\nAnn\nBob\n", TQVDelimitedFormat(), " ", {" "},
       {"Ann", "Bob"}},
      {"no delimiter chosen is the comma", "a,b\n1,2\n", {QString(), QStringLiteral("\"")}, "a,b", {"a", "b"},
       {"1|2"}},
      // The text page's choices.
      {"space, a quoted field keeps its blank", "First Last City\nAnn Lee \"New York\"\n",
       T{T::tdSpace, {}, T::tqDoubleQuote, {}}.Format(), "First Last City", {"First", "Last", "City"},
       {"Ann|Lee|New York"}},
      {"a delimiter of two characters", "First||Last||Note\nAnn||Lee||a|b\n",
       T{T::tdOther, "||", T::tqDoubleQuote, {}}.Format(), "First||Last||Note", {"First", "Last", "Note"},
       {"Ann|Lee|a|b"}},
      {"an emptied other delimiter is the comma", "a,b\n1,2\n", T{T::tdOther, {}, T::tqDoubleQuote, {}}.Format(),
       "a,b", {"a", "b"}, {"1|2"}},
      {"no delimiter button is the comma", "a,b\n1,2\n", T{T::tdNone, {}, T::tqDoubleQuote, {}}.Format(), "a,b",
       {"a", "b"}, {"1|2"}},
      {"an emptied other qualifier is the double quote", "a;b\n\"1;2\";3\n",
       T{T::tdSemicolon, {}, T::tqOther, {}}.Format(), "a;b", {"a", "b"}, {"1;2|3"}},
      {"no qualifier button is the double quote", "a;b\n\"1;2\";3\n", T{T::tdSemicolon, {}, T::tqNone, {}}.Format(),
       "a;b", {"a", "b"}, {"1;2|3"}},
      {"single quote", "a,b\n'1,2',3\n", T{T::tdComma, {}, T::tqSingleQuote, {}}.Format(), "a,b", {"a", "b"},
       {"1,2|3"}},
      {"another qualifier", "a,b\n#1,2#,3\n", T{T::tdComma, {}, T::tqOther, "#"}.Format(), "a,b", {"a", "b"},
       {"1,2|3"}},
      {"tab", "a\tb\n1\t2\n", T{T::tdTab, {}, T::tqDoubleQuote, {}}.Format(), "a\tb", {"a", "b"}, {"1|2"}},
  };
  QTemporaryDir dir;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QStringLiteral("source.txt"));
    writeFile(path, c.Bytes);
    TQVTableSource source;
    ASSERT_TRUE(source.Open(jtText, path)) << source.LastError().toStdString();
    EXPECT_EQ(source.FirstLine(), c.FirstLine);
    EXPECT_EQ(TQVTableSource::ReadFirstLine(path), c.FirstLine);
    ASSERT_TRUE(source.ApplyTextSettings(c.Format)) << source.LastError().toStdString();
    QStringList columns;
    source.GetColumns(columns);
    EXPECT_EQ(Lines(columns), Lines(c.Columns));
    EXPECT_EQ(source.FirstLineParts(), c.Columns);
    EXPECT_EQ(Lines(SourceRows(source)), Lines(c.Rows));
  }
}

TEST(ImportTableSource, ADamagedFileIsRefusedNamingTheFileAndRowAndNothingIsRead)
{
  QTemporaryDir dir;
  // A quote opened in row 7 and never closed.
  QByteArray csv("Name,City\n");
  for (int i = 2; i <= 6; ++i)
    csv += "P" + QByteArray::number(i) + ",Town\n";
  csv += "\"Open,Town\nP8,Town\n";
  writeFile(dir.filePath(QStringLiteral("unclosed.csv")), csv);
  // A workbook cut short.
  QFile xlsx(ImportFixture("people.xlsx"));
  ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
  writeFile(dir.filePath(QStringLiteral("cut.xlsx")), xlsx.readAll().left(900));
  QFile xls(ImportFixture("people.xls"));
  ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
  writeFile(dir.filePath(QStringLiteral("cut.xls")), xls.readAll().left(3584));
  // A table whose header names more records than the file holds.
  QTemporaryDir dbfDir;
  const QString dbf = dbfDir.filePath(QStringLiteral("short.dbf"));
  writePeopleDbf(dbf);
  {
    QFile f(dbf);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4);
    f.write(QByteArray("\x08\x00\x00\x00", 4));
  }
  // UTF-16 without its byte-order mark.
  writeFile(dir.filePath(QStringLiteral("utf16.csv")),
            QByteArray(reinterpret_cast<const char *>(QStringLiteral("Name\r\nAnn\r\n").utf16()), 22));
  // Text that only bears an Access name.
  writeFile(dir.filePath(QStringLiteral("notes.mdb")), "Name,City\nAnn,Rome\n");

  struct TCase
  {
    const char *Name;
    TADOType Kind;
    QString Path;
    QString Table; // empty: the text settings are applied
    QString Names; // what the error must name besides the file
  };
  const TCase cases[] = {
      {"unclosed quote", jtText, dir.filePath(QStringLiteral("unclosed.csv")), QString(), QStringLiteral("row 7")},
      {"truncated workbook", jtExcel2007, dir.filePath(QStringLiteral("cut.xlsx")), QStringLiteral("People"),
       QString()},
      {"truncated old workbook", jtExcel, dir.filePath(QStringLiteral("cut.xls")), QStringLiteral("People"),
       QStringLiteral("cut short")},
      {"dBASE header over its records", jtDBase, dbfDir.path(), QStringLiteral("short"), QStringLiteral("row 4")},
      {"UTF-16 without a mark", jtText, dir.filePath(QStringLiteral("utf16.csv")), QString(),
       QStringLiteral("UTF-16")},
      {"text named .mdb", jtAccess, dir.filePath(QStringLiteral("notes.mdb")), QString(), QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TQVTableSource source;
    bool ok = source.Open(c.Kind, c.Path);
    if (ok)
      ok = c.Kind == jtText ? source.ApplyTextSettings(TQVDelimitedFormat()) : source.OpenSourceTable(c.Table);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(source.HasDataSet());
    EXPECT_EQ(source.GetContactNumber(), 0);
    const QString file = c.Kind == jtDBase ? dbf : c.Path;
    EXPECT_TRUE(source.LastError().contains(file)) << source.LastError().toStdString();
    EXPECT_TRUE(source.LastError().contains(c.Names)) << source.LastError().toStdString();
  }
}

TEST(ImportTableSource, DBaseTablesSkipDeletedRecordsAndTakeTheirCodePageAndMemos)
{
  TGermanDesktop german;
  struct TCase
  {
    const char *Name;
    const char *CodePage;
    QByteArray Note;
  };
  const TCase cases[] = {{"language driver in the header", "LDID/87", "M\xFCller \x80"},
                         {"code page file beside the table", "UTF-8", "M\xC3\xBCller \xE2\x82\xAC"},
                         {"Windows-1251 by its code page file", "1251", "\xCC\xFE\xEB\xEB\xE5\xF0"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    WriteDbf(dir.filePath(QStringLiteral("CONTACTS.DBF")),
             {{"NAME", 'C', 20}, {"NOTE", 'C', 20}, {"ACTIVE", 'L', 1}, {"SINCE", 'D', 8}, {"MEMO", 'M', 10}},
             {{"Gone", "x", "T", "20200101", "gone memo"},
              {"Ann", c.Note, "T", "20260105", "first line\r\nsecond line"},
              {"Bob", "", "F", "", ""}},
             c.CodePage, {0});
    TQVTableSource source;
    ASSERT_TRUE(source.Open(jtDBase, dir.path()));
    // Found whatever the letter case of the name asked for.
    ASSERT_TRUE(source.OpenSourceTable(QStringLiteral("contacts"))) << source.LastError().toStdString();
    const QString note = QString::fromUtf8(QByteArray(c.CodePage) == "1251" ? "Мюллер" : "Müller €");
    EXPECT_EQ(Lines(SourceRows(source)),
              Lines(QStringList{QStringLiteral("Ann|") + note + QStringLiteral("|True|05.01.2026|first line\r\nsecond line"),
                           QStringLiteral("Bob||False||")}));
  }
  // A memo pointing past the end of its memo file refuses the table.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memo.dbf"));
  WriteDbf(path, {{"MEMO", 'M', 10}}, {{"text"}});
  QFile dbt(dir.filePath(QStringLiteral("memo.dbt")));
  ASSERT_TRUE(dbt.open(QIODevice::ReadWrite));
  dbt.resize(512);
  dbt.close();
  TQVImportTable table;
  QString error;
  EXPECT_FALSE(TQVDBFTable::Read(path, table, error));
  EXPECT_TRUE(error.contains(path) && error.contains(QStringLiteral("row 1"))) << error.toStdString();

  // dBASE IV memos in blocks of 64 bytes (the size in the memo file's
  // header): the long second memo reaches past where a 512-byte block of
  // the first one's number would lie.
  QTemporaryDir ivDir;
  const QString ivPath = ivDir.filePath(QStringLiteral("notes.dbf"));
  WriteDbf(ivPath, {{"NAME", 'C', 10}, {"NOTES", 'M', 10}}, {{"Ann", ""}, {"Bob", ""}});
  const QByteArray shortMemo("short note"), longMemo(5000, 'x');
  auto block = [](const QByteArray &aText) {
    QByteArray b("\xFF\xFF\x08\x00", 4);
    const quint32 length = quint32(aText.size() + 8);
    for (int i = 0; i < 4; ++i)
      b += char((length >> (8 * i)) & 0xFF);
    b += aText;
    return b.leftJustified((b.size() + 63) / 64 * 64, '\0');
  };
  QByteArray memo(512, '\0');
  memo[20] = 64;
  memo += block(shortMemo); // block 8, right after the header
  const int second = int(memo.size() / 64);
  memo += block(longMemo);
  {
    QFile file(ivDir.filePath(QStringLiteral("notes.dbt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(memo);
  }
  DBFHandle h = DBFOpen(QFile::encodeName(ivPath).constData(), "r+b");
  ASSERT_TRUE(h);
  DBFWriteStringAttribute(h, 0, 1, "8");
  DBFWriteStringAttribute(h, 1, 1, QByteArray::number(second).constData());
  DBFClose(h);
  ASSERT_TRUE(TQVDBFTable::Read(ivPath, table, error)) << error.toStdString();
  ASSERT_EQ(table.Rows.size(), 2);
  EXPECT_EQ(table.Rows.at(0).at(1).left(40).toStdString(), shortMemo.toStdString());
  EXPECT_TRUE(table.Rows.at(1).at(1) == QString::fromLatin1(longMemo)) << table.Rows.at(1).at(1).size();
}

TEST(ImportTableSource, TheOpportunityImportReadsItsCSVThroughTheSameReader)
{
  // The sheet file of the opportunity import keeps its comma and quote and
  // its lenient end: what an unclosed quote leaves is the last field.
  EXPECT_EQ(TQVSheetFile::ParseCSV(QStringLiteral("a,\"b\nc")), (QList<QStringList>{{"a", "b\nc"}}));
  EXPECT_EQ(TQVSheetFile::ParseCSV(QStringLiteral("a;b\n")), (QList<QStringList>{{"a;b"}}));
  EXPECT_EQ(TQVSheetFile::ParseCSV(QStringLiteral("x,y\n1,2\n")),
            TQVDelimitedText::Parse(QStringLiteral("x,y\n1,2\n")));
  EXPECT_EQ(TQVSheetFile::DecodeText(QByteArray("Gr\xFC\xDF\x65")), QString::fromUtf8("Grüße"));
}

namespace
{

// A dBASE table written byte by byte, so a test can give its header what
// no writer would: a record count, fields of no width, a huge memo.
struct TRawDbf
{
  quint32 Records = 0;       // as the header names it
  QList<int> Widths{10};     // one 'C' field per width ('M' where Memo)
  bool Memo = false;         // the last field is a memo
  qint64 HeldRecords = -1;   // -1: as many as named
  std::function<QByteArray(qint64)> Record; // the bytes of a record after its deletion flag
};

void writeRawDbf(const QString &aPath, const TRawDbf &aSpec)
{
  const int fields = int(aSpec.Widths.size());
  int recordLength = 1;
  for (int w : aSpec.Widths)
    recordLength += w;
  QByteArray head(32, '\0');
  head[0] = 0x03;
  head[1] = 126;
  head[2] = 1;
  head[3] = 5;
  for (int i = 0; i < 4; ++i)
    head[4 + i] = char((aSpec.Records >> (8 * i)) & 0xFF);
  const int headerLength = 32 + 32 * fields + 1;
  head[8] = char(headerLength & 0xFF);
  head[9] = char(headerLength >> 8);
  head[10] = char(recordLength & 0xFF);
  head[11] = char(recordLength >> 8);
  head[29] = 0x57;
  for (int f = 0; f < fields; ++f) {
    QByteArray d(32, '\0');
    const QByteArray name = "F" + QByteArray::number(f + 1);
    d.replace(0, name.size(), name);
    d[11] = aSpec.Memo && f + 1 == fields ? 'M' : 'C';
    d[16] = char(aSpec.Widths.at(f));
    head += d;
  }
  head += '\x0D';
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(head);
  const qint64 held = aSpec.HeldRecords >= 0 ? aSpec.HeldRecords : aSpec.Records;
  QByteArray block;
  for (qint64 r = 0; r < held; ++r) {
    QByteArray rec = " " + (aSpec.Record ? aSpec.Record(r) : QByteArray());
    rec = rec.leftJustified(recordLength, ' ', true);
    block += rec;
    if (block.size() >= (1 << 20)) {
      file.write(block);
      block.clear();
    }
  }
  file.write(block);
  file.write("\x1A");
}

} // namespace

// What a dBASE header names is checked before anything is sized by it,
// memos are read where they lie and no longer than a cell may be: each
// hostile table is refused with its real cause within a memory cap.
TEST(ImportTableSource, AHostileDBaseTableIsRefusedWithinAMemoryCap)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hostile.dbf"));
  const QString memoPath = dir.filePath(QStringLiteral("hostile.dbt"));
  struct TCase
  {
    const char *Name;
    TRawDbf Spec;
    QByteArray Memo; // the .dbt beside it, when not empty
    const char *Error;
  };
  TRawDbf named{2'000'000'000, {10}, false, 3, {}};
  TRawDbf many{10'000'001, {1}, false, -1, {}};
  TRawDbf noWidth{1'000'000, QList<int>(2000, 0) + QList<int>{1}, false, -1, {}};
  TRawDbf memo{1, {10, 10}, true, -1, [](qint64) { return QByteArray("x         1"); }};
  QByteArray bigMemo(512, '\0');
  bigMemo += QByteArray(5 << 20, 'm');
  QByteArray farMemo(512, '\0');
  farMemo[20] = 0;
  farMemo += QByteArray("\xFF\xFF\x08\x00\xF0\xFF\xFF\x7F", 8);
  const TCase cases[] = {
      {"two thousand million records in a few bytes", named, {}, "row 4 is missing"},
      {"more records than the limit", many, {}, "Most Table Rows"},
      {"two thousand fields of no width", noWidth, {}, "field 1 does not fit"},
      {"a memo of 5 MB without an end", memo, bigMemo, "Longest Cell (characters)"},
      {"a memo that names two gigabytes", memo, farMemo, "lies outside its memo file"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    writeRawDbf(path, c.Spec);
    QFile::remove(memoPath);
    if (!c.Memo.isEmpty()) {
      QFile file(memoPath);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.Memo);
    }
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      TQVImportTable table;
      QString error;
      return TQVDBFTable::Read(path, table, error) ? std::string("read") : error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("hostile.dbf"), std::string::npos) << run.Output;
  }
  QFile::remove(path);
  QFile::remove(memoPath);

  // A real-sized table is read within the limits.
  const QString big = dir.filePath(QStringLiteral("big.dbf"));
  writeRawDbf(big, {300'000, {10, 20, 8}, false, -1, [](qint64 aRow) {
                      return QByteArray::number(aRow).leftJustified(10, ' ') + "Name " +
                             QByteArray::number(aRow).leftJustified(15, ' ') + "20260105";
                    }});
  TQVImportTable table;
  QString error;
  ASSERT_TRUE(TQVDBFTable::Read(big, table, error)) << error.toStdString();
  ASSERT_EQ(table.Rows.size(), 300'000);
  EXPECT_EQ(table.Rows.last().value(1).trimmed(), QStringLiteral("Name 299999"));
}

// A text file is read through once when its settings are applied and then
// walked a record at a time: read in order, or from any row the run goes
// back to (a failed batch, a resumed run), the rows are the same; records
// with line breaks cross the pieces the file is read in.
TEST(ImportTableSource, ATextFileIsWalkedARecordAtATimeAndAnyRowReadsAgainAlike)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("walk.csv"));
  constexpr int kRows = 3000;
  QStringList expected;
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Street,Note\r\n");
    for (int i = 0; i < kRows; ++i) {
      const QString name = QStringLiteral("P%1").arg(i);
      const QString street = QString::fromUtf8("Straße %1\nFloor %2").arg(i).arg(i % 7);
      const QString note = QString::fromUtf8("say \"%1\" ").arg(i).repeated(70 + i % 13);
      QString quotedNote = note;
      quotedNote.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      file.write((name + QStringLiteral(",\"") + street + QStringLiteral("\",\"") + quotedNote +
                  QStringLiteral("\"\r\n"))
                     .toUtf8());
      expected << name + QLatin1Char('|') + street + QLatin1Char('|') + note;
    }
    ASSERT_GT(file.size(), 2 << 20);
  }
  TQVTableSource source;
  ASSERT_TRUE(source.Open(jtText, path)) << source.LastError().toStdString();
  ASSERT_TRUE(source.ApplyTextSettings(TQVDelimitedFormat())) << source.LastError().toStdString();
  ASSERT_EQ(source.GetContactNumber(), kRows);
  const QStringList inOrder = SourceRows(source);
  ASSERT_EQ(inOrder.size(), kRows);
  for (int i = 0; i < kRows; ++i)
    ASSERT_EQ(inOrder.at(i), expected.at(i)) << "row " << i;
  // As the run moves: from the start, so many rows on, then the next.
  const auto rowAt = [&](int aRow) {
    source.StartFirst();
    for (int r = 0; r < aRow; ++r)
      source.MoveNext();
    QStringList cells;
    for (int c = 1; c <= 3; ++c) {
      QString v;
      EXPECT_TRUE(source.GetByIndex(c, v)) << "row " << aRow;
      cells << v;
    }
    return cells.join(QLatin1Char('|'));
  };
  for (const int row : {kRows - 1, 0, 64, 63, 65, 1500, 1499, 2047, 2048, 127}) {
    EXPECT_EQ(rowAt(row), expected.at(row)) << "row " << row;
    source.MoveNext();
    QString name;
    if (row + 1 < kRows) {
      EXPECT_TRUE(source.GetByIndex(1, name));
      EXPECT_EQ(name, QStringLiteral("P%1").arg(row + 1));
    } else {
      EXPECT_FALSE(source.GetByIndex(1, name));
    }
  }
}

// A text file far larger than the pieces it is read in is opened, counted
// and walked within a memory cap that reading it whole would break (its
// bytes and their text alone need three times its size).
TEST(ImportTableSource, ALargeTextFileIsImportedWithinAMemoryCapBelowItsSize)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.csv"));
  constexpr int kRows = 1'000'000;
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("First;Last;City;Note\n");
    QByteArray block;
    for (int i = 0; i < kRows; ++i) {
      block += "Ann" + QByteArray::number(i) + ";Lee;\"Oslo; Norway\";a note of some length to fill the row\n";
      if (block.size() > (1 << 20)) {
        file.write(block);
        block.clear();
      }
    }
    file.write(block);
    ASSERT_GT(file.size(), 60 << 20);
  }
  const TQVCappedRun run = QVRunWithMemoryCap(120LL << 20, [&] {
    TQVTableSource source;
    TQVDelimitedFormat format{QStringLiteral(";"), QStringLiteral("\"")};
    if (!source.Open(jtText, path) || !source.ApplyTextSettings(format))
      return source.LastError().toStdString();
    const int count = source.GetContactNumber();
    source.StartFirst();
    QString first, city;
    int read = 0;
    for (int r = 0; r < count; ++r, source.MoveNext())
      read += source.GetByIndex(1, first) && source.GetByIndex(3, city) ? 1 : 0;
    return std::to_string(count) + " " + std::to_string(read) + " " + first.toStdString() + " " + city.toStdString();
  });
  QFile::remove(path);
  ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
  EXPECT_EQ(run.Output, "1000000 1000000 Ann999999 Oslo; Norway");

  // Blank lines are no records, and a file of little else is no more held
  // than one of rows.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name\n");
    const QByteArray blank = QByteArray("\r\n").repeated(1 << 19);
    for (int i = 0; i < 64; ++i)
      file.write(blank);
    file.write("Ann\n\n");
  }
  const TQVCappedRun blanks = QVRunWithMemoryCap(120LL << 20, [&] {
    TQVTableSource source;
    if (!source.Open(jtText, path) || !source.ApplyTextSettings(TQVDelimitedFormat()))
      return source.LastError().toStdString();
    QString name;
    source.StartFirst();
    return std::to_string(source.GetContactNumber()) + " " + (source.GetByIndex(1, name) ? name.toStdString() : "");
  });
  QFile::remove(path);
  ASSERT_FALSE(blanks.Crashed) << "status " << blanks.Status << " " << blanks.Output;
  EXPECT_EQ(blanks.Output, "1 Ann");
}

// A source made to cost far more than its size reaches the run by its
// cells or is refused by name, within a memory cap: a sheet with the
// format's last cell gives its rows without holding the empty ones, and a
// text record past its limit is refused before it is read whole.
TEST(ImportTableSource, ASparseSheetOrAWideRecordIsReadOrRefusedWithinAMemoryCap)
{
  QTemporaryDir dir;
  const QString sparse = dir.filePath(QStringLiteral("sparse.xlsx"));
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral(
                    "import sys,zipfile\n"
                    "ns='xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
                    "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                    "z.writestr('xl/workbook.xml','<workbook '+ns+' xmlns:r=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                    "</sheets></workbook>')\n"
                    "z.writestr('xl/_rels/workbook.xml.rels','<Relationships xmlns=\"http://schemas.openxmlformats."
                    "org/package/2006/relationships\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                    "</Relationships>')\n"
                    "z.writestr('xl/worksheets/sheet1.xml','<worksheet '+ns+'><sheetData><row r=\"1\"><c r=\"A1\" "
                    "t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"XFD1\" t=\"inlineStr\"><is><t>Far</t></is></c>"
                    "</row><row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>Last</t></is></c></row>"
                    "</sheetData></worksheet>')\n"
                    "z.close()\n"),
                sparse});
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  ASSERT_LT(QFileInfo(sparse).size(), 2000);
  const QString wide = dir.filePath(QStringLiteral("wide.csv"));
  {
    QFile file(wide);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Note\nAnn,");
    const QByteArray block(1 << 20, 'n');
    for (int i = 0; i < 30; ++i)
      file.write(block);
    file.write("\n");
  }
  struct TCase
  {
    const char *Name;
    TADOType Kind;
    QString Path;
    std::string Says; // the rows and the last row's last cell, or a piece of the refusal
  };
  const TCase cases[] = {
      {"A1, XFD1 and XFD1048576", jtExcel2007, sparse, "16384 1048575 Far Last"},
      {"a value of 30 MB", jtText, wide,
       "The file \"wide.csv\" is refused: a value of the record is longer than 1048576 characters (row 2)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TQVCappedRun run = QVRunWithMemoryCap(100LL << 20, [&] {
      TQVTableSource source;
      if (!source.Open(c.Kind, c.Path))
        return source.LastError().toStdString();
      const bool read = c.Kind == jtText ? source.ApplyTextSettings(TQVDelimitedFormat())
                                         : source.OpenSourceTable(source.TableNames().value(0));
      if (!read)
        return source.LastError().toStdString();
      QStringList columns;
      source.GetColumns(columns);
      const int rows = source.GetContactNumber();
      source.StartFirst();
      for (int r = 1; r < rows; ++r)
        source.MoveNext();
      QString last;
      source.GetByIndex(int(columns.size()), last);
      return std::to_string(columns.size()) + " " + std::to_string(rows) + " " + columns.constLast().toStdString() +
             " " + last.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
  }
}
