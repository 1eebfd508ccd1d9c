/*
 * Makes chosen inserts fail by means of a trigger, so that tests can reach error paths on three
 * engines. The trigger's name is fixed, so a database takes a second call only after the first
 * one's objects are dropped. aValueSQL goes into the statement as SQL, so a text value must bring
 * its own quotes.
 */
#pragma once

#include "QVTestEngines.h"

#include <QString>

// Makes the engine refuse inserts into a table whose row meets a condition
// (a column of the new row compared with a value), as a failing disk or a
// constraint would.
inline void RefuseInserts(TQVADOConnection &aCon, QVTestEngine aEngine, const QString &aTable, const QString &aColumn,
                          const QString &aValueSQL)
{
  switch (aEngine) {
  case QVTestEngine::SQLite:
    // ABORT undoes the refused statement but leaves the transaction open.
    QVTestExec(aCon, {QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON %1 WHEN NEW.%2 = %3 BEGIN SELECT "
                                     "RAISE(ABORT, 'refused by the test'); END")
                          .arg(aTable, aColumn, aValueSQL)});
    break;
  case QVTestEngine::PostgreSQL:
    // The function body is itself a quoted string, so quotes in the value are doubled: 'x' becomes
    // ''x''.
    QVTestExec(aCon, {QStringLiteral("CREATE FUNCTION qv_refuse() RETURNS trigger AS 'BEGIN IF NEW.%1 = %2 THEN "
                                     "RAISE EXCEPTION ''refused by the test''; END IF; RETURN NEW; END' LANGUAGE "
                                     "plpgsql")
                          .arg(aColumn.toLower(), QString(aValueSQL).replace(QLatin1Char('\''), QStringLiteral("''"))),
                      QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                     "qv_refuse()")
                          .arg(aTable)});
    break;
  case QVTestEngine::MariaDB:
    // 45000 is the general SQLSTATE for an error raised by user code.
    QVTestExec(aCon, {QStringLiteral("CREATE TRIGGER qv_refuse BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF NEW.%2 = %3 "
                                     "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; "
                                     "END")
                          .arg(aTable, aColumn, aValueSQL)});
    break;
  }
}
