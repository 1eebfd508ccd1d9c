// The test databases handed out on MariaDB are copies made on the server
// from the catalogue; a copy must hold everything the original holds, or
// tests would pass on a database unlike the one the product creates.

#include "QVDBManager.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// What the catalogue says of one database, one line per fact, the
// database's own name written as "<db>" so that two databases compare.
const char *const kCatalogue[][2] = {
    {"schema", "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
               "SCHEMA_NAME = ?"},
    {"table", "SELECT TABLE_NAME, TABLE_TYPE, ENGINE, ROW_FORMAT, TABLE_COLLATION, CREATE_OPTIONS, TABLE_COMMENT, "
              "AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"},
    {"column", "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE, COLUMN_TYPE, "
               "CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_KEY, EXTRA, IS_GENERATED, GENERATION_EXPRESSION, "
               "COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?"},
    {"index", "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, SUB_PART, NULLABLE, "
              "INDEX_TYPE, INDEX_COMMENT, IGNORED FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ?"},
    {"constraint", "SELECT TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM information_schema.TABLE_CONSTRAINTS "
                   "WHERE CONSTRAINT_SCHEMA = ?"},
    {"check", "SELECT TABLE_NAME, CONSTRAINT_NAME, LEVEL, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
              "WHERE CONSTRAINT_SCHEMA = ?"},
    {"foreign key",
     "SELECT r.TABLE_NAME, r.CONSTRAINT_NAME, r.UNIQUE_CONSTRAINT_NAME, r.REFERENCED_TABLE_NAME, r.UPDATE_RULE, "
     "r.DELETE_RULE, r.MATCH_OPTION, k.ORDINAL_POSITION, k.COLUMN_NAME, k.POSITION_IN_UNIQUE_CONSTRAINT, "
     "k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_COLUMN_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS r JOIN "
     "information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = r.CONSTRAINT_SCHEMA AND k.TABLE_NAME = "
     "r.TABLE_NAME AND k.CONSTRAINT_NAME = r.CONSTRAINT_NAME WHERE r.CONSTRAINT_SCHEMA = ?"},
    // The server prints a view made from its shown text anew, with
    // brackets around some joins where the original had none: the text
    // is compared without brackets (the view's columns and rows are
    // compared in full).
    {"view", "SELECT TABLE_NAME, REPLACE(REPLACE(VIEW_DEFINITION, '(', ''), ')', ''), CHECK_OPTION, IS_UPDATABLE, DEFINER, SECURITY_TYPE, "
             "CHARACTER_SET_CLIENT, COLLATION_CONNECTION, ALGORITHM FROM information_schema.VIEWS WHERE "
             "TABLE_SCHEMA = ?"},
    {"trigger", "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT, "
                "ACTION_TIMING, SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, COLLATION_CONNECTION FROM "
                "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?"},
    {"routine", "SELECT ROUTINE_NAME, ROUTINE_TYPE, DTD_IDENTIFIER, ROUTINE_DEFINITION, IS_DETERMINISTIC, "
                "SQL_DATA_ACCESS, SECURITY_TYPE, SQL_MODE, DEFINER, ROUTINE_COMMENT, CHARACTER_SET_CLIENT, "
                "COLLATION_CONNECTION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ?"},
    {"parameter", "SELECT SPECIFIC_NAME, ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER FROM "
                  "information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ?"},
};

QString text(const QVariant &aValue)
{
  if (aValue.isNull())
    return QStringLiteral("NULL");
  if (aValue.typeId() == QMetaType::QByteArray)
    return QStringLiteral("0x") + QString::fromLatin1(aValue.toByteArray().toHex());
  return aValue.toString();
}

// The rows of a query, one line each, prefixed.
QStringList lines(QSqlQuery &aQuery, const QString &aPrefix, const QString &aSchema)
{
  QStringList out;
  while (aQuery.next()) {
    QStringList values;
    for (int c = 0; c < aQuery.record().count(); ++c)
      // The report logins' names are made from the database's name too
      // (a digest where it is long), so the guards naming them differ.
      values << text(aQuery.value(c))
                    .replace(aSchema, QStringLiteral("<db>"))
                    .replace(QRegularExpression(QStringLiteral("(SUBSTRING_INDEX\\(USER\\(\\), '@', 1\\), \\d+\\) = )'qvr_[0-9a-z_]*'")),
                             QStringLiteral("\\1'<report logins>'"));
    out << aPrefix + QStringLiteral(": ") + values.join(QStringLiteral(" | "));
  }
  return out;
}

struct Snapshot
{
  QStringList Catalogue; // every fact of kCatalogue
  QStringList Rows;      // every row of every table and view, invisible columns included
};

