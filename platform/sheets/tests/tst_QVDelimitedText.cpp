// The record cursor over delimited text: records across line breaks of
// every kind, qualified fields, the row of a field never closed; a file
// read in small pieces gives the records the whole text gives, in every
// encoding, and a place taken before a record leads back to it.

#include "QVDelimitedText.h"
#include "QVTestMemoryCap.h"
#include "QVTestSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace
{

struct TCursorCase
{
  const char *Name;
  QString Text;
  TQVDelimitedFormat Format;
  QList<QStringList> Records;
  int UnclosedRow;
};

QList<TCursorCase> cursorCases()
{
  const TQVDelimitedFormat comma;
  return {
      {"CR LF", QStringLiteral("a,b\r\nc,d\r\n"), comma, {{"a", "b"}, {"c", "d"}}, 0},
      {"LF, no break at the end", QStringLiteral("a,b\nc,d"), comma, {{"a", "b"}, {"c", "d"}}, 0},
      {"CR alone", QStringLiteral("a\rb,c\r\rd"), comma, {{"a"}, {"b", "c"}, {"d"}}, 0},
      {"blank lines and an empty quoted line are no records",
       QStringLiteral("\n\r\na,\n\n\"\"\n\nb\n\n"), comma, {{"a", ""}, {"b"}}, 0},
      {"line breaks of every kind in qualified fields",
       QStringLiteral("\"one\r\ntwo\",\"three\rfour\"\n\"five\nsix\",x\n"), comma,
       {{"one\r\ntwo", "three\rfour"}, {"five\nsix", "x"}}, 0},
      {"doubled qualifiers, a qualifier inside a plain field",
       QStringLiteral("\"say \"\"hi\"\"\",\"\"\"\"\nab\"c,\"d\"e\n"), comma,
       {{"say \"hi\"", "\""}, {"ab\"c", "de"}}, 0},
      {"a delimiter of two characters and another qualifier",
       QStringLiteral("x||'y||z'|w\n'1\n2'||3\n"), {QStringLiteral("||"), QStringLiteral("'")},
       {{"x", "y||z|w"}, {"1\n2", "3"}}, 0},
      {"no qualifier quotes nothing", QStringLiteral("\"a,b\"\n"), {QStringLiteral(","), QString()},
       {{"\"a", "b\""}}, 0},
      {"letters beyond Latin, a pair of surrogates, a no-break space of zero width",
       QString::fromUtf8("Müller,€ 5\n\xF0\x9D\x84\x9E x,\xEF\xBB\xBFy\n\"Grüße\n\xF0\x9D\x84\x9E\",z\n"), comma,
       {{QString::fromUtf8("Müller"), QString::fromUtf8("€ 5")},
        {QString::fromUtf8("\xF0\x9D\x84\x9E x"), QChar(0xFEFF) + QStringLiteral("y")},
        {QString::fromUtf8("Grüße\n\xF0\x9D\x84\x9E"), QStringLiteral("z")}},
       0},
      {"letters of Windows-1252", QString::fromUtf8("Müller,\"Grüße €\"\nä\r\nö,ß\n"), comma,
       {{QString::fromUtf8("Müller"), QString::fromUtf8("Grüße €")}, {QString::fromUtf8("ä")},
        {QString::fromUtf8("ö"), QString::fromUtf8("ß")}},
       0},
      // Row 1 and 2 hold the first record, row 3 the second; the field
      // opened in row 4 keeps the rest of the text.
      {"a field never closed names the row it begins in",
       QStringLiteral("\"x\ny\",1\nz\n\"open,\nmore\r\nend"), comma,
       {{"x\ny", "1"}, {"z"}, {"open,\nmore\r\nend"}}, 4},
      {"a field never closed after CR line breaks", QStringLiteral("a\rb\r\rc,\"d\re"), comma,
       {{"a"}, {"b"}, {"c", "d\re"}}, 4},
      {"a field opened at the very end", QStringLiteral("a\n\""), comma, {{"a"}}, 2},
  };
}

struct TWalk
{
  QList<QStringList> Records;
  QList<TQVDelimitedPlace> Places;
  int Skipped = 0;
  int UnclosedRow = -1;
};

// Every record with the place taken before it; then a second pass that
// only steps over them.
TWalk walk(TQVDelimitedCursor &aCursor)
{
  TWalk w;
  aCursor.Rewind();
  QStringList record;
  for (;;) {
    const TQVDelimitedPlace place = aCursor.Place();
    if (!aCursor.Next(record))
      break;
    w.Records << record;
    w.Places << place;
  }
  w.UnclosedRow = aCursor.UnclosedRow();
  // Asking again at the end keeps what the end found.
  EXPECT_FALSE(aCursor.Next(record));
  EXPECT_EQ(aCursor.UnclosedRow(), w.UnclosedRow);
  aCursor.Rewind();
  while (aCursor.Skip())
    ++w.Skipped;
  EXPECT_EQ(aCursor.UnclosedRow(), w.UnclosedRow);
  return w;
}

// From each place (last to first, so the cursor goes back every time) the
// records read on are the same as in order.
void expectSeeksReadOn(TQVDelimitedCursor &aCursor, const TWalk &aWalk)
{
  for (qsizetype k = aWalk.Places.size() - 1; k >= 0; --k) {
    aCursor.Seek(aWalk.Places.at(k));
    QList<QStringList> rest;
    QStringList record;
    while (aCursor.Next(record))
      rest << record;
    EXPECT_EQ(rest, aWalk.Records.mid(k)) << "from record " << k;
    EXPECT_EQ(aCursor.UnclosedRow(), aWalk.UnclosedRow) << "from record " << k;
  }
}

QByteArray encoded(const QString &aText, const char *aEncoding)
{
  const QByteArray name(aEncoding);
  if (name == "UTF-8")
    return aText.toUtf8();
  if (name == "UTF-8 with a mark")
    return "\xEF\xBB\xBF" + aText.toUtf8();
  if (name == "UTF-16LE" || name == "UTF-16BE") {
    const bool little = name == "UTF-16LE";
    QByteArray out(little ? "\xFF\xFE" : "\xFE\xFF");
    for (const QChar c : aText) {
      const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
      out.append(little ? lo : hi).append(little ? hi : lo);
    }
    return out;
  }
  // Windows-1252: the cases' texts beyond it are left out of this one.
  QByteArray out;
  for (const QChar c : aText)
    out += c == QChar(0x20AC) ? '\x80' : char(c.unicode());
  return out;
}

void writeFile(const QString &aPath, const QByteArray &aBytes)
{
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

} // namespace

TEST(QVDelimitedCursor, RecordsComeOneAtATimeAndAPlaceLeadsBackToItsRecord)
{
  for (const TCursorCase &c : cursorCases()) {
    SCOPED_TRACE(c.Name);
    TQVDelimitedCursor cursor(c.Text, c.Format);
    const TWalk w = walk(cursor);
    EXPECT_EQ(w.Records, c.Records);
    EXPECT_EQ(w.UnclosedRow, c.UnclosedRow);
    EXPECT_EQ(w.Skipped, c.Records.size());
    expectSeeksReadOn(cursor, w);
    // The whole-text parse is the same walk.
    int unclosed = -1;
    EXPECT_EQ(TQVDelimitedText::Parse(c.Text, c.Format, &unclosed), c.Records);
    EXPECT_EQ(unclosed, c.UnclosedRow);
  }
}

// Pieces of a few bytes cut through line breaks, doubled qualifiers, the
// two-character delimiter and the characters of several bytes; each file
// must still read as its whole decoded text does.
TEST(QVDelimitedCursor, AFileReadInSmallPiecesGivesTheRecordsOfTheWholeText)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("records.csv"));
  const char *encodings[] = {"UTF-8", "UTF-8 with a mark", "UTF-16LE", "UTF-16BE", "Windows-1252"};
  for (const TCursorCase &c : cursorCases()) {
    for (const char *encoding : encodings) {
      const bool latin = std::all_of(c.Text.cbegin(), c.Text.cend(), [](QChar ch) {
        return ch.unicode() < 0x80 || ch == QChar(0x20AC) || (ch.unicode() >= 0xA0 && ch.unicode() <= 0xFF);
      });
      if (QByteArray(encoding) == "Windows-1252" && !latin)
        continue;
      const QByteArray bytes = encoded(c.Text, encoding);
      writeFile(path, bytes);
      const QList<QStringList> whole = TQVDelimitedText::Parse(TQVDelimitedText::Decode(bytes), c.Format);
      ASSERT_EQ(whole, c.Records) << c.Name << " in " << encoding;
      for (const qint64 piece : {4, 5, 7, 1 << 20}) {
        SCOPED_TRACE(std::string(c.Name) + " in " + encoding + ", pieces of " + std::to_string(piece));
        TQVDelimitedCursor cursor;
        cursor.SetPieceBytes(piece);
        QString error;
        ASSERT_TRUE(cursor.OpenFile(path, error)) << error.toStdString();
        cursor.SetFormat(c.Format);
        EXPECT_EQ(cursor.FirstLine(), TQVDelimitedText::FirstLine(c.Text));
        const TWalk w = walk(cursor);
        EXPECT_EQ(w.Records, c.Records);
        EXPECT_EQ(w.UnclosedRow, c.UnclosedRow);
        EXPECT_EQ(w.Skipped, c.Records.size());
        expectSeeksReadOn(cursor, w);
        EXPECT_TRUE(cursor.ReadError().isEmpty());
      }
    }
  }
}

