// Saving and loading whole contacts through the data filler against bare
// statements through the same driver. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_QVDBDataFiller -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr int kPersons = 10000;
constexpr int kFilled = 1000;

const QStringList kTables{
    QStringLiteral("QV_NAME"),          QStringLiteral("QV_NAME_LINK"),         QStringLiteral("QV_PHONE"),
    QStringLiteral("QV_ADDRESS"),       QStringLiteral("QV_EMAIL"),             QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_NOTE"),          QStringLiteral("QV_HISTORY"),           QStringLiteral("QV_EVENT"),
    QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_GROUP_NAME"),        QStringLiteral("QV_CALLLIST_NAME"),
    QStringLiteral("QV_SECURITY"),      QStringLiteral("QV_OPPORTUNITY_TYPE"),  QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
    QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("QV_OPPORTUNITIES"),
    QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("QV_OPPORTUNITY_EVENT"),
    QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"),
    QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_PDATA")};

// Seconds per engine and step.
std::map<std::string, double> gSeconds;

std::string key(QVTestEngine aEngine, const char *aStep)
{
  return QVTestEngineName(aEngine) + "/" + aStep;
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

std::unique_ptr<TQVADOConnection> freshDatabase(QVTestEngine aEngine)
{
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(aEngine);
  if (!con || !con->Connected() || !QVTestCreateTables(*con, kTables))
    return nullptr;
  return con;
}

void BM_FillerSave(benchmark::State &aState, QVTestEngine aEngine)
{
  for (auto _ : aState) {
    auto con = freshDatabase(aEngine);
    if (!con) {
      aState.SkipWithError("engine not reachable");
      return;
    }
    TQVDBDataFiller filler(QStringLiteral("bench"), false);
    filler.SetDBConnection(con.get());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kPersons; ++i) {
      TQVPersonData person;
      fillPerson(person, i);
      if (!filler.SaveItem(&person)) {
        aState.SkipWithError(person.ExecError().toStdString().c_str());
        return;
      }
    }
    gSeconds[key(aEngine, "save")] = timer.nsecsElapsed() / 1e9;

    timer.restart();
    const TDateTime from = QVDateTime::Encode(2000, 1, 1), to = QVDateTime::Encode(2100, 1, 1);
    int loaded = 0;
    for (int k = 1; k <= kFilled; ++k) {
      auto contact = filler.FillContactDataByKey(k * (kPersons / kFilled), foAllParts, from, to);
      loaded += contact ? 1 : 0;
    }
    gSeconds[key(aEngine, "fill")] = timer.nsecsElapsed() / 1e9;
    if (loaded != kFilled)
      aState.SkipWithError("not every contact loaded");
  }
}

void BM_BareStatements(benchmark::State &aState, QVTestEngine aEngine)
{
  for (auto _ : aState) {
    auto con = freshDatabase(aEngine);
    if (!con) {
      aState.SkipWithError("engine not reachable");
      return;
    }
    QSqlDatabase db = con->Database();
    QElapsedTimer timer;
    timer.start();
    db.transaction();
    QSqlQuery name(db), phone(db), address(db), email(db);
    name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                                "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, ?, ?, ?, 1, ?, 1, 1)"));
    phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                                 "VALUES (?, ?, ?, ?, 0, ?)"));
    address.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_CITY, AD_RO, "
                                   "AD_CONTROL) VALUES (?, ?, 'Home', ?, 0, ?)"));
    email.prepare(QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY, EM_NA_KEY, EM_DESCRIPTION, EM_EMAIL, EM_RO, AD_CONTROL) "
                                 "VALUES (?, ?, 'Work', ?, 0, ?)"));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= kPersons; ++i) {
      const QString guid = TQVGUID::GenerateControl();
      name.addBindValue(i);
      name.addBindValue(QStringLiteral("First%1").arg(i));
      name.addBindValue(QStringLiteral("Last%1").arg(i));
      name.addBindValue(QStringLiteral("First%1 Last%1").arg(i));
      name.addBindValue(now);
      name.addBindValue(guid);
      name.exec();
      for (int p = 0; p < 2; ++p) {
        phone.addBindValue(2 * i + p);
        phone.addBindValue(i);
        phone.addBindValue(p ? QStringLiteral("Cell") : QStringLiteral("Office"));
        phone.addBindValue(QStringLiteral("555-%1").arg(i));
        phone.addBindValue(guid);
        phone.exec();
      }
      address.addBindValue(i);
      address.addBindValue(i);
      address.addBindValue(QStringLiteral("City %1").arg(i));
      address.addBindValue(guid);
      address.exec();
      email.addBindValue(i);
      email.addBindValue(i);
      email.addBindValue(QStringLiteral("p%1@example.org").arg(i));
      email.addBindValue(guid);
      email.exec();
    }
    db.commit();
    gSeconds[key(aEngine, "bare-save")] = timer.nsecsElapsed() / 1e9;

    // The same reads a whole-contact load makes, as bare selects.
    const char *const selects[] = {
        "SELECT * FROM QV_NAME WHERE NA_KEY = ?",
        "SELECT * FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ?",
        "SELECT * FROM QV_PHONE WHERE PH_NA_KEY = ?",
        "SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = ?",
        "SELECT * FROM QV_EMAIL WHERE EM_NA_KEY = ?",
        "SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = ?",
        "SELECT * FROM QV_NAME_EVENT, QV_EVENT WHERE NE_NA_KEY = ? AND NE_EV_KEY = EV_KEY",
        "SELECT * FROM QV_HISTORY, QV_NOTE WHERE HI_NA_KEY = ? AND HI_NO_KEY = NO_KEY",
        "SELECT * FROM QV_PDATA WHERE PD_NA_KEY = ?",
        "SELECT VZ_GR_KEY FROM QV_GROUP_NAME WHERE VZ_NA_KEY = ?",
        "SELECT * FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = ?",
    };
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    for (const char *sql : selects) {
      queries.push_back(std::make_unique<QSqlQuery>(db));
      queries.back()->prepare(QString::fromLatin1(sql));
    }
    timer.restart();
    long rows = 0;
    for (int k = 1; k <= kFilled; ++k) {
      for (auto &q : queries) {
        q->addBindValue(k * (kPersons / kFilled));
        q->exec();
        while (q->next())
          ++rows;
      }
    }
    gSeconds[key(aEngine, "bare-fill")] = timer.nsecsElapsed() / 1e9;
    benchmark::DoNotOptimize(rows);
  }
}

} // namespace

