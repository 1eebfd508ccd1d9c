#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"
#include "QVLogs.h"
#include "VZRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TQVDBMover;
class TQVDBManager;
class TQVDBProgressBar;
class TQVRootAccess;
class TQVRootER;

enum TQVSyncOptions { soMaster, soRemote, soNew, soPrompt, soSyncUp, soSyncDown };
using TQVSyncOptionsSet = QSet<TQVSyncOptions>;
enum TQVDBSyncMode { smRemote, smSlaveMaster, smLocal };
enum TQVRemoteDBState { rdbsNew, rdbsOld, rdbsSource };

// The progress text a wizard shows: line 0 the status, 1 the state, 2 the
// details; the engine replaces lines by number and adds its own.
class TQVSyncMemo
{
public:
  virtual ~TQVSyncMemo();
  virtual int Count() const = 0;
  virtual QString Line(int aIndex) const = 0;
  virtual void SetLine(int aIndex, const QString &aText) = 0;
  virtual void Insert(int aIndex, const QString &aText) = 0;
  virtual void Delete(int aIndex) = 0;
  void Add(const QString &aText) { Insert(Count(), aText); }
};

// A memo that only keeps its lines (tests, runs without a window).
class TQVSyncTextMemo : public TQVSyncMemo
{
public:
  int Count() const override { return int(fLines.size()); }
  QString Line(int aIndex) const override { return fLines.value(aIndex); }
  void SetLine(int aIndex, const QString &aText) override;
  void Insert(int aIndex, const QString &aText) override;
  void Delete(int aIndex) override;
  QStringList fLines;
};

// The sync settings under Options\Sync: how many copies were built and the
// database name of each group's copy.
class TQVSyncRegRdr : public TVZRegistry
{
  Q_DECLARE_TR_FUNCTIONS(TQVSyncRegRdr)

public:
  TQVSyncRegRdr();

  int GRKey() const { return fGRKey; }
  void SetGRKey(int aValue) { fGRKey = aValue; }

  int RemoteCount();
  void SetRemoteCount(int aValue);
  // The stored name of the current group's copy, generated and stored when
  // there is none yet; "qv_remote" when the key cannot be opened. A stored
  // text of another form than the generated one is refused: empty, with
  // the reason in aError.
  QString RemoteDB(QString &aError);
  void SetRemoteDB(const QString &aValue);

  // "r" group "_" count "_" day number of the date.
  static QString GenerateRemoteDBName(int aGRKey, int aRemoteCount, const QDate &aDate);
  // Whether a name has the generated form (or is the fallback name), so it
  // can stand as a file name in the copy folder.
  static bool IsValidRemoteDBName(const QString &aName);
  static QString FallbackName() { return QStringLiteral("qv_remote"); }

private:
  bool openSync(const QString &aSub);
  int fGRKey = -1;
};

// Builds a private SQLite copy of the configuration and one group's
// contacts, and uploads the copy's changes into its master by the control
// GUIDs of the rows.
class TQVDBSync
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBSync)

