#pragma once

#include "QVDB.h"
#include "QVDBCreationSteps.h"

#include <QString>
#include <QStringList>
#include <vector>

// Creates a whole database: the base tables, the contact view, the keys
// and indexes, the single QV_UTIL row, then every upgrade step in its
// fixed order, and for a new named database the default property tabs and
// a sample company. Also checks and creates server databases, rebuilds
// the contact view, drops and re-adds every key and handles the triggers
// of detached remote copies.
class TQVDBManager : public TQVDB
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBManager)

public:
  // aLogFileName: "DBCreate.vzl", "DBUpdate.vzl" or "DBMover.DestDB.vzl";
  // aSQLOutputFile: the script of rtFile and rtBoth ("QVDBCreate.txt").
  TQVDBManager(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
               const QString &aLogFileName, const QString &aSQLOutputFile);
  ~TQVDBManager() override;

  // The database is a detached remote copy: it gets QV_REMOTE_INSTANCE
  // and the remote triggers.
  bool RemoteDB = false;

  // The texts the creation reports.
  static QString CreationErrorText();
  static QString BaseSchemaOnlyText();

  // Builds everything; an empty text on success, else the error text
  // followed by what failed first.
  QString CreateAll(bool aForeignKeys, const QString &aDBName, const QString &aMDP, bool aCreateEmpty, bool aRemote);
  // CreateAll of a local database, then for a named, non-empty database the
  // default property tabs and the sample company.
  QString CreateNewDB(bool aForeignKeys, const QString &aDBName, const QString &aMDP, bool aCreateEmpty);
  // Makes the SQLite file at aFilePath (which must not exist yet) in WAL
  // mode and, with aConnect, points the connection at it and opens it. An
  // empty text on success, else why not.
  QString CreateAccessDB(const QString &aFilePath, const QString &aEngineType, bool aConnect);

  // Define the base objects in the schema model; nothing runs until
  // ProcessModel.
  void CreateTables();
  void CreateViews();
  void CreateKeys(bool aForeign);
  void CreateIndexes();
  // The bitwise AND function of Db2.
  void CreateMisc();
  // The index the main grid's order is read from (QVGridIndex), and on
  // MySQL the generated sort column of QV_NAME it needs, when the table
  // lacks it.
  void CreateGridIndex();
  bool HasSortColumns();

  // The key of the single QV_UTIL row, or -1.
  int GetUtilKey();
  // The name text is the database name, optionally followed by a blank and
  // its time stamp. False when the row could not be written.
  bool SaveDBInfo(const QString &aNameText, const QString &aMDP);
  void SaveMDP(const QString &aMDP);

  // The remote argument of the running CreateAll, which the opportunity
  // status step takes.
  bool CreatingRemote() const { return fCreatingRemote; }

  // The steps that follow the base schema; the build's own by default.
  void SetCreationSteps(std::vector<TQVDBCreationStep> aSteps) { fCreationSteps = std::move(aSteps); }
  void SetSecurityObjectsHook(TQVDBSecurityObjectsHook aHook) { fSecurityObjects = std::move(aHook); }
  // Hands a step this manager's run type, script file, explicit provider
  // and create-empty flag.
  void PrepareStep(TQVDB &aStep, bool aWithCreateEmpty) const;
  // A step's result text, or what its error flag says went wrong.
  static QString StepOutcome(const TQVDB &aStep, const QString &aResult);

  // --- Server checks, keys and triggers -----------------------------------

  // Whether the database exists on the SQL Server or MySQL server of the
  // connection, creating it when asked.
  bool CheckSQLDB(const QString &aDatabaseName, bool aCreate);
  bool CheckMySQLDB(const QString &aDatabaseName, bool aCreate);

  static QString GenerateInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                             const QString &aFKColumn, const QString &aTargetTable,
                                             const QString &aTargetColumn, const QString &aLinkColumn);
  static QString GenerateInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                             const QString &aFKColumn);
  static QString GenerateOppInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                                const QString &aFKColumn);
  // The same triggers in SQLite's form: one for the insert, one (name
  // with the suffix) for the update.
  static QStringList GenerateSQLiteInsertUpdateTriggers(const QString &aTriggerName, const QString &aTable,
                                                        const QString &aFKColumn, bool aOpportunity);
  static QString SQLiteUpdateTriggerSuffix() { return QStringLiteral("_U"); }
  void CreateRemoteTriggers();
  void DropRemoteTriggers();

  void AddConstraints();
  void RemoveConstraints();
  void RemoveKeys(bool aForeign);
  void UpdateContactView();
  QString AlterOldDB();

  // A name from outside as a delimited identifier of the provider, its
  // closing quote character doubled.
  static QString QuotedIdentifier(TADOProviderType aProvider, const QString &aName);

private:
  bool CreateSecurityObjects(const QString &aDBName, const QString &aMDP);
  // Commits the one transaction of a SQLite file, or rolls it back after a
  // failure.
  void FinishOneGo();
  bool RunCreationSteps(bool aCreateEmpty, bool aRemote);
  bool CreateDefaultTabs();
  bool CreateDefaultPropDefs(int aPersonTabKey, int aCompanyTabKey);
  bool CreateSampleCompany();
  // Adds a definition to a saved tab and links it there; the new key or -1.
  int SavePropDef(int aTabKey, const QString &aName, int aView, int aPropType, const QString &aListItems);
  bool SaveTabPIDLink(int aTabKey, int aPropDefKey);
  bool CheckServerDB(const QString &aCatalogDatabase, const QString &aCountSQL, const QString &aDatabaseName,
                     bool aCreate);

  std::vector<TQVDBCreationStep> fCreationSteps;
  bool fGridColumnComing = false;
  bool fCreatingRemote = false;
  // A SQLite file is built in one transaction; CreateNewDB holds it open
  // over the seed rows.
  bool fOneGo = false;
  bool fHoldOneGo = false;
  TQVDBSecurityObjectsHook fSecurityObjects;
};

// Gives the data layer the sizes of the base tables' text columns for the
// provider, so that saves check texts against them before any statement
// (the same on every engine). The data module calls it for every database
// it opens.
void QVInstallSchemaColumnSizes(TADOProviderType aProvider);
