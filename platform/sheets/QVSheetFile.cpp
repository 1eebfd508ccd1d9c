#include "QVSheetFile.h"

#include "QVDelimitedText.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <unzip.h>

#include <freexl.h>

#include <cmath>

namespace
{

// The serial day numbers of workbooks (the 1900 system, or 1904).
QDateTime serialToDateTime(double aSerial, bool a1904)
{
  const QDate base = a1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const double days = std::floor(aSerial);
  qint64 ms = qint64(std::llround((aSerial - days) * 86400000.0));
  QDate date = base.addDays(qint64(days));
  if (ms >= 86400000) {
    date = date.addDays(1);
    ms -= 86400000;
  }
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Whether a number format shows a date or a time: the built-in date and
// time formats, or a format code with day, month, year, hour or second
// parts outside quoted text and brackets.
bool isDateFormat(int aId, const QString &aCode)
{
  if ((aId >= 14 && aId <= 22) || (aId >= 27 && aId <= 36) || (aId >= 45 && aId <= 47) || (aId >= 50 && aId <= 58))
    return true;
  if (aCode.isEmpty())
    return false;
  bool quoted = false;
  int bracket = 0;
  for (int i = 0; i < aCode.size(); ++i) {
    const QChar c = aCode.at(i);
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      ++bracket;
    } else if (c == QLatin1Char(']')) {
      --bracket;
    } else if (bracket == 0 && QStringLiteral("dmyhsDMYHS").contains(c)) {
      return true;
    }
  }
  return false;
}

// What reading a part of a workbook gave: a part may be missing (a
// workbook without texts has no shared strings), but one whose bytes do not
// match their checksum is damaged, even where its XML still parses.
enum TZipRead { zrRead, zrMissing, zrDamaged };

TZipRead readZipEntry(QuaZip &aZip, const QString &aName, QByteArray &aData)
{
  aData.clear();
  if (!aZip.setCurrentFile(aName, QuaZip::csInsensitive))
    return zrMissing;
  QuaZipFile file(&aZip);
  if (!file.open(QIODevice::ReadOnly))
    return zrDamaged;
  aData = file.readAll();
  const bool complete = file.atEnd();
  file.close();
  return complete && file.getZipError() == UNZ_OK ? zrRead : zrDamaged;
}

// Whether an XML part reads to its end without an error.
bool wellFormed(const QByteArray &aXml)
{
  QXmlStreamReader r(aXml);
  while (!r.atEnd())
    r.readNext();
  return !r.hasError();
}

// "B12" -> column 1.
int columnOf(QStringView aRef)
{
  int column = 0;
  bool any = false;
  for (QChar c : aRef) {
    if (!c.isLetter())
      break;
    column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    any = true;
  }
  return any ? column - 1 : -1;
}

QString attribute(const QXmlStreamAttributes &aAttrs, QLatin1String aName)
{
  for (const QXmlStreamAttribute &a : aAttrs)
    if (a.name() == aName)
      return a.value().toString();
  return {};
}

} // namespace

TQVSheetFile::TQVSheetFile() = default;
TQVSheetFile::~TQVSheetFile() = default;

bool TQVSheetFile::IsWorkbookPath(const QString &aPath)
{
  const QString suffix = QFileInfo(aPath).suffix();
  return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

void TQVSheetFile::Close()
{
  fOpen = false;
  fPath.clear();
  fSheetNames.clear();
  fXlsxSheetPaths.clear();
  fFirstLine.clear();
  fFields.clear();
  fRows.clear();
  fCSVRows.clear();
}

QString TQVSheetFile::DecodeText(const QByteArray &aBytes)
{
  return TQVDelimitedText::Decode(aBytes);
}

QList<QStringList> TQVSheetFile::ParseCSV(const QString &aText)
{
  return TQVDelimitedText::Parse(aText);
}

QString TQVSheetFile::CSVLine(const QStringList &aFields)
{
  QStringList out;
  for (const QString &f : aFields) {
    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
        f.contains(QLatin1Char('\r'))) {
      QString q = f;
      q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      out << QLatin1Char('"') + q + QLatin1Char('"');
    } else {
      out << f;
    }
  }
  return out.join(QLatin1Char(','));
}

