/*
 * Runs the history note dialog for contacts and opportunities and stores what the user enters. The
 * entry points for new notes check the Modify right first, then pass the dialog a setup and a save
 * callback; those for existing notes open them anyway and settle through the setup whether they
 * are read-only. The callback's result decides whether the dialog closes, so it can run several
 * times for one note, and state that must survive a retry is held outside it. Values reach a
 * record through CopyValues.
 */
#include "HistoryNoteEntries.h"

#include "ContactHistoryRules.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVPrompts.h"

#include <memory>

THistoryNoteEntries::THistoryNoteEntries(TQVDBDataFiller &aFiller, IQVHistoryNoteDialog &aDialog,
                                         bool aNonCreatorModify)
    : fFiller(aFiller), fDialog(aDialog), fNonCreatorModify(aNonCreatorModify)
{
}

// UseHistDate follows DateVisible: a date from the visible field is marked as the one to use,
// while the current time is stored with the flag off.
void THistoryNoteEntries::CopyValues(const THistoryNoteValues &aValues, TQVHistory &aHistory) const
{
  aHistory.SetSubject(aValues.Subject);
  aHistory.HistNote()->SetNote(aValues.Note);
  aHistory.SetHistType(htNote);
  aHistory.SetCreator(TContactHistoryRules::CreatorIdentity(fFiller));
  if (aValues.DateVisible) {
    aHistory.SetDate(aValues.Date);
    aHistory.SetUseHistDate(true);
  } else {
    aHistory.SetDate(QVDateTime::Now());
    aHistory.SetUseHistDate(false);
  }
}

// Tells the user about the refusal itself, so callers just return false. They call it before the
// dialog opens, so nobody types a note that cannot be stored.
bool THistoryNoteEntries::CheckContact(int aContactKey)
{
  if (TContactHistoryRules::HasModify(fFiller, aContactKey))
    return true;
  QVMessageDlg(TContactHistoryRules::NoModifyContactText(fFiller), TQVMsgDlgType::mtWarning, {mrOk});
  return false;
}

bool THistoryNoteEntries::CheckOpportunity(int aOppKey)
{
  if (TContactHistoryRules::HasModify(fFiller, aOppKey, QStringLiteral("QV_OPPORTUNITIES")))
    return true;
  QVMessageDlg(TContactHistoryRules::NoModifyOpportunityText(fFiller), TQVMsgDlgType::mtWarning, {mrOk});
  return false;
}

// The record already holds the new values when the save fails. The error is shown here and false
// keeps the dialog open with its text.
bool THistoryNoteEntries::Save(TQVHistory &aHistory, const THistoryNoteValues &aValues)
{
  CopyValues(aValues, aHistory);
  if (fFiller.SaveItem(&aHistory))
    return true;
  QVMessageDlg(tr("The history note could not be saved.") + QStringLiteral("\n") + aHistory.ExecError(),
               TQVMsgDlgType::mtError, {mrOk});
  return false;
}

bool THistoryNoteEntries::ShowHistoryNote(int aContactKey)
{
  if (!CheckContact(aContactKey))
    return false;
  // Both outlive a single callback run, so a retry after a failed save reuses the contact read and
  // the entry made the first time. The contact is read only once the user saves; a cancelled
  // dialog reads none.
  std::unique_ptr<TQVContactData> contact;
  TQVHistory *entry = nullptr;
  return fDialog.Execute(THistoryNoteSetup{}, [&](const THistoryNoteValues &aValues) {
    if (!contact) {
      // Only the new entry is wanted of the contact's history.
      const TDateTime now = QVDateTime::Now();
      // The date range starts and ends one day ahead of now, so notes dated up to the present fall
      // outside it and are not loaded.
      contact = fFiller.FillContactDataByKey(aContactKey, foHistory, now + 1, now + 1);
      if (!contact) {
        QVMessageDlg(tr("The contact could not be read; the history note was not saved."), TQVMsgDlgType::mtError,
                     {mrOk});
        return false;
      }
    }
    if (!entry)
      entry = contact->Histories()->New();
    return Save(*entry, aValues);
  });
}

bool THistoryNoteEntries::ShowHistoryNoteForList(TQVHistoryList &aList)
{
  if (!CheckContact(aList.OwnerDBKey()))
    return false;
  TQVHistory *entry = nullptr;
  return fDialog.Execute(THistoryNoteSetup{}, [&](const THistoryNoteValues &aValues) {
    // A second try after a failed save writes the same entry.
    if (!entry)
      entry = aList.New();
    return Save(*entry, aValues);
  });
}

bool THistoryNoteEntries::ShowHistoryNoteForItem(TQVHistory &aHistory)
{
  if (!CheckContact(aHistory.OwnerDBKey()))
    return false;
  return fDialog.Execute(THistoryNoteSetup{},
                         [&](const THistoryNoteValues &aValues) { return Save(aHistory, aValues); });
}

