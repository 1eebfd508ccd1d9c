// Rows of an import through the importer's duplicate handler (display name
// and e-mail ticked; "Ignore Duplicate" and "Create Duplicate Contact"),
// a tenth of them already in the database, against the same duplicate
// SELECT prepared once and bound per row plus bare prepared INSERTs of the
// rows the handler writes, one commit per contact on both sides, in the
// same run, on every engine, on the indexes the product's own creation
// gives (on SQLite and PostgreSQL the upper-cased e-mail address and street
// serve both sides). Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_ImportDuplicates -V
// QV_BENCH_ROWS sets the number of rows (5,000 when not set, so that the
// whole benchmark run stays within its time; 100,000 with QV_BENCH_LARGE);
// QV_BENCH_CASES=ignore or =create runs only that action (so that the two
// can run side by side, each on its own servers). Without QV_RUN_BENCH it
// skips itself, so test runs pass over it.

#include "ImportDuplicateActions.h"
#include "QVContact.h"
#include "QVDBContactIndexes.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVPhoneAddress.h"
#include "QVSQL.h"
#include "QVStatementObserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRowsPerInsert = 500;

int rowCount()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_ROWS");
  return n > 0 ? n : qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 100000 : 5000;
}

class BenchImportDuplicates : public QVDatamodEngineTest
{
protected:
  void insert(const QString &aHead, const QStringList &aValues)
  {
    QStringList sql;
    for (qsizetype i = 0; i < aValues.size(); i += kRowsPerInsert)
      sql << aHead + QStringLiteral(" VALUES ") + aValues.mid(i, kRowsPerInsert).join(QLatin1Char(','));
    QVTestExec(NewCon(), sql);
  }

  static QString name(const QString &aPrefix, int aRow) { return aPrefix + QStringLiteral(" Person %1").arg(aRow); }
  static QString email(const QString &aPrefix, int aRow)
  {
    return aPrefix.toLower() + QStringLiteral(".%1@example.test").arg(aRow);
  }

