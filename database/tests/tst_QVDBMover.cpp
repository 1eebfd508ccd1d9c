/*
 * Checks TQVDBMover, which copies contacts with their dependent rows from one database to another.
 * The first test fills a SQLite source, plants a key conflict in a PostgreSQL destination, copies
 * a group and compares the keys that arrived, then clears the conflict and copies the contact left
 * out. It does so once with the mover's own transactions and once inside one held by the caller.
 * The second test looks at single values and requires a bound parameter to be stored just as the
 * SQL literal for the same value is.
 */
#include "QVDB.h"
#include "QVDBMover.h"
#include "QVGridFixture.h"

#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlRecord>

#include <set>

namespace {

// Collects the first column as a set, so row order and duplicates play no part in a comparison. A
// failed query is reported as a test failure and also gives an empty set, so a check for emptiness
// cannot hide it.
std::set<int> keys(TQVADOConnection &aCon, const QString &aSQL)
{
  std::set<int> out;
  auto a = aCon.ExecuteSQL(aSQL);
  EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  if (a->ExecSuccess)
    for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next())
      out.insert(ds->Field(0).AsInteger());
  return out;
}

// Remembers the last maximum and position it was given, with no display behind it, so the test can
// read where the mover left each bar.
class CountingBar : public TQVDBProgressBar
{
public:
  int Max() const override { return fMax; }
  void SetMax(int aValue) override { fMax = aValue; }
  int Position() const override { return fPosition; }
  void SetPosition(int aValue) override { fPosition = aValue; }
  int fMax = 0;
  int fPosition = 0;
};

