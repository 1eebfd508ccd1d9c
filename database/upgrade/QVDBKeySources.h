#pragma once

#include "QVDBUpgradeStep.h"

#include <QSet>

#include <span>

// A table whose rows the program keys itself, with its key column.
struct TQVKeyColumnDef
{
  const char *Table;
  const char *Column;
};

// Gives every table the program inserts keyed rows into a key source
// (QVKeySource.h) that starts above the keys the table holds: a sequence
// on PostgreSQL and MariaDB, a row of the key table on SQLite. Other
// engines keep taking the maximum plus one. Stamps no version; a second
// run makes only the sources still missing.
class TQVDBKeySources : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBKeySources)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static std::span<const TQVKeyColumnDef> Definitions();
  // The engine keeps sources (MariaDB from 10.3, not MySQL).
  static bool EngineKeepsSources(TQVADOConnection *aADOCon);
  // A table of the list is there without its source.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error.
  QString UpdateDB();
  // Moves every source of the database above the keys its table holds,
  // never down: for rows copied in beside the sources (a new remote copy).
  static void RaiseAll(TQVADOConnection *aADOCon);

private:
  // Upper-cased names of the base tables and of the sources there are.
  static bool ReadCatalog(TQVADOConnection *aADOCon, QSet<QString> &aTables, QSet<QString> &aSources);
};
