#include "QVTestEngines.h"

#include "QVTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>

namespace {

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

bool serversRequired()
{
  return !env("QV_TEST_REQUIRE_SERVERS").isEmpty() || !env("CI").isEmpty();
}

QTemporaryDir &scratch()
{
  static QTemporaryDir dir;
  return dir;
}

QString uniqueName()
{
  return QStringLiteral("qvt_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QRandomGenerator::global()->bounded(1000000));
}

// An administrative connection over each engine's native driver, used only
// to make and drop the per-process databases.
QSqlDatabase adminConnection(QVTestEngine aEngine, QString &aError)
{
  const QString name = QStringLiteral("qv_test_admin_%1").arg(int(aEngine));
  if (QSqlDatabase::contains(name)) {
    QSqlDatabase db = QSqlDatabase::database(name);
    if (db.isOpen())
      return db;
  }
  QSqlDatabase db;
  if (aEngine == QVTestEngine::PostgreSQL) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(env("QV_TEST_PG_HOST"));
    db.setPort(env("QV_TEST_PG_PORT").toInt());
    db.setDatabaseName(QStringLiteral("postgres"));
    db.setUserName(env("QV_TEST_PG_USER"));
    db.setPassword(env("QV_TEST_PG_PASSWORD"));
  } else {
    db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(env("QV_TEST_MYSQL_PORT").toInt());
    db.setUserName(env("QV_TEST_MYSQL_USER"));
    db.setPassword(env("QV_TEST_MYSQL_PASSWORD"));
  }
  if (!db.open())
    aError = db.lastError().text();
  return db;
}

QVTestDatabase makeDatabase(QVTestEngine aEngine, const QString &aEncoding = QString())
{
  QVTestDatabase d;
  d.Provider = QVTestEngineProvider(aEngine);
  if (!QVTestEngineMissing(aEngine).isEmpty())
    return d;
  switch (aEngine) {
  case QVTestEngine::SQLite:
    d.Server = scratch().filePath(uniqueName() + QStringLiteral(".qvdb"));
    return d;
  case QVTestEngine::PostgreSQL: {
    d.DBName = uniqueName();
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "PostgreSQL admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    const QString create =
        aEncoding.isEmpty()
            ? QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(d.DBName)
            : QStringLiteral("CREATE DATABASE %1 ENCODING '%2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                  .arg(d.DBName, aEncoding);
    if (!q.exec(create)) {
      ADD_FAILURE() << "CREATE DATABASE: " << q.lastError().text().toStdString();
      return {};
    }
    // The programs reach PostgreSQL through an ODBC data source; this
    // process gets its own, naming its own database.
    const QString ini = scratch().filePath(QStringLiteral("odbc.ini"));
    QFile f(ini);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
      f.write(QStringLiteral("[%1]\nDriver=%2\nServername=%3\nPort=%4\nDatabase=%1\n\n")
                  .arg(d.DBName, env("QV_TEST_PG_ODBC_DRIVER"), env("QV_TEST_PG_HOST"), env("QV_TEST_PG_PORT"))
                  .toUtf8());
    }
    qputenv("ODBCINI", ini.toLocal8Bit());
    d.Server = d.DBName;
    d.UserName = env("QV_TEST_PG_USER");
    d.Password = env("QV_TEST_PG_PASSWORD");
    const QString dbName = d.DBName;
    QVTestAtExit([dbName]() {
      QString e;
      QSqlDatabase a = adminConnection(QVTestEngine::PostgreSQL, e);
      QSqlQuery(a).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
    });
    return d;
  }
  case QVTestEngine::MariaDB: {
    d.DBName = uniqueName();
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "MariaDB admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET %2")
                    .arg(d.DBName, aEncoding.isEmpty() ? QStringLiteral("utf8mb4") : aEncoding))) {
      ADD_FAILURE() << "CREATE DATABASE: " << q.lastError().text().toStdString();
      return {};
    }
    d.Server = QStringLiteral("127.0.0.1:") + env("QV_TEST_MYSQL_PORT");
    d.UserName = env("QV_TEST_MYSQL_USER");
    d.Password = env("QV_TEST_MYSQL_PASSWORD");
    const QString dbName = d.DBName;
    QVTestAtExit([dbName]() {
      QString e;
      QSqlDatabase a = adminConnection(QVTestEngine::MariaDB, e);
      QSqlQuery(a).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName));
    });
    return d;
  }
  }
  return d;
}

} // namespace

