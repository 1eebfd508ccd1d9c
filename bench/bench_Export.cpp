// The contact CSV export against set-based reads of the same values, on
// every engine. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Export -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Workload: persons, each linked to a company, with two phones, an address
// with its e-mail and two property values; exported with their names, the
// primary phone, the primary address and both properties.
//   product  TQVContactCsvExport over every key
//   bare     per thousand keys one SELECT per part (names with company,
//            primary phone, primary address, properties), the same fields
//            joined with the same quoting and written the same way;
//            each side runs twice, in turns, and its faster run counts
// Prints one line per engine: export engine=E product_s= bare_s= ratio=

#include "BenchDatabase.h"
#include "QVDBDataFiller.h"
#include "QVExportRun.h"
#include "QVExportTemplateRdr.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = qgetenv(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

// 20,000 persons by default, so that the whole benchmark run keeps its time
// (most of it is filling the database); 100,000 with QV_BENCH_LARGE.
const int kPersons = envInt("QV_BENCH_PERSONS", qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 100000 : 20000);
const int kCompanies = std::max(1, kPersons / 100);
const QString kCrLf = QStringLiteral("\r\n");

bool exec(QSqlQuery &aQuery)
{
  if (aQuery.exec())
    return true;
  ADD_FAILURE() << aQuery.lastQuery().toStdString() << ": " << aQuery.lastError().text().toStdString();
  return false;
}

// Rows by prepared inserts in one transaction; keys counted in memory.
bool fill(TQVADOConnection &aCon)
{
  // The product's property set-up gives way to the benchmark's own.
  QVTestExec(aCon, {QStringLiteral("DELETE FROM QV_PTAB_PID"), QStringLiteral("DELETE FROM QV_PTAB"),
                    QStringLiteral("DELETE FROM QV_PID")});
  QSqlDatabase db = aCon.Database();
  db.transaction();
  QSqlQuery q(db);
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (1, 'Extra', 1, 't1')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Size', 1, 1, 'p1')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (2, 'Shoe', 1, 1, 'p2')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (1, 1, 1, 'q1')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (2, 1, 2, 'q2')")});
  q.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                           "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1)"));
  const QDateTime now = QDateTime::currentDateTime();
  const int total = kCompanies + kPersons;
  for (int k = 1; k <= total; ++k) {
    const bool company = k <= kCompanies;
    q.addBindValue(k);
    q.addBindValue(company ? QVariant() : QVariant(QStringLiteral("First%1").arg(k)));
    q.addBindValue(company ? QVariant() : QVariant(QStringLiteral("Last%1").arg(k)));
    q.addBindValue(company ? QStringLiteral("Company %1").arg(k) : QStringLiteral("Last%1, First%1").arg(k));
    q.addBindValue(now);
    q.addBindValue(company ? 2 : 1);
    q.addBindValue(QStringLiteral("N%1").arg(k));
    if (!exec(q))
      return false;
  }
  QSqlQuery link(db), phone(db), addr(db), prim(db), pdata(db);
  link.prepare(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (?, ?, ?)"));
  phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                               "PH_CONTROL) VALUES (?, ?, ?, ?, '030', 0, ?)"));
  addr.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_ZIP, "
                              "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (?, ?, 'Home', ?, 'Berlin', '10115', ?, 0, ?)"));
  prim.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                              "(?, ?, ?, ?, ?)"));
  pdata.prepare(QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES "
                               "(?, ?, ?, ?, ?)"));
  int primKey = 0;
  for (int k = kCompanies + 1; k <= total; ++k) {
    const int p = k - kCompanies;
    link.addBindValue(p);
    link.addBindValue(1 + p % kCompanies);
    link.addBindValue(k);
    for (int j = 0; j < 2; ++j) {
      phone.addBindValue(2 * p + j);
      phone.addBindValue(k);
      phone.addBindValue(j ? QStringLiteral("Cell") : QStringLiteral("Office"));
      phone.addBindValue(QStringLiteral("555-%1").arg(2 * p + j));
      phone.addBindValue(QStringLiteral("P%1").arg(2 * p + j));
      if (!exec(phone))
        return false;
      pdata.addBindValue(2 * p + j);
      pdata.addBindValue(j + 1);
      pdata.addBindValue(k);
      pdata.addBindValue(j ? QStringLiteral("-12.5") : QStringLiteral("Large, wide"));
      pdata.addBindValue(QStringLiteral("D%1").arg(2 * p + j));
      if (!exec(pdata))
        return false;
    }
    addr.addBindValue(p);
    addr.addBindValue(k);
    addr.addBindValue(QStringLiteral("Street %1\r\nBack house").arg(p));
    addr.addBindValue(QStringLiteral("p%1@example.org").arg(p));
    addr.addBindValue(QStringLiteral("A%1").arg(p));
    if (!exec(link) || !exec(addr))
      return false;
    for (const auto &[target, type] : {std::pair{2 * p, 200}, std::pair{p, 100}, std::pair{p, 101}}) {
      prim.addBindValue(++primKey);
      prim.addBindValue(k);
      prim.addBindValue(target);
      prim.addBindValue(type);
      prim.addBindValue(QStringLiteral("R%1").arg(primKey));
      if (!exec(prim))
        return false;
    }
  }
  return db.commit();
}

