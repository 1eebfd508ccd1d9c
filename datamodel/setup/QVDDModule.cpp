/*
 * Gives a module its entry list on demand and turns down every attempt to write a module or an
 * entry.
 */
#include "QVDDModule.h"

#include "QVContactManager.h"


// ---------------------------------------------------------------------------
// TVZDDModule

TVZDDModule::TVZDDModule() = default;
// Defined here, where TVZDDModuleEntryList is a complete type, as unique_ptr needs that to delete
// it.
TVZDDModule::~TVZDDModule() = default;

TVZDDModuleEntryList *TVZDDModule::Entries()
{
  // Key, GUID, manager and filler are copied only when the list is made; a later change on the
  // module does not reach it.
  if (!fEntries) {
    fEntries = std::make_unique<TVZDDModuleEntryList>(this);
    fEntries->SetWriteMode(wmCreation);
    fEntries->SetDBKey(fDBKey);
    fEntries->SetGuidKey(fGuidKey);
    fEntries->SetWriteMode(wmLocal);
    fEntries->SetDDModuleManager(fDDModuleManager);
    TQVDBDataFiller *filler = Filler();
    fEntries->SetFiller(filler);
    // Key 0 counts as stored here, while a negative key leaves the list empty.
    if (fDBKey >= 0 && filler)
      filler->FillDDModuleEntryList(fEntries.get());
  }
  return fEntries.get();
}

bool TVZDDModule::DeleteFromDB(TQVQuery *)
{
  return false;
}

QString TVZDDModule::MakeSQL(TQVQuery *)
{
  return {};
}

bool TVZDDModule::SaveToDB(TQVQuery *)
{
  return false;
}

// ---------------------------------------------------------------------------
// TVZDDModuleEntry

bool TVZDDModuleEntry::DeleteFromDB(TQVQuery *)
{
  return false;
}

QString TVZDDModuleEntry::MakeSQL(TQVQuery *)
{
  return {};
}

bool TVZDDModuleEntry::SaveToDB(TQVQuery *)
{
  return false;
}
