// The indexes of every contact link: a new database reads each statement
// of a contact load, a grid page and the extended view through them, an
// older one gets them from its upgrade, and the contact view that pages
// read through gives the rows of its grouped form.

#include "QVDBContactIndexes.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVExecuteEV.h"
#include "QVGridModel.h"
#include "QVSQL.h"
#include "QVSchemaInfo.h"
#include "QVStatementObserver.h"
#include "QVDBUpgradeSteps.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardItemModel>

namespace {

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// Contacts of a new database, as a user keeps them: companies 100-109,
// persons 200-... each with two phones, an address, a primary phone and a
// history entry with its note; most persons work at a company, a few at
// two, some at none; projects 150-154 belong to a company.
class QVDBContactIndexesTest : public QVDatamodEngineTest
{
protected:
  static constexpr int kPersons = 240;

  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QStringList rows;
    auto name = [&rows](int aKey, const QString &aFirst, const QString &aLast, const QString &aDisplay, int aType) {
      rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                             "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', '%3', '%4', "
                             "'2026-01-15 10:00:00', %5, 'n%1', 1, 1)")
                  .arg(aKey)
                  .arg(aFirst, aLast, aDisplay)
                  .arg(aType);
    };
    auto link = [&rows](int aKey, int aCompany, int aMember) {
      rows << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (%1, %2, "
                             "%3, 'l%1')")
                  .arg(aKey)
                  .arg(aCompany)
                  .arg(aMember);
    };
    for (int c = 100; c < 110; ++c)
      name(c, QString(), QString(), QStringLiteral("Company %1").arg(c), 2);
    for (int p = 150; p < 155; ++p) {
      name(p, QString(), QString(), QStringLiteral("Project %1").arg(p), 3);
      link(p, 100 + p % 10, p);
    }
    for (int i = 0; i < kPersons; ++i) {
      const int k = 200 + i;
      name(k, QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i % 50),
           QStringLiteral("Last%1, First%2").arg(i % 50).arg(i), 1);
      if (i % 7 != 0)
        link(k, 100 + i % 10, k);
      for (int n = 0; n < 2; ++n)
        rows << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                               "PH_CONTROL) VALUES (%1, %2, '%3', '555-%1', 0, 'p%1')")
                    .arg(1000 + 2 * k + n)
                    .arg(k)
                    .arg(n ? QStringLiteral("Mobile") : QStringLiteral("Office"));
      rows << QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_CITY, AD_EMAIL, AD_RO, "
                             "AD_CONTROL) VALUES (%1, %1, 'Home', 'Springfield', 'p%1@example.com', 0, 'a%1')")
                  .arg(k)
           << QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                             "(%1, %1, %2, 200, 'r%1')")
                  .arg(k)
                  .arg(1000 + 2 * k)
           << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'Called', 0, "
                             "'o%1')")
                  .arg(k)
           << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                             "HI_CONTROL) VALUES (%1, %1, %1, 1, '2026-02-01 09:00:00', 'Call', 'h%1')")
                  .arg(k);
    }
    // Contacts without any rows of their own, enough that no engine reads
    // the whole contact table for a page of the grid.
    const QString zed = TQVDBDataFiller::SQLConcat(Provider(), {QStringLiteral("'Zed '"), QStringLiteral("n")});
    const QString control = TQVDBDataFiller::SQLConcat(Provider(), {QStringLiteral("'z'"), QStringLiteral("n")});
    rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                           "NA_REVISION_NUMBER, NA_ACTIVE) SELECT n, ") +
                zed + QStringLiteral(", '2026-01-01 00:00:00', 1, ") + control +
                QStringLiteral(", 0, 1 FROM (WITH RECURSIVE s(n) AS (SELECT 100001 UNION ALL SELECT n + 1 FROM s WHERE "
                               "n < 120000) SELECT n FROM s) q");
    if (Provider() == ptMySQL)
      QVTestExec(NewCon(), {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
    ASSERT_TRUE(NewCon().BeginTrans());
    QVTestExec(NewCon(), rows);
    ASSERT_TRUE(NewCon().CommitTrans());
    ASSERT_FALSE(HasFailure());
    if (Provider() == ptMySQL)
      QVTestExec(NewCon(), {QStringLiteral("ANALYZE TABLE QV_NAME, QV_NAME_LINK, QV_PHONE, QV_ADDRESS, QV_PRIMARY, "
                                           "QV_NOTE, QV_HISTORY")});
    else
      QVTestExec(NewCon(), {QStringLiteral("ANALYZE")});
  }

  // Every index of the table, dropped as a database made before them
  // lacks them.
  void DropContactIndexes()
  {
    for (const TQVContactIndexDef &x : TQVDBContactIndexes::Definitions()) {
      if (!TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false))
        continue;
      // MariaDB keeps an index for each foreign key: an older database has
      // the key's own in place of ours.
      const QString first = L(x.Columns).section(QLatin1Char(','), 0, 0);
      QVTestExec(NewCon(), {Provider() == ptMySQL
                                ? QStringLiteral("ALTER TABLE %2 DROP INDEX %1, ADD INDEX OLD_%1 (%3)")
                                      .arg(L(x.Name), L(x.Table), first)
                                : QStringLiteral("DROP INDEX %1").arg(L(x.Name))});
    }
  }

  // Every row of the tables a contact is made of, in key order.
  QStringList ContactRows()
  {
    QStringList lines;
    for (const char *sql :
         {"SELECT NA_KEY, NA_DISPLAYNAME, NA_CONTYPE, NA_CONTROL FROM QV_NAME ORDER BY NA_KEY",
          "SELECT NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY FROM QV_NAME_LINK ORDER BY NL_KEY",
          "SELECT PH_KEY, PH_NA_KEY, PH_PHONE FROM QV_PHONE ORDER BY PH_KEY",
          "SELECT AD_KEY, AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS ORDER BY AD_KEY",
          "SELECT PR_KEY, PR_NA_KEY, PR_TYPE FROM QV_PRIMARY ORDER BY PR_KEY",
          "SELECT HI_KEY, HI_NA_KEY, HI_NO_KEY FROM QV_HISTORY ORDER BY HI_KEY"}) {
      auto a = NewCon().ExecuteSQL(L(sql));
      EXPECT_TRUE(a->ExecSuccess) << sql << " " << a->ExecErrors.toStdString();
      if (!a->ExecSuccess)
        continue;
      for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next()) {
        QStringList parts;
        for (int i = 0; i < ds->FieldCount(); ++i)
          parts << ds->Field(i).AsString();
        lines << parts.join(QLatin1Char('|'));
      }
    }
    return lines;
  }

  const TQVUpgradeStepRow &Step()
  {
    for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
      if (row.Name == QLatin1String("TQVDBContactIndexes"))
        return row;
    ADD_FAILURE() << "no index step";
    return QVUpgradeSteps().back();
  }

  // The plan lines of a statement in the engine's words.
  QStringList Plan(const QString &aSQL)
  {
    const QString head = Provider() == ptSQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    // Only a select comes back as rows from ExecuteSQL: the plan is a
    // query of its own.
    auto ds = NewCon().MakeQuery();
    ds->SetSQL(head + aSQL);
    QStringList lines;
    if (!ds->Open()) {
      ADD_FAILURE() << aSQL.toStdString() << " " << ds->LastError().toStdString();
      return lines;
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
      QStringList parts;
      for (int i = 0; i < ds->FieldCount(); ++i)
        parts << ds->Field(i).AsString();
      lines << parts.join(QLatin1Char('|'));
    }
    return lines;
  }

  // The tables that grow with the contacts, by name or by the aliases the
  // statements give them, in the plan's case.
  bool ScansAContactTable(const QString &aLine)
  {
    static const QStringList tables = {
        QStringLiteral("QV_NAME"),          QStringLiteral("COMPANY"),        QStringLiteral("LINKED"),
        QStringLiteral("QV_NAME_LINK"),     QStringLiteral("QV_PHONE"),       QStringLiteral("QV_ADDRESS"),
        QStringLiteral("QV_EMAIL"),         QStringLiteral("QV_PRIMARY"),     QStringLiteral("QV_HISTORY"),
        QStringLiteral("QV_NOTE"),          QStringLiteral("QV_NAME_EVENT"),  QStringLiteral("QV_PDATA"),
        QStringLiteral("QV_GROUP_NAME"),    QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_OPPORTUNITIES")};
    const QString line = aLine.toUpper();
    switch (Provider()) {
    case ptSQLite: {
      // "SCAN T" alone reads the table; "SCAN T USING ... INDEX" the index.
      const QStringList parts = line.split(QLatin1Char('|'));
      const QStringList words = parts.last().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      return words.size() >= 2 && words[0] == QLatin1String("SCAN") && tables.contains(words[1]) &&
             !line.contains(QLatin1String("USING"));
    }
    case ptPostgreSQL:
      for (const QString &t : tables)
        if (line.contains(QStringLiteral("SEQ SCAN ON ") + t + QLatin1Char(' ')) ||
            line.endsWith(QStringLiteral("SEQ SCAN ON ") + t))
          return true;
      return false;
    default: {
      // id|select_type|table|type|possible_keys|key|key_len|ref|rows|Extra:
      // type ALL reads the whole table. MariaDB reads a table it estimates
      // at a row or none (the fixture's empty opportunity tables) whole
      // whatever its indexes: those lines tell nothing. The grid's first
      // screen, a hundred rows in the order of the grid's index, it sorts
      // itself at the fixture's size and reads off the index at a million
      // contacts (the grid benchmark): a sort for lack of a key to look up
      // is no missing index either.
      const QStringList parts = line.split(QLatin1Char('|'));
      const bool sortsAPage = parts.size() > 9 && parts[4].isEmpty() && parts[9].contains(QLatin1String("FILESORT"));
      return parts.size() > 8 && tables.contains(parts[2]) && parts[3] == QLatin1String("ALL") &&
             parts[8].toInt() > 1 && !sortsAPage;
    }
    }
  }
};

