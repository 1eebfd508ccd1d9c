#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// The shape of a SELECT: its text with each whole number it compares a
// column with ("= 20", "= -1") replaced by a "?" placeholder, and those
// numbers in order. Loads that differ only in a key then share one
// prepared statement. Text inside quotes is left alone.
struct TQVStatementShape
{
  QString Text;
  std::vector<QVariant> Values;
};

TQVStatementShape QVStatementShape(const QString &aSQL);

// The shape of an INSERT: every quoted text and every whole number that
// stands as a value of its own (after "(", "," or "=") becomes a
// placeholder, so that the rows of one table share one prepared statement.
TQVStatementShape QVInsertShape(const QString &aSQL);

// The same for an INSERT or UPDATE that already binds some values to its
// own "?" or ":name" placeholders: those values keep their places among the
// ones taken out of the text. A text it cannot take apart comes back as it
// is, with the values given.
TQVStatementShape QVInsertShape(const QString &aSQL, const std::vector<QVariant> &aBound);
