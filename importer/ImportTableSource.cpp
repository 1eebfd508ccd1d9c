/*
 * Serves delimited text, dBASE folders, workbooks and Access files as one numbered set of columns
 * and rows. Open comes first and lists the tables; then ApplyTextSettings for text, or
 * OpenSourceTable for the others, prepares the rows and sets fHasDataSet, without which there are
 * no rows to give. StartFirst and MoveNext shift only fCurrent, and GetByIndex fetches the cell
 * there: from the cursor for text, from fSheets for a workbook, from fTable.Rows otherwise. The
 * two public readers wrap private ones of nearly the same name, so that running out of memory
 * becomes an ordinary refusal with LastError.
 */
#include "ImportTableSource.h"

#include "QVReaderLimits.h"
#include "QVSheetFile.h"

#include <QFileInfo>

namespace
{
// A failed batch walks back to its first row: from the mark before it,
// no more than this many records are stepped over.
constexpr int kMarkEvery = 64;
} // namespace

namespace
{
// A table that takes more memory than the program can get is refused by
// its name, as a limit refuses it, rather than ending the program.
QString outOfMemoryText(const QString &aPath)
{
  return QCoreApplication::translate("TQVTableSource",
                                     "The file \"%1\" is refused: reading it takes more memory than the program could "
                                     "get, and nothing was imported. Lower the setting \"Options\\Limits\\%2\" so "
                                     "that such a file is refused by its name.")
      .arg(aPath, QString::fromLatin1(QVReaderLimits::JobMemory.Name));
}
} // namespace

TQVTableSource::TQVTableSource() = default;
TQVTableSource::~TQVTableSource() = default;

TADOType TQVTableSource::ExcelKind(const QString &aPath)
{
  return QFileInfo(aPath).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? jtExcel2007 : jtExcel;
}

QString TQVTableSource::ReadFirstLine(const QString &aPath)
{
  TQVDelimitedCursor cursor;
  QString error;
  // A file that cannot be opened gives the same single blank as one whose first line is empty; the
  // error text is dropped.
  if (!cursor.OpenFile(aPath, error))
    return QStringLiteral(" ");
  return cursor.FirstLine().isEmpty() ? QStringLiteral(" ") : cursor.FirstLine();
}

void TQVTableSource::Close()
{
  fPath.clear();
  fCursor.reset();
  fMarks.clear();
  fTextRows = 0;
  fLoaded = -1;
  fRecord.clear();
  fFirstLine.clear();
  fFirstLineParts.clear();
  fTableNames.clear();
  fSheets.reset();
  fTable = TQVImportTable();
  fHasDataSet = false;
  fCurrent = 0;
}

bool TQVTableSource::Open(TADOType aKind, const QString &aPath)
{
  // Everything of the source before is let go first, so a failed Open leaves no tables or rows of
  // it behind.
  Close();
  fKind = aKind;
  fPath = aPath;
  fLastError.clear();
  switch (aKind) {
  case jtText: {
    fCursor = std::make_unique<TQVDelimitedCursor>();
    if (!fCursor->OpenFile(aPath, fLastError)) {
      fCursor.reset();
      return false;
    }
    const QString &line = fCursor->FirstLine();
    fFirstLine = line.isEmpty() ? QStringLiteral(" ") : line;
    fTableNames = {QFileInfo(aPath).fileName()};
    return true;
  }
  case jtXML:
    // Only the file's presence is checked here; openSourceTable has no case for this kind, so it
    // never gets a data set.
    if (!QFileInfo(aPath).isFile()) {
      fLastError = tr("The file \"%1\" cannot be opened: it does not exist.").arg(aPath);
      return false;
    }
    fFirstLine = QStringLiteral("Open XML data");
    fTableNames = {QFileInfo(aPath).fileName()};
    return true;
  case jtDBase:
    if (!QFileInfo(aPath).isDir()) {
      fLastError = tr("The folder \"%1\" cannot be opened: it does not exist.").arg(aPath);
      return false;
    }
    fTableNames = TQVDBFTable::TableNames(aPath);
    return true;
  case jtExcel:
  case jtExcel2007:
    fSheets = std::make_unique<TQVSheetFile>();
    if (!fSheets->Open(aPath, skExcel)) {
      fLastError = fSheets->LastError();
      fSheets.reset();
      return false;
    }
    fTableNames = fSheets->SheetNames();
    // Only the list shown is sorted; openSourceTable finds a sheet's index by its name in the
    // reader's own order.
    fTableNames.sort(Qt::CaseInsensitive);
    return true;
  case jtAccess:
    return TQVMDBFile::TableNames(aPath, fTableNames, fLastError);
  default:
    fLastError = tr("This kind of source is not a table.");
    return false;
  }
}

