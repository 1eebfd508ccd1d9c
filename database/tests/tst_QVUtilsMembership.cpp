/*
 * Runs the membership, call-list and key-list functions of TQVUtils against a live test database
 * and checks the outcome with SQL on the tables, so a stale in-memory list can't hide a wrong row.
 * A fixture seeds contacts and groups and gives the functions a data filler for the user alice; a
 * test that needs rights calls secure(), which swaps in a secured filler. Dialogs are answered by
 * a scripted prompter that must be alive while the functions run. Later tests slip other users'
 * writes between the steps of an add, and the last one starts this same executable as separate
 * writer processes, steered by environment variables.
 */
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLogs.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "QVStatementObserver.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVUtils.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Answers prompts from a script and keeps every message; Cancel once the
// typed answers have run out.
class TMembershipPrompts : public TQVPrompter
{
public:
  // The prompter registers itself globally, so a local in the test body is enough. The destructor
  // has to clear the registration, or later prompts would go to a destroyed stack object. Keep one
  // at a time: the first to be destroyed unregisters whichever is set.
  TMembershipPrompts() { QVSetPrompter(this); }
  ~TMembershipPrompts() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    // Kept whatever the answer is, so the number of messages shows how often a function asked or
    // refused.
    Messages << aText;
    return Answer;
  }
  // With no scripted input left it returns false and leaves aValue as the caller set it, as a
  // cancelled dialog would.
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    if (Inputs.isEmpty())
      return false;
    // Taken out of the list, so a second prompt in the same call gets the next entry. This is how
    // a refused name is followed by an accepted one.
    aValue = Inputs.takeFirst();
    return true;
  }
  QStringList Inputs;
  QStringList Messages;
  // One answer serves every message until the test assigns another.
  int Answer = mrYes;
};

