#include "QVSaveSnapshot_p.h"

#include "QVContact.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVOpportunitySetup.h"
#include "QVPhoneAddress.h"
#include "QVSavePacing_p.h"
#include "QVSaveTransaction_p.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

TQVSaveSnapshot::TQVSaveSnapshot() = default;
TQVSaveSnapshot::~TQVSaveSnapshot() = default;

void TQVSaveSnapshot::Add(TQVItem *aItem)
{
  if (aItem)
    fEntries.push_back({aItem, aItem->DBKey(), aItem->InsertKey(), aItem->StoredOwnerDBKey(), aItem->Modified(),
                        aItem->StoredColumns(), aItem->WriteCount()});
}

void TQVSaveSnapshot::AddTree(TQVItem *aItem)
{
  if (!aItem)
    return;
  if (auto list = dynamic_cast<TQVList *>(aItem)) {
    AddList(list);
    if (auto phones = dynamic_cast<TQVPhoneList *>(list)) {
      Add(phones->PPNLink());
      Add(phones->PFNLink());
    } else if (auto addresses = dynamic_cast<TQVAddressList *>(list)) {
      Add(addresses->PMALink());
      Add(addresses->PEALink());
    } else if (auto emails = dynamic_cast<TQVEmailList *>(list)) {
      Add(emails->PEALink());
    }
    return;
  }
  if (auto contact = dynamic_cast<TQVContactData *>(aItem)) {
    contact->SnapshotParts(*this);
    return;
  }
  Add(aItem);
  if (auto history = dynamic_cast<TQVHistory *>(aItem)) {
    Add(history->HistNote());
  } else if (auto event = dynamic_cast<TQVEvent *>(aItem)) {
    if (event->HasNameEventLink())
      Add(event->NameEventLink());
    else
      fEventsWithoutLink.push_back(event);
  } else if (auto opp = dynamic_cast<TQVOpp *>(aItem)) {
    if (opp->HasProperties())
      AddList(opp->Properties());
    if (opp->HasHistories())
      AddList(opp->Histories());
    if (opp->HasEvents())
      AddList(opp->Events());
  } else if (auto status = dynamic_cast<TQVOppStatus *>(aItem)) {
    Add(status->Rule());
  }
}

void TQVSaveSnapshot::AddList(TQVList *aList)
{
  if (!aList)
    return;
  for (int i = 0; i < aList->Count(); ++i)
    AddTree(aList->GetiItem(i));
  // A removal is written by freeing its record; keep a copy to hand back.
  PendingRemovals removals{aList, {}};
  const TQVDeletedList &deleted = aList->DeletedItems();
  if (deleted.Count() > 0)
    fRemovalsPending = true;
  for (int i = 0; i < deleted.Count(); ++i) {
    const TQVItem *item = deleted.GetQVItem(i);
    if (!item || !aList->ItemClass())
      continue;
    std::unique_ptr<TQVItem> copy = aList->ItemClass()();
    copy->Assign(*item);
    copy->SetDeletionFlag(false);
    removals.Copies.push_back(std::move(copy));
  }
  fRemovals.push_back(std::move(removals));
}

void TQVSaveSnapshot::Restore()
{
  for (const Entry &e : fEntries) {
    const TQVWriteMode mode = e.Item->WriteMode();
    e.Item->SetWriteMode(wmCreation);
    e.Item->SetDBKey(e.DBKey);
    e.Item->SetInsertKey(e.InsertKey);
    // The owner's key given by the failed save is no longer the owner's:
    // the next save may give the owner another.
    e.Item->SetOwnerDBKey(e.OwnerDBKey);
    e.Item->SetWriteMode(mode);
    e.Item->SetModified(e.Modified);
    // A record written by the undone transaction took what it wrote as
    // the row's values, and its row holds what it was read with again: its
    // next save must write what the user changed, on the row as it was
    // read. A record not written that took the values stored since (a
    // conflict resolved) keeps those.
    if (e.Item->WriteCount() != e.Writes || e.Item->StoredColumns().isEmpty())
      e.Item->SetStoredColumns(e.StoredColumns);
  }
  for (TQVEvent *event : fEventsWithoutLink)
    if (event->HasNameEventLink()) {
      TQVEventNameLink *link = event->NameEventLink();
      const TQVWriteMode mode = link->WriteMode();
      link->SetWriteMode(wmCreation);
      link->SetDBKey(-1);
      link->SetInsertKey(-1);
      link->SetWriteMode(mode);
      link->SetModified(true);
    }
  for (PendingRemovals &r : fRemovals) {
    r.List->DeletedItems().Clear();
    for (auto &copy : r.Copies)
      r.List->DeletedItems().Add(std::move(copy));
    r.Copies.clear();
  }
}

