// Rows of a CSV file and of an .xlsx workbook through the import run (link tree, row builder,
// duplicate handler with e-mail and display name ticked, "Create Duplicate
// Contact"), against the same reader plus the duplicate SELECT prepared once
// and bare prepared INSERTs of the rows the run writes, all of them in one
// transaction (the run writes a batch of rows to a transaction), in the
// same run, on every engine. Each side writes to a database of its own,
// made the same way and holding as many rows when its side starts. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Import$ -V
// QV_BENCH_ROWS sets the number of rows (20,000 when not set, 100,000 with
// QV_BENCH_LARGE);
// QV_BENCH_CASES=import_csv or =import_xlsx runs only that kind (so that
// the two can run side by side, each on its own servers). The two sides
// run in turns, QV_BENCH_TURNS of them (2 when not set), the side that
// goes first alternating. The run keeps its checkpoints in a settings file
// of its own, as the wizard keeps them in the user's. QV_BENCH_EXISTING
// puts that many contacts into both databases first (0 when not set; the
// import into a full database is QV_BENCH_EXISTING=1000000). Without
// QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "ImportDuplicateActions.h"
#include "ImportRun.h"
#include "ImportTableSource.h"
#include "MatchedFields.h"
#include "QVDBContactIndexes.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridIndex.h"
#include "QVDatamodTestSupport.h"
#include "QVItem.h"
#include "QVSQL.h"
#include "QVTestSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

int rowCount()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_ROWS");
  // 20,000 by default, so that the whole benchmark run stays within its
  // time; 100,000 with QV_BENCH_LARGE.
  return n > 0 ? n : qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 100000 : 20000;
}

int turnCount()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_TURNS");
  return n > 0 ? n : 2;
}

int existingCount()
{
  return qMax(0, qEnvironmentVariableIntValue("QV_BENCH_EXISTING"));
}

