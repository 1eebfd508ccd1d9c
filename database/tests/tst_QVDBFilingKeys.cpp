// The upgrade steps that keep a contact's primary of each type once and a
// filed mail once per contact: they remove the repeats an older database
// holds and add the keys.

#include "QVDBFiledMailKey.h"
#include "QVDBPrimaryKey.h"
#include "QVDBUpgradeSteps.h"
#include "QVSchemaInfo.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// Exercises two upgrade steps on tables taken back to the shape they had without their unique
// keys. SetUp creates the tables and drops the keys, the Add helpers write rows by plain SQL, and
// each test finds its step by name, checks that it is due, runs it and compares the keys that
// survive. Repeats can only be inserted before the step runs; afterwards the same kind of insert
// is expected to be refused.
class QVDBFilingKeysTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The tables as a database made before the keys has them.
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PRIMARY"), QStringLiteral("QV_HISTORY"),
                                           QStringLiteral("QV_NOTE")}));
    const bool mysql = Provider() == ptMySQL;
    // MySQL wants the table named when an index is dropped. There the filed mail key also comes
    // with a column of its own, which goes in the same statement so that neither is left.
    QVTestExec(Con(), {mysql ? QStringLiteral("DROP INDEX UQ_PRIMARY_TYPE ON QV_PRIMARY")
                             : QStringLiteral("DROP INDEX UQ_PRIMARY_TYPE"),
                       mysql ? QStringLiteral("ALTER TABLE QV_HISTORY DROP INDEX UQ_HISTORY_FILED_MAIL, DROP COLUMN "
                                              "HI_FILED_MSGINFO")
                             : QStringLiteral("DROP INDEX UQ_HISTORY_FILED_MAIL")});
  }

  // The type comes before the address in the parameters but after it in the column list, hence the
  // swapped arg calls. PR_CONTROL is built from the key, so it differs from row to row.
  void AddPrimary(int aKey, int aContact, int aType, int aAddress)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                                      "VALUES (%1, %2, %3, %4, 'P%1')")
                           .arg(aKey)
                           .arg(aContact)
                           .arg(aAddress)
                           .arg(aType)});
  }

  // Entry and note share one key, so a test can tell from the same numbers whether a removed entry
  // took its note along. A null aMsgInfo is written as '' and not as NULL.
  void AddEntry(int aKey, int aContact, const QString &aMsgInfo)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'n', 0, 'N%1')")
                           .arg(aKey),
                       QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_SUBJECT, "
                                      "HI_CREATOR, HI_MSGINFO, HI_CONTROL, HI_DATE) VALUES (%1, %2, %1, 1, 's', 'c', "
                                      "'%3', 'H%1', '2026-01-15 10:00:00')")
                           .arg(aKey)
                           .arg(aContact)
                           .arg(aMsgInfo)});
  }

  // Reads the first column of every row, so it serves for a COUNT(*) too. A failed query is
  // recorded and gives an empty list.
  QList<int> Keys(const QString &aSQL)
  {
    QList<int> keys;
    auto rows = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(rows->ExecSuccess) << rows->ExecErrors.toStdString();
    if (rows->ExecSuccess)
      for (TQVQuery *ds = rows->DataSet(); !ds->Eof(); ds->Next())
        keys << ds->Field(0).AsInteger();
    return keys;
  }

  static const TQVUpgradeStepRow &Row(const char *aName)
  {
    for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
      if (row.Name == QLatin1String(aName))
        return row;
    return QVUpgradeSteps().back();
  }

  QString RunStep(const char *aName)
  {
    TQVUpgradeStepRun run;
    run.ADOCon = &Con();
    return Row(aName).Run(run);
  }

  // Any failure counts as a refusal, so the statement passed in must be valid except for the
  // repeat under test.
  bool Refused(const QString &aSQL)
  {
    QString error;
    return !Con().ExecuteSQL(aSQL, error);
  }
};

