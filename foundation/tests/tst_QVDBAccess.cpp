#include "QVDBAccess.h"
#include "QVTestEngines.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <QTemporaryDir>

#include <QSqlError>
#include <QSqlQuery>

namespace {

struct ConStrCase
{
  const char *Name;
  TADOProviderType Type;
  const char *Password;
  const char *Expected;
};

TQVDBConnectString filled(TADOProviderType aType, const QString &aPassword)
{
  TQVDBConnectString cs;
  cs.SetProviderType(aType);
  cs.SetServer(QStringLiteral("SRV"));
  cs.SetDBName(QStringLiteral("CRM"));
  cs.SetUserName(QStringLiteral("sa"));
  cs.SetPassword(aPassword);
  return cs;
}

class ConnectStringTable : public ::testing::TestWithParam<ConStrCase>
{};

TEST_P(ConnectStringTable, GivesTheProvidersText)
{
  const ConStrCase &c = GetParam();
  EXPECT_EQ(filled(c.Type, QString::fromLatin1(c.Password)).ConnectString().toStdString(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Providers, ConnectStringTable,
    ::testing::Values(
        ConStrCase{"MSSQL", ptMSSQL, "pw",
                   "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=CRM;"
                   "Data Source=SRV;OLE DB Services = -2;Extended Properties=\"\";"},
        ConStrCase{"MSSQLNoPassword", ptMSSQL, "",
                   "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Initial Catalog=CRM;"
                   "Data Source=SRV;OLE DB Services = -2;Extended Properties=\"\";"},
        ConStrCase{"Oracle", ptOracle, "pw",
                   "Provider=OraOLEDB.Oracle.1;Password=pw;Persist Security Info=True;User ID=sa;Data Source=SRV;"
                   "OLE DB Services = -2;Extended Properties=\"\";"},
        ConStrCase{"Jet", ptJET, "pw",
                   "Provider=Microsoft.Jet.OLEDB.4.0;User ID=sa;Data Source=SRV;OLE DB Services = -2;"
                   "Extended Properties=\"\";"},
        ConStrCase{"ACE", ptACE, "pw",
                   "Provider=Microsoft.ACE.OLEDB.12.0;User ID=sa;Data Source=SRV;Extended Properties=\"\";"},
        ConStrCase{"MySQL", ptMySQL, "pw",
                   "Driver={MySQL ODBC 5.1 Driver};Server=SRV;Database=CRM;User=sa;Password=pw;Option=3;"},
        ConStrCase{"PostgreSQL", ptPostgreSQL, "pw", "DSN=SRV;User ID=sa;Password=pw;"},
        ConStrCase{"DSNEmptyPassword", ptDb2, "", "DSN=SRV;User ID=sa;"},
        ConStrCase{"Sybase", ptSybase, "x", "DSN=SRV;User ID=sa;Password=x;"},
        ConStrCase{"Pervasive", ptPervasive, "", "DSN=SRV;User ID=sa;"},
        ConStrCase{"Unknown", ptUnknownProvider, "", "DSN=SRV;User ID=sa;"},
        ConStrCase{"SQLite", ptSQLite, "pw", "Provider=SQLite;Data Source=SRV;"}),
    [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(ConnectString, AceWithCallerExtendedPropertiesKeepsItemOrder)
{
  TQVDBConnectString cs = filled(ptACE, QString());
  cs.SetServer(QStringLiteral("/data/book.xlsx"));
  cs.SetExtendedProperties(QStringLiteral("\"Excel 12.0;HDR=YES\""));
  EXPECT_EQ(cs.ConnectString(), QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;User ID=sa;Data Source=/data/"
                                               "book.xlsx;Extended Properties=\"Excel 12.0;HDR=YES\";"));
}

TEST(ConnectString, JetLeavesOutExtendedPropertiesOnlyWhenEmptied)
{
  TQVDBConnectString cs = filled(ptJET, QString());
  cs.SetExtendedProperties(QString());
  EXPECT_EQ(cs.ConnectString(),
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=sa;Data Source=SRV;OLE DB Services = -2;"));
}

TEST(ConnectString, DefaultsAndProviderTexts)
{
  TQVDBConnectString cs;
  EXPECT_EQ(cs.ProviderType(), ptUnknownProvider);
  EXPECT_EQ(cs.TimeOut(), 0);
  EXPECT_EQ(cs.PersistSecurityInfo(), QStringLiteral("True"));
  EXPECT_EQ(cs.Mode(), QStringLiteral("Share Deny None"));
  EXPECT_EQ(cs.ExtendedProperties(), QStringLiteral("\"\""));
  EXPECT_EQ(cs.LocalIdentifier(), QStringLiteral("1033"));
  EXPECT_EQ(cs.EngineType(), QStringLiteral("5"));
  EXPECT_EQ(cs.SFP(), QStringLiteral("False"));

  const std::pair<const char *, TADOProviderType> texts[] = {
      {"Oracle", ptOracle},      {"MSSQL", ptMSSQL},           {"Pervasive", ptPervasive},
      {"Access", ptJET},         {"PostgreSQL", ptPostgreSQL}, {"MySQL", ptMySQL},
      {"Access 2007", ptACE},    {"SQLite", ptSQLite},         {"mysql", ptUnknownProvider},
      {"", ptUnknownProvider},   {"Db2", ptUnknownProvider}};
  for (const auto &[text, type] : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TQVDBConnectString::GetProviderTypeFromString(QString::fromLatin1(text)), type);
  }
  cs.SetProviderType(ptMySQL);
  EXPECT_EQ(cs.Provider(), QStringLiteral("MSDASQL.1"));
  cs.SetProviderType(ptACE);
  EXPECT_EQ(cs.Provider(), QStringLiteral("Microsoft.ACE.OLEDB.12.0"));
}

TEST(Connection, EmptyServerFailsWithoutShowingThePassword)
{
  TQVADOConnection con;
  con.SetProviderType(ptPostgreSQL);
  con.SetUserName(QStringLiteral("u"));
  con.SetPassword(QStringLiteral("secret"));
  con.SetConnected(true);
  EXPECT_FALSE(con.Connected());
  EXPECT_EQ(con.ConnectErrors, QStringLiteral("Invalid Server Name") + QStringLiteral("DSN=;User ID=u;"));
}

TEST(Connection, ProvidersWithoutDriverSayWhich)
{
  for (TADOProviderType t : {ptOracle, ptJET, ptACE}) {
    TQVADOConnection con;
    con.SetProviderType(t);
    con.SetServer(QStringLiteral("somewhere"));
    con.SetConnected(true);
    EXPECT_FALSE(con.Connected());
    EXPECT_TRUE(con.ConnectErrors.contains(QStringLiteral("cannot be used on this system")))
        << con.ConnectErrors.toStdString();
    EXPECT_TRUE(con.ConnectErrors.contains(con.DBConStr()->Provider()));
  }
}

TEST(Connection, TimeOutDefaultsToTheQueryTimeoutSetting)
{
  TQVADOConnection con;
  EXPECT_EQ(con.TimeOut(), 30);
}

TEST(Connection, StatementsOnAClosedConnectionFailWithoutRaising)
{
  TQVADOConnection con;
  auto a = con.ExecuteSQL(QStringLiteral("SELECT 1"));
  EXPECT_FALSE(a->ExecSuccess);
  EXPECT_FALSE(a->ExecErrors.isEmpty());
  EXPECT_EQ(con.ExecuteScalarSQL(QStringLiteral("SELECT 1")), 0);
  EXPECT_EQ(con.FindFieldByField(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("x"),
                                 QStringLiteral("B")),
            QString());
}

// A SQLite connection copies its write-ahead log back beside its commits,
// not in them; the log is still copied back, so that a long run of
// commits, however fast, leaves neither a log without end nor rows missing
// from the file a second connection reads.
TEST(Connection, ASQLiteLogIsCopiedBackWhileCommitsRunOn)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.db"));
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  con.SetServer(path);
  con.SetConnected(true);
  ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
  QString error;
  ASSERT_TRUE(con.ExecuteSQL(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, B TEXT)"), error))
      << error.toStdString();
  const int pageSize = con.ExecuteScalarSQL(QStringLiteral("SELECT page_size FROM pragma_page_size()"));
  ASSERT_GT(pageSize, 0);
  // Each commit a page or more: some 12,000 pages in all, three times the
  // most the log may hold before a commit copies it back itself.
  constexpr int kCommits = 12000;
  const QString text(pageSize - 200, QLatin1Char('x'));
  for (int i = 1; i <= kCommits; ++i) {
    ASSERT_TRUE(con.BeginTrans());
    ASSERT_TRUE(con.ExecuteSQL(QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(text), error))
        << error.toStdString();
    ASSERT_TRUE(con.CommitTrans());
  }
  const qint64 log = QFileInfo(path + QStringLiteral("-wal")).size();
  EXPECT_LT(log, qint64(5000) * (pageSize + 24)) << "log pages " << log / pageSize;
  TQVADOConnection reader;
  reader.SetProviderType(ptSQLite);
  reader.SetServer(path);
  reader.SetConnected(true);
  EXPECT_EQ(reader.ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM T")), kCommits);
}

TEST(DBAction, DateTimeToStringIsTheOdbcTimestampLiteral)
{
  EXPECT_EQ(TQVDBAction::DateTimeToString(QVDateTime::Encode(2024, 3, 5, 7, 8, 9, 45)),
            QStringLiteral("{ts '2024-03-05 07:08:09.045'}"));
}

TEST(ReportTables, NamedForTheConnectedProvider)
{
  for (auto [type, quoted] : {std::pair{ptMySQL, false}, std::pair{ptJET, false}, std::pair{ptSQLite, true},
                              std::pair{ptPostgreSQL, true}}) {
    TQVADOConnection con;
    con.SetProviderType(type);
    con.SetServer(QStringLiteral("/nonexistent/dir/x.qvdb"));
    con.SetConnected(true);
    EXPECT_EQ(ReportTableNames().Item, quoted ? QStringLiteral("\"QV_RB_ITEM\"") : QStringLiteral("QV_RB_ITEM"));
    EXPECT_EQ(ReportTableNames().Field,
              quoted ? QStringLiteral("\"QV_RB_FIELD\"") : QStringLiteral("QV_RB_FIELD"));
  }
}

// ---------------------------------------------------------------------------
// Live engines

class WrapperLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestDropTables(Con(), {QStringLiteral("QV_UTIL"), QStringLiteral("QVT_W")});
    QVTestExec(Con(), {QStringLiteral("CREATE TABLE QVT_W (K INTEGER NOT NULL PRIMARY KEY, T VARCHAR(200), "
                                      "F FLOAT, D DATE)")});
  }
  void TearDown() override
  {
    if (fCon)
      QVTestDropTables(Con(), {QStringLiteral("QV_UTIL"), QStringLiteral("QVT_W")});
    QVEngineTest::TearDown();
  }
};

TEST_P(WrapperLive, SelectOpensADataSetAndStatementsDoNot)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T, F) VALUES (1, 'one', 1.5)"),
                     QStringLiteral("INSERT INTO QVT_W (K, T, F) VALUES (2, 'two', 2.5)")});

  auto a = Con().ExecuteSQL(QStringLiteral("   select K, T, F from QVT_W order by K"));
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  TQVQuery *ds = a->DataSet();
  ASSERT_NE(ds, nullptr);
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->RecordCount(), 2);
  ASSERT_TRUE(ds->First());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("k")).AsInteger(), 1);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("one"));
  EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("F")).AsFloat(), 1.5);
  EXPECT_TRUE(ds->Next());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("two"));
  EXPECT_FALSE(ds->Next());
  EXPECT_TRUE(ds->Eof());
  EXPECT_FALSE(ds->FieldByName(QStringLiteral("NOPE")).Exists());
  // Names by Latin-1 literal, in any letter case, and after the query ran
  // another statement only that statement's names.
  ASSERT_TRUE(ds->First());
  EXPECT_EQ(ds->FieldByName(QLatin1String("t")).AsString(), QStringLiteral("one"));
  EXPECT_EQ(ds->FieldIndex(QLatin1String("f")), 2);
  auto again = Con().MakeQuery();
  again->SetSQL(QStringLiteral("select T, K from QVT_W order by K"));
  ASSERT_TRUE(again->Open()) << again->LastError().toStdString();
  EXPECT_EQ(again->FieldIndex(QLatin1String("k")), 1);
  again->SetSQL(QStringLiteral("select F from QVT_W order by K"));
  ASSERT_TRUE(again->Open()) << again->LastError().toStdString();
  EXPECT_EQ(again->FieldIndex(QLatin1String("K")), -1);
  EXPECT_EQ(again->FieldIndex(QStringLiteral("f")), 0);
  EXPECT_FALSE(again->HasField(QLatin1String("t")));

  // A common-table expression is run as a statement: no rows come back.
  auto w = Con().ExecuteSQL(QStringLiteral("WITH X AS (SELECT K FROM QVT_W) SELECT K FROM X"));
  EXPECT_TRUE(w->ExecSuccess) << w->ExecErrors.toStdString();
  ASSERT_NE(w->DataSet(), nullptr);
  EXPECT_FALSE(w->DataSet()->Active());

  auto u = Con().ExecuteSQL(QStringLiteral("UPDATE QVT_W SET T = 'uno' WHERE K = 1"));
  EXPECT_TRUE(u->ExecSuccess);
  EXPECT_EQ(u->RowsAffected(), 1);
  // A no-op update still counts its row on every engine.
  auto same = Con().ExecuteSQL(QStringLiteral("UPDATE QVT_W SET T = 'uno' WHERE K = 1"));
  EXPECT_EQ(same->RowsAffected(), 1);
}

