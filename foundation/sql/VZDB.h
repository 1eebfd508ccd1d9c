#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// The database engine kind of a connection. Every text that differs by
// engine is chosen by this value; the numbers are stored in settings.
enum TADOProviderType : std::uint8_t {
  ptOracle = 0,
  ptMSSQL = 1,
  ptDb2 = 2,
  ptSybase = 3,
  ptPervasive = 4,
  ptJET = 5,
  ptPostgreSQL = 6,
  ptUnknownProvider = 7,
  ptMySQL = 8,
  ptACE = 9,
  ptSQLite = 10,
};

constexpr int QVProviderTypeCount = 11;

class TADOProviderTypeSet
{
public:
  constexpr TADOProviderTypeSet() = default;
  constexpr TADOProviderTypeSet(std::initializer_list<TADOProviderType> aTypes)
  {
    for (auto t : aTypes)
      fBits |= bit(t);
  }
  constexpr bool Contains(TADOProviderType aType) const { return (fBits & bit(aType)) != 0; }
  constexpr void Include(TADOProviderType aType) { fBits |= bit(aType); }
  constexpr void Exclude(TADOProviderType aType) { fBits &= ~bit(aType); }
  constexpr bool IsEmpty() const { return fBits == 0; }
  constexpr bool operator==(const TADOProviderTypeSet &) const = default;

private:
  static constexpr std::uint32_t bit(TADOProviderType aType) { return 1u << static_cast<unsigned>(aType); }
  std::uint32_t fBits = 0;
};

// ---------------------------------------------------------------------------
// Schema model. A schema job fills a TDB for one provider, asks each object
// for its statement and runs the texts itself, in the order it chooses; the
// model holds no connection.

// Column kinds of the schema model. The numbers are those the schema jobs
// have always used; kinds without a name here (any other number up to 35)
// write "TYPE NOT SUPPORTED YET", numbers above 35 write no type at all.
enum TFieldType : int {
  ftUnknown = 0,
  ftString = 1,
  ftInteger = 3,
  ftFloat = 6,
  ftDateTime = 11,
  ftBlob = 15,
};

enum TDBConstraintType : std::uint8_t { dbctPrimary = 0, dbctForeign = 1 };

class TVZList;

// Base of every object of the model.
class TVZItem
{
public:
  explicit TVZItem(TVZItem *aOwner = nullptr) : fOwner(aOwner) {}
  virtual ~TVZItem() = default;
  TVZItem(const TVZItem &) = delete;
  TVZItem &operator=(const TVZItem &) = delete;

  TVZItem *Owner() const { return fOwner; }
  TVZList *OwnerList() const { return fParentList; }
  void SetOwnerList(TVZList *aList) { fParentList = aList; }

protected:
  TVZItem *fOwner = nullptr;
  TVZList *fParentList = nullptr;
};

// A list that owns its items. The cursor serves First/Next/Last: after
// First, the first Next returns the first item again.
class TVZList : public TVZItem
{
public:
  explicit TVZList(TVZItem *aParent = nullptr) : TVZItem(aParent), fParent(aParent) {}

  // Makes an item of the list's kind, appends it and returns it.
  virtual TVZItem *NewItem();
  virtual int Count() const { return static_cast<int>(fList.size()); }

  void Clear();
  // The cursor is at or past the end.
  bool Eof() const { return fInternalCount >= Count(); }
  // The item at an index; none outside 0..Count-1.
  TVZItem *GetiItem(int aIndex) const;
  TVZItem *Parent() const { return fParent; }

  int Capacity() const { return static_cast<int>(fList.capacity()); }
  void SetCapacity(int aValue) { fList.reserve(aValue > 0 ? static_cast<std::size_t>(aValue) : 0); }

protected:
  // Stands for the item class a list is made with.
  virtual std::unique_ptr<TVZItem> CreateItem() = 0;
  TVZItem *append(std::unique_ptr<TVZItem> aItem);

  std::vector<std::unique_ptr<TVZItem>> fList;
  int fInternalCount = 0;
  TVZItem *fParent = nullptr;
};