// Contacts already in the database, under keys far above those a run
// gives, so that neither side meets them as taken keys. Each has an office
// address with its e-mail, as a team's contacts have: with names alone the
// statistics taken at the end said the address table held one row, and on
// SQLite both sides then read every address for every row's duplicate
// look-up instead of the e-mail index (a run that grew with the square of
// its rows).
void fillExisting(TQVADOConnection &aCon, int aCount)
{
  const TADOProviderType provider = aCon.ProviderType();
  if (provider == ptMySQL)
    QVTestExec(aCon, {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
  else if (provider == ptPostgreSQL)
    QVTestExec(aCon, {QStringLiteral("SET statement_timeout = 0")});
  const QString name = TQVDBDataFiller::SQLConcat(provider, {QStringLiteral("'Existing '"), QStringLiteral("n")});
  constexpr int kBase = 50000000;
  constexpr int kSlice = 50000;
  for (int from = 0; from < aCount; from += kSlice)
    QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                                     "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) SELECT "
                                     "n, 'Existing', ") +
                          TQVDBDataFiller::SQLConcat(provider, {QStringLiteral("'Person '"), QStringLiteral("n")}) +
                          QStringLiteral(", ") + name +
                          QStringLiteral(", '2026-01-01 00:00:00', 1, 'e', 0, 1 FROM (WITH RECURSIVE s(n) AS "
                                         "(SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) q")
                              .arg(kBase + from + 1)
                              .arg(kBase + qMin(from + kSlice, aCount))});
  const QString mail = TQVDBDataFiller::SQLConcat(provider, {QStringLiteral("'existing.'"), QStringLiteral("NA_KEY"),
                                                             QStringLiteral("'@example.com'")});
  for (int from = 0; from < aCount; from += kSlice)
    QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                                     "AD_EMAIL, AD_RO, AD_CONTROL) SELECT NA_KEY, NA_KEY, 'Office', 'Elm 1', "
                                     "'Springfield', ") +
                          mail +
                          QStringLiteral(", 0, 'a' FROM QV_NAME WHERE NA_KEY > %1 AND NA_KEY <= %2")
                              .arg(kBase + from)
                              .arg(kBase + qMin(from + kSlice, aCount))});
  aCon.UpdateStatistics();
  QVTestExec(aCon, {provider == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME, QV_ADDRESS") : QStringLiteral("ANALYZE")});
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

  // The same rows as a workbook of one sheet, "People", written part by
  // part (inline texts, as a program that writes workbooks may).
  QString writeXlsx(const QString &aPrefix)
  {
    const QString path = fDir.filePath(aPrefix + QStringLiteral(".xlsx"));
    const QString script = QStringLiteral(R"(
import sys, zipfile
from xml.sax.saxutils import escape
path, prefix, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
def row(r, cells):
    return '<row r="%d">' % r + ''.join('<c r="%s%d" t="inlineStr"><is><t>%s</t></is></c>' % ("ABCDE"[i], r, escape(v))
                                        for i, v in enumerate(cells)) + '</row>'
out = [row(1, ["First", "Last", "Street", "City", "Email"])]
for r in range(rows):
    out.append(row(r + 2, [prefix, "Person %d" % r, "Main St %d" % r, "Oslo", "%s.%d@example.test" % (prefix.lower(), r)]))
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook ' + ns + ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="People" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", '<?xml version="1.0" encoding="UTF-8"?><worksheet ' + ns + '><sheetData>' + ''.join(out) + '</sheetData></worksheet>')
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, aPrefix, QString::number(rowCount())});
    EXPECT_TRUE(python.waitForFinished(600000)) << "python3 did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
  }

  bool openSource(TQVTableSource &aSource, const QString &aPath)
  {
    if (aPath.endsWith(QLatin1String(".xlsx")))
      return aSource.Open(jtExcel2007, aPath) && aSource.OpenSourceTable(QStringLiteral("People"));
    TQVDelimitedFormat format;
    format.Delimiter = QStringLiteral(";");
    return aSource.Open(jtText, aPath) && aSource.ApplyTextSettings(format);
  }

  int maxKey(TQVADOConnection &aCon, const char *aTable, const char *aKey)
  {
    auto a = aCon.ExecuteSQL(
        QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(QLatin1String(aKey), QLatin1String(aTable)));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }

  double product(const QString &aPath)
  {
    QElapsedTimer t;
    t.start();
    TQVTableSource source;
    EXPECT_TRUE(openSource(source, aPath)) << source.LastError().toStdString();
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
    // The wizard's checkpoints, in the run's own settings file.
    TQVImportResumeStore resume(aPath + QStringLiteral("||") + Module->DBConnection()->DatabaseName());
    run.SetCheckpoints(&resume);
    const TQVImportRunResult result = run.RunImport(source, tree.GetMatchedFields(), options, nullptr);
    EXPECT_EQ(result.Rows, rowCount());
    EXPECT_EQ(result.Failed, 0);
    return double(t.nsecsElapsed()) / 1e9;
  }

  double bare(TQVADOConnection *con, const QString &aPath)
  {
    QElapsedTimer t;
    t.start();
    TQVTableSource source;
    EXPECT_TRUE(openSource(source, aPath));
    QSqlDatabase db = con->Database();
    const TADOProviderType provider = con->ProviderType();
    // Statistics of the rows there now, as the product's run leaves them
    // after each import: without them the server plans the lookups for an
    // empty table.
    if (provider == ptPostgreSQL)
      QVTestExec(*con, {QStringLiteral("ANALYZE")});
    const QString collate = TQVSQL::ExactCollate(provider);
    auto upper = [&](const QString &aText) { return TQVSQL::UpperText(provider, aText); };
    // On the servers the name is found through the grid's index on it, in
    // that index's collation, as the run's look-up finds it; the plain
    // comparison alone reads every contact of the type for each row, which
    // makes the floor, not the product, grow with the rows written.
    const bool throughIndex = provider == ptPostgreSQL || provider == ptMySQL;
    const QString indexedName = throughIndex ? QVGridIndex::IndexedSortTerm(provider) + QStringLiteral(" = ") +
                                                   upper(QStringLiteral("?")) + QStringLiteral(" AND ")
                                             : QString();
    QSqlQuery find(db);
    EXPECT_TRUE(find.prepare(QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE QV_NAME.NA_CONTYPE = ? AND ") +
                             indexedName +
                             upper(QStringLiteral("QV_NAME.NA_DISPLAYNAME")) + QStringLiteral(" = ") +
                             upper(QStringLiteral("?")) + collate +
                             QStringLiteral(" AND NA_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE ") +
                             TQVDBContactIndexes::UpperCasedTerm(provider, TQVDBContactIndexes::KeepsUpperCasedCopies(con), QStringLiteral("AD_EMAIL")) +
                             QStringLiteral(" = ") + upper(QStringLiteral("?")) +
                             collate + QStringLiteral(") ORDER BY NA_KEY")));
    // The rows as the run writes them: every column it writes, its empty
    // texts, its controls (made the way the run makes them, so that the
    // control indexes take them in the same order) and its moments as
    // the text it stores.
    QSqlQuery insName(db), insAddress(db), insNote(db), insHistory(db), insPrimary(db);
    EXPECT_TRUE(insName.prepare(QStringLiteral(
        "INSERT INTO QV_NAME (NA_KEY, NA_SALUTATION, NA_TITLE, NA_ACTIVE, NA_FNAME, NA_LNAME, NA_MNAME, NA_GENERATION, "
        "NA_DISPLAYNAME, NA_GENDER, NA_CREATION_DATE, NA_CREATOR, NA_COMMENTS, NA_CONTYPE, NA_CONTROL, "
        "NA_REVISION_NUMBER, NA_TIMESTAMP) VALUES (?, '', '', 1, ?, ?, '', '', ?, '', ?, ?, '', 1, ?, 1, ?)")));
    EXPECT_TRUE(insAddress.prepare(QStringLiteral(
        "INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, "
        "AD_URL, AD_EMAIL, AD_RO, AD_CONTROL, AD_TIMESTAMP) VALUES (?, ?, 'Office', ?, ?, '', '', '', '', ?, 0, ?, ?)")));
    EXPECT_TRUE(insNote.prepare(QStringLiteral(
        "INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL, NO_TIMESTAMP) VALUES (?, ?, 0, 0, ?, ?)")));
    EXPECT_TRUE(insHistory.prepare(QStringLiteral(
        "INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, HI_CREATOR, HI_MSGINFO, "
        "HI_CONTROL, HI_TIMESTAMP) VALUES (?, ?, ?, 3, ?, 'Contact Creation', ?, '', ?, ?)")));
    EXPECT_TRUE(insPrimary.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, "
                                                  "PR_CONTROL, PR_TIMESTAMP) VALUES (?, ?, ?, ?, ?, ?)")));
    auto next = [&](const char *aTable, const char *aKey) { return maxKey(*con, aTable, aKey) + 1; };
    int nameKey = next("QV_NAME", "NA_KEY"), addressKey = next("QV_ADDRESS", "AD_KEY"),
        noteKey = next("QV_NOTE", "NO_KEY"), historyKey = next("QV_HISTORY", "HI_KEY"),
        primaryKey = next("QV_PRIMARY", "PR_KEY");
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int rows = source.GetContactNumber();
    source.StartFirst();
    db.transaction();
    // PostgreSQL keeps the plans of the foreign-key checks made on the
    // first rows for the session; in one transaction no statistics of the
    // server's own come to replace them, so each check would read all of
    // a table. Statistics are taken inside the transaction (they count its
    // own rows) at each doubling, as the run takes them between batches.
    int analysedAt = 1000;
    for (int r = 0; r < rows; ++r, source.MoveNext()) {
      if (provider == ptPostgreSQL && r == analysedAt) {
        QVTestExec(*con, {QStringLiteral("ANALYZE QV_NAME, QV_ADDRESS, QV_NOTE")});
        analysedAt *= 2;
      }
      QString first, last, street, city, email;
      source.GetByIndex(1, first);
      source.GetByIndex(2, last);
      source.GetByIndex(3, street);
      source.GetByIndex(4, city);
      source.GetByIndex(5, email);
      const QString n = first.trimmed() + QLatin1Char(' ') + last.trimmed();
      find.addBindValue(1);
      if (throughIndex)
        find.addBindValue(n);
      find.addBindValue(n);
      find.addBindValue(email.trimmed());
      if (!find.exec()) {
        ADD_FAILURE() << find.lastError().text().toStdString();
        break;
      }
      find.next();
      find.finish();
      insName.addBindValue(nameKey);
      insName.addBindValue(first.trimmed());
      insName.addBindValue(last.trimmed());
      insName.addBindValue(n);
      insName.addBindValue(now);
      insName.addBindValue(QStringLiteral("bench"));
      insName.addBindValue(TQVGUID::GenerateControl());
      insName.addBindValue(now);
      insNote.addBindValue(noteKey);
      insNote.addBindValue(QStringLiteral("\"bench\" created \"%1\".").arg(n));
      insNote.addBindValue(TQVGUID::GenerateControl());
      insNote.addBindValue(now);
      insHistory.addBindValue(historyKey);
      insHistory.addBindValue(nameKey);
      insHistory.addBindValue(noteKey);
      insHistory.addBindValue(now);
      insHistory.addBindValue(QStringLiteral("bench"));
      insHistory.addBindValue(TQVGUID::GenerateControl());
      insHistory.addBindValue(now);
      insAddress.addBindValue(addressKey);
      insAddress.addBindValue(nameKey);
      insAddress.addBindValue(street.trimmed());
      insAddress.addBindValue(city.trimmed());
      insAddress.addBindValue(email.trimmed());
      insAddress.addBindValue(TQVGUID::GenerateControl());
      insAddress.addBindValue(now);
      bool ok = insName.exec() && insNote.exec() && insHistory.exec() && insAddress.exec();
      for (int type : {100, 101}) {
        insPrimary.addBindValue(primaryKey++);
        insPrimary.addBindValue(nameKey);
        insPrimary.addBindValue(addressKey);
        insPrimary.addBindValue(type);
        insPrimary.addBindValue(TQVGUID::GenerateControl());
        insPrimary.addBindValue(now);
        ok = ok && insPrimary.exec();
      }
      if (!ok) {
        ADD_FAILURE() << "bare insert failed";
        db.rollback();
        return 0;
      }
      ++nameKey, ++addressKey, ++noteKey, ++historyKey;
    }
    if (!db.commit())
      ADD_FAILURE() << db.lastError().text().toStdString();
    return double(t.nsecsElapsed()) / 1e9;
  }


  QTemporaryDir fDir;
};

