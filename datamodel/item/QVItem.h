#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TQVDBDataFiller;
class TQVList;
class TQVItem;
class TQVTextColumns;
class TQVRecordColumns;
struct TQVColumnDesc;

// How a record's setters treat a change: while the data filler copies a row
// into a record (wmCreation) nothing is marked modified.
enum TQVWriteMode { wmUnknown = 0, wmCreation = 1, wmLocal = 2, wmRemote = 3 };

// Rights mask of an item: Read 1, Write 2, Delete 4, Modify 8, Supervisor 16,
// DMU 32, Printing 64, RemoteSync 128.
using TQVRightsMask = int;
constexpr TQVRightsMask QVFullItemRights = 15;

// What a save found when another user had saved the same row since this
// user read it, and both changed the same columns: the save wrote nothing
// of the record, and the record keeps this user's values until the user
// chooses (ResolveSaveConflict). Columns the other user changed alone are
// no conflict: the save takes them and writes this user's changes beside
// them.
struct TQVSaveConflict
{
  QString Table;
  int Key = -1;
  // The row's time stamp now: when the other user's save wrote it.
  TDateTime TheirTimeStamp = 0;
  // The columns both users changed, with the values as this user read
  // them, as the other user stored them and as this user has them now
  // (display texts, not SQL literals).
  QStringList Columns;
  QStringList Read;
  QStringList Theirs;
  QStringList Mine;
  // The row as it is stored now.
  std::shared_ptr<TQVItem> TheirVersion;
  // Positions of Columns among the record's UPDATE columns.
  std::vector<int> Indexes;
};

// The user's answer to a conflict: take the other user's values of the
// columns both changed, or write this user's over them.
enum class TQVConflictChoice { KeepTheirs, WriteMine };

// A list creates its records through this: the class reference of the
// records it holds.
using TQVItemClass = std::unique_ptr<TQVItem> (*)();

template <class T>
std::unique_ptr<TQVItem> QVCreateItem()
{
  return std::make_unique<T>();
}

template <class T>
constexpr TQVItemClass QVItemClass()
{
  return &QVCreateItem<T>;
}

// Base of every stored record (and of every list). A record builds the one
// statement that writes it, runs it on the connection of the query it is
// given, takes a new key from the database's key source (the column's
// maximum plus one where there is none) and takes another when a writer
// beside the source got there first.
class TQVItem
{
public:
  TQVItem();
  virtual ~TQVItem();
  TQVItem(const TQVItem &) = delete;
  TQVItem &operator=(const TQVItem &) = delete;

  int DBKey() const { return fDBKey; }
  void SetDBKey(int aValue) { Change(fDBKey, aValue); }
  int InsertKey() const { return fInsertKey; }
  void SetInsertKey(int aValue) { Change(fInsertKey, aValue); }
  const QString &GuidKey() const { return fGuidKey; }
  void SetGuidKey(const QString &aValue) { Change(fGuidKey, aValue); }
  const QString &Description() const { return fDescription; }
  void SetDescription(const QString &aValue) { Change(fDescription, aValue); }
  TDateTime TimeStamp() const { return fTimeStamp; }
  void SetTimeStamp(TDateTime aValue) { Change(fTimeStamp, aValue); }

  bool Modified() const { return GetModified(); }
  void SetModified(bool aValue) { fModified = aValue; }
  bool DeletionFlag() const { return fDeletionFlag; }
  void SetDeletionFlag(bool aValue) { fDeletionFlag = aValue; }
  TQVWriteMode WriteMode() const { return fWriteMode; }
  void SetWriteMode(TQVWriteMode aValue) { fWriteMode = aValue; }
  const QString &ExecError() const { return fExecError; }
  void SetExecError(const QString &aValue) { fExecError = aValue; }

  // The record this one belongs to (a contact for its lists); not owned.
  TQVItem *Owner() const { return fOwner; }
  void SetOwner(TQVItem *aOwner) { fOwner = aOwner; }
  TQVList *OwnerList() const { return fParentList; }
  void SetOwnerList(TQVList *aList) { fParentList = aList; }

