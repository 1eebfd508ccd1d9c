#pragma once

#include "IQVOutputHost.h"
#include "QVReportLayout.h"
#include "QVReportScript.h"
#include "QVReportTemplate.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TQVADOConnection;
class TQVDBDataFiller;
class TQVSQLiteConfinement;
struct TQVReportSchemaObject;

// The report host: a connection of its own to the data filler's database
// (read-only), the report tables, the dictionary tables the user may see,
// the keys its reports are limited to, and the run of one report. Never
// shown; made per use.
class TfrmQVReports
{
  Q_DECLARE_TR_FUNCTIONS(TfrmQVReports)

public:
  struct TFolder
  {
    int Key = -1;
    QString Name;
    int ParentKey = -1;
  };
  struct TItem
  {
    int Key = -1;
    int FolderKey = -1;
    QString Name;
    double Modified = 0;
  };
  struct TDictTable
  {
    QString Name, Alias;
  };
  struct TDictField
  {
    QString Table, Field, Alias, DataType;
    bool Selectable = true, Sortable = true;
  };
  // A report laid out and ready to show, print or save.
  struct TRun
  {
    TQVReportTemplate Template;
    std::unique_ptr<TQVReportLayout> Layout;
  };

  static constexpr int ItemTypeReport = 1;

  explicit TfrmQVReports(TQVDBDataFiller *aDataFiller);
  ~TfrmQVReports();
  TfrmQVReports(const TfrmQVReports &) = delete;
  TfrmQVReports &operator=(const TfrmQVReports &) = delete;

  // Connects, makes the connection read-only and reads which property
  // views the user may read; false with the reason (the host then does
  // nothing else).
  bool Setup(QString &aError);
  // Keeps the keys (whole numbers only); false with the reason.
  bool SetKeyList(const QString &aKeys, TKLMode aMode, QString &aError);
  const QStringList &KeyList() const { return fKeyList; }
  TKLMode KeyListMode() const { return fKeyListMode; }

  // The user may print; otherwise false with the refusal naming the
  // user's directory name.
  bool CheckPrintRight(QString &aMessage);

  TQVADOConnection *DBCon() const { return fDBCon.get(); }
  TQVDBDataFiller *DataFiller() const { return fDataFiller; }
  const QSet<int> &ReadablePropKeys() const { return fReadablePropKeys; }

  // The explorer's folders and items.
  bool Folders(QList<TFolder> &aFolders, QString &aError);
  bool Items(int aFolderKey, QList<TItem> &aItems, QString &aError);
  bool AddFolder(const QString &aName, int aParentKey, QString &aError);
  bool RenameFolder(int aKey, const QString &aName, QString &aError);
  // Only an empty folder is deleted.
  bool DeleteFolder(int aKey, QString &aError);
  // The new item's key, or -1.
  int AddItem(int aFolderKey, const QString &aName, const TQVReportTemplate &aTemplate, QString &aError);
  bool RenameItem(int aKey, const QString &aName, QString &aError);
  bool DeleteItem(int aKey, QString &aError);
  bool LoadTemplate(int aItemKey, TQVReportTemplate &aTemplate, QString &aError);
  bool SaveTemplate(int aItemKey, const TQVReportTemplate &aTemplate, QString &aError);

  // The dictionary: tables the user may see, their fields, the joins.
  bool DictionaryTables(QList<TDictTable> &aTables, QString &aError);
  bool DictionaryFields(const QString &aTable, QList<TDictField> &aFields, QString &aError);
  bool DictionaryJoins(QList<TQVReportQueryJoin> &aJoins, QString &aError);

  // The statement as it runs: the script's replacement of the main
  // statement, the key limit and row security applied; empty with the
  // reason when refused.
  QString PrepareStatement(const QString &aSQL, bool aMainStatement, QString &aError);
  // Called on the caller's thread several times a second while a report's
  // statement runs on a thread of its own, with the seconds it has run;
  // false cancels it. (The engine hands the rows over when it has them
  // all, so their number is known only then.)
  using TReadProgress = std::function<bool(int aSeconds)>;
  // Reads the rows of a report statement through PrepareStatement.
  bool OpenReportSQL(const QString &aSQL, bool aMainStatement, TQVReportData &aData, QString &aError,
                     const TReadProgress &aRead = {});
  // Stops the running report statement at once; callable from any thread.
  void CancelStatement() { fCancelAsked = true; }
  bool StatementRunning() const { return fStatementRunning; }

  // Runs the script, reads the rows and lays the report out; nullptr with
  // the reason when it failed or was cancelled.
  std::unique_ptr<TRun> RunReport(const TQVReportTemplate &aTemplate, IQVReportPrompts *aPrompts, QString &aError,
                                  const TQVReportLayout::TProgress &aProgress = {},
                                  const TReadProgress &aRead = {});

