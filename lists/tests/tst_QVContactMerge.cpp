/*
 * Runs TQVContactMerge against real databases, once for each engine the suite is instantiated
 * with. The fixture creates the tables, seeds four persons with linked rows and hands out a merge
 * input that folds contacts 2 and 3 into 1. Tests then change that input or the rows, call
 * RunMerge and either count rows or compare a text snapshot taken before and after. Together they
 * pin down that entries are carried over without duplicates, that a failed or refused merge
 * changes no row, and how the base contact is chosen.
 */
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVContactMerge.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>

namespace {

// SetUp creates these tables and snapshot() reads them back, so a table added here is covered by
// the before and after comparison as well.
const QStringList kTables = {
    QStringLiteral("QV_NAME"),          QStringLiteral("QV_NOTE"),          QStringLiteral("QV_HISTORY"),
    QStringLiteral("QV_EVENT"),         QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_PHONE"),         QStringLiteral("QV_ADDRESS"),       QStringLiteral("QV_EMAIL"),
    QStringLiteral("QV_PID"),           QStringLiteral("QV_PDATA"),         QStringLiteral("QV_GROUPS"),
    QStringLiteral("QV_GROUP_NAME"),    QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_NAME_LINK"),
    QStringLiteral("QV_SECURITY"),      QStringLiteral("QV_OPPORTUNITIES"),
};

// Persons 1 (the base), 2 and 3 (merged into it) and 4 (a bystander).
// Note 100 is filed for the base and for 2; 101 is 2's creation note;
// 102-104 are histories of 2 and 3 dated 1985, today and next year.
// Event 11 is linked to the base and to 3, event 10 only to 2.
class ContactMergeRun : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // Without a connection there is nothing to seed, and Con() must not be used.
    if (!fCon)
      return;
    QStringList tables = kTables;
    // WithInvoices is read here, so a derived fixture has to set it before this SetUp runs.
    if (WithInvoices)
      tables << QStringLiteral("QV_IV_LICENSE_HEADER") << QStringLiteral("QV_IV_INVOICE");
    ASSERT_TRUE(QVTestCreateTables(Con(), tables));
    const QString now = SQLCurrentTimestamp(Provider());
    auto at = [&](int aYear) {
      return SQLDateTimeLiteral(Provider(), QVDateTime::Encode(aYear, 6, 1, 12, 0, 0));
    };
    // Taken from the clock so that the "Planned" history stays in the future whatever year the
    // tests run in.
    const int thisYear = QDate::currentDate().year();
    QStringList rows;
    // Each literal needs its own arg(), since the call binds tighter than the + that joins the
    // pieces around the timestamp.
    for (int key = 1; key <= 4; ++key)
      rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                             "NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, 'Person %1', ")
                      .arg(key) +
                  now + QStringLiteral(", 1, 'C%1', 0, 1)").arg(key);
    for (int note = 100; note <= 104; ++note)
      rows << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'note %1', 0, "
                             "'N%1')")
                  .arg(note);
    // Appends one history row. The date is joined in as ready SQL, because its form depends on the
    // engine, and the control value is built from the key, such as 'H4'.
    auto history = [&](int aKey, int aOwner, int aNote, int aType, const QString &aSubject, const QString &aDate) {
      rows << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                             "HI_CONTROL) VALUES (%1, %2, %3, %4, ")
                      .arg(aKey)
                      .arg(aOwner)
                      .arg(aNote)
                      .arg(aType) +
                  aDate + QStringLiteral(", '") + aSubject + QStringLiteral("', 'H%1')").arg(aKey);
    };
    // Histories 1 and 2 point at the same note for two owners, so the merge has to keep one of
    // them.
    history(1, 1, 100, 1, QStringLiteral("Shared call"), now);
    history(2, 2, 100, 1, QStringLiteral("Shared call"), now);
    history(3, 2, 101, 3, QStringLiteral("Contact Creation"), now);
    history(4, 2, 102, 1, QStringLiteral("Old call"), at(1985));
    // This has the same type, 3, as the creation history above but another subject, and the merge
    // is expected to keep it. Type alone therefore does not mark a creation entry.
    history(5, 3, 103, 3, QStringLiteral("Today"), now);
    history(6, 3, 104, 1, QStringLiteral("Planned"), at(thisYear + 1));
    for (int ev : {10, 11})
      rows << QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CONTROL) VALUES (%1, 1, 'Event "
                             "%1', 'E%1')")
                  .arg(ev);
    // The tuples are link key, event and contact: event 10 hangs on 2 alone, event 11 on both 1
    // and 3.
    for (const auto &[key, ev, owner] : {std::tuple{1, 10, 2}, std::tuple{2, 11, 1}, std::tuple{3, 11, 3}})
      rows << QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (%1, %2, "
                             "%3, 'L%1')")
                  .arg(key)
                  .arg(ev)
                  .arg(owner);
    // These rows test one kind of child each: opportunities of 2 and 3, a group membership and a
    // phone of 2, and a link from bystander 4 to 3 that has to go when 3 does.
    rows << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS) VALUES (1, "
                           "2, 'alice', 'Open')")
         << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS) VALUES (2, "
                           "3, 'alice', 'Open')")
         << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                           "VALUES (1, 'Press', 'alice', 0, 'G1')")
         << QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 1, 2, "
                           "'V1')")
         << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                           "VALUES (1, 2, 'Office', '555', 0, 'P1')")
         << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (1, 4, 3)");
    if (WithInvoices)
      rows << QStringLiteral("INSERT INTO QV_IV_LICENSE_HEADER (ILH_KEY, ILH_NA_KEY, ILH_CONTROL) VALUES (1, 2, 'I1')")
           << QStringLiteral("INSERT INTO QV_IV_INVOICE (IIN_KEY, IIN_NA_KEY, IIN_CONTROL) VALUES (1, 3, 'V1')");
    QVTestExec(Con(), rows);
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // The filler is given the address of the fixture's connection, so TearDown destroys it before
    // the base class tears down.
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // The plain case: every right is granted, and BaseRecord and Progress are not set. Tests
  // override what they need.
  TQVContactMergeInput input() const
  {
    TQVContactMergeInput in;
    in.BaseKey = 1;
    in.MergeKeys = {2, 3};
    in.GroupKeys = {1};
    in.MayModify = [](int) { return true; };
    in.MayDelete = [](int) { return true; };
    return in;
  }
  // The base as the wizard leaves it: a new first name and merge contact
  // 2's phone copied in.
  void copyIntoBase(TQVContactMergeInput &aInput)
  {
    // Kept in the fixture because the input holds just a raw pointer to it, which has to stay
    // valid until RunMerge returns.
    fBase = fFiller->FillPersonDataByKey(1, foPhone, 0, 0);
    auto merge = fFiller->FillPersonDataByKey(2, foPhone, 0, 0);
    ASSERT_TRUE(fBase && merge);
    ASSERT_EQ(merge->Phones()->Count(), 1);
    fBase->SetFirstName(QStringLiteral("Merged"));
    TQVPhone *phone = fBase->Phones()->New();
    phone->Assign(*merge->Phones()->GetPhone(0));
    // Key -1 detaches the copy from contact 2's stored phone. It has to end up as a row of the
    // base's own, since 2's row goes away with 2.
    phone->SetDBKey(-1);
    aInput.BaseRecord = fBase.get();
  }
  // aSQL is what follows FROM: a table name with an optional WHERE clause.
  int count(const QString &aSQL) { return Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aSQL); }
  // Every row of every table, as text, for comparing before and after.
  QString snapshot()
  {
    QStringList tables = kTables;
    if (WithInvoices)
      tables << QStringLiteral("QV_IV_LICENSE_HEADER") << QStringLiteral("QV_IV_INVOICE");
    QString text;
    for (const QString &table : tables) {
      // SQL promises no row order without ORDER BY. Sorting by the first column keeps two
      // snapshots of the same data equal.
      auto action = Con().ExecuteSQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
      // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be used
      // in a function that returns a QString.
      EXPECT_TRUE(action->ExecSuccess) << table.toStdString();
      TQVQuery *ds = action->DataSet();
      if (!ds)
        continue;
      text += table + QLatin1Char('\n');
      for (ds->First(); !ds->Eof(); ds->Next()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
          text += ds->Field(i).AsString() + QLatin1Char('|');
        text += QLatin1Char('\n');
      }
    }
    return text;
  }
  // Decides whether the two invoice tables are created, seeded and included in snapshots. Changing
  // it after SetUp would make snapshot() query tables that do not match the database.
  bool WithInvoices = true;
  std::unique_ptr<TQVDBDataFiller> fFiller;
  std::unique_ptr<TQVPersonData> fBase;
};

