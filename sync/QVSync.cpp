/*
 * Takes one group of a master database away as a private SQLite copy and later writes the copy's
 * changes back. SetSyncMode either builds an empty copy (smRemote) or reopens the master a copy
 * came from (smLocal), and leaves fRemoteDBState, by which SyncIt chooses between filling the copy
 * and uploading from it. A new copy needs SetSyncMode, SyncIt and UpdateDB in that order; until
 * UpdateDB registers it, DropNewCopy can remove it. The two databases give the same row different
 * keys, so an upload finds rows by their control values and translates references. The copy's
 * QV_REMOTE_INSTANCE row carries the source, the go-remote time and the resume marker from one run
 * to the next.
 */
#include "QVSync.h"

#include "QVContactManager.h"
#include "QVDB.h"
#include "QVDBKeySources.h"
#include "QVDBManager.h"
#include "QVDBMover.h"
#include "QVDataModule.h"
#include "QVGridIndex.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVSettingsNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

TQVSyncMemo::~TQVSyncMemo() = default;

// The index must be zero or more; an index past the end is reached by adding empty lines.
void TQVSyncTextMemo::SetLine(int aIndex, const QString &aText)
{
  while (fLines.size() <= aIndex)
    fLines << QString();
  fLines[aIndex] = aText;
}

// An index out of range is moved to the nearer end: in a memo of two lines, index 3 appends and
// index -1 puts the text first.
void TQVSyncTextMemo::Insert(int aIndex, const QString &aText)
{
  fLines.insert(qBound(0, aIndex, int(fLines.size())), aText);
}

// An index without a line is ignored, so a caller may delete a line that was never put in.
void TQVSyncTextMemo::Delete(int aIndex)
{
  if (aIndex >= 0 && aIndex < fLines.size())
    fLines.removeAt(aIndex);
}

// ---------------------------------------------------------------------------
// Settings

namespace {
// Kept once for all groups, directly under the sync options, while RemoteDB is kept in a subkey of
// each group.
const QString kRemoteCount = QStringLiteral("RemoteCount");
const QString kRemoteDB = QStringLiteral("RemoteDB");
} // namespace

TQVSyncRegRdr::TQVSyncRegRdr() = default;

// aSub is a group's key as text, or empty for the settings all groups share. The reads and writes
// that follow act on the key opened here, so a method that calls another one of this class must
// open its own key again afterwards.
bool TQVSyncRegRdr::openSync(const QString &aSub)
{
  CloseKey();
  return OpenKey(QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsSync + QLatin1Char('\\') + aSub, true);
}

// Gives 0 when the key cannot be opened, when nothing is stored, and when the stored text is not a
// number, since toInt then returns 0.
int TQVSyncRegRdr::RemoteCount()
{
  if (!openSync(QString()))
    return 0;
  return ReadStringDef(kRemoteCount, QStringLiteral("0")).toInt();
}

void TQVSyncRegRdr::SetRemoteCount(int aValue)
{
  if (openSync(QString()))
    WriteString(kRemoteCount, QString::number(aValue));
}

// The third part is the date as a whole number of days: group 12, count 3 and day 45000 give
// "r12_3_45000". The group key must not be negative, because the minus sign would make
// IsValidRemoteDBName refuse the name when it is read back.
QString TQVSyncRegRdr::GenerateRemoteDBName(int aGRKey, int aRemoteCount, const QDate &aDate)
{
  return QStringLiteral("r%1_%2_%3")
      .arg(aGRKey)
      .arg(aRemoteCount)
      .arg(qint64(std::floor(QVDateTime::FromDate(aDate))));
}

// The name becomes part of a file path in RemoteFilePath, and prepareRemote removes files at that
// path. The pattern therefore lets through only "r" and three runs of digits, besides the fallback
// name: "r12_3_45000" passes, while "../r12" is refused.
bool TQVSyncRegRdr::IsValidRemoteDBName(const QString &aName)
{
  static const QRegularExpression form(QStringLiteral("^r[0-9]+_[0-9]+_[0-9]+$"));
  return aName == FallbackName() || form.match(aName).hasMatch();
}

// Has three outcomes: a stored name that passes the check, a new name that is stored at once, or
// an empty string with aError set. When the group's key cannot be opened, the fallback name is
// used and nothing is stored.
QString TQVSyncRegRdr::RemoteDB(QString &aError)
{
  aError.clear();
  if (!openSync(QString::number(fGRKey)))
    return FallbackName();
  QString name = ReadStringDef(kRemoteDB, QString());
  if (name.isEmpty()) {
    // RemoteCount() moves the reader to the shared key, which is why SetRemoteDB opens the group's
    // key again before it writes. Storing the name now keeps it the same on later days, although a
    // name generated then would carry another date.
    const int count = RemoteCount();
    name = GenerateRemoteDBName(fGRKey, count, QDate::currentDate());
    SetRemoteDB(name);
    return name;
  }
  // A refused name is not replaced by a new one, since a new name would lead to another file and
  // leave the one in use out of sight.
  if (!IsValidRemoteDBName(name)) {
    aError = tr("The stored name of the remote database, \"%1\", is not one this program makes; remove the "
                "\"RemoteDB\" setting of the group and go remote again.")
                 .arg(name);
    return QString();
  }
  return name;
}

void TQVSyncRegRdr::SetRemoteDB(const QString &aValue)
{
  if (openSync(QString::number(fGRKey)))
    WriteString(kRemoteDB, aValue);
}

// ---------------------------------------------------------------------------
// Engine

