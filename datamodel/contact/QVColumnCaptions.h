#pragma once

#include <QString>

#include <span>
#include <vector>

class TQVRecordColumns;

// A stored column of a contact's rows and the caption a user knows it by.
// Where the database keeps its own word for the field (the field labels of
// the options, 2101 to 2307, and the company word 2002) that word is the
// caption, as the contact window's labels and columns show it; WordCode is
// 0 for a column that has no word, which keeps the built-in caption.
struct TQVColumnCaption
{
  const char *Table;
  const char *Column;
  int WordCode;
  // The caption of a column without a word; for one with a word the
  // option's built-in default stands while the database gives none.
  const char *BuiltIn;
};

// The descriptions of the contact's records whose columns are described:
// their captions are the description's.
const std::vector<const TQVRecordColumns *> &QVDescribedContactRecords();
// Every column with a caption, one row each.
std::span<const TQVColumnCaption> QVColumnCaptions();
// The row of a column (names compared without case), nullptr for a column
// not in the table.
const TQVColumnCaption *QVFindColumnCaption(const QString &aTable, const QString &aColumn);
// The caption of a column as the open database words it; the column's own
// name for one not in the table.
QString QVColumnCaption(const QString &aTable, const QString &aColumn);
