/*
 * Reads one sheet of an .xlsx workbook, an .xls workbook or a delimited text file into the same
 * sparse form: the field names from the sheet's first row, and below them the rows that hold a
 * value. Open() settles the format and lists the sheets, and only after it succeeds does
 * ReadSheet() accept an index into that list. The three read paths pass their cells to a
 * TSheetBuilder, which counts them against the limits, orders them and hands over fFields, fRows
 * and fRowCount. Cell(), Width() and Row() then search those sorted rows. A failure returns false
 * with its reason in fLastError.
 */
#include "QVSheetFile.h"

#include "QVDelimitedText.h"
#include "QVReaderLimits.h"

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
  // The 1900 system counts a 29 February 1900 that did not exist, so its base lies at 30 December
  // 1899 for the dates after it to come out right: serial 61 gives 1 March 1900.
  const QDate base = a1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  // Rounding down, not towards zero, keeps the time of day from being negative: -0.25 is day -1
  // with 0.75 of a day, 18:00.
  const double days = std::floor(aSerial);
  qint64 ms = qint64(std::llround((aSerial - days) * 86400000.0));
  QDate date = base.addDays(qint64(days));
  // Rounding to the millisecond can reach a full day (0.999999999999 of a day gives 86400000 ms).
  // QTime has no such time, so it carries over to midnight of the next day.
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
  // The numbers are looked at first because a built-in format usually comes without a code; a
  // caller may pass an empty aCode for these.
  if ((aId >= 14 && aId <= 22) || (aId >= 27 && aId <= 36) || (aId >= 45 && aId <= 47) || (aId >= 50 && aId <= 58))
    return true;
  // A number outside those ranges and without a code is taken as a plain number format.
  if (aCode.isEmpty())
    return false;
  bool quoted = false;
  // How deep the scan is in square brackets. Letters there are colours, conditions or locales: the
  // "d" of "[Red]0.00" is no day part. In "[h]:mm" the "h" is passed over, but the "m" after the
  // bracket still makes it a time.
  int bracket = 0;
  for (int i = 0; i < aCode.size(); ++i) {
    const QChar c = aCode.at(i);
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (quoted) {
      // Quoted text is shown as it stands, so the "d" in 0" days" does not make a date of a
      // number.
      continue;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      // These three signs take the next character as a literal, a width or a filler, so that
      // character is stepped over and cannot count as a date part.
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

// What opening a part of a workbook gave: a part may be missing (a
// workbook without texts has no shared strings), but one whose bytes do not
// match their checksum is damaged, even where its XML still parses.
enum TZipRead { zrRead, zrMissing, zrDamaged };

// One part of a workbook read through the XML reader as it unpacks. A run
// of more text than a cell may hold without markup stops it (the reader
// holds a whole text or tag in memory), and so do the XML limits.
class TPartStream
{
public:
  // Makes the named part the current one of the archive and opens it. With an empty name or one
  // the archive does not hold, the state is zrMissing, and the reader gets no device: callers must
  // look at State() before they use Reader(). The names are compared without regard to case. The
  // guard's bound is four times the longest cell plus 64 KB, room for markup around a text of full
  // length.
  TPartStream(QuaZip &aZip, const QString &aName, qint64 aMaxCell)
      : fFile(&aZip), fBounded(fFile, aMaxCell * 4 + 65536, false)
  {
    if (aName.isEmpty() || !aZip.setCurrentFile(aName, QuaZip::csInsensitive)) {
      fState = zrMissing;
      return;
    }
    if (!fFile.open(QIODevice::ReadOnly)) {
      fState = zrDamaged;
      return;
    }
    // The XML reader is set on the guard, not on the file, so the bytes pass the limits before
    // they are parsed.
    fReader.setDevice(&fBounded);
  }
  TZipRead State() const { return fState; }
  QXmlStreamReader &Reader() { return fReader; }
  bool TokenTooLong() const { return fBounded.TooLong(); }
  // Why the XML limits stopped the part; empty when they did not.
  const QString &Refusal() const { return fBounded.Refusal(); }
  // After the reading: why the part is not sound (its XML, or bytes that do
  // not match their checksum), empty when it is.
  QString Finish()
  {
    // A refusal goes before the XML error, so that the user reads which limit stopped the part and
    // not a complaint about XML that breaks off.
    if (!fBounded.Refusal().isEmpty())
      return fBounded.Refusal();
    if (fReader.hasError())
      return fReader.errorString();
    // Must be asked before the file is closed. The unzip library compares the checksum when it
    // closes a part, and only if the part was read to its end; so a part not fully read cannot
    // pass as sound, and the error code means something only after close().
    const bool complete = fFile.atEnd();
    fFile.close();
    if (!complete || fFile.getZipError() != UNZ_OK)
      return TQVSheetFile::tr("its bytes do not match their checksum");
    return {};
  }

private:
  TZipRead fState = zrRead;
  // The order of these members matters: the guard is built on fFile and the reader reads from the
  // guard, so fFile has to be made first and destroyed last.
  QuaZipFile fFile;
  TQVXmlGuardDevice fBounded;
  QXmlStreamReader fReader;
};

// The text of the element the reader stands on, up to one character past
// aMax (so the caller can tell an over-long text). An entity the file
// defines outside itself is not fetched: the reader stops with the reason.
bool readCellText(QXmlStreamReader &aReader, QString &aText, qint64 aMax)
{
  // The depth starts at 1 for the element the reader stands on, and the loop ends on its end tag,
  // so text in nested elements is taken too. The text is added to aText, not put in its place:
  // callers join the runs of a formatted text by calling this once for each run, and clear aText
  // themselves when a new text begins.
  for (int depth = 1; depth > 0 && !aReader.atEnd();) {
    switch (aReader.readNext()) {
    case QXmlStreamReader::StartElement:
      ++depth;
      break;
    case QXmlStreamReader::EndElement:
      --depth;
      break;
    case QXmlStreamReader::Characters:
      // With aMax 5 and 4 characters held, a piece of 4 gives only its first 2, making 6; later
      // pieces are then dropped while the reader still goes on to the end tag. A length above aMax
      // thus tells the caller that the text is too long, without the rest being kept.
      if (aText.size() <= aMax)
        aText += aReader.text().left(aMax + 1 - aText.size());
      break;
    default:
      break;
    }
  }
  return !aReader.hasError();
}

// The XML reader leaves out an entity defined outside the file, and with
// it the text of a cell: such a part stops with the reason instead.
void refuseOutsideEntities(QXmlStreamReader &aReader)
{
  // Entities are declared in the DTD token alone, so the callers run this after each readNext()
  // and it returns at once for other tokens.
  if (aReader.tokenType() != QXmlStreamReader::DTD)
    return;
  for (const QXmlStreamEntityDeclaration &e : aReader.entityDeclarations())
    if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) {
      // Raising the error makes atEnd() true, which ends the caller's loop; Finish() then returns
      // this text as the reason.
      aReader.raiseError(
          TQVSheetFile::tr("it uses the entity \"&%1;\", which is defined outside the file and is not read")
              .arg(e.name()));
      return;
    }
}

// "B12" -> column 1; a column past aMax reads as aMax.
qint64 columnOf(QStringView aRef, qint64 aMax)
{
  // The letters are digits in base 26 with A as 1, and the result is one less: "AA1" is 1 * 26 + 1
  // = 27, so column 26. A reference that does not begin with a letter gives -1, which the caller
  // takes as a cell without a place.
  qint64 column = 0;
  bool any = false;
  for (QChar c : aRef) {
    if (c < QLatin1Char('A') || (c > QLatin1Char('Z') && c < QLatin1Char('a')) || c > QLatin1Char('z'))
      break;
    // Held at aMax + 1 in each step, so a long run of letters cannot overflow. With aMax 256,
    // "ZZ1" would be 702, is held at 257 and returns 256, the first column that readXlsx()
    // refuses.
    column = std::min(column * 26 + (c.toUpper().unicode() - 'A' + 1), aMax + 1);
    any = true;
  }
  return any ? column - 1 : -1;
}

// Finds an attribute by its name without the namespace prefix, so "id" finds "r:id" whatever
// prefix the file uses. One that is not there gives a null string, which callers treat like an
// empty one.
QString attribute(const QXmlStreamAttributes &aAttrs, QLatin1String aName)
{
  for (const QXmlStreamAttribute &a : aAttrs)
    if (a.name() == aName)
      return a.value().toString();
  return {};
}

// What FreeXL's error codes mean for the user.
QString freexlCause(int aCode)
{
  // The phrases are written to stand after a colon in a longer message, so they begin in lower
  // case and have no full stop. Codes with the same meaning for a user share a phrase; the rest
  // show their number.
  switch (aCode) {
  case FREEXL_FILE_NOT_FOUND:
    return TQVSheetFile::tr("the file is not there");
  case FREEXL_INSUFFICIENT_MEMORY:
    return TQVSheetFile::tr("there is not enough memory to read it");
  case FREEXL_INVALID_CFBF_HEADER:
  case FREEXL_CFBF_INVALID_SIGNATURE:
    return TQVSheetFile::tr("it is no Excel 97-2003 workbook (its header is not one)");
  case FREEXL_CFBF_READ_ERROR:
  case FREEXL_CFBF_SEEK_ERROR:
    return TQVSheetFile::tr("it ends before the end of its contents (it is cut short)");
  case FREEXL_CFBF_INVALID_SECTOR_SIZE:
  case FREEXL_CFBF_EMPTY_FAT_CHAIN:
  case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
  case FREEXL_INVALID_MINI_STREAM:
  case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    return TQVSheetFile::tr("its table of contents is damaged");
  case FREEXL_BIFF_INVALID_BOF:
  case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    return TQVSheetFile::tr("it holds no workbook data");
  case FREEXL_BIFF_INVALID_SST:
  case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    return TQVSheetFile::tr("its table of shared texts is damaged");
  case FREEXL_INVALID_CHARACTER:
    return TQVSheetFile::tr("a text in it is not valid in its character set");
  case FREEXL_UNSUPPORTED_CHARSET:
    return TQVSheetFile::tr("it is written in a character set that cannot be read");
  case FREEXL_ILLEGAL_CELL_ROW_COL:
  case FREEXL_ILLEGAL_RK_VALUE:
    return TQVSheetFile::tr("a cell in it is damaged");
  case FREEXL_CRAFTED_FILE:
    return TQVSheetFile::tr("its contents contradict one another");
  default:
    return TQVSheetFile::tr("it cannot be read (error %1)").arg(aCode);
  }
}

// Records that begin with a cell's row and column: those of Excel 5 and
// 97-2003, and in the oldest formats their own numbers.
bool isCellRecord(quint16 aType, bool aLegacy)
{
  // Records that span several columns (MULRK, MULBLANK) are not listed, because their last column
  // stands at their end; checkXlsSizes() handles them itself. The low numbers count only in the
  // oldest formats, as the first bytes of such a record are otherwise not to be read as a row and
  // a column.
  switch (aType) {
  case 0x0203: // NUMBER
  case 0x027E: // RK
  case 0x00FD: // LABELSST
  case 0x0204: // LABEL
  case 0x0205: // BOOLERR
  case 0x0201: // BLANK
  case 0x0006: // FORMULA
  case 0x0406:
  case 0x00D6: // RSTRING
    return true;
  case 0x0001: // BLANK, INTEGER, NUMBER, LABEL, BOOLERR of the oldest format
  case 0x0002:
  case 0x0003:
  case 0x0004:
  case 0x0005:
    return aLegacy;
  default:
    return false;
  }
}

// Puts the number together byte by byte, so it needs no aligned address and does not depend on the
// byte order of the machine. The caller must have made sure that four bytes are there.
quint32 le32At(const uchar *aAt)
{
  return quint32(aAt[0]) | quint32(aAt[1]) << 8 | quint32(aAt[2]) << 16 | quint32(aAt[3]) << 24;
}

// The same for two bytes; the caller checks the length here too.
quint16 le16At(const uchar *aAt)
{
  return quint16(aAt[0] | aAt[1] << 8);
}

// The streams of a compound file (the container of an .xls) whose names
// are aNames, each followed along its sector chain. Every sector number is
// checked and no chain runs longer than the file has sectors, so a
// damaged or looping table of contents ends the walk.
class TCompoundFile
{
public:
  // Keeps the pointer without owning it: the bytes must stay in place as long as this object is
  // used. The streams that Read() gives out are copies.
  TCompoundFile(const uchar *aData, qint64 aSize) : fData(aData), fSize(aSize) {}

  // Goes from the header to the sector table, then the directory, then the named streams. False
  // has two meanings, told apart by Damaged(): not set, the bytes are no compound file at all and
  // may be another format; set, they are one that is broken. True does not promise that a stream
  // was found, since aStreams may stay empty.
  bool Read(const QStringList &aNames, QList<QByteArray> &aStreams)
  {
    if (fSize < 512 || memcmp(fData, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
      return false;
    // The sizes are stored as powers of two: 9 is a sector of 512 bytes, 12 one of 4096, and 6 a
    // small sector of 64 bytes, which miniChain() counts on.
    const int shift = le16At(fData + 0x1E), miniShift = le16At(fData + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6)
      return fail();
    fSector = qint64(1) << shift;
    const qint64 sectors = fSize / fSector;
    // The sector table, from the header's list and the chain that goes on.
    QList<quint32> fatSectors;
    // The 109 numbers from 0x4C take 436 bytes and end exactly at byte 512, the length checked at
    // the start.
    for (int i = 0; i < 109; ++i)
      fatSectors << le32At(fData + 0x4C + 4 * i);
    // Larger files go on with the list in sectors of their own: in a sector of 512 bytes, 127
    // numbers and then the number of the next such sector. Values from 0xFFFFFFFA up are marks,
    // not sectors, and end the chain. Counting the steps against the sectors of the file ends one
    // that loops.
    for (quint32 next = le32At(fData + 0x44), n = 0; next < 0xFFFFFFFA; ++n) {
      const uchar *s = sector(next);
      if (!s || n > sectors)
        return fail();
      for (qint64 i = 0; i < fSector / 4 - 1; ++i)
        fatSectors << le32At(s + 4 * i);
      next = le32At(s + fSector - 4);
    }
    const quint32 fatCount = le32At(fData + 0x2C);
    // The count comes from the file, so it is held against the list just gathered and the file's
    // size before it drives a loop or an index.
    if (fatCount > quint32(fatSectors.size()) || fatCount > sectors)
      return fail();
    for (quint32 i = 0; i < fatCount; ++i) {
      const uchar *s = sector(fatSectors.at(i));
      if (!s)
        return fail();
      // The table is indexed by sector number and its value is the number of the sector that
      // follows, which is how chain() walks it.
      for (qint64 j = 0; j < fSector / 4; ++j)
        fFat << le32At(s + 4 * j);
    }
    QByteArray dir;
    // The directory has no size of its own to go by, so its chain is followed to the end mark. It
    // needs at least one entry of 128 bytes, the root, which is read below.
    if (!chain(fFat, le32At(fData + 0x30), -1, dir) || dir.size() < 128)
      return fail();
    const quint32 cutoff = le32At(fData + 0x38);
    QByteArray miniStream, miniFatBytes;
    bool miniRead = false;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
      const uchar *e = reinterpret_cast<const uchar *>(dir.constData()) + at;
      // The stored length counts bytes and includes the closing zero: "Workbook" has 18, and 18 /
      // 2 - 1 gives its 8 characters. It is capped at the 64 bytes the name field has, so a wrong
      // length cannot reach past it.
      const int nameBytes = qMin<int>(le16At(e + 0x40), 64);
      const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), qMax(0, nameBytes / 2 - 1));
      // Type 2 marks a stream; storages, the root and unused entries are passed over.
      if (e[0x42] != 2 || !aNames.contains(name, Qt::CaseInsensitive))
        continue;
      const quint32 start = le32At(e + 0x74), size = le32At(e + 0x78);
      QByteArray stream;
      // Streams below the cutoff do not have sectors of their own but lie in units of 64 bytes
      // inside one shared stream. The root entry tells where that one starts and how long it is.
      // It is loaded for the first small stream and kept for a second one.
      if (size < cutoff) {
        if (!miniRead) {
          const uchar *root = reinterpret_cast<const uchar *>(dir.constData());
          if (!chain(fFat, le32At(root + 0x74), le32At(root + 0x78), miniStream) ||
              !chain(fFat, le32At(fData + 0x3C), -1, miniFatBytes))
            return fail();
          miniRead = true;
        }
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
          miniFat << le32At(reinterpret_cast<const uchar *>(miniFatBytes.constData()) + i);
        if (!miniChain(miniFat, miniStream, start, size, stream))
          return fail();
      } else if (!chain(fFat, start, size, stream)) {
        return fail();
      }
      // A file may hold both a "Workbook" and a "Book" stream; both are then given out, and the
      // caller checks both.
      aStreams << stream;
    }
    return true;
  }
  bool Damaged() const { return fDamaged; }
  // Whether a sector it names lies past the end of the file.
  bool CutShort() const { return fCutShort; }

private:
  bool fail()
  {
    fDamaged = true;
    return false;
  }
  const uchar *sector(quint32 aId) const
  {
    // The header takes up the place of one sector, so sector 0 begins at byte 512 when sectors
    // have 512 bytes, and at 4096 when they have 4096. The sum is done in 64 bits, as a sector
    // number near the top of its range would overflow 32.
    const qint64 at = (qint64(aId) + 1) * fSector;
    if (aId < 0xFFFFFFFA && at + fSector <= fSize)
      return fData + at;
    // Noted only for a real sector number that lies beyond the end, not for a mark met where a
    // sector was expected. This decides whether the user is told that the file is cut short or
    // that its table is damaged.
    fCutShort = fCutShort || aId < 0xFFFFFFFA;
    return nullptr;
  }
  // The bytes of a chain, aSize of them (all its sectors for -1).
  bool chain(const QList<quint32> &aFat, quint32 aStart, qint64 aSize, QByteArray &aOut) const
  {
    // Gathers whole sectors and then cuts to size: 1000 bytes take two sectors of 512, and 24
    // bytes are dropped. A size of 0 gives an empty result without a look at aStart.
    aOut.clear();
    if (aSize > fSize)
      return false;
    for (quint32 id = aStart; id != 0xFFFFFFFE && (aSize < 0 || aOut.size() < aSize);) {
      const uchar *s = sector(id);
      // Once more bytes are gathered than the file has, the chain must have come back on itself;
      // this ends it when it is followed without a size.
      if (!s || id >= quint32(aFat.size()) || aOut.size() > fSize)
        return false;
      aOut.append(reinterpret_cast<const char *>(s), fSector);
      id = aFat.at(id);
    }
    if (aSize >= 0) {
      if (aOut.size() < aSize)
        return false;
      aOut.truncate(aSize);
    }
    return true;
  }
  bool miniChain(const QList<quint32> &aMiniFat, const QByteArray &aMini, quint32 aStart, qint64 aSize,
                 QByteArray &aOut) const
  {
    // Works like chain(), but the units are 64 bytes and lie in aMini, and the next unit comes
    // from the small table. A loop needs no check of its own, because the gathering stops at
    // aSize.
    aOut.clear();
    for (quint32 id = aStart; id != 0xFFFFFFFE && aOut.size() < aSize;) {
      const qint64 at = qint64(id) * 64;
      if (id >= quint32(aMiniFat.size()) || at + 64 > aMini.size())
        return false;
      aOut.append(aMini.constData() + at, 64);
      id = aMiniFat.at(id);
    }
    if (aOut.size() < aSize)
      return false;
    aOut.truncate(aSize);
    return true;
  }

  const uchar *fData;
  qint64 fSize;
  // Only a start value; Read() sets it from the header before sector() is first called.
  qint64 fSector = 512;
  QList<quint32> fFat;
  bool fDamaged = false;
  // Mutable because sector() and chain() are const and still have to note it.
  mutable bool fCutShort = false;
};

