#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// How the fields of a delimited text file are told apart: the delimiter
// between fields and the qualifier around a field that holds delimiters,
// line breaks or (doubled) qualifiers. An empty delimiter is the comma; an
// empty qualifier quotes nothing.
struct TQVDelimitedFormat
{
  QString Delimiter = QStringLiteral(",");
  QString Qualifier = QStringLiteral("\"");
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

  // Reads and parses a whole file, refusing it (false, aError naming the
  // file and, where it lies in one, the row) when it cannot be read, is
  // UTF-16 without a byte-order mark or leaves a qualified field open.
  static bool ReadFile(const QString &aPath, const TQVDelimitedFormat &aFormat, QList<QStringList> &aRecords,
                       QString &aError);
  // Reads a file's text for its first line (same refusals but the parse).
  static bool ReadText(const QString &aPath, QString &aText, QString &aError);
};