TEST_P(QVDBContactIndexesTest, EveryStatementOfAContactLoadAGridPageAndTheExtendedViewReadsThroughAnIndex)
{
  ASSERT_EQ(open(), QString());
  TQVADOConnection *con = Module->DBConnection();
  QStringList statements;
  QVSetStatementObserver(con, [&statements](const QString &aSQL) {
    const QString s = aSQL.trimmed();
    // The catalogue questions some loads ask first are not the contact's.
    if (s.startsWith(QLatin1String("select"), Qt::CaseInsensitive) &&
        !s.contains(QLatin1String("information_schema"), Qt::CaseInsensitive) &&
        !s.contains(QLatin1String("sqlite_master"), Qt::CaseInsensitive) &&
        !s.contains(QLatin1String("pg_"), Qt::CaseInsensitive) &&
        !s.contains(QRegularExpression(QStringLiteral("[=(,]\\s*\\?"))))
      statements << s;
  });
  // A person at a company, one at none, a company and a project, loaded whole.
  for (int key : {232, 200, 101, 151}) {
    std::unique_ptr<TQVContactData> contact = Module->DataFiller()->FillContactDataByKey(key, foAllParts, 0, 0);
    ASSERT_NE(contact, nullptr) << key;
  }
  // The grid's first screen and the page further on, by key.
  TQVGridModel model(con);
  TMainGridSQL builder(Provider(), false, QString(), {});
  builder.SetContactFilter(mgcfAll);
  builder.SetSearchOn(mgsoDisplayName);
  ASSERT_TRUE(model.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                             builder.GetKeySQLValue(), builder.GetKeyOrderByValue()))
      << model.LastError().toStdString();
  model.fetchMore({});
  // The extended view of a person and of a company.
  for (int key : {232, 101}) {
    QStandardItemModel phones, addresses;
    TExecuteContactEV ev(&phones, &addresses);
    ev.Init(con, key, {});
    EXPECT_GT(phones.rowCount(), 0) << key;
  }
  QVSetStatementObserver(con, {});
  ASSERT_GT(statements.size(), 10);

  statements.removeDuplicates();
  if (Provider() == ptPostgreSQL)
    QVTestExec(NewCon(), {QStringLiteral("SET enable_seqscan = off")});
  for (const QString &sql : statements) {
    const QStringList plan = Plan(sql);
    for (const QString &line : plan)
      EXPECT_FALSE(ScansAContactTable(line)) << sql.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString();
  }
}

