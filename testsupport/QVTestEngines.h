#pragma once

#include "QVDBAccess.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The live engines every data-layer test runs on.
enum class QVTestEngine { SQLite, PostgreSQL, MariaDB };

std::vector<QVTestEngine> QVAllTestEngines();
std::string QVTestEngineName(QVTestEngine aEngine);
TADOProviderType QVTestEngineProvider(QVTestEngine aEngine);

// Connection data of this test process's own database on the engine, made
// on first use and dropped when the process ends. Empty Server when the
// engine's server was not started (see QVTestEngineMissing).
struct QVTestDatabase
{
  TADOProviderType Provider = ptUnknownProvider;
  QString Server;
  QString DBName;
  QString UserName;
  QString Password;
};
QVTestDatabase QVTestDatabaseFor(QVTestEngine aEngine);

// Another empty database on the engine, made now and dropped when the
// process ends (a new file name on SQLite).
QVTestDatabase QVTestNewDatabase(QVTestEngine aEngine);
// The same in a text encoding of the engine's naming (PostgreSQL "LATIN1",
// "WIN1252", "SQL_ASCII" with the C locale; MariaDB "latin1").
QVTestDatabase QVTestNewDatabaseWithEncoding(QVTestEngine aEngine, const QString &aEncoding);

// A new database, dropped when the process ends, as aMake leaves a new
// empty one (aMake answers an error text, empty when it succeeded). Within
// a test run (QV_TEST_FIXTURE_DIR names its folder) aMake runs once per
// engine and fixture name, and each database is a copy of what it made
// (see QVTestNewCopyOf); outside a test run, or where the copy would miss
// something, aMake runs for every database. aMake must close every
// connection it opened.
QVTestDatabase QVTestNewDatabaseFrom(QVTestEngine aEngine, const QString &aFixture,
                                     const std::function<QString(const QVTestDatabase &)> &aMake);

// A new database, dropped when the process ends, holding what aSource
// holds: a copied file on SQLite, a template database on PostgreSQL (no
// connection may be open on aSource), on MariaDB, which cannot copy a
// database, a copy made on the server from its catalogue. Empty Server,
// with a test failure added, when it could not be made.
QVTestDatabase QVTestNewCopyOf(QVTestEngine aEngine, const QVTestDatabase &aSource);

// What of aSource a copy would leave out (MariaDB: events,
// system-versioned tables), empty when nothing.
QString QVTestCopyMisses(QVTestEngine aEngine, const QVTestDatabase &aSource);

// Why the engine cannot be reached, or empty when it can.
QString QVTestEngineMissing(QVTestEngine aEngine);

// Opens a wrapper on the process's database exactly as the programs open
// one: through its connection data and ConnectString.
std::unique_ptr<TQVADOConnection> QVTestConnect(QVTestEngine aEngine);
std::unique_ptr<TQVADOConnection> QVTestConnect(const QVTestDatabase &aDatabase);

// A login of its own on a server database, allowed at most aConnections
// connections at once and every right on that database's tables, so that a
// test sees a server with no connection to spare without taking the shared
// server's slots from other tests; dropped again with the object. On
// SQLite, which has no logins, Database is aDatabase as it is.
class QVTestLimitedLogin
{
public:
  QVTestLimitedLogin(const QVTestDatabase &aDatabase, int aConnections);
  ~QVTestLimitedLogin();
  QVTestLimitedLogin(const QVTestLimitedLogin &) = delete;
  QVTestLimitedLogin &operator=(const QVTestLimitedLogin &) = delete;
  QVTestDatabase Database;

private:
  QVTestDatabase fOwner;
};

// Runs statements of a setup script and fails the test on the first error.
void QVTestExec(TQVADOConnection &aCon, const QStringList &aStatements);

// Drops the tables if they exist (order given), ignoring errors.
void QVTestDropTables(TQVADOConnection &aCon, const QStringList &aTables);

// Fixture base of a test suite parameterised over the live engines. A
// server test whose engine is missing fails when the test command runs it
// (QV_TEST_REQUIRE_SERVERS or CI set) and is skipped only on a developer's
// machine without that server.
class QVEngineTest : public ::testing::TestWithParam<QVTestEngine>
{
protected:
  void SetUp() override;
  void TearDown() override;
  TQVADOConnection &Con() { return *fCon; }
  TADOProviderType Provider() const { return QVTestEngineProvider(GetParam()); }

  std::unique_ptr<TQVADOConnection> fCon;
};

struct QVTestEngineParamName
{
  std::string operator()(const ::testing::TestParamInfo<QVTestEngine> &aInfo) const
  {
    return QVTestEngineName(aInfo.param);
  }
};

#define QV_INSTANTIATE_ENGINE_TEST(Suite)                                                     \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(QVAllTestEngines()),          \
                           QVTestEngineParamName())
