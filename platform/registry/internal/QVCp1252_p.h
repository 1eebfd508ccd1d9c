#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the "ANSI" code page of ".reg" files in the REGEDIT4 form.
// Characters it cannot hold become "?", as the platform's conversion does.
namespace QVCp1252 {
QByteArray FromUnicode(const QString &aText);
QString ToUnicode(const QByteArray &aBytes);
} // namespace QVCp1252
