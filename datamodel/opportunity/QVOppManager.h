#pragma once

#include <memory>

class TQVDBDataFiller;
class TQVOppTemplateList;
class TQVOppTypeList;
class TQVOppStatusList;
class TQVOppFilterTemplateList;
class TQVOppFilterFieldList;
class TQVPropDefsList;

// The opportunity set-up: templates, types, statuses with their colour
// rules, and the opportunity filter templates, each loaded on first read.
class TQVOppManager
{
public:
  explicit TQVOppManager(TQVDBDataFiller *aFiller);
  ~TQVOppManager();
  TQVOppManager(const TQVOppManager &) = delete;
  TQVOppManager &operator=(const TQVOppManager &) = delete;

  TQVOppTemplateList *OppTemplateList();
  TQVOppTypeList *OppTypeList();
  TQVOppStatusList *OppStatusList();
  TQVOppFilterTemplateList *OppFilterTemplates();
  TQVOppFilterFieldList *OppFilterFields();
  // The definitions on opportunity tabs, refilled on every read.
  TQVPropDefsList *OppFilterPropDefs();

  // Refills the template and type lists that were read (the filler's
  // Refresh).
  void RefreshLists();

private:
  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TQVOppTemplateList> fOppTemplateList;
  std::unique_ptr<TQVOppTypeList> fOppTypeList;
  std::unique_ptr<TQVOppStatusList> fOppStatuList;
  std::unique_ptr<TQVOppFilterTemplateList> fFilterTemplates;
  std::unique_ptr<TQVOppFilterFieldList> fFilterFields;
  std::unique_ptr<TQVPropDefsList> fPropertyDefs;
};
