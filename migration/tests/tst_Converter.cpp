/*
 * Runs TConverter against real PostgreSQL and MariaDB test databases. The fixture builds a
 * database with single-byte text, passwords in the old form and a low version stamp, registers it
 * in an in-memory hive where the converter finds it, and afterwards checks text, constraints,
 * passwords and stamp through a new connection. Further tests stop a conversion halfway and run it
 * again, expect a refusal before any change, and leave an already current database alone. The last
 * two need no test engine: they cover how entries are looked up and how a password file line is
 * escaped. Tests that need an engine skip themselves when it is missing.
 */
#include "Converter.h"
#include "PgUnicodeCopy.h"
#include "QVContactManager.h"
#include "QVEncrypt.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "internal/QVBase64_p.h"
#include "internal/QVEncrypt_p.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// SetUp puts the same text into QV_PASS_PHRASE, so what oldEncode encrypts can be decrypted by the
// code under test.
const char *kPhrase = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw";
const QString kMaster = QStringLiteral("MasterPw1");
// The last letter lies outside ASCII but inside Latin-1, so it survives toLatin1 in oldEncode and
// shows whether decoding treats the bytes as Latin-1.
const QString kLdap = QString::fromUtf8("Verzeichnis-ß");
// The euro sign is byte 0x80 in Windows-1252 and absent from ISO 8859-1. MariaDB's latin1 is
// really Windows-1252, so the same text fits each of the tested encodings.
const QString kText = QString::fromUtf8("Müller €");
// Windows-1252 has neither the first nor the last letter, so this text can be stored and read back
// only once the column is Unicode.
const QString kPolish = QString::fromUtf8("Łódź");

// Builds a password as the older release stored it: Latin-1 bytes, encrypted with OldEncrypt, then
// Base64.
QString oldEncode(const QString &aPlain)
{
  return QVBase64::Encode(QVEncryptCore::OldEncrypt(aPlain.toLatin1(), QByteArray(kPhrase)));
}

