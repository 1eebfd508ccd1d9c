#pragma once

#include "VZDB.h"

#include <QString>
#include <optional>

class TQVADOConnection;

// What a live database holds, read from the engine's own catalogue, so that
// a schema job can tell what an earlier, interrupted run already made
// without running a statement that fails (a failed statement inside a
// PostgreSQL transaction ends the transaction).
//
// Every answer is empty (std::nullopt) where the engine's catalogue is not
// known here or the connection is closed: the caller then runs its
// statement and lets the engine decide. Names compare without case, as the
// engines fold unquoted names.
class TQVSchemaInfo
{
public:
  explicit TQVSchemaInfo(TQVADOConnection *aADOCon);

  // The catalogue can be read for this connection's engine.
  bool Known() const;

  std::optional<bool> TableExists(const QString &aTableName) const;
  std::optional<bool> ViewExists(const QString &aViewName) const;
  std::optional<bool> ColumnExists(const QString &aTableName, const QString &aColumnName) const;
  // The declared length of a text column; 0 for a column without one.
  std::optional<int> ColumnLength(const QString &aTableName, const QString &aColumnName) const;
  // A primary or foreign key of the table by its name. MariaDB names every
  // primary key "PRIMARY": there a primary key counts as present when the
  // table has one.
  std::optional<bool> ConstraintExists(const QString &aTableName, const QString &aConstraintName,
                                       bool aPrimary) const;
  std::optional<bool> IndexExists(const QString &aTableName, const QString &aIndexName) const;
  // The select a view shows, as the engine keeps it; empty when there is
  // no such view.
  std::optional<QString> ViewDefinition(const QString &aViewName) const;

private:
  std::optional<bool> any(const QString &aSQL) const;

  TQVADOConnection *fADOCon;
  TADOProviderType fProvider;
};
