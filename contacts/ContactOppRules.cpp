/*
 * Answers the opportunity tab's questions from the arguments it is given and keeps nothing between
 * calls. Results come back as return values or through reference parameters, and the work on
 * amounts is left to QVNumbers. The three amount functions suit each other only when called with
 * the same locale.
 */
#include "ContactOppRules.h"

#include "QVNumbers.h"

#include <QLocale>

#include <cmath>

bool TContactOppRules::ListOpp(TDateTime aCreated, TQVOppStatusType aStatusType, TDateTime aFrom, TDateTime aTo,
                               bool aShowCompleted, bool aUseMetaFields)
{
  const bool showCompleted = aShowCompleted || !aUseMetaFields;
  if (!showCompleted && aStatusType == ostCompleted)
    return false;
  // The upper bound stops short of the next midnight, so an entry created at 23:59 on aTo's day is
  // still listed.
  return QVDateTime::DateOf(aFrom) <= aCreated && aCreated < QVDateTime::DateOf(aTo) + 1;
}

void TContactOppRules::DefaultRange(TDateTime aToday, int aRangeMonths, TDateTime &aFrom, TDateTime &aTo)
{
  aTo = QVDateTime::DateOf(aToday);
  aFrom = aTo - 30.0 * aRangeMonths;
}

bool TContactOppRules::RowColours(const QString &aAgeText, TDateTime aStatusChanged, TDateTime aToday,
                                  TColor aRuleBack, TColor aRuleText, TColor &aBack, TColor &aText)
{
  bool ok = false;
  const int age = aAgeText.trimmed().toInt(&ok);
  if (!ok || age <= 0)
    return false;
  // Calendar days, not elapsed hours: changed at 45000.9 and seen at 45001.1 gives 1, enough for
  // an age of 1.
  const double days = std::floor(aToday) - std::floor(aStatusChanged);
  if (days < age)
    return false;
  aBack = aRuleBack;
  aText = aRuleText;
  if (aBack == aText)
    aText = 0xFFFFFF;
  // A white background overrides whatever text colour the rule has; white on white gets white text
  // above and black here.
  if (aBack == 0xFFFFFF)
    aText = 0;
  return true;
}

QString TContactOppRules::AccountNumber(int aNAKey, int aOOKey)
{
  return QString::number(aNAKey) + QLatin1Char('-') + QString::number(aOOKey);
}

QString TContactOppRules::StatusChangeSubject(const QString &aFrom, const QString &aTo)
{
  return tr("Status Change: ") + aFrom + tr(" to ") + aTo;
}

QString TContactOppRules::AmountPattern(const QLocale &aLocale)
{
  return QVNumbers::TypingPattern(aLocale);
}

bool TContactOppRules::AmountFromText(const QString &aText, double &aAmount, QString &aError,
                                      const QLocale &aLocale)
{
  aError.clear();
  if (aText.trimmed().isEmpty()) {
    aAmount = 0;
    return true;
  }
  if (!QVNumbers::ReadNumber(aText, aAmount, aLocale)) {
    aError = aText + tr(" is not valid.");
    return false;
  }
  return true;
}

QString TContactOppRules::AmountText(double aAmount, const QLocale &aLocale)
{
  return QVNumbers::NumberText(aAmount, aLocale);
}
