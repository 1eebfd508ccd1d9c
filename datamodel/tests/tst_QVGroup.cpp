/*
 * Exercises groups, call lists and their memberships, first in memory and then against the
 * database engines. A record is filled through its setters, written by SaveToDB on the fixture's
 * query, and mostly checked by reading the tables with plain SQL, so a wrong statement cannot hide
 * behind the record's own fields. Deletion is a flag or a removal from a list that takes effect at
 * the next SaveToDB. Expected keys such as 1 and 2 follow from fresh or emptied tables and the
 * order of the saves, so an extra save in between changes them.
 */
#include "QVContactManager.h"
#include "QVFakeFiller.h"
#include "QVGroup.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// Managers are only handed through; any distinct address will do.
TQVGroupManager *fakeGroupManager()
{
  // The address of a local static is never null, stays the same on each call and differs from the
  // tag in the other function, so tests can compare pointers without building a manager. Only an
  // int lies behind it, so the result must not be dereferenced.
  static int tag;
  return reinterpret_cast<TQVGroupManager *>(&tag);
}

TQVCallListManager *fakeCallListManager()
{
  static int tag;
  return reinterpret_cast<TQVCallListManager *>(&tag);
}

// ---------------------------------------------------------------------------
// In memory

TEST(QVGroupList, FindsByNameIgnoringCaseAndByKeyAndListsNamesAsTheyAreNow)
{
  TQVGroupList list;
  TQVGroup *sales = list.New();
  sales->SetDescription(QStringLiteral("Sales"));
  sales->SetDBKey(4);
  list.New()->SetDescription(QStringLiteral("Press"));
  EXPECT_EQ(list.GroupByName(QStringLiteral("SALES")), sales);
  // A prefix must not match: case is ignored, but the whole name has to agree.
  EXPECT_EQ(list.GroupByName(QStringLiteral("Sale")), nullptr);
  EXPECT_EQ(list.GroupByKey(4), sales);
  EXPECT_EQ(list.GroupByKey(99), nullptr);
  EXPECT_EQ(list.GroupDescriptions(), QStringList({QStringLiteral("Sales"), QStringLiteral("Press")}));
  // Index 0 is Sales. A list of names remembered from the call above would still contain it.
  list.Delete(0);
  EXPECT_EQ(list.GroupDescriptions(), QStringList({QStringLiteral("Press")}));

  TQVCallListList calls;
  TQVCallList *today = calls.New();
  today->SetDescription(QStringLiteral("Calls today"));
  EXPECT_EQ(calls.CallListByName(QStringLiteral("calls TODAY")), today);
  EXPECT_EQ(calls.CallListDescriptions(), QStringList({QStringLiteral("Calls today")}));
}

TEST(QVGroup, ManagersComeFromTheListsFillerOnlyWhenNoneWasGiven)
{
  TQVGroupList list;
  TQVGroup *group = list.New();
  EXPECT_EQ(group->GroupManager(), nullptr) << "no filler, no manager";

  TQVFakeFiller filler;
  filler.GroupManagerAnswer = fakeGroupManager();
  filler.CallListManagerAnswer = fakeCallListManager();
  // The group was created before the filler was set, so it has to reach the filler through its
  // list at the time of the call. A copy taken in New() would still be null here.
  list.SetFiller(&filler);
  EXPECT_EQ(group->GroupManager(), fakeGroupManager());
  EXPECT_EQ(list.GroupManager(), fakeGroupManager());

  TQVGroup alone;
  alone.SetFiller(&filler);
  EXPECT_EQ(alone.GroupManager(), nullptr) << "only a group in a list asks its list's filler";

  TQVCallListList calls;
  calls.SetFiller(&filler);
  EXPECT_EQ(calls.CallListManager(), fakeCallListManager());
}