  int OwnerDBKey() const { return GetOwnerDBKey(); }
  void SetOwnerDBKey(int aValue) { Change(fOwnerDBKey, aValue); }
  // The owner key as stored in the record, -1 when none was set.
  int StoredOwnerDBKey() const { return fOwnerDBKey; }
  QString OwnerGuidKey() const;
  void SetOwnerGuidKey(const QString &aValue);

  TQVDBDataFiller *Filler() { return GetFiller(); }
  void SetFiller(TQVDBDataFiller *aFiller) { fFiller = aFiller; }

  // Re-reads what the statement or the server set after a successful write.
  // It runs as the record is filled from a row: what it sets marks no
  // change.
  virtual bool RefreshAfterSave(TQVQuery *aDS);
  virtual bool GetModified() const;
  // Whether the record's own row is to be written: for its own changes, or,
  // for a record not stored yet, for its lists' changes too, as their rows
  // carry its key. A parent whose GetModified counts its lists writes its
  // row by this.
  bool WritesOwnRow() const { return fModified || (fDBKey <= 0 && GetModified()); }
  // Deletes the record's rows; run by SaveToDB when DeletionFlag is set.
  virtual bool DeleteFromDB(TQVQuery *aDS);
  // Copies the values of another record (not its owner nor its list).
  virtual void Assign(const TQVItem &aItem);
  // The one statement that writes the record; empty when there is nothing
  // to write.
  virtual QString MakeSQL(TQVQuery *aDS);
  virtual bool SaveToDB(TQVQuery *aDS);
  // Whether saving the record as it stands changes its one existing row
  // with a single statement and writes nothing else. A save made of one
  // such statement is whole without a transaction of its own.
  virtual bool SavesInOneStatement() const { return false; }
  // The text values the record writes, with their tables and columns.
  virtual void TextColumns(TQVTextColumns &aColumns);
  // The stored columns of a record whose statements, row reader and
  // conflict columns are built from one description of them; nullptr for
  // a record that builds its own. A described record needs no MakeSQL,
  // UpdateColumnValues, TakeColumnValue, TextColumns, Assign or
  // DeleteFromDB of its own.
  virtual const TQVRecordColumns *ColumnDescription() const { return nullptr; }

  // The next free key of a column; -1 (and ExecError) on failure, after
  // which MakeSQL builds nothing and the save fails.
  int MakePrimKey(const QString &aTableName, const QString &aField, TQVQuery *aQry);
  // Moves the record to its list's deleted items, or marks it for deletion
  // on its own next save when it is in no list.
  void Delete();

  // What a time-stamp literal of the save stores for a moment: the moment
  // without its milliseconds.
  static TDateTime StoredMoment(TDateTime aValue);
  // The moment the last statement built for the record stamps its row
  // with (the database's clock, to the second).
  TDateTime SaveMoment() const { return fSaveMoment; }

  // The conflict the last save of the record ran into; nullptr when it
  // ran into none.
  const TQVSaveConflict *SaveConflict() const { return fConflict.get(); }
  // Applies the user's choice to the conflict: the record then holds the
  // other user's values of those columns, or keeps its own and takes the
  // other user's as the values read, so that the next save writes them
  // over the stored ones (and meets a conflict again only if the row was
  // changed once more since). False when there is no conflict.
  bool ResolveSaveConflict(TQVConflictChoice aChoice);

