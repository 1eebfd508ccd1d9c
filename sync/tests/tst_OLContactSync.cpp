/*
 * Checks a two-way contact synchronisation between a database group and an Outlook-style folder,
 * once per database engine. Each test prepares contacts through the filler and items through the
 * folder helpers, calls Run on the group, then reads both sides back. A contact and an item count
 * as one pair when the item's NACONTROL user property holds the contact's control value. The
 * fixture shares one duplicate handler, one run object and one log between the runs of a test, so
 * settings and messages carry over unless a test resets them.
 */
#include "ContactSyncProgress.h"
#include "DuplicateActions.h"
#include "OLContactSyncRun.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVFakeFillerRights.h"
#include "QVOLContactFolderTest.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

#include <memory>

namespace {

// Asks for a stop at the first look.
class TStopAtOnce : public TQVContactSyncLog
{
public:
  // With a yes to each question, the run ends at the first place where it looks, which makes the
  // stopping point repeatable.
  bool StopRequested() override { return true; }
};

// The folder test with the main program's run and its duplicate handling.
class OLContactSync : public QVOLContactFolderTest
{
protected:
  void SetUp() override
  {
    QVOLContactFolderTest::SetUp();
    // A skip or fatal failure in the base set-up does not leave this function by itself. Without
    // the check, the lines below would use a Module and App that may not have been made.
    if (IsSkipped() || HasFatalFailure())
      return;
    Dup = std::make_unique<TDupAction>(Module.get());
    // The default for the tests is to create a contact even where a duplicate exists. A test that
    // needs another answer calls this again before its run.
    Dup->SetUpDuplicateActions(TDupAction::caCreateDuplicate, true, false, false, false, true);
    Run = std::make_unique<TOLContactSyncRun>(Module.get(), App.get(), Dup.get());
    Run->SetProgress(&Log);
  }
  void TearDown() override
  {
    // Run was built on raw pointers to Dup, Module and App, so it goes first, then Dup, and the
    // base class takes down the rest last.
    Run.reset();
    Dup.reset();
    QVOLContactFolderTest::TearDown();
  }

  std::unique_ptr<TDupAction> Dup;
  std::unique_ptr<TOLContactSyncRun> Run;
};

// Covers both directions in one run: Gus exists only in the database group, Ann only in the
// folder. The second run then proves that linked pairs are recognised and not created again.
TEST_P(OLContactSync, AnUnlinkedItemComesInOnceAndAGroupContactGoesOut)
{
  auto p = std::make_unique<TQVPersonData>();
  p->SetDisplayName(QStringLiteral("Gus Out"));
  p->SetFirstName(QStringLiteral("Gus"));
  ASSERT_TRUE(filler()->SaveItem(p.get()));
  ASSERT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), p->DBKey(), Group));
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Acme"));

  ASSERT_TRUE(Run->Run(Group)) << Log.Messages.join(QLatin1Char('\n')).toStdString();
  const int ann = keyOf(QStringLiteral("Ann Lee"));
  ASSERT_GT(ann, 0) << Log.Messages.join(QLatin1Char('\n')).toStdString() << items().size()
                    << (items().isEmpty() ? std::string() : items().first()->MessageClass().toStdString())
                    << (items().isEmpty() ? std::string() : items().first()->Property("FullName").toStdString());
  // The link is the control value written back to the item. If it were missing, the next run would
  // take Ann for a new item.
  EXPECT_EQ(itemNamed(QStringLiteral("Ann Lee"))->UserProperty(QStringLiteral("NACONTROL")),
            text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_KEY = %1").arg(ann)));
  // The item's company became a contact and a group member of its own, ahead of Ann.
  EXPECT_EQ(groupMembers(Group),
            (QStringList{QStringLiteral("Gus Out"), QStringLiteral("Acme"), QStringLiteral("Ann Lee")}));
  ASSERT_TRUE(itemNamed(QStringLiteral("Gus Out")));
  EXPECT_EQ(itemNamed(QStringLiteral("Gus Out"))->UserProperty(QStringLiteral("NACONTROL")), p->GuidKey());
  EXPECT_EQ(itemNamed(QStringLiteral("Gus Out"))->Property(QStringLiteral("BusinessTelephoneNumber")), QString());
  EXPECT_EQ(text(QStringLiteral("SELECT C.NA_DISPLAYNAME FROM QV_NAME_LINK JOIN QV_NAME C ON C.NA_KEY = NL_NA_KEY "
                                "WHERE NL_NA_SUB_KEY = %1")
                     .arg(ann)),
            QStringLiteral("Acme"));

  const int contacts = scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
  ASSERT_TRUE(Run->Run(Group)) << Log.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), contacts);
  // Two items stand for Gus and Ann. Acme is in the group as well, but a company gets no item in
  // the folder.
  EXPECT_EQ(items().size(), 2);
}

