/*
 * Replaces the answers behind IQVFillerRequests while an object of this class exists. Records get
 * the pointer from Filler() and pass it back with their requests; the request's name goes into
 * Calls, and the manager requests answer only for that pointer. The fill and save requests do not
 * look at the filler.
 */
#pragma once

#include "QVFillerRequests.h"
#include "QVItem.h"

#include <QString>
#include <QStringList>

// Stands in for the data filler's answers and records what records asked.
// Installs itself for its lifetime.
class TQVFakeFillerRequests : public IQVFillerRequests
{
public:
  TQVFakeFillerRequests() { QVSetFillerRequests(this); }
  // Leaves no requests object installed rather than the one before, so two of these must not
  // overlap.
  ~TQVFakeFillerRequests() override { QVSetFillerRequests(nullptr); }
  // The installed pointer is this object's address, so a copy would not receive the requests.
  TQVFakeFillerRequests(const TQVFakeFillerRequests &) = delete;
  TQVFakeFillerRequests &operator=(const TQVFakeFillerRequests &) = delete;

  // A filler reference the records hold and hand back; never dereferenced.
  TQVDBDataFiller *Filler() { return reinterpret_cast<TQVDBDataFiller *>(&fFillerTag); }

  TQVGroupManager *GroupManager(TQVDBDataFiller *aFiller) override
  {
    Calls << QStringLiteral("GroupManager");
    // Null for a different pointer exposes a record that did not hand back the filler it was
    // given.
    return aFiller == Filler() ? GroupManagerAnswer : nullptr;
  }
  TQVCallListManager *CallListManager(TQVDBDataFiller *aFiller) override
  {
    Calls << QStringLiteral("CallListManager");
    return aFiller == Filler() ? CallListManagerAnswer : nullptr;
  }
  bool FillEntryList(TQVDBDataFiller *, TIVEntryList *) override { return Called("FillEntryList"); }
  bool FillLicenseDetailList(TQVDBDataFiller *, TIVLicenseDetailList *) override
  {
    return Called("FillLicenseDetailList");
  }
  bool FillDDModuleEntryList(TQVDBDataFiller *, TVZDDModuleEntryList *) override
  {
    return Called("FillDDModuleEntryList");
  }
  bool FillAppLauncherList(TQVDBDataFiller *, TQVAppLauncherList *) override { return Called("FillAppLauncherList"); }
  bool FillCSAList(TQVDBDataFiller *, TQVCSAList *) override { return Called("FillCSAList"); }
  bool SaveItem(TQVDBDataFiller *, TQVItem *) override
  {
    Calls << QStringLiteral("SaveItem");
    return SaveAnswer;
  }

  QStringList Calls;
  TQVGroupManager *GroupManagerAnswer = nullptr;
  TQVCallListManager *CallListManagerAnswer = nullptr;
  bool SaveAnswer = true;

private:
  bool Called(const char *aName)
  {
    Calls << QString::fromLatin1(aName);
    return true;
  }
  int fFillerTag = 0;
};
