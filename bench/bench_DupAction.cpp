// One thousand incoming persons, half of them duplicates by display name and
// e-mail, through the duplicate handling with "Ignore Duplicate" against
// 100,000 stored contacts, and bare prepared statements doing the same
// look-ups and the same inserts for the new ones (each contact in a
// transaction of its own, as the product saves it), on the same product-made
// database, with the same indexes and driver, in the same run, on every
// engine. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_DupAction -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "DuplicateActions.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVSQL.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace {

// Only even numbers below kIncoming refer to stored persons, at 37 times their value. The highest
// is 998 * 37 = 36926, so kStored has to stay above that for the duplicates to exist.
constexpr int kStored = 100000;
constexpr int kIncoming = 1000;
constexpr int kRowsPerInsert = 500;

// The fixture stores the persons and names the incoming ones; the test runs them through bare SQL
// first and then through the product, and compares how many rows each half added.
class BenchDupAction : public QVDatamodEngineTest
{
protected:
  // Each value is a complete row in parentheses. The last slice may be shorter, and an empty list
  // makes no statement. The 100,000 persons become 200 statements.
  void insert(const QString &aHead, const QStringList &aValues)
  {
    QStringList sql;
    for (qsizetype i = 0; i < aValues.size(); i += kRowsPerInsert)
      sql << aHead + QStringLiteral(" VALUES ") + aValues.mid(i, kRowsPerInsert).join(QLatin1Char(','));
    QVTestExec(NewCon(), sql);
  }
  // Persons "Person <n>" with the e-mail "p<n>@x.test", keys from 10,001.
  void fill()
  {
    QStringList names, addresses;
    for (int n = 0; n < kStored; ++n) {
      const int key = 10001 + n;
      names << QStringLiteral("(%1, 'Person %2', '2026-01-15 10:00:00', 1, 'c%1', 0, 1)").arg(key).arg(n);
      addresses << QStringLiteral("(%1, %1, 'Office', 'p%2@x.test', 0, 'a%1')").arg(key).arg(n);
    }
    insert(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                          "NA_REVISION_NUMBER, NA_ACTIVE)"),
           names);
    insert(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL)"),
           addresses);
  }
  int count(const QString &aTable)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aTable);
    // A failed query gives -1, which no real count can be.
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // The highest key in use, from which the bare half counts on; 0 when the query fails.
  int maxKey(const QString &aTable, const QString &aColumn)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT MAX(%1) FROM %2").arg(aColumn, aTable));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : 0;
  }
  // Incoming person i of a half: even ones duplicate stored persons, odd
  // ones are new (named apart for each half).
  static QString name(int i, const char *aHalf)
  {
    // For the bare half, 2 gives Person 74 and 3 gives New bare 3. The factor 37 spreads the
    // duplicates over the stored keys.
    return i % 2 == 0 ? QStringLiteral("Person %1").arg(i * 37) : QStringLiteral("New %1 %2").arg(aHalf).arg(i);
  }
  static QString email(int i, const char *aHalf)
  {
    return i % 2 == 0 ? QStringLiteral("p%1@x.test").arg(i * 37) : QStringLiteral("new%1@%2.test").arg(i).arg(aHalf);
  }
};