// Opening the database asks each check only what it needs: no statement
// of the open reads a table that grows with the contacts whole, so that a
// million contacts open as fast as a thousand.
TEST_P(QVDBContactIndexesTest, OpeningTheDatabaseReadsNoTableThatGrowsWithTheContactsWhole)
{
  QStringList statements;
  // The open makes its connection itself: every connection is watched.
  QVSetStatementObserver(nullptr, [&statements](const QString &aSQL) {
    const QString s = aSQL.trimmed();
    if (s.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
      statements << s;
  });
  const QString opened = open();
  QVSetStatementObserver(nullptr, {});
  ASSERT_EQ(opened, QString());
  ASSERT_FALSE(statements.isEmpty());
  statements.removeDuplicates();
  for (const QString &sql : statements) {
    // Without a scan turned off, as a server plans on a real database.
    // SQLite's plan lists the loop of a condition no row meets, which it
    // skips when it runs: there the rows alone tell.
    if (Provider() != ptSQLite)
      for (const QString &line : Plan(sql))
        EXPECT_FALSE(ScansAContactTable(line)) << sql.toStdString() << "\n" << line.toStdString();
    auto a = NewCon().ExecuteSQL(sql);
    if (!a->ExecSuccess || !a->DataSet())
      continue;
    int rows = 0;
    for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next())
      ++rows;
    EXPECT_LT(rows, 100) << sql.toStdString();
  }
}