  // The UPDATE columns' values as the row holds them (fStoredColumns); a
  // save that rolls back puts them back.
  const QStringList &StoredColumns() const { return fStoredColumns; }
  // How many statements have written the record's row (a save that a
  // rollback undid counts too).
  quint64 WriteCount() const { return fWrites; }
  void SetStoredColumns(const QStringList &aValues) { fStoredColumns = aValues; }

protected:
  // Change-marking store: equal values change nothing; otherwise the record
  // becomes modified unless it is being filled from a row.
  template <class T>
  bool Change(T &aField, const T &aValue)
  {
    if (aField == aValue)
      return false;
    if (fWriteMode != wmCreation) {
      if (!fModified)
        BeforeFirstChange();
      fModified = true;
    }
    aField = aValue;
    return true;
  }
  // Runs once before a record that holds what its row holds takes its first
  // change: a stored record notes its UPDATE columns' values as the row
  // holds them, so that its save writes only the columns the user changed.
  virtual void BeforeFirstChange();
  // The values of the record's UPDATE columns now, in the order its
  // ChangedColumnsText names them; empty for a record written whole.
  virtual QStringList UpdateColumnValues() const;
  // The row of the record as it is stored now, read into a new record of
  // the record's class; nullptr when the row is gone or cannot be read.
  virtual std::unique_ptr<TQVItem> ReadStoredVersion(TQVQuery *aDS);
  // Takes one UPDATE column's value (by its position) from another record
  // of the same class.
  virtual void TakeColumnValue(int aIndex, const TQVItem &aFrom);
  // The statement of a described record: the UPDATE of the columns the
  // user changed, or the INSERT of a new row under the next free key.
  QString DescribedSQL(TQVQuery *aDS, const TQVRecordColumns &aColumns);
  // Takes one described column's value from a record of the same class.
  void TakeDescribedColumn(const TQVColumnDesc &aColumn, const TQVItem &aFrom);
  // Takes every value column (not the key, owner, GUID nor stamp) from a
  // record of the same class.
  void AssignDescribedColumns(const TQVItem &aFrom);
  void DescribedTextColumns(const TQVRecordColumns &aColumns, TQVTextColumns &aText);
  // A described column's value as the UPDATE compares and writes it.
  QString ColumnLiteral(const TQVColumnDesc &aColumn) const;
  // A new record whose INSERT the engine refused on a unique value other
  // than its key: where another user stored the row this one was to be
  // (the same contact's primary of the same type), sets fConflict with
  // that row as theirs and returns true. False for records that have no
  // such row.
  virtual bool MeetRowInPlace(TQVQuery *aDS);
  // What MeetRowInPlace does with the row another user stored in this
  // new record's place: the same value as this record's is the row this
  // record was to write, and becomes its own; another value sets
  // fConflict with that row as theirs, its one column (aColumn, at aIndex
  // of the UPDATE columns) told as aTheirText against aMineText. True.
  bool MeetStoredRow(std::shared_ptr<TQVItem> aTheirs, bool aSameValue, const QString &aTable, int aIndex,
                     const QString &aColumn, const QString &aTheirText, const QString &aMineText, TQVQuery *aDS);
  // Puts texts a user recognises in place of the conflict's keys (the
  // company's name for its key, say); nothing for records whose values are
  // their own texts.
  virtual void DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS);

  virtual int GetOwnerDBKey() const;
  TQVDBDataFiller *GetFiller();

  // The provider of the query's connection, for the SQL literals.
  static TADOProviderType ProviderOf(TQVQuery *aDS);
  static QString KeyText(int aKey) { return QString::number(aKey); }

  // "delete from <table> where <key> = DBKey"; true without a key.
  bool DeleteRow(const QString &aTable, const QString &aKeyField, TQVQuery *aDS);
  bool DeleteSecurityRows(const QString &aTable, TQVQuery *aDS);
  bool ExecuteStatement(TQVQuery *aDS, const QString &aStatement);

  // Statement texts of the record classes: "," + column + " = " + value
  // after the first assignment of an UPDATE, values joined by "," in an
  // INSERT.
  static QString UpdateText(const QString &aHead, const QStringList &aColumns, const QStringList &aValues,
                            const QString &aKeyField, int aKey);
  static QString ValuesText(const QString &aHead, const QString &aValuesWord, const QStringList &aValues);
  // A value of a row's INSERT: a text, a whole number, or SQL written into
  // the statement as it stands (a float, a moment's literal).
  struct TQVRowValue
  {
    enum TKind { rvText, rvNumber, rvSQL };
    TKind Kind;
    QString Text;
    qlonglong Number = 0;
    TQVRowValue(const QString &aText) : Kind(rvText), Text(aText) {}
    TQVRowValue(int aNumber) : Kind(rvNumber), Number(aNumber) {}
    static TQVRowValue SQL(const QString &aSQL)
    {
      TQVRowValue v(aSQL);
      v.Kind = rvSQL;
      return v;
    }
  };
  // The INSERT of a new row (aHead names its columns, aValues holds theirs
  // in order). Where the connection keeps row statements prepared (SQLite)
  // the values are bound to one text per table and kept for ExecuteWrite,
  // instead of being written into the text and taken out of it again;
  // elsewhere they are written in as literals, as ValuesText writes them.
  QString InsertText(TQVQuery *aDS, const QString &aHead, const QString &aValuesWord,
                     const std::vector<TQVRowValue> &aValues);
  // The same, its values bound when aBind is set.
  QString InsertText(TQVQuery *aDS, const QString &aHead, const QString &aValuesWord,
                     const std::vector<TQVRowValue> &aValues, bool aBind);
  // Whether InsertText binds the values on aDS's connection.
  static bool BindsRowValues(TQVQuery *aDS);
  bool HasWriteValues() const { return !fWriteValues.empty(); }
  // The UPDATE of a row (aHead: "UPDATE <table> Set ") that writes only
  // the columns whose values differ from aStored, the values the row held
  // when the user began to change the record (every column when aStored
  // does not match aColumns: not known), and then aStampColumn. A
  // colleague's change to another column since the row was read stays.
  // When aStored is known, the statement changes the row only while each
  // column it writes still holds the value read (UpdateIsConditioned), so
  // that a save meeting a colleague's change to the same column writes
  // nothing and the save asks what to do.
  QString ChangedColumnsText(TADOProviderType aProvider, const QString &aHead, const QStringList &aColumns,
                             const QStringList &aValues, const QStringList &aStored, const QString &aStampColumn,
                             const QString &aStamp, const QString &aKeyField, int aKey);

  QString BuildRefreshSelect(const QString &aTable, const QString &aKeyField, const QStringList &aFields) const;
  // Runs the re-read select of the record's row and hands the row to aRead,
  // which assigns the columns through the setters (after a save they mark
  // no change: see RefreshAfterSave).
  bool RefreshColumns(TQVQuery *aDS, const QString &aTable, const QString &aKeyField, const QStringList &aFields,
                      const std::function<void(const TQVQuery &)> &aRead);

  // The save protocol without the deletion and rights steps; shared by
  // records whose own SaveToDB wraps it.
  bool SaveRecord(TQVQuery *aDS);
  // Run before a save builds its statement: removes NUL characters from the
  // record's texts and checks them against their columns' sizes; false,
  // with the reason in ExecError, when one is too long.
  bool PrepareTexts();

  // The statement SaveRecord writes the record with; MakeSQL unless a
  // record builds it differently.
  virtual QString BuildWriteStatement(TQVQuery *aDS) { return MakeSQL(aDS); }
  // Runs one statement of SaveRecord. aSkipKeyConflict asks the engine, where
  // it can, to write nothing instead of failing when the key (or another
  // unique value) is taken, so that no savepoint is needed around it.
  struct TQVWriteOutcome
  {
    bool Success = false;
    int RowsAffected = -1;
    QString Error;
    QString ErrorCode;
  };
  virtual TQVWriteOutcome ExecuteWrite(TQVQuery *aDS, const QString &aSQL, bool aSkipKeyConflict);
  // What makes an INSERT write nothing, instead of failing, when a unique
  // value it holds is taken; empty where the engine has no such form.
  static QString SkipKeyConflictClause(TADOProviderType aProvider);

  // The moment this save stamps its rows with, as the provider's literal:
  // the database's clock, read once per transaction (once per statement
  // outside one). It is kept in fSaveMoment, so that the record holds the
  // stored value without reading its row back.
  QString SaveMomentSQL(TQVQuery *aDS);

  // Writes one failed statement of a save to the SQL log.
  static void LogFailedStatement(const QString &aSQL, const QString &aError);

  // Set by ChangedColumnsText: the statement's row condition holds the
  // values read of the columns it writes.
  bool fConditionedUpdate = false;
  QStringList fUpdateColumnNames;
  QString fUpdateTable;
  std::unique_ptr<TQVSaveConflict> fConflict;

  int fDBKey = -1;
  // The UPDATE columns' values as the row holds them: noted when the user
  // begins to change a record read from its row, set to what a save wrote
  // after it; empty when they are not known (a new record), and every
  // column is then written.
  QStringList fStoredColumns;
  quint64 fWrites = 0;
  // The values InsertText bound for the statement being written.
  std::vector<QVariant> fWriteValues;
  int fOwnerDBKey = -1;
  int fInsertKey = -1;
  QString fGuidKey;
  QString fDescription;
  bool fModified = false;
  bool fDeletionFlag = false;
  TQVItem *fOwner = nullptr;
  TQVList *fParentList = nullptr;
  TDateTime fTimeStamp = 0;
  TQVDBDataFiller *fFiller = nullptr;
  TQVWriteMode fWriteMode = wmLocal;
  QString fExecError;

  // Highest key that collided during the current save; the next key is
  // read from the table and taken above it.
  int fCollidedKey = -1;
  // Set when MakePrimKey failed while the statement was built.
  bool fKeyLookupFailed = false;
  // Table and key column of the last key MakePrimKey gave, and whether it
  // came from the database's key source.
  QString fKeyTable;
  QString fKeyField;
  bool fKeyFromSource = false;
  TDateTime fSaveMoment = 0;

