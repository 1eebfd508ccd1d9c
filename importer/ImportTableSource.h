#pragma once

#include "ImportSource.h"
#include "QVDelimitedText.h"
#include "QVImportTable.h"

#include <QCoreApplication>
#include <memory>

class TQVSheetFile;

// A table source: a delimited text file, a folder of dBASE tables, an
// Excel workbook (.xls or .xlsx) or an Access database. The chosen table is
// read whole when it is opened, so a damaged file is refused, naming the
// file and the row, before the run saves anything. A text file is read
// through once then and walked again a record at a time as the run asks
// for its rows, so its rows are never all held at once.
class TQVTableSource : public TQVRowSource
{
  Q_DECLARE_TR_FUNCTIONS(TQVTableSource)

public:
  TQVTableSource();
  ~TQVTableSource() override;

  // "Excel" opens as jtExcel2007 when the extension is "XLSX" in any case.
  static TADOType ExcelKind(const QString &aPath);
  // The first line of a text file; an empty first line reads as one blank.
  static QString ReadFirstLine(const QString &aPath);

  // Opens the file (text, Excel, Access, history XML) or the folder
  // (dBASE) of a source of the given kind and lists its tables. A text
  // file is read at once (a file that cannot be decoded is refused); its
  // rows come with ApplyTextSettings. False with LastError.
  bool Open(TADOType aKind, const QString &aPath);
  void Close();
  TADOType Kind() const { return fKind; }
  const QString &Path() const { return fPath; }
  // The tables of the source, sorted (a text or XML file: its file name).
  const QStringList &TableNames() const { return fTableNames; }
  // The first line of an open text file as it stands (one blank when
  // empty).
  const QString &FirstLine() const { return fFirstLine; }

  // Splits the open text file with the chosen delimiter and qualifier: the
  // first line gives the column names and every later line a row, from the
  // one parse; a value whose quote is never closed refuses the file. The
  // rows are counted and every so many marked, not kept.
  bool ApplyTextSettings(const TQVDelimitedFormat &aFormat);
  // The parts of the text file's first line, for importing it as a row.
  const QStringList &FirstLineParts() const { return fFirstLineParts; }

  // Reads one table of a dBASE folder, workbook or Access file whole. A
  // table (or, above, a text file) that takes more memory than there is
  // is refused by the file's name and the setting to lower.
  bool OpenSourceTable(const QString &aTableName);
  // Whether a table has been read (text: the settings applied).
  bool HasDataSet() const { return fHasDataSet; }
  // The table read (a text file or a sheet: its name and columns; its rows
  // come through the cursor or the sheet).
  const TQVImportTable &Table() const { return fTable; }

  void GetColumns(QStringList &ColNames) override;
  int GetContactNumber() override;
  void StartFirst() override;
  void MoveNext() override;
  bool GetByIndex(int aIndex, QString &aResult) override;

private:
  // Brings text row aRow (from 0) into fRecord: the next record when it
  // follows the one there, else from the nearest mark before it.
  bool loadTextRow(int aRow);
  bool applyTextSettings(const TQVDelimitedFormat &aFormat);
  bool openSourceTable(const QString &aTableName);
  // A workbook's sheet, whose cells the reader keeps by place.
  bool isSheet() const;

  TADOType fKind = jtText;
  QString fPath;
  std::unique_ptr<TQVDelimitedCursor> fCursor;
  // Where every kMarkEvery-th row of the text begins.
  QList<TQVDelimitedPlace> fMarks;
  int fTextRows = 0;
  int fLoaded = -1;
  QStringList fRecord;
  QString fFirstLine;
  QStringList fFirstLineParts;
  QStringList fTableNames;
  std::unique_ptr<TQVSheetFile> fSheets;
  TQVImportTable fTable;
  bool fHasDataSet = false;
  int fCurrent = 0;
};
