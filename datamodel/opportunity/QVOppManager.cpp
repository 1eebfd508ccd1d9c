/*
 * Creates each opportunity list on first request, has the data filler load it, and keeps it for
 * the manager's lifetime. Callers get a raw pointer to a list the manager still owns. Without a
 * filler the getters return empty lists, not null.
 */
#include "QVOppManager.h"

#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"

// The filler is not owned and must outlive every call that loads a list.
TQVOppManager::TQVOppManager(TQVDBDataFiller *aFiller) : fDataFiller(aFiller) {}

// Defined here because unique_ptr needs the complete list types to delete them, and the header
// only forward-declares them.
TQVOppManager::~TQVOppManager() = default;

TQVOppTemplateList *TQVOppManager::OppTemplateList()
{
  if (!fOppTemplateList) {
    fOppTemplateList = std::make_unique<TQVOppTemplateList>();
    if (fDataFiller)
      fDataFiller->FillOppTemplateList(-1, fOppTemplateList.get());
  }
  return fOppTemplateList.get();
}

TQVOppTypeList *TQVOppManager::OppTypeList()
{
  if (!fOppTypeList) {
    fOppTypeList = std::make_unique<TQVOppTypeList>();
    if (fDataFiller)
      fDataFiller->FillOppTypeList(fOppTypeList.get());
  }
  return fOppTypeList.get();
}

TQVOppStatusList *TQVOppManager::OppStatusList()
{
  if (!fOppStatuList) {
    fOppStatuList = std::make_unique<TQVOppStatusList>();
    if (fDataFiller)
      fDataFiller->FillOppStatusList(fOppStatuList.get());
  }
  return fOppStatuList.get();
}

TQVOppFilterTemplateList *TQVOppManager::OppFilterTemplates()
{
  if (!fFilterTemplates) {
    fFilterTemplates = std::make_unique<TQVOppFilterTemplateList>();
    if (fDataFiller)
      fDataFiller->FillFilterTemplateList(fFilterTemplates.get());
  }
  return fFilterTemplates.get();
}

TQVOppFilterFieldList *TQVOppManager::OppFilterFields()
{
  if (!fFilterFields) {
    fFilterFields = std::make_unique<TQVOppFilterFieldList>();
    // Set before the fill, because the filler is handed nothing but the list.
    fFilterFields->SetOwnerDBKey(-1);
    if (fDataFiller)
      fDataFiller->FillFilterFieldList(fFilterFields.get());
  }
  return fFilterFields.get();
}

TQVPropDefsList *TQVOppManager::OppFilterPropDefs()
{
  if (!fPropertyDefs)
    fPropertyDefs = std::make_unique<TQVPropDefsList>();
  // Outside the creation check, so each call fills the same list object again.
  if (fDataFiller)
    fDataFiller->FillPropDefListForOpps(fPropertyDefs.get());
  return fPropertyDefs.get();
}

void TQVOppManager::RefreshLists()
{
  if (!fDataFiller)
    return;
  // A list nobody has read is still null and is skipped; its first read will load it. Status and
  // filter lists keep what they loaded.
  if (fOppTemplateList)
    fDataFiller->FillOppTemplateList(-1, fOppTemplateList.get());
  if (fOppTypeList)
    fDataFiller->FillOppTypeList(fOppTypeList.get());
}
