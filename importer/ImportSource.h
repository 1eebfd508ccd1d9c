#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class TQVPersonData;
class TQVCompanyData;

// The kind of the opened source.
enum TADOType
{
  jtText = 0,
  jtDBase = 1,
  jtAccess = 2,
  jtExcel = 3,
  ACTDB = 4,
  OutLookDB = 5,
  GoldMineDB = 6,
  jtXML = 7,
  jtExcel2007 = 8,
};

// What every source of the importer offers the run: named columns and rows
// of text cells, read one row at a time, and the current row's history.
// Tables (text, dBASE, Excel, Access) and the readers of other programs'
// databases all answer the same way, so the run treats them alike.
class TQVRowSource
{
public:
  virtual ~TQVRowSource() = default;

  // The column names, in column order (the list is emptied first).
  virtual void GetColumns(QStringList &ColNames) = 0;
  // The number of rows; 0 when the source cannot be read.
  virtual int GetContactNumber() = 0;
  virtual void StartFirst() = 0;
  virtual void MoveNext() = 0;
  // The text of column aIndex (from 1, in the order of GetColumns) of the
  // current row; false and an empty text when there is none.
  virtual bool GetByIndex(int aIndex, QString &aResult) = 0;
  // Adds the current row's history to the person being built; sources
  // without history add nothing.
  virtual void Histories(TQVPersonData *PersonTCD) { (void)PersonTCD; }

  // Why the source last failed to open or read, naming the file.
  const QString &LastError() const { return fLastError; }
  // The display name the histories are made by (the run's creator).
  const QString &CreatorName() const { return fCreatorName; }
  void SetCreatorName(const QString &aValue) { fCreatorName = aValue; }

protected:
  QString fLastError;
  QString fCreatorName;
};

// Where a source hands the contacts it makes besides the row's own (the
// additional contacts of a GoldMine account): the importer's duplicate
// handler, so they meet the same collision rules and group as the row.
class TQVImportContactSink
{
public:
  virtual ~TQVImportContactSink() = default;
  virtual void ImportContact(TQVPersonData *aPersonData, TQVCompanyData *aCompanyData,
                             const QString &aGroupName) = 0;
};

// What shows a long read (the contact list of a mail store) and lets the
// user stop it; the wizard installs its progress form.
class TQVImportProgress
{
public:
  virtual ~TQVImportProgress() = default;
  virtual void Start(int aMaximum) = 0;
  virtual void Step(int aPosition, const QString &aLabel) = 0;
  // Also lets pending window messages run.
  virtual bool Cancelled() = 0;
  virtual void Finish() = 0;
};

// Cells as the providers gave them to the run: numbers and dates in the
// user's regional format (no ".0" on whole numbers, no group marks),
// midnight as the date alone.
namespace QVImportCells {
QString NumberText(double aValue);
QString DateTimeText(const QDateTime &aValue);
QString CellText(const QVariant &aCell);
// A regional date text (or "yyyy-MM-dd") back as a moment; false when none.
bool ReadDate(const QString &aText, QDateTime &aValue);
// A history's date from a cell: the date it holds, else now.
double DateOrNow(const QString &aText);
// A history's subject from a longer text: its first 250 characters.
QString Subject250(const QString &aText);
} // namespace QVImportCells
