#pragma once

#include "QVDBAccess.h"
#include "QVLDAPCon.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVDBDataFiller;
class TQVDBProgressBar;
class TQVDBTaskLabel;
class TQVFillerDirectoryOptions;
class TQVRootAccess;
class TQVRootGenFeaturesAccess;
class QStandardItem;
class QStandardItemModel;

// What the add-security wizard is run for.
enum TUpdateType {
  utUpdateSecurity = 0, // convert an older-design database, then security as chosen
  utUpdate = 1,         // convert without asking about security
  utSecurity = 2,       // add security to a database of the current design
};

// The windows the data module opens while it opens a database. The
// program's window library supplies them; without one every question is
// answered Cancel and nothing is shown, so a program without windows never
// blocks.
class TQVDatamodUI
{
public:
  virtual ~TQVDatamodUI();

  // The master-password prompt of the administrator program, given the
  // stored password decoded the current and the older way. True when it
  // ends with OK (the user typed one of them).
  virtual bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP) = 0;
  // The add-security wizard on the open database; true when it finished.
  virtual bool ShowAddSecurityWizard(TUpdateType aUpdateType) = 0;
  // The windows of the directory login.
  virtual TQVLDAPLoginUI *LDAPLoginUI() = 0;
  // The progress window of the upgrade steps, with its caption; its bar and
  // task label are lent to the steps and show nothing while the window is
  // not up (either may be nullptr).
  virtual void ShowProgress(const QString &aCaption) = 0;
  virtual TQVDBProgressBar *ProgressBar() = 0;
  virtual TQVDBTaskLabel *TaskLabel() = 0;
  virtual void CloseProgress() = 0;
  // The wait cursor while a statement runs.
  virtual void SetBusy(bool aBusy) = 0;
};

// The one application-wide data module of a program: it opens a database,
// owns the program's data filler (and through it the connection, the
// directory connection and the managers) and answers rights questions.
class TQVDatamod
{
  Q_DECLARE_TR_FUNCTIONS(TQVDatamod)

public:
  // The new module becomes the program's QVDatamod().
  TQVDatamod();
  ~TQVDatamod();
  TQVDatamod(const TQVDatamod &) = delete;
  TQVDatamod &operator=(const TQVDatamod &) = delete;

  void DataModuleCreate();
  void DataModuleDestroy();

  // The windows the module opens; nullptr for none.
  void SetUI(TQVDatamodUI *aUI) { fUI = aUI; }
  TQVDatamodUI *UI() const { return fUI; }

  // How the directory binding reaches the directory and where it keeps the
  // remembered login; by default the stored directory settings and the
  // settings of the database entry. Applies to fillers made afterwards.
  using TQVDirectoryClientFactory = std::function<std::unique_ptr<TQVDirectoryClient>()>;
  void SetDirectoryClientFactory(TQVDirectoryClientFactory aFactory) { fDirectoryClientFactory = std::move(aFactory); }
  void SetDirectorySettings(TQVDirectorySettings *aSettings) { fDirectorySettings = aSettings; }
  // A directory client on the stored directory settings (or the factory's).
  std::unique_ptr<TQVDirectoryClient> MakeDirectoryClient() const;

  // Runs before a reconnect closes the old connection, so that windows
  // showing its rows let go of them first.
  void SetCloseDataSets(std::function<void()> aCloseDataSets) { fCloseDataSets = std::move(aCloseDataSets); }

  // Opens the program's database; an empty text on success, else the
  // reason, ready to show. aVerifyMDP asks for the master password of a
  // secured database (the administrator program passes true).
  QString ConnectToDatabase(const QString &Provider, const QString &Server, const QString &UserName,
                            const QString &Password, const QString &DbName, bool aVerifyMDP);
  // Replaces the data filler (and with it the connection and the directory
  // connection).
  void CreateDataFiller();
  TQVDBDataFiller *DataFiller() const { return fDataFiller.get(); }
  // The filler's connection; nullptr while there is no filler.
  TQVADOConnection *DBConnection() const;
  // The directory connection of the current filler.
  TQVLDAPCon *LDAPCon() const { return fLDAPCon.get(); }

  // "UT_NAME UT_TIMESTAMP" of QV_UTIL; empty without a connection or when
  // the read failed.
  QString GetDatabaseName(TQVADOConnection *aADOCon);
  // The same from the older design's table UTIL.
  QString GetOldDataBaseName(TQVADOConnection *aADOCon);
  // The stored (still encoded) master password; false when it could not be
  // read (no connection, no such column or table).
  bool GetMDP(TQVADOConnection *aADOCon, QString &aMDP);
  // True exactly when the statement runs without error.
  bool IsTablePresent(TQVADOConnection *aADOCon, const QString &aSQL);
  // True when the database has a master password.
  bool IsDBSecure(TQVADOConnection *aADOCon);

