/*
 * Turns bytes into text and splits delimited text into records. A cursor walks either a string
 * held in memory or a file decoded in pieces; OpenFile settles the encoding first, since the
 * pieces are decoded separately later. Next and Skip share one scanner, which appends pieces to
 * fText as it needs them and drops those behind fPos when the next record starts. fPieces ties
 * each piece's first byte to its index in fText, which lets Place and Seek name a position that
 * outlives the dropped text. Parse runs such a cursor over a whole string.
 */
#include "QVDelimitedText.h"

#include "QVReaderLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>

QString TQVDelimitedText::Decode(const QByteArray &aBytes)
{
  if (aBytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return utf16.decode(aBytes.mid(2));
  }
  // Stateless makes a sequence cut off at the end count as an error instead of being held for a
  // next call. A lone byte E9, as in a Windows-1252 "café", is invalid UTF-8 too, so such bytes
  // take the fallback below.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(aBytes);
  if (!utf8.hasError())
    return text;
  static QTextCodec *const ansi = QTextCodec::codecForName("Windows-1252");
  return ansi ? ansi->toUnicode(aBytes) : QString::fromLatin1(aBytes);
}

bool TQVDelimitedText::DecodeChecked(const QByteArray &aBytes, QString &aText)
{
  // The mark is looked for first because marked UTF-16 rightly holds zero bytes. On refusal aText
  // is left as it was.
  const bool marked = aBytes.startsWith("\xEF\xBB\xBF") || aBytes.startsWith("\xFF\xFE") ||
                      aBytes.startsWith("\xFE\xFF");
  if (!marked && aBytes.contains('\0'))
    return false;
  aText = Decode(aBytes);
  return true;
}

namespace
{

const QTextCodec *ansiCodec()
{
  static QTextCodec *const ansi = QTextCodec::codecForName("Windows-1252");
  return ansi;
}

// Where a piece of UTF-8 may end so that it decodes by itself as it does
// within the whole: before a sequence the piece holds only the start of.
qsizetype utf8Cut(const QByteArray &aBytes)
{
  // Needs at least one byte. Steps back over at most three continuation bytes to the lead byte. A
  // piece ending in 41 E2 82 stops at E2, which announces 3 bytes where only 2 are there, so the
  // cut falls before E2.
  const qsizetype n = aBytes.size();
  qsizetype i = n - 1;
  while (i > 0 && i > n - 4 && (uchar(aBytes.at(i)) & 0xC0) == 0x80)
    --i;
  const uchar lead = uchar(aBytes.at(i));
  const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // The cut is never 0, so a reader that advances by it always moves on.
  return length > n - i && i > 0 ? i : n;
}

// The same for UTF-16: whole code units, a surrogate pair kept together.
qsizetype utf16Cut(const QByteArray &aBytes, bool aLittleEndian)
{
  // Of 7 bytes, 6 are whole units; if the last unit is a high surrogate the cut becomes 4. The
  // test for 4 bytes keeps at least one unit in the piece.
  qsizetype cut = aBytes.size() & ~qsizetype(1);
  if (cut >= 4) {
    const uchar a = uchar(aBytes.at(cut - 2)), b = uchar(aBytes.at(cut - 1));
    const ushort unit = aLittleEndian ? ushort(a | (b << 8)) : ushort((a << 8) | b);
    if (unit >= 0xD800 && unit <= 0xDBFF)
      cut -= 2;
  }
  return cut;
}

// Why a file that holds zero bytes and no byte-order mark is refused:
// UTF-16 without a mark has a zero byte in nearly every character; a few
// among other text are stray bytes in a file of another encoding.
// aZeroLine is the line, from 1, of the first zero byte.
QString zeroBytesRefusal(const QString &aPath, qint64 aZeros, qint64 aSize, qint64 aZeroLine)
{
  // The border is one zero in eight bytes: 3 zeros in 100000 bytes give 24, which is less, so the
  // line is named; 500 zeros in 1000 bytes give 4000, so UTF-16 is assumed.
  if (aZeros * 8 < aSize)
    return TQVDelimitedText::tr("The file \"%1\" cannot be read: line %2 holds a zero byte (a NUL character), which "
                                "no text holds. Remove it and import again.")
        .arg(aPath)
        .arg(aZeroLine);
  return TQVDelimitedText::tr("The file \"%1\" cannot be read: it holds zero bytes, as UTF-16 text without a "
                              "byte-order mark does. Save it as UTF-8, or as UTF-16 with a byte-order mark.")
      .arg(aPath);
}

} // namespace