TEST_P(BenchImport, TheImportRunAgainstTheReaderAndBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  ASSERT_EQ(open(), QString());
  TQVTestOwnSettings settings;
  ASSERT_TRUE(settings.Use());
  // The bare side writes to a database of its own, made and opened the
  // same way, so that each side writes into tables and indexes that hold
  // as many rows as the other's: on one database the side that runs second
  // would find twice the rows in every index it writes to.
  const QVTestDatabase bareDB = QVTestNewCreatedDatabase(GetParam(), QStringLiteral("Sales"));
  ASSERT_FALSE(bareDB.Server.isEmpty());
  TQVDatamod bareModule;
  bareModule.SetUI(&UI);
  bareModule.SetDirectorySettings(&Settings);
  ASSERT_EQ(bareModule.ConnectToDatabase(TQVDatamod::ProviderTypeToString(bareDB.Provider), bareDB.Server,
                                         bareDB.UserName, bareDB.Password, bareDB.DBName, false),
            QString());
  const int existing = existingCount();
  if (existing > 0) {
    fillExisting(*Module->DBConnection(), existing);
    fillExisting(*bareModule.DBConnection(), existing);
  }
  // Each kind on rows of its own, so that neither side finds the other's
  // contacts as duplicates.
  const struct
  {
    const char *Name;
    bool Workbook;
  } kinds[] = {{"import_csv", false}, {"import_xlsx", true}};
  const QStringList only = qEnvironmentVariable("QV_BENCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const auto &kind : kinds) {
    if (!only.isEmpty() && !only.contains(QLatin1String(kind.Name)))
      continue;
    for (int turn = 0; turn < turnCount(); ++turn) {
      const QString tag = QString::fromLatin1(kind.Workbook ? "X" : "C") + QString::number(turn);
      const QString bareFile =
          kind.Workbook ? writeXlsx(QStringLiteral("Bare") + tag) : writeCsv(QStringLiteral("Bare") + tag);
      const QString productFile =
          kind.Workbook ? writeXlsx(QStringLiteral("Product") + tag) : writeCsv(QStringLiteral("Product") + tag);
      ASSERT_FALSE(HasFailure());
      // The side that goes first alternates, so that neither always meets
      // the machine as the other left it.
      double bareS = 0, productS = 0;
      if (turn % 2 == 0) {
        bareS = bare(bareModule.DBConnection(), bareFile);
        productS = product(productFile);
      } else {
        productS = product(productFile);
        bareS = bare(bareModule.DBConnection(), bareFile);
      }
      // Numbers without the locale's decimal comma, for scripts reading them.
      std::printf("%s engine=%s rows=%d existing=%d resume=1 turn=%d first=%s product_s=%s bare_s=%s ratio=%s\n",
                  kind.Name, QVTestEngineName(GetParam()).c_str(), rowCount(), existing, turn,
                  turn % 2 == 0 ? "bare" : "product", qPrintable(QString::number(productS, 'f', 3)),
                  qPrintable(QString::number(bareS, 'f', 3)),
                  qPrintable(QString::number(bareS > 0 ? productS / bareS : 0.0, 'f', 2)));
      std::fflush(stdout);
    }
  }
}

QV_INSTANTIATE_ENGINE_TEST(BenchImport);

} // namespace
