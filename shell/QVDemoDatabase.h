#pragma once

#include <QCoreApplication>
#include <QString>

// The embedded demo database an installation lays down for a user whose
// list of databases is empty: a SQLite file in the user's data folder,
// made by the database creation, registered and set as the database the
// main program opens at its next start.
class TQVDemoDatabase
{
  Q_DECLARE_TR_FUNCTIONS(TQVDemoDatabase)

public:
  enum TResult
  {
    drCreated,     // made and registered now
    drRegistered,  // a demo file already there was registered again
    drNotNeeded,   // the list of databases is not empty: nothing was done
    drFailed,      // see Error
  };

  // The name text of the demo database, under which it is registered.
  static QString DatabaseName();
  // The file in the user's data folder.
  static QString DefaultFile();

  // Lays the demo database down when the list of databases is empty.
  // Running it again changes nothing.
  static TResult SetUp(QString &aError, const QString &aFile = DefaultFile());
};