public:
  TQVDBSync(TQVADOConnection *mADOCon, TQVDBProgressBar *aOverallPB, TQVDBProgressBar *aTaskPB,
            TQVSyncMemo *aMemo, TQVADOConnection *sADOCon);
  ~TQVDBSync();
  TQVDBSync(const TQVDBSync &) = delete;
  TQVDBSync &operator=(const TQVDBSync &) = delete;

  // The folder of the copies (made 0700) and a copy's file.
  static QString RemoteFolder();
  // Whether a copy can be made here: the folder of the copies is there and
  // writable, or can be made. False with the reason otherwise.
  static bool CanMakeRemoteCopies(QString &aReason);
  static QString RemoteFilePath(const QString &aRemoteDBName);
  // "Welcome.  You have been remote for ..." for a copy taken at aSince.
  static QString WelcomeText(TDateTime aSince, TDateTime aNow);

  // Prepares the remote side (smRemote: an empty copy) or connects the
  // master of the open copy (smLocal). False with LastError() when it
  // could not.
  bool SetSyncMode(TQVDBSyncMode aMode);
  TQVDBSyncMode SyncMode() const { return fSyncMode; }
  // Builds the copy (state rdbsNew) or syncs up (rdbsSource). False when
  // the build failed or the sync-up was stopped or lost its master.
  bool SyncIt();
  bool SyncUp();
  // After the build: the copy's QV_UTIL and QV_REMOTE_INSTANCE rows.
  bool UpdateDB(const QString &aGroupName);
  // Removes the copy being built (after a failure or a Cancel).
  void DropNewCopy();

  void SetGRKey(int aValue);
  int GRKey() const { return fGRKey; }
  TDateTime GoRemoteDateTime() const { return fGoRemoteTimeStamp; }
  QString DBName();
  TQVRemoteDBState RemoteDBState() const { return fRemoteDBState; }
  TQVRSLog &RSLog() { return *fRSLog; }
  TQVSyncOptionsSet &SO() { return fSO; }
  // Registered name of the master (the open database when going remote).
  const QString &MasterDBConnInfo() const { return fMasterDBConnInfo; }
  void SetMasterDBConnInfo(const QString &aValue) { fMasterDBConnInfo = aValue; }
  const QString &RemoteUsername() const { return fRemoteUsername; }
  const QString &RemotePassword() const { return fRemotePassword; }
  TQVDBMover *DBMover() const { return fDBMover.get(); }

  // Who uploads: the directory DN and groups text the master's rights are
  // read for (as opening the master does). Without a DN the rights of
  // everybody apply.
  void SetUser(const QString &aUserDN, const QString &aGroupsText);

  // Asked between contacts; a stop leaves the resume marker where it is.
  void RequestStop() { fStop = true; }
  bool Stopped() const { return fStopped; }
  const QString &LastError() const { return fLastError; }
  // Errors of the last sync-up, also in the log.
  int ErrorCount() const { return fErrors.size(); }
  const QStringList &Errors() const { return fErrors; }
  // Contacts a colleague changed in the master since going remote that
  // the copy's version overwrote (display names).
  const QStringList &Overwritten() const { return fOverwritten; }
  // Contacts deleted in the master whose copy changes were not brought
  // back.
  const QStringList &DeletedInMaster() const { return fDeletedInMaster; }
  int UploadedCount() const { return fUploaded; }
  // What the last sync-up did, for its end: the contacts uploaded, the
  // colleagues' changes overwritten, the contacts deleted in the master and
  // the errors, each by name.
  QString SyncUpSummary() const;

  // A wait between attempts (milliseconds); tests shorten it.
  void SetRetryDelay(int aMSec) { fRetryDelay = aMSec; }
  // Contacts (and groups, links, primaries) uploaded to one master
  // transaction (200 unless set).
  void SetBatchContacts(int aCount) { fBatchContacts = aCount; }

  void SetupOverallPB(int aCount);
  void StepOverallPB();
  void SetupTaskPB(int aCount);
  void StepTaskPB();
  void FinishTaskPB();