// The same values by one SELECT per part for each thousand keys.
bool bareExport(TQVADOConnection &aCon, const QStringList &aKeys, const QStringList &aHeader, const QString &aPath)
{
  QString text = QVCsv::MinimalLine(aHeader) + kCrLf;
  QSqlDatabase db = aCon.Database();
  for (qsizetype from = 0; from < aKeys.size(); from += 1000) {
    const QString in = aKeys.mid(from, 1000).join(QLatin1Char(','));
    QHash<int, QStringList> names, phones, addrs, props;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT N.NA_KEY, N.NA_SALUTATION, N.NA_FNAME, N.NA_LNAME, N.NA_GENERATION, "
                               "N.NA_DISPLAYNAME, N.NA_GENDER, C.NA_DISPLAYNAME FROM QV_NAME N LEFT JOIN QV_NAME_LINK ON "
                               "NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = NL_NA_KEY WHERE N.NA_KEY IN (") +
                in + QLatin1Char(')')))
      return false;
    while (q.next())
      names[q.value(0).toInt()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                                   q.value(7).toString()};
    if (!q.exec(QStringLiteral("SELECT PR_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION "
                               "FROM QV_PRIMARY, QV_PHONE WHERE PR_TYPE = 200 AND PH_KEY = PR_AD_PH_KEY AND PR_NA_KEY IN (") +
                in + QLatin1Char(')')))
      return false;
    while (q.next())
      phones[q.value(0).toInt()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                    q.value(4).toString(), q.value(5).toString()};
    if (!q.exec(QStringLiteral("SELECT PR_NA_KEY, PR_TYPE, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_EMAIL "
                               "FROM QV_PRIMARY, QV_ADDRESS WHERE PR_TYPE IN (100, 101) AND AD_KEY = PR_AD_PH_KEY AND "
                               "PR_NA_KEY IN (") +
                in + QStringLiteral(") ORDER BY PR_NA_KEY, PR_TYPE")))
      return false;
    while (q.next()) {
      QStringList &a = addrs[q.value(0).toInt()];
      if (q.value(1).toInt() == 100)
        a = QStringList{q.value(2).toString()} + QVCsv::StreetColumns(q.value(3).toString(), 1) +
            QStringList{q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
      else
        a << q.value(2).toString() << q.value(7).toString();
    }
    if (!q.exec(QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY, PD_VARCHAR FROM QV_PDATA WHERE PD_PI_KEY IN (1, 2) AND "
                               "PD_NA_KEY IN (") +
                in + QStringLiteral(") ORDER BY PD_NA_KEY, PD_PI_KEY")))
      return false;
    while (q.next())
      props[q.value(0).toInt()] << q.value(2).toString();
    for (const QString &key : aKeys.mid(from, 1000)) {
      const int k = key.toInt();
      const QStringList n = names.value(k);
      QStringList v{n.value(0), n.value(1), n.value(2), n.value(3), n.value(4), n.value(5), n.value(6)};
      v << phones.value(k) << addrs.value(k) << props.value(k);
      text += QVCsv::MinimalLine(v) + kCrLf;
    }
  }
  QString error;
  return QVCsv::SaveFile(aPath, QVCsv::EncodeFile(text), error);
}

struct Figures
{
  double Product = 0, Bare = 0;
};

Figures measure(QVTestEngine aEngine)
{
  Figures f;
  auto con = QVBench::ProductDatabase(aEngine);
  if (!con || !fill(*con))
    return f;
  QStringList keys;
  for (int k = kCompanies + 1; k <= kCompanies + kPersons; ++k)
    keys << QString::number(k);
  QTemporaryDir dir;
  TDblStrList pairs, none;
  pairs.Add(QStringLiteral("1"), QStringLiteral("1"));
  pairs.Add(QStringLiteral("1"), QStringLiteral("2"));
  TQVExportTemplateRdr t(dir.filePath(QStringLiteral("TempIni.ini")), &none, &none, &pairs);
  t.SetFName(true);
  t.SetLName(true);
  TQVDBDataFiller filler(QStringLiteral("bench"), false);
  filler.SetDBConnection(con.get());
  TQVContactCsvExport run(filler, t, pairs, none);

  // Each side twice, in turns, the faster of its two runs counting: on a
  // shared machine one run of either can fall into a busy moment.
  QElapsedTimer timer;
  for (int round = 0; round < 2; ++round) {
    timer.start();
    const TQVExportResult result = run.Run(keys, dir.filePath(QStringLiteral("product.csv")), nullptr);
    const double product = timer.nsecsElapsed() / 1e9;
    EXPECT_TRUE(result.Written) << result.Error.toStdString();
    EXPECT_EQ(result.Lines, kPersons);

    timer.restart();
    EXPECT_TRUE(bareExport(*con, keys, run.HeaderFields(), dir.filePath(QStringLiteral("bare.csv"))));
    const double bare = timer.nsecsElapsed() / 1e9;
    f.Product = round == 0 ? product : std::min(f.Product, product);
    f.Bare = round == 0 ? bare : std::min(f.Bare, bare);
  }
  return f;
}

TEST(BenchExport, ContactsAgainstSetBasedReads)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : QVAllTestEngines()) {
    const Figures f = measure(engine);
    // Figures without the desktop's decimal comma, for the scripts that
    // read them.
    auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
    std::printf("export engine=%s product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(engine).c_str(),
                num(f.Product).c_str(), num(f.Bare).c_str(), num(f.Bare > 0 ? f.Product / f.Bare : 0.0).c_str());
    std::fflush(stdout);
  }
}

} // namespace
