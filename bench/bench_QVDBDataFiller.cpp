// Saving and loading whole contacts through the data filler against bare
// statements through the same driver, on every engine. Run by hand (see the
// README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_QVDBDataFiller -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Workloads, each on one database per engine and size made by the product's
// own creation (its indexes, nothing added here), already holding 10,000
// contacts, and 100,000 (1,000,000 with QV_BENCH_LARGE=1) in the same run;
// every workload's own rows go again before the next one:
//   product  SaveItem of new persons (name, two phones, an address, an
//            e-mail address, and the creation note's entry and text: 7 rows)
//   W1       the same rows by bare prepared INSERTs in one transaction,
//            with keys counted in memory
//   W2       the design's statements done well: per contact one
//            transaction, each key by SELECT MAX+1, literal INSERT texts
//   W3       the floor of a save: W1's prepared INSERTs, one transaction
//            per contact, at the engine's default durability
//   fill     FillContactDataByKey with every part, against the same
//            SELECTs a whole-contact load makes, prepared once, on the
//            product's rows
// Within each run the product's save and W3 go twice each, in turns, and
// the faster run of each side counts (as in the export and e-mail import
// benchmarks): on the servers every commit waits for a disk the machine
// shares, and one run of either side can fall into a moment of other
// work's flushing. What each side does is the same as with one run each.

#include "BenchContacts.h"
#include "BenchDatabase.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