// A group copied from a SQLite database into a PostgreSQL one.
TEST(QVDBMover, CopiesAGroupBetweenSQLiteAndPostgreSQL)
{
  for (QVTestEngine e : {QVTestEngine::SQLite, QVTestEngine::PostgreSQL}) {
    const QString missing = QVTestEngineMissing(e);
    // A missing server normally skips the test, but where one of the two variables is set it is a
    // failure, so a build that must have the servers cannot pass by skipping. Both engines are
    // needed at once, so one missing is enough.
    if (!missing.isEmpty()) {
      if (std::getenv("QV_TEST_REQUIRE_SERVERS") || std::getenv("CI"))
        FAIL() << missing.toStdString();
      GTEST_SKIP() << missing.toStdString();
    }
  }
  // Alone, each chunk of contacts is a transaction of its own; inside a
  // transaction the caller holds, a piece of it.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "inside the caller's transaction" : "in transactions of its own");
    auto source = QVTestConnect(QVTestEngine::SQLite);
    auto dest = QVTestConnect(QVTestEngine::PostgreSQL);
    ASSERT_TRUE(source && dest);
    ASSERT_TRUE(QVGridFixture::CreateSchema(ptSQLite, *source));
    ASSERT_TRUE(QVGridFixture::CreateSchema(ptPostgreSQL, *dest));
    QVGridFixture::FillRows(*source);
    // One event is shared by contacts 1 and 2 through two link rows. The event must arrive with
    // whichever contact comes first and must not be inserted again with the other.
    QVTestExec(*source, {QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CONTROL) VALUES "
                                        "(1, 1, 'Shared call', 'e1')"),
                         QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES "
                                        "(1, 1, 1, 'ne1')"),
                         QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES "
                                        "(2, 1, 2, 'ne2')")});
    // What the detached copy starts with: the groups and the opportunity
    // set-up of the master.
    QVTestExec(*dest, {
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                       "(50, 'Customers', 'admin', 0, 'g50')"),
        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                       "(60, 'Prospects', 'admin', 0, 'g60')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                       "VALUES (1, 'Open', 1, 1, 1)"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                       "VALUES (2, 'Won', 2, 1, 2)"),
        // A contact of the copy's own whose address key Bob's address takes.
        QVGridFixture::Name(99, "Own", "Row", "Own Row", "", 1, 1),
        QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_RO, AD_CONTROL) VALUES "
                       "(2, 99, 'Home', 0, 'own')"),
    });

    CountingBar task, overall;
    TQVDBMover mover(source.get(), dest.get(), &task, &overall);
    // With a transaction already open, the mover may not commit or roll back the whole of it; it
    // can only undo the part that belongs to a failed contact.
    if (held)
      ASSERT_TRUE(dest->BeginTrans());
    // A number selects a group, while the text form used further down takes contact keys or a
    // query that yields them. The result is false as soon as one contact fails, even though the
    // others have been copied.
    EXPECT_FALSE(mover.CopyContacts(60));
    if (held) {
      // Bob's failure was undone alone: the transaction goes on and keeps
      // the others.
      EXPECT_TRUE(dest->InTransaction());
      EXPECT_TRUE(dest->CommitTrans());
    }
    // Alice and Acme (Bob's company) are copied whole; Bob is not copied at
    // all, and the failure says so.
    EXPECT_EQ(mover.CopiedCount(), 2);
    ASSERT_EQ(mover.Failures().size(), 1);
    EXPECT_TRUE(mover.Failures().first().startsWith(QStringLiteral("Contact 2 was not copied: ")));
    // The overall bar ends at 17 here and also in the run without contacts at the end, so its
    // steps do not depend on how many contacts are copied or fail. The task bar is back at 0, with
    // its maximum still 100.
    EXPECT_EQ(overall.Position(), 17);
    EXPECT_EQ(task.Position(), 0);
    EXPECT_EQ(task.Max(), 100);

    // Contact 2 is missing, and 99 is the destination's own row, which must survive. The sets that
    // follow leave out the dependent rows of contact 2 in the same way, so no part of the failed
    // contact stays behind.
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT NA_KEY FROM QV_NAME")), (std::set<int>{1, 3, 99}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT AD_KEY FROM QV_ADDRESS WHERE AD_NA_KEY <> 99")),
              (std::set<int>{1, 3}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT PH_KEY FROM QV_PHONE")), (std::set<int>{1, 2}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT VZ_KEY FROM QV_GROUP_NAME")), (std::set<int>{1, 2}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT HI_KEY FROM QV_HISTORY")), (std::set<int>{1}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT NO_KEY FROM QV_NOTE")), (std::set<int>{1, 2}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT OO_KEY FROM QV_OPPORTUNITIES")), (std::set<int>{1, 3}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT OH_KEY FROM QV_OPPORTUNITY_HISTORY")), (std::set<int>{1}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT EV_KEY FROM QV_EVENT")), (std::set<int>{1}));
    // The link joins contact 2 to contact 3, so it cannot be written while contact 2 is absent.
    EXPECT_TRUE(keys(*dest, QStringLiteral("SELECT NL_KEY FROM QV_NAME_LINK")).empty());
    auto name = dest->ExecuteSQL(QStringLiteral("SELECT NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTROL FROM QV_NAME "
                                                "WHERE NA_KEY = 1"));
    ASSERT_TRUE(name->ExecSuccess);
    EXPECT_EQ(name->DataSet()->Field(0).AsString(), QStringLiteral("Able, Alice"));
    // The control value arrives unchanged; the copy does not give the contact a new one.
    EXPECT_EQ(name->DataSet()->Field(2).AsString(), QStringLiteral("ctl-1"));
    // In this format nn stands for minutes and mm for the month. The date is compared to the
    // minute, which is enough to show that it was not shifted or cut to a day on its way between
    // the two engines.
    EXPECT_EQ(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn"), name->DataSet()->Field(1).AsDateTime()),
              QStringLiteral("2026-01-15 10:00"));

    // Once the conflict is gone, Bob and his link to Acme follow; the shared
    // event is not written twice.
    QVTestExec(*dest, {QStringLiteral("DELETE FROM QV_ADDRESS WHERE AD_KEY = 2")});
    // Runs on the same mover after the earlier failure, so a failed contact must not prevent a
    // later copy. The link and the second event row arrive now because both of their ends exist.
    EXPECT_TRUE(mover.CopyContacts(QStringLiteral("2")));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT NL_KEY FROM QV_NAME_LINK")), (std::set<int>{1}));
    EXPECT_EQ(keys(*dest, QStringLiteral("SELECT NE_KEY FROM QV_NAME_EVENT")), (std::set<int>{1, 2}));

    // A key list that selects nobody copies nothing.
    CountingBar none;
    // The task bar is optional, so null is passed for it here.
    TQVDBMover empty(source.get(), dest.get(), nullptr, &none);
    EXPECT_TRUE(empty.CopyContacts(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE 1 = 0")));
    EXPECT_EQ(none.Position(), 17);
    // The destination lives on a server and keeps its tables after the connection ends. Dropping
    // both schemas lets the second pass of the loop create them afresh.
    QVGridFixture::DropSchema(*source);
    QVGridFixture::DropSchema(*dest);
  }
}

} // namespace

