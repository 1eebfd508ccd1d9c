/*
 * Checks how the text of an application launcher entry is turned into its stored form and back.
 * Plain tests call the static string helpers alone, with no database. The live fixture then opens
 * the datamodule, saves an entry through the data filler and reads its row back with SQL, so that
 * a refused save is judged by the table and the object in memory, not just by the return value.
 */
#include "AppLauncherEdit.h"

#include "QVApp.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

namespace {

// Each case runs both ways: the typed text must give the expected macro form, and expanding that
// form must give the typed text again.
TEST(AppLauncherEdit, FoldersAreStoredAsTheMacrosTheProgramExpands)
{
  // The folder is joined to "xterm" with no separator added, so the macro stands for the folder
  // together with whatever separator it ends with. The case with toUpper() needs a folder name
  // that holds at least one lower-case letter.
  const QString sys = TWinUtils::GetWinSysDir();
  const QString win = TWinUtils::GetWinDir();
  const struct
  {
    QString Typed, Stored;
  } cases[] = {
      {sys + QStringLiteral("xterm"), QStringLiteral("$(WINSYSDIR)xterm")},
      {win + QStringLiteral("notes/a.txt"), QStringLiteral("$(WINDIR)notes/a.txt")},
      {QStringLiteral("--in=") + sys + QStringLiteral("a ") + sys + QStringLiteral("b"),
       QStringLiteral("--in=$(WINSYSDIR)a $(WINSYSDIR)b")},
      // Another letter case is another folder here.
      {sys.toUpper() + QStringLiteral("xterm"), sys.toUpper() + QStringLiteral("xterm")},
      {QStringLiteral("/opt/tool"), QStringLiteral("/opt/tool")},
  };
  for (const auto &c : cases) {
    const QString stored = TQVAppLauncherEdit::StoredText(c.Typed);
    EXPECT_EQ(stored, c.Stored) << c.Typed.toStdString();
    // The program runs the same file the administrator chose.
    EXPECT_EQ(TQVDatamod::ReplaceWinConstants(stored), c.Typed) << c.Typed.toStdString();
  }
}

// Splitting drops the quotes around "b c" and joining puts them back, because a parameter with a
// space would otherwise fall apart into two. Empty text gives an empty list, not a list of one
// empty parameter.
TEST(AppLauncherEdit, TheEditorsParametersJoinBackToTheSameText)
{
  EXPECT_EQ(TQVAppLauncherEdit::SplitParameters(QStringLiteral("a \"b c\"")), (QStringList{"a", "b c"}));
  EXPECT_EQ(TQVAppLauncherEdit::JoinParameters({"a", "b c"}), QStringLiteral("a \"b c\""));
  EXPECT_EQ(TQVAppLauncherEdit::SplitParameters(QString()), QStringList());
  EXPECT_EQ(TQVAppLauncherEdit::NewAppName(3), QStringLiteral("NewApp3"));
}

class AppLauncherLive : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before the datamodule is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() returns an error text; an empty one means success.
    ASSERT_EQ(open(), QString());
  }
};

TEST_P(AppLauncherLive, AnOverlongValueIsRefusedAndNothingWritten)
{
  TQVDBDataFiller *filler = Module->DataFiller();
  TQVApp *app = filler->AppLauncher()->New();
  app->SetDescription(TQVAppLauncherEdit::NewAppName(1));
  // The entry is saved first so that it has a key and a row against which the refused save can be
  // compared.
  ASSERT_TRUE(filler->SaveItem(app));
  QStringList messages;
  // "/opt/" has 5 characters, and 5 + 1996 = 2001, one more than the limit of 2000.
  const QString longPath = QStringLiteral("/opt/") + QString(1996, QLatin1Char('p'));
  ASSERT_EQ(longPath.size(), 2001);
  EXPECT_FALSE(TQVAppLauncherEdit::SaveEntry(filler, app, QStringLiteral("Editor"), longPath, QString(), QString(),
                                             messages));
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages.first(), QStringLiteral("The application's path has exceeded the maximum length of 2000 "
                                             "characters"));
  // The row must still hold the first description and an empty path: the new description was short
  // enough, yet it may not be written without the path.
  auto row = NewCon().ExecuteSQL(QStringLiteral("select AL_DESCRIPTION, AL_PATH from QV_APP_LAUNCHER where AL_KEY = ") +
                                 QString::number(app->DBKey()));
  ASSERT_TRUE(row->ExecSuccess && row->DataSet()->First());
  EXPECT_EQ(row->DataSet()->Field(0).AsString(), QStringLiteral("NewApp1"));
  EXPECT_EQ(row->DataSet()->Field(1).AsString(), QString());
  // The object in memory has to keep its old description too, or a later save would write the
  // refused value.
  EXPECT_EQ(app->Description(), QStringLiteral("NewApp1"));

  const QString sysPath = TWinUtils::GetWinSysDir() + QStringLiteral("xterm");
  // The same entry is saved again with valid values, which shows that the refusal left it usable.
  // The path goes in as typed and is stored with the macro; the parameters are stored with their
  // quotes.
  ASSERT_TRUE(TQVAppLauncherEdit::SaveEntry(filler, app, QStringLiteral("Editor"), sysPath,
                                            QStringLiteral("a \"b c\""), QString(), messages))
      << messages.join('\n').toStdString();
  row = NewCon().ExecuteSQL(QStringLiteral("select AL_PATH, AL_CMDLINE from QV_APP_LAUNCHER where AL_KEY = ") +
                            QString::number(app->DBKey()));
  ASSERT_TRUE(row->ExecSuccess && row->DataSet()->First());
  EXPECT_EQ(row->DataSet()->Field(0).AsString(), QStringLiteral("$(WINSYSDIR)xterm"));
  EXPECT_EQ(row->DataSet()->Field(1).AsString(), QStringLiteral("a \"b c\""));
}

// A TEST_P body runs only through an instantiation, here once for each engine the macro supplies.
QV_INSTANTIATE_ENGINE_TEST(AppLauncherLive);

} // namespace
