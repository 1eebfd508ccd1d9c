/*
 * Hands the dictionary INSERT builders on to QVDataDictionaryRows and implements the list that
 * owns its integer pairs. Each pair sits in a unique_ptr, so Add and Insert take over the raw
 * pointer they are given, Remove frees the pair and Extract gives it back. Searches compare
 * addresses, not the two numbers, so pairs with equal values stay distinct.
 */
#include "DataDictionary.h"

#include "QVDataDictionaryRows.h"

#include <QStringList>

#include <algorithm>

// The texts are built where the record classes can reach them too.

QString TDD::GenTableInsertSQL(const QString &aTableName, const QString &aTableAlias)
{
  return QVDataDictionaryRows::TableInsert(aTableName, aTableAlias);
}

QString TDD::GenFieldInsertSQL(const QString &aTableName, const QString &aFieldName, const QString &aFieldAlias,
                               const QString &aDataType, const QString &aSelectable, const QString &aSearchable,
                               const QString &aSortable, const QString &aAutoSearch, const QString &aMandatory)
{
  return QVDataDictionaryRows::FieldInsert(aTableName, aFieldName, aFieldAlias, aDataType, aSelectable, aSearchable,
                                           aSortable, aAutoSearch, aMandatory);
}

QString TDD::GenJoinInsertSQL(const QString &aTableName1, const QString &aTableName2, const QString &aJoinType,
                              const QString &aFieldNames1, const QString &aOperators, const QString &aFieldNames2)
{
  return QVDataDictionaryRows::JoinInsert(aTableName1, aTableName2, aJoinType, aFieldNames1, aOperators,
                                          aFieldNames2);
}

TIntPair *TIntPairList::GetIntPairs(int aIndex) const
{
  // On an empty list Last asks for index -1 and relies on this check to get nullptr.
  if (aIndex < 0 || aIndex >= Count())
    return nullptr;
  return fList[static_cast<std::size_t>(aIndex)].get();
}

int TIntPairList::Add(TIntPair *aPair)
{
  fList.emplace_back(aPair);
  return Count() - 1;
}

void TIntPairList::Insert(int aIndex, TIntPair *aPair)
{
  // With three pairs, index 3 still inserts at the end; -1 or 4 becomes 3, which keeps the
  // iterator below within range.
  if (aIndex < 0 || aIndex > Count())
    aIndex = Count();
  fList.emplace(fList.begin() + aIndex, aPair);
}

int TIntPairList::Remove(TIntPair *aPair)
{
  auto it = std::find_if(fList.begin(), fList.end(), [aPair](const auto &p) { return p.get() == aPair; });
  if (it == fList.end())
    return -1;
  const int index = static_cast<int>(it - fList.begin());
  fList.erase(it);
  return index;
}

TIntPair *TIntPairList::Extract(TIntPair *aPair)
{
  auto it = std::find_if(fList.begin(), fList.end(), [aPair](const auto &p) { return p.get() == aPair; });
  if (it == fList.end())
    return nullptr;
  // Released before the erase, because erasing an entry that still holds the pair would delete it.
  TIntPair *p = it->release();
  fList.erase(it);
  return p;
}
