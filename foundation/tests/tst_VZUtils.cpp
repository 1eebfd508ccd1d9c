/*
 * Checks two containers of parallel string lists: TDblStrList, which pairs two lists by row, and
 * TVarList, which has a chosen number of columns. The file tests write bytes to a temporary
 * folder, load them and compare both lists, or save and inspect the bytes. The other tests edit
 * small lists in memory and check that strings and attached objects move together. Rows count from
 * 0 in both classes, but TDblStrList numbers its lists 1 and 2 while TVarList numbers its columns
 * from 0.
 */
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives empty bytes, so a comparison with expected content fails
// instead of stopping the test.
QByteArray readBytes(const QString &aPath)
{
  QFile f(aPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file closes when the helper returns, so the bytes are flushed before a test loads them.
void writeBytes(const QString &aPath, const QByteArray &aBytes)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
}

QStringList list(std::initializer_list<const char *> aItems)
{
  QStringList out;
  for (const char *s : aItems)
    out << QString::fromUtf8(s);
  return out;
}

// ---------------------------------------------------------------------------
// TDblStrList file form

class DblStrListFile : public ::testing::Test
{
protected:
  QTemporaryDir fDir;
  QString path(const char *aName) const { return fDir.filePath(QString::fromLatin1(aName)); }
};

struct LoadCase
{
  const char *Name;
  QByteArray Bytes;
  bool Ok;
  QStringList L1;
  QStringList L2;
};

TEST_F(DblStrListFile, LoadReadsNamesBeforeAndValuesAfterTheSeparator)
{
  // The letter e is written as \x65 because a plain e after \xdf is a hex digit and would join
  // that escape. The byte order mark decides the decoding: with it the bytes are UTF-8, without it
  // Windows-1252, where 0x80 is the euro sign. Only the first line that is exactly |##| separates;
  // "|##| " with a trailing blank does not.
  const LoadCase cases[] = {
      {"UnequalLengths", "a\r\nb\r\n|##|\r\n1\r\n", true, list({"a", "b"}), list({"1"})},
      {"UnixLineEnds", "a\nb\n|##|\n1\n2", true, list({"a", "b"}), list({"1", "2"})},
      {"OnlySeparator", "|##|\r\n", true, {}, {}},
      {"LaterSeparatorIsAValue", "a\r\n|##|\r\n|##|\r\n", true, list({"a"}), list({"|##|"})},
      {"EmptyLinesKept", "\r\na\r\n|##|\r\n\r\n", true, list({"", "a"}), list({""})},
      {"NoSeparator", "a\r\nb\r\n", false, {}, {}},
      {"SeparatorNotAlone", "a\r\n|##| \r\n1\r\n", false, {}, {}},
      {"EmptyFile", "", false, {}, {}},
      {"Windows1252", "Gr\xfc\xdf\x65\r\n|##|\r\n\x80 5\r\n", true, list({"Grüße"}), list({"€ 5"})},
      {"Utf8WithMark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\x65\r\n|##|\r\n\xE6\x97\xA5\r\n", true, list({"Grüße"}),
       list({"日"})},
  };
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.Name);
    writeBytes(path("in.qit"), c.Bytes);
    TDblStrList l;
    // The old pair must be gone after each load, including those that return false.
    l.Add(QStringLiteral("stale"), QStringLiteral("stale"));
    EXPECT_EQ(l.LoadFromFile(path("in.qit")), c.Ok);
    EXPECT_EQ(l.L1, c.L1);
    EXPECT_EQ(l.L2, c.L2);
  }
}

TEST_F(DblStrListFile, MissingFileLoadsAsTwoEmptyLists)
{
  TDblStrList l;
  l.Add(QStringLiteral("a"), QStringLiteral("b"));
  EXPECT_FALSE(l.LoadFromFile(path("none.qit")));
  EXPECT_EQ(l.Count(), 0);
  EXPECT_TRUE(l.L2.isEmpty());
}

TEST_F(DblStrListFile, SaveWritesWindows1252LinesEndedByCrLf)
{
  TDblStrList l;
  l.Add(QStringLiteral("First Name"), QStringLiteral("2"));
  l.Add(QStringLiteral("Straße"), QStringLiteral("€"));
  ASSERT_TRUE(l.SaveToFile(path("out.qit")));
  EXPECT_EQ(readBytes(path("out.qit")), QByteArray("First Name\r\nStra\xdf\x65\r\n|##|\r\n2\r\n\x80\r\n"));

  TDblStrList back;
  ASSERT_TRUE(back.LoadFromFile(path("out.qit")));
  EXPECT_EQ(back.L1, l.L1);
  EXPECT_EQ(back.L2, l.L2);
}