// Returns a marker when the query fails or has no row, so the caller's comparison fails with a
// readable value instead of touching a missing data set.
QString scalar(TQVADOConnection &aCon, const QString &aSQL)
{
  auto a = aCon.ExecuteSQL(aSQL);
  if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First())
    return QStringLiteral("<failed>");
  return a->DataSet()->Field(0).AsString();
}

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// A native handle on one test database, for what the programs' connection
// cannot do (writing raw single-byte text, reading the catalog).
class TRawPg
{
public:
  // Qt keeps connections in a global table by name, so a random name lets several handles live
  // side by side in one test. The local QSqlDatabase ends with the constructor, and the object
  // itself keeps nothing but the name.
  explicit TRawPg(const QString &aDB)
      : fName(QStringLiteral("raw_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), fName);
    db.setHostName(env("QV_TEST_PG_HOST"));
    db.setPort(env("QV_TEST_PG_PORT").toInt());
    db.setDatabaseName(aDB);
    db.setUserName(env("QV_TEST_PG_USER"));
    db.setPassword(env("QV_TEST_PG_PASSWORD"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  }
  // removeDatabase must find no QSqlDatabase or query still using the connection. Close therefore
  // works on a temporary, and queries built on DB() have to be declared after this object so that
  // they are destroyed before it.
  ~TRawPg()
  {
    QSqlDatabase::database(fName, false).close();
    QSqlDatabase::removeDatabase(fName);
  }
  // The false keeps Qt from opening a closed connection again just because it is looked up.
  QSqlDatabase DB() const { return QSqlDatabase::database(fName, false); }
  // A failed query is recorded as a test failure, yet the method still returns, with an empty
  // string.
  QString Scalar(const QString &aSQL) const
  {
    QSqlQuery q(DB());
    EXPECT_TRUE(q.exec(aSQL) && q.next()) << q.lastError().text().toStdString();
    return q.value(0).toString();
  }

private:
  QString fName;
};

// The parameter is the encoding of the old database and also decides the engine, see Engine().
class ConverterTest : public ::testing::TestWithParam<const char *>
{
protected:
  // The old-form switch and the current-user hive are process-wide, so TearDown puts both back. A
  // new memory hive for each test keeps entries registered by one test out of the next.
  void SetUp() override
  {
    qputenv("QV_PASS_PHRASE", kPhrase);
    TQVEncryption::SetOldFormAvailable(true);
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    TQVEncryption::SetOldFormAvailable(false);
  }

  // "latin1" stands for MariaDB; "WIN1252" and "SQL_ASCII" run on PostgreSQL.
  QVTestEngine Engine() const
  {
    return QString::fromLatin1(GetParam()) == QLatin1String("latin1") ? QVTestEngine::MariaDB
                                                                        : QVTestEngine::PostgreSQL;
  }

  // A database of the older release: single-byte text, old passwords, an
  // older stamp. Registered under aName.
  QVTestDatabase MakeOldDatabase(const QString &aName, const QString &aEncoding, bool aOldStamp = true)
  {
    const QString missing = QVTestEngineMissing(Engine());
    if (!missing.isEmpty())
      return {};
    QVTestDatabase d = QVTestNewDatabaseWithEncoding(Engine(), aEncoding);
    auto con = QVTestConnect(d);
    // ASSERT macros cannot be used in a function that returns a value. Failures are only recorded
    // here, and the callers test HasFailure() before going on.
    EXPECT_TRUE(QVTestCreateTables(*con, {"QV_UTIL", "QV_OPTIONS"}));
    const bool my = Engine() == QVTestEngine::MariaDB;
    // The index on TX_NAME is part of the table on MariaDB and a statement of its own on
    // PostgreSQL. MariaDB gets QV_MORE as a second table, so that a run stopped at the first table
    // still has text left to convert. The usual stamp of 8.5 and 0 lies below the 9 and 2 that a
    // conversion leaves.
    QVTestExec(*con, {
        my ? "create table QV_TEXTS (TX_KEY int not null primary key, TX_NAME varchar(60) not null default 'none', "
             "TX_MEMO text null, index IX_TX_NAME (TX_NAME))"
           : "create table QV_TEXTS (TX_KEY int not null primary key, TX_NAME varchar(60) not null default 'none', "
             "TX_MEMO text null)",
        my ? "create table QV_MORE (MO_KEY int not null primary key, MO_TEXT varchar(40))"
           : "create index IX_TX_NAME on QV_TEXTS (TX_NAME)",
        QStringLiteral("insert into QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP, UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR) values (1, 'Old', '2006', '%1', %2, %3)")
            .arg(oldEncode(kMaster), aOldStamp ? "8.5" : "9", aOldStamp ? "0" : "2"),
        QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (1, 'LDAPPassword', "
                       "'%1', 11005)")
            .arg(oldEncode(kLdap)),
    });
    if (aEncoding == QLatin1String("SQL_ASCII")) {
      // The older release wrote Windows-1252 bytes into such a database.
      TRawPg raw(d.DBName);
      // SQL_ASCII stores bytes without converting them. The statement itself is plain ASCII and
      // the server expands the escapes: 0xfc is the u with diaeresis and 0x80 the euro sign, which
      // must read as kText after the conversion.
      QSqlQuery q(raw.DB());
      EXPECT_TRUE(q.exec("insert into QV_TEXTS (TX_KEY, TX_NAME, TX_MEMO) values (1, E'M\\xfcller \\x80', null)"))
          << q.lastError().text().toStdString();
    } else {
      // Here the server knows the encoding and translates the text itself.
      QVTestExec(*con, {QStringLiteral("insert into QV_TEXTS (TX_KEY, TX_NAME, TX_MEMO) values (1, '%1', null)")
                            .arg(kText)});
    }
    if (my)
      QVTestExec(*con, {"insert into QV_MORE (MO_KEY, MO_TEXT) values (1, 'x')"});
    // Closed before the conversion starts, so the fixture does not hold a session of its own on
    // the database.
    con->Close();
    TQVRegRdr reader;
    reader.AddConnectedDb(aName, my ? "MySQL" : "PostgreSQL", d.Server, d.UserName, d.Password, d.DBName);
    return d;
  }

  void ExpectConverted(const QVTestDatabase &d)
  {
    auto con = QVTestConnect(d);
    ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
    EXPECT_EQ(con->FindFieldByField("QV_TEXTS", "TX_KEY", "1", "TX_NAME"), kText);
    QString err;
    // Makes the check repeatable: a second call first removes rows 2 and 4 left by the first,
    // which would otherwise collide on the primary key.
    ASSERT_TRUE(con->ExecuteSQL("delete from QV_TEXTS where TX_KEY <> 1", err)) << err.toStdString();
    ASSERT_TRUE(con->ExecuteSQL(QStringLiteral("insert into QV_TEXTS (TX_KEY, TX_NAME) values (2, '%1')").arg(kPolish),
                                err))
        << err.toStdString();
    EXPECT_EQ(con->FindFieldByField("QV_TEXTS", "TX_KEY", "2", "TX_NAME"), kPolish);
    // Nullability and defaults stayed.
    EXPECT_FALSE(con->ExecuteSQL("insert into QV_TEXTS (TX_KEY, TX_NAME) values (3, null)", err));
    // Leaves TX_NAME out, so the column default has to supply "none".
    ASSERT_TRUE(con->ExecuteSQL("insert into QV_TEXTS (TX_KEY) values (4)", err)) << err.toStdString();
    EXPECT_EQ(con->FindFieldByField("QV_TEXTS", "TX_KEY", "4", "TX_NAME"), "none");
    auto util = con->ExecuteSQL("select UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR from QV_UTIL");
    ASSERT_TRUE(util->ExecSuccess && util->DataSet() && util->DataSet()->First());
    EXPECT_EQ(TQVEncryption::DecodeString(util->DataSet()->Field(0).AsString()), kMaster);
    // Older clients refuse it, this release opens it.
    EXPECT_DOUBLE_EQ(util->DataSet()->Field(1).AsFloat(), 9);
    EXPECT_DOUBLE_EQ(util->DataSet()->Field(2).AsFloat(), 2);
    EXPECT_EQ(TQVEncryption::DecodeString(con->FindFieldByField("QV_OPTIONS", "OP_CODE", "11005", "OP_VALUE")), kLdap);
  }
};

} // namespace

// Converts once, checks the result, then converts again to show that a finished database passes
// through unchanged.
TEST_P(ConverterTest, AnOlderDatabaseBecomesUnicodeWithItsPasswordsReencoded)
{
  const QString missing = QVTestEngineMissing(Engine());
  if (!missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  const QVTestDatabase d = MakeOldDatabase("Old Sales", GetParam());
  // The helper cannot end the test itself, so a failed setup is caught here before the converter
  // runs on a half-made database.
  if (HasFailure())
    return;
  TConverter converter;
  ASSERT_EQ(converter.GetDBsCount(), 1);
  std::vector<QString> steps;
  converter.SetProgress([&](const QString &aStep, int, int) { steps.push_back(aStep); });
  // A client that is connected while the conversion runs.
  std::unique_ptr<TRawPg> client;
  if (Engine() == QVTestEngine::PostgreSQL)
    client = std::make_unique<TRawPg>(d.DBName);
  QString error;
  ASSERT_TRUE(converter.ConvertDB("Old Sales", error)) << error.toStdString();
  EXPECT_EQ(error, "");
  EXPECT_GT(steps.size(), 2u);
  ExpectConverted(d);
  if (Engine() == QVTestEngine::PostgreSQL) {
    // Told first, then the client's session was ended, and the kept
    // database takes no late write.
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(),
                            [](const QString &aStep) { return aStep.startsWith(QStringLiteral("Closing")); }));
    // The conversion has ended this session, so the statement fails although the handle was opened
    // before.
    EXPECT_FALSE(QSqlQuery(client->DB()).exec(QStringLiteral("insert into QV_TEXTS (TX_KEY, TX_NAME) values (9, 'late')")));
    client.reset();
    // A new session on the kept database is refused as well, which shows that the write protection
    // does not hang on the old session. The handle closes with this block, before the database is
    // dropped below.
    TRawPg kept(d.DBName + QStringLiteral("_pre_unicode"));
    QSqlQuery late(kept.DB());
    EXPECT_FALSE(late.exec(QStringLiteral("insert into QV_TEXTS (TX_KEY, TX_NAME) values (9, 'late')")));
    EXPECT_TRUE(late.lastError().text().contains(QStringLiteral("read-only"))) << late.lastError().text().toStdString();
  }
  if (Engine() == QVTestEngine::PostgreSQL) {
    // Connected to another database, because PostgreSQL cannot drop the one a session is using.
    TRawPg admin("postgres");
    // The converted database carries the old name, so registered entries still reach it.
    EXPECT_EQ(admin.Scalar(QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where datname = '%1'")
                               .arg(d.DBName)),
              "UTF8");
    // The original stays beside it.
    EXPECT_EQ(admin.Scalar(QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where datname = "
                                          "'%1_pre_unicode'")
                               .arg(d.DBName)),
              GetParam());
    // The kept database has a name of its own, so the test removes it here.
    QSqlQuery(admin.DB()).exec(QStringLiteral("drop database if exists %1_pre_unicode").arg(d.DBName));
  }
  // A second run finds nothing to do and changes nothing.
  ASSERT_TRUE(converter.ConvertDB("Old Sales", error)) << error.toStdString();
  ExpectConverted(d);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ConverterTest, ::testing::Values("latin1", "WIN1252", "SQL_ASCII"),
                         [](const ::testing::TestParamInfo<const char *> &aInfo) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, which the three encodings satisfy.
                           return std::string(aInfo.param);
                         });