TEST_P(WrapperLive, ALongSelectRunAgainReadsItsOwnValuesAndTheRowsOfNow)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (1, 'one')"),
                     QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (2, 'two')")});
  // Long enough that its shape is kept between runs, as a grid's is.
  const QString other = QString(600, u'x');
  auto text = [&](int aKey) {
    return QStringLiteral("SELECT K, T FROM QVT_W WHERE K = %1 AND (T IS NULL OR T <> '%2')").arg(aKey).arg(other);
  };
  auto q = Con().MakeQuery();
  auto readT = [&](int aKey) {
    q->SetSQL(text(aKey));
    EXPECT_TRUE(q->Open()) << q->LastError().toStdString();
    return q->RecordCount() == 1 ? q->Rows()[0].value(1).toString() : QStringLiteral("rows: %1").arg(q->RecordCount());
  };
  EXPECT_EQ(readT(1), QStringLiteral("one"));
  const std::vector<QVariantList> kept = q->Rows();
  EXPECT_EQ(readT(2), QStringLiteral("two"));
  QVTestExec(Con(), {QStringLiteral("UPDATE QVT_W SET T = 'uno' WHERE K = 1")});
  EXPECT_EQ(readT(1), QStringLiteral("uno"));
  q->Close();
  // Rows a caller kept stay as they were read.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].value(0).toInt(), 1);
  EXPECT_EQ(kept[0].value(1).toString(), QStringLiteral("one"));
}