// A log that can't be opened reads as empty text, so after a test deletes the file, "no entry" and
// "no file" look the same to it.
QString securityLog()
{
  QFile file(QVLogFolder() + QStringLiteral("Security.vzl"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Contacts 11 and 12 are persons, 20 a company with 11 and 12 linked below
// it; groups 1 "Press" (public), 2 "Mine" (private, alice's), 3 "Board"
// (public, bob's); call list 5 "Calls" (public).
class QVUtilsMembershipLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // Without a connection there is nothing to seed, and the statements below all go through
    // Con().
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME"),
                QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_SECURITY"), QStringLiteral("QV_ADDRESS"),
                QStringLiteral("QV_PRIMARY"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PID"),
                QStringLiteral("QV_PDATA"), QStringLiteral("QV_LDAP"), QStringLiteral("QV_OPTIONS")}));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // Each arg() binds to its own literal before the pieces are joined around the engine's
    // timestamp expression. The pair {20, 2} gives "VALUES (20, 'Contact 20', <timestamp>, 2,
    // 'C20', 0, 1)".
    for (const auto &[key, type] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{20, 2}})
      QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                        "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, 'Contact %1', ")
                                 .arg(key) +
                             SQLCurrentTimestamp(Provider()) + QStringLiteral(", %1, 'C%2', 0, 1)").arg(type).arg(key)});
    // Groups and call lists share this table and its keys, told apart by GR_PRIVATE_FLAG: 0 for
    // the public groups, 1 for the private one, 2 for the public call list.
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                       "VALUES (1, 'Press', 'alice', 0, 'G1')"),
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                       "VALUES (2, 'Mine', 'alice', 1, 'G2')"),
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                       "VALUES (3, 'Board', 'bob', 0, 'G3')"),
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                       "VALUES (5, 'Calls', 'alice', 2, 'G5')"),
        QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (1, 20, 11)"),
        QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (2, 20, 12)"),
    });
    // A process-wide setting; TearDown puts the null factory back so that it doesn't reach into
    // other tests.
    QVInstallDataFillerRights();
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    // The filler holds a plain pointer to the connection, so it goes before the base class takes
    // the connection down.
    fFiller.reset();
    QVSetFillerRightsFactory(nullptr);
    QVEngineTest::TearDown();
  }
  // Secures the database: alice (directory key 7) reads every contact and
  // gets aContactRights on contact 11 and aGroupRights on group 1.
  void secure(int aContactRights, int aGroupRights)
  {
    Con().SetSecurity(true);
    // Rows of an earlier call are deleted first because the keys below are fixed: a test that
    // calls this in a loop would otherwise insert key 1 twice.
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_SECURITY"),
                       QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                      "VALUES (1, -1, -1, 'QV_GROUPS', 1)")});
    // Key 1 is taken by the row above.
    int key = 2;
    // Rights of 0 write no row at all, which differs from a row granting nothing.
    // secure(QVRightRead, 0) therefore stores row 2 for contact 11 and row 3 for contact 12, and
    // none for group 1.
    auto row = [&](int aItem, const char *aTable, int aRights) {
      if (aRights)
        QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                          "SE_RIGHTS) VALUES (%1, 7, %2, '%3', %4)")
                               .arg(key++)
                               .arg(aItem)
                               .arg(QString::fromLatin1(aTable))
                               .arg(aRights)});
    };
    row(11, "QV_NAME", aContactRights);
    row(12, "QV_NAME", QVRightRead);
    row(1, "QV_GROUPS", aGroupRights);
    // A new filler replaces the one from SetUp or from the previous call, so nothing that one had
    // loaded carries over. Pointers obtained from the old filler must not be used after this.
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), true);
    fFiller->SetDBConnection(&Con());
    fFiller->SetSecurity(true);
    // Has to match the SE_LD_KEY of 7 in the rows above; with another key they would not be this
    // user's rights.
    fFiller->SetcuLDKey(QStringLiteral("7"));
  }
  // Counts rows in the table instead of asking the filler, so a membership stored twice shows up
  // as 2.
  int members(int aGroup, int aContact)
  {
    return Con().ExecuteScalarSQL(
        QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1 AND VZ_NA_KEY = %2")
            .arg(aGroup)
            .arg(aContact));
  }
  // Bound to call list 5 of the fixture.
  int callListMembers(int aContact)
  {
    return Con().ExecuteScalarSQL(
        QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = 5 AND CL_NA_KEY = %1").arg(aContact));
  }
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

// True means that the contact is a member afterwards, not that a row was inserted: the repeated
// adds succeed as well, through both the checked and the unchecked function, while the table keeps
// a single row.
TEST_P(QVUtilsMembershipLive, AddingTwiceLeavesOneRowAndRemovingTakesIt)
{
  EXPECT_TRUE(TQVUtils::AddContactToGroupNoSecurity(&Con(), fFiller.get(), 11, 1));
  EXPECT_TRUE(TQVUtils::AddContactToGroupNoSecurity(&Con(), fFiller.get(), 11, 1));
  EXPECT_TRUE(TQVUtils::AddContactToGroup(&Con(), fFiller.get(), 11, 1));
  EXPECT_EQ(members(1, 11), 1);
  // Key 99 has no row in QV_GROUPS. The add must fail before it writes, otherwise a membership of
  // a group that doesn't exist would be left behind.
  EXPECT_FALSE(TQVUtils::AddContactToGroup(&Con(), fFiller.get(), 11, 99)) << "a group not in the list";
  EXPECT_EQ(members(99, 11), 0);
  EXPECT_TRUE(TQVUtils::RemoveContactFromGroup(&Con(), fFiller.get(), 11, 1));
  EXPECT_EQ(members(1, 11), 0);

  EXPECT_TRUE(TQVUtils::AddContactToCallListNoSecurity(fFiller.get(), 12, 5));
  EXPECT_TRUE(TQVUtils::AddContactToCallListNoSecurity(fFiller.get(), 12, 5));
  EXPECT_EQ(callListMembers(12), 1);
  EXPECT_EQ(Con().ExecuteScalarSQL(
                QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_NA_KEY = 12 AND CL_HI_KEY IS NULL")),
            1)
      << "no call recorded yet";
  EXPECT_TRUE(TQVUtils::RemoveContactFromCallList(fFiller.get(), 12, 5));
  EXPECT_EQ(callListMembers(12), 0);
}

// Membership changes need Modify on the contact, except in a private group.
TEST_P(QVUtilsMembershipLive, ChangingMembershipNeedsModifyOnTheContactUnlessTheGroupIsPrivate)
{
  // Allowed decides everything a case checks: the return value, the row count after the add and
  // after the removal, and whether the security log gets an entry.
  struct Case
  {
    int ContactRights;
    int Group;
    bool Allowed;
  };
  // The second and third cases show that neither Read nor Read with Write replaces Modify. The
  // last one has the same Read as the second and differs only in the group, the private group 2.
  const Case cases[] = {
      {QVRightRead | QVRightModify, 1, true},
      {QVRightRead, 1, false},
      {QVRightRead | QVRightWrite, 3, false},
      {QVRightRead, 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "rights " << c.ContactRights << " group " << c.Group);
    // A refused removal leaves its row behind: the second case ends with contact 11 still in group
    // 1. Cleared here so that no case counts an earlier one's row.
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_GROUP_NAME")});
    // No right on group 1 is granted, so the outcome can't be owed to one.
    secure(c.ContactRights, 0);
    // The log is emptied per case, since two cases share group 1 and would produce the same text.
    // The add and the removal of one case can share the file because their texts differ.
    QFile::remove(QVLogFolder() + QStringLiteral("Security.vzl"));
    EXPECT_EQ(TQVUtils::AddContactToGroup(&Con(), fFiller.get(), 11, c.Group), c.Allowed);
    EXPECT_EQ(members(c.Group, 11), c.Allowed ? 1 : 0);
    // Checked both ways: a refusal must be logged, and an allowed add must leave no such entry.
    EXPECT_EQ(securityLog().contains(QStringLiteral("Tried to add contact to Group (%1)").arg(c.Group)), !c.Allowed);

    // The membership is there for the removal, whether the add made it or
    // not (each membership is stored once).
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_GROUP_NAME"),
                       QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                      "(50, %1, 11, 'M50')")
                           .arg(c.Group)});
    EXPECT_EQ(TQVUtils::RemoveContactFromGroup(&Con(), fFiller.get(), 11, c.Group), c.Allowed);
    EXPECT_EQ(members(c.Group, 11), c.Allowed ? 0 : 1);
    EXPECT_EQ(securityLog().contains(QStringLiteral("Tried to remove contact from Group (%1)").arg(c.Group)),
              !c.Allowed);
  }
}