// Gathers the cells of one sheet as they are read, by their place: rows
// that hold no value cost nothing, and every cell is counted against the
// cell limit and the job's memory before it is kept, so a sheet is
// refused at the row where it goes past either.
class TSheetBuilder
{
public:
  // aSubject: "The workbook "name"" or "The file "name"", to begin a refusal.
  TSheetBuilder(const QString &aSubject, const QString &aSheet)
      : fSubject(aSubject), fSheet(aSheet), fMaxCells(QVReaderLimits::WorkbookCells.Value()),
        fBudget(QVReaderLimits::JobMemory.Value())
  {
  }

  // Keeps a cell (row and column from 0; the header is row 0); a null cell
  // only widens the header. False with the refusal in Error().
  bool Add(qint64 aRow, qint64 aColumn, QVariant &&aValue, bool aSharedText = false)
  {
    // The width is taken before the null check, so an empty header cell at column 4 still gives
    // five fields.
    if (aRow == 0)
      fHeaderWidth = std::max(fHeaderWidth, aColumn + 1);
    if (aValue.isNull())
      return true;
    // Counted before the cell is stored, so the limit itself may be reached and the next cell is
    // refused.
    if (++fCells > fMaxCells)
      return refuse(TQVSheetFile::tr("its sheet \"%1\" holds more than %2 cells with a value (row %3)")
                        .arg(fSheet)
                        .arg(fMaxCells)
                        .arg(aRow + 1),
                    QVReaderLimits::WorkbookCells);
    // An estimate of what the cell takes: the cell itself and, for a text, two bytes a character
    // and 32 for its block, so 10 characters add 52. A text from the shared table was charged when
    // the table was read and is not counted again.
    qint64 cost = qint64(sizeof(TQVSheetFile::TCell));
    if (!aSharedText && aValue.typeId() == QMetaType::QString)
      cost += 2 * aValue.toString().size() + 32;
    // A new entry starts whenever the row differs from the last one, so rows given as 3, 4, 3 make
    // two entries for row 3. The step back from 4 to 3 sets the flag, and Finish() joins them. An
    // entry is made only when a cell follows, so no stored row is without cells; Finish() and
    // Width() rely on that when they take the last cell.
    if (fRows.empty() || fRows.back().Row != aRow) {
      fUnsortedRows = fUnsortedRows || (!fRows.empty() && fRows.back().Row > aRow);
      fRows.push_back({int(aRow), {}});
      cost += qint64(sizeof(TQVSheetFile::TRow)) + 32;
    }
    if (!Charge(cost, aRow))
      return false;
    std::vector<TQVSheetFile::TCell> &cells = fRows.back().Cells;
    // Equal columns set the flag as well, so that a cell given twice goes through the pass in
    // Finish() that removes the earlier one.
    fUnsortedCells = fUnsortedCells || (!cells.empty() && cells.back().Column >= aColumn);
    cells.push_back({int(aColumn), std::move(aValue)});
    return true;
  }
  // Counts memory the reading holds beside the cells (the shared texts).
  bool Charge(qint64 aBytes, qint64 aRow)
  {
    // The sum only grows over the life of the builder, so shared texts and cells are held to one
    // budget together. aRow counts from 0 and serves just the message.
    fBytes += aBytes;
    if (fBytes <= fBudget)
      return true;
    return refuse(TQVSheetFile::tr("reading its sheet \"%1\" takes more than %2 MB of memory (by row %3)")
                      .arg(fSheet)
                      .arg(fBudget >> 20)
                      .arg(aRow + 1),
                  QVReaderLimits::JobMemory);
  }
  const QString &Error() const { return fError; }

