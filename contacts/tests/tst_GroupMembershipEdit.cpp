/*
 * Checks the editor that collects group check box clicks and turns them into membership changes on
 * Save. In contact mode it starts from the groups a contact holds and writes the net difference to
 * the database; in list mode it works for a caller's string list and touches it only on Save. The
 * first two tests run in memory. The live ones compare whole membership rows before and after a
 * save, so that a row needlessly rewritten shows up as well as a missing one.
 */
#include "GroupMembershipEdit.h"

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// The display order passed to KeysToAdd and KeysToRemove. Results follow it and not the clicks:
// clicking 4, 3, 1 with 3 held adds {"1", "4"} and removes {"3"}.
const QStringList kOrder{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};

// Contact mode: what the contact held, the boxes clicked in order, and the
// net changes a save makes.
TEST(GroupMembershipEdit, OnlyBoxesThatEndOtherThanTheyStartedAreChanged)
{
  struct Case
  {
    const char *Name;
    QStringList Members;
    QStringList Clicks;
    QStringList Added;
    QStringList Removed;
  };
  const Case cases[] = {
      {"nothing clicked", {"1", "3"}, {}, {}, {}},
      {"checked, unchecked, checked again: a member stays one", {"2"}, {"2", "2", "2", "2"}, {}, {}},
      {"checked, unchecked, checked again: added once", {}, {"2", "2", "2"}, {"2"}, {}},
      {"two added, one removed, in the list's order", {"3"}, {"4", "3", "1"}, {"1", "4"}, {"3"}},
      {"unchecked and checked again", {"1", "3"}, {"1", "1"}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TQVGroupMembershipEdit edit;
    edit.StartContactMode(7, c.Members);
    // The second argument says whether the key belongs to a listed group; Toggle returns whether
    // the click was recorded.
    for (const QString &key : c.Clicks)
      EXPECT_TRUE(edit.Toggle(key, true));
    // Only the end state counts against the start: three clicks on 2 from unchecked leave one
    // addition, while four clicks on a held 2 leave nothing to do.
    EXPECT_EQ(edit.KeysToAdd(kOrder), c.Added);
    EXPECT_EQ(edit.KeysToRemove(kOrder), c.Removed);
  }

  // A read-only editor and a key of no listed group record nothing.
  TQVGroupMembershipEdit edit;
  edit.StartContactMode(7, {QStringLiteral("1")});
  EXPECT_FALSE(edit.Toggle(QStringLiteral("9"), false));
  edit.SetReadOnly(true);
  // Group 1 was held at the start, so a click that slipped through would show up below as a
  // removal.
  EXPECT_FALSE(edit.Toggle(QStringLiteral("1"), true));
  EXPECT_TRUE(edit.IsChecked(QStringLiteral("1")));
  EXPECT_TRUE(edit.KeysToRemove(kOrder).isEmpty());
}

TEST(GroupMembershipEdit, ListModeChangesTheCallersListOnlyOnSave)
{
  QStringList callers{QStringLiteral("3"), QStringLiteral("1")};
  {
    // Going out of scope without Save stands for Cancel.
    TQVGroupMembershipEdit cancelled;
    cancelled.StartListMode(&callers);
    cancelled.Toggle(QStringLiteral("1"), true);
    cancelled.Toggle(QStringLiteral("2"), true);
  }
  EXPECT_EQ(callers, QStringList({QStringLiteral("3"), QStringLiteral("1")})) << "Cancel leaves it alone";

  TQVGroupMembershipEdit edit;
  edit.StartListMode(&callers);
  EXPECT_TRUE(edit.IsChecked(QStringLiteral("3")));
  edit.Toggle(QStringLiteral("3"), true); // unchecks a group the caller had chosen
  edit.Toggle(QStringLiteral("2"), true);
  QStringList failed;
  // List mode needs neither connection nor filler, hence the null pointers. From {3, 1},
  // unchecking 3 and checking 2 leaves 1 and 2.
  EXPECT_TRUE(edit.Save(nullptr, nullptr, kOrder, failed));
  EXPECT_EQ(callers, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

// Groups 1-3 exist; the contact starts in group 3.
class GroupMembershipEditLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // The base SetUp can return without a connection; the tables below cannot be made then.
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_GROUPS"),
                                           QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_SECURITY")}));
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER) VALUES (7, 'Ann', ") +
                           SQLCurrentTimestamp(Provider()) + QStringLiteral(", 1, 'C7', 0)")});
    for (int key : {1, 2, 3})
      QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                        "GR_CONTROL) VALUES (%1, 'Group %1', 'alice', 0, 'G%1')")
                             .arg(key)});
    // Fixed key 30 and control M30 make this row recognisable, so a delete and new insert of the
    // same membership would not pass for the old row.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL, "
                                      "VZ_TIMESTAMP) VALUES (30, 3, 7, 'M30', ") +
                       SQLCurrentTimestamp(Provider()) + QStringLiteral(")")});
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // Released before the base class tears down, since the filler was given the connection's
    // address.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // Each membership row as "group:key:control:stamp".
  QStringList rows()
  {
    QStringList result;
    auto action = Con().ExecuteSQL(QStringLiteral("SELECT VZ_GR_KEY, VZ_KEY, VZ_CONTROL, VZ_TIMESTAMP FROM "
                                                  "QV_GROUP_NAME WHERE VZ_NA_KEY = 7 ORDER BY VZ_GR_KEY"));
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed query is
    // reported here and the test runs on.
    EXPECT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
    TQVQuery *ds = action->DataSet();
    for (ds->First(); ds && !ds->Eof(); ds->Next())
      result << QStringList{ds->Field(0).AsString(), ds->Field(1).AsString(), ds->Field(2).AsString(),
                            ds->Field(3).AsString()}
                    .join(QLatin1Char(':'));
    return result;
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(GroupMembershipEditLive, AddingToTwoGroupsAndRemovingFromOneWritesOnlyThoseRows)
{
  const QStringList before = rows();
  // Fatal, because before.at(0) is read further down.
  ASSERT_EQ(before.size(), 1);
  const QStringList order{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
  QStringList failed;

  TQVGroupMembershipEdit edit;
  edit.StartContactMode(7, {QStringLiteral("3")});
  edit.Toggle(QStringLiteral("1"), true);
  edit.Toggle(QStringLiteral("2"), true);
  ASSERT_TRUE(edit.Save(&Con(), fFiller.get(), order, failed)) << failed.join(QLatin1Char(',')).toStdString();
  const QStringList joined = rows();
  ASSERT_EQ(joined.size(), 3);
  // rows() sorts by group key, so index 2 is group 3. Its key, control and time stamp must all be
  // unchanged.
  EXPECT_EQ(joined.at(2), before.at(0)) << "the untouched membership keeps its row as it was";
  // A successful save makes the saved state the new starting point, so the same editor has no
  // difference left and must not send even one statement.
  const quint64 statements = Con().StatementCount();
  ASSERT_TRUE(edit.Save(&Con(), fFiller.get(), order, failed));
  EXPECT_EQ(Con().StatementCount(), statements) << "saving again writes nothing";

  TQVGroupMembershipEdit again;
  // A new editor starts from all three memberships; one click on 1 is then a removal, and the rows
  // of groups 2 and 3 must stay identical.
  again.StartContactMode(7, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  again.Toggle(QStringLiteral("1"), true);
  ASSERT_TRUE(again.Save(&Con(), fFiller.get(), order, failed));
  EXPECT_EQ(rows(), QStringList({joined.at(1), joined.at(2)}));
}

// The changes are one: when the third of them fails (its group was
// deleted by another user after the editor listed it), none is written,
// and the editor still holds all of them for a save once the cause is gone.
TEST_P(GroupMembershipEditLive, AnEditFailingAtItsThirdGroupChangesNothing)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                    "GR_CONTROL) VALUES (4, 'Group 4', 'alice', 0, 'G4')")});
  // Looks the group up while its row still exists, so the filler has listed it before the delete
  // below goes straight to the table.
  ASSERT_NE(fFiller->GroupManager()->GroupList()->GroupByKey(4), nullptr);
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_GROUPS WHERE GR_KEY = 4")});
  const QStringList before = rows();
  // Group 4 stands third, with two additions before it and the removal of 3 after it, so the
  // failure falls in the middle of the work.
  const QStringList order{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3")};
  TQVGroupMembershipEdit edit;
  edit.StartContactMode(7, {QStringLiteral("3")});
  for (const char *key : {"1", "2", "4", "3"})
    edit.Toggle(QLatin1String(key), true);
  QStringList failed;
  EXPECT_FALSE(edit.Save(&Con(), fFiller.get(), order, failed));
  EXPECT_TRUE(edit.NothingSaved());
  EXPECT_EQ(failed, QStringList{QStringLiteral("4")});
  EXPECT_EQ(rows(), before) << "neither the two groups before it nor the removal after it";
  // A transaction left open would take in the statements that follow.
  EXPECT_FALSE(Con().InTransaction());

  // The group returns under the same key. No box is clicked again: the second Save must work from
  // the changes the editor kept.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                    "GR_CONTROL) VALUES (4, 'Group 4', 'alice', 0, 'G4')")});
  EXPECT_TRUE(edit.Save(&Con(), fFiller.get(), order, failed)) << failed.join(QLatin1Char(',')).toStdString();
  EXPECT_FALSE(edit.NothingSaved());
  // Groups 1, 2 and 4 make three rows, and the next check shows that 3 is gone.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_NA_KEY = 7")), 3);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 3")), 0);
}

QV_INSTANTIATE_ENGINE_TEST(GroupMembershipEditLive);

} // namespace