std::vector<TQVItem *> TQVSaveSnapshot::Items() const
{
  std::vector<TQVItem *> items;
  for (const Entry &e : fEntries)
    items.push_back(e.Item);
  return items;
}

bool TQVSaveSnapshot::WritesAtMostOneStatement() const
{
  if (fRemovalsPending)
    return false;
  const TQVItem *writer = nullptr;
  for (const Entry &e : fEntries) {
    if (!e.Item->Modified() && !e.Item->DeletionFlag())
      continue;
    if (writer && writer != e.Item)
      return false;
    writer = e.Item;
  }
  return !writer || writer->SavesInOneStatement();
}

std::vector<TQVItem *> QVItemsWithSaveConflict(TQVItem *aRoot)
{
  TQVSaveSnapshot tree;
  tree.AddTree(aRoot);
  std::vector<TQVItem *> found;
  for (TQVItem *item : tree.Items())
    if (item->SaveConflict() && std::find(found.begin(), found.end(), item) == found.end())
      found.push_back(item);
  return found;
}

void TQVSaveSnapshot::TakeChangedState(TQVItem &aCopy, TQVItem &aOriginal)
{
  TQVSaveSnapshot copy;
  TQVSaveSnapshot original;
  copy.AddTree(&aCopy);
  original.AddTree(&aOriginal);
  const std::vector<Entry> &from = original.fEntries;
  std::vector<Entry> &to = copy.fEntries;
  bool linedUp = from.size() == to.size();
  for (size_t i = 0; linedUp && i < to.size(); ++i)
    linedUp = typeid(*to[i].Item) == typeid(*from[i].Item);
  // The copy's setters noted the values the copy held before (another
  // company's, or the company as the person was read with) as its rows';
  // the copy's rows hold what the original's hold.
  auto take = [](const Entry &aFrom, const Entry &aTo) {
    aTo.Item->SetModified(aFrom.Modified);
    aTo.Item->SetStoredColumns(aFrom.StoredColumns);
  };
  if (linedUp) {
    for (size_t i = 0; i < to.size(); ++i)
      take(from[i], to[i]);
    return;
  }
  const bool originalChanged = std::any_of(from.begin(), from.end(), [](const Entry &e) { return e.Modified; });
  for (Entry &e : to) {
    // Assign copies the GUID: a record's copy is found by it and its class
    // (also one without a row yet, such as a primary link nobody chose).
    const auto same = std::find_if(from.begin(), from.end(), [&](const Entry &f) {
      return f.Item->GuidKey() == e.Item->GuidKey() && typeid(*f.Item) == typeid(*e.Item);
    });
    if (same != from.end()) {
      take(*same, e);
      continue;
    }
    // Not known: written whole if at all.
    e.Item->SetStoredColumns({});
    if (!originalChanged)
      e.Item->SetModified(false);
  }
}

bool QVSaveInOneTransaction(TQVQuery *aDS, QString &aError, const QString &aFallbackError,
                            const std::function<void(TQVSaveSnapshot &)> &aPrepare, const std::function<bool()> &aWork,
                            const std::function<void()> &aPutBack,
                            const std::function<bool(const TQVSaveSnapshot &)> &aOneStatement)
{
  TQVADOConnection *con = aDS ? aDS->Connection() : nullptr;
  if (!con)
    return false;
  TQVRetryPacer pacer(con);
  for (;;) {
    // The records' state, which no statement changes: taken before the
    // transaction begins.
    TQVSaveSnapshot before;
    aPrepare(before);
    // One statement is whole by itself. Without a transaction around it the
    // row it changes is locked only while it runs and commits, not also for
    // the round trip that would bring the COMMIT, and the save costs one
    // round trip instead of two or three. A deadlock is then run again by
    // the record's own save.
    const bool alone = aOneStatement && !con->InTransaction() && aOneStatement(before);
    std::optional<TQVSaveTransaction> trans;
    if (!alone) {
      trans.emplace(aDS);
      if (!trans->Started()) {
        aError = TQVSaveTransaction::NotStartedError();
        return false;
      }
    }
    const bool outermost = !alone && con->TransactionLevel() == 1;
    aError.clear();
    const bool ok = aWork();
    const bool lostToAnotherWriter = !alone && con->TransactionConflict();
    if (alone ? ok : trans->Finish(ok))
      return true;
    before.Restore();
    if (aPutBack)
      aPutBack();
    // A deadlock undid the whole transaction; as it was ours alone, the
    // save is written again from the start.
    if (lostToAnotherWriter && outermost && pacer.Wait())
      continue;
    if (aError.isEmpty())
      aError = aFallbackError;
    return false;
  }
}
