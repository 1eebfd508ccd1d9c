#pragma once

#include "QVDBAccess.h"
#include "QVTestEngines.h"

#include <QStringList>

// Creates the named tables (dropping any older copy first) on the
// connection as the database manager defines them for its provider, with
// their primary keys and indexes. Returns false and adds a test failure on
// the first statement that fails or for a table it does not know. Foreign
// keys between the named tables are made as well, each referred table
// first; keys to tables not named are left out, so a test can use one
// table alone.
bool QVTestCreateTables(TQVADOConnection &aCon, const QStringList &aTableNames);

// The statements QVTestCreateTables runs for the provider, in order.
QStringList QVTestCreateTableStatements(TADOProviderType aProvider, const QStringList &aTableNames);

// The tables QVTestCreateTables knows.
QStringList QVTestKnownTables();

// A new database as the creation code makes it for a user: foreign keys,
// the name aName, no master password, the default tabs and sample rows.
// Within a test run it is a copy of one made once per engine (see
// QVTestNewDatabaseFrom). Empty Server, with a test failure added, when it
// could not be made.
QVTestDatabase QVTestNewCreatedDatabase(QVTestEngine aEngine, const QString &aName);
// Runs that creation on the empty database aDB; answers its error text,
// empty when it succeeded.
QString QVTestRunCreation(const QVTestDatabase &aDB, const QString &aName);

// Makes the contact view QV_CONTACT anew, as opening a database does.
bool QVTestCreateContactView(TQVADOConnection &aCon);

// Gives the tables there key sources, as a database of the current design
// has, so that two programs' new rows take distinct keys rather than the
// same maximum plus one. Returns false and adds a test failure when the
// step fails.
bool QVTestCreateKeySources(TQVADOConnection &aCon);

// Creates the contact-rights view QV_NAME_SECURITY on the connection
// (dropping an older one first) with the text the data layer defines for
// it. The tables it reads (QV_SECURITY, QV_GROUP_NAME, QV_NAME) must exist.
// Returns false and adds a test failure when the statement fails.
bool QVTestCreateNameSecurityView(TQVADOConnection &aCon);
