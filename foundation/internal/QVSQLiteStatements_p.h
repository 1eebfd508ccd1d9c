#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Row statements of one SQLite connection prepared once and run on the
// engine's own interface. A save runs a handful of INSERTs per contact
// with a value per column; binding them through the driver's generic
// parameter table cost more than the engine's work on the row.
class TQVSQLiteStatements
{
public:
  TQVSQLiteStatements() = default;
  ~TQVSQLiteStatements() { Clear(); }
  TQVSQLiteStatements(const TQVSQLiteStatements &) = delete;
  TQVSQLiteStatements &operator=(const TQVSQLiteStatements &) = delete;

  // Values this class binds exactly as the driver would: texts, whole
  // numbers and NULL. Others go through the driver.
  static bool Bindable(const std::vector<QVariant> &aValues);

  struct TOutcome
  {
    bool Handled = false; // false: the statement was not run here
    bool Success = false;
    int RowsAffected = -1;
    QString Error;
    QString Code; // the engine's code of the failure
  };
  // Runs a statement without result rows on the connection's handle.
  // Not handled when the connection is no SQLite connection or the engine
  // refuses to prepare the text (the driver then reports why).
  TOutcome Run(const QSqlDatabase &aDB, const QString &aSQL, const std::vector<QVariant> &aValues);

  // Finalises every statement; needed before the connection closes.
  void Clear();

private:
  sqlite3 *fHandle = nullptr;
  std::unordered_map<QString, sqlite3_stmt *> fStatements;
};