TEST(QVGroup, RightsAreReadDeleteModifyUnlessASecuredDatabaseAnswers)
{
  TQVGroup group;
  group.DetermineRights();
  EXPECT_EQ(group.Rights(), 13) << "without a filler";

  QString askedTable;
  int askedKey = 0;
  // The source answers 1 while the default is 13, so the result alone tells which of the two was
  // used. The lambda holds references to the two locals above.
  QVSetRightsSource([&](TQVDBDataFiller *, const QString &aTable, int aKey, TQVRightsMask &aRights) {
    askedTable = aTable;
    askedKey = aKey;
    aRights = 1;
    return true;
  });
  TQVFakeFiller filler;
  group.SetFiller(&filler);
  group.SetDBKey(8);
  group.DetermineRights();
  EXPECT_EQ(group.Rights(), 13) << "an unsecured database";
  // The key is still 0, so the source was not even asked, although a filler and key 8 were set.
  EXPECT_EQ(askedKey, 0);

  filler.SetSecurity(true);
  TQVCallList callList;
  callList.SetFiller(&filler);
  callList.SetDBKey(9);
  callList.DetermineRights();
  EXPECT_EQ(callList.Rights(), 1);
  // A call list asks under the table name of the groups, because its row is stored there too.
  EXPECT_EQ(askedTable, QStringLiteral("QV_GROUPS"));
  EXPECT_EQ(askedKey, 9);
  // Takes the lambda out again. It refers to locals of this test, and a source left installed
  // would also answer in later tests.
  QVSetRightsSource({});
}

TEST(QVCallListName, StartsWithoutGroupContactOrHistory)
{
  TQVCallListName member;
  // Unset is -1 and not 0, because 0 can be stored as a history key.
  EXPECT_EQ(member.GroupKey(), -1);
  EXPECT_EQ(member.NameKey(), -1);
  EXPECT_EQ(member.HistoryKey(), -1);
}

// ---------------------------------------------------------------------------
// On every engine

class QVGroupEngineTest : public QVEngineTest
{
protected:
  // A skip or fatal failure in the base SetUp returns only from that function, so both are checked
  // here before the connection is used. QV_SECURITY is created as well because deleting a group
  // also removes its rights rows.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME"),
                                           QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_SECURITY")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }

  // Writes a rights row with plain SQL. The item is named by its key together with its table,
  // since keys repeat between tables. The caller has to pick an aKey that is still free in
  // QV_SECURITY.
  void AddRightsRow(int aKey, int aItemKey, const char *aTable)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                      "VALUES (%1, 7, %2, '%3', 15)")
                           .arg(aKey)
                           .arg(aItemKey)
                           .arg(QString::fromLatin1(aTable))});
  }
  // Counts by key alone, whatever table the rights are for. With key 2 in the deletion test below
  // this would also count the contact's row, so that test names the tables itself.
  int RightsRowsOf(int aItemKey)
  {
    return Count(Con(), QStringLiteral("QV_SECURITY"), QStringLiteral("SE_QV_KEY = %1").arg(aItemKey));
  }

  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVGroupEngineTest, GroupsAndCallListsAreStoredWithTheirKindAndUpdatedInPlace)
{
  TQVGroupList groups;
  TQVGroup *group = groups.New();
  // The apostrophe would end the SQL literal if it were not escaped, so this name also tests the
  // quoting.
  group->SetDescription(QStringLiteral("O'Neill's customers"));
  group->SetCreator(QStringLiteral("anna"));
  group->SetGroupType(qvgtGroupPrivate);
  TQVCallListList calls;
  TQVCallList *callList = calls.New();
  callList->SetDescription(QStringLiteral("Monday calls"));
  callList->SetCreator(QStringLiteral("anna"));
  callList->SetGroupType(qvgtContactCLPrivate);

  ASSERT_TRUE(group->SaveToDB(Q())) << group->ExecError().toStdString();
  ASSERT_TRUE(callList->SaveToDB(Q())) << callList->ExecError().toStdString();
  EXPECT_EQ(group->DBKey(), 1);
  EXPECT_EQ(callList->DBKey(), 2) << "call lists share the key column of groups";
  EXPECT_EQ(group->Rights(), 13);
  EXPECT_GT(group->TimeStamp(), 0) << "the server's time stamp is read back";
  // GR_PRIVATE_FLAG holds the number of the group type: 1 for the private group, 3 for the private
  // call list, and 0 once the group has been made public.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL FROM QV_GROUPS "
                                      "WHERE GR_KEY = 1")),
            QStringList({QStringLiteral("O'Neill's customers"), QStringLiteral("anna"), QStringLiteral("1"),
                         group->GuidKey()}));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_KEY = 2")),
            QStringLiteral("3"));

  // The group now has a key, so this save has to update row 1. An INSERT would show as a third row
  // or a new key.
  group->SetDescription(QStringLiteral("Key customers"));
  group->SetGroupType(qvgtGroupPublic);
  ASSERT_TRUE(group->SaveToDB(Q())) << group->ExecError().toStdString();
  EXPECT_EQ(group->DBKey(), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUPS")), 2);
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT GR_DESCRIPTION, GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_KEY = 1")),
            QStringList({QStringLiteral("Key customers"), QStringLiteral("0")}));
}