// Half of a surrogate pair before a doubled quote: a driver that takes the
// quote for the pair's other half would end the literal there and read the
// rest as SQL. Such a statement is refused with the reason; a whole pair
// is stored and found as it stands.
TEST_P(WrapperLive, AnIncompleteCharacterIsRefusedAndAWholeOneFound)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (1, 'one')")});
  const QString lone = QString(QChar(0xD83D)) + QStringLiteral("'' OR 1 = 1 OR ''");
  for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE T = '") + lone + QLatin1Char('\''),
                             QStringLiteral("UPDATE QVT_W SET T = 'x") + QChar(0xDC00) + QStringLiteral("'")}) {
    QString error;
    EXPECT_FALSE(Con().ExecuteSQL(sql, error));
    EXPECT_TRUE(error.contains(QStringLiteral("incomplete character"))) << error.toStdString();
  }
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE T = 'one'")), 1);
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  QVTestExec(Con(), {QStringLiteral("UPDATE QVT_W SET T = '") + smile + QStringLiteral("'")});
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE T = '") + smile +
                                   QStringLiteral("'")),
            1);
}

TEST_P(WrapperLive, FailuresReportTheEnginesMessage)
{
  auto a = Con().ExecuteSQL(QStringLiteral("SELECT NOPE FROM NO_SUCH_TABLE"));
  EXPECT_FALSE(a->ExecSuccess);
  EXPECT_FALSE(a->ExecErrors.isEmpty());
  EXPECT_TRUE(a->ExecErrors.toUpper().contains(QStringLiteral("NO_SUCH_TABLE"))) << a->ExecErrors.toStdString();

  QString err = QStringLiteral("untouched");
  EXPECT_TRUE(Con().ExecuteSQL(QStringLiteral("INSERT INTO QVT_W (K) VALUES (9)"), err));
  EXPECT_EQ(err, QStringLiteral("untouched"));
  EXPECT_FALSE(Con().ExecuteSQL(QStringLiteral("INSERT INTO QVT_W (K) VALUES (9)"), err));
  EXPECT_NE(err, QStringLiteral("untouched"));
  const QString upper = err.toUpper();
  EXPECT_TRUE(upper.contains(QStringLiteral("UNIQUE")) || upper.contains(QStringLiteral("DUPLICATE")))
      << err.toStdString();

  // Whichever way the wrapper ran it, the failure reads as the driver words
  // it for the statement run the same way (prepared where the wrapper
  // prepares row statements): callers look for the engine's words in it.
  QSqlQuery bare(Con().Database());
  const QString again = QStringLiteral("INSERT INTO QVT_W (K) VALUES (9)");
  ASSERT_FALSE(Con().ReusesPreparedStatements() ? bare.prepare(QStringLiteral("INSERT INTO QVT_W (K) VALUES (?)")) &&
                                                      (bare.addBindValue(9), bare.exec())
                                                : bare.exec(again));
  const QString databaseText = bare.lastError().databaseText().trimmed();
  const QString driverText = bare.lastError().driverText().trimmed();
  const QString worded = databaseText.contains(driverText) ? databaseText : driverText + QStringLiteral(": ") + databaseText;
  EXPECT_EQ(Con().ExecuteSQL(again)->ExecErrors.toStdString(), worded.toStdString());
}

