/*
 * Makes the template list and the folder list separately, each when it is first asked for, and has
 * the data filler load them.
 */
#include "QVEmailTemplateManager.h"

#include "QVDBDataFiller.h"
#include "QVEmailTemplate.h"

TQVEmailTemplateManager::TQVEmailTemplateManager(TQVDBDataFiller *aFiller) : fDataFiller(aFiller) {}

TQVEmailTemplateManager::~TQVEmailTemplateManager() = default;

TQVEmailTemplateList *TQVEmailTemplateManager::EmailTemplateList()
{
  // The list's existence marks it as loaded, so the filler is asked only once. Without a filler
  // the caller gets an empty list, not null.
  if (!fEmailTemplateList) {
    fEmailTemplateList = std::make_unique<TQVEmailTemplateList>();
    if (fDataFiller)
      fDataFiller->FillEmailTemplateList(fEmailTemplateList.get());
  }
  return fEmailTemplateList.get();
}

TQVETFolderList *TQVEmailTemplateManager::ETFolderList()
{
  if (!fETFolderList) {
    fETFolderList = std::make_unique<TQVETFolderList>();
    if (fDataFiller)
      fDataFiller->FillETFolderList(fETFolderList.get());
  }
  return fETFolderList.get();
}
