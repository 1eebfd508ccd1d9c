/*
 * Tests the data module's helpers for merge codes, spell checking, creating SQLite databases and
 * starting other programs. The launcher tests run on every engine, with a module that borrows the
 * grid fixture's connection instead of opening its own. A command line is first split into
 * arguments and only then are the merge codes inside each argument filled, so a contact's value
 * can hold blanks or quotes without changing the number of arguments. JoinCommandLine() writes a
 * line that SplitCommandLine() parts into the same list again.
 */
#include "CLU.h"
#include "QVTestDatabaseHost.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVGridFixture.h"
#include "QVSpellChecker.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(QVMergeCodes, BasicListAndRichTextTest)
{
  // The entry already in the list shows that the call replaces the content: had it appended,
  // first() would still be "old".
  QStringList list{QStringLiteral("old")};
  TCLU::GenerateBasicMergeValuesList(list, true);
  ASSERT_EQ(list.size(), 10);
  EXPECT_EQ(list.first(), QStringLiteral("{*Display Name*}"));
  EXPECT_EQ(list.last(), QStringLiteral("{*Referral_Key*}"));
  // The mark is matched in either case but only at the very start; the leading blank in the next
  // check makes the text plain.
  EXPECT_TRUE(IsRTFText(QStringLiteral("{\\RTF1\\ansi x}")));
  EXPECT_FALSE(IsRTFText(QStringLiteral(" {\\rtf1")));
  // Each macro stands for its folder with the separator, as the editor
  // writes it.
  EXPECT_EQ(TQVDatamod::ReplaceWinConstants(QStringLiteral("$(windir)a $(WinSysDir)b")),
            TWinUtils::GetWinDir() + QStringLiteral("a ") + TWinUtils::GetWinSysDir() + QStringLiteral("b"));
  // Because the folder ends in a separator, a file name can follow the macro directly, as the "b"
  // does above.
  EXPECT_TRUE(TWinUtils::GetWinSysDir().endsWith(QLatin1Char('/')));
}

TEST(QVSpellChecker, LoadsTheSystemDictionaryAndChecksWords)
{
  TQVDatamod datamod;
  ASSERT_TRUE(datamod.LoadDictionary()) << "hunspell-en-us is installed by the set-up script";
  TQVSpellChecker *checker = datamod.SpellChecker();
  EXPECT_TRUE(checker->Spell(QStringLiteral("contact")));
  EXPECT_FALSE(checker->Spell(QStringLiteral("contcat")));
  EXPECT_TRUE(checker->Suggest(QStringLiteral("contcat")).contains(QStringLiteral("contact")));
  EXPECT_FALSE(checker->LoadDictionary(QStringLiteral("/nonexistent.dic"), QStringLiteral("/nonexistent.aff")));
  EXPECT_TRUE(checker->Spell(QStringLiteral("anything"))); // nothing loaded marks nothing
}

TEST(QVCreateDatabase, ASQLiteFileIsCreatedOnceAndNeverOverwritten)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("new.qvdb"));
  TQVDatamod datamod;
  datamod.SetQvwardenMode();
  ASSERT_TRUE(datamod.CreateDatabase(QStringLiteral("SQLite"), path, {}, {}, QStringLiteral("Sales"), {}, nullptr,
                                     nullptr, true))
      << datamod.LastMessage().toStdString();
  EXPECT_TRUE(QFileInfo::exists(path));
  // The name read back has more text after the name given, so only its start is compared.
  EXPECT_TRUE(datamod.GetDatabaseName(datamod.DBConnection()).startsWith(QStringLiteral("Sales")));
  // A second creation at the same path returns false without a message, and the module can still
  // read "Sales" through its connection.
  EXPECT_FALSE(datamod.CreateDatabase(QStringLiteral("SQLite"), path, {}, {}, QStringLiteral("Other"), {}, nullptr,
                                      nullptr, true));
  EXPECT_TRUE(datamod.LastMessage().isEmpty());
  EXPECT_TRUE(datamod.GetDatabaseName(datamod.DBConnection()).startsWith(QStringLiteral("Sales")));

  // A creation while a database is open: the windows let go of its rows
  // before its connection goes.
  int closed = 0;
  TQVTestDatabaseHost host;
  host.DataSetsCloser = [&closed] { ++closed; };
  // The module is still connected to the first database, so this call has a connection to replace
  // and must run the closer once.
  datamod.CreateDatabase(QStringLiteral("SQLite"), dir.filePath(QStringLiteral("second.qvdb")), {}, {},
                         QStringLiteral("Second"), {}, nullptr, nullptr, true);
  EXPECT_EQ(closed, 1);
}

