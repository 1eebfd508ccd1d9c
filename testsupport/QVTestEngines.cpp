#include "QVTestEngines.h"

#include "QVTestMain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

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

// A test database's name: the process, a count of the names this process
// made and a random part. The count keeps one process's names apart; the
// random part those of a process whose id an earlier run had, whose
// databases a crash may have left behind. The engine still has the last
// word: a name it already holds is made again (see makeDatabase).
QString uniqueName()
{
  static std::atomic<unsigned> made{0};
  return QStringLiteral("qvt_%1_%2_%3")
      .arg(QCoreApplication::applicationPid())
      .arg(++made)
      .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
}

// Whether an engine refused a CREATE DATABASE because the name is taken
// (PostgreSQL's duplicate_database, MariaDB's ER_DB_CREATE_EXISTS).
bool nameTaken(const QSqlError &aError)
{
  const QString code = aError.nativeErrorCode();
  return code == QLatin1String("42P04") || code == QLatin1String("1007") ||
         aError.text().contains(QLatin1String("already exists")) ||
         aError.text().contains(QLatin1String("database exists"));
}

// Tries a CREATE DATABASE made by aStatement for fresh names until the
// engine takes one; a name given by the caller is tried once. Returns the
// name made, or an empty one with aError set.
QString createWithFreshName(QSqlQuery &aQuery, const QString &aGivenName,
                            const std::function<QString(const QString &aName)> &aStatement, QString &aError)
{
  constexpr int kTries = 5;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const QString name = aGivenName.isEmpty() ? uniqueName() : aGivenName;
    if (aQuery.exec(aStatement(name)))
      return name;
    aError = aQuery.lastError().text();
    if (!aGivenName.isEmpty() || !nameTaken(aQuery.lastError()))
      break;
  }
  return {};
}