TEST_P(WrapperLive, ScalarAndFindFieldByField)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (7, 'O''Neil')")});
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W")), 1);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT K, T FROM QVT_W")), 0);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT K FROM QVT_W WHERE K = 99")), 0);
  EXPECT_EQ(Con().FindFieldByField(QStringLiteral("QVT_W"), QStringLiteral("T"), QStringLiteral("O'Neil"),
                                   QStringLiteral("K")),
            QStringLiteral("7"));
  EXPECT_EQ(Con().FindFieldByField(QStringLiteral("QVT_W"), QStringLiteral("T"), QStringLiteral("x' OR '1'='1"),
                                   QStringLiteral("K")),
            QString());
}

// A row statement written with its values in the text runs prepared with
// those values taken out (and bound, on SQLite through the engine's own
// interface); a text bound by the caller has the rest taken out beside it.
// Each stores what the engine stores for the text as written.
TEST_P(WrapperLive, RowStatementsStoreTheirValuesAsTheWrittenTextDoes)
{
  const char *const texts[] = {"", "O'Brien", "''", "Straße € 😀", "line\nbreak", "  blanks  ", "?", ":name",
                               "a:b ?", "0012", "-5", "NULL", "2026-12-19 10:00:00", "back\\slash", "100%_x"};
  const char *const numbers[] = {"0", "-7", "12", "9007199254740993", "1.5E+0003", "NULL"};
  const auto quoted = [](const QString &aText) {
    return QLatin1Char('\'') + QString(aText).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  };
  const QString head = QStringLiteral("INSERT INTO QVT_W (K, T, F) VALUES (");
  const QStringList read = {QStringLiteral("T"), QStringLiteral("F")};
  int k = 0;
  for (const char *text : texts) {
    const QString value = QString::fromUtf8(text);
    const char *number = numbers[k % std::size(numbers)];
    ++k;
    SCOPED_TRACE(text);
    const QString values = quoted(value) + QStringLiteral(",") + QLatin1String(number) + QStringLiteral(")");
    // As the engine parses the text itself.
    QSqlQuery bare(Con().Database());
    ASSERT_TRUE(bare.exec(head + QString::number(k) + QStringLiteral(",") + values)) << bare.lastError().text().toStdString();
    // Through the connection, as the records write.
    auto product = Con().ExecuteSQL(head + QString::number(k + 100) + QStringLiteral(",") + values);
    ASSERT_TRUE(product->ExecSuccess) << product->ExecErrors.toStdString();
    EXPECT_EQ(product->RowsAffected(), 1);
    // The text bound by the caller, the rest written in.
    TQVQuery bound(&Con());
    bound.SetSQL(head + QString::number(k + 200) + QStringLiteral(",:T,") + QLatin1String(number) + QStringLiteral(")"));
    bound.AddBindValue(value);
    ASSERT_TRUE(bound.ExecSQL()) << bound.LastError().toStdString();
    const QString kinds = Provider() == ptSQLite ? QStringLiteral(", typeof(T), typeof(F)") : QString();
    QStringList rows;
    for (int key : {k, k + 100, k + 200}) {
      auto a = Con().ExecuteSQL(QStringLiteral("SELECT T, F") + kinds + QStringLiteral(" FROM QVT_W WHERE K = ") +
                                QString::number(key));
      ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First()) << a->ExecErrors.toStdString();
      QStringList cells;
      for (int i = 0; i < a->DataSet()->FieldCount(); ++i) {
        const QVariant v = a->DataSet()->Field(i).AsVariant();
        cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
      }
      rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows[1].toStdString(), rows[0].toStdString());
    EXPECT_EQ(rows[2].toStdString(), rows[0].toStdString());
  }
}

