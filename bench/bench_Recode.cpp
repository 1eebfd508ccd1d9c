// The Unicode conversion of a database of older contacts through ConvertDB,
// against the bare statements it is built on, run on an identical copy in
// the same server and run:
//   MariaDB (latin1)     ALTER TABLE ... CONVERT TO CHARACTER SET utf8mb4
//   PostgreSQL (WIN1252) pg_dump into createdb -E UTF8 and pg_restore
// Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Recode -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
// QV_BENCH_CONTACTS sets the number of contacts (100000).

#include "Converter.h"
#include "PgUnicodeCopy.h"
#include "QVEncrypt.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {

// Times the same conversion done two ways on each engine present. The test makes two databases in
// the engine's older encoding, fills both from one statement list, registers the first by name and
// times ConvertDB on it, then times the bare statements on the second. MariaDB is converted in
// place, table by table, while PostgreSQL goes through a dump file into a fresh UTF8 database.
// Creating and filling lie outside both clocks.
int contacts()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_CONTACTS");
  return n > 0 ? n : 100000;
}

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// A contact with its phones, address and e-mail address, in the tables'
// older single-byte text.
QStringList schemaAndRows(QVTestEngine aEngine, int aCount)
{
  const bool my = aEngine == QVTestEngine::MariaDB;
  // Both engines deliver the numbers from 1 to the count as a column n, through MariaDB's sequence
  // tables (seq_1_to_100000) or PostgreSQL's generate_series, so the insert statements below can
  // be shared.
  const QString seq = my ? QStringLiteral("(select seq as n from seq_1_to_%1) s").arg(aCount)
                         : QStringLiteral("generate_series(1::int, %1::int) as s(n)").arg(aCount);
  const QString text = my ? QStringLiteral("text") : QStringLiteral("text");
  const QString cat = my ? QStringLiteral("concat(") : QStringLiteral("concat(");
  // The text put in for %1 ends with an open parenthesis, which each statement closes after its
  // last argument. Phone keys are even for the office and odd for the mobile, so contact 1 gets 2
  // and 3, contact 2 gets 4 and 5, and none collide. The euro sign and the umlauts are single
  // bytes in both source encodings and several in UTF-8.
  return {
      "create table QV_UTIL (UT_KEY int not null primary key, UT_MDP varchar(254), UT_MINVER_MAJOR float, "
      "UT_MINVER_MINOR float)",
      "create table QV_OPTIONS (OP_KEY int not null primary key, OP_NAME varchar(254), OP_VALUE varchar(254), "
      "OP_CODE int)",
      "insert into QV_UTIL values (1, '', 8, 0)",
      QStringLiteral("create table QV_NAME (NA_KEY int not null primary key, NA_CONTROL char(38) not null, "
                     "NA_DISPLAYNAME varchar(100) not null, NA_FIRSTNAME varchar(50), NA_LASTNAME varchar(50), "
                     "NA_COMPANY varchar(100), NA_NOTE %1)")
          .arg(text),
      "create index IX_NAME_DISPLAY on QV_NAME (NA_DISPLAYNAME)",
      "create table QV_PHONE (PH_KEY int not null primary key, PH_NA_KEY int not null, PH_DESC varchar(40), "
      "PH_NUMBER varchar(40))",
      "create index IX_PHONE_NA on QV_PHONE (PH_NA_KEY)",
      "create table QV_ADDRESS (AD_KEY int not null primary key, AD_NA_KEY int not null, AD_STREET varchar(100), "
      "AD_CITY varchar(60), AD_ZIP varchar(20), AD_COUNTRY varchar(60))",
      "create table QV_EMAIL (EM_KEY int not null primary key, EM_NA_KEY int not null, EM_ADDRESS varchar(100))",
      QStringLiteral("insert into QV_NAME select n, %1'{', n, '}'), %1'Müller € ', n), 'Jürgen', %1'Müller', n), "
                     "'Straße & Söhne', 'Notiz über den Kunden' from %2")
          .arg(cat, seq),
      QStringLiteral("insert into QV_PHONE select n * 2, n, 'Büro', %1'+49 30 ', n) from %2").arg(cat, seq),
      QStringLiteral("insert into QV_PHONE select n * 2 + 1, n, 'Mobil', %1'+49 170 ', n) from %2").arg(cat, seq),
      QStringLiteral("insert into QV_ADDRESS select n, n, %1'Hauptstraße ', n), 'München', '80331', 'Deutschland' "
                     "from %2")
          .arg(cat, seq),
      QStringLiteral("insert into QV_EMAIL select n, n, %1'kunde', n, '@example.de') from %2").arg(cat, seq),
  };
}

