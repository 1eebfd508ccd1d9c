#include "QVTestEngines.h"

#include "QVTestMain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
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

// How a database is made: its text encoding (the engine's default when
// empty), its name (a new one when empty), the fixture it starts as a copy
// of, and whether it outlives the process (a fixture of the test run).
struct MakeOptions
{
  QString Encoding;
  QString Name;
  QString Template;
  bool Keep = false;
};

QVTestDatabase makeDatabase(QVTestEngine aEngine, const MakeOptions &aOptions = {})
{
  QVTestDatabase d;
  d.Provider = QVTestEngineProvider(aEngine);
  if (!QVTestEngineMissing(aEngine).isEmpty())
    return d;
  const QString name = aOptions.Name.isEmpty() ? uniqueName() : aOptions.Name;
  switch (aEngine) {
  case QVTestEngine::SQLite:
    d.Server = aOptions.Keep ? aOptions.Name : scratch().filePath(name + QStringLiteral(".qvdb"));
    if (!aOptions.Template.isEmpty() && !QFile::copy(aOptions.Template, d.Server)) {
      ADD_FAILURE() << "copying the fixture " << aOptions.Template.toStdString() << " failed";
      return {};
    }
    return d;
  case QVTestEngine::PostgreSQL: {
    d.DBName = name;
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "PostgreSQL admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    QString create = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(d.DBName);
    if (!aOptions.Template.isEmpty())
      create = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(d.DBName, aOptions.Template);
    else if (!aOptions.Encoding.isEmpty())
      create = QStringLiteral("CREATE DATABASE %1 ENCODING '%2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                   .arg(d.DBName, aOptions.Encoding);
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
    if (!aOptions.Keep)
      QVTestAtExit([dbName]() {
        QString e;
        QSqlDatabase a = adminConnection(QVTestEngine::PostgreSQL, e);
        QSqlQuery(a).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
      });
    return d;
  }
  case QVTestEngine::MariaDB: {
    d.DBName = name;
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "MariaDB admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET %2")
                    .arg(d.DBName, aOptions.Encoding.isEmpty() ? QStringLiteral("utf8mb4") : aOptions.Encoding))) {
      ADD_FAILURE() << "CREATE DATABASE: " << q.lastError().text().toStdString();
      return {};
    }
    d.Server = QStringLiteral("127.0.0.1:") + env("QV_TEST_MYSQL_PORT");
    d.UserName = env("QV_TEST_MYSQL_USER");
    d.Password = env("QV_TEST_MYSQL_PASSWORD");
    const QString dbName = d.DBName;
    if (!aOptions.Keep)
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

// Drops what a fixture build that did not finish left behind.
void dropUnfinishedFixture(QVTestEngine aEngine, const QString &aName)
{
  if (aEngine == QVTestEngine::SQLite) {
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
      QFile::remove(aName + QLatin1String(suffix));
    return;
  }
  QString err;
  QSqlDatabase admin = adminConnection(aEngine, err);
  QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(aName) +
                        (aEngine == QVTestEngine::PostgreSQL ? QStringLiteral(" WITH (FORCE)") : QString()));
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
  MakeOptions options;
  options.Encoding = aEncoding;
  return makeDatabase(aEngine, options);
}

QVTestDatabase QVTestNewDatabaseFrom(QVTestEngine aEngine, const QString &aFixture,
                                     const std::function<QString(const QVTestDatabase &)> &aMake)
{
  const QString folder = env("QV_TEST_FIXTURE_DIR");
  // MariaDB copies no database: its tables would have to be made again,
  // which is what the fixture saves.
  if (folder.isEmpty() || aEngine == QVTestEngine::MariaDB || !QVTestEngineMissing(aEngine).isEmpty()) {
    QVTestDatabase d = makeDatabase(aEngine);
    if (d.Server.isEmpty())
      return d;
    const QString error = aMake(d);
    if (!error.isEmpty()) {
      ADD_FAILURE() << "making the database " << aFixture.toStdString() << ": " << error.toStdString();
      return {};
    }
    return d;
  }
  // The fixture's name belongs to this run's folder, so that a server or
  // folder kept from an older run (and older code) is never copied from.
  const QString tag = QString::fromLatin1(
      QCryptographicHash::hash((folder + QLatin1Char('|') + aFixture).toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(16));
  const QString base = QDir(folder).filePath(QStringLiteral("qvfix_%1_%2").arg(tag, QString::fromStdString(QVTestEngineName(aEngine))));
  const QString name = aEngine == QVTestEngine::SQLite ? base + QStringLiteral(".qvdb") : QStringLiteral("qvfix_") + tag;
  {
    // One test process makes the fixture while the others wait for it; a
    // lock left by a process that died is taken over.
    QLockFile lock(base + QStringLiteral(".lock"));
    lock.setStaleLockTime(30 * 60 * 1000);
    if (!lock.lock()) {
      ADD_FAILURE() << "the fixture lock " << base.toStdString() << " could not be taken";
      return {};
    }
    const QString ready = base + QStringLiteral(".ready");
    if (!QFile::exists(ready)) {
      dropUnfinishedFixture(aEngine, name);
      MakeOptions options;
      options.Name = name;
      options.Keep = true;
      const QVTestDatabase fixture = makeDatabase(aEngine, options);
      if (fixture.Server.isEmpty())
        return {};
      const QString error = aMake(fixture);
      if (!error.isEmpty()) {
        ADD_FAILURE() << "making the fixture " << aFixture.toStdString() << ": " << error.toStdString();
        dropUnfinishedFixture(aEngine, name);
        return {};
      }
      QFile marker(ready);
      if (!marker.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "the fixture marker " << ready.toStdString() << " could not be written";
        return {};
      }
    }
  }
  MakeOptions options;
  options.Template = name;
  return makeDatabase(aEngine, options);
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
