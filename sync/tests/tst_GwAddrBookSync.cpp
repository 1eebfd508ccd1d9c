/*
 * Runs the address book synchronisation between a group and a GroupWise book and checks both sides
 * after each run. An entry and its contact are tied by the DBID field, which holds the contact's
 * control value. A contact's revision number tells whether a change is still due: the tests raise
 * it to mark an edit and expect 0 once the book has taken it. The log object receives progress and
 * messages from the run, and can also change the database in the middle of one.
 */
#include "ContactSyncProgress.h"
#include "DuplicateActions.h"
#include "GwAddrBookSyncRun.h"
#include "QVLogs.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVSyncDatabase.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Runs a function at the first progress of a step.
class TStepHook : public TQVContactSyncLog
{
public:
  // Arms the hook when the label equals Step and disarms it when another task starts.
  void TaskStarted(const QString &aLabel) override
  {
    TQVContactSyncLog::TaskStarted(aLabel);
    fArmed = aLabel == Step;
  }
  // Waits for a percentage above 0, so the hook fires once the step has reported some progress and
  // not at its start.
  void Progress(int aPercent) override
  {
    TQVContactSyncLog::Progress(aPercent);
    if (fArmed && aPercent > 0 && Hook) {
      // Disarmed before the call, so progress reported from inside the hook cannot start it again.
      // Clearing Hook afterwards limits it to one use until a test sets another.
      fArmed = false;
      Hook();
      Hook = nullptr;
    }
  }
  QString Step;
  std::function<void()> Hook;

private:
  bool fArmed = false;
};

// A group "Sync" in a new database and alice's personal book "Clients" on
// a post office of its own.
class GwAddrBookSync : public QVSyncDatabaseTest
{
protected:
  void SetUp() override
  {
    QVSyncDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    openPostOffice();
    if (HasFatalFailure())
      return;
    Session = std::make_unique<TGWApiSession>(Location, nullptr);
    Session->Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    Book = Session->RootAccount()->AddAddressBook(QStringLiteral("Clients"));
    QString error;
    // The book is prepared before any run uses it; on failure the error text goes into the test
    // report.
    ASSERT_TRUE(TGwAddrBookSyncRun::PrepareBook(Session->RootAccount(), QStringLiteral("Clients"), error))
        << error.toStdString();
    Group = makeGroup(QStringLiteral("Sync"))->DBKey();
    Dup = std::make_unique<TDupAction>(Module.get());
    // Copies are allowed for duplicates, which are recognised by display name and e-mail together.
    Dup->SetUpDuplicateActions(TDupAction::caCreateDuplicate, true, false, false, false, true);
    // The run receives plain pointers to the account, to Dup and, through SetProgress, to Log, so
    // these must outlive it.
    Run = std::make_unique<TGwAddrBookSyncRun>(Module.get(), Session->RootAccount(), Dup.get());
    Run->SetProgress(&Log);
  }
  void TearDown() override
  {
    // Goes in the reverse order of SetUp: the run first, since it points to the objects released
    // after it.
    Run.reset();
    Dup.reset();
    Book.reset();
    Session.reset();
    QVSyncDatabaseTest::TearDown();
  }
  // Saves a person and puts it into the synchronised group. "Gus Out" is split at the first blank
  // into Gus and Out. A phone number gets the area code 20, so 123456 should appear in the book as
  // "20 123456".
  int member(const QString &aName, const QString &aPhone = {}, const QString &aComment = {})
  {
    auto p = std::make_unique<TQVPersonData>();
    p->SetDisplayName(aName);
    p->SetComment(aComment);
    p->SetFirstName(aName.section(QLatin1Char(' '), 0, 0));
    p->SetLastName(aName.section(QLatin1Char(' '), 1));
    if (!aPhone.isEmpty()) {
      TQVPhone *ph = p->Phones()->New();
      ph->SetDescription(QStringLiteral("Work"));
      ph->SetAreaCode(QStringLiteral("20"));
      ph->SetPhoneNum(aPhone);
    }
    EXPECT_TRUE(filler()->SaveItem(p.get())) << p->ExecError().toStdString();
    EXPECT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), p->DBKey(), Group));
    return p->DBKey();
  }
  TGWApiAddressBookEntryPtr entryNamed(const QString &aName)
  {
    for (const TGWApiAddressBookEntryPtr &e : Book->Entries())
      if (e->DisplayName() == aName)
        return e;
    return nullptr;
  }
  QString fieldOf(const QString &aName, const QString &aField)
  {
    TGWApiAddressBookEntryPtr e = entryNamed(aName);
    return e && e->HasField(aField) ? e->FieldValue(aField, 1) : QStringLiteral("<none>");
  }
  int revision(int aKey) { return scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = %1").arg(aKey)); }
  QString log() { return Log.Messages.join(QLatin1Char('\n')); }

  std::unique_ptr<TGWApiSession> Session;
  TGWApiAddressBookPtr Book;
  std::unique_ptr<TDupAction> Dup;
  std::unique_ptr<TGwAddrBookSyncRun> Run;
  TStepHook Log;
  int Group = -1;
};

