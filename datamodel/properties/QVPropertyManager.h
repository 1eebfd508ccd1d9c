#pragma once

#include <QHash>
#include <QString>
#include <memory>

class TQVDBDataFiller;
class TQVTab;
class TQVTabList;
class TQVPropDef;
class TQVPropDefsList;
class TQVPTabPIDList;
class TQVProperty;

// The whole arrangement of free-form properties of the open database:
// every definition the user may read, every tab link, all tabs and the
// tabs of persons, companies and opportunities, with the lookups the
// contact window, the filler and the filter editors need.
//
// Loaded records point at definitions and tabs of this manager. A reload
// replaces the lists; a replaced definition list lives on while a value
// or a tab still refers to it and is freed with the last of them.
class TQVPropertyManager
{
public:
  TQVPropertyManager();
  ~TQVPropertyManager();
  TQVPropertyManager(const TQVPropertyManager &) = delete;
  TQVPropertyManager &operator=(const TQVPropertyManager &) = delete;

  // Keeps the filler and loads everything; false without a filler or on a
  // failed load.
  bool LoadFromFiller(TQVDBDataFiller *aFiller);
  // Loads everything again; failures are dropped.
  void Reload();
  void Save() {}

  TQVTabList *Tabs();
  TQVTabList *PersonTabs();
  TQVTabList *CompanyTabs();
  TQVTabList *OpportunityTabs();
  TQVPropDefsList *PropDefs();
  TQVPTabPIDList *TabLinkList();

  // Tab name compared without regard to letter case, among the tabs of the
  // contact type (1 person, 2 company, 4 opportunity; nullptr for others).
  TQVTab *TabByName(const QString &aName, int aContactType);
  TQVTab *TabByKey(int PTKey);
  TQVTab *TabByGuid(const QString &aPTGuid);
  TQVPropDef *PropDefByName(const QString &aName);
  TQVPropDef *PropDefByProperty(const TQVProperty *aProperty);
  TQVPropDef *PropDefByKey(int aKey);
  TQVPropDef *PropDefByGuid(const QString &aGuid);
  // The definitions of one tab in link order, the same list object until
  // the next load; nullptr for a key below 1.
  TQVPropDefsList *PropDefListByTabID(int TabId);

  // Empties the definition list for a load into it (the filter-template
  // manager reloads it); the old definitions stay alive while values refer
  // to them.
  void RenewPropDefs();

  TQVDBDataFiller *Filler = nullptr;

private:
  bool Load();
  void Renew(bool aSetManager);

  std::unique_ptr<TQVTabList> fPCTabs;
  std::unique_ptr<TQVTabList> fPersonTabs;
  std::unique_ptr<TQVTabList> fCompanyTabs;
  std::unique_ptr<TQVTabList> fOpporTabs;
  std::shared_ptr<TQVPropDefsList> fPropDefs;
  std::unique_ptr<TQVPTabPIDList> fTabLinkList;
  QHash<int, std::shared_ptr<TQVPropDefsList>> PropDef_SubLists;
};
