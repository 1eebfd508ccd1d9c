#pragma once

#include <QString>

// Writes a failed statement and the engine's message to the SQL log.
void QVLogSQLError(const QString &aSQL, const QString &aError);