TEST_F(DblStrListFile, TextOutsideWindows1252SurvivesTheRoundTrip)
{
  TDblStrList l;
  l.Add(QStringLiteral("名前"), QStringLiteral("Zoë"));
  ASSERT_TRUE(l.SaveToFile(path("out.qit")));
  // The Japanese name has no Windows-1252 form, so the whole file is saved as UTF-8 behind a mark.
  // The mark is what lets the load below choose the right decoding.
  EXPECT_TRUE(readBytes(path("out.qit")).startsWith("\xEF\xBB\xBF"));
  TDblStrList back;
  ASSERT_TRUE(back.LoadFromFile(path("out.qit")));
  EXPECT_EQ(back.L1, l.L1);
  EXPECT_EQ(back.L2, l.L2);
}

TEST_F(DblStrListFile, SaveIntoAMissingFolderFails)
{
  TDblStrList l;
  l.Add(QStringLiteral("a"), QStringLiteral("b"));
  EXPECT_FALSE(l.SaveToFile(path("no/such/folder/out.qit")));
}

// ---------------------------------------------------------------------------
// TDblStrList look-ups and editing

TDblStrList sample()
{
  // Rows 0 and 2 have names that differ only in case, so a lookup that ignores case has two
  // candidates and must settle on one.
  TDblStrList l;
  l.Add(QStringLiteral("Home"), QStringLiteral("555-1"));
  l.Add(QStringLiteral("Office"), QStringLiteral("555-2"));
  l.Add(QStringLiteral("HOME"), QStringLiteral("555-3"));
  return l;
}

TEST(DblStrList, LookupsIgnoreCaseAndFindTheFirstPair)
{
  const TDblStrList l = sample();
  EXPECT_EQ(l.LinkedItem(QStringLiteral("home")), QStringLiteral("555-1"));
  EXPECT_EQ(l.LinkedItem(QStringLiteral("OFFICE")), QStringLiteral("555-2"));
  EXPECT_EQ(l.LinkedItem(QStringLiteral("Fax")), QString());
  EXPECT_EQ(l.LinkedItemRev(QStringLiteral("555-3")), QStringLiteral("HOME"));
  EXPECT_EQ(l.LinkedItemRev(QStringLiteral("none")), QString());

  EXPECT_EQ(l.IndexOf(1, QStringLiteral("office")), 1);
  EXPECT_EQ(l.IndexOf(0, QStringLiteral("office")), 1); // any id but 2 is the first list
  EXPECT_EQ(l.IndexOf(2, QStringLiteral("office")), -1);
  EXPECT_EQ(l.IndexOf(2, QStringLiteral("555-2")), 1);
  // Both texts must match in the same row. Row 0 matches "home" but holds 555-1, so the search
  // goes on to row 2. The next check fails because 555-2 belongs to "Office".
  EXPECT_EQ(l.IndexOfSet(QStringLiteral("home"), QStringLiteral("555-3")), 2);
  EXPECT_EQ(l.IndexOfSet(QStringLiteral("home"), QStringLiteral("555-2")), -1);
}

TEST(DblStrList, LinkedValueOfANameWithoutValueIsEmpty)
{
  TDblStrList l;
  l.L1 << QStringLiteral("a") << QStringLiteral("b");
  l.L2 << QStringLiteral("1");
  EXPECT_EQ(l.LinkedItem(QStringLiteral("b")), QString());
  // Row 1 has no entry in L2 at all, and a missing entry does not count as equal to an empty
  // string.
  EXPECT_EQ(l.IndexOfSet(QStringLiteral("b"), QString()), -1);
}

