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

// Children first, so that a database with foreign keys lets each go; each
// with the column that names its row's contact.
inline const char *const kContactTables[][2] = {
    {"QV_PRIMARY", "PR_NA_KEY"},    {"QV_PHONE", "PH_NA_KEY"},           {"QV_ADDRESS", "AD_NA_KEY"},
    {"QV_EMAIL", "EM_NA_KEY"},      {"QV_HISTORY", "HI_NA_KEY"},         {"QV_NAME_EVENT", "NE_NA_KEY"},
    {"QV_GROUP_NAME", "VZ_NA_KEY"}, {"QV_PDATA", "PD_NA_KEY"},           {"QV_OPPORTUNITIES", "OO_NA_KEY"},
    {"QV_NAME_LINK", "NL_NA_SUB_KEY"}, {"QV_NAME", "NA_KEY"},            {"QV_NOTE", "NO_KEY"}};

// Empties the contact tables, or with aKeepUpTo keeps the rows of the
// contacts with keys up to it (and the notes up to it); false (with a
// failure) when one refuses.
inline bool EmptyContactTables(TQVADOConnection &aCon, int aKeepUpTo = 0)
{
  for (const auto &table : kContactTables) {
    QString sql = QStringLiteral("DELETE FROM ") + QLatin1String(table[0]);
    if (aKeepUpTo > 0)
      sql += QStringLiteral(" WHERE %1 > %2").arg(QLatin1String(table[1])).arg(aKeepUpTo);
    QString err;
    if (!aCon.ExecuteSQL(sql, err)) {
      ADD_FAILURE() << table[0] << ": " << err.toStdString();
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