// A value bound by the caller is stored as its quoted literal is: no NUL,
// an empty (even a null) text as an empty text, a quote or statement-like
// text as plain text; counts and look-ups find it again by the bound value.
TEST_P(WrapperLive, BoundStatementsStoreWhatTheQuotedTextStores)
{
  const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  const struct
  {
    QString Value;
    const char *Stored;
  } cases[] = {
      {QString(), ""},
      {QStringLiteral(""), ""},
      {QStringLiteral("O'Brien"), "O'Brien"},
      {QStringLiteral("x' OR '1'='1"), "x' OR '1'='1"},
      {nul, "ab"},
      {QStringLiteral("Straße € 😀"), "Straße € 😀"},
      {QStringLiteral("?"), "?"},
  };
  int k = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stored);
    ++k;
    QString error;
    ASSERT_TRUE(Con().ExecuteBoundSQL(QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (?, ?)"), {k, c.Value}, error))
        << error.toStdString();
    auto read = Con().ExecuteBoundSQL(QStringLiteral("SELECT T FROM QVT_W WHERE K = ?"), {k});
    ASSERT_TRUE(read->ExecSuccess && read->DataSet()->First()) << read->ExecErrors.toStdString();
    const QVariant stored = read->DataSet()->Field(0).AsVariant();
    EXPECT_FALSE(stored.isNull());
    EXPECT_EQ(stored.toString().toStdString(), c.Stored);
    EXPECT_EQ(Con().ExecuteScalarBoundSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE K = ? AND T = ?"),
                                          {k, QString::fromUtf8(c.Stored)}),
              1);
  }
  // A statement-like value finds only itself.
  EXPECT_EQ(Con().ExecuteScalarBoundSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE T = ?"),
                                        {QStringLiteral("x' OR '1'='1")}),
            1);
  // A failing bound statement says so, with the engine's message.
  auto dup = Con().ExecuteBoundSQL(QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (?, ?)"), {1, QStringLiteral("b")});
  EXPECT_FALSE(dup->ExecSuccess);
  EXPECT_FALSE(dup->ExecErrors.isEmpty());
}

