/*
 * Holds the list of DD modules and the filler it was last loaded from, so that Reload can repeat
 * the load. All access goes through DDModules, which makes the list when first needed.
 */
#include "QVDDModuleManager.h"

#include "QVDBDataFiller.h"
#include "QVDDModule.h"

TVZDDModuleManager::TVZDDModuleManager() = default;

TVZDDModuleManager::~TVZDDModuleManager() = default;

TVZDDModuleList *TVZDDModuleManager::DDModules()
{
  if (!fDDModules)
    fDDModules = std::make_unique<TVZDDModuleList>();
  return fDDModules.get();
}

bool TVZDDModuleManager::LoadFromFiller(TQVDBDataFiller *aFiller)
{
  // Remembered even when null: the list is then left empty, and a later Reload only clears it. The
  // filler is not owned and must outlive its use by Reload.
  fFiller = aFiller;
  DDModules()->Clear();
  DDModules()->SetDDModuleManager(this);
  if (!aFiller)
    return false;
  return aFiller->FillDDModuleList(DDModules());
}

void TVZDDModuleManager::Reload()
{
  DDModules()->Clear();
  if (fFiller)
    fFiller->FillDDModuleList(DDModules());
}

TVZDDModule *TVZDDModuleManager::DDModuleByName(const QString &aName)
{
  return static_cast<TVZDDModule *>(DDModules()->ItemByDescriptionIgnoreCase(aName));
}

TVZDDModule *TVZDDModuleManager::DDModuleByKey(int aKey)
{
  return static_cast<TVZDDModule *>(DDModules()->ItemByKey(aKey));
}
