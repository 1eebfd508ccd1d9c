#include "ImportTableSource.h"

#include "QVSheetFile.h"

#include <QFileInfo>

TQVTableSource::TQVTableSource() = default;
TQVTableSource::~TQVTableSource() = default;

TADOType TQVTableSource::ExcelKind(const QString &aPath)
{
  return QFileInfo(aPath).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? jtExcel2007 : jtExcel;
}

QString TQVTableSource::ReadFirstLine(const QString &aPath)
{
  QString text, error;
  if (!TQVDelimitedText::ReadText(aPath, text, error))
    return QStringLiteral(" ");
  const QString line = TQVDelimitedText::FirstLine(text);
  return line.isEmpty() ? QStringLiteral(" ") : line;
}

void TQVTableSource::Close()
{
  fPath.clear();
  fText.clear();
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
  Close();
  fKind = aKind;
  fPath = aPath;
  fLastError.clear();
  switch (aKind) {
  case jtText: {
    if (!TQVDelimitedText::ReadText(aPath, fText, fLastError))
      return false;
    const QString line = TQVDelimitedText::FirstLine(fText);
    fFirstLine = line.isEmpty() ? QStringLiteral(" ") : line;
    fTableNames = {QFileInfo(aPath).fileName()};
    return true;
  }
  case jtXML:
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
  fHasDataSet = false;
  fTable = TQVImportTable();
  fFirstLineParts.clear();
  if (fKind != jtText || fPath.isEmpty()) {
    fLastError = tr("No text file is open.");
    return false;
  }
  int unclosed = 0;
  QList<QStringList> records = TQVDelimitedText::Parse(fText, aFormat, &unclosed);
  if (unclosed > 0) {
    fLastError = tr("The file \"%1\" cannot be read: the quoted value that begins in row %2 is never closed.")
                     .arg(fPath)
                     .arg(unclosed);
    return false;
  }
  fTable.Name = fTableNames.value(0);
  // A blank first line is no record of the parse: it names one column, a
  // blank, and every record is a row.
  if (TQVDelimitedText::FirstLine(fText).isEmpty()) {
    fFirstLineParts = {QStringLiteral(" ")};
  } else if (!records.isEmpty()) {
    fFirstLineParts = records.takeFirst();
  }
  fTable.Fields = fFirstLineParts;
  for (QStringList &row : records) {
    while (row.size() < fTable.Fields.size())
      row << QString();
    fTable.Rows << std::move(row);
  }
  fHasDataSet = true;
  fCurrent = 0;
  return true;
}

bool TQVTableSource::OpenSourceTable(const QString &aTableName)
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
    fTable.Name = aTableName;
    fTable.Fields = fSheets->Fields();
    for (int r = 0; r < fSheets->RowCount(); ++r) {
      QStringList row;
      for (const QVariant &cell : fSheets->Row(r))
        row << QVImportCells::CellText(cell);
      fTable.Rows << row;
    }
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
  return fHasDataSet ? int(fTable.Rows.size()) : 0;
}

void TQVTableSource::StartFirst()
{
  fCurrent = 0;
}

void TQVTableSource::MoveNext()
{
  ++fCurrent;
}

bool TQVTableSource::GetByIndex(int aIndex, QString &aResult)
{
  aResult.clear();
  if (!fHasDataSet || fCurrent < 0 || fCurrent >= fTable.Rows.size() || aIndex < 1 ||
      aIndex > fTable.Rows.at(fCurrent).size())
    return false;
  aResult = fTable.Rows.at(fCurrent).at(aIndex - 1);
  return true;
}