  // A script's command, on a connection of its own that lets it change
  // only what the user may change; a refused one shows why and changes
  // nothing. The reason of the last refusal or failure is kept.
  bool DoCmd(const QString &aSQL);
  const QString &LastCommandError() const { return fLastCommandError; }

  // The time a report's statement may run, in seconds; before Setup, in
  // place of the "Report Statement Timeout" setting.
  void SetStatementTimeLimit(int aSeconds) { fStatementTimeLimit = aSeconds; }

  void SetScriptTimeLimitMs(int aValue) { fScriptTimeLimitMs = aValue; }

  static QString NoPrintRightText(const QString &aDN);
  static QString CancelledText();
  static QString TimedOutText(int aSeconds);
  static QString ConnectFailedText(const QString &aError);
  // Why MariaDB takes no script command from a user whose reads are limited.
  static QString LimitedCommandText();

private:
  bool confineSQLite(QString &aError);
  // On SQLite: the views of aCon's temp schema that shadow every table
  // whose rows its user may read only in part (the names aRules gets), and
  // the database's views made again over them.
  bool securedViews(TQVADOConnection *aCon, const QList<TQVReportSchemaObject> &aObjects,
                    TQVSQLiteConfinement &aRules, const QString &aSecret, QString &aError);
  // On SQLite: what a command changes through those views, collected by
  // their triggers (which refuse a row its user may not add or change) and
  // written to the tables when the command has run.
  struct TCommandQueue
  {
    QString Table, Updates, Adds;
    QStringList Columns, Keys;
  };
  bool confineCommandWrites(TQVADOConnection *aCon, const QList<TQVReportSchemaObject> &aObjects,
                            TQVSQLiteConfinement &aRules, QString &aError);
  bool applyCommandQueues(QString &aError);
  // On the servers: the report connection logs in as the database's
  // report login, and the rows its session may see are listed.
  bool useReportLogin(TQVADOConnection *aSource, QString &aError);
  bool listSessionRows(TQVADOConnection *aSource, QString &aError);
  // Lists for aCon's session what its user may read (and, for a command
  // session, change); aPid gets the session's number.
  bool listRowsOf(TQVADOConnection *aSource, TQVADOConnection *aCon, bool aCommand, QString &aPid,
                  QString &aError);
  QStringList commandRows(TQVADOConnection *aSource, const QString &aHead, const QString &aValues,
                          const QString &aSession);
  bool makeServerCommandConnection(QString &aError);
  bool runServerCommand(const QString &aSQL, QString &aError, bool &aRefused);
  bool commandsReadEverything(QString &aError);
  void dropSessionRows();
  bool limitToKeys(const QStringList &aKeys, TKLMode aMode, QString &aError);
  bool makeCommandConnection(QString &aError);
  bool runCommand(const QString &aSQL, QString &aError);
  void logRefusal(const QString &aWhy);
  bool exec(const QString &aSQL, const QVariantList &aValues, QString &aError);

  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TQVADOConnection> fDBCon;
  TADOProviderType fProviderType;
  QStringList fKeyList;
  TKLMode fKeyListMode = klNone;
  QSet<int> fReadablePropKeys;
  QSet<int> fChangeablePropKeys;
  bool fAllPropsChangeable = true;
  bool fSecured = false;
  bool fAllPropsReadable = true;
  // The script's replacement of the running report's main statement; it
  // lives only as long as that run.
  bool fReplacementPending = false;
  QString fReplacementSQL;
  int fScriptTimeLimitMs = TQVReportScript::DefaultTimeLimitMs();
  int fStatementTimeLimit = -1;
  // On SQLite: what the engine lets report statements and commands do.
  std::unique_ptr<TQVSQLiteConfinement> fConfinement;
  std::unique_ptr<TQVADOConnection> fCmdCon;
  std::unique_ptr<TQVSQLiteConfinement> fCmdConfinement;
  QString fLastCommandError;
  QString fSecret;
  QString fCmdSecret;
  QList<TCommandQueue> fCmdQueues;
  bool fCmdRowRefused = false;
  // Whether the user reads every contact and property (-1: not asked yet),
  // and whether the last command was refused for want of that.
  int fCmdReadsAll = -1;
  bool fCmdLimited = false;
  QHash<QString, QString> fMainViews;
  QSet<QString> fMainTables;
  QString fPGSchema;
  // The server itself confines the report connection.
  bool fServerConfined = false;
  TQVADOConnection *fSessionRowsCon = nullptr;
  QString fSessionPid;
  QString fSessionColumn;
  std::atomic<bool> fCancelAsked{false};
  std::atomic<bool> fStatementRunning{false};
  // The session of the commands on the servers.
  QString fCmdSessionPid;
  bool fCmdRefused = false;
};