// A new contact joins a group only with the group's Write right; the user
// is told which groups refused it.
TEST_P(QVUtilsMembershipLive, ANewContactJoinsOnlyGroupsTheUserMayWriteAndIsToldOfTheOthers)
{
  TMembershipPrompts prompts;
  // Group 3 belongs to bob, and alice joins the contact to it all the same.
  EXPECT_TRUE(TQVUtils::AddNewContactToGroups(&Con(), fFiller.get(), 11, {QStringLiteral("1"), QStringLiteral("3")}))
      << "an unsecured database lets everybody add";
  EXPECT_EQ(members(1, 11) + members(3, 11), 2);
  EXPECT_TRUE(prompts.Messages.isEmpty());

  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_GROUP_NAME")});
  // The full rights go to contact 11, but the contact added next is 12, for which secure() grants
  // only Read. Its joining group 1 therefore rests on the group's Write right, not on rights to
  // the contact.
  secure(QVFullItemRights, QVRightRead | QVRightWrite);
  // Of the four keys only "1" leads to a membership. "3" is a group without Write for alice, "x"
  // is no number and "404" names no group; one refused or unusable key does not stop the others.
  EXPECT_FALSE(TQVUtils::AddNewContactToGroups(&Con(), fFiller.get(), 12,
                                               {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("x"),
                                                QStringLiteral("404")}));
  EXPECT_EQ(members(1, 12), 1);
  EXPECT_EQ(members(3, 12), 0);
  // One message covers the whole call. It names the refused group, and the keys "x" and "404"
  // bring up no message of their own.
  ASSERT_EQ(prompts.Messages.size(), 1);
  EXPECT_TRUE(prompts.Messages.first().contains(QStringLiteral("\"Board\""))) << prompts.Messages.first().toStdString();
  EXPECT_FALSE(prompts.Messages.first().contains(QStringLiteral("\"Press\"")));
}

