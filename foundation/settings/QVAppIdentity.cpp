/*
 * Sets the names Qt builds its standard paths from, and keeps the title in a function-local
 * static, where empty means unset.
 */
#include "QVAppIdentity.h"

#include <QCoreApplication>

namespace {

QString &title()
{
  static QString value;
  return value;
}

} // namespace

void QVSetAppIdentity()
{
  QCoreApplication::setOrganizationName(QStringLiteral("Vezmund"));
  QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
}

void QVSetApplicationTitle(const QString &aTitle)
{
  title() = aTitle;
}

QString QVApplicationTitle()
{
  return title().isEmpty() ? QCoreApplication::applicationName() : title();
}
