#pragma once

#include "QVDBAccess.h"
#include "QVGroup.h"
#include "QVLDAPCon.h"
#include "QVFilter.h"
#include "QVContactLookups.h"
#include "QVDatamodContext.h"
#include "QVGroupFilterStore.h"
#include "QVRightsStore.h"
#include "QVSQL.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVDBDataFiller;
class TQVTask;
class TQVDBProgressBar;
class TQVDBTaskLabel;
class TQVFillerDirectoryOptions;
class TQVRootAccess;
class TQVRootGenFeaturesAccess;
class QStandardItem;
class QStandardItemModel;
class TQVFilter;
class TQVGWMessage;
class TQVGridModel;
class TQVSpellChecker;
// The mail system's application object of Outlook mode; it lives with the
// collaboration subsystem, which hands out the factory that makes it.
class TQVOutlookApp;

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
  // The connection dialog in create mode ("Create Database"); true on OK
  // with the five values filled in. Without windows nothing is created.
  virtual bool ShowCreateDatabaseDialog(QString &aProvider, QString &aServer, QString &aUsername,
                                        QString &aPassword, QString &aDbName);
  // A message box; without windows the text is only kept.
  virtual void ShowMessage(const QString &aText);
  // A message box for a failure (a statement the database refused); by
  // default shown as ShowMessage does.
  virtual void ShowError(const QString &aText);
  // Puts plain text on the system clipboard; without windows nothing.
  virtual void CopyToClipboard(const QString &aText);
};

// One column of the main contact grid as the data module sets it up: the
// field it shows, its caption, whether it shows and its position among
// the shown columns.
struct TQVGridColumnSetup
{
  QString FieldName;
  QString Caption;
  bool Visible = true;
  int Position = -1;
};

// The one application-wide data module of a program: it opens a database,
// owns the program's data filler (and through it the connection, the
// directory connection and the managers) and answers rights questions. It
// is the context of its stores and each store itself, so every member
// keeps its name here while a class that needs one feature can be handed
// that store alone.
class TQVDatamod : public IQVDatamodContext,
                   public TQVContactLookups,
                   public TQVRightsStore,
                   public TQVGroupFilterStore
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

  // Opens the program's database; an empty text on success, else the
  // reason, ready to show. aVerifyMDP asks for the master password of a
  // secured database (the administrator program passes true). Before a
  // reconnect closes the old connection, the program's windows showing its
  // rows let go of them (IQVDatabaseHost::CloseDataSets).
  QString ConnectToDatabase(const QString &Provider, const QString &Server, const QString &UserName,
                            const QString &Password, const QString &DbName, bool aVerifyMDP);
  // Replaces the data filler (and with it the connection and the directory
  // connection).
  void CreateDataFiller();
  TQVDBDataFiller *DataFiller() const override { return fDataFiller.get(); }
  // Counts the fillers made so far: work holding on to one across a new
  // connection can tell that it is gone, even when the new one reuses its
  // address.
  quint64 DataFillerGeneration() const { return fDataFillerGeneration; }
  // The filler's connection; nullptr while there is no filler.
  TQVADOConnection *DBConnection() const override;
  // The directory connection of the current filler.
  TQVLDAPCon *LDAPCon() const override { return fLDAPCon.get(); }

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

  // The rights questions and rights views are the rights store's
  // (TQVRightsStore), the contact look-ups and searches the look-up
  // store's (TQVContactLookups), groups, saved filters and the main grid's
  // views the group and filter store's (TQVGroupFilterStore): the module
  // is each of them.

  // -- Contacts' clipboard text, property tabs, GroupWise messages
  //    (QVDataModuleNames.cpp) ----------------------------------------------
  // A plain-text summary of the contacts (names, company, primary address
  // and e-mail, phones, the properties of their type's first tab) put on
  // the clipboard; returns the text.
  QString CopyPartsOfContactToClipBoard(const QStringList &fNaKeyList);
  // Keys and control values of a group's members.
  void GenerateNAKeyControlListFromGRKey(TQVADOConnection *aADOCon, TDblStrList &aList, int aGRKey);
  void DeletePropertyTab(int aPropTabID);
  void RemoveTabPIDLink(int aPropTabKey, int aPropDefKey);
  // Sender and recipients of a GroupWise message.
  void GetNameEmailFromGWMsg(const TQVGWMessage &aGWMsg, QString &aName, QString &aEmail);
  void GetRecipNamesEmailsFromGWMsg(const TQVGWMessage &aGWMsg, QStringList &aNameList, QStringList &aEmailList);
  static void ParseNameEmail(QString &aName, QString &aEmail);
  static void ParseRecipNameEmail(QString &aName, QString &aEmail);
  // Records that a message could not be filed because several contacts
  // share its address; empties the pair list.
  static void AddContactListToLog(const QString &aSubject, const QString &aEmailAddress, QStringList &aErrorLog,
                                  TDblStrList &aContactList);

  // -- Creating and registering databases, launcher, dictionary
  //    (QVDataModuleCreate.cpp) ---------------------------------------------
  bool CreateNewDatabase(QString &aProvider, QString &aServer, QString &aUsername, QString &aPassword,
                         QString &aDbName);
  // Creates the schema in a new or empty database; false without a message
  // when the database already holds one, with a message when the creation
  // failed.
  bool CreateDatabase(const QString &aProvider, const QString &aServer, const QString &aUserName,
                      const QString &aPassword, const QString &aDbName, const QString &aMDP,
                      TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel, bool aCreateEmpty);
  void AddDatabaseToRegistry(const QString &aRegDbName, const QString &aProvider, const QString &aServer,
                             const QString &aUsername, const QString &aPassword, const QString &aDbName);
  // Fills the contact placeholders of a launcher entry. The command line is
  // split into its arguments first and each placeholder is replaced inside
  // its argument, so a value never becomes an argument, option or command
  // of its own; the program is then started without a shell. The path is
  // never filled: false, and that launch refused, when it holds a code.
  bool ScanCmdLine(int aNAKey, int aRRFKey, QString &aPath, QStringList &aArguments);
  // A launcher command line as its arguments (blanks part them, double
  // quotes group); a merge placeholder stays whole even where it holds
  // blanks.
  static QStringList SplitCommandLine(const QString &aCmdLine);
  // The arguments as one command line that SplitCommandLine parts into the
  // same arguments again.
  static QString JoinCommandLine(const QStringList &aArguments);
  // Starts a launcher entry for a contact; false when it could not start.
  bool LaunchApplication(const QString &aPath, const QString &aCmdLine, const QString &aStartIn, int aNAKey,
                         int aRRFKey);
  // Replaces "$(WINSYSDIR)" and "$(WINDIR)" (any case) by the system's
  // program folders.
  static QString ReplaceWinConstants(const QString &aStr);
  // Reads the database options the module keeps program-wide (whether
  // users other than the creator may change history entries); a value
  // other than "TRUE" or "FALSE" leaves the flag as it was.
  void LoadDBOptions(TQVDBDataFiller *aDataFiller);
  bool NonCreatorModifyHistory() const { return fNonCreatorModifyHistory; }
  // Binds the main grid's columns for the sort field: display name and
  // company always, first or last name in front when sorted on them.
  static void SetupMainGridColumns(TMainGridSearchOn aSearchOn, TQVGridColumnSetup &aGridMainCT,
                                   TQVGridColumnSetup &aGridMainDisplayName, TQVGridColumnSetup &aGridMainCompanyName,
                                   TQVGridColumnSetup &aGridMainFName, TQVGridColumnSetup &aGridMainLName,
                                   const QString &aDisplayNameDesc, const QString &aCompanyDesc,
                                   const QString &aFirstNameDesc, const QString &aLastNameDesc);
  // The Outlook application object for Outlook mode, made by the factory
  // the collaboration subsystem installs; none where no Outlook exists.
  using TQVOutlookAppFactory = std::function<std::shared_ptr<TQVOutlookApp>()>;
  void SetOutlookAppFactory(TQVOutlookAppFactory aFactory) { fOLAppFactory = std::move(aFactory); }
  void InitOLApp();
  TQVOutlookApp *OLApp() const { return fOLApp.get(); }
  // Loads the spell dictionary named in the settings, else the one beside
  // the programs, else the system's English dictionary.
  bool LoadDictionary();
  TQVSpellChecker *SpellChecker();

  // The messages of the last refused or failed operation, for callers
  // without windows.
  const QString &LastMessage() const { return fLastMessage; }

  // -- Kept for the collaboration subsystem -------------------------------
  // Written and consumed by the GroupWise message handling (messages reach
  // the data module as TQVGWMessage); the data module never reads them.
  QStringList GWEventQueueList;
  // The task objects of the event queue by message id (the collaboration
  // subsystem's type, kept here only as a pointer it owns).
  QHash<QString, std::shared_ptr<TQVTask>> GWEventQueueTasks;
  TDblStrList GWMsgQueueList;
  QStringList GWEmailMsgList;
  QString GWOwnerEmailAddress;

