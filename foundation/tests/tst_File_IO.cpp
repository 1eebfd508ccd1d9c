/*
 * Checks the file helpers against real files: choosing free names, reading time stamp and size,
 * listing and deleting folders, and reading the first line of a text file. Each test builds the
 * files it needs in a temporary folder, calls a helper and compares the result with full paths
 * below that folder. Several tests go on from the state left by their earlier steps, so the order
 * of the lines inside a test matters.
 */
#include "File_IO.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// GoogleTest makes a new fixture object for each test, so each starts with an empty folder, which
// is removed with the object.
class FileIO : public ::testing::Test
{
protected:
  QTemporaryDir fTmp;

  QString dir() const { return fTmp.path(); }
  // The name is appended unchanged, so at("vzstuff/") keeps its last slash, as the folder name
  // tests need.
  QString at(const QString &aName) const { return fTmp.path() + QLatin1Char('/') + aName; }
  QString at(const char *aName) const { return at(QString::fromUtf8(aName)); }

  // Replaces a file that already exists. A failed ASSERT leaves only this helper; the test itself
  // goes on, with the failure recorded.
  void write(const QString &aPath, const QByteArray &aBytes) const
  {
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << aPath.toStdString();
    f.write(aBytes);
  }
  void mkdir(const QString &aPath) const { ASSERT_TRUE(QDir().mkpath(aPath)); }
};

// ---------------------------------------------------------------------------
// Unique names

TEST_F(FileIO, UniqueFileNameCountsUpWhileTheNameIsTaken)
{
  EXPECT_EQ(GetUniqueFileName(dir()), at("vzstuff.tmp"));
  EXPECT_EQ(GetUniqueFileName(dir() + QLatin1Char('/')), at("vzstuff.tmp"));
  write(at("vzstuff.tmp"), "x");
  EXPECT_EQ(GetUniqueFileName(dir()), at("vzstuff1.tmp"));
  write(at("vzstuff1.tmp"), "x");
  // A dangling link is taken too: writing through it would land elsewhere.
  ASSERT_TRUE(QFile::link(at("nowhere"), at("vzstuff2.tmp")));
  // Qt's exists() follows links and reports false for a dangling one, so a check by exists() alone
  // would wrongly offer vzstuff2.tmp here.
  EXPECT_EQ(GetUniqueFileName(dir()), at("vzstuff3.tmp"));

  struct Case
  {
    const char *Prefix, *Ext, *Expected;
  };
  // The dot before the extension is optional. Empty texts stand for "vzstuff" and "tmp", and as
  // the plain name, 1 and 2 are taken by now, the answer is 3.
  const Case cases[] = {{"report", "txt", "report.txt"},
                        {"report", ".txt", "report.txt"},
                        {"", "", "vzstuff3.tmp"},
                        {"a b", ".eml", "a b.eml"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Prefix) + "|" + c.Ext);
    EXPECT_EQ(GetUniqueFileName(dir(), QString::fromUtf8(c.Prefix), QString::fromUtf8(c.Ext)), at(c.Expected));
  }
}

TEST_F(FileIO, UniqueFolderNameEndsWithSeparatorAndSkipsAnyTakenName)
{
  EXPECT_EQ(GetUniqueFolderName(dir()), at("vzstuff/"));
  mkdir(at("vzstuff"));
  write(at("vzstuff1"), "a file blocks the name as well");
  EXPECT_EQ(GetUniqueFolderName(dir()), at("vzstuff2/"));
  EXPECT_EQ(GetUniqueFolderName(dir() + QLatin1Char('/'), QStringLiteral("Remote")), at("Remote/"));
  EXPECT_FALSE(QFileInfo::exists(at("Remote"))); // only the name is chosen
}

// ---------------------------------------------------------------------------
// Time stamp and size