// A path the database cannot be made at says why, in the user's terms,
// and leaves nothing behind.
TEST(QVCreateDatabase, AFolderOrAMissingFolderAsTheSQLitePathIsNamed)
{
  QTemporaryDir dir;
  const struct
  {
    QString Path;
    const char *Says;
  } cases[] = {
      {dir.path(), "is a folder. The Database Path names the database file itself"},
      {dir.filePath(QStringLiteral("no-such-folder/new.qvdb")), "could not be created"},
  };
  for (const auto &c : cases) {
    TQVDatamod datamod;
    datamod.SetQvwardenMode();
    EXPECT_FALSE(datamod.CreateDatabase(QStringLiteral("SQLite"), c.Path, {}, {}, QStringLiteral("Sales"), {},
                                        nullptr, nullptr, true))
        << c.Path.toStdString();
    EXPECT_TRUE(datamod.LastMessage().contains(QLatin1String(c.Says))) << datamod.LastMessage().toStdString();
  }
  // Neither case may leave a file, nor create the missing folder on the way.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(QVSQLiteFileProblem(dir.path()).contains(QLatin1String("is a folder, not a database file")));
}

// Launcher command lines on every engine.
class QVLauncherLive : public QVGridEngineTest
{
protected:
  void SetUp() override
  {
    QVGridEngineTest::SetUp();
    if (!Ready())
      return;
    // The name holds blanks, quotes and shell characters, so a value that was split again or
    // passed through a shell would come out changed.
    QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_DISPLAYNAME = 'Able; rm -rf ~ \"x\" $(id)' "
                                      "WHERE NA_KEY = 1")});
    fDatamod = std::make_unique<TQVDatamod>();
    fDatamod->CreateDataFiller();
    // The module is never connected itself; the filler on the fixture's connection is enough to
    // look up contact values.
    fDatamod->DataFiller()->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The module lets go of the connection before the connection goes.
    fDatamod.reset();
    QVGridEngineTest::TearDown();
  }
  std::unique_ptr<TQVDatamod> fDatamod;
};

TEST_P(QVLauncherLive, ValuesStayInsideTheirArgument)
{
  QString path = QStringLiteral("/usr/bin/{*Contact Key*}");
  // Splitting comes first: the quotes hold the second parameter together, which gives three
  // arguments before any value is filled in.
  QStringList args = TQVDatamod::SplitCommandLine(
      QStringLiteral("--name={*Display Name*} \"{*Contact Key*} and {*Referral_Key*}\" $(WINDIR)"));
  // The first two parameters are the contact key and the referral key, which return below as "1
  // and 77".
  fDatamod->ScanCmdLine(1, 77, path, args);
  // No contact value chooses the program.
  EXPECT_EQ(path, QStringLiteral("/usr/bin/{*Contact Key*}"));
  ASSERT_EQ(args.size(), 3);
  EXPECT_EQ(args[0], QStringLiteral("--name=Able; rm -rf ~ \"x\" $(id)"));
  EXPECT_EQ(args[1], QStringLiteral("1 and 77"));
  EXPECT_EQ(args[2], TWinUtils::GetWinDir());

  // A placeholder only in the path is left alone; a project fills nothing.
  QString onlyPath = QStringLiteral("/opt/{*Contact Key*}");
  QStringList none{QStringLiteral("plain")};
  fDatamod->ScanCmdLine(1, -1, onlyPath, none);
  EXPECT_EQ(onlyPath, QStringLiteral("/opt/{*Contact Key*}"));
  QString projectPath;
  QStringList projectArgs{QStringLiteral("{*Display Name*}")};
  fDatamod->ScanCmdLine(4, -1, projectPath, projectArgs);
  EXPECT_EQ(projectArgs.first(), QStringLiteral("{*Display Name*}"));
}

