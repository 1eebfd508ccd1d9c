#pragma once

#include "QVItem.h"

#include <QString>
#include <memory>

class TVZDDModuleManager;
class TVZDDModuleEntryList;

// ME_TYPE of a module entry.
enum TVZDDModuleEntryType { metUnknown = 0, metSingle = 1, metMultiple = 2, metAdmin = 3 };

// A named module (one QV_DDMODULE row). Modules are only read: saving or
// deleting one reports failure and leaves the database alone.
class TVZDDModule : public TQVItem
{
public:
  TVZDDModule();
  ~TVZDDModule() override;

  const QString &Name() const { return fDescription; }
  // The module's entries, made on first read and filled by the data filler
  // when the module is stored.
  TVZDDModuleEntryList *Entries();
  TVZDDModuleManager *DDModuleManager() const { return fDDModuleManager; }
  void SetDDModuleManager(TVZDDModuleManager *aValue) { fDDModuleManager = aValue; }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  std::unique_ptr<TVZDDModuleEntryList> fEntries;
  TVZDDModuleManager *fDDModuleManager = nullptr;
};

// One entry of a module (one QV_DDMODULE_ENTRY row); owner key is the
// module. Read-only like the module.
class TVZDDModuleEntry : public TQVItem
{
public:
  TVZDDModuleEntryType DDModEntryType() const { return fModEntryType; }
  void SetDDModEntryType(TVZDDModuleEntryType aValue) { Change(fModEntryType, aValue); }
  const QString &URL() const { return fURL; }
  void SetURL(const QString &aValue) { Change(fURL, aValue); }
  TVZDDModuleManager *DDModuleManager() const { return fDDModuleManager; }
  void SetDDModuleManager(TVZDDModuleManager *aValue) { fDDModuleManager = aValue; }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  TVZDDModuleEntryType fModEntryType = metUnknown;
  QString fURL;
  TVZDDModuleManager *fDDModuleManager = nullptr;
};

class TVZDDModuleList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TVZDDModule, GetDDModule)

public:
  explicit TVZDDModuleList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TVZDDModule>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  TVZDDModuleManager *DDModuleManager() const { return fDDModuleManager; }
  void SetDDModuleManager(TVZDDModuleManager *aValue) { fDDModuleManager = aValue; }
  TVZDDModule *DDModuleByKey(int aKey) const { return static_cast<TVZDDModule *>(ItemByKey(aKey)); }

private:
  TVZDDModuleManager *fDDModuleManager = nullptr;
};

class TVZDDModuleEntryList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TVZDDModuleEntry, GetDDModEntry)

public:
  explicit TVZDDModuleEntryList(TQVItem *aParent = nullptr,
                                TQVItemClass aItemClassRef = QVItemClass<TVZDDModuleEntry>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  TVZDDModuleManager *DDModuleManager() const { return fDDModuleManager; }
  void SetDDModuleManager(TVZDDModuleManager *aValue) { fDDModuleManager = aValue; }
  TVZDDModuleEntry *DDModuleEntryByKey(int aKey) const { return static_cast<TVZDDModuleEntry *>(ItemByKey(aKey)); }

private:
  TVZDDModuleManager *fDDModuleManager = nullptr;
};