Snapshot snapshotOf(const QVTestDatabase &aDB)
{
  Snapshot s;
  const std::unique_ptr<TQVADOConnection> con = QVTestConnect(aDB);
  EXPECT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  QSqlQuery q(con->Database());
  q.setForwardOnly(true);
  for (const auto &aspect : kCatalogue) {
    const QString sql = QString::fromLatin1(aspect[1]);
    q.prepare(sql);
    q.addBindValue(aDB.DBName);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    s.Catalogue << lines(q, QString::fromLatin1(aspect[0]), aDB.DBName);
  }
  q.prepare(QStringLiteral("SELECT TABLE_NAME, GROUP_CONCAT(CONCAT('`', REPLACE(COLUMN_NAME, '`', '``'), '`') "
                           "ORDER BY ORDINAL_POSITION SEPARATOR ', ') FROM information_schema.COLUMNS WHERE "
                           "TABLE_SCHEMA = ? GROUP BY TABLE_NAME"));
  q.addBindValue(aDB.DBName);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  std::vector<std::pair<QString, QString>> tables;
  while (q.next())
    tables.emplace_back(q.value(0).toString(), q.value(1).toString());
  for (const auto &[table, columns] : tables) {
    QSqlQuery r(con->Database());
    r.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2.%3")
            .arg(columns, TQVDBManager::QuotedIdentifier(ptMySQL, aDB.DBName), TQVDBManager::QuotedIdentifier(ptMySQL, table));
    EXPECT_TRUE(r.exec(sql)) << sql.toStdString() << ": " << r.lastError().text().toStdString();
    s.Rows << lines(r, table, aDB.DBName);
  }
  s.Catalogue.sort();
  s.Rows.sort();
  return s;
}

// Lines of one side missing from the other, marked "-" (original only)
// and "+" (copy only); empty when both hold the same.
std::string differences(const QStringList &aOriginal, const QStringList &aCopy)
{
  std::string out;
  for (const QString &l : aOriginal)
    if (!aCopy.contains(l))
      out += "- " + l.toStdString() + "\n";
  for (const QString &l : aCopy)
    if (!aOriginal.contains(l))
      out += "+ " + l.toStdString() + "\n";
  if (out.empty() && aOriginal.size() != aCopy.size())
    out = "the same lines, repeated a different number of times\n";
  return out;
}

int countOf(const QStringList &aLines, const QString &aPrefix)
{
  int n = 0;
  for (const QString &l : aLines)
    n += l.startsWith(aPrefix + QStringLiteral(": ")) ? 1 : 0;
  return n;
}

class QVTestServerCopy : public QVEngineTest
{
protected:
  // Runs statements on a new database over the native driver (routine
  // bodies hold semicolons of their own).
  void build(const QVTestDatabase &aDB, const QStringList &aStatements)
  {
    const std::unique_ptr<TQVADOConnection> con = QVTestConnect(aDB);
    ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
    QSqlQuery q(con->Database());
    for (const QString &s : aStatements)
      ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QVariant value(const QVTestDatabase &aDB, const QString &aSQL)
  {
    const std::unique_ptr<TQVADOConnection> con = QVTestConnect(aDB);
    QSqlQuery q(con->Database());
    EXPECT_TRUE(q.exec(aSQL) && q.next()) << aSQL.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0);
  }
};

TEST_P(QVTestServerCopy, ACopyOfTheCreatedDatabaseHoldsWhatTheCreationMade)
{
  const QVTestDatabase created = QVTestNewDatabase(GetParam());
  ASSERT_FALSE(created.Server.isEmpty());
  ASSERT_EQ(QVTestRunCreation(created, QStringLiteral("Sales")).toStdString(), "");
  EXPECT_EQ(QVTestCopyMisses(GetParam(), created).toStdString(), "");
  const QVTestDatabase copy = QVTestNewCopyOf(GetParam(), created);
  ASSERT_FALSE(copy.Server.isEmpty());

  const Snapshot original = snapshotOf(created);
  const Snapshot copied = snapshotOf(copy);
  // Nothing compared is empty: tables, keys, indexes, views and rows are there.
  for (const char *aspect : {"table", "column", "index", "foreign key", "view"})
    EXPECT_GT(countOf(original.Catalogue, QString::fromLatin1(aspect)), 0) << aspect;
  EXPECT_GT(original.Rows.size(), 0);
  EXPECT_EQ(differences(original.Catalogue, copied.Catalogue), "");
  EXPECT_EQ(differences(original.Rows, copied.Rows), "");

  // Under the test command a test's created database is such a copy of
  // the run's fixture: it has the same make-up as a fresh creation (its
  // rows carry the fixture's time stamps).
  if (!qEnvironmentVariableIsEmpty("QV_TEST_FIXTURE_DIR")) {
    const QVTestDatabase handed = QVTestNewCreatedDatabase(GetParam(), QStringLiteral("Sales"));
    ASSERT_FALSE(handed.Server.isEmpty());
    EXPECT_EQ(differences(original.Catalogue, snapshotOf(handed).Catalogue), "");
  }
}