TEST_P(QVDBFilingKeysTest, PrimaryRepeatsMergeIntoTheOneTheContactShowsAndTheKeyKeepsOneOfEachType)
{
  // Row() falls back to the last step when the name is unknown; this stops the test before it runs
  // a different one.
  ASSERT_EQ(Row("TQVDBPrimaryKey").Name, QStringLiteral("TQVDBPrimaryKey"));
  // Contact 11: three mailing-address primaries (the one with key 9 is
  // read last, so shown) and two e-mail primaries; contact 12 one of each.
  AddPrimary(4, 11, 100, 40);
  AddPrimary(9, 11, 100, 90);
  AddPrimary(2, 11, 100, 20);
  AddPrimary(5, 11, 101, 50);
  AddPrimary(6, 11, 101, 60);
  AddPrimary(3, 12, 100, 30);
  AddPrimary(7, 12, 101, 70);
  EXPECT_TRUE(QVUpgradeStepDue(Row("TQVDBPrimaryKey"), &Con()));

  EXPECT_EQ(RunStep("TQVDBPrimaryKey").toStdString(), "");
  // For contact 11 the highest key of each type stays: 9 out of 4, 9 and 2, and 6 out of 5 and 6.
  // Contact 12 has no repeats and keeps 3 and 7.
  EXPECT_EQ(Keys(QStringLiteral("SELECT PR_KEY FROM QV_PRIMARY ORDER BY PR_KEY")), (QList<int>{3, 6, 7, 9}));
  EXPECT_EQ(Keys(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = 11 ORDER BY PR_TYPE")),
            (QList<int>{90, 60}));
  EXPECT_FALSE(QVUpgradeStepDue(Row("TQVDBPrimaryKey"), &Con()));
  EXPECT_TRUE(Refused(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                                     "VALUES (20, 12, 31, 100, 'again')")));
  AddPrimary(21, 12, 200, 80);

  EXPECT_EQ(RunStep("TQVDBPrimaryKey").toStdString(), "") << "a second run finds the key";
  EXPECT_EQ(Keys(QStringLiteral("SELECT PR_KEY FROM QV_PRIMARY ORDER BY PR_KEY")), (QList<int>{3, 6, 7, 9, 21}));
}

TEST_P(QVDBFilingKeysTest, MailFiledTwiceForAContactKeepsItsFirstEntryAndEntriesWithoutAMailStayOutside)
{
  // Mail m1 filed three times for contact 11 and once for 12; m2 once
  // for 11; three entries without a mail for 11.
  AddEntry(5, 11, QStringLiteral("m1"));
  AddEntry(3, 11, QStringLiteral("m1"));
  AddEntry(8, 11, QStringLiteral("m1"));
  AddEntry(4, 12, QStringLiteral("m1"));
  // Differs from m1 only in case and counts as another mail, so key 6 must survive on each engine.
  AddEntry(6, 11, QStringLiteral("M1"));
  AddEntry(7, 11, QString());
  AddEntry(9, 11, QString());
  AddEntry(10, 11, QString());
  EXPECT_TRUE(QVUpgradeStepDue(Row("TQVDBFiledMailKey"), &Con()));

  EXPECT_EQ(RunStep("TQVDBFiledMailKey").toStdString(), "");
  // Here the lowest key stays, unlike with the primaries: of 5, 3 and 8 only 3 is left.
  EXPECT_EQ(Keys(QStringLiteral("SELECT HI_KEY FROM QV_HISTORY ORDER BY HI_KEY")), (QList<int>{3, 4, 6, 7, 9, 10}));
  EXPECT_EQ(Keys(QStringLiteral("SELECT NO_KEY FROM QV_NOTE ORDER BY NO_KEY")), (QList<int>{3, 4, 6, 7, 9, 10}))
      << "the notes of the removed copies go with them";
  EXPECT_FALSE(QVUpgradeStepDue(Row("TQVDBFiledMailKey"), &Con()));
  // A lookup without an answer counts as the table being there, and so fails the test.
  EXPECT_FALSE(TQVSchemaInfo(&Con()).TableExists(QStringLiteral("QV_FILED_MAIL_REPEAT")).value_or(true));

  // The engine refuses the same mail for the same contact, and takes it for
  // another contact and any number of entries without a mail.
  AddEntry(19, 12, QStringLiteral("m2"));
  EXPECT_TRUE(Refused(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_MSGINFO, "
                                     "HI_CONTROL, HI_DATE) VALUES (20, 12, 19, 1, 'm1', 'again', '2026-01-15 "
                                     "10:00:00')")));
  AddEntry(21, 13, QStringLiteral("m1"));
  AddEntry(22, 11, QString());
  EXPECT_EQ(RunStep("TQVDBFiledMailKey").toStdString(), "") << "a second run finds the key";
  // Six entries survived the step, and 19, 21 and 22 were added since.
  EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), (QList<int>{9}));
}

QV_INSTANTIATE_ENGINE_TEST(QVDBFilingKeysTest);

} // namespace
