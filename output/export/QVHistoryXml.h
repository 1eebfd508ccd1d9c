#pragma once

#include "QVDateTime.h"
#include "QVExportRun.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;
class TQVHistory;
class QXmlStreamWriter;

// The history file that carries the histories and notes of chosen
// contacts to another database, where the importer reads it back. The
// form is fixed by that reader: root "Quorvane" with its author and
// version marks, "Data", one "NODE-i" per contact key, one "HList-j" per
// history with its attributes and the note as CDATA.
class TQVHistoryXmlWriter
{
  Q_DECLARE_TR_FUNCTIONS(TQVHistoryXmlWriter)

public:
  explicit TQVHistoryXmlWriter(TQVDBDataFiller &aFiller);

  // Histories dated inside the range of every contact of the list.
  TQVExportResult Run(const QStringList &aNAKeys, TDateTime aFrom, TDateTime aTo, const QString &aPath,
                      IQVExportProgress *aProgress);

  // The history types the importer keeps; others travel as notes (3).
  static int ExportedType(int aStoredType);
  // Text without the characters XML 1.0 cannot hold, a vertical tab read
  // as a line break; aDropped counts what was left out.
  static QString XmlSafe(const QString &aText, int *aDropped = nullptr);
  // A moment as "yyyy-MM-ddTHH:mm:ss" (and ".zzz" when it has them),
  // the same on every desktop.
  static QString PlainDateTimeText(TDateTime aValue);
  // The number of characters left out of the entry.
  static int WriteHistory(QXmlStreamWriter &aXml, const TQVHistory &aHistory, int aPosition);

private:
  TQVDBDataFiller &fFiller;
};
