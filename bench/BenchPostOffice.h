#pragma once

// Where a benchmark's post office lives: a new database of the engine, or
// on SQLite a file of its own in the benchmark's folder.

#include "QVPostOffice.h"
#include "QVTestEngines.h"

#include <QTemporaryDir>

namespace QVBench {

inline TQVPostOfficeLocation NewPostOfficeLocation(QVTestEngine aEngine, const QTemporaryDir &aDir)
{
  const QVTestDatabase db = QVTestNewDatabase(aEngine);
  TQVPostOfficeLocation location{db.Provider, db.Server, db.DBName, db.UserName, db.Password};
  if (aEngine == QVTestEngine::SQLite)
    location.Server = aDir.filePath(QStringLiteral("po.db"));
  return location;
}

} // namespace QVBench
