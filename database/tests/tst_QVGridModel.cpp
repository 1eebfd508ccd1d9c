#include "QVDataModule.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVSQL.h"

#include <gtest/gtest.h>

namespace {

constexpr int kContacts = 1000000;

// A grid over many contacts on every engine.
class QVGridModelLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVGridFixture::CreateSchema(Provider(), Con()));
  }

  void TearDown() override
  {
    if (fCon)
      QVGridFixture::DropSchema(Con());
    QVEngineTest::TearDown();
  }

  // Keys of the bare indexed statement at an offset.
  std::vector<int> BareKeys(int aOffset)
  {
    const QString order = QVGridIndex::UsesGeneratedColumn(Provider())
                              ? QStringLiteral("NA_DISPLAYNAME_UP")
                              : QStringLiteral("UPPER(NA_DISPLAYNAME)");
    auto a = Con().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME ORDER BY ") + order +
                              QStringLiteral(", NA_KEY") + TQVSQL::PageClause(Provider(), 100, aOffset));
    std::vector<int> keys;
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (a->ExecSuccess)
      for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next())
        keys.push_back(ds->Field(0).AsInteger());
    return keys;
  }
};

TEST_P(QVGridModelLive, FirstScreenReadsOnePageAndAJumpReadsOneMore)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), kContacts);
  TQVGridModel model(&Con());
  TMainGridSQL builder(Provider(), true, QStringLiteral("7"), {QStringLiteral("8")});
  builder.SetContactFilter(mgcfAll);
  builder.SetSearchOn(mgsoDisplayName);
  ASSERT_TRUE(model.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue())) << model.LastError().toStdString();
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_EQ(model.rowCount(), TQVGridModel::PageSize);
  EXPECT_TRUE(model.canFetchMore({}));
  const std::vector<int> first = BareKeys(0);
  ASSERT_EQ(first.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(model.KeyAt(i), first[size_t(i)]) << i;
  EXPECT_EQ(model.PagesRead(), 1);

  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 2 * TQVGridModel::PageSize);
  ASSERT_TRUE(model.CountRows());
  EXPECT_EQ(model.rowCount(), kContacts);
  const int middle = kContacts / 2;
  const std::vector<int> mid = BareKeys(middle);
  ASSERT_EQ(mid.size(), 100u);
  EXPECT_EQ(model.KeyAt(middle), mid[0]);
  EXPECT_EQ(model.KeyAt(middle + 99), mid[99]);
  EXPECT_EQ(model.PagesRead(), 3);
  EXPECT_EQ(model.data(model.index(middle, model.FieldIndex(QStringLiteral("NA_KEY")))).toInt(), mid[0]);
}

TEST_P(QVGridModelLive, ActivationRunsAgainOnlyWhenAsked)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 1000);
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(&Con());
  TQVGridModel model(&Con());
  ASSERT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, false, mgsoDisplayName, mgsoNone, &model));
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, false, mgsoDisplayName, mgsoDisplayName, &model));
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, true, mgsoDisplayName, mgsoDisplayName, &model));
  EXPECT_EQ(model.PagesRead(), 2);
  // A failing statement reports and leaves the rows in place.
  EXPECT_FALSE(datamod.ActivateMainGridFilterView(QStringLiteral("from QV_NO_SUCH_TABLE where 1 = 1"), true,
                                                  mgsoDisplayName, qvfoContacts, &model));
  EXPECT_TRUE(datamod.LastMessage().startsWith(QStringLiteral("Error executing filter view SQL: ")));
  EXPECT_EQ(model.rowCount(), TQVGridModel::PageSize);
}

QV_INSTANTIATE_ENGINE_TEST(QVGridModelLive);

} // namespace