TEST(DblStrList, ObjectsStayWithTheirEntries)
{
  int a = 0, b = 0, c = 0, d = 0;
  TDblStrList l;
  l.AddObject(QStringLiteral("x"), QStringLiteral("1"), &a, &b);
  l.AddObject(QStringLiteral("y"), QStringLiteral("2"), &c, &d);
  // Inserting at row 0 moves "x" to row 1 and "y" to row 2, and their objects must move along. The
  // new row has none, so its object reads as null.
  l.Insert(0, QStringLiteral("w"), QStringLiteral("0"));
  EXPECT_EQ(l.LinkedObject(&c), &d);
  EXPECT_EQ(l.LinkedObjectRev(&b), &a);
  EXPECT_EQ(l.IndexOfObject(1, &c), 2);
  EXPECT_EQ(l.IndexOfObject(2, &d), 2);
  EXPECT_EQ(l.GetObject(1, 0), nullptr);

  l.Delete(1);
  EXPECT_EQ(l.IndexOfObject(1, &a), -1);
  EXPECT_EQ(l.LinkedObject(&a), nullptr);
  EXPECT_EQ(l.LinkedObject(&c), &d);
  EXPECT_EQ(l.GetItem(1, 1), QStringLiteral("y"));

  // Entries appended straight to the lists carry no object and do not
  // shift the ones that do.
  l.L1 << QStringLiteral("z");
  l.L2 << QStringLiteral("3");
  // Only the second list's object is set in row 2; the first list's stays null, which the checks
  // below rely on.
  l.SetObject(2, 2, &b);
  EXPECT_EQ(l.GetObject(2, 2), &b);
  EXPECT_EQ(l.GetObject(1, 2), nullptr);
  EXPECT_EQ(l.LinkedObject(&c), &d);

  TDblStrList copy;
  copy.Assign(l);
  EXPECT_EQ(copy.L1, l.L1);
  // Null here does not mean that b is absent: it sits in row 2, as the next check shows, but its
  // partner in the first list is null.
  EXPECT_EQ(copy.LinkedObjectRev(&b), nullptr);
  EXPECT_EQ(copy.IndexOfObject(2, &b), 2);
}