TQVDelimitedCursor::TQVDelimitedCursor()
{
  // Through Rewind this also sets fEnd, so a cursor without text or file reports its end at once.
  SetFormat(TQVDelimitedFormat());
}

TQVDelimitedCursor::TQVDelimitedCursor(const QString &aText, const TQVDelimitedFormat &aFormat) : fText(aText)
{
  fFirstLine = TQVDelimitedText::FirstLine(aText);
  // Text in memory is one piece starting at 0, so a place within it is simply an offset.
  fPieces = {{0, 0}};
  SetFormat(aFormat);
}

TQVDelimitedCursor::~TQVDelimitedCursor() = default;

void TQVDelimitedCursor::SetPieceBytes(qint64 aBytes)
{
  // Four bytes hold the longest UTF-8 sequence or a surrogate pair, so a cut piece can still
  // contain one whole character.
  fPieceBytes = std::max<qint64>(aBytes, 4);
}

bool TQVDelimitedCursor::OpenFile(const QString &aPath, QString &aError, bool aChecked)
{
  fFile.reset();
  fText.clear();
  fPieces.clear();
  fFirstLine.clear();
  fReadError.clear();
  fEncoding = eText;
  fLimited = true;
  fName = QFileInfo(aPath).fileName();
  // The limits are copied at opening, so one walk keeps the same bounds throughout.
  fMaxCell = QVReaderLimits::CellLength.Value();
  fMaxRecord = QVReaderLimits::TextRecord.Value();
  fMaxFields = QVReaderLimits::TextFields.Value();
  auto file = std::make_unique<QFile>(aPath);
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    aError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file->errorString());
    return false;
  }
  // A pipe cannot be read twice: its text is kept in memory.
  if (file->isSequential()) {
    if (aChecked) {
      file->close();
      if (!TQVDelimitedText::ReadText(aPath, fText, aError))
        return false;
    } else {
      QByteArray bytes;
      if (!QVReadFileWithin(*file, QVReaderLimits::TextFile, bytes, aError))
        return false;
      fText = TQVDelimitedText::Decode(bytes);
    }
    fPieces = {{0, 0}};
    fFirstLine = TQVDelimitedText::FirstLine(fText);
    Rewind();
    return true;
  }
  const QString name = QFileInfo(aPath).fileName();
  const TQVReaderLimit &limit = QVReaderLimits::TextFile;
  const qint64 size = file->size();
  if (size > limit.Value()) {
    aError = QVFileTooLargeText(name, limit);
    return false;
  }
  const QByteArray head = file->read(3);
  if (head.startsWith("\xEF\xBB\xBF")) {
    fEncoding = eUtf8;
    fDataStart = 3;
  } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
    fEncoding = head.startsWith("\xFF\xFE") ? eUtf16LE : eUtf16BE;
    fDataStart = 2;
  } else {
    // Without a mark the whole file decides: UTF-8 if every byte of it
    // reads as UTF-8, else Windows-1252; zero bytes refuse it.
    fDataStart = 0;
    bool utf8 = true;
    qint64 zeros = 0, linesBeforeZero = 0;
    bool zeroSeen = false;
    qint64 at = 0;
    for (;;) {
      QByteArray bytes;
      if (file->seek(at))
        bytes = file->read(fPieceBytes);
      if (bytes.isEmpty()) {
        if (file->error() != QFileDevice::NoError || at < file->size()) {
          aError = QCoreApplication::translate("TQVReaderLimit", "The file \"%1\" could not be read: %2")
                       .arg(name, file->errorString());
          return false;
        }
        break;
      }
      // A short read marks the end of the file. That last piece is not cut, so an incomplete
      // sequence there counts as an error and selects Windows-1252, as in Decode.
      const bool last = bytes.size() < fPieceBytes;
      bytes.truncate(last ? bytes.size() : utf8Cut(bytes));
      // Line breaks are counted only up to the first zero byte, which gives the line the refusal
      // names.
      if (!zeroSeen) {
        const qsizetype zero = bytes.indexOf('\0');
        linesBeforeZero += (zero < 0 ? bytes : bytes.left(zero)).count('\n');
        zeroSeen = zero >= 0;
      }
      zeros += bytes.count('\0');
      if (utf8) {
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = check.decode(bytes);
        utf8 = !check.hasError();
      }
      at += bytes.size();
      // A file still being written is not read past the limit.
      if (at > limit.Value()) {
        aError = QVFileTooLargeText(name, limit);
        return false;
      }
      if (last)
        break;
    }
    // Only a checked opening refuses zero bytes. Otherwise they pass as characters, since a zero
    // byte is valid UTF-8.
    if (zeros > 0 && aChecked) {
      aError = zeroBytesRefusal(aPath, zeros, size, linesBeforeZero + 1);
      return false;
    }
    fEncoding = utf8 ? eUtf8 : eAnsi;
  }
  fFile = std::move(file);
  // Must follow the settling of fEncoding, fDataStart and fFile, because Rewind already reads and
  // decodes the first piece.
  Rewind();
  // The first line as it stands: pieces until a line break or the end,
  // no further than a record may run.
  for (qsizetype from = 0;;) {
    // Only newly read text is searched. What is read here stays in fText with fPos at the start,
    // so the first record uses it without another read. At the end without a break both indexes
    // are -1, and left(-1) gives the whole text.
    const qsizetype cr = fText.indexOf(QLatin1Char('\r'), from), lf = fText.indexOf(QLatin1Char('\n'), from);
    if (cr >= 0 || lf >= 0 || fEnd) {
      fFirstLine = fText.left(cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf));
      break;
    }
    if (fText.size() > fMaxRecord) {
      refuse(tr("its line 1 is longer than %1 characters"), fMaxRecord, QVReaderLimits::TextRecord, 1);
      break;
    }
    from = fText.size();
    readPiece();
  }
  // Covers both a failed read and a first line that is too long.
  if (!fReadError.isEmpty()) {
    aError = fReadError;
    fFile.reset();
    return false;
  }
  return true;
}

