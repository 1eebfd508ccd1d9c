/*
 * Turns a collaboration task into an opportunity's history entry and saves it through the data
 * filler. Both saving routes share one fill step: the first starts from a blank entry and hands
 * back its key, the second reads the opportunity's stored entries and overwrites the one the task
 * names. Bad arguments and failed saves show only in the return value.
 */
#include "ReferralHistory.h"

#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVOpportunity.h"
#include "QVTask.h"
#include "Records.h"

void TQVReferralHistory::FillReferralHistoryFromTask(const TQVTask *aTask, TQVOppHistory *aOppHistory,
                                                     TQVHistType aHistType)
{
  if (!aTask || !aOppHistory)
    return;
  if (aTask->StartDate().isValid()) {
    aOppHistory->SetDate(QVDateTime::FromQDateTime(aTask->StartDate()));
    aOppHistory->SetUseHistDate(true);
  }
  aOppHistory->SetSubject(aTask->Subject());
  aOppHistory->HistNote()->SetNote(aTask->Mesg());
  aOppHistory->SetCreator(QVCreatorName());
  aOppHistory->SetHistType(aHistType);
  aOppHistory->SetMsgInfo(aTask->GwMsgId);
}

int TQVReferralHistory::CheckAndSaveForNewReferralHistory(TQVDBDataFiller *aDataFiller, int aOOKey,
                                                          const TQVTask *aTask, TQVHistType aHistType)
{
  // Key 0 passes, since only a negative key stands for no opportunity.
  if (aOOKey < 0 || !aDataFiller || !aTask)
    return -1;
  TQVOppHistory history;
  FillReferralHistoryFromTask(aTask, &history, aHistType);
  history.SetOwnerDBKey(aOOKey);
  if (!aDataFiller->SaveItem(&history))
    return -1;
  return history.DBKey();
}

bool TQVReferralHistory::CheckAndSaveForExistingReferralHistory(TQVDBDataFiller *aDataFiller, int aOOKey,
                                                                const TQVTask *aTask, TQVHistType aHistType)
{
  if (aOOKey < 0 || !aDataFiller || !aTask)
    return false;
  bool isNumber = false;
  // The key travels as text: " 42 " reads as 42, while "abc", "0" or "-3" is refused before any
  // entry is read.
  const int key = aTask->RHIKey().trimmed().toInt(&isNumber);
  if (!isNumber || key <= 0)
    return false;
  // The stored entry is read first, so the save rewrites its own note row
  // instead of leaving it behind for a new one.
  TQVOppHistoryList entries;
  if (!aDataFiller->FillOppHistoryList(aOOKey, &entries))
    return false;
  TQVOppHistory *history = entries.OppHistoryByKey(key);
  if (!history)
    return false;
  FillReferralHistoryFromTask(aTask, history, aHistType);
  return aDataFiller->SaveItem(history);
}