int envInt(const char *aName, int aDefault)
{
  const QByteArray v = qgetenv(aName);
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

// 1,000 by default, so that the whole benchmark run stays within its time
// (a run of 10,000 took two and a half minutes on PostgreSQL, and each
// engine makes three runs at two sizes); 10,000 with QV_BENCH_LARGE.
const int kPersons = envInt("QV_BENCH_PERSONS", std::getenv("QV_BENCH_LARGE") ? 10000 : 1000);
const int kFilled = std::min(kPersons, envInt("QV_BENCH_FILLED", 500));
const int kRepeats = envInt("QV_BENCH_REPEAT", 3);

// The contacts the database holds before a workload adds its own, with
// keys 1 to gHeld; the workloads' keys lie above theirs.
int gHeld = 0;
int heldKeysEnd() { return QVBench::FilledKeysEnd(gHeld); }

// One database per engine and size for the whole run, made as the product
// makes one and filled with gHeld contacts; every workload starts on it
// with the rows of the workload before gone again.
std::map<std::pair<QVTestEngine, int>, QVTestDatabase> gDatabases;

// The keys the product's save gave every (kPersons / kFilled)th person, in
// order: the loads read these, as the key allocator hands out keys of its
// own choosing.
std::vector<int> gFillKeys;

std::unique_ptr<TQVADOConnection> freshDatabase(QVTestEngine aEngine)
{
  const auto made = gDatabases.find({aEngine, gHeld});
  if (made == gDatabases.end()) {
    QVTestDatabase db;
    std::unique_ptr<TQVADOConnection> con = QVBench::ProductDatabase(aEngine, &db);
    if (con) {
      QVBench::FillSalesContacts(con->ProviderType(), *con, gHeld);
      gDatabases.emplace(std::pair{aEngine, gHeld}, db);
    }
    return con;
  }
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(made->second);
  if (!con || !con->Connected() || !QVBench::EmptyContactTables(*con, gHeld))
    return nullptr;
  return con;
}

void fillPerson(TQVPersonData &aPerson, int i)
{
  aPerson.SetFirstName(QStringLiteral("First%1").arg(i));
  aPerson.SetLastName(QStringLiteral("Last%1").arg(i));
  aPerson.SetDisplayName(QStringLiteral("First%1 Last%1").arg(i));
  aPerson.SetActive(true);
  TQVPhone *office = aPerson.Phones()->New();
  office->SetDescription(QStringLiteral("Office"));
  office->SetPhoneNum(QStringLiteral("555-%1").arg(i));
  TQVPhone *mobile = aPerson.Phones()->New();
  mobile->SetDescription(QStringLiteral("Cell"));
  mobile->SetPhoneNum(QStringLiteral("0171-%1").arg(i));
  TQVAddress *home = aPerson.Addresses()->New();
  home->SetDescription(QStringLiteral("Home"));
  home->SetCity(QStringLiteral("City %1").arg(i));
  TQVEmailItem *mail = aPerson.Emails()->New();
  mail->SetDescription(QStringLiteral("Work"));
  mail->SetEmail(QStringLiteral("p%1@example.org").arg(i));
}

struct Figures
{
  double Product = 0, W1 = 0, W2 = 0, W3 = 0, Fill = 0, BareFill = 0;
  // Ratios of one run; on a busy machine the median of these is steadier
  // than a ratio of medians.
  double RatioW2 = 0, RatioW1 = 0, RatioW3 = 0, RatioFill = 0;
};

bool failed(const QSqlQuery &aQuery, const char *aWhat)
{
  if (!aQuery.lastError().isValid())
    return false;
  ADD_FAILURE() << aWhat << ": " << aQuery.lastError().text().toStdString();
  return true;
}

// --- product ---------------------------------------------------------------

// The product's save, timed into aSaved; with aFill also the fill, into
// aOut.
bool productSaveAndFill(QVTestEngine aEngine, bool aFill, double &aSaved, Figures &aOut, TQVADOConnection *&aKeep,
                        std::unique_ptr<TQVADOConnection> &aCon)
{
  aCon = freshDatabase(aEngine);
  if (!aCon)
    return false;
  TQVDBDataFiller filler(QStringLiteral("bench"), false);
  filler.SetDBConnection(aCon.get());
  QElapsedTimer timer;
  const int step = kPersons / kFilled;
  if (aFill)
    gFillKeys.clear();
  timer.start();
  for (int i = 0; i < kPersons; ++i) {
    TQVPersonData person;
    fillPerson(person, i);
    if (!filler.SaveItem(&person)) {
      ADD_FAILURE() << person.ExecError().toStdString();
      return false;
    }
    if (aFill && (i + 1) % step == 0 && int(gFillKeys.size()) < kFilled)
      gFillKeys.push_back(person.DBKey());
  }
  aSaved = timer.nsecsElapsed() / 1e9;
  aKeep = aCon.get();
  if (!aFill)
    return true;

  const TDateTime from = QVDateTime::Encode(2000, 1, 1), to = QVDateTime::Encode(2100, 1, 1);
  int loaded = 0;
  timer.restart();
  for (const int key : gFillKeys) {
    auto contact = filler.FillContactDataByKey(key, foAllParts, from, to);
    loaded += contact ? 1 : 0;
  }
  aOut.Fill = timer.nsecsElapsed() / 1e9;
  if (loaded != kFilled) {
    ADD_FAILURE() << "only " << loaded << " of " << kFilled << " contacts loaded";
    return false;
  }
  return true;
}

// The same reads a whole-contact load of a person makes, statement for
// statement, as bare selects prepared once, on the product's rows.
bool bareFill(TQVADOConnection &aCon, Figures &aOut)
{
  const QString from = SQLDateTimeLiteral(aCon.ProviderType(), QVDateTime::Encode(2000, 1, 1));
  const QString to = SQLDateTimeLiteral(aCon.ProviderType(), QVDateTime::Encode(2100, 1, 1));
  const QString concat = aCon.ProviderType() == ptMySQL ? QStringLiteral("CONCAT('Template: ', OT_OPP_CODE, ' Type: ', OY_NAME)")
                                                       : QStringLiteral("'Template: ' || OT_OPP_CODE || ' Type: ' || OY_NAME");
  const QStringList selects{
      QStringLiteral("SELECT * FROM QV_NAME WHERE NA_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_PHONE WHERE PH_NA_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_EMAIL WHERE EM_NA_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ? AND PR_TYPE IN (100,101)"),
      QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ? AND PR_TYPE IN (200,201)"),
      QStringLiteral("SELECT * FROM QV_NAME_EVENT, QV_EVENT WHERE NE_NA_KEY = ? AND NE_EV_KEY = EV_KEY"),
      QStringLiteral("SELECT NA_KEY, NA_DISPLAYNAME, NA_CONTYPE, HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                     "HI_SUBJECT, HI_CREATOR, HI_MSGINFO, HI_CONTROL, HI_TIMESTAMP, NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, "
                     "NO_CONTROL, NO_TIMESTAMP FROM QV_HISTORY, QV_NOTE, QV_NAME WHERE HI_NA_KEY = ? AND "
                     "HI_NA_KEY = NA_KEY AND HI_DATE > %1 AND HI_DATE < %2 AND HI_NO_KEY = NO_KEY UNION ALL "
                     "SELECT OO_NA_KEY, %3, 3 AS NA_CONTYPE, OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                     "OH_SUBJECT, OH_CREATOR, OH_MSGINFO, OH_CONTROL, OH_TIMESTAMP, NO_KEY, NO_NOTE, NO_RO, "
                     "NO_LENGTH, NO_CONTROL, NO_TIMESTAMP FROM QV_OPPORTUNITIES, QV_OPPORTUNITY_HISTORY, QV_NOTE, "
                     "QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE WHERE OO_NA_KEY = ? AND OO_OT_KEY = OT_KEY AND "
                     "OT_OY_KEY = OY_KEY AND OH_OO_KEY = OO_KEY AND OH_NO_KEY = NO_KEY AND OH_DATE > %1 AND "
                     "OH_DATE < %2")
          .arg(from, to, concat),
      QStringLiteral("SELECT * FROM QV_PDATA WHERE PD_NA_KEY = ?"),
      QStringLiteral("SELECT * FROM QV_PID ORDER BY PI_NAME"),
      QStringLiteral("SELECT DISTINCT QV_PTAB_PID.*, PI_CONTROL, PT_CONTROL FROM QV_PTAB_PID, QV_PTAB, QV_PID "
                     "WHERE PP_PT_KEY = PT_KEY AND PP_PI_KEY = PI_KEY ORDER BY PP_PT_KEY, PP_ORDER"),
      QStringLiteral("SELECT * FROM QV_PTAB ORDER BY PT_TYPE, PT_ORDER"),
      QStringLiteral("SELECT * FROM QV_PTAB WHERE PT_TYPE = 1 ORDER BY PT_ORDER"),
      QStringLiteral("SELECT * FROM QV_PTAB WHERE PT_TYPE = 2 ORDER BY PT_ORDER"),
      QStringLiteral("SELECT * FROM QV_PTAB WHERE PT_TYPE = 4 ORDER BY PT_ORDER"),
      QStringLiteral("SELECT DISTINCT VZ_GR_KEY FROM QV_GROUP_NAME WHERE VZ_NA_KEY = ?"),
      QStringLiteral("SELECT OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                     "OO_STATUS_CHANGED, OO_CREATED_DATE, OO_MODIFIED_DATE, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, "
                     "OO_SUBMITTED_BY_EMAIL, OO_EST_DATE, OO_CONTROL, OY_NAME, OT_OPP_CODE, QV_OPPORTUNITY_STATUS.*, "
                     "QV_OPPORTUNITY_RULES.* FROM QV_OPPORTUNITIES, QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE, "
                     "QV_OPPORTUNITY_STATUS left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY WHERE "
                     "OO_NA_KEY = ? AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND OO_OS_KEY = OS_KEY"),
  };
  QSqlDatabase db = aCon.Database();
  std::vector<std::unique_ptr<QSqlQuery>> queries;
  for (const QString &sql : selects) {
    queries.push_back(std::make_unique<QSqlQuery>(db));
    queries.back()->setForwardOnly(true);
    if (!queries.back()->prepare(sql) && failed(*queries.back(), "prepare"))
      return false;
  }
  QElapsedTimer timer;
  timer.start();
  long values = 0;
  for (const int key : gFillKeys) {
    for (int i = 0; i < selects.size(); ++i) {
      QSqlQuery &q = *queries[static_cast<size_t>(i)];
      for (int b = selects[i].count(QLatin1Char('?')); b > 0; --b)
        q.addBindValue(key);
      if (!q.exec() && failed(q, "bare read"))
        return false;
      const int columns = q.record().count();
      while (q.next())
        for (int c = 0; c < columns; ++c)
          values += q.value(c).isNull() ? 0 : 1;
      q.finish();
    }
  }
  aOut.BareFill = timer.nsecsElapsed() / 1e9;
  return values > 0;
}

// --- W1 and W3: bare prepared INSERTs, in one transaction or one per
// contact -------------------------------------------------------------------

bool bareInserts(QVTestEngine aEngine, bool aPerContact, double &aSeconds)
{
  auto con = freshDatabase(aEngine);
  if (!con)
    return false;
  QSqlDatabase db = con->Database();
  QSqlQuery name(db), note(db), history(db), phone(db), address(db), email(db);
  name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                              "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE, NA_TIMESTAMP) "
                              "VALUES (?, ?, ?, ?, ?, 1, ?, 0, 1, ?)"));
  note.prepare(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL, NO_TIMESTAMP) "
                              "VALUES (?, ?, 0, 0, ?, ?)"));
  history.prepare(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                 "HI_SUBJECT, HI_CREATOR, HI_MSGINFO, HI_CONTROL, HI_TIMESTAMP) "
                                 "VALUES (?, ?, ?, 3, ?, 'Contact Creation', 'bench', '', ?, ?)"));
  phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, "
                               "PH_CONTROL, PH_TIMESTAMP) VALUES (?, ?, ?, ?, 0, ?, ?)"));
  address.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_CITY, AD_RO, "
                                 "AD_CONTROL, AD_TIMESTAMP) VALUES (?, ?, 'Home', ?, 0, ?, ?)"));
  email.prepare(QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY, EM_NA_KEY, EM_DESCRIPTION, EM_EMAIL, EM_RO, "
                               "AD_CONTROL, AD_TIMESTAMP) VALUES (?, ?, 'Work', ?, 0, ?, ?)"));
  // The stamp as the product writes it: a moment to the second.
  QDateTime now = QDateTime::currentDateTime();
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  QElapsedTimer timer;
  timer.start();
  if (!aPerContact)
    db.transaction();
  const int first = heldKeysEnd() + 1;
  for (int i = first; i < first + kPersons; ++i) {
    if (aPerContact)
      db.transaction();
    const QString guid = TQVGUID::GenerateControl();
    const QString display = QStringLiteral("First%1 Last%1").arg(i);
    for (const QVariant &v : {QVariant(i), QVariant(QStringLiteral("First%1").arg(i)),
                              QVariant(QStringLiteral("Last%1").arg(i)), QVariant(display), QVariant(now),
                              QVariant(guid), QVariant(now)})
      name.addBindValue(v);
    name.exec();
    for (const QVariant &v : {QVariant(i), QVariant(QStringLiteral("\"bench\" created \"%1\".").arg(display)),
                              QVariant(guid), QVariant(now)})
      note.addBindValue(v);
    note.exec();
    for (const QVariant &v : {QVariant(i), QVariant(i), QVariant(i), QVariant(now), QVariant(guid), QVariant(now)})
      history.addBindValue(v);
    history.exec();
    for (const QVariant &v : {QVariant(i), QVariant(i), QVariant(QStringLiteral("City %1").arg(i)),
                              QVariant(guid), QVariant(now)})
      address.addBindValue(v);
    address.exec();
    for (int p = 0; p < 2; ++p) {
      for (const QVariant &v : {QVariant(2 * i + p), QVariant(i),
                                QVariant(p ? QStringLiteral("Cell") : QStringLiteral("Office")),
                                QVariant(QStringLiteral("555-%1").arg(i)), QVariant(guid), QVariant(now)})
        phone.addBindValue(v);
      phone.exec();
    }
    for (const QVariant &v : {QVariant(i), QVariant(i), QVariant(QStringLiteral("p%1@example.org").arg(i)),
                              QVariant(guid), QVariant(now)})
      email.addBindValue(v);
    email.exec();
    if (i == first && (failed(name, "bare name") || failed(note, "bare note") || failed(history, "bare history") ||
                   failed(phone, "bare phone") || failed(address, "bare address") || failed(email, "bare email")))
      return false;
    if (aPerContact && !db.commit()) {
      ADD_FAILURE() << "W3 commit: " << db.lastError().text().toStdString();
      return false;
    }
  }
  if (!aPerContact && !db.commit()) {
    ADD_FAILURE() << "W1 commit: " << db.lastError().text().toStdString();
    return false;
  }
  aSeconds = timer.nsecsElapsed() / 1e9;
  return con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE")) == 2 * (gHeld + kPersons);
}