TEST_P(GwAddrBookSync, ANewEntryComesInOnceAndAGroupContactGoesOut)
{
  // Gus exists only in the group and Ann only in the book, so a single run has to work in both
  // directions.
  const int gus = member(QStringLiteral("Gus Out"), QStringLiteral("123456"));
  TGWApiAddressBookEntryPtr ann =
      Book->AddEntry(QStringLiteral("Ann Lee"), QStringLiteral("ann@x.test"), QString(), 1);
  ann->AddField(QStringLiteral("First Name"), 1, QStringLiteral("Ann"));
  ann->AddField(QStringLiteral("Last Name"), 1, QStringLiteral("Lee"));
  ann->AddField(QStringLiteral("Organization"), 1, QStringLiteral("Acme"));

  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();
  const int annKey = scalar(QStringLiteral("SELECT MIN(NA_KEY) FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ann Lee'"));
  ASSERT_GT(annKey, 0) << log().toStdString();
  // Coming in also writes back to the book: the entry must now carry the control value of the
  // contact made from it.
  EXPECT_EQ(fieldOf(QStringLiteral("Ann Lee"), QStringLiteral("DBID")),
            text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_KEY = %1").arg(annKey)));
  EXPECT_TRUE(groupMembers(Group).contains(QStringLiteral("Ann Lee")));
  // The Organization field became a company contact of its own, linked to Ann as its subordinate.
  EXPECT_EQ(text(QStringLiteral("SELECT C.NA_DISPLAYNAME FROM QV_NAME_LINK JOIN QV_NAME C ON C.NA_KEY = NL_NA_KEY "
                                "WHERE NL_NA_SUB_KEY = %1")
                     .arg(annKey)),
            QStringLiteral("Acme"));
  EXPECT_EQ(fieldOf(QStringLiteral("Gus Out"), QStringLiteral("DBID")),
            text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_KEY = %1").arg(gus)));
  EXPECT_EQ(fieldOf(QStringLiteral("Gus Out"), QStringLiteral("Office Phone Number")), QStringLiteral("20 123456"));
  // The SQL log tells how adding the entry went, step by step.
  {
    TQVSQLLog sqlLog;
    TLogEntryList entries;
    sqlLog.ReadLogEntries(QStringLiteral("SQL"), entries);
    QStringList lines;
    for (int i = 0; i < entries.Count(); ++i)
      lines << entries.Get(i)->GetData(1);
    // The last occurrence is taken, as the log may hold the same line from an earlier run. The
    // e-mail is blank in the text because Gus has none.
    const qsizetype tried = lines.lastIndexOf(QStringLiteral("Trying to add Gus Out, email is , type is 1"));
    ASSERT_GE(tried, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Both steps must follow directly after the attempt: first the entry, then its further fields.
    EXPECT_EQ(lines.mid(tried + 1, 2),
              (QStringList{QStringLiteral("success"), QStringLiteral("success adding related fields")}));
  }

  // The company that came in with Ann joined the group: the next run adds
  // it to the book, and after that nothing changes.
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();
  EXPECT_EQ(fieldOf(QStringLiteral("Acme"), QStringLiteral("DBID")),
            text(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_DISPLAYNAME = 'Acme'")));
  // Counted after the second run, when both sides should agree, so the third run must leave both
  // numbers as they are.
  const int contacts = scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
  const int entries = int(Book->Entries().size());
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), contacts);
  EXPECT_EQ(int(Book->Entries().size()), entries);
}

TEST_P(GwAddrBookSync, AFailedPushKeepsItsRevisionAndAnEditDuringTheRunKeepsItsOwn)
{
  // Three members, so that the failure falls in the middle and the test shows the push goes on to
  // the third.
  const int a = member(QStringLiteral("Al One")), b = member(QStringLiteral("Bo Two")),
            c = member(QStringLiteral("Cy Three"));
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();
  for (int k : {a, b, c})
    QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'New', NA_REVISION_NUMBER = 2 WHERE NA_KEY = %1")
                          .arg(k)});
  // The book refuses changes to the second entry.
  const QString bId = entryNamed(QStringLiteral("Bo Two"))->Id();
  QString error;
  // The trigger aborts an update only for the row with Bo's entry id; the other two entries can
  // still be changed.
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("CREATE TRIGGER ab_refuse BEFORE UPDATE ON PO_ABENTRY "
                                                           "WHEN OLD.AE_ID = '%1' BEGIN SELECT RAISE(ABORT, 'The "
                                                           "book refused the change'); END")
                                               .arg(bId),
                                           error))
      << error.toStdString();
  // One refused entry does not make the whole run fail, so the result is still true.
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients")));
  EXPECT_EQ(fieldOf(QStringLiteral("Al One"), QStringLiteral("First Name")), QStringLiteral("New"));
  EXPECT_EQ(fieldOf(QStringLiteral("Bo Two"), QStringLiteral("First Name")), QStringLiteral("Bo"));
  EXPECT_EQ(fieldOf(QStringLiteral("Cy Three"), QStringLiteral("First Name")), QStringLiteral("New"));
  // Al and Cy were written and go back to 0. Bo keeps 2 and so stays due for the next run.
  EXPECT_EQ(revision(a), 0);
  EXPECT_EQ(revision(b), 2);
  EXPECT_EQ(revision(c), 0);
  EXPECT_TRUE(log().contains(QStringLiteral("Bo Two"))) << log().toStdString();

  // With the trigger gone, Bo should go through on the strength of the revision it kept, without a
  // new edit.
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("DROP TRIGGER ab_refuse"), error));
  // Someone edits the first contact while the push is under way.
  QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 3 WHERE NA_KEY = %1").arg(a)});
  // Must equal the label the run reports, letter for letter; otherwise the hook never fires and
  // the edit below does not happen.
  Log.Step = QStringLiteral("Pushing Modfied Contact Info to GroupWise");
  // The push starts with Al at revision 3, and the hook raises it to 4 under way.
  Log.Hook = [&] {
    QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Later', NA_REVISION_NUMBER = 4 WHERE NA_KEY = "
                                     "%1")
                          .arg(a)});
  };
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients")));
  EXPECT_EQ(fieldOf(QStringLiteral("Bo Two"), QStringLiteral("First Name")), QStringLiteral("New"));
  EXPECT_EQ(revision(b), 0);
  // Going back to 0 here would hide the name "Later" from the next run. The 4 must survive,
  // because the run only dealt with revision 3.
  EXPECT_EQ(revision(a), 4);
}