  // The header's texts become the field names, every later row a record.
  void Finish(QStringList &aFields, std::vector<TQVSheetFile::TRow> &aRows, int &aRowCount)
  {
    using TCell = TQVSheetFile::TCell;
    if (fUnsortedRows) {
      // The sort must be stable: entries of the same row keep the order they were read in, which
      // is what lets the last value of a repeated cell win below.
      std::stable_sort(fRows.begin(), fRows.end(),
                       [](const TQVSheetFile::TRow &a, const TQVSheetFile::TRow &b) { return a.Row < b.Row; });
      std::vector<TQVSheetFile::TRow> joined;
      for (TQVSheetFile::TRow &r : fRows) {
        if (!joined.empty() && joined.back().Row == r.Row) {
          for (TCell &c : r.Cells)
            joined.back().Cells.push_back(std::move(c));
          // Joined cells may be out of order or repeated even if each entry was in order by
          // itself.
          fUnsortedCells = true;
        } else {
          joined.push_back(std::move(r));
        }
      }
      fRows = std::move(joined);
    }
    if (fUnsortedCells)
      for (TQVSheetFile::TRow &r : fRows) {
        // A cell named twice keeps its last value.
        std::stable_sort(r.Cells.begin(), r.Cells.end(),
                         [](const TCell &a, const TCell &b) { return a.Column < b.Column; });
        // Since equal columns stand in reading order, writing over the last one kept leaves the
        // latest value: columns 2, 0, 2 become 0 and 2, with the second value for 2.
        std::vector<TCell> kept;
        for (TCell &c : r.Cells) {
          if (!kept.empty() && kept.back().Column == c.Column)
            kept.back() = std::move(c);
          else
            kept.push_back(std::move(c));
        }
        r.Cells = std::move(kept);
      }
    aFields.clear();
    aRows.clear();
    aRowCount = 0;
    // Without a single value there are no fields and no rows, whatever width was noted.
    if (fRows.empty())
      return;
    size_t first = 0;
    if (fRows.front().Row == 0) {
      const std::vector<TCell> &header = fRows.front().Cells;
      const qint64 width = std::max<qint64>(fHeaderWidth, header.back().Column + 1);
      // Walks the columns with k on the next header cell, so a gap gives an empty name and the
      // position of a name stays its column number. Cells at 0 and 2 with a width of 4 give two
      // names with an empty one between them and an empty one at the end.
      for (qint64 c = 0, k = 0; c < width; ++c) {
        if (k < qint64(header.size()) && header[size_t(k)].Column == c)
          aFields << TQVSheetFile::CellText(header[size_t(k++)].Value).trimmed();
        else
          aFields << QString();
      }
      first = 1;
    } else {
      // Row 0 held no value, so no row is used up as a header; the noted width still gives that
      // many empty names.
      for (qint64 c = 0; c < fHeaderWidth; ++c)
        aFields << QString();
    }
    for (size_t i = first; i < fRows.size(); ++i) {
      // Row 1 of the sheet becomes record 0. Empty rows stay as gaps in the numbers: sheet rows 1
      // and 4 become records 0 and 3, and the count is 4, although two rows are stored.
      fRows[i].Row -= 1;
      aRows.push_back(std::move(fRows[i]));
    }
    aRowCount = aRows.empty() ? 0 : aRows.back().Row + 1;
    fRows.clear();
  }

private:
  bool refuse(const QString &aWhat, const TQVReaderLimit &aLimit)
  {
    // Joins three phrases into one sentence, so aWhat has to be a clause without a full stop.
    fError = TQVSheetFile::tr("%1 is refused: %2; %3.").arg(fSubject, aWhat, aLimit.RaiseText());
    return false;
  }

