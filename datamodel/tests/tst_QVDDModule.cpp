/*
 * Checks the small configuration tables from two sides. The plain tests run in memory against a
 * fake filler that records the names of the calls it gets, so the order of saving and loading can
 * be compared as a list. The engine tests start from tables made in SetUp, write through SaveToDB
 * or a real filler, and read the rows back with their own SQL instead of trusting the objects.
 */
#include "QVApp.h"
#include "QVCSA.h"
#include "QVContactManager.h"
#include "QVDDModule.h"
#include "QVFakeFiller.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// DD modules, launcher rows and summary sections: the small configuration
// tables.

TEST(QVDDModule, EntriesAreLoadedOnFirstReadOnlyForAStoredModule)
{
  TQVFakeFiller filler;
  TVZDDModuleList modules;
  modules.SetFiller(&filler);
  TVZDDModule *fresh = modules.New();
  // Without a key there is nothing stored to load, so the list is empty and the filler is not
  // asked.
  EXPECT_EQ(fresh->Entries()->Count(), 0);
  EXPECT_TRUE(filler.Calls.isEmpty());

  TVZDDModule *stored = modules.New();
  // The key alone makes this module count as stored; otherwise it is set up like the one above.
  stored->SetDBKey(5);
  EXPECT_EQ(stored->Entries()->DBKey(), 5);
  EXPECT_EQ(stored->Entries(), stored->Entries());
  // Entries() was read three times by now, yet one load is recorded: later reads get the same
  // list.
  EXPECT_EQ(filler.Calls, QStringList({QStringLiteral("FillDDModuleEntryList")}));
  EXPECT_EQ(modules.DDModuleByKey(5), stored);
}

TEST(QVAppLauncherList, RefreshSavesThenReloadsThroughTheFillerAndKeepsUnsavedRowsOnFailure)
{
  TQVAppLauncherList alone;
  alone.New()->SetDescription(QStringLiteral("Editor"));
  EXPECT_TRUE(alone.Refresh());
  EXPECT_EQ(alone.Count(), 1) << "without a filler nothing happens";

  TQVFakeFiller filler;
  TQVAppLauncherList apps;
  apps.SetFiller(&filler);
  EXPECT_TRUE(apps.Refresh());
  // The save has to come first, or the reload could replace rows that were never written.
  EXPECT_EQ(filler.Calls, QStringList({QStringLiteral("SaveItem"), QStringLiteral("FillAppLauncherList")}));

  filler.Calls.clear();
  // Makes the fake report a failed save; Refresh must then return false and stop before the fill
  // call.
  filler.SaveAnswer = false;
  TQVCSAList sections;
  sections.SetFiller(&filler);
  EXPECT_FALSE(sections.Refresh());
  EXPECT_EQ(filler.Calls, QStringList({QStringLiteral("SaveItem")})) << "a failed save is not thrown away by a reload";
}

TEST(QVAppLauncherList, FindsCaptionsIgnoringCase)
{
  TQVAppLauncherList apps;
  TQVApp *calc = apps.New();
  calc->SetDescription(QStringLiteral("Calculator"));
  apps.New()->SetDescription(QStringLiteral("Map"));
  EXPECT_EQ(apps.AppByName(QStringLiteral("CALCULATOR")), calc);
  // Case is ignored, but the whole caption has to match; a leading part is not enough.
  EXPECT_EQ(apps.AppByName(QStringLiteral("Calc")), nullptr);
  EXPECT_EQ(apps.AppDescriptions(), QStringList({QStringLiteral("Calculator"), QStringLiteral("Map")}));
}

class QVConfigTablesEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a failed assertion in the base SetUp returns from that function only, so it is
    // checked again before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_DDMODULE"), QStringLiteral("QV_DDMODULE_ENTRY"),
                                           QStringLiteral("QV_APP_LAUNCHER"), QStringLiteral("QV_CSA")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }
  // Owned by the fixture, Q() only lends the pointer. It stays null when SetUp returns early.
  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVConfigTablesEngineTest, ModulesAreNeverWritten)
{
  // The rows are put in with plain SQL because the classes under test refuse to write them.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_DDMODULE (MO_KEY, MO_NAME) VALUES (1, 'Reports')"),
                     QStringLiteral("INSERT INTO QV_DDMODULE_ENTRY (ME_KEY, ME_MO_KEY, ME_TYPE, ME_URL) "
                                    "VALUES (1, 1, 1, 'http://localhost/a')")});
  TVZDDModule module;
  module.SetDBKey(1);
  module.SetDescription(QStringLiteral("Renamed"));
  EXPECT_FALSE(module.SaveToDB(Q()));
  TVZDDModuleEntry entry;
  entry.SetDBKey(1);
  entry.SetURL(QStringLiteral("http://localhost/b"));
  EXPECT_FALSE(entry.SaveToDB(Q()));
  // Deletion goes through SaveToDB too and must be refused like a change; the selects at the end
  // show the old values.
  entry.SetDeletionFlag(true);
  EXPECT_FALSE(entry.SaveToDB(Q()));
  module.SetDeletionFlag(true);
  EXPECT_FALSE(module.SaveToDB(Q()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT MO_NAME FROM QV_DDMODULE")), QStringLiteral("Reports"));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT ME_URL FROM QV_DDMODULE_ENTRY")), QStringLiteral("http://localhost/a"));
}

