#pragma once

#include "QVContactManager.h"
#include "QVDateTime.h"
#include "QVOpportunitySetup.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// The rules of the contact window's opportunity tab that need no window:
// which opportunities a fill lists, how a row is coloured, the account
// number, the subject of a status change and the amount entries.
class TContactOppRules
{
  Q_DECLARE_TR_FUNCTIONS(TContactOppRules)

public:
  TContactOppRules() = delete;

  // Listed when completed ones are shown (always so without the main
  // fields, option 6300 off) or the status is not a completed one, and it
  // was created from the start of aFrom's day to the end of aTo's day.
  static bool ListOpp(TDateTime aCreated, TQVOppStatusType aStatusType, TDateTime aFrom, TDateTime aTo,
                      bool aShowCompleted, bool aUseMetaFields);
  // "To" is today, "From" 30 x aRangeMonths days before, both dates only.
  static void DefaultRange(TDateTime aToday, int aRangeMonths, TDateTime &aFrom, TDateTime &aTo);

  // The colours of a row whose status has stood aAge whole days or more
  // (counted from aStatusChanged to aToday, dates only); false for an age
  // text that is empty or not above 0, or a status changed more recently.
  // Equal colours give white text, a white background black text.
  static bool RowColours(const QString &aAgeText, TDateTime aStatusChanged, TDateTime aToday, TColor aRuleBack,
                         TColor aRuleText, TColor &aBack, TColor &aText);

  // "<contact key>-<opportunity key>".
  static QString AccountNumber(int aNAKey, int aOOKey);
  // "Status Change: <from> to <to>".
  static QString StatusChangeSubject(const QString &aFrom, const QString &aTo);

  // The characters an amount entry takes: digits, signs and the
  // separators of the user's locale.
  static QString AmountPattern(const QLocale &aLocale = QLocale());
  // An amount as typed: empty is 0; otherwise the whole text read as a
  // number of the user's locale ("25,000" is 25000 in English, 25 in
  // German). False, with "<text> is not valid." in aError, for anything
  // else.
  static bool AmountFromText(const QString &aText, double &aAmount, QString &aError,
                             const QLocale &aLocale = QLocale());
  // The amount as shown and typed back: no group marks, the locale's
  // decimal mark.
  static QString AmountText(double aAmount, const QLocale &aLocale = QLocale());
};
