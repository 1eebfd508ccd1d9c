// Rows of a CSV file through the import run (link tree, row builder,
// duplicate handler with e-mail and display name ticked, "Create Duplicate
// Contact"), against the same reader plus the duplicate SELECT prepared once
// and bare prepared INSERTs of the rows the run writes, one commit per
// contact on both sides, in the same run, on every engine. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Import$ -V
// QV_BENCH_ROWS sets the number of rows (100,000 when not set). Without
// QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "ImportDuplicateActions.h"
#include "ImportRun.h"
#include "ImportTableSource.h"
#include "MatchedFields.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVSQL.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

int rowCount()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_ROWS");
  return n > 0 ? n : 100000;
}

class BenchImport : public QVDatamodEngineTest
{
protected:
  QString writeCsv(const QString &aPrefix)
  {
    const QString path = fDir.filePath(aPrefix + QStringLiteral(".csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes = "First;Last;Street;City;Email\r\n";
    for (int r = 0; r < rowCount(); ++r)
      bytes += QStringLiteral("%1;Person %2;Main St %2;Oslo;%3.%2@example.test\r\n")
                   .arg(aPrefix)
                   .arg(r)
                   .arg(aPrefix.toLower())
                   .toUtf8();
    f.write(bytes);
    return path;
  }

  bool openCsv(TQVTableSource &aSource, const QString &aPath)
  {
    TQVDelimitedFormat format;
    format.Delimiter = QStringLiteral(";");
    return aSource.Open(jtText, aPath) && aSource.ApplyTextSettings(format);
  }

  int maxKey(const char *aTable, const char *aKey)
  {
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(QLatin1String(aKey), QLatin1String(aTable)));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }

  double product(const QString &aPath)
  {
    QElapsedTimer t;
    t.start();
    TQVTableSource source;
    EXPECT_TRUE(openCsv(source, aPath)) << source.LastError().toStdString();
    TQVLinkTree tree;
    tree.BuildFromDatabase(Module->DataFiller());
    tree.Init({QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Street"), QStringLiteral("City"),
               QStringLiteral("Email")});
    const QString a = tree.Labels().PersonAddresses();
    QString message;
    tree.Link(tree.NodeByPath({QStringLiteral("First Name")}), QStringLiteral("First"), message);
    tree.Link(tree.NodeByPath({QStringLiteral("Last Name")}), QStringLiteral("Last"), message);
    tree.Link(tree.NodeByPath({a, QStringLiteral("Office"), QStringLiteral("Address")}), QStringLiteral("Street"), message);
    tree.Link(tree.NodeByPath({a, QStringLiteral("Office"), QStringLiteral("City")}), QStringLiteral("City"), message);
    tree.Link(tree.NodeByPath({a, QStringLiteral("Office"), QStringLiteral("Email")}), QStringLiteral("Email"), message);
    TQVImportDupState state;
    QVImporter::TDupAction dup(state, Module.get());
    TQVImportRun run(Module->DataFiller(), dup, tree.Labels());
    TQVImportRunOptions options;
    options.Person.MailingAddress = QStringLiteral("Office");
    options.Person.Email = QStringLiteral("Office");
    const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
    EXPECT_EQ(result.Rows, rowCount());
    EXPECT_EQ(result.Failed, 0);
    return double(t.nsecsElapsed()) / 1e9;
  }

  double bare(const QString &aPath)
  {
    QElapsedTimer t;
    t.start();
    TQVTableSource source;
    EXPECT_TRUE(openCsv(source, aPath));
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
                             upper(QStringLiteral("AD_EMAIL")) + QStringLiteral(" = ") + upper(QStringLiteral("?")) +
                             collate + QStringLiteral(") ORDER BY NA_KEY")));
    QSqlQuery insName(db), insAddress(db), insNote(db), insHistory(db), insPrimary(db);
    EXPECT_TRUE(insName.prepare(QStringLiteral(
        "INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
        "NA_REVISION_NUMBER, NA_ACTIVE, NA_CREATOR, NA_TIMESTAMP) VALUES (?, ?, ?, ?, ?, 1, ?, 1, 1, ?, ?)")));
    EXPECT_TRUE(insAddress.prepare(QStringLiteral(
        "INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, AD_RO, AD_CONTROL, "
        "AD_TIMESTAMP) VALUES (?, ?, 'Office', ?, ?, ?, 0, ?, ?)")));
    EXPECT_TRUE(insNote.prepare(
        QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL, NO_TIMESTAMP) VALUES (?, ?, 0, ?, ?)")));
    EXPECT_TRUE(insHistory.prepare(QStringLiteral(
        "INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, HI_CREATOR, HI_CONTROL, "
        "HI_TIMESTAMP) VALUES (?, ?, ?, 3, ?, 'Contact Creation', ?, ?, ?)")));
    EXPECT_TRUE(insPrimary.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, "
                                                  "PR_CONTROL, PR_TIMESTAMP) VALUES (?, ?, ?, ?, ?, ?)")));
    auto next = [&](const char *aTable, const char *aKey) { return maxKey(aTable, aKey) + 1; };
    int nameKey = next("QV_NAME", "NA_KEY"), addressKey = next("QV_ADDRESS", "AD_KEY"),
        noteKey = next("QV_NOTE", "NO_KEY"), historyKey = next("QV_HISTORY", "HI_KEY"),
        primaryKey = next("QV_PRIMARY", "PR_KEY");
    const QDateTime now = QDateTime::currentDateTime();
    const int rows = source.GetContactNumber();
    source.StartFirst();
    for (int r = 0; r < rows; ++r, source.MoveNext()) {
      QString first, last, street, city, email;
      source.GetByIndex(1, first);
      source.GetByIndex(2, last);
      source.GetByIndex(3, street);
      source.GetByIndex(4, city);
      source.GetByIndex(5, email);
      const QString n = first.trimmed() + QLatin1Char(' ') + last.trimmed();
      find.addBindValue(1);
      find.addBindValue(n);
      find.addBindValue(email.trimmed());
      if (!find.exec()) {
        ADD_FAILURE() << find.lastError().text().toStdString();
        break;
      }
      find.next();
      find.finish();
      db.transaction();
      insName.addBindValue(nameKey);
      insName.addBindValue(first.trimmed());
      insName.addBindValue(last.trimmed());
      insName.addBindValue(n);
      insName.addBindValue(now);
      insName.addBindValue(QStringLiteral("bn-%1").arg(nameKey));
      insName.addBindValue(QStringLiteral("bench"));
      insName.addBindValue(now);
      insAddress.addBindValue(addressKey);
      insAddress.addBindValue(nameKey);
      insAddress.addBindValue(street.trimmed());
      insAddress.addBindValue(city.trimmed());
      insAddress.addBindValue(email.trimmed());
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
      bool ok = insName.exec() && insAddress.exec() && insNote.exec() && insHistory.exec();
      for (int type : {100, 101}) {
        insPrimary.addBindValue(primaryKey++);
        insPrimary.addBindValue(addressKey);
        insPrimary.addBindValue(type);
        insPrimary.addBindValue(nameKey);
        insPrimary.addBindValue(QStringLiteral("bp-%1").arg(primaryKey));
        insPrimary.addBindValue(now);
        ok = ok && insPrimary.exec();
      }
      if (!ok) {
        ADD_FAILURE() << "bare insert failed";
        db.rollback();
        return 0;
      }
      db.commit();
      ++nameKey, ++addressKey, ++noteKey, ++historyKey;
    }
    return double(t.nsecsElapsed()) / 1e9;
  }

  void indexes()
  {
    if (Module->DBConnection()->ProviderType() == ptMySQL)
      return;
    QVTestExec(NewCon(), {QStringLiteral("CREATE INDEX IX_BENCH_EMAIL_UP ON QV_ADDRESS (UPPER(AD_EMAIL))"),
                          QStringLiteral("CREATE INDEX IX_BENCH_NAME_UP ON QV_NAME (UPPER(NA_DISPLAYNAME))")});
  }

  QTemporaryDir fDir;
};

TEST_P(BenchImport, TheImportRunAgainstTheReaderAndBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  indexes();
  const QString bareFile = writeCsv(QStringLiteral("Bare"));
  const QString productFile = writeCsv(QStringLiteral("Product"));
  const double bareS = bare(bareFile);
  const double productS = product(productFile);
  // Numbers without the locale's decimal comma, for scripts reading them.
  std::printf("import_csv engine=%s rows=%d product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(GetParam()).c_str(),
              rowCount(), qPrintable(QString::number(productS, 'f', 3)), qPrintable(QString::number(bareS, 'f', 3)),
              qPrintable(QString::number(bareS > 0 ? productS / bareS : 0.0, 'f', 2)));
  std::fflush(stdout);
}

QV_INSTANTIATE_ENGINE_TEST(BenchImport);

} // namespace