namespace {

// Configuration tables a copy takes whole, in this order.
constexpr const char *kConfigTables[] = {
    "QV_APP_LAUNCHER",      "QV_GROUPS",         "QV_FILTER",
    "QV_CSA",               "QV_DDMODULE",       "QV_DDMODULE_ENTRY",
    "QV_OPTIONS",           "QV_FILTER_TEMPLATE", "QV_FILTER_PROPERTY_DETAIL",
    "QV_FILTER_DETAIL",     "QV_OPPORTUNITY_TYPE", "QV_OPPORTUNITY_TEMPLATE",
    "QV_OPPORTUNITY_TEMPLATE_PTAB", "QV_OPPORTUNITY_STATUS", "QV_OPPORTUNITY_RULES",
};

// A reference column of an uploaded row: the owner (contact or
// opportunity) or another row mapped through its control column.
struct TRef
{
  // The column of the uploaded row whose value is a key of the copy and must be replaced by the
  // master's key.
  const char *Column;
  const char *Table; // nullptr: the owner's master key
  // Key and Control are columns of the referenced table: mapKey reads the control by the copy's
  // key, then looks up the master's key by that control. Both stay null when the reference is to
  // the owner, whose master key is already known.
  const char *Key;
  const char *Control;
};

// One kind of dependent row: %1 the owner's key in the copy, %2 the
// go-remote time.
struct TDep
{
  const char *Table;
  const char *Key;
  const char *Control;
  // For a table that names its contact directly the text must hold exactly "= %1", because
  // prefetchDependents replaces that piece with an IN list to read many contacts at once.
  const char *SQL;
  // Entries left out are zeroed, so a null Column ends the list. A row kind with more than three
  // references needs a larger array.
  TRef Refs[3];
};

// The order matters, because mapKey finds a referenced row only once the master has it. Notes
// therefore come before the history that names them, events before QV_NAME_EVENT, and history
// before the call list. Notes and events are limited to those stamped since going remote; the
// other kinds send every row of the contact that their query selects.
constexpr TDep kContactDeps[] = {
    {"QV_PHONE", "PH_KEY", "PH_CONTROL", "SELECT * FROM QV_PHONE WHERE PH_NA_KEY = %1 ORDER BY PH_KEY",
     {{"PH_NA_KEY", nullptr, nullptr, nullptr}}},
    {"QV_ADDRESS", "AD_KEY", "AD_CONTROL", "SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = %1 ORDER BY AD_KEY",
     {{"AD_NA_KEY", nullptr, nullptr, nullptr}}},
    // Values that name other contacts keep the copy's keys, which a new
    // contact does not have in the master: those stay behind, as the
    // copy leaves them behind when it is built.
    {"QV_PDATA", "PD_KEY", "PD_CONTROL",
     "SELECT * FROM QV_PDATA WHERE PD_NA_KEY = %1 AND PD_PI_KEY IN (SELECT PI_KEY FROM QV_PID WHERE PI_VIEW NOT "
     "IN (3,31,32)) ORDER BY PD_KEY",
     {{"PD_NA_KEY", nullptr, nullptr, nullptr}}},
    {"QV_GROUP_NAME", "VZ_KEY", "VZ_CONTROL", "SELECT * FROM QV_GROUP_NAME WHERE VZ_NA_KEY = %1 ORDER BY VZ_KEY",
     {{"VZ_NA_KEY", nullptr, nullptr, nullptr}, {"VZ_GR_KEY", "QV_GROUPS", "GR_KEY", "GR_CONTROL"}}},
    {"QV_NOTE", "NO_KEY", "NO_CONTROL",
     "SELECT * FROM QV_NOTE WHERE NO_KEY IN (SELECT HI_NO_KEY FROM QV_HISTORY WHERE HI_NA_KEY = %1) AND "
     "NO_TIMESTAMP >= %2 ORDER BY NO_KEY",
     {}},
    {"QV_EVENT", "EV_KEY", "EV_CONTROL",
     "SELECT * FROM QV_EVENT WHERE EV_KEY IN (SELECT NE_EV_KEY FROM QV_NAME_EVENT WHERE NE_NA_KEY = %1) AND "
     "EV_TIMESTAMP >= %2 ORDER BY EV_KEY",
     {}},
    {"QV_HISTORY", "HI_KEY", "HI_CONTROL", "SELECT * FROM QV_HISTORY WHERE HI_NA_KEY = %1 ORDER BY HI_KEY",
     {{"HI_NA_KEY", nullptr, nullptr, nullptr}, {"HI_NO_KEY", "QV_NOTE", "NO_KEY", "NO_CONTROL"}}},
    {"QV_CALLLIST_NAME", "CL_KEY", "CL_CONTROL",
     "SELECT * FROM QV_CALLLIST_NAME WHERE CL_NA_KEY = %1 ORDER BY CL_KEY",
     {{"CL_NA_KEY", nullptr, nullptr, nullptr},
      {"CL_GR_KEY", "QV_GROUPS", "GR_KEY", "GR_CONTROL"},
      {"CL_HI_KEY", "QV_HISTORY", "HI_KEY", "HI_CONTROL"}}},
    {"QV_NAME_EVENT", "NE_KEY", "NE_CONTROL", "SELECT * FROM QV_NAME_EVENT WHERE NE_NA_KEY = %1 ORDER BY NE_KEY",
     {{"NE_NA_KEY", nullptr, nullptr, nullptr}, {"NE_EV_KEY", "QV_EVENT", "EV_KEY", "EV_CONTROL"}}},
    {"QV_OPPORTUNITIES", "OO_KEY", "OO_CONTROL",
     "SELECT * FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = %1 ORDER BY OO_KEY",
     {{"OO_NA_KEY", nullptr, nullptr, nullptr}}},
};

// Used for opportunities whose own row has already gone up with the contact's dependents. Notes
// again come before the history rows that refer to them.
constexpr TDep kOpportunityDeps[] = {
    {"QV_NOTE", "NO_KEY", "NO_CONTROL",
     "SELECT * FROM QV_NOTE WHERE NO_KEY IN (SELECT OH_NO_KEY FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = %1) "
     "AND NO_TIMESTAMP >= %2 ORDER BY NO_KEY",
     {}},
    {"QV_OPPORTUNITY_HISTORY", "OH_KEY", "OH_CONTROL",
     "SELECT * FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = %1 ORDER BY OH_KEY",
     {{"OH_OO_KEY", nullptr, nullptr, nullptr}, {"OH_NO_KEY", "QV_NOTE", "NO_KEY", "NO_CONTROL"}}},
    {"QV_OPPORTUNITY_EVENT", "OE_KEY", "OE_CONTROL",
     "SELECT * FROM QV_OPPORTUNITY_EVENT WHERE OE_OO_KEY = %1 ORDER BY OE_KEY",
     {{"OE_OO_KEY", nullptr, nullptr, nullptr}}},
    {"QV_OPPORTUNITY_PDATA", "RD_KEY", "RD_CONTROL",
     "SELECT * FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY = %1 ORDER BY RD_KEY",
     {{"RD_OO_KEY", nullptr, nullptr, nullptr}}},
};

// Inserts that collide with a row another writer just added take a new
// key this many times.
constexpr int kInsertRetries = 5;
// How often SyncUp tries one contact that fails, with fRetryDelay milliseconds between tries. A
// contact refused for lack of rights is not tried again, because waiting does not change the
// answer.
constexpr int kUploadAttempts = 5;

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// Databases word this error differently, such as "UNIQUE constraint failed" in SQLite and
// "duplicate key" elsewhere, so both words are looked for without regard to case. saveRow takes a
// new key on such an error and gives up on others.
bool isDuplicateError(const QString &aError)
{
  const QString up = aError.toUpper();
  return up.contains(QLatin1String("UNIQUE")) || up.contains(QLatin1String("DUPLICATE"));
}

// SQLite keeps its write-ahead log and shared memory in files beside the database. They go with
// it, so that an old log does not lie next to a new copy made at the same path. A file that is not
// there is no error; prepareRemote checks afterwards that an earlier copy has really gone.
void removeCopyFiles(const QString &aPath)
{
  for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(aPath + suffix);
}

// Made before a new copy's file and removed once the copy is registered:
// a file beside it marks a copy that a killed run left half made.
QString unfinishedMark(const QString &aPath)
{
  return aPath + QStringLiteral(".unfinished");
}

// Leaves reading and writing to the owner alone. The two side files exist only while SQLite needs
// them, so they are checked for first, and prepareRemote calls this once more after the tables are
// built.
void makePrivate(const QString &aPath)
{
  for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    if (QFileInfo::exists(aPath + suffix))
      QFile::setPermissions(aPath + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Letter case is ignored, so a column is found however the driver spells it. A missing column
// gives an invalid value that reads as null, as empty text and as 0, which callers treat like an
// empty field.
QVariant TQVDBSync::TRow::Value(const QString &aName) const
{
  for (int i = 0; i < Names.size(); ++i)
    if (Names[i].compare(aName, Qt::CaseInsensitive) == 0)
      return Values[i];
  return {};
}

TQVDBSync::TQVDBSync(TQVADOConnection *mADOCon, TQVDBProgressBar *aOverallPB, TQVDBProgressBar *aTaskPB,
                     TQVSyncMemo *aMemo, TQVADOConnection *sADOCon)
    : fMemo(aMemo), fTaskPB(aTaskPB), fOverallPB(aOverallPB), fMasterCon(mADOCon), fRemoteCon(sADOCon)
{
  // A connection that is already open keeps the timeout it has, and either pointer may be null
  // here.
  for (TQVADOConnection *c : {fMasterCon, fRemoteCon})
    if (c && !c->Connected())
      c->SetTimeOut(60);
  fRSLog = std::make_unique<TQVRSLog>();
  fQVSyncRegRdr = std::make_unique<TQVSyncRegRdr>();
  fDBMover = std::make_unique<TQVDBMover>(fMasterCon, fRemoteCon, aTaskPB, aOverallPB);
  fDBMover->DestDBMan()->RemoteDB = true;
  // Lets the mover see fStop in the middle of CopyContacts; SyncIt then asks the mover's Stopped()
  // to tell a cancelled copy from a failed one.
  fDBMover->SetStopCheck([this] { return fStop; });
}

TQVDBSync::~TQVDBSync() = default;

QString TQVDBSync::RemoteFolder()
{
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Remote");
}

// Tells beforehand whether prepareRemote could make its folder, without creating anything. aReason
// is filled only when the answer is false.
bool TQVDBSync::CanMakeRemoteCopies(QString &aReason)
{
  // The nearest folder that is there decides: the rest is made on the way.
  QFileInfo at(RemoteFolder());
  // Climbs one folder at a time until one exists. The tests for the root and for a path equal to
  // its own parent end the climb where there is nothing above.
  while (!at.exists() && !at.isRoot() && !at.absolutePath().isEmpty() && at.absoluteFilePath() != at.absolutePath())
    at = QFileInfo(at.absolutePath());
  if (at.exists() && at.isDir() && at.isWritable())
    return true;
  aReason = tr("Remote copies are kept in the folder %1, which cannot be written.").arg(RemoteFolder());
  return false;
}

// Speaks of the last SyncUp, whose lists are emptied at the start of the next one. The line with
// the number of contacts is there even when it is 0; the others appear only when there is
// something to tell.
QString TQVDBSync::SyncUpSummary() const
{
  QStringList lines;
  lines << (fUploaded == 1 ? tr("1 contact was uploaded to the master database.")
                           : tr("%1 contacts were uploaded to the master database.").arg(fUploaded));
  if (!fOverwritten.isEmpty())
    lines << tr("A colleague had changed these contacts in the master since you went remote; they now hold your "
                "changes: %1")
                 .arg(fOverwritten.join(QStringLiteral(", ")));
  if (!fDeletedInMaster.isEmpty())
    lines << tr("These contacts were deleted in the master; your changes to them were not brought back: %1")
                 .arg(fDeletedInMaster.join(QStringLiteral(", ")));
  if (!fErrors.isEmpty())
    lines << (fErrors.size() == 1 ? tr("1 error; it is listed in the log.")
                                  : tr("%1 errors; they are listed in the log.").arg(fErrors.size()));
  return lines.join(QLatin1Char('\n'));
}

QString TQVDBSync::RemoteFilePath(const QString &aRemoteDBName)
{
  return RemoteFolder() + QLatin1Char('/') + aRemoteDBName + QStringLiteral(".sqlite");
}

// The times are in days, so a difference of 1.0625 is 1530 minutes and reads as 1 day, 1 hour and
// 30 minutes. The small addition keeps a whole minute from being rounded down when the
// floating-point product falls just short of it. A clock that was set back gives zeros instead of
// negative numbers.
QString TQVDBSync::WelcomeText(TDateTime aSince, TDateTime aNow)
{
  const qint64 minutes = qMax<qint64>(0, qint64(std::floor((aNow - aSince) * 1440.0 + 1e-6)));
  return tr("Welcome.  You have been remote for %1 day(s), %2 hour(s) and %3 minute(s).")
      .arg(minutes / 1440)
      .arg((minutes % 1440) / 60)
      .arg(minutes % 60);
}

// The settings reader needs the key as well, since it picks the group's subkey by it. Set the key
// before DBName() is first asked, because that method keeps the name it has read.
void TQVDBSync::SetGRKey(int aValue)
{
  fGRKey = aValue;
  fQVSyncRegRdr->SetGRKey(aValue);
}

// Reads the name on first use and keeps it. A refused name gives an empty string here without its
// message, and the next call asks again; prepareRemote is the one that reports the message.
QString TQVDBSync::DBName()
{
  if (fDBName.isEmpty()) {
    QString error;
    fDBName = fQVSyncRegRdr->RemoteDB(error);
  }
  return fDBName;
}

void TQVDBSync::SetUser(const QString &aUserDN, const QString &aGroupsText)
{
  fUserDN = aUserDN;
  fUserGroups = aGroupsText;
}

void TQVDBSync::setLine(int aIndex, const QString &aText)
{
  if (fMemo)
    fMemo->SetLine(aIndex, aText);
}

void TQVDBSync::stage(const QString &aState)
{
  setLine(1, aState);
  setLine(2, tr("Details: Running."));
  QCoreApplication::processEvents();
}

void TQVDBSync::stageDone()
{
  setLine(2, tr("Details: Completed."));
  StepOverallPB();
}

// Returns false so that a caller can record the message and leave in one statement.
bool TQVDBSync::fail(const QString &aError)
{
  fLastError = aError;
  return false;
}

// While writeInBatches has a batch open, errors are only collected, because the batch may be taken
// back and written again. They enter fErrors and the log when they are passed in again after the
// commit, so ErrorCount() does not see them before that.
void TQVDBSync::logError(const QString &aDesc, const QString &aMsg)
{
  if (fHoldErrors) {
    fHeldErrors.append({aDesc, aMsg});
    return;
  }
  fErrors << (aMsg.isEmpty() ? aDesc : aDesc + QStringLiteral(": ") + aMsg);
  fRSLog->WriteLogEntry(fMasterDBConnInfo, DBName(), aDesc, aMsg);
}

// Separates a lost connection from a statement that failed: a failure may be worth another try,
// while a lost connection ends the run.
bool TQVDBSync::masterLost() const
{
  return fMasterCon->Killed() || !fMasterCon->Connected();
}

// --- Progress --------------------------------------------------------------

namespace {
// An unknown or zero count gets a length of 100, so the bar does not end up with a maximum of 0.
void setupBar(TQVDBProgressBar *aBar, int aCount)
{
  if (!aBar)
    return;
  aBar->SetPosition(0);
  aBar->SetMax(aCount > 0 ? aCount : 100);
}

// Events are handled at each step, so window code can run in the middle of an upload; such code
// may set the stop flag but must not start another run on the same object.
void stepBar(TQVDBProgressBar *aBar)
{
  if (!aBar)
    return;
  aBar->SetPosition(aBar->Position() + 1);
  QCoreApplication::processEvents();
}
} // namespace

void TQVDBSync::SetupOverallPB(int aCount)
{
  setupBar(fOverallPB, aCount);
}

void TQVDBSync::StepOverallPB()
{
  stepBar(fOverallPB);
}

void TQVDBSync::SetupTaskPB(int aCount)
{
  setupBar(fTaskPB, aCount);
}

void TQVDBSync::StepTaskPB()
{
  stepBar(fTaskPB);
}

void TQVDBSync::FinishTaskPB()
{
  if (fTaskPB)
    fTaskPB->SetPosition(0);
}

// --- Preparing the copy -----------------------------------------------------

bool TQVDBSync::SetSyncMode(TQVDBSyncMode aMode)
{
  // smRemote lays down a new, empty copy and smLocal opens the master behind an existing one;
  // another mode is only recorded. After false the reason is in fLastError.
  fSyncMode = aMode;
  fLastError.clear();
  if (aMode == smRemote)
    return prepareRemote();
  if (aMode == smLocal)
    return connectMaster();
  return true;
}

bool TQVDBSync::prepareRemote()
{
  // Makes the file and the empty tables but copies no rows, which is left to SyncIt. An earlier
  // copy at the same path is judged first and may be kept at the user's word. Once the new file
  // exists, a failure goes through DropNewCopy, so no half-built copy stays behind.
  fDBMover->DestDBMan()->RemoteDB = true;
  QString nameError;
  fDBName = fQVSyncRegRdr->RemoteDB(nameError);
  if (fDBName.isEmpty())
    return fail(nameError);
  QDir().mkpath(RemoteFolder());
  // The folder holds contact data, so only its owner may use it; the execute right is what allows
  // a folder to be entered.
  QFile::setPermissions(RemoteFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString path = RemoteFilePath(fDBName);

  // Closed first, because the connection may still be open on a file that is about to be removed.
  // For SQLite the path goes into the server setting, and the values of an earlier connection are
  // emptied.
  fRemoteCon->Close();
  fRemoteCon->SetProviderType(ptSQLite);
  fRemoteCon->SetServer(path);
  fRemoteCon->SetDatabaseName(QString());
  fRemoteCon->SetUserName(QString());
  fRemoteCon->SetPassword(QString());

  // A mark without a file means a run ended before the copy was created. That needs no cleaning,
  // since the mark is simply written again below.
  if (QFileInfo::exists(path) && QFileInfo::exists(unfinishedMark(path))) {
    // A run that was killed before its copy was complete: nothing in it is
    // the user's work, and the master was never changed by it.
    removeCopyFiles(path);
    if (QFileInfo::exists(path))
      return fail(tr("The unfinished remote copy %1 could not be removed.").arg(path));
  }
  if (QFileInfo::exists(path)) {
    // Stays at this value if the user keeps the earlier copy. SyncIt and UpdateDB then do nothing,
    // as they fill and register only a copy in the state rdbsNew.
    fRemoteDBState = rdbsOld;
    // Only a copy of this program goes, and one that still holds work or
    // belongs to another database only when the user says so.
    QString source;
    int pending = 0;
    {
      // The old file gets a connection of its own inside this block, closed before the file is
      // removed, since some systems refuse to delete a file that is open.
      TQVADOConnection old;
      old.SetProviderType(ptSQLite);
      old.SetServer(path);
      old.Open();
      auto ri = old.ExecuteSQL(QStringLiteral("SELECT RI_SOURCE, RI_TIMESTAMP FROM QV_REMOTE_INSTANCE WHERE RI_KEY = 1"));
      if (!old.Connected() || !ri->ExecSuccess || !ri->DataSet() || !ri->DataSet()->First())
        return fail(tr("The file %1 is not a remote copy of a Quorvane database; it was left as it is. Move it "
                       "away and go remote again.")
                        .arg(path));
      source = ri->DataSet()->Field(0).AsString();
      // Turned into text while the row can still be read; the result is released on the next line,
      // before the counting queries run.
      const QString since = SQLDateTimeLiteral(ptSQLite, ri->DataSet()->Field(1).AsDateTime());
      ri.reset();
      for (const auto &[table, column] : {std::pair{"QV_NAME", "NA_TIMESTAMP"}, std::pair{"QV_GROUPS", "GR_TIMESTAMP"},
                                          std::pair{"QV_NAME_LINK", "NL_TIMESTAMP"},
                                          std::pair{"QV_PRIMARY", "PR_TIMESTAMP"}}) {
        // A row stamped at or after the go-remote time counts as not yet synchronized. A SyncUp
        // without errors moves that time forward, so right after it a copy normally has nothing
        // pending.
        const int n = old.ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM ") + L(table) +
                                           QStringLiteral(" WHERE ") + L(column) + QStringLiteral(" >= ") + since);
        // A negative answer from a count must not cancel out changes found in another table.
        pending += qMax(0, n);
      }
      old.Close();
    }
    // Stays empty for a copy of the same database without pending changes, which is replaced
    // without asking. A different source is reported first, even when there are pending changes
    // too.
    QString question;
    if (source != fMasterDBConnInfo)
      question = tr("The remote copy %1 was taken from the database \"%2\", not from \"%3\". Replace it with a "
                    "new copy? Whatever it holds that was not synchronized is lost.")
                     .arg(fDBName, source, fMasterDBConnInfo);
    else if (pending > 0)
      question = tr("The remote copy %1 holds changes that were not synchronized with \"%2\" yet. Replace it with "
                    "a new copy? Those changes are lost.")
                     .arg(fDBName, source);
    if (!question.isEmpty() &&
        QVMessageDlg(question, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
      return fail(tr("The earlier remote copy %1 was kept; nothing was changed.").arg(fDBName));
    removeCopyFiles(path);
    if (QFileInfo::exists(path))
      return fail(tr("The earlier remote copy %1 could not be removed.").arg(path));
  }

  {
    // Written before the database file, so that a run killed anywhere between here and the end of
    // UpdateDB leaves a copy the next run knows to be incomplete.
    QFile mark(unfinishedMark(path));
    if (!mark.open(QIODevice::WriteOnly) || !mark.flush())
      return fail(tr("The remote copy %1 cannot be made: %2").arg(path, mark.errorString()));
  }
  TQVDBManager *dest = fDBMover->DestDBMan();
  const QString made = dest->CreateAccessDB(path, QStringLiteral("5"), true);
  if (!made.isEmpty()) {
    // fNewCopyPath is not set yet, so DropNewCopy would do nothing and the files are removed here
    // directly.
    removeCopyFiles(path);
    QFile::remove(unfinishedMark(path));
    return fail(made);
  }
  // From here on DropNewCopy can clean up. The path stays set until UpdateDB has registered the
  // copy.
  fNewCopyPath = path;
  makePrivate(path);
  // Raised only when a file was really made; the count becomes part of the next name generated for
  // a group without a stored one.
  fQVSyncRegRdr->SetRemoteCount(fQVSyncRegRdr->RemoteCount() + 1);
  if (!fRemoteCon->Connected()) {
    DropNewCopy();
    return fail(tr("The remote copy %1 could not be opened: %2").arg(path, fRemoteCon->ConnectErrors));
  }
  // Returns an error text, with an empty one meaning success, as CreateAccessDB does above.
  const QString built = dest->CreateAll(true, QString(), QString(), true, true);
  if (!built.isEmpty()) {
    DropNewCopy();
    return fail(built);
  }
  // Building the tables may have brought SQLite's side files into being since the first call.
  makePrivate(path);
  FinishTaskPB();
  fRemoteDBState = rdbsNew;
  return true;
}

// Does nothing unless this object made a copy that is not registered yet, so it cannot remove one
// that UpdateDB has completed. The mark goes last: if the program ends halfway, what is left of
// the copy is still known to be unfinished.
void TQVDBSync::DropNewCopy()
{
  if (fNewCopyPath.isEmpty())
    return;
  if (fRemoteCon->InTransaction())
    fRemoteCon->RollbackTrans();
  fRemoteCon->Close();
  removeCopyFiles(fNewCopyPath);
  QFile::remove(unfinishedMark(fNewCopyPath));
  fNewCopyPath.clear();
}

// Needs fRemoteCon open on the copy, and learns from the copy which master to open. It restores
// two times that must not be mixed up: fGoRemoteTimeStamp is by the copy's clock and finds the
// rows changed in the copy, while fMasterGoRemoteTime is by the master's clock and finds what
// colleagues changed there.
bool TQVDBSync::connectMaster()
{
  // Cleared first, so that a failed attempt does not leave the time and group of an earlier copy
  // behind.
  fGoRemoteTimeStamp = 0;
  fGRKey = -1;
  auto ri = fRemoteCon->ExecuteSQL(
      QStringLiteral("SELECT RI_SOURCE, RI_TIMESTAMP, RI_GR_KEY FROM QV_REMOTE_INSTANCE WHERE RI_KEY = 1"));
  if (!ri->ExecSuccess || !ri->DataSet() || !ri->DataSet()->First())
    return fail(tr("You are not currently connected to a remote datasource"));
  fMasterDBConnInfo = ri->DataSet()->Field(0).AsString();
  fGoRemoteTimeStamp = ri->DataSet()->Field(1).AsDateTime();
  SetGRKey(ri->DataSet()->Field(2).AsInteger());
  ri.reset();
  QString copyName;
  auto util = fRemoteCon->ExecuteSQL(QStringLiteral("SELECT UT_NAME, UT_TIMESTAMP FROM QV_UTIL"));
  if (util->ExecSuccess && util->DataSet() && util->DataSet()->First()) {
    copyName = util->DataSet()->Field(0).AsString();
    QVDateTime::ParseSQLText(util->DataSet()->Field(1).AsString(), fMasterGoRemoteTime);
  }
  util.reset();

  TQVRegRdr reg;
  if (!reg.DBList().contains(fMasterDBConnInfo))
    return fail(tr("The database \"%1\" this remote copy was taken from is not registered any more. Register it "
                   "again (Edit Database List) and synchronize again.")
                    .arg(fMasterDBConnInfo));
  // Whatever the master connection was open on is given up here, since the copy's registration
  // decides which database it must be.
  fMasterCon->Close();
  const TADOProviderType provider =
      TQVDBConnectString::GetProviderTypeFromString(reg.GetDBProvider(fMasterDBConnInfo));
  // Opening a SQLite file that is gone would lay down an empty one.
  if (provider == ptSQLite && !QFileInfo(reg.GetDBServer(fMasterDBConnInfo)).isFile())
    return fail(tr("The database \"%1\" this remote copy was taken from could not be reached: the file %2 does "
                   "not exist.")
                    .arg(fMasterDBConnInfo, reg.GetDBServer(fMasterDBConnInfo)));
  fMasterCon->SetProviderType(provider);
  fMasterCon->SetServer(reg.GetDBServer(fMasterDBConnInfo));
  fMasterCon->SetUserName(reg.GetDBUserName(fMasterDBConnInfo));
  fMasterCon->SetPassword(reg.GetDBPassword(fMasterDBConnInfo));
  fMasterCon->SetDatabaseName(reg.GetDBName(fMasterDBConnInfo));
  fMasterCon->Open();
  if (!fMasterCon->Connected())
    return fail(tr("The database \"%1\" this remote copy was taken from could not be reached: %2")
                    .arg(fMasterDBConnInfo, fMasterCon->ConnectErrors));
  // The registered name alone could now point at another database.
  QString masterName;
  auto mu = fMasterCon->ExecuteSQL(QStringLiteral("SELECT * FROM QV_UTIL"));
  if (mu->ExecSuccess && mu->DataSet() && mu->DataSet()->First()) {
    masterName = mu->DataSet()->FieldByName(QStringLiteral("UT_NAME")).AsString();
    // A master password makes the rights of the master count.
    fMasterCon->SetSecurity(!mu->DataSet()->FieldByName(QStringLiteral("UT_MDP")).AsString().isEmpty());
  }
  mu.reset();
  // UpdateDB names the copy after its master: one taken of "Sales" for the group East is called
  // "Sales REMOTE (East)", and only a master named "Sales" is accepted for it. A master renamed in
  // the meantime is refused as well. An empty name is turned away because it identifies no
  // database.
  if (masterName.isEmpty() || !copyName.startsWith(masterName + QStringLiteral(" REMOTE ("))) {
    fMasterCon->Close();
    return fail(tr("The database registered as \"%1\" (\"%2\") is not the one this remote copy (\"%3\") was taken "
                   "from; nothing was uploaded.")
                    .arg(fMasterDBConnInfo, masterName, copyName));
  }
  // The state that lets SyncIt upload; it is reached only after the names have been compared.
  fRemoteDBState = rdbsSource;
  return true;
}

// --- Building the copy -----------------------------------------------------

bool TQVDBSync::copyTable(const QString &aTable, const QString &aColumns)
{
  // Replaces one table of the copy with the master's rows. All rows are read into memory before
  // the copy's table is emptied, and emptying and filling share a transaction, so a failure leaves
  // the copy's table as it was.
  const QString text = QStringLiteral("SELECT ") + aColumns + QStringLiteral(" FROM ") + aTable;
  const auto report = [&](const QString &aError) {
    if (fMemo)
      fMemo->Add(tr("ERROR: Copy Table -- Command Text: \"%1\" exception: %2").arg(text, aError));
    return fail(tr("The table %1 could not be copied: %2").arg(aTable, aError));
  };
  QList<TRow> rows;
  QString error;
  if (!readRows(fMasterCon, text, rows, error))
    return report(error);
  // The copy's own table decides which columns are taken and in which type a value is written. A
  // master column the copy does not have is passed over, and the generated column is left out
  // because the database computes it and accepts no value for it.
  QSqlRecord dest = fRemoteCon->Database().record(aTable);
  const QString generated = QVGridIndex::GeneratedColumn();
  if (!fRemoteCon->BeginTrans())
    return report(tr("no transaction"));
  // The copy's own seed rows give way to the master's.
  if (!fRemoteCon->ExecuteSQL(QStringLiteral("DELETE FROM ") + aTable, error)) {
    fRemoteCon->RollbackTrans();
    return report(error);
  }
  for (const TRow &row : rows) {
    QStringList columns, values;
    for (int i = 0; i < row.Names.size(); ++i) {
      const int index = dest.indexOf(row.Names[i]);
      if (index < 0 || row.Names[i].compare(generated, Qt::CaseInsensitive) == 0)
        continue;
      columns << row.Names[i].toUpper();
      values << TQVDBMover::SQLValueLiteral(ptSQLite, row.Values[i], dest.field(index).metaType().id());
    }
    const QString insert = QStringLiteral("INSERT INTO ") + aTable + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           values.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!fRemoteCon->ExecuteSQL(insert, error)) {
      fRemoteCon->RollbackTrans();
      return report(error);
    }
  }
  if (!fRemoteCon->CommitTrans())
    return report(tr("the copy did not commit the rows"));
  return true;
}

bool TQVDBSync::createPropertyViews()
{
  // Makes one view per property definition, so QV_PID must have been copied already. A definition
  // with key 7 and type 4 gives QV_PROPERTY_7, which shows PD_FLOAT as PV_DATA.
  QList<TRow> defs;
  QString error;
  if (!readRows(fRemoteCon, QStringLiteral("SELECT PI_KEY, PI_TYPE, PI_VIEW FROM QV_PID ORDER BY PI_KEY"), defs,
                error))
    return fail(error);
  for (const TRow &def : defs) {
    const int key = def.Values[0].toInt();
    const int type = def.Values[1].toInt();
    const int view = def.Values[2].toInt();
    QString value;
    switch (type) {
    case 1:
      value = QStringLiteral("PD_VARCHAR");
      break;
    case 2:
      // For these three view numbers the integer is the key of another contact, and the view shows
      // that contact's name, or null when the contact is not in the copy. The QV_PDATA entry in
      // kContactDeps leaves out the same three numbers, so the two places must change together.
      value = (view == 3 || view == 31 || view == 32)
                  ? QStringLiteral("(SELECT LINKED.NA_DISPLAYNAME FROM QV_NAME LINKED WHERE LINKED.NA_KEY = PD_INT)")
                  : QStringLiteral("PD_INT");
      break;
    case 3:
      value = QStringLiteral("PD_DATE");
      break;
    case 4:
      value = QStringLiteral("PD_FLOAT");
      break;
    default:
      value = QStringLiteral("PD_VARCHAR");
      break;
    }
    const QString name = QStringLiteral("QV_PROPERTY_") + QString::number(key);
    const QString drop = QStringLiteral("DROP VIEW IF EXISTS ") + name;
    const QString create = QStringLiteral("CREATE VIEW ") + name +
                           QStringLiteral(" AS SELECT PD_NA_KEY AS PV_NA_KEY, PI_NAME AS PV_NAME, ") + value +
                           QStringLiteral(" AS PV_DATA FROM QV_PDATA INNER JOIN QV_PID ON PD_PI_KEY = PI_KEY WHERE "
                                          "PI_KEY = ") +
                           QString::number(key);
    // Dropped first, so that a view of that name already in place does not make the CREATE fail.
    if (!fRemoteCon->ExecuteSQL(drop, error) || !fRemoteCon->ExecuteSQL(create, error)) {
      if (fMemo)
        fMemo->Add(tr("ERROR: ") + error);
      return fail(tr("The view %1 could not be made: %2").arg(name, error));
    }
  }
  return true;
}

// Acts on the state SetSyncMode left: rdbsSource uploads if soSyncUp was asked for, rdbsNew fills
// the copy, and other states succeed without doing anything. While filling, constraints come off
// before the rows go in and return after them, so tables can be copied in an order that would
// otherwise break references.
bool TQVDBSync::SyncIt()
{
  fLastError.clear();
  if (fRemoteDBState == rdbsSource)
    return !fSO.contains(soSyncUp) || SyncUp();
  if (fRemoteDBState != rdbsNew)
    return true;

  // The master's clock when its rows were read: a later change there is a
  // colleague's.
  auto now = fMasterCon->ExecuteSQL(QStringLiteral("SELECT ") + SQLCurrentTimestamp(fMasterCon->ProviderType()));
  if (now->ExecSuccess && now->DataSet() && now->DataSet()->First())
    fMasterGoRemoteTime = now->DataSet()->Field(0).AsDateTime();
  else
    fMasterGoRemoteTime = QVDateTime::Now();
  now.reset();

  TQVDBManager *dest = fDBMover->DestDBMan();
  // Failure of the manager's steps is recognised by FirstError() no longer being equal to this
  // text.
  const QString before = dest->FirstError();
  stage(tr("State: Preparing Remote Database."));
  dest->RemoveConstraints();
  if (dest->FirstError() != before)
    return fail(dest->FirstError());
  stageDone();

  stage(tr("State: Copying Custom Property Structure."));
  // QV_PID has to be in place before createPropertyViews, which makes its views from the copied
  // definitions.
  if (!copyTable(QStringLiteral("QV_PID"),
                 QStringLiteral("PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_LIST, PI_CONTROL, PI_TIMESTAMP")) ||
      !copyTable(QStringLiteral("QV_PTAB"), QStringLiteral("*")) ||
      !copyTable(QStringLiteral("QV_PTAB_PID"), QStringLiteral("*")) || !createPropertyViews())
    return false;
  stageDone();

  stage(tr("State: Copying CSA, Options, Module, Filter Templates."));
  for (const char *table : kConfigTables) {
    // A stop is honoured between tables. fStopped lets the caller tell a cancelled run from a
    // failed one, as both return false.
    if (fStop) {
      fStopped = true;
      return fail(tr("Go Remote was cancelled."));
    }
    if (!copyTable(L(table), QStringLiteral("*")))
      return false;
  }
  stageDone();

  stage(tr("State: Copying Contact Information"));
  if (fMemo)
    fMemo->Insert(3, QString());
  // The contacts go into the new copy in one transaction, each chunk of
  // them a piece that can fail alone: a commit per chunk cost the copy a
  // file sync each, and a copy that fails is removed whole anyway.
  const bool whole = fRemoteCon->BeginTrans();
  const bool copied = fDBMover->CopyContacts(fGRKey);
  bool committed = true;
  // A stop is undone like a failure, since the group would be only partly there. If no outer
  // transaction could be begun, the copy still runs and neither branch applies.
  if (whole && (!copied || fDBMover->Stopped()))
    fRemoteCon->RollbackTrans();
  else if (whole)
    committed = fRemoteCon->CommitTrans();
  if (fMemo)
    fMemo->Delete(3);
  if (!committed)
    return fail(tr("The remote copy did not commit the contacts' rows."));
  if (fDBMover->Stopped()) {
    fStopped = true;
    return fail(tr("Go Remote was cancelled."));
  }
  if (!copied) {
    for (const QString &f : fDBMover->Failures())
      if (fMemo)
        fMemo->Add(tr("ERROR: ") + f);
    return fail(fDBMover->Failures().value(0));
  }
  stageDone();

  stage(tr("State: Creating Update Logic."));
  // The triggers are made only now that the rows are in, so they do not fire for the copied rows.
  dest->CreateRemoteTriggers();
  dest->AddConstraints();
  if (dest->FirstError() != before)
    return fail(dest->FirstError());
  // The copy's key sources were made before its rows came in: each must
  // start above the keys copied, or the user's first new row of each table
  // is refused once before it finds a free key.
  TQVDBKeySources::RaiseAll(fRemoteCon);
  stageDone();
  return true;
}

// Registers a filled copy, and must follow a successful SyncIt, which sets fMasterGoRemoteTime. If
// it fails, fNewCopyPath stays set and DropNewCopy can still remove the copy.
bool TQVDBSync::UpdateDB(const QString &aGroupName)
{
  if (fRemoteDBState != rdbsNew)
    return true;
  auto master = fMasterCon->ExecuteSQL(QStringLiteral("SELECT * FROM QV_UTIL"));
  if (!master->ExecSuccess || !master->DataSet() || !master->DataSet()->First())
    return fail(tr("The master database's name could not be read: %1").arg(master->ExecErrors));
  TQVQuery *util = master->DataSet();
  const QString name = util->FieldByName(QStringLiteral("UT_NAME")).AsString() + QStringLiteral(" REMOTE (") +
                       aGroupName + QLatin1Char(')');
  // A version column that the master lacks or leaves null becomes NULL in the copy.
  const auto version = [&](const char *aColumn) {
    const TQVField f = util->FieldByName(L(aColumn));
    return f.Exists() && !f.IsNull() ? SQLExponentNumber(f.AsFloat()) : QStringLiteral("NULL");
  };
  // The form of the name and the source stored here are what connectMaster checks later.
  // UT_TIMESTAMP takes the master's time, RI_TIMESTAMP the copy's own. The master password is
  // stored as NULL, and the resume marker starts at 0.
  const QStringList statements = {
      QStringLiteral("DELETE FROM QV_UTIL"),
      QStringLiteral("INSERT INTO QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP, UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR) "
                     "VALUES (0, ") +
          SQLQuotedStr(name) + QStringLiteral(", ") +
          SQLQuotedStr(QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"), fMasterGoRemoteTime)) +
          QStringLiteral(", NULL, ") + version("UT_MINVER_MAJOR") + QStringLiteral(", ") + version("UT_MINVER_MINOR") +
          QLatin1Char(')'),
      QStringLiteral("DELETE FROM QV_REMOTE_INSTANCE"),
      QStringLiteral("INSERT INTO QV_REMOTE_INSTANCE (RI_KEY, RI_SOURCE, RI_GR_KEY, RI_LAST_NA_KEY, RI_TIMESTAMP) "
                     "VALUES (1, ") +
          SQLQuotedStr(fMasterDBConnInfo) + QStringLiteral(", ") + QString::number(fGRKey) + QStringLiteral(", 0, ") +
          SQLCurrentTimestamp(ptSQLite) + QLatin1Char(')'),
  };
  // Released only after the statements are built, because version() reads from this result.
  master.reset();
  fRemoteCon->BeginTrans();
  for (const QString &s : statements) {
    QString error;
    if (!fRemoteCon->ExecuteSQL(s, error)) {
      fRemoteCon->RollbackTrans();
      return fail(tr("The remote copy could not be registered: %1").arg(error));
    }
  }
  if (!fRemoteCon->CommitTrans())
    return fail(tr("The remote copy could not be registered."));
  // The time is read back rather than taken from this program, so that later comparisons use the
  // very value SQLite stored.
  auto ri = fRemoteCon->ExecuteSQL(QStringLiteral("SELECT RI_TIMESTAMP FROM QV_REMOTE_INSTANCE"));
  if (ri->ExecSuccess && ri->DataSet() && ri->DataSet()->First())
    fGoRemoteTimeStamp = ri->DataSet()->Field(0).AsDateTime();
  // The copy is complete now; a later failure leaves it for the user.
  QFile::remove(unfinishedMark(fNewCopyPath));
  fNewCopyPath.clear();
  return true;
}

// --- Sync-up ----------------------------------------------------------------

QString TQVDBSync::goRemoteLiteral() const
{
  return SQLDateTimeLiteral(ptSQLite, fGoRemoteTimeStamp);
}

// Loads the whole result into memory and returns true for a query without rows. The list is
// emptied first, so after a failure it holds nothing from an earlier call.
bool TQVDBSync::readRows(TQVADOConnection *aCon, const QString &aSQL, QList<TRow> &aRows, QString &aError)
{
  aRows.clear();
  auto q = aCon->MakeQuery();
  q->SetSQL(aSQL);
  if (!q->Open()) {
    aError = q->LastError();
    return false;
  }
  for (q->First(); !q->Eof(); q->Next()) {
    TRow row;
    row.Names = q->FieldNames();
    for (int i = 0; i < q->FieldCount(); ++i)
      row.Values << q->Field(i).AsVariant();
    aRows << row;
  }
  return true;
}

// The table's columns are kept in fMasterRecords between calls, so a table sent row by row is not
// described anew for each row; SyncUp empties that store at its start.
const QSqlRecord &TQVDBSync::masterRecord(const QString &aTable)
{
  return TQVDBMover::TableRecord(fMasterCon, fMasterRecords, aTable);
}

bool TQVDBSync::masterKeyByControl(const QString &aTable, const QString &aKeyCol, const QString &aControlCol,
                                   const QString &aControl, std::optional<int> &aKey, QString &aError)
{
  return masterKeyWhere(aTable, aKeyCol, aControlCol, aControl, aKey, aError);
}

// Returning true with an empty aKey means that the master has no such row, and false means that it
// could not be asked. The difference matters, because saveRow inserts a new row in the first case
// and must not do so in the second.
bool TQVDBSync::masterKeyWhere(const QString &aTable, const QString &aKeyCol, const QString &aMatchCol,
                               const QVariant &aValue, std::optional<int> &aKey, QString &aError)
{
  aKey.reset();
  // Only a 64-bit value is compared as a number; an ordinary int would be written as quoted text.
  // That is why saveRow converts a link's key with toLongLong before calling.
  const bool number = aValue.typeId() == QMetaType::LongLong;
  const QString literal = number ? QString::number(aValue.toLongLong()) : SQLQuotedStr(aValue.toString());
  const QString head = QStringLiteral("SELECT ") + aKeyCol + QStringLiteral(" FROM ") + aTable +
                       QStringLiteral(" WHERE ") + aMatchCol + QStringLiteral(" = ");
  // One text per table where the master keeps its statements prepared.
  const bool binds = fMasterCon->ReusesPreparedStatements();
  auto q = fMasterCon->MakeQuery();
  q->SetSQL(head + (binds ? QStringLiteral("?") : literal));
  if (binds) {
    // As SQLQuotedStr writes it: no NUL survives.
    QString text = aValue.toString();
    text.remove(QChar(0));
    q->AddBindValue(number ? aValue : QVariant(text));
  }
  if (!q->Open()) {
    aError = QLatin1Char('"') + head + literal + tr("\" failed to execute (Master) with error: ") + q->LastError();
    return false;
  }
  if (q->First())
    aKey = q->Field(0).AsInteger();
  return true;
}

// Translates a key of the copy into the master's key by way of the control: the copy's group 5
// gives its control, and the master's row with that control may have key 812. aKey stays empty,
// with true returned, when the copy has no such row, when its control is empty, or when the master
// does not know the control.
bool TQVDBSync::mapKey(const QString &aTable, const QString &aKeyCol, const QString &aControlCol,
                       const QVariant &aCopyKey, std::optional<int> &aKey, QString &aError)
{
  aKey.reset();
  // Groups are uploaded, each committed, before the contacts: their keys
  // hold for the whole run.
  const bool cached = aTable == QLatin1String("QV_GROUPS");
  if (cached) {
    const auto it = fGroupKeys.constFind(aCopyKey.toLongLong());
    if (it != fGroupKeys.cend()) {
      aKey = *it;
      return true;
    }
  }
  const QString sql = QStringLiteral("SELECT ") + aControlCol + QStringLiteral(" FROM ") + aTable +
                      QStringLiteral(" WHERE ") + aKeyCol + QStringLiteral(" = ") +
                      QString::number(aCopyKey.toLongLong());
  auto q = fRemoteCon->MakeQuery();
  q->SetSQL(sql);
  if (!q->Open()) {
    aError = QLatin1Char('"') + sql + tr("\" failed to execute (Remote) with error: ") + q->LastError();
    return false;
  }
  if (!q->First() || q->Field(0).AsString().isEmpty())
    return true;
  if (!masterKeyByControl(aTable, aKeyCol, aControlCol, q->Field(0).AsString(), aKey, aError))
    return false;
  // A group that was not found is not remembered, since a later row of uploadGroups may still
  // bring it to the master.
  if (cached && aKey)
    fGroupKeys.insert(aCopyKey.toLongLong(), *aKey);
  return true;
}

// Writes one row of the copy to the master, as an UPDATE where the master already has it and as an
// INSERT under a new key where not. aOverrides replaces column values, mostly references, and its
// names must be in upper case to be found. aMasterKey is set only on success.
bool TQVDBSync::saveRow(const QString &aTable, const QString &aKeyCol, const QString &aControlCol, const TRow &aRow,
                        const QHash<QString, QVariant> &aOverrides, int &aMasterKey, QString &aError,
                        const std::optional<std::optional<int>> &aKnown)
{
  // Links match on their sub contact, every other row on its control.
  const bool bySub = aControlCol.isEmpty();
  // The sub contact's key must be in aOverrides as the master's key, because the value in the row
  // itself is the copy's. Matching on it makes a link that was moved to another main contact
  // replace the old link instead of adding a second one.
  const QString matchCol = bySub ? QStringLiteral("NL_NA_SUB_KEY") : aControlCol;
  const QVariant matchValue = bySub ? aOverrides.value(matchCol) : aRow.Value(aControlCol);
  std::optional<int> existing;
  const QVariant match = bySub ? QVariant(matchValue.toLongLong()) : QVariant(matchValue.toString());
  // The outer optional says that the caller has already looked, the inner one what was found.
  // uploadContact passes its result even when that is empty, which means known to be absent and
  // leads to the INSERT without another query.
  if (aKnown)
    existing = *aKnown;
  else if (!masterKeyWhere(aTable, aKeyCol, matchCol, match, existing, aError))
    return false;
  const QSqlRecord &record = masterRecord(aTable);
  const QString generated = QVGridIndex::GeneratedColumn();
  const TADOProviderType p = fMasterCon->ProviderType();
  // Where the master keeps its statements prepared, the values are bound
  // into one text per table; elsewhere they are written in.
  const bool binds = fMasterCon->ReusesPreparedStatements();
  QStringList columns, values;
  std::vector<QVariant> bound;
  for (int i = 0; i < aRow.Names.size(); ++i) {
    const QString &name = aRow.Names[i];
    const int index = record.indexOf(name);
    // Left out are columns the master does not have, the generated column, and the key column,
    // whose value in the copy means nothing in the master.
    if (index < 0 || name.compare(aKeyCol, Qt::CaseInsensitive) == 0 ||
        name.compare(generated, Qt::CaseInsensitive) == 0)
      continue;
    const QString upper = name.toUpper();
    const QVariant value = aOverrides.contains(upper) ? aOverrides.value(upper) : aRow.Values[i];
    const int type = record.field(index).metaType().id();
    columns << upper;
    if (binds) {
      QVariant v;
      values << TQVDBMover::SQLValueParameter(p, value, type, v);
      // Only text with a question mark takes a bound value. Binding one for text without it would
      // shift the values that follow to the wrong columns.
      if (values.constLast().contains(QLatin1Char('?')))
        bound.push_back(v);
    } else {
      values << TQVDBMover::SQLValueLiteral(p, value, type);
    }
  }
  // An INSERT may meet a key another user took meanwhile: it is tried
  // again, so its failure must not spoil the transaction.
  const auto run = [&](const QString &aSQL, const std::vector<QVariant> &aValues, bool aRetryable) {
    auto q = fMasterCon->MakeQuery();
    q->SetSQL(aSQL);
    for (const QVariant &v : aValues)
      q->AddBindValue(v);
    const bool ok = aRetryable ? fMasterCon->ExecQueryRetryable(*q) : q->ExecSQL();
    if (!ok)
      aError = q->LastError();
    return ok;
  };
  if (existing) {
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i)
      sets << columns[i] + QStringLiteral(" = ") + values[i];
    // In the UPDATE the key's question mark stands in the WHERE part, so its value is bound last;
    // in the INSERT below the key column leads and its value is bound first.
    std::vector<QVariant> withKey = bound;
    if (binds)
      withKey.push_back(*existing);
    const QString update = QStringLiteral("UPDATE ") + aTable + QStringLiteral(" SET ") +
                           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + aKeyCol +
                           QStringLiteral(" = ") + (binds ? QStringLiteral("?") : QString::number(*existing));
    if (!run(update, withKey, false))
      return false;
    aMasterKey = *existing;
    return true;
  }
  for (int attempt = 0;; ++attempt) {
    // The master's key source, where it has one, gives a key no other
    // writer is given; otherwise the maximum plus one.
    QString sourceError;
    // A negative key reports an error and 0 means that the table has no key source. In that case
    // the highest key plus one is taken: 41 gives 42, and an empty table gives 1.
    int key = fMasterCon->NewKey(aTable, sourceError);
    if (key < 0) {
      aError = sourceError;
      return false;
    }
    if (key == 0)
      key = qMax(0, fMasterCon->ExecuteScalarSQL(QStringLiteral("SELECT MAX(") + aKeyCol + QStringLiteral(") FROM ") +
                                                 aTable)) +
            1;
    std::vector<QVariant> withKey;
    if (binds) {
      withKey.push_back(key);
      withKey.insert(withKey.end(), bound.begin(), bound.end());
    }
    const QString insert = QStringLiteral("INSERT INTO ") + aTable + QStringLiteral(" (") + aKeyCol +
                           QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           (binds ? QStringLiteral("?") : QString::number(key)) + QStringLiteral(", ") +
                           values.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (run(insert, withKey, true)) {
      aMasterKey = key;
      return true;
    }
    // Only a duplicate leads to another try, and the fifth failure is final. A duplicate in some
    // other unique column looks the same here and so ends with its own error after those tries.
    if (!isDuplicateError(aError) || attempt + 1 >= kInsertRetries)
      return false;
    // Reports the refused key before the next one is asked for.
    fMasterCon->KeyTaken(aTable, aKeyCol, key);
  }
}

namespace {

// A contact's own rows name it in their first reference; notes and events
// are reached through other rows and read contact by contact.
bool namesItsContact(const TDep &aDep)
{
  return aDep.Refs[0].Column && !aDep.Refs[0].Table;
}

} // namespace

// Reads the rows of many contacts with one query per table, so that uploadDependents need not
// query for each contact. aKeys is a comma-separated list: "4,7,9" turns "= %1" into "IN (4,7,9)".
// A call replaces what the last one read, and a failure leaves nothing behind, so that the rows
// are then read contact by contact.
bool TQVDBSync::prefetchDependents(const QString &aKeys, QString &aError)
{
  fPrefetched.clear();
  for (const TDep &d : kContactDeps) {
    const QString table = L(d.Table);
    if (!namesItsContact(d) || fEmptyCopyTables.contains(table))
      continue;
    const QString sql = L(d.SQL).replace(QLatin1String("= %1"), QStringLiteral("IN (") + aKeys + QLatin1Char(')'));
    QList<TRow> rows;
    if (!readRows(fRemoteCon, sql, rows, aError)) {
      aError = QLatin1Char('"') + sql + tr("\" failed to execute (Remote) with error: ") + aError;
      fPrefetched.clear();
      return false;
    }
    // Every contact of the list gets its entry, so that one without rows
    // is not read again.
    QHash<int, QList<TRow>> &byContact = fPrefetched[table];
    for (const QString &k : aKeys.split(QLatin1Char(',')))
      byContact[k.toInt()];
    const QString owner = L(d.Refs[0].Column);
    // The query's order by key is kept within each contact's list.
    for (const TRow &row : std::as_const(rows))
      byContact[row.Value(owner).toInt()] << row;
  }
  return true;
}

// Sends the dependent rows of one contact or one opportunity, table by table in the order of the
// lists above. It returns false when a query or a save fails, which makes the caller take back the
// whole contact; a single row that cannot be placed is logged and left out.
bool TQVDBSync::uploadDependents(int aCopyKey, int aMasterKey, int aCopyOwner, QString &aError)
{
  Q_UNUSED(aCopyOwner);
  // A negative owner marks an opportunity; for a contact the caller passes the contact's own key
  // in the copy.
  const bool opportunity = aCopyOwner < 0;
  const TDep *begin = opportunity ? std::begin(kOpportunityDeps) : std::begin(kContactDeps);
  const TDep *end = opportunity ? std::end(kOpportunityDeps) : std::end(kContactDeps);
  for (const TDep *d = begin; d != end; ++d) {
    const QString table = L(d->Table);
    if (fEmptyCopyTables.contains(table))
      continue;
    QList<TRow> rows;
    const QString sql = L(d->SQL)
                          .replace(QLatin1String("%1"), QString::number(aCopyKey))
                          .replace(QLatin1String("%2"), goRemoteLiteral());
    // Rows read ahead exist only for contacts. The outer lookup goes by table, the inner one by
    // contact; if either has no entry, the rows are queried here.
    const auto ahead = opportunity ? fPrefetched.cend() : fPrefetched.constFind(table);
    const auto mine = ahead != fPrefetched.cend() ? ahead->constFind(aCopyKey) : QHash<int, QList<TRow>>::const_iterator();
    if (ahead != fPrefetched.cend() && mine != ahead->cend())
      rows = *mine;
    else if (!readRows(fRemoteCon, sql, rows, aError)) {
      aError = QLatin1Char('"') + sql + tr("\" failed to execute (Remote) with error: ") + aError;
      return false;
    }
    for (const TRow &row : rows) {
      const QString control = row.Value(L(d->Control)).toString();
      // Without a control the row could not be recognised in the master again. It counts as an
      // error, so the resume marker stops moving and the next run offers the contact again.
      if (control.isEmpty()) {
        logError(tr("Unable to upload %1 record (Key: %2) to master database").arg(table, row.Value(L(d->Key)).toString()),
                 tr("the row has no control value"));
        continue;
      }
      QHash<QString, QVariant> overrides;
      QString skip;
      for (const TRef &ref : d->Refs) {
        if (!ref.Column)
          break;
        if (!ref.Table) {
          overrides.insert(L(ref.Column), aMasterKey);
          continue;
        }
        const QVariant v = row.Value(L(ref.Column));
        // A null or zero reference points at no row and is written as it is.
        if (v.isNull() || v.toLongLong() == 0)
          continue;
        std::optional<int> mapped;
        if (!mapKey(L(ref.Table), L(ref.Key), L(ref.Control), v, mapped, aError))
          return false;
        // Writing the copy's key instead would tie the row to whatever master row happens to have
        // that number, so the row is left out while the rest of the contact goes on.
        if (!mapped) {
          skip = tr("the %1 row it refers to (%2 %3) is not in the master database")
                     .arg(L(ref.Table), L(ref.Column), v.toString());
          break;
        }
        overrides.insert(L(ref.Column), *mapped);
      }
      if (!skip.isEmpty()) {
        logError(tr("Unable to upload %1 record (Control: %2) to master database").arg(table, control), skip);
        continue;
      }
      int masterKey = -1;
      if (!saveRow(table, L(d->Key), L(d->Control), row, overrides, masterKey, aError)) {
        aError = tr("%1 (Control: %2): %3").arg(table, control, aError);
        return false;
      }
    }
  }
  return true;
}

// A contact new to the master needs the Write right on contacts in general, an existing one the
// Modify right on that very contact. The rights and user keys used here are loaded at the start of
// SyncUp, which must come first.
bool TQVDBSync::checkRights(std::optional<int> aMasterKey, QString &aError)
{
  if (!aMasterKey) {
    if (TQVSecurity::GetWrite(fRootContactRights))
      return true;
    aError = tr("the user has no Write right on contacts in the master database");
    return false;
  }
  const int rights = TQVSecurity::GetEffectiveRights(fMasterCon, fRootER.get(), *aMasterKey,
                                                     QStringLiteral("QV_NAME"), fcuLDKey, &fcuGroupLDKeys);
  if (TQVSecurity::GetModify(rights))
    return true;
  aError = tr("the user has no Modify right on this contact in the master database");
  return false;
}

// Uploads one contact with its dependent rows, all or nothing. Done also covers a contact deleted
// in the master, as there is nothing left to do for it; Refused means a missing right and is
// final; Failed may be tried again by SyncUp.
TQVDBSync::TUpload TQVDBSync::uploadContact(int aCopyKey, const QString &aControl, QString &aError)
{
  QList<TRow> rows;
  const QString copySQL = QStringLiteral("SELECT * FROM QV_NAME WHERE NA_KEY = ") + QString::number(aCopyKey);
  if (!readRows(fRemoteCon, copySQL, rows, aError) || rows.isEmpty()) {
    aError = QLatin1Char('"') + copySQL + tr("\" failed to execute (Remote) with error: ") + aError;
    return TUpload::Failed;
  }
  const TRow &row = rows.first();
  if (!fMasterCon->BeginTrans()) {
    aError = tr("The master database could not begin a transaction.");
    return TUpload::Failed;
  }
  const auto failed = [&]() {
    fMasterCon->RollbackTrans();
    return TUpload::Failed;
  };
  std::optional<int> masterKey;
  TDateTime masterStamp = 0;
  {
    const QString head = QStringLiteral("SELECT NA_KEY, NA_TIMESTAMP FROM QV_NAME WHERE NA_CONTROL = ");
    const QString sql = head + SQLQuotedStr(aControl);
    auto q = fMasterCon->MakeQuery();
    if (fMasterCon->ReusesPreparedStatements()) {
      QString control = aControl;
      control.remove(QChar(0));
      q->SetSQL(head + QLatin1Char('?'));
      q->AddBindValue(control);
    } else {
      q->SetSQL(sql);
    }
    if (!q->Open()) {
      aError = QLatin1Char('"') + sql + tr("\" failed to execute (Master) with error: ") + q->LastError();
      return failed();
    }
    // The master's time stamp is read before saveRow writes the copy's over it, since the check
    // for a colleague's change needs the old value.
    if (q->First()) {
      masterKey = q->Field(0).AsInteger();
      masterStamp = q->Field(1).AsDateTime();
    }
  }
  TDateTime created = 0;
  const QVariant creation = row.Value(QStringLiteral("NA_CREATION_DATE"));
  // Depending on the column and the driver, a date arrives as a date value or as text, so both
  // forms are accepted, here and for the time stamp below.
  if (creation.typeId() == QMetaType::QDateTime)
    created = QVDateTime::FromQDateTime(creation.toDateTime());
  else
    QVDateTime::ParseSQLText(creation.toString(), created);
  const QString name = row.Value(QStringLiteral("NA_DISPLAYNAME")).toString();
  // A contact unknown to the master is either new or was deleted there, and its creation date
  // decides which. The go-remote time is cut to whole seconds for this: after going remote at
  // 10:00:00.4, a contact whose creation is stored as 10:00:00 still counts as new.
  if (!masterKey && created < QVDateTime::WholeSeconds(fGoRemoteTimeStamp)) {
    // Deleted in the master while remote: it stays deleted.
    fMasterCon->RollbackTrans();
    fDeletedInMaster << name;
    // Lets uploadLinks and uploadPrimaries pass over rows of this contact without reporting them
    // as errors.
    fDeletedControls.insert(aControl);
    return TUpload::Done;
  }
  if (!checkRights(masterKey, aError)) {
    fMasterCon->RollbackTrans();
    return TUpload::Refused;
  }
  // A colleague's change since going remote is overwritten (the copy's
  // version is the later word), but listed; a stamp equal to the copy's
  // is an earlier upload of this same version.
  TDateTime copyStamp = 0;
  const QVariant stampValue = row.Value(QStringLiteral("NA_TIMESTAMP"));
  if (stampValue.typeId() == QMetaType::QDateTime)
    copyStamp = QVDateTime::FromQDateTime(stampValue.toDateTime());
  else
    QVDateTime::ParseSQLText(stampValue.toString(), copyStamp);
  constexpr double second = 1.0 / 86400.0;
  // Times are in days, so half a second is allowed for rounding. After going remote at 10:00:00, a
  // master stamp of 10:00:00.3 does not count as a change but 10:00:01 does, provided it also
  // differs from the copy's stamp. Without a known go-remote time nothing is listed.
  const bool overwritten = masterKey && fMasterGoRemoteTime > 0 && masterStamp > fMasterGoRemoteTime + second / 2 &&
                           std::fabs(masterStamp - copyStamp) > second / 2;

  int newKey = -1;
  if (!saveRow(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), QStringLiteral("NA_CONTROL"), row, {}, newKey,
               aError, masterKey))
    return failed();
  if (!uploadDependents(aCopyKey, newKey, aCopyKey, aError))
    return failed();

  // The opportunities changed while remote, each with its own rows.
  QList<TRow> opps;
  const QString oppSQL = QStringLiteral("SELECT OO_KEY, OO_CONTROL FROM QV_OPPORTUNITIES WHERE OO_NA_KEY = ") +
                         QString::number(aCopyKey) + QStringLiteral(" AND OO_MODIFIED_DATE >= ") + goRemoteLiteral() +
                         QStringLiteral(" ORDER BY OO_KEY");
  if (!fEmptyCopyTables.contains(QStringLiteral("QV_OPPORTUNITIES")) && !readRows(fRemoteCon, oppSQL, opps, aError)) {
    aError = QLatin1Char('"') + oppSQL + tr("\" failed to execute (Remote) with error: ") + aError;
    return failed();
  }
  for (const TRow &opp : opps) {
    std::optional<int> masterOpp;
    if (!masterKeyByControl(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"),
                            QStringLiteral("OO_CONTROL"), opp.Values[1].toString(), masterOpp, aError))
      return failed();
    // The opportunity rows themselves went up with uploadDependents above, inside this same
    // transaction. One that is still not found was left out there, with its reason logged.
    if (!masterOpp)
      continue;
    if (!uploadDependents(opp.Values[0].toInt(), *masterOpp, -1, aError))
      return failed();
  }
  if (!fMasterCon->CommitTrans()) {
    aError = tr("The master database did not commit the contact's rows.");
    return TUpload::Failed;
  }
  // Counted only after the commit, so a contact that fails and is tried again is not listed twice.
  if (overwritten)
    fOverwritten << name;
  ++fUploaded;
  return TUpload::Done;
}

// Runs before the contacts, whose group memberships and call-list rows refer to groups and are
// left out when the master lacks the group.
void TQVDBSync::uploadGroups()
{
  QList<TRow> rows;
  QString error;
  if (!readRows(fRemoteCon, QStringLiteral("SELECT * FROM QV_GROUPS WHERE GR_TIMESTAMP >= ") + goRemoteLiteral(),
                rows, error)) {
    logError(tr("Unable to copy auxillary table: QV_GROUPS to remote database"), error);
    return;
  }
  writeInBatches(rows.size(), [&](qsizetype aIndex) {
    const TRow &row = rows[aIndex];
    const QString control = row.Value(QStringLiteral("GR_CONTROL")).toString();
    QHash<QString, QVariant> overrides;
    const QVariant parent = row.Value(QStringLiteral("GR_GR_KEY"));
    bool ok = !control.isEmpty();
    if (!ok)
      error = tr("the group has no control value");
    // The parent is stored as the copy's key, so the master's key for the same group takes its
    // place.
    if (ok && !parent.isNull() && parent.toLongLong() > 0) {
      std::optional<int> mapped;
      ok = mapKey(QStringLiteral("QV_GROUPS"), QStringLiteral("GR_KEY"), QStringLiteral("GR_CONTROL"), parent, mapped,
                  error);
      if (ok && mapped)
        overrides.insert(QStringLiteral("GR_GR_KEY"), *mapped);
    }
    int key = -1;
    if (ok)
      ok = saveRow(QStringLiteral("QV_GROUPS"), QStringLiteral("GR_KEY"), QStringLiteral("GR_CONTROL"), row,
                   overrides, key, error);
    if (!ok)
      logError(tr("Unable to upload group record (Group Control: %1) to master database").arg(control), error);
    // False makes writeInBatches take back this row alone.
    return ok;
  });
}

// Runs after the contacts, because both ends of a link must have their keys in the master. Each
// end is translated from the copy's key to its control and from there to the master's key.
void TQVDBSync::uploadLinks()
{
  QList<TRow> rows;
  QString error;
  const QString sql = QStringLiteral("SELECT * FROM QV_NAME_LINK WHERE NL_TIMESTAMP >= ") + goRemoteLiteral();
  if (!readRows(fRemoteCon, sql, rows, error)) {
    logError(tr("Unable to execute SQL: ") + sql, error);
    return;
  }
  writeInBatches(rows.size(), [&](qsizetype aIndex) {
    const TRow &row = rows[aIndex];
    const QString linkControl = row.Value(QStringLiteral("NL_CONTROL")).toString();
    std::optional<int> sub, main;
    QString subControl, mainControl;
    const auto controlOf = [&](const QVariant &aKey) {
      return fRemoteCon->FindFieldByField(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), aKey.toString(),
                                          QStringLiteral("NA_CONTROL"));
    };
    subControl = controlOf(row.Value(QStringLiteral("NL_NA_SUB_KEY")));
    mainControl = controlOf(row.Value(QStringLiteral("NL_NA_KEY")));
    const QString desc = tr("Unable to upload name link record (Link Control: %1, Main Control: %2, Sub Control: %3 "
                            "to master database")
                             .arg(linkControl, mainControl, subControl);
    if (linkControl.isEmpty() || subControl.isEmpty() || mainControl.isEmpty()) {
      logError(desc, tr("a control value is missing"));
      return false;
    }
    bool ok = masterKeyByControl(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), QStringLiteral("NA_CONTROL"),
                                 subControl, sub, error) &&
              masterKeyByControl(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), QStringLiteral("NA_CONTROL"),
                                 mainControl, main, error);
    if (ok && (!sub || !main)) {
      // A contact left out of the master (deleted there) takes its link
      // with it.
      if ((!sub && fDeletedControls.contains(subControl)) || (!main && fDeletedControls.contains(mainControl)))
        return false;
      logError(desc, tr("a contact of the link is not in the master database"));
      return false;
    }
    int key = -1;
    // The empty control column tells saveRow to match the link by its sub contact.
    if (ok)
      ok = saveRow(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_KEY"), QString(), row,
                   {{QStringLiteral("NL_NA_KEY"), *main}, {QStringLiteral("NL_NA_SUB_KEY"), *sub}}, key, error);
    if (!ok)
      logError(desc, error);
    return ok;
  });
}

