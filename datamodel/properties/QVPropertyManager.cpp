/*
 * Holds the definitions, tabs and tab links read through one filler and answers lookups on them by
 * key, GUID or name. Each list is made on first access, so its accessor never returns null, even
 * before a load. LoadFromFiller and Reload both run Renew, which drops the filled lists and the
 * per-tab cache, and then Load, which fills the new ones. Tabs and links belong to this object
 * alone, so pointers to them must be fetched again after either call.
 */
#include "QVPropertyManager.h"

#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"

TQVPropertyManager::TQVPropertyManager() = default;

// Defined here because the header only forward-declares the list types, and unique_ptr needs them
// complete to delete them.
TQVPropertyManager::~TQVPropertyManager() = default;

TQVTabList *TQVPropertyManager::Tabs()
{
  if (!fPCTabs)
    fPCTabs = std::make_unique<TQVTabList>();
  return fPCTabs.get();
}

TQVTabList *TQVPropertyManager::PersonTabs()
{
  if (!fPersonTabs)
    fPersonTabs = std::make_unique<TQVTabList>(nullptr, ctPerson);
  return fPersonTabs.get();
}

TQVTabList *TQVPropertyManager::CompanyTabs()
{
  if (!fCompanyTabs)
    fCompanyTabs = std::make_unique<TQVTabList>(nullptr, ctCompany);
  return fCompanyTabs.get();
}

TQVTabList *TQVPropertyManager::OpportunityTabs()
{
  if (!fOpporTabs)
    fOpporTabs = std::make_unique<TQVTabList>(nullptr, ctOpportunity);
  return fOpporTabs.get();
}

TQVPropDefsList *TQVPropertyManager::PropDefs()
{
  if (!fPropDefs)
    fPropDefs = std::make_shared<TQVPropDefsList>();
  return fPropDefs.get();
}

TQVPTabPIDList *TQVPropertyManager::TabLinkList()
{
  if (!fTabLinkList)
    fTabLinkList = std::make_unique<TQVPTabPIDList>();
  return fTabLinkList.get();
}

// An empty list is kept, so a pointer to it stays good; only a filled one is let go. The back
// pointer is set either way, since the list may have just been made.
void TQVPropertyManager::RenewPropDefs()
{
  // Values linked to the old definitions keep their list alive.
  if (fPropDefs && fPropDefs->Count() > 0)
    fPropDefs.reset();
  PropDefs()->PropertyManager = this;
}

void TQVPropertyManager::Renew(bool aSetManager)
{
  // Tabs, links and the per-tab lists go; a per-tab list that a tab made
  // elsewhere still shows lives on with that tab.
  auto renew = [](auto &aList) {
    if (aList && aList->Count() > 0)
      aList.reset();
  };
  renew(fPCTabs);
  renew(fPersonTabs);
  renew(fCompanyTabs);
  renew(fOpporTabs);
  renew(fTabLinkList);
  RenewPropDefs();
  PropDef_SubLists.clear();
  if (aSetManager) {
    Tabs()->SetPropertyManager(this);
    PersonTabs()->SetPropertyManager(this);
    CompanyTabs()->SetPropertyManager(this);
    OpportunityTabs()->SetPropertyManager(this);
    TabLinkList()->PropertyManager = this;
  }
}

// Without a connection the load counts as done and the lists stay as they are.
bool TQVPropertyManager::Load()
{
  if (!Filler)
    return false;
  if (!Filler->DBConnection()->Connected())
    return true;
  // Tabs ask for their definitions while they load, which are built from
  // the links and the definitions: those come first.
  bool ok = Filler->FillPropDefList(PropDefs());
  // The fill stands before "&& ok" so that it runs even after an earlier one failed; the other way
  // round, one failure would skip all later lists.
  ok = Filler->FillPTab_PIDList(-1, TabLinkList()) && ok;
  ok = Filler->FillTabList(Tabs(), this, false) && ok;
  ok = Filler->FillTabList(PersonTabs(), this, true) && ok;
  ok = Filler->FillTabList(CompanyTabs(), this, true) && ok;
  ok = Filler->FillTabList(OpportunityTabs(), this, true) && ok;
  return ok;
}

