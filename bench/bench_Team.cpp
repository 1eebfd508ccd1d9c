// A team working at once on one database of 100,000 contacts as a sales
// team keeps them (QV_BENCH_TEAM_CONTACTS sets another count): worker
// processes, each one user with a connection of its own, open whole
// contacts, change a person's phone and a company's address and save, add
// history notes, change group memberships, search last names with the
// search panel's own statement (the first screen of its result) and send
// tasks to colleagues through the post office (then read the first page of
// the inbox), for a fixed time. Run by hand (see bench/README.md):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Team -V
// Without QV_RUN_BENCH it skips itself. QV_BENCH_TEAM_USERS (default
// "5,20,50") and QV_BENCH_TEAM_SECONDS (default 10) set the runs;
// QV_BENCH_TEAM_ENGINE_USERS ("SQLite=20") caps the users of an engine.
// Each engine also runs one user alone for at least 30 s (three times a
// run's time where that is longer), the base of ratio_p99.
// A worker's post office keeps its server connection as the program does,
// letting it go after the program's idle time, which a worker acting many
// times a second never reaches. QV_BENCH_TEAM_PO_IDLE_MS sets another idle
// time; 0 connects anew for every post-office action, as if every send
// came after a pause of minutes: many more logins a second than any team
// makes, which shows what the server's process starts cost.
// Workers let their events run between actions, as a program waiting for
// its user does.
//
// Per engine and number of users it prints
//   team engine=E users=N ops_s= p50_save_ms= p99_save_ms= failed= lost= base_p99_ms= ratio_p99= conflicts=
// A save is one sample however often it met a conflict: the time from the
// first attempt to the answer the user is left with. failed counts saves (membership changes and sends included) that
// reported failure; lost counts the fields and memberships whose state in
// the database at the end is none that a worker saved last (the last
// writer wins: a save that overlapped the last one to begin may win, a
// value another worker overwrote later is no loss), and history notes
// whose rows are missing; conflicts counts the saves that met a
// colleague's change of the same field and were answered as a user would.

