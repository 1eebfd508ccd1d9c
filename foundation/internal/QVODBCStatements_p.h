#pragma once

#include "QVSQLiteStatements_p.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <unordered_map>
#include <vector>

// Row statements of one ODBC connection prepared once and run on the
// driver manager's own interface. A save runs a handful of INSERTs per
// contact with a value per column; the Qt driver's generic parameter table
// and its conversions of every value cost more per row than the ODBC
// driver's own work on it. Values are bound as the Qt driver binds them
// (texts as wide characters, whole numbers as 64 or 32 bits, NULL), so the
// ODBC driver sends the server the same statement and values.
class TQVODBCStatements
{
public:
  TQVODBCStatements() = default;
  ~TQVODBCStatements() { Clear(); }
  TQVODBCStatements(const TQVODBCStatements &) = delete;
  TQVODBCStatements &operator=(const TQVODBCStatements &) = delete;

  // Values this class binds exactly as the Qt driver would: texts (also
  // NULL ones) and whole numbers. Others go through the Qt driver.
  static bool Bindable(const std::vector<QVariant> &aValues);

  using TOutcome = TQVSQLiteStatements::TOutcome;
  // Runs a statement without result rows on the connection's handle. Not
  // handled when the connection is no ODBC connection or the driver
  // refuses to prepare the text (the Qt driver then reports why). A failure
  // reads as the Qt driver words it.
  TOutcome Run(const QSqlDatabase &aDB, const QString &aSQL, const std::vector<QVariant> &aValues);
  // Statements without result rows, each one's values in aValues after the
  // one before's, in one exchange with the server: the driver sends the
  // joined texts as one request, which the server runs in order up to the
  // first that fails. aRows gets each statement's changed rows. Not handled
  // as Run; the texts must hold no ';' of their own.
  TOutcome RunTogether(const QSqlDatabase &aDB, const QStringList &aSQL, const std::vector<QVariant> &aValues,
                       std::vector<int> &aRows);

  // Frees every statement; needed before the connection closes.
  void Clear();

private:
  // The prepared statement of a text (made on first use); nullptr when the
  // driver refuses it.
  struct TPrepared;
  const TPrepared *prepared(void *aConnection, const QString &aSQL);
  // Binds the values in place and runs the statement; false with the
  // driver's words in aError.
  static bool execute(void *aConnection, void *aStatement, const std::vector<QVariant> &aValues, QString &aError);

  struct TPrepared
  {
    void *Handle; // SQLHSTMT
    int Parameters;
  };
  void *fHandle = nullptr; // the connection's SQLHDBC
  std::unordered_map<QString, TPrepared> fStatements;
};