// A search panel's name row: the contacts it finds are those its LIKE
// finds, and on the engines that can index an upper-cased name it reads
// them through that index.
TEST_P(QVDBContactIndexesTest, ASearchForANameFindsWhatItsLikeFindsThroughTheNameIndex)
{
  QStringList rows;
  int key = 50000;
  for (const char *last : {"Straße", "STRASSE", "O'Neil", "100%", "100x", "a_b", "axb", "Émile", "émile", "Smith ",
                           "Smith", "smithson", "Łukasz", "łukasz", "Zoë"})
    rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                           "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, %2, 'x', '2026-01-15 10:00:00', 1, "
                           "'s%1', 1, 1)")
                .arg(++key)
                .arg(SQLQuotedStr(QString::fromUtf8(last)));
  QVTestExec(NewCon(), rows);
  const auto keys = [this](const QString &aWhere) {
    QStringList out;
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT CO_KEY FROM QV_CONTACT WHERE ") + aWhere +
                                 QStringLiteral(" ORDER BY CO_KEY"));
    EXPECT_TRUE(a->ExecSuccess) << aWhere.toStdString() << " " << a->ExecErrors.toStdString();
    for (TQVQuery *ds = a->DataSet(); a->ExecSuccess && !ds->Eof(); ds->Next())
      out << ds->Field(0).AsString();
    return out;
  };
  const bool indexed = !TQVDBContactIndexes::SearchDefinitions(Provider()).empty();
  // MariaDB's view passes on the upper-cased names its indexes are on, and
  // the search names them.
  EXPECT_EQ(TQVDBContactIndexes::NoteSearchColumns(&NewCon()), Provider() == ptMySQL);
  if (Provider() == ptPostgreSQL)
    QVTestExec(NewCon(), {QStringLiteral("SET enable_seqscan = off")});
  for (const char *typed : {"Last7", "last7", "LAST1*", "Straße", "strasse", "O'Neil", "100%", "a_b", "émile",
                            "ÉMILE", "Smith", "smith*", "łukasz", "Zoë", "Z*", "nobody", "*mith"}) {
    const QString value = QString::fromUtf8(typed);
    SCOPED_TRACE(typed);
    QString from = QStringLiteral("from QV_CONTACT"), where = QStringLiteral("where ");
    ASSERT_TRUE(TAdvFilterSQL::SQLGenerate(Provider(), QStringLiteral("QV_CONTACT"), QStringLiteral("CO_LNAME"),
                                           QStringLiteral("contains []"), value, QString(), afftString, from, where,
                                           false, true));
    const QString condition = where.mid(6);
    // The pattern as the panel's LIKE has always matched it.
    const QString like = TQVSQL::UpperText(Provider(), QStringLiteral("CO_LNAME")) + QStringLiteral(" like ") +
                         TQVSQL::CaseFreeText(Provider(), TQVSQL::LikePattern(value, true)) +
                         TQVSQL::ExactCollate(Provider()) + TQVSQL::LikeEscapeClause();
    EXPECT_EQ(keys(condition), keys(like)) << condition.toStdString();
    if (!indexed || value.startsWith(QLatin1Char('*')))
      continue;
    const QStringList plan = Plan(QStringLiteral("SELECT CO_KEY FROM QV_CONTACT WHERE ") + condition);
    for (const QString &line : plan)
      EXPECT_FALSE(ScansAContactTable(line)) << condition.toStdString() << "\n"
                                             << plan.join(QLatin1Char('\n')).toStdString();
  }
  TQVSQL::SetSearchColumnsInView(false);
}