TEST_F(FileIO, FileDateAndSizeOfTheFirstMatch)
{
  const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 14, 15));
  // The two files differ in length, 5 and 2 bytes, so the size shows which one was matched. b.txt
  // is written first, so the order of creation cannot pass for the order of names.
  write(at("b.txt"), "hello");
  write(at("a.txt"), "hi");
  for (const char *name : {"a.txt", "b.txt"}) {
    QFile f(at(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
  }

  TDateTime date = 0;
  qint64 size = 0;
  ASSERT_TRUE(GetFileDateAndSize(at("b.txt"), date, size));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(QVDateTime::ToQDateTime(date), stamp);

  ASSERT_TRUE(GetFileDateAndSize(at("*.txt"), date, size));
  EXPECT_EQ(size, 2); // a.txt comes first
  ASSERT_TRUE(GetFileDateAndSize(at("?.txt"), date, size));
  EXPECT_EQ(size, 2);

  // The 7s are markers: a call that fails must leave both results untouched.
  date = 7;
  size = 7;
  EXPECT_FALSE(GetFileDateAndSize(at("c.txt"), date, size));
  EXPECT_FALSE(GetFileDateAndSize(at("*.doc"), date, size));
  EXPECT_FALSE(GetFileDateAndSize(at("none/*.txt"), date, size));
  EXPECT_EQ(date, 7);
  EXPECT_EQ(size, 7);
}

// ---------------------------------------------------------------------------
// Folder entries and deleting

TEST_F(FileIO, FolderEntriesListFilesAndFoldersWithTheirPath)
{
  const QString f = at("docs");
  mkdir(f + QStringLiteral("/sub"));
  write(f + QStringLiteral("/b.doc"), "x");
  write(f + QStringLiteral("/.hidden"), "x");
  // Entries come in the order of their names, with files and folders mixed and hidden files
  // included.
  const QStringList expected{f + QStringLiteral("/.hidden"), f + QStringLiteral("/b.doc"),
                             f + QStringLiteral("/sub")};
  EXPECT_EQ(GetFolderEntries(f), expected);
  EXPECT_EQ(GetFolderEntries(f + QLatin1Char('/')), expected);
  EXPECT_TRUE(GetFolderEntries(at("missing")).isEmpty());
  // An empty folder gives an empty list, so "." and ".." are not reported.
  EXPECT_TRUE(GetFolderEntries(f + QStringLiteral("/sub")).isEmpty());
}

TEST_F(FileIO, DeleteFolderRemovesFilesButNeverSubFolders)
{
  const QString f = at("work");
  mkdir(f + QStringLiteral("/keep"));
  write(f + QStringLiteral("/keep/inner.txt"), "x");
  write(f + QStringLiteral("/a.txt"), "x");
  write(f + QStringLiteral("/.b"), "x");
  // False does not mean that nothing happened: a.txt and .b are gone, while the sub-folder and its
  // contents remain.
  EXPECT_FALSE(DeleteFolder(f)); // the sub-folder keeps it
  EXPECT_EQ(GetFolderEntries(f), QStringList{f + QStringLiteral("/keep")});
  EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral("/keep/inner.txt")));
}

TEST_F(FileIO, DeleteFolderRemovesAFolderOfFilesAndLinksOnly)
{
  const QString outside = at("outside.txt");
  write(outside, "precious");
  mkdir(at("elsewhere"));
  write(at("elsewhere/data.txt"), "precious");

  const QString f = at("work");
  mkdir(f);
  write(f + QStringLiteral("/a.txt"), "x");
  ASSERT_TRUE(QFile::link(outside, f + QStringLiteral("/link.txt")));
  // A link to a folder has to be removed as a link. Following it would delete data.txt in the
  // other folder, and treating it as a sub-folder would keep the work folder alive.
  ASSERT_TRUE(QFile::link(at("elsewhere"), f + QStringLiteral("/linkdir")));
  ASSERT_TRUE(QFile::link(at("gone"), f + QStringLiteral("/dangling")));

  EXPECT_TRUE(DeleteFolder(f + QLatin1Char('/')));
  EXPECT_FALSE(QFileInfo::exists(f));
  EXPECT_TRUE(QFileInfo::exists(outside));
  EXPECT_TRUE(QFileInfo::exists(at("elsewhere/data.txt")));

  EXPECT_TRUE(DeleteFolder(at("never-there"))); // nothing to do
}

// ---------------------------------------------------------------------------
// First line

TEST_F(FileIO, FirstLineOfATextFile)
{
  struct Case
  {
    const char *Name;
    QByteArray Bytes;
    QString Expected;
  };
  // In Windows-1252 the byte E9 is é and 80 is the euro sign. The UTF-16 row holds zero bytes, so
  // its length is given: 2 for the mark and 10 for five characters. Its literal is split because
  // the "a" would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"CrLf", "Name,City\r\nAnn,Oslo\r\n", QStringLiteral("Name,City")},
      {"Lf", "Name,City\nAnn", QStringLiteral("Name,City")},
      {"LoneCr", "Name\rAnn", QStringLiteral("Name")},
      {"NoLineBreak", "only", QStringLiteral("only")},
      {"EmptyFirstLine", "\r\nsecond", QString()},
      {"Empty", "", QString()},
      {"Windows1252", "\xe9t\xe9 \x80\r\n", QString::fromUtf8("été €")},
      {"Utf8Mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\nx", QString::fromUtf8("été")},
      {"Utf16Mark", QByteArray("\xFF\xFE" "a\0b\0\r\0\n\0c\0", 12), QStringLiteral("ab")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    write(at("f.csv"), c.Bytes);
    EXPECT_EQ(ReadFirstLineOfFile(at("f.csv")), c.Expected);
  }
  EXPECT_EQ(ReadFirstLineOfFile(at("missing.csv")), QString());
}

TEST_F(FileIO, FirstLineLongerThanOneReadComesWhole)
{
  // The line has 307200 characters of one byte each, so the size of the text must equal the size
  // of the bytes. Comparing sizes keeps a failure message short.
  const QByteArray line(300 * 1024, 'x');
  write(at("big.csv"), line + "\r\nnext");
  EXPECT_EQ(ReadFirstLineOfFile(at("big.csv")).size(), line.size());
  // The same line without a break: here the end of the file has to end it.
  write(at("big.csv"), line);
  EXPECT_EQ(ReadFirstLineOfFile(at("big.csv")).size(), line.size());
}

} // namespace