// The test main of the live engines sets up the program's identity and
// drops the throwaway databases afterwards; the benchmark runs inside it.
TEST(BenchQVDBDataFiller, FillerAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : {QVTestEngine::SQLite, QVTestEngine::PostgreSQL}) {
    const std::string name = QVTestEngineName(engine);
    benchmark::RegisterBenchmark(("FillerSaveAndFill/" + name).c_str(), BM_FillerSave, engine)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("BareStatements/" + name).c_str(), BM_BareStatements, engine)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  int argc = 1;
  char arg0[] = "bench_QVDBDataFiller";
  char *argv[] = {arg0, nullptr};
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-12s %12s %12s %8s %12s %12s %8s\n", "engine", "save s", "bare s", "ratio", "fill s", "bare s",
              "ratio");
  for (QVTestEngine engine : {QVTestEngine::SQLite, QVTestEngine::PostgreSQL}) {
    const double save = gSeconds[key(engine, "save")], bareSave = gSeconds[key(engine, "bare-save")];
    const double fill = gSeconds[key(engine, "fill")], bareFill = gSeconds[key(engine, "bare-fill")];
    std::printf("%-12s %12.2f %12.2f %8.1f %12.2f %12.2f %8.1f\n", QVTestEngineName(engine).c_str(), save, bareSave,
                bareSave > 0 ? save / bareSave : 0.0, fill, bareFill, bareFill > 0 ? fill / bareFill : 0.0);
  }
}
