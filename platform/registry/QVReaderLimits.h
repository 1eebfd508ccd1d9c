#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

// How far the readers of outside files (letter templates, workbooks, text
// files, mail) go before they refuse a file as hostile or damaged. Each
// limit is a setting under "Options\Limits" of the current user; a
// missing or unreadable setting keeps its default, which lies well above
// any file a real program writes.
struct TQVReaderLimit
{
  const char *Name;  // the setting's value name
  qint64 Default;
  const char *Unit;  // "MB" for sizes read as megabytes, else empty

  // The limit in force (sizes in bytes).
  qint64 Value() const;
  // "…the limit is 32 MB (the setting "Options\Limits\Largest Document
  // Part (MB)" raises it)."
  QString RaiseText() const;
};

namespace QVReaderLimits {
// Sizes of one part of a packed document or workbook, unpacked.
inline constexpr TQVReaderLimit DocumentXmlPart{"Largest Document Text Part (MB)", 32, "MB"};
inline constexpr TQVReaderLimit DocumentPart{"Largest Document Part (MB)", 256, "MB"};
inline constexpr TQVReaderLimit Document{"Largest Document (MB)", 1024, "MB"};
inline constexpr TQVReaderLimit XmlDepth{"Deepest XML Nesting", 1000, ""};
// Workbooks: the format's own maxima for rows and columns.
inline constexpr TQVReaderLimit SheetRows{"Most Sheet Rows", 1048576, ""};
inline constexpr TQVReaderLimit SheetColumns{"Most Sheet Columns", 16384, ""};
inline constexpr TQVReaderLimit SharedStrings{"Most Shared Texts", 10000000, ""};
inline constexpr TQVReaderLimit CellLength{"Longest Cell (characters)", 1048576, ""};
// Old workbooks (.xls): the reader sizes each sheet by the rows and columns
// it declares, so these bound what a few bytes can make it hold. The cells
// of a .xlsx sheet that hold a value count against the same limit.
inline constexpr TQVReaderLimit Sheets{"Most Sheets", 10000, ""};
inline constexpr TQVReaderLimit WorkbookCells{"Most Workbook Cells", 50000000, ""};
// Tables of dBASE and Access files.
inline constexpr TQVReaderLimit TableRows{"Most Table Rows", 10000000, ""};
inline constexpr TQVReaderLimit TableColumns{"Most Table Columns", 2048, ""};
// Mail messages and calendar entries.
inline constexpr TQVReaderLimit MailMessage{"Largest Mail Message (MB)", 256, "MB"};
inline constexpr TQVReaderLimit MailParts{"Most Mail Parts", 10000, ""};
inline constexpr TQVReaderLimit MailDepth{"Deepest Mail Nesting", 100, ""};
inline constexpr TQVReaderLimit CalendarEntry{"Largest Calendar Entry (MB)", 64, "MB"};
inline constexpr TQVReaderLimit CalendarComponents{"Most Calendar Components", 100000, ""};
inline constexpr TQVReaderLimit CalendarDepth{"Deepest Calendar Nesting", 100, ""};
// History exports (their nesting is bounded by XmlDepth).
inline constexpr TQVReaderLimit HistoryFile{"Largest History File (MB)", 2048, "MB"};
// Registry files imported from outside.
inline constexpr TQVReaderLimit RegistryFile{"Largest Registry File (MB)", 64, "MB"};
inline constexpr TQVReaderLimit RegistryLine{"Longest Registry Line (characters)", 16777216, ""};
inline constexpr TQVReaderLimit RegistryKeys{"Most Registry Keys", 100000, ""};
// Rich text (notes, pasted text, letter texts kept as RTF).
inline constexpr TQVReaderLimit RichText{"Largest Rich Text (MB)", 64, "MB"};
inline constexpr TQVReaderLimit RichTextDepth{"Deepest Rich Text Nesting", 1000, ""};
inline constexpr TQVReaderLimit RichTextCells{"Most Rich Text Table Cells", 200000, ""};
inline constexpr TQVReaderLimit RichTextPictures{"Largest Rich Text Pictures (MB)", 256, "MB"};
// Profile files (export templates).
inline constexpr TQVReaderLimit ProfileFile{"Largest Profile File (MB)", 16, "MB"};
inline constexpr TQVReaderLimit ProfileEntries{"Most Profile Entries", 100000, ""};
// Delimited text files (.csv, .txt); they are read a piece at a time, so
// this bounds the rows a file can bring rather than the memory a read holds.
inline constexpr TQVReaderLimit TextFile{"Largest Text File (MB)", 512, "MB"};
// One record of such a file (its cells bounded by CellLength): a record is
// held whole while it is split, so this bounds what one line can cost.
inline constexpr TQVReaderLimit TextRecord{"Longest Text Record (characters)", 16777216, ""};
inline constexpr TQVReaderLimit TextFields{"Most Text Record Fields", 16384, ""};
// XML parts from outside (letter templates, workbooks, history exports):
// the attributes of one element (the XML reader's time grows with the
// square of their count on one element; real files carry a few dozen at
// most) and the elements a letter template's part holds at once.
inline constexpr TQVReaderLimit XmlAttributes{"Most XML Attributes", 256, ""};
inline constexpr TQVReaderLimit XmlElements{"Most XML Elements", 4000000, ""};
// What one job (an import's reading of its source, a merge) may hold in
// memory, as its readers reckon it: past it the job is refused by name
// rather than the program running out of memory.
inline constexpr TQVReaderLimit JobMemory{"Largest Job Memory (MB)", 1024, "MB"};
// Small files read whole: report files brought in, saved field maps,
// lists of mail header lines.
inline constexpr TQVReaderLimit ReportFile{"Largest Report File (MB)", 64, "MB"};
inline constexpr TQVReaderLimit FieldMapFile{"Largest Field Map File (MB)", 16, "MB"};
inline constexpr TQVReaderLimit FieldMapLines{"Most Field Map Lines", 100000, ""};
inline constexpr TQVReaderLimit HeaderListFile{"Largest Header List File (MB)", 1, "MB"};
inline constexpr TQVReaderLimit HeaderListLines{"Most Header List Lines", 10000, ""};
// A file attached to a mail is bounded by the largest message
// (MailMessage): a larger one could not be read back.
} // namespace QVReaderLimits