// The steps build on each other: the list added first is renamed and then deleted, and the
// scripted inputs are set just before the call that uses them.
TEST_P(QVUtilsMembershipLive, CallListsAreMadeRenamedAndDeletedByTheirRules)
{
  TMembershipPrompts prompts;
  // No input is scripted yet, so the name prompt is cancelled and no list is made.
  EXPECT_EQ(TQVUtils::AddPublicCallList(fFiller.get()), nullptr) << "Cancel";
  // "calls" differs from the seeded "Calls" only in case and is still taken as a duplicate. The
  // function then asks again and gets "Tuesday".
  prompts.Inputs = {QStringLiteral("calls"), QStringLiteral("Tuesday")};
  TQVCallList *added = TQVUtils::AddPrivateCallList(fFiller.get());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(prompts.Messages.size(), 1) << "the duplicate name was refused once";
  EXPECT_EQ(added->Description(), QStringLiteral("Tuesday"));
  // Read back from the table: the type must be the private call-list type, and the creator the
  // filler's user.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_DESCRIPTION = "
                                                  "'Tuesday' AND GR_CREATOR = 'alice'")),
            qvgtContactCLPrivate);
  // Kept as a number because the key is still needed after the list has been deleted.
  const int tuesday = added->DBKey();

  // Cancel in the rename prompt still saves the call list as it is.
  QString name;
  EXPECT_TRUE(TQVUtils::EditCallList(fFiller.get(), tuesday, name));
  EXPECT_EQ(name, QStringLiteral("Tuesday"));
  prompts.Messages.clear();
  // Again only the case differs from "Calls". A duplicate ends in one message and false, unlike
  // the plain Cancel above, which returned true.
  prompts.Inputs = {QStringLiteral("CALLS")};
  EXPECT_FALSE(TQVUtils::EditCallList(fFiller.get(), tuesday, name));
  EXPECT_EQ(prompts.Messages.size(), 1);
  prompts.Inputs = {QStringLiteral("Wednesday")};
  EXPECT_TRUE(TQVUtils::EditCallList(fFiller.get(), tuesday, name));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_DESCRIPTION = 'Wednesday'")),
            1);

  prompts.Answer = mrNo;
  // Answering No must leave the list in place; the Yes below succeeds with the same key, which it
  // could not if the list were already gone.
  EXPECT_FALSE(TQVUtils::DeleteCallList(fFiller.get(), tuesday));
  prompts.Answer = mrYes;
  EXPECT_TRUE(TQVUtils::DeleteCallList(fFiller.get(), tuesday));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUPS WHERE GR_KEY = %1").arg(tuesday)), 0);
  EXPECT_FALSE(TQVUtils::DeleteCallList(fFiller.get(), tuesday)) << "gone from the list";
}

// The order of the cases matters. Two of them on the same group or call list run back to back, the
// second starting from the type the first one saved, so both directions are covered.
TEST_P(QVUtilsMembershipLive, TogglingAsksInTheWordingOfTheCaseAndSavesTheNewTypeOnYes)
{
  TMembershipPrompts prompts;
  // The pointers in the table below come from these lists of the fixture's filler, so this test
  // must not call secure(), which replaces that filler.
  TQVGroupList *groups = fFiller->GroupManager()->GroupList();
  TQVCallListList *calls = fFiller->CallListManager()->CallList();
  struct Case
  {
    // Holds call lists too, since a TQVCallList converts to its base TQVGroup; one function
    // toggles both.
    TQVGroup *Group;
    int Answer;
    const char *Opening;
    // Compared with GR_PRIVATE_FLAG as stored, so a type changed only in memory would not pass.
    int TypeAfter;
  };
  // Board goes from public to private and back. Its creator is bob, which is why the first
  // question opens with that remark to alice. Press is answered with No and must stay public.
  // Calls then makes the same round trip as Board.
  const Case cases[] = {
      {groups->GroupByKey(3), mrYes, "You are not the creator of the \"Board\" public group.", qvgtGroupPrivate},
      {groups->GroupByKey(3), mrYes, "Changing a private group to be a public group", qvgtGroupPublic},
      {groups->GroupByKey(1), mrNo, "Do you want to change the public group \"Press\" to be a private group?",
       qvgtGroupPublic},
      {calls->CallListByKey(5), mrYes, "Do you want to change the public call list \"Calls\"", qvgtContactCLPrivate},
      {calls->CallListByKey(5), mrYes, "Chaning a private call list to be a public call list", qvgtContactCLPublic},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Opening);
    // Stops at a group that wasn't found, before its key is read below.
    ASSERT_NE(c.Group, nullptr);
    prompts.Messages.clear();
    prompts.Answer = c.Answer;
    EXPECT_EQ(TQVUtils::TogglePublicPrivateGroup(fFiller.get(), c.Group), c.Answer == mrYes);
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages.first().startsWith(QString::fromLatin1(c.Opening)))
        << prompts.Messages.first().toStdString();
    EXPECT_EQ(Con().ExecuteScalarSQL(
                  QStringLiteral("SELECT GR_PRIVATE_FLAG FROM QV_GROUPS WHERE GR_KEY = %1").arg(c.Group->DBKey())),
              c.TypeAfter);
  }

  // An opportunity call list can't be toggled: the result is false without a question. The
  // scripted answer is still Yes from the last case, so the false can't come from a No.
  TQVCallList oppCalls;
  oppCalls.SetGroupType(qvgtOppCLPublic);
  prompts.Messages.clear();
  EXPECT_FALSE(TQVUtils::TogglePublicPrivateGroup(fFiller.get(), &oppCalls));
  EXPECT_TRUE(prompts.Messages.isEmpty());
}

