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

// The pieces of one transaction: one that failed (a statement refused, a
// roll-back inside it) is undone alone and the others commit; a piece
// whose transaction the connection lost says so.
TEST_P(TransactionsOnEngine, APieceThatFailsIsUndoneAloneAndTheTransactionCommitsTheOthers)
{
  QString err;
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("create table QVT_PART (K int primary key)"), err)) << err.toStdString();
  EXPECT_FALSE(Con().BeginPart()) << "outside a transaction";
  ASSERT_TRUE(Con().BeginTrans());
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("insert into QVT_PART values (1)"), err));
  // A piece whose nested save rolled back: kept it cannot be.
  ASSERT_TRUE(Con().BeginPart());
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("insert into QVT_PART values (2)"), err));
  ASSERT_TRUE(Con().BeginTrans());
  EXPECT_TRUE(Con().RollbackTrans());
  EXPECT_EQ(Con().EndPart(true), TQVADOConnection::TPartEnd::Undone);
  // A piece with a refused statement (on PostgreSQL it spoils the
  // transaction until the piece is undone).
  ASSERT_TRUE(Con().BeginPart());
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("insert into QVT_PART values (3)"), err));
  EXPECT_FALSE(Con().ExecuteSQL(QStringLiteral("insert into QVT_PART values (1)"), err));
  EXPECT_EQ(Con().EndPart(false), TQVADOConnection::TPartEnd::Undone);
  ASSERT_TRUE(Con().BeginPart());
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("insert into QVT_PART values (4)"), err)) << err.toStdString();
  EXPECT_EQ(Con().EndPart(true), TQVADOConnection::TPartEnd::Kept);
  EXPECT_TRUE(Con().CommitTrans());
  auto rows = Con().ExecuteSQL(QStringLiteral("select K from QVT_PART order by K"));
  QStringList keys;
  for (TQVQuery *ds = rows->DataSet(); ds && !ds->Eof(); ds->Next())
    keys << ds->Field(0).AsString();
  EXPECT_EQ(keys.join(QLatin1Char(',')).toStdString(), "1,4");

  // The transaction ended under the piece.
  ASSERT_TRUE(Con().BeginTrans());
  ASSERT_TRUE(Con().BeginPart());
  EXPECT_TRUE(Con().RollbackTrans());
  EXPECT_EQ(Con().EndPart(true), TQVADOConnection::TPartEnd::Lost);
  Con().ExecuteSQL(QStringLiteral("drop table QVT_PART"), err);
}

QV_INSTANTIATE_ENGINE_TEST(TransactionsOnEngine);

} // namespace
