#pragma once

#include "QVHistory.h"

class TQVDBDataFiller;
class TQVOppHistory;
class TQVTask;

// An opportunity's history entry written from a collaboration item that
// was scheduled or finished for the opportunity.
class TQVReferralHistory
{
public:
  // The entry takes the item's start date, subject, message and mail-system
  // id, the current user as creator and the given type. An item without a
  // start date leaves the entry to be dated when it is saved.
  static void FillReferralHistoryFromTask(const TQVTask *aTask, TQVOppHistory *aOppHistory, TQVHistType aHistType);
  // A new entry for the opportunity; its key, or -1 when there is no
  // opportunity (aOOKey < 0) or the entry could not be saved.
  static int CheckAndSaveForNewReferralHistory(TQVDBDataFiller *aDataFiller, int aOOKey, const TQVTask *aTask,
                                               TQVHistType aHistType);
  // Writes the item over the entry it carries the key of (RHIKey). Only an
  // entry of that opportunity is written, with its own note, so a key that
  // names no entry of it, or is no number, changes nothing; false then.
  static bool CheckAndSaveForExistingReferralHistory(TQVDBDataFiller *aDataFiller, int aOOKey, const TQVTask *aTask,
                                                     TQVHistType aHistType);
};
