#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's own version, from the file version compiled in.
class TVZApp
{
public:
  // A.B.C.D gives major A + f(B) and minor C + f(D), f(n) being n shifted
  // behind the decimal point by its own digit count (f(15) = 0.15). The
  // file name is kept for callers; the version is the one built in.
  static void RetrieveVersionInfo(const QString &aFileName, double &aMajorVersion, double &aMinorVersion);
  // The same reading of a version text "A.B.C.D"; false when it is none.
  static bool VersionFromText(const QString &aVersion, double &aMajorVersion, double &aMinorVersion);
  static QString FileVersion();
};

// Two string lists kept in step: entry i of L1 (a name or key) belongs to
// entry i of L2 (its value). Each entry may carry an object pointer beside
// it; the list never owns or frees those objects. Look-ups ignore case.
//
// L1 and L2 are open to callers as plain lists. Objects stay matched to
// their entries as long as entries are changed through the methods below
// (appending to L1 or L2 directly is harmless too).
//
// An index outside a list is never an error here: reading gives an empty
// text or no object, writing and deleting leave that list alone. The two
// lists may differ in length (a file can hold more names than values).
class TDblStrList
{
public:
  QStringList L1;
  QStringList L2;

  // The line that parts names from values in the file form.
  static const QString FileSeparator;

  void Assign(const TDblStrList &aValue);
  int Add(const QString &aValue1, const QString &aValue2);
  int AddObject(const QString &aValue1, const QString &aValue2, void *aObj1, void *aObj2);
  void Insert(int aPos, const QString &aValue1, const QString &aValue2);
  void Delete(int aId);
  void Clear();

  // aListId 2 searches L2, any other value L1; -1 when absent.
  int IndexOf(int aListId, const QString &aValue) const;
  int IndexOfObject(int aListId, const void *aObj) const;
  // The first pair whose name and value both match; -1 when none does.
  int IndexOfSet(const QString &aValue1, const QString &aValue2) const;

  // The value of the first pair named aValue1; empty when there is none.
  QString LinkedItem(const QString &aValue1) const;
  // The name of the first pair whose value is aValue2; empty when none.
  QString LinkedItemRev(const QString &aValue2) const;
  void *LinkedObject(const void *aObj1) const;
  void *LinkedObjectRev(const void *aObj2) const;

  // Every entry of L2 (aListId 2) or L1, each followed by CR LF.
  QString Text(int aListId) const;
  int Count() const;

  QString GetItem(int aListId, int aPos) const;
  void SetItem(int aListId, int aPos, const QString &aValue);
  void *GetObject(int aListId, int aPos) const;
  void SetObject(int aListId, int aPos, void *aObj);

  // File form: every name, a line "|##|", every value; lines end in CR LF,
  // text in Windows-1252. Text that Windows-1252 cannot hold is written as
  // UTF-8 with a byte-order mark rather than lost. False when the file
  // cannot be written.
  bool SaveToFile(const QString &aFileName) const;
  // Empties both lists, then reads the file form. A file that cannot be
  // read, or has no "|##|" line, leaves both lists empty and gives false.
  bool LoadFromFile(const QString &aFileName);

private:
  const QStringList &list(int aListId) const { return aListId == 2 ? L2 : L1; }
  QStringList &list(int aListId) { return aListId == 2 ? L2 : L1; }
  const QList<void *> &objects(int aListId) const { return aListId == 2 ? fObjects2 : fObjects1; }
  QList<void *> &objects(int aListId) { return aListId == 2 ? fObjects2 : fObjects1; }
  // Brings an object column to the length of its string list.
  void syncObjects(int aListId);

  QList<void *> fObjects1;
  QList<void *> fObjects2;
};

// A table of a fixed number of parallel string columns; a row is the
// entries at one index of every column. Each cell may carry an object
// pointer, never owned.
//
// A bad column or row reads as an empty text or no object and is ignored
// on writing. A row operation (delete, exchange, insert) works column by
// column and stops at the first column where the index is out of range.
class TVarList
{
public:
  explicit TVarList(int aNumberOfLists);
  virtual ~TVarList() = default;

  int NumOfLists() const { return int(fLists.size()); }
  // Entries of column 0.
  int Count() const;

  // Appends one row: value i to column i, an empty text where no value is
  // given, values beyond the last column ignored. The new row's index, or
  // -1 when the table has no columns.
  int Add(const QStringList &aValues);
  int AddObject(const QStringList &aValues, const QList<void *> &aObjects);
  // One row from a list: column i gets entry i with its object; -1 for an
  // empty list.
  int AddStrList(const QStringList &aList, const QList<void *> &aObjects = {});
  void InsertItem(const QStringList &aValues, int aIndex);

  void Delete(int aItem);
  void ExchangeItem(int aOldIndex, int aNewIndex);
  void Clear();
  // Takes over the other table's columns and contents.
  void Assign(const TVarList &aVal);

  QString GetItem(int aListNum, int aPos) const;
  void SetItem(int aListNum, int aPos, const QString &aValue);
  void *GetObjects(int aListNum, int aPos) const;
  void SetObjects(int aListNum, int aPos, void *aValue);
  // Column aItemNum; an empty list for a bad column.
  const QStringList &GetLItem(int aItemNum) const;

private:
  struct Column
  {
    QStringList Strings;
    QList<void *> Objects;
  };
  bool validCell(int aListNum, int aPos) const;

  QList<Column> fLists;
};