bool TQVTableSource::ApplyTextSettings(const TQVDelimitedFormat &aFormat)
{
  try {
    return applyTextSettings(aFormat);
  } catch (const std::bad_alloc &) {
    fMarks.clear();
    fHasDataSet = false;
    fLastError = outOfMemoryText(fPath);
    return false;
  }
}

bool TQVTableSource::applyTextSettings(const TQVDelimitedFormat &aFormat)
{
  fHasDataSet = false;
  fTable = TQVImportTable();
  fFirstLineParts.clear();
  fMarks.clear();
  fTextRows = 0;
  fLoaded = -1;
  fRecord.clear();
  if (fKind != jtText || fPath.isEmpty() || !fCursor) {
    fLastError = tr("No text file is open.");
    return false;
  }
  fCursor->SetFormat(aFormat);
  // A blank first line is no record of the parse: it names one column, a
  // blank, and every record is a row.
  QStringList header;
  if (fCursor->FirstLine().isEmpty())
    header = {QStringLiteral(" ")};
  else
    fCursor->Next(header);
  // One pass counts the rows and marks where every so many begin; the
  // fields are built only as the run reads them.
  int rows = 0;
  for (;;) {
    // The place is taken before Skip moves on, as a mark must point at the row's beginning. Rows
    // 0, 64, 128 and so on get one, so 130 rows leave 3 marks.
    const TQVDelimitedPlace place = fCursor->Place();
    if (!fCursor->Skip())
      break;
    if (rows % kMarkEvery == 0)
      fMarks << place;
    ++rows;
  }
  // The end of the loop alone does not say that the text was read well; the cursor's error and an
  // unclosed quote are asked for before fHasDataSet is set.
  if (!fCursor->ReadError().isEmpty() || fCursor->UnclosedRow() > 0) {
    fLastError = !fCursor->ReadError().isEmpty()
                     ? fCursor->ReadError()
                     : tr("The file \"%1\" cannot be read: the quoted value that begins in row %2 is never closed.")
                           .arg(fPath)
                           .arg(fCursor->UnclosedRow());
    fMarks.clear();
    return false;
  }
  fTable.Name = fTableNames.value(0);
  fFirstLineParts = header;
  fTable.Fields = header;
  fTextRows = rows;
  fHasDataSet = true;
  fCurrent = 0;
  return true;
}

bool TQVTableSource::loadTextRow(int aRow)
{
  // GetByIndex asks for the row again with each cell, so the record stays in fRecord until another
  // row is wanted.
  if (aRow == fLoaded)
    return true;
  if (!fCursor || aRow < 0 || aRow >= fTextRows)
    return false;
  bool read = false;
  // The cursor stands just behind the record loaded last, so the following row needs no Seek.
  // After the counting pass fLoaded is -1, which sends the first row through the marks.
  if (fLoaded >= 0 && aRow == fLoaded + 1) {
    read = fCursor->Next(fRecord);
  } else {
    // Row 130 has mark 130 / 64 = 2, where row 128 begins; rows 128 and 129 are skipped and Next
    // reads row 130.
    fCursor->Seek(fMarks.at(aRow / kMarkEvery));
    read = true;
    for (int r = aRow / kMarkEvery * kMarkEvery; read && r < aRow; ++r)
      read = fCursor->Skip();
    read = read && fCursor->Next(fRecord);
  }
  // The file changed under the run: its rows end here.
  if (!read) {
    // With fLoaded at -1 the next request seeks from a mark again instead of relying on the
    // cursor's place.
    fLoaded = -1;
    fRecord.clear();
    return false;
  }
  // A short record is filled up with empty texts, so each named column has a cell; a longer one
  // keeps its extra cells.
  while (fRecord.size() < fTable.Fields.size())
    fRecord << QString();
  fLoaded = aRow;
  return true;
}