private:
  // Whether the row with the key the failed INSERT tried exists: if not,
  // the unique value that was taken lies in another column, and another
  // key would not help.
  bool KeyIsTaken(TQVQuery *aDS, int aKey);
  // After a conditioned UPDATE changed no row: reads the row as stored now.
  // True when nothing of what this user changed was changed by another:
  // the record then takes the values read anew and its UPDATE can run
  // again. False when the row is gone, or with fConflict set.
  bool CheckStoredVersion(TQVQuery *aDS);
};

// The records of a record's save (a contact with its lists, links and
// company) whose last save ran into a conflict.
std::vector<TQVItem *> QVItemsWithSaveConflict(TQVItem *aRoot);

// A record that carries the current user's rights on it.
class TQVItemSecurity : public TQVItem
{
public:
  TQVRightsMask Rights() const { return fRights; }
  void SetRights(TQVRightsMask aValue) { fRights = aValue; }

  bool SaveToDB(TQVQuery *aDS) override;
  virtual void DetermineRights() = 0;

protected:
  // The rights of the current user on a row of the table: asked of the
  // rights source when the filler's database is secured, otherwise
  // aUnsecuredRights (full item rights, the same value a list load gives,
  // unless the record's class grants less).
  TQVRightsMask EffectiveRights(const QString &aTable, TQVRightsMask aUnsecuredRights = QVFullItemRights);