TEST(DblStrList, BadIndexesAreIgnored)
{
  struct Case
  {
    const char *Name;
    std::function<void(TDblStrList &)> Act;
  };
  // The sample has rows 0 to 2, so 3 is the first bad row for deleting and setting. Inserting at 3
  // would append, which makes 4 the first bad position there.
  const Case cases[] = {
      {"DeleteNegative", [](TDblStrList &l) { l.Delete(-1); }},
      {"DeletePastEnd", [](TDblStrList &l) { l.Delete(3); }},
      {"InsertPastEnd", [](TDblStrList &l) { l.Insert(4, QStringLiteral("q"), QStringLiteral("q")); }},
      {"InsertNegative", [](TDblStrList &l) { l.Insert(-1, QStringLiteral("q"), QStringLiteral("q")); }},
      {"SetItemPastEnd", [](TDblStrList &l) { l.SetItem(2, 3, QStringLiteral("q")); }},
      {"SetObjectNegative", [](TDblStrList &l) { l.SetObject(1, -1, &l); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TDblStrList l = sample();
    c.Act(l);
    EXPECT_EQ(l.L1, sample().L1);
    EXPECT_EQ(l.L2, sample().L2);
  }
  const TDblStrList l = sample();
  EXPECT_EQ(l.GetItem(1, 3), QString());
  EXPECT_EQ(l.GetItem(2, -1), QString());
  EXPECT_EQ(l.GetObject(2, 7), nullptr);
}

TEST(DblStrList, EditingKeepsTheListsInStep)
{
  // After the insert and the delete the names are Office, HOME, Fax. Row 0 then gets the value
  // 555-9 and row 1 the name Cell, which leaves 555-3 beside Cell.
  TDblStrList l = sample();
  l.Insert(3, QStringLiteral("Fax"), QStringLiteral("555-4")); // at the end is allowed
  l.Delete(0);
  l.SetItem(2, 0, QStringLiteral("555-9"));
  l.SetItem(1, 1, QStringLiteral("Cell"));
  EXPECT_EQ(l.L1, list({"Office", "Cell", "Fax"}));
  EXPECT_EQ(l.L2, list({"555-9", "555-3", "555-4"}));
  EXPECT_EQ(l.Count(), 3);
  // Every line ends in CR LF, the last one included, while an empty list gives an empty text.
  EXPECT_EQ(l.Text(1), QStringLiteral("Office\r\nCell\r\nFax\r\n"));
  EXPECT_EQ(l.Text(2), QStringLiteral("555-9\r\n555-3\r\n555-4\r\n"));
  EXPECT_EQ(l.Add(QStringLiteral("x"), QStringLiteral("y")), 3);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(2), QString());
}

// ---------------------------------------------------------------------------
// TVarList

TEST(VarList, AddFillsEveryColumnOfTheRow)
{
  TVarList v(3);
  EXPECT_EQ(v.Add(list({"1", "Ann", "x"})), 0);
  EXPECT_EQ(v.Add(list({"2"})), 1);                       // missing values are empty
  EXPECT_EQ(v.Add(list({"3", "Cy", "z", "extra"})), 2);   // beyond the last column ignored
  EXPECT_EQ(v.Count(), 3);
  EXPECT_EQ(v.GetLItem(0), list({"1", "2", "3"}));
  EXPECT_EQ(v.GetLItem(1), list({"Ann", "", "Cy"}));
  EXPECT_EQ(v.GetLItem(2), list({"x", "", "z"}));
  EXPECT_TRUE(v.GetLItem(3).isEmpty());

  // An empty list adds no row and gives -1; the next call returns 3, the row after the three
  // already there.
  EXPECT_EQ(v.AddStrList({}), -1);
  int o = 0;
  EXPECT_EQ(v.AddStrList(list({"4", "Di"}), {&o, nullptr}), 3);
  EXPECT_EQ(v.GetObjects(0, 3), &o);
  EXPECT_EQ(v.GetItem(2, 3), QString());

  TVarList none(0);
  // With no columns there is nowhere to keep a row, so adding reports -1 and the count stays 0.
  EXPECT_EQ(none.Add(list({"a"})), -1);
  EXPECT_EQ(none.Count(), 0);
}

TEST(VarList, RowOperationsWorkOnEveryColumn)
{
  TVarList v(2);
  int a = 0, b = 0;
  v.AddObject(list({"k1", "one"}), {&a, &b});
  v.Add(list({"k2", "two"}));
  // Inserting at row 0 pushes "k1" to row 1, and its objects go with it in both columns.
  v.InsertItem(list({"k0", "zero"}), 0);
  EXPECT_EQ(v.GetLItem(0), list({"k0", "k1", "k2"}));
  EXPECT_EQ(v.GetObjects(1, 1), &b);

  v.ExchangeItem(0, 2);
  EXPECT_EQ(v.GetLItem(0), list({"k2", "k1", "k0"}));
  EXPECT_EQ(v.GetLItem(1), list({"two", "one", "zero"}));

  // Row 1 is "k1", the only row with objects. "k0" moves up into its place, so the object read
  // there must be null.
  v.Delete(1);
  EXPECT_EQ(v.GetLItem(1), list({"two", "zero"}));
  EXPECT_EQ(v.GetObjects(0, 1), nullptr);

  // Bad rows change nothing.
  v.Delete(5);
  v.ExchangeItem(0, 2);
  v.InsertItem(list({"q", "q"}), 3);
  EXPECT_EQ(v.GetLItem(0), list({"k2", "k0"}));
  EXPECT_EQ(v.GetLItem(1), list({"two", "zero"}));

  TVarList copy(5);
  copy.Assign(v);
  // Assign takes over the column count of its source, so five columns become two. The copy is
  // independent: clearing the source empties its rows but not its columns, and the copy keeps both
  // rows.
  EXPECT_EQ(copy.NumOfLists(), 2);
  EXPECT_EQ(copy.GetLItem(1), v.GetLItem(1));
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.NumOfLists(), 2);
  EXPECT_EQ(copy.Count(), 2);
}

TEST(VarList, BadCellsReadEmptyAndIgnoreWrites)
{
  TVarList v(2);
  v.Add(list({"a", "b"}));
  // Each pair is a column, then a row. With two columns and one row, the pairs step just outside
  // each end: columns -1 and 2, rows -1 and 1.
  const int cells[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 1}};
  int o = 0;
  for (const auto &c : cells) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1]);
    v.SetItem(c[0], c[1], QStringLiteral("x"));
    v.SetObjects(c[0], c[1], &o);
    EXPECT_EQ(v.GetItem(c[0], c[1]), QString());
    EXPECT_EQ(v.GetObjects(c[0], c[1]), nullptr);
  }
  EXPECT_EQ(v.GetLItem(0), list({"a"}));
  EXPECT_EQ(v.GetLItem(1), list({"b"}));
  // A write to a valid cell still works, so the ignored writes above were turned down for their
  // position.
  v.SetItem(1, 0, QStringLiteral("B"));
  EXPECT_EQ(v.GetItem(1, 0), QStringLiteral("B"));
}

} // namespace