  QString fSubject, fSheet;
  qint64 fMaxCells, fBudget;
  qint64 fCells = 0, fBytes = 0, fHeaderWidth = 0;
  std::vector<TQVSheetFile::TRow> fRows;
  // Noted while cells are added, so a sheet that comes in order is not sorted at all.
  bool fUnsortedRows = false, fUnsortedCells = false;
  QString fError;
};

} // namespace

// FreeXL sizes every sheet by the rows and columns it declares (or by its
// highest cell) and reserves a cell for each while the file opens, and its
// table of shared texts by the count the file gives: the records that say
// so are read here first, so that a few bytes cannot make it reserve
// gigabytes or more than the format holds.
bool TQVSheetFile::checkXlsSizes()
{
  // Runs before each opening by FreeXL, in Open() and again in readXls(), because the library
  // reserves its memory during the opening itself. True means that nothing was found to object to,
  // not that the workbook can be read.
  QFile file(fPath);
  if (!file.open(QIODevice::ReadOnly))
    return true; // FreeXL names what is wrong
  const qint64 size = file.size();
  // Mapped, so the file is not copied into memory. The mapping lasts as long as the file object,
  // which is declared before the streams and so outlives them.
  const uchar *data = size > 0 ? file.map(0, size) : nullptr;
  if (!data)
    return true;
  QList<QByteArray> streams;
  TCompoundFile compound(data, size);
  if (!compound.Read({QStringLiteral("Workbook"), QStringLiteral("Book")}, streams)) {
    if (compound.Damaged()) {
      fLastError = tr("The file \"%1\" is not an Excel workbook that can be read: %2.")
                       .arg(fPath, compound.CutShort()
                                       ? tr("its contents run past the end of the file (it is cut short or damaged)")
                                       : freexlCause(FREEXL_CFBF_ILLEGAL_FAT_ENTRY));
      return false;
    }
    // The oldest workbooks are one record stream without a container.
    const quint16 first = size >= 2 ? le16At(data) : 0;
    // These are the opening records of the older formats. The stream refers to the mapped bytes
    // without a copy. For other contents the list stays empty, the loop below has nothing to do,
    // and FreeXL judges the file.
    if (first == 0x0009 || first == 0x0209 || first == 0x0409)
      streams << QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
  }
  const qint64 maxRows = QVReaderLimits::SheetRows.Value(), maxColumns = QVReaderLimits::SheetColumns.Value();
  const qint64 maxSheets = QVReaderLimits::Sheets.Value(), maxCells = QVReaderLimits::WorkbookCells.Value();
  const qint64 maxStrings = QVReaderLimits::SharedStrings.Value();
  const qint64 budget = QVReaderLimits::JobMemory.Value();
  // Returns false so that a caller can refuse and leave in one statement.
  const auto refuse = [&](const QString &aWhat, const TQVReaderLimit &aLimit) {
    fLastError = tr("The workbook \"%1\" is refused: %2; %3.").arg(fPath, aWhat, aLimit.RaiseText());
    return false;
  };
  // The format itself holds no more than these (BIFF8; older ones less).
  constexpr qint64 kFormatRows = 65536, kFormatColumns = 256;
  for (const QByteArray &stream : std::as_const(streams)) {
    const auto *b = reinterpret_cast<const uchar *>(stream.constData());
    const qint64 n = stream.size();
    bool biff8 = false;
    // A stream that does not open with the newer opening record is of the oldest formats, which
    // changes how sheets are numbered and which records count as cells.
    const bool legacy = n >= 2 && le16At(b) != 0x0809;
    int substreams = 0;
    qint64 rows = 0, columns = 0, cells = 0;
    // Sheets are counted from 1; the first part of a newer workbook is
    // its list of sheets, the oldest formats hold one sheet alone.
    const auto sheetNo = [&]() { return legacy ? substreams : substreams - 1; };
    // Judges the sheet that has just ended, then clears its rows and columns for the next one; the
    // cells go on adding up over the stream. It is run at the next opening record and once more
    // after the last record, as only then is the size of a sheet known.
    const auto endSheet = [&]() {
      if (rows > maxRows)
        return refuse(tr("its sheet %1 has %2 rows, beyond %3 rows").arg(sheetNo()).arg(rows).arg(maxRows),
                      QVReaderLimits::SheetRows);
      if (columns > maxColumns)
        return refuse(tr("its sheet %1 has %2 columns, beyond %3 columns")
                          .arg(sheetNo())
                          .arg(columns)
                          .arg(maxColumns),
                      QVReaderLimits::SheetColumns);
      if (rows > kFormatRows || columns > kFormatColumns) {
        fLastError = tr("The workbook \"%1\" is damaged: its sheet %2 declares %3 rows and %4 columns, more than "
                        "an Excel 97-2003 sheet holds (%5 rows, %6 columns).")
                         .arg(fPath)
                         .arg(sheetNo())
                         .arg(rows)
                         .arg(columns)
                         .arg(kFormatRows)
                         .arg(kFormatColumns);
        return false;
      }
      // Both factors have passed the format's bounds by now, so a sheet adds at most 65536 * 256 =
      // 16777216 cells. At 16 bytes each, one such sheet comes to 256 MB.
      cells += rows * columns;
      if (cells > maxCells)
        return refuse(tr("its sheets have more than %1 cells together").arg(maxCells), QVReaderLimits::WorkbookCells);
      // The library keeps a value of at least 16 bytes for each of them.
      if (cells * 16 > budget)
        return refuse(tr("its sheets declare %1 cells together, which take more than %2 MB of memory to open")
                          .arg(cells)
                          .arg(budget >> 20),
                      QVReaderLimits::JobMemory);
      rows = columns = 0;
      return true;
    };
    // A record is two bytes of type, two of length, then its data. The position moves on before
    // the data is looked at, and a record that runs past the end is left unread, so the offsets
    // below need only be checked against its length.
    for (qint64 at = 0; at + 4 <= n;) {
      const quint16 type = le16At(b + at), length = le16At(b + at + 2);
      const uchar *r = b + at + 4;
      at += 4 + length;
      if (at > n)
        break; // cut short: FreeXL says so
      switch (type) {
      case 0x0809: // BOF
      case 0x0009:
      case 0x0209:
      case 0x0409:
        // The version in the first opening record holds for the whole stream. It decides below
        // whether a DIMENSION record has 32-bit or 16-bit rows.
        if (substreams == 0 && type == 0x0809 && length >= 2)
          biff8 = le16At(r) == 0x0600;
        if (substreams > 0 && !endSheet())
          return false;
        // The number compared leaves out the part now beginning. With a limit of 3, the list of
        // sheets and three sheets pass, and the fifth part is refused.
        if (substreams > maxSheets)
          return refuse(tr("it has more than %1 sheets").arg(maxSheets), QVReaderLimits::Sheets);
        ++substreams;
        break;
      case 0x0200: // DIMENSION
      case 0x0000:
        // The newer layout has the row bound as 32 bits at offset 4 and the column bound at 10;
        // the older one has both as 16 bits, at 2 and 6. They already are one past the last, so
        // nothing is added. The larger value is kept because cells may lie outside the size
        // declared.
        if (biff8 && type == 0x0200 && length >= 12) {
          rows = std::max<qint64>(rows, le32At(r + 4));
          columns = std::max<qint64>(columns, le16At(r + 10));
        } else if (length >= 8) {
          rows = std::max<qint64>(rows, le16At(r + 2));
          columns = std::max<qint64>(columns, le16At(r + 6));
        }
        break;
      case 0x00FC: // SST
        if (length >= 8 && le32At(r + 4) > maxStrings)
          return refuse(tr("it holds %1 shared texts, more than %2").arg(le32At(r + 4)).arg(maxStrings),
                        QVReaderLimits::SharedStrings);
        break;
      case 0x00BD: // MULRK
      case 0x00BE: // MULBLANK
        // One record covers a run of cells in a row: the row comes first and the last column is in
        // its final two bytes. Both count from 0, so 1 is added to get a size.
        if (length >= 6) {
          rows = std::max<qint64>(rows, le16At(r) + 1);
          columns = std::max<qint64>(columns, le16At(r + length - 2) + 1);
        }
        break;
      default:
        // A cell: its row and column come first.
        if (isCellRecord(type, legacy) && length >= 4) {
          rows = std::max<qint64>(rows, le16At(r) + 1);
          columns = std::max<qint64>(columns, le16At(r + 2) + 1);
        }
        break;
      }
    }
    // The last sheet has no opening record after it, so it is judged here.
    if (substreams > 0 && !endSheet())
      return false;
  }
  return true;
}

