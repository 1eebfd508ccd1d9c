/*
 * Gives each kind of event its own log on top of TLogFile, with a fixed group and fixed columns.
 * Each constructor passes the file path to the base and then calls InitGroupTitles, so the column
 * titles are in place before the first entry. The WriteLogEntry overloads put their arguments in
 * title order and pass them to the base, which cleans, locks and saves. The first column is the
 * time of writing, except in TQVDBLog, where it is the time the object was created.
 */
#include "QVLogs.h"

#include <QDate>
#include <QLocale>
#include <QStandardPaths>
#include <QTime>

namespace {
// These texts become part of the section names in the files. Changing one starts new sections and
// leaves earlier entries under the old name.
const QString kSQLGroup = QStringLiteral("SQL");
const QString kEmailImportGroup = QStringLiteral("EmailImport");
const QString kSecurityGroup = QStringLiteral("Security");
const QString kDBGroup = QStringLiteral("DBProcess");
const QString kRSGroup = QStringLiteral("RS");
const QString kImportGroup = QStringLiteral("Import");

QString logPath(const char *aFileName)
{
  return QVLogFolder() + QLatin1String(aFileName);
}
} // namespace

QString QVLogFolder()
{
  // The location depends on the application and organization names set in Qt, so set those before
  // the first log is opened. The closing "/" matters, as callers append file names directly.
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Log/");
}

QString QVLogTimeStamp()
{
  // Local time in the user's own short format, so the order of day and month varies between
  // machines. It is text for reading, not for sorting or parsing.
  const QLocale l = QLocale::system();
  return l.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ') +
         l.toString(QTime::currentTime(), QLocale::ShortFormat);
}

// ---------------------------------------------------------------------------

TQVSQLLog::TQVSQLLog() : TLogFile(logPath("SQL.vzl"))
{
  // Called here and not in TLogFile's constructor, because the function is pure virtual there and
  // a virtual call during construction doesn't reach a derived class.
  InitGroupTitles();
}

void TQVSQLLog::InitGroupTitles()
{
  // The titles must stay in the order in which WriteLogEntry lists its fields, since the two are
  // matched by position alone. A file that already has titles keeps them, so a change here shows
  // only in logs without any.
  InitTitles(kSQLGroup, {QStringLiteral("Date/Time"), QStringLiteral("SQL Statement"),
                         QStringLiteral("SQL Error Message")});
}

void TQVSQLLog::WriteLogEntry(const QString &aSQLText, const QString &aSQLErrorMsg)
{
  // A statement of several lines is stored as one, because the base turns its line breaks into
  // blanks.
  TLogFile::WriteLogEntry(kSQLGroup, {QVLogTimeStamp(), aSQLText, aSQLErrorMsg});
}

void TQVSQLLog::Log(const QString &aSQLText, const QString &aSQLErrorMsg)
{
  // Opens a log of its own for this one entry, so every call goes through the title check and a
  // locked reload and save. For many entries in a row, one kept object avoids the repeated
  // opening.
  TQVSQLLog log;
  log.WriteLogEntry(aSQLText, aSQLErrorMsg);
}

// ---------------------------------------------------------------------------

TQVEmailImportLog::TQVEmailImportLog() : TLogFile(logPath("EmailImport.vzl"))
{
  InitGroupTitles();
}

void TQVEmailImportLog::InitGroupTitles()
{
  InitTitles(kEmailImportGroup,
             {QStringLiteral("Date/Time"), QStringLiteral("Email Owner"), QStringLiteral("Email Address"),
              QStringLiteral("Email Subject"), QStringLiteral("Error Message")});
}

void TQVEmailImportLog::WriteLogEntry(const QString &aEmailOwner, const QString &aEmailAddress,
                                      const QString &aEmailSubject, const QString &aEmailErrorMsg)
{
  TLogFile::WriteLogEntry(kEmailImportGroup,
                          {QVLogTimeStamp(), aEmailOwner, aEmailAddress, aEmailSubject, aEmailErrorMsg});
}

// ---------------------------------------------------------------------------

TQVSecurityLog::TQVSecurityLog() : TLogFile(logPath("Security.vzl"))
{
  InitGroupTitles();
}

void TQVSecurityLog::InitGroupTitles()
{
  InitTitles(kSecurityGroup,
             {QStringLiteral("Date/Time"), QStringLiteral("Database Name"), QStringLiteral("Distinguished Name"),
              QStringLiteral("QV Item"), QStringLiteral("QV Table"), QStringLiteral("Requested"),
              QStringLiteral("Existing Rights")});
}

void TQVSecurityLog::WriteLogEntry(const QString &aDatabaseName, const QString &aDN, const QString &aQVTable,
                                   const QString &aRequest, int aQVKey, int aExistingRights)
{
  // The field order differs from the parameter order: the key goes before the table name, to stand
  // under "QV Item" and "QV Table". Both numbers are stored as decimal text.
  TLogFile::WriteLogEntry(kSecurityGroup, {QVLogTimeStamp(), aDatabaseName, aDN, QString::number(aQVKey),
                                           aQVTable, aRequest, QString::number(aExistingRights)});
}

// ---------------------------------------------------------------------------

TQVDBLog::TQVDBLog(const QString &aLogFileName) : TLogFile(aLogFileName), fStartTime(QVLogTimeStamp())
{
  InitGroupTitles();
}

void TQVDBLog::InitGroupTitles()
{
  InitTitles(kDBGroup, {QStringLiteral("Process Started"), QStringLiteral("SQL Statement"),
                        QStringLiteral("SQL Error Message")});
}

void TQVDBLog::WriteLogEntry(const QString &aSQLText, const QString &aSQLErrorMsg)
{
  // Every entry written through one object carries the same first column, which ties together the
  // statements of one process.
  TLogFile::WriteLogEntry(kDBGroup, {fStartTime, aSQLText, aSQLErrorMsg});
}

// ---------------------------------------------------------------------------

TQVRSLog::TQVRSLog() : TLogFile(logPath("RS.vzl"))
{
  InitGroupTitles();
}

void TQVRSLog::InitGroupTitles()
{
  InitTitles(kRSGroup, {QStringLiteral("Date/Time"), QStringLiteral("Master Database Name"),
                        QStringLiteral("Remote Database Name"), QStringLiteral("Message Description"),
                        QStringLiteral("Message")});
}

void TQVRSLog::WriteLogEntry(const QString &aMasterDBName, const QString &aRemoteDBName, const QString &aMsgDesc,
                             const QString &aMsg)
{
  // The description comes before the message itself, matching the last two titles.
  TLogFile::WriteLogEntry(kRSGroup, {QVLogTimeStamp(), aMasterDBName, aRemoteDBName, aMsgDesc, aMsg});
}

// ---------------------------------------------------------------------------

TQVImportLog::TQVImportLog() : TLogFile(logPath("Import.vzl"))
{
  InitGroupTitles();
}

void TQVImportLog::InitGroupTitles()
{
  InitTitles(kImportGroup, {QStringLiteral("Date/Time"), QStringLiteral("Database Name"),
                            QStringLiteral("Import Item"), QStringLiteral("Error Message")});
}

void TQVImportLog::WriteLogEntry(const QString &aDatabaseName, const QString &aImportItem,
                                 const QString &aErrorMsg)
{
  // The time is taken anew for each entry, so the items of one long import show when each was
  // logged.
  TLogFile::WriteLogEntry(kImportGroup, {QVLogTimeStamp(), aDatabaseName, aImportItem, aErrorMsg});
}
