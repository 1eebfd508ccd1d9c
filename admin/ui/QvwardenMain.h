/*
 * Declares the main window and the small settings reader that keeps its last page. The window's
 * pages, labels and actions are public, so code outside the class can reach them, while the
 * connection state stays private. The page classes are only forward-declared, so including this
 * header does not pull in theirs.
 */
#pragma once

#include "VZFormRegRdr.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TQVCollaboration;
class TQVDatamod;
class TfrmAppLauncher;
class TfrmFilterTemplate;
class TfrmOpp;
class TfrmPTS;
class TfrmQvwardenOptions;
class TfrmSecurity;

class TQvwardenMainRegRdr : public TVZFormRegRdr
{
public:
  TQvwardenMainRegRdr();
  // The default is not one of the captions restoreLayout() tests for, so a first start falls
  // through to the Property page.
  QString ActiveTab() { return readString(QStringLiteral("Active Tab"), QStringLiteral("Properties")); }
  void SetActiveTab(const QString &aValue) { writeString(QStringLiteral("Active Tab"), aValue); }
};

// The database administrator's main window: opens, creates and upgrades
// databases, shows their summary and hosts the configuration pages.
class TfrmDBUtilMain : public QMainWindow
{
  Q_OBJECT

public:
  explicit TfrmDBUtilMain(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmDBUtilMain() override;

  // Connects with the values registered under aName; the caller still has to call
  // LoadDatabaseInfo() to fill the pages.
  bool OpenRegisteredDatabase(const QString &aName);
  bool ConnectDatabase(const QString &aProvider, const QString &aServer, const QString &aDatabase,
                       const QString &aPassword, const QString &aUser);
  void LoadDatabaseInfo();
  // The counts of the summary, read again (after a save).
  void RefreshCounts();
  void DisableDatabaseControls();
  void EnableDatabaseControls();
  void UpdateSecurityTab();
  void BuildReopenMenu();
  void MarkCurrentDatabase();
  void AutoOpenLastDatabase();
  void ReopenDatabase(const QString &aName);
  void NewDatabaseClick();
  void OpenDatabaseClick();
  void AddSecurityToDatabase();
  void VerifyPrimaryInformation();

  // Empty before the first connection and after a failed one.
  const QString &CurrentDatabaseName() const { return fCurrentDBName; }
  // Null until a database has been loaded and again once the window has been closed; the window
  // keeps ownership.
  TQVCollaboration *Collaboration() const { return fCollaboration.get(); }

  QLabel *lblProvider = nullptr;
  QLabel *lblServer = nullptr;
  QLabel *lblUserName = nullptr;
  QLabel *lblDBName = nullptr;
  QLabel *lblNumContacts = nullptr;
  QLabel *lblNumGroups = nullptr;
  QLabel *lblNumFilters = nullptr;
  QLabel *lblNumCompanyTabs = nullptr;
  QLabel *lblNumPersonTabs = nullptr;
  QTabWidget *pcMain = nullptr;
  TfrmPTS *frmPTS = nullptr;
  TfrmQvwardenOptions *frmOptions = nullptr;
  TfrmSecurity *frmSecurity = nullptr;
  TfrmAppLauncher *frmAppLauncher = nullptr;
  TfrmFilterTemplate *frmFilterTemplate = nullptr;
  TfrmOpp *frmOpp = nullptr;
  QAction *actNewDatabase = nullptr;
  QAction *actOpenDatabase = nullptr;
  QMenu *mnuReopen = nullptr;
  QAction *actAddSecurity = nullptr;
  QAction *actVerifyPrimary = nullptr;
  QMenu *mnuLanguages = nullptr;

protected:
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void buildLanguageMenu();
  void restoreLayout();
  void saveLayout();
  void clearInfo();

  // Not owned. It may be null, so the methods test it before use.
  TQVDatamod *fDatamod;
  std::unique_ptr<TQvwardenMainRegRdr> fReg;
  std::unique_ptr<TQVCollaboration> fCollaboration;
  // Has to equal an entry's text in the reopen menu for that entry to be ticked.
  QString fCurrentDBName;
  // Both are filled by the collaboration login while a database loads; the display name goes to
  // the opportunity page as creator.
  QString fUserEmail;
  QString fUserDisplayName;
};
