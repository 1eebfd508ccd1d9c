#pragma once

#include "QVItem.h"

#include <vector>

// What a save changes in the records it writes: their keys and their
// changed state. Taken before a save that runs in one transaction and put
// back when that transaction rolls back, so that the records describe the
// database again and a second save writes everything anew.
class TQVSaveSnapshot
{
public:
  void Add(TQVItem *aItem)
  {
    if (aItem)
      fEntries.push_back({aItem, aItem->DBKey(), aItem->InsertKey(), aItem->Modified()});
  }

  void Restore() const
  {
    for (const Entry &e : fEntries) {
      const TQVWriteMode mode = e.Item->WriteMode();
      e.Item->SetWriteMode(wmCreation);
      e.Item->SetDBKey(e.DBKey);
      e.Item->SetInsertKey(e.InsertKey);
      e.Item->SetWriteMode(mode);
      e.Item->SetModified(e.Modified);
    }
  }

private:
  struct Entry
  {
    TQVItem *Item;
    int DBKey;
    int InsertKey;
    bool Modified;
  };
  std::vector<Entry> fEntries;
};
