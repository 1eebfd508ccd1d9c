#include "QVDemoDatabase.h"

#include "QVDemoContent.h"

#include "QVDBAccess.h"
#include "QVDBManager.h"
#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "VZRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The name text of the file's database; empty when it cannot be read.
QString nameTextOf(const QString &aFile)
{
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  con.SetServer(aFile);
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
QString fillContent(const QString &aFile)
{
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  con.SetServer(aFile);
  con.SetConnected(true);
  if (!con.Connected())
    return con.ConnectErrors;
  const QString error = TQVDemoContent::Fill(con);
  con.Close();
  return error;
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

    TResult result = drRegistered;
    // A demo file left from an earlier set-up is registered again rather
    // than replaced: it may hold the user's own entries.
    if (!QFileInfo::exists(aFile) || nameTextOf(aFile) != DatabaseName()) {
      if (QFileInfo::exists(aFile)) {
        aError = tr("The file \"%1\" is in the way of the demo database and is not a Quorvane demo database. "
                    "Move it elsewhere and run the set-up again.")
                     .arg(aFile);
        return drFailed;
      }
      QDir().mkpath(QFileInfo(aFile).absolutePath());
      TQVADOConnection con;
      TQVDBManager manager(&con, nullptr, nullptr, QStringLiteral("DBCreate.vzl"), QString());
      QString error = manager.CreateAccessDB(aFile, QString(), true);
      if (error.isEmpty())
        error = manager.CreateNewDB(true, DatabaseName(), QString(), false);
      con.Close();
      // A database whose name does not read back cannot be opened by name:
      // the creation did not finish, whatever it reported.
      if (error.isEmpty() && nameTextOf(aFile) != DatabaseName())
        error = tr("the new database holds no name: its creation stopped after the base schema.");
      if (error.isEmpty())
        error = fillContent(aFile);
      if (!error.isEmpty()) {
        for (const char *suffix : {"", "-wal", "-shm"})
          QFile::remove(aFile + QLatin1String(suffix));
        aError = tr("The demo database could not be created: %1").arg(error);
        return drFailed;
      }
      result = drCreated;
    }

    const QString provider = TQVDatamod::ProviderTypeToString(ptSQLite);
    reg.AddConnectedDb(DatabaseName(), provider, aFile, QString(), QString(), QString());
    reg.SetLastConnectedDb(DatabaseName());
    return result;
  } catch (const ERegistryException &e) {
    aError = tr("The demo database could not be registered: %1").arg(e.Message());
    return drFailed;
  }
}
