/*
 * Checks the log viewer from file to screen. The helpers build a log text with stamp, entry and
 * sampleLog, write it with writeText, and read the shown tables back with titles and column. The
 * fixture keeps the files in a temporary directory and collects error messages in fShown, so an
 * expected failure opens no box. The last two tests go without the fixture: one checks the sort
 * keys directly, the other the way of a message from TWinUtils to the message box.
 */
#include "LogViewer.h"
#include "LogFile.h"
#include "QVLogs.h"
#include "QVUITestSupport.h"
#include "QVWindows.h"
#include "VZLogReader.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QAction>
#include <QTest>

namespace {

// Stands between the fields of one entry; a field that contains it is read as two.
const QChar kSep(15);

// Gives a time as the system's short format writes it, so the text varies with the locale:
// stamp(9, 14) is 9 March 2026, 14:05. Expected values must come from here as well and not be
// typed out.
QString stamp(int aDay, int aHour)
{
  const QLocale l = QLocale::system();
  return l.toString(QDate(2026, 3, aDay), QLocale::ShortFormat) + QLatin1Char(' ') +
         l.toString(QTime(aHour, 5), QLocale::ShortFormat);
}

QString entry(const QStringList &aFields)
{
  return aFields.join(kSep);
}

void writeText(const QString &aPath, const QByteArray &aBytes)
{
  // ASSERT_TRUE needs a void function, and a failure returns from this helper only; the calling
  // test goes on.
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
}

// A log of two groups as the programs write it; the security group has an
// entry whose field held the separator, one field more than titles.
QString sampleLog()
{
  QStringList lines{"", "[FIELD DESCRIPTIONS SQL]", "Date/Time", "SQL Statement", "SQL Error Message", "",
                    "[LOG GROUPS]", "SQL", "Security", "", "[FIELD DATA SQL]"};
  lines << entry({stamp(9, 14), "UPDATE QV_NAME SET NA_FIRST = 'Anna' WHERE NA_KEY = 17",
                  "database is locked"});
  // The days run 9, 10, 2, so file order differs from time order and sorting has something to
  // change.
  lines << entry({stamp(10, 9), "SELECT * FROM QV_PHONE", "no such table: QV_PHONE"});
  lines << entry({stamp(2, 23), "DELETE FROM QV_GROUPS WHERE GR_KEY = 3", "FOREIGN KEY constraint failed"});
  lines << "" << "[FIELD DESCRIPTIONS Security]"
        << "Date/Time" << "Database Name" << "Distinguished Name" << "QV Item" << "QV Table" << "Requested"
        << "Existing Rights" << ""
        << "[FIELD DATA Security]"
        << entry({stamp(9, 8), "Sales", "cn=anna,dc=example", "10", "QV_NAME", "Write", "1"})
        << entry({stamp(9, 8), "Sales", "cn=bob,dc=example", "-1", "QV_NAME", "Delete", "3"})
        << entry({stamp(9, 8), "Sales", "cn=carl,dc=example", "9", "QV_NAME", "Read", "0", "extra"})
        << "" << "[<<<< LIST SECTION >>>>]";
  return lines.join("\r\n") + "\r\n";
}

QStringList column(QTableView *aView, int aColumn)
{
  QStringList out;
  // Rows are read through the view's model, so they come in the order the view shows after a sort.
  for (int r = 0; r < aView->model()->rowCount(); ++r)
    out << aView->model()->index(r, aColumn).data().toString();
  return out;
}

QStringList titles(QTableView *aView)
{
  QStringList out;
  for (int c = 0; c < aView->model()->columnCount(); ++c)
    out << aView->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

class LogViewerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    fFile = fDir.filePath("SQL.vzl");
    TWinUtils::SetMessageHandler([this](const QString &aText) { fShown << aText; });
  }
  // The handler is shared by the program and holds this fixture's address, so it has to go before
  // the fixture does.
  void TearDown() override { TWinUtils::SetMessageHandler({}); }

  QTemporaryDir fDir;
  QString fFile;
  QStringList fShown;
};

} // namespace