void TQVDelimitedCursor::SetFormat(const TQVDelimitedFormat &aFormat)
{
  fFormat = aFormat;
  // The scanner looks at the delimiter's first character, so it must not be empty.
  fDelimiter = aFormat.Delimiter.isEmpty() ? QStringLiteral(",") : aFormat.Delimiter;
  Rewind();
}

// Appends the next decoded piece to fText. False means nothing was added: either the end was
// reached or the read failed, and then fReadError is set.
bool TQVDelimitedCursor::readPiece()
{
  if (fEnd || !fFile)
    return false;
  QByteArray bytes;
  if (fFile->seek(fNextByte))
    bytes = fFile->read(fPieceBytes);
  if (bytes.isEmpty()) {
    // An empty read is a normal end only if the file reports no error and its size has been
    // reached.
    if (fFile->error() != QFileDevice::NoError || fNextByte < fFile->size())
      fReadError = QCoreApplication::translate("TQVReaderLimit", "The file \"%1\" could not be read: %2")
                       .arg(QFileInfo(fFile->fileName()).fileName(), fFile->errorString());
    fEnd = true;
    return false;
  }
  const bool last = bytes.size() < fPieceBytes;
  qsizetype cut = bytes.size();
  if (!last) {
    if (fEncoding == eUtf8)
      cut = utf8Cut(bytes);
    else if (fEncoding == eUtf16LE || fEncoding == eUtf16BE)
      cut = utf16Cut(bytes, fEncoding == eUtf16LE);
    bytes.truncate(cut);
  }
  // Noted before the text is appended, while fText.size() is still the index where this piece
  // begins.
  fPieces.append({fNextByte, fText.size()});
  switch (fEncoding) {
  case eUtf8:
    // A zero-width no-break space opening a later piece is text, not a
    // byte-order mark.
    if (fNextByte == fDataStart)
      fText += QString::fromUtf8(bytes);
    else
      fText += QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom)
                   .decode(bytes);
    break;
  case eUtf16LE:
  case eUtf16BE: {
    // Only the text's own start drops a byte-order mark, as one decode of
    // the whole would.
    QStringDecoder utf16(fEncoding == eUtf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         fNextByte == fDataStart ? QStringDecoder::Flag::Default
                                                 : QStringDecoder::Flag::ConvertInitialBom);
    fText += utf16.decode(bytes);
    break;
  }
  default:
    fText += ansiCodec() ? ansiCodec()->toUnicode(bytes) : QString::fromLatin1(bytes);
    break;
  }
  // Advances by the bytes decoded, not those read, so a sequence held back by the cut opens the
  // next piece.
  fNextByte += cut;
  fEnd = last;
  return true;
}

