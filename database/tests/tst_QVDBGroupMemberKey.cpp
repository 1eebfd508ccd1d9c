// The upgrade step that keeps each group membership once: it folds the
// repeats an older database holds and adds the key on group and contact.

#include "QVDBGroupMemberKey.h"
#include "QVDBUpgradeSteps.h"
#include "QVSchemaInfo.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

class QVDBGroupMemberKeyTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The table alone (MariaDB lets a foreign key lean on the key, which
    // could then not be dropped), as a database made before the key has
    // it.
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUP_NAME")}));
    const QString drop = Provider() == ptMySQL
                             ? QStringLiteral("DROP INDEX UQ_GROUP_NAME_MEMBER ON QV_GROUP_NAME")
                             : QStringLiteral("DROP INDEX UQ_GROUP_NAME_MEMBER");
    QVTestExec(Con(), {drop});
  }

  void AddMembership(int aKey, int aGroup, int aContact)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                      "(%1, %2, %3, 'M%1')")
                           .arg(aKey)
                           .arg(aGroup)
                           .arg(aContact)});
  }

  // The keys of the stored memberships in order.
  QList<int> Keys()
  {
    QList<int> keys;
    auto rows = Con().ExecuteSQL(QStringLiteral("SELECT VZ_KEY FROM QV_GROUP_NAME ORDER BY VZ_KEY"));
    EXPECT_TRUE(rows->ExecSuccess) << rows->ExecErrors.toStdString();
    if (rows->ExecSuccess)
      for (TQVQuery *ds = rows->DataSet(); !ds->Eof(); ds->Next())
        keys << ds->Field(0).AsInteger();
    return keys;
  }

  static const TQVUpgradeStepRow &Row()
  {
    for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
      if (row.Name == QLatin1String("TQVDBGroupMemberKey"))
        return row;
    return QVUpgradeSteps().back();
  }

  QString RunStep()
  {
    TQVUpgradeStepRun run;
    run.ADOCon = &Con();
    return Row().Run(run);
  }
};

TEST_P(QVDBGroupMemberKeyTest, TheStepFoldsRepeatsIntoTheFirstRowAndThenKeepsEachMembershipOnce)
{
  ASSERT_EQ(Row().Name, QStringLiteral("TQVDBGroupMemberKey"));
  // Contact 11 is in group 1 three times, 12 in group 1 once, 11 in group
  // 2 twice.
  AddMembership(4, 1, 11);
  AddMembership(2, 1, 11);
  AddMembership(9, 1, 11);
  AddMembership(3, 1, 12);
  AddMembership(5, 2, 11);
  AddMembership(6, 2, 11);
  EXPECT_TRUE(QVUpgradeStepDue(Row(), &Con()));

  EXPECT_EQ(RunStep().toStdString(), "");
  EXPECT_EQ(Keys(), (QList<int>{2, 3, 5})) << "the row with the lowest key stays";
  EXPECT_TRUE(TQVSchemaInfo(&Con()).IndexExists(QStringLiteral("QV_GROUP_NAME"), TQVDBGroupMemberKey::KeyName())
                  .value_or(false));
  EXPECT_FALSE(QVUpgradeStepDue(Row(), &Con()));

  // The database refuses a repeat and takes a new membership.
  QString error;
  EXPECT_FALSE(Con().ExecuteSQL(QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                               "VALUES (20, 1, 12, 'again')"),
                                error));
  AddMembership(21, 2, 12);

  // A second run finds the key and changes nothing.
  EXPECT_EQ(RunStep().toStdString(), "");
  EXPECT_EQ(Keys(), (QList<int>{2, 3, 5, 21}));
}

TEST_P(QVDBGroupMemberKeyTest, AFreshTableIsDueAndTheTablesOfANewDatabaseAreNot)
{
  EXPECT_TRUE(QVUpgradeStepDue(Row(), &Con()));
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME")}));
  EXPECT_FALSE(QVUpgradeStepDue(Row(), &Con()));
  // A database without memberships is not the step's.
  QVTestDropTables(Con(), {QStringLiteral("QV_GROUP_NAME")});
  EXPECT_FALSE(QVUpgradeStepDue(Row(), &Con()));
}

QV_INSTANTIATE_ENGINE_TEST(QVDBGroupMemberKeyTest);

} // namespace