// Runs last, as a primary entry names a contact together with one of its addresses or phones, and
// all of these must be in the master already.
void TQVDBSync::uploadPrimaries()
{
  struct Kind
  {
    const char *Types;
    const char *Table;
    const char *Key;
    const char *Control;
    const char *Label;
  };
  // PR_AD_PH_KEY points into QV_ADDRESS for the first pair of types and into QV_PHONE for the
  // second, so each kind brings the table in which its key has to be looked up.
  static constexpr Kind kinds[] = {
      {"100, 101", "QV_ADDRESS", "AD_KEY", "AD_CONTROL", ", Address Control: "},
      {"200, 201", "QV_PHONE", "PH_KEY", "PH_CONTROL", ", Phone Control: "},
  };
  for (const Kind &k : kinds) {
    QList<TRow> rows;
    QString error;
    const QString sql = QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_TIMESTAMP >= ") + goRemoteLiteral() +
                        QStringLiteral(" AND PR_TYPE IN (") + L(k.Types) + QStringLiteral(")");
    if (!readRows(fRemoteCon, sql, rows, error)) {
      logError(tr("Unable to execute SQL: ") + sql, error);
      continue;
    }
    const bool kept = writeInBatches(rows.size(), [&](qsizetype aIndex) {
      const TRow &row = rows[aIndex];
      const QString prControl = row.Value(QStringLiteral("PR_CONTROL")).toString();
      const QString naControl = fRemoteCon->FindFieldByField(
          QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"), row.Value(QStringLiteral("PR_NA_KEY")).toString(),
          QStringLiteral("NA_CONTROL"));
      const QString entryControl =
          fRemoteCon->FindFieldByField(L(k.Table), L(k.Key), row.Value(QStringLiteral("PR_AD_PH_KEY")).toString(),
                                       L(k.Control));
      const QString desc = tr("Unable to upload primary record (Primary Control: ") + prControl +
                           tr(", Name Control: ") + naControl + tr(k.Label) + entryControl +
                           tr(" to master database");
      if (prControl.isEmpty() || naControl.isEmpty() || entryControl.isEmpty()) {
        logError(desc, tr("a control value is missing"));
        return false;
      }
      std::optional<int> contact, entry;
      bool ok = masterKeyByControl(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"),
                                   QStringLiteral("NA_CONTROL"), naControl, contact, error) &&
                masterKeyByControl(L(k.Table), L(k.Key), L(k.Control), entryControl, entry, error);
      if (ok && (!contact || !entry)) {
        // Returning false without a message keeps the primary of a contact deleted in the master
        // from counting as an error.
        if (!contact && fDeletedControls.contains(naControl))
          return false;
        logError(desc, tr("the contact or the entry is not in the master database"));
        return false;
      }
      int key = -1;
      if (ok)
        ok = saveRow(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), QStringLiteral("PR_CONTROL"), row,
                     {{QStringLiteral("PR_NA_KEY"), *contact}, {QStringLiteral("PR_AD_PH_KEY"), *entry}}, key,
                     error);
      if (!ok)
        logError(desc, error);
      return ok;
    });
    // The master was lost or one batch failed twice, so the second kind is not started.
    if (!kept)
      return;
  }
}

