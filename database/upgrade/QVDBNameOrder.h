#pragma once

#include "QVDBUpgradeStep.h"

#include <optional>

// Puts the grid's sort on the collation names sort in (QVNameOrder): the
// index on the upper-cased display name is made again in that collation
// (on MariaDB its generated column takes it, which rebuilds the index), so
// that the grid reads its rows in the language's alphabetical order off
// the index. A new database gets the index so from its creation; a second
// run finds it and does nothing.
class TQVDBNameOrder : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBNameOrder)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  // The grid's index (MariaDB: its generated column) is there and in the
  // collation; nullopt where the catalogue cannot be asked.
  static std::optional<bool> Current(TQVADOConnection *aADOCon);
  // The database has contacts and its grid index is not current.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error.
  QString UpdateDB();
};
