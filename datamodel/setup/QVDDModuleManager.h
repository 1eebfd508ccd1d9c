#pragma once

#include <QString>
#include <memory>

class TQVDBDataFiller;
class TVZDDModule;
class TVZDDModuleList;

// The DD modules of the open database, without the program's own.
class TVZDDModuleManager
{
public:
  TVZDDModuleManager();
  ~TVZDDModuleManager();
  TVZDDModuleManager(const TVZDDModuleManager &) = delete;
  TVZDDModuleManager &operator=(const TVZDDModuleManager &) = delete;

  // False without a filler or when the load failed.
  bool LoadFromFiller(TQVDBDataFiller *aFiller);
  void Reload();
  void Save() {}

  // Name compared without regard to letter case; nullptr when none.
  TVZDDModule *DDModuleByName(const QString &aName);
  TVZDDModule *DDModuleByKey(int aKey);
  TVZDDModuleList *DDModules();

private:
  TQVDBDataFiller *fFiller = nullptr;
  std::unique_ptr<TVZDDModuleList> fDDModules;
};
