/*
 * Qt builds its per-user paths from these names; changing either moves them.
 */
#include "QVAppIdentity.h"

#include <QCoreApplication>

void QVSetAppIdentity()
{
  QCoreApplication::setOrganizationName(QStringLiteral("Vezmund"));
  QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
}