// The duplicate check of an import or a sync (an e-mail address or a
// street compared upper-cased, per incoming row) reads the address table
// through an index: of the upper-cased column, or on MariaDB of its
// generated copy, which finds the same contacts as the column itself. An
// older database gets them from its upgrade.
TEST_P(QVDBContactIndexesTest, TheDuplicateCheckReadsAddressesThroughTheUpperCasedIndexes)
{
  const std::span<const TQVContactIndexDef> defs = TQVDBContactIndexes::DuplicateDefinitions(Provider());
  if (defs.empty())
    GTEST_SKIP() << "the engine cannot index the upper-cased columns";
  for (const TQVContactIndexDef &x : defs)
    EXPECT_TRUE(TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  const bool copies = TQVDBContactIndexes::KeepsUpperCasedCopies(&NewCon());
  EXPECT_EQ(copies, Provider() == ptMySQL);

  QStringList rows;
  int key = 60000;
  const char *const stored[] = {"Straße 1", "STRASSE 1", "O'Neil", "100%", "100x", "a_b", "axb", "Émile",
                                "émile",    "Smith ",    "Smith",  "Łukasz", "łukasz", "p7@Example.TEST"};
  for (const char *text : stored) {
    ++key;
    const QString value = SQLQuotedStr(QString::fromUtf8(text));
    rows << QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, AD_RO, "
                           "AD_CONTROL) VALUES (%1, %2, 'Office', %3, %3, 0, 'dup%1')")
                .arg(key)
                .arg(200 + key % 40)
                .arg(value);
  }
  QVTestExec(NewCon(), rows);
  ASSERT_FALSE(HasFailure());

  const TADOProviderType p = Provider();
  const QString collate = TQVSQL::ExactCollate(p);
  const auto check = [&](const QString &aTerm) {
    return QStringLiteral("SELECT AD_KEY FROM QV_ADDRESS WHERE ") + aTerm + QStringLiteral(" = ") +
           TQVSQL::UpperText(p, QStringLiteral("?")) + collate + QStringLiteral(" ORDER BY AD_KEY");
  };
  const auto keys = [this](const QString &aSQL, const QString &aValue) {
    auto q = NewCon().MakeQuery();
    q->SetSQL(aSQL);
    q->AddBindValue(aValue);
    QStringList out;
    EXPECT_TRUE(q->Open()) << aSQL.toStdString() << " " << q->LastError().toStdString();
    for (q->First(); !q->Eof(); q->Next())
      out << q->Field(0).AsString();
    return out;
  };
  for (const char *column : {"AD_EMAIL", "AD_ADDR"}) {
    const QString term = TQVDBContactIndexes::UpperCasedTerm(p, copies, L(column));
    for (const char *typed : {"straße 1", "strasse 1", "o'neil", "100%", "a_b", "ÉMILE", "émile", "Smith",
                              "smith ", "ŁUKASZ", "P7@EXAMPLE.test", "nobody"}) {
      const QString value = QString::fromUtf8(typed);
      SCOPED_TRACE(std::string(column) + " " + typed);
      EXPECT_EQ(keys(check(term), value), keys(check(TQVSQL::UpperText(p, L(column))), value));
    }
    if (Provider() == ptPostgreSQL)
      QVTestExec(NewCon(), {QStringLiteral("SET enable_seqscan = off")});
    const QString sql = QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE QV_NAME.NA_CONTYPE = 1 AND NA_KEY "
                                       "IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE ") +
                        term + QStringLiteral(" = ") + TQVSQL::CaseFreeText(p, QStringLiteral("O'Neil")) + collate +
                        QStringLiteral(") ORDER BY NA_KEY");
    const QStringList plan = Plan(sql);
    for (const QString &line : plan)
      EXPECT_FALSE(ScansAContactTable(line)) << sql.toStdString() << "\n"
                                             << plan.join(QLatin1Char('\n')).toStdString();
  }

  // A database made before them: the upgrade adds the copies and indexes
  // again, and a second look finds nothing due.
  for (const TQVContactIndexDef &x : defs)
    QVTestExec(NewCon(), {Provider() == ptMySQL ? QStringLiteral("ALTER TABLE %2 DROP INDEX %1").arg(L(x.Name), L(x.Table))
                                                : QStringLiteral("DROP INDEX %1").arg(L(x.Name))});
  if (Provider() == ptMySQL)
    QVTestExec(NewCon(), {QStringLiteral("ALTER TABLE QV_ADDRESS DROP COLUMN AD_EMAIL_UP, DROP COLUMN AD_ADDR_UP")});
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(TQVDBContactIndexes::KeepsUpperCasedCopies(&NewCon()));
  EXPECT_TRUE(QVUpgradeStepDue(Step(), &NewCon()));
  TQVUpgradeStepRun run;
  run.ADOCon = &NewCon();
  EXPECT_EQ(Step().Run(run).toStdString(), "");
  for (const TQVContactIndexDef &x : defs)
    EXPECT_TRUE(TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  EXPECT_EQ(TQVDBContactIndexes::KeepsUpperCasedCopies(&NewCon()), Provider() == ptMySQL);
  EXPECT_FALSE(QVUpgradeStepDue(Step(), &NewCon()));
  // The copies stay out of sight of "SELECT *".
  auto all = NewCon().MakeQuery();
  all->SetSQL(QStringLiteral("SELECT * FROM QV_ADDRESS WHERE AD_KEY = 60001"));
  ASSERT_TRUE(all->Open());
  EXPECT_FALSE(all->FieldNames().contains(QStringLiteral("AD_EMAIL_UP"), Qt::CaseInsensitive));
  EXPECT_FALSE(all->FieldNames().contains(QStringLiteral("AD_ADDR_UP"), Qt::CaseInsensitive));
}