  TQVRightsMask fRights = 0;
};

// A record with a position among its siblings.
class TQVItemOrdered : public TQVItem
{
public:
  int Order() const { return fOrder; }
  void SetOrder(int aValue) { Change(fOrder, aValue); }

  void Assign(const TQVItem &aItem) override;

protected:
  int fOrder = 0;
};

// Answers the rights of the current user on one row of a secured database.
// The database layer, which knows the directory and the rights tables,
// installs it; without one (or when it gives no answer) a record gets full
// item rights.
using TQVRightsSource =
    std::function<bool(TQVDBDataFiller *aFiller, const QString &aTable, int aKey, TQVRightsMask &aRights)>;
void QVSetRightsSource(TQVRightsSource aSource);

// Records removed from a list and not yet deleted from the database; the
// list owns them here until its next save deletes their rows.
class TQVDeletedList
{
public:
  TQVDeletedList() = default;
  TQVDeletedList(const TQVDeletedList &) = delete;
  TQVDeletedList &operator=(const TQVDeletedList &) = delete;

  void Add(std::unique_ptr<TQVItem> aItem);
  void Remove(int aIndex);
  TQVItem *GetQVItem(int aItemIndex) const;
  // The key text an entry is kept under.
  QString KeyText(int aItemIndex) const;
  int Count() const { return static_cast<int>(fDeletedList.size()); }
  void Clear() { fDeletedList.clear(); }

private:
  std::vector<std::pair<QString, std::unique_ptr<TQVItem>>> fDeletedList;
};

