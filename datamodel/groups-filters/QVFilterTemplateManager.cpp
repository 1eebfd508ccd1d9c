/*
 * Keeps the lists of filter templates and filter fields and fills them from a data filler, which
 * also refills the property manager's definitions in the same pass. Both lists are created on
 * first access, so they can be asked for before a load. LoadFromFiller stores the filler as a
 * plain pointer that Reload and FilterPropDefs use later, so it must live as long as they are
 * called.
 */
#include "QVFilterTemplateManager.h"

#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"

TQVFilterTemplateManager::TQVFilterTemplateManager() = default;

TQVFilterTemplateManager::~TQVFilterTemplateManager() = default;

TQVFilterTemplateList *TQVFilterTemplateManager::FilterTemplates()
{
  if (!fFilterTemplates)
    fFilterTemplates = std::make_unique<TQVFilterTemplateList>();
  return fFilterTemplates.get();
}

TQVFilterFieldList *TQVFilterTemplateManager::FilterFields()
{
  if (!fFilterFields)
    fFilterFields = std::make_unique<TQVFilterFieldList>();
  return fFilterFields.get();
}

TQVPropDefsList *TQVFilterTemplateManager::FilterPropDefs()
{
  TQVPropertyManager *manager = fFiller ? fFiller->PropertyManager() : nullptr;
  return manager ? manager->PropDefs() : nullptr;
}

bool TQVFilterTemplateManager::Load()
{
  // Both lists are emptied before the filler is checked, so a load without one returns false and
  // leaves them empty.
  FilterTemplates()->Clear();
  FilterTemplates()->SetFilterTemplateManager(this);
  FilterFields()->Clear();
  FilterFields()->SetFilterTemplateManager(this);
  if (!fFiller)
    return false;
  fFiller->FillFilterTemplateList(FilterTemplates());
  FilterFields()->SetOwnerDBKey(-1);
  fFiller->FillFilterFieldList(FilterFields());
  if (TQVPropertyManager *manager = fFiller->PropertyManager()) {
    // Values linked to the replaced definitions keep them (the manager
    // holds them).
    manager->RenewPropDefs();
    fFiller->FillPropDefList(manager->PropDefs());
  }
  return true;
}

bool TQVFilterTemplateManager::LoadFromFiller(TQVDBDataFiller *aFiller)
{
  fFiller = aFiller;
  return Load();
}

bool TQVFilterTemplateManager::Reload()
{
  return Load();
}
