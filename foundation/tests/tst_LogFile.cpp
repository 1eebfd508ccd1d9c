#include "LogFile.h"
#include "QVLogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <functional>
#include <memory>

namespace {

const char *const kChildFileVar = "QV_LOG_CHILD_FILE";
const char *const kChildGoVar = "QV_LOG_CHILD_GO";
constexpr int kEntriesPerWriter = 150;

std::string crlf(std::initializer_list<std::string> aLines)
{
  std::string out;
  for (const std::string &l : aLines)
    out += l + "\r\n";
  return out;
}

QByteArray fileBytes(const QString &aPath)
{
  QFile f(aPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<QStringList> entries(TLogFile &aLog, const QString &aGroup)
{
  TLogEntryList list;
  aLog.ReadLogEntries(aGroup, list);
  std::vector<QStringList> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(list.Get(i)->Fields());
  return out;
}

class LogFileTest : public ::testing::Test
{
protected:
  QString path(const char *aName) const { return fDir.filePath(QString::fromLatin1(aName)); }
  QTemporaryDir fDir;
};

TEST_F(LogFileTest, FirstEntryGivesTheLayout)
{
  const QString p = path("Log/job.vzl"); // the folder is made on creation
  TQVDBLog log(p);
  EXPECT_FALSE(log.LogFlag());
  log.WriteLogEntry("DELETE FROM X", "no such table");
  EXPECT_TRUE(log.LogFlag());
  const std::string entry = log.StartTime().toStdString() + "\x0F" "DELETE FROM X\x0F" "no such table";
  EXPECT_EQ(fileBytes(p).toStdString(),
            crlf({"", "[FIELD DESCRIPTIONS DBProcess]", "Process Started", "SQL Statement", "SQL Error Message", "",
                  "[LOG GROUPS]", "DBProcess", "", "[FIELD DATA DBProcess]", entry, "",
                  "[<<<< LIST SECTION >>>>]"}));
  EXPECT_EQ(log.GroupCount(), 1);
  EXPECT_EQ(log.GetEntryCount("dbprocess"), 1);
}

TEST_F(LogFileTest, EntriesReadBackOldestFirstAndDuplicatesOnce)
{
  const QString p = path("job.vzl");
  {
    TQVDBLog log(p);
    log.WriteLogEntry("SELECT 1", "first");
    log.WriteLogEntry("SELECT A=B", "second");
    log.WriteLogEntry("select 1", "FIRST"); // same line without case
  }
  TQVDBLog again(p);
  const auto got = entries(again, "DBProcess");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].mid(1), QStringList({"SELECT 1", "first"}));
  EXPECT_EQ(got[1].mid(1), QStringList({"SELECT A=B", "second"}));
  QStringList titles;
  again.GetGroupTitles("DBProcess", titles);
  EXPECT_EQ(titles, QStringList({"Process Started", "SQL Statement", "SQL Error Message"}));
}

TEST_F(LogFileTest, LineBreaksAndSeparatorInFieldsCannotForgeEntries)
{
  const QString p = path("mail.vzl");
  {
    TQVDBLog log(p);
    log.WriteLogEntry(QString("Subject\r\n[FIELD DATA DBProcess]\nforged\x0F" "field"),
                      QString("sender\rline\x0Fx"));
  }
  TQVDBLog again(p);
  const auto got = entries(again, "DBProcess");
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 3);
  EXPECT_EQ(got[0][1], QString("Subject  [FIELD DATA DBProcess] forged field"));
  EXPECT_EQ(got[0][2], QString("sender line x"));
}

TEST_F(LogFileTest, AppendsToAFileOfAnEarlierRelease)
{
  // As the programs wrote it on Windows: Windows-1252, CR LF, two groups.
  const QByteArray old("\r\n[FIELD DESCRIPTIONS SQL]\r\nDate/Time\r\nSQL Statement\r\nSQL Error Message\r\n\r\n"
                       "[LOG GROUPS]\r\nSQL\r\nDBProcess\r\n\r\n"
                       "[FIELD DATA SQL]\r\n01.02.2009 10:15\x0FUPDATE QV_NAME SET NA_LAST='M\xFCller'\x0F" "Deadlock\r\n\r\n"
                       "[FIELD DESCRIPTIONS DBProcess]\r\nProcess Started\r\nSQL Statement\r\nSQL Error Message\r\n\r\n"
                       "[FIELD DATA DBProcess]\r\n01.02.2009 10:00\x0F" "ALTER TABLE X\x0F" "exists\r\n\r\n"
                       "[<<<< LIST SECTION >>>>]\r\n");
  const QString p = path("old.vzl");
  {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  }
  TQVDBLog log(p);
  const auto sql = entries(log, "sql");
  ASSERT_EQ(sql.size(), 1u);
  EXPECT_EQ(sql[0], QStringList({"01.02.2009 10:15", QString::fromUtf8("UPDATE QV_NAME SET NA_LAST='M\xC3\xBCller'"),
                                 "Deadlock"}));
  log.WriteLogEntry("CREATE INDEX I", "failed");
  QByteArray expected = old;
  expected.insert(expected.indexOf("exists\r\n") + 8,
                  log.StartTime().toLatin1() + "\x0F" "CREATE INDEX I\x0F" "failed\r\n");
  EXPECT_EQ(fileBytes(p), expected);
}

