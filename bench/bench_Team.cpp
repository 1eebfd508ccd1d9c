// A team working at once on one database: worker processes, each one user
// with a connection of its own, open contacts, change a person's phone and
// a company's address and save, add history notes, change group
// memberships, search last names and send tasks to colleagues through the
// post office (then read the first page of the inbox), for a fixed time. Run
// by hand (see bench/README.md):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Team -V
// Without QV_RUN_BENCH it skips itself. QV_BENCH_TEAM_USERS (default
// "5,20,50") and QV_BENCH_TEAM_SECONDS (default 10) set the runs; each
// engine also runs one user alone, three times as long, the base of
// ratio_p99.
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
//   team engine=E users=N ops_s= p99_save_ms= failed= lost= ratio_p99= conflicts=
// failed counts saves (membership changes and sends included) that
// reported failure; lost counts the fields and memberships whose state in
// the database at the end is none that a worker saved last (the last
// writer wins: a save that overlapped the last one to begin may win, a
// value another worker overwrote later is no loss), and history notes
// whose rows are missing; conflicts counts the saves that met a
// colleague's change of the same field and were answered as a user would.

#include "BenchDatabase.h"
#include "BenchPostOffice.h"
#include "GWApi.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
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

constexpr int kCompanies = 10;
constexpr int kPersonsPerCompany = 5;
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

// --- one worker --------------------------------------------------------------

