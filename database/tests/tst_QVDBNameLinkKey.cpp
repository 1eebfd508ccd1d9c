// The upgrade step that links a member to one company: it removes the
// repeated links an older database holds and adds the key.

#include "QVDBNameLinkKey.h"
#include "QVDBUpgradeSteps.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

class QVDBNameLinkKeyTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The table as a database made before the key has it.
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME_LINK")}));
    QVTestExec(Con(), {Provider() == ptMySQL ? QStringLiteral("DROP INDEX UQ_NAME_LINK_MEMBER ON QV_NAME_LINK")
                                             : QStringLiteral("DROP INDEX UQ_NAME_LINK_MEMBER")});
  }

  void AddLink(int aKey, int aCompany, int aMember)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES "
                                      "(%1, %2, %3, 'L%1')")
                           .arg(aKey)
                           .arg(aCompany)
                           .arg(aMember)});
  }

  QList<int> Ints(const QString &aSQL)
  {
    QList<int> values;
    auto rows = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(rows->ExecSuccess) << rows->ExecErrors.toStdString();
    if (rows->ExecSuccess)
      for (TQVQuery *ds = rows->DataSet(); !ds->Eof(); ds->Next())
        values << ds->Field(0).AsInteger();
    return values;
  }

  static const TQVUpgradeStepRow &Row()
  {
    for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
      if (row.Name == QLatin1String("TQVDBNameLinkKey"))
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

TEST_P(QVDBNameLinkKeyTest, RepeatedLinksMergeIntoTheFirstAndTheKeyKeepsOneCompanyPerMember)
{
  ASSERT_EQ(Row().Name, QStringLiteral("TQVDBNameLinkKey"));
  // Member 31 linked three times (key 2, the first stored, is the one its
  // contact shows), member 32 twice to the same company, member 33 once;
  // company 20 has several members, which the key leaves alone.
  AddLink(4, 21, 31);
  AddLink(9, 22, 31);
  AddLink(2, 20, 31);
  AddLink(3, 20, 32);
  AddLink(7, 20, 32);
  AddLink(5, 20, 33);
  EXPECT_TRUE(QVUpgradeStepDue(Row(), &Con()));

  EXPECT_EQ(RunStep().toStdString(), "");
  EXPECT_EQ(Ints(QStringLiteral("SELECT NL_KEY FROM QV_NAME_LINK ORDER BY NL_KEY")), (QList<int>{2, 3, 5}));
  EXPECT_EQ(Ints(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 31")), (QList<int>{20}));
  EXPECT_FALSE(QVUpgradeStepDue(Row(), &Con()));

  // A member's second company is refused; a new member, a sub-company
  // under a company, and a company's further members are taken.
  QString error;
  EXPECT_FALSE(Con().ExecuteSQL(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, "
                                               "NL_CONTROL) VALUES (10, 21, 33, 'again')"),
                                error));
  AddLink(11, 20, 34);
  AddLink(12, 20, 21);
  AddLink(13, 21, 35);
  EXPECT_EQ(RunStep().toStdString(), "") << "a second run finds the key";
  EXPECT_EQ(Ints(QStringLiteral("SELECT NL_KEY FROM QV_NAME_LINK ORDER BY NL_KEY")),
            (QList<int>{2, 3, 5, 11, 12, 13}));
}

QV_INSTANTIATE_ENGINE_TEST(QVDBNameLinkKeyTest);

// Oracle keeps one index per column list: its member index gives way to
// the key, first, or the key is refused.
TEST(QVDBNameLinkKeyTexts, OracleReplacesItsMemberIndexWhereTheOthersAddTheKey)
{
  const QString key = QStringLiteral("create unique index UQ_NAME_LINK_MEMBER on QV_NAME_LINK(NL_NA_SUB_KEY)");
  EXPECT_EQ(TQVDBNameLinkKey::CreateKeySQL(ptOracle), (QStringList{QStringLiteral("drop index IX_NAMELINK"), key}));
  for (TADOProviderType p : {ptMSSQL, ptPostgreSQL, ptMySQL, ptSQLite, ptDb2})
    EXPECT_EQ(TQVDBNameLinkKey::CreateKeySQL(p), QStringList{key}) << int(p);
}

} // namespace