TQVSheetFile::TQVSheetFile() = default;
TQVSheetFile::~TQVSheetFile() = default;

// Goes by the name alone and touches no file. Which of the two formats a workbook has is decided
// by Open() from its first bytes, so an .xls that is really a zip is read as one.
bool TQVSheetFile::IsWorkbookPath(const QString &aPath)
{
  const QString suffix = QFileInfo(aPath).suffix();
  return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

// Forgets the file and the sheet read from it. fLastError stays as it is, so a reason can still be
// read afterwards.
void TQVSheetFile::Close()
{
  fOpen = false;
  fPath.clear();
  fSheetNames.clear();
  fXlsxSheetPaths.clear();
  fFirstLine.clear();
  fFields.clear();
  fRows.clear();
  fRowCount = 0;
  fCSV.reset();
}

QString TQVSheetFile::DecodeText(const QByteArray &aBytes)
{
  return TQVDelimitedText::Decode(aBytes);
}

QList<QStringList> TQVSheetFile::ParseCSV(const QString &aText)
{
  return TQVDelimitedText::Parse(aText);
}

// Quotes just the fields that need it and doubles the quotes inside: a"b becomes "a""b". The
// result has no line break at its end; the caller adds one.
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
    // A whole number is written without a point or an exponent: 42.0 gives "42". The bound keeps
    // the conversion to an integer in range. Other numbers get 15 digits, which hides the tail of
    // a binary fraction: 0.1 + 0.2 gives "0.3".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
      return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
  }
  case QMetaType::QDateTime: {
    const QDateTime at = aCell.toDateTime();
    // A time of midnight is taken to mean that the cell holds a date alone, so the time is left
    // out.
    return at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate)
                                    : at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  default:
    return aCell.toString();
  }
}

bool TQVSheetFile::Open(const QString &aPath, TQVSheetKind aKind)
{
  // The old file goes first, so a failed Open() leaves nothing of it behind: fOpen stays false and
  // ReadSheet() refuses.
  Close();
  fKind = aKind;
  fPath = aPath;
  if (aKind == skCSV) {
    auto csv = std::make_unique<TQVDelimitedCursor>();
    // The last argument turns off the refusal of zero bytes without a byte-order mark, so such a
    // file is opened here.
    if (!csv->OpenFile(aPath, fLastError, false))
      return false;
    fFirstLine = csv->FirstLine();
    // The open cursor is kept, and ReadSheet() walks it again from the start for each reading. A
    // text file counts as one sheet that bears the file's name.
    fCSV = std::move(csv);
    fSheetNames = {QFileInfo(aPath).fileName()};
    fOpen = true;
    return true;
  }
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    fLastError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file.errorString());
    return false;
  }
  // A workbook is told by its content: a zip (.xlsx) or a compound file.
  const QByteArray magic = file.read(8);
  file.close();
  // The first bytes of a zip archive are "PK". What does not begin so is handed to the .xls path,
  // whatever its name says.
  fXlsx = magic.startsWith("PK");
  if (fXlsx) {
    if (!openXlsx())
      return false;
  } else {
    // Has to come before freexl_open_info(), which already reserves memory by the sizes the file
    // gives.
    if (!checkXlsSizes())
      return false;
    const void *handle = nullptr;
    const int rc = freexl_open_info(QFile::encodeName(aPath).constData(), &handle);
    if (rc != FREEXL_OK) {
      if (handle)
        freexl_close(handle);
      fLastError = tr("The file \"%1\" is not an Excel workbook that can be read: %2.").arg(aPath, freexlCause(rc));
      return false;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
      const char *name = nullptr;
      const int named = freexl_get_worksheet_name(handle, (unsigned short)i, &name);
      // A sheet without a readable name is a damaged list of sheets, not
      // a sheet called "".
      if (named != FREEXL_OK || !name || !*name) {
        freexl_close(handle);
        fSheetNames.clear();
        fLastError = tr("The workbook \"%1\" is damaged: the name of its sheet %2 cannot be read.").arg(aPath).arg(i + 1);
        return false;
      }
      // Makes a copy, since the name belongs to the handle that is closed below.
      fSheetNames << QString::fromUtf8(name);
    }
    freexl_close(handle);
  }
  // A damaged workbook can still read as one, but list no sheet at all.
  if (fSheetNames.isEmpty()) {
    fLastError = tr("The workbook \"%1\" is damaged: it lists no sheet that can be read.").arg(aPath);
    return false;
  }
  // Set last, so every failure above leaves the file counted as not open.
  fOpen = true;
  return true;
}

