/*
 * Pins down the exact text an INI-like store holds after writes, deletes and merges, and what its
 * reads return. The text has two parts divided by a marker line: sections with key=value lines
 * above it, named list blocks below, so a list line that looks like a section header is not read
 * as one. Layout tests start from a string and compare the whole text; file tests write to a
 * temporary folder and open the file again to prove that the data got there. Scrambled and linked
 * stores are used through the same read and write calls. The registry test replaces a hive shared
 * by the whole process and must restore it.
 */
#include "KDIni.h"
#include "KDIniHelper.h"
#include "QVRegistry.h"
#include "QVRegistryHive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// The line between sections and lists. The store adds it where it is missing and recognises it in
// any letter case, keeping the spelling it finds.
const char *const kMarker = "[<<<< LIST SECTION >>>>]";

// The last line gets its CR LF too, and an empty string gives a blank line, so expected texts can
// be listed line by line as the store lays them out.
std::string crlf(std::initializer_list<const char *> aLines)
{
  std::string out;
  for (const char *l : aLines)
    out += std::string(l) + "\r\n";
  return out;
}

std::string text(const TKDIni &aIni)
{
  return aIni.GetString().toStdString();
}

// Returns raw bytes, so that tests can check the encoding on disk. A file that cannot be opened
// gives an empty result.
QByteArray fileBytes(const QString &aPath)
{
  QFile f(aPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the content is complete before a store opens it.
void writeBytes(const QString &aPath, const QByteArray &aBytes)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
}

// ---------------------------------------------------------------------------
// The layout of the text after a series of operations on a store that
// starts from the given text.

struct LayoutCase
{
  // Becomes part of the test's name, so it must be unique and free of blanks and punctuation.
  const char *Name;
  const char *Start;
  // Gets a store it may change, and reads belong here as well: reading from a missing section adds
  // that section's header to the text.
  std::function<void(TKDIni &)> Work;
  std::string Expected;
};

class KDIniLayout : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(KDIniLayout, GivesTheText)
{
  const LayoutCase &c = GetParam();
  auto ini = TKDIni::CreateWithString(QString::fromUtf8(c.Start));
  c.Work(*ini);
  EXPECT_EQ(text(*ini), c.Expected);
}

// The smallest result shows the pattern: one write to an empty store gives a blank line, the
// header, the key, the section's closing blank and the marker. Later cases add to this or start
// from a text that lacks a part, such as the marker or a closing blank, which the store then puts
// in.
INSTANTIATE_TEST_SUITE_P(
    Cases, KDIniLayout,
    ::testing::Values(
        LayoutCase{"OneWriteGivesFiveLines", "",
                   [](TKDIni &i) { i.WriteString("S", "K", "V"); },
                   crlf({"", "[S]", "K=V", "", kMarker})},
        LayoutCase{"SectionsKeepCreationOrder", "",
                   [](TKDIni &i) {
                     // The third write goes back into the existing section B. Sections stay in the
                     // order of their first write and are not sorted.
                     i.WriteString("B", "x", "1");
                     i.WriteString("A", "y", "2");
                     i.WriteString("B", "z", "3");
                   },
                   crlf({"", "[B]", "x=1", "z=3", "", "[A]", "y=2", "", kMarker})},
        LayoutCase{"KeysAndSectionsIgnoreCase", "",
                   [](TKDIni &i) {
                     // The second write replaces the whole line, so the key takes the new spelling
                     // "a", while the header keeps its first spelling "[S]".
                     i.WriteString("S", "A", "1");
                     i.WriteString("s", "a", "2");
                   },
                   crlf({"", "[S]", "a=2", "", kMarker})},
        LayoutCase{"CaseIgnoredBeyondAsciiToo", "",
                   [](TKDIni &i) {
                     // The two keys are the same word with a capital and a small A umlaut in
                     // UTF-8, so folding ASCII letters alone would leave two entries.
                     i.WriteString("S", "\xC3\x84rger", "1");
                     i.WriteString("S", "\xC3\xA4rger", "2");
                   },
                   crlf({"", "[S]", "\xC3\xA4rger=2", "", kMarker})},
        LayoutCase{"EmptyValueIsBareKey", "",
                   [](TKDIni &i) { i.WriteString("S", "K", ""); },
                   crlf({"", "[S]", "K", "", kMarker})},
        LayoutCase{"WriteOfKeyLeavesLongerKeyAlone", "",
                   [](TKDIni &i) {
                     // "Key" is the beginning of "Keyboard". A comparison by prefix would
                     // overwrite the wrong line.
                     i.WriteString("S", "Keyboard", "1");
                     i.WriteString("S", "Key", "2");
                   },
                   crlf({"", "[S]", "Keyboard=1", "Key=2", "", kMarker})},
        LayoutCase{"DeleteKeyMatchesWholeKey", "",
                   [](TKDIni &i) {
                     i.WriteString("S", "Keyboard", "1");
                     i.WriteString("S", "Key", "2");
                     i.WriteString("S", "Other", "3");
                     i.DeleteKey("S", "KEY");
                   },
                   crlf({"", "[S]", "Keyboard=1", "Other=3", "", kMarker})},
        LayoutCase{"DeleteSectionTakesItsClosingBlank", "",
                   [](TKDIni &i) {
                     // Each section owns the blank line after it. Removing A together with that
                     // blank leaves exactly one blank line in front of B.
                     i.WriteString("A", "x", "1");
                     i.WriteString("B", "y", "2");
                     i.DeleteSection("a");
                   },
                   crlf({"", "[B]", "y=2", "", kMarker})},
        LayoutCase{"ReadOfMissingSectionAddsItsHeader", "",
                   [](TKDIni &i) { EXPECT_EQ(i.ReadString("S", "K", "def"), QString("def")); },
                   crlf({"", "[S]", "", kMarker})},
        LayoutCase{"MarkerMissingGoesBeforeFirstList", "[S]\r\nK=V\r\n[[L START]]\r\nx\r\n[[L END]]\r\n",
                   [](TKDIni &i) { EXPECT_EQ(i.ReadList("l"), QString("x")); },
                   crlf({"[S]", "K=V", "", kMarker, "[[L START]]", "x", "[[L END]]"})},
        LayoutCase{"MarkerOnFirstLineGetsBlankInFront", "[<<<< list section >>>>]\r\n",
                   [](TKDIni &i) { i.WriteString("S", "K", "V"); },
                   crlf({"", "[S]", "K=V", "", "[<<<< list section >>>>]"})},
        LayoutCase{"SectionWithoutClosingBlankIsRepaired", "\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
                   [](TKDIni &i) { i.WriteString("A", "z", "3"); },
                   crlf({"", "[A]", "x=1", "z=3", "", "[B]", "y=2", "", kMarker})},
        LayoutCase{"NewListIsAppendedAfterMarker", "",
                   [](TKDIni &i) { i.WriteList("Body", "one\r\ntwo"); },
                   crlf({"", kMarker, "", "[[Body START]]", "one", "two", "[[Body END]]"})},
        LayoutCase{"ListContentReplacedInPlace", "",
                   [](TKDIni &i) {
                     // The third write finds A through "a" and changes only the lines between its
                     // START and END, so the block keeps its place before B and its spelling.
                     i.WriteList("A", "1");
                     i.WriteList("B", "2");
                     i.WriteList("a", "x\r\ny");
                   },
                   crlf({"", kMarker, "", "[[A START]]", "x", "y", "[[A END]]", "", "[[B START]]", "2",
                         "[[B END]]"})},
        LayoutCase{"DeleteListTakesBlankAfterIt", "",
                   [](TKDIni &i) {
                     i.WriteList("A", "1");
                     i.WriteList("B", "2");
                     i.DeleteList("a");
                   },
                   crlf({"", kMarker, "", "[[B START]]", "2", "[[B END]]"})},
        LayoutCase{"ListLinesAreNotSections", "",
                   [](TKDIni &i) {
                     // The read finds no section S above the marker, returns the default and adds
                     // an empty [S] there. The list keeps its own lines.
                     i.WriteList("L", "[S]\r\nK=fromlist");
                     EXPECT_EQ(i.ReadString("S", "K", "none"), QString("none"));
                   },
                   crlf({"", "[S]", "", kMarker, "", "[[L START]]", "[S]", "K=fromlist", "[[L END]]"})}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Reads

TEST(KDIniReads, TypedValuesAndTheirDefaults)
{
  // "Bare" has no equals sign and "Empty" has nothing after it; both count as present. "Eq=a=b" is
  // split at the first equals sign, giving the value a=b.
  auto ini = TKDIni::CreateWithString(QString::fromUtf8(crlf(
      {"", "[S]", "Bare", "Empty=", "Word=abc", "True=true", "Num=42", "Eq=a=b", "", kMarker})));
  struct Row
  {
    const char *Key;
    const char *Expected;
  };
  // A present key yields its value, even an empty one, never the default.
  for (const Row &r : {Row{"Bare", ""}, Row{"Empty", ""}, Row{"word", "abc"}, Row{"Eq", "a=b"},
                       Row{"Missing", "def"}}) {
    SCOPED_TRACE(r.Key);
    EXPECT_EQ(ini->ReadString("S", r.Key, "def"), QString(r.Expected));
  }
  // The key is present with an empty value, which reads as false; the default of true is for
  // missing keys.
  EXPECT_FALSE(ini->ReadBool("S", "Bare", true));
  EXPECT_TRUE(ini->ReadBool("S", "True", false));
  EXPECT_TRUE(ini->ReadBool("S", "Missing", true));
  EXPECT_EQ(ini->ReadInteger("S", "Num", 7), 42);
  // Text that is not a number reads as 0, not as the default 7. Dates differ: text that cannot be
  // read as a date gives the default, as the ReadDate checks below show.
  EXPECT_EQ(ini->ReadInteger("S", "Word", 7), 0);
  EXPECT_EQ(ini->ReadInteger("S", "Missing", 7), 7);
  EXPECT_EQ(ini->ReadDate("S", "Word", 123.5), 123.5);
  EXPECT_EQ(ini->ReadDate("S", "Bare", 123.5), 123.5);

  // A date is a plain double. The quarter, like the eighth below, is exact in binary, so the way
  // through text can be checked closely.
  ini->WriteDate("S", "When", 45000.25);
  EXPECT_DOUBLE_EQ(ini->ReadDate("S", "When", 0), 45000.25);
  ini->WriteFloat("S", "F", -1.125);
  EXPECT_DOUBLE_EQ(ini->ReadFloat("S", "F", 0), -1.125);
  EXPECT_EQ(ini->ReadFloat("S", "Word", 9), 0.0);
}

TEST(KDIniReads, SectionListings)
{
  // The blank line inside S does not end the section, and the listings leave it out. [Z] stands
  // within a list, so it is missing from the list of sections.
  auto ini = TKDIni::CreateWithString(
      QString::fromUtf8(crlf({"", "[S]", "a=1", "", "b", "c=x=y", "", "[T]", "", kMarker, "", "[[L START]]",
                              "[Z]", "[[L END]]"})));
  QStringList all, keys, values, sections;
  ini->ReadAllSection("s", all);
  ini->ReadSectionIndents("S", keys);
  ini->ReadSectionValues("S", values);
  ini->ReadAllSections(sections);
  // The three listings run in parallel: entry 1 is the line "b", the key "b" and an empty value.
  // Without that empty value the later entries would no longer line up.
  EXPECT_EQ(all, QStringList({"a=1", "b", "c=x=y"}));
  EXPECT_EQ(keys, QStringList({"a", "b", "c"}));
  EXPECT_EQ(values, QStringList({"1", "", "x=y"}));
  EXPECT_EQ(sections, QStringList({"S", "T"}));
  EXPECT_EQ(ini->ReadFirstIndentOfSection("S"), QString("a"));
  EXPECT_EQ(ini->ReadFirstValueOfSection("S"), QString("1"));
  EXPECT_EQ(ini->ReadAllSectionAsString("S"), QString("a=1\r\nb\r\nc=x=y\r\n"));
  EXPECT_TRUE(ini->VerifySectionExists("z")); // anywhere, even inside a list
  EXPECT_FALSE(ini->VerifySectionExists("Nope"));

  // The numbers are tried upwards: Unique1 is taken, so the gap at Unique2 is used although
  // Unique3 exists.
  ini->WriteString("U", "Unique1", "x");
  ini->WriteString("U", "Unique3", "x");
  EXPECT_EQ(ini->GetUniqueIndent("U"), QString("Unique2"));
}

TEST(KDIniReads, BrokenListBlocksAreSkipped)
{
  // A has a START but no END before B begins. It reads as empty and must not swallow B's block.
  auto ini = TKDIni::CreateWithString(QString::fromUtf8(
      crlf({"", kMarker, "", "[[A START]]", "a", "", "[[B START]]", "b", "[[B END]]"})));
  EXPECT_EQ(ini->ReadList("A"), QString());
  EXPECT_EQ(ini->ReadList("B"), QString("b"));
}

// ---------------------------------------------------------------------------
// Files

class KDIniFile : public ::testing::Test
{
protected:
  QString path(const char *aName) const { return fDir.filePath(QString::fromLatin1(aName)); }
  // Each test gets a fresh fixture and so a folder of its own, which is removed with its contents
  // afterwards.
  QTemporaryDir fDir;
};

TEST_F(KDIniFile, StoreWithoutUsableFolderKeepsNoFileName)
{
  // The first name has no folder part; the second names a folder that does not exist.
  for (const QString &name : {QString("bare.ini"), path("missing/sub.ini")}) {
    SCOPED_TRACE(name.toStdString());
    auto ini = TKDIni::CreateWithFile(name);
    // The write must not fail for want of a file, and it must not create one either, as the last
    // check of the loop shows.
    ini->WriteString("S", "K", "V");
    EXPECT_TRUE(ini->FileName().isEmpty());
    // GetFile reports the failure as the text "Error", while SaveDataOut below gives an empty
    // string.
    EXPECT_EQ(ini->GetFile(), QString("Error"));
    EXPECT_EQ(ini->SaveDataOut(), QString());
    EXPECT_FALSE(QFile::exists(name));
  }
}

TEST_F(KDIniFile, WritesThroughAndReloads)
{
  // The inner block ends the first store's life, so the second one can have its data only from the
  // file.
  const QString p = path("a.ini");
  {
    auto ini = TKDIni::CreateWithFile(p);
    ini->WriteString("S", "K", "V");
    ini->WriteList("L", "line one\r\nline two");
  }
  EXPECT_EQ(fileBytes(p).toStdString(),
            crlf({"", "[S]", "K=V", "", kMarker, "", "[[L START]]", "line one", "line two", "[[L END]]"}));
  auto again = TKDIni::CreateWithFile(p);
  EXPECT_EQ(again->ReadString("S", "K", ""), QString("V"));
  EXPECT_EQ(again->ReadList("l"), QString("line one\r\nline two"));
}

TEST_F(KDIniFile, AnsiFilesReadAndWriteInWindows1252)
{
  const QString p = path("ansi.ini");
  // An earlier release's file: Windows-1252 bytes, CR LF lines.
  writeBytes(p, QByteArray("\r\n[Kontakt]\r\nName=M\xFCller \x80\r\n\r\n[<<<< LIST SECTION >>>>]\r\n"));
  auto ini = TKDIni::CreateWithFile(p);
  // Byte 0xFC is u umlaut and 0x80 is the euro sign in Windows-1252. In Latin-1, 0x80 would be a
  // control character, so this check tells the two encodings apart.
  EXPECT_EQ(ini->ReadString("kontakt", "name", ""), QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC"));
  ini->WriteString("Kontakt", "Ort", QString::fromUtf8("K\xC3\xB6ln"));
  // Checked as a byte: a write keeps the file in its one-byte encoding as long as every character
  // fits.
  EXPECT_TRUE(fileBytes(p).contains("Ort=K\xF6ln\r\n"));

  // A character the code page cannot hold is not lost.
  ini->WriteString("Kontakt", "Greek", QString::fromUtf8("\xCE\xA9\xCE\xBC"));
  // Greek letters are not in Windows-1252, so the whole file changes to UTF-8 with a byte order
  // mark. Reading it again shows that the older umlaut and euro sign were converted along with it.
  EXPECT_TRUE(fileBytes(p).startsWith("\xEF\xBB\xBF"));
  auto again = TKDIni::CreateWithFile(p);
  EXPECT_EQ(again->ReadString("Kontakt", "Greek", ""), QString::fromUtf8("\xCE\xA9\xCE\xBC"));
  EXPECT_EQ(again->ReadString("Kontakt", "Name", ""), QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC"));
}

TEST_F(KDIniFile, LinkedChildWritesBackIntoParentAndItsFile)
{
  const QString p = path("parent.ini");
  auto parent = TKDIni::CreateWithFile(p);
  parent->WriteString("Top", "x", "1");
  // The list's content is a complete store text with its own section and marker, which is what
  // allows a child store to work on it.
  parent->WriteList("Payload", "\r\n[Inner]\r\nA=1\r\n\r\n[<<<< LIST SECTION >>>>]");
  parent->WriteList("Other", "keep");
  {
    // The child is looked up in any letter case and goes out of scope before the parent is
    // checked.
    auto child = parent->GetLinkedListObj("payload");
    EXPECT_EQ(child->ReadString("Inner", "A", ""), QString("1"));
    child->WriteString("Inner", "B", "2");
    child->WriteList("Deep", "d");
  }
  // The child's own list block now lies inside the parent's Payload block, and the final line
  // break is left off. The parent must still find the end of Payload and the list that follows it.
  EXPECT_EQ(parent->ReadList("Payload").toStdString(),
            std::string("\r\n[Inner]\r\nA=1\r\nB=2\r\n\r\n") + kMarker + "\r\n\r\n[[Deep START]]\r\nd\r\n[[Deep END]]");
  EXPECT_EQ(parent->ReadList("Other"), QString("keep"));
  // Nothing was saved explicitly: the child's writes went through the parent into the file.
  auto reread = TKDIni::CreateWithFile(p);
  auto child = reread->GetLinkedListObj("PAYLOAD");
  EXPECT_EQ(child->ReadString("Inner", "B", ""), QString("2"));
  EXPECT_EQ(child->ReadList("Deep"), QString("d"));
}

TEST_F(KDIniFile, LineBreaksInAValueNeverMakeKeysOrSectionsOfTheirOwn)
{
  const QString p = path("task.ini");
  {
    auto ini = TKDIni::CreateWithFile(p);
    // Every CR and every LF becomes one blank, so a CR LF pair leaves two: the value turns into
    // "Hello  [Task]  Owner=x" on a single line.
    ini->WriteString("Task", "Subject", "Hello\r\n[Task]\r\nOwner=x");
    ini->WriteString("Task", "Body", "one\ntwo\rthree");
    // Names are treated like values, on writing and on reading alike, so the lookup below succeeds
    // with the very names used here.
    ini->WriteString("Task\r\n[Other]", "Key\nOwner", "v");
    // List content is meant to have several lines, so its breaks are kept.
    ini->WriteList("Notes", "kept\r\nas lines");
  }
  auto again = TKDIni::CreateWithFile(p);
  EXPECT_EQ(again->ReadString("Task", "Owner", "none"), QString("none"));
  EXPECT_EQ(again->ReadString("Task", "Subject", ""), QString("Hello  [Task]  Owner=x"));
  EXPECT_EQ(again->ReadString("Task", "Body", ""), QString("one two three"));
  QStringList sections;
  again->ReadAllSections(sections);
  EXPECT_EQ(sections, (QStringList{"Task", "Task  [Other]"}));
  EXPECT_EQ(again->ReadString("Task\r\n[Other]", "Key\nOwner", ""), QString("v"));
  EXPECT_EQ(again->ReadList("Notes"), QString("kept\r\nas lines"));
}

TEST(KDIniLists, AListWrittenReadsBackExactlyWhatWasWritten)
{
  // Apart from the empty one, each start holds a START line for X without an END: plain, in
  // another letter case, or as a content line of Y. Writing X must not take such a line for its
  // own block.
  const struct
  {
    const char *Name;
    std::string Start;
  } starts[] = {
      {"Empty", ""},
      {"UnmatchedStart", crlf({"", kMarker, "", "[[X START]]", "orphan line"})},
      {"UnmatchedStartOtherCase", crlf({"", kMarker, "", "[[x START]]", "", "[[Y START]]", "y", "[[Y END]]"})},
      {"UnmatchedStartInsideAnotherList", crlf({"", kMarker, "", "[[Y START]]", "[[X START]]", "[[Y END]]"})},
  };
  // The last two contents hold lines that look like X's own START and END, and they too must come
  // back unchanged.
  const char *const contents[] = {"data", "two\r\nlines", "[[X START]]\r\ninner", "a\r\n[[X END]]\r\nb"};
  for (const auto &start : starts)
    for (const char *content : contents) {
      SCOPED_TRACE(std::string(start.Name) + " / " + content);
      auto ini = TKDIni::CreateWithString(QString::fromStdString(start.Start));
      // Read beforehand, so one comparison serves all the starts: Y must stay as it was, or stay
      // empty where there is none.
      const QString y = ini->ReadList("Y");
      ini->WriteList("X", content);
      EXPECT_EQ(ini->ReadList("X"), QString(content));
      EXPECT_EQ(ini->ReadList("Y"), y);
      // Built from the text alone, which shows that the list can be recovered without anything the
      // first store remembers.
      auto reloaded = TKDIni::CreateWithString(ini->GetString());
      EXPECT_EQ(reloaded->ReadList("X"), QString(content));
      // Written again, in place.
      ini->WriteList("x", "second");
      EXPECT_EQ(ini->ReadList("X"), QString("second"));
    }
}

// ---------------------------------------------------------------------------
// Scrambled form

TEST(KDIniScrambled, StringRoundTrip)
{
  // Every byte value, line breaks and characters beyond the code page.
  QString plain;
  // Starts at 1, which leaves out the zero character.
  for (int c = 1; c < 256; ++c)
    plain += QChar(c);
  plain += QString::fromUtf8("\r\n\xCE\xA9 \xE2\x82\xAC");
  const QString scrambled = TKDIni::EnCryptIT(plain);
  EXPECT_NE(scrambled, plain);
  // Each scrambled character has to fit in one byte, or the text could not be stored as Latin-1
  // without loss.
  for (const QChar c : scrambled)
    ASSERT_LE(c.unicode(), 0xFF);
  EXPECT_EQ(TKDIni::DeCryptIt(scrambled), plain);
  // A text that is not scrambled comes back unchanged.
  EXPECT_EQ(TKDIni::DeCryptIt(QString("\r\n[S]\r\nK=V\r\n")), QString("\r\n[S]\r\nK=V\r\n"));
  // The mark is always added, so a text that itself begins with it survives.
  EXPECT_EQ(TKDIni::DeCryptIt(TKDIni::EnCryptIT("KDX\r\nrest")), QString("KDX\r\nrest"));
  // Same opening letters without the line break, so both forms of a text resembling the mark are
  // covered.
  EXPECT_EQ(TKDIni::DeCryptIt(TKDIni::EnCryptIT("KDXrest")), QString("KDXrest"));
}

TEST(KDIniScrambled, StoreGivesAndTakesScrambledText)
{
  auto a = TKDIni::CreateWithStringEncrypt(QString());
  a->WriteString("S", "Secret", "value");
  // GetString hands out the scrambled form, although reads and writes on the store use plain text.
  const QString scrambled = a->GetString();
  EXPECT_FALSE(scrambled.contains("Secret"));
  auto b = TKDIni::CreateWithStringEncrypt(scrambled);
  EXPECT_EQ(b->ReadString("S", "Secret", ""), QString("value"));
  QBuffer buf;
  // Loses nothing, because scrambled text has no character above 0xFF.
  buf.setData(scrambled.toLatin1());
  auto c = TKDIni::CreateWithStreamEncrypt(buf);
  EXPECT_EQ(c->ReadString("S", "Secret", ""), QString("value"));
}

TEST_F(KDIniFile, ScrambledFileStaysScrambledAfterDeletes)
{
  const QString p = path("secret.ini");
  {
    auto ini = TKDIni::CreateWithFileEncrypt(p);
    ini->WriteString("S", "Password", "hunter2");
    ini->WriteString("S", "Gone", "x");
    ini->WriteString("T", "Other", "y");
    // Deleting rewrites the file just as writing does. The bytes are checked after each kind of
    // delete, since either could put the plain text on disk.
    ini->DeleteKey("S", "Gone");
    EXPECT_FALSE(fileBytes(p).contains("hunter2"));
    ini->DeleteSection("T");
    EXPECT_FALSE(fileBytes(p).contains("hunter2"));
  }
  // Opened afresh, to show that the deletes reached the file and the remaining key can still be
  // read.
  auto ini = TKDIni::CreateWithFileEncrypt(p);
  EXPECT_EQ(ini->ReadString("S", "Password", ""), QString("hunter2"));
  EXPECT_EQ(ini->ReadString("S", "Gone", "none"), QString("none"));
  EXPECT_FALSE(ini->VerifySectionExists("T"));
}

TEST_F(KDIniFile, ScrambledStoreLoadsPlainFileUnchanged)
{
  const QString p = path("plain.ini");
  // Written without scrambling. The store accepts such a file as it stands, and its first write
  // turns it into the scrambled form.
  writeBytes(p, QByteArray(crlf({"", "[S]", "K=V", "", kMarker}).c_str()));
  auto ini = TKDIni::CreateWithFileEncrypt(p);
  EXPECT_EQ(ini->ReadString("S", "K", ""), QString("V"));
  ini->WriteString("S", "K", "W");
  EXPECT_FALSE(fileBytes(p).contains("K=W"));
  EXPECT_EQ(TKDIni::CreateWithFileEncrypt(p)->ReadString("S", "K", ""), QString("W"));
}

// ---------------------------------------------------------------------------
// Merging

struct MergeCase
{
  int ListFlag;
  // A, B and C are the expected contents of lists A, N2 and C after the merge; a null B means that
  // N2 must not have arrived.
  const char *A;
  const char *B;
  const char *C;
};

// Incoming keys win under every flag, and keys found only here stay. For lists, -1 copies none, 1
// replaces those with the same name, 2 puts the incoming text before the present one and 3 puts it
// after, joined by a line break.
TEST(KDIniMerge, KeysAlwaysAndListsByFlag)
{
  // Here: lists A and C; ini: lists N1, A, N2 (in that order) and C.
  const MergeCase cases[] = {
      {-1, "mine", nullptr, "mineC"},
      {0, "mine", nullptr, "mineC"}, // ends at A: N1 copied, N2 not
      {1, "theirs", "n2", "theirsC"},
      {2, "theirs\r\nmine", "n2", "theirsC\r\nmineC"},
      {3, "mine\r\ntheirs", "n2", "mineC\r\ntheirsC"},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.ListFlag);
    auto here = TKDIni::CreateWithString(QString());
    here->WriteString("S", "k", "old");
    here->WriteString("S", "mineOnly", "1");
    here->WriteList("A", "mine");
    here->WriteList("C", "mineC");
    auto ini = TKDIni::CreateWithString(QString());
    // Written in the other letter case, so the merge has to update S/k and not add a second key.
    ini->WriteString("s", "K", "new");
    // A key without a value must arrive as the bare line "bare", in a section the merge has to
    // create.
    ini->WriteString("T", "bare", "");
    // The order matters for flag 0: N1 comes before the shared list A and is copied, N2 comes
    // after it and is not.
    ini->WriteList("N1", "n1");
    ini->WriteList("a", "theirs");
    ini->WriteList("N2", "n2");
    ini->WriteList("C", "theirsC");

    here->MergeIn_Inifile(*ini, c.ListFlag);

    EXPECT_EQ(here->ReadString("S", "k", ""), QString("new"));
    EXPECT_EQ(here->ReadString("S", "mineOnly", ""), QString("1"));
    QStringList t;
    here->ReadAllSection("T", t);
    EXPECT_EQ(t, QStringList({"bare"}));
    EXPECT_EQ(here->ReadList("A"), QString(c.A));
    EXPECT_EQ(here->ReadList("C"), QString(c.C));
    EXPECT_EQ(here->ReadList("N1"), c.ListFlag == -1 ? QString() : QString("n1"));
    EXPECT_EQ(here->ReadList("N2"), QString(c.B ? c.B : ""));
  }
}

TEST(KDIniHelperTest, SectionsPathsAndLists)
{
  EXPECT_EQ(TKDIniHelper::MakeSection("X"), QString("[X]"));
  // Known names are accepted in either case and the path ends with a slash. An unknown name gives
  // an empty string, not a lone slash.
  EXPECT_TRUE(TKDIniHelper::GetDefinedPaths("windir").endsWith('/'));
  EXPECT_TRUE(TKDIniHelper::GetDefinedPaths("SYSDIR").endsWith('/'));
  EXPECT_EQ(TKDIniHelper::GetDefinedPaths("unknown"), QString());
  // An entry made up of just a line break counts as empty, like the one with no characters.
  QStringList l{"a", "", "\r\n", "b"};
  TKDIniHelper::RemoveEmptyStringsFromStringlist(l);
  EXPECT_EQ(l, QStringList({"a", "b"}));
  EXPECT_TRUE(TKDIniHelper::GetQVDir().endsWith('/'));
}

TEST(KDIniHelperTest, RegistryValuesByFullPath)
{
  // The current-user hive is shared by the process. An in-memory one takes its place so that the
  // user's real settings are neither read nor changed.
  const auto saved = QVRegistryHives::CurrentUser();
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  {
    TQVRegistry reg;
    // The hive is new and empty, so the key has to be created by this call.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Vezmund\\Paths", true));
    reg.WriteString("path", "/opt/qv");
    // A value with an empty name is the key's default value, which the rows below reach in several
    // ways.
    reg.WriteString("", "fallback");
    reg.WriteString("empty", "");
  }
  struct Row
  {
    const char *Path;
    const char *Expected;
  };
  // The part after the last backslash names the value. "Default", no name at all, and a value that
  // is present but empty all lead to the key's default value. A missing key or another root gives
  // an empty string, with no fallback.
  for (const Row &r : {Row{"HKEY_CURRENT_USER\\Software\\Vezmund\\Paths\\path", "/opt/qv"},
                       Row{"hkey_current_user\\software\\vezmund\\paths\\PATH", "/opt/qv"},
                       Row{"HKEY_CURRENT_USER\\Software\\Vezmund\\Paths\\Default", "fallback"},
                       Row{"HKEY_CURRENT_USER\\Software\\Vezmund\\Paths\\", "fallback"},
                       Row{"HKEY_CURRENT_USER\\Software\\Vezmund\\Paths\\empty", "fallback"},
                       Row{"HKEY_CURRENT_USER\\Software\\Vezmund\\Missing\\path", ""},
                       Row{"HKEY_CLASSES_ROOT\\Software\\Vezmund\\Paths\\path", ""},
                       Row{"HKEY_CURRENT_USER\\path", ""}}) {
    SCOPED_TRACE(r.Path);
    EXPECT_EQ(TKDIniHelper::GetRegValue(r.Path), QString(r.Expected));
  }
  // A full registry path is accepted in place of a short name, and the stored /opt/qv gains its
  // closing slash.
  EXPECT_EQ(TKDIniHelper::GetDefinedPaths("HKEY_CURRENT_USER\\Software\\Vezmund\\Paths\\path"),
            QString("/opt/qv/"));
  QVRegistryHives::SetCurrentUser(saved);
}

} // namespace