// Groups, links and primaries go to the master as the contacts do: a batch
// of rows to a transaction, each row a piece of it, so that a row that
// fails leaves the others of its batch in place. Each row is written over
// the master's row it was written to before (matched by its control, a
// link by its sub contact), so a run that dies before a commit writes the
// lost batch again on the next run, and one that dies after it writes the
// batch over itself. A row's problems wait for its batch's commit, so that
// a batch the master took back whole (a deadlock) and written again
// reports them once.
bool TQVDBSync::writeInBatches(qsizetype aCount, const std::function<bool(qsizetype)> &aRow)
{
  // A batch size of zero or less would make no progress, so at least one row is taken.
  const int batchRows = std::max(1, fBatchContacts);
  // Allows one repetition per batch; it is cleared after a commit, so a later batch has its own
  // second chance.
  bool retried = false;
  qsizetype i = 0;
  while (i < aCount) {
    if (masterLost())
      return false;
    const qsizetype batchFirst = i;
    const qsizetype batchEnd = qMin(aCount, batchFirst + batchRows);
    fHeldErrors.clear();
    fHoldErrors = true;
    bool lost = !fMasterCon->BeginTrans();
    for (; !lost && i < batchEnd; ++i) {
      if (!fMasterCon->BeginPart()) {
        lost = true;
        break;
      }
      const bool keep = aRow(i);
      // A row that returned false is undone on its own and the batch goes on. Lost means that the
      // master has dropped the whole transaction, including the rows before this one.
      if (fMasterCon->EndPart(keep) == TQVADOConnection::TPartEnd::Lost)
        lost = true;
    }
    if (!lost && !fMasterCon->CommitTrans())
      lost = true;
    fHoldErrors = false;
    if (lost) {
      if (fMasterCon->InTransaction())
        fMasterCon->RollbackTrans();
      // The messages belong to rows that are gone with the batch; the second pass reports again
      // whatever still fails.
      fHeldErrors.clear();
      if (retried || masterLost())
        return false;
      retried = true;
      i = batchFirst;
      continue;
    }
    retried = false;
    // Holding must be switched off by now, or logError would put the messages straight back into
    // the list being emptied.
    const QList<std::pair<QString, QString>> held = std::exchange(fHeldErrors, {});
    for (const auto &[desc, msg] : held)
      logError(desc, msg);
  }
  return true;
}

