#pragma once

#include "QVItem.h"

#include <functional>
#include <memory>
#include <vector>

class TQVEvent;

// What a save changes in the records it writes: their keys, their changed
// state and the removals their lists still have to write. Taken before a
// save that runs in one transaction and put back when that transaction
// rolls back, so that the records describe the database again and saving
// once more writes everything anew.
class TQVSaveSnapshot
{
public:
  TQVSaveSnapshot();
  ~TQVSaveSnapshot();
  TQVSaveSnapshot(const TQVSaveSnapshot &) = delete;
  TQVSaveSnapshot &operator=(const TQVSaveSnapshot &) = delete;

  // One record alone.
  void Add(TQVItem *aItem);
  // A record with everything it saves along with itself: its lists with
  // their records and pending removals, and the rows it owns (notes, links,
  // a contact's company).
  void AddTree(TQVItem *aItem);

  void Restore();

  // Every record the snapshot holds.
  std::vector<TQVItem *> Items() const;

  // Whether saving the records writes at most one statement: no removal
  // is pending and at most one record would write, one that writes its
  // row with a single statement.
  bool WritesAtMostOneStatement() const;

  // After aCopy->Assign(*aOriginal): gives each record of the copy the
  // changed state and the row's values of its original, so that copying
  // records read from the database or just saved (a person's company) is
  // no change the copy's next save writes, and what the original changed
  // is written against the row as the original read it. Where the two
  // trees do not line up record for record, a record is matched by its
  // class and GUID; one that matches nothing stays marked changed, with no
  // row values, unless nothing of the original is changed.
  static void TakeChangedState(TQVItem &aCopy, TQVItem &aOriginal);

private:
  void AddList(TQVList *aList);

  struct Entry
  {
    TQVItem *Item;
    int DBKey;
    int InsertKey;
    int OwnerDBKey;
    bool Modified;
    QStringList StoredColumns;
    quint64 Writes;
  };
  struct PendingRemovals
  {
    TQVList *List;
    std::vector<std::unique_ptr<TQVItem>> Copies;
  };
  std::vector<Entry> fEntries;
  // Events whose contact link did not exist yet: a link made by the save
  // is put back to unwritten.
  std::vector<TQVEvent *> fEventsWithoutLink;
  std::vector<PendingRemovals> fRemovals;
  bool fRemovalsPending = false;
};

// Runs a save that writes several rows in one transaction: all of them or
// none. aPrepare runs before each attempt and adds to the snapshot the
// records whose state is put back when the attempt fails; aPutBack runs
// after that. A deadlock that undid a transaction of the save's own is run
// again from the start. When aOneStatement says of the snapshot that the
// save writes at most one statement, and no transaction is open, the save
// runs without one: that statement is whole by itself. False when the save
// failed or its commit did not go through; aError then holds why, or
// aFallbackError.
bool QVSaveInOneTransaction(TQVQuery *aDS, QString &aError, const QString &aFallbackError,
                            const std::function<void(TQVSaveSnapshot &)> &aPrepare, const std::function<bool()> &aWork,
                            const std::function<void()> &aPutBack = {},
                            const std::function<bool(const TQVSaveSnapshot &)> &aOneStatement = {});