private:
  QString secureLogin(const QString &aStoredMDP, const QString &aDBName, bool aVerifyMDP, bool &aDenied);
  // The database has no tables at all (an empty server database).
  static bool holdsNoTables(TQVADOConnection *aADOCon);
  QString oldDesignPath(TQVADOConnection *aADOCon);
  QString runUpgrades();
  bool isOutdated(TQVADOConnection *aADOCon);
  bool reportFieldPresent(TQVADOConnection *aADOCon);
  void freeDataFiller();
  void setBusy(bool aBusy);
  // What the stores ask of the module (IQVDatamodContext).
  bool RowSecurity() override { return rowSecurity(); }
  void SetBusy(bool aBusy) override { setBusy(aBusy); }
  void TellUser(const QString &aText) override { tellUser(aText); }
  void TellError(const QString &aText) override { tellError(aText); }
  bool readFirstRow(TQVADOConnection *aADOCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRead);

  // Row security applies outside the administrator program on a secured
  // database; the filler knows the user's keys.
  bool rowSecurity();
  void tellUser(const QString &aText);
  // A failure: the user sees it as an error, not as a notice.
  void tellError(const QString &aText);
  QString contactClipboardText(int aNAKey);

  QString fLastMessage;
  bool fNonCreatorModifyHistory = false;
  TQVOutlookAppFactory fOLAppFactory;
  std::shared_ptr<TQVOutlookApp> fOLApp;
  std::unique_ptr<TQVSpellChecker> fSpellChecker;
  bool fQvwardenMode = false;
  TQVDatamodUI *fUI = nullptr;
  TQVDirectoryClientFactory fDirectoryClientFactory;
  TQVDirectorySettings *fDirectorySettings = nullptr;
  quint64 fDataFillerGeneration = 0;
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