// Stores the key of the last contact from which a later run may go on; 0 means that there is
// nothing to store. If the update fails, the old marker stays and the next run sends a few
// contacts again, over themselves.
void TQVDBSync::flushMark()
{
  if (fPendingMark <= 0)
    return;
  const QString mark = QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_LAST_NA_KEY = ") + QString::number(fPendingMark);
  fPendingMark = 0;
  QString error;
  if (!fRemoteCon->ExecuteSQL(mark, error))
    logError(tr("Unable to run: ") + mark, error);
}

// Uploads in the order the references need: groups, contacts, links, primaries. True means that
// the run went through to its end, not that every row was accepted; rows that failed are in
// fErrors. After a stop or a lost master it returns false, and the marker in the copy lets the
// next run go on.
bool TQVDBSync::SyncUp()
{
  fErrors.clear();
  fOverwritten.clear();
  fDeletedInMaster.clear();
  fDeletedControls.clear();
  fUploaded = 0;
  fStop = false;
  fStopped = false;
  fMasterRecords.clear();
  fGroupKeys.clear();
  // Tables without rows in the copy are noted once, which saves a query per contact for each of
  // them. Only an answer of 0 counts as empty, so a check that fails leaves the table in the
  // upload.
  fEmptyCopyTables.clear();
  for (const std::span<const TDep> deps : {std::span<const TDep>(kContactDeps), std::span<const TDep>(kOpportunityDeps)})
    for (const TDep &d : deps)
      if (fRemoteCon->ExecuteScalarSQL(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + L(d.Table) +
                                       QLatin1Char(')')) == 0)
        fEmptyCopyTables.insert(L(d.Table));
  fPendingMark = 0;
  // One step each for groups, contacts, links and primaries.
  SetupOverallPB(4);

  // A marker above 0 is left by a run that did not reach its end; 0 starts with the first changed
  // contact.
  fLastNAKey = 0;
  auto ri = fRemoteCon->ExecuteSQL(QStringLiteral("SELECT RI_LAST_NA_KEY FROM QV_REMOTE_INSTANCE WHERE RI_KEY = 1"));
  if (ri->ExecSuccess && ri->DataSet() && ri->DataSet()->First())
    fLastNAKey = ri->DataSet()->Field(0).AsInteger();
  ri.reset();

  // The master's rights of the user who uploads.
  fcuLDKey.clear();
  fcuGroupLDKeys.clear();
  if (!fUserDN.isEmpty())
    TQVSecurity::GetCurrentUserLDKeys(fMasterCon, fUserDN, fUserGroups, fcuLDKey, fcuGroupLDKeys);
  fRootAccess = std::make_unique<TQVRootAccess>(fMasterCon);
  // Given a bare pointer to fRootAccess, so that object must exist first and stay for as long as
  // this one is used.
  fRootER = std::make_unique<TQVRootER>(fMasterCon, fRootAccess.get(),
                                        TQVSecurity::GenerateLDKeyList(fcuLDKey, &fcuGroupLDKeys));
  fRootContactRights = fRootER->ContactAccessER()->Rights();

  uploadGroups();
  StepOverallPB();

  QList<TRow> contacts;
  QString error;
  // The ascending order is what makes the marker valid: with 57 stored, NA_KEY > 57 skips only
  // contacts an earlier run has already been through.
  const QString sql = QStringLiteral("SELECT NA_KEY, NA_CONTROL, NA_DISPLAYNAME FROM QV_NAME WHERE NA_TIMESTAMP >= ") +
                      goRemoteLiteral() + QStringLiteral(" AND NA_KEY > ") + QString::number(fLastNAKey) +
                      QStringLiteral(" ORDER BY NA_KEY");
  // The list is then empty and the run goes on to links and primaries. The logged error keeps the
  // go-remote time from moving, so the contacts are picked up again.
  if (!readRows(fRemoteCon, sql, contacts, error))
    logError(tr("Unable to execute SQL: ") + sql, error);
  SetupTaskPB(int(contacts.size()));
  // The contacts' own rows are read a slice of contacts at a time, and
  // written a batch of contacts to a master transaction: a commit per
  // contact costs more than the contact's own rows. Each contact is a
  // piece of its batch, so one that fails or is refused leaves the others
  // in place. The resume marker moves once a batch is committed, to the
  // last contact of an unbroken run of contacts done; a run that dies
  // between the commit and the marker uploads that batch again, each
  // contact saved over itself. A batch the master took back whole (a
  // deadlock) is written again once.
  constexpr int kAhead = 200;
  const int batchContacts = std::max(1, fBatchContacts);
  fPrefetched.clear();
  fMasterCon->BeginBulkWrite();
  const auto endBulk = [&] { fMasterCon->EndBulkWrite(); };
  // Leaving the contact loop early goes through here, so that the bulk write is ended and a
  // waiting marker is stored before the message is returned.
  const auto stopped = [&](const QString &aText) {
    endBulk();
    flushMark();
    return fail(aText);
  };
  const QString lostText = tr("The connection to the master database was lost; the next run goes on after the last "
                              "contact uploaded.");
  bool retried = false;
  qsizetype i = 0;
  while (i < contacts.size()) {
    const qsizetype batchFirst = i;
    const qsizetype batchEnd = qMin(contacts.size(), batchFirst + batchContacts);
    // What the batch adds to the run's lists, taken back with it.
    const int uploadedBefore = fUploaded;
    const qsizetype overwrittenBefore = fOverwritten.size(), deletedBefore = fDeletedInMaster.size();
    const QSet<QString> deletedControlsBefore = fDeletedControls;
    // Traced for contacts 11, 12 and 13: if 12 fails, the mark stays at 11 although 13 is
    // uploaded, because the error count no longer is 0. An error from uploadGroups keeps it at 0
    // for the whole run.
    int batchMark = 0;
    bool stop = false;
    bool lost = !fMasterCon->BeginTrans();
    for (; !lost && i < batchEnd; ++i) {
      const TRow &c = contacts[i];
      // Reads ahead at the start of a batch and at multiples of 200. A batch of 500 that begins at
      // contact 0 reads at 0, 200 and 400, and a batch that is repeated reads its first slice
      // afresh.
      if (i % kAhead == 0 || i == batchFirst) {
        QStringList keys;
        for (qsizetype j = i; j < qMin(contacts.size(), i + kAhead); ++j)
          keys << QString::number(contacts[j].Values[0].toInt());
        // Failing to read ahead only means reading contact by contact.
        QString ignored;
        prefetchDependents(keys.join(QLatin1Char(',')), ignored);
      }
      // The contacts already written in this batch are still committed and marked below before the
      // run ends.
      if (fStop) {
        stop = true;
        break;
      }
      if (masterLost()) {
        lost = true;
        break;
      }
      const int key = c.Values[0].toInt();
      const QString control = c.Values[1].toString();
      const int errorsBefore = ErrorCount();
      TUpload result = TUpload::Failed;
      for (int attempt = 0; attempt < kUploadAttempts; ++attempt) {
        if (!fMasterCon->BeginPart()) {
          lost = true;
          break;
        }
        result = uploadContact(key, control, error);
        // Only a contact that is Done is kept. One that failed or was refused is taken back here,
        // so the next attempt starts from a clean piece.
        const TQVADOConnection::TPartEnd end = fMasterCon->EndPart(result == TUpload::Done);
        if (end == TQVADOConnection::TPartEnd::Lost) {
          lost = true;
          break;
        }
        // Done and Refused are final answers, and without a connection further attempts are
        // pointless.
        if (result != TUpload::Failed || masterLost())
          break;
        // Waits in slices of at most 20 milliseconds and handles events in between, so the window
        // stays alive during the pause.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < fRetryDelay) {
          QCoreApplication::processEvents();
          QThread::msleep(qMin(20, fRetryDelay));
        }
      }
      if (lost)
        break;
      if (result != TUpload::Done)
        logError(tr("Unable to upload changes for contact: %1 to master database").arg(c.Values[2].toString()), error);
      // The marker covers only an unbroken run of contacts done, so a run
      // that resumes never passes over one that failed.
      if (result == TUpload::Done && errorsBefore == 0 && ErrorCount() == 0)
        batchMark = key;
      StepTaskPB();
    }
    if (!lost && !fMasterCon->CommitTrans())
      lost = true;
    if (lost) {
      if (fMasterCon->InTransaction())
        fMasterCon->RollbackTrans();
      // uploadContact counted these contacts after its own commit, but that commit lay inside the
      // batch that is now undone. Without this a repeated batch would count and list them twice.
      fUploaded = uploadedBefore;
      fOverwritten.resize(overwrittenBefore);
      fDeletedInMaster.resize(deletedBefore);
      fDeletedControls = deletedControlsBefore;
      // A batch is repeated once only, and only while the connection stands; otherwise the marker
      // of the batches already committed is where the next run begins.
      if (retried || masterLost())
        return stopped(lostText);
      retried = true;
      i = batchFirst;
      continue;
    }
    retried = false;
    // The marker is in the copy and the rows are in the master, so it may move only after the
    // master's commit; the other order could skip contacts that were never stored.
    if (batchMark > 0)
      fPendingMark = batchMark;
    flushMark();
    if (stop) {
      fStopped = true;
      return stopped(tr("The synchronization was stopped; the next run goes on after the last contact uploaded."));
    }
  }
  endBulk();
  flushMark();
  FinishTaskPB();
  StepOverallPB();
  uploadLinks();
  StepOverallPB();
  uploadPrimaries();
  StepOverallPB();
  // Checked before the marker is reset below, so that after a lost connection the next run still
  // knows where to go on.
  if (masterLost())
    return fail(tr("The connection to the master database was lost; the next run goes on after the last contact "
                   "uploaded."));

  for (const QString &name : std::as_const(fOverwritten)) {
    const QString text = tr("A colleague changed this contact in the master database after going remote; the "
                            "remote copy's version replaced it: ");
    // Written straight to the log and not through logError, because an overwritten contact is no
    // error and must not keep the go-remote time from moving on.
    fRSLog->WriteLogEntry(fMasterDBConnInfo, DBName(), text, name);
    if (fMemo)
      fMemo->Add(text + name);
  }
  for (const QString &name : std::as_const(fDeletedInMaster))
    if (fMemo)
      fMemo->Add(tr("Deleted in the master database, not brought back: ") + name);

  // After errors the go-remote time stays and the marker returns to 0, so the next run offers all
  // contacts changed since then again. Those that went through are written over themselves, and
  // the failed ones get another chance.
  if (!fErrors.isEmpty()) {
    const QString reset = QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_LAST_NA_KEY = 0");
    fRemoteCon->ExecuteSQL(reset, error);
    return true;
  }
  // After a run without errors the go-remote time becomes the present, so from now on only later
  // changes count as not synchronized.
  const QString done = QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_LAST_NA_KEY = 0, RI_TIMESTAMP = ") +
                       SQLCurrentTimestamp(ptSQLite);
  if (!fRemoteCon->ExecuteSQL(done, error)) {
    if (fMemo)
      fMemo->Add(tr("Error updating the remote instance table: ") + error);
    // Added directly, so that SyncUpSummary() counts it although the upload itself is complete.
    fErrors << error;
  }
  return true;
}