// Every key list holds only contacts the user may read.
TEST_P(QVUtilsMembershipLive, KeyListsHoldOnlyContactsTheUserMayRead)
{
  // Only company 20 is in group 1, so contacts 11 and 12 can reach the company and role lists only
  // through QV_NAME_LINK and through the role values in PD_INT. In call list 5 they are members
  // themselves.
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 1, 20, 'M1')"),
      QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (1, 5, 11, 'L1')"),
      QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (2, 5, 12, 'L2')"),
      // Contact 11 has two addresses with e-mail and one primary e-mail link.
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL) VALUES "
                     "(1, 11, 'Work', 'a@work.test', 0, 'A1')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL) VALUES "
                     "(2, 11, 'Home', 'a@home.test', 0, 'A2')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL) VALUES "
                     "(3, 12, 'Work', 'b@work.test', 0, 'A3')"),
      QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_TYPE, PR_AD_PH_KEY, PR_CONTROL) VALUES "
                     "(1, 11, 101, 1, 'P1')"),
      QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_TYPE, PR_AD_PH_KEY, PR_CONTROL) VALUES "
                     "(2, 12, 101, 3, 'P2')"),
      // A role field: contact 12 is the buyer of company 20.
      QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Buyer', 2, 31, "
                     "'D1')"),
      QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) VALUES (1, 1, 20, 12, "
                     "'V1')"),
      QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) VALUES (2, 1, 20, 11, "
                     "'V2')"),
  });
  // Works on a copy and sorts it, as the comparison is about which keys are there, not about their
  // order.
  auto sorted = [](QStringList aList) {
    aList.sort();
    return aList;
  };
  // Reused for every call on purpose: the comparisons are exact, so a function that appended to
  // the list instead of replacing it would fail.
  QStringList keys, emails;
  // Unsecured has to come first, because secure() changes the connection and the filler for the
  // rest of the test.
  for (const bool secured : {false, true}) {
    SCOPED_TRACE(secured ? "secured, contact 12 hidden" : "unsecured");
    if (secured) {
      secure(QVRightRead, 0);
      // secure() gives contact 12 a Read row; without it the contact is hidden. Company 20 has no
      // row either, yet its readable member 11 is still expected below.
      QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_SECURITY WHERE SE_QV_KEY = 12")});
    }
    const QStringList visible = secured ? QStringList{QStringLiteral("11")}
                                        : QStringList{QStringLiteral("11"), QStringLiteral("12")};
    TQVUtils::GenerateNAKeyListForCallListFromGRKey(fFiller.get(), keys, 5);
    EXPECT_EQ(sorted(keys), visible);
    TQVUtils::GeneratePrimaryEmailListFromCallListKey(fFiller.get(), emails, 5);
    // Contact 11's only primary link points to the address at work, but the one at home is
    // expected too: the link selects the contact, and then all its e-mail addresses count.
    QStringList expected{QStringLiteral("a@home.test"), QStringLiteral("a@work.test")};
    if (!secured)
      expected << QStringLiteral("b@work.test");
    EXPECT_EQ(sorted(emails), expected) << "every e-mail of a member with a primary e-mail link";
    ASSERT_TRUE(TQVUtils::GenerateCompanyMembersNAKeyListFromGRKey(fFiller.get(), keys, 1));
    EXPECT_EQ(sorted(keys), visible);
    // The group and the role field both have key 1 here.
    ASSERT_TRUE(TQVUtils::GenerateRoleNAKeyListFromGRKey(fFiller.get(), keys, 1, 1));
    EXPECT_EQ(sorted(keys), visible);
  }
}

