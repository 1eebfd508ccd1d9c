// Names sort alphabetically, as a reader of the language expects, on every
// engine: the main grid's pages in each of its name orders, read off the
// grid's index, equal the collator's order of the same names; an older
// database whose index sorts by code point gets the new index from its
// upgrade.

#include "QVDBNameOrder.h"
#include "QVDatamodTestSupport.h"
#include "QVDBUpgradeSteps.h"
#include "QVGridIndex.h"
#include "QVGridModel.h"
#include "QVNameOrder.h"
#include "QVSQL.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

struct TNameRow
{
  const char *First;
  const char *Last;
};

// Names whose code-point order differs from their alphabetical one, and
// pairs that differ only in an accent.
constexpr TNameRow kNames[] = {
    {"Éloïse", "Dubois"},      {"Ümit", "Yılmaz"},     {"Þóra", "Jónsdóttir"}, {"Grzegorz", "Brzęczyszczykiewicz"},
    {"Zoë", "Zimmermann"},     {"Ångström", "Anders"}, {"Łukasz", "Łukasiewicz"}, {"Lars", "Larsen"},
    {"Eloise", "Ellis"},       {"Ulrich", "Ullmann"},  {"Anton", "Özdemir"},    {"Zachary", "Zola"},
    {"Ørjan", "Ørsted"},       {"Thomas", "Ohm"},      {"Ñuño", "Núñez"},      {"Nora", "Nunez"},
    {"Çağla", "Çelik"},        {"Cem", "Cohen"},       {"Ştefan", "Şerban"},   {"Sven", "Svensson"},
    {"Đorđe", "Đurić"},        {"Dora", "Durant"},     {"Jürgen", "Müller"},   {"Jurgen", "Muller"},
    {"Ärger", "Ärmel"},        {"Ahmed", "Amin"},      {"émile", "Zola"},      {"Émile", "Ábel"},
};

QString displayName(const TNameRow &aRow)
{
  return QString::fromUtf8(aRow.Last) + QStringLiteral(", ") + QString::fromUtf8(aRow.First);
}

class QVDBNameOrderTest : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QStringList rows;
    int key = 500;
    for (const TNameRow &r : kNames)
      rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                             "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', '%3', '%4', "
                             "'2026-01-15 10:00:00', 1, 'n%1', 1, 1)")
                  .arg(key++)
                  .arg(QString::fromUtf8(r.First), QString::fromUtf8(r.Last), displayName(r));
    QVTestExec(NewCon(), rows);
  }

  // The names of the main grid's rows in its order, read page by page off
  // the index as the grid reads them.
  QString GridNames(TMainGridSearchOn aSearchOn, const char *aColumn)
  {
    TMainGridSQL builder(Provider(), false, QString(), {});
    builder.SetContactFilter(mgcfPerson);
    builder.SetSearchOn(aSearchOn);
    TQVGridModel model(&NewCon());
    EXPECT_TRUE(model.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                               builder.GetKeySQLValue(), builder.GetKeyOrderByValue()))
        << model.LastError().toStdString();
    EXPECT_TRUE(model.CountRows());
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.Value(row, QStringLiteral("NA_KEY")).toInt() >= 500)
        names << model.Value(row, QLatin1String(aColumn)).toString();
    return names.join(QLatin1Char('|'));
  }

  // The same names in the collator's order of the user's language, the
  // grid's way: upper-cased, column after column, ties to the key (the
  // table's order).
  using TColumns = std::function<QStringList(const TNameRow &)>;
  static QString Expected(const TColumns &aSortColumns)
  {
    std::vector<const TNameRow *> rows;
    for (const TNameRow &r : kNames)
      rows.push_back(&r);
    QCollator collator{QLocale()};
    std::stable_sort(rows.begin(), rows.end(), [&](const TNameRow *a, const TNameRow *b) {
      const QStringList left = aSortColumns(*a), right = aSortColumns(*b);
      for (int i = 0; i < left.size(); ++i)
        if (const int c = collator.compare(left[i].toUpper(), right[i].toUpper()))
          return c < 0;
      return false;
    });
    QStringList out;
    for (const TNameRow *r : rows)
      out << displayName(*r);
    return out.join(QLatin1Char('|'));
  }

  // The index as databases made before had it: code-point order.
  void MakeIndexOld()
  {
    if (Provider() == ptMySQL) {
      QVTestExec(NewCon(), {QStringLiteral("ALTER TABLE QV_NAME MODIFY NA_DISPLAYNAME_UP VARCHAR(254) AS "
                                           "(UPPER(NA_DISPLAYNAME)) VIRTUAL")});
    } else {
      QVTestExec(NewCon(), {QStringLiteral("DROP INDEX IX_NAME_DISPLAYNAME_UP"),
                            QStringLiteral("DROP INDEX IX_NAME_FNAME_ORDER"),
                            QStringLiteral("DROP INDEX IX_NAME_LNAME_ORDER"),
                            QStringLiteral("CREATE INDEX IX_NAME_DISPLAYNAME_UP ON QV_NAME (UPPER(NA_DISPLAYNAME), "
                                           "NA_KEY, NA_ACTIVE, NA_CONTYPE)")});
    }
  }
};