TEST_P(WrapperLive, AFailedBoundRetryableStatementLeavesTheTransactionUsable)
{
  ASSERT_TRUE(Con().BeginTrans());
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (1, 'a')")});
  const QString insert = QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (?, ?)");
  EXPECT_FALSE(Con().ExecuteBoundSQLRetryable(insert, {1, QStringLiteral("b")})->ExecSuccess);
  auto retry = Con().ExecuteBoundSQLRetryable(insert, {2, QStringLiteral("b")});
  EXPECT_TRUE(retry->ExecSuccess) << retry->ExecErrors.toStdString();
  auto count =
      Con().ExecuteBoundSQLRetryable(QStringLiteral("SELECT COUNT(*) FROM QVT_W WHERE T = ?"), {QStringLiteral("b")});
  ASSERT_TRUE(count->ExecSuccess && count->DataSet()->First());
  EXPECT_EQ(count->DataSet()->Field(0).AsInteger(), 1);
  ASSERT_TRUE(Con().CommitTrans());
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W")), 2);
}

TEST_P(WrapperLive, AFailedRetryableStatementLeavesTheTransactionUsable)
{
  ASSERT_TRUE(Con().BeginTrans());
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (1, 'a')")});
  auto dup = Con().ExecuteSQLRetryable(QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (1, 'b')"));
  EXPECT_FALSE(dup->ExecSuccess);
  auto retry = Con().ExecuteSQLRetryable(QStringLiteral("INSERT INTO QVT_W (K, T) VALUES (2, 'b')"));
  EXPECT_TRUE(retry->ExecSuccess) << retry->ExecErrors.toStdString();
  ASSERT_TRUE(Con().CommitTrans());
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W")), 2);
}

TEST_P(WrapperLive, NestedTransactionsCommitOnceAndRollBackWhole)
{
  ASSERT_TRUE(Con().BeginTrans());
  ASSERT_TRUE(Con().BeginTrans());
  EXPECT_EQ(Con().TransactionLevel(), 2);
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K) VALUES (1)")});
  EXPECT_TRUE(Con().CommitTrans());
  EXPECT_TRUE(Con().RollbackTrans());
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W")), 0);

  ASSERT_TRUE(Con().BeginTrans());
  ASSERT_TRUE(Con().BeginTrans());
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QVT_W (K) VALUES (1)")});
  EXPECT_TRUE(Con().RollbackTrans());
  EXPECT_FALSE(Con().CommitTrans()); // the inner roll-back wins
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QVT_W")), 0);
  EXPECT_FALSE(Con().InTransaction());
}

TEST_P(WrapperLive, MinimumVersionCheck)
{
  // The program's file version counts differently from the design stamps:
  // 9.2 is the program, 9 and 2 the newest design it knows.
  double major = 0, minor = 0;
  TVZApp::RetrieveVersionInfo(QString(), major, minor);
  ASSERT_DOUBLE_EQ(major, 9.2);
  ASSERT_DOUBLE_EQ(minor, 0.0);

  QVTestExec(Con(), {QStringLiteral("CREATE TABLE QV_UTIL (UT_MINVER_MAJOR FLOAT, UT_MINVER_MINOR FLOAT)"),
                     QStringLiteral("INSERT INTO QV_UTIL VALUES (9, 2)")});
  {
    auto con = QVTestConnect(GetParam());
    EXPECT_TRUE(con->ConnectErrors.isEmpty()) << con->ConnectErrors.toStdString();
    EXPECT_DOUBLE_EQ(con->QVSchemaMajorVersion(), 9);
    EXPECT_EQ(con->QVSchemaVersion(), QStringLiteral("9.2"));
  }
  // Older designs pass; the upgrade is the administrator's business.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_UTIL SET UT_MINVER_MAJOR = 7.2, UT_MINVER_MINOR = 1")});
  EXPECT_TRUE(QVTestConnect(GetParam())->ConnectErrors.isEmpty());

  // Stamps compare with the program's own pair, 9.2 / 0: its own stamp
  // and the design stamps below it pass.
  for (const char *set : {"UT_MINVER_MAJOR = 9.2, UT_MINVER_MINOR = 0", "UT_MINVER_MAJOR = 9, UT_MINVER_MINOR = 3"}) {
    SCOPED_TRACE(set);
    QVTestExec(Con(), {QStringLiteral("UPDATE QV_UTIL SET ") + QString::fromLatin1(set)});
    auto con = QVTestConnect(GetParam());
    EXPECT_TRUE(con->ConnectErrors.isEmpty()) << con->ConnectErrors.toStdString();
  }

  // A newer program's stamps, by minor and by major.
  struct
  {
    const char *Set;
    const char *Text;
  } const newer[] = {
      {"UT_MINVER_MAJOR = 9.2, UT_MINVER_MINOR = 1", "9.2.1.000"},
      {"UT_MINVER_MAJOR = 9.3, UT_MINVER_MINOR = 0", "9.3.0.000"},
      {"UT_MINVER_MAJOR = 10, UT_MINVER_MINOR = 0", "10.0.0.000"},
  };
  for (const auto &c : newer) {
    SCOPED_TRACE(c.Set);
    QVTestExec(Con(), {QStringLiteral("UPDATE QV_UTIL SET ") + QString::fromLatin1(c.Set)});
    auto con = QVTestConnect(GetParam());
    EXPECT_EQ(con->ConnectErrors, QStringLiteral("Version mismatch -- Quorvane version: 9.2.0.000 is attempting "
                                                 "to connect to a database created by Quorvane version ") +
                                      QString::fromLatin1(c.Text));
    EXPECT_TRUE(con->Connected()); // the caller closes it
  }
}