TEST_P(OLContactSync, TheSideChangedLastWinsAndTheSameSecondChangesNothing)
{
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"));
  ASSERT_TRUE(Run->Run(Group));
  const int ann = keyOf(QStringLiteral("Ann Lee"));
  auto nameInDb = [&] { return text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = %1").arg(ann)); };
  auto nameInFolder = [&] { return itemNamed(QStringLiteral("Ann Lee"))->Property(QStringLiteral("FirstName")); };

  // Database newer: the item follows.
  QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Anna' WHERE NA_KEY = %1").arg(ann)});
  // A positive offset makes the contact's stamp the later one, zero makes both equal and a
  // negative one favours the item. The stamps are set explicitly because the edits would otherwise
  // fall too close together to be told apart.
  stampRelative(ann, itemNamed(QStringLiteral("Ann Lee")), 60);
  ASSERT_TRUE(Run->Run(Group));
  EXPECT_EQ(nameInFolder(), QStringLiteral("Anna"));

  // Same second: neither side moves.
  QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Annie' WHERE NA_KEY = %1").arg(ann)});
  stampRelative(ann, itemNamed(QStringLiteral("Ann Lee")), 0);
  ASSERT_TRUE(Run->Run(Group));
  // The two sides really differ here, Anna in the folder and Annie in the database, so a copy in
  // either direction would show.
  EXPECT_EQ(nameInFolder(), QStringLiteral("Anna"));
  EXPECT_EQ(nameInDb(), QStringLiteral("Annie"));

  // Folder newer: the contact follows, and its company is exactly the one
  // named, wildcards and all.
  const int wild = [&] {
    // Read as a LIKE pattern, 50%_Off also matches 500 Off: the % takes the second 0 and the _
    // takes the space. The second company is the decoy that a pattern search could pick.
    TQVCompanyData c;
    c.SetDisplayName(QStringLiteral("50%_Off"));
    EXPECT_TRUE(filler()->SaveItem(&c));
    TQVCompanyData other;
    other.SetDisplayName(QStringLiteral("500 Off"));
    EXPECT_TRUE(filler()->SaveItem(&other));
    return c.DBKey();
  }();
  TOLApiItemPtr item = itemNamed(QStringLiteral("Ann Lee"));
  item->SetProperty(QStringLiteral("FirstName"), QStringLiteral("Ana"));
  item->SetProperty(QStringLiteral("CompanyName"), QStringLiteral("50%_Off"));
  item->Save();
  // Stamped after Save, so that a time written by the save cannot upset the chosen order.
  stampRelative(ann, item, -60);
  ASSERT_TRUE(Run->Run(Group)) << Log.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(nameInDb(), QStringLiteral("Ana"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1").arg(ann)), wild);
}

TEST_P(OLContactSync, IgnoreLeavesTheItemUnlinkedAndAReadOnlyContactStays)
{
  auto p = std::make_unique<TQVPersonData>();
  p->SetDisplayName(QStringLiteral("Ann Lee"));
  p->SetFirstName(QStringLiteral("Ann"));
  ASSERT_TRUE(filler()->SaveItem(p.get()));
  // Replaces the answer given in SetUp. The contact Ann Lee is already there, so the new item of
  // that name is a duplicate to be ignored.
  Dup->SetUpDuplicateActions(TDupAction::caIgnore, true, false, false, false, false);
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"));
  const int contacts = scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
  ASSERT_TRUE(Run->Run(Group));
  EXPECT_FALSE(itemNamed(QStringLiteral("Ann Lee"))->HasUserProperty(QStringLiteral("NACONTROL")));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), contacts);

  // Linked by hand and changed in the folder, but the user may only read
  // the contact.
  ASSERT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), p->DBKey(), Group));
  TOLApiItemPtr item = itemNamed(QStringLiteral("Ann Lee"));
  // Writes the same property that a run uses for its link, so the next run treats the pair as
  // known and compares their stamps.
  item->AddUserProperty(QStringLiteral("NACONTROL"), p->GuidKey());
  item->SetProperty(QStringLiteral("FirstName"), QStringLiteral("Changed"));
  item->Save();
  stampRelative(p->DBKey(), item, -60);
  auto rights = std::make_unique<TFakeFillerRights>();
  // The key is put in before the move, since the filler owns the rights object afterwards.
  rights->ReadOnly << p->DBKey();
  filler()->SetRightsModel(std::move(rights));
  // Security is on for the run alone and goes off again before the result is read.
  db().SetSecurity(true);
  Run->Run(Group);
  db().SetSecurity(false);
  EXPECT_EQ(text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = %1").arg(p->DBKey())),
            QStringLiteral("Ann"));
  EXPECT_TRUE(Log.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("may not change")))
      << Log.Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(OLContactSync, AFullFolderEndsTheRunAndAStopOnlyTheRunItStopped)
{
  auto p = std::make_unique<TQVPersonData>();
  p->SetDisplayName(QStringLiteral("Gus Out"));
  ASSERT_TRUE(filler()->SaveItem(p.get()));
  ASSERT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), p->DBKey(), Group));
  // The post office's own store refuses every new item.
  QString error;
  // The trigger aborts each insert into PO_ITEM, so creating the item for Gus fails. It is placed
  // on the post office's own connection, not on the database under test.
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("CREATE TRIGGER po_full BEFORE INSERT ON PO_ITEM BEGIN "
                                                           "SELECT RAISE(ABORT, 'The folder is full'); END"),
                                           error))
      << error.toStdString();
  EXPECT_FALSE(Run->Run(Group));
  const QString log = Log.Messages.join(QLatin1Char('\n'));
  EXPECT_TRUE(log.contains(QStringLiteral("Outlook folder is full"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Add / Update is unable to finish due to previous errors.")));
  // A failed run must not also report its normal end.
  EXPECT_FALSE(log.contains(QStringLiteral("Synchronizing contact information ... Completed")));
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("DROP TRIGGER po_full"), error));

  TStopAtOnce stop;
  Run->SetProgress(&stop);
  EXPECT_FALSE(Run->Run(Group));
  EXPECT_TRUE(Run->Aborted());
  // Two tasks were announced by the time the stop took effect.
  EXPECT_EQ(stop.Tasks.size(), 2) << stop.Tasks.join(QLatin1Char('|')).toStdString();
  // The stop object is a local of this test, so the run is pointed back at the fixture's log
  // before that object goes out of scope.
  Run->SetProgress(&Log);
  Log.Messages.clear();
  // The same run object is used again: the earlier stop must not stick, and Gus, refused before,
  // now gets his item.
  EXPECT_TRUE(Run->Run(Group)) << Log.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(Run->Aborted());
  ASSERT_TRUE(itemNamed(QStringLiteral("Gus Out")));
}

QV_INSTANTIATE_ENGINE_TEST(OLContactSync);

} // namespace