TEST_P(ContactMergeRun, TheBaseHoldsEveryEntryOnceAndTheMergeContactsAreGone)
{
  QStringList tasks;
  TQVContactMergeInput in = input();
  copyIntoBase(in);
  // Progress may report the same task many times with different counts, so a task is noted just
  // when it differs from the last one.
  in.Progress = [&](const QString &aTask, int, int) {
    if (tasks.isEmpty() || tasks.last() != aTask)
      tasks << aTask;
  };
  QString error;
  ASSERT_TRUE(TQVContactMerge::RunMerge(fFiller.get(), in, error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  // Level 0 shows that RunMerge closed the transaction it worked in.
  EXPECT_EQ(Con().TransactionLevel(), 0);
  EXPECT_EQ(tasks.last(), QStringLiteral("Contact merge process is complete."));

  // Histories of every date, the shared note once, no creation note.
  EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_NA_KEY = 1")), 4);
  EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_NA_KEY = 1 AND HI_NO_KEY = 100")), 1);
  // The rows are found under their old keys, so they were given a new owner rather than copied.
  for (int history : {4, 5, 6})
    EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_NA_KEY = 1 AND HI_KEY = %1").arg(history)), 1) << history;
  // Of six histories, 2 goes as a duplicate of note 100 and 3 as the creation entry. A total of
  // four shows that none stayed behind under another owner.
  EXPECT_EQ(count(QStringLiteral("QV_HISTORY")), 4);
  // Every note the base uses reads back; the creation note went with 2.
  EXPECT_EQ(count(QStringLiteral("QV_NOTE WHERE NO_KEY IN (100, 102, 103, 104)")), 4);
  // Note 101 was used by history 3 alone. Note 100 was also used by a dropped history, yet it must
  // stay for the base.
  EXPECT_EQ(count(QStringLiteral("QV_NOTE WHERE NO_KEY = 101")), 0);
  // Each event once.
  EXPECT_EQ(count(QStringLiteral("QV_NAME_EVENT WHERE NE_NA_KEY = 1")), 2);
  // The base already had event 11, so 3's link to it is not added. With event 10 taken from 2 the
  // base has two links.
  EXPECT_EQ(count(QStringLiteral("QV_NAME_EVENT WHERE NE_NA_KEY = 1 AND NE_EV_KEY = 11")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_EVENT")), 2);
  EXPECT_EQ(count(QStringLiteral("QV_OPPORTUNITIES WHERE OO_NA_KEY = 1")), 2);
  EXPECT_EQ(count(QStringLiteral("QV_IV_LICENSE_HEADER WHERE ILH_NA_KEY = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_IV_INVOICE WHERE IIN_NA_KEY = 1")), 1);
  // Group 1 is both 2's old group and the one named in GroupKeys, and the base ends up in it once.
  EXPECT_EQ(count(QStringLiteral("QV_GROUP_NAME WHERE VZ_NA_KEY = 1 AND VZ_GR_KEY = 1")), 1);
  // The merge contacts and what stayed with them are gone.
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY IN (2, 3)")), 0);
  // The copied phone is the base's own row; 2's went with it.
  EXPECT_EQ(count(QStringLiteral("QV_PHONE")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_PHONE WHERE PH_NA_KEY = 1 AND PH_PHONE = '555'")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = 1 AND NA_FNAME = 'Merged'")), 1);
  // The link belonged to 4, who stays, but it pointed at 3, so it has to go as well.
  EXPECT_EQ(count(QStringLiteral("QV_NAME_LINK")), 0);
  EXPECT_EQ(count(QStringLiteral("QV_GROUP_NAME WHERE VZ_NA_KEY IN (2, 3)")), 0);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY IN (1, 4)")), 2);
}

// A trigger refuses to delete contact 3, the last of the merge keys, so the merge fails after most
// of its work is done. All of that work has to be rolled back.
TEST_P(ContactMergeRun, AFailureAtTheLastDeletionLeavesEveryRowAsItWas)
{
  QStringList refuse;
  switch (GetParam()) {
  case QVTestEngine::SQLite:
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so the
    // earlier changes vanish only if the merge rolls back itself.
    refuse << QStringLiteral("CREATE TRIGGER TR_KEEP_3 BEFORE DELETE ON QV_NAME WHEN OLD.NA_KEY = 3 BEGIN SELECT "
                             "RAISE(ABORT, 'contact 3 is kept'); END");
    break;
  case QVTestEngine::PostgreSQL:
    // PostgreSQL triggers call a function. RETURN OLD lets the deletion of other contacts proceed,
    // whereas returning null from a BEFORE trigger would silently skip the row. OR REPLACE copes
    // with a function that is already there, as dropping a table does not drop its trigger
    // function.
    refuse << QStringLiteral("CREATE OR REPLACE FUNCTION qv_keep_3() RETURNS trigger AS $$ BEGIN IF OLD.NA_KEY = 3 "
                             "THEN RAISE EXCEPTION 'contact 3 is kept'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql")
           << QStringLiteral("CREATE TRIGGER TR_KEEP_3 BEFORE DELETE ON QV_NAME FOR EACH ROW EXECUTE FUNCTION "
                             "qv_keep_3()");
    break;
  case QVTestEngine::MariaDB:
    // SQLSTATE 45000 is the general code for an error raised by the user's own SQL.
    refuse << QStringLiteral("CREATE TRIGGER TR_KEEP_3 BEFORE DELETE ON QV_NAME FOR EACH ROW IF OLD.NA_KEY = 3 THEN "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'contact 3 is kept'; END IF");
    break;
  }
  QVTestExec(Con(), refuse);
  // Stops here if the setup has already recorded a failure; without the trigger the merge would
  // succeed and the checks below would mislead.
  ASSERT_FALSE(HasFailure());
  const QString before = snapshot();

  // Stays false unless the closing message is reported, which must not happen for a merge that
  // failed.
  bool completed = false;
  TQVContactMergeInput in = input();
  copyIntoBase(in);
  in.Progress = [&](const QString &aTask, int, int) {
    if (aTask == QStringLiteral("Contact merge process is complete."))
      completed = true;
  };
  QString error;
  EXPECT_FALSE(TQVContactMerge::RunMerge(fFiller.get(), in, error));
  // The text has to name the step that failed, not merely report an error.
  EXPECT_TRUE(error.contains(QStringLiteral("removing the merge contacts"))) << error.toStdString();
  EXPECT_FALSE(completed);
  EXPECT_EQ(Con().TransactionLevel(), 0);
  EXPECT_EQ(snapshot(), before);
}

// Both refusals have to come before the first write. The cases share one database, which works
// because each must leave it unchanged.
TEST_P(ContactMergeRun, MissingRightsAreRefusedBeforeAnythingIsWritten)
{
  const QString before = snapshot();
  // Undeletable is a contact key; 0 matches no contact, so the first case tests the modify right
  // alone.
  struct Case
  {
    bool MayModifyBase;
    int Undeletable;
    const char *Says;
  };
  for (const Case &c : {Case{false, 0, "modify the base contact"}, Case{true, 3, "delete rights to these contacts: "
                                                                              "Person 3."}}) {
    TQVContactMergeInput in = input();
    // Just the base, key 1, can lack the modify right here.
    in.MayModify = [&](int aKey) { return aKey != 1 || c.MayModifyBase; };
    in.MayDelete = [&](int aKey) { return aKey != c.Undeletable; };
    // The refusal lists contacts by the names this returns, so key 3 appears as "Person 3".
    in.DisplayName = [](int aKey) { return QStringLiteral("Person %1").arg(aKey); };
    QString error;
    EXPECT_FALSE(TQVContactMerge::RunMerge(fFiller.get(), in, error));
    EXPECT_TRUE(error.contains(QLatin1String(c.Says))) << error.toStdString();
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_P(ContactMergeRun, TheContactWithTheMostChildRowsIsTheBaseAndTheEarlierWinsATie)
{
  // With three addresses more for 3 and a group for 1, persons 2 and 3
  // hold 7 child rows each and 1 holds 3.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_RO, AD_CONTROL) "
                                    "VALUES (1, 3, 'Home', 0, 'A1')"),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_RO, AD_CONTROL) "
                                    "VALUES (2, 3, 'Work', 0, 'A2')"),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_RO, AD_CONTROL) "
                                    "VALUES (3, 3, 'Other', 0, 'A3')"),
                     QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (2, "
                                    "1, 1, 'V2')"),
                     QStringLiteral("UPDATE QV_NAME SET NA_GENDER = 'Female' WHERE NA_KEY = 2")});
  QList<TQVMergeCandidate> rows;
  // Loaded in key order, so list index 0 is person 1, index 1 is person 2 and index 2 is person 3.
  for (int key : {1, 2, 3}) {
    TQVMergeCandidate row;
    ASSERT_TRUE(TQVContactMerge::LoadCandidate(&Con(), key, row)) << key;
    rows << row;
  }
  // Addr, Phn, Hist, Event, Opps, Groups, Members, Properties.
  EXPECT_EQ(rows[0].Counts, (QList<int>{0, 0, 1, 1, 0, 1, 0, 0}));
  // Person 2 has one phone, three histories and one each of event, opportunity and group: 1 + 3 +
  // 1 + 1 + 1 = 7. Person 3 reaches the same total with 3 + 2 + 1 + 1.
  EXPECT_EQ(rows[1].Counts, (QList<int>{0, 1, 3, 1, 1, 1, 0, 0}));
  EXPECT_EQ(rows[2].Counts, (QList<int>{3, 0, 2, 1, 1, 0, 0, 0}));
  EXPECT_EQ(rows[0].Total(), 3);
  EXPECT_EQ(rows[1].Total(), 7);
  EXPECT_EQ(rows[2].Total(), 7);
  // Person 2 was given a gender above and person 1 has none, which is what sets their Picture
  // values apart.
  EXPECT_EQ(rows[1].Picture, 1);
  EXPECT_EQ(rows[0].Picture, 6);
  // ChooseBase returns a list index, not a contact key. Persons 2 and 3 tie at 7, and index 1,
  // person 2, comes first.
  EXPECT_EQ(TQVContactMerge::ChooseBase(rows), 1);
  EXPECT_TRUE(TQVContactMerge::SameType(rows));
  // Removing the base chooses anew among the rest.
  rows.removeAt(1);
  // The list now holds persons 1 and 3 with totals 3 and 7, so index 1 means person 3, as the next
  // check confirms.
  EXPECT_EQ(TQVContactMerge::ChooseBase(rows), 1);
  EXPECT_EQ(rows[1].Key, 3);

  TQVMergeCandidate missing;
  // Neither a key without a row nor key 0 gives a candidate.
  EXPECT_FALSE(TQVContactMerge::LoadCandidate(&Con(), 99, missing));
  EXPECT_FALSE(TQVContactMerge::LoadCandidate(&Con(), 0, missing));
  // The seeded persons all have type 1, so one differing type is enough to make SameType fail.
  rows[0].ConType = 2;
  EXPECT_FALSE(TQVContactMerge::SameType(rows));
}