// Executes nothing more after the first failed statement, which it reports with its text. A
// connection that doesn't open gives false without a message; the caller's ASSERT makes a failure
// of it.
bool fill(const QVTestDatabase &aDB, QVTestEngine aEngine, int aCount)
{
  if (aEngine == QVTestEngine::PostgreSQL) {
    // The native driver: the data source's driver would send the literals
    // of these statements as parameters of unknown type.
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
      db.setHostName(env("QV_TEST_PG_HOST"));
      db.setPort(env("QV_TEST_PG_PORT").toInt());
      db.setDatabaseName(aDB.DBName);
      db.setUserName(env("QV_TEST_PG_USER"));
      db.setPassword(env("QV_TEST_PG_PASSWORD"));
      ok = db.open();
      for (const QString &s : schemaAndRows(aEngine, aCount)) {
        QSqlQuery q(db);
        if (ok && !q.exec(s)) {
          ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
          ok = false;
        }
      }
      db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection that is removed, hence the inner
    // block that ends their lives first.
    QSqlDatabase::removeDatabase(name);
    return ok;
  }
  auto con = QVTestConnect(aDB);
  if (!con->Connected())
    return false;
  for (const QString &s : schemaAndRows(aEngine, aCount)) {
    QString err;
    if (!con->ExecuteSQL(s, err)) {
      ADD_FAILURE() << s.toStdString() << ": " << err.toStdString();
      return false;
    }
  }
  return true;
}

// The connection is opened before the clock starts, so only the ALTER statements count. The list
// has to name each table schemaAndRows creates, or less than the whole database would be
// converted.
double bareMariaDB(const QVTestDatabase &aDB)
{
  auto con = QVTestConnect(aDB);
  QElapsedTimer t;
  t.start();
  for (const char *table : {"QV_ADDRESS", "QV_EMAIL", "QV_NAME", "QV_OPTIONS", "QV_PHONE", "QV_UTIL"}) {
    QString err;
    EXPECT_TRUE(con->ExecuteSQL(QStringLiteral("alter table %1 convert to character set utf8mb4").arg(table), err))
        << err.toStdString();
  }
  return t.elapsed() / 1000.0;
}