TEST_P(QVDBNameOrderTest, TheGridSortsNamesAlphabeticallyInEachNameOrder)
{
  // The suite runs under de_DE, whose order is the common one.
  const QString byDisplay = Expected([](const TNameRow &r) { return QStringList{displayName(r)}; });
  QStringList codePoints = byDisplay.split(QLatin1Char('|'));
  std::sort(codePoints.begin(), codePoints.end(),
            [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
  ASSERT_NE(byDisplay, codePoints.join(QLatin1Char('|'))) << "the table must tell the orders apart";
  EXPECT_EQ(GridNames(mgsoDisplayName, "NA_DISPLAYNAME").toStdString(), byDisplay.toStdString());
  const auto first = [](const TNameRow &r) { return QString::fromUtf8(r.First); };
  const auto last = [](const TNameRow &r) { return QString::fromUtf8(r.Last); };
  EXPECT_EQ(GridNames(mgsoLastName, "NA_DISPLAYNAME").toStdString(),
            Expected([&](const TNameRow &r) { return QStringList{last(r), first(r)}; }).toStdString());
  EXPECT_EQ(GridNames(mgsoFirstName, "NA_DISPLAYNAME").toStdString(),
            Expected([&](const TNameRow &r) { return QStringList{first(r), last(r)}; }).toStdString());
}

TEST_P(QVDBNameOrderTest, TheOpportunityGridSortsItsContactsAlphabetically)
{
  QStringList rows{
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (900, 'Licence')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (900, 900, 'LIC')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) VALUES "
                     "(900, 'Open here', 1, 1, 900)")};
  for (int i = 0; i < int(std::size(kNames)); ++i)
    rows << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                           "OO_OS_KEY, OO_CONTROL) VALUES (%1, %2, 900, 'tester', 'Open', 900, 'o%1')")
                .arg(900 + i)
                .arg(500 + i);
  QVTestExec(NewCon(), rows);
  ASSERT_FALSE(HasFailure());
  TOppGridSQL opp(Provider(), ogcfAll, ogsoDisplayName, true, {}, {}, false, {}, {});
  auto grid = NewCon().ExecuteSQL(opp.GetSQLValue(true));
  ASSERT_TRUE(grid->ExecSuccess) << grid->ExecErrors.toStdString();
  QStringList names;
  for (TQVQuery *ds = grid->DataSet(); !ds->Eof(); ds->Next())
    if (ds->FieldByName(QStringLiteral("OO_KEY")).AsInteger() >= 900)
      names << ds->FieldByName(QStringLiteral("CO_DISPLAYNAME")).AsString();
  // Ties of the upper-cased name (none here) aside, the collator's order.
  EXPECT_EQ(names.join(QLatin1Char('|')).toUpper().toStdString(),
            Expected([](const TNameRow &r) { return QStringList{displayName(r)}; }).toUpper().toStdString());
}

