/*
 * Declares the owner of the template and folder lists, which hands out plain pointers that stay
 * valid only as long as the manager lives.
 */
#pragma once

#include <memory>

class TQVDBDataFiller;
class TQVEmailTemplateList;
class TQVETFolderList;

// The e-mail templates and their folders, loaded on first read.
class TQVEmailTemplateManager
{
public:
  explicit TQVEmailTemplateManager(TQVDBDataFiller *aFiller);
  // Defined in the source file, because the list types are only declared here.
  ~TQVEmailTemplateManager();
  TQVEmailTemplateManager(const TQVEmailTemplateManager &) = delete;
  TQVEmailTemplateManager &operator=(const TQVEmailTemplateManager &) = delete;

  TQVEmailTemplateList *EmailTemplateList();
  TQVETFolderList *ETFolderList();

private:
  // Not owned; it must stay alive until both lists have been read once.
  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TQVEmailTemplateList> fEmailTemplateList;
  std::unique_ptr<TQVETFolderList> fETFolderList;
};
