#pragma once

#include <QString>
#include <QStringList>

// The fixed search items of the advanced filter and the texts its rows
// store. The saved data holds these texts and keys themselves, so they are
// written here once: the editor's lists and the builder that turns saved
// data into SQL read them from this one table.
enum class TQVAdvItemKind {
  TextBlank, // text, with "is blank ()"
  Text,
  Number,
  Date,
  DateBlank, // date, with "is blank ()"
  HistoryKind,
  EventKind,
  Group,
  OppTemplate,
  OppType,
  OppStatus
};

struct TQVAdvFilterItem
{
  const char *Key;     // stored in the saved data
  const char *Table;
  const char *Column;
  TQVAdvItemKind Kind;
  const char *Caption; // shown when the item has no renameable label
  int LabelCode;       // renameable caption (option code); 0 for none
  // The separator shown in the editor's list before this item; nullptr for
  // none.
  const char *SectionBefore;
};

namespace QVAdvFilterItems {
// The 58 fixed items in list order (separators not counted).
const TQVAdvFilterItem *Items(int &aCount);
const TQVAdvFilterItem *ByKey(const QString &aKey);

// Operator lists; the texts are stored as they stand.
const QStringList &TextOperators();          // 9 entries
const QStringList &TextOperatorsWithBlank(); // + "is blank ()"
const QStringList &DateOperators();          // 12 entries; 0-5 relative
const QStringList &DateOperatorsWithBlank(); // + "is blank ()"
const QStringList &EqualityOperators();
const QStringList &EqualityOperatorsWithBlank();
const QStringList &MembershipOperators();
QString BlankOperator();

const QStringList &AndOr();       // group separator operators
const QStringList &Periods();     // relative-date periods
const QStringList &HistoryKinds();
const QStringList &EventKinds();
const QStringList &LineOptions(); // And, Or, Insert Line, Delete Line, NewGroup, End
// Stored line option keys by line option index (empty for Insert and Delete).
QString LineOptionKey(int aIndex);
int LineOptionIndexOfKey(const QString &aKey);
// "cffi__AllContacts", "cffi__Person", "cffi__Company", "cffi__Project".
const QStringList &ContactKindKeys();

// The stored history type of a history kind entry; 0 for none.
int HistoryType(int aIndex);
// The stored event type of an event kind entry; 0 for none.
int EventType(int aIndex);

// The operators a kind offers.
const QStringList &OperatorsOf(TQVAdvItemKind aKind);
} // namespace QVAdvFilterItems