TEST_P(QVDBContactIndexesTest, TheUpgradeAddsTheIndexesToADatabaseMadeBeforeThemAndChangesNoRow)
{
  // A new database has them all and nothing is due.
  for (const TQVContactIndexDef &x : TQVDBContactIndexes::Definitions())
    EXPECT_TRUE(TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  EXPECT_FALSE(QVUpgradeStepDue(Step(), &NewCon()));

  DropContactIndexes();
  // MariaDB's search columns came with the same step: a database made
  // before it has neither them nor their indexes, and a view without them.
  if (!TQVDBContactIndexes::SearchColumns(Provider()).empty()) {
    QVTestExec(NewCon(), {QStringLiteral("DROP VIEW QV_CONTACT")});
    for (const TQVDBContactIndexes::TSearchColumn &c : TQVDBContactIndexes::SearchColumns(Provider()))
      QVTestExec(NewCon(), {QStringLiteral("ALTER TABLE QV_NAME DROP COLUMN %1").arg(QLatin1String(c.Column))});
    ASSERT_TRUE(QVTestCreateContactView(NewCon()));
    EXPECT_FALSE(TQVDBContactIndexes::NoteSearchColumns(&NewCon()));
  }
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(QVUpgradeStepDue(Step(), &NewCon()));
  const QStringList before = ContactRows();
  ASSERT_GT(before.size(), kPersons * 6);
  // The upgrade runs it as one of its steps, asking once.
  int asked = 0;
  EXPECT_EQ(QVRunUpgradeSteps(&NewCon(), nullptr, nullptr,
                              [&asked] {
                                ++asked;
                                return true;
                              })
                .toStdString(),
            "");
  EXPECT_EQ(asked, 1);
  for (const TQVContactIndexDef &x : TQVDBContactIndexes::Definitions())
    EXPECT_TRUE(TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  for (const TQVContactIndexDef &x : TQVDBContactIndexes::SearchDefinitions(Provider()))
    EXPECT_TRUE(TQVSchemaInfo(&NewCon()).IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  EXPECT_EQ(TQVDBContactIndexes::NoteSearchColumns(&NewCon()), Provider() == ptMySQL);
  TQVSQL::SetSearchColumnsInView(false);
  EXPECT_FALSE(QVUpgradeStepDue(Step(), &NewCon()));
  EXPECT_EQ(ContactRows(), before);

  // A second run of the step changes nothing at all.
  int changes = 0;
  NewCon().SetKillHook([&changes](const QString &) {
    ++changes;
    return false;
  });
  TQVUpgradeStepRun run;
  run.ADOCon = &NewCon();
  EXPECT_EQ(Step().Run(run).toStdString(), "");
  NewCon().SetKillHook({});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ContactRows(), before);
}

TEST_P(QVDBContactIndexesTest, TheContactViewGivesTheRowsOfItsGroupedForm)
{
  // The grouped join every engine's view was written as before, in the
  // engine's form (MariaDB's keeps a link whose company is gone).
  const QString grouped =
      Provider() == ptMySQL
          ? QStringLiteral("SELECT QV_NAME.NA_KEY AS CO_KEY, QV_NAME.NA_DISPLAYNAME AS CO_DISPLAYNAME, "
                           "COMPANY.NA_KEY AS CO_OR_KEY, COMPANY.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME FROM QV_NAME LEFT "
                           "OUTER JOIN (QV_NAME COMPANY RIGHT OUTER JOIN QV_NAME_LINK ON (COMPANY.NA_KEY = "
                           "QV_NAME_LINK.NL_NA_KEY)) ON (QV_NAME.NA_KEY = QV_NAME_LINK.NL_NA_SUB_KEY)")
          : QStringLiteral("SELECT QV_NAME.NA_KEY AS CO_KEY, QV_NAME.NA_DISPLAYNAME AS CO_DISPLAYNAME, "
                           "COMPANY.NA_KEY AS CO_OR_KEY, COMPANY.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME FROM QV_NAME LEFT "
                           "JOIN (QV_NAME COMPANY INNER JOIN QV_NAME_LINK ON COMPANY.NA_KEY = NL_NA_KEY) ON "
                           "QV_NAME.NA_KEY = NL_NA_SUB_KEY");
  // SQLite can hold a link to a company that is gone (its keys are
  // checked only where the connection asks): a person with one such link.
  // (A person is the member of one link at most, on every engine.)
  if (Provider() == ptSQLite)
    QVTestExec(NewCon(), {QStringLiteral("PRAGMA foreign_keys = OFF"),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (90001, 99999, 207, 'gone1')")});
  auto rowsOf = [this](const QString &aSQL) {
    QStringList lines;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << " " << a->ExecErrors.toStdString();
    if (a->ExecSuccess)
      for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next())
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(ds->Field(0).AsString(), ds->Field(1).AsString(), ds->Field(2).AsString(),
                          ds->Field(3).AsString());
    lines.sort();
    return lines;
  };
  const struct
  {
    const char *What;
    const char *Where;
    int Rows;
  } cases[] = {
      {"a person at a company", "= 202", 1},
      {"a person at no company", "= 200", 1},
      {"a company with people", "= 101", 1},
      {"a project of a company", "= 151", 1},
      {"a person whose only link is to a company that is gone", "= 207", 1},
      {"a range of keys read as a page", "between 195 and 260", 0},
      {"every contact", "is not null", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    const QString where = QStringLiteral(" WHERE %1 ") + QLatin1String(c.Where);
    const QStringList view = rowsOf(QStringLiteral("SELECT CO_KEY, CO_DISPLAYNAME, CO_OR_KEY, CO_OR_DISPLAYNAME FROM "
                                                   "QV_CONTACT") +
                                    where.arg(QStringLiteral("CO_KEY")));
    EXPECT_EQ(view, rowsOf(grouped + where.arg(QStringLiteral("QV_NAME.NA_KEY"))));
    if (c.Rows > 0) {
      EXPECT_EQ(view.size(), c.Rows);
    }
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVDBContactIndexesTest);

} // namespace
