#pragma once

#include "ImportSource.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class TQVDBDataFiller;

// One history of the history export, as its attributes read.
struct TQVXmlHistory
{
  QString OwnerDBKey, GuidKey, TimeStamp, Creator, Date, MsgInfo, Type, Subject, RO, Control, Note;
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

  static TQVHistoryImportCounts ImportHistoryFromXML(TQVDBDataFiller *aFiller, const QString &aPath,
                                                     TQVImportProgress *aProgress = nullptr);
};
