// The repair of missing primaries against bare prepared statements that
// make the same tests and inserts through the same driver and connection,
// on every engine. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_VerifyPrimInfo -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// The database: companies with nine persons each (QV_BENCH_VERIFY_CONTACTS
// contacts, 10,000 by default so that the whole benchmark run stays within
// its time, 100,000 with QV_BENCH_LARGE). Two thirds of the contacts have an
// address (postal data and an e-mail), a phone and their three primaries;
// of the third without primaries half have rows of their own and half have
// none, so they take their company's. Each side starts from the same rows
// and must leave the same number of QV_PRIMARY rows.

#include "QVContactManager.h"
#include "QVDBManager.h"
#include "QVTestEngines.h"
#include "VerifyPrimInfo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <cstdlib>

namespace {

int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = qgetenv(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

const int kContacts = envInt("QV_BENCH_VERIFY_CONTACTS", qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 100000 : 10000);

bool exec(QSqlQuery &aQuery)
{
  if (aQuery.exec())
    return true;
  ADD_FAILURE() << aQuery.lastQuery().toStdString() << ": " << aQuery.lastError().text().toStdString();
  return false;
}

// Lays down the contacts; the keys of the primaries the fill wrote end at
// the returned key.
int fill(TQVADOConnection &aCon)
{
  QSqlDatabase db = aCon.Database();
  aCon.BeginTrans();
  QSqlQuery name(db), link(db), address(db), phone(db), primary(db);
  name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                              "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, '2026-01-15 10:00:00', ?, "
                              "?, 0, 1)"));
  link.prepare(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (?, "
                              "?, ?, ?)"));
  address.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                 "AD_RO, AD_CONTROL) VALUES (?, ?, 'Office', '1 Main St', 'x@example.com', 0, ?)"));
  phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                               "PH_CONTROL) VALUES (?, ?, 'Office', '555-0100', 0, ?)"));
  primary.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL) "
                                 "VALUES (?, ?, ?, ?, ?)"));
  // Keys above those of the rows a new database starts with.
  constexpr int kBase = 1000000;
  int prKey = kBase;
  int company = 0;
  for (int key = kBase + 1; key <= kBase + kContacts; ++key) {
    const bool isCompany = (key - kBase - 1) % 10 == 0;
    if (isCompany)
      company = key;
    const QString ctl = QStringLiteral("ctl-%1").arg(key);
    name.addBindValue(key);
    name.addBindValue(QStringLiteral("Contact %1").arg(key));
    name.addBindValue(isCompany ? 2 : 1);
    name.addBindValue(ctl);
    exec(name);
    if (!isCompany) {
      link.addBindValue(key);
      link.addBindValue(company);
      link.addBindValue(key);
      link.addBindValue(ctl);
      exec(link);
    }
    const bool lacks = key % 3 == 0;
    const bool ownRows = isCompany || !lacks || key % 2 == 0;
    if (ownRows) {
      address.addBindValue(key);
      address.addBindValue(key);
      address.addBindValue(QStringLiteral("ad-%1").arg(key));
      exec(address);
      phone.addBindValue(key);
      phone.addBindValue(key);
      phone.addBindValue(QStringLiteral("ph-%1").arg(key));
      exec(phone);
    }
    if (!lacks)
      for (int type : {100, 101, 200}) {
        primary.addBindValue(++prKey);
        primary.addBindValue(key);
        primary.addBindValue(type);
        primary.addBindValue(key);
        primary.addBindValue(QStringLiteral("pr-%1").arg(prKey));
        exec(primary);
      }
  }
  aCon.CommitTrans();
  return prKey;
}