TEST_P(QVDBNameOrderTest, TheSameOrderInCAsInEverySQLOrder)
{
  QStringList names;
  for (const TNameRow &r : kNames)
    names << displayName(r).toUpper();
  std::stable_sort(names.begin(), names.end(),
                   [](const QString &a, const QString &b) { return QVNameOrder::Compare(a, b) < 0; });
  EXPECT_EQ(GridNames(mgsoDisplayName, "NA_DISPLAYNAME").toUpper().toStdString(),
            names.join(QLatin1Char('|')).toStdString());
}

TEST_P(QVDBNameOrderTest, ANewDatabaseHasTheIndexAndTheUpgradeMendsAnOldOne)
{
  EXPECT_EQ(TQVDBNameOrder::Current(&NewCon()), std::optional<bool>(true));
  EXPECT_FALSE(TQVDBNameOrder::Due(&NewCon()));

  MakeIndexOld();
  EXPECT_EQ(TQVDBNameOrder::Current(&NewCon()), std::optional<bool>(false));
  const auto &steps = QVUpgradeSteps();
  const auto step = std::find_if(steps.begin(), steps.end(),
                                 [](const TQVUpgradeStepRow &r) { return r.Name == QLatin1String("TQVDBNameOrder"); });
  ASSERT_NE(step, steps.end());
  ASSERT_TRUE(step->Due);
  EXPECT_TRUE(step->Due(&NewCon()));
  TQVUpgradeStepRun run;
  run.ADOCon = &NewCon();
  EXPECT_EQ(step->Run(run), QString());
  EXPECT_EQ(TQVDBNameOrder::Current(&NewCon()), std::optional<bool>(true));
  EXPECT_FALSE(step->Due(&NewCon()));
  // A second run finds the index and changes nothing.
  EXPECT_EQ(step->Run(run), QString());
  EXPECT_EQ(GridNames(mgsoDisplayName, "NA_DISPLAYNAME").toStdString(), Expected([](const TNameRow &r) { return QStringList{displayName(r)}; }).toStdString());
}

TEST_P(QVDBNameOrderTest, TheGridsFirstScreenIsReadOffTheIndex)
{
  // The key statement's order is an index's own, in each name order: the
  // engine reads the first screen off the index instead of sorting the
  // table for it.
  if (Provider() != ptSQLite && Provider() != ptPostgreSQL)
    GTEST_SKIP() << "the plan is checked on SQLite and PostgreSQL";
  const std::pair<TMainGridSearchOn, QString> orders[] = {{mgsoDisplayName, QVGridIndex::IndexName()},
                                                          {mgsoFirstName, QVGridIndex::FirstNameIndexName()},
                                                          {mgsoLastName, QVGridIndex::LastNameIndexName()}};
  QSqlQuery plan(NewCon().Database());
  // A table this small is cheaper to sort than to read by an index; the
  // planner is told to avoid scans and sorts, which leaves it a sort all
  // the same unless an index's order is the statement's.
  if (Provider() == ptPostgreSQL)
    ASSERT_TRUE(plan.exec(QStringLiteral("SET enable_seqscan = off")) &&
                plan.exec(QStringLiteral("SET enable_sort = off")));
  for (const auto &[searchOn, index] : orders) {
    SCOPED_TRACE(index.toStdString());
    TMainGridSQL builder(Provider(), false, QString(), {});
    builder.SetContactFilter(mgcfAll);
    builder.SetSearchOn(searchOn);
    const QString sql = builder.GetKeySQLValue() + QLatin1Char(' ') + builder.GetKeyOrderByValue() +
                        QStringLiteral(", NA_KEY") + TQVSQL::PageClause(Provider(), 100, 0);
    const bool sqlite = Provider() == ptSQLite;
    ASSERT_TRUE(plan.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql))
        << plan.lastError().text().toStdString();
    QStringList steps;
    while (plan.next())
      steps << plan.value(sqlite ? 3 : 0).toString();
    const QString text = steps.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(index, Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(sqlite ? QStringLiteral("TEMP B-TREE") : QStringLiteral("Sort"))) << text.toStdString();
  }
  if (Provider() == ptPostgreSQL)
    plan.exec(QStringLiteral("RESET ALL"));
}

QV_INSTANTIATE_ENGINE_TEST(QVDBNameOrderTest);

} // namespace
