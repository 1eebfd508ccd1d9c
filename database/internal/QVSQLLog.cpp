/*
 * Sends a failed statement and its error to Qt's warning output.
 */
#include "QVSQLLog_p.h"

#include <QtGlobal>

void QVLogSQLError(const QString &aSQL, const QString &aError)
{
  qWarning("SQL failed: %s\n%s", qUtf8Printable(aSQL), qUtf8Printable(aError));
}