TEST_P(QVLauncherLive, AProgramPathAskingForContactDataIsRefusedWhateverTheValue)
{
  const char *names[] = {"Plain", "../../bin/sh", "x/y", "C:\\Windows\\evil"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    auto q = Con().MakeQuery();
    // The name is bound rather than written into the statement, so backslashes reach the column
    // unchanged whatever escape rules the engine has.
    q->SetSQL(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = ? WHERE NA_KEY = 1"));
    q->AddBindValue(QString::fromLatin1(name));
    ASSERT_TRUE(q->ExecSQL());
    QString path = QStringLiteral("/opt/tools/{*First Name*}");
    QStringList args{QStringLiteral("{*First Name*}")};
    // Even the name "Plain" is refused: the merge code in the path decides, not the value behind
    // it.
    EXPECT_FALSE(fDatamod->ScanCmdLine(1, -1, path, args));
    EXPECT_EQ(path, QStringLiteral("/opt/tools/{*First Name*}"));
    QStringList none;
    QString onlyPath = QStringLiteral("/opt/tools/{*First Name*}");
    EXPECT_FALSE(fDatamod->ScanCmdLine(1, -1, onlyPath, none));
    EXPECT_EQ(onlyPath, QStringLiteral("/opt/tools/{*First Name*}"));
  }
  // Inside an argument the same value is only text and goes as it is.
  QString path = QStringLiteral("/opt/tools/run");
  // Contact 1 still has the last name of the loop, which is the value expected in the argument
  // below.
  QStringList args{QStringLiteral("--who={*First Name*}")};
  EXPECT_TRUE(fDatamod->ScanCmdLine(1, -1, path, args));
  EXPECT_EQ(path, QStringLiteral("/opt/tools/run"));
  EXPECT_EQ(args.first(), QStringLiteral("--who=C:\\Windows\\evil"));
  // Such an entry is not started at all, and says why.
  EXPECT_FALSE(fDatamod->LaunchApplication(QStringLiteral("/opt/tools/{*First Name*}"), QString(), QString(), 1, -1));
  EXPECT_TRUE(fDatamod->LastMessage().contains(QStringLiteral("merge code"))) << fDatamod->LastMessage().toStdString();
}

// A started program gets each parameter as one argument, whatever the
// contact's name holds.
TEST_P(QVLauncherLive, AQuoteInANameStaysInsideItsArgument)
{
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_DISPLAYNAME = 'x\" --evil' WHERE NA_KEY = 1")});
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("args.txt"));
  const QString script = dir.filePath(QStringLiteral("record.sh"));
  {
    // The inner block closes the file before the launch. Until then its text may sit in a buffer,
    // and Linux refuses to execute a file that is open for writing.
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes each argument in brackets on its own line to a temporary name and then
    // renames it, so the wait below never finds a half-written file.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$QV_RECORD\".tmp\nmv \"$QV_RECORD\".tmp "
            "\"$QV_RECORD\"\n");
  }
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The started program inherits this variable, so it has to be set before the launch.
  qputenv("QV_RECORD", out.toLocal8Bit());
  // The merge code is still unfilled in the joined line. LaunchApplication() has to split before
  // it fills, or the quote in the name would end the argument early.
  const QString cmdLine = TQVDatamod::JoinCommandLine({QStringLiteral("--name={*Display Name*}"),
                                                       QStringLiteral("two words")});
  ASSERT_TRUE(fDatamod->LaunchApplication(script, cmdLine, dir.path(), 1, -1));
  // The launch does not wait for the program to end, so its result is polled for up to ten
  // seconds.
  QDeadlineTimer deadline(10000);
  while (!QFileInfo::exists(out) && !deadline.hasExpired())
    QThread::msleep(20);
  qunsetenv("QV_RECORD");
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[--name=x\" --evil]\n[two words]\n"));
}

TEST(QVLauncher, JoinedParametersPartIntoTheSameArguments)
{
  // The hard cases are arguments made only of quotes or blanks, and those with a quote or a blank
  // at either end.
  const QList<QStringList> cases = {
      {"a", "b c"},
      {"x\" --evil"},
      {"\"", "\"\"", " a", "\" a", "b\""},
      {"{*Display Name*}", "--x={*Display Name*} y"},
      {"  "},
  };
  for (const QStringList &args : cases)
    EXPECT_EQ(TQVDatamod::SplitCommandLine(TQVDatamod::JoinCommandLine(args)), args)
        << TQVDatamod::JoinCommandLine(args).toStdString();
  // Quotes are added only where an argument needs them: "a" stays bare and "b c" is wrapped.
  EXPECT_EQ(TQVDatamod::JoinCommandLine({"a", "b c"}), QStringLiteral("a \"b c\""));
  EXPECT_EQ(TQVDatamod::SplitCommandLine(QStringLiteral("a \"b c\"")), (QStringList{"a", "b c"}));
}

QV_INSTANTIATE_ENGINE_TEST(QVLauncherLive);

} // namespace