// A suite of its own, so these tests can be instantiated with "latin1" alone while sharing the
// fixture.
class ConverterMariaDBTest : public ConverterTest
{
};

// The rerun meets a database with some of its work done. The passwords must still decode to the
// originals, so they may be neither skipped nor encoded twice.
TEST_P(ConverterMariaDBTest, AStopAfterOneTableThenARerunLeavesThePasswordsDecodable)
{
  const QString missing = QVTestEngineMissing(QVTestEngine::MariaDB);
  if (!missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  const QVTestDatabase d = MakeOldDatabase("Half", "latin1");
  if (HasFailure())
    return;
  {
    TConverter converter;
    int converted = 0;
    // The counter moves only for statements that contain the conversion text, since && stops at
    // the first false. The hook thus answers true for the first table and false for the second.
    converter.Connection()->SetKillHook([&](const QString &aSQL) {
      return aSQL.contains("convert to character set") && ++converted == 1;
    });
    QString error;
    EXPECT_FALSE(converter.ConvertDB("Half", error));
    EXPECT_NE(error, "");
  }
  // A new converter without the hook reads the registered entry afresh, as a restarted program
  // would.
  TConverter again;
  QString error;
  ASSERT_TRUE(again.ConvertDB("Half", error)) << error.toStdString();
  ExpectConverted(d);
}

TEST_P(ConverterMariaDBTest, AnIndexPastTheKeyLimitStopsBeforeAnyChange)
{
  const QString missing = QVTestEngineMissing(QVTestEngine::MariaDB);
  if (!missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  const QVTestDatabase d = MakeOldDatabase("Wide", "latin1");
  if (HasFailure())
    return;
  auto con = QVTestConnect(d);
  // At one byte a character the index needs 1000 bytes. At four bytes each column needs 2000 and
  // both together 4000, which is past InnoDB's limit of 3072 bytes.
  QVTestExec(*con, {"create table QV_WIDE (WI_A varchar(500), WI_B varchar(500), index IX_WIDE (WI_A, WI_B))"});
  TConverter converter;
  QString error;
  EXPECT_FALSE(converter.ConvertDB("Wide", error));
  EXPECT_TRUE(error.contains("IX_WIDE")) << error.toStdString();
  // The stored text is compared undecoded: the password must still be in the old form.
  EXPECT_EQ(scalar(*con, "select UT_MDP from QV_UTIL"), oldEncode(kMaster));
  // Number columns have a null character set, which "<>" does not match, so the count covers text
  // columns that were changed.
  auto cs = con->ExecuteSQL("select count(*) from information_schema.COLUMNS where TABLE_SCHEMA = database() and "
                            "CHARACTER_SET_NAME <> 'latin1' and TABLE_NAME in ('QV_TEXTS', 'QV_MORE', 'QV_WIDE')");
  ASSERT_TRUE(cs->DataSet() && cs->DataSet()->First());
  EXPECT_EQ(cs->DataSet()->Field(0).AsInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(MariaDB, ConverterMariaDBTest, ::testing::Values("latin1"));

// The encoding parameter serves only to pick the engine here; the database is created the way the
// project does it.
TEST_P(ConverterTest, ADatabaseTheProjectMadeIsLeftAsItIs)
{
  const QString missing = QVTestEngineMissing(Engine());
  if (!missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  QVTestDatabase d = QVTestNewDatabase(Engine());
  auto con = QVTestConnect(d);
  ASSERT_TRUE(QVTestCreateTables(*con, {"QV_UTIL", "QV_OPTIONS"}));
  const QString current = TQVEncryption::EncodeString(kMaster);
  // The stamp of 8 and 0 is below the target while the password is already in the current form, so
  // a low stamp alone must not lead to encoding it again.
  QVTestExec(*con, {QStringLiteral("insert into QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP, UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR) values (1, 'Old', '2006', '%1', 8, 0)")
                        .arg(current)});
  TQVRegRdr reader;
  reader.AddConnectedDb("New", Engine() == QVTestEngine::MariaDB ? "MySQL" : "PostgreSQL", d.Server, d.UserName,
                        d.Password, d.DBName);
  TConverter converter;
  QString error;
  ASSERT_TRUE(converter.ConvertDB("New", error)) << error.toStdString();
  EXPECT_EQ(scalar(*con, "select UT_MDP from QV_UTIL"), current);
}

TEST(Converter, EntriesAreFoundByIdentityAndTheListStopsAtTheFirstFailure)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  {
    TQVRegRdr reader;
    // Nothing is expected to listen on port 1, so this entry fails at connecting without a test
    // engine.
    reader.AddConnectedDb("Broken", "MySQL", "127.0.0.1:1", "nobody", "x", "nowhere");
    reader.AddConnectedDb("Local file", "SQLite", "/tmp/none.qvdb", "", "", "");
    reader.AddConnectedDb("Second", "MySQL", "127.0.0.1:1", "nobody", "x", "second");
  }
  TConverter converter;
  // A SQLite entry is Unicode already and is not listed.
  ASSERT_EQ(converter.GetDBsCount(), 2);
  std::vector<QString> tried;
  converter.SetProgress([&](const QString &aStep, int, int) { tried.push_back(aStep); });
  // "Second" would fail too. The single step recorded shows that it was not tried after "Broken"
  // failed.
  EXPECT_FALSE(converter.ConvertAllDBs());
  EXPECT_TRUE(converter.LastError().startsWith("Broken: "));
  ASSERT_EQ(tried.size(), 1u);

  // A hand-added namesake is converted as itself.
  TDBInfo *added = converter.AddDB();
  // The same name as a registered entry but another type: as SQLite it succeeds with nothing to
  // do, while the registered "Second" at index 1 still fails. Looking entries up by name would
  // confuse the two.
  added->FDBUserName = "Second";
  added->FDBName = "Second";
  added->FProviderType = ptSQLite;
  QString error;
  EXPECT_TRUE(converter.ConvertDB(added, error)) << error.toStdString();
  EXPECT_FALSE(converter.ConvertDB(converter.GetDBs(1), error));
  // The entry is changed in place through the pointer, and the next call has to see the new type.
  added->FProviderType = ptOracle;
  EXPECT_FALSE(converter.ConvertDB(added, error));
  EXPECT_TRUE(error.contains("Only SQL Server, PostgreSQL and MariaDB")) << error.toStdString();
  EXPECT_FALSE(converter.ConvertDB("No such entry", error));
  EXPECT_EQ(error, "Unknown error");
  // The one connection reaches each entry through that entry's own driver.
  added->FProviderType = ptPostgreSQL;
  // Earlier calls went to MySQL entries over the same connection object, so an error naming that
  // driver would mean it had not been switched.
  added->FServer = "no such data source";
  EXPECT_FALSE(converter.ConvertDB(added, error));
  EXPECT_FALSE(error.contains("QMYSQL")) << error.toStdString();
  QVRegistryHives::SetCurrentUser(nullptr);
}

// Colons separate the fields of a PostgreSQL password file, so a colon or backslash inside a value
// needs a backslash in front: a:b\c becomes a\:b\\c. A port of 0 is written as the wildcard "*".
TEST(Converter, ThePassFileEscapesItsSeparators)
{
  EXPECT_EQ(QVPgPassLine("127.0.0.1", 5432, "", "crm", "a:b\\c"), "127.0.0.1:5432:*:crm:a\\:b\\\\c");
  EXPECT_EQ(QVPgPassLine("", 0, "db", "u", "p"), "*:*:db:u:p");
}