// A set of records of one class that belong to one owner. A list is itself
// an item: it has a key, an owner key and a GUID of its own.
class TQVList : public TQVItem
{
public:
  // aParent becomes the list's owner: its key is the owner key of every
  // record the list saves.
  explicit TQVList(TQVItem *aParent, TQVItemClass aItemClassRef);
  ~TQVList() override;

  TQVDeletedList &DeletedItems() { return fDeletedItems; }
  const TQVDeletedList &DeletedItems() const { return fDeletedItems; }
  int Capacity() const { return static_cast<int>(fList.capacity()); }
  void SetCapacity(int aValue);
  TQVItem *Parent() const { return fParent; }
  TQVItemClass ItemClass() const { return fClassRef; }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  bool SaveToDB(TQVQuery *aDS) override;

  // A new record of the list's class, appended; nullptr on failure.
  virtual TQVItem *NewItem();
  virtual int Count() const { return static_cast<int>(fList.size()); }
  // Moves one record into the deleted items; an index outside the list is
  // ignored.
  virtual void Delete(int aIndex);

  // Appends a record made elsewhere (a loader's), taking it over.
  TQVItem *Add(std::unique_ptr<TQVItem> aItem);
  void Clear();
  void DeleteByKey(int aDBKey);
  void DeleteByGUID(const QString &aGUID);
  TQVItem *ItemByKey(int aDBKey) const;
  TQVItem *ItemByGUID(const QString &aGUID) const;
  TQVItem *ItemByDescription(const QString &aDesc) const;
  TQVItem *ItemByDescriptionIgnoreCase(const QString &aDesc) const;
  // The record at an index, or nullptr outside 0..Count-1.
  TQVItem *GetiItem(int aIndex) const;
  int IndexOf(const TQVItem *aItem) const;
  // The cursor is at or beyond the end (EOF is a C library macro).
  bool Eof() const { return fInternalCount >= Count(); }
  bool ModifiedItem() const;

  // Cursor walk: FirstItem sets the cursor to 0, NextItem returns the
  // record at the cursor and advances it, LastItem puts the cursor at the
  // end. FirstItem and LastItem give nullptr on an empty list.
  TQVItem *FirstItem();
  TQVItem *NextItem();
  TQVItem *LastItem();

protected:
  // Whether a save gives the record the list's owner key. Lists that show
  // records of other owners keep those owners.
  virtual bool TakesListOwnerKey(const TQVItem &aItem) const;

  std::vector<std::unique_ptr<TQVItem>> fList;
  TQVItemClass fClassRef;
  int fInternalCount = 0;
  TQVItem *fParent;
  TQVDeletedList fDeletedItems;
};

// Typed accessors of a list class: the record at an index, New, First,
// Next and Last of the list's record type.
#define QV_TYPED_LIST_ACCESSORS(ItemType, GetName)                                                           \
public:                                                                                                      \
  ItemType *GetName(int aIndex) const { return static_cast<ItemType *>(GetiItem(aIndex)); }                 \
  ItemType *New() { return static_cast<ItemType *>(NewItem()); }                                             \
  ItemType *First() { return static_cast<ItemType *>(FirstItem()); }                                         \
  ItemType *Next() { return static_cast<ItemType *>(NextItem()); }                                           \
  ItemType *Last() { return static_cast<ItemType *>(LastItem()); }

// Control GUIDs: the text of a new GUID without its braces (36 characters,
// upper-case hexadecimal digits in groups of 8-4-4-4-12).
class TQVGUID
{
public:
  static QString GenerateControl();
};
