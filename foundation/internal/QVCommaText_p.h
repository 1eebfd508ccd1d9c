#pragma once

#include <QString>
#include <QStringList>

// The platform's comma text of a string list: items separated by commas,
// an item holding blanks, commas, quotes or control characters enclosed in
// double quotes with its quotes doubled. Reading also splits at blanks
// outside quotes, as the platform does.
namespace QVCommaText {
QString Join(const QStringList &aList);
QStringList Split(const QString &aText);
} // namespace QVCommaText