// The pass over the bytes that chooses the encoding refuses what reading
// the file whole refuses, with the same message, whatever the pieces.
TEST(QVDelimitedCursor, AFileIsRefusedAsWhenItIsReadWhole)
{
  QTemporaryDir dir;
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
  };
  const TCase cases[] = {
      {"stray.csv", QByteArray("Name,City\nAnn,Graz\nBob,Li\0nz\n", 29)},
      {"utf16.csv", QByteArray("N\0a\0m\0e\0\n\0A\0n\0n\0\n\0", 18)},
  };
  for (const TCase &c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.Name));
    writeFile(path, c.Bytes);
    QString text, whole;
    ASSERT_FALSE(TQVDelimitedText::ReadText(path, text, whole));
    for (const qint64 piece : {4, 7, 1 << 20}) {
      SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
      TQVDelimitedCursor cursor;
      cursor.SetPieceBytes(piece);
      QString error;
      EXPECT_FALSE(cursor.OpenFile(path, error));
      EXPECT_EQ(error, whole);
      // Unchecked, the bytes read as text, zeros and all.
      TQVDelimitedCursor unchecked;
      unchecked.SetPieceBytes(piece);
      ASSERT_TRUE(unchecked.OpenFile(path, error, false)) << error.toStdString();
      QList<QStringList> records;
      QStringList record;
      while (unchecked.Next(record))
        records << record;
      EXPECT_EQ(records, TQVDelimitedText::Parse(TQVDelimitedText::Decode(c.Bytes)));
    }
  }
  QString error;
  TQVDelimitedCursor cursor;
  EXPECT_FALSE(cursor.OpenFile(dir.filePath(QStringLiteral("missing.csv")), error));
  EXPECT_TRUE(error.contains(QStringLiteral("missing.csv\" cannot be opened"))) << error.toStdString();
}