// A value bound as a parameter is stored as its literal stores it: same
// value, same kind, on every engine that binds.
TEST(QVDBMover, ABoundValueIsStoredAsItsLiteralIs)
{
  struct Case
  {
    const char *Column;
    QVariant Value;
  };
  const Case cases[] = {
      {"I", QVariant(qlonglong(42))},
      {"I", QVariant(true)},
      {"I", QVariant(QStringLiteral("17"))},
      {"I", QVariant()},
      {"R", QVariant(12.0)},
      {"R", QVariant(0.1)},
      {"R", QVariant(-1e20)},
      {"S", QVariant(QStringLiteral("O'Neil"))},
      {"S", QVariant(QStringLiteral(""))},
      {"S", QVariant(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"))},
      {"S", QVariant(2.5)},
      {"S", QVariant(qlonglong(7))},
      {"S", QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))},
      {"D", QVariant(QStringLiteral("2026-03-04 05:06:07"))},
      {"D", QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))},
      {"D", QVariant(QStringLiteral("not a date"))},
  };
  for (QVTestEngine e : {QVTestEngine::SQLite, QVTestEngine::PostgreSQL}) {
    const QString missing = QVTestEngineMissing(e);
    if (!missing.isEmpty()) {
      if (std::getenv("QV_TEST_REQUIRE_SERVERS") || std::getenv("CI"))
        FAIL() << missing.toStdString();
      // Goes on to the next engine instead of skipping, because each engine is tested alone and
      // SQLite's results count without a server.
      continue;
    }
    SCOPED_TRACE(QVTestEngineName(e));
    auto con = QVTestConnect(e);
    ASSERT_TRUE(con && con->Connected());
    const TADOProviderType p = con->ProviderType();
    const bool pg = p == ptPostgreSQL;
    QVTestExec(*con, {pg ? QStringLiteral("CREATE TABLE T_BOUND (K int, I int, R double precision, S varchar(40), "
                                          "D timestamp)")
                         : QStringLiteral("CREATE TABLE T_BOUND (K int, I int, R float, S varchar(40), D datetime)")});
    // PostgreSQL folds the unquoted table name to lower case when it creates the table, so the
    // catalogue lookup has to use that form.
    const QSqlRecord record = con->Database().record(pg ? QStringLiteral("t_bound") : QStringLiteral("T_BOUND"));
    int k = 0;
    for (const Case &c : cases) {
      const QString column = QLatin1String(c.Column);
      // The type of the destination column, not that of the value, is passed to both functions; it
      // lets them decide how to convert a value of another kind.
      const int type = record.field(record.indexOf(column)).metaType().id();
      ++k;
      // The literal is filled in last, so that a percent sign and digit inside a value could not
      // be taken for a placeholder.
      QVTestExec(*con, {QStringLiteral("INSERT INTO T_BOUND (K, %1) VALUES (%2, %3)")
                            .arg(column)
                            .arg(k)
                            .arg(TQVDBMover::SQLValueLiteral(p, c.Value, type))});
      QVariant bound;
      // Returns the SQL expression and puts the value to bind into the last argument. The
      // expression need not contain a placeholder, and binding a value then would not match the
      // statement, hence the test for a question mark.
      const QString expression = TQVDBMover::SQLValueParameter(p, c.Value, type, bound);
      auto q = con->MakeQuery();
      // The bound row gets the key k + 100, so case 1 fills rows 1 and 101. The 16 cases stay well
      // below 100, so the two ranges cannot meet.
      q->SetSQL(QStringLiteral("INSERT INTO T_BOUND (K, %1) VALUES (%2, %3)").arg(column).arg(k + 100).arg(expression));
      if (expression.contains(QLatin1Char('?')))
        q->AddBindValue(bound);
      ASSERT_TRUE(q->ExecSQL()) << q->LastError().toStdString();
      // A SQLite column can hold values of different kinds, so typeof is compared as well: a
      // number gives integer:42, the same digits kept as text give text:'42'. PostgreSQL columns
      // have a fixed type, so their text form is enough.
      const QString shown = pg ? QStringLiteral("%1::text").arg(column)
                               : QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column);
      // COALESCE turns a null into the word null, so two nulls compare as equal texts. The %2
      // stays open here and is filled with each of the two keys below.
      const QString sql = QStringLiteral("SELECT COALESCE(%1, 'null') FROM T_BOUND WHERE K = %2").arg(shown);
      auto literal = con->ExecuteSQL(sql.arg(k));
      auto param = con->ExecuteSQL(sql.arg(k + 100));
      ASSERT_TRUE(literal->ExecSuccess && param->ExecSuccess);
      ASSERT_TRUE(literal->DataSet()->First() && param->DataSet()->First());
      EXPECT_EQ(param->DataSet()->Field(0).AsString().toStdString(),
                literal->DataSet()->Field(0).AsString().toStdString())
          << c.Column << " " << c.Value.toString().toStdString();
    }
    QVTestExec(*con, {QStringLiteral("DROP TABLE T_BOUND")});
  }
}