  // Every tenth row of the prefix is in the database already.
  void present(const QString &aPrefix, int aKeyBase)
  {
    QStringList names, addresses;
    for (int r = 0; r < rowCount(); r += 10) {
      const int key = aKeyBase + r;
      names << QStringLiteral("(%1, '%2', '%2', '2026-01-15 10:00:00', 1, 'ctl-%1', 1, 1)").arg(key).arg(name(aPrefix, r));
      addresses << QStringLiteral("(%1, %1, 'Office', '%2', 0, 'adc-%1')").arg(key).arg(email(aPrefix, r));
    }
    insert(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                          "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE)"),
           names);
    insert(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL)"), addresses);
  }

  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }

  int maxKey(const char *aTable, const char *aKey)
  {
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(QLatin1String(aKey), QLatin1String(aTable)));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }

  // The rows the handler saves for a new person, by table.
  QString written(const QString &aPrefix)
  {
    const QString like = QStringLiteral(" LIKE '") + aPrefix + QStringLiteral(" %'");
    return QStringLiteral("names=%1 addresses=%2 histories=%3 primaries=%4")
        .arg(count(QStringLiteral("QV_NAME WHERE NA_DISPLAYNAME") + like))
        .arg(count(QStringLiteral("QV_ADDRESS JOIN QV_NAME ON AD_NA_KEY = NA_KEY WHERE NA_DISPLAYNAME") + like))
        .arg(count(QStringLiteral("QV_HISTORY JOIN QV_NAME ON HI_NA_KEY = NA_KEY WHERE NA_DISPLAYNAME") + like))
        .arg(count(QStringLiteral("QV_PRIMARY JOIN QV_NAME ON PR_NA_KEY = NA_KEY WHERE NA_DISPLAYNAME") + like));
  }

  double product(int aAction, const QString &aPrefix, int &aStatements)
  {
    // What the engine is asked per row, beside the time.
    aStatements = 0;
    // QV_BENCH_STEPS=1 prints the statements of the sixth row.
    const bool show = std::getenv("QV_BENCH_STEPS") != nullptr;
    int row = 0;
    QVSetStatementObserver(Module->DBConnection(), [&](const QString &aSQL) {
      ++aStatements;
      if (show && row == 5)
        std::printf("    %s\n", qPrintable(aSQL.left(160)));
    });
    TQVImportDupState state;
    QVImporter::TDupAction dup(state, Module.get());
    dup.SetUpDuplicateActions(aAction, true, false, false, false, true);
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rowCount(); ++r) {
      row = r;
      dup.SetRow(r + 1);
      TQVPersonData person;
      TQVCompanyData company;
      person.SetDisplayName(name(aPrefix, r));
      person.SetLastName(name(aPrefix, r));
      person.SetActive(true);
      TQVAddress *address = person.Addresses()->New();
      address->SetDescription(QStringLiteral("Office"));
      address->SetEmail(email(aPrefix, r));
      person.Addresses()->SetPrimEmail(address);
      dup.ImportContact(&person, &company, QString());
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    QVSetStatementObserver(Module->DBConnection(), {});
    EXPECT_EQ(dup.FailureCount(), 0) << dup.Messages().mid(0, 3).join(QLatin1Char('\n')).toStdString();
    return s;
  }

  // The same duplicate statement the handler runs, and for each contact to
  // save the rows it writes, with keys counted on from the largest.
  double bare(int aAction, const QString &aPrefix)
  {
    TQVADOConnection *con = Module->DBConnection();
    QSqlDatabase db = con->Database();
    const TADOProviderType provider = con->ProviderType();
    const QString collate = TQVSQL::ExactCollate(provider);
    auto upper = [&](const QString &aText) { return TQVSQL::UpperText(provider, aText); };
    QSqlQuery find(db);
    EXPECT_TRUE(find.prepare(QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE QV_NAME.NA_CONTYPE = ? AND ") +
                             upper(QStringLiteral("QV_NAME.NA_DISPLAYNAME")) + QStringLiteral(" = ") +
                             upper(QStringLiteral("?")) + collate +
                             QStringLiteral(" AND NA_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE ") +
                             TQVDBContactIndexes::UpperCasedTerm(provider, TQVDBContactIndexes::KeepsUpperCasedCopies(con), QStringLiteral("AD_EMAIL")) +
                             QStringLiteral(" = ") + upper(QStringLiteral("?")) +
                             collate + QStringLiteral(") ORDER BY NA_KEY")))
        << find.lastError().text().toStdString();
    QSqlQuery insName(db), insAddress(db), insNote(db), insHistory(db), insPrimary(db);
    EXPECT_TRUE(insName.prepare(QStringLiteral(
        "INSERT INTO QV_NAME (NA_KEY, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
        "NA_REVISION_NUMBER, NA_ACTIVE, NA_CREATOR, NA_TIMESTAMP) VALUES (?, ?, ?, ?, 1, ?, 1, 1, ?, ?)")));
    EXPECT_TRUE(insAddress.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, "
                                                  "AD_RO, AD_CONTROL, AD_TIMESTAMP) VALUES (?, ?, 'Office', ?, 0, ?, ?)")));
    EXPECT_TRUE(insNote.prepare(
        QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL, NO_TIMESTAMP) VALUES (?, ?, 0, ?, ?)")));
    EXPECT_TRUE(insHistory.prepare(QStringLiteral(
        "INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, HI_CREATOR, HI_CONTROL, "
        "HI_TIMESTAMP) VALUES (?, ?, ?, 3, ?, 'Contact Creation', ?, ?, ?)")));
    EXPECT_TRUE(insPrimary.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, "
                                                  "PR_CONTROL, PR_TIMESTAMP) VALUES (?, ?, 101, ?, ?, ?)")));
    auto next = [&](const char *aTable, const char *aKey) { return maxKey(aTable, aKey) + 1; };
    int nameKey = next("QV_NAME", "NA_KEY"), addressKey = next("QV_ADDRESS", "AD_KEY"),
        noteKey = next("QV_NOTE", "NO_KEY"), historyKey = next("QV_HISTORY", "HI_KEY"),
        primaryKey = next("QV_PRIMARY", "PR_KEY");
    const QDateTime now = QDateTime::currentDateTime();
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rowCount(); ++r) {
      find.addBindValue(1);
      find.addBindValue(name(aPrefix, r));
      find.addBindValue(email(aPrefix, r));
      if (!find.exec()) {
        ADD_FAILURE() << find.lastError().text().toStdString();
        break;
      }
      const bool duplicate = find.next();
      find.finish();
      if (duplicate && aAction == QVImporter::TDupAction::caIgnore)
        continue;
      db.transaction();
      const QString n = name(aPrefix, r);
      insName.addBindValue(nameKey);
      insName.addBindValue(n);
      insName.addBindValue(n);
      insName.addBindValue(now);
      insName.addBindValue(QStringLiteral("bn-%1").arg(nameKey));
      insName.addBindValue(QStringLiteral("bench"));
      insName.addBindValue(now);
      insAddress.addBindValue(addressKey);
      insAddress.addBindValue(nameKey);
      insAddress.addBindValue(email(aPrefix, r));
      insAddress.addBindValue(QStringLiteral("ba-%1").arg(addressKey));
      insAddress.addBindValue(now);
      insNote.addBindValue(noteKey);
      insNote.addBindValue(QStringLiteral("\"bench\" created \"%1\".").arg(n));
      insNote.addBindValue(QStringLiteral("bo-%1").arg(noteKey));
      insNote.addBindValue(now);
      insHistory.addBindValue(historyKey);
      insHistory.addBindValue(nameKey);
      insHistory.addBindValue(noteKey);
      insHistory.addBindValue(now);
      insHistory.addBindValue(QStringLiteral("bench"));
      insHistory.addBindValue(QStringLiteral("bh-%1").arg(historyKey));
      insHistory.addBindValue(now);
      insPrimary.addBindValue(primaryKey);
      insPrimary.addBindValue(addressKey);
      insPrimary.addBindValue(nameKey);
      insPrimary.addBindValue(QStringLiteral("ba-%1").arg(addressKey));
      insPrimary.addBindValue(now);
      for (QSqlQuery *q : {&insName, &insAddress, &insNote, &insHistory, &insPrimary})
        if (!q->exec()) {
          ADD_FAILURE() << q->lastError().text().toStdString();
          db.rollback();
          return 0;
        }
      db.commit();
      ++nameKey, ++addressKey, ++noteKey, ++historyKey, ++primaryKey;
    }
    return double(t.nsecsElapsed()) / 1e9;
  }

};

