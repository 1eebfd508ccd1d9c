#include "QVDemoDatabase.h"

#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class QVDemoDatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    QVClearRecords();
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearRecords();
  }
  QString file() const { return fDir.filePath(QStringLiteral("data/QuorvaneDemo.sqlite")); }

  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
};

} // namespace

TEST_F(QVDemoDatabaseTest, RunTwiceRegistersTheDemoDatabaseOnceAndItOpens)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drNotNeeded);

  TQVRegRdr reg;
  EXPECT_EQ(reg.DBList(), QStringList{TQVDemoDatabase::DatabaseName()});
  EXPECT_EQ(reg.LastConnectedDb(), TQVDemoDatabase::DatabaseName());
  EXPECT_EQ(reg.GetDBProvider(TQVDemoDatabase::DatabaseName()), QStringLiteral("SQLite"));
  EXPECT_EQ(reg.GetDBServer(TQVDemoDatabase::DatabaseName()), file());

  TQVDatamod datamod;
  const QString opened =
      datamod.ConnectToDatabase(QStringLiteral("SQLite"), file(), QString(), QString(), QString(), false);
  EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
  EXPECT_EQ(datamod.GetDatabaseName(datamod.DBConnection()).toStdString(), TQVDemoDatabase::DatabaseName().toStdString());
}

TEST_F(QVDemoDatabaseTest, AnEmptiedListGetsTheExistingDemoFileBack)
{
  QString error;
  ASSERT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drCreated) << error.toStdString();
  TQVRegRdr reg;
  reg.RemoveDBFromReg(TQVDemoDatabase::DatabaseName());
  ASSERT_TRUE(reg.DBList().isEmpty());
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drRegistered) << error.toStdString();
  EXPECT_EQ(reg.DBList(), QStringList{TQVDemoDatabase::DatabaseName()});
}

TEST_F(QVDemoDatabaseTest, AForeignFileInTheWayIsLeftAlone)
{
  QDir().mkpath(fDir.filePath(QStringLiteral("data")));
  QFile other(file());
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("my own notes");
  other.close();
  QString error;
  EXPECT_EQ(TQVDemoDatabase::SetUp(error, file()), TQVDemoDatabase::drFailed);
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("my own notes"));
  EXPECT_TRUE(TQVRegRdr().DBList().isEmpty());
}