bool TQVTableSource::OpenSourceTable(const QString &aTableName)
{
  try {
    return openSourceTable(aTableName);
  } catch (const std::bad_alloc &) {
    fTable = TQVImportTable();
    fHasDataSet = false;
    fLastError = outOfMemoryText(fPath);
    return false;
  }
}

bool TQVTableSource::openSourceTable(const QString &aTableName)
{
  fHasDataSet = false;
  fTable = TQVImportTable();
  fCurrent = 0;
  switch (fKind) {
  case jtDBase: {
    const QString path = TQVDBFTable::TablePath(fPath, aTableName);
    if (path.isEmpty()) {
      fLastError = tr("The folder \"%1\" holds no table \"%2\".").arg(fPath, aTableName);
      return false;
    }
    if (!TQVDBFTable::Read(path, fTable, fLastError))
      return false;
    break;
  }
  case jtExcel:
  case jtExcel2007: {
    const int index = fSheets ? int(fSheets->SheetNames().indexOf(aTableName)) : -1;
    if (index < 0) {
      fLastError = tr("The workbook \"%1\" holds no sheet \"%2\".").arg(fPath, aTableName);
      return false;
    }
    if (!fSheets->ReadSheet(index)) {
      fLastError = tr("The workbook \"%1\" cannot be read: %2").arg(fPath, fSheets->LastError());
      return false;
    }
    // The sheet's cells stay where the reader keeps them, by place: a
    // sheet with a far cell holds that cell, not every empty one before it.
    fTable.Name = aTableName;
    fTable.Fields = fSheets->Fields();
    break;
  }
  case jtAccess:
    if (!TQVMDBFile::Read(fPath, aTableName, fTable, fLastError))
      return false;
    break;
  default:
    fLastError = tr("This source has no tables to open.");
    return false;
  }
  fHasDataSet = true;
  return true;
}

void TQVTableSource::GetColumns(QStringList &ColNames)
{
  ColNames = fTable.Fields;
}

int TQVTableSource::GetContactNumber()
{
  if (!fHasDataSet)
    return 0;
  if (fKind == jtText)
    return fTextRows;
  return isSheet() ? fSheets->RowCount() : int(fTable.Rows.size());
}

bool TQVTableSource::isSheet() const
{
  return (fKind == jtExcel || fKind == jtExcel2007) && fSheets;
}

void TQVTableSource::StartFirst()
{
  fCurrent = 0;
}

void TQVTableSource::MoveNext()
{
  // No end is checked here: past the last row GetByIndex returns false.
  ++fCurrent;
}

bool TQVTableSource::GetByIndex(int aIndex, QString &aResult)
{
  aResult.clear();
  if (fHasDataSet && fKind == jtText) {
    // loadTextRow has to run before the size is compared, since it is what fills fRecord. aIndex
    // counts from 1 and the list from 0.
    if (aIndex < 1 || !loadTextRow(fCurrent) || aIndex > fRecord.size())
      return false;
    aResult = fRecord.at(aIndex - 1);
    return true;
  }
  if (fHasDataSet && isSheet()) {
    // The index is held against the width of this one row, not against the number of columns.
    if (aIndex < 1 || fCurrent < 0 || fCurrent >= fSheets->RowCount() ||
        aIndex > fSheets->Width(fCurrent))
      return false;
    aResult = QVImportCells::CellText(fSheets->Cell(fCurrent, aIndex - 1));
    return true;
  }
  if (!fHasDataSet || fCurrent < 0 || fCurrent >= fTable.Rows.size() || aIndex < 1 ||
      aIndex > fTable.Rows.at(fCurrent).size())
    return false;
  aResult = fTable.Rows.at(fCurrent).at(aIndex - 1);
  return true;
}