// --- W2: the design's statements done well -----------------------------------

bool designStatements(QVTestEngine aEngine, Figures &aOut)
{
  auto con = freshDatabase(aEngine);
  if (!con)
    return false;
  const TADOProviderType p = con->ProviderType();
  QSqlDatabase db = con->Database();
  QSqlQuery q(db);
  auto nextKey = [&q](const char *aTable, const char *aKey) {
    q.exec(QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 FROM %2").arg(QLatin1String(aKey), QLatin1String(aTable)));
    return q.next() ? q.value(0).toInt() : -1;
  };
  const QString begin = p == ptSQLite ? QStringLiteral("BEGIN IMMEDIATE") : QString();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kPersons; ++i) {
    const QString now = SQLDateTimeLiteral(p, QVDateTime::Now());
    const QString guid = SQLQuotedStr(TQVGUID::GenerateControl());
    const QString display = QStringLiteral("First%1 Last%1").arg(i);
    if (begin.isEmpty() ? !db.transaction() : !q.exec(begin)) {
      ADD_FAILURE() << "W2 begin";
      return false;
    }
    const int na = nextKey("QV_NAME", "NA_KEY");
    bool ok = q.exec(QStringLiteral("INSERT INTO QV_NAME (NA_KEY,NA_FNAME,NA_LNAME,NA_DISPLAYNAME,NA_CREATION_DATE,"
                                    "NA_CONTYPE,NA_CONTROL,NA_REVISION_NUMBER,NA_ACTIVE,NA_TIMESTAMP) VALUES "
                                    "(%1,%2,%3,%4,%5,1,%6,0,1,%5)")
                         .arg(na)
                         .arg(SQLQuotedStr(QStringLiteral("First%1").arg(i)),
                              SQLQuotedStr(QStringLiteral("Last%1").arg(i)), SQLQuotedStr(display), now, guid));
    const int no = nextKey("QV_NOTE", "NO_KEY");
    ok = ok && q.exec(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_LENGTH,NO_CONTROL,NO_TIMESTAMP) "
                                     "VALUES (%1,%2,0,0,%3,%4)")
                          .arg(no)
                          .arg(SQLQuotedStr(QStringLiteral("\"bench\" created \"%1\".").arg(display)), guid, now));
    const int hi = nextKey("QV_HISTORY", "HI_KEY");
    ok = ok && q.exec(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY,HI_NA_KEY,HI_NO_KEY,HI_TYPE,HI_DATE,HI_SUBJECT,"
                                     "HI_CREATOR,HI_MSGINFO,HI_CONTROL,HI_TIMESTAMP) VALUES "
                                     "(%1,%2,%3,3,%4,'Contact Creation','bench','',%5,%4)")
                          .arg(hi)
                          .arg(na)
                          .arg(no)
                          .arg(now, guid));
    const int ad = nextKey("QV_ADDRESS", "AD_KEY");
    ok = ok && q.exec(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY,AD_NA_KEY,AD_DESCRIPTION,AD_CITY,AD_RO,"
                                     "AD_CONTROL,AD_TIMESTAMP) VALUES (%1,%2,'Home',%3,0,%4,%5)")
                          .arg(ad)
                          .arg(na)
                          .arg(SQLQuotedStr(QStringLiteral("City %1").arg(i)), guid, now));
    for (int n = 0; n < 2 && ok; ++n) {
      const int ph = nextKey("QV_PHONE", "PH_KEY");
      ok = q.exec(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_PHONE,PH_RO,PH_CONTROL,"
                                 "PH_TIMESTAMP) VALUES (%1,%2,%3,%4,0,%5,%6)")
                      .arg(ph)
                      .arg(na)
                      .arg(n ? QStringLiteral("'Cell'") : QStringLiteral("'Office'"),
                           SQLQuotedStr(QStringLiteral("555-%1").arg(i)), guid, now));
    }
    const int em = nextKey("QV_EMAIL", "EM_KEY");
    ok = ok && q.exec(QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY,EM_NA_KEY,EM_DESCRIPTION,EM_EMAIL,EM_RO,"
                                     "AD_CONTROL,AD_TIMESTAMP) VALUES (%1,%2,'Work',%3,0,%4,%5)")
                          .arg(em)
                          .arg(na)
                          .arg(SQLQuotedStr(QStringLiteral("p%1@example.org").arg(i)), guid, now));
    if (!ok) {
      ADD_FAILURE() << "W2 insert: " << q.lastError().text().toStdString();
      return false;
    }
    if (begin.isEmpty() ? !db.commit() : !q.exec(QStringLiteral("COMMIT"))) {
      ADD_FAILURE() << "W2 commit";
      return false;
    }
  }
  aOut.W2 = timer.nsecsElapsed() / 1e9;
  return con->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE")) == 2 * (gHeld + kPersons);
}

