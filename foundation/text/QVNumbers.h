#pragma once

#include <QLocale>
#include <QString>

// Numbers as the user types and reads them: the locale's decimal sign and
// digit grouping. A text is read whole or not at all, so "25,000" is
// twenty-five thousand to an American and twenty-five to a German, and
// never twenty-five to one and a half-read guess to the other.
namespace QVNumbers {

// Reads a number typed in aLocale; blanks around it are ignored and a
// blank, no-break space or narrow no-break space may stand for the
// locale's group separator ("1 234,5" in German). False, with aValue
// untouched, when any part of the text is not part of the number.
bool ReadNumber(const QString &aText, double &aValue, const QLocale &aLocale = QLocale());
// The same for a whole number: a decimal part, even ",0", is refused.
bool ReadWholeNumber(const QString &aText, qint64 &aValue, const QLocale &aLocale = QLocale());
bool ReadWholeNumber(const QString &aText, int &aValue, const QLocale &aLocale = QLocale());

// The characters a number may be typed with in aLocale (digits, signs,
// its separators and blanks, an exponent), as a pattern for a field's
// validator: it keeps letters out while still letting editing finish, so
// the reader can refuse a wrong grouping with a message.
QString TypingPattern(const QLocale &aLocale = QLocale());

// The number as the user reads it: the locale's decimal sign, no digit
// grouping, up to 15 significant digits (what a stored double holds).
QString NumberText(double aValue, const QLocale &aLocale = QLocale());

} // namespace QVNumbers