QString TQVSheetFile::CellText(const QVariant &aCell)
{
  if (aCell.isNull())
    return {};
  switch (aCell.typeId()) {
  case QMetaType::Double: {
    const double v = aCell.toDouble();
    if (v == std::floor(v) && std::fabs(v) < 1e15)
      return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
  }
  case QMetaType::QDateTime: {
    const QDateTime at = aCell.toDateTime();
    return at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate)
                                    : at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  default:
    return aCell.toString();
  }
}

bool TQVSheetFile::Open(const QString &aPath, TQVSheetKind aKind)
{
  Close();
  fKind = aKind;
  fPath = aPath;
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    fLastError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file.errorString());
    return false;
  }
  if (aKind == skCSV) {
    const QByteArray bytes = file.readAll();
    const QString text = DecodeText(bytes);
    fFirstLine = TQVDelimitedText::FirstLine(text);
    fCSVRows = ParseCSV(text);
    fSheetNames = {QFileInfo(aPath).fileName()};
    fOpen = true;
    return true;
  }
  // A workbook is told by its content: a zip (.xlsx) or a compound file.
  const QByteArray magic = file.read(8);
  file.close();
  fXlsx = magic.startsWith("PK");
  if (fXlsx) {
    if (!openXlsx())
      return false;
  } else {
    const void *handle = nullptr;
    const int rc = freexl_open_info(QFile::encodeName(aPath).constData(), &handle);
    if (rc != FREEXL_OK) {
      if (handle)
        freexl_close(handle);
      fLastError = tr("The file \"%1\" is not an Excel workbook that can be read (error %2).").arg(aPath).arg(rc);
      return false;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
      const char *name = nullptr;
      if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name)
        fSheetNames << QString::fromUtf8(name);
      else
        fSheetNames << QStringLiteral("Sheet%1").arg(i + 1);
    }
    freexl_close(handle);
  }
  fOpen = true;
  return true;
}

bool TQVSheetFile::ReadSheet(int aIndex)
{
  fFields.clear();
  fRows.clear();
  if (!fOpen) {
    fLastError = tr("No source file is open.");
    return false;
  }
  if (aIndex < 0 || aIndex >= fSheetNames.size()) {
    fLastError = tr("The sheet to import was not chosen.");
    return false;
  }
  if (fKind == skCSV) {
    QList<QVariantList> rows;
    rows.reserve(fCSVRows.size());
    for (const QStringList &record : std::as_const(fCSVRows)) {
      QVariantList row;
      row.reserve(record.size());
      for (const QString &f : record)
        row << (f.isEmpty() ? QVariant() : QVariant(f));
      rows << row;
    }
    takeTable(std::move(rows));
    return true;
  }
  return fXlsx ? readXlsx(aIndex) : readXls(aIndex);
}

void TQVSheetFile::takeTable(QList<QVariantList> &&aRows)
{
  // Rows without any value at the end are no records.
  while (!aRows.isEmpty() &&
         std::all_of(aRows.last().begin(), aRows.last().end(), [](const QVariant &v) { return v.isNull(); }))
    aRows.removeLast();
  if (aRows.isEmpty())
    return;
  for (const QVariant &cell : aRows.first())
    fFields << CellText(cell).trimmed();
  const int width = int(fFields.size());
  fRows.reserve(aRows.size() - 1);
  for (int i = 1; i < aRows.size(); ++i) {
    QVariantList &row = aRows[i];
    while (row.size() < width)
      row << QVariant();
    fRows << std::move(row);
  }
}