// A comment the rich-text reader refuses (nested deeper than its limit)
// is never written as its refusal: a new entry gets no comment, a linked
// entry keeps the one it has, the run says why, and the contact stays due.
TEST_P(GwAddrBookSync, ARefusedRichTextCommentLeavesTheBooksCommentAndIsReported)
{
  // 5000 nested groups inside the outer one, 5001 levels in all.
  const QString deep = QStringLiteral("{\\rtf1 ") + QString(5000, u'{') + QStringLiteral("deep") + QString(5000, u'}') +
                       QStringLiteral("}");
  const QString plainRtf = QStringLiteral("{\\rtf1\\ansi Plain words}");
  const int linked = member(QStringLiteral("Lin Kept"), {}, plainRtf);
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();
  // Confirms that a readable comment arrives as plain text, which gives the linked entry a value
  // to keep.
  ASSERT_EQ(fieldOf(QStringLiteral("Lin Kept"), QStringLiteral("Comments")), QStringLiteral("Plain words"));

  // A new member arrives with the hostile comment; the linked one is
  // changed to it.
  member(QStringLiteral("Fay New"), {}, deep);
  {
    std::unique_ptr<TQVContactData> c = filler()->FillContactDataByKey(linked, 1223, 0, 0);
    ASSERT_TRUE(c);
    c->SetComment(deep);
    // Changed together with the comment, to show that the entry's other fields are still written
    // when the comment is refused.
    c->SetFirstName(QStringLiteral("New"));
    // Marks the contact as changed, so the next run pushes it.
    c->SetRevision(2);
    ASSERT_TRUE(filler()->SaveItem(c.get())) << c->ExecError().toStdString();
  }
  // Drops the messages of the first run, so those found below come from the second.
  Log.Messages.clear();
  ASSERT_TRUE(Run->Run(Group, QStringLiteral("Clients"))) << log().toStdString();

  EXPECT_EQ(fieldOf(QStringLiteral("Lin Kept"), QStringLiteral("Comments")), QStringLiteral("Plain words"));
  EXPECT_EQ(fieldOf(QStringLiteral("Lin Kept"), QStringLiteral("First Name")), QStringLiteral("New"));
  // The first name went out but the comment did not, so the revision is not reset.
  EXPECT_EQ(revision(linked), 2);
  ASSERT_NE(entryNamed(QStringLiteral("Fay New")), nullptr) << log().toStdString();
  // The new entry keeps the comment it was made with.
  EXPECT_EQ(fieldOf(QStringLiteral("Fay New"), QStringLiteral("Comments")), QStringLiteral("Quorvane"));
  for (const QString &name : {QStringLiteral("Fay New"), QStringLiteral("Lin Kept")}) {
    SCOPED_TRACE(name.toStdString());
    // Keeps only the messages that name this contact, so one report cannot stand in for the other.
    const QStringList said = Log.Messages.filter(QStringLiteral("The comment of \"%1\" was not written").arg(name));
    // Must stop the test when the list is empty, since first() needs an element.
    ASSERT_FALSE(said.isEmpty()) << log().toStdString();
    // The message has to name the setting that holds the nesting limit, so the user knows what to
    // change.
    EXPECT_TRUE(said.first().contains(QStringLiteral("Options\\Limits\\Deepest Rich Text Nesting"))) << log().toStdString();
  }
  // Nothing of the refusal reached the book.
  for (const TGWApiAddressBookEntryPtr &e : Book->Entries())
    if (e->HasField(QStringLiteral("Comments")))
      EXPECT_FALSE(e->FieldValue(QStringLiteral("Comments"), 1).contains(QStringLiteral("not read")));
}

QV_INSTANTIATE_ENGINE_TEST(GwAddrBookSync);

} // namespace