std::vector<QVTestEngine> QVAllTestEngines()
{
  return {QVTestEngine::SQLite, QVTestEngine::PostgreSQL, QVTestEngine::MariaDB};
}

std::string QVTestEngineName(QVTestEngine aEngine)
{
  switch (aEngine) {
  case QVTestEngine::SQLite:
    return "SQLite";
  case QVTestEngine::PostgreSQL:
    return "PostgreSQL";
  case QVTestEngine::MariaDB:
    return "MariaDB";
  }
  return "Unknown";
}

TADOProviderType QVTestEngineProvider(QVTestEngine aEngine)
{
  switch (aEngine) {
  case QVTestEngine::SQLite:
    return ptSQLite;
  case QVTestEngine::PostgreSQL:
    return ptPostgreSQL;
  case QVTestEngine::MariaDB:
    return ptMySQL;
  }
  return ptUnknownProvider;
}

QString QVTestEngineMissing(QVTestEngine aEngine)
{
  switch (aEngine) {
  case QVTestEngine::SQLite:
    return {};
  case QVTestEngine::PostgreSQL:
    if (env("QV_TEST_PG_PORT").isEmpty())
      return QStringLiteral("no PostgreSQL server (QV_TEST_PG_PORT is not set)");
    return {};
  case QVTestEngine::MariaDB:
    if (env("QV_TEST_MYSQL_PORT").isEmpty())
      return QStringLiteral("no MariaDB server (QV_TEST_MYSQL_PORT is not set)");
    return {};
  }
  return QStringLiteral("unknown engine");
}

QVTestDatabase QVTestDatabaseFor(QVTestEngine aEngine)
{
  static std::map<QVTestEngine, QVTestDatabase> made;
  auto it = made.find(aEngine);
  if (it == made.end())
    it = made.emplace(aEngine, makeDatabase(aEngine)).first;
  return it->second;
}

QVTestDatabase QVTestNewDatabase(QVTestEngine aEngine)
{
  return makeDatabase(aEngine);
}

QVTestDatabase QVTestNewDatabaseWithEncoding(QVTestEngine aEngine, const QString &aEncoding)
{
  return makeDatabase(aEngine, aEncoding);
}

std::unique_ptr<TQVADOConnection> QVTestConnect(QVTestEngine aEngine)
{
  return QVTestConnect(QVTestDatabaseFor(aEngine));
}

std::unique_ptr<TQVADOConnection> QVTestConnect(const QVTestDatabase &d)
{
  auto con = std::make_unique<TQVADOConnection>();
  con->SetProviderType(d.Provider);
  con->SetServer(d.Server);
  con->SetDatabaseName(d.DBName);
  con->SetUserName(d.UserName);
  con->SetPassword(d.Password);
  con->SetConnected(true);
  return con;
}

void QVTestExec(TQVADOConnection &aCon, const QStringList &aStatements)
{
  for (const QString &s : aStatements) {
    QString err;
    if (!aCon.ExecuteSQL(s, err)) {
      ADD_FAILURE() << "setup statement failed: " << s.toStdString() << "\n" << err.toStdString();
      return;
    }
  }
}

void QVTestDropTables(TQVADOConnection &aCon, const QStringList &aTables)
{
  for (const QString &t : aTables) {
    QString err;
    aCon.ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS ") + t, err);
  }
}

void QVEngineTest::SetUp()
{
  const QString missing = QVTestEngineMissing(GetParam());
  if (!missing.isEmpty()) {
    if (serversRequired())
      FAIL() << missing.toStdString();
    GTEST_SKIP() << missing.toStdString();
  }
  fCon = QVTestConnect(GetParam());
  ASSERT_TRUE(fCon->Connected()) << fCon->ConnectErrors.toStdString();
  ASSERT_TRUE(fCon->ConnectErrors.isEmpty()) << fCon->ConnectErrors.toStdString();
}

void QVEngineTest::TearDown()
{
  fCon.reset();
}