bool TQVSheetFile::readXls(int aIndex)
{
  const void *handle = nullptr;
  const int rc = freexl_open(QFile::encodeName(fPath).constData(), &handle);
  if (rc != FREEXL_OK || freexl_select_active_worksheet(handle, (unsigned short)aIndex) != FREEXL_OK) {
    if (handle)
      freexl_close(handle);
    fLastError = tr("The sheet \"%1\" cannot be read (error %2).").arg(fSheetNames.value(aIndex)).arg(rc);
    return false;
  }
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  freexl_worksheet_dimensions(handle, &rowCount, &columnCount);
  QList<QVariantList> rows;
  rows.reserve(rowCount);
  for (unsigned int r = 0; r < rowCount; ++r) {
    QVariantList row;
    row.reserve(columnCount);
    for (unsigned short c = 0; c < columnCount; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
        row << QVariant();
        continue;
      }
      switch (v.type) {
      case FREEXL_CELL_INT:
        row << QVariant(double(v.value.int_value));
        break;
      case FREEXL_CELL_DOUBLE:
        row << QVariant(v.value.double_value);
        break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(v.value.text_value);
        row << (text.isEmpty() ? QVariant() : QVariant(text));
        break;
      }
      case FREEXL_CELL_DATE:
        row << QVariant(QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate),
                                  QTime(0, 0)));
        break;
      case FREEXL_CELL_DATETIME:
        row << QVariant(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                              QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        break;
      case FREEXL_CELL_TIME:
        row << QVariant(QDateTime(QDate(1899, 12, 30),
                                  QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("hh:mm:ss"))));
        break;
      default:
        row << QVariant();
        break;
      }
    }
    rows << row;
  }
  freexl_close(handle);
  takeTable(std::move(rows));
  return true;
}

bool TQVSheetFile::openXlsx()
{
  QuaZip zip(fPath);
  QByteArray workbook, rels;
  if (!zip.open(QuaZip::mdUnzip) || readZipEntry(zip, QStringLiteral("xl/workbook.xml"), workbook) != zrRead) {
    fLastError = tr("The file \"%1\" is not an Excel workbook that can be read.").arg(fPath);
    return false;
  }
  if (readZipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels) == zrDamaged) {
    fLastError = tr("The workbook \"%1\" is damaged: its list of sheets cannot be read.").arg(fPath);
    return false;
  }
  QHash<QString, QString> targets;
  QXmlStreamReader r(rels);
  while (!r.atEnd())
    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship"))
      targets.insert(attribute(r.attributes(), QLatin1String("Id")), attribute(r.attributes(), QLatin1String("Target")));
  QXmlStreamReader w(workbook);
  while (!w.atEnd()) {
    w.readNext();
    if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
      QString target = targets.value(attribute(w.attributes(), QLatin1String("id")));
      if (target.startsWith(QLatin1Char('/')))
        target = target.mid(1);
      else if (!target.isEmpty())
        target = QStringLiteral("xl/") + target;
      fSheetNames << attribute(w.attributes(), QLatin1String("name"));
      fXlsxSheetPaths << target;
    }
  }
  if (w.hasError()) {
    fLastError = tr("The workbook \"%1\" cannot be read: %2").arg(fPath, w.errorString());
    return false;
  }
  return true;
}

