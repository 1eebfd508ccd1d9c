#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the about box tells of the running program file.
namespace QVAboutInfo {
// The size as the box shows it: up to 1,000,000 bytes whole kilobytes
// ("999 KB"), above that megabytes truncated to two decimals in the
// locale's form ("23.45 MB").
QString SizeText(qint64 aSize, const QLocale &aLocale = QLocale());
// The time stamp in the locale's short date form followed by
// " hh:mm:ss AM/PM".
QString TimeText(const QDateTime &aStamp, const QLocale &aLocale = QLocale());
// The four numbers of the program's version joined by "."; empty when the
// version is not four numbers.
QString VersionText(const QString &aVersion);
} // namespace QVAboutInfo
