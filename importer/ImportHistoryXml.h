#pragma once

#include "ImportSource.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;

// One history of the history export, as its attributes read.
struct TQVXmlHistory
{
  QString OwnerDBKey, GuidKey, TimeStamp, Creator, Date, MsgInfo, Type, Subject, RO, Control, Note;
  // The same moments in the desktop-free form; empty in files of writers
  // that leave it out.
  QString DateISO, TimeStampISO;
  int Line = 0;
};

// What a history import did, by outcome.
struct TQVHistoryImportCounts
{
  bool Read = false;  // the file was read and checked
  QString Error;      // why nothing was written
  int Added = 0;      // new rows
  int Present = 0;    // already in the database
  int Missing = 0;    // no such contact here
  int Refused = 0;    // not the user's to change, or a key that is no number
  int Failed = 0;     // a date that does not read, or a failed save
  QStringList FailedEntries; // each entry refused for its date, with the reason
  QString Summary() const;
};

// Loads the history export of the main program into a database that holds
// the same contacts under the same keys. The file is read and checked whole
// first: a damaged file writes nothing and names its line.
class TQVHistoryXmlImport
{
  Q_DECLARE_TR_FUNCTIONS(TQVHistoryXmlImport)

public:
  // The histories grouped by the contact element they stand in.
  static bool ReadFile(const QString &aPath, QList<QList<TQVXmlHistory>> &aContacts, QString &aError);

  // A moment of the file: the plain form when the entry has one, else the
  // desktop form, read in the day-month, month-day and year-first orders
  // (and the importing desktop's own): it is taken only when every reading
  // gives the same moment. False with the reason in aWhy.
  static bool ReadMoment(const QString &aPlain, const QString &aDesktop, TDateTime &aValue, QString &aWhy);

  static TQVHistoryImportCounts ImportHistoryFromXML(TQVDBDataFiller *aFiller, const QString &aPath,
                                                     TQVImportProgress *aProgress = nullptr);
};