bool TQVSheetFile::readXlsx(int aIndex)
{
  QuaZip zip(fPath);
  QByteArray workbook, strings, styles, sheet;
  if (!zip.open(QuaZip::mdUnzip) || readZipEntry(zip, QStringLiteral("xl/workbook.xml"), workbook) != zrRead ||
      readZipEntry(zip, fXlsxSheetPaths.value(aIndex), sheet) != zrRead) {
    fLastError = tr("The sheet \"%1\" cannot be read.").arg(fSheetNames.value(aIndex));
    return false;
  }
  // The texts and the formats decide what every cell holds: damaged ones
  // refuse the sheet rather than give cells that are empty or wrong.
  for (const auto &[part, data] : {std::pair{QStringLiteral("xl/sharedStrings.xml"), &strings},
                                   std::pair{QStringLiteral("xl/styles.xml"), &styles}}) {
    const TZipRead read = readZipEntry(zip, part, *data);
    if (read == zrDamaged || (read == zrRead && !wellFormed(*data))) {
      fLastError = tr("The workbook \"%1\" is damaged: its part \"%2\" cannot be read.").arg(fPath, part);
      return false;
    }
  }
  const bool date1904 = [&] {
    QXmlStreamReader w(workbook);
    while (!w.atEnd())
      if (w.readNext() == QXmlStreamReader::StartElement && w.name() == QLatin1String("workbookPr")) {
        const QString v = attribute(w.attributes(), QLatin1String("date1904"));
        return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      }
    return false;
  }();

  QStringList shared;
  {
    QXmlStreamReader s(strings);
    QString current;
    bool inItem = false;
    int phonetic = 0;
    while (!s.atEnd()) {
      s.readNext();
      if (s.isStartElement()) {
        if (s.name() == QLatin1String("si")) {
          inItem = true;
          current.clear();
        } else if (s.name() == QLatin1String("rPh")) {
          ++phonetic;
        } else if (s.name() == QLatin1String("t") && inItem && phonetic == 0) {
          current += s.readElementText();
        }
      } else if (s.isEndElement()) {
        if (s.name() == QLatin1String("si")) {
          shared << current;
          inItem = false;
        } else if (s.name() == QLatin1String("rPh")) {
          --phonetic;
        }
      }
    }
  }

  QList<bool> dateStyles;
  {
    QHash<int, QString> codes;
    QXmlStreamReader s(styles);
    bool inCellXfs = false;
    while (!s.atEnd()) {
      s.readNext();
      if (s.isStartElement()) {
        if (s.name() == QLatin1String("numFmt"))
          codes.insert(attribute(s.attributes(), QLatin1String("numFmtId")).toInt(),
                       attribute(s.attributes(), QLatin1String("formatCode")));
        else if (s.name() == QLatin1String("cellXfs"))
          inCellXfs = true;
        else if (inCellXfs && s.name() == QLatin1String("xf")) {
          const int id = attribute(s.attributes(), QLatin1String("numFmtId")).toInt();
          dateStyles << isDateFormat(id, codes.value(id));
        }
      } else if (s.isEndElement() && s.name() == QLatin1String("cellXfs")) {
        inCellXfs = false;
      }
    }
  }

  QList<QVariantList> rows;
  QXmlStreamReader x(sheet);
  int rowIndex = -1;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement())
      continue;
    if (x.name() == QLatin1String("row")) {
      const QString r = attribute(x.attributes(), QLatin1String("r"));
      rowIndex = r.isEmpty() ? rowIndex + 1 : r.toInt() - 1;
      while (rows.size() <= rowIndex)
        rows << QVariantList();
      continue;
    }
    if (x.name() != QLatin1String("c") || rowIndex < 0)
      continue;
    const QXmlStreamAttributes attrs = x.attributes();
    const QString ref = attribute(attrs, QLatin1String("r"));
    const QString type = attribute(attrs, QLatin1String("t"));
    const int style = attribute(attrs, QLatin1String("s")).toInt();
    QVariantList &row = rows[rowIndex];
    const int column = ref.isEmpty() ? int(row.size()) : columnOf(ref);
    QString value, inlineText;
    bool hasInline = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QLatin1String("c"))
        break;
      if (x.isStartElement() && x.name() == QLatin1String("v"))
        value = x.readElementText();
      else if (x.isStartElement() && x.name() == QLatin1String("t")) {
        inlineText += x.readElementText();
        hasInline = true;
      }
    }
    QVariant cell;
    if (type == QLatin1String("s")) {
      bool ok = false;
      const int index = value.toInt(&ok);
      if (!value.isEmpty() && (!ok || index < 0 || index >= shared.size())) {
        fLastError = tr("The sheet \"%1\" is damaged: cell %2 names a text the workbook does not hold.")
                         .arg(fSheetNames.value(aIndex), ref.isEmpty() ? tr("in row %1").arg(rowIndex + 1) : ref);
        return false;
      }
      if (ok && !shared.value(index).isEmpty())
        cell = shared.at(index);
    } else if (type == QLatin1String("inlineStr") || hasInline) {
      if (!inlineText.isEmpty())
        cell = inlineText;
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
      if (!value.isEmpty())
        cell = value;
    } else if (type == QLatin1String("b")) {
      cell = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (!value.isEmpty()) {
      bool ok = false;
      const double number = value.toDouble(&ok);
      if (!ok)
        cell = value;
      else if (dateStyles.value(style))
        cell = serialToDateTime(number, date1904);
      else
        cell = number;
    }
    if (column < 0)
      continue;
    while (row.size() <= column)
      row << QVariant();
    row[column] = cell;
  }
  if (x.hasError()) {
    fLastError = tr("The sheet \"%1\" cannot be read: %2").arg(fSheetNames.value(aIndex), x.errorString());
    return false;
  }
  takeTable(std::move(rows));
  return true;
}