QV_INSTANTIATE_ENGINE_TEST(WrapperLive);

TEST(VersionInfo, DigitsOfEachPartBecomeTheFraction)
{
  const struct
  {
    const char *Text;
    double Major, Minor;
  } cases[] = {{"9.1.2.10", 9.1, 2.1}, {"9.0.2.15", 9.0, 2.15}, {"9.2.0.0", 9.2, 0.0}, {"1.5.3.123", 1.5, 3.123}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    double major = -1, minor = -1;
    ASSERT_TRUE(TVZApp::VersionFromText(QString::fromLatin1(c.Text), major, minor));
    EXPECT_DOUBLE_EQ(major, c.Major);
    EXPECT_DOUBLE_EQ(minor, c.Minor);
  }
  // 9.0 / 2.15 against a minimum of 9.0 / 2.2: the database's pair is greater.
  double major = 0, minor = 0;
  TVZApp::VersionFromText(QStringLiteral("9.0.2.15"), major, minor);
  EXPECT_TRUE(2.2 > minor);
}

} // namespace

#include "internal/QVStatementShape_p.h"

namespace {

TEST(QVStatementShape, OnlyNumbersAColumnIsComparedWithBecomePlaceholders)
{
  const struct
  {
    const char *SQL;
    const char *Shape;
    std::vector<qlonglong> Values;
  } cases[] = {
      {"Select * from QV_NAME where NA_KEY = 20", "Select * from QV_NAME where NA_KEY = ?", {20}},
      {"SELECT * FROM T WHERE A=-1 AND B = 7", "SELECT * FROM T WHERE A=? AND B = ?", {-1, 7}},
      {"SELECT * FROM T WHERE A = 'x = 5' AND B = 5", "SELECT * FROM T WHERE A = 'x = 5' AND B = ?", {5}},
      {"SELECT * FROM T WHERE A = 'it''s = 5'", "SELECT * FROM T WHERE A = 'it''s = 5'", {}},
      {"SELECT * FROM T WHERE PR_TYPE IN (100,101) ORDER BY 2 LIMIT 5",
       "SELECT * FROM T WHERE PR_TYPE IN (100,101) ORDER BY 2 LIMIT 5",
       {}},
      {"SELECT * FROM T WHERE A >= 3 AND B <= 4 AND C <> 5 AND D != 6",
       "SELECT * FROM T WHERE A >= 3 AND B <= 4 AND C <> 5 AND D != 6",
       {}},
      {"SELECT * FROM T WHERE A = 1.5 AND B = 2e3 AND C = 12abc", "SELECT * FROM T WHERE A = 1.5 AND B = 2e3 AND C = 12abc",
       {}},
      {"SELECT * FROM T2 WHERE T2.COL1 = 3", "SELECT * FROM T2 WHERE T2.COL1 = ?", {3}},
      {"SELECT * FROM T WHERE \"A = 1\" = 2", "SELECT * FROM T WHERE \"A = 1\" = ?", {2}},
      {"SELECT * FROM T WHERE A = 12345678901234567890", "SELECT * FROM T WHERE A = 12345678901234567890", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.SQL);
    const TQVStatementShape shape = QVStatementShape(QString::fromLatin1(c.SQL));
    EXPECT_EQ(shape.Text.toStdString(), c.Shape);
    std::vector<qlonglong> values;
    for (const QVariant &v : shape.Values)
      values.push_back(v.toLongLong());
    EXPECT_EQ(values, c.Values);
  }
}

TEST(QVStatementShape, AnInsertKeepsItsTextsAndWholeNumbersAsValues)
{
  const TQVStatementShape shape = QVInsertShape(
      QStringLiteral("INSERT into QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_PHONE,PH_RO,PH_LEN,PH_TIMESTAMP) "
                     "Values (12,-1,'','O''Brien ?',0,1.5E+0003,TO_TIMESTAMP('12-18-2026, 01:32:00','MM-DD-YYYY, "
                     "HH24:MI:SS')) ON CONFLICT DO NOTHING"));
  EXPECT_EQ(shape.Text.toStdString(),
            "INSERT into QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_PHONE,PH_RO,PH_LEN,PH_TIMESTAMP) "
            "Values (?,?,?,?,?,1.5E+0003,TO_TIMESTAMP(?,'MM-DD-YYYY, HH24:MI:SS')) ON CONFLICT DO NOTHING");
  ASSERT_EQ(shape.Values.size(), 6u);
  EXPECT_EQ(shape.Values[0].toLongLong(), 12);
  EXPECT_EQ(shape.Values[1].toLongLong(), -1);
  EXPECT_FALSE(shape.Values[2].toString().isNull()) << "an empty text is no NULL";
  EXPECT_TRUE(shape.Values[2].toString().isEmpty());
  EXPECT_EQ(shape.Values[3].toString(), QStringLiteral("O'Brien ?"));
  EXPECT_EQ(shape.Values[4].toLongLong(), 0);
  EXPECT_EQ(shape.Values[5].toString(), QStringLiteral("12-18-2026, 01:32:00"));

  // A conversion's format is the same for every row and stays in the
  // text; what it converts, and texts in any other call, are taken out.
  const struct
  {
    const char *SQL;
    const char *Shape;
    std::vector<const char *> Texts;
  } formats[] = {
      {"INSERT INTO T (A,B) VALUES (to_timestamp ('1','F''s'), 'x')", "INSERT INTO T (A,B) VALUES (to_timestamp (?,'F''s'), ?)",
       {"1", "x"}},
      {"INSERT INTO T (A) VALUES (TO_DATE('1','F','NLS_DATE_LANGUAGE = American'))",
       "INSERT INTO T (A) VALUES (TO_DATE(?,'F','NLS_DATE_LANGUAGE = American'))",
       {"1"}},
      {"INSERT INTO T (A,B) VALUES (TO_TIMESTAMP(COALESCE('1','2'),'F'),'3')",
       "INSERT INTO T (A,B) VALUES (TO_TIMESTAMP(COALESCE(?,?),'F'),?)",
       {"1", "2", "3"}},
      {"INSERT INTO T (A,B) VALUES (UPPER('a'),'b')", "INSERT INTO T (A,B) VALUES (UPPER(?),?)", {"a", "b"}},
  };
  for (const auto &c : formats) {
    SCOPED_TRACE(c.SQL);
    const TQVStatementShape f = QVInsertShape(QString::fromLatin1(c.SQL));
    EXPECT_EQ(f.Text.toStdString(), c.Shape);
    std::vector<std::string> texts;
    for (const QVariant &v : f.Values)
      texts.push_back(v.toString().toStdString());
    EXPECT_EQ(texts, std::vector<std::string>(c.Texts.begin(), c.Texts.end()));
  }

  // Text this code did not write as a literal is left as it stands.
  const QString odd = QStringLiteral("INSERT INTO \"T\" VALUES (1,'a')");
  EXPECT_EQ(QVInsertShape(odd).Text, odd);
  EXPECT_TRUE(QVInsertShape(odd).Values.empty());
}

TEST(QVStatementShape, ValuesBoundByTheCallerKeepTheirPlacesAmongTheTakenOnes)
{
  const std::vector<QVariant> bound{QStringLiteral("long 'note' :x ?"), QVariant(7)};
  const TQVStatementShape shape = QVInsertShape(
      QStringLiteral("INSERT into QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_CONTROL,NO_X) Values (5,:NewNote,0,'a:b ?',?)"),
      bound);
  EXPECT_EQ(shape.Text.toStdString(), "INSERT into QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_CONTROL,NO_X) Values (?,?,?,?,?)");
  ASSERT_EQ(shape.Values.size(), 5u);
  EXPECT_EQ(shape.Values[0].toLongLong(), 5);
  EXPECT_EQ(shape.Values[1].toString(), bound[0].toString());
  EXPECT_EQ(shape.Values[2].toLongLong(), 0);
  EXPECT_EQ(shape.Values[3].toString(), QStringLiteral("a:b ?"));
  EXPECT_EQ(shape.Values[4].toInt(), 7);

  const TQVStatementShape update = QVInsertShape(
      QStringLiteral("UPDATE QV_NOTE Set NO_NOTE = :NewNote,NO_RO = 1,NO_CONTROL = 'g' WHERE NO_KEY = 9"),
      {QStringLiteral("n")});
  EXPECT_EQ(update.Text.toStdString(), "UPDATE QV_NOTE Set NO_NOTE = ?,NO_RO = ?,NO_CONTROL = ? WHERE NO_KEY = ?");
  EXPECT_EQ(update.Values.size(), 4u);

  // A placeholder it cannot place, or more or fewer values than
  // placeholders: the statement runs as written, with the values given.
  struct Case
  {
    const char *SQL;
    size_t Values;
  } cases[] = {{"INSERT INTO T (A,B) VALUES (1, 2 + ?)", 1},
               {"INSERT INTO T (A,B) VALUES (1,?)", 2},
               {"INSERT INTO T (A,B) VALUES (?,?)", 1},
               {"INSERT INTO T (A,B) VALUES (1,'open)", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    const std::vector<QVariant> given(c.Values, QVariant(1));
    const TQVStatementShape same = QVInsertShape(QString::fromLatin1(c.SQL), given);
    EXPECT_EQ(same.Text, QString::fromLatin1(c.SQL));
    EXPECT_EQ(same.Values.size(), c.Values);
  }
}

} // namespace
