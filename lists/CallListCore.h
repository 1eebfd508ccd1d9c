#pragma once

#include "QVDateTime.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TQVCallList;
class TQVDBDataFiller;

// One member of a call list as the call-list window shows it.
struct TCallListRow
{
  int ConType = 0; // the picture value of the main grid (0-6)
  int NAKey = -1;
  QString DisplayName;
  int OrgKey = -1;
  QString OrgName;
  QString CountryCode;
  QString AreaCode;
  QString Phone;
  QString Extension;
  int CLKey = -1;
  QString CLControl;
  // The subject of the last recorded call; empty before the first.
  QString Result;
};

// One of the last calls shown under the list.
struct TCallListHistory
{
  TDateTime Date = 0;
  QString Subject;
  QString Note;
};

// What recording a call result did.
enum TCallListRecordResult
{
  clrStored = 0,
  clrRefused = 1, // the user may not modify the contact; nothing stored
  clrFailed = 2,  // the database refused; nothing kept
};

// The call-list window's rules without the window: the member statement,
// the window caption, the last calls of a member, recording a call result
// on the member row, reset and removal with their rights, and the CSV
// export.
class TCallListCore
{
  Q_DECLARE_TR_FUNCTIONS(TCallListCore)

public:
  TCallListCore() = delete;

  // "Success", "Busy Signal", "No Answer", "Left a Message".
  static QStringList ResultItems();

  // The members of a call list with their primary phone and the subject of
  // their last call, ordered by display name; only contacts the user may
  // read when the filler applies row security.
  static QString MembersSQL(TQVDBDataFiller &aFiller, int aCLKey);
  static bool LoadMembers(TQVDBDataFiller &aFiller, int aCLKey, QList<TCallListRow> &aRows, QString &aError);

  // "Call List "<name>" Contains <n> Contact" (" Contacts" from two on).
  static QString Caption(const QString &aCLName, int aCount);
  // The row the user starts on: the first without a result; 0 when all
  // have one, -1 without rows.
  static int StartRow(const QList<TCallListRow> &aRows);
  // The phone as the list shows it: the parts joined by blanks.
  static QString PhoneText(const TCallListRow &aRow);

  // The three newest histories of a contact with their notes, newest first.
  static QString HistorySQL(TADOProviderType aProvider, int aNAKey);
  static bool LoadHistories(TQVDBDataFiller &aFiller, int aNAKey, QList<TCallListHistory> &aHistories);
  // The panel's text of one history: date and time, " : ", the subject.
  static QString HistoryHeading(const TCallListHistory &aHistory);

  // The call list of a key in the filler's call-list manager; nullptr when
  // it no longer exists.
  static TQVCallList *CallList(TQVDBDataFiller &aFiller, int aCLKey);

  // A busy signal or no answer (aItem 1 or 2) recorded without the call
  // form: a placed call in the contact's history and its key on the member
  // row. aError holds the refusal or the database's text.
  static TCallListRecordResult RecordDirect(TQVDBDataFiller &aFiller, const TCallListRow &aRow, int aCLKey,
                                            const QString &aCLName, int aItem, QString &aError);
  // Keeps the history key of a recorded call on the member row.
  static bool StoreHistoryKey(TQVDBDataFiller &aFiller, const TCallListRow &aRow, int aCLKey, int aHIKey,
                              QString &aError);

  // A private call list is its owner's; changing who is on a public one, or
  // forgetting its results, needs Modify in the list's own rights.
  static bool MayChange(TQVDBDataFiller &aFiller, int aCLKey);
  static QString NoModifyText(TQVDBDataFiller &aFiller, const QString &aCLName);
  // Forgets every result of the list; the histories stay.
  static bool Reset(TQVDBDataFiller &aFiller, int aCLKey, QString &aError);

  // -- CSV export -------------------------------------------------------------
  // Comma text: a value holding a blank, a control character, a comma or a
  // double quote is quoted, inner quotes doubled.
  static QString CSVLine(const QStringList &aValues);
  // Replaces the file with the header and one line per row (name, company,
  // stored phone number, result) in UTF-8, whole or not at all.
  static bool WriteCSV(const QString &aFileName, const QStringList &aHeader, const QList<TCallListRow> &aRows,
                       QString &aError);
};
