#pragma once

#include <QString>

#include <memory>
#include <vector>

// INSERT texts of the report engine's dictionary: the tables, fields and
// joins report designers are offered. The tables are those the connection
// named for its provider (ReportTableNames); every value is written as a
// quoted literal, and nothing is executed here.
class TDD
{
public:
  static QString GenTableInsertSQL(const QString &aTableName, const QString &aTableAlias);
  static QString GenFieldInsertSQL(const QString &aTableName, const QString &aFieldName, const QString &aFieldAlias,
                                   const QString &aDataType, const QString &aSelectable, const QString &aSearchable,
                                   const QString &aSortable, const QString &aAutoSearch, const QString &aMandatory);
  static QString GenJoinInsertSQL(const QString &aTableName1, const QString &aTableName2, const QString &aJoinType,
                                  const QString &aFieldNames1, const QString &aOperators,
                                  const QString &aFieldNames2);
};

class TIntPair
{
public:
  TIntPair(int aInt1, int aInt2) : fInt1(aInt1), fInt2(aInt2) {}
  virtual ~TIntPair() = default;

  int Int1() const { return fInt1; }
  void SetInt1(int aValue) { fInt1 = aValue; }
  int Int2() const { return fInt2; }
  void SetInt2(int aValue) { fInt2 = aValue; }

private:
  int fInt1;
  int fInt2;
};

// A list that owns its pairs; freeing the list frees them.
class TIntPairList
{
public:
  TIntPairList() = default;
  TIntPairList(const TIntPairList &) = delete;
  TIntPairList &operator=(const TIntPairList &) = delete;

  int Count() const { return static_cast<int>(fList.size()); }
  // None when the list is empty or the index is outside it.
  TIntPair *First() const { return GetIntPairs(0); }
  TIntPair *Last() const { return GetIntPairs(Count() - 1); }
  TIntPair *GetIntPairs(int aIndex) const;

  // The list takes ownership; the result is the pair's index.
  int Add(TIntPair *aPair);
  // An index outside 0..Count appends.
  void Insert(int aIndex, TIntPair *aPair);
  // Takes the first occurrence out and frees it. The result is the index
  // it had, or -1 when it was not in the list (a pointer to the freed pair
  // would be of no use to anyone).
  int Remove(TIntPair *aPair);
  // Takes the first occurrence out and hands it to the caller, who then
  // owns it; none when the pair is not in the list.
  TIntPair *Extract(TIntPair *aPair);

private:
  std::vector<std::unique_ptr<TIntPair>> fList;
};
