/*
 * Two managers of the same build, one for groups and one for call lists, keep the filler they are
 * given and let it load their list for CreatorName. Each list is created on first access, so it
 * exists, still empty, before a load.
 */
#include "QVGroupManager.h"

#include "QVDBDataFiller.h"
#include "QVGroup.h"

TQVGroupManager::TQVGroupManager(const QString &aCreatorName) : CreatorName(aCreatorName) {}

TQVGroupManager::~TQVGroupManager() = default;

TQVGroupList *TQVGroupManager::GroupList()
{
  if (!fGroupList)
    fGroupList = std::make_unique<TQVGroupList>();
  return fGroupList.get();
}

bool TQVGroupManager::LoadFromFiller(TQVDBDataFiller *aFiller)
{
  Filler = aFiller;
  if (!aFiller)
    return false;
  aFiller->FillGroupList(CreatorName, GroupList());
  // From here on the list answers GroupManager() with this object and no longer asks its filler.
  GroupList()->SetGroupManager(this);
  return true;
}

TQVCallListManager::TQVCallListManager(const QString &aCreatorName) : CreatorName(aCreatorName) {}

TQVCallListManager::~TQVCallListManager() = default;

TQVCallListList *TQVCallListManager::CallList()
{
  if (!fCLList)
    fCLList = std::make_unique<TQVCallListList>();
  return fCLList.get();
}

bool TQVCallListManager::LoadFromFiller(TQVDBDataFiller *aFiller)
{
  Filler = aFiller;
  if (!aFiller)
    return false;
  aFiller->FillCallListList(CreatorName, CallList());
  CallList()->SetCallListManager(this);
  return true;
}
