#pragma once

#include <QString>

class QLineEdit;

// Holds a line edit to what its column takes on the open database (the
// column sizes the data module took from the schema model when it opened
// it): a typed character, or a paste, drop or insertion, that would make
// the text longer than the column is refused whole, never cut, and the
// user is told once per refusal with the field's caption and its limit.
// Characters are counted as the engines count them (one for a character
// outside the basic plane). Text the program sets is not checked, so a
// value is shown as it was read; the user may always shorten it. A column
// without a known limit leaves the edit as it is. Returns the limit, 0 for
// none.
int QVLimitToColumn(QLineEdit *aEdit, const QString &aTable, const QString &aColumn, const QString &aCaption);

// The refusal the user is shown for a field of aCaption that takes aLimit
// characters.
QString QVColumnLimitRefusal(const QString &aCaption, int aLimit);