// Typed access shared by every list of the model.
template <class T>
class TVZTypedList : public TVZList
{
public:
  using TVZList::TVZList;

  T *Items(int aIndex) const { return static_cast<T *>(GetiItem(aIndex)); }
  T *New() { return static_cast<T *>(NewItem()); }
  T *First()
  {
    fInternalCount = 0;
    return Items(0);
  }
  T *Next()
  {
    if (Eof())
      return nullptr;
    return Items(fInternalCount++);
  }
  T *Last()
  {
    fInternalCount = Count();
    return Items(Count() - 1);
  }

protected:
  std::unique_ptr<TVZItem> CreateItem() override { return std::make_unique<T>(); }
};

class TDB;
class TDBTableList;
class TDBFieldList;
class TDBViewList;
class TDBConstraintList;
class TDBIndexList;

// One column.
class TDBField : public TVZItem
{
public:
  using TVZItem::TVZItem;

  const QString &FieldName() const { return fFieldName; }
  void SetFieldName(const QString &aValue) { fFieldName = aValue; }
  TFieldType FieldType() const { return fFieldType; }
  void SetFieldType(TFieldType aValue) { fFieldType = aValue; }
  bool AllowNull() const { return fAllowNull; }
  void SetAllowNull(bool aValue) { fAllowNull = aValue; }
  int StringSize() const { return fStringSize; }
  void SetStringSize(int aValue) { fStringSize = aValue; }
  bool IsAutoIncrement() const { return fIsAutoIncrement; }
  void SetIsAutoIncrement(bool aValue) { fIsAutoIncrement = aValue; }
  // The provider of the last generation.
  TADOProviderType ProviderType() const { return fProviderType; }

  // The column's definition inside a create table; empty for providers
  // that have no type words (unknown, Access 2007).
  QString GenerateSQL(TADOProviderType aProviderType);
  // The most characters the column holds on the provider: its size where
  // the provider's definition is a sized text type; 0 (no limit) for the
  // long and unbounded text types, for other kinds and for providers
  // without type words.
  int TextLimit(TADOProviderType aProviderType) const;

private:
  QString fFieldName;
  TFieldType fFieldType = ftUnknown;
  bool fAllowNull = true;
  int fStringSize = 0;
  bool fIsAutoIncrement = false;
  TADOProviderType fProviderType = ptUnknownProvider;
};

class TDBFieldList : public TVZTypedList<TDBField>
{
public:
  using TVZTypedList::TVZTypedList;
  using TVZTypedList::New;
  // The size is kept only for a string field with a size above 0.
  TDBField *New(const QString &aFieldName, TFieldType aFieldType, bool aAllowNull, int aStringSize = 0);
  // Not null, auto-increment.
  TDBField *NewAutoIncrement(const QString &aFieldName, TFieldType aFieldType);
};

class TDBTable : public TVZItem
{
public:
  using TVZItem::TVZItem;

  const QString &TableName() const { return fTableName; }
  void SetTableName(const QString &aValue) { fTableName = aValue; }
  TDBFieldList *FieldList();

  // "create table" with every field, for the provider of the model that
  // holds the table. SQLite cannot add constraints to a table afterwards,
  // so there the model's constraints on this table are written inline.
  QString GenerateSQL();

private:
  QString fTableName;
  std::unique_ptr<TDBFieldList> fFieldList;
};

class TDBTableList : public TVZTypedList<TDBTable>
{
public:
  using TVZTypedList::TVZTypedList;
  TDBTable *TableByName(const QString &aTableName) const;
};

class TDBView : public TVZItem
{
public:
  using TVZItem::TVZItem;

  const QString &ViewName() const { return fViewName; }
  void SetViewName(const QString &aValue) { fViewName = aValue; }
  const QString &ViewSQL() const { return fViewSQL; }
  void SetViewSQL(const QString &aValue) { fViewSQL = aValue; }

  QString GenerateSQL(TADOProviderType aProviderType) const;

private:
  QString fViewName;
  QString fViewSQL;
};

