#pragma once

#include "LogFile.h"

#include <QString>

// The system's named logs. Each lives in the folder "Log" under the data
// folder all programs share, fixes its group and column titles, and takes
// the fields of one entry as typed parameters. Callers make a log object
// for one entry (or one schema job), write and free it.

// The folder of the named logs, ending with "/".
QString QVLogFolder();
// The time stamp that opens an entry: the user's short date and short time.
QString QVLogTimeStamp();

// Statements that failed, with the engine's error text.
class TQVSQLLog : public TLogFile
{
public:
  TQVSQLLog();
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aSQLText, const QString &aSQLErrorMsg);

  // Records one failed statement in "SQL.vzl": the whole call pattern in
  // one call, for every place that runs SQL.
  static void Log(const QString &aSQLText, const QString &aSQLErrorMsg);
};

// Incoming e-mail that could not be filed.
class TQVEmailImportLog : public TLogFile
{
public:
  TQVEmailImportLog();
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aEmailOwner, const QString &aEmailAddress, const QString &aEmailSubject,
                     const QString &aEmailErrorMsg);
};

// Requests refused for lack of rights.
class TQVSecurityLog : public TLogFile
{
public:
  TQVSecurityLog();
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aDatabaseName, const QString &aDN, const QString &aQVTable,
                     const QString &aRequest, int aQVKey, int aExistingRights);
};

// The failed statements of one schema job; every entry carries the time
// the job's log was made.
class TQVDBLog : public TLogFile
{
public:
  explicit TQVDBLog(const QString &aLogFileName);
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aSQLText, const QString &aSQLErrorMsg);
  const QString &StartTime() const { return fStartTime; }

private:
  QString fStartTime;
};

// Messages of synchronising a detached database with its master.
class TQVRSLog : public TLogFile
{
public:
  TQVRSLog();
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aMasterDBName, const QString &aRemoteDBName, const QString &aMsgDesc,
                     const QString &aMsg);
};

// Failures of the contact importer.
class TQVImportLog : public TLogFile
{
public:
  TQVImportLog();
  using TLogFile::WriteLogEntry;
  void InitGroupTitles() override;
  void WriteLogEntry(const QString &aDatabaseName, const QString &aImportItem, const QString &aErrorMsg);
};