// An empty aSubject leaves the subject free to edit; any other text is preset and locked. Each
// save attempt builds a fresh record, so a failed one leaves nothing behind for the next.
bool THistoryNoteEntries::AddOppHistoryNote(int aOppKey, const QString &aSubject)
{
  if (!CheckOpportunity(aOppKey))
    return false;
  THistoryNoteSetup setup;
  setup.OOKey = aOppKey;
  setup.Subject = aSubject;
  setup.SubjectLocked = !aSubject.isEmpty();
  return fDialog.Execute(setup, [&](const THistoryNoteValues &aValues) {
    TQVOppHistory history;
    history.SetOwnerDBKey(aOppKey);
    return Save(history, aValues);
  });
}

// Texts that are not whole numbers are skipped silently. Opportunities without the Modify right
// are left out with one shared warning, and the note goes to the rest: of "12", "x" and "15" with
// 15 refused, only 12 gets it. False without a dialog when no key remains.
bool THistoryNoteEntries::AddOppHistoryNoteToKeys(const QStringList &aOppKeys, const QString &aSubject)
{
  QList<int> keys;
  bool refused = false;
  for (const QString &text : aOppKeys) {
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    if (!ok)
      continue;
    if (TContactHistoryRules::HasModify(fFiller, key, QStringLiteral("QV_OPPORTUNITIES")))
      keys << key;
    else
      refused = true;
  }
  if (refused)
    QVMessageDlg(TContactHistoryRules::NoModifyOpportunityText(fFiller), TQVMsgDlgType::mtWarning, {mrOk});
  if (keys.isEmpty())
    return false;
  THistoryNoteSetup setup;
  setup.Subject = aSubject;
  // The preset subject may be changed here.
  setup.SubjectLocked = false;
  // Keys already written are not written again when a later one fails and
  // the user saves once more.
  QList<int> done;
  return fDialog.Execute(setup, [&](const THistoryNoteValues &aValues) {
    // If 12 is written and 15 fails, the next try skips 12 and goes on with 15. A key listed twice
    // gets one note for the same reason.
    for (int key : keys) {
      if (done.contains(key))
        continue;
      TQVOppHistory history;
      history.SetOwnerDBKey(key);
      if (!Save(history, aValues))
        return false;
      done << key;
    }
    return true;
  });
}

// Only fills aHistory and reports success to the dialog; nothing is written to the database here,
// so storing the record is left to the caller.
bool THistoryNoteEntries::ShowOppHistoryNote(TQVOppHistory &aHistory, const QString &aSubject)
{
  if (!CheckOpportunity(aHistory.OwnerDBKey()))
    return false;
  THistoryNoteSetup setup;
  setup.OOKey = aHistory.OwnerDBKey();
  setup.Subject = aSubject;
  setup.SubjectLocked = !aSubject.isEmpty();
  return fDialog.Execute(setup, [&](const THistoryNoteValues &aValues) {
    CopyValues(aValues, aHistory);
    return true;
  });
}

// The creator is compared as exact text with the identity CopyValues stores, so both must keep
// coming from CreatorIdentity.
bool THistoryNoteEntries::MayChange(const TQVHistory &aHistory) const
{
  if (fNonCreatorModify)
    return true;
  return aHistory.Creator() == TContactHistoryRules::CreatorIdentity(fFiller);
}

void THistoryNoteEntries::OpenSetup(TQVHistory &aHistory, THistoryNoteSetup &aSetup)
{
  aSetup.ViewMode = true;
  aSetup.Subject = aHistory.Subject();
  aSetup.Note = aHistory.HistNote()->Note();
  aSetup.Date = aHistory.Date();
  aSetup.ReadOnly = !MayChange(aHistory);
}

bool THistoryNoteEntries::OpenHistoryNote(TQVHistory &aHistory)
{
  THistoryNoteSetup setup;
  OpenSetup(aHistory, setup);
  return fDialog.Execute(setup, [&](const THistoryNoteValues &aValues) { return Save(aHistory, aValues); });
}

// The opportunity's Modify right can only tighten what OpenSetup decided: a note that is read-only
// for its creator rule stays so even with the right.
bool THistoryNoteEntries::OpenOppHistoryNote(TQVOppHistory &aHistory)
{
  THistoryNoteSetup setup;
  OpenSetup(aHistory, setup);
  // Without Modify on the opportunity the note can be read, not changed.
  if (!TContactHistoryRules::HasModify(fFiller, aHistory.OwnerDBKey(), QStringLiteral("QV_OPPORTUNITIES")))
    setup.ReadOnly = true;
  setup.OOKey = aHistory.DBKey();
  return fDialog.Execute(setup, [&](const THistoryNoteValues &aValues) { return Save(aHistory, aValues); });
}