bool TQVSheetFile::ReadSheet(int aIndex)
{
  // Emptied before anything is checked. The read paths fill these three only through Finish() at
  // their very end, so a failed reading leaves no rows of this or an earlier sheet.
  fFields.clear();
  fRows.clear();
  fRowCount = 0;
  if (!fOpen) {
    fLastError = tr("No source file is open.");
    return false;
  }
  if (aIndex < 0 || aIndex >= fSheetNames.size()) {
    fLastError = tr("The sheet to import was not chosen.");
    return false;
  }
  try {
    if (fKind == skCSV) {
      TSheetBuilder sheet(tr("The file \"%1\"").arg(fPath), fSheetNames.value(0));
      QStringList record;
      // The cursor stands wherever the last reading left it; without this a second reading would
      // find no records.
      fCSV->Rewind();
      // r numbers records, not lines of the file: a blank line is no record, and a quoted field
      // may span several lines. An empty field is passed as null, so it takes no memory.
      for (qint64 r = 0; fCSV->Next(record); ++r) {
        for (qsizetype c = 0; c < record.size(); ++c)
          if (!sheet.Add(r, c, record.at(c).isEmpty() ? QVariant() : QVariant(record.at(c)))) {
            fLastError = sheet.Error();
            return false;
          }
        // An empty header field still names a column.
        if (r == 0 && !record.isEmpty())
          sheet.Add(0, record.size() - 1, QVariant());
      }
      // Next() gives false at the end and on a failure alike, so the reason has to be asked for
      // before the rows are taken as complete.
      if (!fCSV->ReadError().isEmpty()) {
        fLastError = fCSV->ReadError();
        return false;
      }
      sheet.Finish(fFields, fRows, fRowCount);
      return true;
    }
    return fXlsx ? readXlsx(aIndex) : readXls(aIndex);
  } catch (const std::bad_alloc &) {
    // The exception may come while Finish() is filling the results, so they are emptied again.
    fFields.clear();
    fRows.clear();
    fRowCount = 0;
    fLastError = tr("The file \"%1\" is refused: reading its sheet \"%2\" takes more memory than there is; %3.")
                     .arg(fPath, fSheetNames.value(aIndex), tr("lower the setting \"Options\\Limits\\%1\"")
                                                               .arg(QString::fromLatin1(QVReaderLimits::JobMemory.Name)));
    return false;
  }
}

// A binary search, which needs fRows sorted by row without repeats, as Finish() leaves it. It
// gives null for a row that holds no value as well as for one outside the sheet.
const TQVSheetFile::TRow *TQVSheetFile::findRow(int aIndex) const
{
  const auto row = std::lower_bound(fRows.cbegin(), fRows.cend(), aIndex,
                                    [](const TRow &r, int aWanted) { return r.Row < aWanted; });
  return row != fRows.cend() && row->Row == aIndex ? &*row : nullptr;
}

// Row 0 is the first row below the header. An empty cell, an empty row and a place outside the
// sheet all give a null value.
QVariant TQVSheetFile::Cell(int aRow, int aColumn) const
{
  const TRow *row = findRow(aRow);
  if (!row)
    return {};
  const auto cell = std::lower_bound(row->Cells.cbegin(), row->Cells.cend(), aColumn,
                                     [](const TCell &c, int aWanted) { return c.Column < aWanted; });
  return cell != row->Cells.cend() && cell->Column == aColumn ? cell->Value : QVariant();
}

// A row may reach past the header: with 3 fields and a value in column 5 the width is 6. Taking
// the last cell is allowed because a stored row has at least one.
int TQVSheetFile::Width(int aIndex) const
{
  const TRow *row = findRow(aIndex);
  return std::max<int>(int(fFields.size()), row ? row->Cells.back().Column + 1 : 0);
}

QVariantList TQVSheetFile::Row(int aIndex) const
{
  QVariantList out;
  const TRow *row = findRow(aIndex);
  // The width covers the row's last cell, so the indexes below stay in range; columns without a
  // value stay null.
  out.resize(Width(aIndex));
  if (row)
    for (const TCell &c : row->Cells)
      out[c.Column] = c.Value;
  return out;
}

bool TQVSheetFile::readXls(int aIndex)
{
  const void *handle = nullptr;
  // The library opens the file afresh by its path, so the sizes are checked afresh too.
  if (!checkXlsSizes())
    return false;
  int rc = freexl_open(QFile::encodeName(fPath).constData(), &handle);
  if (rc == FREEXL_OK)
    rc = freexl_select_active_worksheet(handle, (unsigned short)aIndex);
  if (rc != FREEXL_OK) {
    if (handle)
      freexl_close(handle);
    fLastError = tr("The sheet \"%1\" of \"%2\" cannot be read: %3.")
                     .arg(fSheetNames.value(aIndex), fPath, freexlCause(rc));
    return false;
  }
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  freexl_worksheet_dimensions(handle, &rowCount, &columnCount);
  const qint64 maxCell = QVReaderLimits::CellLength.Value();
  TSheetBuilder sheet(tr("The workbook \"%1\"").arg(fPath), fSheetNames.value(aIndex));
  for (unsigned int r = 0; r < rowCount; ++r) {
    for (unsigned short c = 0; c < columnCount; ++c) {
      FreeXL_CellValue v;
      // A cell the library cannot give is left out, like an empty one.
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
        continue;
      QVariant cell;
      switch (v.type) {
      case FREEXL_CELL_INT:
        // Whole numbers are kept as doubles, so that CellText() and the users of a cell meet one
        // number type, as from an .xlsx.
        cell = QVariant(double(v.value.int_value));
        break;
      case FREEXL_CELL_DOUBLE:
        cell = QVariant(v.value.double_value);
        break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(v.value.text_value);
        if (text.size() > maxCell) {
          // The handle has no owner that closes it, so each way out of these loops has to do it.
          freexl_close(handle);
          fLastError = tr("The workbook \"%1\" is refused: cell %2 of its sheet \"%3\" is longer than %4 characters; %5.")
                           .arg(fPath, QStringLiteral("R%1C%2").arg(r + 1).arg(c + 1), fSheetNames.value(aIndex))
                           .arg(maxCell)
                           .arg(QVReaderLimits::CellLength.RaiseText());
          return false;
        }
        if (!text.isEmpty())
          cell = QVariant(text);
        break;
      }
      case FREEXL_CELL_DATE:
        cell = QVariant(QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate),
                                  QTime(0, 0)));
        break;
      case FREEXL_CELL_DATETIME:
        cell = QVariant(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                              QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        break;
      case FREEXL_CELL_TIME:
        // A time without a date is set on 30 December 1899, the day serialToDateTime() gives for
        // serial 0, so both formats give a bare time alike.
        cell = QVariant(QDateTime(QDate(1899, 12, 30),
                                  QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("hh:mm:ss"))));
        break;
      default:
        break;
      }
      // A sheet declared wider than its cells costs no empty cells.
      if (!cell.isNull() && !sheet.Add(r, c, std::move(cell))) {
        freexl_close(handle);
        fLastError = sheet.Error();
        return false;
      }
    }
  }
  freexl_close(handle);
  sheet.Finish(fFields, fRows, fRowCount);
  return true;
}

