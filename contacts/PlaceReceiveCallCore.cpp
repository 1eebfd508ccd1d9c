/*
 * Holds the state of one phone call from set-up to storage. A Setup method comes first and leaves
 * the starting note, the keys and the call type in the fields; for a new call it first checks the
 * Modify right, for a stored one it only sets the read-only flag. The timer runs beside this from
 * construction on, in days, as a start time while running and a saved length while paused. Save()
 * builds the subject from the outcome, then either changes the stored history in memory or writes
 * new records through the filler. Records of a failed try stay in their fields and are used again
 * by the next one.
 */
#include "PlaceReceiveCallCore.h"

#include "QVDateTime.h"
#include "ContactHistoryRules.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVItem.h"
#include "QVOpportunity.h"
#include "QVPrompts.h"
#include "QVUtils.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace
{

// TDateTime counts in days, so a time difference times this gives seconds.
constexpr double kSecondsPerDay = 86400.0;

QString Prefix(TPROutcome aOutcome)
{
  switch (aOutcome) {
  case proLeftMessage:
    return QStringLiteral("Left Message: ");
  case proBusySignal:
    return QStringLiteral("Busy Signal: ");
  case proNoAnswer:
    return QStringLiteral("No Answer: ");
  default:
    return QString();
  }
}

QString HMS(TDateTime aValue)
{
  // Rounded once to whole seconds before splitting, so 59.6 seconds show as 00:01:00 and not as 60
  // seconds. A negative length, possible when the clock is set back, shows as zero. Hours are not
  // cut at 24: 0.0625 days are 5400 seconds, 01:30:00, and 1.5 days are 36:00:00.
  const qint64 total = std::llround(std::max(0.0, aValue) * kSecondsPerDay);
  return QStringLiteral("%1:%2:%3")
      .arg(total / 3600, 2, 10, QLatin1Char('0'))
      .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TPlaceReceiveCall::TPlaceReceiveCall(TQVDBDataFiller &aFiller, TClock aClock)
    : fFiller(aFiller), fClock(std::move(aClock))
{
  // Now() reads fClock, which the initializer list has already set. Since fRunning starts as true,
  // the timer counts from here until a Setup method moves the start.
  fStartTime = Now();
}

// Defined here because the unique_ptr members need the complete history types, which the header
// only declares.
TPlaceReceiveCall::~TPlaceReceiveCall() = default;

TDateTime TPlaceReceiveCall::Now() const
{
  return fClock ? fClock() : QVDateTime::Now();
}

// Shows the refusal itself, so a Setup method that gets false just returns it and needs no message
// of its own.
bool TPlaceReceiveCall::CheckModify(int aNAKey)
{
  if (TContactHistoryRules::HasModify(fFiller, aNAKey))
    return true;
  QVMessageDlg(TContactHistoryRules::NoModifyContactText(fFiller), TQVMsgDlgType::mtWarning, {mrOk});
  return false;
}

QString TPlaceReceiveCall::InitialNote(TPRCallType aCallType, const QString &aUserName, const QString &aContactName,
                                       const QString &aOppDesc, const QString &aPhone, TDateTime aNow)
{
  // The caller is named first: the user for a placed call, the contact for a received one. Empty
  // opportunity and phone texts drop out together with their linking words.
  QString text = aCallType == prctPlace ? aUserName + QStringLiteral(" called ") + aContactName
                                        : aContactName + QStringLiteral(" called ") + aUserName;
  if (!aOppDesc.isEmpty())
    text += QStringLiteral(" in regards to ") + aOppDesc;
  if (!aPhone.isEmpty())
    text += QStringLiteral(" at ") + aPhone;
  const QLocale locale;
  const QDateTime when = QVDateTime::ToQDateTime(aNow);
  text += QStringLiteral(" on ") + QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
          locale.toString(when.time(), QLocale::LongFormat);
  return text + QStringLiteral("\nNotes:");
}

bool TPlaceReceiveCall::SetupContact(TPRCallType aCallType, int aNAKey, const QString &aUserName,
                                     const QString &aContactName, const QString &aPhone)
{
  // Checked before any field is written, so a refused set-up changes nothing in this object.
  if (!CheckModify(aNAKey))
    return false;
  fHistType = phtQV;
  fCallType = aCallType;
  fNAKey = aNAKey;
  fNote = InitialNote(aCallType, aUserName, aContactName, QString(), aPhone, Now());
  // Restarts the count, so the time between construction and set-up is not part of the call.
  fStartTime = Now();
  return true;
}

bool TPlaceReceiveCall::SetupOpp(TPRCallType aCallType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                 const QString &aOppDesc, const QString &aCalleeName, const QString &aUserName,
                                 const QString &aContactName, const QString &aPhone)
{
  if (!CheckModify(aNAKey))
    return false;
  // The callee gets a copy of the call in its own history.
  if (aCalleeNAKey >= 0 && aCalleeNAKey != aNAKey && !CheckModify(aCalleeNAKey))
    return false;
  fHistType = phtRef;
  fCallType = aCallType;
  fNAKey = aNAKey;
  fOOKey = aOOKey;
  fCalleeNAKey = aCalleeNAKey;
  // The other party in the note is the callee for a placed call and the contact for a received
  // one.
  fNote = aCallType == prctPlace ? InitialNote(aCallType, aUserName, aCalleeName, aOppDesc, aPhone, Now())
                                 : InitialNote(aCallType, aUserName, aContactName, aOppDesc, aPhone, Now());
  fStartTime = Now();
  return true;
}

bool TPlaceReceiveCall::SetupCallList(int aNAKey, const QString &aCLName, const QString &aDisplayName,
                                      const QString &aResult, const QString &aPhone)
{
  if (!CheckModify(aNAKey))
    return false;
  fHistType = phtQV;
  fCallType = prctPlace;
  fNAKey = aNAKey;
  // From here on Save() ignores the subject passed to it, stores fSubject and puts no outcome
  // prefix in front.
  fSubjectLocked = true;
  fCallListResult = aResult;
  fSubject = TQVUtils::GenerateCallListPlaceCallSubject(aResult, aCLName);
  fNote = TQVUtils::GenerateCallListPlaceCallInitialBody(aDisplayName, aPhone, aCLName) + QStringLiteral("\nNotes:");
  fStartTime = Now();
  return true;
}

void TPlaceReceiveCall::SetupStored(TQVHistory &aHistory, bool aOpp, int aNAKey, bool aNonCreatorModify)
{
  // Only the pointer is kept, so the history must outlive this object or at least its last Save().
  fStored = &aHistory;
  fHistType = aOpp ? phtRef : phtQV;
  // Any stored type other than an incoming call is treated as a placed one.
  fCallType = aHistory.StoredHistType() == htIncomingCall ? prctReceive : prctPlace;
  fNAKey = aNAKey;
  fSubject = aHistory.Subject();
  fNote = aHistory.HistNote()->Note();
  // Stops the timer started by the constructor; Elapsed() then returns the saved length instead of
  // counting on.
  fRunning = false;
  // A missing right does not stop the call from being shown; it makes Save() refuse with the
  // notice text.
  fReadOnly =
      TContactHistoryRules::CheckChangeHistory(fFiller, aNAKey, aHistory.Creator(), aNonCreatorModify) != ccAllowed;
}

QString TPlaceReceiveCall::Caption() const
{
  return fCallType == prctPlace ? tr("Place a Call") : tr("Receive a Call");
}

QList<TPROutcome> TPlaceReceiveCall::Outcomes() const
{
  if (fStored)
    return {proSave};
  if (fCallType == prctPlace) {
    const QList<TPROutcome> all{proSuccess, proLeftMessage, proBusySignal, proNoAnswer};
    if (!fSubjectLocked)
      return all;
    // Captions are compared without their shortcut mark, and the first one containing the result
    // text wins: "Busy" is found in "Busy Signal" and gives proBusySignal alone. The comparison is
    // case-sensitive.
    for (TPROutcome o : all)
      if (!fCallListResult.isEmpty() && OutcomeCaption(o).remove(QLatin1Char('&')).contains(fCallListResult))
        return {o};
    // An empty result text, or one found in no caption, leaves Success as the one button.
    return {proSuccess};
  }
  return {proCompletedCall};
}

QString TPlaceReceiveCall::OutcomeCaption(TPROutcome aOutcome)
{
  switch (aOutcome) {
  case proSuccess:
    return tr("&Success");
  case proLeftMessage:
    return tr("&Left a Message");
  case proBusySignal:
    return tr("&Busy Signal");
  case proNoAnswer:
    return tr("&No Answer");
  case proCompletedCall:
    return tr("&Completed Call");
  case proSave:
    return tr("S&ave");
  }
  return QString();
}

QString TPlaceReceiveCall::ReadOnlyNoticeText()
{
  return tr("Since you are not the creator of this history you do not have modification rights. ") +
         tr("(Any changes will not be saved to the Quorvane database.)");
}

void TPlaceReceiveCall::ActivateTimer()
{
  // Activating twice must do nothing: moving the start again would throw away the time counted
  // since the last pause.
  if (fRunning)
    return;
  // Dates the start back by the time already counted, so the pause is left out. With 0.25 saved
  // and the clock at 10.5 the start becomes 10.25, and Elapsed() goes on from 0.25.
  fStartTime = Now() - fElapsedTime;
  fRunning = true;
}

void TPlaceReceiveCall::PauseTimer()
{
  // A second pause would measure from the old start again and count the paused time as call time.
  if (!fRunning)
    return;
  fElapsedTime = Now() - fStartTime;
  fRunning = false;
}

void TPlaceReceiveCall::ResetTimer()
{
  // Both values are cleared because Elapsed() reads one while running and the other while paused.
  // The timer stays in the state it was in.
  fStartTime = Now();
  fElapsedTime = 0;
}

TDateTime TPlaceReceiveCall::Elapsed() const
{
  return fRunning ? Now() - fStartTime : fElapsedTime;
}

QString TPlaceReceiveCall::TimerText() const
{
  return QStringLiteral("%1: %2").arg(fRunning ? tr("Timer Active") : tr("Timer PAUSED"), HMS(Elapsed()));
}

QString TPlaceReceiveCall::SubjectFor(TPROutcome aOutcome, const QString &aSubject, bool aSubjectEditable)
{
  const QString prefix = Prefix(aOutcome);
  // Outcomes without a prefix, such as Success, leave the subject alone. "Roof" with Busy Signal
  // becomes "Busy Signal: Roof"; passed in again with the same outcome, it comes back unchanged.
  if (!aSubjectEditable || prefix.isEmpty() || aSubject.startsWith(prefix))
    return aSubject;
  return prefix + aSubject;
}

QString TPlaceReceiveCall::SubjectRequiredText()
{
  return tr("Subject is a required field.  Please enter a subject for this phone call.");
}

bool TPlaceReceiveCall::Save(TPROutcome aOutcome, const QString &aSubject, const QString &aRichNote,
                             const QString &aPlainNote, QString &aError)
{
  aError.clear();
  if (fReadOnly) {
    aError = ReadOnlyNoticeText();
    return false;
  }
  // A prefix is added only for a new call with a free subject; a stored call keeps the subject as
  // typed, a call list keeps its own.
  const QString subject = SubjectFor(aOutcome, fSubjectLocked ? fSubject : aSubject, !fStored && !fSubjectLocked);
  if (subject.trimmed().isEmpty()) {
    aError = SubjectRequiredText();
    return false;
  }
  const TQVHistType type = fCallType == prctPlace ? htOutgoingCall : htIncomingCall;

  // A stored call: only subject and note change; the caller saves it.
  if (fStored) {
    fStored->SetSubject(subject);
    // Opportunity histories take the plain note and contact histories the rich one; new records
    // below follow the same rule.
    fStored->HistNote()->SetNote(fHistType == phtRef ? aPlainNote : aRichNote);
    fSubject = subject;
    return true;
  }

  // Time and length are read once, so both records written by one opportunity save agree. The
  // timer is not stopped and runs on if the save fails.
  const TDateTime now = Now();
  const TDateTime length = Elapsed();
  auto fill = [&](TQVHistory &aHistory, const QString &aNote) {
    aHistory.SetSubject(subject);
    aHistory.SetHistType(type);
    aHistory.SetCreator(TContactHistoryRules::CreatorIdentity(fFiller));
    aHistory.SetDate(now);
    aHistory.HistNote()->SetNote(aNote);
    aHistory.HistNote()->SetPhoneCallLength(length);
  };

  if (fHistType == phtQV) {
    // The object of a failed try is filled again instead of being replaced.
    if (!fHistory)
      fHistory = std::make_unique<TQVHistory>();
    if (fNAKey > 0)
      fHistory->SetNameDBKey(fNAKey);
    fill(*fHistory, aRichNote);
    if (!fFiller.SaveItem(fHistory.get())) {
      aError = tr("The call could not be saved.") + QStringLiteral("\n") + fHistory->ExecError();
      return false;
    }
    fHIKey = fHistory->DBKey();
    fSubject = subject;
    return true;
  }

  // Opportunity call; what is already stored is not stored twice when the
  // callee's copy failed and the user tries again.
  if (!fOppHistory || fOppHistory->DBKey() <= 0) {
    // Reached while no positive key shows that the entry is stored, so a retry after a failed
    // callee copy goes straight on to that copy.
    if (!fOppHistory)
      fOppHistory = std::make_unique<TQVOppHistory>();
    fOppHistory->SetOwnerDBKey(fOOKey);
    fill(*fOppHistory, aPlainNote);
    if (!fFiller.SaveItem(fOppHistory.get())) {
      aError = tr("The call could not be saved.") + QStringLiteral("\n") + fOppHistory->ExecError();
      return false;
    }
  }
  // Without a callee no contact history is written, and fHIKey stays at -1.
  if (fCalleeNAKey >= 0) {
    // A record of its own, note included: a copy of the opportunity entry
    // would carry that entry's note key and overwrite its note.
    if (!fCalleeHistory)
      fCalleeHistory = std::make_unique<TQVHistory>();
    fCalleeHistory->SetNameDBKey(fCalleeNAKey);
    // Set once, so each retry of this record carries the same GUID.
    if (fCalleeHistory->GuidKey().isEmpty())
      fCalleeHistory->SetGuidKey(TQVGUID::GenerateControl());
    fill(*fCalleeHistory, aPlainNote);
    if (!fFiller.SaveItem(fCalleeHistory.get())) {
      aError = tr("The call could not be saved.") + QStringLiteral("\n") + fCalleeHistory->ExecError();
      return false;
    }
    fHIKey = fCalleeHistory->DBKey();
  }
  fSubject = subject;
  return true;
}