TEST_P(QVUtilsMembershipLive, AResultListsItsContactKeysFromCoKeyBeforeNaKey)
{
  // The constructed columns reveal which one a value was taken from: contact 11 gives 111 through
  // CO_KEY and would give 11 through NA_KEY.
  auto action = Con().ExecuteSQL(QStringLiteral("SELECT NA_KEY, 100 + NA_KEY AS CO_KEY, 7 AS OO_KEY FROM QV_NAME "
                                                "ORDER BY NA_KEY"));
  ASSERT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
  // The old entry must be gone afterwards, so the function has to clear the list before it fills
  // it.
  QStringList keys{QStringLiteral("stale")};
  TQVUtils::GenerateNAKeyListFromAction(keys, action.get());
  EXPECT_EQ(keys, QStringList({QStringLiteral("111"), QStringLiteral("112"), QStringLiteral("120")}));
  // The same result is read again after the call above has gone through it, so each function must
  // start from the first row.
  TQVUtils::GenerateOOKeyListFromAction(keys, action.get());
  EXPECT_EQ(keys, QStringList({QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")}));
  TDblStrList pairs;
  TQVUtils::GenerateOOKeyListFromAction(pairs, action.get());
  ASSERT_EQ(pairs.Count(), 3);
  // The first argument picks the column, 1 for contact keys and 2 for OO_KEY; the second is the
  // row counted from 0. (1, 2) is thus the contact key of the third row, 100 + 20.
  EXPECT_EQ(pairs.GetItem(1, 2), QStringLiteral("120"));
  EXPECT_EQ(pairs.GetItem(2, 2), QStringLiteral("7"));
}

// The look-up of an add misses the membership another user stored
// meanwhile: here it asks a second database whose table is still empty,
// while the insert goes where the membership already is.
TEST_P(QVUtilsMembershipLive, AMembershipAnotherUserAddedSinceTheLookUpIsKeptOnceAndTheAddSucceeds)
{
  // A new, separate database on the same engine. It is passed only as the connection for the
  // look-up; the filler goes on writing to Con().
  const std::unique_ptr<TQVADOConnection> before = QVTestConnect(QVTestNewDatabase(GetParam()));
  ASSERT_TRUE(before && before->Connected());
  ASSERT_TRUE(QVTestCreateTables(*before, {QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME")}));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                    "(7, 1, 11, 'other')")});
  // The look-up finds nothing, the insert meets the existing row, and the call must still report
  // success, since the contact is in the group as asked.
  EXPECT_TRUE(TQVUtils::AddContactToGroupNoSecurity(before.get(), fFiller.get(), 11, 1));
  EXPECT_EQ(members(1, 11), 1);
  // A membership that is not stored after a failed insert is a failure.
  QVTestDropTables(Con(), {QStringLiteral("QV_GROUP_NAME")});
  EXPECT_FALSE(TQVUtils::AddContactToGroupNoSecurity(before.get(), fFiller.get(), 12, 1));
}

// Between the refused insert and the look-up that follows it a third user
// removes the membership another one had added: the add is made again and
// the contact is in the group as asked, rather than the add reported as
// failed.
TEST_P(QVUtilsMembershipLive, AMembershipAddedAndRemovedByOthersDuringTheAddIsMadeAgain)
{
  // A second connection to the same database, unlike the separate one of the test above. Its
  // statements don't come back to the observer, which is set on Con() alone.
  const std::unique_ptr<TQVADOConnection> other = QVTestConnect(GetParam());
  ASSERT_TRUE(other && other->Connected());
  int lookUps = 0;
  bool added = false;
  bool removed = false;
  // The observer has to be called before its statement runs. The sequence is: look-up 1 finds
  // nothing; row 900 is stored just before the add's own insert, which is refused; row 900 is
  // deleted just before look-up 2, which again finds nothing; the add then has to insert once
  // more. The flags make each foreign write happen once.
  QVSetStatementObserver(&Con(), [&](const QString &aSQL) {
    const bool lookUp = aSQL.startsWith(QLatin1String("SELECT VZ_GR_KEY FROM QV_GROUP_NAME"));
    if (lookUp)
      ++lookUps;
    if (lookUps == 1 && !lookUp && !added) {
      // The first statement of the save: another user adds the membership.
      added = true;
      QVTestExec(*other, {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                         "VALUES (900, 1, 11, 'other')")});
    } else if (lookUps == 2 && lookUp && !removed) {
      // The look-up after the refusal: a third user has removed it.
      removed = true;
      QVTestExec(*other, {QStringLiteral("DELETE FROM QV_GROUP_NAME WHERE VZ_KEY = 900")});
    }
  });
  const bool ok = TQVUtils::AddContactToGroupNoSecurity(&Con(), fFiller.get(), 11, 1);
  // The callback refers to locals of this test, so it must be taken off before they go out of
  // scope.
  QVSetStatementObserver(&Con(), {});
  // Without this check the test could pass on a plain add in which the foreign writes never
  // happened.
  EXPECT_TRUE(added && removed) << "the other users' writes came between the add's steps";
  EXPECT_TRUE(ok);
  EXPECT_EQ(members(1, 11), 1);
}

// ---------------------------------------------------------------------------
// Two programs adding the same memberships at once

constexpr int kMembershipWriters = 2;
// Contacts 1000 to 1149. With two adds per contact each writer makes 300 adds; 150 of these
// collide with the other writer's, so 450 rows remain.
constexpr int kContactsPerWriter = 150;

// An unset variable gives an empty string, which the writer test uses to tell a plain run from one
// started by the parent.
QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// One writer process of the test below: every contact joins the shared
// group 1 (as the other writer's do) and the writer's own group, in the
// same order in every writer. Run on its own, it has nothing to do.
TEST(QVMembershipWriter, AddsItsMemberships)
{
  if (env("QV_MEMBER_WRITER").isEmpty())
    GTEST_SKIP() << "started only by the concurrent-membership test";
  TQVADOConnection con;
  // The parent passes the provider as its integer value, so both processes must agree on the enum;
  // being the same executable, they do.
  con.SetProviderType(static_cast<TADOProviderType>(env("QV_MEMBER_PROVIDER").toInt()));
  con.SetServer(env("QV_MEMBER_SERVER"));
  con.SetDatabaseName(env("QV_MEMBER_DB"));
  con.SetUserName(env("QV_MEMBER_USER"));
  con.SetPassword(env("QV_MEMBER_PASSWORD"));
  con.SetConnected(true);
  ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer"), false);
  filler.SetDBConnection(&con);
  // Writer 0 gets group 2 and writer 1 group 3, next to the shared group 1.
  const int ownGroup = 2 + env("QV_MEMBER_WRITER").toInt();
  const qint64 startAt = env("QV_MEMBER_START_AT").toLongLong();
  // The processes take different times to start and connect, so they wait for a common moment to
  // make their adds overlap. A writer that is ready only after that moment starts at once.
  while (QDateTime::currentMSecsSinceEpoch() < startAt)
    QThread::msleep(5);
  // Both writers go through the same contacts from 1000 upwards, which keeps them competing for
  // the same shared membership. The first failed add ends the test, and the exit code tells the
  // parent.
  for (int i = 0; i < kContactsPerWriter; ++i) {
    ASSERT_TRUE(TQVUtils::AddContactToGroupNoSecurity(&con, &filler, 1000 + i, 1)) << "shared " << i;
    ASSERT_TRUE(TQVUtils::AddContactToGroupNoSecurity(&con, &filler, 1000 + i, ownGroup)) << "own " << i;
  }
}

// Needs far less than the other fixture: the unchecked adds work with the group and membership
// tables, and no contact rows are stored.
class QVMembershipWritersTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // looked for here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME")}));
    // Keys 1 to 3: the shared group and one for each writer. The single arg() fills every %1 of
    // the statement.
    for (int key = 1; key <= 1 + kMembershipWriters; ++key)
      QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                        "GR_CONTROL) VALUES (%1, 'Group %1', 'alice', 0, 'G%1')")
                             .arg(key)});
  }
  int Scalar(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
};

TEST_P(QVMembershipWritersTest, TwoProgramsAddingTheSameMembershipsAtOnceStoreEachOnceAndBothSucceed)
{
  const QVTestDatabase db = QVTestDatabaseFor(GetParam());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QV_MEMBER_PROVIDER"), QString::number(int(db.Provider)));
  environment.insert(QStringLiteral("QV_MEMBER_SERVER"), db.Server);
  environment.insert(QStringLiteral("QV_MEMBER_DB"), db.DBName);
  environment.insert(QStringLiteral("QV_MEMBER_USER"), db.UserName);
  environment.insert(QStringLiteral("QV_MEMBER_PASSWORD"), db.Password);
  // Leaves the writers 1.5 seconds to start and connect before they begin together.
  environment.insert(QStringLiteral("QV_MEMBER_START_AT"), QString::number(QDateTime::currentMSecsSinceEpoch() + 1500));
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kMembershipWriters; ++w) {
    auto p = std::make_unique<QProcess>();
    // The one value that differs between writers. Each process takes a copy of the environment
    // below, so changing it in the next round doesn't affect the writer already started.
    environment.insert(QStringLiteral("QV_MEMBER_WRITER"), QString::number(w));
    p->setProcessEnvironment(environment);
    // Puts the error channel into the normal output, so a single read gets everything a failing
    // writer reported.
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Runs this test program again, limited by the filter to the writer test.
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=QVMembershipWriter.AddsItsMemberships")});
    // If this fails, the writers started before are killed as their QProcess objects are
    // destroyed.
    ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
    writers.push_back(std::move(p));
  }
  for (int w = 0; w < kMembershipWriters; ++w) {
    QProcess &p = *writers[static_cast<size_t>(w)];
    // Waits up to five minutes for each writer, so a deadlock between the two ends as a failure
    // instead of hanging the run.
    ASSERT_TRUE(p.waitForFinished(300000)) << "writer " << w << " did not finish";
    const QByteArray output = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << "writer " << w << ":\n" << output.toStdString();
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 1")), kContactsPerWriter)
      << "each shared membership once";
  // Three groups with 150 contacts each make 450: nothing lost and nothing stored twice.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME")),
            (1 + kMembershipWriters) * kContactsPerWriter);
  // Two processes handing out row keys at the same time must not come up with the same one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT VZ_KEY) FROM QV_GROUP_NAME")),
            (1 + kMembershipWriters) * kContactsPerWriter);
}

// Plain text building that needs no database. In the body only the middle part is compared; what
// stands before " called" and after " on " is left open.
TEST(QVUtilsMembership, CallTextsNameTheCallListInQuotes)
{
  EXPECT_EQ(TQVUtils::GenerateCallListPlaceCallSubject(QStringLiteral("Renewal"), QStringLiteral("Q3")),
            QStringLiteral("Call List: \"Q3\" - Renewal"));
  EXPECT_TRUE(TQVUtils::GenerateCallListPlaceCallInitialBody(QStringLiteral("Ann Lee"), QStringLiteral("555-0100"),
                                                             QStringLiteral("Q3"))
                  .contains(QStringLiteral(" called Ann Lee from Call List: \"Q3\" at 555-0100 on ")));
}

// The TEST_P bodies above run only for suites that are instantiated here, so a new fixture needs
// its own line.
QV_INSTANTIATE_ENGINE_TEST(QVUtilsMembershipLive);
QV_INSTANTIATE_ENGINE_TEST(QVMembershipWritersTest);

} // namespace