#include "BenchContacts.h"
#include "BenchDatabase.h"
#include "BenchPostOffice.h"
#include "GWApi.h"
#include "QVContact.h"
#include "QVDBContactIndexes.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVSQL.h"
#include "QVTestEngines.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The contacts the team works on, spread over the database: a team of 50
// meets a colleague's change now and then, as on a busy customer.
constexpr int kWorkingPersons = 1000;
constexpr int kWorkingCompanies = 100;
constexpr int kGroups = 5;
// As many as the mailbox window reads at a time.
constexpr int kInboxPageRows = 100;

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = env(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

qint64 now()
{
  return QDateTime::currentMSecsSinceEpoch();
}

QString login(int aWorker)
{
  return QStringLiteral("user%1").arg(aWorker);
}

// The search panel's last-name row, "contains" what is typed, as the panel
// builds it.
QString searchFilter(TADOProviderType aProvider, int aNumber)
{
  QString from = QStringLiteral("from QV_CONTACT"), where;
  TAdvFilterSQL::SQLGenerate(aProvider, QStringLiteral("QV_CONTACT"), QStringLiteral("CO_LNAME"),
                             QStringLiteral("contains []"), QStringLiteral("Contact %1").arg(aNumber), QString(),
                             afftString, from, where, false, true);
  return from + QStringLiteral(" where ") + where;
}

// --- one worker --------------------------------------------------------------

class TWorker
{
public:
  TWorker(int aIndex, TQVADOConnection &aCon, TGWApiSession *aSession, QTextStream &aOut)
      : fIndex(aIndex), fFiller(login(aIndex), false), fSession(aSession), fOut(aOut),
        fRandom(quint32(aIndex) * 7919u + quint32(envInt("QV_TEAM_RUN", 1)) * 104729u + 1u),
        fRun(envInt("QV_TEAM_RUN", 1))
  {
    fFiller.SetDBConnection(&aCon);
    QVGridFixture::OpenAsUser(fDatamod, aCon, false);
    // As the program's login does: the search then matches the indexed
    // upper-cased names where the engine keeps them.
    TQVDBContactIndexes::NoteSearchColumns(&aCon);
    for (const QString &k : env("QV_TEAM_PERSONS").split(QLatin1Char(','), Qt::SkipEmptyParts))
      fPersons << k.toInt();
    for (const QString &k : env("QV_TEAM_COMPANIES").split(QLatin1Char(','), Qt::SkipEmptyParts))
      fCompanies << k.toInt();
    for (const QString &k : env("QV_TEAM_GROUPS").split(QLatin1Char(','), Qt::SkipEmptyParts))
      fGroups << k.toInt();
  }

  void Run(qint64 aUntil)
  {
    while (now() < aUntil) {
      switch (fRandom.bounded(7)) {
      case 0: editPersonPhone(); break;
      case 1: editCompanyAddress(); break;
      case 2: addNote(); break;
      case 3: search(); break;
      case 4: sendTask(); break;
      case 5: changeGroup(); break;
      default: openContact(); break;
      }
      ++fOps;
      QCoreApplication::processEvents();
    }
    fOut << "ops " << fOps << "\n";
  }

private:
  int pick(const QList<int> &aKeys) { return aKeys.at(int(fRandom.bounded(quint32(aKeys.size())))); }
  QString value() { return QStringLiteral("R%1W%2-%3").arg(fRun).arg(fIndex).arg(++fSerial); }

  // A timed save, written as "save MS OK KIND"; edits are written as
  // "edit FIELD VALUE START END". A
  // save that meets a colleague's change of the same field is answered as
  // a user would, every other time keeping the colleague's value and
  // otherwise writing the worker's over it; that save then begins anew
  // (aStart), and aWritten tells whether the worker's value was written.
  bool save(TQVItem *aItem, const char *aKind = "item", qint64 *aStart = nullptr, bool *aWritten = nullptr)
  {
    QElapsedTimer t;
    t.start();
    for (int attempt = 0;; ++attempt) {
      const bool ok = fFiller.SaveItem(aItem);
      const double ms = t.nsecsElapsed() / 1e6;
      const std::vector<TQVItem *> conflicts = ok ? std::vector<TQVItem *>{} : QVItemsWithSaveConflict(aItem);
      if (!conflicts.empty() && attempt < 10) {
        const bool mine = ++fConflicts % 2 == 1;
        fOut << "conflict " << (mine ? "mine" : "theirs") << "\n";
        for (TQVItem *item : conflicts)
          item->ResolveSaveConflict(mine ? TQVConflictChoice::WriteMine : TQVConflictChoice::KeepTheirs);
        if (aWritten && !mine)
          *aWritten = false;
        if (aStart)
          *aStart = now();
        continue;
      }
      fOut << "save " << ms << ' ' << (ok ? 1 : 0) << ' ' << aKind << "\n";
      if (!ok)
        fOut << "error " << aItem->ExecError().simplified().left(300) << "\n";
      return ok;
    }
  }

  // The whole contact, as its window opens it.
  std::unique_ptr<TQVPersonData> openPerson() { return fFiller.FillPersonDataByKey(pick(fPersons), foAllParts, 0, 0); }

  void openContact() { openPerson(); }

  // The user keeps the window open a moment before saving, as people do;
  // a colleague may save the company meanwhile.
  void think() { QThread::msleep(fRandom.bounded(5u, 30u)); }

  void editPersonPhone()
  {
    std::unique_ptr<TQVPersonData> person = openPerson();
    if (!person || person->Phones()->Count() == 0)
      return;
    think();
    TQVPhone *phone = person->Phones()->GetPhone(0);
    const QString v = value();
    phone->SetPhoneNum(v);
    qint64 start = now();
    bool written = true;
    if (save(person.get(), "person", &start, &written) && written)
      fOut << "edit PH:" << phone->DBKey() << ' ' << v << ' ' << start << ' ' << now() << "\n";
  }

  void editCompanyAddress()
  {
    std::unique_ptr<TQVCompanyData> company =
        fFiller.FillCompanyDataByKey(pick(fCompanies), foAllParts, 0, 0);
    if (!company || company->Addresses()->Count() == 0)
      return;
    think();
    TQVAddress *address = company->Addresses()->GetAddress(0);
    const QString v = value();
    address->SetCity(v);
    qint64 start = now();
    bool written = true;
    if (save(company.get(), "company", &start, &written) && written)
      fOut << "edit AD:" << address->DBKey() << ' ' << v << ' ' << start << ' ' << now() << "\n";
  }

  void addNote()
  {
    TQVHistory entry;
    entry.SetOwnerDBKey(pick(fPersons));
    entry.SetHistType(htNote);
    entry.SetSubject(QStringLiteral("Call"));
    entry.HistNote()->SetNote(QStringLiteral("Called about the offer ") + value());
    if (save(&entry, "note"))
      fOut << "note " << entry.DBKey() << ' ' << entry.HistNote()->DBKey() << "\n";
  }

  // The membership editor opens on the contact's groups as they are, the
  // user ticks or unticks one and saves; written as "edit GR:GROUP:CONTACT
  // 0|1 START END".
  void changeGroup()
  {
    if (fGroups.isEmpty())
      return;
    const int person = pick(fPersons);
    const int group = pick(fGroups);
    TQVADOConnection *con = fFiller.DBConnection();
    const int was = con->ExecuteScalarSQL(
        QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1 AND VZ_NA_KEY = %2").arg(group).arg(person));
    if (was < 0) {
      fOut << "failed group read\n";
      return;
    }
    think();
    const qint64 start = now();
    QElapsedTimer t;
    t.start();
    QString error;
    const bool ok = was > 0 ? TQVUtils::RemoveContactFromGroup(con, &fFiller, person, group, &error)
                            : TQVUtils::AddContactToGroup(con, &fFiller, person, group, &error);
    fOut << "save " << t.nsecsElapsed() / 1e6 << ' ' << (ok ? 1 : 0) << " group\n";
    if (!ok)
      fOut << "error group: " << (error.isEmpty() ? QStringLiteral("refused") : error.simplified().left(300)) << "\n";
    else
      fOut << "edit GR:" << group << ':' << person << ' ' << (was > 0 ? 0 : 1) << ' ' << start << ' ' << now()
           << "\n";
  }

  // The search panel's last-name row ("contains" what is typed), its
  // statement built as the panel builds it and shown as the grid shows it:
  // the first screen of the result.
  void search()
  {
    TQVADOConnection *con = fFiller.DBConnection();
    const QString filter = searchFilter(con->ProviderType(), int(fRandom.bounded(100, 1000)));
    QElapsedTimer t;
    t.start();
    TQVGridModel model(con);
    const bool ok = fDatamod.ActivateMainGridFilterView(filter, false, mgsoDisplayName, qvfoContacts, &model);
    if (ok)
      model.rowCount();
    fOut << "search " << t.nsecsElapsed() / 1e6 << ' ' << (ok ? 1 : 0) << "\n";
    if (!ok)
      fOut << "error search: " << model.LastError().simplified().left(300) << "\n";
  }

  void sendTask()
  {
    if (!fSession)
      return;
    const int users = envInt("QV_TEAM_USERS", 1);
    const QString to = login(int(fRandom.bounded(quint32(users))));
    QElapsedTimer t;
    t.start();
    bool ok = true;
    try {
      // The draft, its filling and its sending: one transaction, as the
      // program sends.
      TGWApiAccountPtr account = fSession->RootAccount();
      TGWApiFolderPtr work = account->WorkFolder();
      account->InOneTransaction([&] {
        TGWApiMessagePtr draft = work->AddMessage(QStringLiteral("GW.MESSAGE.TASK"));
        draft->Change([&](TQVMailItem &m) {
          m.Subject = QStringLiteral("Please call back");
          m.PlainText = QStringLiteral("The customer asked for a call.");
          m.Recipients = {TQVMailRecipient{to, QString(), mttTo, false}};
        });
        draft->Send();
      });
      // The mailbox window shows the inbox's first page.
      TQVMailPageMark mark;
      QList<TQVMailItemRow> rows;
      QString error;
      if (!fSession->PostOffice()->FolderItemsPage(fSession->RootAccount()->RootFolder()->Id(), mark,
                                                   kInboxPageRows, rows, error))
        throw TQVMailError(error);
    } catch (const std::exception &e) {
      ok = false;
      fOut << "error send: " << QString::fromUtf8(e.what()).simplified().left(300) << "\n";
    }
    fOut << "send " << t.nsecsElapsed() / 1e6 << ' ' << (ok ? 1 : 0) << "\n";
  }

  int fIndex;
  TQVDBDataFiller fFiller;
  TQVDatamod fDatamod;
  TGWApiSession *fSession;
  QTextStream &fOut;
  QRandomGenerator fRandom;
  QList<int> fPersons;
  QList<int> fCompanies;
  QList<int> fGroups;
  int fRun;
  int fSerial = 0;
  int fOps = 0;
  int fConflicts = 0;
};

// One worker process: started by the benchmark below, it works until the
// time is up and writes what it did to its file.
TEST(TeamWorker, WorksUntilTheTimeIsUp)
{
  if (env("QV_TEAM_WORKER").isEmpty())
    GTEST_SKIP() << "started only by the team benchmark";
  const int index = env("QV_TEAM_WORKER").toInt();
  TQVADOConnection con;
  con.SetProviderType(static_cast<TADOProviderType>(env("QV_TEAM_PROVIDER").toInt()));
  con.SetServer(env("QV_TEAM_SERVER"));
  con.SetDatabaseName(env("QV_TEAM_DB"));
  con.SetUserName(env("QV_TEAM_USER"));
  con.SetPassword(env("QV_TEAM_PASSWORD"));
  con.SetConnected(true);
  ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
  QFile file(env("QV_TEAM_OUT"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
  QTextStream out(&file);
  std::unique_ptr<TGWApiSession> session;
  if (!env("QV_TEAM_PO").isEmpty()) {
    TQVPostOfficeLocation location = TQVPostOfficeLocation::FromText(env("QV_TEAM_PO"), env("QV_TEAM_PASSWORD"));
    session = std::make_unique<TGWApiSession>(location, nullptr);
    try {
      session->Login(login(index), QStringLiteral("pw"));
      if (!env("QV_TEAM_PO_IDLE_MS").isEmpty())
        session->PostOffice()->SetIdleClose(env("QV_TEAM_PO_IDLE_MS").toInt());
    } catch (const std::exception &e) {
      out << "error post office login: " << e.what() << "\n";
      out << "failed login\n";
      session.reset();
    }
  }
  const qint64 startAt = env("QV_TEAM_START_AT").toLongLong();
  while (now() < startAt) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  TWorker worker(index, con, session.get(), out);
  worker.Run(startAt + 1000LL * envInt("QV_TEAM_SECONDS", 10));
}

// --- the benchmark -------------------------------------------------------------

struct TEdit
{
  QString Value;
  qint64 Start, End;
};

struct TResult
{
  double OpsPerSecond = 0;
  double P50 = 0;
  double P99 = 0;
  int Failed = 0;
  int Lost = 0;
  // Saves that met a colleague's change of the same field.
  int Conflicts = 0;
  QStringList Errors;
};

double percentile(std::vector<double> aValues, double aShare)
{
  if (aValues.empty())
    return 0;
  std::sort(aValues.begin(), aValues.end());
  return aValues[std::min(aValues.size() - 1, size_t(double(aValues.size()) * aShare))];
}

double p99(const std::vector<double> &aValues)
{
  return percentile(aValues, 0.99);
}

QString text(TQVADOConnection &aCon, const QString &aSQL)
{
  auto action = aCon.ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  return action->ExecSuccess && ds && ds->First() ? ds->Field(0).AsString() : QString();
}

class TeamBench : public QVEngineTest
{
protected:
  // The team's database: contacts as a sales team keeps them (every tenth
  // a company, the nine before it its people, each with phones, an
  // address, an e-mail, its primaries and a history entry), the groups,
  // and the working set spread over it.
  void Seed(TQVADOConnection &aCon, int aContacts, QStringList &aPersons, QStringList &aCompanies,
            QStringList &aGroups)
  {
    QVBench::FillSalesContacts(aCon.ProviderType(), aCon, aContacts);
    // People have last names, a thousand of them shared as surnames are,
    // so that a search for one finds some ninety people to sort and show.
    const QString lastName = TQVDBDataFiller::SQLConcat(
        aCon.ProviderType(), {QStringLiteral("'Contact '"), QStringLiteral("(NA_KEY % 1000)")});
    constexpr int kSlice = 50000;
    for (int from = 0; from < aContacts; from += kSlice)
      QVTestExec(aCon, {QStringLiteral("UPDATE QV_NAME SET NA_LNAME = %1 WHERE NA_CONTYPE = 1 AND NA_KEY > %2 AND "
                                       "NA_KEY <= %3")
                            .arg(lastName)
                            .arg(from)
                            .arg(from + kSlice)});
    QVTestExec(aCon, {aCon.ProviderType() == ptMySQL ? QStringLiteral("ANALYZE TABLE QV_NAME")
                                                     : QStringLiteral("ANALYZE")});
    TQVDBDataFiller filler(QStringLiteral("seed"), false);
    filler.SetDBConnection(&aCon);
    for (int g = 0; g < kGroups; ++g) {
      TQVGroup group;
      group.SetDescription(QStringLiteral("Group %1").arg(g));
      group.SetCreator(QStringLiteral("seed"));
      ASSERT_TRUE(filler.SaveItem(&group)) << group.ExecError().toStdString();
      aGroups << QString::number(group.DBKey());
    }
    const int companies = std::min(kWorkingCompanies, aContacts / 10);
    for (int c = 0; c < companies; ++c)
      aCompanies << QString::number((aContacts / 10 / companies) * 10 * (c + 1));
    const int persons = std::min(kWorkingPersons, aContacts - aContacts / 10);
    const int step = std::max(1, aContacts / persons);
    for (int n = 1; aPersons.size() < persons && n <= aContacts; n += step)
      aPersons << QString::number(n % 10 == 0 ? n - 1 : n);
  }

  // The database, its working set and the post office, made once per
  // engine and shared by its runs; each run's values carry its number.
  bool Prepare(int aMostUsers)
  {
    fCon = QVBench::ProductDatabase(GetParam(), &fDB);
    if (!fCon)
      return false;
    Seed(*fCon, envInt("QV_BENCH_TEAM_CONTACTS", 100000), fPersons, fCompanies, fGroups);
    if (HasFatalFailure())
      return false;
    fPO = QVBench::NewPostOfficeLocation(GetParam(), fDir);
    QString error;
    auto office = TQVPostOffice::Open(fPO, error);
    EXPECT_TRUE(office) << error.toStdString();
    for (int i = 0; office && i < aMostUsers; ++i)
      EXPECT_TRUE(office->AddMailbox(login(i), login(i), login(i) + QStringLiteral("@x.test"), QStringLiteral("pw"),
                                     error))
          << error.toStdString();
    return office != nullptr;
  }

  TResult Run(int aUsers, int aSeconds)
  {
    TResult result;
    TQVADOConnection *con = fCon.get();
    const QVTestDatabase &db = fDB;
    const QStringList &persons = fPersons, &companies = fCompanies, &groups = fGroups;
    const TQVPostOfficeLocation &po = fPO;
    QTemporaryDir dir;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_TEAM_PROVIDER"), QString::number(int(db.Provider)));
    environment.insert(QStringLiteral("QV_TEAM_SERVER"), db.Server);
    environment.insert(QStringLiteral("QV_TEAM_DB"), db.DBName);
    environment.insert(QStringLiteral("QV_TEAM_USER"), db.UserName);
    environment.insert(QStringLiteral("QV_TEAM_PASSWORD"), db.Password);
    environment.insert(QStringLiteral("QV_TEAM_PO"), po.ToText());
    environment.insert(QStringLiteral("QV_TEAM_PERSONS"), persons.join(QLatin1Char(',')));
    environment.insert(QStringLiteral("QV_TEAM_COMPANIES"), companies.join(QLatin1Char(',')));
    environment.insert(QStringLiteral("QV_TEAM_GROUPS"), groups.join(QLatin1Char(',')));
    if (!env("QV_BENCH_TEAM_PO_IDLE_MS").isEmpty())
      environment.insert(QStringLiteral("QV_TEAM_PO_IDLE_MS"), env("QV_BENCH_TEAM_PO_IDLE_MS"));
    environment.insert(QStringLiteral("QV_TEAM_USERS"), QString::number(aUsers));
    environment.insert(QStringLiteral("QV_TEAM_SECONDS"), QString::number(aSeconds));
    environment.insert(QStringLiteral("QV_TEAM_RUN"), QString::number(++fRuns));
    // Every worker has connected before the clock starts.
    environment.insert(QStringLiteral("QV_TEAM_START_AT"), QString::number(now() + 3000 + 100 * aUsers));
    const std::map<QString, qint64> serverBefore = serverCounters(*con);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < aUsers; ++w) {
      auto p = std::make_unique<QProcess>();
      environment.insert(QStringLiteral("QV_TEAM_WORKER"), QString::number(w));
      environment.insert(QStringLiteral("QV_TEAM_OUT"), dir.filePath(QStringLiteral("worker%1.txt").arg(w)));
      p->setProcessEnvironment(environment);
      p->setProcessChannelMode(QProcess::MergedChannels);
      p->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=TeamWorker.WorksUntilTheTimeIsUp")});
      EXPECT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
      workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
      EXPECT_TRUE(p->waitForFinished(60000 + 1000 * aSeconds));
      const QByteArray output = p->readAll();
      EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
    }

    // What the server waited for meanwhile: row locks, log flushes, pages
    // read from disk, and the logins it took.
    if (!serverBefore.empty()) {
      QString line = QStringLiteral("  server engine=%1 users=%2")
                         .arg(QString::fromStdString(QVTestEngineName(GetParam())))
                         .arg(aUsers);
      for (const auto &[name, value] : serverCounters(*con))
        line += QStringLiteral(" %1=%2").arg(name).arg(value - serverBefore.at(name));
      std::printf("%s\n", line.toUtf8().constData());
    }
    std::vector<double> saves;
    std::map<QString, std::vector<double>> kinds;
    std::map<QString, std::vector<TEdit>> edits;
    std::vector<std::pair<int, int>> notes;
    int ops = 0;
    for (int w = 0; w < aUsers; ++w) {
      QFile file(dir.filePath(QStringLiteral("worker%1.txt").arg(w)));
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        continue;
      QTextStream in(&file);
      while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList f = line.split(QLatin1Char(' '));
        if (f[0] == QLatin1String("save") || f[0] == QLatin1String("send")) {
          if (f[0] == QLatin1String("save")) {
            saves.push_back(f.value(1).toDouble());
            kinds[f.value(3)].push_back(f.value(1).toDouble());
          } else {
            kinds[QStringLiteral("send")].push_back(f.value(1).toDouble());
          }
          if (f.value(2) != QLatin1String("1"))
            ++result.Failed;
        } else if (f[0] == QLatin1String("search")) {
          kinds[QStringLiteral("search")].push_back(f.value(1).toDouble());
          if (f.value(2) != QLatin1String("1"))
            ++result.Failed;
        } else if (f[0] == QLatin1String("conflict")) {
          ++result.Conflicts;
        } else if (f[0] == QLatin1String("edit")) {
          edits[f.value(1)].push_back({f.value(2), f.value(3).toLongLong(), f.value(4).toLongLong()});
        } else if (f[0] == QLatin1String("note")) {
          notes.emplace_back(f.value(1).toInt(), f.value(2).toInt());
        } else if (f[0] == QLatin1String("ops")) {
          ops += f.value(1).toInt();
        } else if (f[0] == QLatin1String("error") && result.Errors.size() < 5) {
          result.Errors << line;
        } else if (f[0] == QLatin1String("failed")) {
          ++result.Failed;
        }
      }
    }
    // A value is lost when it is not stored although no save of the same
    // value began after its save had ended.
    // A membership's value is its state: "1" in the group, "0" not.
    for (const auto &[field, list] : edits) {
      QString stored;
      if (field.startsWith(QLatin1String("GR:"))) {
        const QStringList keys = field.mid(3).split(QLatin1Char(':'));
        stored = text(*con, QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1 AND VZ_NA_KEY = %2")
                                .arg(keys.value(0).toInt())
                                .arg(keys.value(1).toInt())) == QLatin1String("0")
                     ? QStringLiteral("0")
                     : QStringLiteral("1");
      } else {
        const bool phone = field.startsWith(QLatin1String("PH:"));
        stored = text(*con, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                .arg(phone ? QStringLiteral("PH_PHONE") : QStringLiteral("AD_CITY"),
                                     phone ? QStringLiteral("QV_PHONE") : QStringLiteral("QV_ADDRESS"),
                                     phone ? QStringLiteral("PH_KEY") : QStringLiteral("AD_KEY"), field.mid(3)));
      }
      qint64 lastStart = 0;
      for (const TEdit &e : list)
        lastStart = std::max(lastStart, e.Start);
      bool allowed = false;
      for (const TEdit &e : list)
        allowed = allowed || (e.Value == stored && e.End >= lastStart);
      if (!allowed)
        ++result.Lost;
    }
    for (const auto &[entry, note] : notes)
      if (text(*con, QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY, QV_NOTE WHERE HI_NO_KEY = NO_KEY AND HI_KEY = %1 "
                                    "AND NO_KEY = %2")
                         .arg(entry)
                         .arg(note)) != QLatin1String("1"))
        ++result.Lost;
    result.OpsPerSecond = double(ops) / aSeconds;
    result.P50 = percentile(saves, 0.5);
    result.P99 = p99(saves);
    // Which kind of save the slow ones are, for the reader of a poor ratio;
    // the searches' first screens and the sends (with the inbox's first
    // page) beside them.
    for (const auto &[kind, list] : kinds) {
      std::vector<double> v = list;
      std::sort(v.begin(), v.end());
      const auto ms = [](double aValue) { return QString::number(aValue, 'f', 2); };
      const QString line = QStringLiteral("  %8 kind=%1 users=%2 n=%3 p50_ms=%4 p90_ms=%5 p99_ms=%6 max_ms=%7")
                               .arg(kind)
                               .arg(aUsers)
                               .arg(v.size())
                               .arg(ms(v[v.size() / 2]), ms(v[v.size() * 9 / 10]), ms(p99(v)), ms(v.back()))
                               .arg(kind == QLatin1String("search") ? QStringLiteral("screen")
                                    : kind == QLatin1String("send")   ? QStringLiteral("post")
                                                                      : QStringLiteral("save"));
      std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
    return result;
  }

  // The server's own counters of waits, where any login may read them
  // (MariaDB's status); empty elsewhere.
  static std::map<QString, qint64> serverCounters(TQVADOConnection &aCon)
  {
    std::map<QString, qint64> out;
    if (aCon.ProviderType() != ptMySQL)
      return out;
    auto query = aCon.MakeQuery();
    query->SetSQL(QStringLiteral("SELECT VARIABLE_NAME, VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                                 "VARIABLE_NAME IN ('INNODB_ROW_LOCK_WAITS', 'INNODB_ROW_LOCK_TIME', "
                                 "'INNODB_LOG_WAITS', 'INNODB_BUFFER_POOL_READS', 'INNODB_DATA_FSYNCS', "
                                 "'COM_COMMIT', 'CONNECTIONS', 'QUESTIONS')"));
    if (!query->Open())
      return out;
    for (query->First(); !query->Eof(); query->Next())
      out[query->Field(0).AsString().toLower()] = query->Field(1).AsString().toLongLong();
    return out;
  }

  // QV_BENCH_TEAM_EXPLAIN: the search's first screen as the grid sends it,
  // its time alone and the engine's account of how it ran, for the reader
  // of a slow search line.
  void ExplainSearch()
  {
    TQVDatamod datamod;
    QVGridFixture::OpenAsUser(datamod, *fCon, false);
    TQVDBContactIndexes::NoteSearchColumns(fCon.get());
    TQVGridModel model(fCon.get());
    QElapsedTimer t;
    t.start();
    const bool ok = datamod.ActivateMainGridFilterView(searchFilter(fCon->ProviderType(), 501), false,
                                                       mgsoDisplayName, qvfoContacts, &model);
    const double ms = t.nsecsElapsed() / 1e6;
    const QString sql = model.PageSQL(0, false);
    // QString::number, not printf's %f: the desktop's locale must not turn
    // the figure into a decimal comma.
    std::printf("  search ok=%d first_screen_ms=%s rows=%d\n  %s\n", ok ? 1 : 0,
                qPrintable(QString::number(ms, 'f', 1)), model.rowCount(), sql.toUtf8().constData());
    const TADOProviderType p = fCon->ProviderType();
    const QString explain = p == ptMySQL        ? QStringLiteral("ANALYZE FORMAT=JSON ")
                            : p == ptPostgreSQL ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ")
                                                : QStringLiteral("EXPLAIN QUERY PLAN ");
    auto query = fCon->MakeQuery();
    query->SetSQL(explain + sql);
    if (!query->Open()) {
      std::printf("  explain failed: %s\n", query->LastError().toUtf8().constData());
      return;
    }
    for (query->First(); !query->Eof(); query->Next()) {
      QStringList cells;
      for (int f = 0; f < query->FieldCount(); ++f)
        cells << query->Field(f).AsString();
      std::printf("  | %s\n", cells.join(QStringLiteral(" | ")).toUtf8().constData());
    }
    std::fflush(stdout);
  }

  std::unique_ptr<TQVADOConnection> fCon;
  QVTestDatabase fDB;
  QStringList fPersons, fCompanies, fGroups;
  QTemporaryDir fDir;
  TQVPostOfficeLocation fPO;
  int fRuns = 0;
};

TEST_P(TeamBench, UsersAtOnce)
{
  if (env("QV_RUN_BENCH").isEmpty())
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run";
  const QString missing = QVTestEngineMissing(GetParam());
  if (!missing.isEmpty()) {
    std::printf("team engine=%s skipped (%s)\n", QVTestEngineName(GetParam()).c_str(), missing.toUtf8().constData());
    GTEST_SKIP();
  }
  const int seconds = envInt("QV_BENCH_TEAM_SECONDS", 10);
  QList<int> users;
  for (const QString &n : env("QV_BENCH_TEAM_USERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (n.toInt() > 0)
      users << n.toInt();
  if (users.isEmpty())
    users = {5, 20, 50};
  // "SQLite=20,MariaDB=50": no more users than that on the engine.
  for (const QString &cap : env("QV_BENCH_TEAM_ENGINE_USERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (cap.section(QLatin1Char('='), 0, 0) == QString::fromStdString(QVTestEngineName(GetParam()))) {
      const int most = cap.section(QLatin1Char('='), 1).toInt();
      users.removeIf([most](int n) { return n > most; });
      if (!users.contains(most))
        users << most;
    }
  ASSERT_TRUE(Prepare(*std::max_element(users.begin(), users.end())));
  if (!env("QV_BENCH_TEAM_EXPLAIN").isEmpty())
    ExplainSearch();
  // "only": the plan without the runs.
  if (env("QV_BENCH_TEAM_EXPLAIN") == QLatin1String("only"))
    return;
  // One user alone saves some forty times a second; its 99th percentile
  // over a short run is a few saves at the tail, and one stray pause moved
  // every ratio by half: at least 30 s puts dozens of saves there.
  const TResult alone = Run(1, std::max(30, 3 * seconds));
  const auto ms = [](double aValue) { return QString::number(aValue, 'f', 1); };
  std::printf("team engine=%s users=1 base p50_save_ms=%s p99_save_ms=%s\n", QVTestEngineName(GetParam()).c_str(),
              qPrintable(ms(alone.P50)), qPrintable(ms(alone.P99)));
  for (int n : users) {
    const TResult r = Run(n, seconds);
    // Numbers without the desktop's decimal comma: the line is read by scripts.
    const QString line = QStringLiteral("team engine=%1 users=%2 ops_s=%3 p50_save_ms=%4 p99_save_ms=%5 failed=%6 "
                                        "lost=%7 base_p99_ms=%8 ratio_p99=%9 conflicts=%10")
                             .arg(QString::fromStdString(QVTestEngineName(GetParam())))
                             .arg(n)
                             .arg(QString::number(r.OpsPerSecond, 'f', 1), ms(r.P50), ms(r.P99))
                             .arg(r.Failed)
                             .arg(r.Lost)
                             .arg(ms(alone.P99), QString::number(alone.P99 > 0 ? r.P99 / alone.P99 : 0.0, 'f', 2))
                             .arg(r.Conflicts);
    std::printf("%s\n", line.toUtf8().constData());
    for (const QString &e : r.Errors)
      std::printf("  %s\n", e.toUtf8().constData());
    std::fflush(stdout);
  }
}

QV_INSTANTIATE_ENGINE_TEST(TeamBench);

} // namespace