// Lists the sheets in two steps, because workbook.xml gives a sheet's name and an id, while the
// part that id stands for is in the relationships. No sheet is read here. A missing list of
// relationships does not fail at this point: the paths stay empty, and readXlsx() then finds no
// part to read.
bool TQVSheetFile::openXlsx()
{
  QuaZip zip(fPath);
  const qint64 maxCell = QVReaderLimits::CellLength.Value();
  if (!zip.open(QuaZip::mdUnzip)) {
    fLastError = tr("The file \"%1\" is not an Excel workbook that can be read.").arg(fPath);
    return false;
  }
  QHash<QString, QString> targets;
  {
    // The inner block closes this part before the next is opened, since the archive has one
    // current file that the parts share.
    TPartStream rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), maxCell);
    if (rels.State() == zrDamaged) {
      fLastError = tr("The workbook \"%1\" is damaged: its list of sheets cannot be read.").arg(fPath);
      return false;
    }
    if (rels.State() == zrRead) {
      QXmlStreamReader &r = rels.Reader();
      while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship"))
          targets.insert(attribute(r.attributes(), QLatin1String("Id")),
                         attribute(r.attributes(), QLatin1String("Target")));
      if (!rels.Finish().isEmpty()) {
        fLastError = tr("The workbook \"%1\" is damaged: its list of sheets cannot be read.").arg(fPath);
        return false;
      }
    }
  }
  TPartStream workbook(zip, QStringLiteral("xl/workbook.xml"), maxCell);
  if (workbook.State() != zrRead) {
    fLastError = tr("The file \"%1\" is not an Excel workbook that can be read.").arg(fPath);
    return false;
  }
  QXmlStreamReader &w = workbook.Reader();
  while (!w.atEnd()) {
    w.readNext();
    if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
      // Targets are relative to the folder of the workbook part unless they begin with a slash,
      // and names in the archive have no leading slash: "worksheets/sheet1.xml" and
      // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
      QString target = targets.value(attribute(w.attributes(), QLatin1String("id")));
      if (target.startsWith(QLatin1Char('/')))
        target = target.mid(1);
      else if (!target.isEmpty())
        target = QStringLiteral("xl/") + target;
      // Name and path are added together, even when the path is empty, so one index serves both
      // lists.
      fSheetNames << attribute(w.attributes(), QLatin1String("name"));
      fXlsxSheetPaths << target;
    }
  }
  if (const QString cause = workbook.Finish(); !cause.isEmpty()) {
    // The sheets listed before the damage was met are dropped, so no partial list is left.
    fSheetNames.clear();
    fXlsxSheetPaths.clear();
    fLastError = tr("The workbook \"%1\" cannot be read: %2").arg(fPath, cause);
    return false;
  }
  return true;
}

