#pragma once

#include <QString>
#include <QtGlobal>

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
} // namespace QVReaderLimits
