#pragma once

#include <memory>

class TQVDBDataFiller;
class TQVFilterTemplateList;
class TQVFilterFieldList;
class TQVPropDefsList;

// The contact filter templates, every filter field and the property
// definitions a template may name (the property manager's, reloaded with
// this manager).
class TQVFilterTemplateManager
{
public:
  TQVFilterTemplateManager();
  ~TQVFilterTemplateManager();
  TQVFilterTemplateManager(const TQVFilterTemplateManager &) = delete;
  TQVFilterTemplateManager &operator=(const TQVFilterTemplateManager &) = delete;

  // False without a filler.
  bool LoadFromFiller(TQVDBDataFiller *aFiller);
  bool Reload();
  void Save() {}

  TQVFilterTemplateList *FilterTemplates();
  TQVFilterFieldList *FilterFields();
  // The property manager's definitions; nullptr without one.
  TQVPropDefsList *FilterPropDefs();

private:
  bool Load();

  TQVDBDataFiller *fFiller = nullptr;
  std::unique_ptr<TQVFilterTemplateList> fFilterTemplates;
  std::unique_ptr<TQVFilterFieldList> fFilterFields;
};
