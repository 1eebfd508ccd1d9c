#include "QVDataModule.h"
#include "IQVDatabaseHost.h"
#include "internal/QVDatamodRows_p.h"

#include "QVDBContactIndexes.h"
#include "QVSpellChecker.h"

#include "CU.h"
#include "QVDBManager.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVDBUpgradeSteps.h"
#include <QFileInfo>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include "QVEncrypt.h"
#include "QVLDAPSDirectoryClient.h"
#include "QVLogs.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "Records.h"

namespace {

TQVDatamod *gDatamod = nullptr;

const QString kOldNameSQL = QStringLiteral("select UT_NAME, UT_TIMESTAMP from UTIL");

const char kDemoDatabaseName[] = "Quorvane Demo Database 2002-08-01 06:01:00 PM";

} // namespace

TQVDatamodUI::~TQVDatamodUI() = default;

namespace {
// Compares without stopping at the first difference, so the time taken
// says nothing about how much of a guess was right.
bool sameSecret(const QString &a, const QString &b)
{
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  unsigned diff = static_cast<unsigned>(x.size() ^ y.size());
  for (qsizetype i = 0; i < x.size(); ++i)
    diff |= static_cast<unsigned char>(x[i]) ^ static_cast<unsigned char>(i < y.size() ? y[i] : 0);
  return diff == 0;
}
} // namespace

bool QVMDPMatches(const QString &aTyped, const QString &aMDP, const QString &aOldMDP)
{
  if (aTyped.isEmpty())
    return false;
  if (sameSecret(aTyped, aMDP))
    return true;
  return !aOldMDP.isEmpty() && sameSecret(aTyped, aOldMDP);
}

TQVDatamod *QVDatamod()
{
  return gDatamod;
}

IQVDatamodContext::~IQVDatamodContext() = default;

TQVDatamod::TQVDatamod()
    : TQVContactLookups(static_cast<IQVDatamodContext &>(*this)),
      TQVRightsStore(static_cast<IQVDatamodContext &>(*this), static_cast<TQVContactLookups &>(*this)),
      TQVGroupFilterStore(static_cast<IQVDatamodContext &>(*this))
{
  DataModuleCreate();
  gDatamod = this;
}

TQVDatamod::~TQVDatamod()
{
  DataModuleDestroy();
  if (gDatamod == this)
    gDatamod = nullptr;
}

void TQVDatamod::DataModuleCreate()
{
  fQvwardenMode = false;
  GWEventQueueList.clear();
  GWMsgQueueList.Clear();
  GWEmailMsgList.clear();
  // Every filler made from here on answers rights questions through the
  // rights model of the database layer.
  QVInstallDataFillerRights();
}

void TQVDatamod::DataModuleDestroy()
{
  GWEventQueueList.clear();
  GWMsgQueueList.Clear();
  GWEmailMsgList.clear();
  freeDataFiller();
}

bool TQVDatamod::rowSecurity()
{
  TQVADOConnection *con = DBConnection();
  return !fQvwardenMode && con && con->Security();
}

void TQVDatamod::tellUser(const QString &aText)
{
  fLastMessage = aText;
  if (fUI)
    fUI->ShowMessage(aText);
}

void TQVDatamod::tellError(const QString &aText)
{
  fLastMessage = aText;
  if (fUI)
    fUI->ShowError(aText);
}

TQVADOConnection *TQVDatamod::DBConnection() const
{
  return fDataFiller ? fDataFiller->DBConnection() : nullptr;
}

void TQVDatamod::SetQvwardenMode()
{
  fQvwardenMode = true;
}

void TQVDatamod::setBusy(bool aBusy)
{
  if (fUI)
    fUI->SetBusy(aBusy);
}

// The directory connection and its option access point into the filler, so
// they go first; the filler's own connection is closed before it is
// freed, while a connection lent to it stays open for its owner.
void TQVDatamod::freeDataFiller()
{
  if (fDataFiller) {
    fDataFiller->SetQVLDAPCon(nullptr);
    if (fDataFiller->OwnsDBConnection())
      fDataFiller->DBConnection()->SetConnected(false);
  }
  fLDAPCon.reset();
  fLDAPOptions.reset();
  fDataFiller.reset();
  QVRecords().SecuredDirectoryLogin.clear();
}

std::unique_ptr<TQVDirectoryClient> TQVDatamod::MakeDirectoryClient() const
{
  return fDirectoryClientFactory ? fDirectoryClientFactory() : std::make_unique<TQVLDAPSDirectoryClient>();
}