TEST_P(BenchDupAction, IgnoreDuplicateAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  fill();
  ASSERT_FALSE(HasFailure());
  TQVADOConnection *con = Module->DBConnection();
  const TADOProviderType provider = con->ProviderType();
  const QString collate = TQVSQL::ExactCollate(provider);
  // The placeholder goes through the same UpperText call as the columns, so both sides of each
  // comparison are folded alike on every engine.
  const QString up = TQVSQL::UpperText(provider, QStringLiteral("?"));
  // QV_NAME has to stay first, because the last check of the test reads the growth of the first
  // table as the number of new persons.
  const QStringList tables = {QStringLiteral("QV_NAME"), QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_HISTORY"),
                              QStringLiteral("QV_NOTE")};
  auto counts = [&] {
    QList<int> out;
    for (const QString &t : tables)
      out << count(t);
    return out;
  };

  // Bare: the look-up, and for a new person its row, its address, its
  // creation note and history, in one transaction.
  QList<int> before = counts();
  QElapsedTimer t;
  t.start();
  {
    // The block ends the life of the five statements before the product works on the same
    // connection. Preparing them and reading the highest keys counts towards the bare time.
    QSqlDatabase db = con->Database();
    QSqlQuery find(db), person(db), address(db), note(db), history(db);
    ASSERT_TRUE(find.prepare(QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE QV_NAME.NA_CONTYPE = ? AND ") +
                             TQVSQL::UpperText(provider, QStringLiteral("QV_NAME.NA_DISPLAYNAME")) +
                             QStringLiteral(" = ") + up + collate +
                             QStringLiteral(" AND NA_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE ") +
                             TQVSQL::UpperText(provider, QStringLiteral("AD_EMAIL")) + QStringLiteral(" = ") + up +
                             collate + QStringLiteral(") ORDER BY NA_KEY")));
    ASSERT_TRUE(person.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CREATOR, "
                                            "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE, NA_TIMESTAMP) VALUES "
                                            "(?, ?, ?, ?, 1, ?, 1, 1, ?)")));
    ASSERT_TRUE(address.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, "
                                               "AD_RO, AD_CONTROL) VALUES (?, ?, 'Office', ?, 0, ?)")));
    ASSERT_TRUE(note.prepare(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (?, ?, 0, "
                                            "?)")));
    ASSERT_TRUE(history.prepare(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                               "HI_SUBJECT, HI_CREATOR, HI_CONTROL) VALUES (?, ?, ?, 3, ?, 'Contact "
                                               "Creation', ?, ?)")));
    // Read once and then counted up in memory, which holds because nothing else inserts into these
    // tables during the loop.
    int naKey = maxKey(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"));
    int adKey = maxKey(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_KEY"));
    int noKey = maxKey(QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY"));
    int hiKey = maxKey(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_KEY"));
    for (int i = 0; i < kIncoming; ++i) {
      find.addBindValue(1);
      find.addBindValue(name(i, "bare"));
      find.addBindValue(email(i, "bare"));
      ASSERT_TRUE(find.exec()) << find.lastError().text().toStdString();
      // One row is enough to know a duplicate. finish() then releases the result but keeps the
      // statement prepared for the next person.
      const bool duplicate = find.next();
      find.finish();
      if (duplicate)
        continue;
      const QDateTime now = QDateTime::currentDateTime();
      ASSERT_TRUE(con->BeginTrans());
      // The increments come first in each group because later binds reuse the numbers: the address
      // and the history refer to naKey, and the history also to noKey.
      person.addBindValue(++naKey);
      person.addBindValue(name(i, "bare"));
      person.addBindValue(now);
      person.addBindValue(QStringLiteral("bench"));
      person.addBindValue(TQVGUID::GenerateControl());
      person.addBindValue(now);
      address.addBindValue(++adKey);
      address.addBindValue(naKey);
      address.addBindValue(email(i, "bare"));
      address.addBindValue(TQVGUID::GenerateControl());
      note.addBindValue(++noKey);
      note.addBindValue(QStringLiteral("\"bench\" created \"%1\".").arg(name(i, "bare")));
      note.addBindValue(TQVGUID::GenerateControl());
      history.addBindValue(++hiKey);
      history.addBindValue(naKey);
      history.addBindValue(noKey);
      history.addBindValue(now);
      history.addBindValue(QStringLiteral("bench"));
      history.addBindValue(TQVGUID::GenerateControl());
      // The person is written before the rows that refer to it, and the note before the history
      // that carries its key.
      for (QSqlQuery *q : {&person, &address, &note, &history})
        ASSERT_TRUE(q->exec()) << q->lastError().text().toStdString();
      ASSERT_TRUE(con->CommitTrans());
    }
  }
  const double bare = double(t.nsecsElapsed()) / 1e9;
  QList<int> after = counts();
  QList<int> bareGrowth;
  for (int i = 0; i < tables.size(); ++i)
    bareGrowth << after.at(i) - before.at(i);

  TDupAction dup(Module.get());
  dup.SetUpDuplicateActions(TDupAction::caIgnore, true, false, false, false, true);
  // The second half starts from the tables as the bare half left them, with its new persons
  // already stored. That is why name() and email() take the half's name: otherwise the product
  // would find the odd persons as duplicates.
  before = after;
  t.restart();
  for (int i = 0; i < kIncoming; ++i) {
    TQVPersonData p;
    p.SetDisplayName(name(i, "product"));
    p.SetActive(true);
    TQVAddress *a = p.Addresses()->New();
    a->SetDescription(QStringLiteral("Office"));
    a->SetEmail(email(i, "product"));
    const TDupImportResult r = dup.ImportContact(&p, nullptr, -1);
    // Odd numbers are new and have to be saved, even ones are duplicates and must not be. The
    // number in the message tells which person went wrong.
    ASSERT_EQ(r.PersonSaved, i % 2 == 1) << i;
  }
  const double product = double(t.nsecsElapsed()) / 1e9;
  EXPECT_TRUE(dup.Messages().isEmpty()) << dup.Messages().join(QLatin1Char('\n')).toStdString();
  after = counts();
  // Equal growth in all four tables shows that both halves did the same writing, including the
  // creation note and history, so their times can be compared.
  for (int i = 0; i < tables.size(); ++i)
    EXPECT_EQ(after.at(i) - before.at(i), bareGrowth.at(i)) << tables.at(i).toStdString();
  // The loop above only shows that the halves agree; this ties them to the expected 500 new
  // persons.
  EXPECT_EQ(bareGrowth.first(), kIncoming / 2);

  // Numbers without the locale's decimal comma, for scripts reading them.
  std::printf("dupcheck engine=%s product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(GetParam()).c_str(),
              qPrintable(QString::number(product, 'f', 3)), qPrintable(QString::number(bare, 'f', 3)),
              qPrintable(QString::number(bare > 0 ? product / bare : 0.0, 'f', 2)));
}

// The test takes the engine as its parameter and runs only through this instantiation.
QV_INSTANTIATE_ENGINE_TEST(BenchDupAction);

} // namespace
