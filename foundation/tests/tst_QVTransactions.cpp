#include "QVDBAccess.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

namespace {

class TransactionsOnEngine : public QVEngineTest
{};

// A statement run under its savepoint may fail inside a transaction
// without spoiling it, in every transaction of the connection, not only
// the first.
TEST_P(TransactionsOnEngine, FailedRetryableStatementLeavesEveryTransactionUsable)
{
  QString err;
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("create table QVT_TX (K int primary key)"), err)) << err.toStdString();
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("insert into QVT_TX values (1)"), err));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Con().BeginTrans());
    EXPECT_FALSE(Con().ExecuteSQLRetryable(QStringLiteral("insert into QVT_TX values (1)"))->ExecSuccess);
    const auto a =
        Con().ExecuteSQLRetryable(QStringLiteral("insert into QVT_TX values (") + QString::number(10 + round) + ")");
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    EXPECT_TRUE(Con().CommitTrans());
  }
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QVT_TX")), 4);
  Con().ExecuteSQL(QStringLiteral("drop table QVT_TX"), err);
}

QV_INSTANTIATE_ENGINE_TEST(TransactionsOnEngine);

} // namespace