void TQVDatamod::CreateDataFiller()
{
  freeDataFiller();
  fDataFiller = std::make_unique<TQVDBDataFiller>(QVCreatorName(), !fQvwardenMode);
  ++fDataFillerGeneration;
  fLDAPOptions = std::make_unique<TQVFillerDirectoryOptions>(fDataFiller.get());
  fLDAPCon = std::make_unique<TQVLDAPCon>(MakeDirectoryClient(), fDirectorySettings, fLDAPOptions.get(),
                                          fUI ? fUI->LDAPLoginUI() : nullptr);
  fLDAPCon->SetAdministrator(fQvwardenMode);
  fDataFiller->SetQVLDAPCon(fLDAPCon.get());
}

// ---------------------------------------------------------------------------
// Provider texts

TADOProviderType TQVDatamod::GetProviderTypeFromString(const QString &Provider)
{
  // Every text the program itself writes reads back as what it was
  // written for; Db2 and Sybase have no text of their own in the list of
  // databases and stay unknown.
  return TQVDBConnectString::GetProviderTypeFromString(Provider);
}

QString TQVDatamod::ProviderTypeToString(TADOProviderType Provider)
{
  switch (Provider) {
  case ptDb2:
    return QStringLiteral("Db2");
  case ptSybase:
    return QStringLiteral("Sybase");
  case ptUnknownProvider:
    return QStringLiteral("Unknown");
  default:
    break;
  }
  const QString text = TQVDBConnectString::ProviderText(Provider);
  return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

// ---------------------------------------------------------------------------
// Name, master password and probes

bool TQVDatamod::readFirstRow(TQVADOConnection *aADOCon, const QString &aSQL,
                              const std::function<void(TQVQuery *)> &aRead)
{
  if (!aADOCon)
    return false;
  setBusy(true);
  const bool ok = QVReadFirstRow(aADOCon, aSQL, aRead);
  setBusy(false);
  return ok;
}

namespace {
QString nameText(TQVQuery *aDS)
{
  return aDS->FieldByName(QStringLiteral("UT_NAME")).AsString() + QLatin1Char(' ') +
         aDS->FieldByName(QStringLiteral("UT_TIMESTAMP")).AsString();
}
} // namespace

QString TQVDatamod::GetDatabaseName(TQVADOConnection *aADOCon)
{
  QString name;
  readFirstRow(aADOCon, QStringLiteral("select UT_NAME, UT_TIMESTAMP from QV_UTIL"),
               [&name](TQVQuery *aDS) { name = nameText(aDS); });
  return name;
}

QString TQVDatamod::GetOldDataBaseName(TQVADOConnection *aADOCon)
{
  QString name;
  readFirstRow(aADOCon, kOldNameSQL, [&name](TQVQuery *aDS) { name = nameText(aDS); });
  return name;
}

bool TQVDatamod::GetMDP(TQVADOConnection *aADOCon, QString &aMDP)
{
  QString mdp;
  const bool ok = readFirstRow(aADOCon, QStringLiteral("select UT_MDP from QV_UTIL"), [&mdp](TQVQuery *aDS) {
    mdp = aDS->FieldByName(QStringLiteral("UT_MDP")).AsString();
  });
  if (ok)
    aMDP = mdp;
  return ok;
}

bool TQVDatamod::IsTablePresent(TQVADOConnection *aADOCon, const QString &aSQL)
{
  if (!aADOCon)
    return false;
  return aADOCon->ExecuteSQL(aSQL)->ExecSuccess;
}

bool TQVDatamod::IsDBSecure(TQVADOConnection *aADOCon)
{
  QString mdp;
  return GetMDP(aADOCon, mdp) && !mdp.isEmpty();
}

// The history-note report field must be there exactly once.
bool TQVDatamod::reportFieldPresent(TQVADOConnection *aADOCon)
{
  if (!aADOCon)
    return false;
  const QString sql = QStringLiteral("select * from ") + ReportTableNames().Field +
                      QStringLiteral(" where FE_TABLENAME = 'QV_OPPORTUNITY_HISTORY_VIEW' AND FE_FIELDNAME = 'NO_NOTE'");
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(sql);
  return action->ExecSuccess && action->DataSet() && action->DataSet()->RecordCount() == 1;
}

bool TQVDatamod::isOutdated(TQVADOConnection *aADOCon)
{
  if (!IsTablePresent(aADOCon, QStringLiteral("select count(*) from QV_EMAILTEMPLATE")))
    return true;
  if (!reportFieldPresent(aADOCon))
    return true;
  // An upgrade killed before its last step leaves the tables above in place
  // but the stamp or later objects (the rights view) missing.
  return !QVUpgradeFinished(aADOCon);
}

// ---------------------------------------------------------------------------
// Opening

QString TQVDatamod::ConnectToDatabase(const QString &Provider, const QString &Server, const QString &UserName,
                                      const QString &Password, const QString &DbName, bool aVerifyMDP)
{
  if (IQVDatabaseHost *host = QVDatabaseHost(); fDataFiller && host)
    host->CloseDataSets();
  CreateDataFiller();

  TQVADOConnection *con = fDataFiller->DBConnection();
  TQVDBConnectString *cs = con->DBConStr();
  const TADOProviderType provider = GetProviderTypeFromString(Provider);
  cs->SetProviderType(provider);
  cs->SetServer(Server);
  cs->SetUserName(UserName);
  cs->SetPassword(Password);
  cs->SetDBName(DbName);

  // Reading a database in write-ahead mode makes its "-wal" and "-shm"
  // files; an open that is refused (a damaged or cut-off file) leaves none
  // of those it made. They go only while the log is empty and no other
  // connection holds the lock SQLite keeps in the shared-memory file while
  // it uses the database.
  struct TSideFiles
  {
    TQVADOConnection *Con = nullptr;
    QString Log, Shared;
    ~TSideFiles()
    {
      if (!Con || Con->Connected() || Log.isEmpty() || !QFileInfo::exists(Log) || QFileInfo(Log).size() != 0)
        return;
      if (!Shared.isEmpty() && QFileInfo::exists(Shared)) {
        const int fd = ::open(QFile::encodeName(Shared).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
          return;
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128; // the "DMS" byte every open connection locks
        lock.l_len = 1;
        const bool used = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
        ::close(fd);
        if (used)
          return;
        QFile::remove(Shared);
      }
      QFile::remove(Log);
    }
  } sideFiles;
  if (provider == ptSQLite && !QFileInfo::exists(Server + QStringLiteral("-wal"))) {
    sideFiles.Con = con;
    sideFiles.Log = Server + QStringLiteral("-wal");
    if (!QFileInfo::exists(Server + QStringLiteral("-shm")))
      sideFiles.Shared = Server + QStringLiteral("-shm");
  }
  // A file that is not this system's database is refused before the
  // connection touches it: connecting would make a missing file, write a
  // header into an empty one, or switch another program's database to
  // write-ahead logging.
  if (provider == ptSQLite) {
    setBusy(true);
    const QString problem = QVSQLiteFileProblem(Server);
    setBusy(false);
    if (!problem.isEmpty()) {
      con->ConnectErrors = problem;
      return problem;
    }
  }

  setBusy(true);
  con->SetConnected(true);
  setBusy(false);
  if (!con->ConnectErrors.isEmpty()) {
    const QString errors = con->ConnectErrors;
    con->SetConnected(false);
    return errors;
  }
  // A newer program's design below this program's version (9 / 3 against
  // 9.2) passes the connection's check; no program of this version opens it.
  {
    double major = 0, minor = 0;
    QVStampedVersion(con, major, minor);
    if (QVNewerDesign(major, minor)) {
      con->ConnectErrors = QVNewerDesignText(major, minor);
      const QString errors = con->ConnectErrors;
      con->SetConnected(false);
      return errors;
    }
  }

  const QString dbName = GetDatabaseName(con);
  QString mdp;
  bool denied = false;
  QString result;
  if (GetMDP(con, mdp)) {
    result = secureLogin(mdp, dbName, aVerifyMDP, denied);
  } else {
    result = oldDesignPath(con);
    if (result.isEmpty() && GetMDP(con, mdp))
      result = secureLogin(mdp, GetDatabaseName(con), aVerifyMDP, denied);
  }
  mdp.fill(QLatin1Char(' '));

  if (fQvwardenMode) {
    if (provider == ptJET && dbName != QLatin1String(kDemoDatabaseName))
      result = tr("As of Quorvane 7.2.2 Access databases are no longer going to be upgraded.  Please contact "
                  "Vezmund Technical Support for assistance in migrating to a supported database platform.");
    else if (result.isEmpty())
      result = runUpgrades();
    if (fUI)
      fUI->CloseProgress();
  } else if (result.isEmpty() && isOutdated(con)) {
    // An earlier refusal (an older design, a failed login) says more than
    // this one and stands.
    con->ConnectErrors = tr("This version of Quorvane can not connect to this database, because it has not been "
                            "updated to the latest database design.  Please contact your system administrator to "
                            "upgrade this database.");
    result = con->ConnectErrors;
    con->SetConnected(false);
  }

  // A program other than the administrator never keeps a connection it
  // could not open the database on.
  if (denied || (!fQvwardenMode && !result.isEmpty()))
    con->SetConnected(false);
  if (con->Connected()) {
    QVInstallSchemaColumnSizes(provider);
    TQVDBContactIndexes::NoteSearchColumns(con);
  }
  return result;
}

QString TQVDatamod::secureLogin(const QString &aStoredMDP, const QString &aDBName, bool aVerifyMDP, bool &aDenied)
{
  aDenied = false;
  if (aStoredMDP.isEmpty())
    return {};
  TQVADOConnection *con = fDataFiller->DBConnection();
  con->SetSecurity(true);
  if (!fQvwardenMode)
    fDataFiller->SetSecurity(true);

  if (!fLDAPCon || !fLDAPCon->Bind(aDBName)) {
    aDenied = true;
    return tr("Access Denied: Quorvane was not able to login to the database.");
  }
  // The directory login names the user where no mail system does.
  QVRecords().SecuredDirectoryLogin = fLDAPCon->LDAPDN();
  fDataFiller->SetUserName(QVCreatorName());

  if (aVerifyMDP) {
    // The decoded values live only for the prompt and are wiped afterwards.
    QString mdp = TQVEncryption::DecodeString(aStoredMDP);
    QString oldMdp = TQVEncryption::OldDecodeString(aStoredMDP);
    const bool ok = fUI && fUI->VerifyMasterDBPassword(mdp, oldMdp);
    mdp.fill(QLatin1Char(' '));
    oldMdp.fill(QLatin1Char(' '));
    if (!ok) {
      aDenied = true;
      QVRecords().SecuredDirectoryLogin.clear();
      return tr("Access Denied: Invalid Master Database Password.");
    }
  }

  fDataFiller->InitSecurity();
  return {};
}

bool TQVDatamod::holdsNoTables(TQVADOConnection * aADOCon)
{
  QString sql;
  switch (aADOCon->ProviderType()) {
  case ptPostgreSQL:
    sql = QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()");
    break;
  case ptMySQL:
    sql = QStringLiteral("select count(*) from information_schema.tables where table_schema = database()");
    break;
  case ptSQLite:
    sql = QStringLiteral("select count(*) from sqlite_master");
    break;
  default:
    return false;
  }
  auto action = aADOCon->ExecuteSQL(sql);
  return action->ExecSuccess && action->DataSet() && action->DataSet()->First() &&
         action->DataSet()->Field(0).AsInteger() == 0;
}

QString TQVDatamod::oldDesignPath(TQVADOConnection *aADOCon)
{
  // Neither design's information table: no database of this system, and
  // converting it would write tables into someone else's database.
  QString oldName;
  if (!readFirstRow(aADOCon, kOldNameSQL, [&oldName](TQVQuery *aDS) { oldName = nameText(aDS); })) {
    if (holdsNoTables(aADOCon))
      return tr("The database \"%1\" is empty: it holds no tables.").arg(aADOCon->DatabaseName());
    return tr("The database you are trying to open is not a Quorvane database.");
  }
  const QString refused = tr("Database, \"%1\" is a Quorvane 6.0 database and must be updated before using with "
                             "this version of Quorvane.")
                              .arg(oldName);
  // Converting rewrites the whole database: only the administrator program
  // does it.
  if (!fQvwardenMode)
    return refused;
  const bool yes = TCU::DisplayConfirmationDlg(
      tr("The database you are trying to open, \"%1\" is a Quorvane 6.0 database.  In order to use this database "
         "you are going to need to update it.  Would you like to update it for use with Quorvane 6.1 now?")
          .arg(oldName),
      0);
  if (!yes || !fUI || !fUI->ShowAddSecurityWizard(utUpdateSecurity))
    return refused;
  return {};
}

// ---------------------------------------------------------------------------
// Upgrade runner (administrator program only)

QString TQVDatamod::runUpgrades()
{
  TQVADOConnection *con = fDataFiller->DBConnection();
  // Asked before the first step that needs it; No skips that step and the
  // next one asks again.
  auto confirm = [this]() {
    const int answer = QVMessageDlg(
        tr("The database you are about to connect to must be updated before it can be managed by this version of "
           "the Database Administrator.  If you upgrade now, you will prevent previous versions of Quorvane from "
           "connecting to this database.  Are you sure you want to proceed with the database upgrade?  Select No "
           "if you are not absolutely sure you are ready to upgrade this database."),
        TQVMsgDlgType::mtWarning, {mrYes, mrNo});
    if (answer != mrYes)
      return false;
    if (fUI)
      fUI->ShowProgress(tr("Upgrade Database"));
    return true;
  };
  return QVRunUpgradeSteps(con, fUI ? fUI->ProgressBar() : nullptr, fUI ? fUI->TaskLabel() : nullptr, confirm);
}

