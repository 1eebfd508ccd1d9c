#include "QVDemoDatabase.h"

#include "QVDemoContent.h"
#include "QVOwnerOnly.h"

#include "QVDBAccess.h"
#include "QVDBManager.h"
#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"
#include "VZRegistry.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// Seconds a look at an existing file waits for another program's lock.
constexpr int kBusyWaitSeconds = 2;

// The name text of the file's database; empty when it cannot be read.
QString nameTextOf(const QString &aFile)
{
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  con.SetServer(aFile);
  con.SetTimeOut(kBusyWaitSeconds);
  con.SetConnected(true);
  if (!con.Connected())
    return QString();
  auto action = con.ExecuteSQL(QStringLiteral("select UT_NAME, UT_TIMESTAMP from QV_UTIL"));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return QString();
  return ds->Field(0).AsString() + QLatin1Char(' ') + ds->Field(1).AsString();
}

// The sales team's world, on a connection of its own to the new file.
QString fillContent(const QString &aFile, int &aDefaultGroup)
{
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  con.SetServer(aFile);
  con.SetConnected(true);
  if (!con.Connected())
    return con.ConnectErrors;
  const QString error = TQVDemoContent::Fill(con, QDate::currentDate(), &aDefaultGroup);
  con.Close();
  return error;
}

// A newcomer's "Default Group/Filter" view shows the demo's key accounts;
// the setting belongs to this user and this database only.
void setDefaultGroup(TQVRegRdr &aReg, const QString &aDatabase, int aGroupKey)
{
  if (aGroupKey < 0)
    return;
  const QString current = QVRecords().CurrentDBName;
  QVRecords().CurrentDBName = aDatabase;
  if (aReg.MSGDefaultGFMode() == dgfmNone) {
    aReg.SetMSGDefaultGFMode(dgfmGroup);
    aReg.SetMSGDefaultGF(aGroupKey);
  }
  QVRecords().CurrentDBName = current;
}

// The journal files SQLite keeps beside a database file.
void removeJournals(const QString &aFile)
{
  for (const char *suffix : {"-journal", "-wal", "-shm"})
    QFile::remove(aFile + QLatin1String(suffix));
}

void removeWithJournals(const QString &aFile)
{
  QFile::remove(aFile);
  removeJournals(aFile);
}

QByteArray headerOf(const QString &aFile)
{
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
}

bool hasSQLiteHeader(const QString &aFile)
{
  return headerOf(aFile).startsWith(QByteArray("SQLite format 3", 16));
}

// The creation switches its file to write-ahead logging before anything
// else: the header's read and write versions say so.
bool isWalFile(const QString &aFile)
{
  const QByteArray header = headerOf(aFile);
  return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3", 16)) && header[18] == 2 &&
         header[19] == 2;
}

enum class TFound
{
  Demo,     // the demo database, whole
  HalfMade, // a creation of it that stopped: holds nothing
  InUse,    // locked by another program
  InTheWay, // anything else: not ours to touch
};

// Counts the tables without waiting for a lock; false when the catalogue
// cannot be read, aBusy telling whether a lock was the reason.
bool countTables(const QString &aFile, int &aCount, bool &aBusy)
{
  static QAtomicInt seq;
  const QString name = QStringLiteral("qv_demo_probe_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
  bool ok = false;
  aCount = 0;
  aBusy = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(aFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next()) {
        aCount = q.value(0).toInt();
        ok = true;
      } else {
        const QSqlError error = q.lastError();
        // SQLITE_BUSY and SQLITE_LOCKED
        aBusy = error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6") ||
                error.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
      }
      q.finish();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

// What the file standing where the demo database belongs is. Only a file
// that holds nothing (a creation killed before its one transaction
// committed: empty, or in write-ahead logging without a table) counts as
// a half-made demo database: anything with tables may be somebody's data.
TFound examine(const QString &aFile, QString &aCause)
{
  // The quick look first: a file another program holds would keep the
  // name query waiting for the full busy time-out.
  aCause = QVSQLiteFileProblem(aFile);
  if (aCause.isEmpty()) {
    if (nameTextOf(aFile) == TQVDemoDatabase::DatabaseName())
      return TFound::Demo;
    aCause = TQVDemoDatabase::tr("It is another Quorvane database.");
    return TFound::InTheWay;
  }
  const QFileInfo info(aFile);
  constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (info.isSymLink() || !info.isFile() || !(info.permissions() & anyWrite))
    return TFound::InTheWay;
  if (info.size() == 0)
    return TFound::HalfMade;
  if (!hasSQLiteHeader(aFile))
    return TFound::InTheWay;
  int tables = 0;
  bool busy = false;
  if (countTables(aFile, tables, busy))
    return tables == 0 && isWalFile(aFile) ? TFound::HalfMade : TFound::InTheWay;
  return busy ? TFound::InUse : TFound::InTheWay;
}

// A file at the name the creation builds under is a creation that was
// stopped, unless it is plainly something else.
bool isStoppedCreation(const QString &aFile)
{
  const QFileInfo info(aFile);
  return !info.isSymLink() && info.isFile() && (info.size() == 0 || hasSQLiteHeader(aFile));
}

} // namespace

QString TQVDemoDatabase::DatabaseName()
{
  return QStringLiteral("Quorvane Demo Database 2002-08-01 06:01:00 PM");
}

QString TQVDemoDatabase::DefaultFile()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("QuorvaneDemo.sqlite"));
}

