#pragma once

#include "Records.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class THTMLhelpRouter;
class TQVDatamod;
class TQVMainCommands;
class TQVQueuedCommandTarget;
class TQVRegRdr;

// The main window of qv and the program's main form. It opens a database
// (the last used one at start, or one the user picks), prepares itself and
// the program-wide state for it, and stands in one of two states: a
// database is open, or none is and only the commands that open one are
// available.
//
// The views (contact grid, group and filter tree, opportunity grid, call
// lists), the full command set and the search panels are added by their
// own windows: they put their commands into the menus below and register
// those that need a database with RegisterDatabaseCommand.
class TfrmQVMain : public QMainWindow
{
  Q_OBJECT

public:
  // The window opens and shows the database of aDatamod and keeps the
  // program's values of the open database (its name, the mail user) in
  // aRecords.
  explicit TfrmQVMain(TQVDatamod *aDatamod, TQVRecords &aRecords = QVRecords(), QWidget *aParent = nullptr);
  ~TfrmQVMain() override;

  // Opens a contact window (contact key, tab name, opportunity key) through
  // the program's shell host; nothing without one.
  static void OpenContact(int aKey, const QString &aTabName, int aOppKey);
  // The collaboration subsystem's handling of queued mail-system commands;
  // without one they are dropped when a database opens.
  void SetQueuedCommandTarget(TQVQueuedCommandTarget *aTarget) { fQueuedCommandTarget = aTarget; }

  // The program's command line (the program first); NOCOLLABORATION is
  // read from it. By default the application's arguments.
  void SetArguments(const QStringList &aArguments) { fArguments = aArguments; }

  // The caption; setting it also stores it as "Quorvane Caption", where a
  // second start and the add-in look for the running window.
  void SetCaption(const QString &aCaption);
  // Another start asked this instance to come to the front.
  void WMRestoreInstance();

  void OpenLastDatabase();
  bool OpenRegisteredDatabase(const QString &aName);
  bool ConnectDatabase(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                       const QString &aPassword, const QString &aUserName);
  // False only when the Outlook set-up fails; the caller then enters the
  // no-database state.
  bool UpdateForOpenedDb();
  // Reopen Database on the database already open: the mail mode and the
  // database-wide options are read again, the windows stay open.
  void ReloadDatabaseOptions();
  // Leaves the open database (its windows asked to close) and opens the
  // registered one in its place; true when it is open.
  bool SwitchToRegisteredDatabase(const QString &aName);
  void CreateFillReopenDbList();
  void RefreshReopenCheckMarks();
  void SetNoDatabaseState();
  void SetDatabaseOpenState();
  bool DatabaseOpen() const { return fDatabaseOpen; }
  // The program's values of the open database, which the window's views
  // and commands read and set too.
  TQVRecords &Records() const { return fRecords; }
  void LoadFieldLabels();
  void ApplyFieldLabels();
  void UpdateStatusBar();
  // The commands of the menus and tool bars.
  TQVMainCommands *Commands() const { return fCommands; }

  // Commands that need an open database: disabled in the no-database state.
  void RegisterDatabaseCommand(QAction *aAction);

  // Commands
  void NewDatabaseClick();
  void OpenDatabaseClick();
  void EditDbListClick();
  void ReopenDatabaseClick(const QString &aName);

  // Menus (object names are the design's control names)
  QMenu *bsiFile = nullptr;
  QMenu *bsiReopenDatabase = nullptr;
  QMenu *bsiSecurity = nullptr;
  QMenu *bsiEdit = nullptr;
  QMenu *bsiView = nullptr;
  QMenu *bsiFilters = nullptr;
  QMenu *bsiGroups = nullptr;
  QMenu *bsiCallList = nullptr;
  QMenu *bsiEvents = nullptr;
  QMenu *bsiTools = nullptr;
  QMenu *bsiReports = nullptr;
  QMenu *bsiBookmarks = nullptr;
  QMenu *bsiWindow = nullptr;
  QMenu *bsiLanguages = nullptr;
  QMenu *bsiHelp = nullptr;
  QAction *bbNewDatabase = nullptr;
  QAction *bbOpenDatabase = nullptr;
  QAction *bbEditDbList = nullptr;
  QAction *bbShowRootRights = nullptr;
  QAction *bbExit = nullptr;
  QAction *bbGoRemote = nullptr;
  QAction *bbSynchronize = nullptr;
  QAction *bbCascade = nullptr;
  QAction *bbTile = nullptr;
  // The views, and the note shown in their place while no database is open
  QTabWidget *pcMain = nullptr;
  QLabel *lblNoDatabase = nullptr;
  // Status bar panels: database, selection, total, mail-system user
  QLabel *sbPanelDb = nullptr;
  QLabel *sbPanelSelected = nullptr;
  QLabel *sbPanelTotal = nullptr;
  QLabel *sbPanelUser = nullptr;

Q_SIGNALS:
  // The show step has run: the last database is open or the window is in
  // its no-database state.
  void FormShown();
  // A database has been opened and the window prepared for it.
  void DatabaseOpened();

protected:
  void showEvent(QShowEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose();
  void firstRunScan();
  void restoreBarLayout();
  void saveBarLayout();
  // What closing the windows of a database does with a contact window that
  // refuses to close: ask whether to drop its input, and otherwise stop
  // (false); drop its input; or let it go and leave it open.
  enum TCloseRefused { crAsk, crDropInput, crLetGo };
  bool closeDatabaseWindows(TCloseRefused aRefused);
  bool askDropInput(QWidget *aWindow);
  // Stores the open contacts and closes the windows of the open database
  // before another one opens; false when a window stays and the switch
  // stops.
  bool leaveDatabase();
  void storeOpenContacts();
  void applyViewTabOptions();
  void reopenContacts();
  void replayQueuedCommands();
  void showConnectError(const QString &aProvider, const QString &aServer, const QString &aUserName,
                        const QString &aDatabase, const QString &aError);
  // Outlook mode: finds and starts Outlook; false when the user chose to
  // connect to another database.
  bool setUpOutlook();
  // Runs one preparation step; a failure is kept for the report at the
  // end of UpdateForOpenedDb and the remaining steps still run.
  void step(const QString &aWhat, const std::function<void()> &aStep);
  // The collaboration mode and the options UpdateForOpenedDb reads first;
  // false when the program cannot go on with the database (no Outlook).
  bool readDatabaseOptions();
  void enableDatabaseCommands(bool aEnable);
  // Runs a command that opens a database, reporting what it throws.
  void runOpenCommand(const QString &aRoutine, const std::function<void()> &aCommand);
  // Connects and prepares the window; the no-database state when either
  // fails.
  void openWithConnectionData(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                              const QString &aPassword, const QString &aUserName);

  TQVDatamod *fDatamod;
  TQVRecords &fRecords;
  TQVMainCommands *fCommands = nullptr;
  std::unique_ptr<TQVRegRdr> fQVRegRdr;
  std::unique_ptr<THTMLhelpRouter> fHelpRouter;
  TQVQueuedCommandTarget *fQueuedCommandTarget = nullptr;
  QList<QAction *> fDatabaseCommands;
  QStringList fStepErrors;
  QStringList fArguments = QCoreApplication::arguments();
  QString crp_QVMain;
  bool fQVJustOpened = false;
  bool fShown = false;
  bool fClosed = false;
  bool fDatabaseOpen = false;
};