double median(std::vector<double> aValues)
{
  if (aValues.empty())
    return 0;
  std::sort(aValues.begin(), aValues.end());
  return aValues[aValues.size() / 2];
}

double ratio(double a, double b)
{
  return b > 0 ? a / b : 0.0;
}

// A figure without the locale: printf's %f would write a decimal comma
// under a German desktop. The text lives until the next full expression.
const char *num(double aValue, int aDigits = 2)
{
  static std::deque<QByteArray> texts;
  texts.push_back(QByteArray::number(aValue, 'f', aDigits));
  while (texts.size() > 32)
    texts.pop_front();
  return texts.back().constData();
}

} // namespace

// The test main of the live engines sets up the program's identity and
// drops the throwaway databases afterwards; the benchmark runs inside it.
TEST(BenchQVDBDataFiller, FillerAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  using Measured = std::pair<QVTestEngine, int>;
  std::map<Measured, Figures> medians;
  std::vector<Measured> engines;
  const int sizes[] = {10000, std::getenv("QV_BENCH_LARGE") ? 1000000 : 100000};
  std::vector<Measured> plan;
  // A short run can keep to some engines and one size: QV_BENCH_ENGINES
  // names them as the table prints them ("PostgreSQL,MariaDB"),
  // QV_BENCH_HELD the contacts held.
  const QStringList onlyEngines =
      QString::fromLocal8Bit(qgetenv("QV_BENCH_ENGINES")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  const int onlyHeld = envInt("QV_BENCH_HELD", 0);
  for (QVTestEngine engine : QVAllTestEngines())
    for (int held : sizes)
      if ((onlyEngines.isEmpty() ||
           onlyEngines.contains(QString::fromStdString(QVTestEngineName(engine)), Qt::CaseInsensitive)) &&
          (onlyHeld == 0 || onlyHeld == held))
        plan.push_back({engine, held});
  for (const auto &[engine, held] : plan) {
    gHeld = held;
    if (!QVTestEngineMissing(engine).isEmpty()) {
      std::printf("%s: skipped (%s)\n", QVTestEngineName(engine).c_str(),
                  qPrintable(QVTestEngineMissing(engine)));
      continue;
    }
    std::vector<Figures> runs;
    for (int r = 0; r < kRepeats; ++r) {
      Figures f;
      TQVADOConnection *kept = nullptr;
      std::unique_ptr<TQVADOConnection> productCon;
      // The save and its floor W3 run twice each, in turns, and the faster
      // run of each counts: with every commit waiting for a shared disk,
      // one run of either can fall into a moment where other work flushes.
      for (int round = 0; round < 2; ++round) {
        double saved = 0, floor = 0;
        ASSERT_TRUE(productSaveAndFill(engine, round == 0, saved, f, kept, productCon));
        if (round == 0) {
          ASSERT_TRUE(bareFill(*kept, f));
        }
        productCon.reset();
        ASSERT_TRUE(bareInserts(engine, true, floor));
        f.Product = round == 0 ? saved : std::min(f.Product, saved);
        f.W3 = round == 0 ? floor : std::min(f.W3, floor);
      }
      ASSERT_TRUE(bareInserts(engine, false, f.W1));
      ASSERT_TRUE(designStatements(engine, f));
      f.RatioW2 = ratio(f.Product, f.W2);
      f.RatioW1 = ratio(f.Product, f.W1);
      f.RatioW3 = ratio(f.Product, f.W3);
      f.RatioFill = ratio(f.Fill, f.BareFill);
      std::printf("%s at %d contacts, run %d: product %s s, W1 %s s, W2 %s s, W3 %s s, fill %s s, bare reads "
                  "%s s\n",
                  QVTestEngineName(engine).c_str(), held, r + 1, num(f.Product), num(f.W1), num(f.W2), num(f.W3),
                  num(f.Fill), num(f.BareFill));
      std::fflush(stdout);
      runs.push_back(f);
    }
    Figures m;
    auto pick = [&runs](double Figures::*aField) {
      std::vector<double> v;
      for (const Figures &f : runs)
        v.push_back(f.*aField);
      return median(v);
    };
    m.Product = pick(&Figures::Product);
    m.W1 = pick(&Figures::W1);
    m.W2 = pick(&Figures::W2);
    m.W3 = pick(&Figures::W3);
    m.RatioW3 = pick(&Figures::RatioW3);
    m.Fill = pick(&Figures::Fill);
    m.BareFill = pick(&Figures::BareFill);
    m.RatioW2 = pick(&Figures::RatioW2);
    m.RatioW1 = pick(&Figures::RatioW1);
    m.RatioFill = pick(&Figures::RatioFill);
    medians[{engine, held}] = m;
    engines.push_back({engine, held});
  }

  std::printf("\n%d persons saved beside the contacts held, %d filled; medians of %d runs (seconds; ratios are "
              "medians of each run's ratio)\n",
              kPersons, kFilled, kRepeats);
  std::printf("%-12s %10s %10s %10s %10s %10s %8s %8s %8s %10s %10s %8s\n", "engine", "contacts", "save", "W1", "W2", "W3", "/W2",
              "/W1", "/W3", "fill", "bare", "ratio");
  for (const Measured &measured : engines) {
    const Figures &m = medians[measured];
    std::printf("%-12s %10d %10s %10s %10s %10s %8s %8s %8s %10s %10s %8s\n",
                QVTestEngineName(measured.first).c_str(), measured.second,
                num(m.Product), num(m.W1), num(m.W2), num(m.W3), num(m.RatioW2), num(m.RatioW1), num(m.RatioW3),
                num(m.Fill), num(m.BareFill), num(m.RatioFill));
  }
  for (const Measured &measured : engines) {
    const Figures &m = medians[measured];
    const std::string name = QVTestEngineName(measured.first);
    std::printf("save engine=%s contacts=%d product_s=%s w1_s=%s w2_s=%s w3_s=%s ratio_w2=%s ratio_w1=%s "
                "ratio_w3=%s\n",
                name.c_str(), measured.second, num(m.Product, 3), num(m.W1, 3), num(m.W2, 3), num(m.W3, 3), num(m.RatioW2),
                num(m.RatioW1), num(m.RatioW3));
    std::printf("fill engine=%s contacts=%d product_s=%s bare_s=%s ratio=%s\n", name.c_str(), measured.second,
                num(m.Fill, 3),
                num(m.BareFill, 3), num(m.RatioFill));
  }
}