TEST_F(LogFileTest, TitlesOfAnExistingFileStay)
{
  const QString p = path("custom.vzl");
  {
    TQVDBLog log(p);
    log.SetGroupTitles("DBProcess", {"When", "What"});
  }
  TQVDBLog again(p);
  QStringList titles;
  again.GetGroupTitles("DBProcess", titles);
  EXPECT_EQ(titles, QStringList({"When", "What"}));
}

TEST_F(LogFileTest, ClearLeavesAnEmptyFileAndTitlesComeBack)
{
  const QString p = path("clear.vzl");
  {
    TQVDBLog log(p);
    log.WriteLogEntry("x", "y");
    log.AddLogGroup("Extra", {"A", "B"});
    EXPECT_EQ(log.GroupCount(), 2);
    log.ClearLogEntries();
    EXPECT_EQ(QFileInfo(p).size(), 0);
    EXPECT_EQ(log.GroupCount(), 0);
  }
  TQVDBLog again(p);
  QStringList titles, groups;
  again.GetGroupTitles("DBProcess", titles);
  again.GetLogGroups(groups);
  EXPECT_EQ(titles.size(), 3);
  EXPECT_TRUE(groups.isEmpty());
  EXPECT_EQ(again.GetEntryCount("DBProcess"), 0);
}

TEST_F(LogFileTest, LogWithoutUsableFolderKeepsEntryInMemory)
{
  const QString blocker = path("file");
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TQVDBLog log(blocker + "/sub/x.vzl"); // a folder cannot be made under a file
  log.WriteLogEntry("x", "y");
  EXPECT_TRUE(log.FileName().isEmpty());
  EXPECT_EQ(log.GetEntryCount("DBProcess"), 1);
}