  static TADOProviderType GetProviderTypeFromString(const QString &Provider);
  static QString ProviderTypeToString(TADOProviderType Provider);

  void SetQvwardenMode();
  bool QvwardenMode() const { return fQvwardenMode; }

  // -- Rights -------------------------------------------------------------
  // The current user's rights on an item (four low bits).
  int GetEffectiveRights(TQVADOConnection *aADOCon, int aItemKey, const QString &aItemTable);
  // The SE_KEY of the DN's whole-area row of a table, its rights in
  // aCurrentRights; -1 (aCurrentRights unchanged) when there is none.
  int FindLDAPEntryTableRoot(TQVADOConnection *aADOCon, const QString &aDN, const QString &aTableName,
                             int &aCurrentRights);
  int FindLDAPEntryNameAll(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllGroups(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllProperties(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllContactsHist(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllContactsEvent(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryGenFeatures(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);

  // The rights assigned to a DN as a tree of eleven columns (see
  // QVAssignedRightsColumns) under the three nodes "Contact Access",
  // "Groups" and "Properties". Nodes are the first item of their row.
  void GetAndFillAssignedRights(TQVADOConnection *aADOCon, QStandardItemModel *aTreeList, const QString &aDN,
                                TQVRootAccess *aRootAccess, QStandardItem *&aCANode, QStandardItem *&aGroupNode,
                                QStandardItem *&aPropNode, QStandardItem *&aHistNode, QStandardItem *&aEventsNode);
  // The DN's general-feature rights: five columns (SE_KEY, mask, DN, right,
  // state), one node per right.
  void GetAndFillGenFeatureRights(TQVADOConnection *aADOCon, TQVRootGenFeaturesAccess *aGenFeatures,
                                  QStandardItemModel *aTreeList, const QString &aDN, QStandardItem *&aDMUNode,
                                  QStandardItem *&aPrintingNode, QStandardItem *&aRemoteSyncNode);
  void AddRightsToTreeList(TQVRootAccess *aRootAccess, QStandardItem *aCANode, QStandardItem *aGroupNode,
                           QStandardItem *aPropNode, QStandardItem *aHistNode, QStandardItem *aEventsNode,
                           const QString &aDN, const QString &aItemTable, int aSEKey, int aItemKey, int aRights);
  // The current user's effective root rights and directory identity as text.
  QString CUEffectiveRightsText();
  void ShowCUEffectiveRights();

  // The display name of a contact; empty when there is none.
  QString GetContactDisplayNameFromKey(TQVADOConnection *aADOCon, int aNAKey);
  QString GetContactDisplayNameFromKey(int aNAKey);

  // -- Kept for the collaboration subsystem -------------------------------
  // Written and consumed by the GroupWise message handling (messages reach
  // the data module as TQVGWMessage); the data module never reads them.
  QStringList GWEventQueueList;
  TDblStrList GWMsgQueueList;
  QStringList GWEmailMsgList;
  QString GWOwnerEmailAddress;

private:
  QString secureLogin(const QString &aStoredMDP, const QString &aDBName, bool aVerifyMDP, bool &aDenied);
  QString oldDesignPath(TQVADOConnection *aADOCon);
  QString runUpgrades();
  bool isOutdated(TQVADOConnection *aADOCon);
  bool reportFieldPresent(TQVADOConnection *aADOCon);
  void freeDataFiller();
  void setBusy(bool aBusy);
  bool readFirstRow(TQVADOConnection *aADOCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRead);

  bool fQvwardenMode = false;
  TQVDatamodUI *fUI = nullptr;
  TQVDirectoryClientFactory fDirectoryClientFactory;
  TQVDirectorySettings *fDirectorySettings = nullptr;
  std::function<void()> fCloseDataSets;
  std::unique_ptr<TQVDBDataFiller> fDataFiller;
  std::unique_ptr<TQVFillerDirectoryOptions> fLDAPOptions;
  std::unique_ptr<TQVLDAPCon> fLDAPCon;
};

// The program's data module; nullptr while there is none.
TQVDatamod *QVDatamod();

// True when the typed master password is the stored one, decoded the
// current way or (when that gives a value) the older way. Exact and
// case-sensitive; an empty entry never matches.
bool QVMDPMatches(const QString &aTyped, const QString &aMDP, const QString &aOldMDP);

// Columns of the assigned-rights tree.
enum QVAssignedRightsColumns : int {
  arcSEKey = 0,
  arcItemKey,
  arcItemTable,
  arcMask,
  arcDN,
  arcCategory,
  arcItem,
  arcRead,
  arcWrite,
  arcDelete,
  arcModify,
  arcColumnCount
};