namespace
{

// A file of a head, one unit repeated, and a tail, written a block at a
// time so that a file of hundreds of megabytes never stands in memory.
void writeRepeated(const QString &aPath, const QByteArray &aHead, const QByteArray &aUnit, qint64 aRepeat,
                   const QByteArray &aTail)
{
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aHead);
  const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, aUnit.size()));
  const QByteArray block = aUnit.repeated(qsizetype(std::min(perBlock, std::max<qint64>(aRepeat, 1))));
  for (qint64 done = 0; done < aRepeat; done += perBlock)
    file.write(done + perBlock <= aRepeat ? block : block.left(aUnit.size() * (aRepeat - done)));
  file.write(aTail);
}

} // namespace

// A record or a value past its limit is refused where it passes it, never
// read whole: the refusal names the file, the row, the limit and the
// setting, within a memory cap far below what the record would take; a
// record at the limits is still read.
TEST(QVDelimitedCursor, AWideRecordIsRefusedWhereItPassesItsLimit)
{
  struct TCase
  {
    const char *Name;
    QByteArray Head, Unit;
    qint64 Repeat;
    QByteArray Tail;
    std::string Says; // a piece of the refusal, or "read" and the fields of the last record
    int Record = 0;   // the longest record, when not the default
  };
  const TCase cases[] = {
      {"one record of 40 MB", "", "abcdefgh", 5'000'000, "\n",
       "its line 1 is longer than 4000000 characters (row 1); the limit is 4000000 (the setting "
       "\"Options\\Limits\\Longest Text Record (characters)\" raises it)",
       4'000'000},
      {"a value of 20 MB", "Name,Note\nAnn,", "x", 20'000'000, "\nBob,short\n",
       "a value of the record is longer than 1048576 characters (row 2); the limit is 1048576 (the setting "
       "\"Options\\Limits\\Longest Cell (characters)\""},
      {"a quoted value of 20 MB across lines", "Name,Note\nAnn,\"", "line\r\n", 4'000'000, "\"\n",
       "a value of the record is longer than 1048576 characters (row 2)"},
      {"a record of 5 values of 1 MB", "Name\n", QByteArray(1'000'000, 'y') + ",", 5, "\n",
       "its record is longer than 4000000 characters (row 2)", 4'000'000},
      {"a record of 20,000 fields", "Name\n", ",", 20'000, "\n",
       "its record has more than 16384 fields (row 2); the limit is 16384 (the setting "
       "\"Options\\Limits\\Most Text Record Fields\""},
      {"a record at the limits", "Name\n", "z,", 16'383, QByteArray(1'048'576, 'w') + "\n",
       "read 16384 1048576"},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wide.csv"));
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    writeRepeated(path, c.Head, c.Unit, c.Repeat, c.Tail);
    const TQVTestLimit record(c.Record > 0 ? "Longest Text Record (characters)" : nullptr, c.Record);
    const TQVCappedRun run = QVRunWithMemoryCap(100LL << 20, [&] {
      TQVDelimitedCursor cursor;
      cursor.SetPieceBytes(1 << 20);
      QString error;
      if (!cursor.OpenFile(path, error))
        return error.toStdString();
      QStringList record, last;
      while (cursor.Next(record))
        last = record;
      if (!cursor.ReadError().isEmpty())
        return cursor.ReadError().toStdString();
      return "read " + std::to_string(last.size()) + " " + std::to_string(last.isEmpty() ? 0 : last.constLast().size());
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output.substr(0, 300);
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output.substr(0, 300);
    if (c.Says.rfind("read", 0) != 0)
      EXPECT_EQ(run.Output.rfind("The file \"wide.csv\" is refused: ", 0), 0u) << run.Output.substr(0, 300);
  }
  QFile::remove(path);
}