// Ends the walk with a message. The result is always false so that step can return it directly; as
// the end of the text gives false too, fReadError tells the two apart.
bool TQVDelimitedCursor::refuse(const QString &aWhat, qint64 aLimit, const TQVReaderLimit &aSetting, int aRow)
{
  fReadError = tr("The file \"%1\" is refused: %2 (row %3); %4.")
                   .arg(fName, aWhat.arg(aLimit), QString::number(aRow), aSetting.RaiseText());
  // What the record held so far goes at once.
  fText = QString();
  fPieces.clear();
  fPos = 0;
  fEnd = true;
  return false;
}

void TQVDelimitedCursor::dropRead()
{
  // Finds the last piece that starts at or before fPos and removes the text ahead of it. With
  // pieces at 0, 100 and 200 and fPos 150, 100 characters go, the pieces start at 0 and 100, and
  // fPos is 50. Indexes into fText taken earlier are then stale.
  qsizetype k = 0;
  while (k + 1 < fPieces.size() && fPieces.at(k + 1).second <= fPos)
    ++k;
  if (k == 0)
    return;
  const qsizetype drop = fPieces.at(k).second;
  fText.remove(0, drop);
  fPieces.remove(0, k);
  for (auto &piece : fPieces)
    piece.second -= drop;
  fPos -= drop;
}

TQVDelimitedPlace TQVDelimitedCursor::Place() const
{
  if (fPieces.isEmpty())
    return {fNextByte, 0, fRow};
  qsizetype k = 0;
  while (k + 1 < fPieces.size() && fPieces.at(k + 1).second <= fPos)
    ++k;
  // The piece is named by its byte in the file, which stays valid after its text is dropped; the
  // offset counts characters from there.
  return {fPieces.at(k).first, fPos - fPieces.at(k).second, fRow};
}

void TQVDelimitedCursor::Seek(const TQVDelimitedPlace &aPlace)
{
  fUnclosedRow = 0;
  fRow = aPlace.Row;
  if (!fFile) {
    fPos = std::min(aPlace.Offset, fText.size());
    fEnd = true;
    return;
  }
  // A piece still held is reused. Otherwise everything is discarded and decoding starts again at
  // the piece's first byte, which is a character boundary.
  const auto here = std::find_if(fPieces.cbegin(), fPieces.cend(),
                                 [&](const QPair<qint64, qsizetype> &p) { return p.first == aPlace.Piece; });
  if (here != fPieces.cend()) {
    fPos = here->second + aPlace.Offset;
  } else {
    fText.clear();
    fPieces.clear();
    fEnd = false;
    fNextByte = aPlace.Piece;
    fPos = aPlace.Offset;
  }
  // The offset may lie beyond the first piece read, so reading goes on until fPos is covered or
  // the file ends.
  while (fPos >= fText.size() && readPiece()) {
  }
  fPos = std::min(fPos, fText.size());
}

