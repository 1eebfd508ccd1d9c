/*
 * Gives record tests a filler that answers without a database. Each overridden request appends its
 * name to Calls, in order, and then returns the answer field set by the test or, for the fill
 * requests, true.
 */
#pragma once

#include "QVContactManager.h"
#include "QVItem.h"

#include <QString>
#include <QStringList>

// A data filler that records what records asked of it and answers with
// what a test sets.
class TQVFakeFiller : public TQVDBDataFiller
{
public:
  TQVGroupManager *GroupManager() override
  {
    Calls << QStringLiteral("GroupManager");
    return GroupManagerAnswer;
  }
  TQVCallListManager *CallListManager() override
  {
    Calls << QStringLiteral("CallListManager");
    return CallListManagerAnswer;
  }
  bool FillEntryList(TIVEntryList *) override { return Called("FillEntryList"); }
  bool FillLicenseDetailList(TIVLicenseDetailList *) override { return Called("FillLicenseDetailList"); }
  bool FillDDModuleEntryList(TVZDDModuleEntryList *) override { return Called("FillDDModuleEntryList"); }
  bool FillAppLauncherList(TQVAppLauncherList *) override { return Called("FillAppLauncherList"); }
  bool FillCSAList(TQVCSAList *) override { return Called("FillCSAList"); }
  bool SaveItem(TQVItem *) override
  {
    Calls << QStringLiteral("SaveItem");
    return SaveAnswer;
  }

  QStringList Calls;
  // Null until a test sets it, so by default there is no manager.
  TQVGroupManager *GroupManagerAnswer = nullptr;
  TQVCallListManager *CallListManagerAnswer = nullptr;
  bool SaveAnswer = true;

private:
  // The list passed to a fill request is left untouched, so a test sees a successful load that
  // brought no rows.
  bool Called(const char *aName)
  {
    Calls << QString::fromLatin1(aName);
    return true;
  }
};
