#pragma once

// The database a benchmark measures on: a new one per call, made by the
// product's own creation (its tables, views, keys and indexes, nothing
// added by the benchmark), with the contact tables emptied of whatever the
// creation puts in them.

#include "QVDBManager.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <memory>

namespace QVBench {

// Children first, so that a database with foreign keys lets each go.
inline const char *const kContactTables[] = {"QV_PRIMARY",       "QV_PHONE",     "QV_ADDRESS",    "QV_EMAIL",
                                             "QV_HISTORY",       "QV_NAME_EVENT", "QV_GROUP_NAME", "QV_PDATA",
                                             "QV_OPPORTUNITIES", "QV_NAME_LINK", "QV_NAME",       "QV_NOTE"};

// Empties the contact tables; false (with a failure) when one refuses.
inline bool EmptyContactTables(TQVADOConnection &aCon)
{
  for (const char *table : kContactTables) {
    QString err;
    if (!aCon.ExecuteSQL(QStringLiteral("DELETE FROM ") + QLatin1String(table), err)) {
      ADD_FAILURE() << table << ": " << err.toStdString();
      return false;
    }
  }
  return true;
}

// A new database of the engine as the product makes one, emptied; aMade
// names it for further connections. Null (with a failure) when it cannot
// be made.
inline std::unique_ptr<TQVADOConnection> ProductDatabase(QVTestEngine aEngine, QVTestDatabase *aMade = nullptr)
{
  const QVTestDatabase db = QVTestNewDatabase(aEngine);
  std::unique_ptr<TQVADOConnection> con = QVTestConnect(db);
  if (!con || !con->Connected()) {
    ADD_FAILURE() << "no connection to a new " << QVTestEngineName(aEngine) << " database";
    return nullptr;
  }
  TQVDBManager m(con.get(), nullptr, nullptr, QStringLiteral("bench_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  const QString error = m.CreateNewDB(true, QStringLiteral("Bench"), QString(), false);
  if (!error.isEmpty()) {
    ADD_FAILURE() << error.toStdString();
    return nullptr;
  }
  if (!EmptyContactTables(*con))
    return nullptr;
  if (aMade)
    *aMade = db;
  return con;
}

} // namespace QVBench
