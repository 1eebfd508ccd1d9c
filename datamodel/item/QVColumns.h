#pragma once

#include "QVItem.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

// What a stored column holds and how a record's member keeps it.
enum class TQVColumnKind {
  // The row's own key (DBKey); a new row takes the next free one.
  Key,
  // The key of the record's owner (OwnerDBKey, which a list may give).
  Owner,
  // A text member (QString).
  Text,
  // A whole-number member (int), a key of another table or a flag.
  Int,
  // The record's GUID (GuidKey).
  Guid,
  // The moment of the row's last write (TimeStamp): the save's moment.
  Stamp,
};

// How a table's statements spell their words; the texts stay as they have
// always been logged and compared.
enum class TQVStatementWords { Mixed, Upper, Lower };

// Which statements write a column.
enum class TQVColumnWrite {
  // The INSERT and the UPDATE.
  Always,
  // The INSERT alone: set when the row is made and never changed.
  Insert,
  // The INSERT, and every UPDATE beside the stamp whatever changed: a
  // column no colleague's change is told apart by.
  Each,
};

// One stored column of a record: its name, the member that holds it, the
// word a user knows it by and the database version it appeared in.
struct TQVColumnDesc
{
  const char *Name;
  TQVColumnKind Kind;
  // The member of the record the column holds (for Text and Int), by kind
  // a QString or an int; unused for the kinds TQVItem keeps itself.
  void *(*Field)(TQVItem &) = nullptr;
  TQVColumnWrite Write = TQVColumnWrite::Always;
  // The option code of the database's own word for the field; 0 for a
  // column without one, which is then known by BuiltIn (or by nothing:
  // nullptr, a column a user never sees named).
  int WordCode = 0;
  const char *BuiltIn = nullptr;
  // The database version that added the column; 0 for one of the first.
  int Since = 0;

  QString &Text(TQVItem &aItem) const { return *static_cast<QString *>(Field(aItem)); }
  int &Int(TQVItem &aItem) const { return *static_cast<int *>(Field(aItem)); }
};

// The member a column holds, for TQVColumnDesc::Field: named inside the
// record class's own description, where its members can be named.
template <class TRecord, auto TMember>
void *QVColumnField(TQVItem &aItem)
{
  return &(static_cast<TRecord &>(aItem).*TMember);
}

// Every stored column of a record's table, in the order of the row's
// INSERT. The UPDATE writes the Always columns other than the key and the
// stamp, in the same order (the positions TakeColumnValue and a save
// conflict name).
class TQVRecordColumns
{
public:
  TQVRecordColumns(TQVItemClass aClass, const char *aTable, std::initializer_list<TQVColumnDesc> aColumns,
                   TQVStatementWords aWords = TQVStatementWords::Mixed);

  // A new, empty record of the class the description is of.
  std::unique_ptr<TQVItem> NewRecord() const { return fClass(); }

  const QString &Table() const { return fTable; }
  const char *TableName() const { return fTableName; }
  const std::vector<TQVColumnDesc> &Columns() const { return fColumns; }
  // The column of a kind TQVItem keeps (the first one); nullptr when the
  // table has none.
  const QString &KeyColumn() const { return fKeyColumn; }
  const QString &StampColumn() const { return fStampColumn; }
  // The UPDATE's columns, and where each stands among Columns.
  const QStringList &UpdateNames() const { return fUpdateNames; }
  const std::vector<int> &UpdateColumns() const { return fUpdateColumns; }
  // "INSERT into <table> (<columns>) ".
  const QString &InsertHead() const { return fInsertHead; }
  const QString &ValuesWord() const { return fValuesWord; }
  // "UPDATE <table> Set ".
  const QString &UpdateHead() const { return fUpdateHead; }
  // A column by its name (compared without case); nullptr for one not in
  // the table.
  const TQVColumnDesc *Find(const QString &aColumn) const;

private:
  TQVItemClass fClass;
  const char *fTableName;
  QString fTable;
  std::vector<TQVColumnDesc> fColumns;
  QString fKeyColumn;
  QString fStampColumn;
  QStringList fUpdateNames;
  std::vector<int> fUpdateColumns;
  QString fInsertHead;
  QString fValuesWord;
  QString fUpdateHead;
};