void TQVDelimitedCursor::Rewind()
{
  Seek({fFile ? fDataStart : 0, 0, 1});
}

bool TQVDelimitedCursor::Next(QStringList &aRecord)
{
  aRecord.clear();
  return step(&aRecord);
}

bool TQVDelimitedCursor::Skip()
{
  // Takes the same path as Next, so rows, places and refusals agree, but builds no strings.
  return step(nullptr);
}

// With a comma and a double quote as format, a,"b ""x""",c gives three fields: a, then b "x" with
// each doubled qualifier reduced to one, then c. A null aRecord only moves the cursor.
bool TQVDelimitedCursor::step(QStringList *aRecord)
{
  dropRead();
  const QString &delimiter = fDelimiter, &qualifier = fFormat.Qualifier;
  const qsizetype dn = delimiter.size(), qn = qualifier.size();
  // What a test at one place may look at beyond it.
  const qsizetype ahead = std::max<qsizetype>({2 * qn, dn, 2});
  const bool build = aRecord != nullptr;
  QString field;
  int fields = 0;
  bool firstEmpty = true, fieldHasText = false;
  bool quoted = false, fieldStarted = false;
  int quoteRow = 0;
  qsizetype i = fPos;
  // Where the record and the field began, to bound both as they grow.
  qsizetype recordFrom = i, fieldFrom = i;
  int recordRow = fRow;
  const auto at = [&](qsizetype aAt, const QString &aWhat) {
    return !aWhat.isEmpty() && QStringView(fText).mid(aAt, aWhat.size()) == aWhat;
  };
  const auto endField = [&] {
    if (fields == 0)
      firstEmpty = !fieldHasText;
    ++fields;
    if (build)
      *aRecord << field;
    field.clear();
    fieldStarted = fieldHasText = false;
  };
  // A blank line (one empty field) is no record.
  const auto isRecord = [&] { return !(fields == 1 && firstEmpty); };
  const auto restart = [&] {
    fields = 0;
    firstEmpty = true;
    if (build)
      aRecord->clear();
  };
  for (;;) {
    if (fLimited) {
      // Lengths are counted in the source text, qualifiers included. Testing before each further
      // read stops an unclosed qualifier near the limit instead of loading the rest of the file.
      if (i - fieldFrom > fMaxCell) {
        if (build)
          aRecord->clear();
        return refuse(tr("a value of the record is longer than %1 characters"), fMaxCell,
                      QVReaderLimits::CellLength, recordRow);
      }
      if (i - recordFrom > fMaxRecord) {
        if (build)
          aRecord->clear();
        return refuse(tr("its record is longer than %1 characters"), fMaxRecord, QVReaderLimits::TextRecord,
                      recordRow);
      }
      if (fields > fMaxFields) {
        if (build)
          aRecord->clear();
        return refuse(tr("its record has more than %1 fields"), fMaxFields, QVReaderLimits::TextFields,
                      recordRow);
      }
    }
    // With a file open, readPiece either adds text or sets fEnd. The loop then starts over because
    // fText may have moved in memory.
    if (i + ahead > fText.size() && !fEnd) {
      readPiece();
      continue;
    }
    const qsizetype n = fText.size();
    if (i >= n)
      break;
    const QChar *d = fText.constData();
    const QChar c = d[i];
    if (quoted) {
      // A run up to the next qualifier or line break is taken at once.
      qsizetype j = i;
      // An empty qualifier never matches in at, so quoted implies it has a first character. If
      // only that character matches, the last branch below takes it as text.
      const QChar q0 = qualifier.at(0);
      while (j < n && d[j] != q0 && d[j] != QLatin1Char('\r') && d[j] != QLatin1Char('\n'))
        ++j;
      if (j > i) {
        if (build)
          field.append(d + i, j - i);
        fieldHasText = true;
        i = j;
        continue;
      }
      if (at(i, qualifier)) {
        if (at(i + qn, qualifier)) {
          if (build)
            field += qualifier;
          fieldHasText = true;
          i += 2 * qn;
        } else {
          quoted = false;
          i += qn;
        }
      } else {
        // The CR of a CR LF is not counted, so the pair adds one row; both characters stay in the
        // value.
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && d[i + 1] == QLatin1Char('\n'))))
          ++fRow;
        if (build)
          field += c;
        fieldHasText = true;
        ++i;
      }
      continue;
    }
    // Only at the start of a field does a qualifier open quoting. After a closing one fieldStarted
    // stays true, so "ab"c"d" reads as abc"d".
    if (!fieldStarted && at(i, qualifier)) {
      quoted = true;
      fieldStarted = true;
      quoteRow = fRow;
      i += qn;
    } else if (at(i, delimiter)) {
      endField();
      i += dn;
      fieldFrom = i;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      i += (c == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n')) ? 2 : 1;
      ++fRow;
      endField();
      fPos = i;
      if (isRecord())
        return true;
      // Nothing before a blank line is needed again: a file of blank
      // lines is read in pieces too.
      restart();
      dropRead();
      // dropRead may have shifted fPos, so the local indexes are taken from it again.
      i = recordFrom = fieldFrom = fPos;
      recordRow = fRow;
    } else {
      // A run of plain characters is taken at once: within a field a
      // qualifier is one of them.
      qsizetype j = i + 1;
      const QChar d0 = delimiter.at(0);
      while (j < n && d[j] != d0 && d[j] != QLatin1Char('\r') && d[j] != QLatin1Char('\n'))
        ++j;
      if (build)
        field.append(d + i, j - i);
      fieldStarted = fieldHasText = true;
      i = j;
    }
  }
  fPos = i;
  // Walking on past the end keeps what the end found.
  if (quoted)
    fUnclosedRow = quoteRow;
  // The last record needs no line break: a final "a," yields a and an empty field. After a closing
  // line break nothing is pending and the walk ends.
  if (fieldStarted || fieldHasText || fields > 0) {
    endField();
    return isRecord();
  }
  return false;
}