private:
  struct TRow
  {
    QStringList Names;
    QList<QVariant> Values;
    QVariant Value(const QString &aName) const;
  };

  void setLine(int aIndex, const QString &aText);
  void stage(const QString &aState);
  void stageDone();
  bool fail(const QString &aError);
  void logError(const QString &aDesc, const QString &aMsg);
  bool masterLost() const;

  // Build
  bool copyTable(const QString &aTable, const QString &aColumns);
  bool createPropertyViews();
  bool prepareRemote();
  bool connectMaster();

  // Sync-up
  QString goRemoteLiteral() const;
  bool readRows(TQVADOConnection *aCon, const QString &aSQL, QList<TRow> &aRows, QString &aError);
  const QSqlRecord &masterRecord(const QString &aTable);
  // The master key of the row with that control; nullopt when none,
  // false when the lookup failed.
  // The master's key of the row whose aMatchCol holds aValue (a text, or
  // a whole number as qlonglong), if there is one.
  bool masterKeyWhere(const QString &aTable, const QString &aKeyCol, const QString &aMatchCol,
                      const QVariant &aValue, std::optional<int> &aKey, QString &aError);
  bool masterKeyByControl(const QString &aTable, const QString &aKeyCol, const QString &aControlCol,
                          const QString &aControl, std::optional<int> &aKey, QString &aError);
  // A copy key turned into the master key through the control column.
  bool mapKey(const QString &aTable, const QString &aKeyCol, const QString &aControlCol, const QVariant &aCopyKey,
              std::optional<int> &aKey, QString &aError);
  bool saveRow(const QString &aTable, const QString &aKeyCol, const QString &aControlCol, const TRow &aRow,
               const QHash<QString, QVariant> &aOverrides, int &aMasterKey, QString &aError,
               const std::optional<std::optional<int>> &aKnown = std::nullopt);
  void flushMark();
  bool uploadDependents(int aCopyKey, int aMasterKey, int aCopyOwner, QString &aError);
  // Reads the rows of the contacts of the comma list that name their
  // contact, a statement per table for all of them.
  bool prefetchDependents(const QString &aKeys, QString &aError);
  enum class TUpload { Done, Refused, Failed };
  TUpload uploadContact(int aCopyKey, const QString &aControl, QString &aError);
  // Rows of a kind written a batch to a master transaction, each row a
  // piece of it: aRow(i) writes row i and is true when its writes are to
  // be kept. False when the master was lost.
  bool writeInBatches(qsizetype aCount, const std::function<bool(qsizetype)> &aRow);
  void uploadGroups();
  void uploadLinks();
  void uploadPrimaries();
  bool checkRights(std::optional<int> aMasterKey, QString &aError);

  TQVSyncMemo *fMemo;
  TQVDBProgressBar *fTaskPB;
  TQVDBProgressBar *fOverallPB;
  TQVRemoteDBState fRemoteDBState = rdbsNew;
  TQVADOConnection *fMasterCon;
  TQVADOConnection *fRemoteCon;
  TQVDBSyncMode fSyncMode = smSlaveMaster;
  TQVSyncOptionsSet fSO{soNew, soSyncUp, soSyncDown};
  std::unique_ptr<TQVDBMover> fDBMover;
  TDateTime fGoRemoteTimeStamp = 0;
  // The master's clock when going remote (the copy's UT_TIMESTAMP).
  TDateTime fMasterGoRemoteTime = 0;
  int fGRKey = -1;
  QString fMasterDBConnInfo;
  std::unique_ptr<TQVRSLog> fRSLog;
  QString fRemoteUsername;
  QString fRemotePassword;
  std::unique_ptr<TQVSyncRegRdr> fQVSyncRegRdr;

  QString fUserDN;
  QString fUserGroups;
  QString fcuLDKey;
  QStringList fcuGroupLDKeys;
  int fRootContactRights = 0;
  std::unique_ptr<TQVRootAccess> fRootAccess;
  std::unique_ptr<TQVRootER> fRootER;
  QString fNewCopyPath;
  QString fDBName;
  bool fStop = false;
  bool fStopped = false;
  QString fLastError;
  QStringList fErrors;
  QStringList fOverwritten;
  QStringList fDeletedInMaster;
  QSet<QString> fDeletedControls;
  int fUploaded = 0;
  int fLastNAKey = 0;
  int fPendingMark = 0;
  int fBatchContacts = 200;
  // While a batch of writeInBatches is under way, its problems wait here
  // for its commit.
  bool fHoldErrors = false;
  QList<std::pair<QString, QString>> fHeldErrors;
  int fRetryDelay = 500;
  QHash<QString, QSqlRecord> fMasterRecords;
  // Copy group key -> master group key, for the run.
  QHash<qint64, int> fGroupKeys;
  // Tables of the copy without a row when the run began: nothing of a
  // contact is read from them. The copy is this user's alone and does not
  // change while it is uploaded.
  QSet<QString> fEmptyCopyTables;
  // Table -> copy contact key -> its rows, for the contacts read ahead.
  QHash<QString, QHash<int, QList<TRow>>> fPrefetched;
};
