#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
struct TQVReaderLimit;

// How the fields of a delimited text file are told apart: the delimiter
// between fields and the qualifier around a field that holds delimiters,
// line breaks or (doubled) qualifiers. An empty delimiter is the comma; an
// empty qualifier quotes nothing.
struct TQVDelimitedFormat
{
  QString Delimiter = QStringLiteral(",");
  QString Qualifier = QStringLiteral("\"");
};

// Where a record of a delimited text begins, as a cursor gives it: the
// piece of the file it lies in (its first byte; 0 for a text in memory),
// how many characters into the text read from there, and the line it
// begins on, counted from 1.
struct TQVDelimitedPlace
{
  qint64 Piece = 0;
  qsizetype Offset = 0;
  int Row = 1;
};

// Walks the records of a delimited text one at a time, by the rules of
// TQVDelimitedText::Parse (which is built on it). Over a file, the text is
// read and decoded a piece at a time, so a walk holds a piece or two and
// the record it is in, never the whole file; a place taken with Place()
// leads back to that record with Seek().
class TQVDelimitedCursor
{
  Q_DECLARE_TR_FUNCTIONS(TQVDelimitedCursor)

public:
  // Over nothing until OpenFile.
  TQVDelimitedCursor();
  // Over a text in memory (shared, not copied).
  explicit TQVDelimitedCursor(const QString &aText, const TQVDelimitedFormat &aFormat = TQVDelimitedFormat());
  ~TQVDelimitedCursor();
  TQVDelimitedCursor(const TQVDelimitedCursor &) = delete;
  TQVDelimitedCursor &operator=(const TQVDelimitedCursor &) = delete;

  // Opens a file to be read a piece at a time. One pass over its bytes
  // first makes the refusals of TQVDelimitedText::ReadText (it cannot be
  // opened or read, is larger than the text-file limit, or, when
  // aChecked, holds zero bytes without a byte-order mark, with the same
  // messages) and chooses its encoding as Decode does, for the whole file.
  // False with aError.
  bool OpenFile(const QString &aPath, QString &aError, bool aChecked = true);
  // The size of the pieces a file is read in; small pieces let a test
  // make records cross them.
  void SetPieceBytes(qint64 aBytes);

  // Sets the delimiter and qualifier and goes back to the first record.
  void SetFormat(const TQVDelimitedFormat &aFormat);
  // The first line of the text as it stands, without its line break.
  const QString &FirstLine() const { return fFirstLine; }

  // The next record; false after the last one.
  bool Next(QStringList &aRecord);
  // Steps over the next record without building its fields; false after
  // the last one.
  bool Skip();
  // Where the next record (or the end) begins.
  TQVDelimitedPlace Place() const;
  // Goes back (or on) to a place taken from this cursor.
  void Seek(const TQVDelimitedPlace &aPlace);
  void Rewind();
  // Once the walk has reached the end: the row, counted from 1, that a
  // qualified field never closed begins in (the last record kept the rest
  // of the text); otherwise 0.
  int UnclosedRow() const { return fUnclosedRow; }
  // Why reading the file failed after it was opened (it went away or
  // could no longer be read, or a record went past a limit: a cell longer
  // than the longest cell, a record longer than the longest record or with
  // more fields than a record may have), naming the file, the row, the
  // limit and its setting; empty while it reads. A record past a limit is
  // refused where it passes it, never read whole.
  const QString &ReadError() const { return fReadError; }

private:
  enum TEncoding { eText, eUtf8, eUtf16LE, eUtf16BE, eAnsi };
  bool step(QStringList *aRecord);
  bool refuse(const QString &aWhat, qint64 aLimit, const TQVReaderLimit &aSetting, int aRow);
  bool readPiece();
  void dropRead();

  TQVDelimitedFormat fFormat;
  QString fDelimiter;
  QString fFirstLine;
  // The text at hand: the text in memory, or the pieces of the file read
  // since the piece the cursor is in, each with its first byte and where
  // its text begins in fText.
  QString fText;
  QList<QPair<qint64, qsizetype>> fPieces;
  qsizetype fPos = 0;
  int fRow = 1;
  int fUnclosedRow = 0;
  bool fEnd = true;
  std::unique_ptr<QFile> fFile;
  TEncoding fEncoding = eText;
  qint64 fDataStart = 0;
  qint64 fNextByte = 0;
  qint64 fPieceBytes = 1 << 20;
  QString fReadError;
  // The limits of a file's records (none for a text in memory).
  bool fLimited = false;
  QString fName;
  qint64 fMaxCell = 0, fMaxRecord = 0, fMaxFields = 0;
};

// The one reader of delimited text files: every importer reads its CSV
// and text files through it, so the names of the columns and the data
// rows always come from the same parse.
class TQVDelimitedText
{
  Q_DECLARE_TR_FUNCTIONS(TQVDelimitedText)

public:
  TQVDelimitedText() = delete;

  // The bytes as text: a UTF-8 or UTF-16 byte-order mark selects that
  // encoding; without one the bytes are UTF-8 where they read as UTF-8,
  // else Windows-1252.
  static QString Decode(const QByteArray &aBytes);
  // The same, but false when the bytes hold zero bytes without a mark:
  // UTF-16 without its mark would otherwise read as text with a zero
  // between every two letters.
  static bool DecodeChecked(const QByteArray &aBytes, QString &aText);

  // Records of the text: fields split at the delimiter, a field opened by
  // the qualifier at its start runs to the closing qualifier (a doubled
  // qualifier is one), keeping delimiters and line breaks; CR LF, LF or CR
  // end a record; a blank line is no record. When a qualified field is
  // never closed, aUnclosedRow (when given) gets the row, counted from 1,
  // that the field begins in, and the field keeps the rest of the text;
  // otherwise it gets 0.
  static QList<QStringList> Parse(const QString &aText, const TQVDelimitedFormat &aFormat = TQVDelimitedFormat(),
                                  int *aUnclosedRow = nullptr);

  // The first line of the text as it stands, without its line break.
  static QString FirstLine(const QString &aText);

  // Reads a file's text for its first line (same refusals but the parse).
  static bool ReadText(const QString &aPath, QString &aText, QString &aError);
};