// What the product does not make today but a copy must not lose either:
// counters past the last row and a zero in a counter column, invisible and
// generated columns with their indexes, an ignored index, collations and
// table options apart from the database's, a check, keys over two columns,
// to the table itself and to a table sorting later, with their rules,
// views over views named against their order, with a check option and a
// text literal, routines, and two ordered triggers whose work would show
// if copying the rows fired them.
TEST_P(QVTestServerCopy, ACopyKeepsWhatTheCatalogueHolds)
{
  const QVTestDatabase db = QVTestNewDatabase(GetParam());
  ASSERT_FALSE(db.Server.isEmpty());
  build(db,
        {QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"),
         QStringLiteral("CREATE TABLE zparent (id INT NOT NULL AUTO_INCREMENT, region CHAR(2) CHARACTER SET utf8mb4 NOT NULL "
                        "DEFAULT 'DE', "
                        "name VARCHAR(40) COLLATE utf8mb4_bin NOT NULL, name_up VARCHAR(40) CHARACTER SET utf8mb4 "
                        "COLLATE utf8mb4_unicode_ci AS (UPPER(name)) VIRTUAL INVISIBLE, name_len INT AS (CHAR_LENGTH(name)) PERSISTENT, secret VARCHAR(10) "
                        "INVISIBLE DEFAULT 'x', PRIMARY KEY (id, region), KEY ix_up (name_up), KEY ix_len (name_len) "
                        "IGNORED, CONSTRAINT ck_name CHECK (name <> '')) ENGINE=InnoDB ROW_FORMAT=COMPACT "
                        "DEFAULT CHARSET=latin1 COMMENT='people'"),
         QStringLiteral("CREATE TABLE `order` (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, parent_id INT, region "
                        "CHAR(2), boss INT, note TEXT, stamp DATETIME(3) DEFAULT '2001-02-03 04:05:06.789', amount "
                        "DECIMAL(12,4), blob_part VARBINARY(8), CONSTRAINT fk_parent FOREIGN KEY (parent_id, region) "
                        "REFERENCES zparent (id, region) ON DELETE CASCADE ON UPDATE SET NULL, CONSTRAINT fk_boss "
                        "FOREIGN KEY (boss) REFERENCES `order` (id) ON DELETE SET NULL) AUTO_INCREMENT=10"),
         QStringLiteral("CREATE TABLE audit (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, what VARCHAR(40))"),
         QStringLiteral("INSERT INTO zparent (id, region, name, secret) VALUES (0, 'AT', 'zero', 'hidden'), (1, "
                        "'DE', 'Müller', NULL), (2, 'DE', 'ß€😀', DEFAULT), (7, 'CH', 'gone', 'y')"),
         QStringLiteral("DELETE FROM zparent WHERE id = 7"),
         QStringLiteral("INSERT INTO `order` (parent_id, region, note, amount, blob_part) VALUES (1, 'DE', "
                        "'a''b', -12.5, x'00ff'), (2, 'DE', NULL, 0.0001, NULL)"),
         QStringLiteral("UPDATE `order` SET boss = 10 WHERE id = 11"),
         QStringLiteral("CREATE FUNCTION shout(s VARCHAR(40)) RETURNS VARCHAR(40) DETERMINISTIC RETURN "
                        "CONCAT(UPPER(s), '!')"),
         QStringLiteral("CREATE PROCEDURE note_it(IN w VARCHAR(40)) BEGIN INSERT INTO audit (what) VALUES (w); END"),
         QStringLiteral("CREATE TRIGGER t_first AFTER INSERT ON `order` FOR EACH ROW CALL note_it(CONCAT('first ', "
                        "NEW.id))"),
         // Made under a mode of its own, which it needs each time it runs.
         QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT')"),
         QStringLiteral("CREATE TRIGGER t_second AFTER INSERT ON `order` FOR EACH ROW FOLLOWS t_first INSERT INTO "
                        "audit (what) VALUES ('second ' || NEW.id)"),
         QStringLiteral("CREATE VIEW b_middle AS SELECT p.id, shout(p.name) AS shouted, p.name_len, p.name_up FROM "
                        "zparent p WHERE p.region = 'DE' OR p.name = 'ZERO'"),
         QStringLiteral("CREATE VIEW a_top AS SELECT b.id, b.shouted FROM b_middle b WHERE b.name_len > 3"),
         // Text literals of this view take the connection's collation.
         QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"),
         QStringLiteral("CREATE VIEW c_orders AS SELECT id, parent_id, region FROM `order` WHERE region = 'DE' WITH "
                        "CHECK OPTION")});
  if (HasFatalFailure())
    return;
  ASSERT_EQ(QVTestCopyMisses(GetParam(), db).toStdString(), "");
  const QVTestDatabase copy = QVTestNewCopyOf(GetParam(), db);
  ASSERT_FALSE(copy.Server.isEmpty());

  const Snapshot original = snapshotOf(db);
  const Snapshot copied = snapshotOf(copy);
  EXPECT_EQ(countOf(original.Catalogue, QStringLiteral("trigger")), 2);
  EXPECT_EQ(countOf(original.Catalogue, QStringLiteral("view")), 3);
  EXPECT_EQ(differences(original.Catalogue, copied.Catalogue), "");
  EXPECT_EQ(differences(original.Rows, copied.Rows), "");

  // The copy works as the original: the counters go on where they were,
  // the triggers fire in order, the keys keep their rules.
  build(copy, {QStringLiteral("INSERT INTO zparent (region, name) VALUES ('DE', 'next')"),
               QStringLiteral("INSERT INTO `order` (parent_id, region) VALUES (1, 'DE')"),
               QStringLiteral("DELETE FROM zparent WHERE id = 2")});
  EXPECT_EQ(value(copy, QStringLiteral("SELECT MAX(id) FROM zparent")).toInt(), 8);
  EXPECT_EQ(value(copy, QStringLiteral("SELECT GROUP_CONCAT(what ORDER BY id) FROM audit")).toString(),
            QStringLiteral("first 12,second 12"));
  EXPECT_EQ(value(copy, QStringLiteral("SELECT COUNT(*) FROM `order` WHERE parent_id = 2")).toInt(), 0);
  EXPECT_EQ(value(copy, QStringLiteral("SELECT COUNT(*) FROM zparent WHERE id = 0")).toInt(), 1);
  const std::unique_ptr<TQVADOConnection> con = QVTestConnect(copy);
  QSqlQuery refused(con->Database());
  EXPECT_FALSE(refused.exec(QStringLiteral("INSERT INTO `order` (parent_id, region) VALUES (99, 'DE')")))
      << "a row for a missing parent was stored";
  EXPECT_FALSE(refused.exec(QStringLiteral("INSERT INTO c_orders (id, region) VALUES (50, 'AT')")))
      << "the view's check option was lost";
}