bool TQVPropertyManager::LoadFromFiller(TQVDBDataFiller *aFiller)
{
  // Set before Load, which reads it. With a null filler the old lists are still emptied and the
  // result is false.
  Filler = aFiller;
  Renew(true);
  return Load();
}

void TQVPropertyManager::Reload()
{
  Renew(true);
  Load();
}

TQVTab *TQVPropertyManager::TabByName(const QString &aName, int aContactType)
{
  TQVTabList *list = nullptr;
  switch (aContactType) {
  case ctPerson:
    list = PersonTabs();
    break;
  case ctCompany:
    list = CompanyTabs();
    break;
  case ctOpportunity:
    list = OpportunityTabs();
    break;
  default:
    return nullptr;
  }
  // Both name and type must match, and the first hit in list order wins.
  for (int i = 0; i < list->Count(); ++i) {
    TQVTab *tab = list->GetTab(i);
    if (tab->Description().compare(aName, Qt::CaseInsensitive) == 0 && tab->TabType() == aContactType)
      return tab;
  }
  return nullptr;
}

TQVTab *TQVPropertyManager::TabByKey(int PTKey)
{
  // Searches the three typed lists, not the one behind Tabs(), so a tab of another type is not
  // found here.
  for (TQVTabList *list : {PersonTabs(), CompanyTabs(), OpportunityTabs()})
    if (TQVTab *tab = list->TabByKey(PTKey))
      return tab;
  return nullptr;
}

TQVTab *TQVPropertyManager::TabByGuid(const QString &aPTGuid)
{
  for (TQVTabList *list : {PersonTabs(), CompanyTabs(), OpportunityTabs()})
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetTab(i)->GuidKey() == aPTGuid)
        return list->GetTab(i);
  return nullptr;
}

TQVPropDef *TQVPropertyManager::PropDefByName(const QString &aName)
{
  return static_cast<TQVPropDef *>(PropDefs()->ItemByDescriptionIgnoreCase(aName));
}

TQVPropDef *TQVPropertyManager::PropDefByProperty(const TQVProperty *aProperty)
{
  // The value may have no key of its own and still be found, because PropDefKey() falls back to
  // its linked definition.
  return aProperty ? PropDefByKey(aProperty->PropDefKey()) : nullptr;
}

TQVPropDef *TQVPropertyManager::PropDefByKey(int aKey)
{
  return PropDefs()->PropDefByKey(aKey);
}

TQVPropDef *TQVPropertyManager::PropDefByGuid(const QString &aGuid)
{
  return PropDefs()->PropDefByGuid(aGuid);
}

TQVPropDefsList *TQVPropertyManager::PropDefListByTabID(int TabId)
{
  if (TabId < 1)
    return nullptr;
  auto found = PropDef_SubLists.find(TabId);
  if (found != PropDef_SubLists.end())
    return found.value().get();
  auto list = std::make_shared<TQVPropDefsList>();
  list->SetOwnerDBKey(TabId);
  list->PropertyManager = this;
  // Cached before it is filled, so a tab without links also keeps its empty list and later calls
  // return at the lookup above.
  PropDef_SubLists.insert(TabId, list);
  TQVPTabPIDList *links = TabLinkList();
  for (int i = 0; i < links->Count(); ++i) {
    TQVPTabPIDLink *link = links->GetTabPID(i);
    if (link->TabKey() != TabId)
      continue;
    // A definition the user may not read is not in PropDefs.
    if (TQVPropDef *def = PropDefs()->PropDefByKey(link->PropDefKey()))
      list->Add(*def);
  }
  return list.get();
}