TEST_F(LogViewerTest, EachGroupShowsItsTitlesAndEntriesOnATab)
{
  writeText(fFile, sampleLog().toUtf8());
  TfrmLogViewer viewer;
  ASSERT_TRUE(viewer.OpenLogFile(fFile));
  viewer.show();
  QCoreApplication::processEvents();
  auto *tabs = viewer.findChild<QTabWidget *>("tabGroups");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "SQL (3)");
  EXPECT_EQ(tabs->tabText(1), "Security (3)");
  QTableView *sql = viewer.GroupView(0);
  EXPECT_EQ(titles(sql), (QStringList{"Date/Time", "SQL Statement", "SQL Error Message"}));
  EXPECT_EQ(column(sql, 2),
            (QStringList{"database is locked", "no such table: QV_PHONE", "FOREIGN KEY constraint failed"}));
  // The third entry has eight values for seven titles: the extra column gets the made-up title
  // Field 8 and stays blank in the two shorter entries.
  QTableView *security = viewer.GroupView(1);
  EXPECT_EQ(titles(security), (QStringList{"Date/Time", "Database Name", "Distinguished Name", "QV Item",
                                           "QV Table", "Requested", "Existing Rights", "Field 8"}));
  EXPECT_EQ(column(security, 7), (QStringList{"", "", "extra"}));
  EXPECT_TRUE(fShown.isEmpty());
  EXPECT_TRUE(viewer.windowTitle().contains("SQL.vzl"));
}

TEST_F(LogViewerTest, ColumnsSortByTimeNumberOrText)
{
  writeText(fFile, sampleLog().toUtf8());
  TfrmLogViewer viewer;
  ASSERT_TRUE(viewer.OpenLogFile(fFile));
  viewer.show();
  QTableView *sql = viewer.GroupView(0);
  // A click on a column title sorts by it; a second click turns the order.
  QHeaderView *header = sql->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
  EXPECT_EQ(column(sql, 0), (QStringList{stamp(2, 23), stamp(9, 14), stamp(10, 9)}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
  EXPECT_EQ(column(sql, 0), (QStringList{stamp(10, 9), stamp(9, 14), stamp(2, 23)}));

  QTableView *security = viewer.GroupView(1);
  security->sortByColumn(3, Qt::AscendingOrder);
  // As texts, 10 would stand before 9; the expected order shows that the column is compared as
  // numbers.
  EXPECT_EQ(column(security, 3), (QStringList{"-1", "9", "10"}));
  security->sortByColumn(2, Qt::DescendingOrder);
  EXPECT_EQ(column(security, 2), (QStringList{"cn=carl,dc=example", "cn=bob,dc=example", "cn=anna,dc=example"}));
}

TEST_F(LogViewerTest, RefreshAndF5ReadTheFileAgainKeepingTabAndOrder)
{
  writeText(fFile, sampleLog().toUtf8());
  TfrmLogViewer viewer;
  ASSERT_TRUE(viewer.OpenLogFile(fFile));
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  auto *tabs = viewer.findChild<QTabWidget *>("tabGroups");
  tabs->setCurrentIndex(1);
  viewer.GroupView(1)->sortByColumn(3, Qt::DescendingOrder);

  // Another program writes meanwhile: a new entry and a new group.
  {
    // The block ends the log object before F5 is pressed, so the viewer reads after the writer is
    // done.
    TQVDBLog log(fFile);
    log.WriteLogEntry("CREATE TABLE QV_X (X INTEGER)", "table QV_X already exists");
  }
  QTest::keyClick(&viewer, Qt::Key_F5);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), "DBProcess (1)");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(column(viewer.GroupView(1), 3), (QStringList{"10", "9", "-1"}));
  EXPECT_EQ(column(viewer.GroupView(2), 1), QStringList{"CREATE TABLE QV_X (X INTEGER)"});

  // The menu command does the same.
  auto *refresh = viewer.findChild<QAction *>("actRefresh");
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
  // With the file gone, refreshing clears the tabs instead of leaving old entries on screen, and
  // reports the reason once.
  QFile::remove(fFile);
  refresh->trigger();
  EXPECT_EQ(tabs->count(), 0);
  ASSERT_EQ(fShown.size(), 1);
  EXPECT_TRUE(fShown.first().contains("does not exist")) << fShown.first().toStdString();
}