TEST_P(QVConfigTablesEngineTest, LauncherRowsKeepTheirTextsExactly)
{
  TQVAppLauncherList apps;
  TQVApp *app = apps.New();
  app->SetDescription(QStringLiteral("Map of the contact"));
  app->SetPath(QStringLiteral("$(WINDIR)\\maps.exe"));
  // An odd number of single quotes, a semicolon and a comment mark would break a statement that
  // took this text unescaped.
  app->SetCmdLine(QStringLiteral("--city \"<NA_CITY>\" --name 'O'Brien'; DROP TABLE QV_CSA --"));
  app->SetStartIn(QStringLiteral("$(WINSYSDIR)"));
  app->SetShowState(3);
  app->SetHotKey(QStringLiteral("Ctrl+M"));
  ASSERT_TRUE(apps.SaveToDB(Q())) << app->ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT AL_KEY, AL_DESCRIPTION, AL_PATH, AL_CMDLINE, AL_STARTIN, AL_SHOWSTATE, "
                                      "AL_HOTKEY FROM QV_APP_LAUNCHER")),
            QStringList({QStringLiteral("1"), app->Description(), app->Path(), app->CmdLine(), app->StartIn(),
                         QStringLiteral("3"), QStringLiteral("Ctrl+M")}));

  // %1 is also the placeholder of QString::arg, so chained arg() calls could put a later value in
  // its place.
  app->SetCmdLine(QStringLiteral("/open '%1'"));
  ASSERT_TRUE(apps.SaveToDB(Q()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT AL_CMDLINE FROM QV_APP_LAUNCHER")), QStringLiteral("/open '%1'"));
  // Delete gets no query, so the list has to remember the removed row until the next save.
  apps.Delete(0);
  ASSERT_TRUE(apps.SaveToDB(Q()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_APP_LAUNCHER")), 0);
}

TEST_P(QVConfigTablesEngineTest, SummarySectionsAreStoredUpperCased)
{
  TQVCSAList sections;
  TQVCSA *history = sections.New();
  history->SetDescription(QStringLiteral("History"));
  history->SetHeight(120);
  history->SetOrder(4);
  ASSERT_TRUE(sections.SaveToDB(Q())) << history->ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT CS_NAME, CS_HEIGHT, CS_ORDER FROM QV_CSA")),
            QStringList({QStringLiteral("HISTORY"), QStringLiteral("120"), QStringLiteral("4")}));
  EXPECT_EQ(sections.CSAByName(QStringLiteral("hIsToRy")), history);

  // Only the order changes; the key stays 1, which shows an update in place and not a second row.
  history->SetOrder(1);
  ASSERT_TRUE(sections.SaveToDB(Q()));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT CS_KEY, CS_NAME, CS_ORDER FROM QV_CSA")),
            QStringList({QStringLiteral("1"), QStringLiteral("HISTORY"), QStringLiteral("1")}));
  sections.Delete(0);
  ASSERT_TRUE(sections.SaveToDB(Q()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_CSA")), 0);
}

TEST_P(QVConfigTablesEngineTest, TheFillerSavesAListOnItsOwnQuery)
{
  TQVDBDataFiller filler(&Con());
  EXPECT_FALSE(filler.SaveItem(nullptr));
  TQVCSAList sections;
  sections.SetFiller(&filler);
  sections.New()->SetDescription(QStringLiteral("Phone"));
  // No query is passed in: the filler was given just the connection.
  EXPECT_TRUE(filler.SaveItem(&sections));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT CS_NAME FROM QV_CSA")), QStringLiteral("PHONE"));
  sections.Delete(0);
  EXPECT_TRUE(filler.SaveItem(&sections));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_CSA")), 0);
}

QV_INSTANTIATE_ENGINE_TEST(QVConfigTablesEngineTest);

} // namespace
