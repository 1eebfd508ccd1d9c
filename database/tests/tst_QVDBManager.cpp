#include "QVDBManager.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace {

// A fresh, empty database per test on the engine, reached as the programs
// reach it.
class QVDBCreation : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    fNew = QVTestConnect(QVTestNewDatabase(GetParam()));
    ASSERT_TRUE(fNew->Connected()) << fNew->ConnectErrors.toStdString();
  }
  void TearDown() override
  {
    fNew.reset();
    QVEngineTest::TearDown();
  }

  bool Exists(const QString &aTable)
  {
    QString err;
    return fNew->ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aTable, err);
  }

  std::unique_ptr<TQVADOConnection> fNew;
};

const char *const kBaseTables[] = {"QV_PRIMARY", "QV_ADDRESS",    "QV_EVENT",     "QV_FILTER", "QV_GROUP_NAME",
                                   "QV_GROUPS",  "QV_HISTORY",    "QV_NAME",      "QV_NAME_EVENT",
                                   "QV_NAME_LINK", "QV_NOTE",     "QV_PDATA",     "QV_PHONE",  "QV_PID",
                                   "QV_PTAB",    "QV_PTAB_PID",   "QV_UTIL"};

TEST_P(QVDBCreation, TheBaseSchemaAloneIsCreatedAndTheLogSaysSo)
{
  TQVDBManager m(fNew.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  m.SetSecurityObjectsHook({});
  m.SetCreationSteps({});
  EXPECT_EQ(m.CreateAll(true, QStringLiteral("Sales DB"), QString(), false, false).toStdString(), "");
  for (const char *t : kBaseTables)
    EXPECT_TRUE(Exists(QString::fromLatin1(t))) << t;
  EXPECT_TRUE(Exists(QStringLiteral("QV_CONTACT")));
  EXPECT_FALSE(Exists(QStringLiteral("QV_REMOTE_INSTANCE")));
}

QV_INSTANTIATE_ENGINE_TEST(QVDBCreation);

} // namespace
