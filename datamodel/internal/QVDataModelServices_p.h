#pragma once

#include <QString>

// Program-wide services the record classes call. Each forwards to the one
// place that owns the service, so the records name it only here.
namespace QVDataModelServices {

// True while the program runs without mail-system collaboration.
bool NoCollaborationMode();

// Writes one failed statement and its error text to the SQL log.
void WriteSQLLog(const QString &aSQLText, const QString &aSQLErrorMsg);

} // namespace QVDataModelServices