double barePostgreSQL(const QVTestDatabase &aDB)
{
  QTemporaryDir dir;
  const QString pass = dir.filePath("pgpass");
  {
    QFile f(pass);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The rights are narrowed before the password is written; on Unix, libpq ignores a password
    // file that others can read. Leaving the block closes the file, so its content is written out
    // before the first tool starts.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write((QVPgPassLine(env("QV_TEST_PG_HOST"), env("QV_TEST_PG_PORT").toInt(), {}, env("QV_TEST_PG_USER"),
                          env("QV_TEST_PG_PASSWORD")) +
             "\n")
                .toUtf8());
  }
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("PGPASSFILE", pass);
  // With --no-password a tool fails instead of prompting. A prompt could hang the run, since the
  // wait below has no time limit.
  const QStringList conn{"--host=" + env("QV_TEST_PG_HOST"), "--port=" + env("QV_TEST_PG_PORT"),
                         "--username=" + env("QV_TEST_PG_USER"), "--no-password"};
  const QString copy = aDB.DBName + "_bare";
  const QString dump = dir.filePath("db.dump");
  auto run = [&](const QString &aTool, const QStringList &aArgs) {
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QVPgTool(aTool), aArgs);
    EXPECT_TRUE(p.waitForFinished(-1) && p.exitCode() == 0) << aTool.toStdString() << p.readAllStandardError().toStdString();
  };
  QElapsedTimer t;
  t.start();
  // pg_restore reads archive formats such as custom, not the plain SQL that pg_dump writes by
  // default.
  run("pg_dump", conn + QStringList{"--format=custom", "--file=" + dump, "--dbname=" + aDB.DBName});
  // PostgreSQL takes an encoding other than the template's only with template0, and the C locale
  // goes with every encoding. The double dash ends the options, so the name after it can't be read
  // as one.
  run("createdb", conn + QStringList{"--encoding=UTF8", "--template=template0", "--locale=C", "--", copy});
  run("pg_restore", conn + QStringList{"--exit-on-error", "--dbname=" + copy, dump});
  // Read before dropdb, so that removing the copy stays out of the figure.
  const double s = t.elapsed() / 1000.0;
  run("dropdb", conn + QStringList{"--", copy});
  return s;
}

} // namespace

TEST(BenchRecode, ConvertDBAgainstTheBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  qputenv("QV_PASS_PHRASE", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw");
  TQVEncryption::SetOldFormAvailable(true);
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  const int n = contacts();
  for (QVTestEngine engine : {QVTestEngine::MariaDB, QVTestEngine::PostgreSQL}) {
    if (!QVTestEngineMissing(engine).isEmpty()) {
      std::printf("recode engine=%s skipped (%s)\n", QVTestEngineName(engine).c_str(),
                  qPrintable(QVTestEngineMissing(engine)));
      continue;
    }
    const QString encoding = engine == QVTestEngine::MariaDB ? QStringLiteral("latin1") : QStringLiteral("WIN1252");
    const QVTestDatabase product = QVTestNewDatabaseWithEncoding(engine, encoding);
    const QVTestDatabase bare = QVTestNewDatabaseWithEncoding(engine, encoding);
    ASSERT_TRUE(fill(product, engine, n) && fill(bare, engine, n));
    {
      // ConvertDB is given only a name, so the connection has to be registered under that same
      // name first.
      TQVRegRdr reader;
      reader.AddConnectedDb("Bench", engine == QVTestEngine::MariaDB ? "MySQL" : "PostgreSQL", product.Server,
                            product.UserName, product.Password, product.DBName);
    }
    TConverter converter;
    QElapsedTimer t;
    t.start();
    QString error;
    ASSERT_TRUE(converter.ConvertDB("Bench", error)) << error.toStdString();
    const double productS = t.elapsed() / 1000.0;
    // Whole milliseconds turned into seconds, as on the product side. A product time of 12 s
    // against 10 s prints a ratio of 1.20, and a bare time of 0 prints 0.00 instead of dividing by
    // it.
    const double bareS = engine == QVTestEngine::MariaDB ? bareMariaDB(bare) : barePostgreSQL(bare);
    // Written without the desktop's decimal comma, so that scripts read it.
    std::printf("%s\n", QString::asprintf("recode engine=%s contacts=%d product_s=%.2f bare_s=%.2f ratio=%.2f",
                                          QVTestEngineName(engine).c_str(), n, productS, bareS,
                                          bareS > 0 ? productS / bareS : 0.0)
                            .toUtf8()
                            .constData());
    std::fflush(stdout);
    if (engine == QVTestEngine::PostgreSQL) {
      // Clears away the database named like the product's with _pre_unicode added. IF EXISTS
      // allows for its absence, and err is not looked at, so this cleanup can't fail the test.
      auto con = QVTestConnect(QVTestDatabaseFor(engine));
      QString err;
      con->ExecuteSQL(QStringLiteral("drop database if exists %1_pre_unicode").arg(product.DBName), err);
    }
  }
  QVRegistryHives::SetCurrentUser(nullptr);
}