class TWorker
{
public:
  TWorker(int aIndex, TQVADOConnection &aCon, TGWApiSession *aSession, QTextStream &aOut)
      : fIndex(aIndex), fFiller(login(aIndex), false), fSession(aSession), fOut(aOut),
        fRandom(quint32(aIndex) * 7919u + 1u)
  {
    fFiller.SetDBConnection(&aCon);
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
  QString value() { return QStringLiteral("W%1-%2").arg(fIndex).arg(++fSerial); }

  // A timed save, written as "save MS OK KIND"; edits are written as
  // "edit FIELD VALUE START END". A
  // save that meets a colleague's change of the same field is answered as
  // a user would, every other time keeping the colleague's value and
  // otherwise writing the worker's over it; that save then begins anew
  // (aStart), and aWritten tells whether the worker's value was written.
  bool save(TQVItem *aItem, const char *aKind = "item", qint64 *aStart = nullptr, bool *aWritten = nullptr)
  {
    for (int attempt = 0;; ++attempt) {
      QElapsedTimer t;
      t.start();
      const bool ok = fFiller.SaveItem(aItem);
      const double ms = t.nsecsElapsed() / 1e6;
      const std::vector<TQVItem *> conflicts = ok ? std::vector<TQVItem *>{} : QVItemsWithSaveConflict(aItem);
      if (!conflicts.empty() && attempt < 10) {
        const bool mine = ++fConflicts % 2 == 1;
        fOut << "conflict " << ms << ' ' << (mine ? "mine" : "theirs") << "\n";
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

  std::unique_ptr<TQVPersonData> openPerson()
  {
    return fFiller.FillPersonDataByKey(pick(fPersons), foPhone | foAddress | foCompany | foHistory, 0, 0);
  }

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
        fFiller.FillCompanyDataByKey(pick(fCompanies), foPhone | foAddress, 0, 0);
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

  void search()
  {
    TQVADOConnection *con = fFiller.DBConnection();
    auto action = con->ExecuteSQL(QStringLiteral("SELECT NA_KEY, NA_DISPLAYNAME FROM QV_NAME WHERE NA_LNAME LIKE "
                                                 "'Last%1%' ORDER BY NA_LNAME")
                                      .arg(fRandom.bounded(10)));
    if (!action->ExecSuccess)
      fOut << "failed search\n";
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
  TGWApiSession *fSession;
  QTextStream &fOut;
  QRandomGenerator fRandom;
  QList<int> fPersons;
  QList<int> fCompanies;
  QList<int> fGroups;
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
  double P99 = 0;
  int Failed = 0;
  int Lost = 0;
  // Saves that met a colleague's change of the same field.
  int Conflicts = 0;
  QStringList Errors;
};

double p99(std::vector<double> aValues)
{
  if (aValues.empty())
    return 0;
  std::sort(aValues.begin(), aValues.end());
  return aValues[std::min(aValues.size() - 1, size_t(double(aValues.size()) * 0.99))];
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
  // Companies with their people, each with a phone and an address.
  void Seed(TQVADOConnection &aCon, QStringList &aPersons, QStringList &aCompanies, QStringList &aGroups)
  {
    TQVDBDataFiller filler(QStringLiteral("seed"), false);
    filler.SetDBConnection(&aCon);
    for (int g = 0; g < kGroups; ++g) {
      TQVGroup group;
      group.SetDescription(QStringLiteral("Group %1").arg(g));
      group.SetCreator(QStringLiteral("seed"));
      ASSERT_TRUE(filler.SaveItem(&group)) << group.ExecError().toStdString();
      aGroups << QString::number(group.DBKey());
    }
    for (int c = 0; c < kCompanies; ++c) {
      TQVCompanyData company;
      company.SetDisplayName(QStringLiteral("Company %1").arg(c));
      company.SetActive(true);
      company.Phones()->New()->SetPhoneNum(QStringLiteral("555-%1").arg(c));
      company.Addresses()->New()->SetCity(QStringLiteral("Town %1").arg(c));
      ASSERT_TRUE(filler.SaveItem(&company)) << company.ExecError().toStdString();
      aCompanies << QString::number(company.DBKey());
      for (int p = 0; p < kPersonsPerCompany; ++p) {
        TQVPersonData person;
        const int n = c * kPersonsPerCompany + p;
        person.SetFirstName(QStringLiteral("First%1").arg(n));
        person.SetLastName(QStringLiteral("Last%1").arg(n));
        person.SetDisplayName(QStringLiteral("First%1 Last%1").arg(n));
        person.SetActive(true);
        person.Phones()->New()->SetPhoneNum(QStringLiteral("0171-%1").arg(n));
        person.Addresses()->New()->SetCity(QStringLiteral("Home %1").arg(n));
        person.SetCompany(&company);
        ASSERT_TRUE(filler.SaveItem(&person)) << person.ExecError().toStdString();
        aPersons << QString::number(person.DBKey());
      }
    }
  }

  TResult Run(int aUsers, int aSeconds)
  {
    TResult result;
    QVTestDatabase db;
    std::unique_ptr<TQVADOConnection> con = QVBench::ProductDatabase(GetParam(), &db);
    if (!con)
      return result;
    QStringList persons, companies, groups;
    Seed(*con, persons, companies, groups);
    QTemporaryDir dir;
    const TQVPostOfficeLocation po = QVBench::NewPostOfficeLocation(GetParam(), dir);
    {
      QString error;
      auto office = TQVPostOffice::Open(po, error);
      EXPECT_TRUE(office) << error.toStdString();
      for (int i = 0; office && i < aUsers; ++i)
        EXPECT_TRUE(office->AddMailbox(login(i), login(i), login(i) + QStringLiteral("@x.test"), QStringLiteral("pw"),
                                       error))
            << error.toStdString();
    }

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
    // Every worker has connected before the clock starts.
    environment.insert(QStringLiteral("QV_TEAM_START_AT"), QString::number(now() + 3000 + 100 * aUsers));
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
          }
          if (f.value(2) != QLatin1String("1"))
            ++result.Failed;
        } else if (f[0] == QLatin1String("conflict")) {
          saves.push_back(f.value(1).toDouble());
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
    result.P99 = p99(saves);
    // Which kind of save the slow ones are, for the reader of a poor ratio.
    for (const auto &[kind, list] : kinds) {
      std::vector<double> v = list;
      std::sort(v.begin(), v.end());
      const auto ms = [](double aValue) { return QString::number(aValue, 'f', 2); };
      const QString line = QStringLiteral("  save kind=%1 users=%2 n=%3 p50_ms=%4 p90_ms=%5 p99_ms=%6 max_ms=%7")
                               .arg(kind)
                               .arg(aUsers)
                               .arg(v.size())
                               .arg(ms(v[v.size() / 2]), ms(v[v.size() * 9 / 10]), ms(p99(v)), ms(v.back()));
      std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
    return result;
  }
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
  // One user alone saves about forty times a second: over the runs' time
  // its 99th percentile would be the fifth-slowest of some 400 saves, and
  // one stray pause moved every ratio by half; three times as long puts a
  // dozen saves at its tail.
  const TResult alone = Run(1, 3 * seconds);
  for (int n : users) {
    const TResult r = Run(n, seconds);
    // Numbers without the desktop's decimal comma: the line is read by scripts.
    const QString line = QStringLiteral("team engine=%1 users=%2 ops_s=%3 p99_save_ms=%4 failed=%5 lost=%6 "
                                        "ratio_p99=%7 conflicts=%8")
                             .arg(QString::fromStdString(QVTestEngineName(GetParam())))
                             .arg(n)
                             .arg(QString::number(r.OpsPerSecond, 'f', 1), QString::number(r.P99, 'f', 1))
                             .arg(r.Failed)
                             .arg(r.Lost)
                             .arg(QString::number(alone.P99 > 0 ? r.P99 / alone.P99 : 0.0, 'f', 2))
                             .arg(r.Conflicts);
    std::printf("%s\n", line.toUtf8().constData());
    for (const QString &e : r.Errors)
      std::printf("  %s\n", e.toUtf8().constData());
    std::fflush(stdout);
  }
}

QV_INSTANTIATE_ENGINE_TEST(TeamBench);

} // namespace
