#pragma once

#include "QVDBAccess.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

class TQVDBDataFiller;
class TQVDBLog;

// Where the statements of a schema job go.
enum TQVDBCreateRunType : int {
  rtDB = 0,   // run on the database
  rtFile = 1, // append to the script file only
  rtBoth = 2, // run, then append
};

// The progress bar a calling window lends a schema job. The job never
// owns it; without one the job runs silently.
class TQVDBProgressBar
{
public:
  virtual ~TQVDBProgressBar();
  virtual int Max() const = 0;
  virtual void SetMax(int aValue) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int aValue) = 0;
};

// The label a calling window lends a schema job for the current task.
class TQVDBTaskLabel
{
public:
  virtual ~TQVDBTaskLabel();
  virtual void SetText(const QString &aText) = 0;
};

// The shared progress window that row-by-row work reports a percentage
// to. The program installs the window's adapter; without one nothing is
// shown.
class TQVDBProgressScreen
{
public:
  virtual ~TQVDBProgressScreen();
  virtual void Show(const QString &aCaption) = 0;
  virtual void SetTask(const QString &aText) = 0;
  virtual void SetPercent(int aPercent) = 0;
  virtual void Close() = 0;
};
TQVDBProgressScreen *QVDBProgressScreen();
void QVSetDBProgressScreen(TQVDBProgressScreen *aScreen);

// The base of every schema job: the creation of a database, each upgrade
// step and the database mover. A job runs on a connection it does not
// own, defines tables, views, keys and indexes into a schema model of its
// own and runs them; every statement goes to the database, to the script
// file or to both as the run type says. A failing statement never raises:
// it is written to the job's log and sets the error flag, and the caller
// turns the flag into a message.
class TQVDB
{
  Q_DECLARE_TR_FUNCTIONS(TQVDB)

public:
  // aLogFileName is the bare name of the job's log in the log folder.
  TQVDB(TQVADOConnection *aADOCon, const QString &aLogFileName);
  virtual ~TQVDB();
  TQVDB(const TQVDB &) = delete;
  TQVDB &operator=(const TQVDB &) = delete;

  // The explicit provider, or the connection's when none was set.
  TADOProviderType ProviderType() const;
  void SetProviderType(TADOProviderType aValue);
  // The explicit provider only (ptUnknownProvider when none was set).
  TADOProviderType ExplicitProviderType() const { return fProviderType; }

  TQVDBCreateRunType RunType() const { return fRunType; }
  void SetRunType(TQVDBCreateRunType aValue) { fRunType = aValue; }
  // The script file of rtFile and rtBoth. A bare name lies in the user's
  // data folder, never in the process's current folder.
  const QString &SQLOutputFile() const { return fSQLOutputFile; }
  void SetSQLOutputFile(const QString &aValue) { fSQLOutputFile = aValue; }
  QString SQLOutputPath() const;

  bool ErrorFlag() const { return fErrorFlag; }
  void SetErrorFlag(bool aValue) { fErrorFlag = aValue; }
  // The first failure of the job: statement and engine message, for the
  // caller's report.
  const QString &FirstError() const { return fFirstError; }
  bool NewDB() const { return fNewDB; }
  void SetNewDB(bool aValue) { fNewDB = aValue; }
  bool CreateEmpty() const { return fCreateEmpty; }
  void SetCreateEmpty(bool aValue) { fCreateEmpty = aValue; }
  bool UseProgressBarScreen() const { return fUseProgressBarScreen; }
  void SetUseProgressBarScreen(bool aValue) { fUseProgressBarScreen = aValue; }

  TQVADOConnection *ADOCon() const { return fADOCon; }
  TQVDBDataFiller *DataFiller() const { return fDataFiller.get(); }
  TQVDBLog *DBLog() const { return fDBLog.get(); }
  const QString &LogFileName() const { return fLogFileName; }
  void SetLogFileName(const QString &aValue) { fLogFileName = aValue; }
  TDB *DB() const { return fDB.get(); }

  TQVDBProgressBar *ProgressBar() const { return fProgressBar; }
  void SetProgressBar(TQVDBProgressBar *aValue) { fProgressBar = aValue; }
  TQVDBTaskLabel *TaskLabel() const { return fTaskLabel; }
  void SetTaskLabel(TQVDBTaskLabel *aValue) { fTaskLabel = aValue; }

  void SetProgressMax(int aMax);
  // Shows the task on the label, steps the bar and lets the window repaint.
  void SetTask(const QString &aText);
  void StepProgress();
  // Reports row-by-row work on the shared progress window when the job was
  // asked to.
  void ShowProgressPercent(int aDone, int aTotal);

  // Runs or writes one statement as the run type says. False, with the
  // failure logged and the error flag set, when the statement failed or
  // could not be run or written.
  bool RunStatement(const QString &aStatement);
  // Runs a statement that may fail harmlessly (a view that may not exist)
  // on the connection, whatever the run type; its outcome is neither
  // logged nor flagged. Words outside literals and quoted names are
  // upper-cased.
  bool RunStatementDirect(const QString &aStatement);
  // Appends a statement and a line end to the script file, creating it.
  // False, with the failure logged and the error flag set, when it cannot.
  bool WriteScriptLine(const QString &aStatement);

  void CreateModelTables();
  void CreateModelViews();
  void CreateModelIndexes();
  void CreateModelConstraints();
  // Tables, views, constraints, then indexes.
  void ProcessModel();
  // Defines a table in the schema model from its columns written as
  // "NAME kind[ size][ N]" separated by ";": kind int, str (with its
  // size), dt, float or blob; N allows nulls, every other column is not
  // null. Columns of a table already in the model are added to it.
  TDBTable *DefineTable(const QString &aName, const QString &aColumns);
  // Empties the four lists of the schema model.
  void ClearModel();

  // The built-in history and event type rows.
  void FillTypes();

  // Probes: they never log and never set the error flag.
  bool TableExists(const QString &aTableName);
  bool FieldExists(const QString &aTableName, const QString &aFieldName);
  bool ColumnIsEmpty(const QString &aTableName, const QString &aColumnName);

  // The minimum client version of the single QV_UTIL row.
  void SetMinVersion(double aMajor, double aMinor);
  // Moves the opportunity type of each template from an older table into
  // the template itself (existing databases only).
  void MoveTemplateTypes(const QString &aTableName, const QString &aLinkField, const QString &aTypeField);

  // Writes one entry to the job's log.
  void WriteLogEntry(const QString &aStatement, const QString &aError);

  // The statement with its words upper-cased outside literals and quoted
  // names.
  static QString UpperCaseOutsideQuotes(const QString &aStatement);

protected:
  // Records a failure: error flag, log entry, first error.
  void Fail(const QString &aStatement, const QString &aError);

  bool fNewDB = false;
  std::unique_ptr<TQVDBDataFiller> fDataFiller;
  TQVDBCreateRunType fRunType = rtDB;
  TQVADOConnection *fADOCon = nullptr;
  TADOProviderType fProviderType = ptUnknownProvider;
  bool fUseProgressBarScreen = false;
  TQVDBProgressBar *fProgressBar = nullptr;
  TQVDBTaskLabel *fTaskLabel = nullptr;
  QString fLogFileName;
  std::unique_ptr<TQVDBLog> fDBLog;
  QString fSQLOutputFile;
  bool fErrorFlag = false;
  QString fFirstError;
  std::unique_ptr<TDB> fDB;
  bool fCreateEmpty = false;
};