// "The file "name" was not read: it is larger than 16 MB; the limit is ...",
// for a reader that refuses a file by its size without reading it whole.
QString QVFileTooLargeText(const QString &aFileName, const TQVReaderLimit &aLimit);

// Reads the whole of an open file of at most aLimit bytes. A larger file
// (or one that grows past the limit while it is read) is refused before
// more than the limit is held: false, aBytes empty and aError "The file
// "name" was not read: it is larger than 16 MB; the limit is ...". A read
// error is told the same way.
bool QVReadFileWithin(QFile &aFile, const TQVReaderLimit &aLimit, QByteArray &aBytes, QString &aError);

#include <QIODevice>

// Hands an XML part's bytes on to the XML reader as they come and stops
// the part where it passes a limit, before the reader has to hold (or
// compare) what passes it: more attributes on one element than
// XmlAttributes (the reader checks each attribute against all earlier
// ones, so their count costs its square in time), more elements than
// XmlElements, or, when aMaxRun is given, a run of more than aMaxRun bytes
// without markup (the reader holds a whole text or tag in memory). After
// a stop the reader sees the part end early; Refusal() says why.
class TQVXmlGuardDevice : public QIODevice
{
public:
  // aCountElements false: a file bounded otherwise (a workbook by its
  // cells, a history export by its size and the job's memory) is not
  // refused by its count of elements.
  TQVXmlGuardDevice(QIODevice &aSource, qint64 aMaxRun = 0, bool aCountElements = true);
  bool isSequential() const override { return true; }
  bool atEnd() const override;
  qint64 bytesAvailable() const override;
  // A run without markup went past aMaxRun.
  bool TooLong() const { return fTooLong; }
  // Why the part was stopped, with the limit's setting ("it holds more
  // than 10000 attributes on one element; the limit is ..."); empty while
  // it reads.
  const QString &Refusal() const { return fRefusal; }
  bool Stopped() const { return fTooLong || !fRefusal.isEmpty(); }

protected:
  qint64 readData(char *aData, qint64 aMax) override;
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  enum TState { sText, sOpen, sBang, sStartTag, sQuoted, sSkipTag, sComment, sCData, sPI, sDoctype };
  QIODevice &fSource;
  qint64 fMaxRun, fMaxAttributes, fMaxElements;
  qint64 fRun = 0, fAttributes = 0, fElements = 0;
  TState fState = sText;
  char fQuote = 0, fPrev = 0;
  int fDashes = 0, fDepth = 0;
  bool fTooLong = false;
  QString fRefusal;
};