QList<QStringList> TQVDelimitedText::Parse(const QString &aText, const TQVDelimitedFormat &aFormat,
                                           int *aUnclosedRow)
{
  TQVDelimitedCursor cursor(aText, aFormat);
  QList<QStringList> records;
  QStringList record;
  while (cursor.Next(record))
    records << record;
  // Asked only after the loop, since an unclosed value shows itself at the end of the text.
  if (aUnclosedRow)
    *aUnclosedRow = cursor.UnclosedRow();
  return records;
}

QString TQVDelimitedText::FirstLine(const QString &aText)
{
  // Without a line break this is the whole text.
  return aText.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

bool TQVDelimitedText::ReadText(const QString &aPath, QString &aText, QString &aError)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    aError = tr("The file \"%1\" cannot be opened: %2").arg(aPath, file.errorString());
    return false;
  }
  QByteArray bytes;
  if (!QVReadFileWithin(file, QVReaderLimits::TextFile, bytes, aError))
    return false;
  if (!DecodeChecked(bytes, aText)) {
    // DecodeChecked fails only on a zero byte, so one is found here; the breaks before it plus one
    // give its line.
    const qsizetype first = bytes.indexOf('\0');
    aError = zeroBytesRefusal(aPath, bytes.count('\0'), bytes.size(), bytes.left(first).count('\n') + 1);
    return false;
  }
  return true;
}
