#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

class TQVADOConnection;

// What the demo database holds beyond a new database's own rows: the
// customers of a small sales team with their people and projects, their
// phones, addresses and e-mail addresses, property values, groups, a call
// list, a saved filter, a year of history, upcoming tasks and
// appointments, and opportunities at several statuses.
//
// Everything is written through the data filler and the record classes,
// as the program itself writes it. The content is fixed: two databases
// filled on the same day are alike row for row, and on any day they hold
// the same number of rows of every kind. Dates are counted from the day
// given, so that the history lies in the past year and the tasks and
// appointments lie ahead.
class TQVDemoContent
{
  Q_DECLARE_TR_FUNCTIONS(TQVDemoContent)

public:
  // Fills the freshly created database the connection is open on, in one
  // transaction. Empty on success, else what failed (and nothing of the
  // content is kept).
  // aDefaultGroup, where given, receives the key of the public group a
  // newcomer's "Default Group/Filter" view shows.
  static QString Fill(TQVADOConnection &aCon, const QDate &aToday = QDate::currentDate(),
                      int *aDefaultGroup = nullptr);
};