TQVDemoDatabase::TResult TQVDemoDatabase::SetUp(QString &aError, const QString &aFile)
{
  aError.clear();
  try {
    TQVRegRdr reg;
    if (!reg.DBList().isEmpty())
      return drNotNeeded;

    // A list that cannot be read is not an empty list: the user may have
    // databases of their own in it.
    const auto hive = QVRegistryHives::CurrentUser();
    if (hive && !hive->Read([](const TQVRegKey &) {})) {
      aError = tr("The list of databases cannot be read: %1").arg(hive->LastError());
      return drFailed;
    }

    int defaultGroup = -1;
    const QString folder = QFileInfo(aFile).absolutePath();
    if (!QVMakeOwnerOnlyPath(folder)) {
      aError = tr("The folder \"%1\" for the demo database cannot be created.").arg(folder);
      return drFailed;
    }
    // One set-up at a time: a creation running now is not a stopped one.
    QLockFile setUpLock(aFile + QStringLiteral(".lock"));
    if (!setUpLock.tryLock(0)) {
      aError = setUpLock.error() == QLockFile::LockFailedError
                   ? tr("Another set-up of the demo database is running. Run the set-up again when it has finished.")
                   : tr("The folder \"%1\" of the demo database cannot be written.").arg(folder);
      return drFailed;
    }

    TResult result = drRegistered;
    // A demo file left from an earlier set-up is registered again rather
    // than replaced: it may hold the user's own entries.
    bool make = !QFileInfo::exists(aFile) && !QFileInfo(aFile).isSymLink();
    if (!make) {
      QString cause;
      switch (examine(aFile, cause)) {
      case TFound::Demo:
        break;
      case TFound::HalfMade:
        removeWithJournals(aFile);
        make = true;
        break;
      case TFound::InUse:
        aError = tr("The demo database \"%1\" is in use by another program. Close that program and run the "
                    "set-up again.")
                     .arg(aFile);
        return drFailed;
      case TFound::InTheWay:
        aError = tr("The file \"%1\" is in the way of the demo database and is not a Quorvane demo database. %2 "
                    "Move it elsewhere and run the set-up again.")
                     .arg(aFile, cause);
        return drFailed;
      }
    }
    if (make) {
      // The database is built under another name and takes its own only
      // when whole, so a set-up stopped half-way leaves nothing in the way.
      const QString building = aFile + QStringLiteral(".part");
      if (QFileInfo::exists(building) || QFileInfo(building).isSymLink()) {
        if (!isStoppedCreation(building)) {
          aError = tr("The file \"%1\" is in the way of the demo database's creation. Move it elsewhere and run "
                      "the set-up again.")
                       .arg(building);
          return drFailed;
        }
        removeWithJournals(building);
      }
      // Journals of an earlier file of the name would be read into the new one.
      removeJournals(aFile);
      TQVADOConnection con;
      TQVDBManager manager(&con, nullptr, nullptr, QStringLiteral("DBCreate.vzl"), QString());
      QString error = manager.CreateAccessDB(building, QString(), true);
      // The user's own database, for the user alone; SQLite gives its
      // journals the mode of their database.
      if (error.isEmpty() && !QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner))
        error = tr("its file \"%1\" cannot be made private.").arg(building);
      if (error.isEmpty())
        error = manager.CreateNewDB(true, DatabaseName(), QString(), false);
      con.Close();
      // A database whose name does not read back cannot be opened by name:
      // the creation did not finish, whatever it reported.
      if (error.isEmpty() && nameTextOf(building) != DatabaseName())
        error = tr("the new database holds no name: its creation stopped after the base schema.");
      if (error.isEmpty())
        error = fillContent(building, defaultGroup);
      if (error.isEmpty() && QFileInfo::exists(building + QStringLiteral("-wal")))
        error = tr("the new database is still open.");
      // The rename never replaces a file: one that turned up meanwhile is
      // not ours.
      if (error.isEmpty() && !QFile::rename(building, aFile))
        error = tr("it could not be moved to \"%1\".").arg(aFile);
      if (!error.isEmpty()) {
        removeWithJournals(building);
        aError = tr("The demo database could not be created: %1").arg(error);
        return drFailed;
      }
      result = drCreated;
    }

    const QString provider = TQVDatamod::ProviderTypeToString(ptSQLite);
    reg.AddConnectedDb(DatabaseName(), provider, aFile, QString(), QString(), QString());
    reg.SetLastConnectedDb(DatabaseName());
    if (result == drCreated)
      setDefaultGroup(reg, DatabaseName(), defaultGroup);
    return result;
  } catch (const ERegistryException &e) {
    aError = tr("The demo database could not be registered: %1").arg(e.Message());
    return drFailed;
  }
}