TEST(ContactMergeLimit, ElevenContactsAreRefusedWithTheirCount)
{
  // The message is compared character for character, so a change of wording or spacing has to be
  // made here too.
  EXPECT_EQ(TQVContactMerge::TooManyContactsText(11),
            QStringLiteral("You haved selected 11 contacts to merge.  The Contact Merge Wizard only allows merging up "
                           "to 10 contacts at a time.  Please select 10 or fewer contacts to merge."));
}

// Merge contacts 2 and 3 share a note and an event the base does not
// have: the base takes them from 2, once.
TEST_P(ContactMergeRun, AnEntryTwoMergeContactsShareComesOnce)
{
  // History 7 belongs to 3 and history 8 to 2, so the lower key sits with the later merge contact.
  // A merge that picked by history key would keep 7, while one that follows MergeKeys keeps 8.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (105, 'mass "
                                    "call', 0, 'N105')"),
                     QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_SUBJECT, "
                                    "HI_CONTROL, HI_DATE) VALUES (7, 3, 105, 1, 'Mass call', 'H7', ") +
                         SQLCurrentTimestamp(Provider()) + QLatin1Char(')'),
                     QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_SUBJECT, "
                                    "HI_CONTROL, HI_DATE) VALUES (8, 2, 105, 1, 'Mass call', 'H8', ") +
                         SQLCurrentTimestamp(Provider()) + QLatin1Char(')'),
                     QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (4, "
                                    "10, 3, 'L4')")});
  QString error;
  // No base record is set here, so this also covers a merge without edits to the base.
  ASSERT_TRUE(TQVContactMerge::RunMerge(fFiller.get(), input(), error)) << error.toStdString();
  EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_NA_KEY = 1 AND HI_NO_KEY = 105")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_HISTORY WHERE HI_KEY = 8 AND HI_NA_KEY = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_NOTE WHERE NO_KEY = 105")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_NAME_EVENT WHERE NE_NA_KEY = 1 AND NE_EV_KEY = 10")), 1);
  // Link 1 was 2's and now belongs to the base; 3's link 4 to the same event is not carried over.
  EXPECT_EQ(count(QStringLiteral("QV_NAME_EVENT WHERE NE_KEY = 1 AND NE_NA_KEY = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_EVENT WHERE EV_KEY = 10")), 1);
}

// A created database has no invoice tables: the merge skips them.
class ContactMergeRunWithoutInvoices : public ContactMergeRun
{
protected:
  // The flag has to be cleared before the base SetUp, which reads it when it creates and seeds the
  // tables.
  void SetUp() override
  {
    WithInvoices = false;
    ContactMergeRun::SetUp();
  }
};

TEST_P(ContactMergeRunWithoutInvoices, MergesAll)
{
  QString error;
  ASSERT_TRUE(TQVContactMerge::RunMerge(fFiller.get(), input(), error)) << error.toStdString();
  EXPECT_EQ(count(QStringLiteral("QV_OPPORTUNITIES WHERE OO_NA_KEY = 1")), 2);
  // Persons 1 and 4 remain.
  EXPECT_EQ(count(QStringLiteral("QV_NAME")), 2);
}

// A TEST_P runs only once its suite is instantiated, so each fixture needs its own line. The
// derived fixture runs just the test declared under its own name and does not repeat those of
// ContactMergeRun.
QV_INSTANTIATE_ENGINE_TEST(ContactMergeRun);
QV_INSTANTIATE_ENGINE_TEST(ContactMergeRunWithoutInvoices);

} // namespace