// An administrative connection over each engine's native driver, used only
// to make, copy and drop the per-process databases. A copy changes its
// connection's session (current database, key checks, modes), so it runs
// on a connection of its own (aPurpose).
QSqlDatabase adminConnection(QVTestEngine aEngine, QString &aError, const char *aPurpose = "admin")
{
  const QString name = QStringLiteral("qv_test_%1_%2").arg(QLatin1String(aPurpose)).arg(int(aEngine));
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

QString quotedName(const QString &aName)
{
  QString name = aName;
  name.replace(QLatin1Char('`'), QStringLiteral("``"));
  return QLatin1Char('`') + name + QLatin1Char('`');
}

// The rows of a catalogue query about one database: each '?' is bound to
// its name.
QList<QStringList> catalogueRows(QSqlDatabase &aCon, const QString &aSQL, const QString &aSchema, QString &aError)
{
  QSqlQuery q(aCon);
  q.setForwardOnly(true);
  q.prepare(aSQL);
  for (int i = aSQL.count(QLatin1Char('?')); i > 0; --i)
    q.addBindValue(aSchema);
  QList<QStringList> rows;
  if (!q.exec()) {
    aError = aSQL + QStringLiteral(": ") + q.lastError().text();
    return rows;
  }
  while (q.next()) {
    QStringList row;
    for (int c = 0; c < q.record().count(); ++c)
      row << q.value(c).toString();
    rows << row;
  }
  return rows;
}

// Objects of a MariaDB database that copyMariaDBDatabase does not make.
QString mariaDBUncopyable(QSqlDatabase &aCon, const QString &aSchema)
{
  QString error;
  const QList<QStringList> rows = catalogueRows(
      aCon,
      QStringLiteral("SELECT TABLE_TYPE, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                     "TABLE_TYPE NOT IN ('BASE TABLE', 'VIEW', 'SEQUENCE') UNION ALL SELECT 'EVENT', EVENT_NAME FROM "
                     "information_schema.EVENTS WHERE EVENT_SCHEMA = ?"),
      aSchema, error);
  if (!error.isEmpty())
    return error;
  QStringList found;
  for (const QStringList &row : rows)
    found << row.join(QLatin1Char(' '));
  return found.join(QStringLiteral(", "));
}

// MariaDB cannot copy a database, and making the product's tables again
// is what a fixture saves. The copy is made on the server from what the
// server shows of the original, so whatever the creation makes is carried
// over without a list here: each table as SHOW CREATE TABLE gives it
// (columns, generated and invisible ones, indexes, keys with their rules,
// counters, collations, table options), its rows without the generated
// columns, then routines, views and triggers, each made with the modes and
// character sets it was made with. Key checks are off, so tables come in
// any order; triggers come last, so copying the rows fires none of them.
QString copyMariaDBDatabase(const QString &aFrom, const QString &aTo)
{
  QString error;
  QSqlDatabase con = adminConnection(QVTestEngine::MariaDB, error, "copy");
  if (!error.isEmpty())
    return error;
  const QString uncopyable = mariaDBUncopyable(con, aFrom);
  if (!uncopyable.isEmpty())
    return QStringLiteral("the copy does not make ") + uncopyable;
  QSqlQuery q(con);
  q.setForwardOnly(true);
  const auto run = [&](const QString &aSQL) {
    if (q.exec(aSQL))
      return true;
    error = aSQL + QStringLiteral(": ") + q.lastError().text();
    return false;
  };
  const auto rowsOf = [&](const QString &aSQL) { return catalogueRows(con, aSQL, aFrom, error); };

  // Key checks off (see above); a zero in a counter column stays a zero.
  if (!run(QStringLiteral("SET SESSION foreign_key_checks = 0")) ||
      !run(QStringLiteral("SET SESSION sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_AUTO_VALUE_ON_ZERO')")) ||
      !run(QStringLiteral("SET NAMES utf8mb4")) || !run(QStringLiteral("SELECT @@SESSION.sql_mode")) || !q.next())
    return error;
  const QString baseMode = q.value(0).toString();
  q.finish();

  const QList<QStringList> schema = rowsOf(QStringLiteral(
      "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"));
  const QList<QStringList> tables = rowsOf(QStringLiteral(
      "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' ORDER "
      "BY TABLE_NAME"));
  std::map<QString, QStringList> stored; // the columns a row copy writes
  for (const QStringList &c : rowsOf(QStringLiteral(
           "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND IS_GENERATED = "
           "'NEVER' ORDER BY TABLE_NAME, ORDINAL_POSITION")))
    stored[c[0]] << quotedName(c[1]);
  const QList<QStringList> sequences = rowsOf(QStringLiteral(
      "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'SEQUENCE' ORDER "
      "BY TABLE_NAME"));
  const QList<QStringList> routines = rowsOf(QStringLiteral(
      "SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ? ORDER BY "
      "ROUTINE_NAME"));
  const QList<QStringList> views = rowsOf(
      QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"));
  // In the order they run in.
  const QList<QStringList> triggers = rowsOf(QStringLiteral(
      "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? ORDER BY EVENT_OBJECT_TABLE, "
      "ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER"));
  if (!error.isEmpty())
    return error;
  if (schema.size() != 1)
    return QStringLiteral("no database ") + aFrom;

  // Shown from inside the original, so that its own objects are named
  // without it, and made inside the copy.
  struct Shown
  {
    QString Create, SQLMode, Client, Collation;
  };
  const auto show = [&](const QString &aKind, const QString &aName, int aCreateColumn, int aModeColumn) {
    std::optional<Shown> shown;
    if (!run(QStringLiteral("SHOW CREATE %1 %2").arg(aKind, quotedName(aName))))
      return shown;
    if (!q.next()) {
      error = QStringLiteral("SHOW CREATE %1 %2 gave nothing").arg(aKind, aName);
      return shown;
    }
    const QSqlRecord r = q.record();
    const auto named = [&](const char *aColumn) {
      const int i = r.indexOf(QLatin1String(aColumn));
      return i < 0 ? QString() : q.value(i).toString();
    };
    shown = Shown{q.value(aCreateColumn).toString(), aModeColumn < 0 ? baseMode : q.value(aModeColumn).toString(),
                  named("character_set_client"), named("collation_connection")};
    q.finish();
    return shown;
  };
  // Tables have no modes or character sets of their own; views carry no
  // modes.
  std::vector<Shown> shownTables, shownSequences, shownRoutines, shownViews, shownTriggers;
  const auto showAll = [&](const QList<QStringList> &aNames, const QString &aKind, int aCreate, int aMode,
                           std::vector<Shown> &aOut) {
    for (const QStringList &n : aNames) {
      const std::optional<Shown> shown =
          show(aKind.isEmpty() ? n[0] : aKind, aKind.isEmpty() ? n[1] : n[0], aCreate, aMode);
      if (!shown)
        return false;
      aOut.push_back(*shown);
    }
    return true;
  };
  if (!run(QStringLiteral("USE ") + quotedName(aFrom)) ||
      !showAll(tables, QStringLiteral("TABLE"), 1, -1, shownTables) ||
      !showAll(sequences, QStringLiteral("SEQUENCE"), 1, -1, shownSequences) ||
      !showAll(routines, QString(), 2, 1, shownRoutines) || !showAll(views, QStringLiteral("VIEW"), 1, -1, shownViews) ||
      !showAll(triggers, QStringLiteral("TRIGGER"), 2, 1, shownTriggers))
    return error;

  // Only tables that hold rows are copied row by row, asked in one go.
  QStringList filled;
  if (!tables.isEmpty()) {
    QStringList probes;
    for (const QStringList &t : tables)
      probes << QStringLiteral("(SELECT '%1' FROM %2 LIMIT 1)")
                    .arg(QString(t[0]).replace(QLatin1Char('\''), QStringLiteral("''")), quotedName(t[0]));
    if (!run(probes.join(QStringLiteral(" UNION ALL "))))
      return error;
    while (q.next())
      filled << q.value(0).toString();
    q.finish();
  }

  const auto make = [&](const Shown &aShown) {
    QString mode = aShown.SQLMode;
    mode.replace(QLatin1Char('\''), QStringLiteral("''"));
    return run(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode)) &&
           (aShown.Client.isEmpty() || run(QStringLiteral("SET NAMES %1 COLLATE %2").arg(aShown.Client, aShown.Collation))) &&
           run(aShown.Create);
  };
  // The caller has made aTo under a name of its own (makeDatabase); it
  // takes the original's character set here.
  if (!run(QStringLiteral("ALTER DATABASE %1 CHARACTER SET %2 COLLATE %3")
               .arg(quotedName(aTo), schema[0][0], schema[0][1])) ||
      !run(QStringLiteral("USE ") + quotedName(aTo)))
    return error;
  for (const Shown &t : shownTables)
    if (!make(t))
      return error;
  // A sequence goes on from where the original's stands.
  for (size_t i = 0; i < shownSequences.size(); ++i) {
    const QString name = quotedName(sequences[int(i)][0]);
    if (!make(shownSequences[i]) ||
        !run(QStringLiteral("SELECT next_not_cached_value FROM %1.%2").arg(quotedName(aFrom), name)) || !q.next())
      return error;
    const qint64 next = q.value(0).toLongLong();
    q.finish();
    if (!run(QStringLiteral("SELECT SETVAL(%1, %2, 0)").arg(name).arg(next)))
      return error;
    q.finish();
  }
  for (const QString &t : filled) {
    const QString columns = stored[t].join(QStringLiteral(", "));
    if (!run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1").arg(quotedName(t), columns, quotedName(aFrom))))
      return error;
  }
  for (const Shown &r : shownRoutines)
    if (!make(r))
      return error;
  // A view over another view needs that one first: each round makes what
  // it can, until a round makes nothing.
  while (!shownViews.empty()) {
    std::vector<Shown> waiting;
    for (const Shown &v : shownViews)
      if (!make(v))
        waiting.push_back(v);
    if (waiting.size() == shownViews.size())
      return error;
    error.clear();
    shownViews = waiting;
  }
  // The guards of the report logins name what their names begin with,
  // which the product makes from the database's name as the report login's
  // rule does (32 characters on this server, 10 for the user's part; a name
  // too long is a digest), so a copy names its own database's logins.
  const auto reportLogins = [](const QString &aDB) {
    QString db = aDB.toLower();
    db.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    if (db.size() + 4 > 21)
      db = QLatin1Char('_') +
           QString::fromLatin1(QCryptographicHash::hash(aDB.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString prefix = QStringLiteral("qvr_%1_").arg(db);
    return QStringLiteral("LEFT(SUBSTRING_INDEX(USER(), '@', 1), %1) = '%2'").arg(prefix.size()).arg(prefix);
  };
  for (Shown t : shownTriggers) {
    t.Create.replace(reportLogins(aFrom), reportLogins(aTo));
    if (!make(t))
      return error;
  }
  return {};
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
  switch (aEngine) {
  case QVTestEngine::SQLite: {
    const QString name = aOptions.Name.isEmpty() ? uniqueName() : aOptions.Name;
    d.Server = aOptions.Keep ? aOptions.Name : scratch().filePath(name + QStringLiteral(".qvdb"));
    if (!aOptions.Template.isEmpty() && !QFile::copy(aOptions.Template, d.Server)) {
      ADD_FAILURE() << "copying the fixture " << aOptions.Template.toStdString() << " failed";
      return {};
    }
    return d;
  }
  case QVTestEngine::PostgreSQL: {
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "PostgreSQL admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    d.DBName = createWithFreshName(
        q, aOptions.Name,
        [&](const QString &aName) {
          if (!aOptions.Template.isEmpty())
            return QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(aName, aOptions.Template);
          if (!aOptions.Encoding.isEmpty())
            return QStringLiteral("CREATE DATABASE %1 ENCODING '%2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                .arg(aName, aOptions.Encoding);
          return QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(aName);
        },
        err);
    if (d.DBName.isEmpty()) {
      ADD_FAILURE() << "CREATE DATABASE: " << err.toStdString();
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
    QString err;
    QSqlDatabase admin = adminConnection(aEngine, err);
    if (!err.isEmpty()) {
      ADD_FAILURE() << "MariaDB admin connection: " << err.toStdString();
      return {};
    }
    QSqlQuery q(admin);
    // Made first under a name of its own, so that a failed copy drops only
    // what this process made.
    d.DBName = createWithFreshName(
        q, aOptions.Name,
        [&](const QString &aName) {
          return QStringLiteral("CREATE DATABASE %1 CHARACTER SET %2")
              .arg(aName, aOptions.Encoding.isEmpty() ? QStringLiteral("utf8mb4") : aOptions.Encoding);
        },
        err);
    if (d.DBName.isEmpty()) {
      ADD_FAILURE() << "CREATE DATABASE: " << err.toStdString();
      return {};
    }
    if (!aOptions.Template.isEmpty()) {
      const QString copyError = copyMariaDBDatabase(aOptions.Template, d.DBName);
      if (!copyError.isEmpty()) {
        ADD_FAILURE() << "copying the database " << aOptions.Template.toStdString() << ": " << copyError.toStdString();
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(d.DBName));
        return {};
      }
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
  const auto makeOwn = [&]() -> QVTestDatabase {
    QVTestDatabase d = makeDatabase(aEngine);
    if (d.Server.isEmpty())
      return d;
    const QString error = aMake(d);
    if (!error.isEmpty()) {
      ADD_FAILURE() << "making the database " << aFixture.toStdString() << ": " << error.toStdString();
      return {};
    }
    return d;
  };
  const QString folder = env("QV_TEST_FIXTURE_DIR");
  if (folder.isEmpty() || !QVTestEngineMissing(aEngine).isEmpty())
    return makeOwn();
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
  QVTestDatabase fixture;
  fixture.Provider = QVTestEngineProvider(aEngine);
  fixture.Server = name;
  if (aEngine != QVTestEngine::SQLite)
    fixture.DBName = name;
  // A fixture holding what the server-side copy cannot make (asked once
  // per process) is made anew for each test instead, as without a run.
  static std::map<QString, bool> copyable;
  auto it = copyable.find(name);
  if (it == copyable.end())
    it = copyable.emplace(name, QVTestCopyMisses(aEngine, fixture).isEmpty()).first;
  if (!it->second)
    return makeOwn();
  return QVTestNewCopyOf(aEngine, fixture);
}

QString QVTestCopyMisses(QVTestEngine aEngine, const QVTestDatabase &aSource)
{
  if (aEngine != QVTestEngine::MariaDB)
    return {};
  QString error;
  QSqlDatabase admin = adminConnection(aEngine, error);
  return error.isEmpty() ? mariaDBUncopyable(admin, aSource.DBName) : error;
}

QVTestDatabase QVTestNewCopyOf(QVTestEngine aEngine, const QVTestDatabase &aSource)
{
  MakeOptions options;
  options.Template = aEngine == QVTestEngine::SQLite ? aSource.Server : aSource.DBName;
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

QVTestLimitedLogin::QVTestLimitedLogin(const QVTestDatabase &aDatabase, int aConnections)
    : Database(aDatabase), fOwner(aDatabase)
{
  if (aDatabase.Provider != ptPostgreSQL && aDatabase.Provider != ptMySQL)
    return;
  const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
  Database.UserName = QStringLiteral("qvlim_") + tag;
  Database.Password = QStringLiteral("pw-") + tag;
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(aDatabase);
  if (!con || !con->Connected()) {
    ADD_FAILURE() << "no connection to make a login: " << (con ? con->ConnectErrors.toStdString() : std::string());
    return;
  }
  if (aDatabase.Provider == ptPostgreSQL)
    QVTestExec(*con, {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' CONNECTION LIMIT %3")
                          .arg(Database.UserName, Database.Password)
                          .arg(aConnections),
                      QStringLiteral("GRANT ALL ON SCHEMA public TO ") + Database.UserName,
                      QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + Database.UserName});
  else
    for (const char *host : {"localhost", "127.0.0.1"})
      QVTestExec(*con, {QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3' WITH MAX_USER_CONNECTIONS %4")
                            .arg(Database.UserName, QLatin1String(host), Database.Password)
                            .arg(aConnections),
                        QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%3'")
                            .arg(aDatabase.DBName, Database.UserName, QLatin1String(host))});
}

QVTestLimitedLogin::~QVTestLimitedLogin()
{
  if (Database.UserName == fOwner.UserName)
    return;
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(fOwner);
  if (!con || !con->Connected())
    return;
  QString error;
  if (fOwner.Provider == ptPostgreSQL)
    for (const QString &s : {QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM ") + Database.UserName,
                             QStringLiteral("REVOKE ALL ON SCHEMA public FROM ") + Database.UserName,
                             QStringLiteral("DROP ROLE ") + Database.UserName})
      con->ExecuteSQL(s, error);
  else
    for (const char *host : {"localhost", "127.0.0.1"})
      con->ExecuteSQL(QStringLiteral("DROP USER '%1'@'%2'").arg(Database.UserName, QLatin1String(host)), error);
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