TEST_F(LogViewerTest, AMissingOrDamagedFileGivesAClearMessage)
{
  // The binary case holds a [LOG GROUPS] heading and is still reported as binary, so that finding
  // takes precedence over the groups. Its length is given because QByteArray would otherwise stop
  // at the first zero byte.
  const struct
  {
    const char *Name;
    QByteArray Bytes; // null: nothing is written
    const char *Says;
  } cases[] = {
      {"missing.vzl", QByteArray(), "does not exist"},
      {"binary.vzl", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0[LOG GROUPS]\r\n", 23), "binary data"},
      {"notes.vzl", QByteArray("Shopping list\r\n[Monday]\r\nmilk=2\r\n"), "no log groups"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    fShown.clear();
    const QString file = fDir.filePath(c.Name);
    if (!c.Bytes.isNull())
      writeText(file, c.Bytes);
    TfrmLogViewer viewer;
    EXPECT_FALSE(viewer.OpenLogFile(file));
    ASSERT_EQ(fShown.size(), 1);
    EXPECT_TRUE(fShown.first().contains(c.Says)) << fShown.first().toStdString();
    EXPECT_TRUE(fShown.first().contains(c.Name)) << fShown.first().toStdString();
    EXPECT_EQ(viewer.findChild<QLabel *>("lblState")->text(), fShown.first());
    EXPECT_EQ(viewer.findChild<QTabWidget *>("tabGroups")->count(), 0);
  }
  // A directory exists but is no log file, and it is refused too.
  EXPECT_FALSE(TfrmLogViewer().OpenLogFile(fDir.path()));
}

TEST_F(LogViewerTest, AClearedOrNewLogIsShownAsEmpty)
{
  // Writes no bytes but creates the file: an empty log counts as opened, unlike a missing one.
  writeText(fFile, QByteArray());
  TfrmLogViewer viewer;
  // Nothing to read again before a file is open.
  EXPECT_FALSE(viewer.findChild<QAction *>("actRefresh")->isEnabled());
  EXPECT_TRUE(viewer.OpenLogFile(fFile));
  EXPECT_EQ(viewer.findChild<QLabel *>("lblState")->text(), "The log holds no entries.");
  // A log object that wrote no entry yet leaves only its titles.
  const QString fresh = fDir.filePath("fresh.vzl");
  {
    // Creating and destroying the log is enough to write the group DBProcess with its titles.
    TQVDBLog log(fresh);
  }
  EXPECT_TRUE(viewer.OpenLogFile(fresh));
  auto *tabs = viewer.findChild<QTabWidget *>("tabGroups");
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "DBProcess (0)");
  EXPECT_EQ(titles(viewer.GroupView(0)), (QStringList{"Process Started", "SQL Statement", "SQL Error Message"}));
  EXPECT_TRUE(fShown.isEmpty());
}

TEST(LogSortKeys, TimesNumbersAndTextsEachSortInTheirOwnOrder)
{
  // Neighbours are compared, and 12 pairs in order put all 13 texts in order. The list holds what
  // plain text comparison gets wrong: -12 before -1, 9 before 10, and Beta between alpha and gamma
  // although capitals come first in Unicode.
  const QStringList ascending{stamp(2, 23), stamp(9, 8), stamp(9, 14), stamp(10, 9), "-12", "-1", "0", "9", "10",
                              "1000", "alpha", "Beta", "gamma"};
  EXPECT_TRUE(TVZLogTableModel::SortKey(stamp(9, 14)).startsWith('0')) << stamp(9, 14).toStdString();
  for (int i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending.at(i).toStdString());
    EXPECT_LT(TVZLogTableModel::SortKey(ascending.at(i)), TVZLogTableModel::SortKey(ascending.at(i + 1)));
  }
}

TEST(LogViewerProgram, ErrorsOfTheLowerLayersShowInAMessageBox)
{
  QVMessageRecorder recorder;
  QVInstallMessageBoxHandler();
  // The text goes from TWinUtils through the installed handler to the custom message box, where
  // the recorder's hook answers in place of a dialog.
  TWinUtils::ShowMessage("The log file cannot be read.");
  TWinUtils::SetMessageHandler({});
  ASSERT_EQ(recorder.Messages.size(), 1);
  EXPECT_EQ(recorder.Messages.first(), "The log file cannot be read.");
}
