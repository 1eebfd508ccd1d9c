#pragma once

class TQVDBDataFiller;
class TQVItem;
class TQVGroupManager;
class TQVCallListManager;
class TIVEntryList;
class TIVLicenseDetailList;
class TVZDDModuleEntryList;
class TQVAppLauncherList;
class TQVCSAList;

// What records ask of the data filler they belong to: its managers, the
// loads of the sub-lists they make on first read, and the save of a list.
// The records only hold a reference to their filler; the filler answers
// through the one object installed here. Until one is installed, records
// find no manager and load nothing, which is what a record without a filler
// does anyway.
class IQVFillerRequests
{
public:
  virtual ~IQVFillerRequests() = default;

  virtual TQVGroupManager *GroupManager(TQVDBDataFiller *aFiller) = 0;
  virtual TQVCallListManager *CallListManager(TQVDBDataFiller *aFiller) = 0;

  // Each fills the list from the rows of its owner; false on a load error
  // (the reason then stands in the list's ExecError).
  virtual bool FillEntryList(TQVDBDataFiller *aFiller, TIVEntryList *aList) = 0;
  virtual bool FillLicenseDetailList(TQVDBDataFiller *aFiller, TIVLicenseDetailList *aList) = 0;
  virtual bool FillDDModuleEntryList(TQVDBDataFiller *aFiller, TVZDDModuleEntryList *aList) = 0;
  virtual bool FillAppLauncherList(TQVDBDataFiller *aFiller, TQVAppLauncherList *aList) = 0;
  virtual bool FillCSAList(TQVDBDataFiller *aFiller, TQVCSAList *aList) = 0;

  // Saves any record or list on the filler's own save query.
  virtual bool SaveItem(TQVDBDataFiller *aFiller, TQVItem *aItem) = 0;
};

// Installs the filler's answers (nullptr removes them); not owned.
void QVSetFillerRequests(IQVFillerRequests *aRequests);
IQVFillerRequests *QVFillerRequests();
