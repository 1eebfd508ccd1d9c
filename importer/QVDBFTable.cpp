/*
 * Reads dBASE tables whole into TQVImportTable and looks up their fields and cells. Read works
 * from the outside in: it measures the raw header against the file's length and the reader limits,
 * and only then opens the table with shapelib, picks the text codec, checks the field widths,
 * opens the memo file if a field needs it and turns each record into a row of texts. Any failure
 * ends the read with a message and false. The helpers in the unnamed namespace serve Read alone,
 * while TableNames and TablePath find the tables of a folder by their file names.
 */
#include "QVImportTable.h"

#include "ImportSource.h"
#include "QVReaderLimits.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <shapefil.h>

#include <memory>

int TQVImportTable::FieldIndex(const QString &aName) const
{
  // When two fields share a name, the first wins, so the later one can be reached only by its
  // position in Rows.
  for (int i = 0; i < Fields.size(); ++i)
    if (Fields.at(i).compare(aName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString TQVImportTable::Cell(int aRow, const QString &aField) const
{
  const int column = FieldIndex(aField);
  if (column < 0 || aRow < 0 || aRow >= Rows.size())
    return {};
  // value() rather than at(): a row shorter than the field list gives an empty text instead of an
  // access out of range.
  return Rows.at(aRow).value(column);
}

namespace
{

quint32 le32(const QByteArray &aBytes, int aAt)
{
  // Each byte goes through quint8 first because char may be signed: 0x80 would otherwise widen to
  // 0xFFFFFF80 and spoil the higher bytes. The bytes 10 27 00 00 give 10000. The caller must see
  // to it that four bytes are there from aAt.
  return quint32(quint8(aBytes.at(aAt))) | quint32(quint8(aBytes.at(aAt + 1))) << 8 |
         quint32(quint8(aBytes.at(aAt + 2))) << 16 | quint32(quint8(aBytes.at(aAt + 3))) << 24;
}

quint16 le16(const QByteArray &aBytes, int aAt)
{
  return quint16(quint8(aBytes.at(aAt)) | quint8(aBytes.at(aAt + 1)) << 8);
}

// The code page of a table: a .cpg file's text or the header's language
// driver id ("LDID/n"), as shapelib reports it.
QTextCodec *codecOf(const QString &aCodePage)
{
  QString name;
  const QString page = aCodePage.trimmed();
  if (page.startsWith(QLatin1String("LDID/"))) {
    static const QHash<int, const char *> ldids{
        {0x01, "IBM437"},       {0x02, "IBM850"},       {0x03, "windows-1252"}, {0x57, "windows-1252"},
        {0x58, "windows-1252"}, {0x59, "windows-1252"}, {0x64, "IBM852"},       {0x65, "IBM866"},
        {0x66, "IBM865"},       {0x67, "IBM861"},       {0x6A, "IBM737"},       {0x6B, "IBM857"},
        {0x26, "IBM866"},       {0x7B, "Shift_JIS"},    {0x7C, "windows-874"},  {0x7D, "windows-1255"},
        {0x7E, "windows-1256"}, {0xC8, "windows-1250"}, {0xC9, "windows-1251"}, {0xCA, "windows-1254"},
        {0xCB, "windows-1253"}, {0x4D, "GBK"},          {0x4E, "windows-949"},  {0x4F, "Big5"},
        {0x78, "Big5"},         {0x79, "windows-949"},  {0x7A, "GBK"},          {0x50, "windows-874"}};
    // mid(5) drops "LDID/" and the rest is decimal: "LDID/87" is 0x57 and gives windows-1252. An
    // id outside the table, or text that is no number, gives windows-1252 too.
    name = QString::fromLatin1(ldids.value(page.mid(5).toInt(), "windows-1252"));
  } else if (!page.isEmpty()) {
    bool number = false;
    const int n = page.toInt(&number);
    // A bare number is a code page: 1251 becomes "windows-1251", 866 becomes "IBM866". Other text
    // is tried as a codec name as it stands.
    if (number)
      name = n == 65001 ? QStringLiteral("UTF-8")
                        : (n >= 1250 && n <= 1258 ? QStringLiteral("windows-%1").arg(n) : QStringLiteral("IBM%1").arg(n));
    else
      name = page;
  }
  QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
  // No code page, or one Qt has no codec for, falls back to windows-1252 rather than failing the
  // table.
  return codec ? codec : QTextCodec::codecForName("windows-1252");
}

// The file beside aPath with the other extension, its case aside.
QString sibling(const QString &aPath, const QString &aSuffix)
{
  const QFileInfo info(aPath);
  const QDir dir = info.absoluteDir();
  // The folder is listed and compared because a file system may tell letter case apart:
  // "ORDERS.DBF" must still find "orders.dbt". completeBaseName cuts at the last dot only, so
  // "a.b.dbf" pairs with "a.b.dbt".
  for (const QString &name : dir.entryList(QDir::Files))
    if (QFileInfo(name).completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0 &&
        QFileInfo(name).suffix().compare(aSuffix, Qt::CaseInsensitive) == 0)
      return dir.filePath(name);
  return {};
}

// dBASE III memos run from their 512-byte block to the end mark (0x1A);
// dBASE IV blocks are of the size the memo file's header gives and begin
// with FF FF 08 00 and the memo's length. The dBASE IV mark is looked for
// at both sizes before the block is read as dBASE III, so a file of smaller
// blocks is not read at the wrong place. Memos are read where they lie,
// never the whole memo file, and none longer than aMax bytes.
enum TMemoRead { mrRead, mrOutside, mrTooLong };

// aText counts only when mrRead is returned; a memo found too long may leave part of its text
// there.
TMemoRead readMemo(QFile &aMemo, quint32 aBlock, qint64 aMax, QByteArray &aText)
{
  const qint64 size = aMemo.size();
  QByteArray head;
  // The block size stands in bytes 20 and 21, hence 22 bytes. A shorter file or a size of zero
  // falls back to 512.
  if (aMemo.seek(0))
    head = aMemo.read(22);
  const quint16 ivSize = head.size() >= 22 ? le16(head, 20) : 0;
  for (const quint32 blockSize : {quint32(ivSize ? ivSize : 512), quint32(512)}) {
    // Widened before multiplying, as 32 bits would overflow: block 10000000 at 512 bytes starts at
    // 5120000000. With a header size of 1024, block 3 is tried at 3072 and then at 1536.
    const qint64 at = qint64(aBlock) * blockSize;
    // Too little room for a mark is no error yet: a short dBASE III memo may lie in the last few
    // bytes of the file.
    if (at + 8 > size || !aMemo.seek(at))
      continue;
    const QByteArray mark = aMemo.read(8);
    if (mark.size() < 8 || mark.left(4) != QByteArray("\xFF\xFF\x08\x00", 4))
      continue;
    const quint32 length = le32(mark, 4);
    // The length includes the eight bytes of the mark itself, so 20 means 12 bytes of text.
    // Refusing less than 8 here keeps the unsigned subtractions below from wrapping round.
    if (length < 8 || at + length > size)
      return mrOutside;
    if (length - 8 > aMax)
      return mrTooLong;
    aText = aMemo.read(length - 8);
    return mrRead;
  }
  const qint64 at = qint64(aBlock) * 512;
  if (at >= size || !aMemo.seek(at))
    return mrOutside;
  aText.clear();
  // The length is not known beforehand, so the text is gathered in pieces and measured after each;
  // an overlong memo is given up at most one piece past aMax. Without an end mark the memo runs to
  // the end of the file.
  while (!aMemo.atEnd()) {
    const QByteArray piece = aMemo.read(64 * 1024);
    if (piece.isEmpty())
      break;
    const qsizetype end = piece.indexOf('\x1A');
    aText += end < 0 ? piece : piece.left(end);
    if (aText.size() > aMax)
      return mrTooLong;
    if (end >= 0)
      break;
  }
  return mrRead;
}

} // namespace

QStringList TQVDBFTable::TableNames(const QString &aFolder)
{
  QStringList names;
  for (const QFileInfo &info : QDir(aFolder).entryInfoList(QDir::Files))
    if (info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
      names << info.completeBaseName();
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString TQVDBFTable::TablePath(const QString &aFolder, const QString &aName)
{
  for (const QFileInfo &info : QDir(aFolder).entryInfoList(QDir::Files))
    if (info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 &&
        info.completeBaseName().compare(aName, Qt::CaseInsensitive) == 0)
      return info.filePath();
  return {};
}

// On false aTable may already hold fields and rows, so callers must go by the result and not by
// what the table contains.
bool TQVDBFTable::Read(const QString &aPath, TQVImportTable &aTable, QString &aError)
{
  aTable = TQVImportTable();
  aTable.Name = QFileInfo(aPath).completeBaseName();
  // shapelib trusts the header's record count; a file cut short would give
  // rows it cannot read, so the count is checked against the file first.
  {
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly)) {
      aError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file.errorString());
      return false;
    }
    const QByteArray header = file.read(32);
    if (header.size() < 32) {
      aError = tr("The file \"%1\" is no dBASE table: its header is incomplete.").arg(aPath);
      return false;
    }
    const quint32 records = le32(header, 4);
    const quint16 headerLength = le16(header, 8), recordLength = le16(header, 10);
    // 33 is the fixed 32 bytes plus the byte that ends the field list. Ruling out a record length
    // of 0 also protects the division below.
    if (headerLength < 33 || recordLength < 1 || headerLength > file.size()) {
      aError = tr("The file \"%1\" is no dBASE table: its header is damaged.").arg(aPath);
      return false;
    }
    // Whole records only: 1000 bytes with a header of 97 and records of 50 hold 18, so a header
    // naming 20 is refused with row 19 as the first one missing.
    const qint64 held = (file.size() - headerLength) / recordLength;
    if (held < qint64(records)) {
      aError = tr("The file \"%1\" is damaged: its header names %2 records, but row %3 is missing.")
                   .arg(aPath)
                   .arg(records)
                   .arg(held + 1);
      return false;
    }
    const qint64 maxRows = QVReaderLimits::TableRows.Value();
    if (qint64(records) > maxRows) {
      aError = tr("The file \"%1\" is refused: it holds %2 records, more than %3; %4.")
                   .arg(aPath)
                   .arg(records)
                   .arg(maxRows)
                   .arg(QVReaderLimits::TableRows.RaiseText());
      return false;
    }
    // Each field is described in 32 bytes, so a header of 97 bytes has room for two.
    const qint64 fields = (headerLength - 33) / 32, maxColumns = QVReaderLimits::TableColumns.Value();
    if (fields > maxColumns) {
      aError = tr("The file \"%1\" is refused: it has %2 fields, more than %3; %4.")
                   .arg(aPath)
                   .arg(fields)
                   .arg(maxColumns)
                   .arg(QVReaderLimits::TableColumns.RaiseText());
      return false;
    }
  }
  // The handle is closed on every return below. encodeName's temporary lives until DBFOpen has
  // returned, which is as long as its pointer is needed.
  const std::unique_ptr<std::remove_pointer_t<DBFHandle>, void (*)(DBFHandle)> dbf(
      DBFOpen(QFile::encodeName(aPath).constData(), "rb"), DBFClose);
  if (!dbf) {
    aError = tr("The file \"%1\" is no dBASE table that can be read.").arg(aPath);
    return false;
  }
  QTextCodec *const codec = codecOf(QString::fromLatin1(DBFGetCodePage(dbf.get())));
  const int fieldCount = DBFGetFieldCount(dbf.get());
  QList<char> types;
  bool memos = false;
  // Every field takes at least one byte of the record: fields of no width
  // would make a row of a few bytes into thousands of cells.
  qint64 widths = 1;
  for (int f = 0; f < fieldCount; ++f) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf.get(), f, name, &width, &decimals);
    // The count starts at 1 for the deletion mark that leads each record: with records of 11
    // bytes, widths 4 and 6 fit, 4 and 7 do not.
    widths += width;
    if (width < 1 || widths > dbf.get()->nRecordLength) {
      aError = tr("The file \"%1\" is damaged: its field %2 does not fit in its records.").arg(aPath).arg(f + 1);
      return false;
    }
    aTable.Fields << codec->toUnicode(name).trimmed();
    types << DBFGetNativeFieldType(dbf.get(), f);
    memos = memos || types.last() == 'M';
  }
  QFile memo;
  if (memos) {
    const QString memoPath = sibling(aPath, QStringLiteral("dbt"));
    memo.setFileName(memoPath);
    // A table with a memo field needs its memo file even if no record turns out to use it.
    if (memoPath.isEmpty() || !memo.open(QIODevice::ReadOnly)) {
      aError = tr("The file \"%1\" cannot be read: its memo file (.dbt) is missing.").arg(aPath);
      return false;
    }
  }
  // A memo is text of the table's code page: up to four bytes a character.
  const qint64 maxCell = QVReaderLimits::CellLength.Value();
  const int records = DBFGetRecordCount(dbf.get());
  aTable.Rows.reserve(records);
  for (int r = 0; r < records; ++r) {
    // Skipped records still count in r, so a row number in a message is the record's place in the
    // file, not its index in aTable.Rows.
    if (DBFIsRecordDeleted(dbf.get(), r))
      continue;
    QStringList row;
    row.reserve(fieldCount);
    for (int f = 0; f < fieldCount; ++f) {
      const char *raw = DBFReadStringAttribute(dbf.get(), r, f);
      if (!raw) {
        aError = tr("The file \"%1\" is damaged: row %2 cannot be read.").arg(aPath).arg(r + 1);
        return false;
      }
      // Copied at once, since shapelib reuses its buffer at the next read.
      const QByteArray bytes(raw);
      switch (types.at(f)) {
      case 'D': {
        const QDate date = QDate::fromString(QString::fromLatin1(bytes), QStringLiteral("yyyyMMdd"));
        // A blank date or an impossible one such as 20230230 becomes an empty cell; it does not
        // fail the table.
        row << (date.isValid() ? QVImportCells::DateTimeText(QDateTime(date, QTime(0, 0))) : QString());
        break;
      }
      case 'N':
      case 'F': {
        // Numbers are written with a point; a writer that followed a
        // comma-decimal desktop leaves a comma.
        bool ok = false;
        // "12,5" reads as 12.5. A text with both signs, such as "1.234,5", turns into "1.234.5",
        // is no number and gives an empty cell, as a blank does.
        const double value = QString::fromLatin1(bytes).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        row << (ok ? QVImportCells::NumberText(value) : QString());
        break;
      }
      case 'L': {
        const char c = bytes.isEmpty() ? '?' : bytes.at(0);
        // Any other letter, such as the "?" of a value never set, leaves the cell empty, so
        // unknown is kept apart from False.
        row << (QByteArray("TtYy").contains(c) ? QStringLiteral("True")
                                               : QByteArray("FfNn").contains(c) ? QStringLiteral("False") : QString());
        break;
      }
      case 'M': {
        bool ok = false;
        const quint32 block = QString::fromLatin1(bytes).toUInt(&ok);
        QByteArray text;
        // A blank field or block 0 means no memo: it counts as read with empty text, and the memo
        // file is not touched.
        const TMemoRead read = ok && block > 0 ? readMemo(memo, block, maxCell * 4, text) : mrRead;
        if (read == mrOutside) {
          aError = tr("The file \"%1\" is damaged: the memo of row %2 lies outside its memo file.")
                       .arg(aPath)
                       .arg(r + 1);
          return false;
        }
        const QString memoText = read == mrRead ? codec->toUnicode(text) : QString();
        // Two limits work together: the byte limit stops a huge memo before it is decoded, the
        // character limit is the exact one. With maxCell 1000, 5000 bytes are refused undecoded,
        // while 3000 single-byte characters are refused here.
        if (read == mrTooLong || memoText.size() > maxCell) {
          aError = tr("The file \"%1\" is refused: the memo of row %2 is longer than %3 characters; %4.")
                       .arg(aPath)
                       .arg(r + 1)
                       .arg(maxCell)
                       .arg(QVReaderLimits::CellLength.RaiseText());
          return false;
        }
        row << memoText;
        break;
      }
      default:
        row << codec->toUnicode(bytes);
        break;
      }
    }
    // Every case above adds exactly one cell, empty or not, which keeps each row as wide as
    // Fields. A new case must do the same, or later cells shift under the wrong field.
    aTable.Rows << row;
  }
  return true;
}