TEST_P(QVGroupEngineTest, MembershipsAreStoredMovedAndRemoved)
{
  TQVGroup group;
  group.SetDescription(QStringLiteral("Press"));
  ASSERT_TRUE(group.SaveToDB(Q()));

  TQVGroupNameLink link;
  // The link takes the group's key as a number, so the group must have been saved first.
  link.SetGroupKey(group.DBKey());
  link.SetNameKey(40);
  ASSERT_TRUE(link.SaveToDB(Q())) << link.ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL FROM QV_GROUP_NAME")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("40"), link.GuidKey()}));
  link.SetNameKey(41);
  ASSERT_TRUE(link.SaveToDB(Q()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_KEY = 1")), QStringLiteral("41"));

  TQVCallList callList;
  callList.SetGroupType(qvgtContactCLPublic);
  callList.SetDescription(QStringLiteral("Follow-ups"));
  ASSERT_TRUE(callList.SaveToDB(Q()));
  // Without a call the history column stays empty; history key 0 is a key.
  const std::pair<int, const char *> cases[] = {{-1, "<NULL>"}, {0, "0"}, {77, "77"}};
  // Each pass inserts a member, changes its history key and deletes it, so the table is empty
  // again for the next one. The stored values go from NULL to 99, from 0 to 100 and from 77 to
  // 177, which covers leaving the empty state as well as replacing a key.
  for (const auto &[historyKey, stored] : cases) {
    SCOPED_TRACE(historyKey);
    TQVCallListName member;
    member.SetGroupKey(callList.DBKey());
    member.SetNameKey(40);
    member.SetHistoryKey(historyKey);
    ASSERT_TRUE(member.SaveToDB(Q())) << member.ExecError().toStdString();
    EXPECT_EQ(Value(Con(), QStringLiteral("SELECT CL_HI_KEY FROM QV_CALLLIST_NAME WHERE CL_KEY = %1").arg(member.DBKey())),
              QString::fromLatin1(stored));
    member.SetHistoryKey(historyKey + 100);
    ASSERT_TRUE(member.SaveToDB(Q())) << member.ExecError().toStdString();
    EXPECT_EQ(Value(Con(), QStringLiteral("SELECT CL_HI_KEY FROM QV_CALLLIST_NAME WHERE CL_KEY = %1").arg(member.DBKey())),
              QString::number(historyKey + 100));
    member.SetDeletionFlag(true);
    ASSERT_TRUE(member.SaveToDB(Q())) << member.ExecError().toStdString();
    EXPECT_EQ(Count(Con(), QStringLiteral("QV_CALLLIST_NAME")), 0);
  }

  link.SetDeletionFlag(true);
  ASSERT_TRUE(link.SaveToDB(Q()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUP_NAME")), 0);
  // The two rows left are the group "Press" and the call list "Follow-ups".
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUPS")), 2) << "a membership's deletion leaves its group";
}

// A group or call list goes with its members and every rights row on it, so
// that a later one taking the freed key (maximum plus one) starts without
// rights nobody gave it.
TEST_P(QVGroupEngineTest, DeletingTakesMembersAndRightsRowsAndAFreedKeyComesBackClean)
{
  for (const bool isCallList : {false, true}) {
    SCOPED_TRACE(isCallList ? "call list" : "group");
    // Emptying the tables makes the keys start at 1 again, which the second pass needs to get key
    // 2 for its "Gone" record.
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_SECURITY"), QStringLiteral("DELETE FROM QV_GROUP_NAME"),
                       QStringLiteral("DELETE FROM QV_CALLLIST_NAME"), QStringLiteral("DELETE FROM QV_GROUPS")});
    TQVGroupList groups;
    TQVCallListList calls;
    // Lets the same steps run on either list, since the call list's list derives from the groups'
    // list.
    TQVGroupList &list = isCallList ? calls : groups;
    TQVGroup *keep = list.New();
    keep->SetDescription(QStringLiteral("Keep"));
    TQVGroup *gone = list.New();
    gone->SetDescription(QStringLiteral("Gone"));
    if (isCallList) {
      keep->SetGroupType(qvgtContactCLPublic);
      gone->SetGroupType(qvgtContactCLPublic);
    }
    ASSERT_TRUE(list.SaveToDB(Q()));
    const int goneKey = gone->DBKey();
    // The SQL conditions further down contain this 2 literally, so the test stops here if the key
    // differs.
    ASSERT_EQ(goneKey, 2);

    const char *memberTable = isCallList ? "QV_CALLLIST_NAME" : "QV_GROUP_NAME";
    const char *memberColumn = isCallList ? "CL_GR_KEY" : "VZ_GR_KEY";
    if (isCallList) {
      for (TQVGroup *g : {keep, gone}) {
        TQVCallListName m;
        m.SetGroupKey(g->DBKey());
        m.SetNameKey(5);
        ASSERT_TRUE(m.SaveToDB(Q()));
      }
    } else {
      for (TQVGroup *g : {keep, gone}) {
        TQVGroupNameLink m;
        m.SetGroupKey(g->DBKey());
        m.SetNameKey(5);
        ASSERT_TRUE(m.SaveToDB(Q()));
      }
    }
    // Rows 1 and 2 have to go with the deleted record. Row 3 belongs to the other record, and row
    // 4 has the same key 2 under another table, so both must survive. A deletion by key alone
    // would wrongly take row 4.
    AddRightsRow(1, goneKey, "QV_GROUPS");
    AddRightsRow(2, goneKey, "NAME_MEMBER");
    AddRightsRow(3, keep->DBKey(), "QV_GROUPS");
    AddRightsRow(4, goneKey, "QV_NAME"); // a contact that happens to share the key

    // Only takes the record out of the list; its rows are deleted by the SaveToDB that follows.
    list.DeleteByKey(goneKey);
    EXPECT_TRUE(list.SaveToDB(Q())) << list.ExecError().toStdString();
    EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUPS")), 1);
    EXPECT_EQ(Count(Con(), QString::fromLatin1(memberTable), QString::fromLatin1(memberColumn) + QStringLiteral(" = 2")),
              0);
    EXPECT_EQ(Count(Con(), QString::fromLatin1(memberTable)), 1) << "the other one keeps its members";
    EXPECT_EQ(Count(Con(), QStringLiteral("QV_SECURITY"),
                    QStringLiteral("SE_QV_KEY = 2 AND SE_QV_TABLE IN ('QV_GROUPS', 'NAME_MEMBER')")),
              0);
    EXPECT_EQ(RightsRowsOf(keep->DBKey()), 1);
    EXPECT_EQ(Count(Con(), QStringLiteral("QV_SECURITY"), QStringLiteral("SE_QV_TABLE = 'QV_NAME'")), 1);

    TQVGroup *fresh = list.New();
    fresh->SetDescription(QStringLiteral("Fresh"));
    ASSERT_TRUE(list.SaveToDB(Q()));
    // Only key 1 is left, so maximum plus one gives 2 again.
    EXPECT_EQ(fresh->DBKey(), goneKey);
    EXPECT_EQ(Count(Con(), QStringLiteral("QV_SECURITY"),
                    QStringLiteral("SE_QV_KEY = %1 AND SE_QV_TABLE IN ('QV_GROUPS', 'NAME_MEMBER')").arg(goneKey)),
              0);
  }
}

// A membership whose row another user removes as soon as it was written:
// the removal comes from a second connection between the write and the
// reading back of the time stamp.
template <class Link>
class TRemovedAtOnce : public Link
{
public:
  // Keeps the reference and the two pointers without copying, so the connection and the texts must
  // outlive the record. The tests pass string literals.
  TRemovedAtOnce(TQVADOConnection &aOther, const char *aTable, const char *aKeyField)
      : fOther(aOther), fTable(aTable), fKeyField(aKeyField)
  {
  }
  // SaveToDB calls this after the row has been written. The row is deleted through the other
  // connection first, so the inherited read-back then finds nothing under the key.
  bool RefreshAfterSave(TQVQuery *aDS) override
  {
    QVTestExec(fOther, {QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                            .arg(QLatin1String(fTable), QLatin1String(fKeyField))
                            .arg(this->DBKey())});
    return Link::RefreshAfterSave(aDS);
  }

private:
  TQVADOConnection &fOther;
  const char *fTable;
  const char *fKeyField;
};

TEST_P(QVGroupEngineTest, AMembershipWrittenAndRemovedAtOnceByAnotherUserWasSaved)
{
  TQVGroup group;
  group.SetDescription(QStringLiteral("Press"));
  ASSERT_TRUE(group.SaveToDB(Q()));
  const std::unique_ptr<TQVADOConnection> other = QVTestConnect(GetParam());
  ASSERT_TRUE(other && other->Connected());

  TRemovedAtOnce<TQVGroupNameLink> link(*other, "QV_GROUP_NAME", "VZ_KEY");
  link.SetGroupKey(group.DBKey());
  link.SetNameKey(40);
  EXPECT_TRUE(link.SaveToDB(Q())) << link.ExecError().toStdString();
  EXPECT_EQ(link.ExecError(), QString());
  EXPECT_EQ(link.DBKey(), 1) << "the row was written under its key";
  // A record left modified would be written again at its next save, although its row is gone.
  EXPECT_FALSE(link.Modified());

  TRemovedAtOnce<TQVCallListName> member(*other, "QV_CALLLIST_NAME", "CL_KEY");
  member.SetGroupKey(group.DBKey());
  member.SetNameKey(40);
  EXPECT_TRUE(member.SaveToDB(Q())) << member.ExecError().toStdString();
  // Zero rows in both tables show that the other connection's deletions really took place, so the
  // saves above succeeded without a row to read back.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUP_NAME")) + Count(Con(), QStringLiteral("QV_CALLLIST_NAME")), 0);

  // A row that cannot be read back for another reason is still a failure.
  TQVGroupNameLink lost;
  lost.SetGroupKey(group.DBKey());
  lost.SetNameKey(41);
  ASSERT_TRUE(lost.SaveToDB(Q()));
  QVTestDropTables(Con(), {QStringLiteral("QV_GROUP_NAME")});
  // Called directly, with the table gone, so the reading itself fails. That has to be told apart
  // from a query that runs and finds no row.
  EXPECT_FALSE(lost.RefreshAfterSave(Q()));
  EXPECT_NE(lost.ExecError(), QString());
}

TEST_P(QVGroupEngineTest, AFailedDeletionLeavesGroupMembersAndRightsTogether)
{
  TQVGroup group;
  group.SetDescription(QStringLiteral("Stays"));
  ASSERT_TRUE(group.SaveToDB(Q()));
  AddRightsRow(1, group.DBKey(), "QV_GROUPS");
  // Memberships that cannot be deleted: their table is gone.
  QVTestDropTables(Con(), {QStringLiteral("QV_GROUP_NAME")});

  group.SetDeletionFlag(true);
  EXPECT_FALSE(group.SaveToDB(Q()));
  // Only the start is compared, because the text after "Error: " comes from the engine and differs
  // between them. It also shows that the memberships were the step that failed.
  EXPECT_TRUE(group.ExecError().startsWith(QStringLiteral("Failed to delete record from QV_GROUP_NAME SQL: "
                                                          "delete from QV_GROUP_NAME where VZ_GR_KEY = 1 Error: ")))
      << group.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_GROUPS")), 1);
  EXPECT_EQ(RightsRowsOf(group.DBKey()), 1) << "the rights rows stay with the group that stays";
}

TEST_P(QVGroupEngineTest, DeletingAGroupNeverSavedSucceedsWithoutAStatement)
{
  QVTestDropTables(Con(), {QStringLiteral("QV_SECURITY")}); // any statement would fail
  for (const bool isCallList : {false, true}) {
    SCOPED_TRACE(isCallList);
    // Both arms end up as a pointer to the base class, so the same calls reach either kind through
    // TQVGroup.
    std::unique_ptr<TQVGroup> group = isCallList ? std::make_unique<TQVCallList>() : std::make_unique<TQVGroup>();
    group->SetDescription(QStringLiteral("Draft"));
    group->SetDeletionFlag(true);
    EXPECT_TRUE(group->SaveToDB(Q()));
    EXPECT_EQ(group->ExecError(), QString());
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVGroupEngineTest);

} // namespace