TEST_P(BenchImportDuplicates, TheDuplicateHandlerAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  const struct
  {
    int Action;
    const char *Name;
    const char *Product;
    const char *Bare;
  } runs[] = {{QVImporter::TDupAction::caIgnore, "ignore", "PI", "BI"},
              {QVImporter::TDupAction::caCreateDuplicate, "create", "PC", "BC"}};
  const QStringList only = qEnvironmentVariable("QV_BENCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const auto &run : runs) {
    if (!only.isEmpty() && !only.contains(QLatin1String(run.Name)))
      continue;
    // Above every key the earlier runs gave.
    const int keyBase = std::max(maxKey("QV_NAME", "NA_KEY"), maxKey("QV_ADDRESS", "AD_KEY")) + 1;
    present(QString::fromLatin1(run.Product), keyBase);
    present(QString::fromLatin1(run.Bare), keyBase + rowCount());
    ASSERT_FALSE(HasFailure());
    const double bareS = bare(run.Action, QString::fromLatin1(run.Bare));
    int statements = 0;
    const double productS = product(run.Action, QString::fromLatin1(run.Product), statements);
    std::printf("  written product %s, bare %s; product statements per row %s\n",
                qPrintable(written(QString::fromLatin1(run.Product))), qPrintable(written(QString::fromLatin1(run.Bare))),
                qPrintable(QString::number(double(statements) / rowCount(), 'f', 1)));
    // Numbers without the locale's decimal comma, for scripts reading them.
    std::printf("importdup engine=%s action=%s rows=%d product_s=%s bare_s=%s ratio=%s\n",
                QVTestEngineName(GetParam()).c_str(), run.Name, rowCount(),
                qPrintable(QString::number(productS, 'f', 3)), qPrintable(QString::number(bareS, 'f', 3)),
                qPrintable(QString::number(bareS > 0 ? productS / bareS : 0.0, 'f', 2)));
    std::fflush(stdout);
  }
}

QV_INSTANTIATE_ENGINE_TEST(BenchImportDuplicates);

} // namespace
