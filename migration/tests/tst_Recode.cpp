/*
 * Checks the command-line side of the conversion: which arguments select a silent run, and what
 * RunSilent prints and returns. The run is tried with no registered database and then with two, of
 * which the first cannot be reached. The second half needs MariaDB, because it looks into a real
 * database to see that the run never got that far.
 */
#include "Converter.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVTestEngines.h"
#include "Recode.h"

#include <gtest/gtest.h>

// The whole word has to match, so "-quiet" and "--q" do not count, and the switch may stand at any
// position, as in "x", "/Silent".
TEST(Recode, TheSilentSwitchIsQOrSilentAfterADashOrSlash)
{
  const struct
  {
    QStringList Args;
    bool Silent;
  } cases[] = {
      {{"/silent"}, true}, {{"-Q"}, true},  {{"-SILENT"}, true}, {{"/q"}, true},     {{}, false},
      {{"silent"}, false}, {{"-quiet"}, false}, {{"--q"}, false}, {{"x", "/Silent"}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    EXPECT_EQ(QVRecode::IsSilent(c.Args), c.Silent);
  }
}

TEST(Recode, SilentlyTheFirstFailureEndsTheRunWithExitCodeOne)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  {
    // Nothing registered: nothing failed, and the run says nothing was
    // converted instead of ending without a word.
    TConverter none;
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVRecode::RunSilent(none), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Nothing was converted: no SQL Server, PostgreSQL or MariaDB database is registered for this user.\n");
  }
  const QString missing = QVTestEngineMissing(QVTestEngine::MariaDB);
  if (!missing.isEmpty()) {
    // GTEST_SKIP leaves the test at once, so the hive is put back first.
    QVRegistryHives::SetCurrentUser(nullptr);
    GTEST_SKIP() << missing.toStdString();
  }
  const QVTestDatabase second = QVTestNewDatabaseWithEncoding(QVTestEngine::MariaDB, "latin1");
  {
    auto con = QVTestConnect(second);
    QVTestExec(*con, {"create table QV_TEXTS (TX_KEY int not null primary key, TX_NAME varchar(20))"});
  }
  {
    TQVRegRdr reader;
    // Registered first and unreachable, so the run ends here with exit code 1.
    reader.AddConnectedDb("First", "MySQL", "127.0.0.1:1", "nobody", "x", "nowhere");
    reader.AddConnectedDb("Second", "MySQL", second.Server, second.UserName, second.Password, second.DBName);
  }
  TConverter converter;
  ASSERT_EQ(converter.GetDBsCount(), 2);
  EXPECT_EQ(QVRecode::RunSilent(converter), 1);
  auto con = QVTestConnect(second);
  // Still latin1, although this database could have been converted: the run stopped before it.
  auto a = con->ExecuteSQL("select CHARACTER_SET_NAME from information_schema.COLUMNS where TABLE_SCHEMA = "
                           "database() and COLUMN_NAME = 'TX_NAME'");
  ASSERT_TRUE(a->DataSet() && a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), "latin1");
  QVRegistryHives::SetCurrentUser(nullptr);
}