// A kind of object the copy does not make is named, so that the fixture
// is made anew for each test instead of copied without it.
TEST_P(QVTestServerCopy, WhatTheCopyWouldMissIsNamed)
{
  const QVTestDatabase db = QVTestNewDatabase(GetParam());
  ASSERT_FALSE(db.Server.isEmpty());
  build(db, {QStringLiteral("CREATE TABLE plain (id INT PRIMARY KEY)")});
  EXPECT_EQ(QVTestCopyMisses(GetParam(), db).toStdString(), "");
  build(db, {QStringLiteral("CREATE TABLE versioned (id INT) WITH SYSTEM VERSIONING")});
  const QString misses = QVTestCopyMisses(GetParam(), db);
  EXPECT_TRUE(misses.contains(QStringLiteral("versioned"))) << misses.toStdString();
}

// A sequence (a table's key source) is copied where it stands: the copy
// never gives a value the original may have given (MariaDB hands out
// values from a cache, so the copy goes on above the cached ones).
TEST_P(QVTestServerCopy, ASequenceGoesOnWhereTheOriginalStands)
{
  const QVTestDatabase db = QVTestNewDatabase(GetParam());
  ASSERT_FALSE(db.Server.isEmpty());
  build(db, {QStringLiteral("CREATE SEQUENCE counter_seq START WITH 5 INCREMENT BY 10"),
             QStringLiteral("SELECT NEXTVAL(counter_seq)"), QStringLiteral("SELECT NEXTVAL(counter_seq)")});
  EXPECT_EQ(QVTestCopyMisses(GetParam(), db).toStdString(), "");
  const QVTestDatabase copy = QVTestNewCopyOf(GetParam(), db);
  ASSERT_FALSE(copy.Server.isEmpty());
  const int next = value(copy, QStringLiteral("SELECT NEXTVAL(counter_seq)")).toInt();
  EXPECT_GE(next, 25);
  EXPECT_EQ(next % 10, 5) << "the increment is kept";
  EXPECT_EQ(value(copy, QStringLiteral("SELECT NEXTVAL(counter_seq)")).toInt(), next + 10);
}

} // namespace

// The other engines copy with their own means (a file, a template
// database); only MariaDB's copy is built here.
INSTANTIATE_TEST_SUITE_P(Engines, QVTestServerCopy, ::testing::Values(QVTestEngine::MariaDB), QVTestEngineParamName());
