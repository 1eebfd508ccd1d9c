#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TQVDelimitedCursor;

// What a source file is read as: a comma-separated text file or a
// workbook (.xls or .xlsx, told apart by the file's content).
enum TQVSheetKind { skCSV = 0, skExcel = 1 };

// One table of a spreadsheet or CSV file, read whole: the first row names
// the columns, every later row is a record. A cell is a QString (text),
// a double (number), a QDateTime (a date or time, by the workbook's cell
// format) or null (empty). CSV cells are always text. Only the cells that
// hold a value are kept, by their place: a sheet with a cell far down and
// far right costs those cells, not the rectangle up to them.
class TQVSheetFile
{
  Q_DECLARE_TR_FUNCTIONS(TQVSheetFile)

public:
  TQVSheetFile();
  ~TQVSheetFile();
  TQVSheetFile(const TQVSheetFile &) = delete;
  TQVSheetFile &operator=(const TQVSheetFile &) = delete;

  // True for a name ending in ".xls" or ".xlsx", letter case aside.
  static bool IsWorkbookPath(const QString &aPath);

  // Opens the file at that path (nothing else is looked up or run). A CSV
  // file is checked and its first line read (its records are read with the
  // sheet, a record at a time); a workbook gives its sheet names. False with the
  // reason in LastError().
  bool Open(const QString &aPath, TQVSheetKind aKind);
  void Close();
  bool IsOpen() const { return fOpen; }
  TQVSheetKind Kind() const { return fKind; }

  // The sheets of a workbook; a CSV file has one, named after the file.
  const QStringList &SheetNames() const { return fSheetNames; }
  // Reads one sheet (a CSV file: 0). False with the reason in LastError().
  bool ReadSheet(int aIndex);
  // The first line of a CSV file as it stands (empty for a workbook).
  const QString &FirstLine() const { return fFirstLine; }

  // The column names of the sheet read, and its records.
  const QStringList &Fields() const { return fFields; }
  int RowCount() const { return fRowCount; }
  // One cell of a record (row and column from 0); null when it is empty.
  QVariant Cell(int aRow, int aColumn) const;
  // A record's cells, as wide as the field list (or its last cell).
  QVariantList Row(int aIndex) const;
  // How many cells Row gives.
  int Width(int aIndex) const;
  // A cell as text: numbers without group marks in the C form, dates as
  // "yyyy-MM-dd" (with " hh:mm:ss" when they have a time).
  static QString CellText(const QVariant &aCell);

  const QString &LastError() const { return fLastError; }

  // The CSV reader itself: fields of RFC 4180 records (quotes doubled,
  // line breaks inside quotes), CR LF, LF or CR between records; a blank
  // last line is no record. The bytes are UTF-8 (with or without a
  // byte-order mark) where they read as UTF-8, else Windows-1252; a UTF-16
  // byte-order mark selects UTF-16. Both go through TQVDelimitedText.
  static QString DecodeText(const QByteArray &aBytes);
  static QList<QStringList> ParseCSV(const QString &aText);
  // One record in RFC 4180 form: a field with a comma, quote or line break
  // is quoted, quotes doubled.
  static QString CSVLine(const QStringList &aFields);

private:
  bool readXls(int aIndex);
  bool checkXlsSizes();
  bool readXlsx(int aIndex);
  bool openXlsx();

public:
  // A cell of a record that holds a value, and the record's cells in the
  // order of their columns.
  struct TCell
  {
    int Column = 0;
    QVariant Value;
  };
  struct TRow
  {
    int Row = 0; // the record, from 0
    std::vector<TCell> Cells;
  };

private:
  const TRow *findRow(int aIndex) const;

  bool fOpen = false;
  TQVSheetKind fKind = skCSV;
  bool fXlsx = false;
  QString fPath;
  QStringList fSheetNames;
  QStringList fXlsxSheetPaths;
  QString fFirstLine;
  QStringList fFields;
  // The records that hold a value, in order.
  std::vector<TRow> fRows;
  int fRowCount = 0;
  std::unique_ptr<TQVDelimitedCursor> fCSV;
  QString fLastError;
};