// Reads the parts in the order the cells need them: the date system, the shared texts, the styles,
// and then the sheet, whose cells refer to the texts and styles by number. The cells are thus
// complete as they are read, and no second pass is needed.
bool TQVSheetFile::readXlsx(int aIndex)
{
  const QString sheetName = fSheetNames.value(aIndex);
  const qint64 maxRows = QVReaderLimits::SheetRows.Value();
  const qint64 maxColumns = QVReaderLimits::SheetColumns.Value();
  const qint64 maxStrings = QVReaderLimits::SharedStrings.Value();
  const qint64 maxCell = QVReaderLimits::CellLength.Value();
  QuaZip zip(fPath);
  if (!zip.open(QuaZip::mdUnzip)) {
    fLastError = tr("The sheet \"%1\" cannot be read.").arg(sheetName);
    return false;
  }
  // Every part is read as a stream, never whole: a small file may unpack
  // to gigabytes. What a part names (a row, a column, a count of texts) is
  // checked against the limits before anything is sized by it.
  QString limitError;
  // Puts the reason in limitError, which ends the reading loops, and the code after a loop copies
  // it to fLastError. That way a limit is reported before a complaint about the XML it broke off.
  const auto overLimit = [&](const QString &aWhat, const TQVReaderLimit &aLimit) {
    limitError = tr("The workbook \"%1\" is refused: %2; %3.").arg(fPath, aWhat, aLimit.RaiseText());
    return false;
  };
  const auto damaged = [&](const QString &aPart) {
    fLastError = tr("The workbook \"%1\" is damaged: its part \"%2\" cannot be read.").arg(fPath, aPart);
    return false;
  };

  TSheetBuilder sheet(tr("The workbook \"%1\"").arg(fPath), sheetName);
  bool date1904 = false;
  {
    TPartStream part(zip, QStringLiteral("xl/workbook.xml"), maxCell);
    if (part.State() != zrRead) {
      fLastError = tr("The sheet \"%1\" cannot be read.").arg(sheetName);
      return false;
    }
    QXmlStreamReader &w = part.Reader();
    while (!w.atEnd())
      if (w.readNext() == QXmlStreamReader::StartElement && w.name() == QLatin1String("workbookPr")) {
        const QString v = attribute(w.attributes(), QLatin1String("date1904"));
        date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        // The rest of the part is not needed, so its checksum is not asked for here; openXlsx()
        // has read the part to its end.
        break;
      }
  }

  // The texts and the formats decide what every cell holds: damaged ones
  // refuse the sheet rather than give cells that are empty or wrong.
  QStringList shared;
  {
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    TPartStream part(zip, name, maxCell);
    if (part.State() == zrDamaged)
      return damaged(name);
    if (part.State() == zrRead) {
      QXmlStreamReader &s = part.Reader();
      QString current;
      bool inItem = false;
      // Text inside "rPh" is a reading aid for the characters beside it and not part of what the
      // cell shows, so its "t" elements are passed over.
      int phonetic = 0;
      while (!s.atEnd() && limitError.isEmpty()) {
        s.readNext();
        refuseOutsideEntities(s);
        if (s.isStartElement()) {
          if (s.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
          } else if (s.name() == QLatin1String("rPh")) {
            ++phonetic;
          } else if (s.name() == QLatin1String("t") && inItem && phonetic == 0) {
            // A formatted text has several "t" elements in one "si"; they are joined in current,
            // which is cleared when the next "si" begins.
            if (!readCellText(s, current, maxCell))
              break;
            if (current.size() > maxCell)
              overLimit(tr("text %1 is longer than %2 characters").arg(shared.size() + 1).arg(maxCell),
                        QVReaderLimits::CellLength);
          }
        } else if (s.isEndElement()) {
          if (s.name() == QLatin1String("si")) {
            // The list is checked before it grows. An empty text is added as well, because cells
            // name a text by its position, and leaving one out would shift those after it.
            if (shared.size() >= maxStrings)
              overLimit(tr("it holds more than %1 texts").arg(maxStrings), QVReaderLimits::SharedStrings);
            else if (!sheet.Charge(2 * current.size() + 40, 0))
              limitError = sheet.Error();
            else
              shared << current;
            inItem = false;
          } else if (s.name() == QLatin1String("rPh")) {
            --phonetic;
          }
        }
      }
      if (limitError.isEmpty() && part.TokenTooLong())
        overLimit(tr("a text is longer than %1 characters").arg(maxCell), QVReaderLimits::CellLength);
      if (limitError.isEmpty() && !part.Refusal().isEmpty())
        limitError = tr("The workbook \"%1\" is refused: its part \"%2\": %3.").arg(fPath, name, part.Refusal());
      if (!limitError.isEmpty()) {
        fLastError = limitError;
        return false;
      }
      if (const QString cause = part.Finish(); !cause.isEmpty()) {
        fLastError = tr("The workbook \"%1\" is damaged: its part \"%2\" cannot be read: %3").arg(fPath, name, cause);
        return false;
      }
    }
  }

  // One entry for each "xf" of "cellXfs", in order: a cell's "s" attribute is the index into this
  // list.
  QList<bool> dateStyles;
  {
    const QString name = QStringLiteral("xl/styles.xml");
    TPartStream part(zip, name, maxCell);
    if (part.State() == zrDamaged)
      return damaged(name);
    if (part.State() == zrRead) {
      QHash<int, QString> codes;
      QXmlStreamReader &s = part.Reader();
      // The part has "xf" elements in other lists too, and counting those would shift the index.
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
            // The format codes are already gathered here, as the file format puts "numFmts" before
            // "cellXfs". A built-in format has no code and is judged by its number.
            const int id = attribute(s.attributes(), QLatin1String("numFmtId")).toInt();
            dateStyles << isDateFormat(id, codes.value(id));
          }
        } else if (s.isEndElement() && s.name() == QLatin1String("cellXfs")) {
          inCellXfs = false;
        }
      }
      if (const QString cause = part.Finish(); !cause.isEmpty()) {
        fLastError = tr("The workbook \"%1\" is damaged: its part \"%2\" cannot be read: %3").arg(fPath, name, cause);
        return false;
      }
    }
  }

  const QString sheetPart = fXlsxSheetPaths.value(aIndex);
  TPartStream part(zip, sheetPart, maxCell);
  if (part.State() != zrRead) {
    fLastError = tr("The sheet \"%1\" cannot be read.").arg(sheetName);
    return false;
  }
  QXmlStreamReader &x = part.Reader();
  // The row being read, from 0. While it is -1 no row has begun, and cells are passed over.
  qint64 rowIndex = -1;
  // Where a cell that names no place goes: after the last one of its row.
  qint64 nextColumn = 0;
  while (!x.atEnd() && limitError.isEmpty()) {
    x.readNext();
    refuseOutsideEntities(x);
    if (!x.isStartElement())
      continue;
    if (x.name() == QLatin1String("row")) {
      const QString r = attribute(x.attributes(), QLatin1String("r"));
      bool ok = true;
      // A row without a number follows the one before. Numbers in the file start at 1, so after
      // row index 4 (row 5) this gives 6, and for the first row -1 + 2 = 1.
      const qint64 named = r.isEmpty() ? rowIndex + 2 : r.toLongLong(&ok);
      if (!ok || named < 1) {
        fLastError = tr("The sheet \"%1\" of \"%2\" is damaged: it names row \"%3\", which is no row number.")
                         .arg(sheetName, fPath, r);
        return false;
      }
      // Checked before the number is used, as the builder keeps rows in an int and counts sizes by
      // them.
      if (named > maxRows) {
        overLimit(tr("its sheet \"%1\" names row %2, beyond %3 rows").arg(sheetName).arg(named).arg(maxRows),
                  QVReaderLimits::SheetRows);
        break;
      }
      rowIndex = named - 1;
      nextColumn = 0;
      continue;
    }
    if (x.name() != QLatin1String("c") || rowIndex < 0)
      continue;
    const QXmlStreamAttributes attrs = x.attributes();
    const QString ref = attribute(attrs, QLatin1String("r"));
    const QString type = attribute(attrs, QLatin1String("t"));
    // A cell without a style reads as 0, the first entry of the style list.
    const int style = attribute(attrs, QLatin1String("s")).toInt();
    const qint64 column = ref.isEmpty() ? nextColumn : columnOf(ref, maxColumns);
    if (column >= maxColumns) {
      overLimit(tr("its sheet \"%1\" names cell %2, beyond %3 columns").arg(sheetName, ref).arg(maxColumns),
                QVReaderLimits::SheetColumns);
      break;
    }
    QString value, inlineText;
    bool hasInline = false;
    bool cellRead = true;
    // Runs to the cell's end tag. readCellText() stops on the end tag of its own element, so the
    // one of the cell is not missed. A "v" replaces the value, while the "t" elements of an inline
    // text are joined.
    while (cellRead && !x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QLatin1String("c"))
        break;
      if (x.isStartElement() && x.name() == QLatin1String("v")) {
        value.clear();
        cellRead = readCellText(x, value, maxCell);
      } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
        cellRead = readCellText(x, inlineText, maxCell);
        hasInline = true;
      }
      if (value.size() > maxCell || inlineText.size() > maxCell) {
        overLimit(tr("cell %1 of its sheet \"%2\" is longer than %3 characters")
                      .arg(ref.isEmpty() ? tr("in row %1").arg(rowIndex + 1) : ref, sheetName)
                      .arg(maxCell),
                  QVReaderLimits::CellLength);
        cellRead = false;
      }
    }
    // Either a limit was passed or the XML broke off. The code after the loop tells which, so no
    // message is set here.
    if (!cellRead)
      break;
    QVariant cell;
    bool sharedText = false;
    if (type == QLatin1String("s")) {
      bool ok = false;
      const int index = value.toInt(&ok);
      // An empty value is allowed and leaves the cell empty; a number outside the list of texts
      // means that the parts do not fit together, and the sheet is refused.
      if (!value.isEmpty() && (!ok || index < 0 || index >= shared.size())) {
        fLastError = tr("The sheet \"%1\" of \"%2\" is damaged: cell %3 names a text the workbook does not hold.")
                         .arg(sheetName, fPath, ref.isEmpty() ? tr("in row %1").arg(rowIndex + 1) : ref);
        return false;
      }
      if (ok && !shared.value(index).isEmpty())
        cell = shared.at(index);
      sharedText = true;
    } else if (type == QLatin1String("inlineStr") || hasInline) {
      if (!inlineText.isEmpty())
        cell = inlineText;
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
      // The text a formula gave, or an error such as #N/A, is kept as text.
      if (!value.isEmpty())
        cell = value;
    } else if (type == QLatin1String("b")) {
      cell = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (!value.isEmpty()) {
      bool ok = false;
      const double number = value.toDouble(&ok);
      // A value that does not read as a number is kept as text. The style decides about the rest:
      // 45292 is 1 January 2024 in the 1900 system under a date style and the number 45292 under
      // another. A style past the end of the list counts as no date.
      if (!ok)
        cell = value;
      else if (dateStyles.value(style))
        cell = serialToDateTime(number, date1904);
      else
        cell = number;
    }
    // The reference had no column letters, so the cell has no place and is left out.
    if (column < 0)
      continue;
    // Empty cells move this on as well: after C5, a cell without a reference goes to column D even
    // if C5 held nothing.
    nextColumn = column + 1;
    if (!sheet.Add(rowIndex, column, std::move(cell), sharedText)) {
      limitError = sheet.Error();
      break;
    }
  }
  // The limits are asked about first, then the soundness of the part, because a part stopped at a
  // limit was not read to its end and would look damaged.
  if (limitError.isEmpty() && part.TokenTooLong())
    overLimit(tr("its sheet \"%1\" holds a text longer than %2 characters").arg(sheetName).arg(maxCell),
              QVReaderLimits::CellLength);
  if (limitError.isEmpty() && !part.Refusal().isEmpty())
    limitError = tr("The workbook \"%1\" is refused: its sheet \"%2\" (by row %3): %4.")
                     .arg(fPath, sheetName)
                     .arg(rowIndex + 1)
                     .arg(part.Refusal());
  if (!limitError.isEmpty()) {
    fLastError = limitError;
    return false;
  }
  if (const QString cause = part.Finish(); !cause.isEmpty()) {
    fLastError = tr("The sheet \"%1\" of \"%2\" cannot be read: %3").arg(sheetName, fPath, cause);
    return false;
  }
  // Reached only once the whole part has been read and its checksum matched, so the rows handed
  // over are complete.
  sheet.Finish(fFields, fRows, fRowCount);
  return true;
}
