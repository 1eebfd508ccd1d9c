#pragma once

#include "QVCallType.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQVDBDataFiller;
class TQVHistory;
class TQVOppHistory;

enum TPRHistType
{
  phtQV = 0,  // contact history
  phtRef = 1, // opportunity history
};

// The outcome buttons of the call form.
enum TPROutcome
{
  proSuccess,
  proLeftMessage,
  proBusySignal,
  proNoAnswer,
  proCompletedCall,
  proSave,
};

// The call form's rules without widgets: the starting texts, the call timer
// on an injected clock, the subject prefixes of the outcomes and what is
// stored. A failed save leaves everything as it was, so the form can stay
// open with its text and the user can try again.
class TPlaceReceiveCall
{
  Q_DECLARE_TR_FUNCTIONS(TPlaceReceiveCall)

public:
  using TClock = std::function<TDateTime()>;

  // Without a clock the current time is used.
  explicit TPlaceReceiveCall(TQVDBDataFiller &aFiller, TClock aClock = {});
  ~TPlaceReceiveCall();

  // -- Set-up; false (with the refusal message shown) without Modify -----------
  // A new call about a contact; aUserName and aContactName go into the note.
  bool SetupContact(TPRCallType aCallType, int aNAKey, const QString &aUserName, const QString &aContactName,
                    const QString &aPhone);
  // A new call about an opportunity of contact aNAKey; aCalleeNAKey -1 for
  // none. Needs Modify on the contact and on the callee.
  bool SetupOpp(TPRCallType aCallType, int aNAKey, int aOOKey, int aCalleeNAKey, const QString &aOppDesc,
                const QString &aCalleeName, const QString &aUserName, const QString &aContactName,
                const QString &aPhone);
  // A call placed from a call list: the subject is made of the chosen
  // result text (aResult, e.g. "Success") and the list's name and cannot be
  // changed; only the outcome named by aResult is offered.
  bool SetupCallList(int aNAKey, const QString &aCLName, const QString &aDisplayName, const QString &aResult,
                     const QString &aPhone);
  // A stored call (type 15 or 16) of a contact or an opportunity (aOpp),
  // not owned; read-only unless the user may change it (aNonCreatorModify:
  // database option 8001).
  void SetupStored(TQVHistory &aHistory, bool aOpp, int aNAKey, bool aNonCreatorModify);

  // "U called C" / "C called U", the opportunity, " at " phone, " on " the
  // date and time, a line break and "Notes:".
  static QString InitialNote(TPRCallType aCallType, const QString &aUserName, const QString &aContactName,
                             const QString &aOppDesc, const QString &aPhone, TDateTime aNow);

  TPRCallType CallType() const { return fCallType; }
  TPRHistType HistType() const { return fHistType; }
  QString Caption() const;
  QList<TPROutcome> Outcomes() const;
  static QString OutcomeCaption(TPROutcome aOutcome);
  const QString &Note() const { return fNote; }
  const QString &Subject() const { return fSubject; }
  bool Stored() const { return fStored != nullptr; }
  bool ReadOnly() const { return fReadOnly; }
  // The subject is given by the caller (a call list) and stays as it is.
  bool SubjectLocked() const { return fSubjectLocked; }
  int NAKey() const { return fNAKey; }
  static QString ReadOnlyNoticeText();

  // -- Timer ------------------------------------------------------------------
  bool TimerRunning() const { return fRunning; }
  bool TimerEnabled() const { return !fStored; }
  void ActivateTimer();
  void PauseTimer();
  void ResetTimer();
  // The call length so far, as a fraction of a day.
  TDateTime Elapsed() const;
  // "Timer Active: hh:mm:ss" or "Timer PAUSED: hh:mm:ss".
  QString TimerText() const;

  // -- Outcome ----------------------------------------------------------------
  // The subject an outcome stores: "Left Message: ", "Busy Signal: " or
  // "No Answer: " in front of an editable subject, never twice.
  static QString SubjectFor(TPROutcome aOutcome, const QString &aSubject, bool aSubjectEditable = true);
  static QString SubjectRequiredText();
  // Stores the call for the outcome. False with aError when the subject is
  // empty or the database refused; nothing is kept from a failed try except
  // what is already stored, which a second try does not store again.
  bool Save(TPROutcome aOutcome, const QString &aSubject, const QString &aRichNote, const QString &aPlainNote,
            QString &aError);
  // The key of the contact history written (the callee's for an
  // opportunity call), -1 before.
  int HIKey() const { return fHIKey; }

private:
  TDateTime Now() const;
  bool CheckModify(int aNAKey);

  TQVDBDataFiller &fFiller;
  TClock fClock;
  TPRCallType fCallType = prctPlace;
  TPRHistType fHistType = phtQV;
  int fNAKey = -1;
  int fOOKey = -1;
  int fCalleeNAKey = -1;
  int fHIKey = -1;
  QString fNote;
  QString fSubject;
  bool fReadOnly = false;
  bool fSubjectLocked = false;
  QString fCallListResult;
  TQVHistory *fStored = nullptr;

  TDateTime fStartTime = 0;
  TDateTime fElapsedTime = 0;
  bool fRunning = true;

  std::unique_ptr<TQVHistory> fHistory;
  std::unique_ptr<TQVOppHistory> fOppHistory;
  std::unique_ptr<TQVHistory> fCalleeHistory;
};