class TDBViewList : public TVZTypedList<TDBView>
{
public:
  using TVZTypedList::TVZTypedList;
  using TVZTypedList::New;
  TDBView *New(const QString &aViewName, const QString &aViewSQL);
};

class TDBConstraint : public TVZItem
{
public:
  using TVZItem::TVZItem;

  const QString &ConstraintName() const { return fDescription; }
  void SetConstraintName(const QString &aValue) { fDescription = aValue; }
  TDBConstraintType ConstraintType() const { return fConstraintType; }
  const QString &TableName() const { return fTableName; }
  const QString &PrimaryKeyField() const { return fPrimaryKeyField; }
  const QString &ParentTable() const { return fParentTable; }
  const QString &ParentKeyField() const { return fParentKeyField; }
  const QString &ChildKeyField() const { return fChildKeyField; }
  bool AutoIncrement() const { return fAutoIncrement; }

  // The "alter table ... add constraint" text; empty when the constraint
  // has neither a key field nor a whole foreign key, and on SQLite, where
  // the table's own text carries it.
  QString GenerateSQL() const;
  // The clause inside a create table (SQLite); empty as above.
  QString InlineSQL() const;

private:
  friend class TDBConstraintList;
  QString fDescription;
  TDBConstraintType fConstraintType = dbctPrimary;
  QString fTableName;
  QString fPrimaryKeyField;
  QString fParentTable;
  QString fParentKeyField;
  QString fChildKeyField;
  bool fAutoIncrement = false;
};

class TDBConstraintList : public TVZTypedList<TDBConstraint>
{
public:
  using TVZTypedList::TVZTypedList;
  TDBConstraint *NewPrimary(const QString &aTableName, const QString &aConstraintName,
                            const QString &aPrimaryKeyField);
  TDBConstraint *NewForeign(const QString &aTableName, const QString &aConstraintName, const QString &aChildKeyField,
                            const QString &aParentTable, const QString &aParentKeyField);
  // A primary key whose column the engine numbers itself.
  TDBConstraint *NewAutoIncrement(const QString &aTableName, const QString &aConstraintName,
                                  const QString &aPrimaryKeyField);
};

class TDBIndex : public TVZItem
{
public:
  using TVZItem::TVZItem;

  const QString &IndexName() const { return fDescription; }
  void SetIndexName(const QString &aValue) { fDescription = aValue; }
  const QString &IndexTable() const { return fIndexTable; }
  void SetIndexTable(const QString &aValue) { fIndexTable = aValue; }
  const QString &IndexField() const { return fIndexField; }
  void SetIndexField(const QString &aValue) { fIndexField = aValue; }

  QString GenerateSQL() const;

private:
  QString fDescription;
  QString fIndexTable;
  QString fIndexField;
};

class TDBIndexList : public TVZTypedList<TDBIndex>
{
public:
  using TVZTypedList::TVZTypedList;
  using TVZTypedList::New;
  TDBIndex *New(const QString &aIndexName, const QString &aIndexTable, const QString &aIndexField);
};

// The model of one database's schema for one provider.
class TDB : public TVZItem
{
public:
  explicit TDB(TADOProviderType aProviderType);
  ~TDB() override;

  TADOProviderType ProviderType() const { return fProviderType; }
  // The objects already in the model are generated for the new provider
  // from then on.
  void SetProviderType(TADOProviderType aValue) { fProviderType = aValue; }
  TDBTableList *Tables();
  TDBViewList *Views();
  TDBConstraintList *Constraints();
  TDBIndexList *Indexes();

  // The schema jobs assemble and run the statements themselves: these
  // give an empty text and write no file.
  QString GenerateDBScript() const;
  QString GenerateDBScript(const QString &aFilename) const;

private:
  TADOProviderType fProviderType;
  std::unique_ptr<TDBTableList> fTableList;
  std::unique_ptr<TDBViewList> fViewList;
  std::unique_ptr<TDBConstraintList> fConstraintList;
  std::unique_ptr<TDBIndexList> fIndexList;
};

// The model that holds an object through its list, or none.
TDB *OwningModel(const TVZItem *aItem);
