#pragma once

#include <QString>
#include <memory>

class TQVDBDataFiller;
class TQVGroupList;
class TQVCallListList;

// The current user's groups: own private ones first, then the public ones
// the user may read. Loaded through the data filler, which owns the
// manager; nothing is written here.
class TQVGroupManager
{
public:
  explicit TQVGroupManager(const QString &aCreatorName);
  ~TQVGroupManager();
  TQVGroupManager(const TQVGroupManager &) = delete;
  TQVGroupManager &operator=(const TQVGroupManager &) = delete;

  // False without a filler (the list is left as it was).
  bool LoadFromFiller(TQVDBDataFiller *aFiller);
  TQVGroupList *GroupList();

  TQVDBDataFiller *Filler = nullptr;
  QString CreatorName;

private:
  std::unique_ptr<TQVGroupList> fGroupList;
};

// The current user's contact call lists; never restricted by rights rows.
class TQVCallListManager
{
public:
  explicit TQVCallListManager(const QString &aCreatorName);
  ~TQVCallListManager();
  TQVCallListManager(const TQVCallListManager &) = delete;
  TQVCallListManager &operator=(const TQVCallListManager &) = delete;

  bool LoadFromFiller(TQVDBDataFiller *aFiller);
  TQVCallListList *CallList();

  TQVDBDataFiller *Filler = nullptr;
  QString CreatorName;

private:
  std::unique_ptr<TQVCallListList> fCLList;
};