TEST(LogEntryTest, FieldsOutsideTheEntry)
{
  TLogEntry e(QString("a\x0F\x0F" "c"));
  EXPECT_EQ(e.Count(), 3);
  EXPECT_EQ(e.GetData(1), QString());
  EXPECT_EQ(e.GetData(2), QString("c"));
  EXPECT_EQ(e.GetData(-1), QString());
  EXPECT_EQ(e.GetData(3), QString());
  e.SetData(3, "ignored");
  e.SetData(0, "A");
  EXPECT_EQ(e.Fields(), QStringList({"A", "", "c"}));
  TLogEntryList list;
  list.Add("x");
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  ASSERT_NE(list.Get(0), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------------------
// The named logs live in the shared data folder; other tests may write to
// the same files at the same time, so each case finds its own entry.

struct NamedLogCase
{
  const char *File;
  const char *Group;
  QStringList Titles;
  std::function<std::unique_ptr<TLogFile>(const QString &aTag)> Write;
  std::function<QStringList(const QString &aTag)> Fields; // without the time stamp
};

TEST(NamedLogs, FileGroupTitlesAndFields)
{
  const NamedLogCase cases[] = {
      {"SQL.vzl", "SQL", {"Date/Time", "SQL Statement", "SQL Error Message"},
       [](const QString &t) {
         auto l = std::make_unique<TQVSQLLog>();
         l->WriteLogEntry("UPDATE " + t, "err");
         return l;
       },
       [](const QString &t) { return QStringList{"UPDATE " + t, "err"}; }},
      {"EmailImport.vzl", "EmailImport",
       {"Date/Time", "Email Owner", "Email Address", "Email Subject", "Error Message"},
       [](const QString &t) {
         auto l = std::make_unique<TQVEmailImportLog>();
         l->WriteLogEntry("owner", "a@b.c", t, "bad");
         return l;
       },
       [](const QString &t) { return QStringList{"owner", "a@b.c", t, "bad"}; }},
      {"Security.vzl", "Security",
       {"Date/Time", "Database Name", "Distinguished Name", "QV Item", "QV Table", "Requested", "Existing Rights"},
       [](const QString &t) {
         auto l = std::make_unique<TQVSecurityLog>();
         l->WriteLogEntry(t, "cn=x", "QV_NAME", "Write", 42, 1);
         return l;
       },
       [](const QString &t) { return QStringList{t, "cn=x", "42", "QV_NAME", "Write", "1"}; }},
      {"RS.vzl", "RS",
       {"Date/Time", "Master Database Name", "Remote Database Name", "Message Description", "Message"},
       [](const QString &t) {
         auto l = std::make_unique<TQVRSLog>();
         l->WriteLogEntry("master", "remote", "desc", t);
         return l;
       },
       [](const QString &t) { return QStringList{"master", "remote", "desc", t}; }},
      {"Import.vzl", "Import", {"Date/Time", "Database Name", "Import Item", "Error Message"},
       [](const QString &t) {
         auto l = std::make_unique<TQVImportLog>();
         l->WriteLogEntry("db", t, "oops");
         return l;
       },
       [](const QString &t) { return QStringList{"db", t, "oops"}; }},
  };
  for (const NamedLogCase &c : cases) {
    SCOPED_TRACE(c.File);
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto log = c.Write(tag);
    EXPECT_EQ(log->FileName(), QVLogFolder() + c.File);
    EXPECT_TRUE(QFile::exists(QVLogFolder() + c.File));
    QStringList titles;
    log->GetGroupTitles(c.Group, titles);
    EXPECT_EQ(titles, c.Titles);
    const QString stamp = QVLogTimeStamp();
    bool found = false;
    for (const QStringList &e : entries(*log, c.Group))
      if (e.join('|').contains(tag)) {
        found = true;
        EXPECT_EQ(e.mid(1), c.Fields(tag));
        EXPECT_FALSE(e.value(0).isEmpty());
        EXPECT_EQ(e.value(0).count(' '), stamp.count(' '));
      }
    EXPECT_TRUE(found);
  }
}

TEST(NamedLogs, OneCallLogsAFailedStatement)
{
  const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
  TQVSQLLog::Log("INSERT INTO T VALUES ('" + tag + "')", "duplicate key");
  TQVSQLLog log;
  int hits = 0;
  for (const QStringList &e : entries(log, "SQL"))
    if (e.value(1).contains(tag)) {
      ++hits;
      EXPECT_EQ(e.value(2), QString("duplicate key"));
    }
  EXPECT_EQ(hits, 1);
}

// ---------------------------------------------------------------------------
// Two programs appending to one log at once.

// Run only as the second program of TwoProgramsLoseNoEntry.
TEST(LogFileChild, DISABLED_AppendEntries)
{
  const QString file = qEnvironmentVariable(kChildFileVar);
  const QString go = qEnvironmentVariable(kChildGoVar);
  ASSERT_FALSE(file.isEmpty());
  for (int i = 0; i < 5000 && !QFile::exists(go); ++i)
    QThread::msleep(2);
  for (int i = 0; i < kEntriesPerWriter; ++i) {
    TQVDBLog log(file);
    log.WriteLogEntry(QString("child %1").arg(i), "e");
  }
}

TEST_F(LogFileTest, TwoProgramsLoseNoEntry)
{
  const QString file = path("shared.vzl");
  const QString go = path("go");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildFileVar, file);
  env.insert(kChildGoVar, go);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=LogFileChild.DISABLED_AppendEntries"});
  ASSERT_TRUE(child.waitForStarted(10000));
  {
    QFile g(go);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  }
  for (int i = 0; i < kEntriesPerWriter; ++i) {
    TQVDBLog log(file);
    log.WriteLogEntry(QString("parent %1").arg(i), "e");
  }
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

  TQVDBLog log(file);
  QSet<QString> seen;
  for (const QStringList &e : entries(log, "DBProcess"))
    seen.insert(e.value(1));
  EXPECT_EQ(seen.size(), 2 * kEntriesPerWriter);
  for (int i = 0; i < kEntriesPerWriter; ++i) {
    EXPECT_TRUE(seen.contains(QString("child %1").arg(i))) << i;
    EXPECT_TRUE(seen.contains(QString("parent %1").arg(i))) << i;
  }
  QStringList titles;
  log.GetGroupTitles("DBProcess", titles);
  EXPECT_EQ(titles.size(), 3); // written once, not once per program
}

} // namespace