int primaries(TQVADOConnection &aCon)
{
  QSqlQuery q(aCon.Database());
  return q.exec(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY")) && q.next() ? q.value(0).toInt() : -1;
}

void reset(TQVADOConnection &aCon, int aLastFilledKey)
{
  QSqlQuery q(aCon.Database());
  q.exec(QStringLiteral("DELETE FROM QV_PRIMARY WHERE PR_KEY > %1").arg(aLastFilledKey));
}

// The same repair, written straight on prepared statements.
void bareRepair(TQVADOConnection &aCon)
{
  QSqlDatabase db = aCon.Database();
  QSqlQuery contacts(db), hasPrimary(db), postal(db), email(db), phoneRow(db), adControl(db), phControl(db),
      maxKey(db), insert(db);
  hasPrimary.prepare(QStringLiteral("select PR_AD_PH_KEY from QV_PRIMARY where PR_NA_KEY = ? and PR_TYPE = ?"));
  postal.prepare(QStringLiteral("select AD_KEY from QV_ADDRESS where AD_NA_KEY = ? and (AD_ADDR <> '' or AD_CITY <> "
                                "'' or AD_STATE <> '' or AD_ZIP <> '' or AD_COUNTRY <> '') order by AD_KEY"));
  email.prepare(QStringLiteral("select AD_KEY from QV_ADDRESS where AD_NA_KEY = ? and AD_EMAIL <> '' order by AD_KEY"));
  phoneRow.prepare(QStringLiteral("select PH_KEY from QV_PHONE where PH_NA_KEY = ? order by PH_KEY"));
  adControl.prepare(QStringLiteral("select AD_CONTROL from QV_ADDRESS where AD_KEY = ?"));
  phControl.prepare(QStringLiteral("select PH_CONTROL from QV_PHONE where PH_KEY = ?"));
  maxKey.prepare(QStringLiteral("Select MAX(PR_KEY) as ID from QV_PRIMARY"));
  insert.prepare(QStringLiteral("insert into QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL, "
                                "PR_TIMESTAMP) Values (?, ?, ?, ?, ?, ") +
                 SQLCurrentTimestamp(aCon.ProviderType()) + QStringLiteral(")"));
  auto first = [](QSqlQuery &aQuery, int &aKey) {
    if (!exec(aQuery) || !aQuery.next())
      return false;
    aKey = aQuery.value(0).toInt();
    aQuery.finish();
    return true;
  };
  auto primaryOf = [&](int aNAKey, int aType, int &aKey) {
    hasPrimary.addBindValue(aNAKey);
    hasPrimary.addBindValue(aType);
    return first(hasPrimary, aKey);
  };
  for (int type : {2, 1}) {
    contacts.setForwardOnly(true);
    contacts.exec(QStringLiteral("select CO_KEY, CO_OR_KEY from QV_CONTACT where CO_CONTYPE = %1").arg(type));
    std::vector<std::pair<int, int>> keys;
    while (contacts.next())
      keys.emplace_back(contacts.value(0).toInt(), contacts.value(1).isNull() ? 0 : contacts.value(1).toInt());
    contacts.finish();
    for (const auto &[na, org] : keys)
      for (auto [primType, candidate] : {std::pair<int, QSqlQuery *>{100, &postal}, {101, &email}, {200, &phoneRow}}) {
        int key = 0;
        if (primaryOf(na, primType, key))
          continue;
        candidate->addBindValue(na);
        if (!first(*candidate, key) && !(org > 0 && org != na && primaryOf(org, primType, key)))
          continue;
        QSqlQuery &control = primType == 200 ? phControl : adControl;
        control.addBindValue(key);
        QString guid;
        if (exec(control) && control.next())
          guid = control.value(0).toString();
        control.finish();
        int prKey = 0;
        first(maxKey, prKey);
        insert.addBindValue(prKey + 1);
        insert.addBindValue(key);
        insert.addBindValue(primType);
        insert.addBindValue(na);
        insert.addBindValue(guid);
        exec(insert);
      }
  }
}

struct Figures
{
  double Product = 0, Bare = 0;
  int ProductRows = -1, BareRows = -1, Failed = -1;
};

Figures measure(QVTestEngine aEngine)
{
  Figures f;
  const QVTestDatabase database = QVTestNewDatabase(aEngine);
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(database);
  if (!con || !con->Connected())
    return f;
  {
    TQVDBManager manager(con.get(), nullptr, nullptr, QStringLiteral("bench_DBCreate.vzl"),
                         QStringLiteral("QVDBCreate.txt"));
    const QString error = manager.CreateNewDB(true, QStringLiteral("Bench"), QString(), false);
    if (!error.isEmpty()) {
      ADD_FAILURE() << error.toStdString();
      return f;
    }
  }
  const int filled = fill(*con);

  QElapsedTimer t;
  t.start();
  bareRepair(*con);
  f.Bare = double(t.nsecsElapsed()) / 1e9;
  f.BareRows = primaries(*con);
  reset(*con, filled);

  TQVVerifyPrimInfo repair(con.get());
  t.restart();
  repair.Run();
  f.Product = double(t.nsecsElapsed()) / 1e9;
  f.ProductRows = primaries(*con);
  f.Failed = repair.Failed();
  return f;
}

} // namespace

TEST(BenchVerifyPrimInfo, RepairAgainstBarePreparedStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : QVAllTestEngines()) {
    const Figures f = measure(engine);
    EXPECT_EQ(f.ProductRows, f.BareRows) << QVTestEngineName(engine);
    EXPECT_EQ(f.Failed, 0) << QVTestEngineName(engine);
    // Figures without the desktop's decimal comma, for scripts that read them.
    auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
    std::printf("verifyprim engine=%s contacts=%d product_s=%s bare_s=%s ratio=%s primary_rows=%d\n",
                QVTestEngineName(engine).c_str(), kContacts, num(f.Product).c_str(), num(f.Bare).c_str(),
                num(f.Bare > 0 ? f.Product / f.Bare : 0.0).c_str(), f.ProductRows);
    std::fflush(stdout);
  }
}
